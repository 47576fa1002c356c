/*
 * Turns the "Filename" property into an image resource, leaving the making of the image and the
 * reading of the texture to a derived class. CreateResource makes the image first, tests that the
 * file opens, then loads the texture and attaches it. A failure at either file step undoes the
 * image.
 */
#include "fxbase/application/LoadImageA.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Image.h"
#include "core/renderer/BaseTexture.h"
#include "fxbase/application/ResourceHelpers.h"

namespace Tessarine::FXBase {

namespace {
const char* const kLoadImageASource = "Resource\\LoadImage";
}

LoadImageA::LoadImageA()
{
    AddImporterProperty(*this, "", "Filename", "", IMPORTER_STRING);
}

bool LoadImageA::ShowOpenDialog(void* ownerWindow, Resource* currentResource, void* /*reserved*/)
{
    static const char kFilter[] =
        "Image Files (*.jpg;*.png;*.tga;*.tif;*.bmp;*.dds;*.gif;*.hdr;*.pfm;*.ppm;*.exr)\0"
        "*.jpg;*.png;*.tga;*.tif;*.bmp;*.dds;*.gif;*.hdr;*.pfm;*.ppm;*.exr;*.jpeg\0"
        "All Files (*.*)\0*.*\0";
    // The length is given because the filter has embedded nulls, at which a plain C string would
    // stop. The subtraction drops only the implicit terminator; the null written at the end stays.
    return ShowFileOpenDialog(ownerWindow, currentResource, std::string(kFilter, sizeof(kFilter) - 1), "Load Image",
                              true);
}

bool LoadImageA::CanOpenFile(const std::string& path)
{
    Core::FileStream file;
    if (!file.Open(path, true, false)) {
        TESS_LOG(2, kLoadImageASource, "false") << "unable to open texture: " << path;
        return false;
    }
    return true;
}

bool LoadImageA::CreateResource(Resource** resource)
{
    if (!resource) return false;
    if (!Document::GetCurrentDocument()) TESS_LOG(2, kLoadImageASource, "doc != 0") << "invalid doc";
    Image* image = CreateImage();
    *resource = image;
    if (!image) return false;
    const std::string fileName = GetFilenameProperty();
    if (fileName.empty()) return true;
    Core::BaseTexture* texture = nullptr;
    // Opening is tried first so that the log tells a file that cannot be opened from one that
    // gives no texture.
    if (CanOpenFile(fileName)) {
        texture = LoadTexture(fileName);
        if (!texture) TESS_LOG(2, kLoadImageASource, "false") << "unable to load texture: " << fileName;
    }
    if (!texture) {
        // The caller gets null here, since an image without a texture is the successful result for
        // an empty name.
        image->Release();
        *resource = nullptr;
        return false;
    }
    image->SetTexture(texture);
    // Gives back the reference from LoadTexture, once the image has been handed the texture.
    texture->Release();
    return true;
}

void LoadImageA::GetFiles(std::vector<std::string>& files)
{
    const std::string fileName = GetFilenameProperty();
    if (!fileName.empty()) files.push_back(fileName);
}

bool LoadImageA::AcceptsExtension(const std::string& extension)
{
    static const char* const kAccepted[] = {".jpg", ".jpeg", ".png", ".tga", ".bmp",
                                            ".dds", ".hdr",  ".pfm", ".ppm", ".exr"};
    const std::string e = Core::ToLower(extension);
    for (const char* accepted : kAccepted)
        if (e == accepted) return true;
    return false;
}

} // namespace Tessarine::FXBase
