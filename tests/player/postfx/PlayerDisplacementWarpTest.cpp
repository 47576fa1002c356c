// The displacement warps played from a document: a box (1, 0.5, 0) over a
// (0.2, 0.4, 0.8) background, a small field beside it, and one warp among
// the layer's nodes. Screen Warp pulls the whole frame to the box's
// centre; Field Warp pushes the box away where the field's circle lies;
// Curl Noise Warp, Turbulence Warp and Ripple bend the box's straight left
// edge; Sine Warp, running along x only, bends its top edge.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr Rgb kWarpPlayBox{255, 128, 0}, kWarpPlayBackground{51, 102, 204};

class PlayerDisplacementWarpGpuTest : public ::testing::Test {
protected:
    PlayedFrame Play(const std::string& name, const char* classId, const std::string& settings,
                     const std::string& inputs = "")
    {
        std::string document = Replace(ReadPlayerData("displacement-warp-box.script"), "WARP_CLASS", classId);
        document = Replace(document, "WARP_SETTINGS", settings);
        document = Replace(document, "WARP_INPUTS", inputs);
        std::string output;
        const std::string png = PlayToFrame(m_folder, name, document, 3, output);
        EXPECT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        EXPECT_EQ(output.find("WARN"), std::string::npos) << output;
        PlayedFrame frame = ReadPlayedFrame(png);
        std::sort(frame.pixels.begin(), frame.pixels.end(),
                  [](const FramePixel& a, const FramePixel& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        return frame;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

// The first box-coloured column of each row that has one, and the first
// box-coloured row of each column.
std::vector<int> WarpPlayLeftEdges(const PlayedFrame& frame)
{
    std::vector<int> edges;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            if (RgbNear(frame.At(x, y), kWarpPlayBox, 24)) {
                edges.push_back(x);
                break;
            }
    return edges;
}

std::vector<int> WarpPlayTopEdges(const PlayedFrame& frame)
{
    std::vector<int> edges;
    for (int x = 0; x < frame.width; ++x)
        for (int y = 0; y < frame.height; ++y)
            if (RgbNear(frame.At(x, y), kWarpPlayBox, 24)) {
                edges.push_back(y);
                break;
            }
    return edges;
}

int WarpPlaySpread(const std::vector<int>& edges)
{
    if (edges.size() < 3) return 0;
    // The middle rows (or columns) only: the box's corners are round in no frame.
    const auto [lo, hi] = std::minmax_element(edges.begin() + 1, edges.end() - 1);
    return *hi - *lo;
}

constexpr const char* kWarpPlayScreen = "0A6E9049-D843-42A4-BFD3-9F9D9ACEB12C";
constexpr const char* kWarpPlayField = "0ECA55CA-BE90-4916-BE87-01DBC6D96355";
constexpr const char* kWarpPlayCurl = "164065C7-C865-4A7C-BB0C-17EC976DB640";
constexpr const char* kWarpPlayTurbulence = "85F83BD7-C763-49D4-9207-AE9BF022DDCF";
constexpr const char* kWarpPlaySine = "3FD38F41-C4D7-4479-BA73-AB3ADB76D9C3";
constexpr const char* kWarpPlayRipple = "2B0B12FE-2079-454C-B3A9-514207E13603";

TEST_F(PlayerDisplacementWarpGpuTest, EachWarpTypeBendsThePlayedFrameItsOwnWay)
{
    // No displacement: the plain box, straight edges.
    const PlayedFrame plain = Play("plain", kWarpPlaySine, NumberSetting("Displacement Amount", "0"));
    ASSERT_GT(plain.width, 16);
    const int mid = plain.height / 2, centre = plain.width / 2;
    ExpectRgbNear(plain.At(centre, mid), kWarpPlayBox, 1, "plain: the box");
    ExpectRgbNear(plain.At(1, 1), kWarpPlayBackground, 1, "plain: the background");
    EXPECT_EQ(WarpPlaySpread(WarpPlayLeftEdges(plain)), 0) << "plain: a straight left edge";
    EXPECT_EQ(WarpPlaySpread(WarpPlayTopEdges(plain)), 0) << "plain: a straight top edge";

    // Screen Warp, everything inside its inner radius pulled to the centre.
    const PlayedFrame screen = Play("screen", kWarpPlayScreen,
                                      NumberSetting("Amount", "1") + NumberSetting("Inner Radius", "5")
                                              + NumberSetting("Outer Radius", "6"));
    ExpectRgbNear(screen.At(1, 1), kWarpPlayBox, 2, "screen: the corner shows the centre");
    ExpectRgbNear(screen.At(centre, mid), kWarpPlayBox, 2, "screen: the centre");

    // Field Warp: inside the field's circle the box is pushed out of the
    // middle; beyond it the box stays.
    const PlayedFrame field =
            Play("field", kWarpPlayField, NumberSetting("Amount", "1"),
                 "<InputLinks><InputLink guid=\"5d1a7c40-2b8e-4f3a-a6c2-9e0f1b2c3d44\" inputName=\"Source Field\"/>"
                 "</InputLinks>");
    EXPECT_FALSE(RgbNear(field.At(centre + 3, mid), kWarpPlayBox, 24)) << "field: pushed from the middle";

    // The noise warps and the ripple bend the left edge (the turbulence's
    // amount keyed over a stored 0); the sine, along x only, the top edge.
    const PlayedFrame curl = Play("curl", kWarpPlayCurl, NumberSetting("Displacement Amount", "1"));
    EXPECT_GE(WarpPlaySpread(WarpPlayLeftEdges(curl)), 2) << "curl noise";
    const PlayedFrame turbulence =
            Play("turbulence", kWarpPlayTurbulence,
                 KeyedNumberSetting("Displacement Amount", "0", "0.2") + NumberSetting("Noise Scale", "4"));
    EXPECT_GE(WarpPlaySpread(WarpPlayLeftEdges(turbulence)), 2) << "turbulence";
    const PlayedFrame ripple = Play("ripple", kWarpPlayRipple, NumberSetting("Displacement Amount", "0.05"));
    EXPECT_GE(WarpPlaySpread(WarpPlayLeftEdges(ripple)), 2) << "ripple";
    const PlayedFrame sine =
            Play("sine", kWarpPlaySine,
                 NumberSetting("Displacement Amount", "0.1") + NumberSetting("Sine Scale Major Axis", "12")
                         + NumberSetting("Sine Scale Minor Axis", "0"));
    EXPECT_GE(WarpPlaySpread(WarpPlayTopEdges(sine)), 2) << "sine: the top edge";
}

} // namespace
