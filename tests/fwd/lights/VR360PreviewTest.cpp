// The headset's 360 preview: the values its sky box takes for each
// combination of the stereo, turn and flip flags, and, with no headset
// output on this platform, a render that draws nothing and
// says so once.

#include "fwd/lights/VR360Preview.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Tessarine::Fwd::VR360Preview;
using TessTest::LogCapture;

TEST(VR360Preview, TheSkyBoxTakesThePanoramaTurnedAndFlippedByTheFlags)
{
    struct Case {
        bool stereo, turn, flip;
        float heading, scaleX, scaleY;
    };
    const Case cases[] = {
        {false, false, false, 0.0f, 1.0f, -1.0f},       {true, false, false, 0.0f, 1.0f, -1.0f},
        {false, true, false, 3.14159265f, -1.0f, -1.0f}, {false, false, true, 0.0f, 1.0f, 1.0f},
        {true, true, true, 3.14159265f, -1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stereo << c.turn << c.flip);
        const VR360Preview::SkyboxValues v = VR360Preview::GetSkyboxValues(c.stereo, c.turn, c.flip);
        EXPECT_EQ(v.m_resolution, 2048);
        EXPECT_EQ(v.m_dynamic, 1);
        EXPECT_EQ(v.m_imageSourceMapping, 2);
        EXPECT_FLOAT_EQ(v.m_size, 100.0f);
        EXPECT_EQ(v.m_stereoscopic, c.stereo ? 1 : 0);
        EXPECT_FLOAT_EQ(v.m_heading, c.heading);
        EXPECT_FLOAT_EQ(v.m_sourceScaleX, c.scaleX);
        EXPECT_FLOAT_EQ(v.m_sourceScaleY, c.scaleY);
    }
    EXPECT_EQ(VR360Preview::kClearColour[0], 1.0f);
    EXPECT_EQ(VR360Preview::kClearColour[1], 0.0f);
}

TEST(VR360Preview, WithoutAHeadsetOrASkyBoxNothingIsDrawnAndThatIsSaidOnce)
{
    LogCapture log;
    VR360Preview preview;
    for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(preview.Render(true, false, false));
    size_t said = 0;
    for (const auto& r : log.Records()) said += r.message.find("VR 360 preview") != std::string::npos;
    EXPECT_EQ(said, 1u);
}

} // namespace
