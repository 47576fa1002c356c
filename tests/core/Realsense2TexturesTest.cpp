// A RealSense 2 camera writing its newest frame: depth as 16-bit values for
// an R16_UINT target even when the row pitch has room for floats, floats
// scaled to 0..1 only for a float target, colour row by row when asked, and
// nothing but a warning without a depth target.
#include "core/system/DepthCameraManagers.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace Tessarine::Core;
using TessTest::LogCapture;

class Camera : public Realsense2BaseInstance {
public:
    Camera()
    {
        m_depthWidth = 2;
        m_depthHeight = 2;
        m_colourWidth = 1;
        m_colourHeight = 2;
        m_hasColour = true;
        m_newestDepth = m_depth;
        m_newestColour = m_colour;
    }
    uint16_t m_depth[4] = {0, 1, 65535, 32768};
    uint8_t m_colour[8] = {1, 2, 3, 4, 5, 6, 7, 8};
};

TEST(Realsense2TexturesTest, DepthFollowsTheTargetFormat)
{
    Camera camera;
    const uint32_t pitch = 32; // room for 4 bytes a value and more
    struct Case {
        Realsense2TextureData::DepthFormat format;
        uint32_t bytesPerValue;
    };
    for (const Case c : {Case{Realsense2TextureData::DepthFormat::UInt16, 2},
                         Case{Realsense2TextureData::DepthFormat::Float32, 4}}) {
        std::vector<uint8_t> depth(pitch * 2, 0xEE);
        Realsense2TextureData data;
        data.m_depth = depth.data();
        data.m_depthPitch = pitch;
        data.m_depthFormat = c.format;
        camera.UpdateTextures(data);
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x < 2; ++x) {
                const uint8_t* at = depth.data() + y * pitch + x * c.bytesPerValue;
                const uint16_t expected = camera.m_depth[y * 2 + x];
                if (c.bytesPerValue == 2) {
                    uint16_t value = 0;
                    std::memcpy(&value, at, 2);
                    EXPECT_EQ(value, expected) << x << "," << y;
                } else {
                    float value = 0;
                    std::memcpy(&value, at, 4);
                    EXPECT_FLOAT_EQ(value, float(expected) / 65535.0f) << x << "," << y;
                }
            }
        // Nothing past the row's values.
        EXPECT_EQ(depth[2 * c.bytesPerValue], 0xEE);
    }
}

TEST(Realsense2TexturesTest, ColourRowsAndTheMissingDepthTarget)
{
    Camera camera;
    std::vector<uint8_t> colour(16 * 2, 0), depth(8 * 2, 0);
    Realsense2TextureData data;
    data.m_colour = colour.data();
    data.m_colourPitch = 16;
    data.m_depth = depth.data();
    data.m_depthPitch = 8;
    camera.UpdateTextures(data);
    EXPECT_EQ(std::vector<uint8_t>(colour.begin(), colour.begin() + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<uint8_t>(colour.begin() + 16, colour.begin() + 20), (std::vector<uint8_t>{5, 6, 7, 8}));
    EXPECT_EQ(colour[4], 0);

    LogCapture log;
    std::fill(colour.begin(), colour.end(), 0);
    data.m_depth = nullptr;
    camera.UpdateTextures(data);
    EXPECT_TRUE(log.Contains("Invalid texture data supplied to Realsense2Manager::UpdateTextures"));
    EXPECT_EQ(log.Count(1), 1u);
    EXPECT_EQ(colour[0], 0); // nothing written
}

} // namespace
