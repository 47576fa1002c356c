/*
 * Tests a character's control set, the plug object that carries a control set through property
 * connections, and the character pose with its own scene. Each test gets a fresh manager and
 * character from the shared fixture. Control set tests write to slots by number, then check two
 * sides that must agree: what the slot getters return, and the back-references each node keeps to
 * the character using it. Plug tests move the same data through connected sources, where the order
 * of connection decides each source's role. The later tests cover copying, cloning and resetting,
 * and destroying nodes and characters that still refer to each other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "sdk/fbx/animation/FbxConstraint.h"
#include "sdk/fbx/character/FbxCharacter.h"
#include "sdk/fbx/character/FbxCharacterPose.h"
#include "sdk/fbx/character/FbxControlSet.h"
#include "sdk/fbx/character/FbxControlSetPlug.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

using namespace Tessarine::fbx;

namespace {

// Installs the character, plug and pose classes for the test when the library has not yet.
class CharsetCase : public ::testing::Test {
protected:
    // Both installers fill a local table, and a row is registered only if they supplied an
    // allocator and the library has none for it yet. Allocators registered earlier are therefore
    // not replaced. The rows are in place before the manager is created, and so before a test
    // creates an object.
    void SetUp() override
    {
        // Starts as all nulls, so a row that is still null after the installers ran is one that
        // neither of them supplies.
        FbxAllocateCallback rows[FbxRegisteredClassCount] = {};
        FbxInstallConstraintClassAllocators(rows);
        FbxInstallCharsetClassAllocators(rows);
        for (int row = 0; row < FbxRegisteredClassCount; ++row) {
            const FbxClassRow classRow = static_cast<FbxClassRow>(row);
            if (rows[row] == nullptr || FbxRegisteredClassAllocator(classRow) != nullptr) continue;
            FbxSetRegisteredClassAllocator(classRow, rows[row]);
            installed[row] = true;
        }
        manager = FbxManager::Create();
        ASSERT_NE(manager, nullptr);
        character = FbxCharacter::Create(manager, "hero");
        ASSERT_NE(character, nullptr);
    }
    // The manager is destroyed while the allocators are still registered. Then just the rows that
    // SetUp filled go back to null, so the next test starts from the same registry and allocators
    // from elsewhere stay.
    void TearDown() override
    {
        manager->Destroy();
        for (int row = 0; row < FbxRegisteredClassCount; ++row)
            if (installed[row]) FbxSetRegisteredClassAllocator(static_cast<FbxClassRow>(row), nullptr);
    }
    FbxNode* Node(const char* name) { return FbxNode::Create(manager, name); }
    // The back-references of a kind the node holds for the character, as (index, sub-index) pairs.
    static std::set<std::pair<int32_t, int32_t>> CharsetUses(const FbxNode* node, const FbxCharacter* owner,
                                                             int32_t kind)
    {
        // A set ignores the order of the links, but it also merges equal pairs. A back-reference
        // added twice would not show here, which is why tests also compare GetCharacterLinkCount.
        std::set<std::pair<int32_t, int32_t>> uses;
        for (int32_t i = 0; i < node->GetCharacterLinkCount(); ++i) {
            FbxCharacter* user = nullptr;
            int32_t linkKind = -1;
            int32_t id = -1;
            int32_t sub = -1;
            node->GetCharacterLink(i, &user, &linkKind, &id, &sub);
            // The owner has to match as well as the kind, because one node can be used by several
            // characters at once.
            if (user == owner && linkKind == kind) uses.insert({id, sub});
        }
        return uses;
    }
    // Looks among the children of the root property. A name that is not found has to be detected
    // by calling IsValid on the result.
    static FbxObjectProperty CharsetFind(const FbxObject* object, const char* name)
    {
        return object->RootProperty().FindChild(name);
    }

    FbxManager* manager = nullptr;
    FbxCharacter* character = nullptr;
    // Marks the rows this fixture registered, so that TearDown clears those and no others.
    bool installed[FbxRegisteredClassCount] = {};
};

using ControlSetCase = CharsetCase;
using CharacterPoseCase = CharsetCase;

// Node slots refuse -1 and 241, effectors refuse -1 and 44, and auxiliary indices refuse 0 and 15.
// Auxiliary indices run from 1 to 14 because they count the nodes that come after the effector's
// own node.
TEST_F(ControlSetCase, RangesAreRefusedAndChangeNothing)
{
    FbxCharacterControlSet& set = *character->ControlSetObject();
    FbxNode* node = Node("n");
    FbxControlSetNodeEntry entry;
    entry.node = node;
    EXPECT_FALSE(set.SetNodeEntry(241, entry));
    EXPECT_FALSE(set.SetNodeEntry(-1, entry));
    EXPECT_FALSE(set.SetEffector(44, node, true, true, true, true, true));
    EXPECT_FALSE(set.SetEffector(-1, node, true, true, true, true, true));
    EXPECT_FALSE(set.SetAuxiliaryEffector(0, node, 0));
    EXPECT_FALSE(set.SetAuxiliaryEffector(0, node, 15));
    EXPECT_FALSE(set.SetAuxiliaryEffector(44, node, 1));
    // A refused write must also leave the node alone: a back-reference without a slot behind it
    // would never be removed.
    EXPECT_EQ(node->GetCharacterLinkCount(), 0);
    EXPECT_FALSE(set.GetNodeEntry(241, nullptr));
    EXPECT_FALSE(set.GetEffector(44, nullptr));
    FbxNode* out = nullptr;
    EXPECT_FALSE(set.GetAuxiliaryEffector(0, out, 0));
    // Index 1 is in range, but nothing is stored there. An empty slot answers false just as a bad
    // index does, and the output pointer stays as it was.
    EXPECT_FALSE(set.GetAuxiliaryEffector(0, out, 1));
    EXPECT_EQ(out, nullptr);
}

// Looks names up in both directions. The lookup is case-sensitive, and an unknown or null name
// gives -1, while an identifier past the end gives a null name.
TEST_F(ControlSetCase, EffectorNamesAndDefaults)
{
    EXPECT_EQ(FbxCharacterControlSet::GetEffectorId("HipsEffector"), 0);
    EXPECT_EQ(FbxCharacterControlSet::GetEffectorId("hipseffector"), -1);
    EXPECT_EQ(FbxCharacterControlSet::GetEffectorId(nullptr), -1);
    EXPECT_STREQ(FbxCharacterControlSet::GetEffectorName(43), "RightFootExtraFingerEffector");
    EXPECT_EQ(FbxCharacterControlSet::GetEffectorName(44), nullptr);
    std::set<std::string> names;
    for (int32_t id = 0; id < FbxCharacterControlSet::kEffectorCount; ++id) {
        names.insert(FbxCharacterControlSet::GetEffectorName(id));
        EXPECT_EQ(FbxCharacterControlSet::GetEffectorId(FbxCharacterControlSet::GetEffectorName(id)), id);
    }
    // A full set of 44 proves that no two effectors share a name, without which the lookup by name
    // could not return each identifier.
    EXPECT_EQ(names.size(), 44u);

    // The defaults show only through a stored node: store with the flags a fresh effector reports.
    FbxCharacterControlSet& set = *character->ControlSetObject();
    FbxNode* node = Node("wrist");
    // Passing null asks only whether the slot is present. An effector without a node counts as
    // absent, so its flags cannot be read yet.
    EXPECT_FALSE(set.GetEffector(3, nullptr));
    ASSERT_TRUE(set.SetEffector(3, node, false, true, true, true, true));
    FbxControlSetEffector effector;
    ASSERT_TRUE(set.GetEffector(3, &effector));
    EXPECT_EQ(effector.node, node);
    EXPECT_FALSE(effector.show);
    EXPECT_EQ(CharsetUses(node, character, FbxCharacter::eUseEffector),
              (std::set<std::pair<int32_t, int32_t>>{{3, 0}}));
    // Without a node the effector goes back to show-only, not to the wrist's defaults.
    ASSERT_TRUE(set.SetEffector(3, nullptr, false, true, true, true, true));
    // Clearing an effector is a successful write, so SetEffector answered true although the slot
    // now reads as absent. The node's back-reference went with it.
    EXPECT_FALSE(set.GetEffector(3, nullptr));
    EXPECT_EQ(node->GetCharacterLinkCount(), 0);
}

// Follows a node's back-references while slots are filled, taken over by another node and reset.
// Kind 1 stands for a node entry and kind 3 for an auxiliary effector.
TEST_F(ControlSetCase, BackReferencesFollowEntriesAndReset)
{
    FbxCharacterControlSet& set = *character->ControlSetObject();
    FbxNode* first = Node("first");
    FbxNode* second = Node("second");
    FbxControlSetNodeEntry entry;
    entry.node = first;
    entry.templateName = "Hips";
    ASSERT_TRUE(set.SetNodeEntry(0, entry));
    EXPECT_EQ(CharsetUses(first, character, 1), (std::set<std::pair<int32_t, int32_t>>{{0, 0}}));
    entry.node = second;
    // Writing over a filled slot has to release the old node as well as register the new one;
    // otherwise the first node would still claim to be in slot 0.
    ASSERT_TRUE(set.SetNodeEntry(0, entry));
    EXPECT_EQ(first->GetCharacterLinkCount(), 0);
    EXPECT_EQ(CharsetUses(second, character, 1), (std::set<std::pair<int32_t, int32_t>>{{0, 0}}));

    FbxControlSetNodeEntry nameOnly;
    nameOnly.templateName = "Spine";
    ASSERT_TRUE(set.SetNodeEntry(9, nameOnly));
    ASSERT_TRUE(set.SetAuxiliaryEffector(5, first, 14));
    // The back-reference stores the auxiliary index counted from zero, so index 14 of effector 5
    // appears as the pair (5, 13).
    EXPECT_EQ(CharsetUses(first, character, 3), (std::set<std::pair<int32_t, int32_t>>{{5, 13}}));
    FbxNode* aux = nullptr;
    ASSERT_TRUE(set.GetAuxiliaryEffector(5, aux, 14));
    EXPECT_EQ(aux, first);
    // These four values differ from the defaults, so that the checks after the reset can tell a
    // restored setting from one that was kept.
    set.SetKind(2);
    set.SetUseAxis(false);
    set.SetLockPick(true);
    set.SetLockTransform(true);

    set.Reset();
    EXPECT_EQ(set.GetKind(), 0);
    EXPECT_FALSE(set.GetUseAxis()); // kept
    EXPECT_FALSE(set.GetLockPick());
    EXPECT_FALSE(set.GetLockTransform());
    // Slot 0 had both a node and the name "Hips". The reset empties such a slot completely, name
    // included, whereas slot 9, which never had a node, keeps its name.
    EXPECT_FALSE(set.GetNodeEntry(0, nullptr));
    FbxControlSetNodeEntry kept;
    ASSERT_TRUE(set.GetNodeEntry(9, &kept)); // entries holding only a name stay
    EXPECT_STREQ(kept.templateName.GetChars(), "Spine");
    EXPECT_FALSE(set.GetAuxiliaryEffector(5, aux, 14));
    EXPECT_EQ(first->GetCharacterLinkCount(), 0);
    EXPECT_EQ(second->GetCharacterLinkCount(), 0);

    // An entry that is not present clears the slot.
    ASSERT_TRUE(set.SetNodeEntry(9, FbxControlSetNodeEntry()));
    // An entry with neither a node nor a template name counts as not present, so storing one is
    // the way to empty a slot.
    EXPECT_FALSE(set.GetNodeEntry(9, nullptr));
}

// Uses a set on the stack that names the character as owner but is separate from the character's
// own set. One node in three slots counts as three back-references, and the end of the inner scope
// must remove them all while the character lives on.
TEST_F(ControlSetCase, DestroyingTheSetDropsItsBackReferences)
{
    FbxNode* node = Node("n");
    {
        FbxCharacterControlSet set(character);
        FbxControlSetNodeEntry entry;
        entry.node = node;
        set.SetNodeEntry(1, entry);
        set.SetEffector(0, node, true, true, true, false, false);
        set.SetAuxiliaryEffector(0, node, 1);
        EXPECT_EQ(node->GetCharacterLinkCount(), 3);
    }
    EXPECT_EQ(node->GetCharacterLinkCount(), 0);
}

TEST_F(ControlSetCase, PlugHasTheNodeAndEffectorProperties)
{
    FbxControlSetPlug* plug = FbxControlSetPlug::Create(manager, "plug");
    ASSERT_NE(plug, nullptr);
    ASSERT_EQ(plug->GetNodePropertyCount(), 221);
    ASSERT_EQ(plug->GetEffectorPropertyCount(), 44);
    std::set<std::string> names;
    // One below the lowest expected tag, so the first property passes the rising-order check only
    // with a tag of 1000 or more.
    int32_t previousTag = 999;
    for (int32_t i = 0; i < plug->GetNodePropertyCount(); ++i) {
        const FbxObjectProperty property = plug->GetNodeProperty(i);
        // A node property's tag is its node identifier plus 1000, so tag 1005 means node 5. The
        // index i cannot replace it, since the identifiers may have gaps; the loop checks only
        // that they rise.
        const int32_t id = property.GetUserTag() - 1000;
        EXPECT_GT(property.GetUserTag(), previousTag); // identifier order
        previousTag = property.GetUserTag();
        const char* catalogueName = nullptr;
        ASSERT_TRUE(FbxCharacter::GetNodeName(id, catalogueName));
        EXPECT_STREQ(property.GetNameChars(), catalogueName);
        names.insert(property.GetNameChars());
    }
    // These names must not have a property on the plug. Some are close to names that do:
    // LeftHandFloorContact is absent, while LeftFloorContact is present.
    for (const char* absent : {"HipsTranslation", "Props0", "Props4", "GameModeParentLeftHipRoll",
                               "GameModeParentRightElbowRoll", "LeftHandFloorContact", "RightHandFloorContact"}) {
        EXPECT_EQ(names.count(absent), 0u) << absent;
    }
    for (const char* present :
         {"Hips", "LeftFloorContact", "RightFloorContact", "Reference", "LeafRightForeArmRoll5"}) {
        EXPECT_EQ(names.count(present), 1u) << present;
    }
    for (int32_t i = 0; i < 44; ++i) {
        const FbxObjectProperty property = plug->GetEffectorProperty(i);
        // Effector tags have no gaps and also count from 1000. A tag alone therefore does not tell
        // a node property from an effector property; the list it came from decides.
        EXPECT_EQ(property.GetUserTag(), 1000 + i);
        EXPECT_STREQ(property.GetNameChars(), FbxCharacterControlSet::GetEffectorName(i));
    }
    EXPECT_FALSE(plug->GetNodeProperty(221).IsValid());
    EXPECT_FALSE(plug->GetEffectorProperty(-1).IsValid());

    // Starts as the opposite of the expected default, so a Get that wrote nothing would fail the
    // check. The same goes for kind, which starts at -1.
    bool useAxis = false;
    ASSERT_TRUE(plug->UseAxis.Get(useAxis));
    EXPECT_TRUE(useAxis);
    int32_t kind = -1;
    ASSERT_TRUE(plug->ControlSetType.Get(kind));
    EXPECT_EQ(kind, 0);
    ASSERT_EQ(plug->ControlSetType.GetEnumCount(), 3);
    EXPECT_STREQ(plug->ControlSetType.GetEnumValue(1), "FK IK");
    EXPECT_STREQ(plug->ControlSetType.GetEnumValue(2), "IK Only");
    EXPECT_TRUE(CharsetFind(plug, "Character").IsValid());
}

// Connects nodes to the plug's properties, loads the plug into the character's set and checks
// which slot each node reached.
TEST_F(ControlSetCase, LoadFromPlugTakesNodesEffectorsAndKind)
{
    FbxControlSetPlug* plug = FbxControlSetPlug::Create(manager, "plug");
    ASSERT_NE(plug, nullptr);
    FbxNode* wrist = Node("wrist");
    FbxNode* aux1 = Node("aux1");
    FbxNode* aux2 = Node("aux2");
    FbxNode* hips = Node("hips");
    FbxObjectProperty wristProperty = CharsetFind(plug, "LeftWristEffector");
    // The order of these three calls matters. The first source becomes the effector's node, and
    // the following ones become auxiliary effectors 1 and 2.
    ASSERT_TRUE(wristProperty.ConnectSrcObject(wrist));
    ASSERT_TRUE(wristProperty.ConnectSrcObject(aux1));
    ASSERT_TRUE(wristProperty.ConnectSrcObject(aux2));
    ASSERT_TRUE(CharsetFind(plug, "Hips").ConnectSrcObject(hips));
    // Value 2 is the enum entry "IK Only". It and the false axis flag differ from the plug's
    // defaults, so the load has to carry them over.
    plug->ControlSetType.Set(2);
    plug->UseAxis.Set(false);

    FbxCharacterControlSet& set = *character->ControlSetObject();
    FbxControlSetNodeEntry stale;
    stale.templateName = "stale";
    set.SetNodeEntry(1, stale); // LeftUpLeg has no source on the plug: cleared
    set.LoadFromPlug(plug);

    EXPECT_EQ(set.GetKind(), 2);
    EXPECT_FALSE(set.GetUseAxis());
    FbxControlSetEffector effector;
    ASSERT_TRUE(set.GetEffector(3, &effector));
    EXPECT_EQ(effector.node, wrist);
    EXPECT_TRUE(effector.show);
    // A loaded effector is shown, with its four active flags off. The connections supply nodes and
    // no flags.
    EXPECT_FALSE(effector.translationActive || effector.rotationActive || effector.candidateTranslationActive
                 || effector.candidateRotationActive);
    FbxNode* aux = nullptr;
    ASSERT_TRUE(set.GetAuxiliaryEffector(3, aux, 1));
    EXPECT_EQ(aux, aux1);
    ASSERT_TRUE(set.GetAuxiliaryEffector(3, aux, 2));
    EXPECT_EQ(aux, aux2);
    EXPECT_FALSE(set.GetAuxiliaryEffector(3, aux, 3));
    FbxControlSetNodeEntry entry;
    ASSERT_TRUE(set.GetNodeEntry(0, &entry));
    EXPECT_EQ(entry.node, hips);
    // Loading replaces the old content rather than merging with it, so even an entry with just a
    // name disappears when the plug has no source for it.
    EXPECT_FALSE(set.GetNodeEntry(1, nullptr));
    // Auxiliary index 2 is recorded as sub-index 1, and loading registers back-references just as
    // a direct write does.
    EXPECT_EQ(CharsetUses(aux2, character, 3), (std::set<std::pair<int32_t, int32_t>>{{3, 1}}));
}

// Stores a set to a plug that already has connections, then loads the result into a second set to
// see what survives the trip.
TEST_F(ControlSetCase, StoreToPlugConnectsPresentNodesOnly)
{
    FbxControlSetPlug* plug = FbxControlSetPlug::Create(manager, "plug");
    ASSERT_NE(plug, nullptr);
    FbxNode* old = Node("old");
    FbxNode* leg = Node("leg");
    FbxNode* head = Node("head");
    FbxNode* aux = Node("aux");
    FbxObjectProperty rightUpLeg = CharsetFind(plug, "RightUpLeg");
    FbxObjectProperty hipsEffector = CharsetFind(plug, "HipsEffector");
    // These old connections must be gone after the store, although the set offers no node to take
    // their place.
    rightUpLeg.ConnectSrcObject(old);
    hipsEffector.ConnectSrcObject(old);

    FbxCharacterControlSet& set = *character->ControlSetObject();
    FbxControlSetNodeEntry nameOnly;
    nameOnly.templateName = "RightUpLeg";
    // An entry with only a name has no node to connect, and the name is not turned into a
    // connection.
    set.SetNodeEntry(5, nameOnly);
    FbxControlSetNodeEntry withNode;
    withNode.node = leg;
    set.SetNodeEntry(2, withNode);
    // Effector 15 belongs to the HeadEffector property. Its auxiliary node goes to index 4,
    // leaving 1 to 3 empty, to show what happens to gaps.
    set.SetEffector(15, head, true, false, true, false, false);
    set.SetAuxiliaryEffector(15, aux, 4);
    set.SetKind(1);
    set.SetUseAxis(false);
    set.StoreToPlug(plug);

    EXPECT_EQ(rightUpLeg.GetSrcObjectCount(), 0);
    EXPECT_EQ(hipsEffector.GetSrcObjectCount(), 0);
    EXPECT_EQ(CharsetFind(plug, "LeftLeg").GetSrcObject(0), leg);
    FbxObjectProperty headEffector = CharsetFind(plug, "HeadEffector");
    // Only present nodes become sources: the effector's node first, then its auxiliary node.
    // Auxiliary index 4 becomes source 1, so the gap before it is lost.
    ASSERT_EQ(headEffector.GetSrcObjectCount(), 2);
    EXPECT_EQ(headEffector.GetSrcObject(0), head);
    EXPECT_EQ(headEffector.GetSrcObject(1), aux);
    int32_t kind = -1;
    plug->ControlSetType.Get(kind);
    EXPECT_EQ(kind, 1);
    bool useAxis = true;
    plug->UseAxis.Get(useAxis);
    EXPECT_FALSE(useAxis);

    // Loading back gives the same nodes; the auxiliary effector moves up to index 1 (sources are packed).
    FbxCharacterControlSet loaded(character);
    loaded.LoadFromPlug(plug);
    FbxControlSetNodeEntry entry;
    ASSERT_TRUE(loaded.GetNodeEntry(2, &entry));
    EXPECT_EQ(entry.node, leg);
    FbxNode* back = nullptr;
    ASSERT_TRUE(loaded.GetAuxiliaryEffector(15, back, 1));
    EXPECT_EQ(back, aux);
}

// A new pose comes with a scene, a root node taken from that scene and a character named
// "PoseCharacter".
TEST_F(CharacterPoseCase, NewPoseOwnsASceneWithPoseCharacter)
{
    FbxCharacterPose* pose = FbxCharacterPose::Create(manager, "pose");
    ASSERT_NE(pose, nullptr);
    FbxScene* scene = pose->GetPoseScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(pose->GetRootNode(), scene->GetRootNode());
    FbxCharacter* poseCharacter = pose->GetCharacter();
    ASSERT_NE(poseCharacter, nullptr);
    EXPECT_STREQ(poseCharacter->GetName(), "PoseCharacter");
    FbxAffineMatrix matrix;
    // No links are set yet, so identifiers within the range answer false just like 241 and -1.
    for (int32_t id : {0, 67, 240, 241, -1}) EXPECT_FALSE(pose->GetOffset(id, matrix)) << id;
}

// Checks that a link's translation and rotation offsets come back as one matrix, then that linked
// nodes inside the pose's scene survive neither a reset nor the pose's destruction as a problem
// for later calls.
TEST_F(CharacterPoseCase, OffsetIsTheLinkTransform)
{
    FbxCharacterPose* pose = FbxCharacterPose::Create(manager, "pose");
    ASSERT_NE(pose, nullptr);
    FbxNode* hips = FbxNode::Create(manager, "hips");
    pose->GetRootNode()->AddChild(hips);
    FbxCharacterLinkRecord link;
    link.node = hips;
    link.translationOffset = FbxVec4d(1.0, 2.0, 3.0, 1.0);
    // The rotation is in degrees: 90 about Y is the quarter turn worked out in the expected matrix
    // below.
    link.rotationOffset = FbxVec4d(0.0, 90.0, 0.0, 1.0);
    ASSERT_TRUE(pose->GetCharacter()->SetLink(0, link));
    FbxAffineMatrix matrix;
    ASSERT_TRUE(pose->GetOffset(0, matrix));
    // Rows are axis images: a quarter turn about Y takes X to -Z and Z to X.
    const double expected[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 2, 3, 1};
    // The translation 1, 2, 3 sits in elements 12 to 14. The tolerance is there because sines and
    // cosines of a quarter turn need not come out as exact zeros and ones.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(matrix.GetDataConst()[i], expected[i], 1e-12) << i;
    // Node evaluation is not available: the position queries answer false.
    FbxVec4d t;
    FbxVec4d r;
    FbxVec4d s;
    EXPECT_FALSE(pose->GetLocalPosition(0, t, r, s));
    EXPECT_FALSE(pose->GetGlobalPosition(0, matrix));
    // The pose's objects go with it, links and all; so do they on a reset.
    FbxNode* inScene = FbxNode::CreateIn(pose->GetPoseScene(), "inScene");
    // The link record is reused with its offsets unchanged; only the node differs, and this one
    // belongs to the pose's own scene.
    link.node = inScene;
    ASSERT_TRUE(pose->GetCharacter()->SetLink(1, link));
    FbxControlSetNodeEntry entry;
    entry.node = inScene;
    FbxCharacterControlSet set(pose->GetCharacter());
    set.SetNodeEntry(1, entry);
    // The slot is emptied before the reset, so this stack set holds no node of the pose's scene
    // when its destructor runs, which is after the pose has been destroyed.
    set.SetNodeEntry(1, FbxControlSetNodeEntry());
    EXPECT_EQ(pose->Reset(), 0);
    // The scene and character are asked for again after the reset instead of relying on pointers
    // from before it.
    link.node = FbxNode::CreateIn(pose->GetPoseScene(), "again");
    ASSERT_TRUE(pose->GetCharacter()->SetLink(1, link));
    pose->Destroy();
}

// Shows how the three operations treat the pose's scene: a reset empties it down to the root and
// one character, a clone does not share it, and a copy leaves the target without one.
TEST_F(CharacterPoseCase, ResetCopyAndClone)
{
    FbxCharacterPose* pose = FbxCharacterPose::Create(manager, "pose");
    ASSERT_NE(pose, nullptr);
    FbxScene* scene = pose->GetPoseScene();
    for (const char* name : {"a", "b", "c"}) {
        FbxNode* node = FbxNode::CreateIn(scene, name);
        ASSERT_NE(node, nullptr);
        scene->GetRootNode()->AddChild(node);
    }
    // A second character makes the count after the reset meaningful: it must fall back to one, and
    // the one left must be the pose character.
    FbxCharacter::CreateIn(scene, "extra");
    EXPECT_EQ(pose->Reset(), 0);
    EXPECT_EQ(scene->GetCharacterCount(), 1);
    EXPECT_STREQ(pose->GetCharacter()->GetName(), "PoseCharacter");
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);
    EXPECT_EQ(scene->GetNodeCount(), 1); // the root node

    FbxCharacterPose* clone = static_cast<FbxCharacterPose*>(pose->Clone(0, nullptr, nullptr));
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->Is(FbxCharacterPose::StaticClassId()));
    EXPECT_STREQ(clone->GetName(), "pose");
    EXPECT_NE(clone->GetPoseScene(), scene);

    FbxCharacterPose* other = FbxCharacterPose::Create(manager, "other");
    ASSERT_NE(other, nullptr);
    other->Copy(*pose);
    // After Copy the target has no scene, character or root node. Its queries must cope with that:
    // Reset answers -1 instead of 0, and GetOffset answers false.
    EXPECT_EQ(other->GetPoseScene(), nullptr);
    EXPECT_EQ(other->GetCharacter(), nullptr);
    EXPECT_EQ(other->GetRootNode(), nullptr);
    EXPECT_EQ(other->Reset(), -1);
    FbxAffineMatrix matrix;
    EXPECT_FALSE(other->GetOffset(0, matrix));
    other->Destroy();
    pose->Destroy();
    clone->Destroy();
}

} // namespace

// Connecting a plug to the character is enough to load it; the test never calls LoadFromPlug
// itself.
TEST_F(ControlSetCase, CharacterOwnsItsControlSetAndLoadsAConnectedPlug)
{
    FbxCharacterControlSet* set = character->ControlSetObject();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetOwner(), character);

    FbxControlSetPlug* plug = FbxControlSetPlug::Create(manager, "plug");
    ASSERT_NE(plug, nullptr);
    FbxNode* hips = Node("hips");
    FbxNode* wrist = Node("wrist");
    ASSERT_TRUE(CharsetFind(plug, "Hips").ConnectSrcObject(hips));
    ASSERT_TRUE(CharsetFind(plug, "RightWristEffector").ConnectSrcObject(wrist));
    plug->ControlSetType.Set(1);
    // The plug is filled before this call because the connection triggers the load. The set is
    // updated in place, so the pointer fetched at the start of the test shows the new content.
    ASSERT_TRUE(character->RootProperty().ConnectSrcObject(plug));

    EXPECT_EQ(set->GetKind(), 1);
    FbxControlSetNodeEntry entry;
    ASSERT_TRUE(set->GetNodeEntry(0, &entry));
    EXPECT_EQ(entry.node, hips);
    FbxControlSetEffector effector;
    ASSERT_TRUE(set->GetEffector(4, &effector));
    EXPECT_EQ(effector.node, wrist);
    EXPECT_EQ(CharsetUses(hips, character, FbxCharacter::eUseControlSetNode),
              (std::set<std::pair<int32_t, int32_t>>{{0, 0}}));
    EXPECT_EQ(character->GetInputKind(), 2);
    EXPECT_EQ(character->GetInputObject(), plug);
    // The plug was connected to the root property, yet it is found as a source of the ControlSet
    // property, and the character reports it as its input object.
    EXPECT_EQ(character->ControlSet.GetSrcObject(0), plug);
}

// Copy and Clone treat nodes differently. Copy brings over settings and template names but no
// nodes, while Clone also duplicates the nodes and rebuilds the slots around the duplicates.
TEST_F(ControlSetCase, CharacterCopyAndCloneCarryTheControlSet)
{
    FbxNode* hips = Node("hips");
    FbxNode* aux = Node("aux");
    FbxNode* keep = Node("keep");
    FbxCharacterControlSet& source = *character->ControlSetObject();
    source.SetKind(2);
    source.SetUseAxis(false);
    source.SetLockPick(true);
    FbxControlSetNodeEntry named;
    named.node = hips;
    named.templateName = "HipsTemplate";
    source.SetNodeEntry(0, named);
    FbxControlSetNodeEntry bare;
    bare.node = hips;
    // The same node fills slot 0 with a name and slot 9 without one, which separates what Copy
    // keeps from what it drops.
    source.SetNodeEntry(9, bare);
    source.SetEffector(3, hips, false, false, true, false, true);
    source.SetAuxiliaryEffector(3, aux, 1);

    FbxCharacter* copy = FbxCharacter::Create(manager, "copy");
    ASSERT_NE(copy, nullptr);
    FbxCharacterControlSet& target = *copy->ControlSetObject();
    FbxControlSetNodeEntry own;
    own.node = keep;
    // The target gets content of its own first. Slot 9 is also filled in the source and slot 12 is
    // not, so the two show when Copy overwrites and when it leaves a slot alone.
    target.SetNodeEntry(9, own);
    target.SetNodeEntry(12, own);
    target.SetEffector(3, keep, true, true, true, true, true);
    target.SetAuxiliaryEffector(3, keep, 2);
    copy->Copy(*character);

    EXPECT_EQ(target.GetKind(), 2);
    EXPECT_FALSE(target.GetUseAxis());
    EXPECT_TRUE(target.GetLockPick());
    FbxControlSetNodeEntry entry;
    ASSERT_TRUE(target.GetNodeEntry(0, &entry));
    EXPECT_EQ(entry.node, nullptr);
    EXPECT_EQ(entry.templateName, FbxText("HipsTemplate"));
    EXPECT_FALSE(target.GetNodeEntry(9, nullptr)); // a node without a name leaves nothing to copy
    ASSERT_TRUE(target.GetNodeEntry(12, &entry));  // absent in the source: kept
    EXPECT_EQ(entry.node, keep);
    // The source has effector 3, so the target's own effector is replaced; as the source's node is
    // not carried over, the slot ends up absent.
    EXPECT_FALSE(target.GetEffector(3, nullptr));
    FbxNode* auxiliary = nullptr;
    ASSERT_TRUE(target.GetAuxiliaryEffector(3, auxiliary, 2)); // auxiliary effectors are not copied
    EXPECT_EQ(auxiliary, keep);
    EXPECT_FALSE(target.GetAuxiliaryEffector(3, auxiliary, 1));
    // Since Copy takes no nodes, the source's node must not gain a back-reference to the copy.
    EXPECT_EQ(CharsetUses(hips, copy, FbxCharacter::eUseControlSetNode).size(), 0u);

    // A clone's control set points at clones of the nodes, one clone per node, with names and flags kept.
    FbxObject* object = character->Clone(0);
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->Is(FbxCharacter::StaticClassId()));
    FbxCharacter* clone = static_cast<FbxCharacter*>(object);
    FbxCharacterControlSet& cloned = *clone->ControlSetObject();
    ASSERT_TRUE(cloned.GetNodeEntry(0, &entry));
    ASSERT_NE(entry.node, nullptr);
    EXPECT_NE(entry.node, hips);
    EXPECT_STREQ(entry.node->GetName(), "hips");
    EXPECT_EQ(entry.templateName, FbxText("HipsTemplate"));
    FbxNode* hipsClone = entry.node;
    ASSERT_TRUE(cloned.GetNodeEntry(9, &entry));
    // Slots 0 and 9 and effector 3 shared one node in the source, so they must share one clone
    // here rather than get three.
    EXPECT_EQ(entry.node, hipsClone);
    FbxControlSetEffector effector;
    ASSERT_TRUE(cloned.GetEffector(3, &effector));
    EXPECT_EQ(effector.node, hipsClone);
    EXPECT_FALSE(effector.show);
    // The source was stored with show off and just the two rotation flags on; the clone must
    // repeat that pattern exactly.
    EXPECT_TRUE(effector.rotationActive && effector.candidateRotationActive);
    EXPECT_FALSE(effector.translationActive || effector.candidateTranslationActive);
    ASSERT_TRUE(cloned.GetAuxiliaryEffector(3, auxiliary, 1));
    EXPECT_NE(auxiliary, aux);
    EXPECT_STREQ(auxiliary->GetName(), "aux");
    EXPECT_EQ(CharsetUses(hipsClone, clone, FbxCharacter::eUseEffector),
              (std::set<std::pair<int32_t, int32_t>>{{3, 0}}));
    // Cloning the control set's nodes does not create link records: slot 0 of the set has a node,
    // while link 0 still has none.
    EXPECT_EQ(clone->GetLinkRecord(0)->node, nullptr);
}

// A node destroyed while a character holds it, by link record or in its control set, leaves no pointer behind:
// later writes and resets touch only live nodes (run under valgrind to see a stale one).
TEST_F(ControlSetCase, DestroyedNodeLeavesLinksAndControlSet)
{
    FbxNode* doomed = Node("doomed");
    FbxNode* keeper = Node("keeper");
    FbxCharacterLinkRecord record;
    record.node = doomed;
    record.templateName = "HipsTemplate";
    ASSERT_TRUE(character->SetLink(0, record, false));
    ASSERT_TRUE(character->SetLink(1, record, true));
    FbxCharacterControlSet& set = *character->ControlSetObject();
    FbxControlSetNodeEntry entry;
    entry.node = doomed;
    set.SetNodeEntry(3, entry);
    set.SetEffector(4, doomed, true, true, false, false, false);
    set.SetAuxiliaryEffector(4, doomed, 2);
    // Two links, one node entry, one effector and one auxiliary effector give five back-references
    // on the same node.
    EXPECT_EQ(doomed->GetCharacterLinkCount(), 5);

    doomed->Destroy();
    for (int32_t id : {0, 1}) {
        FbxCharacterLinkRecord out;
        ASSERT_TRUE(character->GetLink(id, &out)) << id; // the template name keeps it present
        EXPECT_EQ(out.node, nullptr) << id;
        EXPECT_EQ(out.templateName, FbxText("HipsTemplate"));
    }
    // This entry had no template name, so losing its node empties the slot, unlike the links
    // above, which their names keep present.
    EXPECT_FALSE(set.GetNodeEntry(3, &entry));
    EXPECT_FALSE(set.GetEffector(4, nullptr));
    FbxNode* auxiliary = nullptr;
    EXPECT_FALSE(set.GetAuxiliaryEffector(4, auxiliary, 2));

    record.node = keeper;
    ASSERT_TRUE(character->SetLink(0, record, false));
    entry.node = keeper;
    ASSERT_TRUE(set.SetNodeEntry(3, entry));
    ASSERT_TRUE(set.SetEffector(4, keeper, true, false, false, false, false));
    ASSERT_TRUE(set.SetAuxiliaryEffector(4, keeper, 2));
    // Only link 0 is written again, not link 1, so the count is one link plus three control set
    // uses.
    EXPECT_EQ(keeper->GetCharacterLinkCount(), 4);
    // Resetting the character clears its links and its control set together, which removes all
    // four back-references at once.
    character->Reset();
    EXPECT_EQ(keeper->GetCharacterLinkCount(), 0);

    // The other way round: a destroyed character leaves its nodes without back-references to it.
    FbxCharacter* other = FbxCharacter::Create(manager, "other");
    ASSERT_NE(other, nullptr);
    // The record still holds the keeper node from the earlier link, so this link and the effector
    // below make two back-references to the new character.
    ASSERT_TRUE(other->SetLink(2, record, false));
    other->ControlSetObject()->SetEffector(0, keeper, true, false, false, false, false);
    EXPECT_EQ(keeper->GetCharacterLinkCount(), 2);
    other->Destroy();
    EXPECT_EQ(keeper->GetCharacterLinkCount(), 0);
    keeper->Destroy();
}
