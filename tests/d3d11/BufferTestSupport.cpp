/*
 * Gives a test a GPU device wrapped in a RenderDevice and closes it afterwards; the accessors and
 * the listener lookup go through RenderDevice::GetInstance(), so they need a SetUp that succeeded.
 */
#include "d3d11/BufferTestSupport.h"

#include "d3d11/RenderDevice.h"

#include <algorithm>

namespace TessTest {

using Tessarine::D3D11::RenderDevice;

void D3D11GpuFixture::SetUp()
{
    Gpu::Device* device = nullptr;
    Gpu::Context* context = nullptr;
    uint32_t level = 0;
    ASSERT_EQ(Gpu::CreateDevice(nullptr, &device, &level, &context), Gpu::S_OK);
    auto* renderDevice = new RenderDevice();
    ASSERT_TRUE(renderDevice->CreateFromDevice(device, context));
    // The local references end here; the tests reach both objects through the RenderDevice.
    device->Release();
    context->Release();
    m_log.Clear();
}

void D3D11GpuFixture::TearDown()
{
    RenderDevice* renderDevice = RenderDevice::GetInstance();
    // GoogleTest runs TearDown even after a fatal failure in SetUp, when there may be no instance.
    if (!renderDevice) return;
    renderDevice->Close();
    delete renderDevice;
}

Gpu::Device* D3D11GpuFixture::GpuDevice() const { return RenderDevice::GetInstance()->GetDevice(); }

Gpu::Context* D3D11GpuFixture::GpuContext() const { return RenderDevice::GetInstance()->GetContext(); }

bool D3D11GpuFixture::IsListener(const Tessarine::Core::RenderDeviceListener* listener) const
{
    const auto& listeners = RenderDevice::GetInstance()->GetListeners();
    return std::find(listeners.begin(), listeners.end(), listener) != listeners.end();
}

} // namespace TessTest
