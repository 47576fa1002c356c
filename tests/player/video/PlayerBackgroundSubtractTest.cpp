// "Background Subtract" in played documents: a flat-coloured layer, into
// which a full-frame object of another colour comes from the fourth frame,
// feeds the node; an image plane shows its output in the middle of the
// frame.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

constexpr int kBackgroundSubtractPlaneX = 32, kBackgroundSubtractPlaneY = 18;
const Rgb kBackgroundSubtractSource = {51, 102, 204}; // (0.2, 0.4, 0.8)

std::string BackgroundSubtractSetting(const char* name, const std::string& value)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>\n";
}

// The object (0.9, 0.2, 0.6) lies about 0.86 from the background colour.
std::string BackgroundSubtractDocument(const std::string& settings)
{
    std::string document = ReadPlayerData("video-background-subtract.script");
    document = Replace(document, "SOURCE_WIDTH", "32");
    document = Replace(document, "SOURCE_HEIGHT", "16");
    document = Replace(document, "SOURCE_COLOUR", "0.2,0.4,0.8,1");
    // The clock advances 3.3 units a frame: the object is there from frame 4.
    document = Replace(document, "OBJECT_START", "12");
    document = ReplaceAll(document, "OBJECT_COLOUR", "0.9,0.2,0.6,1");
    return Replace(document, "SETTINGS", settings);
}

class PlayerBackgroundSubtractGpuTest : public ::testing::Test {
protected:
    // Plays to frame 6 (frame 2 too); the plane's colour at frame 2 and 6.
    std::pair<Rgb, Rgb> Play(const std::string& name, const std::string& settings)
    {
        const std::string png = PlayFilesToFrame(m_folder, name, {{"Tessarine.script", BackgroundSubtractDocument(settings)}},
                                                 6, m_output, " +automatedtestingalso 2");
        EXPECT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        const std::string early = m_folder.Disk("out-" + name + "/" + name + "-2.png");
        if (png.empty() || !m_folder.Exists("out-" + name + "/" + name + "-2.png")) return {};
        return {PixelRgb(early, kBackgroundSubtractPlaneX, kBackgroundSubtractPlaneY),
                PixelRgb(png, kBackgroundSubtractPlaneX, kBackgroundSubtractPlaneY)};
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerBackgroundSubtractGpuTest, AnObjectMovedIntoAStillSceneTurnsWhereItDiffersByMoreThanTheTolerance)
{
    const auto [still, moved] = Play("moved-in", "");
    ExpectRgbNear(still, {0, 0, 0}, 1, "still scene");
    ExpectRgbNear(moved, {255, 255, 255}, 1, "object moved in");

    // No colour lies further apart than the grey diagonal: nothing is foreground.
    const auto [stillTolerant, movedTolerant] = Play("tolerant", BackgroundSubtractSetting("Difference Tolerance", "2"));
    ExpectRgbNear(stillTolerant, {0, 0, 0}, 1, "still scene, tolerance 2");
    ExpectRgbNear(movedTolerant, {0, 0, 0}, 1, "object moved in, tolerance 2");
}

TEST_F(PlayerBackgroundSubtractGpuTest, VisualisingTheHistoryShowsTheLearntBackgroundNotTheObject)
{
    const auto [still, moved] = Play("visualised", BackgroundSubtractSetting("Visualise History Buffer", "1"));
    ExpectRgbNear(still, kBackgroundSubtractSource, 2, "learnt background before the object");
    ExpectRgbNear(moved, kBackgroundSubtractSource, 2, "learnt background under the object");
}

} // namespace
