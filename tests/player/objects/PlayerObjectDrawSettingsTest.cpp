// An object node's draw settings in played documents. A white unit square
// (an OBJ model, unlit) stands in front of a wide white square on the
// root's magenta background; the front object may draw its edges as red
// lines ("Lines" group), hide its surfaces ("Visible" 0) or draw into depth
// only ("Render Z Only"); Debian's assimp box model may stand in for it.
// The deferred shadow document shows a box that casts its shadow without
// being seen ("Render To Shadows Only"). A keyframed "Visible" hides the
// front object from the frame its keys say. ImageMagick reads the frames.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {

const char* const kSettingsQuad = "v -0.5 -0.5 0\nv 0.5 -0.5 0\nv 0.5 0.5 0\nv -0.5 0.5 0\nf 1 2 3 4\n";
const char* const kWide = "v -3 -3 0\nv 3 -3 0\nv 3 3 0\nv -3 3 0\nf 1 2 3 4\n";
const std::string kBoxModel = "/usr/share/assimp/models/OBJ/box.obj";
// The square's area as polygons of three, four and five corners, each
// sharing edges with the others, in an order that mixes their sizes.
const char* const kMixedPolygons = "v -0.5 -0.5 0\nv 0 -0.5 0\nv 0 0 0\nv -0.5 0 0\nv 0.5 -0.5 0\nv 0.5 0.2 0\n"
                                   "v 0.25 0.5 0\nv 0 0.5 0\nv -0.5 0.5 0\n"
                                   "f 4 3 9\nf 1 2 3 4\nf 2 5 6 7 3\nf 3 7 8\nf 3 8 9\n";

struct FrontSettings {
    const char* visible = "1";
    const char* dissolve = "0";
    const char* zOnly = "0";
    const char* lines = "0";
    const char* thick = "0";
    const char* width = "1";
    const char* backDissolve = "1";
    const char* deferred = "0";
    const char* z = "0.5";
    const char* creases = "0";
    const char* visibleKeys = nullptr; // the keyframes of "Visible", in place of its value
    const char* edgeQuads = "0";
    const char* model = nullptr; // the front model's OBJ text, in place of the square
    bool box = false;
};

class PlayerObjectDrawSettingsPeerGpuTest : public ::testing::Test {
protected:
    // The frame's file; options: more frames of the same run.
    std::string Play(const std::string& name, const FrontSettings& s, int frame = 1, const std::string& options = "")
    {
        std::string document = ReadPlayerData("object-draw-settings.script");
        if (s.visibleKeys)
            document = Replace(document, "value=\"@VISIBLE@\"/>",
                               std::string("value=\"1\">") + s.visibleKeys + "</PRP>");
        const std::pair<const char*, const char*> tokens[] = {
            {"@VISIBLE@", s.visible}, {"@DISSOLVE@", s.dissolve},         {"@ZONLY@", s.zOnly},
            {"@LINES@", s.lines},     {"@THICK@", s.thick},               {"@WIDTH@", s.width},
            {"@BACKDISSOLVE@", s.backDissolve}, {"@DEFERRED@", s.deferred}, {"@Z@", s.z},
            {"@CREASES@", s.creases}, {"@EDGEQUADS@", s.edgeQuads},
        };
        for (const auto& [token, value] : tokens) document = ReplaceAll(document, token, value);
        const std::string png = PlayFilesToFrame(
            m_folder, name, {{"Tessarine.script", document}, {"quad.obj", s.box ? ReadFile(kBoxModel) : s.model ? s.model : kSettingsQuad}, {"wide.obj", kWide}}, frame, m_output, options);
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

    // The smallest box about the pixels: left, right, top, bottom.
    static std::array<int, 4> Extent(const std::vector<std::pair<int, int>>& pixels)
    {
        std::array<int, 4> box{64, -1, 64, -1};
        for (const auto& [x, y] : pixels) {
            box[0] = std::min(box[0], x);
            box[1] = std::max(box[1], x);
            box[2] = std::min(box[2], y);
            box[3] = std::max(box[3], y);
        }
        return box;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerObjectDrawSettingsPeerGpuTest, HiddenSurfacesStillShowTheirEdgesAsLines)
{
    FrontSettings surface;
    const std::vector<std::pair<int, int>> square = CoveredPixels(Play("surface", surface));
    ASSERT_FALSE(square.empty());
    const auto [left, right, top, bottom] = Extent(square);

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

// Edge quads join each polygon's corners to its neighbours' across their
// shared edges, in the render meshes' indices: a polygon's neighbours read
// at another polygon's corners name an edge the neighbour lacks, which the
// build asserts. The layer draws the polygons alone, the frame theirs.
TEST_F(PlayerObjectDrawSettingsPeerGpuTest, EdgeQuadsOfMixedPolygonsLeaveTheFrameAsThePolygonsDrawIt)
{
    FrontSettings plain;
    plain.model = kMixedPolygons;
    const std::string polygons = Play("mixed", plain);
    FrontSettings joined = plain;
    joined.edgeQuads = "1";
    const std::string quads = Play("mixed-quads", joined);
    // A corner whose neighbour does not share its edge is asserted.
    EXPECT_EQ(m_output.find("ASSERT"), std::string::npos) << m_output;
    ASSERT_FALSE(CoveredPixels(polygons).empty());
    EXPECT_EQ(DifferingPixels(ReadFramePixels(polygons), ReadFramePixels(quads)), 0);
}

TEST_F(PlayerObjectDrawSettingsPeerGpuTest, AKeyframedVisibleHidesTheObjectFromItsKey)
{
    // Shown to 0.2 s, hidden from 0.3 s: frame 3 (0.1 s) shows the square,
    // frame 9 (0.3 s) only what is behind it.
    FrontSettings keyed;
    keyed.visibleKeys = "<Keyframe pre=\"1\" post=\"1\"><Key time=\"0\" value=\"1\" interp=\"0\"/>"
                        "<Key time=\"20\" value=\"1\" interp=\"0\"/><Key time=\"30\" value=\"0\" interp=\"0\"/>"
                        "</Keyframe>";
    const std::string hidden = Play("keyed", keyed, 9, " +automatedtestingalso 3");
    EXPECT_FALSE(CoveredPixels(m_folder.Disk("out-keyed/keyed-3.png")).empty());
    EXPECT_TRUE(CoveredPixels(hidden).empty());
}

TEST_F(PlayerObjectDrawSettingsPeerGpuTest, ThickLinesAreDrawnAsWideAsTheirWidth)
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

// Lines are drawn by kind: seen face-on and near, the box's outline is its
// silhouette; the edges of its back face and its depth edges lie between
// faces at right angles, which are shown only with "Show Normal Difference
// Lines" (at the default angle of 45 degrees).
TEST_F(PlayerObjectDrawSettingsPeerGpuTest, LinesAreShownByTheirKind)
{
    FrontSettings outline;
    outline.box = true;
    outline.z = "-6";
    outline.visible = "0";
    outline.lines = "1";
    FrontSettings creases = outline;
    creases.creases = "1";
    const std::vector<std::pair<int, int>> silhouette = RedPixels(Play("silhouette", outline));
    const std::vector<std::pair<int, int>> every = RedPixels(Play("creases", creases));
    ASSERT_FALSE(silhouette.empty());
    const auto [left, right, top, bottom] = Extent(silhouette);
    // Strictly inside the outline, at least two pixels from it.
    auto inside = [&](const std::pair<int, int>& p) {
        return p.first > left + 1 && p.first < right - 1 && p.second > top + 1 && p.second < bottom - 1;
    };
    EXPECT_FALSE(std::any_of(silhouette.begin(), silhouette.end(), inside)) << "the outline alone";
    EXPECT_TRUE(std::any_of(every.begin(), every.end(), inside)) << "the back face's edges inside the outline";
    // The outline is part of both frames.
    for (const auto& p : silhouette) EXPECT_NE(std::find(every.begin(), every.end(), p), every.end());
}

// "Render To Shadows Only": the box is not drawn, yet its shadow falls on
// the wall below it as the visible box's does; where it stood the wall
// shows as it does without the box.
TEST_F(PlayerObjectDrawSettingsPeerGpuTest, AShadowOnlyObjectCastsItsShadowUnseen)
{
    auto play = [&](const std::string& name, const char* dissolve, const char* shadowsOnly) {
        std::string document = ReadPlayerData("light-shadow.script");
        const std::pair<const char*, const char*> tokens[] = {
            {"@TYPE@", "2"},   {"@MAPTYPE@", "0"}, {"@LAMPY@", "2"},         {"@PITCH@", "0"},
            {"@SHADOWS@", "1"}, {"@AWAYSHADOWS@", "0"}, {"@GLASSALPHA@", "0"}, {"@PROJECTION@", "0"},
            {"@SCATTER@", "0"}, {"@EXTRALINK@", ""},       {"@EXTRANODE@", ""},     {"@WALLCOLOUR@", "0.9,0.9,0.9,1"},
        };
        for (const auto& [token, value] : tokens) document = ReplaceAll(document, token, value);
        const std::string culling = "<PRP name=\"Culling Enabled\" propertyType=\"1\" numChannels=\"1\" value=\"0\"/>";
        document = Replace(document, culling,
                           culling + "<PRP name=\"Object Dissolve\" propertyType=\"1\" numChannels=\"1\" value=\"" +
                               dissolve + "\"/><PRP name=\"Render To Shadows Only\" propertyType=\"1\" numChannels=\"1\" value=\"" +
                               shadowsOnly + "\"/>");
        const std::string png = PlayFilesToFrame(m_folder, name,
                                                 {{"Tessarine.script", document}, {"box.obj", ReadFile(kBoxModel)}}, 3,
                                                 m_output);
        EXPECT_FALSE(png.empty()) << m_output;
        return png;
    };
    const std::string seen = play("seen-box", "0", "0");
    const std::string unseen = play("shadow-only-box", "0", "1");
    const std::string gone = play("no-box", "1", "0");
    // The shadow below the box, and the lit wall further down.
    EXPECT_LE(PixelRgb(seen, 32, 20).r, 3);
    EXPECT_LE(PixelRgb(unseen, 32, 20).r, 3);
    EXPECT_GT(PixelRgb(gone, 32, 20).r, 150);
    ExpectRgbNear(PixelRgb(unseen, 32, 30), PixelRgb(seen, 32, 30), 3, "the lit wall");
    // Where the box stands: its face, or the wall behind it.
    const Rgb face = PixelRgb(seen, 32, 10), wall = PixelRgb(gone, 32, 10);
    EXPECT_FALSE(RgbNear(face, wall, 10)) << face << " " << wall;
    ExpectRgbNear(PixelRgb(unseen, 32, 10), wall, 3, "the wall where the unseen box stands");
}

// "Render Z Only": the front square fills the depth buffer but shows no
// colour, so where it stands the wide square behind it is hidden and the
// background shows; around it the wide square is untouched. The same in
// the forward and the deferred frame (where the unlit squares are black).
class PlayerObjectZOnlyPeerGpuTest : public PlayerObjectDrawSettingsPeerGpuTest,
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
