// The player opens the capture device its project chooses (how a name picks
// among several devices is SoundDeviceChoiceTest's); without any audio
// device it plays on, silent, and warns of nothing.
#include "PlayerTestSupport.h"

#include "support/Shell.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

using namespace TessTest;

TEST(PlayerSoundDevicePeerGpuTest, ListensToTheChosenCaptureDevice)
{
    TempFolder folder;
    // A fifth of a second, then the player quits.
    const std::string archive = ZipPlayerProject(
        folder, "listen.zip",
        {{"Tessarine.script",
          MakeDocument("<EndBehavior value=\"2\"/>\n<AudioSettings exportedCaptureDevice=\"AUDIO CAPTURE\"/>\n", 20)}});
    // SDL's dummy driver offers one output and one capture device, the
    // driver "none" nothing at all.
    const struct {
        const char* driver;
        bool listens;
    } cases[] = {{"dummy", true}, {"none", false}};
    for (const auto& c : cases) {
        const std::string log = folder.Disk(std::string(c.driver) + ".txt");
        const std::string printed = ShellOutput(
                "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=" + std::string(c.driver) + " "
                + TessTest::PlayerProgram() + " +document " + ShellQuote(archive)
                + " +nosetup 1 +width 64 +height 64 +logfile " + ShellQuote(log) + " 2>&1; echo \"exit=$?\"");
        EXPECT_NE(printed.find("exit=0"), std::string::npos) << c.driver << "\n" << printed;
        const std::string written = folder.Read(std::string(c.driver) + ".txt");
        EXPECT_EQ(written.find("SoundWaveIn.Open") != std::string::npos, c.listens) << c.driver << "\n" << written;
        // Nobody hears a player without a display.
        EXPECT_NE(written.find("Using sound device: No Sound"), std::string::npos) << c.driver << "\n" << written;
        for (const char* fault : {"WARNING", "ASSERT"})
            EXPECT_EQ(written.find(fault), std::string::npos) << c.driver << ": " << fault << "\n" << written;
    }
}
