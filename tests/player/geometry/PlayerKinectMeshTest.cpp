// A depth recording meshed in a played project: a ".kinect" take of a
// plane (written here), played through "Kinect Source" into an unlit
// "Kinect Mesh" and seen through the document's camera (a child of the
// root node, 4 units behind the depth camera), shows its two colour halves
// at the pixels where the CPU puts the plane through the depth camera's
// optics and the viewing camera's projection; a sine deformer below the
// mesh bends it; a "Multi Material" on its "Material" selects its second
// material; without an edge limit nothing is drawn, and bad values (with a
// collapse modifier below) load and play without an error. The mesh's
// passes run on the GPU layer's worker context or, with it turned off, on
// the main thread: the frames are the same pixel for pixel.
#include "PlayerTestSupport.h"

#include "fwd/video/KinectStream.h"
#include "fwd/video/KinectStreamWriter.h"
#include "support/NoDisplay.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace TessTest;

namespace {

constexpr uint32_t kPlaneWidth = 64, kPlaneHeight = 48;
// Depth samples of the plane: nearer on the left than on the right.
constexpr uint16_t kPlaneLeftSample = 6000, kPlaneRightSample = 7000;

// Two frames of a first-generation camera: a plane tilted across x, the
// left half in one colour, the right half in another.
std::string PlaneTake(const TempFolder& folder)
{
    std::vector<uint8_t> colour(kPlaneWidth * kPlaneHeight * 4);
    std::vector<uint16_t> depth(kPlaneWidth * kPlaneHeight);
    for (uint32_t y = 0; y < kPlaneHeight; ++y)
        for (uint32_t x = 0; x < kPlaneWidth; ++x) {
            const uint32_t i = y * kPlaneWidth + x;
            const uint8_t left[4] = {255, 0, 0, 255}, right[4] = {0, 255, 0, 255};
            std::memcpy(&colour[i * 4], x < kPlaneWidth / 2 ? left : right, 4);
            depth[i] = uint16_t(kPlaneLeftSample + (kPlaneRightSample - kPlaneLeftSample) * x / (kPlaneWidth - 1));
        }
    Fwd::KinectStreamWriter writer;
    EXPECT_TRUE(writer.Create(folder.Engine("plane.kinect"), kPlaneWidth, kPlaneHeight, kPlaneWidth, kPlaneHeight));
    for (int f = 0; f < 2; ++f) EXPECT_TRUE(writer.AppendFrame(colour.data(), depth.data()));
    EXPECT_TRUE(writer.Finish());
    return folder.Read("plane.kinect");
}

std::string MeshDocument(const std::string& settings, const std::string& children = "",
                         const std::string& modifiers = "")
{
    std::string document = ReadPlayerData("geometry/kinect-mesh.script");
    document = Replace(document, "MESH_SETTINGS", settings);
    document = Replace(document, "MESH_CHILDREN", children);
    return Replace(document, "MODIFIERS", modifiers);
}

std::string MeshSetting(const char* name, const std::string& value)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>\n";
}

// The depth camera's optics over the recorded grid: cell (x, y) at the
// recorded depth of its column (1.0 standing for 20.479376 units), the
// picture mirrored in x.
constexpr float kSampleToDepth = 1.0f / 32767.0f;
void PlanePoint(float x, float y, float& wx, float& wy, float& wz)
{
    const int column = std::clamp(int(x), 0, int(kPlaneWidth) - 1);
    const float depth = float(kPlaneLeftSample + (kPlaneRightSample - kPlaneLeftSample) * column /
                                                     (kPlaneWidth - 1)) * kSampleToDepth;
    const float u = x / float(kPlaneWidth), v = y / float(kPlaneHeight);
    wx = -(2.0f * u - 1.0f) * depth * 9.256215f;
    wy = (1.0f - 2.0f * v) * depth * 6.942161f;
    wz = depth * 20.479376f;
}

// Where the document's camera (at z = -4 looking along +Z, zoom 3.2) puts
// a grid cell in a frame of the given size, in continuous pixel
// coordinates. The player keeps the project's 16:9 frame: 64 x 36.
constexpr float kCameraZ = -4.0f, kCameraZoom = 3.2f;
void ProjectCell(float x, float y, int width, int height, float& px, float& py)
{
    float wx, wy, wz;
    PlanePoint(x, y, wx, wy, wz);
    const float distance = wz - kCameraZ, aspect = float(width) / float(height);
    px = (kCameraZoom * wx / (distance * aspect) + 1.0f) * 0.5f * float(width);
    py = (1.0f - kCameraZoom * wy / distance) * 0.5f * float(height);
}

// The recording's left half shows red, its right half green, as stored.
struct MeshCoverage {
    int left = 0, right = 0, other = 0;
    int leftMinX = 1 << 20, rightMaxX = -1;
    int minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1;
    int width = 0, height = 0;
    std::vector<FramePixel> pixels;
    Rgb At(int x, int y) const
    {
        for (const FramePixel& p : pixels)
            if (p.x == x && p.y == y) return p.colour;
        return Rgb{};
    }
};

class PlayerKinectMeshPeerGpuTest : public ::testing::Test {
protected:
    MeshCoverage Play(const std::string& name, const std::string& document)
    {
        const std::string png =
            PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}, {"data/plane.kinect", m_take}}, 3, m_output);
        MeshCoverage c;
        EXPECT_FALSE(png.empty()) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << name << "\n" << m_output;
        if (png.empty()) return c;
        m_lastPng = png;
        c.pixels = ReadFramePixels(png);
        for (const FramePixel& p : c.pixels) {
            c.width = std::max(c.width, p.x + 1);
            c.height = std::max(c.height, p.y + 1);
            if (RgbNear(p.colour, m_background, 2)) continue;
            c.minX = std::min(c.minX, p.x);
            c.maxX = std::max(c.maxX, p.x);
            c.minY = std::min(c.minY, p.y);
            c.maxY = std::max(c.maxY, p.y);
            if (RgbNear(p.colour, {255, 0, 0}, 2)) {
                ++c.left;
                c.leftMinX = std::min(c.leftMinX, p.x);
            } else if (RgbNear(p.colour, {0, 255, 0}, 2)) {
                ++c.right;
                c.rightMaxX = std::max(c.rightMaxX, p.x);
            } else {
                ++c.other;
            }
        }
        return c;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_take = PlaneTake(m_folder);
    std::string m_output, m_lastPng;
    Rgb m_background{51, 102, 204};
};

TEST_F(PlayerKinectMeshPeerGpuTest, ARecordedPlaneIsMeshedWhereTheCameraProjectsIt)
{
    const MeshCoverage plane = Play("plane", MeshDocument(""));
    EXPECT_GT(plane.left, 200) << m_lastPng;
    EXPECT_GT(plane.right, 200) << m_lastPng;
    // The mesh spans the grid's cells 0 to 63 and 0 to 47: its outline is
    // the projection of those (half a pixel of rasterisation either way).
    const int w = plane.width, h = plane.height;
    ASSERT_GT(w * h, 0);
    float left, right, top, bottom, unused;
    ProjectCell(63.0f, 24.0f, w, h, left, unused);
    ProjectCell(0.0f, 24.0f, w, h, right, unused);
    ProjectCell(63.0f, 0.0f, w, h, unused, top);
    ProjectCell(63.0f, 47.0f, w, h, unused, bottom);
    EXPECT_NEAR(float(plane.minX), left, 1.0f) << m_lastPng;
    EXPECT_NEAR(float(plane.maxX) + 1.0f, right, 1.0f) << m_lastPng;
    EXPECT_NEAR(float(plane.minY), top, 1.0f) << m_lastPng;
    EXPECT_NEAR(float(plane.maxY) + 1.0f, bottom, 1.0f) << m_lastPng;
    // Cells well inside each half show its colour at their projected
    // pixel (the picture's left half, mirrored, on the right of the frame);
    // cells beyond the grid show the background.
    struct Cell {
        float x, y;
        Rgb colour;
    } cells[] = {{6, 6, {255, 0, 0}},      {24, 40, {255, 0, 0}}, {16, 24, {255, 0, 0}},
                 {40, 6, {0, 255, 0}},     {58, 40, {0, 255, 0}}, {48, 24, {0, 255, 0}},
                 {-3, 24, m_background},   {66, 24, m_background}, {32, -3, m_background},
                 {32, 50, m_background}};
    for (const Cell& c : cells) {
        float px, py;
        ProjectCell(c.x, c.y, w, h, px, py);
        const int ix = int(std::floor(px)), iy = int(std::floor(py));
        ASSERT_TRUE(ix >= 0 && ix < w && iy >= 0 && iy < h) << c.x << "," << c.y;
        const Rgb got = plane.At(ix, iy);
        EXPECT_TRUE(RgbNear(got, c.colour, 2)) << "cell " << c.x << "," << c.y << " at pixel " << ix << "," << iy
                                               << ": " << got.r << "," << got.g << "," << got.b << "\n"
                                               << m_lastPng;
    }
    // The seam between the halves lies where cell 31.5 projects.
    float seam;
    ProjectCell(31.5f, 24.0f, w, h, seam, unused);
    EXPECT_NEAR(float(plane.rightMaxX) + 1.0f, seam, 1.0f);
    EXPECT_NEAR(float(plane.leftMinX), seam, 1.0f);
}

// A "Sine Deformer" child of the mesh: y += amount x sin(minor x x) along
// its Y axis, so the plane waves up and down across the picture.
std::string SineDeformerChild()
{
    const std::string guid = "7a400000-0000-4000-8000-0000000000b1";
    return "<Effect classId=\"33EC9267-E2E2-4B21-9CB5-E7E7BABD2003\" name=\"Sine Deformer\" guid=\"" + guid +
           "\" rect=\"160 80 290 102\">\n<Time><Segment start=\"0\" end=\"1000\"/></Time>\n<PropertyManager><GRP name=\"Attributes\">" +
           MeshSetting("Displacement Amount", "0.6") + MeshSetting("Sine Scale Major Axis", "0") +
           MeshSetting("Sine Scale Minor Axis", "2") + MeshSetting("Falloff Range", "1000") +
           "</GRP></PropertyManager>\n</Effect>\n";
}

TEST_F(PlayerKinectMeshPeerGpuTest, ASineDeformerChildBendsThePlane)
{
    const std::string child = "<CLS><ChildLink guid=\"7a400000-0000-4000-8000-0000000000b1\" subNodeId=\"\"/></CLS>\n";
    const MeshCoverage plane = Play("plane", MeshDocument(""));
    const std::string plainPng = m_lastPng;
    const MeshCoverage bent = Play("bent", MeshDocument("", child, SineDeformerChild()));
    EXPECT_GT(bent.left + bent.right, 20) << m_lastPng;
    // The waves reach above or below the flat plane's rows.
    EXPECT_GE((plane.minY - bent.minY) + (bent.maxY - plane.maxY), 3)
        << "flat " << plane.minY << ".." << plane.maxY << ", bent " << bent.minY << ".." << bent.maxY << "\n"
        << plainPng << "\n" << m_lastPng;
}

// A "Multi Material" on the mesh's "Material": an unlit white first
// material and an unlit blue second one, chosen by a select picture over
// the mesh's texture coordinates with "Blend Sharpness" 10 (at the
// document's default of 0.5 a white texel still gives the second material
// three quarters: 1 - (1 - 0.5) x 0.5).
std::string MultiMaterialDocument()
{
    auto material = [](const char* name, const char* guid, const char* colour) {
        return std::string("<Effect classId=\"D0A86B47-E2F1-4714-B740-C088DCFE1AAE\" name=\"") + name +
               "\" guid=\"" + guid + "\" rect=\"320 40 450 62\">\n<Time><Segment start=\"0\" end=\"1000\"/></Time>\n"
               "<PropertyManager><GRP name=\"Material\">" + MeshSetting("Lit", "0") +
               "<PRP name=\"Colour\" propertyType=\"1\" numChannels=\"4\" value=\"" + colour +
               "\"/></GRP></PropertyManager>\n</Effect>\n";
    };
    const std::string select =
        "<Effect classId=\"B0C27082-241A-43D3-BED1-56CA9077F3AB\" name=\"Multi Material\" "
        "guid=\"7a400000-0000-4000-8000-0000000000c0\" rect=\"160 80 290 102\">\n<Time><Segment start=\"0\" "
        "end=\"1000\"/></Time>\n<InputLinks>\n"
        "<InputLink guid=\"7a400000-0000-4000-8000-0000000000c1\" nodeInputName=\"Out\" inputName=\"Materials\"/>\n"
        "<InputLink guid=\"7a400000-0000-4000-8000-0000000000c2\" nodeInputName=\"Out\" inputName=\"Materials\"/>\n"
        "</InputLinks>\n<PropertyManager><GRP name=\"Attributes\">"
        "<PRP name=\"Select Image\" propertyType=\"2\" numChannels=\"1\" value=\"2\"/>" +
        MeshSetting("Select Threshold", "0.5") + MeshSetting("Blend Sharpness", "10") +
        "</GRP></PropertyManager>\n</Effect>\n";
    std::string document =
        MeshDocument("", "", select + material("First", "7a400000-0000-4000-8000-0000000000c1", "1,1,1,1") +
                                 material("Second", "7a400000-0000-4000-8000-0000000000c2", "0,0,1,1"));
    document = Replace(document, "<ResourceManager numResources=\"1\">",
                       "<ResourceManager numResources=\"2\">\n<Resource id=\"2\" "
                       "classId=\"8EF34C74-3114-42db-B535-9D071B2EC65E\"><PropertyManager><GRP name=\"\" "
                       "expand=\"0\"><PRP name=\"Filename\" propertyType=\"0\" numChannels=\"1\" "
                       "value=\"data\\select.png\"/></GRP></PropertyManager></Resource>");
    return Replace(document, "inputName=\"Colour Image Node\"/>",
                   "inputName=\"Colour Image Node\"/>\n<InputLink guid=\"7a400000-0000-4000-8000-0000000000c0\" "
                   "nodeInputName=\"Out\" inputName=\"Material\"/>");
}

TEST_F(PlayerKinectMeshPeerGpuTest, AMultiMaterialOnTheMeshSelectsItsSecondMaterial)
{
    // A select picture black on the left, white on the right of the mesh's
    // texture: the black half chooses the blue second material, which
    // takes the red and green vertex colours to black; the white half
    // keeps the white first one, the vertex colour at full strength.
    // The picture's left lies on the frame's right (the optics mirror x):
    // the recording's left (red) half shows black, its right (green) half
    // full green.
    const std::string select = MagickPicture(m_folder, "select", "-size 4x4 xc:black -size 4x4 xc:white +append");
    ASSERT_FALSE(select.empty());
    const std::string png = PlayFilesToFrame(
        m_folder, "multi",
        {{"Tessarine.script", MultiMaterialDocument()}, {"data/plane.kinect", m_take}, {"data/select.png", select}}, 3,
        m_output);
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    int black = 0, red = 0, green = 0, other = 0;
    for (const FramePixel& p : ReadFramePixels(png)) {
        if (RgbNear(p.colour, m_background, 2)) continue;
        if (RgbNear(p.colour, {0, 0, 0}, 2))
            ++black;
        else if (RgbNear(p.colour, {255, 0, 0}, 2))
            ++red;
        else if (RgbNear(p.colour, {0, 255, 0}, 2))
            ++green;
        else if (++other <= 5)
            ADD_FAILURE() << "pixel " << p.x << "," << p.y << ": " << int(p.colour.r) << " " << int(p.colour.g) << " "
                          << int(p.colour.b);
    }
    EXPECT_GT(black, 200) << png;
    EXPECT_GT(green, 200) << png;
    EXPECT_LT(red, 20) << png;
    EXPECT_EQ(other, 0) << png;
}

TEST_F(PlayerKinectMeshPeerGpuTest, TheFramesAreTheSameWithTheWorkerContextOnAndOff)
{
    // Smoothing and the sine deformer: the generator's passes, the edge
    // table's and a deformer node's own. (A collapse modifier is left out:
    // the faces it lays over each other are drawn in the order the appends
    // of the faces left them, which follows the threads' order, so a few
    // pixels where such faces meet at one depth vary from run to run.)
    const std::string child = "<CLS><ChildLink guid=\"7a400000-0000-4000-8000-0000000000b1\" subNodeId=\"\"/></CLS>\n";
    const std::string document = MeshDocument(MeshSetting("Smoothing Iterations", "3"), child, SineDeformerChild());
    struct Mode {
        const char* setting;
        const char* line;
    } modes[] = {
            {nullptr, "worker context: compute passes handed over run on a second OpenGL context"},
            {"0", "worker context: off (TESSARINE_WORKER_CONTEXT=0); compute passes run on the main thread"},
    };
    std::vector<std::vector<FramePixel>> frames;
    for (const Mode& mode : modes) {
        ScopedEnv env("TESSARINE_WORKER_CONTEXT", mode.setting);
        const MeshCoverage mesh = Play(mode.setting ? "main-thread" : "worker", document);
        EXPECT_GT(mesh.left + mesh.right, 200) << m_lastPng;
        const size_t at = m_output.find(mode.line);
        EXPECT_NE(at, std::string::npos) << m_output;
        EXPECT_EQ(m_output.find("worker context:", at + 1), std::string::npos) << "said once\n" << m_output;
        frames.push_back(mesh.pixels);
    }
    ASSERT_EQ(frames[0].size(), frames[1].size());
    ASSERT_FALSE(frames[0].empty());
    size_t differing = 0;
    for (size_t i = 0; i < frames[0].size(); ++i) {
        const FramePixel &a = frames[0][i], &b = frames[1][i];
        differing += a.x != b.x || a.y != b.y || a.colour.r != b.colour.r || a.colour.g != b.colour.g ||
                     a.colour.b != b.colour.b;
    }
    EXPECT_EQ(differing, 0u) << "pixels that differ between the worker context and the main thread";
}

TEST_F(PlayerKinectMeshPeerGpuTest, NoEdgeLimitDrawsNothingAndBadValuesPlayOn)
{
    const MeshCoverage none = Play("no-edges", MeshDocument(MeshSetting("Max Edge Length", "0")));
    EXPECT_EQ(none.left + none.right + none.other, 0);
    // Bad values, with a collapse modifier below the mesh.
    const std::string collapse =
        "<Effect classId=\"4A4FD1EA-164E-43C2-99C5-93D632B08D2C\" name=\"Kinect Mesh Collapse Modifier\" "
        "guid=\"7a400000-0000-4000-8000-0000000000b2\" rect=\"160 80 290 102\">\n<Time><Segment start=\"0\" "
        "end=\"1000\"/></Time>\n<PropertyManager><GRP name=\"Attributes\">" +
        MeshSetting("Iterations", "2") + "</GRP></PropertyManager>\n</Effect>\n";
    const std::string child = "<CLS><ChildLink guid=\"7a400000-0000-4000-8000-0000000000b2\" subNodeId=\"\"/></CLS>\n";
    const MeshCoverage bad = Play(
        "bad", MeshDocument(MeshSetting("Mesh Resolution Scale", "-1") + MeshSetting("Smoothing Iterations", "1e9") +
                                MeshSetting("Max Cameras Active", "1e9") + MeshSetting("Vertex Randomisation", "1e30"),
                            child, collapse));
    (void)bad;
}

} // namespace
