#pragma once
// Fixture of the buffer tests: a headless render device for each test, the
// log captured, and read-back of GPU buffers through a staging copy.

#include "core/renderer/RenderDeviceListener.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/View.h"
#include "support/LogCapture.h"
#include "support/gpu/ReadBack.h"
#include "support/gpu/RenderDeviceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace TessTest {

namespace Gpu = Tessarine::Platform::Gpu;

class D3D11GpuFixture : public RenderDeviceFixture {
protected:
    void SetUp() override
    {
        RenderDeviceFixture::SetUp();
        m_log.Clear();
    }

    bool IsListener(const Tessarine::Core::RenderDeviceListener* listener) const
    {
        const auto& listeners = m_device->GetListeners();
        return std::find(listeners.begin(), listeners.end(), listener) != listeners.end();
    }

    template <class T>
    std::vector<T> ReadBuffer(Gpu::Buffer* buffer)
    {
        return TessTest::ReadBuffer<T>(GpuDevice(), GpuContext(), buffer);
    }

    // The first record with the message, or null.
    const LogRecord* Find(const std::string& message) const
    {
        for (const auto& r : m_log.Records())
            if (r.message == message) return &r;
        return nullptr;
    }
    void ExpectRecord(int level, const char* source, const char* condition, const std::string& message) const
    {
        const LogRecord* r = Find(message);
        ASSERT_NE(r, nullptr) << "no record \"" << message << "\"";
        EXPECT_EQ(r->level, level) << message;
        EXPECT_EQ(r->file, source) << message;
        EXPECT_EQ(r->condition, condition) << message;
    }

    LogCapture m_log{true};
};

using Tessarine::Core::Ref;

} // namespace TessTest
