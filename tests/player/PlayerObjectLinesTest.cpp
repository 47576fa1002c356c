// An object node's line drawing and its depth-only switch in a played
// document. A white unit square (an OBJ model, unlit) stands in front of a
// wide white square on the root's magenta background; the front square may
// draw its edges as red lines ("Lines" group), hide its surfaces
// ("Visible" 0) or draw into depth only ("Render Z Only"). ImageMagick
// reads the frames.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {

const char* const kQuad = "v -0.5 -0.5 0\nv 0.5 -0.5 0\nv 0.5 0.5 0\nv -0.5 0.5 0\nf 1 2 3 4\n";
const char* const kWide = "v -3 -3 0\nv 3 -3 0\nv 3 3 0\nv -3 3 0\nf 1 2 3 4\n";

struct FrontSettings {
    const char* visible = "1";
    const char* dissolve = "0";
    const char* zOnly = "0";
    const char* lines = "0";
    const char* thick = "0";
    const char* width = "1";
    const char* backDissolve = "1";
    const char* deferred = "0";
};

class PlayerObjectLinesPeerGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const FrontSettings& s)
    {
        std::string document = ReadPlayerData("object-draw-settings.script");
        const std::pair<const char*, const char*> tokens[] = {
            {"@VISIBLE@", s.visible}, {"@DISSOLVE@", s.dissolve},         {"@ZONLY@", s.zOnly},
            {"@LINES@", s.lines},     {"@THICK@", s.thick},               {"@WIDTH@", s.width},
            {"@BACKDISSOLVE@", s.backDissolve}, {"@DEFERRED@", s.deferred},
        };
        for (const auto& [token, value] : tokens) document = ReplaceAll(document, token, value);
        const std::string png = PlayFilesToFrame(
            m_folder, name, {{"Tessarine.script", document}, {"quad.obj", kQuad}, {"wide.obj", kWide}}, 1, m_output);
        EXPECT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        return png;
    }

    // The frame's red pixels: the lines over magenta or white.
    static std::vector<std::pair<int, int>> RedPixels(const std::string& png)
    {
        std::vector<std::pair<int, int>> red;
        for (const FramePixel& p : ReadFramePixels(png))
            if (p.colour.r > 200 && p.colour.g < 60 && p.colour.b < 60) red.emplace_back(p.x, p.y);
        return red;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerObjectLinesPeerGpuTest, HiddenSurfacesStillShowTheirEdgesAsLines)
{
    FrontSettings surface;
    const std::vector<std::pair<int, int>> square = CoveredPixels(Play("surface", surface));
    ASSERT_FALSE(square.empty());
    int left = 64, right = -1, top = 64, bottom = -1;
    for (const auto& [x, y] : square) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }

    FrontSettings lines;
    lines.visible = "0";
    lines.lines = "1";
    const std::string outline = Play("outline", lines);
    const std::vector<std::pair<int, int>> red = RedPixels(outline);
    ASSERT_FALSE(red.empty()) << "no line pixels";
    // Every line pixel lies on the square's border (within a pixel), and
    // every side of it is drawn; the square's middle shows the background.
    bool sides[4] = {false, false, false, false};
    for (const auto& [x, y] : red) {
        const bool onLeft = std::abs(x - left) <= 1, onRight = std::abs(x - right) <= 1;
        const bool onTop = std::abs(y - top) <= 1, onBottom = std::abs(y - bottom) <= 1;
        EXPECT_TRUE(onLeft || onRight || onTop || onBottom) << x << "," << y;
        sides[0] |= onLeft;
        sides[1] |= onRight;
        sides[2] |= onTop;
        sides[3] |= onBottom;
    }
    for (bool side : sides) EXPECT_TRUE(side);
    ExpectRgbNear(PixelRgb(outline, (left + right) / 2, (top + bottom) / 2), {255, 0, 255}, 2, "the hidden middle");

    // "Lines Visible" 0 draws no lines; a dissolved object draws nothing,
    // lines included.
    FrontSettings none = lines;
    none.lines = "0";
    EXPECT_TRUE(CoveredPixels(Play("no-lines", none)).empty());
    FrontSettings dissolved = lines;
    dissolved.dissolve = "1";
    EXPECT_TRUE(CoveredPixels(Play("dissolved", dissolved)).empty());
}

TEST_F(PlayerObjectLinesPeerGpuTest, ThickLinesAreDrawnAsWideAsTheirWidth)
{
    FrontSettings thin;
    thin.visible = "0";
    thin.lines = "1";
    FrontSettings thick = thin;
    thick.thick = "1";
    thick.width = "12";
    FrontSettings thicker = thick;
    thicker.width = "24";
    const size_t a = RedPixels(Play("thin", thin)).size();
    const size_t b = RedPixels(Play("thick", thick)).size();
    const size_t c = RedPixels(Play("thicker", thicker)).size();
    EXPECT_GT(a, 0u);
    EXPECT_GT(b, a + a / 2) << "thick lines cover more than thin ones";
    EXPECT_GT(c, b + b / 3) << "twice the width covers more again";
}

// "Render Z Only": the front square fills the depth buffer but shows no
// colour, so where it stands the wide square behind it is hidden and the
// background shows; around it the wide square is untouched. The same in
// the forward and the deferred frame (where the unlit squares are black).
class PlayerObjectZOnlyPeerGpuTest : public PlayerObjectLinesPeerGpuTest,
                                     public ::testing::WithParamInterface<const char*> {};

TEST_P(PlayerObjectZOnlyPeerGpuTest, ADepthOnlyObjectHidesWhatIsBehindIt)
{
    FrontSettings plain;
    plain.backDissolve = "0";
    plain.deferred = GetParam();
    FrontSettings depthOnly = plain;
    depthOnly.zOnly = "1";
    FrontSettings absent = plain;
    absent.dissolve = "1";

    const std::string hidden = Play("z-only", depthOnly);
    const std::string without = Play("absent", absent);
    const Rgb magenta{255, 0, 255};
    const Rgb back = PixelRgb(without, 32, 18);
    EXPECT_FALSE(RgbNear(back, magenta, 40)) << "the wide square behind the front one: " << back;
    ExpectRgbNear(PixelRgb(hidden, 32, 18), magenta, 2, "depth only: the background");
    ExpectRgbNear(PixelRgb(hidden, 22, 18), PixelRgb(without, 22, 18), 2, "beside the front square");
    ExpectRgbNear(PixelRgb(hidden, 22, 18), back, 2, "the wide square beside the front one");
}

INSTANTIATE_TEST_SUITE_P(Frames, PlayerObjectZOnlyPeerGpuTest, ::testing::Values("0", "1"),
                         [](const auto& frame) { return std::string(frame.param[0] == '1' ? "Deferred" : "Forward"); });

} // namespace
