#pragma once
// A colour target: a 2D texture that the GPU draws into and later samples,
// with its render-target view. Made with a size and format (mostly through
// the render-target cache), or around a texture or view that exists already
// (a swap chain's back buffer, the levels and slices of other textures).
//
// Created in a second step after construction (a second Create is refused
// with a record). Follows the render device from construction to
// destruction but keeps its objects through device loss and reset.
// Reference-counted; main thread only.

#include "core/renderer/RenderDeviceListener.h"
#include "core/system/RefCounter.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>

namespace Tessarine::Platform::Gpu {
class RenderTargetView;
class Texture2D;
} // namespace Tessarine::Platform::Gpu

namespace Tessarine::D3D11 {

class Texture;

// Unpacks 0xAARRGGBB into red, green, blue and alpha in 0..1.
void ColourFromARGB(uint32_t argb, float colour[4]);

class RenderTarget : public Core::RenderDeviceListener, public Core::RefCounter {
public:
    using Format = Platform::Gpu::Format;

    RenderTarget();
    ~RenderTarget() override;

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }

    // A width or height of 0 becomes 1; a sample count of 0 is refused.
    bool Create(uint32_t width, uint32_t height, Format format, uint32_t sampleCount);
    // Adopts the texture, taking over the caller's reference to it.
    bool Create(Platform::Gpu::Texture2D* texture);
    // Adopts a view of a 2D texture or texture array (adds a reference).
    bool Create(Platform::Gpu::RenderTargetView* view, const Platform::Gpu::Texture2DDesc& desc);
    // Adopts a view into a volume texture (adds a reference); no texture
    // object is made.
    bool Create(Platform::Gpu::RenderTargetView* view, const Platform::Gpu::Texture3DDesc& desc);

    // The description of a single-level, single-slice texture of default
    // usage that GPU passes draw into: the bind flags given, no CPU access.
    static Platform::Gpu::Texture2DDesc TargetTextureDesc(uint32_t width, uint32_t height, Format format,
                                                          uint32_t sampleCount, uint32_t bindFlags);

    void Clear(float red, float green, float blue, float alpha);
    void Clear(uint32_t argb);

    Texture* GetTexture() const { return m_texture; }
    Platform::Gpu::RenderTargetView* GetView() const { return m_view; }
    const Platform::Gpu::Texture2DDesc& GetDesc() const { return m_desc; }
    const Platform::Gpu::Texture3DDesc& GetVolumeDesc() const { return m_volumeDesc; }
    const Platform::Gpu::RenderTargetViewDesc& GetViewDesc() const { return m_viewDesc; }
    uint32_t GetWidth() const { return m_desc.Width; }
    uint32_t GetHeight() const { return m_desc.Height; }
    Format GetFormat() const { return m_desc.Format; }
    uint32_t GetSampleCount() const { return m_desc.SampleDesc.Count; }

private:
    bool IsCreated() const;

    Texture* m_texture = nullptr;
    Platform::Gpu::RenderTargetView* m_view = nullptr;
    Platform::Gpu::Texture2DDesc m_desc{};
    Platform::Gpu::Texture3DDesc m_volumeDesc{};
    Platform::Gpu::RenderTargetViewDesc m_viewDesc{};
};

} // namespace Tessarine::D3D11
