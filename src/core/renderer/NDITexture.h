#pragma once
// A texture set of the NDI layer: one frame's textures of one size and
// format, lent to a receiver slot or a sender while in use.

#include <cstdint>

namespace Tessarine::Core {

class NDITexture {
public:
    NDITexture() = default;
    virtual ~NDITexture() = default;
    NDITexture(const NDITexture&) = delete;
    NDITexture& operator=(const NDITexture&) = delete;

    // Writes one received frame (32-bit pixels, rows of width x 4 bytes).
    virtual bool UpdateTexture(const void* pixels, uint32_t byteCount) = 0;

    uint32_t m_width = 0;
    uint32_t m_height = 0;
    bool m_inUse = false;
};

} // namespace Tessarine::Core
