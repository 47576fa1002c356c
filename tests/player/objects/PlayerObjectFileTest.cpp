// Object files beside a played model: an exported project carries a ".dob"
// next to each model, and the player loads it in the model's place. The
// document names a square OBJ model; the ".dob" packed beside it holds a
// triangle (written by our writer from a triangle OBJ). The frame shows the
// triangle; with a ".dob" of an unknown version the log says so and the
// square is loaded instead.
//
// Textures of a model are searched for around it: Debian's assimp test box
// (a LightWave object whose surface maps "boxuv.png", black squares with
// white labels) is packed in a "models" folder with its image in the
// folder's "textures" subfolder, where the search finds it by its name.
// The box is then mostly black; without the image it shows the plain
// default texture.
//
// A model's vertex colours are drawn: a LightWave square written by a
// Python script (tests/tools/lwo_vertex_colours.py) with red points on its
// left edge and green ones on its right shows a ramp from red to green
// across it.
#include "PlayerTestSupport.h"

#include "../resource/RecordingHandler.h"

#include "resource/ImportedSceneBuilder.h"
#include "support/NoDisplay.h"
#include "support/Shell.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {

// Both models span -1..1 and are shown 2x in front of the root's camera.
constexpr float kScale = 2.0f;
const char* const kSquare = "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nf 1 2 3 4\n";
const char* const kTriangle = "v -1 -1 0\nv 1 -1 0\nv 0 1 0\nf 1 2 3\n";

class PlayerObjectFilePeerGpuTest : public ::testing::Test {
protected:
    // The triangle as a ".dob" file's bytes: loaded from an OBJ, or with
    // sceneLayer built as a scene file's layer whose render meshes wait for
    // their first reader (the writer).
    std::string TriangleDob(bool sceneLayer = false)
    {
        m_folder.Write("triangle.obj", kTriangle);
        RecordingHandler* handler = sceneLayer ? new WaitingMeshesHandler() : new RecordingHandler();
        Object* object = handler->CreateObject();
        if (sceneLayer) {
            ImportedScene::Mesh mesh;
            mesh.name = "triangle";
            mesh.pointCount = 3;
            mesh.points = {-1, -1, 0, 1, -1, 0, 0, 1, 0};
            mesh.polygonCount = 1;
            mesh.cornerCount = 3;
            mesh.polygonSizes = {3};
            mesh.cornerIndices = {0, 1, 2};
            handler->m_properties.m_retainVertexData = 1;
            handler->m_properties.m_sceneScale = 1.0f;
            std::deque<BoneRecord> bones;
            EXPECT_TRUE(ImportedSceneBuilder::BuildObject(*object, std::vector<const ImportedScene::Mesh*>{&mesh}, {},
                                                          "triangle.fbx", bones, handler, "FBXFile", nullptr));
            EXPECT_TRUE(object->m_layers.size() == 1 && object->m_layers[0]->HasDeferredMeshes());
        } else {
            EXPECT_TRUE(object->LoadOBJ(m_folder.Disk("triangle.obj"), handler));
        }
        EXPECT_TRUE(object->SaveDOB(m_folder.Disk("triangle.dob")));
        object->Release();
        handler->Release();
        return ReadFile(m_folder.Disk("triangle.dob"));
    }

    // The object document showing the file, kScale times its size.
    static std::string Document(const std::string& model)
    {
        std::string document = ReadFile(TessTest::TestDataDir() + "/fwdfx/object-node.script");
        document = ReplaceAll(document, "@MODEL@", model);
        document = ReplaceAll(document, "@X@", "0");
        document = ReplaceAll(document, "@Y@", "0");
        document = ReplaceAll(document, "@S@", std::to_string(kScale));
        return ReplaceAll(document, "@SZ@", std::to_string(kScale));
    }

    // Plays the square's document with the given files beside the model;
    // the number of covered pixels of the frame.
    size_t PlaySquare(const std::string& name, std::vector<std::pair<std::string, std::string>> files)
    {
        files.insert(files.begin(), {{"Tessarine.script", Document("model.obj")}, {"model.obj", kSquare}});
        const std::string png = PlayFilesToFrame(m_folder, name, files, 2, m_output);
        EXPECT_FALSE(png.empty()) << m_output;
        return png.empty() ? 0 : CoveredPixels(png).size();
    }

    // Plays the box with the given files beside it; the share of its
    // covered pixels that are dark (-1 without a frame).
    double DarkShareOfBox(const std::string& name, std::vector<std::pair<std::string, std::string>> files)
    {
        const std::string models = "/usr/share/assimp/models/LWO/LWO2/";
        files.insert(files.begin(), {{"Tessarine.script", Document("models\\box.lwo")},
                                     {"models/box.lwo", ReadFile(models + "boxuv.lwo")}});
        const std::string png = PlayFilesToFrame(m_folder, name, files, 2, m_output);
        if (png.empty()) return -1.0;
        // Pixels far from the magenta background are the box's; pixels
        // near black in every channel are dark.
        const size_t covered = CoveredPixels(png).size();
        const size_t all = CoveredPixels(png, Rgb{}).size(); // no pixel is (-1, -1, -1)
        const size_t dark = all - CoveredPixels(png, Rgb{0, 0, 0}, 79).size();
        return covered < 50 ? -1.0 : double(dark) / double(covered);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerObjectFilePeerGpuTest, TheDobBesideAModelIsShownInItsPlace)
{
    const double square = double(PlaySquare("square", {}));
    ASSERT_GT(square, 100.0) << m_output;
    const std::string dob = TriangleDob();
    ASSERT_GT(dob.size(), 272u);

    const size_t triangle = PlaySquare("dob", {{"model.dob", dob}});
    EXPECT_NE(m_output.find("Loading DOB: model.dob"), std::string::npos) << m_output;
    EXPECT_NEAR(double(triangle), square / 2.0, 0.15 * square / 2.0) << m_output;

    std::string stale = dob;
    const int32_t version = 999;
    std::memcpy(stale.data(), &version, 4);
    const size_t fallback = PlaySquare("stale", {{"model.dob", stale}});
    EXPECT_NE(m_output.find("Bad object file version."), std::string::npos) << m_output;
    EXPECT_EQ(double(fallback), square) << m_output;
}

// A scene file's layer whose render meshes were never read before its
// ".dob" is written: the writer has them made, and the file is whole.
TEST_F(PlayerObjectFilePeerGpuTest, TheDobOfASceneLayerWhoseMeshesWaitedIsShownInTheModelsPlace)
{
    const double square = double(PlaySquare("square", {}));
    ASSERT_GT(square, 100.0) << m_output;
    const std::string dob = TriangleDob(true);
    ASSERT_GT(dob.size(), 272u);
    // The file's render mesh holds the triangle: its three indices and the
    // positions of its vertices, in the order the load numbers them.
    {
        RecordingHandler* handler = new RecordingHandler();
        Object* back = handler->CreateObject();
        ASSERT_TRUE(back->LoadDOB(m_folder.Disk("triangle.dob"), handler));
        ASSERT_EQ(back->m_layers.size(), 1u);
        const MeshGeometry& block = *back->m_layers[0]->m_meshes.at(0)->m_levels.at(0)->m_geometries.at(0);
        const auto* indices = static_cast<const CpuIndexBuffer*>(block.GetIndexBuffer());
        const auto* positions = static_cast<const CpuVertexBuffer*>(block.GetStream(0));
        ASSERT_TRUE(indices && positions);
        EXPECT_EQ(indices->Indices(), (std::vector<uint32_t>{0, 1, 2}));
        ASSERT_EQ(positions->m_count, 3u);
        const float expected[9] = {-1, -1, 0, 1, -1, 0, 0, 1, 0};
        for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(positions->At<float>(i), expected[i]) << i;
        back->Release();
        handler->Release();
    }
    const size_t triangle = PlaySquare("scene-dob", {{"model.dob", dob}});
    EXPECT_NE(m_output.find("Loading DOB: model.dob"), std::string::npos) << m_output;
    EXPECT_NEAR(double(triangle), square / 2.0, 0.15 * square / 2.0) << m_output;
}

TEST_F(PlayerObjectFilePeerGpuTest, AnObjsMaterialLibraryIsNamedOnceAsNotReadHere)
{
    // "3D Object" matches an OBJ's materials by name only: the log names the
    // library it leaves unread, once, and the road that reads it.
    const std::string model = std::string("mtllib model.mtl\ng square\nusemtl red\n") + kSquare;
    const std::string png = PlayFilesToFrame(m_folder, "library",
                                             {{"Tessarine.script", Document("model.obj")},
                                              {"model.obj", model},
                                              {"model.mtl", "newmtl red\nKd 1 0 0\n"}},
                                             2, m_output, " +logfile " + ShellQuote(m_folder.Disk("library.log")));
    ASSERT_FALSE(png.empty()) << m_output;
    const std::string log = ReadFile(m_folder.Disk("library.log"));
    const std::string record = "the material library \"model.mtl\" of ";
    ASSERT_NE(log.find(record), std::string::npos) << log;
    EXPECT_EQ(log.find(record, log.find(record) + 1), std::string::npos) << "said once\n" << log;
    EXPECT_NE(log.find("\"FBX Scene\" reads it"), std::string::npos) << log;
}

TEST_F(PlayerObjectFilePeerGpuTest, AModelsTextureIsFoundInTheTexturesFolderBesideIt)
{
    const std::string image = ReadFile("/usr/share/assimp/models/LWO/LWO2/boxuv.png");
    ASSERT_FALSE(image.empty());
    const double textured = DarkShareOfBox("textured", {{"models/textures/boxuv.png", image}});
    EXPECT_GT(textured, 0.5) << m_output;
    const double plain = DarkShareOfBox("plain", {});
    EXPECT_GE(plain, 0.0) << m_output;
    EXPECT_LT(plain, 0.2) << m_output;
}

TEST_F(PlayerObjectFilePeerGpuTest, AModelsVertexColoursAreDrawn)
{
    const std::string path = m_folder.Disk("painted.lwo");
    RunCommand("/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/lwo_vertex_colours.py " + ShellQuote(path));
    const std::string model = ReadFile(path);
    ASSERT_FALSE(model.empty());
    const std::string png = PlayFilesToFrame(
        m_folder, "painted", {{"Tessarine.script", Document("painted.lwo")}, {"painted.lwo", model}}, 2, m_output);
    ASSERT_FALSE(png.empty()) << m_output;
    const FrameBounds b = TrimBounds(png);
    ASSERT_GT(b.width, 16) << m_output;
    const PlayedFrame frame = ReadPlayedFrame(png);
    // The colour runs linearly with x across the square: red on the left,
    // half and half in the middle, green on the right.
    const int row = b.y + b.height / 2;
    for (const double share : {0.125, 0.5, 0.875}) {
        const int x = b.x + int(share * double(b.width));
        const double u = (double(x) + 0.5 - double(b.x)) / double(b.width);
        const Rgb expected{int(std::lround(255.0 * (1.0 - u))), int(std::lround(255.0 * u)), 0};
        ExpectRgbNear(frame.At(x, row), expected, 12, "at " + std::to_string(share) + " of the width");
    }
}

} // namespace
