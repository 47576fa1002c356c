// An imported scene played through the real program: the project archive
// carries Debian's assimp-testmodels scene "move_x.lws" (its cube moves to
// x = 2.07 at 0.67 s and to x = -2.37 at 1.33 s) with its cube, and a
// document whose "Imported 3D Scene" node shows the whole scene. The
// frame's covered pixels (ImageMagick) left and right of the middle show
// where the scene put the cube: frames are 1/30 s apart when testing. The
// node's clock settings (speed, one shot) and a hidden sub-node saved in
// the document change what is seen. A LightWave scene's camera and light
// are transform nodes only: "Use Cameras" and "Use Lights" leave the frame
// as the document's camera and lights make it.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

using namespace TessTest;

namespace {

const char* const kImportedCube = "/usr/share/assimp/models/LWS/simple_cube.lwo";
const char* const kScene = "/usr/share/assimp/models/LWS/move_x.lws";
constexpr int kImportedSize = 64;

struct Coverage {
    int left = 0;
    int right = 0;
};

// The mean colour of the pixels that are not the magenta background.
Rgb MeanCoveredColour(const std::string& png)
{
    std::istringstream lines(ShellOutput("convert " + ShellQuote(png) + " -depth 8 txt:-"));
    std::string line;
    long sum[3] = {0, 0, 0};
    long count = 0;
    while (std::getline(lines, line)) {
        int x = 0, y = 0;
        Rgb c;
        if (std::sscanf(line.c_str(), "%d,%d: (%d,%d,%d", &x, &y, &c.r, &c.g, &c.b) != 5) continue;
        if (RgbNear(c, {255, 0, 255}, 0)) continue;
        sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
        ++count;
    }
    if (count == 0) return Rgb{};
    return Rgb{int(sum[0] / count), int(sum[1] / count), int(sum[2] / count)};
}

Coverage Covered(const std::string& png)
{
    Coverage coverage;
    for (const auto& [x, y] : CoveredPixels(png)) (x < kImportedSize / 2 ? coverage.left : coverage.right) += 1;
    return coverage;
}

class PlayerImportedScenePeerGpuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(kImportedCube) || !std::filesystem::exists(kScene))
            GTEST_SKIP() << "assimp-testmodels is not installed";
    }

    // The coverage of the frame, with the node's extra attributes and
    // saved sub-node records; -1s when the program wrote no frame.
    Coverage Play(const std::string& name, int frame, const std::string& attributes = "",
                  const std::string& childNodes = "")
    {
        const std::string png = PlayFrame(name, frame, attributes, childNodes);
        if (png.empty()) return Coverage{-1, -1};
        return Covered(png);
    }

    // The frame's path ("" without one).
    std::string PlayFrame(const std::string& name, int frame, const std::string& attributes,
                          const std::string& childNodes = "")
    {
        std::string document = ReadPlayerData("imported-scene.script");
        document = Replace(document, "@ATTRIBUTES@", attributes);
        document = Replace(document, "@CHILDNODES@", childNodes);
        return PlayFilesToFrame(m_folder, name,
                                {{"Tessarine.script", document},
                                 {"scenes/scene.lws", ReadFile(kScene)},
                                 {"scenes/simple_cube.lwo", ReadFile(kImportedCube)}},
                                frame, m_output);
    }

    static std::string Attribute(const std::string& name, const std::string& value)
    {
        return "<PRP name=\"" + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>\n";
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerImportedScenePeerGpuTest, TheCubeMovesWhereTheSceneMovesIt)
{
    const Coverage start = Play("start", 0);
    ASSERT_GE(start.left, 0) << m_output;
    EXPECT_GT(start.left, 10) << m_output;
    EXPECT_GT(start.right, 10) << m_output;

    const Coverage right = Play("right", 20);
    EXPECT_EQ(right.left, 0) << m_output;
    EXPECT_GT(right.right, 20) << m_output;

    const Coverage left = Play("left", 40);
    EXPECT_GT(left.left, 20) << m_output;
    EXPECT_EQ(left.right, 0) << m_output;
    EXPECT_EQ(m_output.find("childNode->m_lightwaveNode"), std::string::npos) << m_output;
}

TEST_F(PlayerImportedScenePeerGpuTest, TheNodesClockPlaysTheSceneFasterOrOnce)
{
    // Twice as slow: at 1.33 s the scene is at 0.67 s, the cube right.
    const Coverage slow = Play("slow", 40, Attribute("Playback Speed", "2"));
    EXPECT_EQ(slow.left, 0) << m_output;
    EXPECT_GT(slow.right, 20) << m_output;

    // One shot over the first 0.67 s: the scene stays at its end.
    const Coverage once = Play("once", 40, Attribute("Loop End", "0.6667") + Attribute("Loop Mode", "1"));
    EXPECT_EQ(once.left, 0) << m_output;
    EXPECT_GT(once.right, 20) << m_output;
}

TEST_F(PlayerImportedScenePeerGpuTest, AHiddenSubNodeOrObjectSavedInTheDocumentHidesIt)
{
    const std::string hidden = "<CNS>\n<CN name=\"simple_cube\" uid=\"10000000\" visible=\"0\" rl=\"0\" rt=\"0\" "
                               "rr=\"140\" rb=\"22\">\n</CN>\n</CNS>\n";
    const Coverage none = Play("hidden", 0, "", hidden);
    EXPECT_EQ(none.left, 0) << m_output;
    EXPECT_EQ(none.right, 0) << m_output;

    // The object's own settings group (the third sub-node after the scene
    // root and the camera) with "Visible" at 0.
    const std::string invisible = "</GRP>\n<GRP name=\"Nodes\">\n<GRP name=\"2: simple_cube.lwo.1\">\n" +
                                  Attribute("Visible", "0") + "</GRP>\n";
    const Coverage unseen = Play("invisible", 0, invisible);
    EXPECT_EQ(unseen.left, 0) << m_output;
    EXPECT_EQ(unseen.right, 0) << m_output;
}

TEST_F(PlayerImportedScenePeerGpuTest, ALightWaveScenesCameraAndLightLeaveTheFrameAlone)
{
    // The scene's camera stands nearer the cube than the document's and its
    // light is white: were either used, the cube would grow or change hue.
    const std::string plain = PlayFrame("scene-kinds-unused", 0, "");
    ASSERT_FALSE(plain.empty()) << m_output;
    const std::string used =
        PlayFrame("scene-kinds-used", 0, Attribute("Use Cameras", "1") + Attribute("Use Lights", "1"));
    ASSERT_FALSE(used.empty()) << m_output;
    const Coverage before = Covered(plain);
    const Coverage after = Covered(used);
    EXPECT_GT(before.left + before.right, 0) << m_output;
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.right, before.right);
    const Rgb plainColour = MeanCoveredColour(plain);
    const Rgb usedColour = MeanCoveredColour(used);
    EXPECT_TRUE(RgbNear(usedColour, plainColour, 1)) << plainColour << " " << usedColour;
}

} // namespace
