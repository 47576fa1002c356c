// The bone, IK chain, time stretch, clip box and transform-from-vertex
// node types: what each hands its run-time node, the bones' rest-pose
// actions over a linked bone chain, and a document of all of them saved and
// read back to the same text.
#include "NodeTypeDocumentTest.h"

#include "fwdfx/rigs/FwdBone.h"
#include "fwdfx/rigs/FwdClipBoxNode.h"
#include "fwdfx/rigs/FwdIKChainNode.h"
#include "fwdfx/rigs/FwdTimeStretchNode.h"
#include "fwdfx/rigs/FwdTransformFromVertexNode.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/NodeAction.h"
#include "fxbase/effect/RuntimeNodeBinding.h"
#include "fxbase/property/PropertyNumber.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using FXBase::PropertyRequest;
using TessTest::NodeTypeDocumentTest;

namespace {

// Deleter for nodes that a test makes itself with new. Nodes are reference counted, so the test
// gives up its one reference through Release and does not delete the node. A unique_ptr skips its
// deleter when it holds null, so no check is needed here.
struct ReleaseNode {
    void operator()(FXBase::Node* node) const { node->Release(); }
};
// Owner for a node that lives outside a document. Pointers obtained from RigDocument::Find are
// borrowed and must not be put in one, or a reference the test never took would be released.
template <class T> using Held = std::unique_ptr<T, ReleaseNode>;

constexpr float kPi = 3.14159265f;

// Gives null both when the group or name is not found and when the property is not a number,
// because dynamic_cast passes a null pointer through. Callers check for null before use.
FXBase::PropertyNumber* Number(FXBase::Node& node, const char* group, const char* name)
{
    return dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty(group, name));
}

// Uses EXPECT because a gtest ASSERT can only return from a void function. When the property is
// missing it returns -12345, a number no test expects, so the caller's comparison fails as well
// and nothing dereferences null.
float Value(FXBase::Node& node, const char* group, const char* name, int32_t channel = 0)
{
    FXBase::PropertyNumber* property = Number(node, group, name);
    EXPECT_NE(property, nullptr) << group << "/" << name;
    return property ? property->GetChannelValue(channel) : -12345.0f;
}

// Changes the property alone; the run-time node sees the value when ApplyProperties is next
// called. The ASSERT leaves only this helper, so after a missing property the calling test is
// marked failed but still runs on.
void Set(FXBase::Node& node, const char* group, const char* name, float value, int32_t channel = 0)
{
    FXBase::PropertyNumber* property = Number(node, group, name);
    ASSERT_NE(property, nullptr) << group << "/" << name;
    property->SetChannelValue(value, channel);
}

// The result of DescribeProperty is deliberately not checked, because the helper is also used on
// "Rest Length", which merely must not be a checkbox. If the node leaves the request alone, the
// returned kind is the one the request was built with.
int32_t WidgetOf(FXBase::Effect& node, const char* group, const char* name)
{
    PropertyRequest request(PropertyRequest::REQUEST_WIDGET_KIND, node.FindProperty(group, name));
    EXPECT_NE(request.m_property, nullptr) << name;
    node.DescribeProperty(request);
    return request.m_widgetKind;
}

TEST(RigNodeTypes, ABoneHandsItsSettingsToTheRuntimeBoneWithLimitsInRadians)
{
    Held<FwdBone> bone(new FwdBone());
    EXPECT_EQ(bone->GetName(), "Bone");
    EXPECT_STREQ(bone->GetTypeName(), "Bone");
    bone->ApplyProperties(bone->GetSceneNode());
    // A reference to the bone's own run-time node, kept so that the end of the test can show it
    // was left alone when the values went to another target.
    const Scenegraph::Bone& runtime = bone->GetBone();
    // Defaults: "-360,360" degrees arrive as whole turns either way.
    for (const float* limits : {runtime.m_headingLimits, runtime.m_pitchLimits, runtime.m_bankLimits}) {
        // Degrees are scaled by pi / 180 on the way to the run-time bone, so -360 becomes -2 pi
        // and 360 becomes 2 pi.
        EXPECT_FLOAT_EQ(limits[0], -2 * kPi);
        EXPECT_FLOAT_EQ(limits[1], 2 * kPi);
    }
    EXPECT_FLOAT_EQ(runtime.m_restLength, 1.0f);
    EXPECT_FLOAT_EQ(runtime.m_strength, 1.0f);
    EXPECT_EQ(runtime.m_boneActive, 1);

    // Channel 0 is the lower limit and channel 1 the upper. Each of the three limits has just one
    // end changed, with a different angle, so a mix-up of axes or ends would show: -90 becomes
    // -pi/2, 45 becomes pi/4 and 180 becomes pi.
    Set(*bone, "Limits", "Heading Limits", -90, 0);
    Set(*bone, "Limits", "Pitch Limits", 45, 1);
    Set(*bone, "Limits", "Bank Limits", 180, 1);
    // The rest pose has one property per component, gathered into arrays at run time: Y lands in
    // m_restPosition[1] and bank in m_restDirection[2]. Unlike the limits, the rest angles are not
    // converted, so 0.5 arrives as 0.5.
    Set(*bone, "Attributes", "Rest Position Y", 2);
    Set(*bone, "Attributes", "Rest Bank", 0.5f);
    Set(*bone, "Attributes", "Rest Length", 3);
    Set(*bone, "Attributes", "Bone Strength", 0.25f);
    Set(*bone, "Attributes", "Active", 0);
    Set(*bone, "Attributes", "Weightmap Only", 1);
    bone->SetName("Elbow");
    // Another run-time bone given as the target takes the values instead.
    Fwd::Bone other;
    // Wraps the local run-time bone so it can be passed as a target. It is declared after the bone
    // it points to and is therefore destroyed first.
    FXBase::RuntimeNodeBinding otherBinding(&other);
    bone->ApplyProperties(&otherBinding);
    EXPECT_EQ(other.GetName(), "Elbow");
    EXPECT_FLOAT_EQ(other.m_headingLimits[0], -kPi / 2);
    EXPECT_FLOAT_EQ(other.m_pitchLimits[1], kPi / 4);
    EXPECT_FLOAT_EQ(other.m_bankLimits[1], kPi);
    EXPECT_FLOAT_EQ(other.m_restPosition[1], 2.0f);
    EXPECT_FLOAT_EQ(other.m_restDirection[2], 0.5f);
    EXPECT_FLOAT_EQ(other.m_restLength, 3.0f);
    EXPECT_FLOAT_EQ(other.m_strength, 0.25f);
    EXPECT_EQ(other.m_boneActive, 0);
    EXPECT_EQ(other.m_weightMapOnly, 1);
    // The bone's own run-time node still has the length from the first apply; the 3 went only to
    // the target that was passed in.
    EXPECT_FLOAT_EQ(runtime.m_restLength, 1.0f);

    EXPECT_EQ(WidgetOf(*bone, "Attributes", "Active"), PropertyRequest::WIDGET_CHECKBOX);
    EXPECT_EQ(WidgetOf(*bone, "Attributes", "Weightmap Only"), PropertyRequest::WIDGET_CHECKBOX);
    EXPECT_NE(WidgetOf(*bone, "Attributes", "Rest Length"), PropertyRequest::WIDGET_CHECKBOX);

    std::vector<FXBase::NodeAction> actions;
    bone->ListActions(actions);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].m_name, "Record Rest Pose");
    EXPECT_EQ(actions[1].m_name, "Reset To Rest Pose");
    for (const FXBase::NodeAction& action : actions) {
        EXPECT_EQ(action.m_flag1, 1);
        EXPECT_EQ(action.m_flag2, 0);
        EXPECT_EQ(action.m_value, 1);
    }
    // Outside a layer both actions leave everything as it was.
    bone->GetBone().GetTransformEnvelope(Scenegraph::Node::kPositionX)->SetValue(7);
    bone->RunAction("Record Rest Pose", nullptr);
    Set(*bone, "Attributes", "Rest Position X", 4);
    // A reset that ran would copy the 4 just set as rest position into "Position X". The 0 found
    // there below shows that the action did nothing.
    bone->RunAction("Reset To Rest Pose", nullptr);
    EXPECT_FLOAT_EQ(Value(*bone, "Attributes", "Rest Position X"), 4.0f);
    EXPECT_FLOAT_EQ(Value(*bone, "Transform", "Position X"), 0.0f);
}

TEST(RigNodeTypes, TheOtherTypesNameThemselvesAndConfigureTheirRuntimeNodes)
{
    Held<FwdIKChainNode> chain(new FwdIKChainNode());
    EXPECT_EQ(chain->GetName(), "IK Chain");
    EXPECT_STREQ(chain->GetTypeName(), "IK Chain");
    // The general accessor and the typed one must lead to the same object, otherwise settings
    // could be applied to a node other than the one in the scene.
    EXPECT_EQ(chain->GetRuntimeNode(), &chain->GetChainNode());

    Held<FwdClipBoxNode> clip(new FwdClipBoxNode());
    EXPECT_STREQ(clip->GetTypeName(), "Clip Box");
    Set(*clip, "Transform", "Position X", 3);
    clip->ApplyProperties(clip->GetSceneNode());
    Scenegraph::Envelope* x = clip->GetRigNode().GetTransformEnvelope(Scenegraph::Node::kPositionX);
    // The envelope is evaluated at time 0 before it is read, since GetValue reports the result of
    // an evaluation.
    x->Evaluate(0.0f);
    EXPECT_FLOAT_EQ(x->GetValue(), 3.0f);

    Held<FwdTimeStretchNode> stretch(new FwdTimeStretchNode());
    EXPECT_EQ(stretch->GetName(), "Time Stretch");
    EXPECT_STREQ(stretch->GetTypeName(), "Time Stretch");
    Scenegraph::TimeStretchNode& runtime = stretch->GetStretchNode();
    runtime.m_stretchActive = false;
    // 5 is neither of the two modes checked below, so finding kSpeedMode afterwards proves that
    // ApplyProperties wrote the mode and did not just leave an initial value standing.
    runtime.m_timeMode = 5;
    stretch->ApplyProperties(stretch->GetSceneNode());
    // A new node: speed 1, offset 0, enabled, in speed mode.
    for (Scenegraph::Envelope* envelope : {&runtime.m_speed, &runtime.m_timeOffset, &runtime.m_stretchEnabled})
        envelope->Evaluate(0.0f);
    EXPECT_FLOAT_EQ(runtime.m_speed.GetValue(), 1.0f);
    EXPECT_FLOAT_EQ(runtime.m_timeOffset.GetValue(), 0.0f);
    EXPECT_FLOAT_EQ(runtime.m_stretchEnabled.GetValue(), 1.0f);
    EXPECT_EQ(runtime.m_timeMode, Scenegraph::TimeStretchNode::kSpeedMode);
    EXPECT_EQ(runtime.m_remapsChildTime, 1);
    EXPECT_FALSE(runtime.m_affectsLWSOnly);
    // Both properties are numbers, yet they arrive as different types: the 1 here becomes true,
    // and the 1 in the mode becomes kAbsoluteMode.
    Set(*stretch, "Attributes", "Affects LWS Only", 1);
    Set(*stretch, "Attributes", "Time Modification Mode", 1);
    stretch->ApplyProperties(stretch->GetSceneNode());
    EXPECT_TRUE(runtime.m_affectsLWSOnly);
    EXPECT_EQ(runtime.m_timeMode, Scenegraph::TimeStretchNode::kAbsoluteMode);
    // "Affects LWS Only" is a No/Yes list, not a checkbox.
    EXPECT_EQ(WidgetOf(*stretch, "Attributes", "Affects LWS Only"), PropertyRequest::WIDGET_DROPDOWN);
    PropertyRequest lws(PropertyRequest::REQUEST_LIST_ENTRIES, stretch->FindProperty("Attributes", "Affects LWS Only"));
    ASSERT_TRUE(stretch->DescribeProperty(lws));
    // ASSERT and not EXPECT, because the entries are indexed right after and a shorter list would
    // be read past its end.
    ASSERT_EQ(lws.m_listEntries.size(), 2u);
    EXPECT_EQ(lws.m_listEntries[0].m_displayText, "No");
    EXPECT_EQ(lws.m_listEntries[1].m_displayText, "Yes");
    PropertyRequest modes(PropertyRequest::REQUEST_LIST_ENTRIES,
                          stretch->FindProperty("Attributes", "Time Modification Mode"));
    ASSERT_TRUE(stretch->DescribeProperty(modes));
    ASSERT_EQ(modes.m_listEntries.size(), 2u);
    // Entry 1 carries the text for the mode that the value 1 selected above, which ties the list
    // shown to the user to the run-time constant.
    EXPECT_EQ(modes.m_listEntries[1].m_displayText, "Absolute Time");
}

TEST(RigNodeTypes, TransformFromVertexOffersItsChoicesAndDropsAStaleObject)
{
    Held<FwdTransformFromVertexNode> node(new FwdTransformFromVertexNode());
    EXPECT_EQ(node->GetName(), "Transform From Vertex");
    EXPECT_STREQ(node->GetTypeName(), "Transform From Vertex");
    EXPECT_EQ(node->GetColour(), 0x7DAA78);
    TessarineResource::TransformFromVertexNode& runtime = node->GetVertexNode();
    // An object from before: an unset "Object" takes it away.
    TessarineResource::Object* const stale = nullptr;
    runtime.SetObject(&stale);
    Set(*node, "Attributes", "Vertex", 7);
    Set(*node, "Attributes", "Mode", 1);
    Set(*node, "Attributes", "Flip Direction", 1);
    node->ApplyProperties(node->GetSceneNode());
    EXPECT_EQ(runtime.m_object, nullptr);
    EXPECT_EQ(runtime.m_vertex, 7);
    // The test sets neither the target vertex nor the layer, so these two are the property
    // defaults of 1 arriving through ApplyProperties.
    EXPECT_EQ(runtime.m_targetVertex, 1);
    EXPECT_EQ(runtime.m_layerNumber, 1);
    EXPECT_EQ(runtime.m_mode, 1);
    EXPECT_EQ(runtime.m_flipDirection, 1);

    // Sends one request about an "Attributes" property and returns it by value with the answer
    // filled in. Unlike WidgetOf it insists that the node handles the request. It uses EXPECT
    // because a lambda that returns a value cannot contain ASSERT.
    auto ask = [&](int32_t code, const char* name) {
        PropertyRequest request(code, node->FindProperty("Attributes", name));
        EXPECT_NE(request.m_property, nullptr) << name;
        EXPECT_TRUE(node->DescribeProperty(request)) << name;
        return request;
    };
    // Without a loaded object: 1 to 64 unnamed, then "<none>".
    const PropertyRequest layers = ask(PropertyRequest::REQUEST_LIST_ENTRIES, "Layer Index");
    ASSERT_EQ(layers.m_listEntries.size(), 65u);
    EXPECT_EQ(layers.m_listEntries[0].m_displayText, "1 : <unnamed>");
    EXPECT_EQ(layers.m_listEntries[63].m_displayText, "64 : <unnamed>");
    EXPECT_EQ(layers.m_listEntries[64].m_value, 0);
    EXPECT_EQ(layers.m_listEntries[64].m_displayText, "<none>");
    const PropertyRequest range = ask(PropertyRequest::REQUEST_RANGE, "Layer Index");
    EXPECT_EQ(range.m_rangeMin, 0.0f);
    EXPECT_EQ(range.m_rangeMax, 64.0f);
    const PropertyRequest modes = ask(PropertyRequest::REQUEST_LIST_ENTRIES, "Mode");
    ASSERT_EQ(modes.m_listEntries.size(), 2u);
    EXPECT_EQ(modes.m_listEntries[1].m_displayText, "Polygon");
    EXPECT_EQ(ask(PropertyRequest::REQUEST_WIDGET_KIND, "Layer Index").m_widgetKind, PropertyRequest::WIDGET_DROPDOWN);
    EXPECT_EQ(ask(PropertyRequest::REQUEST_WIDGET_KIND, "Mode").m_widgetKind, PropertyRequest::WIDGET_DROPDOWN);
    EXPECT_EQ(ask(PropertyRequest::REQUEST_WIDGET_KIND, "Flip Direction").m_widgetKind, PropertyRequest::WIDGET_CHECKBOX);
    const PropertyRequest types = ask(PropertyRequest::REQUEST_RESOURCE_TYPES, "Object");
    ASSERT_EQ(types.m_allowedResourceTypes.size(), 1u);
    EXPECT_EQ(std::string(types.m_allowedResourceTypes[0]), "54E76DCB-6A9D-4835-B70E-E8C0F8C47DDA");
}

// The fixed part ends in eleven digits of the twelve that the last group of a GUID needs, so n
// must be a single digit from 0 to 9. Guid(3) ends in 000000000003; 10 would make the group one
// digit too long.
std::string Guid(int n)
{
    return "6b000000-0000-4000-8000-00000000000" + std::to_string(n);
}

// Builds the text of one node. Children are named by their GUID numbers and linked in the order
// given, and they may be defined later in the layer. Names and attributes are pasted in without
// XML escaping, so callers must pass text that needs none.
std::string Effect(const char* classId, const char* name, int guid, const std::vector<int>& children,
                   const std::string& attributes = "")
{
    std::string links;
    for (int child : children) links += "<ChildLink guid=\"" + Guid(child) + "\" subNodeId=\"\"/>";
    // The child link section is left out altogether for a node without children, whereas the
    // "Attributes" group is written even when it is empty, leaving the node with its defaults.
    return std::string("<Effect classId=\"") + classId + "\" name=\"" + name + "\" guid=\"" + Guid(guid) +
           "\" rect=\"0 0 130 22\">\n<Time><Segment start=\"0\" end=\"1000\"/></Time>\n" +
           (links.empty() ? "" : "<CLS>" + links + "</CLS>\n") + "<PropertyManager><GRP name=\"Attributes\">" +
           attributes + "</GRP></PropertyManager>\n</Effect>\n";
}

// The value is passed as text, so a test decides exactly which characters the parser sees. It
// suits single-channel numbers only, because the channel count is fixed at 1.
std::string Prp(const char* name, const char* value)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>";
}

// The class id decides which node type the parser creates. Find casts to the concrete class, so an
// id that belongs to another type shows up as a null pointer in the tests.
constexpr const char* kBone = "4AA32E3F-8379-4DD2-BF36-18861BD96A5B";
constexpr const char* kNull = "7EA4164D-A7A7-4724-9179-75CDB318A845";
constexpr const char* kIKChain = "96B9C7EC-42D4-42AA-BE33-57167986E796";
constexpr const char* kTimeStretch = "E4983EA7-1E82-4924-AED8-117EEEBA3E7C";
constexpr const char* kClipBox = "E3EAF29E-67F1-40F2-80E6-15035597162A";
constexpr const char* kTransformFromVertex = "BD335844-FB49-49cb-902D-69D8F51CA790";

// Wraps the effects in one scene with one layer, which is why Find can look at index 0 for both.
std::string Layer(const std::string& effects)
{
    return "<Tessarine version=\"1\"><Scene name=\"Main\"><Layer name=\"Stage\" guid=\"LAYER\">\n" + effects +
           "</Layer></Scene></Tessarine>\n";
}

class RigDocument : public NodeTypeDocumentTest {
protected:
    // Gives null when no node has that GUID or when it is of another type than T. The scene and
    // layer are not checked, so a document must have been parsed first. The node is borrowed from
    // the document, and the caller must not release it.
    template <class T> T* Find(int guid)
    {
        FXBase::Layer* layer = m_engine->Get().GetScene(0)->GetLayer(0);
        return dynamic_cast<T*>(layer->FindNodeByGuid(Guid(guid)));
    }
};

// Shoulder -> elbow -> wrist, with a "Null" also linked under the
// shoulder: recording on the shoulder records all three bones; the wrist,
// without a bone below it, keeps its rest length.
TEST_F(RigDocument, RestPoseIsRecordedAndResetDownTheLinkedBoneChain)
{
    // The marker is linked ahead of the elbow, so the walk down the chain has to pass over a child
    // that is not a bone. The wrist gets a rest length of 2.5, different from the default of 1, so
    // that a kept value can be told from a reset one.
    const std::string text = Layer(Effect(kBone, "Shoulder", 1, {4, 2}) + Effect(kBone, "Elbow", 2, {3}) +
                                   Effect(kBone, "Wrist", 3, {}, Prp("Rest Length", "2.5")) +
                                   Effect(kNull, "Marker", 4, {}));
    ASSERT_TRUE(m_engine->Parse(text));
    FwdBone* shoulder = Find<FwdBone>(1);
    FwdBone* elbow = Find<FwdBone>(2);
    FwdBone* wrist = Find<FwdBone>(3);
    FXBase::Effect* marker = Find<FXBase::Effect>(4);
    ASSERT_TRUE(shoulder && elbow && wrist && marker);
    // The run-time skeleton: the marker first, so the first child bone is found past it.
    shoulder->GetBone().AddChild(marker->GetRuntimeNode());
    shoulder->GetBone().AddChild(&elbow->GetBone());
    elbow->GetBone().AddChild(&wrist->GetBone());
    // Writes to the run-time envelopes and not to the "Transform" properties, since recording
    // takes the pose from there. The loop relies on envelope indices 0 to 5 being position X, Y, Z
    // and then heading, pitch, bank.
    auto pose = [](FwdBone* bone, float x, float y, float z, float heading, float pitch, float bank) {
        const float values[] = {x, y, z, heading, pitch, bank};
        for (int32_t c = 0; c < 6; ++c) bone->GetBone().GetTransformEnvelope(c)->SetValue(values[c]);
    };
    pose(shoulder, 1, 2, 3, 0.1f, 0.2f, 0.3f);
    // A bone's rest length is the distance to the child bone, taken from the child's own position.
    // The elbow at (3, 0, 4) gives the shoulder sqrt(9 + 16) = 5, and the wrist at (0, 6, 8) gives
    // the elbow sqrt(36 + 64) = 10.
    pose(elbow, 3, 0, 4, 0.5f, 0, 0);
    pose(wrist, 0, 6, 8, 0, 0, -0.25f);

    shoulder->RunAction("record rest pose", nullptr); // names are compared exactly
    // The shoulder stands at X = 1, so a rest position still at 0 shows that the misspelt action
    // recorded nothing.
    EXPECT_FLOAT_EQ(Value(*shoulder, "Attributes", "Rest Position X"), 0.0f);
    shoulder->RunAction("Record Rest Pose", nullptr);

    EXPECT_FLOAT_EQ(Value(*shoulder, "Attributes", "Rest Position Z"), 3.0f);
    EXPECT_FLOAT_EQ(Value(*shoulder, "Attributes", "Rest Bank"), 0.3f);
    EXPECT_FLOAT_EQ(Value(*shoulder, "Attributes", "Rest Length"), 5.0f); // |(3, 0, 4)|
    EXPECT_FLOAT_EQ(Value(*elbow, "Attributes", "Rest Position X"), 3.0f);
    EXPECT_FLOAT_EQ(Value(*elbow, "Attributes", "Rest Heading"), 0.5f);
    EXPECT_FLOAT_EQ(Value(*elbow, "Attributes", "Rest Length"), 10.0f); // |(0, 6, 8)|
    EXPECT_FLOAT_EQ(Value(*wrist, "Attributes", "Rest Position Y"), 6.0f);
    // Only the length is left as the document had it; the wrist's position and angles are recorded
    // like those of the other bones.
    EXPECT_FLOAT_EQ(Value(*wrist, "Attributes", "Rest Length"), 2.5f);
    // The run-time bones took the recorded pose.
    EXPECT_FLOAT_EQ(elbow->GetBone().m_restPosition[2], 4.0f);
    // The test has not called ApplyProperties since the recording, so the action itself must have
    // handed the new values on, down to the last bone.
    EXPECT_FLOAT_EQ(wrist->GetBone().m_restDirection[2], -0.25f);
    EXPECT_FLOAT_EQ(shoulder->GetBone().m_restLength, 5.0f);

    // Moved away, then put back: the rest pose returns to the transforms.
    Set(*shoulder, "Transform", "Position X", 9);
    // The first and the last bone of the chain are moved, so a reset that stopped before the wrist
    // would be noticed.
    Set(*wrist, "Transform", "Rotation Bank", 1);
    shoulder->RunAction("Reset To Rest Pose", nullptr);
    EXPECT_FLOAT_EQ(Value(*shoulder, "Transform", "Position X"), 1.0f);
    // The pitch was posed on the run-time envelope and never set as a property, so the 0.2 seen
    // here comes from the recorded rest pose.
    EXPECT_FLOAT_EQ(Value(*shoulder, "Transform", "Rotation Pitch"), 0.2f);
    EXPECT_FLOAT_EQ(Value(*elbow, "Transform", "Position Z"), 4.0f);
    EXPECT_FLOAT_EQ(Value(*wrist, "Transform", "Rotation Bank"), -0.25f);
}

TEST_F(RigDocument, EveryRigNodeTypeSavesAndReadsBackToTheSameText)
{
    // Mixes nodes that have stored attributes with nodes that have none, and includes links
    // between two bones and from the time stretch to the clip box, so defaults, values and links
    // all go through the round trip.
    const std::string text = Layer(
        Effect(kBone, "Upper", 1, {2},
               Prp("Rest Position X", "1.5") + Prp("Rest Length", "2") + Prp("Weightmap Only", "1")) +
        Effect(kBone, "Lower", 2, {}) + Effect(kIKChain, "Solver", 3, {}) +
        Effect(kTimeStretch, "Slow", 4, {5}, Prp("Speed", "0.5") + Prp("Time Modification Mode", "1")) +
        Effect(kClipBox, "Cut", 5, {}) + Effect(kTransformFromVertex, "Stick", 6, {}, Prp("Vertex", "4")));
    ASSERT_TRUE(m_engine->Parse(text));
    // These stop the test at a node that is missing or of the wrong type, before the results of
    // Find are dereferenced further down.
    ASSERT_NE(Find<FwdBone>(1), nullptr);
    ASSERT_NE(Find<FwdIKChainNode>(3), nullptr);
    ASSERT_NE(Find<FwdTimeStretchNode>(4), nullptr);
    ASSERT_NE(Find<FwdClipBoxNode>(5), nullptr);
    ASSERT_NE(Find<FwdTransformFromVertexNode>(6), nullptr);
    EXPECT_FLOAT_EQ(Value(*Find<FwdBone>(1), "Attributes", "Rest Position X"), 1.5f);
    // The first save is the reference, not the handwritten text, because the writer may lay out
    // the document differently. What must hold is that saving, loading and saving again changes
    // nothing.
    const std::string saved = m_engine->Save();
    ASSERT_FALSE(saved.empty());
    EXPECT_NE(saved.find("Rest Position X"), std::string::npos);
    EXPECT_NE(saved.find("Time Modification Mode"), std::string::npos);

    // The saved text is the test's own string and outlasts this call. Node pointers do not carry
    // over, which is why the next check looks its node up again.
    Open();
    ASSERT_TRUE(m_engine->Parse(saved));
    EXPECT_FLOAT_EQ(Value(*Find<FwdTimeStretchNode>(4), "Attributes", "Speed"), 0.5f);
    // Compares whole documents character by character, so a property that is lost, reordered or
    // formatted differently on the second pass fails here.
    EXPECT_EQ(m_engine->Save(), saved);
}

} // namespace
