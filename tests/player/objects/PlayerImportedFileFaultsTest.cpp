// Faults of imported files that used to pass without a word, in one run of
// the real program (tests/data/player/objects/imported-file-faults.script, camera
// looking along +Z, a lamp above it on the left):
// - Blender's Suzanne (tests/data/fbx/suzanne_by_edge_74.fbx) whose normal
//   element was edited to the mapping "ByEdge" with the reference "Index"
//   and no index array: no corner finds a normal in it. It is drawn for the
//   first second through an "FBX Scene", then its twin, the same file with
//   the element set back to "ByPolygonVertex" and "Direct" (rewritten by
//   tests/tools/fbx_container.py). The element is left out with one record
//   and the normals made from the polygons: the two frames match, where the
//   element used to draw every pixel black.
// - Blender's skinned box (tests/data/fbx/skinned_box_74.fbx) at "Scene
//   Scale" 1 through an "FBX Scene" and a "3D Object", without the texture
//   its material names: each road names the model, the material and the
//   missing file once, and says the file's unit and the scale that shows it
//   at its author's size (0.01 on the scene road, whose top-level nodes
//   scale by 100; 1 on the object road, which leaves the nodes out).
// - ezdxf's layers.dxf (tests/data/dxf) with one group code line lost:
//   refused where the lines stop pairing, the log naming the line and its
//   text, where it used to be read shifted into an empty success.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

std::string FaultsData(const std::string& path)
{
    return ReadFile(TessTest::TestDataDir() + "/" + path);
}

// How often the text appears in the output.
size_t Occurrences(const std::string& output, const std::string& text)
{
    size_t count = 0;
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size())) ++count;
    return count;
}

// The covered pixels of a 64x64 frame (not the magenta background): how
// many, how many of them are black, and their mean colour.
struct Cover {
    int covered = 0;
    int black = 0;
    Rgb mean;
    std::vector<bool> mask = std::vector<bool>(64 * 64, false);
};

Cover CoverOf(const std::string& png)
{
    Cover cover;
    long sum[3] = {0, 0, 0};
    for (const FramePixel& p : ReadFramePixels(png)) {
        if (p.x < 0 || p.y < 0 || p.x >= 64 || p.y >= 64 || RgbNear(p.colour, {255, 0, 255}, 0)) continue;
        cover.mask[size_t(p.y * 64 + p.x)] = true;
        ++cover.covered;
        cover.black += p.colour.r < 8 && p.colour.g < 8 && p.colour.b < 8;
        sum[0] += p.colour.r;
        sum[1] += p.colour.g;
        sum[2] += p.colour.b;
    }
    if (cover.covered > 0)
        cover.mean = {int(sum[0] / cover.covered), int(sum[1] / cover.covered), int(sum[2] / cover.covered)};
    return cover;
}

class PlayerImportedFileFaultsGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerImportedFileFaultsGpuTest, UnusableNormalsMissingTexturesUnitsAndShiftedDxfLinesAreNamed)
{
    const std::string byEdge = FaultsData("fbx/suzanne_by_edge_74.fbx");
    ASSERT_FALSE(byEdge.empty());
    // The twin: the normal element's mapping and reference set back to what
    // Blender wrote.
    m_folder.Write("by_edge.fbx", byEdge);
    const std::string tool = ShellQuote(TessTest::SourceDir() + "/tests/tools/fbx_container.py");
    std::string tree = ShellOutput("python3 " + tool + " dump " + ShellQuote(m_folder.Disk("by_edge.fbx")));
    ASSERT_EQ(Occurrences(tree, "S \"ByEdge\""), 1u) << tree.substr(0, 400);
    tree = Replace(Replace(tree, "S \"ByEdge\"", "S \"ByPolygonVertex\""),
                   "ReferenceInformationType:\n              S \"Index\"",
                   "ReferenceInformationType:\n              S \"Direct\"");
    ASSERT_EQ(Occurrences(tree, "S \"Index\""), 0u);
    m_folder.Write("twin.txt", tree);
    ASSERT_EQ(ShellStatus("python3 " + tool + " write " + ShellQuote(m_folder.Disk("twin.txt")) + " "
                          + ShellQuote(m_folder.Disk("twin.fbx")) + " --binary"),
              0);

    // ezdxf's drawing with the layer code line of its second 3DFACE lost:
    // its value, "Wall", stands where a code should.
    std::string drawing = FaultsData("dxf/layers.dxf");
    const size_t second = drawing.find("3DFACE", drawing.find("3DFACE") + 1);
    const size_t layerCode = drawing.find("\n  8\nWall\n", second);
    ASSERT_NE(layerCode, std::string::npos);
    drawing.erase(layerCode + 1, 4);
    const size_t wallLine = size_t(std::count(drawing.begin(), drawing.begin() + ptrdiff_t(layerCode + 1), '\n')) + 1;

    const Files files = {{"Tessarine.script", ReadPlayerData("objects/imported-file-faults.script")},
                         {"scenes/suzanne_by_edge.fbx", byEdge},
                         {"scenes/suzanne.fbx", ReadFile(m_folder.Disk("twin.fbx"))},
                         {"scenes/box.fbx", FaultsData("fbx/skinned_box_74.fbx")},
                         {"scenes/box_object.fbx", FaultsData("fbx/skinned_box_74.fbx")},
                         {"scenes/faces.dxf", drawing}};
    const std::string twinFrame =
            PlayFilesToFrame(m_folder, "faults", files, 45, m_output, " +automatedtestingalso 15");
    ASSERT_FALSE(twinFrame.empty()) << m_output;
    const std::string byEdgeFrame = m_folder.Disk("out-faults/faults-15.png");
    ASSERT_TRUE(m_folder.Exists("out-faults/faults-15.png")) << m_output;

    // The normals: one record, and the head drawn lit as its twin is.
    const std::vector<std::string> normals = LinesWith(m_output, {"Mesh \"Suzanne\"", "its normals give"});
    EXPECT_EQ(normals.size(), 1u) << m_output;
    const Cover edge = CoverOf(byEdgeFrame);
    const Cover twin = CoverOf(twinFrame);
    ASSERT_GT(twin.covered, 300) << m_output;
    EXPECT_EQ(edge.covered, twin.covered);
    int both = 0;
    for (size_t i = 0; i < edge.mask.size(); ++i) both += edge.mask[i] && twin.mask[i];
    EXPECT_EQ(both, twin.covered);
    EXPECT_LE(edge.black, twin.black + 4) << "the head is drawn black";
    EXPECT_TRUE(RgbNear(edge.mean, twin.mean, 4)) << edge.mean.r << " " << twin.mean.r;

    // The missing texture: once on each road, naming model, material and file.
    for (const char* model : {"scenes\\box.fbx", "scenes\\box_object.fbx"})
        EXPECT_EQ(LinesWith(m_output, {std::string("Model \"") + model + "\": material \"BoxSkin\" names the texture",
                                       "box_texture.png", "the project does not hold"})
                      .size(),
                  1u)
            << model << "\n" << m_output;

    // The units, once a road: the box at 1 is 100 times too large on the
    // scene road and right on the object road; the heads at 0.01 are right.
    const std::vector<std::string> scene =
        LinesWith(m_output, {"\\box.fbx: the file's unit is the centimeter (UnitScaleFactor 1) and its top-level "
                             "nodes scale it by 100; \"Scene Scale\" 0.01 shows it at the size its author made it",
                             "at 1 it is drawn 100 times that size"});
    EXPECT_EQ(scene.size(), 1u) << m_output;
    // The object road names the turn it leaves out with the scaling:
    // Blender's -90 degrees about X for its Z up.
    const std::vector<std::string> object =
        LinesWith(m_output, {"box_object.fbx: the file's unit is the centimeter",
                             "its top-level nodes scale it by 100 and rotate it by (-90, 0, 0) degrees, which this road "
                             "leaves out; \"Scene Scale\" 1 shows it at the size"});
    EXPECT_EQ(object.size(), 1u) << m_output;
    for (const std::string& line : object) EXPECT_EQ(line.find("times that size"), std::string::npos) << line;
    EXPECT_EQ(LinesWith(m_output, {"suzanne", "\"Scene Scale\" 0.01 shows it"}).size(), 2u) << m_output;
    EXPECT_TRUE(LinesWith(m_output, {"suzanne", "times that size"}).empty()) << m_output;

    // The drawing: refused at the line that holds "Wall", with its text.
    // Counts are printed in groups of three digits.
    std::string grouped = std::to_string(wallLine);
    for (size_t at = grouped.size(); at > 3; at -= 3) grouped.insert(at - 3, ",");
    const std::vector<std::string> refusal =
        LinesWith(m_output, {"line " + grouped + ": the group code \"Wall\" is not a number"});
    EXPECT_EQ(refusal.size(), 1u) << m_output;
}

// Blender's Suzanne with its normals set back to what Blender wrote and its
// UV element edited to the mapping "ByEdge" (no writer maps UVs so) with
// the reference "Index" and no index array, through fbx-one-scene.script:
// no corner finds a UV. The head is drawn, the set's UVs (0, 0), and one
// record says so, where the set used to be taken without a word.
TEST_F(PlayerImportedFileFaultsGpuTest, AUvSetWhoseMappingAddressesNoCornerIsNamedAndTheHeadDrawn)
{
    m_folder.Write("by_edge.fbx", FaultsData("fbx/suzanne_by_edge_74.fbx"));
    const std::string tool = ShellQuote(TessTest::SourceDir() + "/tests/tools/fbx_container.py");
    std::string tree = ShellOutput("python3 " + tool + " dump " + ShellQuote(m_folder.Disk("by_edge.fbx")));
    const size_t uv = tree.find("LayerElementUV:");
    const size_t uvEnd = tree.find("LayerElementMaterial:", uv);
    ASSERT_NE(uv, std::string::npos);
    ASSERT_NE(uvEnd, std::string::npos);
    std::string element = tree.substr(uv, uvEnd - uv);
    const size_t index = element.find("UVIndex:");
    ASSERT_NE(index, std::string::npos);
    const size_t indexEnd = element.find('\n', element.find('\n', index) + 1);
    element.erase(element.rfind('\n', index) + 1, indexEnd - element.rfind('\n', index));
    element = Replace(Replace(element, "S \"ByPolygonVertex\"", "S \"ByEdge\""), "S \"IndexToDirect\"", "S \"Index\"");
    ASSERT_EQ(Occurrences(element, "S \"ByEdge\""), 1u) << element.substr(0, 400);
    ASSERT_EQ(element.find("UVIndex"), std::string::npos);
    tree.replace(uv, uvEnd - uv, element);
    tree = Replace(Replace(tree, "S \"ByEdge\"", "S \"ByPolygonVertex\""),
                   "ReferenceInformationType:\n              S \"Index\"",
                   "ReferenceInformationType:\n              S \"Direct\"");
    m_folder.Write("uv.txt", tree);
    ASSERT_EQ(ShellStatus("python3 " + tool + " write " + ShellQuote(m_folder.Disk("uv.txt")) + " "
                          + ShellQuote(m_folder.Disk("uv.fbx")) + " --binary"),
              0);

    const std::string document =
        ReplaceAll(ReplaceAll(ReadPlayerData("objects/fbx-one-scene.script"), "@MODEL@", "suzanne.fbx"), "@SCALE@",
                   "0.01");
    const std::string frame = PlayFilesToFrame(
        m_folder, "uv", {{"Tessarine.script", document}, {"scenes/suzanne.fbx", ReadFile(m_folder.Disk("uv.fbx"))}},
        2, m_output);
    ASSERT_FALSE(frame.empty()) << m_output;
    EXPECT_GT(CoveredPixels(frame).size(), 30u) << m_output;
    EXPECT_EQ(LinesWith(m_output, {"Mesh \"Suzanne\": its UV set \"UVMap\" gives", "corners no value"}).size(), 1u)
        << m_output;
    EXPECT_TRUE(LinesWith(m_output, {"its normals give"}).empty()) << m_output;
}

} // namespace
