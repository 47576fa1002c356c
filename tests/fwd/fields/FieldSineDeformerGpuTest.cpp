// The field sine deformer against CPU references of its two passes: the 2D
// output lifted along the node's Y by the wave in world space (a moved node,
// the falloff, the clamp to "Max Displacement", amount 0 and a range below
// the inner range leaving the output as it was, lookups wrapping), the 3D
// output moved in the direction modes with the inner range and the falloff
// curve, the clock in both update modes, and the effective falloff range.
#include "FluidTestSupport.h"

#include "core/math/Matrix44.h"
#include "fwd/fields/FieldSineDeformerNode.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace TessTest;
using FluidGrid::Grid;

namespace {

using Tessarine::Fwd::FieldSineDeformerNode;

// Compares the sine deformer's output with a CPU lookup into the same source picture, shifted by
// the expected displacement. The picture varies along each axis it has, and its green and blue
// ramps jump at the wrapped border, so a shift along a wrong axis or a clamped lookup shows up.
// The fixture's run helpers upload a source, apply the node and return the target to the pool
// after reading it. They do not call Render, so the picture tests set the animation time by hand
// and only the last test drives the clock.
Grid SineTestPicture(int w, int h, int d)
{
    Grid g(w, h, d);
    g.ForEach([&](int x, int y, int z) {
        g.At(x, y, z) = {0.5f + 0.5f * std::sin(0.9f * x + 0.3f * y + 0.5f * z), float(y) / float(h), float(z) / float(d),
                         1.0f};
    });
    return g;
}

class FieldSineDeformerGpuTest : public FluidGpuFixture {
protected:
    Grid Run2D(FieldSineDeformerNode& node, const Grid& source)
    {
        D3D11::RenderTarget* target = Target(source);
        // The node may replace the target through the pointer, so the read and the return both use
        // whatever it left there. The source grid stays untouched for the reference.
        node.Apply2D(m_context.get(), &target, nullptr, 0);
        const Grid out = Read(target);
        Tessarine::Fwd::FluidPass::ReturnTarget(target);
        return out;
    }
    Grid Run3D(FieldSineDeformerNode& node, const Grid& source)
    {
        D3D11::VolumeTexture* volume = Volume(source);
        node.Apply3D(m_context.get(), &volume, nullptr, 0);
        const Grid out = Read(volume);
        Tessarine::Fwd::FluidPass::ReturnVolume(volume);
        return out;
    }
};

TEST_F(FieldSineDeformerGpuTest, The2DOutputFollowsTheWaveInWorldSpace)
{
    const Grid source = SineTestPicture(16, 12, 1);
    struct Case {
        const char* name;
        float amount, major, minor, time, range, inner, maxDisplacement, tx, ty;
    } cases[] = {
            {"at the origin", 0.2f, 2.0f, 1.0f, 0.3f, 3.0f, 0.0f, 10.0f, 0.0f, 0.0f},
            {"moved: the wave in world space, the falloff around the node", 0.3f, 1.5f, -2.0f, 1.0f, 2.0f, 0.0f,
             10.0f, 0.4f, -0.3f},
            {"clamped to the largest displacement", 0.6f, 3.0f, 0.5f, 0.0f, 1000.0f, 0.0f, 0.05f, 0.0f, 0.0f},
            {"wrapping far past the edges", 1.7f, 0.0f, 0.0f, 1.5707963f, 1000.0f, 0.0f, 10.0f, 0.0f, 0.0f},
            {"amount 0", 0.0f, 2.0f, 1.0f, 0.3f, 3.0f, 0.0f, 10.0f, 0.0f, 0.0f},
            {"a range below the inner range: no falloff left", 0.3f, 2.0f, 1.0f, 0.3f, 0.0f, 0.0f, 10.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh node for each case, so no setting carries over from the one before.
        FieldSineDeformerNode node;
        node.m_displacementAmount.SetValue(c.amount);
        node.m_sineScaleMajorAxis.SetValue(c.major);
        node.m_sineScaleMinorAxis.SetValue(c.minor);
        node.m_falloffRange.SetValue(c.range);
        node.m_falloffInnerRange.SetValue(c.inner);
        node.m_maxDisplacement.SetValue(c.maxDisplacement);
        node.m_animationTime = c.time;
        node.m_worldMatrix.m[3][0] = c.tx;
        node.m_worldMatrix.m[3][1] = c.ty;
        const Grid got = Run2D(node, source);
        ASSERT_EQ(got.cells.size(), source.cells.size());

        // A range of 0 becomes 0.001. The cell centres nearest the middle are about 0.1 away, so
        // the falloff is 0 in every cell and the picture stays as it was.
        const float range = std::fmax(c.range, c.inner + 0.001f);
        Grid want(source.w, source.h, 1);
        want.ForEach([&](int x, int y, int) {
            const float u = (x + 0.5f) / source.w, v = (y + 0.5f) / source.h;
            const float px = 2 * u - 1, py = 2 * v - 1;
            // World point q = p + t; the falloff centre is the node itself.
            const float qx = px + c.tx, qy = py + c.ty;
            // In 2D the inner range only props up the range; there is no plateau around the
            // centre. With range 3 a point at distance 1 keeps two thirds of the wave.
            const float f = std::fmax(1.0f - std::sqrt(px * px + py * py) / range, 0.0f);
            // The wave reads the moved point but the falloff the unmoved one, so shifting the node
            // changes the phase and not the shape of the falloff. The clamp comes last, after
            // amount and falloff.
            const float lift = std::clamp(std::sin(qx * c.major + qy * c.minor + c.time) * c.amount * f,
                                          -c.maxDisplacement, c.maxDisplacement);
            // The lift is added straight to the texture coordinate: 0.05 is a twentieth of the
            // height, or 0.6 of a row here.
            want.At(x, y) = source.Sample(u, v + lift, 0.5f, true);
        });
        EXPECT_LT(MaxDifference(got, want), 2e-3f);
        if (c.amount == 0.0f || c.range == 0.0f) {
            // Much tighter than the check above, since an unmoved lookup falls on cell centres and
            // has nothing to interpolate.
            EXPECT_LT(MaxDifference(got, source), 1e-5f);
        }
    }
}

TEST_F(FieldSineDeformerGpuTest, The3DOutputMovesInTheDirectionModes)
{
    const Grid source = SineTestPicture(8, 8, 8);
    // Mode 1 pushes away from the centre, mode 2 along Y and mode 0 along Z, as the reference
    // below picks them.
    for (int mode : {1, 2, 0}) {
        SCOPED_TRACE(mode);
        FieldSineDeformerNode node;
        node.m_displacementDirectionMode = mode;
        node.m_displacementAmount.SetValue(0.15f);
        node.m_sineScaleMajorAxis.SetValue(2.0f);
        node.m_sineScaleMinorAxis.SetValue(1.0f);
        node.m_falloffRange.SetValue(1.5f);
        node.m_falloffInnerRange.SetValue(0.25f);
        node.m_maxDisplacement.SetValue(10.0f);
        node.m_animationTime = 0.3f;
        const Grid got = Run3D(node, source);
        ASSERT_EQ(got.cells.size(), source.cells.size());
        Grid want(8, 8, 8);
        want.ForEach([&](int x, int y, int z) {
            const float uvw[3] = {(x + 0.5f) / 8, (y + 0.5f) / 8, (z + 0.5f) / 8};
            const float p[3] = {2 * uvw[0] - 1, 2 * uvw[1] - 1, 2 * uvw[2] - 1};
            const float dist = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            // Full strength up to the inner range, then a straight line down to 0 at the outer
            // one: distance 0.875 gives 1 - 0.625 / 1.25 = 0.5. The eight middle cells, at about
            // 0.22, lie on the plateau, and the corners, at about 1.52, do not move.
            const float f = std::clamp(1.0f - std::fmax(dist - 0.25f, 0.0f) / (1.5f - 0.25f), 0.0f, 1.0f);
            // The major axis is Z and the minor X here, whereas the 2D wave uses X and Y. A
            // negative sine moves the lookup against the direction.
            const float amount = std::sin(p[2] * 2.0f + p[0] * 1.0f + 0.3f) * 0.15f * f;
            float dir[3] = {0, 0, 1};
            if (mode == 1) {
                // The guard keeps a point exactly at the centre from dividing by zero; with 8
                // cells a side no cell centre falls there.
                for (int k = 0; k < 3; ++k) dir[k] = dist > 0 ? p[k] / dist : 0.0f;
            } else if (mode == 2) {
                dir[0] = 0, dir[1] = 1, dir[2] = 0;
            }
            want.At(x, y, z) = source.Sample(uvw[0] + dir[0] * amount, uvw[1] + dir[1] * amount,
                                             uvw[2] + dir[2] * amount, true);
        });
        EXPECT_LT(MaxDifference(got, want), 2e-3f);
    }
}

TEST_F(FieldSineDeformerGpuTest, ClockModesAndTheEffectiveRange)
{
    // Running: the time grows by rate x step each frame; locked: rate x the
    // timeline's time, whatever came before.
    FieldSineDeformerNode node;
    node.m_animationRate.SetValue(2.0f);
    m_context->m_deltaTime = 0.25f;
    m_context->m_time = 3.0f;
    node.Render(m_context.get(), nullptr);
    node.Render(m_context.get(), nullptr);
    // Two frames of 2 x 0.25 each; the timeline's 3.0 plays no part while running.
    EXPECT_FLOAT_EQ(node.m_animationTime, 1.0f);
    node.m_updateTimeMode = FieldSineDeformerNode::kLockedToTimecode;
    node.Render(m_context.get(), nullptr);
    // 2 x 3, with nothing left of the 1.0 gathered before. The next check sets the timeline back
    // to 1, and the clock has to follow it down to 2.
    EXPECT_FLOAT_EQ(node.m_animationTime, 6.0f);
    m_context->m_time = 1.0f;
    node.Render(m_context.get(), nullptr);
    EXPECT_FLOAT_EQ(node.m_animationTime, 2.0f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The range is held at least 0.001 above the inner range, so a falloff that divides by their
    // difference never divides by zero. Inner 2 with range 1 gives 2.001. A NaN range has to give
    // way to the limit, as std::fmax does by returning the operand that is a number.
    struct Case {
        float range, inner, want;
    } cases[] = {{1000.0f, 0.0f, 1000.0f}, {0.0f, 0.0f, 0.001f}, {1.0f, 2.0f, 2.001f}, {nan, 0.5f, 0.501f}};
    for (const Case& c : cases) {
        node.m_falloffRange.SetValue(c.range);
        node.m_falloffInnerRange.SetValue(c.inner);
        EXPECT_FLOAT_EQ(node.GetEffectiveFalloffRange(), c.want) << c.range << " " << c.inner;
    }
}

} // namespace
