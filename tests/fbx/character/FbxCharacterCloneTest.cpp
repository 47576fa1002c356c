// Characters cloned with and without a clone set, and the characters the clone manager gathers for a node.
#include <gtest/gtest.h>

#include <vector>

#include "sdk/fbx/animation/FbxCloneManager.h"
#include "sdk/fbx/animation/FbxConstraint.h"
#include "sdk/fbx/character/FbxCharacter.h"
#include "sdk/fbx/character/FbxCharacterPose.h"
#include "sdk/fbx/character/FbxControlSet.h"
#include "sdk/fbx/character/FbxControlSetPlug.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/scene/FbxNode.h"

using namespace Tessarine::fbx;

namespace {

// The objects connected to any property of the object.
int32_t CloneCharSources(const FbxObject& object)
{
    // Connections are summed over the properties, so an object connected to two properties counts
    // twice. Only a comparison of two totals matters to the test.
    int32_t count = 0;
    for (FbxObjectProperty property = object.GetFirstProperty(); property.IsValid();
         property = object.GetNextProperty(property)) {
        count += property.GetSrcObjectCount();
    }
    return count;
}

// A fixture holding a manager and one character, "hero". The helpers reach the character's control
// set, where the tests place nodes by id.
class CloneCharCase : public ::testing::Test {
protected:
    void SetUp() override
    {
        FbxAllocateCallback rows[FbxRegisteredClassCount] = {};
        FbxInstallConstraintClassAllocators(rows);
        FbxInstallCharsetClassAllocators(rows);
        // Sets only the allocators that an installer supplied and the library does not have yet.
        // Rows filled by someone else keep their callback and are not marked as installed.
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
    void TearDown() override
    {
        // The manager goes first, while the allocators are still registered; after that only the
        // rows this fixture set are put back to null.
        manager->Destroy();
        for (int row = 0; row < FbxRegisteredClassCount; ++row)
            if (installed[row]) FbxSetRegisteredClassAllocator(static_cast<FbxClassRow>(row), nullptr);
    }
    void UseNode(int32_t id, FbxNode* node)
    {
        FbxControlSetNodeEntry entry;
        entry.node = node;
        entry.templateName = "T";
        character->ControlSetObject()->SetNodeEntry(id, entry);
    }
    // Null comes back both for an id without an entry and for an entry without a node, so the
    // tests need not tell the two apart.
    FbxNode* ClonedNode(const FbxCharacter& clone, int32_t id)
    {
        FbxControlSetNodeEntry entry;
        return clone.ControlSetObject()->GetNodeEntry(id, &entry) ? entry.node : nullptr;
    }

    FbxManager* manager = nullptr;
    FbxCharacter* character = nullptr;
    bool installed[FbxRegisteredClassCount] = {};
};

TEST_F(CloneCharCase, CloneSetDecidesTheControlSetNodes)
{
    FbxNode* hips = FbxNode::Create(manager, "hips");
    FbxNode* spine = FbxNode::Create(manager, "spine");
    FbxNode* loose = FbxNode::Create(manager, "loose");
    FbxNode* spineClone = FbxNode::Create(manager, "spine copy");
    // The three ids stand for the three cases: hips is in the set without a clone, spine is in it
    // with a clone, and loose is not in it.
    UseNode(0, hips);
    UseNode(1, spine);
    UseNode(2, loose);
    // The effector uses the same node as id 0, which lets the test see whether both places end up
    // with one shared clone.
    character->ControlSetObject()->SetEffector(3, hips, true, true, true, false, false);

    FbxCloneManager::CloneSet set;
    const FbxCloneSetEntry plain(FbxCloneManager::kConnectToClone, 0, 0);
    set.emplace(character, plain);
    set.emplace(hips, plain);
    set.emplace(spine, plain);
    // The entry already exists, so this only fills in its clone. The character's clone must then
    // refer to this node and not make another.
    set[spine].clone = spineClone;

    FbxObject* object = character->Clone(0, nullptr, &set);
    ASSERT_NE(object, nullptr);
    // The class is tested before the static_cast, which would not notice a wrong type.
    ASSERT_TRUE(object->Is(FbxCharacter::StaticClassId()));
    auto* clone = static_cast<FbxCharacter*>(object);
    EXPECT_EQ(set[character].clone, clone);
    // A node the set holds without a clone is cloned once and recorded; a recorded clone is used; a node outside
    // the set gives none.
    FbxNode* hipsClone = ClonedNode(*clone, 0);
    ASSERT_NE(hipsClone, nullptr);
    EXPECT_NE(hipsClone, hips);
    EXPECT_EQ(set[hips].clone, hipsClone);
    FbxControlSetEffector effector;
    ASSERT_TRUE(clone->ControlSetObject()->GetEffector(3, &effector));
    EXPECT_EQ(effector.node, hipsClone);
    EXPECT_EQ(ClonedNode(*clone, 1), spineClone);
    EXPECT_EQ(ClonedNode(*clone, 2), nullptr);
    // Looked up with count, since indexing a map with a missing key would add it.
    EXPECT_EQ(set.count(loose), 0u);
    // The character is cloned once through the set.
    EXPECT_EQ(character->Clone(0, nullptr, &set), clone);

    // Without a set every node is cloned, once, through the clone manager; the original character's links keep
    // their nodes only.
    FbxCharacterLinkRecord link;
    // The link is added only now, so the clone without a set starts from a character that has both
    // control set nodes and a linked node.
    link.node = hips;
    ASSERT_TRUE(character->SetLink(0, link));
    // Taken just before cloning. An equal total afterwards shows that no clone was connected to
    // the original's properties.
    const int32_t sourcesBefore = CloneCharSources(*character);
    auto* free = static_cast<FbxCharacter*>(character->Clone(0));
    EXPECT_EQ(CloneCharSources(*character), sourcesBefore);
    ASSERT_NE(free, nullptr);
    // Id 2 gave null with the set above; without one it must give a new node that keeps the name.
    ASSERT_NE(ClonedNode(*free, 2), nullptr);
    EXPECT_NE(ClonedNode(*free, 2), loose);
    EXPECT_STREQ(ClonedNode(*free, 2)->GetName(), "loose");
    ASSERT_TRUE(free->ControlSetObject()->GetEffector(3, &effector));
    // Id 0 and effector 3 both used hips, so equal pointers show it was cloned once and not once
    // per use.
    EXPECT_EQ(effector.node, ClonedNode(*free, 0));
}

TEST_F(CloneCharCase, PoseCloneIsRecordedInTheCloneSet)
{
    FbxCharacterPose* pose = FbxCharacterPose::Create(manager, "pose");
    ASSERT_NE(pose, nullptr);
    FbxCloneManager::CloneSet set;
    set.emplace(pose, FbxCloneSetEntry(FbxCloneManager::kConnectToClone, 0, 0));
    FbxObject* clone = pose->Clone(0, nullptr, &set);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, pose);
    EXPECT_EQ(set[pose].clone, clone);
    // The second call finds the recorded clone and returns it instead of making another.
    EXPECT_EQ(pose->Clone(0, nullptr, &set), clone);
    // Without an entry nothing is recorded.
    FbxCloneManager::CloneSet other;
    FbxObject* second = pose->Clone(0, nullptr, &other);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, clone);
    // An empty set is passed, not a null one: the pose is still cloned, but the set gains no entry
    // for it.
    EXPECT_TRUE(other.empty());
}

TEST_F(CloneCharCase, CloneManagerGathersTheCharactersOfANode)
{
    FbxNode* hips = FbxNode::Create(manager, "hips");
    FbxNode* other = FbxNode::Create(manager, "other");
    FbxCharacter* second = FbxCharacter::Create(manager, "second");
    UseNode(0, hips);
    // The character now uses hips twice, as node 0 and as effector 3, and "second" uses it once,
    // as node 4.
    character->ControlSetObject()->SetEffector(3, hips, true, true, true, false, false);
    FbxControlSetNodeEntry entry;
    entry.node = hips;
    second->ControlSetObject()->SetNodeEntry(4, entry);

    std::vector<FbxObject*> gathered;
    FbxCloneManager::GatherCharacterObjects(hips, gathered);
    // The vector is not emptied between the calls. Despite the repeated call and the double use,
    // each character must be listed once.
    FbxCloneManager::GatherCharacterObjects(hips, gathered);
    EXPECT_EQ(gathered, (std::vector<FbxObject*>{character, second}));
    gathered.clear();
    FbxCloneManager::GatherCharacterObjects(other, gathered);
    // A node that no character uses, an object that is no node, and null must each add nothing.
    FbxCloneManager::GatherCharacterObjects(character, gathered);
    FbxCloneManager::GatherCharacterObjects(nullptr, gathered);
    EXPECT_TRUE(gathered.empty());
}

} // namespace
