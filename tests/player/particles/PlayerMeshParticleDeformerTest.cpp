// A "Particle Mesh Deformer" below a "Shape 3D" box and below a loaded
// object (the box of Debian's assimp test models), played by the program.
// The box slides right along its keyframed position. The deformer's
// particles are born on the box's vertices where it stood when the
// simulation started and nothing moves them, so with "Deformer Amount" 1
// the vertices are pulled back onto them: the box stays near where it
// started (as with an amount of 0 keyframed to 1), while the same box
// without the deformer, or with an amount of 0, has slid away. A standing box whose deformer has a "Velocity
// Affector" below it, repelling from the left, is carried right by its
// particles: one per vertex of a shape, or one per chunk of an object
// under a "Particle Bone Deformer" in its "Mesh Chunks" mode.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/gpu/GoldenImage.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {

// The mean column of the pixels that are not the background (51, 102, 204).
double BoxColumn(const std::string& png, int& count)
{
    const auto covered = CoveredPixels(png, Rgb{51, 102, 204}, 2);
    double sum = 0.0;
    for (const auto& [x, y] : covered) sum += x;
    count = int(covered.size());
    return count > 0 ? sum / count : -1.0;
}

TEST(PlayerMeshParticleDeformerPeerGpuTest, ParticlesHoldTheSlidingBoxWhereItStarted)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string link = "<ChildLink guid=\"7e3a1b5c-9f4d-4a83-bc2a-3d4e5f607193\"/>";
    struct Kind {
        const char* name;
        const char* script;
        std::vector<std::pair<std::string, std::string>> files;
    } kinds[] = {{"shape", "particle-deformer-shape.script", {}},
                 {"object", "particle-deformer-object.script",
                  {{"box.obj", ReadFile("/usr/share/assimp/models/OBJ/box.obj")}}}};
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::string document = ReadPlayerData(kind.script);
        ASSERT_NE(document.find(link), std::string::npos);
        const std::pair<std::string, std::string> cases[] = {
            {"none", ReplaceAll(Replace(document, link, ""), "@AMOUNT@", "1")},
            {"amount-0", ReplaceAll(document, "@AMOUNT@", "0")},
            {"amount-1", ReplaceAll(document, "@AMOUNT@", "1")},
        };
        double columns[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            std::vector<std::pair<std::string, std::string>> files = kind.files;
            files.insert(files.begin(), {"Tessarine.script", cases[i].second});
            std::string output;
            // Two thirds of a second in: the box has slid 1.3 units right.
            const std::string name = std::string(kind.name) + "-" + cases[i].first;
            const std::string png = PlayFilesToFrame(folder, name, files, 20, output);
            ASSERT_FALSE(png.empty()) << name << "\n" << output;
            EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
            int count = 0;
            columns[i] = BoxColumn(png, count);
            ASSERT_GT(count, 30) << name;
        }
        EXPECT_GT(columns[0], 32.0 + 6.0) << "slid right of the centre";
        EXPECT_NEAR(columns[1], columns[0], 1.0) << "an amount of 0 leaves the box as it slides";
        EXPECT_LT(columns[2], columns[0] - 6.0) << "held back by its particles";
        EXPECT_NEAR(columns[2], 32.0, 3.0) << "near where it started";
    }
}

TEST(PlayerMeshParticleDeformerPeerGpuTest, AKeyframedAmountHoldsTheSlidingBox)
{
    // The shape's amount is 0 and keyframed to 1 all along: its keys hold
    // the box where the static 1 does (a static 0 lets it slide, above).
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string keyed = "value=\"0\"><Keyframe pre=\"1\" post=\"1\"><Key time=\"0\" value=\"1\" "
                              "interp=\"3\"/><Key time=\"1000\" value=\"1\" interp=\"3\"/></Keyframe></PRP>";
    const std::string document = ReadPlayerData("particle-deformer-shape.script");
    ASSERT_NE(document.find("value=\"@AMOUNT@\"/>"), std::string::npos);
    std::string output;
    const std::string png = PlayFilesToFrame(
        folder, "amount-keyed", {{"Tessarine.script", Replace(document, "value=\"@AMOUNT@\"/>", keyed)}}, 20, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    int count = 0;
    EXPECT_NEAR(BoxColumn(png, count), 32.0, 3.0) << "held where it started";
    EXPECT_GT(count, 30);
}

TEST(PlayerMeshParticleDeformerPeerGpuTest, AfterASubdivisionLevelTheDeformerHoldsItsPoints)
{
    // The object subdivided once, the deformer set to run after level 1:
    // its particles are the subdivided points, and they hold the box.
    NoDisplay noDisplay;
    TempFolder folder;
    std::string document = ReadPlayerData("particle-deformer-object.script");
    const std::string layerIndex = "<PRP name=\"Layer Index\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>";
    ASSERT_NE(document.find(layerIndex), std::string::npos);
    document = Replace(document, layerIndex,
                       layerIndex + "<PRP name=\"Subdivision Levels\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>");
    document = ReplaceAll(document, "value=\"@AMOUNT@\"/>",
                          "value=\"1\"/><PRP name=\"Apply After Subdivision\" propertyType=\"1\" numChannels=\"1\" "
                          "value=\"1\"/><PRP name=\"Subdivision Level\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>");
    std::string output;
    const std::string png = PlayFilesToFrame(
        folder, "after-level-1",
        {{"Tessarine.script", document}, {"box.obj", ReadFile("/usr/share/assimp/models/OBJ/box.obj")}}, 20, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    int count = 0;
    EXPECT_NEAR(BoxColumn(png, count), 32.0, 3.0) << "held where it started";
    EXPECT_GT(count, 30);
}

// The document with its box standing at the centre and a "Velocity
// Affector" below the deformer, five units to the left, repelling its
// particles by "@PUSH@".
std::string StandingAndPushed(std::string document)
{
    const std::string slide = "<Key time=\"100\" value=\"2\" interp=\"3\"/>";
    EXPECT_NE(document.find(slide), std::string::npos);
    document = Replace(document, slide, "<Key time=\"100\" value=\"0\" interp=\"3\"/>");
    const std::string end = "</PropertyManager>\n\t\t\t</Effect>\n\t\t</Layer>";
    EXPECT_NE(document.find(end), std::string::npos);
    return Replace(document, end,
                   "</PropertyManager>\n\t\t\t\t<ChildLink guid=\"7e3a1b5c-9f4d-4a83-bc2a-3d4e5f607194\"/>\n"
                   "\t\t\t</Effect>\n"
                   "\t\t\t<Effect classId=\"959E701E-C589-49E9-A339-920E46F0B14C\" name=\"Push\" "
                   "guid=\"7e3a1b5c-9f4d-4a83-bc2a-3d4e5f607194\" rect=\"0 240 130 22\">\n"
                   "\t\t\t\t<Time><Segment start=\"0\" end=\"1000\"/></Time>\n"
                   "\t\t\t\t<PropertyManager>\n"
                   "\t\t\t\t\t<GRP name=\"Transform\"><PRP name=\"Position X\" propertyType=\"1\" "
                   "numChannels=\"1\" value=\"-5\"/></GRP>\n"
                   "\t\t\t\t\t<GRP name=\"Attributes\">"
                   "<PRP name=\"Velocity Amount\" propertyType=\"1\" numChannels=\"1\" value=\"@PUSH@\"/>"
                   "<PRP name=\"Radius\" propertyType=\"1\" numChannels=\"1\" value=\"20\"/>"
                   "<PRP name=\"Inner Radius\" propertyType=\"1\" numChannels=\"1\" value=\"10\"/>"
                   "<PRP name=\"Mode\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/></GRP>\n"
                   "\t\t\t\t</PropertyManager>\n\t\t\t</Effect>\n\t\t</Layer>");
}

// A deformer whose particles an affector pushes carries the standing box:
// the box's column without a push and with one.
void ExpectCarried(const std::string& document, const std::vector<std::pair<std::string, std::string>>& files,
                   const std::string& prefix)
{
    NoDisplay noDisplay;
    TempFolder folder;
    double columns[2] = {0, 0};
    const char* pushes[2] = {"0", "2"};
    for (int i = 0; i < 2; ++i) {
        std::vector<std::pair<std::string, std::string>> all = files;
        all.insert(all.begin(), {"Tessarine.script", ReplaceAll(document, "@PUSH@", pushes[i])});
        std::string output;
        const std::string name = prefix + "-push-" + pushes[i];
        const std::string png = PlayFilesToFrame(folder, name, all, 20, output);
        ASSERT_FALSE(png.empty()) << name << "\n" << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        int count = 0;
        columns[i] = BoxColumn(png, count);
        ASSERT_GT(count, 30) << name;
    }
    EXPECT_NEAR(columns[0], 32.0, 3.0) << "no push: the box stands at the centre";
    EXPECT_GT(columns[1], columns[0] + 4.0) << "carried right by its particles";
}

TEST(PlayerMeshParticleDeformerPeerGpuTest, AnAffectorBelowTheDeformerCarriesTheBox)
{
    const std::string document = ReadPlayerData("particle-deformer-shape.script");
    ExpectCarried(StandingAndPushed(ReplaceAll(document, "@AMOUNT@", "1")), {}, "mesh");
}

TEST(PlayerMeshParticleDeformerPeerGpuTest, ABoneDeformerCarriesTheChunksOfAnObject)
{
    // The same deformer slot holding a "Particle Bone Deformer" on the
    // object's chunks: one particle each, moved rigidly.
    std::string document = ReadPlayerData("particle-deformer-object.script");
    const std::string meshType = "classId=\"CD94CC6D-2A53-44E0-98D9-20CA08BDC61B\"";
    ASSERT_NE(document.find(meshType), std::string::npos);
    document = Replace(document, meshType, "classId=\"76E1DE5F-9990-40BD-BCA5-DCBDBE247EA7\"");
    document = ReplaceAll(document, "value=\"@AMOUNT@\"/>",
                          "value=\"1\"/><PRP name=\"Source Mode\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>");
    ExpectCarried(StandingAndPushed(document), {{"box.obj", ReadFile("/usr/share/assimp/models/OBJ/box.obj")}}, "bones");
}

} // namespace
