// A morph played through the real program: the project carries a
// LightWave object (written by the engine's own LWO writer) of one square
// with a morph "Right" that moves every point 1.5 units along x, and a
// document whose "Morph Controller" hangs below the object node with the
// weight of "Right" (a property named after the morph, listed in "Morph
// Names" so that it exists before the object's morphs are known). The
// frame's covered pixels, read by ImageMagick, sit right of the middle at
// weight 1, half as far at weight 0.5, and centred at weight 0. With an
// effect of the document's own as the controller's "Shader", whose morph
// pass moves the points the other way, the square sits left of the middle.
#include "PlayerTestSupport.h"

#include "resource/lightwave/LwoBuilder.h"
#include "resource/lightwave/LwoObject.h"
#include "support/NoDisplay.h"
#include "support/Shell.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace TessTest;
using Tessarine::TessarineResource::LwoChunkWriter;
using Tessarine::TessarineResource::MakeLwoId;

namespace {

constexpr int kSize = 64; // asked for; the player keeps its 16:9 frame

uint32_t Id(const char (&text)[5]) { return MakeLwoId(text[0], text[1], text[2], text[3]); }

// One layer: the unit square round the origin on the surface "Default",
// and the morph "Right".
std::string SquareWithMorph()
{
    LwoChunkWriter w;
    w.BeginChunk(Id("FORM"));
    w.WriteU4(Id("LWO2"));
    w.BeginChunk(Id("TAGS"));
    w.WriteS0("Default");
    w.EndChunk();
    w.BeginChunk(Id("LAYR"));
    w.WriteU2(0);
    w.WriteU2(0);
    for (int k = 0; k < 3; ++k) w.WriteF4(0.0f);
    w.WriteS0("square");
    w.EndChunk();
    w.BeginChunk(Id("PNTS"));
    for (float v : {-0.5f, -0.5f, 0.0f, 0.5f, -0.5f, 0.0f, 0.5f, 0.5f, 0.0f, -0.5f, 0.5f, 0.0f}) w.WriteF4(v);
    w.EndChunk();
    w.BeginChunk(Id("POLS"));
    w.WriteU4(Id("FACE"));
    w.WriteU2(4);
    for (uint32_t i : {0u, 1u, 2u, 3u}) w.WriteVX(i);
    w.EndChunk();
    w.BeginChunk(Id("PTAG"));
    w.WriteU4(Id("SURF"));
    w.WriteVX(0);
    w.WriteU2(0);
    w.EndChunk();
    w.BeginChunk(Id("VMAP"));
    w.WriteU4(Id("MORF"));
    w.WriteU2(3);
    w.WriteS0("Right");
    for (uint32_t i = 0; i < 4; ++i) {
        w.WriteVX(i);
        for (float v : {1.5f, 0.0f, 0.0f}) w.WriteF4(v);
    }
    w.EndChunk();
    w.BeginChunk(Id("SURF"));
    w.WriteS0("Default");
    w.WriteS0("");
    // Seen from both sides.
    w.WriteU4(Id("SIDE"));
    w.WriteU2(2);
    w.WriteU2(3);
    w.EndChunk();
    w.EndChunk();
    const std::vector<uint8_t>& bytes = w.GetData();
    return std::string(bytes.begin(), bytes.end());
}

// Covered pixels (not the magenta background) and their mean column.
struct Coverage {
    int count = 0;
    double centre = -1.0;
};

Coverage Covered(const std::string& png)
{
    Coverage coverage;
    double sum = 0.0;
    for (const auto& [x, y] : CoveredPixels(png)) {
        sum += x;
        ++coverage.count;
    }
    if (coverage.count > 0) coverage.centre = sum / coverage.count;
    return coverage;
}

class PlayerMorphPeerGpuTest : public ::testing::Test {
protected:
    // The frame at the weight, "" when the program failed or wrote none.
    std::string Play(const std::string& name, const char* weight, bool mirrored = false)
    {
        std::string document = Replace(ReadPlayerData("morph-object.script"), "WEIGHT", weight);
        std::vector<std::pair<std::string, std::string>> files = {{"quad.lwo", SquareWithMorph()}};
        if (mirrored) {
            // A second resource, the effect, named by the controller's "Shader".
            document = Replace(document, "<ResourceManager numResources=\"1\">",
                               "<ResourceManager numResources=\"2\">");
            document = Replace(document, "\t</ResourceManager>",
                               "\t\t<Resource id=\"2\" classId=\"CB0D815D-6F29-48da-94B3-19DB42635E55\">\n"
                               "\t\t\t<PropertyManager>\n\t\t\t\t<GRP name=\"\" expand=\"0\">\n"
                               "\t\t\t\t\t<PRP name=\"Filename\" propertyType=\"0\" numChannels=\"1\" "
                               "value=\"morph-mirrored.fx\"/>\n"
                               "\t\t\t\t</GRP>\n\t\t\t</PropertyManager>\n\t\t</Resource>\n\t</ResourceManager>");
            document = Replace(document, "<PRP name=\"Morph Names\"",
                               "<PRP name=\"Shader\" propertyType=\"2\" numChannels=\"1\" value=\"2\"/>\n"
                               "\t\t\t\t\t\t<PRP name=\"Morph Names\"");
            files.emplace_back("morph-mirrored.fx", ReadFile(TessTest::TestDataDir() + "/fwd/morph-mirrored.fx"));
        }
        files.emplace_back("Tessarine.script", document);
        const std::string archive = ZipPlayerProject(m_folder, name + ".zip", files);
        const std::string out = "out-" + name;
        m_output = ShellOutput("env -u DISPLAY -u WAYLAND_DISPLAY " + TessTest::PlayerProgram()
                               + " +nosetup 1 +document " + ShellQuote(archive) + " +automatedtesting 3 "
                               + ShellQuote(m_folder.Disk(out)) + " +width " + std::to_string(kSize) + " +height "
                               + std::to_string(kSize) + " 2>&1; echo \"exit=$?\"");
        if (m_output.find("exit=0") == std::string::npos || !m_folder.Exists(out + "/" + name + ".png")) return "";
        return m_folder.Disk(out + "/" + name + ".png");
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerMorphPeerGpuTest, TheWeightMovesTheSquareAlongTheMorph)
{
    const std::string rest = Play("rest", "0");
    ASSERT_FALSE(rest.empty()) << m_output;
    const std::string half = Play("half", "0.5");
    ASSERT_FALSE(half.empty()) << m_output;
    const std::string full = Play("full", "1");
    ASSERT_FALSE(full.empty()) << m_output;

    const Coverage a = Covered(rest), b = Covered(half), c = Covered(full);
    ASSERT_GT(a.count, 10) << m_output;
    EXPECT_NEAR(a.centre, kSize / 2.0, 2.0);
    // The same square each time, moved by the weighted offsets.
    EXPECT_NEAR(b.count, a.count, 8);
    EXPECT_NEAR(c.count, a.count, 8);
    EXPECT_GT(c.centre - a.centre, 6.0) << m_output;
    EXPECT_NEAR(b.centre - a.centre, (c.centre - a.centre) / 2.0, 1.5);
}

TEST_F(PlayerMorphPeerGpuTest, TheControllersOwnShaderMorphsThePoints)
{
    const std::string rest = Play("rest", "0");
    ASSERT_FALSE(rest.empty()) << m_output;
    const std::string mirrored = Play("mirrored", "1", true);
    ASSERT_FALSE(mirrored.empty()) << m_output;
    EXPECT_EQ(m_output.find("unable to load"), std::string::npos) << m_output;
    const Coverage a = Covered(rest), b = Covered(mirrored);
    ASSERT_GT(a.count, 10) << m_output;
    EXPECT_NEAR(b.count, a.count, 8);
    EXPECT_LT(b.centre - a.centre, -6.0) << "moved left by the document's effect: " << m_output;
}

} // namespace
