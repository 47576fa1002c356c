// An object node's "Deformer Shader" in a played document: a smoothed square
// runs the deform passes of the document's effect (shaders/
// push-points-deformer.fx, whose smoothing pass moves every point 1.5 units
// along x) in place of the built-in ones, and without the resource the
// built-in smoothing leaves the square where it stands.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace TessTest;

namespace {

// The object-node document: an unlit square of side 2, smoothed once, its
// "Deformer Shader" the given resource id ("0" for none).
std::string DeformerShaderDocument(const char* deformerShader)
{
    std::string document = ReadFile(TessTest::TestDataDir() + "/fwdfx/object-node.script");
    document = ReplaceAll(document, "@MODEL@", "square.obj");
    for (const char* token : {"@X@", "@Y@"}) document = ReplaceAll(document, token, "0");
    for (const char* token : {"@S@", "@SZ@"}) document = ReplaceAll(document, token, "1");
    const std::string culling = "<PRP name=\"Culling Enabled\" propertyType=\"1\" numChannels=\"1\" value=\"0\"/>";
    document = ReplaceAll(document, culling,
                          culling + "<PRP name=\"Smoothing Iterations\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>"
                                    "<PRP name=\"Lit\" propertyType=\"1\" numChannels=\"1\" value=\"0\"/>"
                                    "<PRP name=\"Deformer Shader\" propertyType=\"2\" numChannels=\"1\" value=\"" +
                                  deformerShader + "\"/>");
    const std::string resources = "<ResourceManager numResources=\"1\">";
    document = ReplaceAll(document, resources,
                          "<ResourceManager numResources=\"2\">\n\t\t<Resource id=\"2\" "
                          "classId=\"CB0D815D-6F29-48da-94B3-19DB42635E55\"><PropertyManager><GRP name=\"\" "
                          "expand=\"0\"><PRP name=\"Filename\" propertyType=\"0\" numChannels=\"1\" "
                          "value=\"shaders\\push-points-deformer.fx\"/></GRP></PropertyManager></Resource>");
    return document;
}

TEST(PlayerObjectDeformerShaderGpuTest, TheObjectRunsTheDeformPassesOfItsDocumentsEffect)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string square = "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nf 1 2 3 4\n";
    const std::string effect = ReadPlayerData("shaders/push-points-deformer.fx");
    const auto play = [&](const char* name, const char* deformerShader) {
        std::string output;
        const std::string png = PlayFilesToFrame(folder, name,
                                                 {{"Tessarine.script", DeformerShaderDocument(deformerShader)},
                                                  {"square.obj", square},
                                                  {"shaders/push-points-deformer.fx", effect}},
                                                 2, output);
        EXPECT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        return CoveredCentre(png);
    };
    const CoveredArea own = play("built-in", "0"), pushed = play("document", "2");
    ASSERT_GT(own.count, 50) << "the square is drawn";
    EXPECT_NEAR(own.x, 32.0f, 2.0f) << "the built-in smoothing keeps the square in the middle";
    ASSERT_GT(pushed.count, 50);
    EXPECT_GT(std::fabs(pushed.x - own.x), 8.0f) << "the document's effect moved the points: " << pushed.x;
    EXPECT_NEAR(pushed.y, own.y, 1.5f) << "along x only";
}

} // namespace
