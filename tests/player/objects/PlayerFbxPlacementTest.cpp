// Imported scenes stand where their files put them, played through the real
// program: a COLLADA hierarchy without an animation clip (its nodes placed
// and its keys played), an FBX model with a geometric offset (assimp-
// testmodels' FBX/box.fbx), and normals stored at a tenth of unit length
// (assimp's FBX export of 3DS/test1.3ds) shaded as the 3DS file itself is,
// and the same for an OBJ quad on the "3D Object" road. COLLADA documents
// made for the reader's faults (tests/data/collada/faults, one fault a
// document) stand where assimp's export of them puts their cubes, and their
// logs say once what a node's transform or a mesh cannot hold.
// Every scene is seen by the document's camera, 8 units before the origin
// looking along +Z (a vertical field of view of 60 degrees at 16:9), lit by
// the document's light.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

const std::string kAssimpModels = "/usr/share/assimp/models/";

class PlayerFbxPlacementGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

// A world box (min and max corners) projected by the document's camera into
// the 64 x 36 frame: the rectangle its eight corners span, clipped to the
// frame.
struct Rect {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};

Rect ProjectBox(const float (&min)[3], const float (&max)[3])
{
    const float tanHalf = 1.0f / 3.2f; // "Zoom" 3.2
    const float aspect = 64.0f / 36.0f;
    Rect r;
    for (int c = 0; c < 8; ++c) {
        const float x = (c & 1) ? max[0] : min[0];
        const float y = (c & 2) ? max[1] : min[1];
        const float depth = ((c & 4) ? max[2] : min[2]) + 8.0f;
        const float sx = 32.0f + x / (depth * tanHalf * aspect) * 32.0f;
        const float sy = 18.0f - y / (depth * tanHalf) * 18.0f;
        r.x0 = std::min(r.x0, sx);
        r.x1 = std::max(r.x1, sx);
        r.y0 = std::min(r.y0, sy);
        r.y1 = std::max(r.y1, sy);
    }
    r.x0 = std::max(r.x0, 0.0f);
    r.y0 = std::max(r.y0, 0.0f);
    r.x1 = std::min(r.x1, 64.0f);
    r.y1 = std::min(r.y1, 36.0f);
    return r;
}

bool Inside(const Rect& r, float x, float y, float slack)
{
    return x + 0.5f >= r.x0 - slack && x + 0.5f <= r.x1 + slack && y + 0.5f >= r.y0 - slack && y + 0.5f <= r.y1 + slack;
}

// Every covered pixel of the frame lies within one of the boxes' projections
// (a pixel of slack), and each projection is covered at least in part (a
// box's silhouette fills a good part of the rectangle its corners span).
void ExpectCoverIsTheBoxes(const std::string& png, const std::vector<Rect>& boxes, const std::string& output)
{
    SCOPED_TRACE(png);
    std::vector<int> inside(boxes.size(), 0);
    int outside = 0;
    for (const auto& [x, y] : CoveredPixels(png)) {
        bool found = false;
        for (size_t b = 0; b < boxes.size(); ++b)
            if (Inside(boxes[b], float(x), float(y), 1.0f)) {
                ++inside[b];
                found = true;
            }
        outside += !found;
    }
    EXPECT_EQ(outside, 0) << output;
    for (size_t b = 0; b < boxes.size(); ++b) {
        const float area = (boxes[b].x1 - boxes[b].x0) * (boxes[b].y1 - boxes[b].y0);
        EXPECT_GE(float(inside[b]), 0.3f * area) << "box " << b << " covers " << inside[b] << " of " << area << "\n"
                                                 << output;
    }
}

TEST_F(PlayerFbxPlacementGpuTest, ScenesStandWhereTheirFilesPutThem)
{
    const std::vector<std::pair<std::string, std::string>> files = {
            {"Tessarine.script", ReadPlayerData("objects/fbx-placement.script")},
            {"scenes/placed_nodes.dae", ReadFile(TestDataDir() + "/collada/placed_nodes.dae")},
            {"scenes/box.fbx", ReadFile(kAssimpModels + "FBX/box.fbx")},
            {"scenes/test1_from_3ds.fbx", ReadFile(TestDataDir() + "/fbx/test1_from_3ds.fbx")},
            {"scenes/test1.3ds", ReadFile(kAssimpModels + "3DS/test1.3ds")},
            {"scenes/quad_long_normals.obj", ReadFile(TestDataDir() + "/obj/quad_long_normals.obj")},
            {"scenes/quad_unit_normals.obj", ReadFile(TestDataDir() + "/obj/quad_unit_normals.obj")}};
    const int frames[] = {0, 15, 45, 75, 105, 135, 165};
    std::string also;
    for (int f : frames)
        if (f != 165) also += " +automatedtestingalso " + std::to_string(f);
    const std::string last = PlayFilesToFrame(m_folder, "placement", files, 165, m_output, also);
    ASSERT_FALSE(last.empty()) << m_output;
    const auto frame = [&](int f) {
        return m_folder.Disk("out-placement/placement" + (f == 165 ? std::string() : "-" + std::to_string(f)) + ".png");
    };
    // The COLLADA hierarchy (pycollada's world boxes): "Cube" above and
    // right, "Mover" left at x = -4, and halfway home (x = -2) at half a
    // second. With its nodes at the origin, both stood in the middle.
    const Rect cube = ProjectBox({2.5f, 0.5f, -0.5f}, {3.5f, 1.5f, 0.5f});
    ExpectCoverIsTheBoxes(frame(0), {cube, ProjectBox({-5.0f, -1.0f, -1.0f}, {-3.0f, 1.0f, 1.0f})}, m_output);
    ExpectCoverIsTheBoxes(frame(15), {cube, ProjectBox({-3.0f, -1.0f, -1.0f}, {-1.0f, 1.0f, 1.0f})}, m_output);
    // box.fbx at "Scene Scale" 10: assimp's world box of the model times
    // ten. Without its geometric offset the box stood 200 units across
    // around the camera.
    ExpectCoverIsTheBoxes(frame(45), {ProjectBox({-2.26096f, -1.61864f, -0.646463f}, {2.84462f, 2.44348f, 4.6466f})},
                          m_output);
    // The long normals shade as the 3DS file's own do: grey, not black.
    const auto meanColour = [](const std::string& png) {
        long sum[3] = {0, 0, 0};
        long count = 0;
        for (const FramePixel& p : ReadFramePixels(png)) {
            if (RgbNear(p.colour, {255, 0, 255}, 0)) continue;
            sum[0] += p.colour.r;
            sum[1] += p.colour.g;
            sum[2] += p.colour.b;
            ++count;
        }
        return count ? Rgb{int(sum[0] / count), int(sum[1] / count), int(sum[2] / count)} : Rgb{0, 0, 0};
    };
    const Rgb exported = meanColour(frame(75));
    const Rgb original = meanColour(frame(105));
    EXPECT_GT(original.r, 60) << m_output;
    ExpectRgbNear(exported, original, 20, "the exported scene's mean colour against the 3DS file's");
    // The same on the "3D Object" road: an OBJ quad whose normal is stored a
    // tenth long draws as its twin with a unit normal, pixel for pixel.
    const std::vector<FramePixel> longNormals = ReadFramePixels(frame(135));
    EXPECT_EQ(DifferingPixels(longNormals, ReadFramePixels(frame(165))), 0) << m_output;
    EXPECT_GT(meanColour(frame(135)).r, 60) << m_output;
    const char* const records[] = {"Take \"Take 001\": the file gives no span; it spans its curves' keys, 0 s to 1 s"};
    for (const char* record : records) EXPECT_NE(m_output.find(record), std::string::npos) << record << "\n" << m_output;
}

// One document a fault, each shown for a tenth of a second (frames 1, 4,
// ... 22). Each cube's box is where assimp 5.2's OBJ export of the document
// puts it. Before the mends: the second libraries were not read (nothing
// drawn), a turn written before a move was played after it, two turns took
// the default Euler order, INF, NaN and a set of 100 refused the document,
// an array read by two accessors refused it, unnamed params collapsed the
// cube onto a line, <lookat> was dropped, and every matrix node logged that
// it was "not compatible with FBX".
TEST_F(PlayerFbxPlacementGpuTest, ColladaDocumentsStandWhereTheirElementsPutThem)
{
    const char* const documents[] = {"two_libraries", "transform_order", "non_finite", "input_set",
                                     "shared_array",  "unnamed_params",  "lookat",     "matrix_nodes"};
    std::vector<std::pair<std::string, std::string>> files = {
            {"Tessarine.script", ReadPlayerData("objects/fbx-collada-faults.script")}};
    for (const char* name : documents)
        files.emplace_back(std::string("scenes/") + name + ".dae",
                           ReadFile(TestDataDir() + "/collada/faults/" + name + ".dae"));
    std::string also;
    for (int k = 0; k < 7; ++k) also += " +automatedtestingalso " + std::to_string(3 * k + 1);
    const std::string last = PlayFilesToFrame(m_folder, "faults", files, 22, m_output, also);
    ASSERT_FALSE(last.empty()) << m_output;
    const auto frame = [&](int k) {
        return k == 7 ? last : m_folder.Disk("out-faults/faults-" + std::to_string(3 * k + 1) + ".png");
    };
    const auto cube = [](float x, float y, float z) {
        return ProjectBox({x - 0.5f, y - 0.5f, z - 0.5f}, {x + 0.5f, y + 0.5f, z + 0.5f});
    };
    // The red cube of the second libraries, one unit up.
    ExpectCoverIsTheBoxes(frame(0), {cube(0, 1, 0)}, m_output);
    Rgb mean{0, 0, 0};
    {
        long sum[3] = {0, 0, 0};
        long count = 0;
        for (const FramePixel& p : ReadFramePixels(frame(0))) {
            if (RgbNear(p.colour, {255, 0, 255}, 0)) continue;
            sum[0] += p.colour.r;
            sum[1] += p.colour.g;
            sum[2] += p.colour.b;
            ++count;
        }
        if (count) mean = Rgb{int(sum[0] / count), int(sum[1] / count), int(sum[2] / count)};
    }
    EXPECT_GT(mean.r, mean.g + 40) << "the second library's red material: " << mean << "\n" << m_output;
    // Turned, then moved: above the origin; turned about X, then Y, then moved: right of it.
    ExpectCoverIsTheBoxes(frame(1), {cube(0, 2, 0), cube(2, 0, 0)}, m_output);
    // The cube of every document that was refused whole.
    for (int k : {2, 3, 4, 5}) ExpectCoverIsTheBoxes(frame(k), {cube(0, 0, 0)}, m_output);
    // At the eye (2, 1, 0); looking down +Z from (-2, 0, 0), then moved along its own Z and down.
    ExpectCoverIsTheBoxes(frame(6), {cube(2, 1, 0), cube(-2, -1, -1)}, m_output);
    // A matrix node of translation, rotation and scaling stands where its matrix puts it; the sheared one is
    // drawn without its shear, around assimp's sheared box.
    ExpectCoverIsTheBoxes(frame(7), {cube(-2, 1, 0), ProjectBox({1.25f, -1.5f, -0.5f}, {2.75f, -0.5f, 0.5f})},
                          m_output);

    const auto once = [&](const std::string& record) {
        const size_t said = m_output.find(record);
        EXPECT_NE(said, std::string::npos) << record << "\n" << m_output;
        EXPECT_EQ(m_output.find(record, said + 1), std::string::npos) << "said twice: " << record << "\n" << m_output;
    };
    // The point and the normal that are no numbers: the triangle that uses them is left out, the normal named.
    once("scenes\\non_finite.dae: Mesh \"Cube\": 1 of 9 control points are not finite numbers; 1 polygons using "
         "them dropped");
    once("scenes\\non_finite.dae: COLLADA: 1 normal value of mesh \"Cube\" not read: no finite number (INF or NaN) "
         "is a direction a corner can be lit by");
    once("The transform of node \"Sheared\" is skewed (its axes up to 26.6 degrees off square): a node's "
         "translation, rotation and scaling cannot hold a skew, so the node is drawn without it");
    for (const char* fault : {"is not compatible with FBX", "unable to load", "Corrupted data structure",
                              "\"Placed\" is skewed", "no objects", "is not supported"})
        EXPECT_EQ(m_output.find(fault), std::string::npos) << fault << "\n" << m_output;
}

} // namespace
