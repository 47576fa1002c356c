/*
 * Creates constraints of the different kinds through one manager and checks what they hold right
 * after creation and after sources, references and offsets are set on them. A shared fixture fills
 * the class registry before the manager exists and clears its own entries after the manager is
 * gone. Much of the checking goes through properties looked up by name, so the spelling of names
 * such as "Cube.Weight" is part of what is tested. The later tests follow per-source data, stored
 * in properties named after the source, through adding, renaming and removing.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "sdk/fbx/animation/FbxConstraint.h"
#include "sdk/fbx/animation/FbxConstraintKinds.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/scene/FbxNode.h"

using namespace Tessarine::fbx;

namespace {

// Installs the constraint classes' creation routines for the test when the library has not yet.
class ConstraintCase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Collected in a local table first, so that each routine can be compared with the registry
        // before anything there is changed.
        FbxAllocateCallback rows[FbxRegisteredClassCount] = {};
        FbxInstallConstraintClassAllocators(rows);
        for (int row = 0; row < FbxRegisteredClassCount; ++row) {
            const FbxClassRow classRow = static_cast<FbxClassRow>(row);
            // Skips rows the constraint installer left empty and rows that already have a routine;
            // an existing registration is neither replaced here nor cleared in TearDown.
            if (rows[row] == nullptr || FbxRegisteredClassAllocator(classRow) != nullptr) continue;
            FbxSetRegisteredClassAllocator(classRow, rows[row]);
            installed[row] = true;
        }
        // Comes after the registration loop, so the routines are in place before a test creates
        // its first object.
        manager = FbxManager::Create();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override
    {
        // Teardown mirrors SetUp in reverse: the manager goes while the class routines are still
        // registered, and only then are they cleared.
        manager->Destroy();
        for (int row = 0; row < FbxRegisteredClassCount; ++row)
            if (installed[row]) FbxSetRegisteredClassAllocator(static_cast<FbxClassRow>(row), nullptr);
    }
    FbxNode* Node(const char* name) { return FbxNode::Create(manager, name); }
    static double ConstraintDouble(const FbxObject& object, const char* name)
    {
        // EXPECT only records a failure, so the read below still runs for a missing property; the
        // streamed name tells which lookup failed.
        const FbxObjectProperty property = object.FindProperty(name);
        EXPECT_TRUE(property.IsValid()) << name;
        return property.GetDouble();
    }
    static void ConstraintExpectVector(const FbxObject& object, const char* name, double x, double y, double z)
    {
        const FbxObjectProperty property = object.FindProperty(name);
        // ASSERT leaves this helper only. The calling test goes on with its next check.
        ASSERT_TRUE(property.IsValid()) << name;
        // The start value -1 differs from the zeros and ones the callers expect, so a read that
        // writes nothing into the array fails instead of passing by chance.
        double value[3] = {-1.0, -1.0, -1.0};
        property.GetDouble3(value);
        EXPECT_EQ(value[0], x) << name;
        EXPECT_EQ(value[1], y) << name;
        EXPECT_EQ(value[2], z) << name;
    }

    FbxManager* manager = nullptr;
    // One mark per registry row, set only for rows this fixture filled; TearDown relies on it to
    // leave the others alone.
    bool installed[FbxRegisteredClassCount] = {};
};

TEST_F(ConstraintCase, KindsAnswerTheirNumberAndShareTheBaseSettings)
{
    struct Row {
        FbxConstraint* constraint;
        int32_t kind;
    };
    // The kind numbers are not row indices: 7 does not occur, so the custom constraint sits at
    // index 7 with kind 8. The property count comparison after the loop depends on this order.
    const Row rows[] = {
            {FbxConstraint::Create(manager, "base"), 0},
            {FbxConstraintPosition::Create(manager, "position"), 1},
            {FbxConstraintRotation::Create(manager, "rotation"), 2},
            {FbxConstraintScale::Create(manager, "scale"), 3},
            {FbxConstraintParent::Create(manager, "parent"), 4},
            {FbxConstraintSingleChainIK::Create(manager, "ik"), 5},
            {FbxConstraintAim::Create(manager, "aim"), 6},
            {FbxConstraintCustom::Create(manager, "custom"), 8},
    };
    for (const Row& row : rows) {
        ASSERT_NE(row.constraint, nullptr) << row.kind;
        // Called through the base pointer, so the number has to come from the created object's own
        // class.
        EXPECT_EQ(row.constraint->GetConstraintType(), row.kind);
        EXPECT_TRUE(row.constraint->FindProperty("Active").GetBool()) << row.kind;
        EXPECT_FALSE(row.constraint->FindProperty("Lock").GetBool()) << row.kind;
        EXPECT_EQ(ConstraintDouble(*row.constraint, "Weight"), 100.0) << row.kind;
        EXPECT_TRUE(row.constraint->FindProperty("Weight").GetFlag(2)) << row.kind;
        EXPECT_EQ(row.constraint->GetConstrainedObject(), nullptr);
        EXPECT_EQ(row.constraint->GetConstraintSourceCount(), 0);
    }
    // The custom kind adds nothing to the base.
    EXPECT_EQ(rows[7].constraint->GetPropertyCount(), rows[0].constraint->GetPropertyCount());
    // A constraint made in a container is one of its sources; no container, no constraint.
    FbxObject* holder = FbxObject::Create(manager, "holder");
    FbxConstraintCustom* inside = FbxConstraintCustom::CreateIn(holder, "inside");
    ASSERT_NE(inside, nullptr);
    EXPECT_TRUE(holder->RootProperty().IsConnectedSrcObject(inside));
    // A null container gives a null result, not a constraint without a container.
    EXPECT_EQ(FbxConstraintAim::CreateIn(nullptr, "none"), nullptr);
}

TEST_F(ConstraintCase, KindDefaults)
{
    FbxConstraintAim* aim = FbxConstraintAim::Create(manager, "aim");
    EXPECT_EQ(aim->FindProperty("WorldUpType").GetInt(), 4);
    ConstraintExpectVector(*aim, "RotationOffset", 0, 0, 0);
    ConstraintExpectVector(*aim, "WorldUpVector", 0, 1, 0);
    ConstraintExpectVector(*aim, "UpVector", 0, 1, 0);
    ConstraintExpectVector(*aim, "AimVector", 1, 0, 0);
    EXPECT_TRUE(aim->FindProperty("AimVector").GetFlag(2));
    for (const char* name : {"AffectX", "AffectY", "AffectZ"}) EXPECT_TRUE(aim->FindProperty(name).GetBool()) << name;

    FbxConstraintParent* parent = FbxConstraintParent::Create(manager, "parent");
    for (const char* axis : {"X", "Y", "Z"}) {
        // The names are composed, for example "AffectTranslation" and "X" give
        // "AffectTranslationX". The temporary text lives until the end of the full expression, so
        // its characters stay valid during the lookup.
        EXPECT_TRUE(parent->FindProperty((FbxText("AffectTranslation") + axis).GetChars()).GetBool()) << axis;
        EXPECT_TRUE(parent->FindProperty((FbxText("AffectRotation") + axis).GetChars()).GetBool()) << axis;
        // Scaling is the exception among the three groups: its axes start switched off.
        EXPECT_FALSE(parent->FindProperty((FbxText("AffectScaling") + axis).GetChars()).GetBool()) << axis;
    }

    const struct {
        FbxConstraint* constraint;
        const char* offset;
    } channels[] = {{FbxConstraintPosition::Create(manager, "p"), "Translation"},
                    {FbxConstraintRotation::Create(manager, "r"), "Rotation"},
                    {FbxConstraintScale::Create(manager, "s"), "Scaling"}};
    // The three kinds differ here only in the name of their offset property, which is why base
    // pointers and lookups by name are enough.
    for (const auto& row : channels) {
        ConstraintExpectVector(*row.constraint, row.offset, 0, 0, 0);
        EXPECT_TRUE(row.constraint->FindProperty(row.offset).GetFlag(2)) << row.offset;
        EXPECT_TRUE(row.constraint->FindProperty("Source").IsValid());
        EXPECT_TRUE(row.constraint->FindProperty("Constrained Object").IsValid());
    }

    FbxConstraintSingleChainIK* ik = FbxConstraintSingleChainIK::Create(manager, "ik");
    ConstraintExpectVector(*ik, "PoleVector", 0, 1, 0);
    EXPECT_EQ(ConstraintDouble(*ik, "Twist"), 0.0);
    for (const char* name : {"SolverType", "PoleVectorType", "EvaluateTSAnim"})
        EXPECT_EQ(ik->FindProperty(name).GetInt(), 0) << name;
}

TEST_F(ConstraintCase, WeightedSources)
{
    FbxConstraintAim* aim = FbxConstraintAim::Create(manager, "aim");
    // Baseline for the counts below, which makes them independent of how many properties the kind
    // itself brings.
    const int32_t bare = aim->GetPropertyCount();
    // A null source is ignored entirely: it leaves neither a weight property nor a source behind.
    aim->AddConstraintSource(nullptr, 30.0);
    EXPECT_EQ(aim->GetPropertyCount(), bare);
    EXPECT_EQ(aim->GetConstraintSourceCount(), 0);

    FbxNode* cube = Node("Cube");
    FbxNode* cone = Node("Cone");
    aim->AddConstraintSource(cube, 30.0);
    aim->AddConstraintSource(cone, 10.0);
    ASSERT_EQ(aim->GetConstraintSourceCount(), 2);
    EXPECT_EQ(aim->GetConstraintSource(0), cube);
    EXPECT_EQ(aim->GetConstraintSource(1), cone);
    // With two sources the valid indices are 0 and 1; the first index past the end and a negative
    // one both give null.
    EXPECT_EQ(aim->GetConstraintSource(2), nullptr);
    EXPECT_EQ(aim->GetConstraintSource(-1), nullptr);
    // A second addition of a source reuses its weight property.
    aim->AddConstraintSource(cube, 70.0);
    // Three additions of two distinct sources make two properties. The repeated cube overwrites
    // its 30 with 70, while the cone keeps its 10.
    EXPECT_EQ(aim->GetPropertyCount(), bare + 2);
    EXPECT_EQ(ConstraintDouble(*aim, "Cube.Weight"), 70.0);
    EXPECT_EQ(ConstraintDouble(*aim, "Cone.Weight"), 10.0);
    EXPECT_TRUE(aim->FindProperty("Cube.Weight").GetFlag(2));
    EXPECT_EQ(FbxConstraint::GetWeightPropertyName(cube), FbxText("Cube.Weight"));

    // A renamed source keeps its weight under the name it had when it was added.
    cube->SetName("Box");
    EXPECT_TRUE(aim->FindProperty("Cube.Weight").IsValid());
    EXPECT_FALSE(aim->FindProperty("Box.Weight").IsValid());

    // A null constraint or a null source makes the call do nothing, so the count stays at the two
    // weights added before.
    FbxConstraint::CreateWeightProperty(nullptr, cube, 1.0);
    FbxConstraint::CreateWeightProperty(aim, nullptr, 1.0);
    EXPECT_EQ(aim->GetPropertyCount(), bare + 2);
}

TEST_F(ConstraintCase, ReferencesKeepOneObject)
{
    FbxConstraintAim* aim = FbxConstraintAim::Create(manager, "aim");
    FbxNode* a = Node("a");
    FbxNode* b = Node("b");
    aim->SetConstrainedObject(a);
    aim->SetConstrainedObject(b);
    EXPECT_EQ(aim->GetConstrainedObject(), b);
    // The getter alone would not reveal a leftover link to the first object, so the connection
    // count is checked too: setting replaces, it does not append.
    EXPECT_EQ(aim->ConstrainedObject.GetSrcObjectCount(), 1);
    aim->SetWorldUpObject(a);
    EXPECT_EQ(aim->GetWorldUpObject(), a);
    // Setting null is how the reference is cleared; it removes the connection as well, as the
    // count of 0 shows.
    aim->SetConstrainedObject(nullptr);
    EXPECT_EQ(aim->GetConstrainedObject(), nullptr);
    EXPECT_EQ(aim->ConstrainedObject.GetSrcObjectCount(), 0);

    FbxConstraintParent* parent = FbxConstraintParent::Create(manager, "parent");
    parent->SetConstrainedObject(a);
    EXPECT_EQ(parent->GetConstrainedObject(), a);
    FbxConstraintScale* scale = FbxConstraintScale::Create(manager, "scale");
    scale->SetConstrainedObject(b);
    scale->AddConstraintSource(a, 20.0);
    EXPECT_EQ(scale->GetConstrainedObject(), b);
    EXPECT_EQ(scale->GetConstraintSource(0), a);
}

TEST_F(ConstraintCase, ParentOffsetsPerSource)
{
    FbxConstraintParent* parent = FbxConstraintParent::Create(manager, "parent");
    FbxNode* cube = Node("Cube");
    parent->AddConstraintSource(cube, 50.0);
    EXPECT_EQ(ConstraintDouble(*parent, "Cube.Weight"), 50.0);
    // Adding a source to a parent constraint creates two offset properties beside its weight, both
    // starting at zero.
    ConstraintExpectVector(*parent, "Cube.Offset T", 0, 0, 0);
    ConstraintExpectVector(*parent, "Cube.Offset R", 0, 0, 0);
    EXPECT_TRUE(parent->FindProperty("Cube.Offset R").GetFlag(2));
    EXPECT_EQ(parent->GetTranslationOffset(cube), FbxVec4d(0, 0, 0, 1));

    // Only the first three components are kept. The 9 passed as the fourth comes back as 1, so
    // callers cannot store anything in it.
    parent->SetTranslationOffset(cube, FbxVec4d(1, 2, 3, 9));
    parent->SetRotationOffset(cube, FbxVec4d(10, 20, 30, 9));
    EXPECT_EQ(parent->GetTranslationOffset(cube), FbxVec4d(1, 2, 3, 1));
    EXPECT_EQ(parent->GetRotationOffset(cube), FbxVec4d(10, 20, 30, 1));
    EXPECT_EQ(parent->GetTranslationOffset(nullptr), FbxVec4d(0, 0, 0, 1));
    // A node that was never added as a source reads as a zero offset, the same answer as for null.
    EXPECT_EQ(parent->GetRotationOffset(Node("Other")), FbxVec4d(0, 0, 0, 1));
    // No check follows; the call only has to return when given a null source.
    parent->SetTranslationOffset(nullptr, FbxVec4d(5, 5, 5, 1));
}

// A source renamed before it was added keeps its offsets: the getter looks under the name the setter wrote.
// Offsets that files name after the source's initial name are still found under it, without the type prefix.
TEST_F(ConstraintCase, ParentOffsetsOfRenamedSources)
{
    FbxConstraintParent* parent = FbxConstraintParent::Create(manager, "parent");
    FbxNode* renamed = Node("Cube");
    // From here the initial name "Cube" and the current name "Box" differ, so a setter and a
    // getter that used different ones would miss each other.
    renamed->SetName("Box");
    parent->AddConstraintSource(renamed, 100.0);
    parent->SetTranslationOffset(renamed, FbxVec4d(4, 5, 6, 1));
    parent->SetRotationOffset(renamed, FbxVec4d(7, 8, 9, 1));
    EXPECT_EQ(parent->GetTranslationOffset(renamed), FbxVec4d(4, 5, 6, 1));
    EXPECT_EQ(parent->GetRotationOffset(renamed), FbxVec4d(7, 8, 9, 1));

    FbxNode* read = Node("Model::Sphere");
    // The property is made by hand and the node is never added as a source, so the offset can be
    // found only by name: "Model::Sphere" has to lead to "Sphere.Offset T".
    FbxObjectProperty stored =
            FbxObjectProperty::Create(parent, FbxDataTypeHandle(FbxDataTypeIndex::Translation), "Sphere.Offset T");
    const double value[3] = {1.5, 2.5, 3.5};
    stored.SetValue(value, kFbxDouble3Type);
    EXPECT_EQ(parent->GetTranslationOffset(read), FbxVec4d(1.5, 2.5, 3.5, 1));
    // No rotation property was made for this node, so the zero default is returned even though its
    // translation offset exists.
    EXPECT_EQ(parent->GetRotationOffset(read), FbxVec4d(0, 0, 0, 1));
}

TEST_F(ConstraintCase, SingleChainIKKeepsPoleVectorsApart)
{
    FbxConstraintSingleChainIK* ik = FbxConstraintSingleChainIK::Create(manager, "ik");
    FbxNode* pole = Node("Pole");
    FbxNode* pole2 = Node("Pole2");
    // For this kind the general call for adding a source files the node as a pole vector object.
    // The general source count stays 0 and the general getter returns null.
    ik->AddConstraintSource(pole, 25.0);
    ik->AddConstraintSource(pole2, 75.0);
    EXPECT_EQ(ik->GetConstraintSourceCount(), 0);
    EXPECT_EQ(ik->GetConstraintSource(0), nullptr);
    ASSERT_EQ(ik->GetPoleVectorObjectCount(), 2);
    EXPECT_EQ(ik->GetPoleVectorObject(1), pole2);
    EXPECT_EQ(ik->GetPoleVectorObject(2), nullptr);
    EXPECT_EQ(ik->GetSourceWeight(pole), 25.0);
    EXPECT_EQ(ik->GetSourceWeight(pole2), 75.0);
    // Without a stored weight the answer is 100, for null as well as for a node that was never
    // added. The weights 25 and 75 above differ from it, so they show real lookups.
    EXPECT_EQ(ik->GetSourceWeight(nullptr), 100.0);
    EXPECT_EQ(ik->GetSourceWeight(Node("Elsewhere")), 100.0);

    FbxNode* first = Node("first");
    FbxNode* end = Node("end");
    FbxNode* effector = Node("effector");
    ik->SetFirstJointObject(first);
    ik->SetEndJointObject(end);
    ik->SetEffectorObject(effector);
    EXPECT_EQ(ik->GetFirstJointObject(), first);
    EXPECT_EQ(ik->GetEndJointObject(), end);
    EXPECT_EQ(ik->GetEffectorObject(), effector);
    // The joints and the effector are references of their own; setting them does not make any of
    // them the constrained object.
    EXPECT_EQ(ik->GetConstrainedObject(), nullptr);
}

TEST_F(ConstraintCase, PositionRemovesSourcesButKeepsWeights)
{
    FbxConstraintPosition* position = FbxConstraintPosition::Create(manager, "position");
    FbxNode* a = Node("a");
    FbxNode* never = Node("never");
    position->AddConstraintSource(a, 40.0);
    EXPECT_FALSE(position->RemoveConstraintSource(nullptr));
    // True does not mean that something was removed: a node that was never a source also gives
    // true, and only null gives false. The source count tells whether the list changed.
    EXPECT_TRUE(position->RemoveConstraintSource(never));
    EXPECT_EQ(position->GetConstraintSourceCount(), 1);
    EXPECT_TRUE(position->RemoveConstraintSource(a));
    EXPECT_EQ(position->GetConstraintSourceCount(), 0);
    // Removal drops the connection only. The weight property stays behind with its 40, still
    // reachable by name.
    EXPECT_EQ(ConstraintDouble(*position, "a.Weight"), 40.0);
}

} // namespace
