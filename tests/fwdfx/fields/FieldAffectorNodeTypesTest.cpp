// The flow field root and the field affector node types in a document: what
// each pushes into its run-time node (sizes and switches as values, the
// animatable settings through envelopes with their keyframes), the older
// property name of the velocity amount, the inputs and envelopes the
// run-time nodes list, and the editor answers.
#include "NodeTypeDocumentTest.h"

#include "fwd/fields/FieldImageAffectorNode.h"
#include "fwd/fields/FieldMeshCollisionAffectorNode.h"
#include "fwd/fields/FieldPrimitiveCollisionAffectorNode.h"
#include "fwd/fields/FieldVelocityAffectorNode.h"
#include "fwd/fields/FlowFieldNode.h"
#include "fwdfx/fields/FwdFieldImageAffectorNode.h"
#include "fwdfx/fields/FwdFieldMeshCollisionAffectorNode.h"
#include "fwdfx/fields/FwdFieldPrimitiveCollisionAffectorNode.h"
#include "fwdfx/fields/FwdFieldVelocityAffectorNode.h"
#include "fwdfx/fields/FwdFlowFieldNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <string>
#include <vector>

using namespace TessTest;
using namespace Tessarine;
using Request = FXBase::PropertyRequest;

namespace {

// Loads flow field and affector nodes from small documents built as text, runs a frame and checks
// what arrived in their run-time nodes. The class ids here choose the node type in the document,
// and FieldAttributes wraps the properties in the group they are looked up in. The fixture's
// static helpers then question either the document node, for the editor's answers, or the run-time
// node, for its inputs and envelopes. Run-time values are read only after Frame has been called.
// Settings left out of a document are used to check defaults.
const char* const kFlowFieldClass = "838F0044-5F12-48E8-B7F8-2BA6E1552C46";
const char* const kFieldVelocityClass = "E5F4C33B-AEAB-49E1-A6EB-8CAF11BA7F6A";
const char* const kFieldImageClass = "F4479BF0-7BEC-47DB-99A4-FD562EE0B2CB";
const char* const kPrimitiveCollisionClass = "0542AD5B-4F5A-4755-94EA-F4133216C28D";
const char* const kMeshCollisionClass = "3AD1FE98-06F6-4828-B4F0-3C8361039657";

// Puts ready-made property elements into the "Attributes" group, the same group that Ask searches.
std::string FieldAttributes(const std::string& properties)
{
    return "<GRP name=\"Attributes\">" + properties + "</GRP>";
}

class FieldAffectorNodeTypes : public NodeTypeDocumentTest {
protected:
    // Sends one editor request about a property and returns it with the node's answer filled in.
    // The check is EXPECT and not ASSERT because a fatal assertion cannot be used in a function
    // that returns a value.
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
        // The loop runs over a member of the temporary request that Ask returns. Binding that
        // member directly keeps the whole request alive until the loop ends; passing it through
        // another function call would not.
        for (const FXBase::PropertyListEntry& entry : Ask(node, Request::REQUEST_LIST_ENTRIES, name).m_listEntries)
            texts.push_back(entry.m_displayText);
        return texts;
    }
    static std::string FirstInput(Scenegraph::BaseNode& node)
    {
        Scenegraph::NodeInputList inputs;
        node.GetNodeInputs(inputs);
        // A node without inputs gives an empty name, so the caller's comparison fails cleanly
        // instead of reading entry 0 of an empty list.
        return inputs.GetCount() > 0 ? inputs[0]->GetName() : "";
    }
    // Names the last envelopes in the node's list, so a test can check the ones at the end without
    // listing any that come before them.
    static std::vector<std::string> LastEnvelopes(Scenegraph::BaseNode& node, size_t count)
    {
        Scenegraph::EnvelopeList envelopes;
        node.GetEnvelopes(envelopes);
        std::vector<std::string> names;
        // With 8 envelopes and a count of 5 this starts at 3 and takes 3 to 7. With fewer
        // envelopes than asked for it starts at 0, because the unsigned subtraction would wrap
        // round; the shorter result then fails the comparison.
        for (uint32_t i = envelopes.GetCount() >= count ? uint32_t(envelopes.GetCount() - count) : 0;
             i < envelopes.GetCount(); ++i)
            names.push_back(envelopes[i]->GetName());
        return names;
    }
};

TEST_F(FieldAffectorNodeTypes, FlowFieldRootPushesItsSizeClampedToAVolumeAndItsPreview)
{
    // The sizes lie outside the allowed range on purpose: 3000 and 600 are above the limit for a
    // volume and -4 is below the smallest size.
    auto* node = LoadNode<FwdFX::FwdFlowFieldNode>(LayerDocument(EffectElement(
        kFlowFieldClass, FieldAttributes(NumberPrp("Width", "3000") + NumberPrp("Height", "-4") +
                                         NumberPrp("Depth", "600") + NumberPrp("Visualise Flow Field", "0")))));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Flow Field");
    Fwd::FlowFieldNode& flow = node->GetFlowField();
    // The scene node that the document node hands out must lead back to the same run-time object
    // as GetFlowField, not to a copy.
    EXPECT_EQ(FXBase::SceneNodeOf(node->GetSceneNode()), &flow);
    Frame(0);
    // A depth past 1 is a volume: each side within 1..512.
    EXPECT_EQ(flow.m_width, Fwd::FlowFieldNode::kMaxSize3D);
    // The height of -4 is raised to 1, the lower end of the range, while the width of 3000 and the
    // depth of 600 are both cut to kMaxSize3D.
    EXPECT_EQ(flow.m_height, 1);
    EXPECT_EQ(flow.m_depth, Fwd::FlowFieldNode::kMaxSize3D);
    EXPECT_EQ(flow.m_visualise, 0);
    // A type id is tested by divisibility: a remainder of 0 means the class's prime is a factor of
    // the id.
    EXPECT_EQ(flow.GetTypeId() % Fwd::FlowFieldNode::kPrime, 0u);
    EXPECT_EQ(FirstInput(flow), "Bounding Box");
    EXPECT_EQ(Ask(*node, Request::REQUEST_WIDGET_KIND, "Visualise Flow Field").m_widgetKind, Request::WIDGET_CHECKBOX);
}

TEST_F(FieldAffectorNodeTypes, VelocityAffectorPushesEnvelopesModesAndTheOlderAmountName)
{
    // The amount is written under its older name "Velocity Scale" and with two keys, so the test
    // covers the renamed property and its keyframes together. Radius is left out to check its
    // default.
    const std::string properties =
        FieldAttributes(KeyedPrp("Velocity Scale", 1.0f, 3.0f) + NumberPrp("Spread Angle", "45") +
                        NumberPrp("Inner Radius", "2") + NumberPrp("Randomness", "0.25") + NumberPrp("Mode", "2") +
                        NumberPrp("Falloff Shape", "1"));
    auto* node = LoadNode<FwdFX::FwdFieldVelocityAffectorNode>(LayerDocument(EffectElement(kFieldVelocityClass, properties)));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Velocity Affector");
    Fwd::FieldVelocityAffectorNode& a = node->GetAffector();
    Frame(50);
    // The two keys are read at their own times, 0 and 1, and give 1 and 3. A value that had been
    // flattened to a constant would fail one of the two lines.
    EXPECT_FLOAT_EQ(At(a.m_velocityAmount, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(At(a.m_velocityAmount, 1.0f), 3.0f);
    EXPECT_FLOAT_EQ(At(a.m_spreadAngle, 0), 45.0f);
    EXPECT_FLOAT_EQ(At(a.m_radius, 0), 1000.0f); // the document's default
    EXPECT_FLOAT_EQ(At(a.m_innerRadius, 0), 2.0f);
    EXPECT_FLOAT_EQ(At(a.m_randomness, 0), 0.25f);
    // The document's numbers are taken as the enum values: 2 is kAttract and 1 is kLine.
    EXPECT_EQ(a.m_velocityMode, Fwd::FieldVelocityAffectorNode::kAttract);
    EXPECT_EQ(a.m_falloffShape, Fwd::FieldVelocityAffectorNode::kLine);
    // The document names no shader, so none may be in use.
    EXPECT_EQ(a.m_shaderInUse, nullptr);
    EXPECT_EQ(FirstInput(a), "Velocity Node");
    // The envelope is listed as "Velocity Amount" even though the document used the older property
    // name.
    EXPECT_EQ(LastEnvelopes(a, 5),
              (std::vector<std::string>{"Velocity Amount", "Spread Angle", "Radius", "Inner Radius", "Randomness"}));
    // The order of the choices has to follow the enum, since the position is what a document
    // stores: "Attract" is entry 2, like kAttract, and "Line" is entry 1, like kLine.
    EXPECT_EQ(Choices(*node, "Mode"), (std::vector<std::string>{"Directional Velocity", "Repel", "Attract"}));
    EXPECT_EQ(Choices(*node, "Falloff Shape"), (std::vector<std::string>{"Point", "Line", "Plane"}));
}

TEST_F(FieldAffectorNodeTypes, ImageAffectorPushesItsModeAmountAndBumpSwitch)
{
    auto* node = LoadNode<FwdFX::FwdFieldImageAffectorNode>(LayerDocument(
        EffectElement(kFieldImageClass, FieldAttributes(KeyedPrp("Amount", 0.5f, 2.0f) + NumberPrp("Use As Bump Map", "1")))));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Field Image Affector");
    Fwd::FieldImageAffectorNode& a = node->GetAffector();
    Frame(0);
    // Read at the second key, where the amount is 2. The first key's 0.5 here would mean that the
    // animation was lost.
    EXPECT_FLOAT_EQ(At(a.m_amount, 1.0f), 2.0f);
    EXPECT_EQ(a.m_blendMode, 2); // the document's default: additive
    EXPECT_EQ(a.m_useAsBumpMap, 1);
    EXPECT_EQ(a.m_defaultTexture, nullptr);
    EXPECT_EQ(FirstInput(a), "Image Node");
    EXPECT_EQ(LastEnvelopes(a, 1), (std::vector<std::string>{"Amount"}));
    // The default blend mode of 2 checked above is "Additive" in this list, counted from zero.
    EXPECT_EQ(Choices(*node, "Blend Mode"),
              (std::vector<std::string>{"Solid", "Linear", "Additive", "Subtractive", "Multiply"}));
    EXPECT_EQ(Ask(*node, Request::REQUEST_WIDGET_KIND, "Use As Bump Map").m_widgetKind, Request::WIDGET_CHECKBOX);
    // The resource type is compared as text, so its mixed upper and lower case must stay as it is.
    EXPECT_EQ(Ask(*node, Request::REQUEST_RESOURCE_TYPES, "Colour Image").m_allowedResourceTypes,
              (std::vector<std::string>{"D0A4CD06-9DB6-4a28-BF94-810233742698"}));
}

TEST_F(FieldAffectorNodeTypes, PrimitiveCollisionAffectorPushesItsShape)
{
    auto* node = LoadNode<FwdFX::FwdFieldPrimitiveCollisionAffectorNode>(LayerDocument(EffectElement(
        kPrimitiveCollisionClass, FieldAttributes(NumberPrp("Shape Type", "3") + NumberPrp("Invert Shape", "1") +
                                                  KeyedPrp("Radius Outer", 1.0f, 2.0f)))));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Field Primitive Collision Affector");
    Fwd::FieldPrimitiveCollisionAffectorNode& a = node->GetAffector();
    Frame(0);
    // Shape type 3 is the torus, which is also entry 3 in the list of choices below, after circle,
    // sphere and ring.
    EXPECT_EQ(a.m_shapeType, Fwd::FieldPrimitiveCollisionAffectorNode::kTorus);
    EXPECT_EQ(a.m_invertShape, 1);
    EXPECT_FLOAT_EQ(At(a.m_radiusOuter, 1.0f), 2.0f);
    // The inner radius and the collision velocity are not in the document, so 0.2 and 1 are their
    // defaults.
    EXPECT_FLOAT_EQ(At(a.m_radiusInner, 0), 0.2f);
    EXPECT_FLOAT_EQ(At(a.m_collisionVelocity, 0), 1.0f);
    EXPECT_EQ(LastEnvelopes(a, 3), (std::vector<std::string>{"Collision Velocity", "Radius Outer", "Radius Inner"}));
    EXPECT_EQ(Choices(*node, "Shape Type"),
              (std::vector<std::string>{"Circle", "Sphere", "Ring", "Torus", "Box", "Plane"}));
    EXPECT_EQ(Ask(*node, Request::REQUEST_WIDGET_KIND, "Invert Shape").m_widgetKind, Request::WIDGET_CHECKBOX);
}

TEST_F(FieldAffectorNodeTypes, ObjectCollisionAffectorPushesItsVelocityAndTakesItsObjectThroughAnInput)
{
    auto* node = LoadNode<FwdFX::FwdFieldMeshCollisionAffectorNode>(LayerDocument(EffectElement(
        kMeshCollisionClass, FieldAttributes(KeyedPrp("Collision Velocity", 0.5f, 0.25f) + NumberPrp("Invert Shape", "1")))));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Field 3D Object Collision Affector");
    Fwd::FieldMeshCollisionAffectorNode& a = node->GetAffector();
    Frame(0);
    // The second key, 0.25, is read to show that the keyframes came through and not only the
    // starting value of 0.5.
    EXPECT_FLOAT_EQ(At(a.m_collisionVelocity, 1.0f), 0.25f);
    EXPECT_EQ(a.m_invertShape, 1);
    // The object to collide with comes in through a node input, and it has to be the first one
    // listed.
    EXPECT_EQ(FirstInput(a), "Object");
    EXPECT_EQ(LastEnvelopes(a, 1), (std::vector<std::string>{"Collision Velocity"}));
    EXPECT_EQ(Ask(*node, Request::REQUEST_WIDGET_KIND, "Invert Shape").m_widgetKind, Request::WIDGET_CHECKBOX);
    EXPECT_EQ(Ask(*node, Request::REQUEST_RESOURCE_TYPES, "Shader").m_allowedResourceTypes,
              (std::vector<std::string>{"758CADC4-212C-43dc-BC58-25A46F00C252"}));
}

} // namespace
