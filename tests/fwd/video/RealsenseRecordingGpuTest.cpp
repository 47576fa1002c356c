// A RealSense recording played back: the frames the RealSense 2 recorder
// wrote (one without colour) replay through the ".kinect" reader with the
// same depth, colour at the depth size, and opaque white where a frame had
// none.
#include "core/system/RealsenseRecorder.h"
#include "d3d11/Texture.h"
#include "fwd/video/KinectStream.h"

#include "d3d11/TextureTestSupport.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace TessTest;

namespace {

using RealsenseRecordingGpuTest = TextureGpuFixture;

std::vector<uint8_t> AsBytes(const std::vector<uint16_t>& values)
{
    std::vector<uint8_t> bytes(values.size() * 2);
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

TEST_F(RealsenseRecordingGpuTest, ARecordingReplaysTheSameDepth)
{
    TempFolder folder;
    std::vector<std::vector<uint16_t>> depths;
    {
        Tessarine::Core::RealsenseRecorder recorder("System\\Realsense2Manager");
        ASSERT_TRUE(recorder.Start(folder.Disk("take"), ".Realsense2", 4, 2));
        // Colour 6 x 3, larger than the depth: stored cropped to 4 x 2.
        std::vector<uint8_t> colour(6 * 3 * 4);
        for (size_t i = 0; i < colour.size(); ++i) colour[i] = uint8_t(i);
        for (uint16_t f = 0; f < 3; ++f) {
            std::vector<uint16_t> depth(8);
            for (uint16_t i = 0; i < 8; ++i) depth[i] = uint16_t(1000 * f + 37 * i);
            depths.push_back(depth);
            recorder.Queue(f == 1 ? nullptr : colour.data(), 6, 3, depth.data(), 4, 2);
        }
        recorder.Stop();
    }
    Tessarine::Fwd::KinectStream stream;
    ASSERT_TRUE(stream.Open(folder.Engine("take.Realsense2"), true));
    ASSERT_EQ(stream.GetIndex().size(), 3u);
    EXPECT_EQ(stream.GetColourWidth(), 4u);
    EXPECT_EQ(stream.GetColourHeight(), 2u);
    for (int32_t f = 0; f < 3; ++f) {
        Tessarine::Fwd::KinectStreamCacheFrame* slot = stream.PlayFrame(f);
        ASSERT_NE(slot, nullptr) << f;
        EXPECT_EQ(Read(slot->GetDepthTexture()->GetTexture()), AsBytes(depths[size_t(f)])) << f;
        const std::vector<uint8_t> colour = Read(slot->GetColourTexture()->GetTexture());
        ASSERT_EQ(colour.size(), 32u);
        if (f == 1) {
            EXPECT_EQ(colour, std::vector<uint8_t>(32, 0xFF)); // recorded without colour
        } else {
            EXPECT_EQ(colour[0], 0);
            EXPECT_EQ(colour[16], 24); // row 1 starts at the source's row 1 (6 pixels of 4 bytes)
        }
    }
}

} // namespace
