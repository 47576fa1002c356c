// Modifiers fed by live sources, played by the program. "Sound Modifier":
// two boxes widen (their "Scale X") with the bass of a sox-made sound (a second of silence,
// then a second of 60 Hz), the left one following the channel its document
// names, the right one the right channel. "OSC Modifier" and "OSC Text
// String": oscsend keeps sending to the player's OSC port while it plays; the
// arguments move a box and the text is drawn by a "Text" node.
#include "PlayerTestSupport.h"
#include "core/system/LogRateLimit.h"

#include "support/NoDisplay.h"
#include "support/OscPeers.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

extern char** environ;

using namespace TessTest;

namespace {

// The horizontal extent of the pixels that differ from the corner's colour
// in the left (or right) half of a frame: the box on that side.
struct LiveSpan {
    int left = -1, right = -1;
    int Width() const { return left < 0 ? 0 : right - left + 1; }
};

LiveSpan LiveBoxSpan(const std::string& png, bool rightHalf)
{
    const Rgb background = PixelRgb(png, 0, 0);
    const std::vector<FramePixel> pixels = ReadFramePixels(png);
    int width = 0;
    for (const FramePixel& p : pixels) width = std::max(width, p.x + 1);
    LiveSpan span;
    for (const FramePixel& p : pixels) {
        if (RgbNear(p.colour, background, 3) || (p.x >= width / 2) != rightHalf) continue;
        span.left = span.left < 0 ? p.x : std::min(span.left, p.x);
        span.right = std::max(span.right, p.x);
    }
    return span;
}

// The bounds of the orange pixels (red well above blue) of a frame.
FrameBounds LiveOrangeBounds(const std::string& png)
{
    int minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1;
    for (const FramePixel& p : ReadFramePixels(png)) {
        if (p.colour.r < p.colour.b + 60) continue;
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    FrameBounds b;
    if (maxX < 0) return b;
    b.x = minX, b.y = minY, b.width = maxX - minX + 1, b.height = maxY - minY + 1;
    return b;
}

class PlayerLiveSoundPeerGpuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (ShellStatus("command -v sox") != 0) GTEST_SKIP() << "sox is not installed";
        // One second of silence, then one of 60 Hz: on both channels, and
        // on the left one only. Undithered, so that the silence is zeros.
        ASSERT_EQ(RunCommand("sox -D -r 44100 -n -c 2 -b 16 " + ShellQuote(m_folder.Disk("both.wav")) +
                             " synth 1 sine 60 vol 0.5 pad 1 0"),
                  0);
        ASSERT_EQ(RunCommand("sox -D -r 44100 -n -c 2 -b 16 " + ShellQuote(m_folder.Disk("left.wav")) +
                             " synth 1 sine 60 vol 0.5 remix 1 0 pad 1 0"),
                  0);
    }
    // Plays the document on the sound with the left box's channel to frame
    // 45 (1.5 s, in the tone), saving frame 15 (0.5 s, in the silence) too.
    bool Play(const std::string& name, const std::string& wav, int channel, std::string& silent, std::string& tone)
    {
        std::string document = ReadPlayerData("modifiers/sound-modifier-boxes.script");
        document = ReplaceAll(document, "@SOUND@", wav);
        document = ReplaceAll(document, "@CHANNEL@", std::to_string(channel));
        std::string output;
        tone = PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}, {wav, m_folder.Read(wav)}}, 45,
                                output, " +automatedtestingalso 15");
        EXPECT_FALSE(tone.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        silent = tone.empty() ? "" : tone.substr(0, tone.size() - 4) + "-15.png";
        return !tone.empty();
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

TEST_F(PlayerLiveSoundPeerGpuTest, BassBandsWidenABoxOnceTheToneStartsOnTheChannelsThatCarryIt)
{
    std::string silent, tone;
    // Both channels carry the tone: the stereo and the right box widen.
    ASSERT_TRUE(Play("both", "both.wav", 0, silent, tone));
    const LiveSpan baseLeft = LiveBoxSpan(silent, false), baseRight = LiveBoxSpan(silent, true);
    ASSERT_GT(baseLeft.Width(), 2) << "no left box";
    ASSERT_GT(baseRight.Width(), 2) << "no right box";
    // "Scale X" grows from 1 by the modifier's full 1: twice the width.
    const LiveSpan loudLeft = LiveBoxSpan(tone, false), loudRight = LiveBoxSpan(tone, true);
    EXPECT_NEAR(loudLeft.Width(), 2 * baseLeft.Width(), 3);
    EXPECT_NEAR(loudRight.Width(), 2 * baseRight.Width(), 3);

    // The tone on the left channel only: "Left" widens, "Right" stays.
    ASSERT_TRUE(Play("left", "left.wav", 1, silent, tone));
    EXPECT_EQ(LiveBoxSpan(silent, false).Width(), baseLeft.Width());
    EXPECT_NEAR(LiveBoxSpan(tone, false).Width(), 2 * baseLeft.Width(), 3);
    EXPECT_EQ(LiveBoxSpan(tone, true).Width(), baseRight.Width());
}

// oscsend in a loop, sending the box's arguments and the text, until the
// stop file exists (or a bounded number of rounds ran); ended and waited
// for by its process id.
class LiveOscSender {
public:
    LiveOscSender(int port, const std::string& stopFile) : m_stopFile(stopFile)
    {
        const std::string target = "127.0.0.1 " + std::to_string(port);
        const std::string script = "i=0; while [ ! -e " + ShellQuote(stopFile) + " ] && [ $i -lt 2000 ]; do "
                                   "oscsend " + target + " /tess/box fi 0.5 127; "
                                   "oscsend " + target + " /tess/text s HI; "
                                   "i=$((i+1)); sleep 0.01; done";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(script.c_str()),
                        nullptr};
        if (posix_spawnp(&m_pid, "sh", &actions, nullptr, argv, environ) != 0) m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~LiveOscSender()
    {
        RunCommand("touch " + ShellQuote(m_stopFile));
        if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
    }
    LiveOscSender(const LiveOscSender&) = delete;
    LiveOscSender& operator=(const LiveOscSender&) = delete;
    bool IsRunning() const { return m_pid > 0; }

private:
    std::string m_stopFile;
    pid_t m_pid = 0;
};

TEST(PlayerLiveOscPeerGpuTest, OscArgumentsMoveABoxAndOscTextIsDrawn)
{
    if (ShellStatus("command -v oscsend") != 0) GTEST_SKIP() << "oscsend (liblo-tools) is not installed";
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string document = ReadPlayerData("modifiers/osc-modifier-box.script");
    const std::string font = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_FALSE(font.empty());
    const std::vector<std::pair<std::string, std::string>> files = {{"Tessarine.script", document},
                                                                    {"fonts/DejaVuSans.ttf", font}};
    // Text pixels are whitish; box pixels are orange, red well above blue.
    auto whitish = [](const std::string& png) {
        int n = 0;
        for (const FramePixel& p : ReadFramePixels(png))
            n += p.colour.r > 150 && p.colour.g > 150 && p.colour.b > 150 && std::abs(p.colour.r - p.colour.b) < 40;
        return n;
    };

    // Nothing sent: the box at home, no text.
    std::string output;
    const int quietPort = FreeUdpPort();
    const std::string still =
        PlayFilesToFrame(folder, "still", files, 40, output, " +oscport " + std::to_string(quietPort));
    ASSERT_FALSE(still.empty()) << output;
    const FrameBounds home = LiveOrangeBounds(still);
    ASSERT_GT(home.width, 4) << "no box";
    EXPECT_EQ(whitish(still), 0);

    const int port = FreeUdpPort();
    std::string moved;
    {
        LiveOscSender sender(port, folder.Disk("stop"));
        ASSERT_TRUE(sender.IsRunning());
        moved = PlayFilesToFrame(folder, "moved", files, 40, output, " +oscport " + std::to_string(port));
    }
    ASSERT_FALSE(moved.empty()) << output;
    EXPECT_NE(output.find("Starting OSC Listener on port " + std::to_string(port)), std::string::npos) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;

    // Size X 1 is a box two units wide: the float 0.5 moves it a quarter of
    // its width right, the integer 127 (1.0) half its height up; the index
    // past the arguments leaves its height alone.
    const FrameBounds box = LiveOrangeBounds(moved);
    ASSERT_GT(box.width, 4) << "no box";
    EXPECT_NEAR(box.width, home.width, 1);
    EXPECT_NEAR(box.height, home.height, 1);
    EXPECT_NEAR(box.CentreTwice() - home.CentreTwice(), home.width / 2.0, 2);
    EXPECT_NEAR(home.y - box.y, home.height / 2.0, 2);
    EXPECT_GT(whitish(moved), 0) << "no text";
}

// An OSC text: the characters, a 0 and zeros up to a multiple of four.
std::string OscPaddedText(const std::string& text)
{
    std::string out = text;
    out.push_back('\0');
    while (out.size() % 4) out.push_back('\0');
    return out;
}

std::string OscWord(uint32_t value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return std::string(bytes, 4);
}

// A bundle of "/tess/box fi 0.5 127" and an element whose size is -4: 84
// bytes that once kept the listener thread stepping on the spot, so that
// the player never quit. Sent before every good message while the player
// plays; the good ones still move the box, the frame comes, the player
// exits, and the drop is logged.
TEST(PlayerLiveOscPeerGpuTest, AMalformedBundleIsDroppedAndTheListenerGoesOn)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string font = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_FALSE(font.empty());
    const std::string archive = ZipPlayerProject(
        folder, "hostile.zip",
        {{"Tessarine.script", ReadPlayerData("modifiers/osc-modifier-box.script")}, {"fonts/DejaVuSans.ttf", font}});
    const std::string good = OscPaddedText("/tess/box") + OscPaddedText(",fi") + OscWord(0x3F000000) + OscWord(127);
    std::string bad = OscPaddedText("#bundle") + OscWord(0) + OscWord(1) + OscWord(uint32_t(good.size())) + good +
                      OscWord(0xFFFFFFFCu);
    bad.resize(84, '\0');

    const int port = FreeUdpPort();
    std::atomic<bool> stop{false};
    // Each datagram leaves from a port of its own, and 20 of three bytes
    // follow each bundle: no sender is seen twice.
    std::atomic<int> sent{0};
    std::thread sender([&] {
        for (int round = 0; round < 3000 && !stop; ++round) {
            SendUdpDatagram(port, bad);
            for (int i = 0; i < 20; ++i) SendUdpDatagram(port, "abc");
            SendUdpDatagram(port, good);
            sent += 21;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const auto start = std::chrono::steady_clock::now();
    // Bounded by timeout(1) so that a listener that loops fails the test
    // instead of hanging it.
    const std::string output =
        ShellOutput("env -u DISPLAY -u WAYLAND_DISPLAY timeout -k 5 60 " + TessTest::PlayerProgram() +
                    " +nosetup 1 +document " + ShellQuote(archive) + " +automatedtesting 20 " +
                    ShellQuote(folder.Disk("out")) + " +width 64 +height 64 +oscport " + std::to_string(port) +
                    " 2>&1; echo \"exit=$?\"");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    stop = true;
    sender.join();
    ASSERT_NE(output.find("exit=0"), std::string::npos) << output;
    // Malformed datagrams are one kind of fault: its first ten records and
    // at most one a second after them, whatever the number of senders.
    size_t records = 0;
    for (size_t at = output.find("malformed OSC datagram"); at != std::string::npos;
         at = output.find("malformed OSC datagram", at + 1))
        ++records;
    EXPECT_GE(records, 1u);
    EXPECT_LE(double(records), Tessarine::Core::LogRateLimit::kSaidFirst + seconds + 1)
            << sent << " sent in " << seconds << " s\n" << output;
    const std::string frame = folder.Disk("out/hostile.png");
    ASSERT_TRUE(folder.Exists("out/hostile.png")) << output;
    EXPECT_NE(output.find("dropped a malformed OSC datagram from 127.0.0.1:"), std::string::npos) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    // The float 0.5 moves the box (two units wide) a quarter of its width
    // right of the centre.
    const FrameBounds box = LiveOrangeBounds(frame);
    ASSERT_GT(box.width, 4) << "no box";
    EXPECT_NEAR(box.CentreTwice() - 63, box.width / 2.0, 2);
}

// Values no editor offers: a band past the list, a negative device, channel
// and controller outside the tables, an argument index below 0, operations
// outside 0 to 3. The document loads and plays; the box keeps its place.
TEST(PlayerLiveBadValuesPeerGpuTest, LiveModifiersWithBadValuesLoadAndPlay)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string frame =
        PlayFilesToFrame(folder, "bad", {{"Tessarine.script", ReadPlayerData("modifiers/live-modifier-bad-values.script")}},
                         10, output, " +oscport " + std::to_string(FreeUdpPort()));
    ASSERT_FALSE(frame.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    const FrameBounds box = LiveOrangeBounds(frame);
    ASSERT_GT(box.width, 4) << "no box";
    EXPECT_NEAR(box.CentreTwice(), 63, 1);
}

} // namespace
