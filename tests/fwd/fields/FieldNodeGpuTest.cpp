// The field node's update on the headless device: the order in which it
// calls the nodes of its subtree, which of them it skips, the grid sizes
// and formats it borrows, emit once across a reset, the paused clock and
// clear-every-frame, the locked update rate, what post-affectors and
// renderers receive and that releasing the frame resources returns all.
#include "fields/FieldTestSupport.h"

#include "d3d11/RenderTargetCache.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "platform/gpu/GpuTypes.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

using namespace TessTest;
namespace Gpu = Tessarine::Platform::Gpu;

namespace {

// Gives each test a fresh 8 x 8 field and a log that the recording nodes write their calls to.
// Nodes are attached by raw pointer, so their lifetime is managed here and not by the tree.
class FieldNodeGpuTest : public FieldGpuFixture {
protected:
    void SetUp() override
    {
        FieldGpuFixture::SetUp();
        m_field = std::make_unique<Fwd::FieldNode>();
        // Times are in hundredths of a second, so the field stays active up to 1000 s, well past
        // the times the tests use.
        m_field->m_endTime = 100000;
        m_field->m_width = 8;
        m_field->m_height = 8;
    }
    void TearDown() override
    {
        // The field goes first, while the children it points to still exist, then the nodes, and
        // the base fixture last.
        m_field.reset();
        m_nodes.clear();
        FieldGpuFixture::TearDown();
    }

    // Creates a node, keeps it in m_nodes and returns a plain pointer to it. The pointer stays
    // valid until TearDown, so tests can link nodes freely without unlinking them at the end.
    template <class T, class... A> T* Make(A&&... args)
    {
        auto node = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = node.get();
        m_nodes.push_back(std::move(node));
        return raw;
    }

    // The recording nodes hold this log's address, so it is declared before them and outlives
    // them.
    FieldCallLog m_log;
    std::vector<std::unique_ptr<Tessarine::Scenegraph::BaseNode>> m_nodes;
    std::unique_ptr<Fwd::FieldNode> m_field;
};

TEST_F(FieldNodeGpuTest, CallsItsSubtreeInTheFixedOrderAndSkipsOnlyInactiveNodesButNotRenderers)
{
    // Field
    //   emitter A          affector P (pre)      renderer R (disabled)
    //   emitter B -> emitter C (nested) -> post-affector Q (nested)
    //   emitter D (disabled)                     affector E (out of range)
    auto* a = Make<FieldRecordingEmitter>("A", &m_log);
    auto* p = Make<FieldRecordingAffector>("P", &m_log);
    auto* r = Make<FieldRecordingRenderer>("R", &m_log);
    auto* b = Make<FieldRecordingEmitter>("B", &m_log);
    auto* c = Make<FieldRecordingEmitter>("C", &m_log);
    // The last argument makes Q a post-affector: it runs after the emitters and works on the
    // output copy. P and E leave it out and run before the emitters.
    auto* q = Make<FieldRecordingAffector>("Q", &m_log, true);
    auto* d = Make<FieldRecordingEmitter>("D", &m_log);
    auto* e = Make<FieldRecordingAffector>("E", &m_log);
    r->m_enabled = 0;
    d->m_enabled = 0;
    e->m_startTime = 5000; // starts at 50 s; the context is at 0.5 s
    for (Tessarine::Scenegraph::BaseNode* child : std::initializer_list<Tessarine::Scenegraph::BaseNode*>{a, p, r, b, d, e})
        m_field->AddChild(child);
    b->AddChild(c);
    c->AddChild(q);

    UpdateField(*m_field);
    // P comes first although A was added before it, because affectors run ahead of emitters
    // whatever their place among the children. Emitters follow in depth-first order, so C comes
    // right after its parent B. D and E are left out, while the disabled R still receives the
    // field.
    const FieldCallLog expected = {"P.Apply2D", "A.Emit2D", "B.Emit2D", "C.Emit2D", "Q.Apply2D", "R.SetField2D"};
    EXPECT_EQ(m_log, expected);
    // A, B and C, with the nested one included; the disabled D is not collected.
    EXPECT_EQ(m_field->GetEmitters().GetCount(), 3);
    EXPECT_EQ(m_field->GetRenderers().GetCount(), 1);

    // The same tree in 3D calls the volume forms.
    m_log.clear();
    // A depth above 1 is what makes the field 3D. No reset is requested here: the next update has
    // to notice the change by itself.
    m_field->m_depth = 4;
    UpdateField(*m_field);
    const FieldCallLog expected3D = {"P.Apply3D", "A.Emit3D", "B.Emit3D", "C.Emit3D", "Q.Apply3D", "R.SetField3D"};
    EXPECT_EQ(m_log, expected3D);
    EXPECT_NE(r->m_colour3D, nullptr);
    // Renderers get the output copy, not the density volume that the simulation carries on from.
    EXPECT_EQ(r->m_colour3D, m_field->m_outputVolume);
    EXPECT_EQ(r->m_velocity3D, m_field->m_velocityVolume);
}

TEST_F(FieldNodeGpuTest, SizesClampAndTheModePicksTheFormats)
{
    // Sizes are raised to at least 1 and capped at 8192 per side in 2D and 512 in 3D, so 9000
    // becomes 8192 and -3 x 600 x 600 becomes 1 x 512 x 512. A depth of 0 or 1 means 2D. The mode
    // sets the channels of the colour grid: four for 0, one for 1 and two for 2.
    const struct {
        int32_t w, h, d, mode;
        uint32_t expectW, expectH, expectD; // expectD 0: a 2D field
        Gpu::Format colour;
    } cases[] = {
        {16, 8, 1, 0, 16, 8, 0, Gpu::FORMAT_R16G16B16A16_FLOAT},
        {0, -5, 1, 1, 1, 1, 0, Gpu::FORMAT_R16_FLOAT},
        {9000, 2, 0, 2, 8192, 2, 0, Gpu::FORMAT_R16G16_FLOAT},
        {4, 4, 2, 0, 4, 4, 2, Gpu::FORMAT_R16G16B16A16_FLOAT},
        {-3, 600, 600, 1, 1, 512, 512, Gpu::FORMAT_R16_FLOAT},
        {2, 3, 5, 2, 2, 3, 5, Gpu::FORMAT_R16G16_FLOAT},
    };
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h) + "x" + std::to_string(c.d);
        m_field->m_width = c.w;
        m_field->m_height = c.h;
        m_field->m_depth = c.d;
        m_field->m_densityFieldMode = c.mode;
        // One field serves all the cases, so a reset is requested to go with each new size and
        // mode.
        m_field->m_needsReset = 1;
        UpdateField(*m_field);
        // The clamped size is written back to the node's own members, which is why they are
        // compared and not only the textures.
        EXPECT_EQ(m_field->m_width, int32_t(c.expectW)) << what;
        EXPECT_EQ(m_field->m_height, int32_t(c.expectH)) << what;
        if (c.expectD == 0) {
            ASSERT_NE(m_field->m_colourTarget2D, nullptr) << what;
            ASSERT_NE(m_field->m_outputTarget2D, nullptr) << what;
            ASSERT_NE(m_field->m_velocityTarget2D, nullptr) << what;
            EXPECT_EQ(m_field->m_densityVolume, nullptr) << what;
            EXPECT_EQ(m_field->m_colourTarget2D->GetWidth(), c.expectW) << what;
            EXPECT_EQ(m_field->m_colourTarget2D->GetHeight(), c.expectH) << what;
            EXPECT_EQ(m_field->m_colourTarget2D->GetFormat(), c.colour) << what;
            EXPECT_EQ(m_field->m_outputTarget2D->GetFormat(), c.colour) << what;
            // The velocity format does not depend on the mode: two channels in 2D, and four in 3D,
            // as checked in the other branch.
            EXPECT_EQ(m_field->m_velocityTarget2D->GetFormat(), Gpu::FORMAT_R16G16_FLOAT) << what;
        } else {
            ASSERT_NE(m_field->m_densityVolume, nullptr) << what;
            ASSERT_NE(m_field->m_outputVolume, nullptr) << what;
            ASSERT_NE(m_field->m_velocityVolume, nullptr) << what;
            // The first 3D case follows a 2D one on the same field, so this also shows that the 2D
            // targets were let go when the field changed over.
            EXPECT_EQ(m_field->m_colourTarget2D, nullptr) << what;
            EXPECT_EQ(m_field->m_depth, int32_t(c.expectD)) << what;
            const auto& desc = m_field->m_densityVolume->GetDesc();
            EXPECT_EQ(desc.Width, c.expectW) << what;
            EXPECT_EQ(desc.Height, c.expectH) << what;
            EXPECT_EQ(desc.Depth, c.expectD) << what;
            EXPECT_EQ(desc.Format, c.colour) << what;
            EXPECT_EQ(m_field->m_outputVolume->GetDesc().Format, c.colour) << what;
            EXPECT_EQ(m_field->m_velocityVolume->GetDesc().Format, Gpu::FORMAT_R16G16B16A16_FLOAT) << what;
        }
    }
    // Releasing drops every resource, and everything goes back to the cache.
    m_field->ReleaseFrameResources();
    // Targets and volumes have different types; the casts let one list hold all six pointers.
    for (const void* member : {(const void*)m_field->m_colourTarget2D, (const void*)m_field->m_outputTarget2D,
                               (const void*)m_field->m_velocityTarget2D, (const void*)m_field->m_densityVolume,
                               (const void*)m_field->m_outputVolume, (const void*)m_field->m_velocityVolume})
        EXPECT_EQ(member, nullptr);
    D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    EXPECT_EQ(CountLent(cache), 0);
    // The volumes' locks are checked entry by entry in the cache, since null members alone would
    // not show that the cache got them back.
    for (auto* entry : cache.GetVolumeTextureList()) EXPECT_FALSE(entry->IsLocked());
}

TEST_F(FieldNodeGpuTest, EmitOnceEmitsAfterEachResetAndAPausedClockRunsNoEmitterUnlessClearingEveryFrame)
{
    auto* once = Make<FieldRecordingEmitter>("once", &m_log);
    once->m_emitOnce = 1;
    auto* always = Make<FieldRecordingEmitter>("always", &m_log);
    m_field->AddChild(once);
    m_field->AddChild(always);
    auto* renderer = Make<FieldRecordingRenderer>("R", &m_log);
    m_field->AddChild(renderer);

    // The steps run in order on one field, and each depends on what the one before left behind.
    // The second shows that the once-emitter has already run, and the fourth that a reset arms it
    // again. In the last, a step of 0 would stop both emitters, but clearing each frame makes even
    // the once-emitter fill the emptied grid again.
    const struct {
        const char* step;
        float dt;
        bool reset, clearEveryFrame;
        FieldCallLog expected;
    } steps[] = {
        {"first", 0.04f, false, false, {"once.Emit2D", "always.Emit2D", "R.SetField2D"}},
        {"second", 0.04f, false, false, {"always.Emit2D", "R.SetField2D"}},
        {"paused", 0.0f, false, false, {"R.SetField2D"}},
        {"after a reset", 0.04f, true, false, {"once.Emit2D", "always.Emit2D", "R.SetField2D"}},
        {"paused, clearing every frame", 0.0f, false, true, {"once.Emit2D", "always.Emit2D", "R.SetField2D"}},
    };
    for (const auto& s : steps) {
        m_log.clear();
        m_context->m_deltaTime = s.dt;
        if (s.reset) m_field->m_needsReset = 1;
        m_field->m_clearEveryFrame = s.clearEveryFrame;
        UpdateField(*m_field);
        EXPECT_EQ(m_log, s.expected) << s.step;
        // The renderer always gets the output copy.
        EXPECT_NE(renderer->m_colour2D, nullptr) << s.step;
        // Holds for the paused step too, where no emitter runs: the renderer is still handed the
        // current output.
        EXPECT_EQ(renderer->m_colour2D, m_field->m_outputTarget2D->GetTexture()) << s.step;
        // The update uses up the reset request; if it stayed set, the once-emitter would run in
        // each step.
        EXPECT_EQ(m_field->m_needsReset, 0) << s.step;
    }
}

TEST_F(FieldNodeGpuTest, APostAffectorChangesOnlyTheOutputCopyAndAnEmissionPersists)
{
    auto* emitter = Make<FieldRecordingEmitter>("E", &m_log);
    emitter->m_fill = true;
    // Red is written in the first update only, so in the second it can come only from the kept
    // state.
    emitter->m_emitOnce = 1;
    const float red[4] = {1, 0, 0, 1};
    std::copy(red, red + 4, emitter->m_colour);
    auto* post = Make<FieldRecordingAffector>("Q", &m_log, true);
    post->m_fill = true;
    const float blue[4] = {0, 0, 1, 1};
    std::copy(blue, blue + 4, post->m_colour);
    m_field->AddChild(emitter);
    m_field->AddChild(post);
    // Without this the fluid step would darken the red between the updates and the comparison with
    // 1.0 would fail.
    m_field->m_colourFade.SetValue(0.0f);

    // The second round is the telling one: had the post-affector written to the state, blue would
    // have been carried over and the red lost.
    for (int update = 0; update < 2; ++update) {
        UpdateField(*m_field);
        const std::vector<FieldTexel> state = ReadField(m_field->m_colourTarget2D);
        const std::vector<FieldTexel> output = ReadField(m_field->m_outputTarget2D);
        ASSERT_EQ(state.size(), 64u);
        ASSERT_EQ(output.size(), 64u);
        // Two opposite corners and row 3, column 3 (3 x 8 + 3 = 27) stand for the evenly filled
        // grid.
        for (size_t i : {size_t(0), size_t(27), size_t(63)}) {
            EXPECT_NEAR(state[i][0], 1.0f, 1e-3) << "update " << update << " texel " << i;
            EXPECT_NEAR(state[i][2], 0.0f, 1e-3) << "update " << update << " texel " << i;
            EXPECT_NEAR(output[i][0], 0.0f, 1e-3) << "update " << update << " texel " << i;
            EXPECT_NEAR(output[i][2], 1.0f, 1e-3) << "update " << update << " texel " << i;
        }
    }
}

TEST_F(FieldNodeGpuTest, TheFluidStepFadesTheColourAndInMode2CoolsAndLiftsByTheTemperature)
{
    auto* source = Make<FieldRecordingEmitter>("S", &m_log);
    source->m_fill = true;
    source->m_emitOnce = 1;
    m_field->AddChild(source);
    // With the step of 0.1 s, a rate of 0.5 leaves 1 - 0.05 = 0.95 of the colour and a cooling
    // rate of 2 leaves 1 - 0.2 = 0.8 of the temperature. No dampening means the lift can be read
    // back unreduced.
    m_field->m_colourFade.SetValue(0.5f);
    m_field->m_temperatureCoolingRate.SetValue(2.0f);
    m_field->m_updraftVelocity.SetValue(3.0f);
    m_field->m_velocityDampening.SetValue(0.0f);
    const struct {
        const char* name;
        int32_t depth, mode;
        // Read back as four channels. Mode 1 stores only the first and mode 2 the first two,
        // density then temperature; absent channels read as 0, and absent alpha as 1. That is why
        // the densities expect 0, 0, 1 after the 0.95.
        FieldTexel state;   // after the step that follows the emission
        float velocityY;
    } cases[] = {
        // The fade is clamp(1 - rate x step, 0, 1) with a step of 0.1 s.
        {"2D colours", 1, 0, {0.95f, 0.95f, 0.95f, 0.95f}, 0.0f},
        {"3D colours", 4, 0, {0.95f, 0.95f, 0.95f, 0.95f}, 0.0f},
        {"3D densities", 4, 1, {0.95f, 0.0f, 0.0f, 1.0f}, 0.0f},
        {"3D densities and temperatures", 4, 2, {0.95f, 0.8f, 0.0f, 1.0f}, 3.0f},
    };
    for (const auto& c : cases) {
        m_field->m_width = m_field->m_height = 4;
        m_field->m_depth = c.depth;
        m_field->m_densityFieldMode = c.mode;
        // A new mode takes effect on newly borrowed resources.
        m_field->ReleaseFrameResources();
        m_context->m_deltaTime = 0.1f;
        // Newly borrowed resources make this update start over, so the emit-once source fires
        // again in each case.
        UpdateField(*m_field); // cleared, then emitted
        UpdateField(*m_field); // one fluid step, no emission
        const std::vector<FieldTexel> state =
            c.depth > 1 ? ReadField(m_field->m_densityVolume) : ReadField(m_field->m_colourTarget2D);
        ASSERT_FALSE(state.empty()) << c.name;
        // A uniform grid stays uniform away from its edges: look at an inner texel.
        const FieldTexel& inner = state[c.depth > 1 ? size_t(16 + 4 + 1) : size_t(4 + 1)];
        for (size_t ch = 0; ch < 4; ++ch) EXPECT_NEAR(inner[ch], c.state[ch], 4e-3) << c.name << " channel " << ch;
        if (c.depth > 1) {
            // In a 4 x 4 x 4 volume, 16 + 4 + 1 is slice 1, row 1, column 1, the same texel as the
            // inner one above. The expected 3 is temperature 1 x updraft 3; the step of 0.1 s is
            // not a factor in it.
            const std::vector<FieldTexel> velocity = ReadField(m_field->m_velocityVolume);
            ASSERT_FALSE(velocity.empty()) << c.name;
            // Lifted by temperature x updraft once per update, before the temperature cooled.
            EXPECT_NEAR(velocity[16 + 4 + 1][1], c.velocityY, 4e-3) << c.name;
        }
    }
}

TEST_F(FieldNodeGpuTest, RenderingQueuesTheUpdateBeforeTheFrameOnlyWhileEnabled)
{
    auto* renderer = Make<FieldRecordingRenderer>("R", &m_log);
    m_field->AddChild(renderer);
    const float black[4] = {0, 0, 0, 1};
    const struct {
        const char* name;
        uint8_t enabled;
        int32_t visualise;
        bool updated;
    } cases[] = {{"enabled", 1, 0, true}, {"enabled, with the preview", 1, 1, true}, {"disabled", 0, 1, false}};
    for (const auto& c : cases) {
        m_log.clear();
        // Drops what the previous case left, so that a target present after the frame proves that
        // this case updated.
        m_field->ReleaseFrameResources();
        m_field->m_enabled = c.enabled;
        m_field->m_visualise = c.visualise;
        BeginFrame({0, 1}, black);
        m_context->m_deltaTime = 0.04f;
        // The outcome is looked at only after RunFrame, because Render queues the update and the
        // frame carries it out.
        m_field->Render(m_context.get(), m_manager);
        RunFrame();
        EXPECT_EQ(m_field->m_colourTarget2D != nullptr, c.updated) << c.name;
        // The renderer is the only child, so one update logs exactly one call. The disabled case
        // has the preview switched on, which shows that the preview alone does not bring about an
        // update.
        EXPECT_EQ(m_log.size(), c.updated ? 1u : 0u) << c.name;
        // The update leaves the context's step as it found it.
        EXPECT_FLOAT_EQ(m_context->m_deltaTime, 0.04f) << c.name;
    }
}

TEST_F(FieldNodeGpuTest, AnImageInputTakesTheTwoDimensionalOutputCopy)
{
    Tessarine::Core::Matrix44 transform;
    // Before the first update there is no copy; a 3D field has none.
    EXPECT_EQ(Fwd::ImageNodeInput::YieldOf(m_field.get(), &transform), nullptr);
    UpdateField(*m_field);
    ASSERT_NE(m_field->m_outputTarget2D, nullptr);
    EXPECT_EQ(Fwd::ImageNodeInput::YieldOf(m_field.get(), &transform), m_field->m_outputTarget2D->GetTexture());
    // A scale and a translation entry are sampled to show that the matrix was filled in as the
    // identity, with nothing of the field's own transform in it.
    EXPECT_FLOAT_EQ(transform.m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(transform.m[3][0], 0.0f);
    // Going to 3D on a field that had a 2D copy must take that copy away, so the input falls back
    // to null and does not keep showing the old texture.
    m_field->m_depth = 3;
    UpdateField(*m_field);
    EXPECT_EQ(Fwd::ImageNodeInput::YieldOf(m_field.get(), &transform), nullptr);
}

// Notes the step and the world matrix the context has while the affector is being called. They
// can't be read afterwards, because the update puts the context's own step back before it returns.
class FieldStepRecorder : public FieldRecordingAffector {
public:
    using FieldRecordingAffector::FieldRecordingAffector;
    void Apply2D(Fwd::RenderContext* context, D3D11::RenderTarget** c, D3D11::RenderTarget** v, int32_t l) override
    {
        m_step = context->m_deltaTime;
        m_world = context->m_world;
        // Passed on so that the call is still logged as for other recording affectors.
        FieldRecordingAffector::Apply2D(context, c, v, l);
    }
    // No case expects a negative step, so a recorder that was never called fails the first
    // comparison.
    float m_step = -1.0f;
    Tessarine::Core::Matrix44 m_world;
};

TEST_F(FieldNodeGpuTest, TheLockedRateSetsTheStepAndTheFieldTransformFollowsTheBoundingBox)
{
    auto* recorder = Make<FieldStepRecorder>("S", &m_log);
    auto* renderer = Make<FieldRecordingRenderer>("R", &m_log);
    m_field->AddChild(recorder);
    m_field->AddChild(renderer);
    m_field->m_lockUpdateRate = 1;
    // The step is 1 / rate, with rates below 1 counted as 1: both 0.5 and 0 give 1 s, which also
    // avoids a division by zero. In each case the frame's own step differs from the expected one,
    // so using it by mistake would fail.
    const struct {
        float rate, dt, expected;
    } cases[] = {{0.5f, 0.04f, 1.0f}, {60.0f, 0.04f, 1.0f / 60.0f}, {25.0f, 0.01f, 0.04f}, {0.0f, 0.02f, 1.0f}};
    for (const auto& c : cases) {
        m_field->m_lockedUpdateFramerate.SetValue(c.rate);
        m_context->m_deltaTime = c.dt;
        UpdateField(*m_field);
        EXPECT_NEAR(recorder->m_step, c.expected, 1e-6) << "rate " << c.rate;
        // The context's own step is put back.
        EXPECT_FLOAT_EQ(m_context->m_deltaTime, c.dt);
    }

    // Without a link the field uses its own world and renderers get the identity.
    m_field->m_worldMatrix.SetIdentity();
    // A shift of 2 in x, chosen so that the field's world can be told from the identity and,
    // further down, from the box's world.
    m_field->m_worldMatrix.m[3][0] = 2.0f;
    UpdateField(*m_field);
    EXPECT_FLOAT_EQ(recorder->m_world.m[3][0], 2.0f);
    EXPECT_FLOAT_EQ(renderer->m_world.m[3][0], 0.0f);
    // Linked: the box's world for the affectors, inverse(field) x box for renderers.
    auto* box = Make<Tessarine::Scenegraph::Node>();
    box->m_worldMatrix.SetIdentity();
    box->m_worldMatrix.m[0][0] = 3.0f;
    box->m_worldMatrix.m[3][1] = 5.0f;
    // Linking is enough; the box's matrix is picked up by the next update. The box comes from
    // Make, so it outlives the field that links to it.
    m_field->m_boundingBox.AddLink(box);
    UpdateField(*m_field);
    EXPECT_FLOAT_EQ(recorder->m_world.m[0][0], 3.0f);
    EXPECT_FLOAT_EQ(recorder->m_world.m[3][1], 5.0f);
    EXPECT_FLOAT_EQ(renderer->m_world.m[0][0], 3.0f);
    // The order of the product shows here. The inverse of the field moves by -2 in x first, then
    // the box scales x by 3, giving -6; the other way round it would be -2. The box's shift of 5
    // in y is unaffected, since the field neither moves nor scales y.
    EXPECT_FLOAT_EQ(renderer->m_world.m[3][0], -6.0f);
    EXPECT_FLOAT_EQ(renderer->m_world.m[3][1], 5.0f);
}

} // namespace
