#pragma once
// The engine's image resource: the document layer's image with a GPU
// texture. It describes the texture, draws it as a preview, builds mip maps,
// converts it to block-compressed DDS files on request, takes device
// textures made elsewhere, and builds its 64 x 64 thumbnail without making
// the frame wait for the GPU: the small copy is read back at a later frame's
// end, once the GPU has finished it.

#include "fxbase/application/Image.h"

#include <string>
#include <vector>

namespace Tessarine::Platform::Gpu {
class ShaderResourceView;
class Texture2D;
} // namespace Tessarine::Platform::Gpu

namespace Tessarine::D3D11 {
class DrawTexturedQuad;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::FwdFX {

class Image : public FXBase::Image {
public:
    explicit Image(FXBase::ResourceImporter* importer);
    ~Image() override;

    // "W x H, FORMAT"; "" without a texture.
    std::string GetInfo() const override;
    // Draws the texture, point sampled at its own size, into the current
    // target; true (drawing nothing) without a texture.
    bool ApplyToResource(FXBase::Resource* resource) override;
    // The three listed compressions, unless the texture is block-compressed
    // already or missing.
    void ListActions(std::vector<FXBase::ResourceAction>& actions) override;
    // Compresses to a DDS file whose path the file dialog in use gives.
    void RunAction(const std::string& name, void* ownerWindow) override;
    void GenerateMipMaps() override;

    // Hands a device texture made elsewhere (and its view, or null to make
    // one) to the resource's texture object; references are taken.
    void AttachTexture(Platform::Gpu::Texture2D* texture, Platform::Gpu::ShaderResourceView* view);
    // The texture object gives up its device texture and views.
    void DetachTexture();

    D3D11::Texture* GetDeviceTexture() const;
    // True while the thumbnail's read-back waits for the GPU.
    bool IsThumbnailPending() const { return m_thumbnailCopy != nullptr; }
    // Reads the pending thumbnail copy back when the GPU is done with it
    // (always, when wait is set); true once no copy is pending.
    bool PollThumbnail(bool wait);

    // The name GetInfo gives a DXGI format.
    static const char* FormatName(uint32_t format);
    // The compressions by action name: the target DXGI format, 0 for none.
    static uint32_t CompressionFormat(const std::string& action);
    // Writes the texture, converted to the format and padded to whole 4 x 4
    // blocks, as a DDS file at the (engine) path. Logs "Texture conversion
    // failed" and writes nothing when the conversion fails.
    static bool SaveCompressed(D3D11::Texture* texture, uint32_t format, const std::string& path);

protected:
    void OnTextureSet() override;

private:
    void DropThumbnailCopy();

    D3D11::DrawTexturedQuad* m_quad = nullptr;
    D3D11::Texture* m_thumbnailCopy = nullptr;
};

} // namespace Tessarine::FwdFX
