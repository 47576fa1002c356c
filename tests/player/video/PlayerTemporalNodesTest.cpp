// Video nodes that work across time, and the face tracker, in a played
// document: a still picture read from the disk goes through two of them in
// a chain whose output the output renderer draws over the frame.
#include "PlayerPictureChain.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

class PlayerTemporalNodesPeerGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const char* first, const std::string& firstSettings, const char* second,
                     const std::string& secondSettings)
    {
        return PlayPictureChain(m_folder, name, m_picture, {first, firstSettings}, {second, secondSettings}, m_output);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
    std::string m_picture = m_folder.Disk("halves.png");
};

TEST_F(PlayerTemporalNodesPeerGpuTest, StillPicturesKeepTheirColoursThroughTheFiltersAndLeaveNoDifference)
{
    // Red over blue, 16 x 16.
    ASSERT_EQ(RunCommand("convert -size 16x8 xc:red -size 16x8 xc:blue -append PNG32:" + ShellQuote(m_picture)), 0);
    // The maximum of still frames is the frame; Retime without a flow node
    // passes it on.
    const std::string filtered = Play("filtered", "BAFECAF0-38D1-4FC1-BC61-485EE8E56415", NumberSetting("Mode", "1"),
                                      "9FE99524-A669-4737-9BA0-D46B8A4EAC93", NumberSetting("Frame Rate", "10"));
    ASSERT_FALSE(filtered.empty());
    ExpectRgbNear(PixelRgb(filtered, 32, 12), {255, 0, 0}, 2, "top");
    ExpectRgbNear(PixelRgb(filtered, 32, 52), {0, 0, 255}, 2, "bottom");

    // A face tracker without a training database does nothing: the picture
    // passes through it and the temporal filter unchanged.
    const std::string face = Play("face", "B1B33D27-03CC-442B-8205-ED479B23F5B9", NumberSetting("Frame Skips", "1"),
                                  "BAFECAF0-38D1-4FC1-BC61-485EE8E56415", NumberSetting("Mode", "1"));
    ASSERT_FALSE(face.empty());
    ExpectRgbNear(PixelRgb(face, 32, 12), {255, 0, 0}, 2, "top through the face tracker");

    // The difference of a still picture with its earlier frames is black;
    // motion blur without velocities passes it on.
    const std::string difference =
            Play("difference", "D222F75F-437A-4ECB-AE0A-3345534DF8FB", NumberSetting("Num Frames", "3"),
                 "8A4CBD4A-0009-4664-8048-2AFA702DEF21", NumberSetting("Motion Blur Amount", "2"));
    ASSERT_FALSE(difference.empty());
    ExpectRgbNear(PixelRgb(difference, 32, 12), {0, 0, 0}, 2, "top");
    ExpectRgbNear(PixelRgb(difference, 32, 52), {0, 0, 0}, 2, "bottom");
}

} // namespace
