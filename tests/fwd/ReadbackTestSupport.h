#pragma once
// Read-back tests: the device's frame target filled with known pixels.

#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/device/RenderReadbackHandler.h"
#include "platform/gpu/Resource.h"

namespace TessTest {

class ReadbackGpuFixture : public FwdGpuFixture {
protected:
    static constexpr uint32_t kWidth = 18, kHeight = 10;

    // A frame whose pixels depend on the seed: each row runs of two pixels.
    static std::vector<uint8_t> Pattern(uint32_t seed, uint32_t width = kWidth, uint32_t height = kHeight)
    {
        std::vector<uint8_t> rgba(size_t(width) * height * 4);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
                p[0] = uint8_t(seed * 50 + x / 2 * 13);
                p[1] = uint8_t(y * 20);
                p[2] = uint8_t(200 - seed * 30);
                p[3] = 255;
            }
        return rgba;
    }
    // Fills the device's frame target.
    void SetFrame(const std::vector<uint8_t>& rgba, uint32_t width = kWidth, uint32_t height = kHeight)
    {
        m_device->EnsureFrameTargets(width, height);
        D3D11::RenderTarget* frame = D3D11::RenderDevice::GetFrameRenderTarget();
        ASSERT_NE(frame, nullptr);
        Context()->UpdateSubresource(frame->GetTexture()->GetTexture(), 0, nullptr, rgba.data(), width * 4, 0);
    }
};

} // namespace TessTest
