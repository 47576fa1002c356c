#pragma once
// The document side of the image importer: "Filename", the file dialog,
// the extension test and the loading sequence. The engine's importer makes
// the image object and loads the texture.

#include "fxbase/application/ResourceImporter.h"

namespace Tessarine::Core {
class BaseTexture;
}

namespace Tessarine::FXBase {

class Image;

class LoadImageA : public ResourceImporter {
public:
    // Property (unnamed group): "Filename".
    LoadImageA();
    ~LoadImageA() override = default;

    bool ShowOpenDialog(void* ownerWindow, Resource* currentResource, void* reserved) override;
    // An image without texture for an empty "Filename"; false (and no
    // resource) when the file cannot be opened or holds no image.
    bool CreateResource(Resource** resource) override;
    void GetFiles(std::vector<std::string>& files) override;
    // ".jpg", ".jpeg", ".png", ".tga", ".bmp", ".dds", ".hdr", ".pfm", ".ppm", ".exr".
    bool AcceptsExtension(const std::string& extension) override;

    // A new, empty image whose importer is this importer.
    virtual Image* CreateImage() = 0;
    // A new texture holding the file's image (one reference for the
    // caller), or null.
    virtual Core::BaseTexture* LoadTexture(const std::string& fileName) = 0;

    // Opens and closes the file through the engine's file system.
    static bool CanOpenFile(const std::string& path);
};

} // namespace Tessarine::FXBase
