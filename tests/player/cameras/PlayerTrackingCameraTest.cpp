// A "Hardware Tracking Camera" played without a tracking system, all three
// of its picture switches on: "not available" is warned once for the run,
// the camera stands untracked at its own place (the origin, looking along
// +Z) with a field of view of 60 degrees at the locked aspect 1.777, and a
// box 5 units ahead lands where the CPU projects it.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

using namespace TessTest;

namespace {

size_t TrackingCount(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

class PlayerTrackingCameraGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerTrackingCameraGpuTest, UntrackedTheCameraRendersFromItsOwnPlace)
{
    const std::string log = m_folder.Disk("tracking.log");
    const std::string png = PlayFilesToFrame(m_folder, "tracking",
                                             {{"Tessarine.script", ReadPlayerData("cameras/tracking-camera.script")}}, 3,
                                             m_output, " +logfile " + ShellQuote(log));
    ASSERT_FALSE(png.empty()) << m_output;
    const std::string records = ReadFile(log);
    EXPECT_EQ(TrackingCount(records, "Hardware Tracking Camera: not available on Linux"), 1u) << records;
    EXPECT_EQ(TrackingCount(m_output, ": WARNING: Hardware Tracking Camera: not available on Linux"), 1u) << m_output;
    EXPECT_EQ(TrackingCount(m_output, ": WARNING: "), 1u) << "the notice is the only warning\n" << m_output;
    EXPECT_EQ(records.find("ASSERT"), std::string::npos) << records;

    int width = 0, height = 0;
    ASSERT_EQ(std::sscanf(ShellOutput("identify -format '%w %h' " + ShellQuote(png)).c_str(), "%d %d", &width, &height),
              2);
    // The box's front face (half size 1, 4 units ahead) in the view.
    const float t = std::tan(30.0f * 3.14159265f / 180.0f);
    const float halfX = 0.25f / (t * 1.777f) * 0.5f * float(width), halfY = 0.25f / t * 0.5f * float(height);
    const int cx = width / 2, cy = height / 2;
    const struct {
        int x, y;
        bool box;
    } pixels[] = {
        {cx, cy, true},
        {cx + int(halfX) - 2, cy + int(halfY) - 2, true},
        {cx - int(halfX) + 1, cy - int(halfY) + 1, true},
        {cx - int(halfX) - 3, cy, false},
        {cx + int(halfX) + 3, cy, false},
        {cx, cy - int(halfY) - 3, false},
    };
    for (const auto& p : pixels) {
        const std::string colour = PngPixel(png, p.x, p.y);
        if (p.box)
            EXPECT_NE(colour, "51,102,204") << p.x << "," << p.y;
        else
            EXPECT_EQ(colour, "51,102,204") << p.x << "," << p.y;
    }
}

} // namespace
