#pragma once
// Views of resources: shader resource, render target, depth stencil and
// unordered access. A view holds a reference to its resource. Members below
// the accessors belong to the layer.

#include "platform/gpu/GpuObject.h"
#include "platform/gpu/GpuTypes.h"

namespace Tessarine::Platform::Gpu {

class Resource;
class Texture;

class View : public DeviceChild {
public:
    // Adds a reference to the resource.
    void GetResource(Resource** resource) const;
    Resource* GetResourceNoRef() const { return m_resource; }

    Resource* m_resource = nullptr;
    Format m_format = FORMAT_UNKNOWN;
    // Textures: the GL texture to bind (the resource's or the view's own
    // texture view), its target, and the range of the resource it covers.
    uint32_t m_glTexture = 0;
    uint32_t m_glTarget = 0;
    uint32_t m_ownTexture = 0; // texture view or buffer texture made for this view
    uint32_t m_firstLevel = 0, m_levelCount = 1;
    uint32_t m_firstLayer = 0, m_layerCount = 1;
    bool m_allLayers = true;
    // Buffers: byte range, and whether the view is structured/raw (storage
    // buffer) or typed (buffer texture).
    uint32_t m_offset = 0, m_size = 0;
    uint32_t m_stride = 0;
    // A structured view read as texels (a vertex stage of a software
    // rasterizer, see Device::LinkProgram): a buffer texture for each format
    // it is read in (one view may be bound to slots of several element
    // types at once), made on the first such read, over the buffer name and
    // storage generation it was attached to.
    struct TexelTexture {
        uint32_t texture = 0, format = 0, buffer = 0;
        uint64_t generation = 0;
    };
    static constexpr size_t kTexelFormats = 4;
    TexelTexture m_texels[kTexelFormats];
    // Unordered access: flags, the hidden counter and the image format.
    uint32_t m_uavFlags = 0;
    uint32_t m_counterBuffer = 0;
    uint32_t m_imageFormat = 0;
    const char* m_imageQualifier = nullptr; // GLSL format qualifier of m_imageFormat
    // Block-compressed resources written through an integer twin.
    Texture* m_twin = nullptr;
    // Depth stencil: read-only flags.
    uint32_t m_dsvFlags = 0;
    // Framebuffer holding this view alone, for clears.
    uint32_t m_clearFramebuffer = 0;

protected:
    View(Device* device, Resource* resource);
    ~View() override;
};

class ShaderResourceView final : public View {
public:
    ShaderResourceView(Device* device, Resource* resource) : View(device, resource) {}
    void GetDesc(ShaderResourceViewDesc* desc) const { *desc = m_desc; }
    ShaderResourceViewDesc m_desc;
};

class RenderTargetView final : public View {
public:
    RenderTargetView(Device* device, Resource* resource) : View(device, resource) {}
    void GetDesc(RenderTargetViewDesc* desc) const { *desc = m_desc; }
    RenderTargetViewDesc m_desc;
};

class DepthStencilView final : public View {
public:
    DepthStencilView(Device* device, Resource* resource) : View(device, resource) {}
    void GetDesc(DepthStencilViewDesc* desc) const { *desc = m_desc; }
    DepthStencilViewDesc m_desc;
};

class UnorderedAccessView final : public View {
public:
    UnorderedAccessView(Device* device, Resource* resource) : View(device, resource) {}
    void GetDesc(UnorderedAccessViewDesc* desc) const { *desc = m_desc; }
    UnorderedAccessViewDesc m_desc;
};

} // namespace Tessarine::Platform::Gpu
