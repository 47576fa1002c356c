// "Mesh Emitter": its properties through a document, saved and read back,
// pushed into the run-time emitter, and its answers.
#include "fwd/particles/ParticleGPUMeshEmitterNode.h"
#include "fwdfx/particles/FwdParticleGPUMeshEmitterNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "scenegraph/RenderContext.h"

#include "NodeTypeDocumentTest.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using Request = FXBase::PropertyRequest;
using MeshEmitter = Fwd::ParticleGPUMeshEmitterNode;
using TessTest::NumberPrp;

namespace {

// Checks the mesh emitter node from document text through to its run-time emitter, and its answers
// to the editor. Load() creates the node from a property string, and Evaluated() brings the
// envelopes to time 0 before their values are read. One test covers defaults, one sends values
// through load, save and a second load, and one gives choices outside their range. The last reads
// the emitter straight after loading, because it looks at plain fields and not at envelopes.
class MeshEmitterInDocument : public TessTest::NodeTypeDocumentTest {
protected:
    // The property string may be empty, which gives a node with its document defaults. It goes
    // inside an element with this node's class id, and callers check the result for null.
    FwdParticleGPUMeshEmitterNode* Load(const std::string& properties)
    {
        return LoadNode<FwdParticleGPUMeshEmitterNode>(
            TessTest::LayerDocument(TessTest::EffectElement(FwdParticleGPUMeshEmitterNode::kClassId, properties)));
    }
    // Hands back the emitter owned by the node after evaluating its envelopes at time 0. Without
    // that step GetValue() would not be tied to the settings just loaded. The reference must not
    // be used after the node is gone.
    static MeshEmitter& Evaluated(FwdParticleGPUMeshEmitterNode& node)
    {
        MeshEmitter& runtime = node.GetEmitterNode();
        Scenegraph::RenderContext frame;
        runtime.EvaluateEnvelopes(&frame, 0.0f, false);
        return runtime;
    }
};

TEST_F(MeshEmitterInDocument, DefaultsReachTheRuntimeEmitter)
{
    FwdParticleGPUMeshEmitterNode* node = Load("");
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Mesh Emitter");
    // An emitter without a linked mesh must still load and keep its settings; it just reports that
    // its source is not available.
    EXPECT_FALSE(node->IsSourceAvailable()) << "nothing linked";
    const MeshEmitter& e = Evaluated(*node);
    // The field is a plain unsigned number, so the enumerator is cast to the same type for the
    // comparison.
    EXPECT_EQ(e.m_spawnMode, uint32_t(MeshEmitter::kVertices));
    EXPECT_EQ(e.m_pixelCullMode, 0u);
    EXPECT_EQ(e.m_bakeTextureColours, 1u);
    EXPECT_EQ(e.m_randomiseOrder, 1u);
    EXPECT_EQ(e.m_respawn, 1u);
    EXPECT_FLOAT_EQ(e.m_maxParticleCount.GetValue(), 30000.0f);
    EXPECT_FLOAT_EQ(e.m_randomness.GetValue(), 0.0f);
    EXPECT_FLOAT_EQ(e.m_life.GetValue(), 5.0f);
    EXPECT_FLOAT_EQ(e.m_polyUseFraction.GetValue(), 1.0f);
    EXPECT_FLOAT_EQ(e.m_incidenceCoeffs[2], 1.0f);
}

TEST_F(MeshEmitterInDocument, SavedValuesReadBackAndReachTheRuntimeEmitter)
{
    // Values differ from the defaults checked in the previous test, for example life 7 against 5
    // and 500 particles against 30000, so a property lost on the way cannot pass by chance.
    const std::string properties =
        "<GRP name=\"Attributes\">" + NumberPrp("Spawn Mode", "2") +
        NumberPrp("Incidence Angle Emission Coeffs", "1,0.5,0.25,0", 4) + NumberPrp("Use Vertex Colours", "0") +
        NumberPrp("Use Mesh Colours", "0") + NumberPrp("Distribution Weightmap Index", "3") +
        NumberPrp("Bake Texture Colours", "0") + NumberPrp("Randomise Order", "0") +
        NumberPrp("Polys To Emit From Amount", "0.5") + NumberPrp("Emit Distance From Surface", "0.2") +
        NumberPrp("Emission Normal Direction Velocity", "4") + "</GRP>" + "<GRP name=\"Emission\">" +
        NumberPrp("Life", "7") + NumberPrp("Max Particle Count", "500") + NumberPrp("Respawn Enabled", "0") +
        NumberPrp("Pixel Cull Mode", "3") + NumberPrp("Alpha Threshold", "0.4") + "</GRP>" +
        "<GRP name=\"Material\">" + NumberPrp("Colour", "0.1,0.2,0.3,0.4", 4) + NumberPrp("Density", "11") + "</GRP>";
    FwdParticleGPUMeshEmitterNode* loaded = Load(properties);
    ASSERT_NE(loaded, nullptr);
    // Saves the first node before Open() starts the next document. Everything checked below has to
    // come through this text.
    const std::string saved = Save(*loaded);

    Open();
    // The saved text is already a complete element, so it goes straight into a layer and not
    // through Load().
    auto* node = LoadNode<FwdParticleGPUMeshEmitterNode>(TessTest::LayerDocument(saved));
    ASSERT_NE(node, nullptr) << saved;
    const MeshEmitter& e = Evaluated(*node);
    // Spawn mode 2 in the document means edges.
    EXPECT_EQ(e.m_spawnMode, uint32_t(MeshEmitter::kEdges));
    EXPECT_EQ(e.m_useVertexColours, 0u);
    EXPECT_EQ(e.m_useMeshColours, 0u);
    EXPECT_EQ(e.m_weightMapIndex, 3);
    EXPECT_EQ(e.m_bakeTextureColours, 0u);
    EXPECT_EQ(e.m_randomiseOrder, 0u);
    EXPECT_EQ(e.m_respawn, 0u);
    EXPECT_EQ(e.m_pixelCullMode, 3u);
    EXPECT_FLOAT_EQ(e.m_incidenceCoeffs[1], 0.5f);
    // The last coefficient is a real 0 in the document; together with index 1 it shows that the
    // four numbers keep their order.
    EXPECT_FLOAT_EQ(e.m_incidenceCoeffs[3], 0.0f);
    // Pairs each envelope, by reference, with its expected value. The colour "0.1,0.2,0.3,0.4" is
    // split over separate envelopes, of which green (0.2) and alpha (0.4) are checked.
    const struct {
        const Scenegraph::Envelope& envelope;
        float value;
    } envelopes[] = {
        {e.m_polyUseFraction, 0.5f}, {e.m_emitDistanceFromSurface, 0.2f}, {e.m_emissionNormalVelocity, 4.0f},
        {e.m_life, 7.0f},            {e.m_maxParticleCount, 500.0f},       {e.m_alphaThreshold, 0.4f},
        {e.m_materialGreen, 0.2f},   {e.m_materialAlpha, 0.4f},            {e.m_density, 11.0f},
    };
    for (const auto& v : envelopes) EXPECT_FLOAT_EQ(v.envelope.GetValue(), v.value) << v.envelope.GetName();
}

TEST_F(MeshEmitterInDocument, ChoicesOutOfRangeFallBackAndWidgetsAnswer)
{
    // One choice lies above its list and the other below zero, so both ends of the range check are
    // exercised.
    const std::string properties = "<GRP name=\"Attributes\">" + NumberPrp("Spawn Mode", "7") +
                                   "</GRP><GRP name=\"Emission\">" + NumberPrp("Pixel Cull Mode", "-2") + "</GRP>";
    FwdParticleGPUMeshEmitterNode* node = Load(properties);
    ASSERT_NE(node, nullptr);
    // 7 is not kept and not limited to the highest mode; it falls back to vertices, the default
    // mode.
    EXPECT_EQ(node->GetEmitterNode().m_spawnMode, uint32_t(MeshEmitter::kVertices));
    // The field is unsigned, so storing -2 unchecked would leave 4294967294 instead of 0.
    EXPECT_EQ(node->GetEmitterNode().m_pixelCullMode, 0u);
    // Lists, switches, a colour and a number are all represented. The weightmap index must stay a
    // number field, although it picks something by index.
    const struct {
        const char* group;
        const char* name;
        int32_t widget;
    } widgets[] = {
        {"Attributes", "Spawn Mode", Request::WIDGET_DROPDOWN},
        {"Emission", "Pixel Cull Mode", Request::WIDGET_DROPDOWN},
        {"Colour Control", "Colour Selection Mode", Request::WIDGET_DROPDOWN},
        {"Attributes", "Randomise Order", Request::WIDGET_CHECKBOX},
        {"Attributes", "Use Vertex Colours", Request::WIDGET_CHECKBOX},
        {"Emission", "Respawn Enabled", Request::WIDGET_CHECKBOX},
        {"Material", "Colour", Request::WIDGET_COLOUR},
        {"Attributes", "Distribution Weightmap Index", Request::WIDGET_NUMBER},
    };
    for (const auto& w : widgets) {
        Request request(Request::REQUEST_WIDGET_KIND, node->FindProperty(w.group, w.name));
        // Ends the test if the property is not found, since the request would then hold a null
        // property.
        ASSERT_NE(request.m_property, nullptr) << w.name;
        node->DescribeProperty(request);
        EXPECT_EQ(request.m_widgetKind, w.widget) << w.name;
    }
}

} // namespace
