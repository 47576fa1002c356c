// The particle affector node types in a document: what "Velocity Affector"
// and "Curl Noise Affector" push into their run-time affectors (envelopes
// with their keyframes, modes, the life curve every frame), the older
// property name documents may still use, and the editor answers.
#include "NodeTypeDocumentTest.h"

#include "fwd/particles/ParticleGPUCurlNoiseAffectorNode.h"
#include "fwd/particles/ParticleGPUVelocityAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUCurlNoiseAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUVelocityAffectorNode.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <string>
#include <vector>

using namespace TessTest;
using namespace Tessarine;
using Request = FXBase::PropertyRequest;

namespace {

const char* const kVelocityClass = "959E701E-C589-49E9-A339-920E46F0B14C";
const char* const kCurlNoiseClass = "49DC3382-956E-421C-8619-B5471ED9A8FE";

// Wraps property elements that are already markup, so the text goes in as it is, without escaping.
// Every property this file writes goes through here, because Ask looks in the same group.
std::string Attributes(const std::string& properties)
{
    return "<GRP name=\"Attributes\">" + properties + "</GRP>";
}


class ParticleAffectorNodeTypes : public NodeTypeDocumentTest {
protected:
    // A shorter form with the group fixed to "Attributes". A member function hides functions of
    // the same name in outer scopes and base classes, so the four-argument call that takes a group
    // does not compile inside this fixture's tests.
    static Request Ask(FXBase::Node& node, int32_t code, const char* name)
    {
        Request request(code, node.FindProperty("Attributes", name));
        // EXPECT is used because the fatal ASSERT macros contain a plain return and do not compile
        // in a function that returns a value. The streamed name tells which property was not
        // found.
        EXPECT_NE(request.m_property, nullptr) << name;
        // The node writes its answer into the request itself, which is why the request is what
        // gets returned.
        node.DescribeProperty(request);
        return request;
    }
    static std::vector<std::string> Names(Scenegraph::BaseNode& node)
    {
        Scenegraph::NodeInputList inputs;
        node.GetNodeInputs(inputs);
        std::vector<std::string> names;
        for (uint32_t i = 0; i < inputs.GetCount(); ++i) names.push_back(inputs[i]->GetName());
        return names;
    }
};

TEST_F(ParticleAffectorNodeTypes, VelocityAffectorPushesItsSettingsKeyframesAndLifeCurve)
{
    const std::string properties =
        Attributes(KeyedPrp("Velocity Amount", 1.0f, 3.0f) + NumberPrp("Spread Angle", "45") +
                   NumberPrp("Radius", "6") + NumberPrp("Inner Radius", "2") + NumberPrp("Randomness", "0.25") +
                   NumberPrp("Mode", "2") + NumberPrp("Falloff Shape", "1") +
                   NumberPrp("Life Effect Coeffs", "1,0.5,0.25,0", 4));
    auto* node =
        LoadNode<FwdFX::FwdParticleGPUVelocityAffectorNode>(LayerDocument(EffectElement(kVelocityClass, properties)));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Velocity Affector");
    Fwd::ParticleGPUVelocityAffectorNode& a = node->GetAffector();
    EXPECT_EQ(FXBase::SceneNodeOf(node->GetSceneNode()), &a);
    // The checks below give At an explicit time, so they read the keys at 0 and 1 whatever frame
    // was run here.
    Frame(50);
    EXPECT_FLOAT_EQ(At(a.m_velocityAmount, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(At(a.m_velocityAmount, 1.0f), 3.0f);
    EXPECT_FLOAT_EQ(At(a.m_spreadAngle, 0), 45.0f);
    EXPECT_FLOAT_EQ(At(a.m_radius, 0), 6.0f);
    EXPECT_FLOAT_EQ(At(a.m_innerRadius, 0), 2.0f);
    EXPECT_FLOAT_EQ(At(a.m_randomness, 0), 0.25f);
    // Modes are stored by number: 2 is Attract, the third entry counting from 0, in line with the
    // drop-down order checked in the last test. Falloff Shape 1 is Line in the same way, so
    // reordering either list would change what saved documents mean.
    EXPECT_EQ(a.m_velocityMode, Fwd::ParticleGPUVelocityAffectorNode::kAttract);
    EXPECT_EQ(a.m_falloffShape, Fwd::ParticleGPUVelocityAffectorNode::kLine);
    const float life[4] = {1, 0.5f, 0.25f, 0};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(a.m_lifeEffectCoeffs[i], life[i]) << i;
    // The document names no shader, so none may be in use even after a frame has run.
    EXPECT_EQ(a.m_currentShader, nullptr);
    // The affector's own inputs, the shared ones, then the node's.
    const std::vector<std::string> names = Names(a);
    // Stops the test before begin() + 8 could pass the end of a shorter list. More inputs may
    // follow the eight without failing it.
    ASSERT_GE(names.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 8),
              (std::vector<std::string>{"Velocity Node", "Mask Node", "Velocity Amount Modulator", "Affected Emitters",
                                        "Procedural Falloff", "Transform Modifiers", "Target Node",
                                        "Local Transform Override"}));
}

TEST_F(ParticleAffectorNodeTypes, OlderDocumentsNameTheVelocityAmountVelocityScale)
{
    // Only the older name is written, so 7.5 can reach the envelope by no other way than that
    // name. Dropping the alias would make such documents fall back to a default.
    auto* node = LoadNode<FwdFX::FwdParticleGPUVelocityAffectorNode>(
        LayerDocument(EffectElement(kVelocityClass, Attributes(NumberPrp("Velocity Scale", "7.5")))));
    ASSERT_NE(node, nullptr);
    Frame(0);
    EXPECT_FLOAT_EQ(At(node->GetAffector().m_velocityAmount, 0), 7.5f);
}

TEST_F(ParticleAffectorNodeTypes, CurlNoiseAffectorPushesItsSettings)
{
    const std::string properties =
        Attributes(NumberPrp("Fluid Simulation Speed", "0.5") + KeyedPrp("Curl Noise Amount", 10.0f, 20.0f) +
                   NumberPrp("Noise Size", "2") + NumberPrp("Normalise Noise Parameters", "1") +
                   NumberPrp("Radius", "4") + NumberPrp("Randomness", "0.3"));
    auto* node =
        LoadNode<FwdFX::FwdParticleGPUCurlNoiseAffectorNode>(LayerDocument(EffectElement(kCurlNoiseClass, properties)));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Curl Noise Affector");
    Fwd::ParticleGPUCurlNoiseAffectorNode& a = node->GetAffector();
    Frame(0);
    EXPECT_FLOAT_EQ(At(a.m_simulationSpeed, 0), 0.5f);
    EXPECT_FLOAT_EQ(At(a.m_amount, 1.0f), 20.0f);
    EXPECT_FLOAT_EQ(At(a.m_noiseSize, 0), 2.0f);
    EXPECT_FLOAT_EQ(At(a.m_radius, 0), 4.0f);
    EXPECT_FLOAT_EQ(At(a.m_randomness, 0), 0.3f);
    EXPECT_EQ(a.m_normaliseNoiseParameters, 1);
    // Normalised: the amount over the noise scale.
    At(a.m_amount, 0.0f);
    // The bare At call before this line matters for its side effect: it leaves the amount
    // evaluated at time 0, after the earlier check had moved it to time 1. The expected value is
    // 10 / 128 = 0.078125, divided by 2 x 7.142857 = 14.285714, about 0.00546875. With the amount
    // still at 20 the result would be twice that, far outside the tolerance.
    EXPECT_NEAR(a.GetAmount(), 10.0f / 128.0f / (2.0f * 7.142857f), 1e-6f);
    // No life curve is written in this document, so the coefficients must stay at 1.
    for (float c : a.m_lifeEffectCoeffs) EXPECT_FLOAT_EQ(c, 1.0f);
    EXPECT_EQ(Names(a).front(), "Velocity Transform");
    // Four inputs stand before Affected Emitters here, one more than in the velocity affector,
    // where it has index 3.
    EXPECT_EQ(Names(a)[4], "Affected Emitters");
}

TEST_F(ParticleAffectorNodeTypes, EditorAnswersListsCheckboxesShaderAndCurve)
{
    // Both affectors are loaded from one document. LoadNode gives the first; the second is fetched
    // by its index, 1, so the order of the two elements matters.
    auto* velocity = LoadNode<FwdFX::FwdParticleGPUVelocityAffectorNode>(
        LayerDocument(EffectElement(kVelocityClass, "") + EffectElement(kCurlNoiseClass, "")));
    ASSERT_NE(velocity, nullptr);
    auto* curl = dynamic_cast<FwdFX::FwdParticleGPUCurlNoiseAffectorNode*>(
        m_engine->Get().GetScene(0)->GetLayer(0)->GetNode(1));
    ASSERT_NE(curl, nullptr);
    struct Case {
        FXBase::Node* node;
        const char* property;
        std::vector<std::string> entries; // none: a checkbox
    };
    const Case cases[] = {
        {velocity, "Mode", {"Directional Velocity", "Repel", "Attract"}},
        {velocity, "Falloff Shape", {"Point", "Line", "Plane"}},
        {curl, "Normalise Noise Parameters", {}},
    };
    for (const Case& c : cases) {
        // The empty list in a case selects the expected widget, so a drop-down entered without its
        // texts would be tested as a checkbox.
        EXPECT_EQ(Ask(*c.node, Request::REQUEST_WIDGET_KIND, c.property).m_widgetKind,
                  c.entries.empty() ? Request::WIDGET_CHECKBOX : Request::WIDGET_DROPDOWN)
            << c.property;
        std::vector<std::string> texts;
        // The loop runs over a member of the temporary that Ask returns. Binding directly to a
        // data member keeps the whole temporary alive until the loop ends; going through a
        // function that returns a reference would not.
        for (const FXBase::PropertyListEntry& entry :
             Ask(*c.node, Request::REQUEST_LIST_ENTRIES, c.property).m_listEntries)
            texts.push_back(entry.m_displayText);
        // For the checkbox case both sides are empty, so asking a checkbox for list entries must
        // add none.
        EXPECT_EQ(texts, c.entries) << c.property;
    }
    // The casts give both pointers one type, without which the braced list has no element type to
    // deduce.
    for (FXBase::Node* node : {static_cast<FXBase::Node*>(velocity), static_cast<FXBase::Node*>(curl)}) {
        const Request shader = Ask(*node, Request::REQUEST_RESOURCE_TYPES, "Shader");
        EXPECT_EQ(shader.m_allowedResourceTypes,
                  (std::vector<std::string>{"758CADC4-212C-43dc-BC58-25A46F00C252"}));
        EXPECT_TRUE(Ask(*node, Request::REQUEST_FLAG11, "Life Effect Coeffs").m_flag11);
        // The counterpart to the line above: the flag has to depend on the property asked about,
        // not be set for the whole node.
        EXPECT_FALSE(Ask(*node, Request::REQUEST_FLAG11, "Radius").m_flag11);
    }
}

} // namespace
