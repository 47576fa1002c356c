#include "d3d11/RenderDevice.h"

#include "core/renderer/AdapterInfo.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using Tessarine::D3D11::RenderDevice;

TEST(RenderDeviceGpuTest, EnumDevicesListsTheRenderer)
{
    RenderDevice device;
    Tessarine::DynamicArray<Tessarine::Core::AdapterInfo> adapters;
    ASSERT_TRUE(device.EnumDevices(adapters, false));
    ASSERT_EQ(adapters.GetCount(), 1);
    EXPECT_EQ(adapters[0].m_index, 0);
    EXPECT_FALSE(adapters[0].m_name.empty());
    EXPECT_EQ(adapters[0].m_name, adapters[0].m_description);
    EXPECT_GE(adapters[0].m_outputs.GetCount(), 1);
}
