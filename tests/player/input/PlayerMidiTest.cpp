// A project holding a "MIDI Modifier", played by the program: the player
// opens the machine's MIDI inputs for it (here a keyboard on a JACK server
// of the test's own), and without any MIDI system it says so once and
// plays on without devices.
#include "PlayerTestSupport.h"

#include "core/system/MIDIOutputDevice.h"
#include "support/JackServer.h"
#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(PlayerMidiPeerGpuTest, ADocumentReadingMidiOpensTheMachinesInputs)
{
    if (JackServer::FindJackd().empty()) GTEST_SKIP() << "jackd (jackd2) is not installed";
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string document = ReadPlayerData("input/midi-modifier.script");
    std::string output;
    {
        JackServer server("player-midi");
        ASSERT_TRUE(server.IsReady());
        Tessarine::Core::MIDIOutputDevice keyboard;
        ASSERT_TRUE(keyboard.OpenVirtual(Tessarine::Core::MIDISystem::Jack, "keys", "out"));
        ASSERT_FALSE(PlayToFrame(folder, "with-keyboard", document, 2, output).empty()) << output;
        EXPECT_NE(output.find("Initing MIDI Devices."), std::string::npos) << output;
        EXPECT_NE(output.find("Inited 1 MIDI Devices."), std::string::npos) << output;
    }
    // No JACK server (and no ALSA sequencer on test machines): one warning.
    ScopedEnv noServer("JACK_DEFAULT_SERVER", ("tess-none-" + std::to_string(::getpid())).c_str());
    ASSERT_FALSE(PlayToFrame(folder, "without", document, 2, output).empty()) << output;
    EXPECT_NE(output.find("Inited 0 MIDI Devices."), std::string::npos) << output;
    if (output.find("no ALSA sequencer") != std::string::npos) {
        EXPECT_EQ(CountOf(output, "no MIDI system"), 1u) << output;
    }

    // A document without such a node opens nothing.
    const std::string plain =
        Replace(document, "D65B201A-6C39-4121-8ABF-D1B907FE801A", "D5880514-73ED-4ED3-AC35-B06BC3099427");
    ASSERT_FALSE(PlayToFrame(folder, "plain", plain, 2, output).empty()) << output;
    EXPECT_EQ(output.find("Initing MIDI Devices."), std::string::npos) << output;
}

} // namespace
