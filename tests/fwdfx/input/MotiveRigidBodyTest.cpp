// "Motive Rigid Body" and its run-time node over a motion-capture manager
// whose lists the test fills: the pose each source kind gives, the world
// transform, and the node type's choice lists, visibility and choosing.

#include "core/system/NatNetManager.h"
#include "fwdfx/input/FwdMotiveRigidBodyNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"
#include "scenegraph/devices/MotiveRigidBodyNode.h"
#include "support/MathExpect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using FXBase::PropertyRequest;
using Core::NatNetManager;
using Scenegraph::MotiveRigidBodyNode;

namespace {

// Lets a unique_ptr hold a node by calling Release on it instead of delete. No null test is
// needed, since unique_ptr does not call its deleter for a null pointer.
struct ReleaseMotiveNode {
    void operator()(FXBase::Node* node) const { node->Release(); }
};
using HeldMotiveNode = std::unique_ptr<FwdFX::FwdMotiveRigidBodyNode, ReleaseMotiveNode>;

// Points the process's manager at a test manager for a scope.
class ManagerSwap {
public:
    // Remembers the manager that was installed and puts in the given one, which is not owned.
    // Declare the manager before the swap: locals are destroyed in reverse order, so the old
    // pointer is back before the test manager goes. A node held after the swap is likewise
    // released while the test manager is still installed.
    explicit ManagerSwap(NatNetManager* manager) : m_previous(NatNetManager::m_instance)
    {
        NatNetManager::m_instance = manager;
    }
    ~ManagerSwap() { NatNetManager::m_instance = m_previous; }
    // A copy would restore the old pointer a second time, perhaps in the middle of another scope.
    ManagerSwap(const ManagerSwap&) = delete;
    ManagerSwap& operator=(const ManagerSwap&) = delete;

private:
    NatNetManager* m_previous;
};

// Makes a body at the given position with a fixed orientation. The four numbers are x, y, z, w:
// half of 90 degrees is 45, whose sine and cosine are both 0.7071, so z and w are equal. No turn
// at all would be 0, 0, 0, 1.
NatNetManager::RigidBodyRecord Body(const char* name, int32_t id, float x, float y, float z)
{
    NatNetManager::RigidBodyRecord body;
    body.m_name = name;
    body.m_id = id;
    const float position[3] = {x, y, z};
    const float orientation[4] = {0.0f, 0.0f, 0.70710678f, 0.70710678f}; // a quarter turn about z
    for (int i = 0; i < 3; ++i) body.m_currentPosition[i] = position[i];
    for (int i = 0; i < 4; ++i) body.m_currentOrientation[i] = orientation[i];
    return body;
}

// Markers differ only in x, which is enough to tell which one was found.
NatNetManager::MarkerRecord Marker(const char* name, float x)
{
    return {name, {x, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
}

// Sets only x and the two ids; the other fields keep what the record starts with.
NatNetManager::LabelledMarkerRecord Labelled(int32_t model, int32_t marker, float x)
{
    NatNetManager::LabelledMarkerRecord record;
    record.m_modelId = model;
    record.m_markerId = marker;
    record.m_position[0] = x;
    return record;
}

// An initialised manager (no connection) with two rigid bodies of one
// name, a marker set with a repeated marker name, and labelled markers.
void FillMotiveManager(NatNetManager& manager)
{
    // A failed ASSERT leaves only this helper, not the test that called it, and it needs a
    // function that returns void.
    ASSERT_EQ(manager.Init(), 0);
    // The two bodies called "Box" stand at x 1 and x 9, so the position shows which of them a
    // lookup by name took.
    manager.m_rigidBodies = {Body("Box", 7, 1, 2, 3), Body("Box", 8, 9, 9, 9), Body("Wand", 9, 5, 5, 5)};
    manager.m_markerSets = {{"Wand", {Marker("a", 1), Marker("b", 2), Marker("a", 3)}}, {"Other", {Marker("c", 4)}}};
    // Models 7 and 0 alternate, and marker id 1 occurs under both, so a marker is identified only
    // by model and marker id together. The x values 11 to 14 tell the four apart.
    manager.m_currentLabelledMarkers = {Labelled(7, 1, 11), Labelled(0, 1, 12), Labelled(7, 2, 13), Labelled(0, 42, 14)};
}

TEST(MotiveRigidBody, EachSourceKindFindsItsPoseOrStaysAtIdentity)
{
    NatNetManager manager;
    FillMotiveManager(manager);
    ManagerSwap swap(&manager);
    // Each row sets all the inputs, but a kind reads only its own: kind 0 the source name, kind 1
    // the source and marker names, kind 2 the two ids. Marker "a" of "Wand" stands at x 1 and
    // again at x 3, and 3 is expected. The last row has names and ids that would match under other
    // kinds, yet expects identity, so an unknown kind finds nothing.
    const struct {
        int32_t m_kind;
        const char* m_source;
        const char* m_marker;
        int32_t m_model, m_markerId;
        float m_x;      // expected position x (y and z follow the source's record)
        bool m_rotated; // the rigid body's quarter turn
    } kCases[] = {
        {0, "Box", "", 0, 0, 1, true},     // the first of two bodies of that name
        {0, "box", "", 0, 0, 0, false},    // names compare exactly
        {0, "", "", 0, 0, 0, false},       // no name: nothing is looked for
        {1, "Wand", "a", 0, 0, 3, false},  // the last marker of a repeated name
        {1, "Wand", "b", 0, 0, 2, false},
        {1, "Wand", "", 0, 0, 0, false},
        {1, "Box", "a", 0, 0, 0, false},   // a rigid body is not a marker set
        {2, "", "", 7, 2, 13, false},
        {2, "", "", 0, 42, 14, false},
        {2, "", "", 3, 1, 0, false},
        {5, "Box", "a", 7, 1, 0, false},   // no such kind
    };
    for (const auto& c : kCases) {
        // Labels a failure with the row's inputs, for example "1 Wand a 0/0".
        SCOPED_TRACE(std::to_string(c.m_kind) + " " + c.m_source + " " + c.m_marker + " " + std::to_string(c.m_model) +
                     "/" + std::to_string(c.m_markerId));
        MotiveRigidBodyNode node;
        // Rows that find nothing expect 0, so a node that merely left its position alone would
        // keep 99 and fail.
        node.m_position[0] = 99.0f; // whatever the last frame left
        node.m_sourceKind = c.m_kind;
        node.m_sourceName = c.m_source;
        node.m_markerName = c.m_marker;
        node.m_modelId = c.m_model;
        node.m_markerId = c.m_markerId;
        node.Evaluate();
        EXPECT_FLOAT_EQ(node.m_position[0], c.m_x);
        // Elements 2 and 3 are z and w, so an unrotated result must read 0 and 1.
        EXPECT_FLOAT_EQ(node.m_orientation[2], c.m_rotated ? 0.70710678f : 0.0f);
        EXPECT_FLOAT_EQ(node.m_orientation[3], c.m_rotated ? 0.70710678f : 1.0f);
        // The translation is in the fourth row of the matrix. This shows that Evaluate also builds
        // the world matrix and does not stop at the pose.
        EXPECT_FLOAT_EQ(node.m_worldMatrix.m[3][0], c.m_x);
    }
}

TEST(MotiveRigidBody, WorldIsScaleThenOrientationThenPositionThenParent)
{
    NatNetManager manager;
    FillMotiveManager(manager);
    ManagerSwap swap(&manager);
    MotiveRigidBodyNode node;
    // The source kind is left at its default, which looks among the rigid bodies, so this finds
    // the first "Box" at 1, 2, 3.
    node.m_sourceName = "Box";
    node.m_transformEnvelopes[MotiveRigidBodyNode::kScaleX].SetValue(2.0f);
    node.m_transformEnvelopes[MotiveRigidBodyNode::kScaleY].SetValue(1.0f);
    node.m_transformEnvelopes[MotiveRigidBodyNode::kScaleZ].SetValue(1.0f);
    // The node's own position does not enter.
    node.m_transformEnvelopes[MotiveRigidBodyNode::kPositionX].SetValue(50.0f);
    node.Evaluate();
    // The scaled x axis turned a quarter about z, then moved to the body.
    const float expected[16] = {0, 2, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    // Row 0 is the x axis: scaled to (2, 0, 0), then turned to (0, 2, 0). Row 1 turns (0, 1, 0)
    // into (-1, 0, 0). Turning before scaling would give (0, 1, 0) and (-2, 0, 0) instead, so the
    // test fixes the order. The last row is the body's 1, 2, 3, with no trace of the 50.
    EXPECT_TRUE(TessTest::MatrixNear(node.m_worldMatrix, expected, 1e-5f));
    // After the first evaluation the previous matrix equals the current one, so the two show no
    // movement.
    EXPECT_TRUE(TessTest::MatrixNear(node.m_previousWorldMatrix, expected, 1e-5f));

    Scenegraph::Node parent;
    parent.m_worldMatrix.SetTranslation(0.0f, 0.0f, 10.0f);
    // The parent is applied last: the body's z of 3 plus the parent's 10 gives 13.
    node.SetWorldTransform(nullptr, &parent);
    EXPECT_FLOAT_EQ(node.m_worldMatrix.m[3][2], 13.0f);

    // An uninitialised manager gives the identity pose, scaled.
    manager.Shutdown();
    // Evaluate builds the matrix anew. The body's pose and the parent's offset are both gone, and
    // only the x scale of 2 is left.
    node.Evaluate();
    const float scaled[16] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_TRUE(TessTest::MatrixNear(node.m_worldMatrix, scaled, 1e-6f));
}

// Returns the display texts in list order, duplicates included. The check is an EXPECT because
// ASSERT cannot be used in a function that returns a value.
std::vector<std::string> MotiveChoices(FwdFX::FwdMotiveRigidBodyNode& node, const char* name)
{
    PropertyRequest request(PropertyRequest::REQUEST_LIST_ENTRIES, node.FindProperty("Attributes", name));
    EXPECT_TRUE(node.DescribeProperty(request)) << name;
    std::vector<std::string> texts;
    for (const auto& entry : request.m_listEntries) texts.push_back(entry.m_displayText);
    return texts;
}

// Carries out an edit in two steps: the text is parsed into the property, then the node is told.
// The copying from selections and the change of source kind are tested through this second step. A
// missing property ends the helper before the pointer is used.
void SetMotiveProperty(FwdFX::FwdMotiveRigidBodyNode& node, const char* name, const std::string& value)
{
    FXBase::Property* property = node.FindProperty("Attributes", name);
    ASSERT_NE(property, nullptr) << name;
    property->FromString(value);
    node.OnPropertyChanged(property);
}

// The "<missing>" text keeps a property that does not exist apart from one whose value is empty.
std::string MotiveValue(FwdFX::FwdMotiveRigidBodyNode& node, const char* name)
{
    FXBase::Property* property = node.FindProperty("Attributes", name);
    return property ? property->GetValueText() : "<missing>";
}

TEST(MotiveRigidBody, ChoiceListsComeFromTheManagerOnlyWhileItIsInitialised)
{
    NatNetManager manager;
    ManagerSwap swap(&manager);
    HeldMotiveNode node(new FwdFX::FwdMotiveRigidBodyNode());
    using Texts = std::vector<std::string>;
    // Init has not been called yet. The three source kinds are a fixed list and are offered all
    // the same, while the selection list has only its placeholder.
    EXPECT_EQ(MotiveChoices(*node, "Source"), (Texts{"Rigid Bodies", "Marker Sets", "Labelled Markers"}));
    EXPECT_EQ(MotiveChoices(*node, "Source Selection"), Texts{"<No sources found>"});

    FillMotiveManager(manager);
    // Bodies that share a name are each listed, so "Box" appears twice.
    EXPECT_EQ(MotiveChoices(*node, "Source Selection"), (Texts{"Box", "Box", "Wand"}));
    // No marker set has been chosen yet, so there are no markers to offer.
    EXPECT_EQ(MotiveChoices(*node, "Marker Selection"), Texts{"<No markers found>"});
    SetMotiveProperty(*node, "Source", "1");
    EXPECT_EQ(MotiveChoices(*node, "Source Selection"), (Texts{"Wand", "Other"}));
    SetMotiveProperty(*node, "Source Name", "Wand");
    // Marker names are not made unique either: "a" is listed at both of its places in the set.
    EXPECT_EQ(MotiveChoices(*node, "Marker Selection"), (Texts{"a", "b", "a"}));
    SetMotiveProperty(*node, "Source", "2");
    // The markers' models run 7, 0, 7, 0; each is kept where it first appears, which gives 7 and
    // then 0.
    EXPECT_EQ(MotiveChoices(*node, "Model ID Selection"), (Texts{"7", "0"})); // each model once
    SetMotiveProperty(*node, "Model ID", "7");
    // Only markers of the chosen model are listed. Model 7 has ids 1 and 2; id 42 belongs to model
    // 0.
    EXPECT_EQ(MotiveChoices(*node, "Marker ID Selection"), (Texts{"1", "2"}));
    // No marker has model 5, so the list falls back to the placeholder instead of being empty.
    SetMotiveProperty(*node, "Model ID", "5");
    EXPECT_EQ(MotiveChoices(*node, "Marker ID Selection"), Texts{"<No markers found>"});
    manager.m_currentLabelledMarkers.clear();
    EXPECT_EQ(MotiveChoices(*node, "Model ID Selection"), Texts{"<No sources found>"});

    manager.Shutdown();
    // Goes back to rigid bodies, the kind that listed three entries earlier, to show that the
    // shutdown took them away.
    SetMotiveProperty(*node, "Source", "0");
    EXPECT_EQ(MotiveChoices(*node, "Source Selection"), Texts{"<No sources found>"});
}

TEST(MotiveRigidBody, PropertiesShowForTheirSourceKind)
{
    // No test manager is installed here; what shows depends on the source kind and needs no
    // motion-capture data.
    HeldMotiveNode node(new FwdFX::FwdMotiveRigidBodyNode());
    const char* const kNames[] = {"Source Name", "Source Selection", "Marker Name", "Marker Selection",
                                  "Model ID", "Model ID Selection", "Marker ID", "Marker ID Selection"};
    // Per kind, which of the names above show.
    const bool kShown[3][8] = {
        {true, true, false, false, false, false, false, false},
        {true, true, true, true, false, false, false, false},
        {false, false, false, false, true, true, true, true},
    };
    // One node goes through all three kinds in turn, so properties must be hidden again as well as
    // shown. "Source Name", for example, shows for kinds 0 and 1 and must be gone for kind 2.
    for (int32_t kind = 0; kind < 3; ++kind) {
        SetMotiveProperty(*node, "Source", std::to_string(kind));
        for (int i = 0; i < 8; ++i) {
            PropertyRequest request(PropertyRequest::REQUEST_VISIBLE, node->FindProperty("Attributes", kNames[i]));
            ASSERT_TRUE(node->DescribeProperty(request)) << kNames[i];
            EXPECT_EQ(request.m_visible, kShown[kind][i]) << "kind " << kind << ": " << kNames[i];
        }
    }
    // The source choice itself stays visible. The loop has left the node at kind 2, where the two
    // source name properties are hidden.
    PropertyRequest source(PropertyRequest::REQUEST_VISIBLE, node->FindProperty("Attributes", "Source"));
    node->DescribeProperty(source);
    EXPECT_TRUE(source.m_visible);
}

TEST(MotiveRigidBody, ChoosingCopiesIntoTheFollowedNameAndTheRuntimeNode)
{
    NatNetManager manager;
    ManagerSwap swap(&manager);
    HeldMotiveNode node(new FwdFX::FwdMotiveRigidBodyNode());

    // Not initialised: a choice is not copied.
    SetMotiveProperty(*node, "Source Selection", "Box");
    EXPECT_EQ(MotiveValue(*node, "Source Name"), "");

    FillMotiveManager(manager);
    // The rows share one node and run in order. The placeholder rows expect "Box" and "a" because
    // the rows before them stored these, so reordering breaks the test. A copied text selection is
    // emptied, while an id selection keeps its number. Placeholders and -1 are not copied and stay
    // in the selection.
    const struct {
        const char* m_selection;
        const char* m_value;
        const char* m_target;
        const char* m_expected;      // the target afterwards
        const char* m_selectionLeft; // the selection afterwards
    } kCases[] = {
        {"Source Selection", "Box", "Source Name", "Box", ""},
        {"Source Selection", "<No sources found>", "Source Name", "Box", "<No sources found>"},
        {"Marker Selection", "a", "Marker Name", "a", ""},
        {"Marker Selection", "<No markers found>", "Marker Name", "a", "<No markers found>"},
        {"Model ID Selection", "7", "Model ID", "7", "7"},
        {"Model ID Selection", "-1", "Model ID", "7", "-1"},
        {"Marker ID Selection", "42", "Marker ID", "42", "42"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.m_selection) + " = " + c.m_value);
        SetMotiveProperty(*node, c.m_selection, c.m_value);
        EXPECT_EQ(MotiveValue(*node, c.m_target), c.m_expected);
        EXPECT_EQ(MotiveValue(*node, c.m_selection), c.m_selectionLeft);
    }

    // Every frame the settings reach the run-time node.
    SetMotiveProperty(*node, "Source", "2");
    FXBase::UpdateContext context;
    // Update hands the settings over to the run-time node. The names arrive as well, although kind
    // 2 finds its marker by the ids alone.
    node->Update(context);
    const MotiveRigidBodyNode& runtime = node->GetMotiveNode();
    EXPECT_EQ(runtime.m_sourceKind, 2);
    EXPECT_EQ(runtime.m_sourceName, "Box");
    EXPECT_EQ(runtime.m_markerName, "a");
    EXPECT_EQ(runtime.m_modelId, 7);
    EXPECT_EQ(runtime.m_markerId, 42);
}

} // namespace
