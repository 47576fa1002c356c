// "Screen Emitter": its properties through a document (the older
// "Attributes" group of video and emission properties included), saved and
// read back, pushed into the run-time emitter, and its answers; the run-time
// emitter's inputs and envelopes in their order.
#include "fwd/layers/RenderLayerNode.h"
#include "fwd/particles/ParticleGPUScreenEmitterNode.h"
#include "fwdfx/particles/FwdParticleGPUScreenEmitterNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "scenegraph/RenderContext.h"

#include "NodeTypeDocumentTest.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using Request = FXBase::PropertyRequest;
using ScreenEmitter = Fwd::ParticleGPUScreenEmitterNode;
using TessTest::NumberPrp;

namespace {

// The fixture pairs loading with evaluation. Load() makes the node from property text, and
// Evaluated() returns the node's own run-time emitter, by reference, after its envelopes have been
// worked out.
class ScreenEmitterInDocument : public TessTest::NodeTypeDocumentTest {
protected:
    FwdParticleGPUScreenEmitterNode* Load(const std::string& properties)
    {
        return LoadNode<FwdParticleGPUScreenEmitterNode>(
            TessTest::LayerDocument(TessTest::EffectElement(FwdParticleGPUScreenEmitterNode::kClassId, properties)));
    }
    static ScreenEmitter& Evaluated(FwdParticleGPUScreenEmitterNode& node)
    {
        ScreenEmitter& runtime = node.GetEmitterNode();
        Scenegraph::RenderContext frame;
        // Values such as m_life are envelopes and are evaluated at time 0 before they are read.
        // The modes and switches are plain integers.
        runtime.EvaluateEnvelopes(&frame, 0.0f, false);
        return runtime;
    }
};

// Defaults are checked on a node with no properties, then the saved values on a node that was
// loaded, saved and loaded again. "Life" and "Motion Vector Effect" come in under "Attributes"
// here, so the first load must accept that group, and the values must still be there after the
// save.
TEST_F(ScreenEmitterInDocument, DefaultsAndSavedValuesReachTheRuntimeEmitter)
{
    FwdParticleGPUScreenEmitterNode* fresh = Load("");
    ASSERT_NE(fresh, nullptr);
    EXPECT_STREQ(fresh->GetTypeName(), "Screen Emitter");
    {
        const ScreenEmitter& e = Evaluated(*fresh);
        EXPECT_EQ(e.m_useImageAlpha, 1u);
        EXPECT_EQ(e.m_pixelCullMode, 0u);
        EXPECT_FLOAT_EQ(e.m_alphaThreshold.GetValue(), 0.0f);
        EXPECT_FLOAT_EQ(e.m_maxEmissionsPerPixel.GetValue(), 1.0f);
        EXPECT_FLOAT_EQ(e.m_lifeRandomness.GetValue(), 0.9f);
        EXPECT_FLOAT_EQ(e.m_maxParticleCount.GetValue(), 30000.0f);
    }
    // "Life" and "Motion Vector Effect" under the older group name.
    const std::string properties =
        "<GRP name=\"Attributes\">" + NumberPrp("Pixel Cull/Thickness Mode", "2") +
        NumberPrp("Limit Emissions Per Pixel", "1") + NumberPrp("Max Emissions Per Pixel", "3") +
        NumberPrp("Particles Use Image Alpha", "0") + NumberPrp("Emission Velocity Normal Direction", "2") +
        NumberPrp("Motion Vector Effect", "0.5") + NumberPrp("Life", "7") + "</GRP><GRP name=\"Emission\">" +
        NumberPrp("Respawn Enabled", "0") + "</GRP>";
    Open();
    FwdParticleGPUScreenEmitterNode* loaded = Load(properties);
    ASSERT_NE(loaded, nullptr);
    // Only this text passes to the second document. If the older group were read but its values
    // not written out again, the comparisons below would find defaults, for example 1 and not 3
    // for the emissions per pixel.
    const std::string saved = Save(*loaded);
    Open();
    auto* node = LoadNode<FwdParticleGPUScreenEmitterNode>(TessTest::LayerDocument(saved));
    ASSERT_NE(node, nullptr) << saved;
    const ScreenEmitter& e = Evaluated(*node);
    EXPECT_EQ(e.m_pixelCullMode, 2u);
    EXPECT_EQ(e.m_limitEmissionsPerPixel, 1u);
    // The default is 1, so the 0 found here can only have come from the document. The same holds
    // for the cull mode, which is 0 by default and 2 here.
    EXPECT_EQ(e.m_useImageAlpha, 0u);
    EXPECT_EQ(e.m_respawn, 0u);
    const struct {
        const Scenegraph::Envelope& envelope;
        float value;
    } envelopes[] = {
        {e.m_maxEmissionsPerPixel, 3.0f},
        {e.m_emissionVelocityNormalDirection, 2.0f},
        {e.m_motionVectorEffect, 0.5f},
        {e.m_life, 7.0f},
    };
    for (const auto& v : envelopes) EXPECT_FLOAT_EQ(v.envelope.GetValue(), v.value) << v.envelope.GetName();
    const struct {
        const char* group;
        const char* name;
        int32_t widget;
    } widgets[] = {
        {"Attributes", "Limit Emissions Per Pixel", Request::WIDGET_CHECKBOX},
        {"Attributes", "Pixel Cull/Thickness Mode", Request::WIDGET_DROPDOWN},
        {"Colour Control", "Colour Selection Mode", Request::WIDGET_DROPDOWN},
        {"Material", "Colour", Request::WIDGET_COLOUR},
    };
    for (const auto& w : widgets) {
        Request request(Request::REQUEST_WIDGET_KIND, node->FindProperty(w.group, w.name));
        // A property that cannot be found ends the test at this point with its name, before the
        // node is asked to describe it.
        ASSERT_NE(request.m_property, nullptr) << w.name;
        node->DescribeProperty(request);
        EXPECT_EQ(request.m_widgetKind, w.widget) << w.name;
    }
}

// The emitter is made on its own, without a document or an editor node. Code that goes through
// inputs and envelopes by position depends on their order, so both lists are compared entry by
// entry.
TEST(ScreenEmitterRuntime, InputsAndEnvelopesInOrder)
{
    ScreenEmitter emitter;
    Scenegraph::NodeInputList inputs;
    const int32_t inputCount = emitter.GetNodeInputs(inputs);
    ASSERT_GE(inputCount, 2);
    // The emitter's own input comes first. For the envelopes below it is the other way round: the
    // base's come first and the emitter's own eleven stand at the end.
    EXPECT_EQ(inputs[0], &emitter.m_renderLayer);
    EXPECT_TRUE(emitter.m_renderLayer.AcceptsType(Fwd::RenderLayerNode::kTypeId));

    // The list receives pointers to envelopes inside the emitter, so the emitter has to outlive
    // it. Here both are locals of the same test.
    Scenegraph::EnvelopeList envelopes;
    const int32_t count = emitter.GetEnvelopes(envelopes);
    const char* const own[] = {"Life", "Randomness", "Emission Rate", "Life Randomness", "Image Colour Adaption",
                               "Motion Vector Effect", "Time Offset", "Alpha Threshold", "Luminance Offset Scale",
                               "Max Emissions Per Pixel", "Emission Velocity Normal Direction"};
    ASSERT_GE(count, 11);
    // Counting back from the end keeps the check independent of how many envelopes the base adds.
    // With 15 in total the emitter's own would be at 4 to 14. The assert on at least 11 keeps the
    // first index from going negative.
    for (int32_t i = 0; i < 11; ++i) EXPECT_STREQ(envelopes[count - 11 + i]->GetName(), own[i]);
    // A capture job is made with the node and queued by Render.
    ASSERT_NE(emitter.GetRenderJob(), nullptr);
    // The job points back to the emitter that made it, so it can find its node when it is run.
    EXPECT_EQ(emitter.GetRenderJob()->m_node, &emitter);
}

} // namespace
