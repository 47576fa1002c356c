#pragma once
// Resources: buffers and 1D/2D/3D textures (arrays, cubes and multisampled
// included). Members below the accessors belong to the layer; the OpenGL
// names are private to it (gl/GlAccess.h).

#include "platform/gpu/GpuObject.h"
#include "platform/gpu/GpuTypes.h"

#include <vector>

namespace Tessarine::Platform::Gpu {

class Resource : public DeviceChild {
public:
    ResourceDimension GetType() const { return m_dimension; }

    // Staging resources: a pixel/copy buffer (private below), a fence set by
    // the last copy into it, and the mapping while mapped.
    uint64_t m_stagingSize = 0;
    uint8_t* m_mapped = nullptr;
    uint32_t m_mapCount = 0;

protected:
    Resource(Device* device, ResourceDimension dimension) : DeviceChild(device), m_dimension(dimension) {}
    ~Resource() override;

    ResourceDimension m_dimension;

private:
    friend class Device;
    friend class Context;
    friend struct GlAccess;
    uint32_t m_stagingBuffer = 0;
    void* m_fence = nullptr;
};

class Buffer final : public Resource {
public:
    explicit Buffer(Device* device) : Resource(device, RESOURCE_DIMENSION_BUFFER) {}
    ~Buffer() override;

    void GetDesc(BufferDesc* desc) const { *desc = m_desc; }

    BufferDesc m_desc;
    std::vector<uint8_t> m_shadow;  // CPU copy of a constant buffer, in HLSL packing
    uint64_t m_version = 1;         // bumped whenever the CPU copy changes
    uint64_t m_storageGeneration = 0; // bumped whenever the GL storage is orphaned
    uint64_t m_blockVersion = 0;    // version last written to the GL buffer

private:
    friend class Device;
    friend class Context;
    friend struct GlAccess;
    uint32_t m_buffer = 0; // GL buffer (also of constant buffers, for block binding)
};

class Texture : public Resource {
public:
    ~Texture() override;

    uint32_t m_width = 1, m_height = 1, m_depth = 1;
    uint32_t m_mipLevels = 1, m_arraySize = 1;
    Format m_format = FORMAT_UNKNOWN;
    uint32_t m_sampleCount = 1;
    Usage m_usage = USAGE_DEFAULT;
    uint32_t m_bindFlags = 0, m_cpuAccessFlags = 0, m_miscFlags = 0;

    // Staging layout: byte offset of each subresource within m_stagingBuffer,
    // and whether a subresource's bytes are in GL's texel layout (last
    // written by the GPU) rather than Direct3D's (see TextureTransfer.h).
    std::vector<uint64_t> m_subresourceOffsets;
    std::vector<uint8_t> m_stagingGlLayout;
    // Dynamic textures: the CPU copy of the mapped subresource.
    std::vector<uint8_t> m_mapScratch;
    uint32_t m_mappedSubresource = 0;

    uint32_t LevelWidth(uint32_t level) const { return m_width >> level ? m_width >> level : 1; }
    uint32_t LevelHeight(uint32_t level) const { return m_height >> level ? m_height >> level : 1; }
    uint32_t LevelDepth(uint32_t level) const { return m_depth >> level ? m_depth >> level : 1; }
    uint32_t Layers() const { return m_dimension == RESOURCE_DIMENSION_TEXTURE3D ? 1 : m_arraySize; }
    uint32_t SubresourceCount() const { return m_mipLevels * Layers(); }
    // Tightly packed size of one subresource.
    uint64_t SubresourceSize(uint32_t level) const;

protected:
    Texture(Device* device, ResourceDimension dimension) : Resource(device, dimension) {}

private:
    friend class Device;
    friend class Context;
    friend struct GlAccess;
    uint32_t m_texture = 0;       // GL texture (immutable storage)
    uint32_t m_target = 0;        // GL target of the storage
    uint32_t m_storageFormat = 0; // GL sized internal format of the storage
};

class Texture1D final : public Texture {
public:
    explicit Texture1D(Device* device) : Texture(device, RESOURCE_DIMENSION_TEXTURE1D) {}
    void GetDesc(Texture1DDesc* desc) const;
};

class Texture2D final : public Texture {
public:
    explicit Texture2D(Device* device) : Texture(device, RESOURCE_DIMENSION_TEXTURE2D) {}
    void GetDesc(Texture2DDesc* desc) const;
};

class Texture3D final : public Texture {
public:
    explicit Texture3D(Device* device) : Texture(device, RESOURCE_DIMENSION_TEXTURE3D) {}
    void GetDesc(Texture3DDesc* desc) const;
};

} // namespace Tessarine::Platform::Gpu
