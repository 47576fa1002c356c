// The two ambient occlusions of the deferred pass in a played document: a
// box standing on a lit floor, seen from above and in front. Without the
// occlusion ("Blend Amount" 0) the floor is lit alike everywhere; with it
// the floor at the box's foot (screen space) or beside its side (HD) is
// darker than the floor far from the box, which keeps its colour.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr const char* kScreenSpaceClass = "96947335-F6A7-4700-958E-A29E7D15CB5F";
constexpr const char* kHdaoClass = "EC688F10-9559-4671-A724-6930ABB0E793";
// Floor pixels of the 64 x 36 frame: just below the box's front foot, just
// left of its side, and far from it.
constexpr int kFootX = 32, kFootY = 22, kSideX = 24, kSideY = 15, kFarX = 32, kFarY = 30, kFarLeftX = 10;

class PlayerAmbientOcclusionGpuTest : public ::testing::Test {
protected:
    PlayedFrame Play(const std::string& name, const char* classId, const std::string& settings)
    {
        std::string document = ReadPlayerData("postfx3d/ambient-occlusion-box.script");
        document = Replace(document, "AO_CLASS", classId);
        document = Replace(document, "AO_SETTINGS", settings);
        const std::string png = PlayToFrame(m_folder, name, document, 3, m_output);
        EXPECT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        EXPECT_EQ(WithoutDriverNotes(m_output).find("arning"), std::string::npos) << m_output;
        return ReadPlayedFrame(png);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerAmbientOcclusionGpuTest, TheFloorAtTheBoxFootIsDarkerThanTheFarFloor)
{
    const PlayedFrame plain = Play("ssao-off", kScreenSpaceClass, NumberSetting("Blend Amount", "0"));
    const PlayedFrame ssao = Play("ssao", kScreenSpaceClass, "");
    // The pattern's pairs are a pixel or two apart at this size: a small
    // accept radius keeps the floor's own slope from counting.
    const PlayedFrame hdao = Play("hdao", kHdaoClass, NumberSetting("Accept Radius", "0.05"));
    ASSERT_EQ(plain.width, 64);
    const Rgb far = plain.At(kFarX, kFarY), foot = plain.At(kFootX, kFootY);
    ExpectRgbNear(foot, far, 3, "without occlusion the floor is lit alike");
    ExpectRgbNear(ssao.At(kFarX, kFarY), far, 3, "the far floor keeps its colour");
    EXPECT_LT(ssao.At(kFootX, kFootY).g, far.g - 20) << "screen-space: " << ssao.At(kFootX, kFootY) << " " << far;
    ExpectRgbNear(plain.At(kSideX, kSideY), far, 3, "the floor beside the box");
    EXPECT_LT(hdao.At(kSideX, kSideY).g, far.g - 20) << "HD: " << hdao.At(kSideX, kSideY) << " " << far;
    ExpectRgbNear(hdao.At(kFarX, kFarY), far, 3, "HD: the far floor keeps its colour");
    ExpectRgbNear(hdao.At(kFarLeftX, kFarY), plain.At(kFarLeftX, kFarY), 3, "HD: the far floor to the left");
}

} // namespace
