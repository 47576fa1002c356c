#pragma once
// The render-device tests' fixture: for each test a headless GPU device and
// its context, and a render device made over them (CreateFromDevice); at the
// end the context's state is cleared, the render device closed and deleted
// and the GPU objects released. The render device's class may be a test
// subclass that reaches its protected state (feature level, device loss).

#include "core/system/Ref.h"
#include "d3d11/RenderDevice.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"

#include <gtest/gtest.h>

#include <memory>

namespace TessTest {

template <class DeviceClass = Tessarine::D3D11::RenderDevice>
class RenderDeviceFixtureOf : public ::testing::Test {
protected:
    void SetUp() override
    {
        uint32_t level = 0;
        ASSERT_EQ(Tessarine::Platform::Gpu::CreateDevice(nullptr, m_gpu.Put(), &level, m_gpuContext.Put()),
                  Tessarine::Platform::Gpu::S_OK);
        ASSERT_TRUE(RemakeDevice());
    }
    void TearDown() override
    {
        if (m_gpuContext) m_gpuContext->ClearState();
        if (m_device) m_device->Close();
        m_device.reset();
        m_gpuContext.Reset();
        m_gpu.Reset();
    }

    // A new render device of class D over the same GPU device, in place of
    // the one there was (one render device exists at a time).
    template <class D = DeviceClass>
    bool RemakeDevice()
    {
        m_device.reset();
        m_device = std::make_unique<D>();
        return m_device->CreateFromDevice(m_gpu, m_gpuContext);
    }

    Tessarine::Platform::Gpu::Device* GpuDevice() const { return m_gpu; }
    Tessarine::Platform::Gpu::Context* GpuContext() const { return m_gpuContext; }

    Tessarine::Core::Ref<Tessarine::Platform::Gpu::Device> m_gpu;
    Tessarine::Core::Ref<Tessarine::Platform::Gpu::Context> m_gpuContext;
    std::unique_ptr<DeviceClass> m_device;
};

using RenderDeviceFixture = RenderDeviceFixtureOf<>;

} // namespace TessTest
