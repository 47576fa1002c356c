// Render elements without a GPU: which passes each kind accepts, their sort
// keys and their view masks.

#include "fwd/render/EffectRenderElement.h"
#include "fwd/familybase/GPUParticleRenderElement.h"
#include "core/system/Ref.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "scenegraph/cameras/BaseCameraNode.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace Tessarine;

// Queues elements in the render manager without a device and checks the decisions made on the CPU
// before drawing: pass acceptance, sort keys, view masks and per-node selection. SetUp joins a
// context, a camera and a mesh to the shared manager, and the tests add elements and then question
// them directly or through PrepareFrame. An element copies what it needs from the context when it
// is added, so tests set the context first and may change it afterwards. The last test follows the
// world inverse that an element keeps between draws.
class RenderElementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_manager = Fwd::RenderManager::Acquire();
        m_context.m_renderManager = m_manager;
        m_context.m_camera = &m_camera;
        m_camera.m_projection.m[2][2] = 0.1f; // orthographic over (-1, -1)..(1, 1), z 0..10
        m_context.m_view = m_camera.m_view;
        m_context.m_projection = m_camera.m_projection;
        // The combined matrices are made from the view and projection just copied, so this call
        // has to come after both.
        m_context.UpdateViewMatrices();
        // A mesh without a material is not queued, so the shared one gets its material here.
        m_mesh.m_material = &m_material;
    }
    void TearDown() override
    {
        // The manager is shared, so the queued elements, which point into this fixture, are
        // dropped before the reference is given back.
        m_manager->ResetFrame();
        m_manager->Release();
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Scenegraph::BaseCameraNode m_camera;
    Fwd::MaterialShadingState m_material;
    Fwd::MeshRenderData m_mesh;
};

TEST_F(RenderElementTest, PassAcceptanceByKind)
{
    struct Case {
        const char* what;
        int32_t blendMode;
        bool oit;
        bool castsShadows;
        int32_t pass;
        bool accepted;
    } cases[] = {
        {"opaque in the main pass", 0, false, true, 0, true},
        {"opaque never in pass 1", 0, false, true, 1, false},
        {"opaque in the G-buffer", 0, false, true, -5, true},
        {"opaque in a shadow pass", 0, false, true, 3, true},
        {"opaque without shadows", 0, false, false, 3, false},
        {"opacity shadow never", 0, false, true, -7, false},
        {"blended in pass 1", 2, false, true, 1, true},
        {"blended not in AlphaOIT", 2, false, true, -23, false},
        {"blended OIT in AlphaOIT", 2, true, true, -23, true},
        {"blended OIT not in pass 1", 2, true, true, 1, false},
        {"blended not in the main pass", 2, false, true, 0, false},
        {"blended in a sampling pass", 2, false, true, -9, true},
    };
    for (const Case& c : cases) {
        // Each case starts with an empty frame, and the OIT flag and blend mode are set before the
        // element is made.
        m_manager->ResetFrame();
        m_manager->m_alphaOITPresent = c.oit;
        m_mesh.m_blendMode = c.blendMode;
        Fwd::MeshRenderElement* e = m_manager->AddMeshRenderElement(&m_context, &m_mesh);
        ASSERT_NE(e, nullptr);
        // The flag is set on the element itself, after it was made, so the case does not depend on
        // how the mesh data would have set it.
        e->m_castsShadows = c.castsShadows;
        EXPECT_EQ(e->WantsPass(c.pass, &m_context), c.accepted) << c.what;
    }
    // The same pass -7 that the table shows as refused is accepted once the context asks for every
    // pass.
    m_context.m_acceptAllPasses = 1;
    EXPECT_TRUE(m_manager->AddMeshRenderElement(&m_context, &m_mesh)->WantsPass(-7, &m_context));
}

TEST_F(RenderElementTest, MeshWithoutMaterialIsNotQueued)
{
    Fwd::MeshRenderData bare;
    EXPECT_EQ(m_manager->AddMeshRenderElement(&m_context, &bare), nullptr);
    EXPECT_EQ(m_manager->AddMeshRenderElement(&m_context, nullptr), nullptr);
}

TEST_F(RenderElementTest, EffectOverridesAcceptExactlyTheirPasses)
{
    Fwd::EffectRenderElement* e = m_manager->AddEffectRenderElement(&m_context, nullptr, nullptr);
    e->m_blended = false;
    // The null second argument does not matter here: a pass is accepted because its number is
    // listed.
    e->AddPassOverride(-5, nullptr);
    e->AddPassOverride(0, nullptr);
    for (int32_t pass : {-5, 0}) EXPECT_TRUE(e->WantsPass(pass, &m_context)) << pass;
    // Once an effect has overrides, a pass outside the list is refused, shadow pass 3 included.
    for (int32_t pass : {1, -18, -25, 3}) EXPECT_FALSE(e->WantsPass(pass, &m_context)) << pass;

    Fwd::EffectRenderElement* shadowOnly = m_manager->AddEffectRenderElement(&m_context, nullptr, nullptr);
    shadowOnly->m_shadowOnly = true;
    EXPECT_TRUE(shadowOnly->WantsPass(3, &m_context));
    EXPECT_FALSE(shadowOnly->WantsPass(0, &m_context));
}

TEST_F(RenderElementTest, SortKeys)
{
    // Two effects of equal priority and distance: the later one sorts 10 lower.
    Fwd::EffectRenderElement* first = m_manager->AddEffectRenderElement(&m_context, nullptr, nullptr);
    Fwd::EffectRenderElement* second = m_manager->AddEffectRenderElement(&m_context, nullptr, nullptr);
    first->ComputeSortKey(m_context.m_view);
    second->ComputeSortKey(m_context.m_view);
    // The key is priority * 1000 less sequence * 10, so elements of equal priority keep a fixed
    // order instead of depending on how the sort treats ties.
    EXPECT_FLOAT_EQ(first->m_sortKey - second->m_sortKey, 10.0f);
    second->m_sortPriority = 1.0f;
    second->ComputeSortKey(m_context.m_view);
    // Priority 1 at sequence 1 gives 1000 - 10 = 990 against 0 for the first, so priority
    // outweighs the order of adding.
    EXPECT_FLOAT_EQ(second->m_sortKey - first->m_sortKey, 990.0f);

    // A mesh in front of the camera sorts by its nearest corner; one around
    // the camera by its farthest depth.
    struct Case {
        float bounds[6];
        float key;
    } cases[] = {
        {{-1, -1, 3, 1, 1, 5}, std::sqrt(11.0f)},
        {{-1, -1, -2, 1, 1, 4}, 4.0f},
    };
    for (const Case& c : cases) {
        std::copy(c.bounds, c.bounds + 6, m_mesh.m_bounds);
        Fwd::MeshRenderElement* e = m_manager->AddMeshRenderElement(&m_context, &m_mesh);
        e->ComputeSortKey(m_context.m_view);
        EXPECT_FLOAT_EQ(e->m_sortKey, c.key);
    }
}

TEST_F(RenderElementTest, AGeometryWithoutBoundsIsNeverCulledAndSortsByItsOrigin)
{
    Core::Ref<Fwd::BaseGeometry> everywhere(new Fwd::BaseGeometry()); // no bounds set: all space
    Fwd::EffectRenderElement* e = m_manager->AddEffectRenderElement(&m_context, everywhere.Get(), nullptr);
    EXPECT_FALSE(e->m_frustumCull);
    // Transforming a box that covers all space could overflow to infinity and then to NaN. A NaN
    // key compares false with everything and would break the order of the whole list.
    for (float v : e->m_worldBounds) EXPECT_TRUE(std::isfinite(v));
    e->ComputeSortKey(m_context.m_view);
    EXPECT_TRUE(std::isfinite(e->m_sortKey));
}

// Draws nothing; records the passes it was asked to draw.
class FakeParticles final : public Fwd::GPUParticleRenderNode {
public:
    bool WantsRenderPass(int32_t passType) override { return passType == 1 || passType == -5; }
    void DrawPass(Fwd::RenderContext*, int32_t passType) override { m_drawn.push_back(passType); }
    bool GetLightingBounds(float bounds[6]) override
    {
        const float b[6] = {-1, -2, -3, 1, 2, 3};
        // The box is filled in even when the answer is false, so a caller that ignored the return
        // value would be found out.
        std::copy(b, b + 6, bounds);
        return m_hasBounds;
    }
    float GetSortPriority() override { return 2.0f; }
    std::vector<int32_t> m_drawn;
    bool m_hasBounds = true;
};

TEST_F(RenderElementTest, GpuParticlesAreBlendedAndDrawnByTheirNode)
{
    FakeParticles particles;
    // This effect takes sequence 0, so the particles get sequence 1 and the 10 subtracted in the
    // key below.
    m_manager->AddEffectRenderElement(&m_context, nullptr, nullptr); // sequence 0
    // The material state in the context is turned into a batch when the element is added, so it
    // has to be set beforehand.
    m_context.m_materialState.m_luminosity = 0.7f; // a batch of its own
    Fwd::GPUParticleRenderElement* e = m_manager->AddGPUParticleRenderElement(&m_context, &particles);
    EXPECT_TRUE(e->IsBlended());
    EXPECT_EQ(e->GetObjectIndex(), -1);
    EXPECT_NE(e->GetViewMask(&m_context), 0u);
    // The sort keys are computed and the lists sorted here; before this call neither the key nor
    // the order can be tested.
    m_manager->PrepareFrame(&m_context);
    // The node's priority of 2 and sequence 1 give 2000 - 10 = 1990.
    EXPECT_FLOAT_EQ(e->m_sortKey, 2.0f * 1000.0f - 1.0f * 10.0f);
    EXPECT_EQ(m_manager->GetBlendedCount(), 2);
    EXPECT_EQ(m_manager->GetBlended(0), e); // the highest key draws first (far to near)
    // The plain effect is blended by default, so pass 1 gathers both elements.
    EXPECT_EQ(m_manager->GatherPassElements(&m_context, 1), 2);
    m_manager->RenderBufferedDrawcalls(&m_context, 1);
    EXPECT_EQ(particles.m_drawn, std::vector<int32_t>{1});
    // Both elements are blended, so the main pass finds nothing.
    EXPECT_EQ(m_manager->GatherPassElements(&m_context, 0), 0);
    // In the G-buffer pass the particles' bounds grow their material batch.
    e->Draw(&m_context, m_manager, -5);
    // The draw leaves its batch index in the draw settings, which is how the record is found; -2
    // is the box's smallest y.
    EXPECT_FLOAT_EQ(m_manager->GetDrawCallBatch(m_context.m_drawSettings.m_materialIndex).m_bounds[1], -2.0f);
    // Without a box of its own the record keeps what it had.
    particles.m_hasBounds = false;
    // A new luminosity gives a fresh batch, as the earlier one has already grown and could not
    // show an untouched box.
    m_context.m_materialState.m_luminosity = 0.3f;
    m_manager->AddGPUParticleRenderElement(&m_context, &particles)->Draw(&m_context, m_manager, -5);
    // A fresh batch starts with an inverted box whose minimum is huge, so that the first real
    // bounds replace it; a value above 1e37 means that nothing was merged.
    EXPECT_GT(m_manager->GetDrawCallBatch(m_context.m_drawSettings.m_materialIndex).m_bounds[0], 1e37f);
}

TEST_F(RenderElementTest, ViewMaskFollowsTheFrustum)
{
    // The boxes reach 0.6 to each side in x, and the view covers x -1 to 1 and z 0 to 10. At x 3
    // the box starts at 2.4 and is out; at 1.5 it starts at 0.9 and is partly in. Bit 0 stands for
    // the single view.
    struct Case {
        float x, z;
        uint32_t mask;
    } cases[] = {{0, 1, 1}, {3, 1, 0}, {0, -5, 0}, {0, 20, 0}, {1.5f, 1, 1} /* straddles the edge */};
    for (const Case& c : cases) {
        const float bounds[6] = {c.x - 0.6f, -0.5f, c.z - 0.1f, c.x + 0.6f, 0.5f, c.z + 0.1f};
        std::copy(bounds, bounds + 6, m_mesh.m_bounds);
        Fwd::MeshRenderElement* e = m_manager->AddMeshRenderElement(&m_context, &m_mesh);
        EXPECT_EQ(e->GetViewMask(&m_context), c.mask) << c.x << " " << c.z;
        // With culling switched off, the boxes that were just rejected count as visible.
        e->m_frustumCull = false;
        EXPECT_EQ(e->GetViewMask(&m_context), 1u);
    }
}

// The frustum test against every corner's clip position worked out term by
// term: random boxes under random view-projections, with coordinates on a
// coarse grid so that many corners fall exactly on a plane, and with fine
// ones; the mask must agree for every box.
TEST_F(RenderElementTest, TheFrustumTestMatchesTheCornerByCornerProduct)
{
    auto reference = [](const float b[6], const Core::Matrix44& m) {
        // One bit stands for each of the six planes. A bit survives the AND only when all eight
        // corners are outside that plane, and only then is the box culled; a box outside by
        // several planes, none of which excludes it alone, still counts as visible.
        uint32_t allOutside = 0x3F;
        for (int corner = 0; corner < 8; ++corner) {
            // Each bit of the corner number picks minimum or maximum on one axis: corner 5 takes
            // the largest x, the smallest y and the largest z.
            const float p[3] = {b[(corner & 1) ? 3 : 0], b[(corner & 2) ? 4 : 1], b[(corner & 4) ? 5 : 2]};
            float c[4];
            for (int j = 0; j < 4; ++j) c[j] = p[0] * m.m[0][j] + p[1] * m.m[1][j] + p[2] * m.m[2][j] + m.m[3][j];
            // The comparisons are strict, so a corner exactly on a plane is inside. This is the
            // case the coarse grid is there to produce.
            allOutside &= (c[0] < -c[3] ? 1u : 0u) | (c[0] > c[3] ? 2u : 0u) | (c[1] < -c[3] ? 4u : 0u) |
                          (c[1] > c[3] ? 8u : 0u) | (c[2] < 0 ? 16u : 0u) | (c[2] > c[3] ? 32u : 0u);
        }
        return allOutside == 0 ? 1u : 0u;
    };
    // The seed is fixed, so every run tests the same boxes and a failing case number can be
    // repeated.
    uint32_t state = 12345u, seen[2] = {};
    auto next = [&state](float scale, bool coarse) {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat quickly and are dropped; the 24 bits left fit a
        // float exactly.
        const float unit = float(state >> 8) / float(1u << 24) * 2.0f - 1.0f; // -1..1
        // Coarse values are multiples of 0.5, so their products and sums are exact in float and a
        // corner can really lie on a plane. At scale 1 they run from -2 to 2.
        return coarse ? std::round(unit * 4.0f) * 0.5f * scale : unit * scale;
    };
    for (int i = 0; i < 400; ++i) {
        const bool coarse = i % 2 == 0;
        for (auto& row : m_context.m_viewProjection.m)
            for (float& v : row) v = next(1.0f, coarse);
        float bounds[6];
        for (int a = 0; a < 3; ++a) {
            const float u = next(2.0f, coarse), w = next(2.0f, coarse);
            // The two random values are put in order, since a box whose minimum exceeds its
            // maximum would not be a valid input.
            bounds[a] = std::min(u, w);
            bounds[a + 3] = std::max(u, w);
        }
        std::copy(bounds, bounds + 6, m_mesh.m_bounds);
        Fwd::MeshRenderElement* e = m_manager->AddMeshRenderElement(&m_context, &m_mesh);
        const uint32_t expected = reference(bounds, m_context.m_viewProjection);
        EXPECT_EQ(e->GetViewMask(&m_context), expected) << "case " << i;
        // The expected mask is 0 or 1 and serves as the index of the counter.
        ++seen[expected];
    }
    // Both answers occur often enough for the table to mean something.
    EXPECT_GT(seen[0], 40u);
    EXPECT_GT(seen[1], 40u);
}

TEST_F(RenderElementTest, AMeshGrowsBetweenItsGrowthStartAndEndOrWhileGrowingBack)
{
    m_mesh.m_growthStart = 1.0f;
    m_mesh.m_growthEnd = 2.0f;
    struct Case {
        float grow, growBack;
        bool growing;
    } cases[] = {
        {0.5f, 0.0f, false}, {1.5f, 0.0f, true}, {2.5f, 0.0f, false},
        {2.5f, 1.5f, true},  // growing back after the end
        {2.5f, 0.5f, false}, // the grow-back time is before the growth start
    };
    for (const Case& c : cases) {
        // The times are read from the draw settings when the element is added, so they are set
        // before it.
        m_context.m_drawSettings.m_growTime = c.grow;
        m_context.m_drawSettings.m_growBackTime = c.growBack;
        // The mesh grows from 1 to 2: time 1.5 is within, 0.5 and 2.5 are not. After the end, a
        // grow-back time of 1.5 makes it grow again, while 0.5 has not reached the start.
        EXPECT_EQ(m_manager->AddMeshRenderElement(&m_context, &m_mesh)->m_growing, c.growing)
            << c.grow << " " << c.growBack;
    }
}

TEST_F(RenderElementTest, ElementsAmongCloneInstancesKeepThemAndAreNotCulledWhole)
{
    // The instances are culled one by one when drawn: the element's own
    // bounds, far outside the view, do not hide it.
    const float outside[6] = {5, 5, 1, 6, 6, 2};
    std::copy(outside, outside + 6, m_mesh.m_bounds);
    // The buffer is never created on a device; its address alone marks the context as having
    // instances.
    Core::Ref<D3D11::StructuredBuffer> transforms(new D3D11::StructuredBuffer());
    m_context.m_cloneInstances.m_transformBuffer = transforms.Get();
    m_context.m_cloneInstances.m_transform.m[3][0] = 4.0f;
    Fwd::MeshRenderElement* mesh = m_manager->AddMeshRenderElement(&m_context, &m_mesh);
    Fwd::EffectRenderElement* effect = m_manager->AddEffectRenderElement(&m_context, nullptr, nullptr);
    // The context forgets its instances before the check, so the elements pass only if they hold
    // copies of their own.
    m_context.m_cloneInstances.Reset();
    for (Fwd::RenderElement* e : std::initializer_list<Fwd::RenderElement*>{mesh, effect}) {
        EXPECT_EQ(e->m_clones.m_transformBuffer, transforms.Get());
        EXPECT_EQ(e->m_clones.m_transform.m[3][0], 4.0f);
        // The effect was added without a geometry, so both elements are given the same outside box
        // here.
        e->SetWorldBounds(outside, m_context.m_world);
        EXPECT_EQ(e->GetViewMask(&m_context), 1u);
        e->m_clones.Reset();
        EXPECT_EQ(e->GetViewMask(&m_context), 0u) << "without instances the bounds decide";
    }
}

TEST_F(RenderElementTest, ANodesElementsAreDrawnAndCollectedWithoutTheOthers)
{
    Scenegraph::Node a, b;
    // The copy keeps the material pointer, without which the mesh would not be queued.
    Fwd::MeshRenderData blended = m_mesh;
    blended.m_blendMode = 2;
    auto queue = [&](Scenegraph::Node& node, const Fwd::MeshRenderData& mesh, float x) {
        // The node and the world are overwritten by every call, so each element must have taken
        // both when it was added.
        m_context.m_currentNode = &node;
        m_context.m_world.SetIdentity();
        m_context.m_world.m[3][0] = x;
        return m_manager->AddMeshRenderElement(&m_context, &mesh);
    };
    Fwd::MeshRenderElement* a1 = queue(a, m_mesh, 0);
    queue(b, m_mesh, 0);
    Fwd::MeshRenderElement* a2 = queue(a, m_mesh, 50); // outside the view
    queue(a, blended, 0);
    m_manager->PrepareFrame(&m_context);

    // Node a has one opaque element in view, one at x 50 and one blended. Pass 0 therefore draws
    // 1, the shadow pass takes one from each list, and the directional pass counts both opaque
    // ones because casters outside the view can still throw shadows into it.
    struct Case {
        const char* what;
        int32_t pass;
        bool opaque, blended;
        int32_t drawn;
    } cases[] = {
        {"opaque ones in view", 0, true, false, 1},
        {"blended ones", 1, false, true, 1},
        {"both lists of a shadow pass", -6, true, true, 2}, // drawn as pass 3, the far one left out
        {"directional shadows ignore the view", -17, true, false, 2},
        {"nothing asked", 0, false, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_manager->RenderNodeElements(&m_context, &a, c.pass, c.opaque, c.blended), c.drawn) << c.what;

    DynamicArray<Fwd::MeshRenderElement*> collected;
    m_manager->CollectNodeMeshElements(collected, &a);
    // Collecting ignores the view and the blend mode: the far element and the blended one are
    // included, and the opaque ones come in the order they were added.
    ASSERT_EQ(collected.GetCount(), 3);
    EXPECT_EQ(collected[0], a1);
    EXPECT_EQ(collected[1], a2);
}

TEST_F(RenderElementTest, TheElementsOfANodesInstancesAreDrawnWithItsOwnWhenAsked)
{
    Scenegraph::Node source, instance, instanceOfOther, other;
    // The link points from the instance to its source, so drawing a source with its instances
    // means looking for elements whose node names it.
    instance.m_instanceSource = &source;
    instanceOfOther.m_instanceSource = &other;
    // Every node gets one mesh at the origin, so the number drawn equals the number of nodes
    // chosen.
    for (Scenegraph::Node* node : {&source, &instance, &instanceOfOther, &other}) {
        m_context.m_currentNode = node;
        m_context.m_world.SetIdentity();
        m_manager->AddMeshRenderElement(&m_context, &m_mesh);
    }
    m_manager->PrepareFrame(&m_context);
    struct Case {
        const char* what;
        Scenegraph::Node* node;
        // The flag works only from source to instance: asking for the instances of an instance
        // does not bring in the source or its other elements.
        bool instances;
        int32_t drawn;
    } cases[] = {
        {"the source alone", &source, false, 1},
        {"the source with its instance", &source, true, 2},
        {"an instance is its own node", &instance, false, 1},
        {"an instance has no instances", &instance, true, 1},
        {"a node without instances", &instanceOfOther, true, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_manager->RenderNodeElements(&m_context, c.node, 0, true, true, c.instances), c.drawn) << c.what;
}

} // namespace

namespace {

// An element whose context restore and kept world inverse are reachable.
struct InverseKeepingElement : Fwd::RenderElement {
    // The element restores its captured state before drawing and keeps the inverse afterwards. The
    // test calls the two steps separately so that it can look at the context in between.
    void Draw(Fwd::RenderContext* context, Fwd::RenderManager*, int32_t) override
    {
        RestoreContext(*context);
        KeepWorldInverse(*context);
    }
    bool IsBlended() const override { return false; }
    bool IsOrderIndependent() const override { return false; }
    bool WantsPass(int32_t, Fwd::RenderContext*) override { return true; }
    void ComputeSortKey(const Core::Matrix44&) override {}
    uint32_t GetViewMask(Fwd::RenderContext*) override { return 1; }
    using RenderElement::KeepWorldInverse;
    using RenderElement::RestoreContext;
};

bool SameBits(const Core::Matrix44& a, const Core::Matrix44& b)
{
    // Comparing bytes is stricter than comparing floats: it tells -0 from 0, and it also accepts
    // equal NaN patterns, so only a truly identical result passes.
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

} // namespace

// The element keeps the world inverse its draw made and hands it back while
// its world matrix stays the same; whatever the world went through (moves,
// scales, a new parent, back to an earlier matrix), the inverse and its
// transpose are bit for bit the ones made fresh from the world, and one made
// for another world is never kept.
TEST_F(RenderElementTest, TheKeptWorldInverseIsTheFreshOne)
{
    auto translate = [](float x, float y, float z) {
        // The helpers set only the entries that differ from identity, so they rely on a new matrix
        // being the identity.
        Core::Matrix44 m;
        m.m[3][0] = x;
        m.m[3][1] = y;
        m.m[3][2] = z;
        return m;
    };
    auto scale = [](float x, float y, float z) {
        Core::Matrix44 m;
        m.m[0][0] = x;
        m.m[1][1] = y;
        m.m[2][2] = z;
        return m;
    };
    Core::Matrix44 turn;
    turn.m[0][0] = turn.m[1][1] = std::cos(0.7f);
    turn.m[0][1] = std::sin(0.7f);
    turn.m[1][0] = -std::sin(0.7f);
    // Vectors are rows here, so the matrix applied first stands on the left: the first parent
    // moves and then turns, and a local matrix comes before its parent.
    const Core::Matrix44 parentA = translate(5, -2, 1) * turn, parentB = scale(2, 2, 2) * translate(0, 3, 0);
    const Core::Matrix44 local = scale(1, 3, 0.5f) * translate(0.25f, 0, 0);
    // Only a repeat of the directly preceding world counts as kept. The last step returns to the
    // first matrix and still expects a new inverse, as the element holds just one; the move by
    // 0.001 shows that near matches do not count.
    struct Step {
        const char* what;
        Core::Matrix44 world;
        bool kept; // the inverse comes from the element, not made again
    } steps[] = {
        {"first draw", local * parentA, false},
        {"the same world next frame", local * parentA, true},
        {"moved", local * translate(0, 0, 1e-3f) * parentA, false},
        {"scaled unevenly", scale(1, -4, 1e-2f) * local * parentA, false},
        {"the same again", scale(1, -4, 1e-2f) * local * parentA, true},
        {"another parent", local * parentB, false},
        {"back to the first", local * parentA, false},
    };
    InverseKeepingElement element;
    for (const Step& s : steps) {
        m_context.m_world = s.world;
        element.CaptureContext(m_context);
        // Another element's draw leaves its own inverse in the context.
        m_context.m_world = translate(9, 9, 9);
        m_context.UpdateWorldProducts();
        m_context.GetWorldInverse();
        element.RestoreContext(m_context);
        // This is asked before GetWorldInverse, which makes an inverse when there is none and
        // would hide the difference.
        EXPECT_EQ(m_context.HasWorldInverse(), s.kept) << s.what;
        const Core::Matrix44 fresh = Core::MatrixInverse(nullptr, s.world);
        Core::Matrix44 freshTranspose;
        freshTranspose.SetTranspose(fresh);
        EXPECT_TRUE(SameBits(m_context.GetWorldInverse(), fresh)) << s.what;
        // The transpose is tested separately because it is kept along with the inverse and could
        // go stale by itself; under uneven scale it differs from the world matrix.
        EXPECT_TRUE(SameBits(m_context.m_worldInverseTranspose, freshTranspose)) << s.what;
        // The inverse is stored at the end of each step, as a draw would do, so that the next step
        // can find it.
        element.KeepWorldInverse(m_context);
    }
    // A draw that moved the context's world and made that inverse keeps
    // nothing of it.
    m_context.m_world = steps[0].world;
    element.CaptureContext(m_context);
    element.RestoreContext(m_context);
    ASSERT_TRUE(m_context.HasWorldInverse());
    m_context.m_world = translate(1, 2, 3);
    m_context.UpdateWorldProducts();
    m_context.GetWorldInverse();
    // The context's world no longer equals the captured one, so the element must not store this
    // inverse. If it did, the next restore would pair the old world with the inverse of the move
    // by (1, 2, 3).
    element.KeepWorldInverse(m_context);
    element.RestoreContext(m_context);
    EXPECT_TRUE(SameBits(m_context.GetWorldInverse(), Core::MatrixInverse(nullptr, steps[0].world)));
}
