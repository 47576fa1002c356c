// "Twirl Image Warp" against OpenCV's remap through the twirl's map: the
// radial scale, a rigid turn by the angle offset, a mask that scales the
// whole angle (a black mask sends every pixel straight below the centre),
// the blend amount, and the "Active" threshold.
#include "ImageWarpTestSupport.h"

#include "fwd/postfx/TwirlImageWarpNode.h"
#include "support/ImageWarpReference.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;
namespace WR = TessTest::WarpReference;

namespace {

constexpr int kTwirlSize = 48;

class TwirlWarpGpuPeerTest : public ImageWarpGpuFixture {
protected:
    void SetUp() override
    {
        ImageWarpGpuFixture::SetUp();
        // GoogleTest builds a new fixture for each test, so no test sees a picture changed by
        // another.
        m_source = WR::SmoothPicture(kTwirlSize, kTwirlSize);
    }

    WR::Image m_source;
    TempFolder m_folder;
};

TEST_F(TwirlWarpGpuPeerTest, MatchesRemapThroughTheTwirlMap)
{
    struct Case {
        const char* name;
        float radialScale, angleOffset, blend;
        int mask; // red of the mask texel (0-255), -1: no mask
        // Whether the output must differ visibly from the source; only the case with zero scale
        // and zero offset expects it not to.
        bool moves;
    } cases[] = {
            {"nothing turned", 0.0f, 0.0f, 1.0f, -1, false},
            {"twirl", 2.0f, 0.0f, 1.0f, -1, true},
            {"rigid turn", 0.0f, 0.7f, 1.0f, -1, true},
            {"half blended", 1.5f, 0.3f, 0.5f, -1, true},
            {"half mask", 1.5f, 0.3f, 1.0f, 128, true},
            {"black mask", 1.5f, 0.3f, 1.0f, 0, true},
    };
    for (const Case& c : cases) {
        // Declared before the node that links to it, so it is destroyed after the node.
        WarpImageSource mask;
        Fwd::TwirlImageWarpNode node;
        WarpEnvelopeDefaults(node);
        node.m_radialScale.SetValue(c.radialScale);
        node.m_angleOffset.SetValue(c.angleOffset);
        node.m_blendAmount.SetValue(c.blend);
        // Without a mask the whole angle counts. A mask red of 128 gives 128 / 255, about 0.502,
        // and 0 gives no angle at all.
        float m = 1.0f;
        if (c.mask >= 0) {
            ASSERT_TRUE(mask.Fill(1, 1, std::vector<uint8_t>{uint8_t(c.mask), 0, 0, 255}));
            node.m_maskImage.AddLink(&mask);
            m = float(c.mask) / 255.0f;
        }
        // For an output position, returns the source position to sample. The angle is measured
        // from +v, since atan2 takes px first: with m = 1 and no scale or offset, (1, 0.5) gives
        // rho 1 and phi pi/2, and so maps to itself. With m = 0, phi is 0 and the result is (0.5,
        // 0.5 + rho / 2).
        auto map = [&](float u, float v) {
            const float px = 2 * u - 1, py = 2 * v - 1, rho = std::sqrt(px * px + py * py);
            const float phi = m * (std::atan2(px, py) + c.angleOffset + rho * c.radialScale);
            return std::array<float, 2>{rho * std::sin(phi) * 0.5f + 0.5f, rho * std::cos(phi) * 0.5f + 0.5f};
        };
        bool replaced = false;
        const std::vector<PostTexel> ours = RunFloat(node, m_source.texels, kTwirlSize, kTwirlSize, &replaced);
        // Holds for the unturned case too: an identity warp still replaces the buffer.
        EXPECT_TRUE(replaced) << c.name;
        std::string message;
        const WR::Image theirs = WR::RemapByPeer(m_source, map, WR::Address::Clamp, m_folder.Disk(), &message);
        ASSERT_FALSE(theirs.texels.empty()) << message;
        std::vector<WR::Texel> expected;
        // The map knows nothing of the blend amount, so it is applied here, between the source and
        // the remapped texel.
        for (size_t i = 0; i < theirs.texels.size(); ++i) expected.push_back(WR::Blend(m_source.texels[i], theirs.texels[i], c.blend));
        EXPECT_LE(WR::MaxDifference(ours, expected), 2.0f / 255.0f) << c.name;
        // Agreement with the reference alone would not show that a case turns anything, so the
        // change from the source is bounded as well.
        const float moved = WR::MaxDifference(ours, m_source.texels);
        if (c.moves) EXPECT_GT(moved, 0.02f) << c.name;
        else EXPECT_LE(moved, 1.0f / 255.0f) << c.name;
    }
}

TEST_F(TwirlWarpGpuPeerTest, ActiveBelowATenthLeavesTheBufferAlone)
{
    // The two values pin the threshold as inclusive: exactly 0.1 already runs.
    const struct {
        float active;
        bool runs;
    } cases[] = {{0.05f, false}, {0.1f, true}};
    for (const auto& c : cases) {
        Fwd::TwirlImageWarpNode node;
        WarpEnvelopeDefaults(node);
        node.m_active.SetValue(c.active);
        bool replaced = false;
        RunFloat(node, m_source.texels, kTwirlSize, kTwirlSize, &replaced);
        EXPECT_EQ(replaced, c.runs) << c.active;
    }
}

} // namespace
