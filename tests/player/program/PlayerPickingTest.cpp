// Clicks that pick the node under the mouse, played by the program.
//
// Two white image planes stand left and right of the frame's centre over a
// grey background, with grey between and above them. With "+automatedtestingpick x y" clicks pick nodes: the
// frames keep the picking pass's node ids, and after the automated-testing
// frame the program clicks the point into every layer's root and logs the
// node the click picked.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

class PlayerPickingPeerGpuTest : public ::testing::Test {
protected:
    // The log line of the pick at the point, in a forward or deferred frame.
    std::string PickedAt(const char* name, const char* deferred, const char* x, const char* y)
    {
        const std::string document = ReplaceAll(ReadPlayerData("picking-planes.script"), "@DEFERRED@", deferred);
        const std::string log = m_folder.Disk(std::string(name) + ".log");
        std::string output;
        const std::string png =
                PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}}, 3, output,
                                 std::string(" +automatedtestingpick ") + x + " " + y + " +logfile " + ShellQuote(log));
        EXPECT_FALSE(png.empty()) << name << "\n" << output;
        m_frame = png;
        const std::string text = ReadFile(log);
        const size_t at = text.find("automated-testing pick at");
        if (at == std::string::npos) return "no pick logged:\n" + text;
        return text.substr(at, text.find('\n', at) - at);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_frame;
};

TEST_F(PlayerPickingPeerGpuTest, AClickPicksTheNodeDrawnUnderIt)
{
    struct Case {
        const char* name;
        const char* deferred;
        const char* x;
        const char* y;
        const char* picked;
    };
    const Case cases[] = {
            {"deferred-left", "1", "-0.28", "0", "\"Left Plane\""},
            {"deferred-right", "1", "0.26", "0.4", "\"Right Plane\""},
            {"deferred-between", "1", "0", "0", "nothing"},
            {"deferred-above", "1", "0.26", "0.8", "nothing"},
            {"deferred-corner", "1", "1", "-1", "nothing"},
            {"forward-left", "0", "-0.28", "-0.4", "\"Left Plane\""},
    };
    for (const Case& c : cases) {
        const std::string line = PickedAt(c.name, c.deferred, c.x, c.y);
        EXPECT_NE(line.find(std::string("in layer \"Planes\": ") + c.picked), std::string::npos)
                << c.name << ": " << line;
    }
    // What was picked is what the frame (64 x 36) shows there: white
    // planes, grey between and above them.
    EXPECT_TRUE(RgbNear(PixelRgb(m_frame, 23, 18), Rgb{255, 255, 255}, 2)) << PixelRgb(m_frame, 23, 18);
    EXPECT_TRUE(RgbNear(PixelRgb(m_frame, 40, 18), Rgb{255, 255, 255}, 2)) << PixelRgb(m_frame, 40, 18);
    EXPECT_TRUE(RgbNear(PixelRgb(m_frame, 32, 18), Rgb{51, 51, 51}, 2)) << PixelRgb(m_frame, 32, 18);
    EXPECT_TRUE(RgbNear(PixelRgb(m_frame, 40, 2), Rgb{51, 51, 51}, 2)) << PixelRgb(m_frame, 40, 2);
}

} // namespace
