// The output and capture device the player opens: the project names them by
// a part of their name, the launch settings by number.
#include "fxbase/application/Settings.h"
#include "player/LaunchSettings.h"
#include "player/SoundDeviceChoice.h"

#include <gtest/gtest.h>

using Tessarine::FXApplication::LaunchSettings;
using Tessarine::FXApplication::SoundDeviceChoice;

TEST(SoundDeviceChoiceTest, TheLastDeviceWhoseNameContainsTheWordInAnyCase)
{
    const std::vector<std::string> names = {"Built-in Speakers", "HDMI Output", "USB SPEAKERS (rear)", "Headset"};
    struct Case {
        const char* wanted;
        int32_t expected;
    } cases[] = {
        {"speakers", 3},   // the last of two
        {"SpEaKeRs", 3},
        {"hdmi", 2},
        {"headset", 4},
        {"", 1},           // no name asked for: the fallback
        {"bluetooth", 1},  // none matches: the fallback
    };
    for (const Case& c : cases) EXPECT_EQ(SoundDeviceChoice::FindByName(names, c.wanted, 1), c.expected) << c.wanted;
    EXPECT_EQ(SoundDeviceChoice::FindByName({}, "speakers", 1), 1);
    EXPECT_EQ(SoundDeviceChoice::FindByName(names, "x", 0), 0);
}

TEST(SoundDeviceChoiceTest, NoSoundAutodetectAndTheLaunchedDevice)
{
    const std::vector<std::string> outputs = {"Speakers", "HDMI", "USB Speakers"};
    const std::vector<std::string> captures = {"Microphone", "Line In"};
    Tessarine::FXBase::Settings project;
    project.m_exportedPlaybackDevice = "speakers";
    project.m_exportedCaptureDevice = "LINE";
    struct Case {
        bool noSound;
        bool autodetect;
        int32_t launched;
        int32_t output;
    } cases[] = {
        {true, true, 2, 0},     // no sound wins
        {false, true, 2, 3},    // autodetect: the project's name
        {false, false, 2, 2},   // else the number the dialog or command line gave
        {false, false, 0, 0},
    };
    for (const Case& c : cases) {
        LaunchSettings launch;
        launch.m_noSound = c.noSound;
        launch.m_audioAutodetect = c.autodetect;
        launch.m_audioDevice = c.launched;
        const SoundDeviceChoice choice = SoundDeviceChoice::Choose(launch, project, outputs, captures);
        EXPECT_EQ(choice.m_output, c.output) << c.noSound << c.autodetect << c.launched;
        EXPECT_EQ(choice.m_capture, 2);   // chosen whatever the output
    }
    // Without names: the first output and the first capture device.
    Tessarine::FXBase::Settings unnamed;
    const SoundDeviceChoice choice = SoundDeviceChoice::Choose(LaunchSettings(), unnamed, outputs, captures);
    EXPECT_EQ(choice.m_output, 1);
    EXPECT_EQ(choice.m_capture, 1);
}
