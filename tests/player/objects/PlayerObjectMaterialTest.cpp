// Object materials played by the program. A "3D Object" shows an OBJ square
// whose left half uses the material "Paint" and whose right half "Trim"
// (drawn unlit, so colours come out as they are set). A "Material" node
// linked to the object's input "Paint" colours the left half only, while
// it is in its time range; the object's own group "Materials" / "Trim"
// recolours the right half. An "Imported 3D Scene" offers its objects'
// materials as inputs by name: Debian's assimp-testmodels cube scene with
// a material linked to the scene node's input "simple_cube.Default" (the
// cube's surface, named with its object's name) shows the material's
// colour.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

using namespace TessTest;

namespace {

const char* const kMaterialSquare = "v -1 -1 0\nv 0 -1 0\nv 0 1 0\nv -1 1 0\nv 1 -1 0\nv 1 1 0\n"
                            "g left\nusemtl Paint\nf 1 2 3 4\ng right\nusemtl Trim\nf 2 5 6 3\n";
const std::string kGreenLink =
    "<InputLinks>\n<InputLink guid=\"7a2e0f3a-7d2b-4e61-9a08-1b2c3d4e5f63\" nodeInputName=\"Out\" "
    "inputName=\"Paint\"/>\n</InputLinks>\n";
const std::string kOrangeTrim = "<GRP name=\"Materials\">\n<GRP name=\"Trim\">\n"
                                "<PRP name=\"Colour\" propertyType=\"1\" numChannels=\"4\" value=\"1,0.5,0,1\"/>\n"
                                "</GRP>\n</GRP>\n";
const Rgb kGreen = {51, 204, 102};
const Rgb kOrange = {255, 128, 0};

// Pixels inside the left and the right half of the square.
constexpr int kLeftX = 26, kRightX = 38, kMiddleY = 18;

class PlayerObjectMaterialPeerGpuTest : public ::testing::Test {
protected:
    // The frame of the square's document; "" without one.
    std::string Play(const std::string& name, const std::string& links, const std::string& materials,
                     const std::string& greenStart = "0")
    {
        std::string document = ReadPlayerData("object-material.script");
        document = Replace(document, "@LINKS@", links);
        document = Replace(document, "@MATERIALS@", materials);
        document = Replace(document, "@GREENSTART@", greenStart);
        const std::string png =
            PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}, {"model.obj", kMaterialSquare}}, 2, m_output);
        EXPECT_FALSE(png.empty()) << name << "\n" << m_output;
        return png;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerObjectMaterialPeerGpuTest, ALinkedMaterialOrTheObjectsMaterialGroupColoursItsOwnSurfaceOnly)
{
    const std::string plain = Play("plain", "", "");
    ASSERT_FALSE(plain.empty());
    const Rgb own = PixelRgb(plain, kLeftX, kMiddleY);
    EXPECT_TRUE(RgbNear(PixelRgb(plain, kRightX, kMiddleY), own, 1)) << own;
    EXPECT_FALSE(RgbNear(own, {255, 0, 255}, 8)) << "the square covers both pixels";
    EXPECT_FALSE(RgbNear(own, kGreen, 8));

    const struct {
        const char* m_name;
        std::string m_links, m_materials, m_greenStart;
        Rgb m_left, m_right;
    } kCases[] = {
        {"linked", kGreenLink, "", "0", kGreen, own},
        {"linked-before-its-start", kGreenLink, "", "500", own, own},
        {"group", "", kOrangeTrim, "0", own, kOrange},
        {"linked-and-group", kGreenLink, kOrangeTrim, "0", kGreen, kOrange},
    };
    for (const auto& c : kCases) {
        const std::string png = Play(c.m_name, c.m_links, c.m_materials, c.m_greenStart);
        if (png.empty()) continue;
        ExpectRgbNear(PixelRgb(png, kLeftX, kMiddleY), c.m_left, 2, std::string(c.m_name) + " left");
        ExpectRgbNear(PixelRgb(png, kRightX, kMiddleY), c.m_right, 2, std::string(c.m_name) + " right");
    }
}

TEST_F(PlayerObjectMaterialPeerGpuTest, AMaterialLinkedToTheImportedScenesInputReachesItsObjects)
{
    const char* const cube = "/usr/share/assimp/models/LWS/simple_cube.lwo";
    const char* const scene = "/usr/share/assimp/models/LWS/move_x.lws";
    if (!std::filesystem::exists(cube) || !std::filesystem::exists(scene))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    // The cube's own group (after the scene root and the camera) unlit.
    const std::string unlit = "</GRP>\n<GRP name=\"Nodes\">\n<GRP name=\"2: simple_cube.lwo.1\">\n"
                              "<PRP name=\"Lit\" propertyType=\"1\" numChannels=\"1\" value=\"0\"/>\n</GRP>\n";
    const std::string material =
        "<Effect classId=\"D0A86B47-E2F1-4714-B740-C088DCFE1AAE\" name=\"Green\" "
        "guid=\"5d1c0e2a-6b3a-4f70-8c21-2a3b4c5d6e73\" rect=\"160 40 290 62\">\n<Time>\n"
        "<Segment start=\"0\" end=\"1000\"/>\n</Time>\n<PropertyManager>\n<GRP name=\"Material\">\n"
        "<PRP name=\"Colour\" propertyType=\"1\" numChannels=\"4\" value=\"0.2,0.8,0.4,1\"/>\n"
        "<PRP name=\"Lit\" propertyType=\"1\" numChannels=\"1\" value=\"0\"/>\n</GRP>\n</PropertyManager>\n"
        "</Effect>\n</Layer>";
    const std::string link = "<InputLinks>\n<InputLink guid=\"5d1c0e2a-6b3a-4f70-8c21-2a3b4c5d6e73\" "
                             "nodeInputName=\"Out\" inputName=\"simple_cube.Default\"/>\n</InputLinks>\n";
    auto play = [&](const std::string& name, const std::string& links) {
        std::string document = ReadPlayerData("imported-scene.script");
        document = Replace(document, "@ATTRIBUTES@", unlit);
        document = Replace(document, "@CHILDNODES@", links);
        document = Replace(document, "</Layer>", material);
        return PlayFilesToFrame(m_folder, name,
                                {{"Tessarine.script", document},
                                 {"scenes/scene.lws", ReadFile(scene)},
                                 {"scenes/simple_cube.lwo", ReadFile(cube)}},
                                0, m_output);
    };
    const std::string plain = play("scene-plain", "");
    ASSERT_FALSE(plain.empty()) << m_output;
    const std::string linked = play("scene-linked", link);
    ASSERT_FALSE(linked.empty()) << m_output;
    const auto covered = CoveredPixels(linked);
    ASSERT_GT(covered.size(), 20u) << m_output;
    EXPECT_EQ(covered.size(), CoveredPixels(plain).size()) << "the material changes colours only";
    size_t green = 0;
    for (const FramePixel& p : ReadFramePixels(linked)) green += RgbNear(p.colour, kGreen, 2) ? 1 : 0;
    EXPECT_EQ(green, covered.size()) << "every covered pixel green";
    const auto [x, y] = covered.front();
    EXPECT_FALSE(RgbNear(PixelRgb(plain, x, y), kGreen, 8)) << PixelRgb(plain, x, y);
}

} // namespace

namespace PlayerObjectBlenderMaterials {

// Blender 3.4's own OBJ writer puts "usemtl" under an "o" line, with no
// "g" line: tests/data/obj/blender_materials.obj, a cube whose +X face uses
// "Blue" and the others "Red" (tests/data/obj/make_blender_materials.py).
// Turned 45 degrees, the cube shows a "Red" face on the left and its +X
// face on the right; the node's "Materials" groups colour each by its
// name, under the "o" line as Blender wrote it and with no "o" line at all.
// A group naming no material of the model is said once, with the names
// the model holds.
TEST_F(PlayerObjectMaterialPeerGpuTest, ABlenderObjsMaterialsAreReachedByTheirNames)
{
    const std::string model = ReadFile(TessTest::TestDataDir() + "/obj/blender_materials.obj");
    ASSERT_NE(model.find("\no Cube\n"), std::string::npos);
    const std::string groups = "<GRP name=\"Materials\">\n<GRP name=\"Blue\">\n"
                               "<PRP name=\"Colour\" propertyType=\"1\" numChannels=\"4\" value=\"1,0.5,0,1\"/>\n"
                               "</GRP>\n<GRP name=\"Red\">\n"
                               "<PRP name=\"Colour\" propertyType=\"1\" numChannels=\"4\" value=\"0.2,0.8,0.4,1\"/>\n"
                               "<PRP name=\"Brightness\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>\n"
                               "</GRP>\n<GRP name=\"Purple\">\n"
                               "<PRP name=\"Colour\" propertyType=\"1\" numChannels=\"4\" value=\"0.5,0,0.5,1\"/>\n"
                               "<PRP name=\"Brightness\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>\n"
                               "</GRP>\n</GRP>\n";
    std::string document = ReadPlayerData("object-material.script");
    document = Replace(document, "@LINKS@", "");
    document = Replace(document, "@MATERIALS@", groups);
    document = Replace(document, "@GREENSTART@", "2000");
    document = Replace(document, "<PRP name=\"Scale X\"",
                       "<PRP name=\"Rotation Heading\" propertyType=\"1\" numChannels=\"1\" value=\"45\"/>\n"
                       "<PRP name=\"Scale X\"");
    for (const auto& [name, obj] : {std::pair<std::string, std::string>{"blender-o", model},
                                    {"blender-no-o", Replace(model, "\no Cube\n", "\n")}}) {
        const std::string png =
            PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}, {"model.obj", obj}}, 2, m_output);
        ASSERT_FALSE(png.empty()) << name << "\n" << m_output;
        ExpectRgbNear(PixelRgb(png, 22, kMiddleY), kGreen, 2, name + ": the \"Red\" face");
        ExpectRgbNear(PixelRgb(png, 40, kMiddleY), kOrange, 2, name + ": the \"Blue\" face");
        const std::string record = "WARNING: \"3D Object\" node: its \"Materials\" group \"Purple\" names no material "
                                   "of model.obj, whose materials are \"Red\", \"Blue\"; the group's settings are not "
                                   "applied\n";
        EXPECT_NE(m_output.find(record), std::string::npos) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("names no material"), m_output.rfind("names no material")) << "said once\n" << m_output;
        EXPECT_EQ(m_output.find("unable to find property"), std::string::npos) << name << "\n" << m_output;
    }
}

} // namespace PlayerObjectBlenderMaterials
