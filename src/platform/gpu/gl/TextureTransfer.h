#pragma once
// Internal: moving texel data between CPU memory, staging buffers and GL
// textures. Rows are never flipped: row 0 of the data is row 0 of the texture.

#include "platform/gpu/GpuTypes.h"

#include <cstddef>
#include <vector>

namespace Tessarine::Platform::Gpu {

class Texture;

// The subresource's data tightly packed: the data itself when its pitches
// are tight, else a copy made in storage.
const void* PackTight(const Texture& texture, uint32_t level, const SubresourceData& data,
                      std::vector<uint8_t>& storage);

// Writes a region (box in texels; front/back are depth slices of 3D
// textures) of one level and array layer.
void UploadTextureRegion(Texture& texture, uint32_t level, uint32_t layer, const Box& box, const void* data,
                         uint32_t rowPitch, uint32_t slicePitch);

// Where a region sits in a buffer laid out like one subresource of a staging
// texture: the byte offset of the region's first texel, and the width and
// height (in texels) of the subresource whose rows and slices it steps over.
struct BufferRegion {
    uint32_t buffer = 0;
    uint64_t offset = 0;
    uint32_t rowTexels = 0;
    uint32_t sliceRows = 0;
};

// Byte offset of texel (x, y, z) within a tightly packed subresource of the
// given width and height in the format (x and y on block edges).
uint64_t RegionOffset(Format format, uint32_t width, uint32_t height, uint32_t x, uint32_t y, uint32_t z);

// A region (box in texels; front/back are depth slices of 3D textures) of
// one level and layer, to or from a buffer bound as pixel pack/unpack
// buffer.
void TextureRegionToBuffer(const Texture& texture, uint32_t level, uint32_t layer, const Box& box,
                           const BufferRegion& to);
void BufferToTextureRegion(Texture& texture, uint32_t level, uint32_t layer, const Box& box,
                           const BufferRegion& from);

// D24_UNORM_S8_UINT and its family: Direct3D keeps the depth in the low 24
// bits of each texel and the stencil in the high 8, GL the depth in the high
// 24 bits. Texel data of these formats is turned around between the two.
bool HasSwappedDepthStencil(Format format);
void DepthStencilToGl(uint32_t* texels, size_t count);
void DepthStencilToDirect3D(uint32_t* texels, size_t count);

// Brings a staging texture's subresource into GL's texel layout (before the
// GPU copies to or from it) or Direct3D's (before the CPU sees it). Nothing
// to do unless the format is one of the swapped ones. `mapped` is the
// staging buffer's mapping, or null to map the subresource for the while.
void SetStagingLayout(Texture& texture, uint32_t subresource, bool glLayout, uint8_t* mapped);

} // namespace Tessarine::Platform::Gpu
