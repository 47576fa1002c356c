// A depth recording meshed in a played project: a ".kinect" take of a
// plane (written here), played through "Kinect Source" into an unlit
// "Kinect Mesh", shows its two colour halves where the camera's optics put
// the plane; a sine deformer below the mesh bends it; without an edge
// limit nothing is drawn, and bad values load and play without an error.
#include "PlayerTestSupport.h"

#include "fwd/input/KinectStream.h"
#include "fwd/input/KinectStreamWriter.h"
#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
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
            const uint8_t left[4] = {0, 0, 255, 255}, right[4] = {0, 255, 0, 255};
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

// The recording's left half is written blue-green-red as a first-generation
// camera sends it, so it shows red; its right half shows green.
struct MeshCoverage {
    int left = 0, right = 0, other = 0;
    int leftMinX = 1 << 20, rightMaxX = -1;
    int minY = 1 << 20, maxY = -1;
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
        for (const FramePixel& p : ReadFramePixels(png)) {
            if (RgbNear(p.colour, m_background, 2)) continue;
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

TEST_F(PlayerKinectMeshPeerGpuTest, ARecordedPlaneIsMeshedInItsColours)
{
    const MeshCoverage plane = Play("plane", MeshDocument(""));
    EXPECT_GT(plane.left, 20) << m_lastPng;
    EXPECT_GT(plane.right, 20) << m_lastPng;
    EXPECT_EQ(plane.other, 0) << "an unlit mesh shows its vertex colours only";
    // The camera's optics mirror x: the picture's left half lies on the
    // right of the frame.
    EXPECT_GT(plane.leftMinX, plane.rightMaxX - 1);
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

TEST_F(PlayerKinectMeshPeerGpuTest, NoEdgeLimitDrawsNothingAndBadValuesPlayOn)
{
    const MeshCoverage none = Play("no-edges", MeshDocument(MeshSetting("Max Edge Length", "0")));
    EXPECT_EQ(none.left + none.right + none.other, 0);
    const MeshCoverage bad = Play(
        "bad", MeshDocument(MeshSetting("Mesh Resolution Scale", "-1") + MeshSetting("Smoothing Iterations", "1e9") +
                            MeshSetting("Max Cameras Active", "1e9") + MeshSetting("Vertex Randomisation", "1e30")));
    (void)bad;
}

} // namespace
