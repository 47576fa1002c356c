// The rigid-body node types in a document: what "Rigid Body Force
// Affector" and "Rigid Body" push into their run-time nodes (envelopes,
// modes and shape), the envelopes those list, the solver type's inputs,
// and the editor answers (lists, which radius and size settings apply).
#include "NodeTypeDocumentTest.h"

#include "fwd/fields/RigidBodyForceAffectorNode.h"
#include "fwd/fields/RigidBodyNode.h"
#include "fwd/fields/RigidBodySolverNode.h"
#include "fwdfx/fields/FwdRigidBodyNodes.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <string>
#include <vector>

using namespace TessTest;
using namespace Tessarine;
using Request = FXBase::PropertyRequest;

namespace {

// Loads a rigid-body node from document text, runs a frame and checks the run-time object from
// both sides: the values it received, and the envelopes or inputs it lists. The fixture's helpers
// put the properties into the "Attributes" group and ask the editor node about them by name. For
// the two types with settings, the mode numbers in the document are matched against run-time
// constants and against the texts offered in the lists. The solver is loaded without settings,
// since its test concerns the inputs.
const char* const kSolverClass = "BB4DED8F-7B60-4589-9907-F1E9B39BBA9B";
const char* const kForceAffectorClass = "3185EF90-B29D-4DF5-8C91-3B97C2A76D11";
const char* const kColliderClass = "6B0E0D4A-4B75-4094-9576-4B2F89606B95";

class RigidBodyNodeTypes : public NodeTypeDocumentTest {
protected:
    // The group is fixed to "Attributes", and within this fixture the name hides any `Ask`
    // declared further out. A missing property is reported with `EXPECT_NE`, because a fatal
    // assertion cannot be used in a function that returns a value.
    static Request Ask(FXBase::Node& node, int32_t code, const char* name)
    {
        Request request(code, node.FindProperty("Attributes", name));
        EXPECT_NE(request.m_property, nullptr) << name;
        node.DescribeProperty(request);
        return request;
    }
    static std::vector<std::string> Choices(FXBase::Node& node, const char* name)
    {
        std::vector<std::string> texts;
        for (const FXBase::PropertyListEntry& entry : Ask(node, Request::REQUEST_LIST_ENTRIES, name).m_listEntries)
            texts.push_back(entry.m_displayText);
        return texts;
    }
    // Takes the last `last` names, so envelopes listed earlier need not be spelled out: with 7
    // envelopes and `last` 4 the loop starts at index 3. Asking for more than exist wraps the
    // subtraction to a huge start index; the loop then does not run and the result is empty.
    static std::vector<std::string> Names(Scenegraph::BaseNode& node, size_t last)
    {
        Scenegraph::EnvelopeList envelopes;
        node.GetEnvelopes(envelopes);
        std::vector<std::string> names;
        for (uint32_t i = uint32_t(envelopes.GetCount() - last); i < envelopes.GetCount(); ++i)
            names.push_back(envelopes[i]->GetName());
        return names;
    }
    // The text is inserted as it stands, so `properties` must already be complete elements.
    static std::string Attributes(const std::string& properties)
    {
        return "<GRP name=\"Attributes\">" + properties + "</GRP>";
    }
};

TEST_F(RigidBodyNodeTypes, ForceAffectorPushesItsSettings)
{
    auto* node = LoadNode<FwdFX::FwdRigidBodyForceAffectorNode>(LayerDocument(EffectElement(
        kForceAffectorClass, Attributes(KeyedPrp("Amount", 2.0f, 6.0f) + NumberPrp("Mode", "2") +
                                        NumberPrp("Falloff Mode", "1") + NumberPrp("Inner Radius", "1.5") +
                                        NumberPrp("Randomness", "0.25")))));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Rigid Body Force Affector");
    Fwd::RigidBodyForceAffectorNode& a = node->GetAffector();
    // Compares addresses, so the scene node reached through the editor node must be the very
    // affector that the checks below read.
    EXPECT_EQ(FXBase::SceneNodeOf(node->GetSceneNode()), &a);
    Frame(50);
    // The time given to `At` picks the second key, whose value is 6; the first key's 2 would show
    // that the animation was lost.
    EXPECT_FLOAT_EQ(At(a.m_amount, 1.0f), 6.0f);
    EXPECT_FLOAT_EQ(At(a.m_innerRadius, 0), 1.5f);
    EXPECT_FLOAT_EQ(At(a.m_outerRadius, 0), 10.0f);
    EXPECT_FLOAT_EQ(At(a.m_randomness, 0), 0.25f);
    EXPECT_EQ(a.m_forceMode, Fwd::RigidBodyForceAffectorNode::kAttract);
    EXPECT_EQ(a.m_falloffMode, Fwd::RigidBodyForceAffectorNode::kSpherical);
    // A remainder of 0 means that the type id contains this class's prime as a factor, which still
    // holds if the id has other factors.
    EXPECT_EQ(a.GetTypeId() % Fwd::RigidBodyForceAffectorNode::kPrime, 0u);
    EXPECT_EQ(Names(a, 4), (std::vector<std::string>{"Amount", "Inner Radius", "Outer Radius", "Randomness"}));
    EXPECT_EQ(Choices(*node, "Mode"), (std::vector<std::string>{"Directional Force", "Repel", "Attract"}));
    EXPECT_EQ(Choices(*node, "Falloff Mode"), (std::vector<std::string>{"Infinite", "Spherical"}));
    // Asked while "Falloff Mode" is 1, the spherical falloff.
    EXPECT_TRUE(Ask(*node, Request::REQUEST_ENABLED, "Outer Radius").m_enabled);
    EXPECT_EQ(Ask(*node, Request::REQUEST_WIDGET_KIND, "Falloff Mode").m_widgetKind, Request::WIDGET_DROPDOWN);
}

TEST_F(RigidBodyNodeTypes, ColliderPushesItsShapeAndSizes)
{
    auto* node = LoadNode<FwdFX::FwdRigidBodyNode>(LayerDocument(EffectElement(
        kColliderClass, Attributes(NumberPrp("Shape", "2") + NumberPrp("Mode", "1") + NumberPrp("Radius", "3") +
                                   NumberPrp("Size Y", "2.5") + NumberPrp("Mass", "4")))));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Rigid Body");
    Fwd::RigidBodyNode& r = node->GetCollider();
    Frame(0);
    // Shape 2 is the box, although "Box" is the second of just two list entries, so shape numbers
    // are not positions counted from 0. "Mode" differs: its 1 is "Kinematic", the second of three.
    EXPECT_EQ(r.m_shape, Fwd::RigidBodyNode::kBox);
    EXPECT_EQ(r.m_mode, Fwd::RigidBodyNode::kKinematic);
    EXPECT_FLOAT_EQ(At(r.m_radius, 0), 3.0f);
    // Only "Size Y" is written in the document; X keeps its default of 1, which shows that the
    // sizes are separate settings.
    EXPECT_FLOAT_EQ(At(r.m_sizeX, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(r.m_sizeY, 0), 2.5f);
    EXPECT_FLOAT_EQ(At(r.m_mass, 0), 4.0f);
    EXPECT_EQ(Names(r, 5), (std::vector<std::string>{"Radius", "Size X", "Size Y", "Size Z", "Mass"}));
    // A box uses its sizes, not the radius.
    EXPECT_FALSE(Ask(*node, Request::REQUEST_ENABLED, "Radius").m_enabled);
    EXPECT_TRUE(Ask(*node, Request::REQUEST_ENABLED, "Size Z").m_enabled);
    EXPECT_EQ(Choices(*node, "Shape"), (std::vector<std::string>{"Sphere", "Box"}));
    EXPECT_EQ(Choices(*node, "Mode"), (std::vector<std::string>{"Static", "Kinematic", "Dynamic"}));
}

TEST_F(RigidBodyNodeTypes, SolverListsItsObjectInputs)
{
    auto* node = LoadNode<FwdFX::FwdRigidBodySolverNode>(LayerDocument(EffectElement(kSolverClass, "")));
    ASSERT_NE(node, nullptr);
    Frame(0);
    Scenegraph::NodeInputList inputs;
    node->GetSolverNode().GetNodeInputs(inputs);
    // Fatal, because the next lines index entries 0 and 1. Further inputs may follow, but these
    // two must stay first and in this order.
    ASSERT_GE(inputs.GetCount(), 2u);
    EXPECT_STREQ(inputs[0]->GetName(), "Static Objects");
    EXPECT_STREQ(inputs[1]->GetName(), "Dynamic Objects");
    ASSERT_NE(node->FindProperty("Attributes", "Shader"), nullptr);
}

} // namespace
