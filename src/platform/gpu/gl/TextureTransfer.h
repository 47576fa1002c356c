#pragma once
// Internal: moving texel data between CPU memory, staging buffers and GL
// textures. Rows are never flipped: row 0 of the data is row 0 of the texture.

#include "platform/gpu/GpuTypes.h"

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

// Whole-subresource transfers through a buffer bound as pixel pack/unpack
// buffer, at a byte offset within it, tightly packed.
void TextureToBuffer(const Texture& texture, uint32_t level, uint32_t layer, uint32_t buffer, uint64_t offset);
void BufferToTexture(Texture& texture, uint32_t level, uint32_t layer, uint32_t buffer, uint64_t offset);

} // namespace Tessarine::Platform::Gpu
