// "Kinect Mesh Emitter" in a played document: a depth take (written here)
// played through "Kinect Source" into a hidden "Kinect Mesh", whose
// silhouette the emitter writes into a 2D field shown on a picture plane.
// The take holds depth only in one corner block of the camera's picture, so
// the silhouette covers one corner of the field; a larger emitter scale
// shrinks it towards the field's centre, and without the mesh link the
// field stays empty.
#include "PlayerTestSupport.h"

#include "fwd/video/KinectStream.h"
#include "fwd/video/KinectStreamWriter.h"
#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TessTest;
using namespace Tessarine;

namespace {

constexpr uint32_t kTakeWidth = 64, kTakeHeight = 48;

// Two frames: depth 6.5 m over the picture's upper-left block, nothing
// (0, no sample) elsewhere; a plain grey picture.
std::string CornerTake(const TempFolder& folder)
{
    std::vector<uint8_t> colour(kTakeWidth * kTakeHeight * 4, 128);
    std::vector<uint16_t> depth(kTakeWidth * kTakeHeight, 0);
    for (uint32_t y = 2; y < kTakeHeight / 2 - 2; ++y)
        for (uint32_t x = 2; x < kTakeWidth / 2 - 2; ++x) depth[y * kTakeWidth + x] = 6500;
    Fwd::KinectStreamWriter writer;
    EXPECT_TRUE(writer.Create(folder.Engine("corner.kinect"), kTakeWidth, kTakeHeight, kTakeWidth, kTakeHeight));
    for (int f = 0; f < 2; ++f) EXPECT_TRUE(writer.AppendFrame(colour.data(), depth.data()));
    EXPECT_TRUE(writer.Finish());
    return folder.Read("corner.kinect");
}

class PlayerFieldKinectMeshEmitterGpuTest : public ::testing::Test {
protected:
    CoveredArea Play(const std::string& name, const char* scale, bool linked = true)
    {
        std::string document = ReplaceAll(ReadPlayerData("fields/kinect-mesh-emitter.script"), "EMITTER_SCALE", scale);
        if (!linked) {
            const std::string link =
                    "<InputLink guid=\"7a410000-0000-4000-8000-0000000000b3\" inputName=\"Kinect Mesh\"/>";
            EXPECT_NE(document.find(link), std::string::npos);
            document = Replace(document, link, "");
        }
        const std::string png = PlayFilesToFrame(
                m_folder, name, {{"Tessarine.script", document}, {"data/plane.kinect", m_take}}, 3, m_output);
        EXPECT_FALSE(png.empty()) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << name << "\n" << m_output;
        m_lastPng = png;
        return png.empty() ? CoveredArea{} : CoveredCentre(png, Rgb{0, 0, 0});
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_take = CornerTake(m_folder);
    std::string m_output, m_lastPng;
};

TEST_F(PlayerFieldKinectMeshEmitterGpuTest, TheDepthBlockFillsOneCornerOfTheField)
{
    const CoveredArea near = Play("near", "4");
    const std::string nearPng = m_lastPng;
    ASSERT_GT(near.count, 30) << nearPng;
    // Grey: white at the emitter's amount 0.5 added over black.
    const Rgb centre = PixelRgb(nearPng, int(near.x), int(near.y));
    EXPECT_NEAR(centre.r, 128, 12) << nearPng;
    EXPECT_NEAR(centre.g, centre.r, 2);
    // The camera's optics mirror x: the picture's upper-left block shows in
    // the frame's upper right.
    EXPECT_GT(near.x, 32.0f) << nearPng;
    EXPECT_LT(near.y, 32.0f) << nearPng;

    // Twice the emitter's scale: a quarter of the area, nearer the centre.
    const CoveredArea far = Play("far", "8");
    EXPECT_LT(far.count, near.count / 2) << m_lastPng;
    EXPECT_GT(far.count, 0) << m_lastPng;
    EXPECT_LT(far.x, near.x);
    EXPECT_GT(far.y, near.y);

    EXPECT_EQ(Play("unlinked", "4", false).count, 0) << m_lastPng;
}

} // namespace
