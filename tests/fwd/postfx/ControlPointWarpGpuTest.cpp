// The forward mesh warps against a CPU rasterisation of the same mesh
// (affine per triangle): the default points reproduce the image, moved
// points bend it (the four-point warp along its diagonal seam, not in
// perspective), uncovered pixels are transparent black, the blend amount
// mixes with the texel under the pixel, and the control cage is drawn only
// when asked.
#include "ImageWarpTestSupport.h"

#include "fwd/postfx/ControlPointImageWarpNodes.h"
#include "support/ControlPointWarpReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

using namespace TessTest;
namespace WR = TessTest::WarpReference;
namespace CP = TessTest::ControlPointReference;

namespace {

// Both sides of the square picture. The pixel columns and the minimum counts in the tests below
// are worked out for 32 x 32 = 1024 pixels and must change with it.
constexpr int kControlPointSize = 32;

// Renders one picture through a warp node and through the CPU reference, then compares the two
// pixel by pixel.
class ControlPointWarpGpuTest : public ImageWarpGpuFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, before this class adds its own state.
        ImageWarpGpuFixture::SetUp();
        m_source = WR::SmoothPicture(kControlPointSize, kControlPointSize);
    }
    // The node's output against the rasterised mesh; how many pixels the
    // mesh decided.
    int ExpectMesh(Fwd::BasePostProcessNode& node, const CP::Mesh& mesh, float blend, const char* name)
    {
        bool replaced = false;
        const std::vector<PostTexel> ours = RunFloat(node, m_source.texels, kControlPointSize, kControlPointSize, &replaced);
        EXPECT_TRUE(replaced) << name;
        // Returning 0 also fails the callers' minimum count, and it keeps the loop from indexing
        // past a short result.
        if (ours.size() != m_source.texels.size()) return 0;
        const std::vector<std::optional<WR::Texel>> expected = CP::Rasterise(m_source, mesh, blend);
        int decided = 0, wrong = 0;
        for (size_t i = 0; i < ours.size(); ++i) {
            // An empty entry means the reference gives no verdict for that pixel, so it is skipped
            // and not counted. The returned count lets callers detect a comparison that skipped
            // too much.
            if (!expected[i]) continue;
            ++decided;
            // A channel may be off by two 8-bit steps. The order of the condition matters: wrong
            // rises for each mismatch, but only the first three are printed.
            for (size_t c = 0; c < 4; ++c)
                if (std::fabs(ours[i][c] - (*expected[i])[c]) > 2.0f / 255.0f && ++wrong < 4)
                    ADD_FAILURE() << name << ": pixel " << i % kControlPointSize << ", " << i / kControlPointSize
                                  << " channel " << c << ": " << ours[i][c] << " expected " << (*expected[i])[c];
        }
        EXPECT_EQ(wrong, 0) << name;
        return decided;
    }
    static void SetFourPoints(Fwd::FourPointImageWarpNode& node, const float p[4][2])
    {
        // The node keeps x and y as separate consecutive envelopes: k = 5 is p[2][1], the y of the
        // third point.
        for (int k = 0; k < 8; ++k) node.m_points[k].SetValue(p[k / 2][k % 2]);
    }

    // Input of each render and the picture the reference samples, so both sides start from the
    // same texels.
    WR::Image m_source;
};

TEST_F(ControlPointWarpGpuTest, FourPointWarpMatchesItsTwoAffineTriangles)
{
    // Points are listed top left, top right, bottom left, bottom right, row by row and not around
    // the outline, as the default corners show.
    struct Case {
        const char* name;
        float p[4][2];
        float blend;
    } cases[] = {
            {"default corners", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 1.0f},
            {"one corner pulled in", {{0, 0}, {1, 0}, {0, 1}, {0.6f, 0.7f}}, 1.0f},
            {"skewed and shrunk", {{0.1f, 0.2f}, {0.8f, 0.05f}, {0.25f, 0.9f}, {0.95f, 0.75f}}, 1.0f},
            {"half blended", {{0.1f, 0.2f}, {0.8f, 0.05f}, {0.25f, 0.9f}, {0.95f, 0.75f}}, 0.5f},
            {"mirrored", {{1, 0}, {0, 0}, {1, 1}, {0, 1}}, 1.0f},
    };
    for (const Case& c : cases) {
        Fwd::FourPointImageWarpNode node;
        WarpEnvelopeDefaults(node);
        SetFourPoints(node, c.p);
        node.m_blendAmount.SetValue(c.blend);
        // The skewed shape covers about 51 percent of the picture, roughly 525 of 1024 pixels, so
        // its count can pass 600 only if pixels outside the mesh are judged too.
        EXPECT_GT(ExpectMesh(node, CP::FourPointMesh(c.p), c.blend, c.name), 600) << c.name;
    }
}

TEST_F(ControlPointWarpGpuTest, BezierWarpMatchesItsTessellatedPatch)
{
    struct Case {
        const char* name;
        int subdivisions;
        // Moves of grid points (index, x, y) from the regular grid.
        std::vector<std::array<float, 3>> moves;
    } cases[] = {
            {"regular grid", 64, {}},
            {"inner point pulled", 8, {{5, 0.1f, 0.15f}, {10, 0.8f, 0.5f}}},
            {"corners pulled in", 8, {{0, 0.2f, 0.1f}, {3, 0.9f, 0.2f}, {12, 0.1f, 0.85f}, {15, 0.75f, 0.9f}}},
    };
    for (const Case& c : cases) {
        Fwd::BezierImageWarpNode node;
        WarpEnvelopeDefaults(node);
        node.m_subdivisions = c.subdivisions;
        // The index travels as a float beside its coordinates and is cast back. Points count row
        // by row in a 4 x 4 grid, so 5 is the inner point of row 1, column 1; points not listed
        // keep the node's defaults.
        for (const auto& m : c.moves) node.m_controlPoints[size_t(m[0])] = {m[1], m[2]};
        // Read back from the node after the moves, so the reference uses the default points
        // exactly as the node holds them.
        float points[16][2];
        for (int k = 0; k < 16; ++k) {
            points[k][0] = node.m_controlPoints[size_t(k)].x;
            points[k][1] = node.m_controlPoints[size_t(k)].y;
        }
        // The subdivision count must match the node's: with 8 the curved patch is made of coarse
        // flat triangles, and a finer reference would bend differently.
        EXPECT_GT(ExpectMesh(node, CP::BezierMesh(points, c.subdivisions), 1.0f, c.name), 600) << c.name;
    }
}

TEST_F(ControlPointWarpGpuTest, TheCageIsDrawnOnlyWhenAsked)
{
    const float p[4][2] = {{0.1f, 0.1f}, {0.9f, 0.1f}, {0.1f, 0.9f}, {0.9f, 0.9f}};
    Fwd::FourPointImageWarpNode plain, shown;
    for (Fwd::FourPointImageWarpNode* node : {&plain, &shown}) {
        WarpEnvelopeDefaults(*node);
        SetFourPoints(*node, p);
    }
    // The only setting in which the two nodes differ, so a difference between the renders comes
    // from the cage.
    shown.m_showControlPoints = true;
    const std::vector<PostTexel> a = RunFloat(plain, m_source.texels, kControlPointSize, kControlPointSize);
    const std::vector<PostTexel> b = RunFloat(shown, m_source.texels, kControlPointSize, kControlPointSize);
    ASSERT_EQ(a.size(), b.size());
    // The edges run along x = 0.1 and 0.9 of the output (pixels 3 and 28):
    // the pixels there turn towards the cage's pale green; the middle of the
    // patch is untouched.
    int changed = 0;
    // The horizontal edges lie near rows 3 and 28, so rows 6 to 25 meet only the vertical ones.
    for (int y = 6; y < 26; ++y) {
        const PostTexel& onEdge = b[size_t(y * kControlPointSize + 3)];
        changed += std::fabs(onEdge[1] - a[size_t(y * kControlPointSize + 3)][1]) > 0.02f ? 1 : 0;
        // Columns 8 to 23 stay clear of the edges at 3 and 28. Both nodes draw the same mesh
        // there, so equality is exact, without a tolerance.
        for (int x = 8; x < 24; ++x)
            for (size_t c = 0; c < 4; ++c)
                ASSERT_EQ(b[size_t(y * kControlPointSize + x)][c], a[size_t(y * kControlPointSize + x)][c]) << x << ", " << y;
    }
    // More than half of the 20 rows must show the line; the margin allows for pixels it colours
    // only weakly.
    EXPECT_GT(changed, 10);

    // The Bezier cage too.
    Fwd::BezierImageWarpNode bezier, bezierShown;
    WarpEnvelopeDefaults(bezier);
    WarpEnvelopeDefaults(bezierShown);
    bezierShown.m_showControlPoints = true;
    const std::vector<PostTexel> c = RunFloat(bezier, m_source.texels, kControlPointSize, kControlPointSize);
    const std::vector<PostTexel> d = RunFloat(bezierShown, m_source.texels, kControlPointSize, kControlPointSize);
    // Establishes that the plain patch adds no visible change of its own, so the larger difference
    // below can be put down to the cage.
    EXPECT_LE(WR::MaxDifference(c, m_source.texels), 1.0f / 255.0f) << "the regular patch reproduces the image";
    EXPECT_GT(WR::MaxDifference(c, d), 0.05f);
}

TEST_F(ControlPointWarpGpuTest, ActiveBelowATenthLeavesTheBufferAlone)
{
    // The threshold itself counts as active: 0.1 runs and only smaller values are skipped.
    const struct {
        float active;
        bool runs;
    } cases[] = {{0.05f, false}, {0.1f, true}};
    for (const auto& c : cases) {
        Fwd::FourPointImageWarpNode fourPoint;
        Fwd::BezierImageWarpNode bezier;
        // The casts give both nodes one pointer type, which the braced list needs.
        for (Fwd::ImageWarpNode* node : {static_cast<Fwd::ImageWarpNode*>(&fourPoint), static_cast<Fwd::ImageWarpNode*>(&bezier)}) {
            WarpEnvelopeDefaults(*node);
            node->m_active.SetValue(c.active);
            bool replaced = false;
            RunFloat(*node, m_source.texels, kControlPointSize, kControlPointSize, &replaced);
            EXPECT_EQ(replaced, c.runs) << c.active;
        }
    }
}

} // namespace
