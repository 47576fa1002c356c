/*
 * Ties a counted texture to an image resource and writes that resource's id into the nodes that
 * show it. CreateImageResource runs the chain: the current document makes the importer, the
 * importer makes the image, SetTexture stores the texture and fires OnTextureSet, and the resource
 * manager files the result under a free id.
 */
#include "fxbase/application/Image.h"

#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "fxbase/application/Document.h"
#include "core/renderer/BaseTexture.h"
#include "fxbase/application/LoadImageA.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/ResourceHelpers.h"
#include "fxbase/application/ResourceManager.h"

namespace Tessarine::FXBase {

const char* const Image::kTypeId = "D0A4CD06-9DB6-4a28-BF94-810233742698";
const char* const Image::kVideoLoaderClassId = "5C8AF616-ED13-4b88-A967-91ED9186E18F";
const char* const Image::kImagePlaneClassId = "240B6939-D204-40EF-83EF-DAC9AAFE79C5";
const char* const Image::kEngineImporterClassId = "8EF34C74-3114-42db-B535-9D071B2EC65E";

namespace {
const char* const kSource = "Resource\\Image";
}

Image::Image(ResourceImporter* importer) : Resource(importer) {}

Image::~Image()
{
    if (m_texture) m_texture->Release();
}

std::string Image::GetName() const
{
    return m_texture ? Core::GetPathWithoutDrive(m_texture->GetName()) : std::string();
}

bool Image::SetTexture(Core::BaseTexture* texture)
{
    if (m_texture) TESS_LOG(2, kSource, "m_texture == 0") << "image already created";
    if (!texture) {
        TESS_LOG(2, kSource, "texture != 0") << "invalid texture";
        return false;
    }
    // The new reference is taken before the old one is dropped, so setting the texture already
    // held cannot destroy it in between.
    texture->AddRef();
    if (m_texture) m_texture->Release();   // the replaced texture is not leaked
    m_texture = texture;
    OnTextureSet();
    return true;
}

void Image::ConfigureNode(Node* node)
{
    if (!node || node->IsInstance()) return;
    int32_t reference = GetId();
    // A child resource packs its own id into the high 16 bits and its parent's into the low 16: id
    // 5 under parent 3 gives 5 * 65536 + 3 = 327683. Without a parent the plain id is written.
    if (GetParent()) reference = int32_t((uint32_t(GetId()) << 16) | (uint32_t(GetParent()->GetId()) & 0xFFFF));
    const std::string text = std::to_string(reference);
    const std::string classId = node->GetClassId();
    if (classId == kImagePlaneClassId) {
        SetNodePropertyText(node, "Attributes", "Image", text);
    } else if (classId == kVideoLoaderClassId) {
        SetNodePropertyText(node, "Attributes", "Video", text);
        SetNodePropertyText(node, "Attributes", "Static Image (Process Only Once)", "1");
    }
}

Image* CreateImageResource(const std::string& name, Core::BaseTexture* texture)
{
    Document* document = Document::GetCurrentDocument();
    ResourceImporter* created = document ? document->CreateResourceImporter(Image::kEngineImporterClassId) : nullptr;
    LoadImageA* importer = dynamic_cast<LoadImageA*>(created);
    if (!importer) {
        // An importer of another type still carries a creation reference, which is dropped here.
        if (created) created->Release();
        TESS_LOG(2, kSource, "0") << "Error: resource importer not found for object resource?";
        return nullptr;
    }
    SetPropertyText(*importer, "", "Filename", name);
    Image* image = importer->CreateImage();
    importer->Release();
    if (!image) return nullptr;
    // The texture is named only once accepted, so a null one is never dereferenced; the image is
    // then still filed and returned, without a texture.
    if (image->SetTexture(texture)) texture->SetName(name);
    ResourceManager* manager = document->GetResourceManager();
    if (manager) {
        image->SetId(manager->GetFreeResourceId());
        manager->AddResource(image);
    }
    return image;
}

} // namespace Tessarine::FXBase
