// Times at the ends of their integer range, played as a user could be sent
// them; each used to overflow on its way in (found by the fuzz targets
// doc_loader and alembic_archive, whose corpora keep the inputs):
// - a node's second time segment starting at 2147483647 hundredths: the
//   segment is moved back to end at the limit, with one record, and the
//   document's other nodes play;
// - an Alembic archive of a moving cube beside a transform whose samples
//   start 10^9 s before it: the scene spans from the lowest tick, and the
//   cube's keys lie more steps after that start than int64 counts; the cube
//   is drawn, the take's length said once.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace TessTest;

namespace PlayerOutOfRangeTimes {

// How many lines of the output hold the text.
size_t LinesHolding(const std::string& output, const std::string& text)
{
    size_t count = 0;
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size())) ++count;
    return count;
}

class PlayerOutOfRangeTimesGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

// shape-box.script's box (orange, unlit, over blue) twice: "Box" on the left
// with a second segment from 2147483647, "Box B" green on the right.
TEST_F(PlayerOutOfRangeTimesGpuTest, ASegmentStartingAtTheIntLimitEndsThereAndTheOtherNodesPlay)
{
    std::string document = ReadPlayerData("shape-box.script");
    const size_t boxAt = document.find("\t\t\t<Effect classId=\"5C4F85F2-C5EE-491A-94C6-2403EC4F6297\" name=\"Box\"");
    ASSERT_NE(boxAt, std::string::npos);
    const size_t boxEnd = document.find("</Effect>", boxAt) + std::string("</Effect>\n").size();
    const std::string box = document.substr(boxAt, boxEnd - boxAt);
    const std::string place = "<GRP name=\"Transform\"><PRP name=\"Position X\" propertyType=\"1\" numChannels=\"1\" "
                              "value=\"@X@\"/></GRP><GRP name=\"Material\">";
    const std::string late = "<Segment start=\"0\" end=\"1000\"/><Segment start=\"2147483647\" end=\"1000\"/>";
    std::string left = ReplaceAll(Replace(Replace(box, "<Segment start=\"0\" end=\"1000\"/>", late),
                                          "<GRP name=\"Material\">", place),
                                  "@X@", "-0.6");
    std::string right = ReplaceAll(Replace(box, "<GRP name=\"Material\">", place), "@X@", "0.6");
    right = Replace(Replace(Replace(right, "name=\"Box\"", "name=\"Box B\""), "2b2c3d4e5f62", "2b2c3d4e5f63"),
                    "value=\"1,0.5,0,1\"", "value=\"0,1,0,1\"");
    ASSERT_NE(left.find("2147483647"), std::string::npos);
    ASSERT_NE(right.find("0,1,0,1"), std::string::npos);
    document.replace(boxAt, box.size(), left + right);
    document = Replace(document, "<ChildLink guid=\"5c1e0f3a-7d2b-4e61-9a08-2b2c3d4e5f62\" subNodeId=\"\"/>",
                       "<ChildLink guid=\"5c1e0f3a-7d2b-4e61-9a08-2b2c3d4e5f62\" subNodeId=\"\"/>"
                       "<ChildLink guid=\"5c1e0f3a-7d2b-4e61-9a08-2b2c3d4e5f63\" subNodeId=\"\"/>");

    const std::string png = PlayToFrame(m_folder, "segment", document, 3, m_output);
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(LinesHolding(m_output, "segment start 2147483647 leaves no room for its span: 2147483642 used"), 1u)
            << m_output;
    // "Box" starts at the end of time: nothing orange; "Box B" on the right.
    int orange = 0, greenLeft = 0, greenRight = 0, background = 0;
    for (const FramePixel& p : ReadFramePixels(png)) {
        orange += RgbNear(p.colour, {255, 128, 0}, 8);
        if (RgbNear(p.colour, {0, 255, 0}, 8)) (p.x < 32 ? greenLeft : greenRight) += 1;
        background += RgbNear(p.colour, {51, 102, 204}, 1);
    }
    EXPECT_EQ(orange, 0) << m_output;
    EXPECT_EQ(greenLeft, 0);
    EXPECT_GT(greenRight, 10) << m_output;
    EXPECT_GT(background, 64 * 64 / 2);
}

// tests/tools/abc_ogawa.py writes the archive from a layout: "cube_xform"
// (three samples a second apart from 0 s, moving 2 along X each) over a unit
// cube, and "far", whose two samples start at -10^9 s (past the lowest tick:
// the scene starts there), through fbx-one-scene.script.
TEST_F(PlayerOutOfRangeTimesGpuTest, AlembicKeysFarAfterTheLowestTickAreBakedAndTheCubeDrawn)
{
    std::string faces;
    const int quads[6][4] = {{1, 2, 3, 0}, {7, 6, 5, 4}, {4, 5, 1, 0}, {5, 6, 2, 1}, {6, 7, 3, 2}, {7, 4, 0, 3}};
    for (const auto& quad : quads)
        for (int corner : quad) faces += (faces.empty() ? "" : ",") + std::to_string(corner);
    const std::string layout =
            "{\"time_samplings\": [{\"uniform\": [1.0, 0.0]}, {\"uniform\": [1.0, -1e9]}], \"objects\": ["
            "{\"type\": \"xform\", \"name\": \"cube_xform\", \"ts\": 1, \"samples\": [[[\"translate\", [0, 0, 0]]], "
            "[[\"translate\", [2, 0, 0]]], [[\"translate\", [4, 0, 0]]]], \"children\": [{\"type\": \"mesh\", "
            "\"name\": \"cube\", \"samples\": [{\"P\": [[-1,-1,-1],[1,-1,-1],[1,1,-1],[-1,1,-1],[-1,-1,1],[1,-1,1],"
            "[1,1,1],[-1,1,1]], \"faceIndices\": [" + faces + "], \"faceCounts\": [4,4,4,4,4,4]}]}]}, "
            "{\"type\": \"xform\", \"name\": \"far\", \"ts\": 2, \"samples\": [[[\"translate\", [0, 0, 0]]], "
            "[[\"translate\", [0, 1, 0]]]]}]}";
    m_folder.Write("layout.json", layout);
    ASSERT_EQ(RunCommand("/usr/bin/python3 " + ShellQuote(SourceDir() + "/tests/tools/abc_ogawa.py") + " write "
                         + ShellQuote(m_folder.Disk("layout.json")) + " " + ShellQuote(m_folder.Disk("cube.abc"))),
              0);
    const std::string archive = ReadFile(m_folder.Disk("cube.abc"));
    ASSERT_FALSE(archive.empty());
    const std::string document =
            ReplaceAll(ReplaceAll(ReadPlayerData("objects/fbx-one-scene.script"), "@MODEL@", "cube.abc"), "@SCALE@", "1");

    const std::string png = PlayFilesToFrame(m_folder, "alembic",
                                             {{"Tessarine.script", document}, {"scenes/cube.abc", archive}}, 2, m_output);
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_GT(CoveredPixels(png).size(), 40u) << m_output;
    EXPECT_EQ(LinesHolding(m_output, "Take \"cube.abc\": its span of"), 1u) << m_output;
    for (const char* fault : {"unable to load", "holds no mesh"})
        EXPECT_EQ(m_output.find(fault), std::string::npos) << fault << "\n" << m_output;
}

} // namespace PlayerOutOfRangeTimes
