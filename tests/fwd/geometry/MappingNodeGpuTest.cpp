// The mapping node's guide in an editor view: the projection's shape under
// the node's world matrix, translucent, with a checker of the projected
// coordinates (eight squares over their unit, after the UV scale and
// offset) that the CPU works out for every pixel of a planar guide; the
// other shapes cover what they should, and types without a guide, or the
// guides switched off, draw nothing.
#include "FwdTestSupport.h"

#include "fwd/geometry/MappingNode.h"
#include "fwd/layers/RenderToTextureNode.h"

#include <cmath>

using namespace TessTest;
using Tessarine::Fwd::MappingNode;

namespace {

class MappingNodeGpuTest : public FwdDirectDrawFixture {
protected:
    // The guide drawn alone over black, the node half the view's size.
    std::vector<Rgba> Guide(MappingNode& node)
    {
        m_target->Clear(0, 0, 0, 1);
        node.m_worldMatrix.SetIdentity();
        node.m_worldMatrix.SetScale(0.5f, 0.5f, 0.5f);
        node.m_worldMatrix.m[3][2] = 5.0f;
        node.DrawInViewport(m_context.get());
        return ReadPixels();
    }
    // The red of a planar guide's pixel over black: the guide colour
    // (0.8 lit by 0.5 + 0.5 x 0.8) at half or full strength by the checker,
    // blended at alpha 0.2.
    static int PlanarRed(float u, float v, float scaleX, float scaleY, float offsetX, float offsetY)
    {
        const float cx = std::floor((u * scaleX + offsetX) * 8.0f), cy = std::floor((v * scaleY + offsetY) * 8.0f);
        const float checker = std::fmod(std::fabs(cx + cy), 2.0f);
        return int(std::lround(0.8f * 0.9f * (0.5f + 0.5f * checker) * 0.2f * 255.0f));
    }
    static int Drawn(const std::vector<Rgba>& pixels)
    {
        int n = 0;
        for (const Rgba& p : pixels) n += p.r > 2 || p.g > 2 || p.b > 2;
        return n;
    }
};

TEST_F(MappingNodeGpuTest, APlanarGuideShowsTheCheckerOfItsScaledAndOffsetCoordinates)
{
    struct Case {
        float m_scale[2], m_offset[2];
    };
    const Case cases[] = {{{1, 1}, {0, 0}}, {{2, 0.5f}, {0, 0}}, {{1, 1}, {0.0625f, 0.125f}}};
    MappingNode node;
    node.m_mappingType = MappingNode::kPlanar;
    node.m_showGuides = 1;
    for (const Case& c : cases) {
        node.m_uvScaleX.SetValue(c.m_scale[0]);
        node.m_uvScaleY.SetValue(c.m_scale[1]);
        node.m_uvOffsetX.SetValue(c.m_offset[0]);
        node.m_uvOffsetY.SetValue(c.m_offset[1]);
        const std::vector<Rgba> pixels = Guide(node);
        int wrong = 0, inside = 0;
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                // The plane covers -0.5..0.5 of the view: local -1..1.
                const float lx = ((float(x) + 0.5f) / (kSize * 0.5f) - 1.0f) * 2.0f;
                const float ly = (1.0f - (float(y) + 0.5f) / (kSize * 0.5f)) * 2.0f;
                const Rgba p = Pixel(pixels, x, y);
                if (std::fabs(lx) > 1.0f || std::fabs(ly) > 1.0f) {
                    wrong += p.r > 1;
                    continue;
                }
                const float u = lx * 0.5f + 0.5f, v = ly * 0.5f + 0.5f;
                // Pixels on a checker border may fall either way.
                const float fu = (u * c.m_scale[0] + c.m_offset[0]) * 8.0f, fv = (v * c.m_scale[1] + c.m_offset[1]) * 8.0f;
                if (std::fabs(fu - std::round(fu)) < 0.05f || std::fabs(fv - std::round(fv)) < 0.05f) continue;
                ++inside;
                const int expected = PlanarRed(u, v, c.m_scale[0], c.m_scale[1], c.m_offset[0], c.m_offset[1]);
                if (std::abs(p.r - expected) > 2) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << c.m_scale[0] << " " << c.m_offset[0];
        EXPECT_GT(inside, 500);
    }
    EXPECT_EQ(node.GetDrawCount(), 3u);
}

TEST_F(MappingNodeGpuTest, EachTypeDrawsItsShapeOrNothing)
{
    struct Case {
        const char* m_name;
        int32_t m_type;
        int32_t m_showGuides;
        bool m_centre, m_squareCorner; // drawn at the view's centre and at a corner of the shape's square
    };
    const Case cases[] = {
        {"planar", MappingNode::kPlanar, 1, true, true},
        {"cubic", MappingNode::kCubic, 1, true, true},
        {"normal face-map (a box)", MappingNode::kNormalFaceMap, 1, true, true},
        {"spherical: round", MappingNode::kSpherical, 1, true, false},
        {"equirectangular (a sphere)", MappingNode::kEquirectangular, 1, true, false},
        {"original UVs", MappingNode::kOriginalUVs, 1, false, false},
        {"perspective", MappingNode::kPerspective, 1, false, false},
        {"guides off", MappingNode::kPlanar, 0, false, false},
    };
    for (const Case& c : cases) {
        MappingNode node;
        node.m_mappingType = c.m_type;
        node.m_showGuides = c.m_showGuides;
        const std::vector<Rgba> pixels = Guide(node);
        const uint32_t corner = kSize / 4 + 1; // just inside the square's corner
        EXPECT_EQ(Pixel(pixels, kSize / 2, kSize / 2).r > 2, c.m_centre) << c.m_name;
        EXPECT_EQ(Pixel(pixels, corner, corner).r > 2, c.m_squareCorner) << c.m_name;
        // Never beyond the square.
        EXPECT_EQ(Pixel(pixels, kSize / 4 - 2, kSize / 2).r, 0) << c.m_name;
        if (!c.m_centre) { EXPECT_EQ(Drawn(pixels), 0) << c.m_name; }
    }
}

TEST_F(MappingNodeGpuTest, AGuideOfTwoViewsDrawsInEachAndGivesBackEveryViewportTheCallerBound)
{
    MappingNode node;
    node.m_mappingType = MappingNode::kPlanar;
    node.m_showGuides = 1;
    Fwd::MultiViewState& views = m_context->m_activeViewState;
    views.m_viewCount = 2;
    for (int v = 0; v < 2; ++v) {
        views.m_viewports[v].m_width = float(kSize / 2);
        views.m_viewports[v].m_height = float(kSize);
        views.m_viewTransforms[v].SetIdentity();
        views.m_projections[v] = m_camera->m_projection;
    }
    const BoundViewports bound(Context(), float(kSize));
    const std::vector<Rgba> pixels = Guide(node);
    views.m_viewCount = 0;
    EXPECT_EQ(node.GetDrawCount(), 2u);
    EXPECT_GT(Pixel(pixels, kSize / 4, kSize / 2).r, 2) << "the first view's half";
    EXPECT_GT(Pixel(pixels, 3 * kSize / 4, kSize / 2).r, 2) << "the second view's half";
    EXPECT_TRUE(bound.Kept());
}

TEST_F(MappingNodeGpuTest, APerspectiveMappingTakesItsRenderToTextureParentsProjection)
{
    MappingNode node;
    node.m_mappingType = MappingNode::kPerspective;
    Tessarine::Fwd::RenderToTextureNode target;
    target.m_viewProjection.SetScale(2.0f, 3.0f, 4.0f);
    target.AddChild(&node);
    Tessarine::Core::Matrix44 matrix;
    node.GetMappingMatrix(matrix, m_context.get());
    EXPECT_EQ(matrix.m[1][1], 3.0f);
    // Other types keep the inverse of the world matrix.
    node.m_mappingType = MappingNode::kPlanar;
    node.m_worldMatrix.SetScale(2.0f, 2.0f, 2.0f);
    node.GetMappingMatrix(matrix, m_context.get());
    EXPECT_FLOAT_EQ(matrix.m[0][0], 0.5f);
    node.ClearParents();
    target.ClearChildren();
}

} // namespace
