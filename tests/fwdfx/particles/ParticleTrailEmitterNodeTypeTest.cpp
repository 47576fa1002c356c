// "Trail Emitter": its properties through a document, saved and read back,
// pushed into the run-time emitter, and its answers.
#include "fwd/particles/ParticleGPUTrailEmitterNode.h"
#include "fwdfx/particles/FwdParticleGPUTrailEmitterNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "scenegraph/RenderContext.h"

#include "NodeTypeDocumentTest.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using Request = FXBase::PropertyRequest;
using TrailEmitter = Fwd::ParticleGPUTrailEmitterNode;
using TessTest::NumberPrp;

namespace {

// Checks the trail emitter twice: once with no properties, for its defaults, and once with values
// that have been loaded, saved and loaded again. Control goes from Load(), which builds the
// document, to Evaluated(), which computes the run-time envelopes at time 0, and from there to the
// comparisons. No frame is run. Each new document needs Open() first, after which only nodes
// loaded from the new one are used.
class TrailEmitterInDocument : public TessTest::NodeTypeDocumentTest {
protected:
    // Uses the type's own kClassId, so the test holds no second copy of the id. The caller
    // supplies complete groups or an empty string.
    FwdParticleGPUTrailEmitterNode* Load(const std::string& properties)
    {
        return LoadNode<FwdParticleGPUTrailEmitterNode>(
            TessTest::LayerDocument(TessTest::EffectElement(FwdParticleGPUTrailEmitterNode::kClassId, properties)));
    }
    // Evaluates with a context made just for this call, then returns the emitter that the node
    // owns. Without this step the tests would read envelopes that had not been evaluated.
    static TrailEmitter& Evaluated(FwdParticleGPUTrailEmitterNode& node)
    {
        TrailEmitter& runtime = node.GetEmitterNode();
        Scenegraph::RenderContext frame;
        runtime.EvaluateEnvelopes(&frame, 0.0f, false);
        return runtime;
    }
};

TEST_F(TrailEmitterInDocument, DefaultsAndSavedValuesReachTheRuntimeEmitter)
{
    FwdParticleGPUTrailEmitterNode* fresh = Load("");
    ASSERT_NE(fresh, nullptr);
    EXPECT_STREQ(fresh->GetTypeName(), "Trail Emitter");
    {
        // The inner block ends the life of this reference before Open() replaces the document it
        // came from.
        const TrailEmitter& e = Evaluated(*fresh);
        EXPECT_FLOAT_EQ(e.m_maxParticlesPerSourceParticle.GetValue(), 50.0f);
        EXPECT_FLOAT_EQ(e.m_lifeRandomness.GetValue(), 0.0f);
        EXPECT_FLOAT_EQ(e.m_randomness.GetValue(), 0.0f);
        EXPECT_FLOAT_EQ(e.m_maxParticleCount.GetValue(), 30000.0f);
        EXPECT_EQ(e.m_respawn, 1u);
        EXPECT_EQ(e.m_useParentParticleCount, 0u);
    }
    // The two switches are set against their defaults: "Use Parent Particle Count" from 0 to 1 and
    // "Respawn Enabled" from 1 to 0. Either one left unpushed would fail below.
    const std::string properties =
        "<GRP name=\"Attributes\">" + NumberPrp("Use Parent Particle Count", "1") +
        NumberPrp("Initial Velocity Amount", "2") + NumberPrp("Initial Velocity Tangent Amount", "0.5") +
        NumberPrp("Parent Transform Weight", "0.75") + NumberPrp("Parent Transform Weight Life Coeffs", "1,0.5,0.25,0", 4) +
        "</GRP><GRP name=\"Emission\">" + NumberPrp("Life", "7") + NumberPrp("Respawn Enabled", "0") +
        NumberPrp("Emission Rate", "3") + "</GRP><GRP name=\"Material\">" + NumberPrp("Colour", "0.1,0.2,0.3,0.4", 4) +
        "</GRP>";
    Open();
    FwdParticleGPUTrailEmitterNode* loaded = Load(properties);
    ASSERT_NE(loaded, nullptr);
    // From here the values have to pass through the writer too. The first loaded node is not
    // touched after the next Open().
    const std::string saved = Save(*loaded);
    Open();
    auto* node = LoadNode<FwdParticleGPUTrailEmitterNode>(TessTest::LayerDocument(saved));
    ASSERT_NE(node, nullptr) << saved;
    const TrailEmitter& e = Evaluated(*node);
    EXPECT_EQ(e.m_useParentParticleCount, 1u);
    EXPECT_EQ(e.m_respawn, 0u);
    // The second of the four numbers "1,0.5,0.25,0". All four differ, so a shifted index would
    // give another value.
    EXPECT_FLOAT_EQ(e.m_parentTransformLifeCoeffs[1], 0.5f);
    // Plain flags are compared above one by one; this table is for envelopes, which can also name
    // themselves when a row fails. The last row takes blue, the third number of "Colour".
    const struct {
        const Scenegraph::Envelope& envelope;
        float value;
    } envelopes[] = {
        {e.m_initialVelocityAmount, 2.0f}, {e.m_initialVelocityTangentAmount, 0.5f}, {e.m_parentTransformWeight, 0.75f},
        {e.m_life, 7.0f},                  {e.m_emissionRate, 3.0f},                 {e.m_materialBlue, 0.3f},
    };
    for (const auto& v : envelopes) EXPECT_FLOAT_EQ(v.envelope.GetValue(), v.value) << v.envelope.GetName();
    // Properties are found by group and name together, so each row states the group it is stored
    // under.
    const struct {
        const char* group;
        const char* name;
        int32_t widget;
    } widgets[] = {
        {"Attributes", "Use Parent Particle Count", Request::WIDGET_CHECKBOX},
        {"Emission", "Respawn Enabled", Request::WIDGET_CHECKBOX},
        {"Material", "Colour", Request::WIDGET_COLOUR},
    };
    for (const auto& w : widgets) {
        // The request carries the property in and the answer out: DescribeProperty() fills the
        // widget kind of the same object.
        Request request(Request::REQUEST_WIDGET_KIND, node->FindProperty(w.group, w.name));
        ASSERT_NE(request.m_property, nullptr) << w.name;
        node->DescribeProperty(request);
        EXPECT_EQ(request.m_widgetKind, w.widget) << w.name;
    }
}

} // namespace
