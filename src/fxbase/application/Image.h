#pragma once
// An image resource: one texture and its thumbnail. The engine's image
// derives from it and builds the thumbnail when a texture is set.

#include "fxbase/application/ImageThumbnail.h"
#include "fxbase/application/Resource.h"

namespace Tessarine::Core {
class BaseTexture;
}

namespace Tessarine::FXBase {

class Image : public Resource {
public:
    static const char* const kTypeId;
    static const char* const kVideoLoaderClassId;
    static const char* const kImagePlaneClassId;
    static const char* const kEngineImporterClassId;

    explicit Image(ResourceImporter* importer);
    ~Image() override;

    std::string GetTypeId() const override { return kTypeId; }
    // The texture's name without drive and leading separators.
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Image"; }
    std::string GetNodeClassId() const override { return kVideoLoaderClassId; }
    // "Image Plane" and "Video Loader" nodes are set to show this image.
    void ConfigureNode(Node* node) override;
    int32_t GetCategory() const override { return 2; }

    Core::BaseTexture* GetTexture() const { return m_texture; }
    // Holds one reference on the texture, releasing the one held before
    // (which is reported: an image gets its texture once), then calls
    // OnTextureSet. A null texture is refused.
    bool SetTexture(Core::BaseTexture* texture);
    ImageThumbnail& GetThumbnail() { return m_thumbnail; }
    int32_t GetFlag() const { return m_flag; }
    void SetFlag(int32_t flag) { m_flag = flag; }

    // Hooks of the engine's image.
    virtual void SetExistingTexture(void* /*texture*/) {}
    void GenerateMipMaps() override {}

protected:
    virtual void OnTextureSet() = 0;

private:
    Core::BaseTexture* m_texture = nullptr;
    int32_t m_flag = 1;
    ImageThumbnail m_thumbnail;
};

// A new image resource of the current document holding the texture, made by
// the engine's image importer and filed under a free id; the caller keeps
// the creation reference. Null without a document or that importer.
Image* CreateImageResource(const std::string& name, Core::BaseTexture* texture);

} // namespace Tessarine::FXBase
