// "Spline Emitter": its properties through a document, saved and read
// back, pushed into the run-time emitter, its answers, and whether it
// offers a source.
#include "fwd/particles/ParticleGPUSplineEmitterNode.h"
#include "fwd/rigs/SplineNode.h"
#include "fwdfx/particles/FwdParticleGPUSplineEmitterNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "scenegraph/RenderContext.h"

#include "NodeTypeDocumentTest.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using Request = FXBase::PropertyRequest;
using SplineEmitter = Fwd::ParticleGPUSplineEmitterNode;
using TessTest::NumberPrp;

namespace {

// Loads the spline emitter from document text and evaluates its run-time envelopes directly,
// without running a frame. Load() wraps the properties in an effect and a layer, and Evaluated()
// hands back the run-time emitter once its envelopes hold their values for time 0. The first test
// also saves a loaded node and reads the result into a new document, so a value must survive
// writing as well as reading. Open() has to come before each further document, and nodes from the
// earlier one are dropped at that point.
class SplineEmitterInDocument : public TessTest::NodeTypeDocumentTest {
protected:
    // Takes the groups' markup alone; an empty string gives a node with nothing but defaults. The
    // result can be null, so callers assert it before use.
    FwdParticleGPUSplineEmitterNode* Load(const std::string& properties)
    {
        return LoadNode<FwdParticleGPUSplineEmitterNode>(
            TessTest::LayerDocument(TessTest::EffectElement(FwdParticleGPUSplineEmitterNode::kClassId, properties)));
    }
    // GetValue() in the tests reads what this evaluation leaves in the envelopes, so it has to run
    // first. The reference is to the node's own emitter and must not be used once the node is
    // gone.
    static SplineEmitter& Evaluated(FwdParticleGPUSplineEmitterNode& node)
    {
        SplineEmitter& runtime = node.GetEmitterNode();
        Scenegraph::RenderContext frame;
        runtime.EvaluateEnvelopes(&frame, 0.0f, false);
        return runtime;
    }
};

TEST_F(SplineEmitterInDocument, DefaultsAndSavedValuesReachTheRuntimeEmitter)
{
    FwdParticleGPUSplineEmitterNode* fresh = Load("");
    ASSERT_NE(fresh, nullptr);
    EXPECT_STREQ(fresh->GetTypeName(), "Spline Emitter");
    {
        const SplineEmitter& e = Evaluated(*fresh);
        // The rows refer to the envelopes and do not copy them, so the table is good only as long
        // as the emitter.
        const struct {
            const Scenegraph::Envelope& envelope;
            float value;
        } defaults[] = {
            {e.m_radius, 0.2f},        {e.m_splineTimeMax, 5.0f},    {e.m_followSplineRate, 1.0f},
            {e.m_randomness, 0.0f},    {e.m_lifeRandomness, 0.9f},   {e.m_maxParticleCount, 30000.0f},
        };
        for (const auto& v : defaults) EXPECT_FLOAT_EQ(v.envelope.GetValue(), v.value) << v.envelope.GetName();
        EXPECT_EQ(e.m_respawn, 1u);
    }
    // Values are spread over three groups and differ from the defaults tested above, such as 0.75
    // against 0.2 for the radius. A value lost on the way would therefore not pass unnoticed.
    const std::string properties =
        "<GRP name=\"Attributes\">" + NumberPrp("Radius", "0.75") + NumberPrp("Spline Time Min", "0.25") +
        NumberPrp("Initial Spline Normal Velocity", "2") + NumberPrp("Follow Spline Amount", "0.5") +
        "</GRP><GRP name=\"Emission\">" + NumberPrp("Life", "7") + NumberPrp("Respawn Enabled", "0") +
        NumberPrp("Emission Rate", "3") + "</GRP><GRP name=\"Material\">" + NumberPrp("Colour", "0.1,0.2,0.3,0.4", 4) +
        "</GRP>";
    Open();
    FwdParticleGPUSplineEmitterNode* loaded = Load(properties);
    ASSERT_NE(loaded, nullptr);
    // Save() returns the effect's text, which is why it goes back through LayerDocument() below
    // without EffectElement(). The node read from it is the one checked; the saved text is printed
    // if that load fails.
    const std::string saved = Save(*loaded);
    Open();
    auto* node = LoadNode<FwdParticleGPUSplineEmitterNode>(TessTest::LayerDocument(saved));
    ASSERT_NE(node, nullptr) << saved;
    const SplineEmitter& e = Evaluated(*node);
    EXPECT_EQ(e.m_respawn, 0u);
    const struct {
        const Scenegraph::Envelope& envelope;
        float value;
    } envelopes[] = {
        {e.m_radius, 0.75f}, {e.m_splineTimeMin, 0.25f}, {e.m_initialNormalVelocity, 2.0f},
        {e.m_followSplineAmount, 0.5f}, {e.m_life, 7.0f}, {e.m_emissionRate, 3.0f}, {e.m_materialBlue, 0.3f},
    };
    for (const auto& v : envelopes) EXPECT_FLOAT_EQ(v.envelope.GetValue(), v.value) << v.envelope.GetName();
    const struct {
        const char* group;
        const char* name;
        int32_t widget;
    } widgets[] = {
        {"Emission", "Respawn Enabled", Request::WIDGET_CHECKBOX},
        {"Material", "Colour", Request::WIDGET_COLOUR},
    };
    for (const auto& w : widgets) {
        // FindProperty() can come back null for a name or group that does not match, so the
        // property is asserted before the node fills in the request.
        Request request(Request::REQUEST_WIDGET_KIND, node->FindProperty(w.group, w.name));
        ASSERT_NE(request.m_property, nullptr) << w.name;
        node->DescribeProperty(request);
        EXPECT_EQ(request.m_widgetKind, w.widget) << w.name;
    }
}

TEST_F(SplineEmitterInDocument, OffersASourceOnlyWithAnEnabledSpline)
{
    FwdParticleGPUSplineEmitterNode* node = Load("");
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->IsSourceAvailable());
    Fwd::SplineNode spline;
    // The link is made on the run-time emitter, and the node type's answer follows at once, with
    // no frame between.
    node->GetEmitterNode().m_splineNode.AddLink(&spline);
    EXPECT_TRUE(node->IsSourceAvailable());
    // The spline stays linked, so this shows that a link alone is not enough.
    spline.m_enabled = 0;
    EXPECT_FALSE(node->IsSourceAvailable());
    // The spline is a local and is destroyed before the fixture is, so the emitter must let go of
    // it first.
    node->GetEmitterNode().m_splineNode.ClearLinks();
}

} // namespace
