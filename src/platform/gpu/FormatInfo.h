#pragma once
// Facts about DXGI-numbered formats that callers need: sizes, blocks, kinds.

#include "platform/gpu/GpuTypes.h"

namespace Tessarine::Platform::Gpu {

struct FormatInfo {
    uint32_t bytesPerBlock = 0; // bytes of one texel, or of one 4x4 block when compressed
    uint32_t blockSize = 1;     // 1, or 4 for block-compressed formats
    bool typeless = false;
    bool depth = false;
    bool stencil = false;
    bool integer = false;       // UINT/SINT: read as integers
    bool srgb = false;
    bool supported = false;     // false for formats this layer cannot store
};

// Never null: an unknown number gives an unsupported record.
const FormatInfo& GetFormatInfo(Format format);

// Row pitch and slice size of a tightly packed level of the format.
uint32_t FormatRowPitch(Format format, uint32_t width);
uint32_t FormatRowCount(Format format, uint32_t height);

} // namespace Tessarine::Platform::Gpu
