#pragma once
// Test helpers of the frame protocol: a headless render device made through
// Create (its frame targets at the settings' size), frames read back through
// the device's own read-back, and a device whose loss a test can set.

#include "core/math/Colour.h"
#include "core/renderer/RenderDeviceSettings.h"
#include "core/system/Ref.h"
#include "core/system/Window.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resource.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace TessTest {

using Tessarine::Core::Ref;

class FrameTestDevice : public Tessarine::D3D11::RenderDevice {
public:
    void Lose() { m_deviceLost = true; }
};

class FrameGpuFixture : public ::testing::Test {
protected:
    // A device on one headless window with a frame of width x height.
    bool MakeDevice(uint32_t width, uint32_t height)
    {
        m_window = new Tessarine::Core::Window();
        Tessarine::Core::RenderDeviceSettings settings;
        settings.m_width = width;
        settings.m_height = height;
        m_device = std::make_unique<FrameTestDevice>();
        return m_device->Create(settings, {m_window});
    }
    void SetUp() override { ASSERT_TRUE(MakeDevice(64, 32)); }
    void TearDown() override
    {
        m_device.reset();
        if (m_window) m_window->Release();
        m_window = nullptr;
    }

    // One frame cleared to the colour.
    void DrawFrame(const Tessarine::Core::Colour& colour)
    {
        ASSERT_TRUE(m_device->BeginFrame());
        m_device->ClearTarget(colour);
        ASSERT_TRUE(m_device->EndFrame());
    }

    // The frame's pixels (RGBA8, rows top first) through the device's read-back.
    std::vector<uint8_t> ReadFrame()
    {
        Tessarine::D3D11::RenderTarget* frame = Tessarine::D3D11::RenderDevice::GetFrameRenderTarget();
        if (!frame) return {};
        m_device->CreateReadback(frame->GetWidth(), frame->GetHeight());
        EXPECT_TRUE(m_device->ReadbackFrame());
        EXPECT_TRUE(m_device->WaitForReadback());
        const size_t size = size_t(frame->GetWidth()) * frame->GetHeight() * 4;
        return std::vector<uint8_t>(m_device->GetReadbackBuffer(), m_device->GetReadbackBuffer() + size);
    }

    static uint32_t Pixel(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t x, uint32_t y)
    {
        uint32_t value = 0;
        const size_t at = (size_t(y) * width + x) * 4;
        if (at + 4 <= pixels.size()) std::memcpy(&value, &pixels[at], 4);
        return value;
    }

    Tessarine::Core::Window* m_window = nullptr;
    std::unique_ptr<FrameTestDevice> m_device;
};

// One frame whose pixels (RGBA8 words) come from the function of (x, y),
// copied into the frame target between BeginFrame and EndFrame.
inline void FillFrame(Tessarine::D3D11::RenderDevice& device, const std::function<uint32_t(uint32_t, uint32_t)>& pixelOf)
{
    namespace Gpu = Tessarine::Platform::Gpu;
    Tessarine::D3D11::RenderTarget* frame = Tessarine::D3D11::RenderDevice::GetFrameRenderTarget();
    ASSERT_NE(frame, nullptr);
    const uint32_t width = frame->GetWidth(), height = frame->GetHeight();
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) pixels[size_t(y) * width + x] = pixelOf(x, y);
    Gpu::Texture2DDesc desc = Tessarine::D3D11::RenderTarget::TargetTextureDesc(
        width, height, Gpu::FORMAT_R8G8B8A8_UNORM, 1, Gpu::BIND_SHADER_RESOURCE);
    Gpu::SubresourceData data{pixels.data(), width * 4, 0};
    Gpu::Texture2D* source = nullptr;
    ASSERT_EQ(device.GetDevice()->CreateTexture2D(&desc, &data, &source), Gpu::S_OK);
    ASSERT_TRUE(device.BeginFrame());
    device.GetContext()->CopyResource(frame->GetTexture()->GetTexture(), source);
    ASSERT_TRUE(device.EndFrame());
    source->Release();
}

// RGBA8 bytes as a little-endian word (red in the low byte).
constexpr uint32_t RgbaWord(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

} // namespace TessTest
