// Nodes: the property table, the hierarchy (moves, refused loops, deep trees),
// attributes with their default index, typed look-ups, materials, targets,
// character links and pending names, copy and teardown.

#include "sdk/fbx/scene/FbxNode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxPropertyTable.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"
#include "sdk/fbx/scene/FbxNull.h"
#include "sdk/fbx/scene/FbxSkeleton.h"

using namespace Tessarine::fbx;

namespace {

// An attribute of a chosen type code, standing in for classes built later (type 4 for a mesh).
template <int Code>
class NodeTestAttribute : public FbxNodeAttribute {
public:
    static inline FbxClassHandle sClassId;
    NodeTestAttribute(FbxManager* manager, const char* name) : FbxNodeAttribute(manager, name) {}
    FbxClassHandle GetClassId() const override { return sClassId; }
    int32_t GetAttributeType() const override { return Code; }
};
using NodeTestMesh = NodeTestAttribute<4>;
using NodeTestCamera = NodeTestAttribute<7>;

// Gives each test its own manager and two registered attribute classes beyond the real ones. The
// helpers create objects through that manager, so a test only destroys an object itself when the
// destruction is part of what it checks.
class NodeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        ASSERT_NE(manager, nullptr);
        // Registering under FbxNodeAttribute's class is what lets a query for node attributes also
        // find these objects. The last argument is the function CreateObject relies on to build
        // the right C++ type, so class name, handle and allocator have to name the same template
        // instance.
        NodeTestMesh::sClassId = manager->RegisterClass("NodeTestMesh", FbxNodeAttribute::StaticClassId(),
                                                        &FbxObject::AllocateObject<NodeTestMesh>);
        NodeTestCamera::sClassId = manager->RegisterClass("NodeTestCamera", FbxNodeAttribute::StaticClassId(),
                                                          &FbxObject::AllocateObject<NodeTestCamera>);
    }
    void TearDown() override { manager->Destroy(); }

    FbxNode* Node(const char* name) { return FbxNode::Create(manager, name); }
    FbxNodeAttribute* Mesh(const char* name)
    {
        // The downcast holds because the handle was registered with an allocator for NodeTestMesh,
        // which derives from FbxNodeAttribute. A handle registered with another allocator would
        // make it invalid.
        return static_cast<FbxNodeAttribute*>(manager->CreateObject(NodeTestMesh::sClassId, name));
    }
    FbxNodeAttribute* Camera(const char* name)
    {
        return static_cast<FbxNodeAttribute*>(manager->CreateObject(NodeTestCamera::sClassId, name));
    }
    FbxNodeAttribute* Plain(const char* name) { return FbxNodeAttribute::Create(manager, name); }

    FbxManager* manager = nullptr;
};

// Selects the typed read used to check a property's default. Enum and Int both read an int32_t but
// pass a different type tag, and Object has no value to read, only connections to count.
enum class NodeKind { Bool, Enum, Int, Number, Vector, Object };

struct NodeRow {
    const char* name;
    const char* dataType;
    NodeKind kind;
    // One double carries the default for each kind: Bool compares it with zero, Enum and Int cast
    // it to int32_t, and Vector expects it in all three components, so 1 for "Lcl Scaling" means
    // (1, 1, 1).
    double value;
    // Only flag 2 is described here, as 2 or 0. Flag 1 is expected on every row and has no column.
    uint32_t flags;
    std::vector<const char*> words;
};

// Builds the expected table in the exact order in which a node's properties are iterated. Rows are
// compared by position, so a new property has to be inserted at its place here and the expected
// total of 71 raised with it.
std::vector<NodeRow> NodeRows()
{
    using K = NodeKind;
    std::vector<NodeRow> rows = {
            {"QuaternionInterpolate", "Enum", K::Enum, 0, 0, {"OFF", "Classic", "Auto", "Slerp", "Squad"}},
            {"RotationOffset", "Vector", K::Vector, 0, 0, {}},
            {"RotationPivot", "Vector", K::Vector, 0, 0, {}},
            {"ScalingOffset", "Vector", K::Vector, 0, 0, {}},
            {"ScalingPivot", "Vector", K::Vector, 0, 0, {}},
            {"TranslationActive", "Bool", K::Bool, 0, 0, {}},
            {"TranslationMin", "Vector", K::Vector, 0, 0, {}},
            {"TranslationMax", "Vector", K::Vector, 0, 0, {}},
    };
    // The six axis switches come as X, Y, Z for the minimum and then X, Y, Z for the maximum. The
    // rotation and scaling groups below follow the same order.
    for (const char* axis : {"TranslationMinX", "TranslationMinY", "TranslationMinZ", "TranslationMaxX",
                             "TranslationMaxY", "TranslationMaxZ"})
        rows.push_back({axis, "Bool", K::Bool, 0, 0, {}});
    rows.push_back({"RotationOrder",
                    "Enum",
                    K::Enum,
                    0,
                    0,
                    {"Euler XYZ", "Euler XZY", "Euler YZX", "Euler YXZ", "Euler ZXY", "Euler ZYX", "Spheric XYZ"}});
    rows.push_back({"RotationSpaceForLimitOnly", "Bool", K::Bool, 0, 0, {}});
    for (const char* name : {"RotationStiffnessX", "RotationStiffnessY", "RotationStiffnessZ"})
        rows.push_back({name, "Number", K::Number, 0, 0, {}});
    rows.push_back({"AxisLen", "Number", K::Number, 10, 0, {}});
    rows.push_back({"PreRotation", "Vector", K::Vector, 0, 0, {}});
    rows.push_back({"PostRotation", "Vector", K::Vector, 0, 0, {}});
    rows.push_back({"RotationActive", "Bool", K::Bool, 0, 0, {}});
    rows.push_back({"RotationMin", "Vector", K::Vector, 0, 0, {}});
    rows.push_back({"RotationMax", "Vector", K::Vector, 0, 0, {}});
    for (const char* axis :
         {"RotationMinX", "RotationMinY", "RotationMinZ", "RotationMaxX", "RotationMaxY", "RotationMaxZ"})
        rows.push_back({axis, "Bool", K::Bool, 0, 0, {}});
    rows.push_back({"InheritType", "Enum", K::Enum, 0, 0, {"RrSs", "RSrs", "Rrs"}});
    rows.push_back({"ScalingActive", "Bool", K::Bool, 0, 0, {}});
    rows.push_back({"ScalingMin", "Vector", K::Vector, 0, 0, {}});
    // The scaling maximum starts at 1 while the minimum above starts at 0, unlike the translation
    // and rotation limits, where both start at 0.
    rows.push_back({"ScalingMax", "Vector", K::Vector, 1, 0, {}});
    for (const char* axis : {"ScalingMinX", "ScalingMinY", "ScalingMinZ", "ScalingMaxX", "ScalingMaxY", "ScalingMaxZ"})
        rows.push_back({axis, "Bool", K::Bool, 0, 0, {}});
    rows.push_back({"GeometricTranslation", "Vector", K::Vector, 0, 0, {}});
    rows.push_back({"GeometricRotation", "Vector", K::Vector, 0, 0, {}});
    rows.push_back({"GeometricScaling", "Vector", K::Vector, 1, 0, {}});
    for (const char* group : {"MinDampRange", "MaxDampRange", "MinDampStrength", "MaxDampStrength", "PreferedAngle"}) {
        for (const char* axis : {"X", "Y", "Z"}) {
            // A row keeps only a const char*, so these composed names must outlive the function,
            // hence the static storage. The reserve matters as much: growing the vector would move
            // its strings and could leave earlier rows with dangling pointers. Each call adds 5 *
            // 3 = 15 names, so 64 slots cover four calls.
            static std::vector<std::string> names;
            names.reserve(64);
            names.push_back(std::string(group) + axis);
            rows.push_back({names.back().c_str(), "Number", K::Number, 0, 0, {}});
        }
    }
    rows.push_back({"LookAtProperty", "object", K::Object, 0, 0, {}});
    rows.push_back({"UpVectorProperty", "object", K::Object, 0, 0, {}});
    rows.push_back({"Show", "Bool", K::Bool, 1, 0, {}});
    rows.push_back({"NegativePercentShapeSupport", "Bool", K::Bool, 1, 0, {}});
    // The default of -1 means that no attribute is designated; index 0 would already point at the
    // first one.
    rows.push_back({"DefaultAttributeIndex", "Integer", K::Int, -1, 0, {}});
    rows.push_back({"Freeze", "Bool", K::Bool, 0, 0, {}});
    rows.push_back({"LODBox", "Bool", K::Bool, 0, 0, {}});
    rows.push_back({"Lcl Translation", "Lcl Translation", K::Vector, 0, 2, {}});
    rows.push_back({"Lcl Rotation", "Lcl Rotation", K::Vector, 0, 2, {}});
    rows.push_back({"Lcl Scaling", "Lcl Scaling", K::Vector, 1, 2, {}});
    rows.push_back({"Visibility", "Visibility", K::Number, 1, 2, {}});
    rows.push_back({"Visibility Inheritance", "Visibility Inheritance", K::Bool, 1, 0, {}});
    return rows;
}

TEST_F(NodeFixture, PropertyTableRowsAndOrder)
{
    FbxNode* node = Node("n");
    ASSERT_NE(node, nullptr);
    const std::vector<NodeRow> rows = NodeRows();
    // Checks the expected table itself before it is used, so that a row lost while editing
    // NodeRows is reported as such and not as a difference in the node.
    ASSERT_EQ(rows.size(), 71u);
    std::vector<std::string> names;
    // Collecting all names and comparing the two lists as a whole catches a missing, an extra and
    // a misplaced property alike, which the look-ups by name further down could not.
    for (FbxObjectPropertyIterator it(node); it.IsValid(); it.Next()) names.emplace_back(it.Current().GetNameChars());
    std::vector<std::string> expected;
    for (const NodeRow& row : rows) expected.emplace_back(row.name);
    EXPECT_EQ(names, expected);

    for (const NodeRow& row : rows) {
        SCOPED_TRACE(row.name);
        const FbxObjectProperty property = node->FindProperty(row.name);
        ASSERT_TRUE(property.IsValid());
        FbxValueType dataType;
        property.GetDataType(dataType);
        EXPECT_STREQ(dataType.GetName(), row.dataType);
        EXPECT_TRUE(property.GetFlag(1));
        // Tested in both directions: the four rows with flags 2 must carry the flag, and all
        // others must not.
        EXPECT_EQ(property.GetFlag(2), row.flags == 2);
        switch (row.kind) {
        case NodeKind::Bool: {
            bool value = false;
            EXPECT_TRUE(property.GetValue(&value, kFbxBoolType));
            EXPECT_EQ(value, row.value != 0);
            break;
        }
        case NodeKind::Enum:
        case NodeKind::Int: {
            // 99 here and 9 in the vector case are defaults of no row, so a read that leaves the
            // variable untouched cannot pass by chance. For Bool, where false is a common default,
            // the checked return value does that job.
            int32_t value = 99;
            EXPECT_TRUE(property.GetValue(&value, row.kind == NodeKind::Enum ? kFbxEnumType : kFbxInt32Type));
            EXPECT_EQ(value, static_cast<int32_t>(row.value));
            break;
        }
        case NodeKind::Number:
            EXPECT_EQ(property.GetDouble(), row.value);
            break;
        case NodeKind::Vector: {
            double value[3] = {9, 9, 9};
            property.GetDouble3(value);
            for (double v : value) EXPECT_EQ(v, row.value);
            break;
        }
        case NodeKind::Object:
            EXPECT_EQ(property.GetSrcObjectCount(), 0);
            break;
        }
        // Rows without words expect a count of 0, so this also verifies that non-enum properties
        // offer no enum entries. It is an ASSERT because the loop below indexes the property's
        // entries by the row's word count.
        ASSERT_EQ(property.GetEnumCount(), static_cast<int32_t>(row.words.size()));
        for (size_t i = 0; i < row.words.size(); ++i)
            EXPECT_STREQ(property.GetEnumValue(static_cast<int32_t>(i)), row.words[i]);
    }
}

TEST_F(NodeFixture, FreshNodeDefaults)
{
    FbxNode* node = Node("n");
    EXPECT_EQ(node->GetShadingMode(), 3);
    EXPECT_EQ(node->GetCullingType(), 0);
    EXPECT_TRUE(node->GetVisibility());
    EXPECT_EQ(node->GetDefaultAttributeIndex(), -1);
    EXPECT_EQ(node->GetNodeAttribute(), nullptr);
    EXPECT_EQ(node->GetCamera(), nullptr);
    EXPECT_EQ(node->GetMesh(), nullptr);
    // With no attribute attached the type name falls back to "Null"; once there is a default
    // attribute the name is taken from it, as TypedLookups checks.
    EXPECT_STREQ(node->GetTypeName(), "Null");
    EXPECT_EQ(node->GetPivotSets().GetRecord(0), nullptr);
    EXPECT_EQ(node->GetPivotSets().GetRecord(1), nullptr);
    EXPECT_EQ(FbxNode::CreateIn(nullptr, "x"), nullptr);
    // Visibility is stored as a number but read as a yes or no, and a fraction such as 0.25 still
    // counts as visible.
    node->Visibility.Set(0.25);
    EXPECT_TRUE(node->GetVisibility());
    node->SetVisibility(false);
    EXPECT_FALSE(node->GetVisibility());
}

TEST_F(NodeFixture, HierarchyCountsMovesAndDepthFirstSearch)
{
    FbxNode* root = Node("root");
    FbxNode* a = Node("a");
    FbxNode* b = Node("b");
    FbxNode* a1 = Node("a1");
    // Deliberately shares its name with the node created two lines below, so that the searches can
    // show which of the two is reached first.
    FbxNode* a2 = Node("target");
    FbxNode* a3 = Node("a3");
    FbxNode* target = Node("target");
    ASSERT_TRUE(root->AddChild(a));
    ASSERT_TRUE(root->AddChild(b));
    ASSERT_TRUE(a->AddChild(a1));
    ASSERT_TRUE(a->AddChild(a2));
    ASSERT_TRUE(a->AddChild(a3));
    // Without an argument only direct children count, here a and b. With true the whole subtree
    // below the root counts, which adds a1, a2 and a3 and leaves out the root itself.
    EXPECT_EQ(root->GetChildCount(), 2);
    EXPECT_EQ(root->GetChildCount(true), 5);
    EXPECT_EQ(a2->GetParent(), a);
    // Index 2 is one past the last child and -1 lies before the first; both answer null, so
    // callers may probe without checking the count.
    EXPECT_EQ(root->GetChild(2), nullptr);
    EXPECT_EQ(root->GetChild(-1), nullptr);

    // A deeper match in the first child's subtree comes before a direct match in the second child.
    ASSERT_TRUE(root->AddChild(target));
    EXPECT_EQ(root->FindChildByName("target", true), a2);
    EXPECT_EQ(root->FindChildByName("target", false), target);
    EXPECT_EQ(root->FindChildByName("TARGET", true), nullptr);
    // After the rename a2's current name no longer matches, yet the search with the third argument
    // set still returns it for "target", the name it was created with. It also still comes before
    // the direct child of that name.
    a2->SetName("renamed");
    EXPECT_EQ(root->FindChildByName("target", true, true), a2);

    // A move leaves the old parent.
    ASSERT_TRUE(b->AddChild(a1));
    // AddChild detached a1 from its old parent by itself, taking a from three children to two.
    // RemoveChild, in contrast, returns the node alive and without a parent, so the caller can go
    // on using it.
    EXPECT_EQ(a->GetChildCount(), 2);
    EXPECT_EQ(a1->GetParent(), b);
    EXPECT_EQ(b->RemoveChild(a1), a1);
    EXPECT_EQ(a1->GetParent(), nullptr);
    EXPECT_EQ(b->GetChildCount(), 0);
}

TEST_F(NodeFixture, LoopsAreRefused)
{
    FbxNode* top = Node("top");
    FbxNode* mid = Node("mid");
    FbxNode* low = Node("low");
    ASSERT_TRUE(top->AddChild(mid));
    ASSERT_TRUE(mid->AddChild(low));
    // The refused cases are the node itself, an ancestor two levels up, the direct parent and
    // null. Accepting one of the first three would close a cycle, and a walk over children or
    // parents would then not end.
    EXPECT_FALSE(top->AddChild(top));
    EXPECT_FALSE(low->AddChild(top));
    EXPECT_FALSE(low->AddChild(mid));
    EXPECT_FALSE(mid->AddChild(nullptr));
    // A refusal must leave everything as it was. The loop check therefore has to come before the
    // child is detached from its current parent; otherwise low or mid would be lost from the tree
    // here.
    EXPECT_EQ(top->GetParent(), nullptr);
    EXPECT_EQ(low->GetParent(), mid);
    EXPECT_EQ(top->GetChildCount(true), 2);
}

// What the kernel itself answers for a node's children and default attribute, read from the root property's
// connections and the "DefaultAttributeIndex" value, beside what the node's accessors answer.
struct NodeAnswers {
    int32_t count = 0;
    std::vector<const FbxObject*> children; // indexes 0 to count (one past the end answers null)
    int32_t defaultIndex = -1;
    const FbxObject* attribute = nullptr;
    // Compares all four members, and the objects by address, so two answers are equal only if they
    // name the same objects in the same order.
    bool operator==(const NodeAnswers&) const = default;
};

// Reads everything afresh from connections and the property value, without the node's own
// accessors, and so serves as the reference for AccessorAnswers.
NodeAnswers KernelAnswers(const FbxNode* node)
{
    const FbxObjectQuery nodes = FbxObjectQuery::ObjectType(FbxNode::StaticClassId());
    const FbxObjectQuery attributes = FbxObjectQuery::ObjectType(FbxNodeAttribute::StaticClassId());
    NodeAnswers answers;
    answers.count = node->RootProperty().GetSrcObjectCountMatching(nodes);
    // The bound is inclusive on purpose: the extra step records what is answered one past the last
    // child, which a stale list of children could get wrong.
    for (int32_t i = 0; i <= answers.count; ++i)
        answers.children.push_back(FbxNode::Cast(node->RootProperty().GetSrcObjectMatching(nodes, i)));
    if (!node->DefaultAttributeIndex.Get(answers.defaultIndex)) answers.defaultIndex = -1;
    // A negative index designates nothing, so the attribute stays null and the query is not made.
    if (answers.defaultIndex >= 0)
        answers.attribute = node->RootProperty().GetSrcObjectMatching(attributes, answers.defaultIndex);
    return answers;
}

// Fills the same structure through the node's accessors, in the same order and with the same extra
// index, so the two results can be compared directly. Calling it also makes the node keep its
// answers, which the test below depends on.
NodeAnswers AccessorAnswers(const FbxNode* node)
{
    NodeAnswers answers;
    answers.count = node->GetChildCount();
    for (int32_t i = 0; i <= answers.count; ++i) answers.children.push_back(node->GetChild(i));
    answers.defaultIndex = node->GetDefaultAttributeIndex();
    answers.attribute = node->GetNodeAttribute();
    return answers;
}

// Nodes keep their children and default attribute between changes. After each kind of change, made while every
// node holds kept answers, the accessors answer exactly what the kernel answers.
TEST_F(NodeFixture, KeptChildrenAndDefaultAttributeFollowEveryChange)
{
    struct Scene {
        FbxNode* parent;
        FbxNode* other;
        FbxNode* child[3];
        FbxNodeAttribute* attribute[2];
        FbxNode* source; // default attribute index 1, for copies
        // Holds the nodes to be read after the change. A change that destroys a node has to take
        // it out of this list, or the test would read a dead object.
        std::vector<FbxNode*> live;
    };
    struct Change {
        const char* what;
        // States whether some node in the live list must answer differently afterwards. It guards
        // against a change that quietly does nothing, for which the comparison with the kernel
        // would pass without testing anything.
        bool changesAnswers;
        std::function<void(Scene&)> apply;
    };
    ASSERT_NE(Node("first"), nullptr); // the class template is made with the first node
    FbxPropertyRef classIndex = FbxNode::StaticClassId().GetTemplateRoot()->FindChild(
            "DefaultAttributeIndex", FbxPropertyRef(), true);
    ASSERT_TRUE(classIndex.IsValid());
    // The template's value is remembered because it is shared by the nodes that inherit it, and
    // the last change overwrites it.
    int32_t classDefault = 0;
    ASSERT_TRUE(classIndex.GetValue(&classDefault, kFbxInt32Type));

    const std::vector<Change> changes = {
            {"nothing", false, [](Scene&) {}},
            {"reparenting", true, [](Scene& s) { s.other->AddChild(s.child[0]); }},
            {"destroying a child", true,
             [](Scene& s) {
                 s.child[1]->Destroy();
                 std::erase(s.live, s.child[1]);
             }},
            {"disconnecting through the root property", true,
             [](Scene& s) { s.parent->RootProperty().DisconnectSrcObject(s.child[2]); }},
            {"connecting through the root property", true,
             [this](Scene& s) { s.parent->RootProperty().ConnectSrcObject(Node("direct"), 0); }},
            {"connecting a source that is no node", false,
             [this](Scene& s) { s.parent->RootProperty().ConnectSrcObject(FbxObject::Create(manager, "x"), 0); }},
            {"setting the default index", true, [](Scene& s) { s.child[1]->DefaultAttributeIndex.Set(1); }},
            {"removing the default attribute", true, [](Scene& s) { s.child[1]->RemoveNodeAttributeByIndex(0); }},
            {"disconnecting the default attribute directly", true,
             [](Scene& s) { s.child[1]->RootProperty().DisconnectSrcObject(s.attribute[0]); }},
            {"copying a node with another default index", true, [](Scene& s) { s.child[1]->Copy(*s.source); }},
            {"inheriting the default index from the class template", true,
             [&](Scene& s) {
                 // Inheritance must be switched on first, since the child's own value of 0 would
                 // otherwise hide the template's. The index then goes from 0 to 1 through a write
                 // that never touches the child, so a check limited to the node's own changes
                 // would miss it. A failing ASSERT leaves only the lambda, not the test.
                 ASSERT_TRUE(s.child[1]->DefaultAttributeIndex.SetValueInheritance(1));
                 const int32_t one = 1;
                 ASSERT_TRUE(classIndex.SetValue(&one, kFbxInt32Type, false));
             }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        Scene s{};
        // Each change gets a newly built scene, so the entries do not depend on their order or on
        // one another's effects.
        s.parent = Node("parent");
        s.other = Node("other");
        for (FbxNode*& child : s.child) {
            child = Node("child");
            ASSERT_TRUE(s.parent->AddChild(child));
        }
        s.attribute[0] = Mesh("mesh");
        s.attribute[1] = Plain("plain");
        // The first attribute added becomes the default, so child[1] starts at index 0 with the
        // mesh. Index 1 designates the plain attribute, which makes moving the index, removing the
        // mesh and copying from the source all visible in the answers.
        ASSERT_TRUE(s.child[1]->AddNodeAttribute(s.attribute[0]));
        ASSERT_TRUE(s.child[1]->AddNodeAttribute(s.attribute[1]));
        s.source = Node("source");
        ASSERT_TRUE(s.source->AddNodeAttribute(Plain("a")));
        ASSERT_TRUE(s.source->AddNodeAttribute(Plain("b")));
        // Copying does not bring attributes along, only the index. With 1 here, the copy moves
        // child[1] from its mesh to its own plain attribute.
        ASSERT_TRUE(s.source->SetDefaultAttributeIndex(1));
        s.live = {s.parent, s.other, s.child[0], s.child[1], s.child[2], s.source};

        std::vector<NodeAnswers> before;
        for (const FbxNode* node : s.live) {
            before.push_back(AccessorAnswers(node)); // fills what the nodes keep
            EXPECT_EQ(before.back(), KernelAnswers(node));
        }
        // Once every view is made, reads change nothing: the answers read now stay kept until the change.
        for (const FbxNode* node : s.live) AccessorAnswers(node);
        const uint64_t kept = FbxKernelGeneration::Current();
        for (const FbxNode* node : s.live) AccessorAnswers(node);
        ASSERT_EQ(FbxKernelGeneration::Current(), kept);
        change.apply(s);
        // Losing a node already counts as a change. It also matters for the loop below, because
        // erasing shifts the later nodes down by one and before[i] then belongs to another node.
        bool changed = s.live.size() != before.size();
        for (size_t i = 0; i < s.live.size(); ++i) {
            const NodeAnswers now = AccessorAnswers(s.live[i]);
            EXPECT_EQ(now, KernelAnswers(s.live[i])) << "node " << i;
            changed = changed || i >= before.size() || !(now == before[i]);
        }
        // Works both ways: a change marked true must show up in the answers, and one marked false,
        // such as connecting a source that is no node, must leave all of them as they were.
        EXPECT_EQ(changed, change.changesAnswers);
        // Restores the shared template value before the next round, whose nodes would otherwise
        // start from the changed default.
        ASSERT_TRUE(classIndex.SetValue(&classDefault, kFbxInt32Type, false));
        for (FbxNode* node : s.live) node->Destroy();
    }
}

TEST_F(NodeFixture, DeepChainIsWalkedAndDestroyedWithoutRecursion)
{
    constexpr int kDepth = 100000; // deep enough that a recursive walk would need megabytes of stack
    FbxNode* root = Node("root");
    FbxNode* at = root;
    for (int i = 0; i < kDepth; ++i) {
        // Only the last node, at i = 99999, gets the searched name, so the search has to go
        // through the entire chain.
        FbxNode* child = Node(i == kDepth - 1 ? "deepest" : "n");
        ASSERT_TRUE(at->AddChild(child));
        at = child;
    }
    EXPECT_EQ(root->GetChildCount(true), kDepth);
    EXPECT_EQ(root->FindChildByName("deepest"), at);
    FbxNode::ResetLimitsRecursive(nullptr);
    // The state is read back at the deepest node, from a variable preset to 1, so a pass means the
    // walk reached the end of the chain and really wrote 0 there.
    FbxNode::SetPivotStateInSubtree(root, 0, 0);
    int32_t state = 1;
    at->GetPivotState(0, state);
    EXPECT_EQ(state, 0);
    // The argument extends the destruction to the descendants, so this call has to work through
    // all 100000 levels as well.
    root->Destroy(true);
}

TEST_F(NodeFixture, SetNodeAttributeReplacesAndReturnsTheDefault)
{
    FbxNode* node = Node("n");
    FbxNodeAttribute* mesh = Mesh("mesh");
    FbxNodeAttribute* other = Plain("skeleton");
    FbxNodeAttribute* camera = Camera("camera");
    ASSERT_TRUE(node->AddNodeAttribute(mesh));
    EXPECT_EQ(node->GetDefaultAttributeIndex(), 0);
    EXPECT_FALSE(node->AddNodeAttribute(mesh));
    ASSERT_TRUE(node->AddNodeAttribute(other));
    // Counted after the camera was created, so that creating it does not blur the result: the
    // single object lost in the next call is the attribute named "skeleton". Its pointer must not
    // be used after that.
    const int before = manager->ObjectCount();
    EXPECT_EQ(node->SetNodeAttribute(camera), mesh);
    EXPECT_EQ(manager->ObjectCount(), before - 1); // the non-default attribute was destroyed
    EXPECT_EQ(node->AttributeCount(), 1);
    EXPECT_EQ(node->GetNodeAttribute(), camera);
    EXPECT_EQ(node->GetDefaultAttributeIndex(), 0);
    // The replaced default is detached but not destroyed. It is handed back to the caller, who can
    // attach it again as done below.
    EXPECT_EQ(mesh->GetNodeCount(), 0);

    // Already attached: only the default index moves.
    ASSERT_TRUE(node->AddNodeAttribute(mesh));
    FbxNodeAttribute* third = Plain("third");
    ASSERT_TRUE(node->AddNodeAttribute(third));
    // The attributes are now camera, mesh and third, so the index moves from 0 to 2. Null is
    // returned because nothing was displaced.
    EXPECT_EQ(node->SetNodeAttribute(third), nullptr);
    EXPECT_EQ(node->GetDefaultAttributeIndex(), 2);
    EXPECT_EQ(node->AttributeCount(), 3);

    // Null removes everything; the index stays but designates nothing.
    EXPECT_EQ(node->SetNodeAttribute(nullptr), third);
    EXPECT_EQ(node->AttributeCount(), 0);
    EXPECT_EQ(node->GetDefaultAttributeIndex(), 2);
    EXPECT_EQ(node->GetNodeAttribute(), nullptr);
}

TEST_F(NodeFixture, DefaultIndexAndRemovalTable)
{
    struct Case {
        int count;
        int defaultIndex;
        int removed;
        int expectedDefault;
        // Refers to the order of creation, not to the position after the removal; -1 stands for no
        // attribute. In the first case the attribute created at 2 slides to position 1, so the
        // default becomes 1 while still designating the same object.
        int expectedAttribute; // original position of the attribute the default designates afterwards
    };
    const Case cases[] = {
            {3, 2, 1, 1, 2},  // below the default: same attribute
            {3, 2, 2, 1, 1},  // the default itself: the previous one
            {2, 0, 0, 0, 1},  // index 0 while the default is 0: the next one
            {3, 0, 2, 0, 0},  // above the default: unchanged
            {1, 0, 0, 0, -1}, // the last one: no attribute left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        FbxNode* node = Node("n");
        std::vector<FbxNodeAttribute*> attributes;
        for (int i = 0; i < c.count; ++i) {
            attributes.push_back(Plain("a"));
            ASSERT_TRUE(node->AddNodeAttribute(attributes.back()));
        }
        // Needed because adding attributes leaves the default at the first one, and the cases
        // below and at the default start from index 2.
        ASSERT_TRUE(node->SetDefaultAttributeIndex(c.defaultIndex));
        EXPECT_EQ(node->RemoveNodeAttributeByIndex(c.removed), attributes[c.removed]);
        EXPECT_EQ(node->GetDefaultAttributeIndex(), c.expectedDefault);
        EXPECT_EQ(node->GetNodeAttribute(), c.expectedAttribute < 0 ? nullptr : attributes[c.expectedAttribute]);
    }

    FbxNode* node = Node("n");
    FbxErrorState error;
    // This node has no attributes, so even index 0 is out of range. The calls after it tell a null
    // attribute from one that exists but is not attached: both return -1, with different error
    // codes.
    EXPECT_FALSE(node->SetDefaultAttributeIndex(0, &error));
    EXPECT_EQ(error.GetCode(), FbxErrorState::IndexOutOfRange);
    EXPECT_EQ(node->GetAttributeIndex(nullptr, &error), -1);
    EXPECT_EQ(error.GetCode(), FbxErrorState::InvalidParameter);
    EXPECT_EQ(node->GetAttributeIndex(Plain("x"), &error), -1);
    EXPECT_EQ(error.GetCode(), FbxErrorState::UnknownError);
    EXPECT_EQ(node->RemoveNodeAttributeByIndex(5), nullptr);
    EXPECT_EQ(node->RemoveNodeAttribute(nullptr), nullptr);
}

TEST_F(NodeFixture, TypedLookups)
{
    FbxNode* node = Node("n");
    FbxNodeAttribute* camera = Camera("camera");
    FbxNodeAttribute* mesh = Mesh("mesh");
    ASSERT_TRUE(node->AddNodeAttribute(camera));
    ASSERT_TRUE(node->AddNodeAttribute(mesh));
    // Default only: the camera; the mesh (type 4) is found among all attributes.
    EXPECT_EQ(node->FindTypedAttribute(7, NodeTestCamera::sClassId, false), camera);
    // The mesh is attached at index 1 but the default is still the camera, so a search limited to
    // the default misses it; the next call, over all attributes, finds it.
    EXPECT_EQ(node->FindTypedAttribute(4, NodeTestMesh::sClassId, false), nullptr);
    EXPECT_EQ(node->FindTypedAttribute(4, NodeTestMesh::sClassId, true), mesh);
    // A type-4 attribute of another class ends the search with null.
    EXPECT_EQ(node->FindTypedAttribute(4, NodeTestCamera::sClassId, true), nullptr);
    // Moving the default reverses the picture: the camera is still attached but no longer visible
    // to a default-only search, and the type name now comes from the mesh.
    ASSERT_TRUE(node->SetDefaultAttributeIndex(1));
    EXPECT_EQ(node->FindTypedAttribute(7, NodeTestCamera::sClassId, false), nullptr);
    EXPECT_STREQ(node->GetTypeName(), mesh->GetTypeName());

    // Default-only accessors of the real classes.
    FbxNode* holder = Node("holder");
    FbxNull* null = FbxNull::Create(manager, "null");
    FbxSkeleton* skeleton = FbxSkeleton::Create(manager, "joint");
    ASSERT_TRUE(holder->AddNodeAttribute(null));
    ASSERT_TRUE(holder->AddNodeAttribute(skeleton));
    EXPECT_EQ(holder->GetNull(), null);
    // The skeleton is attached at index 1, yet these accessors consider only the default
    // attribute. Null here therefore does not mean that the node has no skeleton.
    EXPECT_EQ(holder->GetSkeleton(), nullptr);
    EXPECT_EQ(holder->GetMarker(), nullptr);
    ASSERT_TRUE(holder->SetDefaultAttributeIndex(1));
    EXPECT_EQ(holder->GetSkeleton(), skeleton);
    EXPECT_EQ(holder->GetNull(), nullptr);
    EXPECT_EQ(holder->GetLight(), nullptr);
}

TEST_F(NodeFixture, MaterialsTargetsLinksAndPendingNames)
{
    FbxNode* node = Node("n");
    FbxObject* red = manager->CreateObject(FbxRegisteredClassId(FbxClassRow::SurfaceMaterial), "red");
    FbxObject* blue = manager->CreateObject(FbxRegisteredClassId(FbxClassRow::SurfaceMaterial), "blue");
    // The material checks run only if both objects could be created; otherwise the test goes on
    // with the targets.
    if (red != nullptr && blue != nullptr) {
        EXPECT_EQ(node->AttachMaterial(red), 0);
        EXPECT_EQ(node->AttachMaterial(blue), 1);
        EXPECT_EQ(node->GetMaterialIndex("blue"), 1);
        EXPECT_EQ(node->GetMaterialIndex("green"), -1);
        // Removing red closes the gap, so blue moves from index 1 to 0. Indices obtained earlier
        // are not valid after a removal.
        EXPECT_TRUE(node->RemoveMaterial(red));
        EXPECT_EQ(node->GetMaterial(0), blue);
        node->RemoveAllMaterials();
        EXPECT_EQ(node->GetMaterialCount(), 0);
    }

    FbxNode* target = Node("target");
    EXPECT_TRUE(node->AssignLookAtTarget(target));
    EXPECT_EQ(node->GetLookAtTarget(), target);
    // A second assignment replaces the first target; the property would hold two connections if it
    // only added the new one.
    EXPECT_TRUE(node->AssignLookAtTarget(Node("other")));
    EXPECT_EQ(node->LookAtProperty.GetSrcObjectCount(), 1);
    // The assignment accepts an object that is not a node, while the getter answers only with
    // nodes. Success here thus does not promise a non-null target.
    EXPECT_TRUE(node->AssignUpVectorTarget(Plain("not a node")));
    EXPECT_EQ(node->GetUpVectorTarget(), nullptr);

    auto* character = reinterpret_cast<FbxCharacter*>(node); // any distinct address serves as a key
    EXPECT_EQ(node->AddCharacterLink(character, 1, 2, 3), 0);
    // The same character may be linked more than once as long as the numbers differ; each link
    // gets its own index.
    EXPECT_EQ(node->AddCharacterLink(character, 0, 5, 0), 1);
    EXPECT_EQ(node->FindCharacterLink(character, 0, 5, 0), 1);
    EXPECT_EQ(node->FindCharacterLink(nullptr, 0, 5, 0), -1);
    // Returns the index the link had. The second link then slides from 1 to 0, which is why
    // reading index 0 below yields the id 5 and index 1 is refused.
    EXPECT_EQ(node->RemoveCharacterLink(character, 1, 2, 3), 0);
    FbxCharacter* c = nullptr;
    int32_t type = 0, id = 0, sub = 0;
    EXPECT_TRUE(node->GetCharacterLink(0, &c, &type, &id, &sub));
    EXPECT_EQ(id, 5);
    EXPECT_FALSE(node->GetCharacterLink(-1, &c, &type, &id, &sub));
    EXPECT_FALSE(node->GetCharacterLink(1, &c, &type, &id, &sub));
    EXPECT_FALSE(node->GetCharacterLink(0, nullptr, &type, &id, &sub));

    node->AddPendingChildName("child");
    EXPECT_EQ(node->GetPendingChildNameCount(), 1);
    EXPECT_STREQ(node->GetPendingChildName(0), "child");
    EXPECT_EQ(node->GetPendingChildName(1), nullptr);
    EXPECT_EQ(node->GetPendingChildName(-1), nullptr);
}

TEST_F(NodeFixture, CopyAndCloneWithTargetsAndAttributes)
{
    FbxNode* source = Node("source");
    // Writing to set 0 also reaches the transform record, so a copy has to carry both; the checks
    // below read y from the set and z from the record.
    source->AssignPivotRotationOffset(0, FbxVec4d(1, 2, 3, 1));
    source->AssignShadingMode(2);
    source->SetCullingType(FbxNode::CullingOnCW);
    FbxNode* child = Node("child");
    ASSERT_TRUE(source->AddChild(child));
    FbxNodeAttribute* mesh = Mesh("mesh");
    ASSERT_TRUE(source->AddNodeAttribute(mesh));
    FbxNode* target = Node("target");
    ASSERT_TRUE(source->AssignLookAtTarget(target));

    FbxNode* copy = Node("copy");
    copy->Copy(*source);
    EXPECT_EQ(copy->PivotRotationOffset(0).y, 2.0);
    EXPECT_EQ(copy->GetTransformRecord().GetRotationOffset().z, 3.0);
    EXPECT_EQ(copy->GetShadingMode(), 2);
    EXPECT_EQ(copy->GetCullingType(), FbxNode::CullingOnCW);
    // Children and attributes are connections to other objects and stay with the source; a copy
    // takes over values only.
    EXPECT_EQ(copy->GetChildCount(), 0);
    EXPECT_EQ(copy->AttributeCount(), 0);
    FbxObject* plain = FbxObject::Create(manager, "plain");
    // Copying from an object that is no node is allowed and still returns the destination itself,
    // so the call can be chained.
    EXPECT_EQ(&copy->Copy(*plain), copy);

    FbxNode* clone = source->CloneWithTargetsAndAttributes();
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone->GetNodeAttribute(), nullptr);
    // Attributes and targets are duplicated, not shared: the clone gets new objects of the same
    // type, and the source keeps its own. Children are left out, as the count of 0 below shows.
    EXPECT_NE(clone->GetNodeAttribute(), mesh);
    EXPECT_EQ(clone->GetNodeAttribute()->GetAttributeType(), 4);
    ASSERT_NE(clone->GetLookAtTarget(), nullptr);
    EXPECT_NE(clone->GetLookAtTarget(), target);
    EXPECT_EQ(source->GetLookAtTarget(), target);
    EXPECT_EQ(source->GetNodeAttribute(), mesh);
    EXPECT_EQ(clone->GetChildCount(), 0);
    EXPECT_EQ(clone->PivotRotationOffset(0).x, 1.0);
}

} // namespace
