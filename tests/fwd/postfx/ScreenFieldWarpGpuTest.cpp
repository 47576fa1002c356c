// "Screen Warp" and "Field Warp" against OpenCV's remap through the
// displacement map worked out here, times the border fade both apply: the
// screen warp's lens over its radii (no warp, bulge, pinch, a collapsed
// fade band, everything pulled to the centre), the field warp's radial and
// velocity forms, which link it reads, and its still centre.
#include "ImageWarpTestSupport.h"

#include "fwd/fields/FieldNode.h"
#include "fwd/fields/FlowFieldNode.h"
#include "fwd/postfx/FieldWarpPostProcess.h"
#include "fwd/postfx/ScreenWarpPostProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;
namespace WR = TessTest::WarpReference;

namespace {

// The fade both warps give content read near or beyond the border.
float ScreenFieldFade(float u, float v)
{
    // Positive inside the frame inset by 0.02 and negative outside it, with the nearest of the
    // four sides deciding. At u = 0.02 the edge is 0 and the factor 1; at u = 0.01 it is -0.01,
    // which gives 0.5; at u = 0 and beyond the factor is 0.
    const float edge = std::min(std::min(u - 0.02f, v - 0.02f), std::min(0.98f - u, 0.98f - v));
    return 1.0f - std::clamp(-50.0f * edge, 0.0f, 1.0f);
}

// Builds the expected image on the CPU in two stages, the remap and then the fade, so one map
// function per test describes the whole warp.
class ScreenFieldWarpGpuPeerTest : public ImageWarpGpuFixture {
protected:
    // OpenCV's remap (replicated border) through map, the colour faded by
    // the fade at the source coordinate.
    std::vector<PostTexel> Expected(const WR::Image& source, const WR::UvMap& map)
    {
        std::string message;
        // A failed remap is reported through an empty image with the reason in message. The loops
        // below then depend on the size of what came back.
        WR::Image remapped = WR::RemapByPeer(source, map, WR::Address::Clamp, m_folder.Disk(), &message);
        EXPECT_FALSE(remapped.texels.empty()) << message;
        for (int y = 0; y < remapped.height; ++y)
            for (int x = 0; x < remapped.width; ++x) {
                // The map is evaluated again here, at the same pixel centres, because the fade
                // depends on where the colour was read and not on where it lands. The map must
                // therefore give the same answer each time it is called.
                const std::array<float, 2> s = map((x + 0.5f) / float(source.width), (y + 0.5f) / float(source.height));
                WR::Texel& t = remapped.texels[size_t(y * source.width + x)];
                // The first three channels fade; alpha keeps its remapped value.
                for (size_t c = 0; c < 3; ++c) t[c] *= ScreenFieldFade(s[0], s[1]);
            }
        return remapped.texels;
    }

    TempFolder m_folder;
};

TEST_F(ScreenFieldWarpGpuPeerTest, ScreenWarpMatchesRemapThroughItsLens)
{
    // An even size, so no pixel centre falls on the middle of the picture and d below stays above
    // 0 for each pixel.
    constexpr int kScreenSize = 48;
    const WR::Image source = WR::SmoothPicture(kScreenSize, kScreenSize);
    const struct {
        const char* name;
        float amount, inner, outer;
    } cases[] = {
            {"no warp: only the border fades", 0.0f, 0.0f, 1.0f},
            {"bulge", 0.4f, 0.2f, 0.8f},
            {"pinch", -0.3f, 0.1f, 0.9f},
            {"inner equals outer", 0.5f, 0.5f, 0.5f},
            {"all to the centre", 1.0f, 5.0f, 6.0f},
    };
    for (const auto& c : cases) {
        Fwd::ScreenWarpPostProcess node;
        WarpEnvelopeDefaults(node);
        node.m_amount.SetValue(c.amount);
        node.m_innerRadius.SetValue(c.inner);
        node.m_outerRadius.SetValue(c.outer);
        bool replaced = false;
        const std::vector<PostTexel> ours = RunFloat(node, source.texels, kScreenSize, kScreenSize, &replaced);
        EXPECT_TRUE(replaced) << c.name;
        auto map = [&](float u, float v) {
            // The lens works in a space where x runs from -1 to 1 and y from -0.6 to 0.6. The
            // return line undoes both scales, so the two must change together.
            const float px = 2 * u - 1, py = 1.2f * v - 0.6f;
            const float d = std::sqrt(px * px + py * py);
            // The strength is 1 up to the inner radius, 0 at the outer one and negative past it,
            // since there is no lower clamp. The 0.0001 keeps equal radii from dividing by zero:
            // with both at 0.5, d = 0.51 gives 1 - 100 = -99, which throws the source far outside
            // the frame, where the fade makes it black.
            const float f = 1 - std::max(d - c.inner, 0.0f) / std::max(c.outer - c.inner, 0.0001f);
            // k is the share of the way to the centre that the source point moves. For the bulge
            // at d = 0.5, f is 1 - 0.3 / 0.6 = 0.5 and k = 0.2, so the pixel reads from 0.8 of its
            // distance. With amount 1 and inner radius 5, f is 1 everywhere in the frame, k is 1
            // and each pixel reads the centre.
            const float k = d > 0 ? c.amount * f * std::max(d, 0.005f) / d : 0.0f;
            const float qx = px - k * px, qy = py - k * py;
            return std::array<float, 2>{0.5f * qx + 0.5f, qy / 1.2f + 0.5f};
        };
        const std::vector<PostTexel> expected = Expected(source, map);
        EXPECT_LE(WR::MaxDifference(ours, expected), 2.0f / 255.0f) << c.name;
        if (c.amount == 1.0f) {
            // Every pixel shows the centre's colour.
            const WR::Texel centre = WR::Sample(source, 0.5f, 0.5f, WR::Address::Clamp);
            // One channel is enough here, as the comparison above has already covered the whole
            // texel.
            for (const PostTexel& t : ours) EXPECT_NEAR(t[1], centre[1], 2.0f / 255.0f);
        }
    }
}

TEST_F(ScreenFieldWarpGpuPeerTest, ScreenWarpSkipsBelowATenthOfActive)
{
    // The two values sit on either side of the threshold, and 0.1 itself must run.
    for (const float active : {0.05f, 0.1f}) {
        Fwd::ScreenWarpPostProcess node;
        WarpEnvelopeDefaults(node);
        node.m_active.SetValue(active);
        bool replaced = false;
        RunFloat(node, WR::SmoothPicture(16, 16).texels, 16, 16, &replaced);
        EXPECT_EQ(replaced, active >= 0.1f) << active;
    }
}

// A field's 2D texture: a smooth two-component offset per texel.
constexpr int kFieldSize = 33; // odd: one pixel sits exactly on the centre

// The scale leaves the constant 0.1 alone, so the first component runs from -0.2 to 0.4 for scale
// 1 and from -0.05 to 0.25 for scale -0.5. The constant also gives the centre texel a non-zero
// offset, which makes the still centre worth testing.
WR::Image FieldWarpValues(float scale)
{
    return WR::MakeImage(kFieldSize, kFieldSize, [&](int x, int y) {
        const float u = (x + 0.5f) / kFieldSize, v = (y + 0.5f) / kFieldSize;
        return WR::Texel{scale * 0.3f * std::sin(6.2831853f * u) + 0.1f, scale * 0.2f * std::cos(6.2831853f * v), 0, 1};
    });
}

TEST_F(ScreenFieldWarpGpuPeerTest, FieldWarpReadsTheFirstUsableFieldRadiallyOrAsVelocity)
{
    const WR::Image source = WR::SmoothPicture(kFieldSize, kFieldSize);
    // The varying parts have opposite signs, so a warp that read the wrong texture would give a
    // clearly different picture.
    const WR::Image values = FieldWarpValues(1.0f), velocities = FieldWarpValues(-0.5f);
    D3D11::RenderTarget* valueTarget = UploadFloat(values.texels, kFieldSize, kFieldSize);
    D3D11::RenderTarget* velocityTarget = UploadFloat(velocities.texels, kFieldSize, kFieldSize);

    Fwd::FieldNode empty, disabled, late, field, noVelocities;
    Fwd::FlowFieldNode flow;
    using Linked = Tessarine::Scenegraph::BaseNode*;
    // The end time is moved far out so that the time range rules out no node except late, whose
    // start is changed below.
    for (Linked n :
         {Linked(&empty), Linked(&disabled), Linked(&late), Linked(&field), Linked(&noVelocities), Linked(&flow)})
        n->SetEndTime(100000);
    disabled.m_outputTarget2D = valueTarget;
    disabled.m_enabled = 0;
    late.m_outputTarget2D = valueTarget;
    late.SetStartTime(500); // from 5 s on
    field.m_outputTarget2D = valueTarget;
    // This field carries both textures, so the node's velocity switch alone decides which of them
    // is read.
    field.m_velocityTarget2D = velocityTarget;
    noVelocities.m_outputTarget2D = valueTarget;
    flow.m_flowTarget2D = velocityTarget;

    enum class Read { Nothing, Radial, Velocity };
    // Links are tried in order, and the first usable one wins even if a later one would suit
    // better: noVelocities is read radially although field, linked after it, has velocities. A
    // flow field is read as velocity even with the switch off.
    const struct {
        const char* name;
        std::vector<Tessarine::Scenegraph::BaseNode*> links;
        bool useVelocities;
        Read read;
    } cases[] = {
            {"nothing linked", {}, false, Read::Nothing},
            {"disabled and late fields only", {&disabled, &late}, false, Read::Nothing},
            {"the first field with a texture", {&empty, &late, &field}, false, Read::Radial},
            {"a field's velocities", {&field}, true, Read::Velocity},
            {"no velocities: its own texture", {&disabled, &late, &empty, &noVelocities, &field}, true, Read::Radial},
            {"a flow field's flow", {&flow, &field}, false, Read::Velocity},
    };
    constexpr float kAmount = 0.8f;
    for (const auto& c : cases) {
        // A new node for each case, so links from earlier cases do not pile up in front of the
        // ones under test.
        Fwd::FieldWarpPostProcess node;
        WarpEnvelopeDefaults(node);
        node.m_amount.SetValue(kAmount);
        node.m_useVelocities = c.useVelocities;
        for (Tessarine::Scenegraph::BaseNode* link : c.links) node.m_sourceField.AddLink(link);
        bool replaced = false;
        const std::vector<PostTexel> ours = RunFloat(node, source.texels, kFieldSize, kFieldSize, &replaced);
        EXPECT_EQ(replaced, c.read != Read::Nothing) << c.name;
        if (c.read == Read::Nothing) continue;
        const WR::Image& offsets = c.read == Read::Velocity ? velocities : values;
        auto map = [&](float u, float v) {
            const WR::Texel f = WR::Sample(offsets, u, v, WR::Address::Clamp);
            float px = 2 * u - 1, py = 2 * v - 1;
            if (c.read == Read::Velocity) {
                // Offsets are subtracted in the -1 to 1 space, so an offset of 0.1 moves the
                // source by 0.8 * 0.1 = 0.08 there, or 0.04 of the picture.
                px -= kAmount * f[0];
                py -= kAmount * f[1];
            } else if (const float d = std::sqrt(px * px + py * py); d > 0) {
                // The radial form uses the first component as a signed distance along the line
                // from the centre and ignores the second. At d = 0 the branch is not entered and
                // the point stays put.
                px -= kAmount * f[0] * px / d;
                py -= kAmount * f[1] * py / d;
            }
            return std::array<float, 2>{0.5f * px + 0.5f, 0.5f * py + 0.5f};
        };
        EXPECT_LE(WR::MaxDifference(ours, Expected(source, map)), 2.0f / 255.0f) << c.name;
        if (c.read == Read::Radial) {
            // The exact centre has no direction: it keeps its own colour.
            const size_t centre = size_t((kFieldSize / 2) * kFieldSize + kFieldSize / 2);
            // Index 16 * 33 + 16 = 544 is the pixel at u = v = 0.5. The border fade is 1 there, so
            // the source colour can be compared directly.
            EXPECT_LE(WR::MaxDifference({ours[centre]}, {source.texels[centre]}), 1.0f / 255.0f) << c.name;
        }
    }
    // The targets were borrowed from the cache by this test, so the nodes drop their pointers
    // before the targets are given back.
    for (Fwd::FieldNode* n : {&disabled, &late, &field, &noVelocities})
        n->m_outputTarget2D = n->m_velocityTarget2D = nullptr;
    flow.m_flowTarget2D = nullptr;
    Cache().UnlockRenderTarget(valueTarget);
    Cache().UnlockRenderTarget(velocityTarget);
}

} // namespace
