// Every image warp whose displacement comes to nothing returns its input
// unchanged: the 2D pass bit for bit (each pixel reads its own texel
// centre), the volume pass slice for slice (each slice reads its own
// centre, not a blend with the slice before).
#include "ImageWarpTestSupport.h"

#include "fwd/postfx/BumpMapWarpNode.h"
#include "fwd/postfx/CurlNoiseImageWarpNode.h"
#include "fwd/postfx/SineRippleImageWarpNodes.h"
#include "fwd/postfx/StretchPostProcessNode.h"
#include "fwd/postfx/TurbulenceImageWarpNode.h"
#include "fwd/postfx/TwirlImageWarpNode.h"
#include "fwd/postfx/WaterRippleImageWarpNode.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace TessTest;
namespace WR = TessTest::WarpReference;

namespace {

// Texel values of no visible order, each exact in every float format
// (multiples of 1/64), so that any blend with a neighbour shows.
float WarpIdentityValue(int x, int y, int z, int channel)
{
    // Unsigned arithmetic wraps, so the products may overflow without harm. Each input has its own
    // large odd multiplier, so that swapping x and y, or reading another slice or channel,
    // generally gives another value.
    uint32_t h = (uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u) ^ (uint32_t(z) * 83492791u)
                 ^ (uint32_t(channel) * 2654435761u);
    // The shifts fold the high bits into the low ones, so that neighbouring coordinates do not
    // leave a visible pattern in the remainder taken below.
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // The remainder runs from 0 to 64, so the value covers 0 to 1 with both ends included: a
    // remainder of 48 gives 0.75.
    return float(h % 65u) / 64.0f;
}

// One way of reaching zero displacement. The factory builds a new node at each call, so the 2D and
// the volume test share no node state; cases without a volume form are left out of the volume
// test.
struct WarpIdentityCase {
    const char* name;
    std::function<std::unique_ptr<Fwd::BasePostProcessNode>(WarpImageSource* normals)> make;
    bool hasVolumeForm;
};

// Node has to be named by the caller, since it cannot be deduced from a lambda passed as a
// std::function.
template <class Node>
std::unique_ptr<Fwd::BasePostProcessNode> WarpIdentityNode(const std::function<void(Node&)>& set)
{
    auto node = std::make_unique<Node>();
    // The defaults go in before the case's own settings; the other way round they could overwrite
    // the zero that the case is about.
    WarpEnvelopeDefaults(*node);
    set(*node);
    return node;
}

// The table is built once, at the first call, and outlives the single tests. It therefore holds no
// pointer to a fixture's normals: gtest makes a new fixture for each test, and the source is
// handed to the factory instead.
const std::vector<WarpIdentityCase>& WarpIdentityCases()
{
    using BumpNode = Fwd::BumpMapWarpNode;
    using SineNode = Fwd::SineImageWarpNode;
    using RippleNode = Fwd::RippleImageWarpNode;
    using TurbulenceNode = Fwd::TurbulenceImageWarpNode;
    static const std::vector<WarpIdentityCase> cases = {
            {"sine, no amount",
             [](WarpImageSource*) {
                 // Only the amount is zero. Falloff, scale and time are not, so a part of the
                 // shift that escaped the amount would move pixels and fail the test.
                 return WarpIdentityNode<SineNode>([](SineNode& n) {
                     n.m_displacementAmount.SetValue(0.0f);
                     n.m_falloffRange.SetValue(1.5f);
                     n.m_sineScaleMajor.SetValue(3.0f);
                     n.SetAnimationTime(0.4f);
                 });
             },
             true},
            {"sine, max displacement 0",
             [](WarpImageSource*) {
                 // Here the amount is 0.2 and the limit alone has to cancel the shift, so a
                 // maximum of 0 must mean no movement and not "no limit".
                 return WarpIdentityNode<SineNode>([](SineNode& n) {
                     n.m_displacementAmount.SetValue(0.2f);
                     n.m_falloffRange.SetValue(1.5f);
                     n.m_maxDisplacement.SetValue(0.0f);
                     n.SetAnimationTime(0.4f);
                 });
             },
             true},
            {"ripple, max displacement 0",
             [](WarpImageSource*) {
                 return WarpIdentityNode<RippleNode>([](RippleNode& n) {
                     n.m_displacementAmount.SetValue(0.1f);
                     n.m_falloffRange.SetValue(1.5f);
                     n.m_maxDisplacement.SetValue(0.0f);
                     n.SetAnimationTime(0.8f);
                 });
             },
             true},
            {"bump map, no amount",
             [](WarpImageSource* normals) {
                 // The pointer is captured by value and used before the factory returns. The
                 // linked normals vary over the image, so an amount that was not applied would
                 // show.
                 return WarpIdentityNode<BumpNode>([normals](BumpNode& n) {
                     n.m_displacementAmount.SetValue(0.0f);
                     n.m_falloffRange.SetValue(1.5f);
                     n.m_imageNode.AddLink(normals);
                 });
             },
             true},
            {"stretch, no amount",
             [](WarpImageSource*) {
                 return WarpIdentityNode<Fwd::StretchPostProcessNode>([](Fwd::StretchPostProcessNode& n) {
                     n.m_amount.SetValue(0.0f);
                     n.m_position.SetValue(0.3f);
                     n.m_rotation.SetValue(0.4f);
                 });
             },
             true},
            {"turbulence, no amount",
             [](WarpImageSource*) {
                 return WarpIdentityNode<TurbulenceNode>([](TurbulenceNode& n) {
                     n.m_displacementAmount.SetValue(0.0f);
                     n.m_noiseScale.SetValue(1.5f);
                     n.m_falloffRange.SetValue(1.2f);
                     n.SetAnimationTime(0.7f);
                 });
             },
             true},
            {"curl noise, no amount",
             [](WarpImageSource*) {
                 return WarpIdentityNode<Fwd::CurlNoiseImageWarpNode>(
                         [](Fwd::CurlNoiseImageWarpNode& n) {
                             n.m_displacementAmount.SetValue(0.0f);
                             n.m_noiseScale.SetValue(0.6f);
                         });
             },
             false},
            {"twirl, no turn",
             [](WarpImageSource*) {
                 return WarpIdentityNode<Fwd::TwirlImageWarpNode>(
                         [](Fwd::TwirlImageWarpNode& n) { n.m_radialScale.SetValue(0.0f); });
             },
             false},
            {"water ripples, no displacement scale",
             [](WarpImageSource*) {
                 // No displacement scale is set here: the case rests on the value that the
                 // constructor and WarpEnvelopeDefaults leave, and a change to that default could
                 // make it move pixels.
                 return WarpIdentityNode<Fwd::WaterRippleImageWarpNode>([](Fwd::WaterRippleImageWarpNode& n) {
                     n.m_speed.SetValue(1.0f);
                     n.m_length.SetValue(1.0f);
                 });
             },
             false},
    };
    return cases;
}

class ImageWarpIdentityGpuTest : public ImageWarpGpuFixture {
protected:
    void SetUp() override
    {
        ImageWarpGpuFixture::SetUp();
        // Red climbs from 40 to 180 along x and green falls from 200 to 95 along y, so no value
        // leaves the byte range.
        std::vector<uint8_t> rgba;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                rgba.insert(rgba.end(), {uint8_t(40 + 20 * x), uint8_t(200 - 15 * y), 230, 255});
        // A fatal failure in SetUp keeps gtest from running the test body, so no case runs with
        // unfilled normals.
        ASSERT_TRUE(m_normals.Fill(8, 8, rgba));
    }

    // Being a fixture member, it outlives the nodes linked to it, which die at the end of each
    // loop pass.
    WarpImageSource m_normals;
};

TEST_F(ImageWarpIdentityGpuTest, TwoDimensionalPassWithoutDisplacementReturnsTheImageBitForBit)
{
    // Not square, so that a coordinate taken from the wrong axis shows.
    constexpr int kWidth = 40, kHeight = 24;
    std::vector<PostTexel> picture;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            picture.push_back({WarpIdentityValue(x, y, 0, 0), WarpIdentityValue(x, y, 0, 1),
                               WarpIdentityValue(x, y, 0, 2), 1.0f});
    for (const WarpIdentityCase& c : WarpIdentityCases()) {
        const std::unique_ptr<Fwd::BasePostProcessNode> node = c.make(&m_normals);
        // Starts false because an effect that never ran would also leave the picture unchanged;
        // the flag tells a true identity pass from a skipped one.
        bool replaced = false;
        const std::vector<PostTexel> out = RunFloat(*node, picture, kWidth, kHeight, &replaced);
        EXPECT_TRUE(replaced) << c.name;
        // Sizes come first, as the comparison pairs texels by index. A mismatch ends the whole
        // test, while a wrong value only marks its case and lets the next one run.
        ASSERT_EQ(out.size(), picture.size()) << c.name;
        EXPECT_EQ(WR::MaxDifference(out, picture), 0.0f) << c.name;
    }
}

TEST_F(ImageWarpIdentityGpuTest, VolumePassWithoutDisplacementReturnsEverySliceAsItWas)
{
    constexpr int kSide = 16;
    WR::Volume volume{kSide, kSide, kSide, {}};
    for (int z = 0; z < kSide; ++z)
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                volume.texels.push_back({WarpIdentityValue(x, y, z, 0), WarpIdentityValue(x, y, z, 1),
                                         WarpIdentityValue(x, y, z, 2), 1.0f});
    for (const WarpIdentityCase& c : WarpIdentityCases()) {
        if (!c.hasVolumeForm) continue;
        const std::unique_ptr<Fwd::BasePostProcessNode> node = c.make(&m_normals);
        const std::vector<WR::Texel> out = RunVolume(*node, volume);
        // The tolerance used below is still far under 1/64, the smallest step between two
        // different texel values, so a blend with a neighbouring slice of a tenth or more shows.
        ASSERT_EQ(out.size(), volume.texels.size()) << c.name;
        // Half-float precision: the volume passes may run at that.
        EXPECT_LE(WR::MaxDifference(out, volume.texels), 1e-3f) << c.name;
    }
}

} // namespace
