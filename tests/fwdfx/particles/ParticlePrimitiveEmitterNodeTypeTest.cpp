// "Primitive Emitter": its properties through a document, saved and read
// back, pushed into the run-time emitter, and its answers.
#include "fwd/particles/ParticleGPUPrimitiveEmitterNode.h"
#include "fwdfx/particles/FwdParticleGPUPrimitiveEmitterNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "scenegraph/RenderContext.h"

#include "NodeTypeDocumentTest.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using Request = FXBase::PropertyRequest;
using Emitter = Fwd::ParticleGPUPrimitiveEmitterNode;
using TessTest::NumberPrp;

namespace {

// Takes the primitive emitter node from document text to its run-time emitter and back to text.
// Load() and Evaluated() serve the tests: the first builds a document around a property string,
// the second evaluates the envelopes at time 0 and returns the emitter. The tests cover defaults,
// a save and reload with nearly every group filled in, choices outside their range, and the
// answers given to the editor. The range test reads plain fields straight after loading, so it
// does without Evaluated().
class PrimitiveEmitterInDocument : public TessTest::NodeTypeDocumentTest {
protected:
    // Puts the property string into an element with this node's class id and loads the resulting
    // layer. An empty string is valid and leaves every property at its default.
    FwdParticleGPUPrimitiveEmitterNode* Load(const std::string& properties)
    {
        return LoadNode<FwdParticleGPUPrimitiveEmitterNode>(
            TessTest::LayerDocument(TessTest::EffectElement(FwdParticleGPUPrimitiveEmitterNode::kClassId, properties)));
    }
    // Needed before GetValue(), which takes no time and returns what was last evaluated. The
    // context lives only for this call; the returned emitter belongs to the node and lives as long
    // as it does.
    static Emitter& Evaluated(FwdParticleGPUPrimitiveEmitterNode& node)
    {
        Emitter& runtime = node.GetEmitterNode();
        Scenegraph::RenderContext frame;
        runtime.EvaluateEnvelopes(&frame, 0.0f, false);
        return runtime;
    }
};

TEST_F(PrimitiveEmitterInDocument, DefaultsReachTheRuntimeEmitter)
{
    FwdParticleGPUPrimitiveEmitterNode* node = Load("");
    // Stops the test before the null pointer could be dereferenced.
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Primitive Emitter");
    const Emitter& e = Evaluated(*node);
    // The document's budget is 30,000 although the run-time default is 1,000,000.
    EXPECT_FLOAT_EQ(e.m_maxParticleCount.GetValue(), 30000.0f);
    EXPECT_FLOAT_EQ(e.m_randomness.GetValue(), 0.5f);
    EXPECT_FLOAT_EQ(e.m_colourSelectionParameter.GetValue(), 1.0f);
    EXPECT_FLOAT_EQ(e.m_life.GetValue(), 5.0f);
    EXPECT_FLOAT_EQ(e.m_lifeRandomness.GetValue(), 0.9f);
    EXPECT_FLOAT_EQ(e.m_emitterActive.GetValue(), 1.0f);
    EXPECT_FLOAT_EQ(e.m_materialAlpha.GetValue(), 1.0f);
    EXPECT_FLOAT_EQ(e.m_temperature.GetValue(), 1700.0f);
    // Sphere is also what an unknown emitter type falls back to, as the range test shows.
    EXPECT_EQ(e.m_emitterType, uint32_t(Emitter::kSphere));
    EXPECT_EQ(e.m_repeatableRandoms, 1u);
    EXPECT_EQ(e.m_respawn, 1u);
    // No shader is linked in an empty document, so the pointer stays null.
    EXPECT_EQ(e.m_shader, nullptr);
}

TEST_F(PrimitiveEmitterInDocument, SavedValuesReadBackAndReachTheRuntimeEmitter)
{
    // Where the defaults test knows a default, another value is used here: temperature 900 instead
    // of 1700, randomness 0.1 instead of 0.5. The three properties with "Randomness" in their
    // names get 0.1, 0.4 and 0.25, so that a mix-up between them shows.
    const std::string properties =
        "<GRP name=\"Attributes\">" + NumberPrp("Emitter Type", "5") + NumberPrp("Size", "2.5") +
        NumberPrp("Repeating Random", "0") + NumberPrp("Seed", "17") + NumberPrp("Uniform Distribution", "1") +
        NumberPrp("Emit On Surface", "1") + NumberPrp("Normal Direction", "2") + NumberPrp("Emission Velocity", "4") +
        NumberPrp("Parent Transform Weight", "0.75") + NumberPrp("Parent Transform Randomness", "0.25") +
        NumberPrp("Parent Transform Weight Life Coeffs", "1,0.5,0.25,0", 4) + "</GRP>" +
        "<GRP name=\"Emission\">" + NumberPrp("Emitter Active", "0.3") + NumberPrp("Life", "7") +
        NumberPrp("Randomness", "0.1") + NumberPrp("Random Offset", "0.2") + NumberPrp("Max Particle Count", "500") +
        NumberPrp("Respawn Enabled", "0") + NumberPrp("Life Randomness", "0.4") + NumberPrp("Emission Rate", "3") +
        "</GRP>" + "<GRP name=\"Colour Control\">" + NumberPrp("Colour Selection Mode", "3") +
        NumberPrp("Colour Selection Parameter", "0.6") + "</GRP>" + "<GRP name=\"Material\">" +
        NumberPrp("Colour", "0.1,0.2,0.3,0.4", 4) + NumberPrp("Diffuse", "0.8") + NumberPrp("Emissiveness", "0.7") +
        NumberPrp("Life Colour Affector Weight", "0.6") + NumberPrp("Particle Scale", "2") +
        NumberPrp("Dof Amount", "0.5") + NumberPrp("Density", "11") + NumberPrp("Temperature", "900") +
        NumberPrp("Cooling Rate", "300") + NumberPrp("Density Decay", "0.05") + NumberPrp("Fade In Time", "0.2") +
        NumberPrp("Fade Out Time", "0.7") + NumberPrp("Fade Falloff Coefficient", "3") + "</GRP>";
    FwdParticleGPUPrimitiveEmitterNode* loaded = Load(properties);
    ASSERT_NE(loaded, nullptr);
    // Must happen before the next Open(), as the node belongs to the document that is open now.
    const std::string saved = Save(*loaded);

    // Starts a new document, so that the second node gets its values from the saved text alone.
    Open();
    // LoadNode is called directly because Save() returned a whole element, which Load() would
    // enclose in another.
    auto* node = LoadNode<FwdParticleGPUPrimitiveEmitterNode>(TessTest::LayerDocument(saved));
    ASSERT_NE(node, nullptr) << saved;
    const Emitter& e = Evaluated(*node);
    // Type 5 in the document is the 3D grid. These numbers are stored in documents, so renumbering
    // the enumeration would change what saved files mean.
    EXPECT_EQ(e.m_emitterType, uint32_t(Emitter::kGrid3D));
    EXPECT_EQ(e.m_repeatableRandoms, 0u);
    // "Seed" is stored as the base seed; it is kept at 17 even though repeating random is off in
    // this document.
    EXPECT_EQ(e.m_randomSeedBase, 17u);
    EXPECT_EQ(e.m_uniformDistribution, 1u);
    EXPECT_EQ(e.m_emitOnSurface, 1u);
    // Normal direction 2 means facing the emitter, while 0, the first choice, is the emitter's
    // shape.
    EXPECT_EQ(e.m_normalDirectionMode, uint32_t(Emitter::kEmitterFacing));
    EXPECT_EQ(e.m_respawn, 0u);
    EXPECT_EQ(e.m_colourSelectionMode, 3u);
    // Indices 1 and 3 of "1,0.5,0.25,0" are compared, which would reveal a reversed or shifted
    // order.
    EXPECT_FLOAT_EQ(e.m_parentTransformLifeCoeffs[1], 0.5f);
    EXPECT_FLOAT_EQ(e.m_parentTransformLifeCoeffs[3], 0.0f);
    // Pairs a reference to each envelope with the number from the document. The four colour
    // components have envelopes of their own, so red to alpha expect 0.1, 0.2, 0.3 and 0.4 in
    // turn.
    const struct {
        const Scenegraph::Envelope& envelope;
        float value;
    } envelopes[] = {
        {e.m_size, 2.5f},          {e.m_emissionVelocity, 4.0f},        {e.m_parentTransformWeight, 0.75f},
        {e.m_parentTransformRandomness, 0.25f}, {e.m_emitterActive, 0.3f}, {e.m_life, 7.0f},
        {e.m_randomness, 0.1f},    {e.m_randomOffset, 0.2f},            {e.m_maxParticleCount, 500.0f},
        {e.m_lifeRandomness, 0.4f}, {e.m_emissionRate, 3.0f},           {e.m_colourSelectionParameter, 0.6f},
        {e.m_materialRed, 0.1f},   {e.m_materialGreen, 0.2f},           {e.m_materialBlue, 0.3f},
        {e.m_materialAlpha, 0.4f}, {e.m_materialDiffuse, 0.8f},         {e.m_materialEmissiveness, 0.7f},
        {e.m_lifeColourAffectorWeight, 0.6f}, {e.m_particleScale, 2.0f}, {e.m_dofAmount, 0.5f},
        {e.m_density, 11.0f},      {e.m_temperature, 900.0f},           {e.m_coolingRate, 300.0f},
        {e.m_densityDecay, 0.05f}, {e.m_fadeInTime, 0.2f},              {e.m_fadeOutTime, 0.7f},
        {e.m_fadeFalloffCoefficient, 3.0f},
    };
    // Does not stop at the first mismatch; each failure prints the envelope's name, so one run
    // shows all the settings that were lost.
    for (const auto& v : envelopes) EXPECT_FLOAT_EQ(v.envelope.GetValue(), v.value) << v.envelope.GetName();
}

TEST_F(PrimitiveEmitterInDocument, ChoicesOutOfRangeFallBackToTheFirst)
{
    // Two choices are too large and one is negative, so both directions are covered.
    const std::string properties = "<GRP name=\"Attributes\">" + NumberPrp("Emitter Type", "12") +
                                   NumberPrp("Normal Direction", "-1") + "</GRP><GRP name=\"Colour Control\">" +
                                   NumberPrp("Colour Selection Mode", "9") + "</GRP>";
    FwdParticleGPUPrimitiveEmitterNode* node = Load(properties);
    ASSERT_NE(node, nullptr);
    // No evaluation is needed: the three choices are plain fields and are already set once the
    // node is loaded.
    const Emitter& e = node->GetEmitterNode();
    EXPECT_EQ(e.m_emitterType, uint32_t(Emitter::kSphere));
    // The field is unsigned, so an unchecked -1 would turn into the largest 32-bit value instead
    // of the first choice.
    EXPECT_EQ(e.m_normalDirectionMode, uint32_t(Emitter::kEmitterShape));
    // 9 falls back to 0, whereas the 3 used in the reload test is a valid mode and is kept.
    EXPECT_EQ(e.m_colourSelectionMode, 0u);
}

TEST_F(PrimitiveEmitterInDocument, AnswersAboutItsChoicesAndResources)
{
    FwdParticleGPUPrimitiveEmitterNode* node = Load("");
    ASSERT_NE(node, nullptr);
    // Asks one question about one property and returns the filled-in request by value, so each
    // answer stands by itself. It captures node by reference and can only be used inside this
    // test.
    auto ask = [&](int32_t code, const char* group, const char* name) {
        Request request(code, node->FindProperty(group, name));
        // A fatal ASSERT cannot be used here, because it returns without a value and this lambda
        // returns a request.
        EXPECT_NE(request.m_property, nullptr) << name;
        node->DescribeProperty(request);
        return request;
    };
    // Choices from a list must be dropdowns and on/off settings checkboxes, although the document
    // stores both as numbers.
    const struct {
        const char* group;
        const char* name;
        int32_t widget;
    } widgets[] = {
        {"Attributes", "Emitter Type", Request::WIDGET_DROPDOWN},
        {"Attributes", "Normal Direction", Request::WIDGET_DROPDOWN},
        {"Colour Control", "Colour Selection Mode", Request::WIDGET_DROPDOWN},
        {"Attributes", "Repeating Random", Request::WIDGET_CHECKBOX},
        {"Attributes", "Uniform Distribution", Request::WIDGET_CHECKBOX},
        {"Attributes", "Emit On Surface", Request::WIDGET_CHECKBOX},
        {"Emission", "Respawn Enabled", Request::WIDGET_CHECKBOX},
        {"Material", "Colour", Request::WIDGET_COLOUR},
    };
    for (const auto& w : widgets) EXPECT_EQ(ask(Request::REQUEST_WIDGET_KIND, w.group, w.name).m_widgetKind, w.widget) << w.name;
    const Request shader = ask(Request::REQUEST_RESOURCE_TYPES, "Emission", "Shader");
    // Exactly one type is allowed, and the check is fatal so that element 0 exists when it is read
    // next.
    ASSERT_EQ(shader.m_allowedResourceTypes.size(), 1u);
    EXPECT_EQ(shader.m_allowedResourceTypes[0], "758CADC4-212C-43dc-BC58-25A46F00C252");
}

} // namespace
