#pragma once
// The two textures a movie plays into: the front one shows the current
// frame, the back one the frame before it. A new frame goes into the back
// texture, which then becomes the front one; a frame that cannot be written
// leaves both as they were.

#include "platform/gpu/GpuTypes.h"

#include <cstdint>

namespace Tessarine::D3D11 {

class Texture;

class MovieTexturePair {
public:
    // Converts one row of rowBytes bytes on its way into the texture.
    using RowConverter = void (*)(uint8_t* destination, const uint8_t* source, uint32_t rowBytes);

    MovieTexturePair() = default;
    ~MovieTexturePair();
    MovieTexturePair(const MovieTexturePair&) = delete;
    MovieTexturePair& operator=(const MovieTexturePair&) = delete;

    // Two dynamic single-level textures; false with the record "unable to
    // create movietexture" (none is kept then).
    bool Create(uint32_t width, uint32_t height, Platform::Gpu::Format format);
    void Release();
    bool IsCreated() const { return m_textures[0] != nullptr; }

    Texture* GetFront() const { return m_textures[m_front]; }
    Texture* GetBack() const { return m_textures[m_front ^ 1]; }
    // Swaps front and back without writing anything.
    void Flip() { m_front ^= 1; }

    // Writes rowCount rows into the back texture (row y from source + y x
    // sourcePitch, which may be negative) and makes it the front one. False
    // (nothing swapped) without textures or when the texture cannot be
    // locked; rows wider than the texture's pitch are refused.
    bool WriteFrame(const uint8_t* source, int64_t sourcePitch, uint32_t rowBytes, uint32_t rowCount,
                    RowConverter convert = nullptr);

private:
    Texture* m_textures[2] = {nullptr, nullptr};
    uint32_t m_front = 0;
};

} // namespace Tessarine::D3D11
