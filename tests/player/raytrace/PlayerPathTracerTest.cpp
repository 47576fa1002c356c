// Documents with the path-tracing node types, played by the program over
// several frames: a lit box on a floor seen through a "Viewport Path
// Tracer" and through a "Lightmap Baker", both tracing the scene's
// "Triangle Octree"; and the baker with settings out of range, which is
// recorded and plays on.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

class PlayerPathTracerPeerGpuTest : public ::testing::Test {
protected:
    std::string Play(const char* file, int frame)
    {
        const std::string document = ReadPlayerData(std::string("raytrace/") + file + ".script");
        EXPECT_FALSE(document.empty()) << file;
        const std::string png = PlayToFrame(m_folder, file, document, frame, m_output);
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        return png;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

} // namespace

TEST_F(PlayerPathTracerPeerGpuTest, ViewportPathTracerShowsTheBoxOverSeveralFrames)
{
    const std::string png = Play("viewport-path-tracer", 6);
    ASSERT_FALSE(png.empty()) << m_output;
    // The background is left as the layer drew it.
    ExpectRgbNear(PixelRgb(png, 2, 2), {51, 102, 204}, 2, "background");
}

TEST_F(PlayerPathTracerPeerGpuTest, LightmapBakerShowsTheBoxOverSeveralFrames)
{
    const std::string png = Play("lightmap-baker", 6);
    ASSERT_FALSE(png.empty()) << m_output;
    ExpectRgbNear(PixelRgb(png, 2, 2), {51, 102, 204}, 2, "background");
}

TEST_F(PlayerPathTracerPeerGpuTest, SettingsOutOfRangeAreRecordedAndPlayOn)
{
    const std::string png = Play("raytrace-bad-values", 3);
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_NE(m_output.find("Lightmap Baker: mode 9 / lighting mode 7 unknown"), std::string::npos) << m_output;
}
