// "Fluid Affector", "Reaction-Diffusion" and "Derivative Feedback": made
// from their catalogue classes, their names, the values and envelopes they
// push into their run-time affectors (the iteration counts clamped), and
// the shader resources their "Shader" properties accept.
#include "fwd/fields/FieldFluidAffectorNode.h"
#include "fwd/fields/FieldImageStepAffectorNodes.h"
#include "fwdfx/base/NodeTypeRegistry.h"
#include "fwdfx/fields/FwdFieldImageStepAffectorNodes.h"
#include "fwdfx/fields/FwdFluidAffectorNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

// Deleter for the holders below: a node is handed back through its own Release, not deleted.
// std::unique_ptr skips its deleter when it holds null, so Release is not called when a cast has
// failed.
struct AffectorTypeRelease {
    void operator()(FXBase::Node* node) const { node->Release(); }
};
template <class T>
using HeldAffectorType = std::unique_ptr<T, AffectorTypeRelease>;

// Writes channel 0 and then calls OnPropertyChanged itself, so the node hears of the edit. A fatal
// assertion leaves just this function, not the calling test, so a misspelt name is reported here
// and the caller carries on with its next line.
void SetAffectorTypeProperty(FXBase::Node& node, const char* name, float value)
{
    auto* number = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty("Attributes", name));
    ASSERT_NE(number, nullptr) << name;
    number->SetChannelValue(value, 0);
    node.OnPropertyChanged(number);
}

// GetValue is read after an Evaluate at 0, so the order of the two calls matters: the check is on
// what the envelope yields at that point.
float EvaluatedAffectorEnvelope(Scenegraph::Envelope& envelope)
{
    envelope.Evaluate(0.0f);
    return envelope.GetValue();
}

// Puts the question the editor would ask about "Shader". DescribeProperty says through its return
// value whether the node answered, and leaves the answer in the request object.
void ExpectShaderResourceAnswer(FXBase::Node& node)
{
    FXBase::PropertyRequest request(FXBase::PropertyRequest::REQUEST_RESOURCE_TYPES,
                                    node.FindProperty("Attributes", "Shader"));
    ASSERT_TRUE(node.DescribeProperty(request));
    // Guards the index below, and also fails a node that offers a second resource type beside the
    // expected one.
    ASSERT_EQ(request.m_allowedResourceTypes.size(), 1u);
    EXPECT_EQ(request.m_allowedResourceTypes[0], "758CADC4-212C-43dc-BC58-25A46F00C252");
}

TEST(FieldAffectorTypes, TheFluidAffectorPushesItsEnvelopesAndClampsItsIterations)
{
    HeldAffectorType<FwdFluidAffectorNode> node(
            dynamic_cast<FwdFluidAffectorNode*>(CreateBuiltNode("FwdFluidAffectorNode")));
    // Catches both ways the line above can give null: the registry made nothing for that class
    // name, or it made a node of another type.
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetName(), "Field Fluid Affector");
    EXPECT_STREQ(node->GetTypeName(), "Field Fluid Affector");
    ASSERT_TRUE(node->Activate());
    Fwd::FieldFluidAffectorNode& affector = node->GetAffector();
    // 3 * 1493 is 4479. The two image-step affectors in the next test report the same id, so the
    // id alone does not tell these affectors apart.
    EXPECT_EQ(affector.GetTypeId(), 3u * 1493u);
    EXPECT_FALSE(affector.IsPostAffector());

    // Ties a property name to the envelope it should reach through a pointer to member, so one
    // loop can write the values and another can check them. The four values differ, so two crossed
    // envelopes would fail. The -2 also shows that a negative scale arrives unchanged.
    const struct {
        const char* name;
        float value;
        Scenegraph::Envelope Fwd::FieldFluidAffectorNode::*envelope;
    } floats[] = {
            {"Simulation Speed", 0.5f, &Fwd::FieldFluidAffectorNode::m_simulationSpeed},
            {"Vorticity Confinement Scale", -2.0f, &Fwd::FieldFluidAffectorNode::m_vorticityConfinement},
            {"Diffusion Amount", 3.0f, &Fwd::FieldFluidAffectorNode::m_diffusionAmount},
            {"Velocity Dampening", 0.25f, &Fwd::FieldFluidAffectorNode::m_velocityDampening},
    };
    for (const auto& c : floats) SetAffectorTypeProperty(*node, c.name, c.value);
    // One request above the range, one below and one inside: 1000 is stored as 500, -3 as 0, and
    // 12 stays 12.
    for (const auto& [requested, stored] : {std::pair{1000, 500}, std::pair{-3, 0}, std::pair{12, 12}}) {
        SetAffectorTypeProperty(*node, "Solver Iterations", float(requested));
        node->ApplyProperties(nullptr);
        EXPECT_EQ(affector.GetSolverIterations(), stored) << requested;
    }
    // Read after three calls to ApplyProperties, so the envelopes must also keep their values when
    // the properties are applied again.
    for (const auto& c : floats) EXPECT_FLOAT_EQ(EvaluatedAffectorEnvelope(affector.*c.envelope), c.value) << c.name;
    // Without a shader resource both solvers draw with their own effects.
    EXPECT_EQ(affector.m_solver2D.m_shaderInUse, affector.m_solver2D.GetClassShader());
    EXPECT_EQ(affector.m_solver3D.m_shaderInUse, affector.m_solver3D.GetClassShader());
    ExpectShaderResourceAnswer(*node);
}

TEST(FieldAffectorTypes, TheImageStepAffectorsPushAmountIterationsAndShader)
{
    HeldAffectorType<FwdFieldReactionDiffusionAffectorNode> reaction(
            dynamic_cast<FwdFieldReactionDiffusionAffectorNode*>(
                    CreateBuiltNode("FwdFieldReactionDiffusionAffectorNode")));
    HeldAffectorType<FwdFieldDerivativeFeedbackAffectorNode> feedback(
            dynamic_cast<FwdFieldDerivativeFeedbackAffectorNode*>(
                    CreateBuiltNode("FwdFieldDerivativeFeedbackAffectorNode")));
    ASSERT_NE(reaction, nullptr);
    ASSERT_NE(feedback, nullptr);
    EXPECT_EQ(reaction->GetName(), "Reaction-Diffusion");
    EXPECT_STREQ(reaction->GetTypeName(), "Field Reaction-Diffusion");
    EXPECT_EQ(feedback->GetName(), "Derivative Feedback");

    // Both run-time affectors are reached through their shared base, so one loop covers the two
    // node types. The pointers are borrowed: reaction and feedback own the nodes and outlive this
    // table.
    const struct {
        FXBase::Node* node;
        Fwd::FieldImageStepAffectorNode* affector;
    } cases[] = {{reaction.get(), &reaction->GetAffector()}, {feedback.get(), &feedback->GetAffector()}};
    for (const auto& c : cases) {
        // Adds the node's name to failures inside the loop, which would otherwise look the same
        // for both cases.
        SCOPED_TRACE(c.node->GetName());
        ASSERT_TRUE(c.node->Activate());
        EXPECT_EQ(c.affector->GetTypeId(), 3u * 1493u);
        // Applied before anything is set, so the two checks that follow see the defaults. Moving
        // the property writes above this call would lose that.
        c.node->ApplyProperties(nullptr);
        // The document's defaults: amount 1, four passes.
        EXPECT_FLOAT_EQ(EvaluatedAffectorEnvelope(c.affector->m_amount), 1.0f);
        EXPECT_EQ(c.affector->m_iterations, 4);
        SetAffectorTypeProperty(*c.node, "Amount", 2.5f);
        // Unlike the fluid affector's "Solver Iterations", where -3 is stored as 0, a negative
        // count is expected to reach this run-time node as it is.
        SetAffectorTypeProperty(*c.node, "Iterations", -1.0f);
        c.node->ApplyProperties(nullptr);
        EXPECT_FLOAT_EQ(EvaluatedAffectorEnvelope(c.affector->m_amount), 2.5f);
        // Stored as given; the pass clamps it.
        EXPECT_EQ(c.affector->m_iterations, -1);
        // With no shader resource set, this pointer stays null, whereas the fluid solvers point at
        // their class shader in the same situation.
        EXPECT_EQ(c.affector->m_shaderInUse, nullptr);
        ExpectShaderResourceAnswer(*c.node);
    }
    Scenegraph::NodeInputList inputs;
    reaction->GetAffector().GetNodeInputs(inputs);
    // Guards the index below. Just the first place is fixed, so further inputs may follow
    // "Parameter Image".
    ASSERT_GE(inputs.GetCount(), 1u);
    EXPECT_STREQ(inputs[0]->GetName(), "Parameter Image");
}

} // namespace
