// A LightWave scene played through the real program: the project archive
// carries a scene, the cube model of Debian's assimp-testmodels it names,
// and a document whose "Lightwave Scene" resource loads the scene; a "3D
// Object" node shows the scene's first object sub-resource. The frame's
// covered pixels (ImageMagick) show whether the scene brought its object:
// from the text scene, from the compiled scene that an archive prefers, and
// not at all when the scene names a file the archive lacks.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

const char* const kLwsCube = "/usr/share/assimp/models/LWS/simple_cube.lwo";

std::string TextScene(const std::string& object)
{
    return "LWSC\n5\n\nFirstFrame 1\nLastFrame 60\n\nLoadObjectLayer 1 10000000 " + object +
           "\nObjectMotion\nNumChannels 9\nChannel 0\n{ Envelope\n  1\n  Key 0 0 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n"
           "\nAddCamera 30000000\nCameraName Camera\n";
}

void Int(std::string& out, int32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }
void Float(std::string& out, float v) { out.append(reinterpret_cast<const char*>(&v), 4); }
void Text(std::string& out, const std::string& text) { out += text, out += '\0'; }

// The compiled form of a scene of one object layer.
std::string CompiledScene(const std::string& object)
{
    std::string out;
    Int(out, 1);
    Int(out, 3 * 211);
    Text(out, "10000000");
    Text(out, "");
    Int(out, 0x10000000);
    Int(out, 0);
    for (int32_t v : {-1, 0, -1, -1, -1, -1, -1, -1}) Int(out, v); // goal, kind, follow, reserve, target, springs
    Text(out, object + ".1");
    Text(out, "0");
    Int(out, 11);
    const float defaults[11] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 1};
    for (float d : defaults) Int(out, 0), Float(out, d);
    Text(out, object);
    Text(out, object);
    Int(out, 1);
    for (int i = 0; i < 6; ++i) Float(out, 0.0f);
    Int(out, 0); // no children
    return out;
}

int CountCoveredPixels(const std::string& png)
{
    std::istringstream lines(ShellOutput("convert " + ShellQuote(png) + " -depth 8 txt:-"));
    std::string line;
    int covered = 0;
    while (std::getline(lines, line)) {
        int x = 0, y = 0;
        if (line.empty() || line[0] == '#' || std::sscanf(line.c_str(), "%d,%d:", &x, &y) != 2) continue;
        if (line.find("#FF00FF") == std::string::npos) ++covered;
    }
    return covered;
}

class PlayerLwsScenePeerGpuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(kLwsCube)) GTEST_SKIP() << "assimp-testmodels is not installed";
        m_cube = ReadFile(kLwsCube);
    }

    // Covered pixels of frame 2, -1 when the program wrote no frame.
    int Play(const std::string& name, std::vector<std::pair<std::string, std::string>> files)
    {
        files.push_back({"Tessarine.script", ReadPlayerData("lws-scene.script")});
        const std::string png = PlayFilesToFrame(m_folder, name, files, 2, m_output);
        return png.empty() ? -1 : CountCoveredPixels(png);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
    std::string m_cube;
};

TEST_F(PlayerLwsScenePeerGpuTest, TheSceneBringsItsObject)
{
    const int covered = Play("text", {{"scenes/cube.lws", TextScene("cube.lwo")}, {"scenes/cube.lwo", m_cube}});
    ASSERT_GE(covered, 0) << m_output;
    EXPECT_GT(covered, 40) << m_output;
    EXPECT_EQ(m_output.find("Failed to load LWS"), std::string::npos) << m_output;
    EXPECT_EQ(m_output.find("unable to load lightwave scene"), std::string::npos) << m_output;
}

TEST_F(PlayerLwsScenePeerGpuTest, ASceneWithBonesBringsItsObject)
{
    // Two bones below the object (the object load gets them as the bones of
    // its layer); the object shows as without them.
    const std::string scene = TextScene("cube.lwo") +
                              "\nAddBone 40000000\nBoneName Hip\nParentItem 10000000\nBoneRestLength 0.5\n"
                              "\nAddBone 40010000\nBoneName Knee\nParentItem 40000000\nBoneRestLength 0.5\n";
    const int boned = Play("boned", {{"scenes/cube.lws", scene}, {"scenes/cube.lwo", m_cube}});
    ASSERT_GE(boned, 0) << m_output;
    EXPECT_EQ(m_output.find("unable to find parent"), std::string::npos) << m_output;
    const int plain = Play("plain", {{"scenes/cube.lws", TextScene("cube.lwo")}, {"scenes/cube.lwo", m_cube}});
    EXPECT_GT(boned, 40) << m_output;
    EXPECT_EQ(boned, plain);
}

TEST_F(PlayerLwsScenePeerGpuTest, AMissingObjectShowsNothing)
{
    const int covered = Play("missing", {{"scenes/cube.lws", TextScene("gone.lwo")}, {"scenes/cube.lwo", m_cube}});
    ASSERT_GE(covered, 0) << m_output;
    EXPECT_EQ(covered, 0) << m_output;
}

TEST_F(PlayerLwsScenePeerGpuTest, TheArchiveReadsTheCompiledScene)
{
    // The text scene names a missing file; its compiled form the cube.
    const int covered = Play("compiled", {{"scenes/cube.lws", TextScene("gone.lwo")},
                                          {"scenes/cube.lwc", CompiledScene("cube.lwo")},
                                          {"scenes/cube.lwo", m_cube}});
    ASSERT_GE(covered, 0) << m_output;
    EXPECT_GT(covered, 40) << m_output;

    // A compiled scene cut short is given up for the text scene.
    const std::string whole = CompiledScene("cube.lwo");
    const int fallback = Play("cut", {{"scenes/cube.lws", TextScene("cube.lwo")},
                                      {"scenes/cube.lwc", whole.substr(0, whole.size() - 9)},
                                      {"scenes/cube.lwo", m_cube}});
    ASSERT_GE(fallback, 0) << m_output;
    EXPECT_GT(fallback, 40) << m_output;
    EXPECT_NE(m_output.find("is damaged"), std::string::npos) << m_output;
}

} // namespace
