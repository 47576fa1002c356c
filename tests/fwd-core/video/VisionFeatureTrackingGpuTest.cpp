// Feature tracking with GPU-sized passes: the corners of a textured
// checkerboard square moved by a known step are followed within a pixel
// (and within a pixel of OpenCV's pyramidal Lucas-Kanade on its corners),
// slots at or above the count stay cleared (a count past the capacity is
// held to it), and tracked points snap to the nearest target within 15
// pixels, skipping unused (not-a-number) target slots and targets further
// away.
#include "FwdTestSupport.h"

#include "d3d11/RawBuffer.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/VisionProcessingUtils.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"
#include "support/gpu/ReadBack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

// A board at (20, 20) covers pixels 20 to 43 of this side, so it can move up to 20 pixels either
// way and still lie wholly inside the image.
constexpr uint32_t kFeatureTrackingSize = 64;

// Black with a 24 x 24 square of 6 x 6 checks (light and dark, with a
// little texture so that no two patches are alike) whose top-left corner
// is at (left, top).
std::vector<uint8_t> FeatureTrackingBoard(int32_t left, int32_t top)
{
    std::vector<uint8_t> bytes(kFeatureTrackingSize * kFeatureTrackingSize * 4, 0);
    for (int32_t y = 0; y < 24; ++y) {
        for (int32_t x = 0; x < 24; ++x) {
            const int32_t px = left + x, py = top + y;
            // Pixels that fall off the image are skipped, not wrapped, since the index below would
            // otherwise land in another row or outside the vector. The casts keep the comparison
            // signed.
            if (px < 0 || py < 0 || px >= int32_t(kFeatureTrackingSize) || py >= int32_t(kFeatureTrackingSize))
                continue;
            uint8_t* p = &bytes[(uint32_t(py) * kFeatureTrackingSize + uint32_t(px)) * 4];
            const bool light = ((x / 6) + (y / 6)) % 2 == 0;
            // The texture term runs from 0 to 30, so light checks hold 200 to 230, dark ones 70 to
            // 100, and no byte wraps. At x = 1, y = 2 it is 33 % 31 = 2, giving 202. It depends on
            // the position within the square, so it travels with the board.
            p[0] = p[1] = p[2] = uint8_t((light ? 200 : 70) + (x * 7 + y * 13) % 31);
            p[3] = 255;
        }
    }
    return bytes;
}

class VisionFeatureTrackingGpuTest : public FwdGpuFixture {
protected:
    // The element count follows from the stride: ten floats with stride 8 make five (x, y)
    // elements, while stride 4 makes one element per float. The number of floats should be a
    // multiple of the stride in floats, because the division drops a remainder.
    Tessarine::Core::Ref<D3D11::StructuredBuffer> Buffer(std::vector<float> values, uint32_t stride, bool unordered)
    {
        Tessarine::Core::Ref<D3D11::StructuredBuffer> buffer(new D3D11::StructuredBuffer());
        EXPECT_TRUE(buffer->Create(uint32_t(values.size() * 4 / stride), stride, false, unordered, values.data()));
        return buffer;
    }

    Tessarine::Core::Ref<D3D11::RawBuffer> Count(uint32_t n)
    {
        Tessarine::Core::Ref<D3D11::RawBuffer> count(new D3D11::RawBuffer());
        EXPECT_TRUE(count->Create(16, false, true));
        if (auto* words = static_cast<uint32_t*>(count->Lock())) {
            words[0] = n;
            words[1] = words[2] = words[3] = 0;
            count->Unlock();
        }
        return count;
    }

    // The tracked positions, given back to the cache.
    std::vector<float> Track(D3D11::StructuredBuffer* targets, const std::vector<float>& points, uint32_t n,
                             int32_t moveX, int32_t moveY)
    {
        // The previous image always has the board at (20, 20), so callers must give their points
        // in the coordinates of that position.
        Tessarine::Core::Ref<D3D11::Texture> previous =
                MakeTexture(kFeatureTrackingSize, kFeatureTrackingSize, FeatureTrackingBoard(20, 20));
        // The board at (20, 20) moved by (moveX, moveY).
        Tessarine::Core::Ref<D3D11::Texture> current = MakeTexture(
                kFeatureTrackingSize, kFeatureTrackingSize, FeatureTrackingBoard(20 + moveX, 20 + moveY));
        auto start = Buffer(points, 8, false);
        // History has one (x, y) pair per point and errors one float per point, hence half as many
        // floats. Both start at zero, so no state carries over from one call to the next.
        auto history = Buffer(std::vector<float>(points.size(), 0.0f), 8, false);
        auto errors = Buffer(std::vector<float>(points.size() / 2, 0.0f), 4, true);
        auto count = Count(n);
        D3D11::StructuredBuffer* tracked = m_utils.TrackFeatures(m_context.get(), targets, start, history, errors,
                                                                 current, previous, count, 0.0f, 1.0f, 100.0f);
        // An ASSERT cannot be used in a function that returns a value, so a null result is
        // recorded here and an empty vector returned. The size checks in the callers then stop the
        // test before anything is indexed.
        EXPECT_NE(tracked, nullptr);
        if (!tracked) return {};
        std::vector<float> xy = TessTest::ReadBuffer<float>(m_device->GetDevice(), Context(), tracked->GetBuffer());
        m_device->GetRenderTargetCache()->UnlockCacheEntry(m_device->GetRenderTargetCache()->GetStructuredBufferList(),
                                                           tracked);
        return xy;
    }

    Fwd::VisionProcessingUtils m_utils;
};

TEST_F(VisionFeatureTrackingGpuTest, FollowsCornersOfAMovedBoard)
{
    // Inner check corners of the board at (20, 20): (26, 26), (32, 32),
    // (38, 26), plus two slots beyond the count of three.
    const std::vector<float> corners = {26, 26, 32, 32, 38, 26, 30, 40, 40, 40};
    // All cases share the same five slots. A count of 3 leaves the last two unused, and 1000 asks
    // for more than there are.
    const struct {
        int32_t moveX, moveY;
        uint32_t count;
    } cases[] = {{3, 2, 3}, {-4, 5, 3}, {2, -3, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "move (" << c.moveX << ", " << c.moveY << ") count " << c.count);
        const std::vector<float> xy = Track(nullptr, corners, c.count, c.moveX, c.moveY);
        ASSERT_EQ(xy.size(), corners.size());
        // With a count of 1000 this is 5, so all the slots must have moved. With 3, slots 3 and 4
        // take the other branch.
        const uint32_t moved = std::min<uint32_t>(c.count, 5);
        for (uint32_t i = 0; i < 5; ++i) {
            if (i < moved) {
                // For the move (3, 2) the corner (26, 26) has to end within one pixel of (29, 28)
                // on each axis.
                EXPECT_NEAR(xy[i * 2], corners[i * 2] + float(c.moveX), 1.0f) << i;
                EXPECT_NEAR(xy[i * 2 + 1], corners[i * 2 + 1] + float(c.moveY), 1.0f) << i;
            } else {
                // The unused slots have non-zero start positions, (30, 40) and (40, 40), so an
                // exact zero also shows that the starts were not simply copied through.
                EXPECT_EQ(xy[i * 2], 0.0f) << i; // as cleared
                EXPECT_EQ(xy[i * 2 + 1], 0.0f) << i;
            }
        }
    }
}

TEST_F(VisionFeatureTrackingGpuTest, AgreesWithOpenCVLucasKanadeOnItsCorners)
{
    TempFolder folder;
    const struct {
        int32_t moveX, moveY;
    } cases[] = {{3, -2}, {-5, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "move (" << c.moveX << ", " << c.moveY << ")");
        const std::vector<uint8_t> before = FeatureTrackingBoard(20, 20);
        const std::vector<uint8_t> after = FeatureTrackingBoard(20 + c.moveX, 20 + c.moveY);
        // The stream is a temporary that is destroyed at the end of its statement, which flushes
        // and closes the file before the script below reads it.
        for (const auto& [name, bytes] : {std::pair{"previous.rgba", &before}, std::pair{"current.rgba", &after}})
            std::ofstream(folder.Disk(name), std::ios::binary)
                    .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
        // Error output is merged into the text, so if the script fails its message is shown by the
        // size assertion below.
        const std::string peer = ShellOutput(
                "/usr/bin/python3 " + TessTest::SourceDir() + "/tests/data/video/feature_tracking_peer.py "
                + ShellQuote(folder.Disk("previous.rgba")) + " " + ShellQuote(folder.Disk("current.rgba")) + " "
                + std::to_string(kFeatureTrackingSize) + " " + std::to_string(kFeatureTrackingSize) + " 2>&1");
        std::vector<float> corners, theirs;
        std::istringstream lines(peer);
        float x = 0, y = 0, u = 0, v = 0;
        // Each line holds a corner and its displacement, not its new position. Reading stops at
        // the first text that is not a number, such as an error message.
        while (lines >> x >> y >> u >> v) {
            corners.insert(corners.end(), {x, y});
            theirs.insert(theirs.end(), {u, v});
        }
        // Eight floats are four corners, the fewest accepted; without this check an empty list
        // would pass the loop below.
        ASSERT_GE(corners.size(), 8u) << peer;
        const uint32_t n = uint32_t(corners.size() / 2);
        const std::vector<float> ours = Track(nullptr, corners, n, c.moveX, c.moveY);
        ASSERT_EQ(ours.size(), corners.size());
        for (size_t i = 0; i < corners.size(); ++i) {
            // Even indices are x and odd ones y. Our position is turned into a displacement first,
            // to match what the peer reports.
            EXPECT_NEAR(ours[i] - corners[i], theirs[i], 1.0f) << "corner " << i / 2;
            EXPECT_NEAR(theirs[i], float(i % 2 ? c.moveY : c.moveX), 0.5f) << "corner " << i / 2; // the peer itself
        }
    }
}

TEST_F(VisionFeatureTrackingGpuTest, SnapsToTheNearestTargetWithinReach)
{
    // Comparisons with a not-a-number value are false, so such a slot can never count as the
    // nearest by distance.
    const float none = std::numeric_limits<float>::quiet_NaN();
    // The board moves by (3, 2): the point at (32, 32) is tracked to (35, 34).
    const struct {
        // From (35, 34) the first row's targets are about 10.8, 2.8 and 6.4 pixels away, all
        // within reach, so only the nearest one is right. In the last row they are 29 and about
        // 34.7 away, so the point stays where it was tracked.
        const char* name;
        std::vector<float> targets;
        float expected[2];
    } cases[] = {
            {"nearest of two", {44, 40, 37.5f, 35.25f, 30, 30}, {37.5f, 35.25f}},
            {"unused slots skipped", {none, none, 36.0f, 33.0f, none, none}, {36.0f, 33.0f}},
            {"none within 15 pixels", {55, 55, 10, 10}, {35.0f, 34.0f}},
    };
    for (const auto& c : cases) {
        auto targets = Buffer(c.targets, 8, false);
        const std::vector<float> xy = Track(targets, {32, 32}, 1, 3, 2);
        ASSERT_EQ(xy.size(), 2u) << c.name;
        EXPECT_NEAR(xy[0], c.expected[0], 1.0f) << c.name;
        EXPECT_NEAR(xy[1], c.expected[1], 1.0f) << c.name;
        // An expected x of 35 marks the case without a snap, where one pixel of tracking error is
        // allowed. The exact check matters for (36, 33): an unsnapped (35, 34) would pass the
        // one-pixel test above.
        if (c.expected[0] != 35.0f) {
            EXPECT_FLOAT_EQ(xy[0], c.expected[0]) << c.name; // exactly the target
            EXPECT_FLOAT_EQ(xy[1], c.expected[1]) << c.name;
        }
    }
}

TEST_F(VisionFeatureTrackingGpuTest, WithoutInputsGivesNothing)
{
    auto points = Buffer({1, 1}, 8, false);
    // The start points, both images and the count are null, while targets, history and errors
    // share one valid buffer. As the result must be null, there is nothing to give back to the
    // cache.
    EXPECT_EQ(m_utils.TrackFeatures(m_context.get(), points, nullptr, points, points, nullptr, nullptr, nullptr, 0, 1,
                                    100),
              nullptr);
}

} // namespace
