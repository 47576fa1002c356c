#pragma once
// Copies a frame of packed rows into mapped texture memory: each destination
// row takes one source row (never more than the row pitch holds), and the
// copy stops when the frame's bytes run out, inside a row if need be, so
// neither side is touched past its end.

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Tessarine::D3D11 {

inline void CopyFrameRows(void* destination, uint32_t rowPitch, const void* source, uint32_t rowBytes,
                          uint32_t rowCount, uint64_t byteCount)
{
    const uint32_t copyBytes = std::min(rowBytes, rowPitch);
    uint64_t consumed = 0;
    for (uint32_t y = 0; y < rowCount && consumed < byteCount; ++y) {
        const size_t n = size_t(std::min<uint64_t>(copyBytes, byteCount - consumed));
        std::memcpy(static_cast<uint8_t*>(destination) + uint64_t(y) * rowPitch,
                    static_cast<const uint8_t*>(source) + consumed, n);
        consumed += rowBytes;
    }
}

} // namespace Tessarine::D3D11
