// The field-to-field emitter: a source field's colour (tinted, scaled and
// blended) and velocity (scaled and added) copied into another field; a
// flow field gives velocity only; zero amounts skip their pass.
#include "fwd/FwdTestSupport.h"
#include "support/gpu/ReadBack.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/fields/FieldFieldEmitterNode.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/fields/FlowFieldNode.h"

#include <gtest/gtest.h>

#include <array>

namespace TessTest {
namespace {

namespace Gpu = Tessarine::Platform::Gpu;
using Tessarine::Core::Ref;
using FieldFieldTexel = std::array<float, 4>;

// Draws one emitter into small float targets, each cleared to a single colour, and reads one texel
// back to compare with a value worked out by hand. The test bodies rely on SetUp having opened a
// frame on the shared context. Because each target is uniform, resampling a source cannot change
// its values, and one texel can stand for the whole result.
class FieldFieldEmitterGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        const float black[4] = {0, 0, 0, 0};
        BeginFrame({0}, black);
        m_context->m_time = 0.5f;
    }
    Ref<D3D11::RenderTarget> Target(const FieldFieldTexel& fill, Gpu::Format format, uint32_t size = 16)
    {
        Ref<D3D11::RenderTarget> target(new D3D11::RenderTarget());
        // ASSERT_TRUE only compiles in a function returning void, so a failed Create is recorded
        // with EXPECT_TRUE here.
        EXPECT_TRUE(target->Create(size, size, format, 1));
        target->Clear(fill[0], fill[1], fill[2], fill[3]);
        return target;
    }
    // Index 37 in a target 16 wide is row 2, column 5 (2 x 16 + 5), clear of the edges. The index
    // counts texels, not floats, so it holds for both the four-channel and the two-channel format.
    FieldFieldTexel Texel(D3D11::RenderTarget* target, size_t channels, size_t index = 37)
    {
        return HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), target->GetTexture()->GetTexture()),
                               channels)[index];
    }
};

TEST_F(FieldFieldEmitterGpuTest, ColourAndVelocityFollowTheSourceKindAndTheAmounts)
{
    // A source field of colour (0.5, 0.25, 1, 0.8) and velocity (0.2, -0.1)
    // at a quarter of the emitting field's size (resampled), and a flow
    // field of velocity (-0.3, 0.4).
    Fwd::FieldNode field;
    field.m_endTime = 100000;
    Ref<D3D11::RenderTarget> sourceColour = Target({0.5f, 0.25f, 1.0f, 0.8f}, Gpu::FORMAT_R16G16B16A16_FLOAT, 4);
    Ref<D3D11::RenderTarget> sourceVelocity = Target({0.2f, -0.1f, 0, 0}, Gpu::FORMAT_R16G16_FLOAT, 4);
    // The node gets raw pointers. The Refs in this body own the targets and must outlive each
    // Emit2D call that reads them.
    field.m_colourTarget2D = sourceColour.Get();
    field.m_velocityTarget2D = sourceVelocity.Get();
    Fwd::FlowFieldNode flow;
    flow.m_endTime = 100000;
    Ref<D3D11::RenderTarget> flowVelocity = Target({-0.3f, 0.4f, 0, 0}, Gpu::FORMAT_R16G16_FLOAT);
    flow.m_flowTarget2D = flowVelocity.Get();

    const FieldFieldTexel startColour = {0.1f, 0.2f, 0.3f, 1.0f};
    const FieldFieldTexel startVelocity = {0.1f, 0.1f, 0, 0};
    // First row traced: rgb is (0.5 x 1, 0.25 x 0.5, 1 x 0.5) = (0.5, 0.125, 0.5), alpha is 0.8 x
    // 1 x 0.5 = 0.4, and velocity is 0.1 + 0.2 x 2 = 0.5 and 0.1 - 0.1 x 2 = -0.1. A start value
    // in a row means that target must come through unchanged.
    const struct {
        const char* what;
        Tessarine::Scenegraph::BaseNode* source;
        float blendAmount, velocityScale;
        FieldFieldTexel colour, velocity;
    } cases[] = {
        // Solid: (s x colour).rgb, s.a x colour.a x blend amount.
        {"field", &field, 0.5f, 2.0f, {0.5f, 0.125f, 0.5f, 0.4f}, {0.5f, -0.1f, 0, 0}},
        {"field, no blend amount", &field, 0.0f, 2.0f, startColour, {0.5f, -0.1f, 0, 0}},
        {"field, no velocity scale", &field, 0.5f, 0.0f, {0.5f, 0.125f, 0.5f, 0.4f}, startVelocity},
        {"flow field", &flow, 0.5f, 1.0f, startColour, {-0.2f, 0.5f, 0, 0}},
        {"nothing linked", nullptr, 0.5f, 1.0f, startColour, startVelocity},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new emitter per case starts with no link and its own emission count. The targets are
        // new too, since velocity is added to what is already there.
        Fwd::FieldFieldEmitterNode emitter;
        emitter.m_blendMode = 0;
        const float tint[4] = {1.0f, 0.5f, 0.5f, 1.0f};
        std::copy(tint, tint + 4, emitter.m_colour);
        emitter.m_blendAmount.SetDefault(c.blendAmount);
        emitter.m_blendAmount.Evaluate(0.0f);
        emitter.m_velocityScale.SetDefault(c.velocityScale);
        emitter.m_velocityScale.Evaluate(0.0f);
        if (c.source) emitter.m_field.AddLink(c.source);
        Ref<D3D11::RenderTarget> colour = Target(startColour, Gpu::FORMAT_R16G16B16A16_FLOAT);
        Ref<D3D11::RenderTarget> velocity = Target(startVelocity, Gpu::FORMAT_R16G16_FLOAT);
        // The results are read through the Refs, not these slots, so the emitter has to write into
        // the very targets it was handed.
        D3D11::RenderTarget* colourSlot = colour.Get();
        D3D11::RenderTarget* velocitySlot = velocity.Get();
        emitter.Emit2D(m_context.get(), &colourSlot, &velocitySlot);
        // The count goes up once per emission, not per pass: it is 1 whether colour, velocity or
        // both were drawn.
        EXPECT_EQ(emitter.m_emissionCount, c.source ? 1 : 0);
        const FieldFieldTexel gotColour = Texel(colour.Get(), 4), gotVelocity = Texel(velocity.Get(), 2);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(gotColour[k], c.colour[k], 2e-3f) << "colour " << k;
        for (int k = 0; k < 2; ++k) EXPECT_NEAR(gotVelocity[k], c.velocity[k], 2e-3f) << "velocity " << k;
    }
    // The Refs were declared after their nodes, so they are destroyed first. Clearing the pointers
    // keeps the nodes from holding targets that are already gone when their own destructors run.
    field.m_colourTarget2D = nullptr;
    field.m_velocityTarget2D = nullptr;
    flow.m_flowTarget2D = nullptr;
}

TEST_F(FieldFieldEmitterGpuTest, AnInactiveSourceEmitsNothingAndEmitOnceCountsOnce)
{
    Fwd::FieldNode field;
    field.m_endTime = 100000;
    Ref<D3D11::RenderTarget> sourceColour = Target({1, 1, 1, 1}, Gpu::FORMAT_R16G16B16A16_FLOAT);
    field.m_colourTarget2D = sourceColour.Get();
    Fwd::FieldFieldEmitterNode emitter;
    emitter.m_blendMode = 0;
    emitter.m_emitOnce = 1;
    emitter.m_field.AddLink(&field);
    Ref<D3D11::RenderTarget> colour = Target({0, 0, 0, 0}, Gpu::FORMAT_R16G16B16A16_FLOAT);
    D3D11::RenderTarget* slot = colour.Get();
    field.m_enabled = 0;
    // The disabled source comes first to show that a call which emits nothing does not use up the
    // single emission. The velocity slot array may be null when only colour is wanted.
    emitter.Emit2D(m_context.get(), &slot, nullptr);
    EXPECT_EQ(emitter.m_emissionCount, 0);
    EXPECT_EQ(Texel(colour.Get(), 4)[0], 0.0f);
    field.m_enabled = 1;
    emitter.Emit2D(m_context.get(), &slot, nullptr);
    emitter.Emit2D(m_context.get(), &slot, nullptr);
    // Only the count shows that the second call was held back: a solid blend of 1 over 1 would
    // leave red at 1 either way.
    EXPECT_EQ(emitter.m_emissionCount, 1);
    EXPECT_NEAR(Texel(colour.Get(), 4)[0], 1.0f, 1e-3f);
    field.m_colourTarget2D = nullptr;
}

} // namespace
} // namespace TessTest
