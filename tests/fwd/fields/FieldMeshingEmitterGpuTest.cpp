// The procedural emitter on the headless device: a meshing sphere (radius
// 0.5) written into a 32 x 32 target, a 16^3 volume and level sets, against
// the CPU distance |p| - 0.5 and the alpha ramp saturate(-d x scale) x
// amount. The 2D grid plane is not transformed; the 3D grid points go
// through the emitter's world transform.
#include "fields/FieldTestSupport.h"
#include "meshing/MeshingTestSupport.h"

#include "fwd/fields/FieldMeshingEmitterNode.h"
#include "fwd/fields/FieldResources.h"
#include "fwd/meshingbase/MeshingPrimitiveNode.h"
#include "platform/gpu/GpuTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace TessTest;
namespace Gpu = Tessarine::Platform::Gpu;

namespace {

constexpr int kProceduralSide = 32;
constexpr int kProceduralVolumeSide = 16;
constexpr float kProceduralRadius = 0.5f;

// Holds one emitter with one sphere child for the tests below. The fixture owns both through its
// own pointers, and the tree only links them, so the link has to be undone before either object
// goes.
class FieldMeshingEmitterGpuTest : public FieldGpuFixture {
protected:
    void SetUp() override
    {
        FieldGpuFixture::SetUp();
        m_emitter = std::make_unique<Fwd::FieldMeshingEmitterNode>();
        m_emitter->m_worldMatrix.SetIdentity();
        m_sphere = std::make_unique<Fwd::MeshingPrimitiveNode>();
        MeshingAddPrimitive(*m_emitter, *m_sphere, Fwd::MeshingPrimitiveNode::kSphere);
        m_sphere->m_sphereRadius.SetValue(kProceduralRadius);
        m_emitter->m_blendMode = 0;
        m_context->m_world.SetIdentity();
        m_context->UpdateWorldMatrices();
    }
    void TearDown() override
    {
        // A test borrows at most one of the two, or neither, so a pointer can still be null here.
        // What was borrowed is given back before the base fixture is torn down.
        Fwd::ReturnFieldTarget(m_target);
        Fwd::ReturnFieldVolume(m_volume);
        // The sphere is unlinked while both ends are still alive; after that the order of the two
        // resets no longer matters to the tree.
        m_emitter->RemoveChild(m_sphere.get());
        m_emitter.reset();
        m_sphere.reset();
        FieldGpuFixture::TearDown();
    }

    // Distance and alpha at a point, as the emitter's effect forms them.
    static float Distance(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z) - kProceduralRadius; }
    // d is negative inside the sphere, so alpha grows with depth and is 0 outside. At the centre d
    // = -0.5: scale 2 gives 1.0 x amount. With scale 8 and amount 0.5, a depth of 0.05 gives 0.4 x
    // 0.5 = 0.2.
    static float Alpha(float d, float scale, float amount) { return std::clamp(-d * scale, 0.0f, 1.0f) * amount; }

    std::unique_ptr<Fwd::FieldMeshingEmitterNode> m_emitter;
    std::unique_ptr<Fwd::MeshingPrimitiveNode> m_sphere;
    D3D11::RenderTarget* m_target = nullptr;
    D3D11::VolumeTexture* m_volume = nullptr;
};

TEST_F(FieldMeshingEmitterGpuTest, TheSphereAlphaRampAndLevelSetMatchTheCpuDistanceIn2D)
{
    // Scale 2 reaches full alpha only at the centre, which tests the slope over the whole sphere.
    // Scale 8 saturates 0.125 below the surface, which tests the clamp, and its amount of 0.5 caps
    // the result at 0.5.
    const struct {
        float scale, amount;
    } cases[] = {{2.0f, 1.0f}, {8.0f, 0.5f}};
    m_target = Fwd::BorrowFieldTarget(kProceduralSide, kProceduralSide, Gpu::FORMAT_R16G16B16A16_FLOAT);
    ASSERT_NE(m_target, nullptr);
    for (const auto& c : cases) {
        m_emitter->m_distanceToAlpha.SetValue(c.scale);
        m_emitter->m_blendAmount.SetValue(c.amount);
        // Render comes before the emission in each round, after the new scale and amount are set;
        // the shader is expected to exist once it returns.
        m_emitter->Render(m_context.get(), m_manager);
        ASSERT_NE(m_emitter->GetGenerator().GetShader(), nullptr);
        // Clearing here keeps the first case's alpha from showing through in the second.
        m_target->Clear(0, 0, 0, 0);
        m_emitter->Emit2D(m_context.get(), &m_target);
        const std::vector<FieldTexel> texels = ReadField(m_target);
        ASSERT_EQ(texels.size(), size_t(kProceduralSide * kProceduralSide));
        int off = 0;
        for (int r = 0; r < kProceduralSide; ++r)
            for (int col = 0; col < kProceduralSide; ++col) {
                const auto p = FieldTexelPoint(col, r, 0, kProceduralSide, kProceduralSide, 1);
                // The y sign only turns the row direction round. The sphere is centred on y = 0
                // and y is squared, so the expected distance is the same with either sign.
                const float expected = Alpha(Distance(p[0], -p[1], 0.0f), c.scale, c.amount);
                // Misses are counted rather than reported one by one, so a wrong ramp gives a
                // single failure with the number of bad texels instead of up to 1024 messages.
                if (std::fabs(texels[size_t(r * kProceduralSide + col)][3] - expected) > 0.01f) ++off;
            }
        EXPECT_EQ(off, 0) << "scale " << c.scale;
    }
    // The level set keeps the smaller of the stored and the sphere's
    // distance in every channel.
    const float stored = 0.2f;
    // With 0.2 stored, the two distances meet at |p| = 0.7. Further out the stored value is the
    // smaller one and has to survive; nearer in the sphere's distance has to replace it.
    m_target->Clear(stored, stored, stored, stored);
    m_emitter->EmitLevelSet2D(m_context.get(), &m_target);
    const std::vector<FieldTexel> texels = ReadField(m_target);
    int off = 0;
    for (int r = 0; r < kProceduralSide; ++r)
        for (int col = 0; col < kProceduralSide; ++col) {
            const auto p = FieldTexelPoint(col, r, 0, kProceduralSide, kProceduralSide, 1);
            const float expected = std::min(stored, Distance(p[0], -p[1], 0.0f));
            for (int k = 0; k < 4; ++k)
                if (std::fabs(texels[size_t(r * kProceduralSide + col)][size_t(k)] - expected) > 0.01f) ++off;
        }
    EXPECT_EQ(off, 0);
}

TEST_F(FieldMeshingEmitterGpuTest, TheVolumeEvaluatesTheGridThroughTheEmittersTransform)
{
    const int n = kProceduralVolumeSide;
    // Row 3 holds the translation. A grid point is moved by +0.25 in x before the distance is
    // taken, so the sphere shows up centred at x = -0.25 of the grid: there the moved point is the
    // origin, d = -0.5 and alpha is 1.
    m_emitter->m_worldMatrix.m[3][0] = 0.25f;
    m_emitter->m_distanceToAlpha.SetValue(2.0f);
    m_emitter->m_blendAmount.SetValue(1.0f);
    m_emitter->Render(m_context.get(), m_manager);
    m_volume = Fwd::BorrowFieldVolume(n, n, n, Gpu::FORMAT_R16G16B16A16_FLOAT);
    ASSERT_NE(m_volume, nullptr);
    Fwd::ClearFieldVolume(m_volume);
    m_emitter->Emit3D(m_context.get(), &m_volume);
    std::vector<FieldTexel> texels = ReadField(m_volume);
    ASSERT_EQ(texels.size(), size_t(n * n * n));
    int off = 0, inside = 0;
    for (int s = 0; s < n; ++s)
        for (int r = 0; r < n; ++r)
            for (int col = 0; col < n; ++col) {
                const auto p = FieldTexelPoint(col, r, s, n, n, n);
                const float d = Distance(p[0] + 0.25f, -p[1], p[2]);
                const float a = texels[size_t((s * n + r) * n + col)][3];
                if (std::fabs(a - Alpha(d, 2.0f, 1.0f)) > 0.01f) ++off;
                // Counted from the volume itself, to make sure that the comparison also covered
                // texels with some alpha and not just empty space.
                if (a > 0.0f) ++inside;
            }
    EXPECT_EQ(off, 0);
    EXPECT_GT(inside, 0);

    // 10 is larger than any distance in this grid, so keeping the smaller value must leave the
    // sphere's own distance in each texel, outside the surface as well as inside.
    FillFieldVolume(m_volume, 10.0f);
    m_emitter->EmitLevelSet3D(m_context.get(), &m_volume);
    texels = ReadField(m_volume);
    off = 0;
    for (int s = 0; s < n; ++s)
        for (int r = 0; r < n; ++r)
            for (int col = 0; col < n; ++col) {
                const auto p = FieldTexelPoint(col, r, s, n, n, n);
                const float d = Distance(p[0] + 0.25f, -p[1], p[2]);
                if (std::fabs(texels[size_t((s * n + r) * n + col)][0] - d) > 0.01f) ++off;
            }
    EXPECT_EQ(off, 0);
}

// A sphere that notes the context's time whenever it is asked to prepare.
class TimedSphere : public Fwd::MeshingPrimitiveNode {
public:
    // Replaces the base preparation and only records, so the size of the list tells how often the
    // node was prepared and its entries tell at which time.
    void PrepareGridResources(Fwd::RenderContext* context, const Tessarine::Core::Matrix44&, int32_t, int32_t,
                              int32_t, int32_t, int32_t) override
    {
        m_preparedAt.push_back(context->m_time);
    }
    std::vector<float> m_preparedAt;
};

TEST_F(FieldMeshingEmitterGpuTest, EachTreeNodePreparesAtItsOwnTimeOffset)
{
    // Starts in hundredths: the emitter at 0.5 s, the children at 0 and 2 s.
    TimedSphere early, late;
    MeshingAddPrimitive(*m_emitter, early, Fwd::MeshingPrimitiveNode::kSphere);
    MeshingAddPrimitive(*m_emitter, late, Fwd::MeshingPrimitiveNode::kSphere);
    // With the context at 3 s, the emitter's start of 0.5 s is added, giving 3.5 s for the child
    // that starts at 0. The late child's start of 2 s is then taken off: 3.5 - 2.0 = 1.5 s.
    m_emitter->SetStartTime(50);
    late.SetStartTime(200);
    m_context->m_time = 3.0f;
    m_emitter->Render(m_context.get(), m_manager);
    m_context->m_time = 7.0f; // the field may emit with another time set
    m_target = Fwd::BorrowFieldTarget(kProceduralSide, kProceduralSide, Gpu::FORMAT_R16G16B16A16_FLOAT);
    ASSERT_NE(m_target, nullptr);
    m_emitter->Emit2D(m_context.get(), &m_target);
    // One entry each, over Render and Emit2D together: a node prepared in both calls would have
    // two.
    ASSERT_EQ(early.m_preparedAt.size(), 1u);
    ASSERT_EQ(late.m_preparedAt.size(), 1u);
    EXPECT_NEAR(early.m_preparedAt[0], 3.5f, 1e-5f);
    EXPECT_NEAR(late.m_preparedAt[0], 1.5f, 1e-5f);
    // The draw itself runs at the stored time.
    EXPECT_NEAR(m_context->m_time, 3.0f, 1e-5f);
    // The spheres are locals and the emitter lives on until TearDown, so they must leave its tree
    // before this scope ends.
    m_emitter->RemoveChild(&early);
    m_emitter->RemoveChild(&late);
}

TEST_F(FieldMeshingEmitterGpuTest, ADisabledOrForeignProceduralRootLeavesTheEmittersOwnTree)
{
    // A linked node that is not a procedural root of the emitter's kind is passed over, and the
    // emitter falls back to itself.
    Fwd::MeshingPrimitiveNode notARoot;
    m_emitter->m_proceduralRoot.AddLink(&notARoot);
    EXPECT_EQ(m_emitter->ResolveRoot(), m_emitter.get());
    Fwd::FieldMeshingEmitterNode other;
    m_emitter->m_proceduralRoot.ClearLinks();
    m_emitter->m_proceduralRoot.AddLink(&other);
    EXPECT_EQ(m_emitter->ResolveRoot(), &other);
    // The link stays in place; the enabled flag alone decides, and it is looked at on each call to
    // ResolveRoot.
    other.m_enabled = false;
    EXPECT_EQ(m_emitter->ResolveRoot(), m_emitter.get());
    // The linked nodes are locals, so the emitter must not keep links to them past the end of the
    // test.
    m_emitter->m_proceduralRoot.ClearLinks();
}

} // namespace
