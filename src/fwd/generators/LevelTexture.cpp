/*
 * Creates float textures whose contents the CPU can replace, and copies rows of values into them
 * through a lock. The source rows are tightly packed, while the texture's rows follow the pitch
 * the lock reports.
 */
#include "fwd/generators/LevelTexture.h"

#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/Texture.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::Fwd::LevelTexture {

D3D11::Texture* Create(uint32_t width, uint32_t height, const float* values, const char* source,
                       const char* condition, const char* what)
{
    if (!D3D11::RenderDevice::GetInstance()) return nullptr;
    auto* texture = new D3D11::Texture();
    // The initial values are passed with their packed row size: 128 floats make 512 bytes.
    if (texture->Create(width, height, 1, Platform::Gpu::FORMAT_R32_FLOAT, true, values,
                        uint32_t(width * sizeof(float)), Platform::Gpu::FORMAT_UNKNOWN, false,
                        Platform::Gpu::FORMAT_UNKNOWN))
        return texture;
    TESS_LOG(1, source, condition) << "unable to create the " << what;
    texture->Release();
    return nullptr;
}

bool Write(D3D11::Texture& texture, const float* values, uint32_t width, uint32_t height)
{
    void* data = nullptr;
    uint32_t pitch = 0;
    if (!texture.Lock(0, &data, &pitch)) return false;
    // With 128 values and a pitch of 768, row 1 is read from value 128 and written at byte 768. A
    // reported pitch below the packed size is replaced by that size, so rows cannot overlap.
    const uint32_t rowBytes = uint32_t(width * sizeof(float));
    if (data)
        for (uint32_t row = 0; row < height; ++row)
            std::memcpy(static_cast<uint8_t*>(data) + size_t(row) * std::max(pitch, rowBytes), values + row * width,
                        rowBytes);
    // A lock that succeeded without giving a pointer is still paired with its unlock, and the
    // result is then false.
    texture.Unlock(0);
    return data != nullptr;
}

} // namespace Tessarine::Fwd::LevelTexture
