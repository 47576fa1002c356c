// Point tracking by block matching on small synthetic frames: a textured
// square moved by a known step is followed, a step longer than the largest
// move per frame is cut along its direction, a point whose match costs
// more than the error threshold follows its constant-velocity prediction,
// and points at or above the count stay as cleared.
#include "FwdTestSupport.h"

#include "d3d11/RawBuffer.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/VisionProcessingUtils.h"
#include "support/gpu/ReadBack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace TessTest;

namespace {

constexpr uint32_t kTrackingSize = 64;

// A black frame with a 20 x 20 square of a non-repeating grey texture whose
// top-left corner is at (left, top).
std::vector<uint8_t> TrackingSquare(int32_t left, int32_t top)
{
    std::vector<uint8_t> bytes(kTrackingSize * kTrackingSize * 4, 0);
    for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 20; ++x) {
            const uint32_t px = uint32_t(left + x), py = uint32_t(top + y);
            if (px >= kTrackingSize || py >= kTrackingSize) continue;
            uint8_t* p = &bytes[(py * kTrackingSize + px) * 4];
            p[0] = p[1] = p[2] = uint8_t(80 + ((x * 37 + y * 91 + x * y * 13) % 170));
            p[3] = 255;
        }
    }
    return bytes;
}

struct TrackingCase {
    const char* name;
    float point[2], previous[2];
    int32_t moveX, moveY;
    uint32_t count;
    float maxError, maxMove;
    float expected[2];
};

class VisionTrackingGpuTest : public FwdGpuFixture {
protected:
    // Floats in elements of `stride` bytes.
    Tessarine::Core::Ref<D3D11::StructuredBuffer> Points(std::vector<float> values, bool unordered,
                                                         uint32_t stride = 8)
    {
        Tessarine::Core::Ref<D3D11::StructuredBuffer> buffer(new D3D11::StructuredBuffer());
        EXPECT_TRUE(buffer->Create(uint32_t(values.size() * 4 / stride), stride, false, unordered, values.data()));
        return buffer;
    }

    Fwd::VisionProcessingUtils m_utils;
};

TEST_F(VisionTrackingGpuTest, TracksAMovedSquare)
{
    // The square's corner starts at (20, 20); the tracked point is inside it.
    const TrackingCase cases[] = {
            {"moved by (3, 2)", {30, 30}, {0, 0}, 3, 2, 1, 1.0f, 100.0f, {33, 32}},
            {"moved by (-5, 4)", {26, 33}, {0, 0}, -5, 4, 1, 1.0f, 100.0f, {21, 37}},
            {"prediction from history", {30, 30}, {26, 30}, 4, 0, 1, 1.0f, 100.0f, {34, 30}},
            {"step cut to the largest move", {30, 30}, {0, 0}, 6, 0, 1, 1.0f, 2.0f, {32, 30}},
            {"no match below the threshold", {30, 30}, {28, 29}, 30, 30, 1, 0.0f, 100.0f, {32, 31}},
            {"beyond the count", {30, 30}, {0, 0}, 3, 2, 0, 1.0f, 100.0f, {0, 0}},
    };
    Tessarine::Core::Ref<D3D11::Texture> previous = MakeTexture(kTrackingSize, kTrackingSize, TrackingSquare(20, 20));
    ASSERT_TRUE(previous);
    for (const TrackingCase& c : cases) {
        Tessarine::Core::Ref<D3D11::Texture> current =
                MakeTexture(kTrackingSize, kTrackingSize, TrackingSquare(20 + c.moveX, 20 + c.moveY));
        auto points = Points({c.point[0], c.point[1]}, false);
        auto history = Points({c.previous[0], c.previous[1]}, false);
        auto errors = Points({0.5f}, true, 4);
        Tessarine::Core::Ref<D3D11::RawBuffer> count(new D3D11::RawBuffer());
        ASSERT_TRUE(count->Create(16, false, true));
        if (auto* words = static_cast<uint32_t*>(count->Lock())) {
            words[0] = c.count;
            words[1] = words[2] = words[3] = 0;
            count->Unlock();
        }
        D3D11::StructuredBuffer* tracked = m_utils.TrackPoints(m_context.get(), points, history, errors, current,
                                                               previous, count, 0.0f, c.maxError, c.maxMove);
        ASSERT_TRUE(tracked) << c.name;
        const std::vector<float> xy = TessTest::ReadBuffer<float>(m_device->GetDevice(), Context(), tracked->GetBuffer());
        m_device->GetRenderTargetCache()->UnlockCacheEntry(m_device->GetRenderTargetCache()->GetStructuredBufferList(),
                                                           tracked);
        ASSERT_GE(xy.size(), 2u) << c.name;
        EXPECT_NEAR(xy[0], c.expected[0], 1.0f) << c.name;
        EXPECT_NEAR(xy[1], c.expected[1], 1.0f) << c.name;
        const std::vector<float> error = TessTest::ReadBuffer<float>(m_device->GetDevice(), Context(), errors->GetBuffer());
        if (c.count == 0) {
            EXPECT_FLOAT_EQ(error[0], 0.5f) << c.name;
        } else if (c.maxError == 0.0f) {
            EXPECT_GT(error[0], 0.5f) << c.name; // the mismatch adds to the error
        } else {
            EXPECT_GE(error[0], 0.475f) << c.name;
        }
    }
}

TEST_F(VisionTrackingGpuTest, WithoutInputsGivesNothing)
{
    auto points = Points({1, 1}, false);
    EXPECT_EQ(m_utils.TrackPoints(m_context.get(), nullptr, points, points, nullptr, nullptr, nullptr, 0, 1, 100),
              nullptr);
}

} // namespace
