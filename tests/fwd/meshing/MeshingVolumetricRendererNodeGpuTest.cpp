// The volumetric tracer on a 64 x 64 frame (8 x 8 coarse columns, a 32^3
// fine grid of 32 slices): the refined distances against the CPU field at
// the same camera-aligned cells, the traced colour against a CPU composite
// of saturate(-d x scale) along each fine column; the light limits (none,
// one, two, a third ignored, a point light last) as cases, the shadow and
// blurred volume sizes, a directional light's accumulation and its direct
// term, static shadows kept across frames, and "Visible" by pass type.
#include "MeshingDistanceReference.h"
#include "MeshingTestSupport.h"

#include "d3d11/VolumeTexture.h"
#include "fwd/meshing/MeshingVolumetricRendererNode.h"
#include "fwd/meshingbase/MeshingPassSupport.h"
#include "scenegraph/lights/LightNode.h"
#include "support/gpu/ReadBack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace TessTest;

namespace {

// SetUp builds the view and projection from these values and CellWorld undoes the camera offset
// with the same constant, so the GPU and CPU sides move together when one is changed.
constexpr float kTracerCameraZ = -3.0f;
constexpr float kTracerZoom = 1.6f;
constexpr uint32_t kTracerFrame = 64;

TEST(MeshingVolumetricRendererNodeTest, SlicesAndLightProjections)
{
    Fwd::MeshingVolumetricRendererNode node;
    const struct {
        int32_t asked;
        uint32_t used;
    } slices[] = {{-4, 8}, {0, 8}, {7, 8}, {8, 8}, {64, 64}};
    // Anything below 8, negative counts included, is raised to 8; 8 and 64 pass through unchanged.
    for (const auto& c : slices) {
        node.m_numSlices = c.asked;
        EXPECT_EQ(node.GetSliceCount(), c.used) << c.asked;
    }
    node.m_shadowArea.SetValue(4.0f);
    node.m_shadowMaxDistance.SetValue(10.0f);
    const Tessarine::Core::Matrix44 ortho = node.LightProjection(Scenegraph::kLightDirectional, 90.0f);
    // The scale is 1 / area, here 1 / 4, and the 90 degrees passed in have no part in it.
    EXPECT_FLOAT_EQ(ortho.m[0][0], 0.25f);
    // Depth maps as z * m[2][2] + m[3][2], the row-vector form. With 0.001 mapping to 0 and 10 to
    // 1, m[2][2] is 1 / 9.999 and m[3][2] is -0.001 / 9.999.
    EXPECT_FLOAT_EQ(ortho.m[2][2] * 10.0f + ortho.m[3][2], 1.0f);     // far maps to 1
    EXPECT_NEAR(ortho.m[2][2] * 0.001f + ortho.m[3][2], 0.0f, 1e-7f); // near to 0
    EXPECT_FLOAT_EQ(ortho.m[3][3], 1.0f);
    const Tessarine::Core::Matrix44 spot = node.LightProjection(Scenegraph::kLightSpot, 90.0f);
    // For a spot the angle sets the scale: 1 / tan(45 degrees) = 1. The 1 in m[2][3] and 0 in
    // m[3][3] make w equal to the view depth, so the divide by w gives perspective.
    EXPECT_NEAR(spot.m[0][0], 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(spot.m[2][3], 1.0f);
    EXPECT_FLOAT_EQ(spot.m[3][3], 0.0f);
}

TEST(MeshingVolumetricRendererNodeTest, VisibleBelowTheThresholdHidesTheVolumeInTheDrawingPasses)
{
    // 0.0005 hides and 0.001 does not, so the comparison with the threshold is strict. Pass types
    // 2 and -1 keep the volume even at a visibility of 0.
    const struct {
        int32_t passType;
        float visible;
        bool hidden;
    } cases[] = {{0, 0.0f, true},  {1, 0.0005f, true}, {3, 0.0f, true},    {-6, 0.0f, true}, {-5, 0.0f, true},
                 {2, 0.0f, false}, {-1, 0.0f, false},  {0, 0.001f, false}, {1, 1.0f, false}};
    for (const auto& c : cases)
        EXPECT_EQ(Fwd::MeshingPass::HiddenBelowVisibility(c.passType, c.visible), c.hidden)
                << c.passType << " " << c.visible;
}

// Sets the camera and a single sphere, and holds the CPU side of the comparison. CellWorld turns a
// grid cell into a world position, Distance evaluates the node tree there and Alpha applies the
// root's scale. They read the depth range and scale from the same root that Trace renders, so a
// test may change those settings before tracing.
class MeshingVolumetricRendererGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->m_time = 1.0f;
        m_context->m_frameWidth = m_context->m_frameHeight = kTracerFrame;
        Tessarine::Core::Matrix44 view, projection;
        // A translation of +3 along z puts the camera at z = -3 looking along +z, with its axes
        // parallel to the world's.
        view.m[3][2] = -kTracerCameraZ;
        // The field of view is derived from the zoom so that m[0][0] and m[1][1] come out as 1 /
        // tan(atan(1 / 1.6)) = 1.6 at the aspect ratio of 1.
        projection.SetPerspectiveFovLH(2.0f * std::atan(1.0f / kTracerZoom), 1.0f, 0.1f, 100.0f);
        m_context->m_view = view;
        m_context->m_projection = projection;
        m_context->UpdateViewMatrices();
        m_root = std::make_unique<Fwd::MeshingVolumetricRendererNode>();
        m_sphere = std::make_unique<Fwd::MeshingPrimitiveNode>();
        MeshingAddPrimitive(*m_root, *m_sphere, Fwd::MeshingPrimitiveNode::kSphere);
        m_sphere->m_sphereRadius.SetValue(0.55f);
        m_root->m_numSlices = 32;
        m_root->m_maxDepth.SetValue(8.0f);
        // The deepest point of the sphere has d = -0.55 and so an alpha of 0.825. No sample
        // saturates, which keeps differences in distance visible in the alpha throughout the
        // sphere.
        m_root->m_depthAlphaScale.SetValue(1.5f);
        // The CPU composite walks every slice and stops at no threshold. A tolerance of 0 and
        // thresholds of 100, far above the largest opacity of 1, set up the trace to be compared
        // with it.
        m_root->m_errorTolerance.SetValue(0.0f);
        m_root->m_coarseAlphaThreshold.SetValue(100.0f);
        m_root->m_fineAlphaThreshold.SetValue(100.0f);
        m_root->m_ambientIntensity.SetValue(0.5f);
        m_root->m_shadowMapSize = 64;
        m_root->m_shadowMapSlices = 32;
        m_root->m_shadowMaxDistance.SetValue(10.0f);
        // The distance test reads the fine volume after Trace has returned, so it has to be kept.
        m_root->m_keepFineVolume = true;
    }
    void TearDown() override
    {
        m_root.reset();
        m_sphere.reset();
        FwdGpuFixture::TearDown();
    }
    void Trace()
    {
        // The whole tree is compiled again on each call, so a test can trace several times and
        // change links or settings in between.
        Fwd::BaseShader* shader = m_root->GetClassShader();
        ASSERT_NE(shader, nullptr);
        m_root->SetDocumentShader(shader);
        m_root->GetGenerator().CompileForChildren(shader, m_root.get(), false, true);
        ASSERT_NE(m_root->GetGenerator().GetShader(), nullptr);
        m_root->Trace(m_context.get());
    }
    // The world position of a cell of an n-cell camera grid.
    MeshingVec3 CellWorld(float x, float y, float z, uint32_t nx, uint32_t ny, uint32_t nz) const
    {
        const float px = (x + 0.5f) / float(nx), py = (y + 0.5f) / float(ny), pz = (z + 0.5f) / float(nz);
        // The depth carries an offset of 0.001 of the range. Cell z = 11 of 32 gives pz = 0.359375
        // and a depth of 0.360375 * 8 = 2.883, so world z is -0.117.
        const float depth = (pz + 0.001f) * m_root->m_maxDepth.GetValue();
        const auto& p = m_context->m_projection;
        // Inverts the projection at that depth. Column 16 of 32 gives 2 * px - 1 = 0.03125, and
        // 0.03125 / 1.6 * 2.883 is about 0.056. The y term is flipped because row 0 is at the top
        // of the frame.
        return {(2.0f * px - 1.0f - p.m[2][0]) / p.m[0][0] * depth, (1.0f - 2.0f * py - p.m[2][1]) / p.m[1][1] * depth,
                depth + kTracerCameraZ};
    }
    float Distance(const MeshingVec3& w) const
    {
        std::array<float, 4> colour;
        return MeshingDistanceReference(1.0f).Evaluate(m_root.get(), w, colour);
    }
    // At the fixture's scale of 1.5, d = -0.4 gives 0.6; any point outside the surface gives 0.
    float Alpha(float d) const { return std::clamp(-d * m_root->m_depthAlphaScale.GetValue(), 0.0f, 1.0f); }

    std::unique_ptr<Fwd::MeshingVolumetricRendererNode> m_root;
    std::unique_ptr<Fwd::MeshingPrimitiveNode> m_sphere;
};

TEST_F(MeshingVolumetricRendererGpuTest, RefinedDistancesMatchTheFieldInsideTheSpans)
{
    Trace();
    D3D11::VolumeTexture* fine = m_root->GetFineVolume();
    ASSERT_NE(fine, nullptr);
    const uint32_t n = 32;
    ASSERT_EQ(fine->GetDesc().Width, n);
    ASSERT_EQ(fine->GetDesc().Depth, n);
    std::vector<float> values;
    for (const auto& t : HalfFloatTexels(ReadTexture(m_gpu, m_gpuContext, fine->GetTexture(), 0), 1))
        values.push_back(t[0]);
    ASSERT_EQ(values.size(), size_t(n) * n * n);
    int refined = 0, faults = 0, missed = 0;
    for (uint32_t z = 0; z < n; ++z)
        for (uint32_t y = 0; y < n; ++y)
            for (uint32_t x = 0; x < n; ++x) {
                const float gpu = values[(size_t(z) * n + y) * n + x];
                const float cpu = Alpha(Distance(CellWorld(float(x), float(y), float(z), n, n, n)));
                // Values above 1000 mark cells that were not refined. They are no real distances
                // and must be sorted out before any comparison.
                if (gpu > 1000.0f) {
                    // Outside every span: the field there must be empty.
                    if (cpu > 0.02f) ++missed;
                    continue;
                }
                ++refined;
                // Alphas are compared, not distances, so two different positive distances count as
                // equal: both are empty space.
                if (std::fabs(Alpha(gpu) - cpu) > 0.01f) ++faults;
            }
    EXPECT_GT(refined, 0);
    // Fewer than 8192 of the 32768 cells may be refined. Without this bound, a tracer that refined
    // the entire grid would pass too.
    EXPECT_LT(refined, int(n * n * n) / 4);
    EXPECT_EQ(faults, 0);
    EXPECT_EQ(missed, 0);
}

TEST_F(MeshingVolumetricRendererGpuTest, TracedColourIsTheFrontToBackCompositeOfTheField)
{
    Trace();
    D3D11::VolumeTexture* buffer = m_root->GetRenderBuffer();
    ASSERT_NE(buffer, nullptr);
    // Each of the 32 slices is sampled 8 times, so one step covers 8 / 256 = 0.03125 units of
    // depth.
    const uint32_t n = 32, depth = 8 * 32;
    ASSERT_EQ(buffer->GetDesc().Width, n);
    const auto texels = HalfFloatTexels(ReadTexture(m_gpu, m_gpuContext, buffer->GetTexture(), 0), 4);
    ASSERT_EQ(texels.size(), size_t(n) * n);
    const float ambient = m_root->m_ambientIntensity.GetValue();
    int faults = 0, covered = 0;
    for (uint32_t y = 0; y < n; ++y)
        for (uint32_t x = 0; x < n; ++x) {
            float alpha = 0.0f;
            for (uint32_t k = 0; k < depth; ++k) {
                // This loop has to run from near to far, because each sample is weighted by what
                // the nearer ones let through: two samples of 0.5 give 0.5 and then 0.75.
                const float pz = (k + 0.5f) / float(depth);
                const float a = Alpha(Distance(CellWorld(float(x), float(y), float(k), n, n, depth)))
                                * std::exp2(-std::max(pz - 0.8f, 0.0f) * 30.0f);
                alpha += a * (1.0f - alpha);
            }
            const auto& t = texels[size_t(y) * n + x];
            if (alpha > 0.5f) ++covered;
            // Without a light the colour is the ambient term over the alpha.
            if (std::fabs(t[3] - alpha) > 0.03f || std::fabs(t[0] - ambient * alpha) > 0.03f) ++faults;
        }
    EXPECT_GT(covered, 20);
    // Of the 1024 columns, four may miss the tolerance of 0.03. The count of covered columns above
    // makes sure that the sphere is in view and the agreement is not just between empty columns.
    EXPECT_LE(faults, 4);
}

TEST_F(MeshingVolumetricRendererGpuTest, OnlyTheFirstTwoLightsCastShadows)
{
    Scenegraph::LightNode lights[3];
    for (auto& light : lights) {
        light.m_lightKind = Scenegraph::kLightDirectional;
        light.m_worldMatrix.m[3][2] = -3.0f;
    }
    // lastKind goes to the last linked light; those before it are directional. The case with three
    // lights expects two shadows, and only the omni case expects point lights to be reported.
    const struct {
        int linked;
        int32_t lastKind;
        int shadows;
        bool points;
    } cases[] = {
            {0, Scenegraph::kLightDirectional, 0, false}, {1, Scenegraph::kLightDirectional, 1, false},
            {2, Scenegraph::kLightSpot, 2, false},        {3, Scenegraph::kLightDirectional, 2, false},
            {2, Scenegraph::kLightOmni, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.linked);
        // Links add up across AddLink calls, so each case starts from none; otherwise the second
        // case's light would still be linked in the third.
        m_root->m_lights.ClearLinks();
        for (int i = 0; i < c.linked; ++i) {
            // Setting the kind of every linked light also undoes the kind that an earlier case
            // gave to the same node.
            lights[i].m_lightKind = i == c.linked - 1 ? c.lastKind : Scenegraph::kLightDirectional;
            m_root->m_lights.AddLink(&lights[i]);
        }
        Trace();
        int shadows = 0;
        for (uint32_t i = 0; i < Fwd::MeshingVolumetricRendererNode::kMaxLights; ++i) {
            const auto& slot = m_root->GetLightSlot(i);
            // A slot without a shadow volume is unused and has no sizes to check.
            if (!slot.shadow) continue;
            ++shadows;
            EXPECT_EQ(slot.shadow->GetDesc().Width, 64u);
            EXPECT_EQ(slot.shadow->GetDesc().Depth, 32u);
            ASSERT_NE(slot.blurred, nullptr);
            // The blurred volume is a quarter of the shadow volume on the axes checked: 64 / 4 =
            // 16 and 32 / 4 = 8.
            EXPECT_EQ(slot.blurred->GetDesc().Width, 16u);
            EXPECT_EQ(slot.blurred->GetDesc().Depth, 8u);
        }
        EXPECT_EQ(shadows, c.shadows);
        EXPECT_EQ(m_root->UsesPointLights(), c.points);
    }
    for (auto& light : lights) light.m_lightKind = Scenegraph::kLightDirectional;
    // The root outlives the local lights, so no link to them may remain when the test returns.
    m_root->m_lights.ClearLinks();
}

TEST_F(MeshingVolumetricRendererGpuTest, ADirectionalShadowDeepensBehindTheSphere)
{
    Scenegraph::LightNode light;
    light.m_lightKind = Scenegraph::kLightDirectional;
    light.m_worldMatrix.m[3][2] = -3.0f; // at z = -3 looking along +z
    for (Scenegraph::Envelope* e : {&light.m_colourR, &light.m_colourG, &light.m_colourB, &light.m_brightness})
        e->SetValue(1.0f);
    m_root->m_lights.AddLink(&light);
    // An area of 1 makes the shadow map span -1 to 1 across the light. Texel 32 of 64 then lies at
    // 0.016, almost on the sphere's axis, and texel 1 at -0.953, well clear of the radius of 0.55.
    m_root->m_shadowArea.SetValue(1.0f);
    m_root->m_maxDepth.SetValue(6.0f);
    Trace();
    D3D11::VolumeTexture* shadow = m_root->GetLightSlot(0).shadow;
    ASSERT_NE(shadow, nullptr);
    const uint32_t n = 64, d = 32;
    std::vector<float> values;
    for (const auto& t : HalfFloatTexels(ReadTexture(m_gpu, m_gpuContext, shadow->GetTexture(), 0), 1))
        values.push_back(t[0]);
    ASSERT_EQ(values.size(), size_t(n) * n * d);
    auto at = [&](uint32_t x, uint32_t y, uint32_t z) { return values[(size_t(z) * n + y) * n + x]; };
    // Through the centre the accumulation is nothing in front of the sphere
    // (depths 2.45 .. 3.55 of 10: slices 8 .. 11), jumps past it and then
    // fades by 0.98 a slice; at a corner nothing is in the way.
    EXPECT_FLOAT_EQ(at(32, 32, 0), 0.0f);
    // A slice is 10 / 32 = 0.3125 deep. Slice 6 is centred at 2.03, short of the sphere's front at
    // 2.45, and slice 16 at 5.16, beyond its back at 3.55.
    EXPECT_FLOAT_EQ(at(32, 32, 6), 0.0f);
    EXPECT_GT(at(32, 32, d / 2), 1.0f);
    EXPECT_LT(at(32, 32, d - 1), at(32, 32, d / 2));
    // From slice 16 to slice 31 there are 15 steps, and 0.98^15 is about 0.739, so an accumulation
    // of 2 would end near 1.48.
    EXPECT_NEAR(at(32, 32, d - 1), at(32, 32, d / 2) * std::pow(0.98f, float(d - 1 - d / 2)), 0.02f);
    EXPECT_FLOAT_EQ(at(1, 1, d - 1), 0.0f);
    // The light's direct term lifts the traced colour above the ambient
    // term alone (0.5 of the alpha).
    const auto traced = HalfFloatTexels(ReadTexture(m_gpu, m_gpuContext, m_root->GetRenderBuffer()->GetTexture(), 0));
    // The render buffer is 32 texels wide, while n here is the shadow map's 64, so the row stride
    // is written out.
    const auto& centre = traced[16 * 32 + 16];
    EXPECT_GT(centre[3], 0.5f);
    // Without a light the ratio of colour to alpha would be 0.5, so passing 1 takes a direct term
    // larger than the ambient one.
    EXPECT_GT(centre[0], 1.0f * centre[3]);
    m_root->m_lights.ClearLinks();
}

TEST_F(MeshingVolumetricRendererGpuTest, StaticShadowsAreMadeOnceAndKept)
{
    Scenegraph::LightNode light;
    light.m_lightKind = Scenegraph::kLightDirectional;
    light.m_worldMatrix.m[3][2] = -3.0f;
    m_root->m_lights.AddLink(&light);
    m_root->m_staticShadows = 1;
    Trace();
    D3D11::VolumeTexture* first = m_root->GetLightSlot(0).shadow;
    ASSERT_NE(first, nullptr);
    Trace();
    // Comparing pointers shows that the second trace kept the volume in its slot; the contents are
    // not read back.
    EXPECT_EQ(m_root->GetLightSlot(0).shadow, first);
    // Static shadows survive a new trace but not this release, which must empty the slot. After
    // it, the old pointer may not be dereferenced.
    m_root->ReleaseFrameResources();
    EXPECT_EQ(m_root->GetLightSlot(0).shadow, nullptr);
    m_root->m_lights.ClearLinks();
}

} // namespace
