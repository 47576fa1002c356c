/*
 * Checks the character's node catalogue, its links to nodes, its input, and the upgrade of legacy
 * roll values. The catalogue tests need no objects; the others run on a character created by a
 * fixture. A link is held in three places, namely the character's record, the connection on its
 * link property and a back-reference in the node, and the link tests follow how a change to one
 * reaches the others. The roll tests rely on the version number, which decides whether an upgrade
 * still has to invert the values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "animation/FbxAnimNodeTestSupport.h"
#include "sdk/fbx/animation/FbxConstraint.h"
#include "sdk/fbx/character/FbxCharacter.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/scene/FbxNode.h"

using namespace Tessarine::fbx;

namespace {

// Installs the constraint classes' creation routines for the test when the library has not yet.
class CharacterCase : public ::testing::Test {
protected:
    void SetUp() override
    {
        FbxAllocateCallback rows[FbxRegisteredClassCount] = {};
        FbxInstallConstraintClassAllocators(rows);
        for (int row = 0; row < FbxRegisteredClassCount; ++row) {
            const FbxClassRow classRow = static_cast<FbxClassRow>(row);
            // Leaves rows alone that are empty or already registered, so only the rows marked
            // below are cleared again in TearDown.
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
        // Uses the manager only and never the character pointer, so a test may destroy the
        // character itself.
        manager->Destroy();
        for (int row = 0; row < FbxRegisteredClassCount; ++row)
            if (installed[row]) FbxSetRegisteredClassAllocator(static_cast<FbxClassRow>(row), nullptr);
    }
    // The number of link back-references (kind 0) the node holds for the character.
    static int CharacterLinkUses(const FbxNode& node, const FbxCharacter* owner)
    {
        int uses = 0;
        for (int32_t i = 0; i < node.GetCharacterLinkCount(); ++i) {
            // The outputs are reset for each link, so a call that fills nothing cannot repeat the
            // previous match.
            FbxCharacter* user = nullptr;
            int32_t kind = -1;
            int32_t id = -1;
            int32_t sub = -1;
            node.GetCharacterLink(i, &user, &kind, &id, &sub);
            if (user == owner && kind == 0) ++uses;
        }
        return uses;
    }

    FbxManager* manager = nullptr;
    FbxCharacter* character = nullptr;
    bool installed[FbxRegisteredClassCount] = {};
};

TEST(CharacterCatalogue, EveryIdButTheReferenceOnceWithUniqueNames)
{
    // Collect every id and name across all groups; insert reports false for one already there,
    // which catches duplicates between groups as well as within one.
    std::set<int32_t> ids;
    std::set<std::string> names;
    int entries = 0;
    for (int32_t group = 0; group < FbxCharacter::kGroupCount; ++group) {
        for (int32_t index = 0; index < FbxCharacter::GetGroupCount(group); ++index) {
            int32_t id = -1;
            int32_t version = -1;
            ASSERT_TRUE(FbxCharacter::GetGroupNodeId(group, index, id));
            ASSERT_TRUE(FbxCharacter::GetGroupNodeVersion(group, index, version));
            const char* name = FbxCharacter::GetGroupNodeName(group, index);
            ASSERT_NE(name, nullptr);
            ++entries;
            EXPECT_TRUE(ids.insert(id).second) << id;
            EXPECT_TRUE(names.insert(name).second) << name;
            // Each entry carries one of four version numbers; an entry with a new one needs it
            // added here.
            EXPECT_TRUE(version == 4000 || version == 4500 || version == 4600 || version == 2016500) << name;
            // Every look-up leads back to the same entry.
            int32_t foundGroup = -1;
            int32_t foundIndex = -1;
            // The look-ups by id and by name must agree with the walk through the groups, so a
            // table changed in one place only fails here.
            ASSERT_TRUE(FbxCharacter::FindNodeById(id, foundGroup, foundIndex));
            EXPECT_EQ(foundGroup, group);
            EXPECT_EQ(foundIndex, index);
            int32_t byName = -1;
            ASSERT_TRUE(FbxCharacter::GetNodeId(name, byName));
            EXPECT_EQ(byName, id);
            const char* nodeName = nullptr;
            ASSERT_TRUE(FbxCharacter::GetNodeName(id, nodeName));
            EXPECT_STREQ(nodeName, name);
        }
    }
    // The sum of the group sizes listed in GroupQueriesAreRangeTested.
    EXPECT_EQ(entries, 240);
    EXPECT_EQ(ids.size(), 240u);
    // With 240 distinct ids between 0 and 240 and 67 absent, every other id in that range must be
    // present.
    EXPECT_EQ(*ids.begin(), 0);
    EXPECT_EQ(*ids.rbegin(), 240);
    EXPECT_EQ(ids.count(67), 0u);
    EXPECT_EQ(names.count("Reference"), 0u);
}

TEST(CharacterCatalogue, LookUps)
{
    int32_t id = -1;
    const char* name = nullptr;
    int32_t group = -1;
    int32_t index = -1;
    int32_t version = -1;
    // "Reference" has an id, a name and a version but belongs to no group, which is why
    // FindNodeById refuses 67 while the other look-ups accept it.
    EXPECT_TRUE(FbxCharacter::GetNodeId("Reference", id));
    EXPECT_EQ(id, 67);
    EXPECT_TRUE(FbxCharacter::GetNodeName(67, name));
    EXPECT_STREQ(name, "Reference");
    EXPECT_TRUE(FbxCharacter::GetNodeVersion(67, version));
    EXPECT_EQ(version, 4000);
    EXPECT_FALSE(FbxCharacter::FindNodeById(67, group, index));
    EXPECT_TRUE(FbxCharacter::GetNodeId("Hips", id));
    EXPECT_EQ(id, 0);
    // Names are compared with case, and null is refused.
    EXPECT_FALSE(FbxCharacter::GetNodeId("hips", id));
    EXPECT_FALSE(FbxCharacter::GetNodeId(nullptr, id));

    // With true, the group passed in limits the search: "Spine1" is not found in group 1, but it
    // is in group 2, at index 0.
    group = 1;
    EXPECT_FALSE(FbxCharacter::FindNodeByName("Spine1", true, group, index));
    group = 2;
    ASSERT_TRUE(FbxCharacter::FindNodeByName("Spine1", true, group, index));
    EXPECT_EQ(group, 2);
    EXPECT_EQ(index, 0);

    // Samples from different groups, with each of the four version numbers at least once.
    const struct {
        int32_t id;
        const char* name;
        int32_t version;
    } rows[] = {{12, "LeftArm", 4000},
                {98, "LeftFingerBase", 4500},
                {88, "LeftUpLegRollEx", 4600},
                {240, "LeafRightForeArmRoll5", 2016500},
                {70, "HipsTranslation", 4000},
                {100, "Neck1", 4500},
                {97, "RightHandFloorContact", 4000}};
    for (const auto& row : rows) {
        EXPECT_TRUE(FbxCharacter::GetNodeName(row.id, name)) << row.id;
        EXPECT_STREQ(name, row.name);
        EXPECT_TRUE(FbxCharacter::GetNodeVersion(row.id, version)) << row.id;
        EXPECT_EQ(version, row.version) << row.name;
    }
    // -1 and 241 lie directly outside the valid ids 0 to 240.
    for (int32_t outside : {-1, 241, 1000}) {
        EXPECT_FALSE(FbxCharacter::GetNodeName(outside, name)) << outside;
        EXPECT_FALSE(FbxCharacter::GetNodeVersion(outside, version)) << outside;
    }
}

TEST(CharacterCatalogue, GroupQueriesAreRangeTested)
{
    // The size of each group in group order. The pairs below include the first index past the end,
    // such as 15 in group 0 with its 15 entries.
    const int32_t counts[] = {15, 9, 9, 56, 1, 30, 30, 5, 12, 9, 30, 30, 4};
    for (int32_t group = 0; group < 13; ++group) EXPECT_EQ(FbxCharacter::GetGroupCount(group), counts[group]);
    const struct {
        int32_t group;
        int32_t index;
    } outside[] = {{-1, 0}, {13, 0}, {0, -1}, {0, 15}, {4, 1}, {12, 4}};
    for (const auto& at : outside) {
        // Starts at 7 to show that a refused query leaves its output alone.
        int32_t id = 7;
        int32_t version = 7;
        EXPECT_FALSE(FbxCharacter::GetGroupNodeId(at.group, at.index, id)) << at.group << "," << at.index;
        EXPECT_EQ(FbxCharacter::GetGroupNodeName(at.group, at.index), nullptr);
        EXPECT_FALSE(FbxCharacter::GetGroupNodeVersion(at.group, at.index, version));
        EXPECT_EQ(id, 7);
        EXPECT_EQ(version, 7);
    }
    // An unknown group counts as empty, so a loop over its entries simply does not run.
    EXPECT_EQ(FbxCharacter::GetGroupCount(-1), 0);
    EXPECT_EQ(FbxCharacter::GetGroupCount(13), 0);
}

TEST_F(CharacterCase, NewCharacter)
{
    EXPECT_EQ(character->GetConstraintType(), 7);
    EXPECT_EQ(character->GetVersion(), 201650);
    EXPECT_FALSE(character->IsLegacyRollVersion());
    // Kind 4 is the answer when there is no input, together with a null input object.
    EXPECT_EQ(character->GetInputKind(), 4);
    EXPECT_EQ(character->GetInputObject(), nullptr);
    EXPECT_EQ(character->GetConstrainedObject(), nullptr);
    FbxStringList words;
    character->GetTypeFlags(words);
    ASSERT_EQ(words.GetCount(), 1);
    EXPECT_STREQ(words.GetStringAt(0), "Character");

    int links = 0;
    FbxObjectProperty last;
    for (FbxObjectProperty p = character->GetFirstProperty(); p.IsValid(); p = character->GetNextProperty(p)) {
        // A link property carries 1000 plus its node id as user tag, so "HipsLink" has 1000 and
        // "ReferenceLink" 1067. Properties with other tags are not links and are skipped.
        const int32_t tag = p.GetUserTag();
        if (tag < 1000 || tag > 1240) continue;
        ++links;
        last = p;
        const char* name = nullptr;
        ASSERT_TRUE(FbxCharacter::GetNodeName(tag - 1000, name));
        EXPECT_EQ(p.GetName(), FbxText(name) + "Link");
    }
    // One more than the grouped entries, because the reference has a link property too.
    EXPECT_EQ(links, 241);
    EXPECT_EQ(last.GetName(), FbxText("LeafRightForeArmRoll5Link"));
    EXPECT_EQ(last.GetUserTag(), 1240);
    EXPECT_EQ(character->FindProperty("ReferenceLink").GetUserTag(), 1067);
    EXPECT_EQ(character->FindProperty("HipsLink").GetUserTag(), 1000);

    for (int32_t id = 0; id <= 240; ++id) {
        // An unset link makes GetLink return false, while GetLinkRecord still gives the record
        // with its property for every valid id. Passing null asks only whether the link is set.
        EXPECT_FALSE(character->GetLink(id, nullptr)) << id;
        ASSERT_NE(character->GetLinkRecord(id), nullptr);
        EXPECT_TRUE(character->GetLinkRecord(id)->linkProperty.IsValid()) << id;
    }
    const FbxCharacterLinkRecord& hips = *character->GetLinkRecord(0);
    // The neutral values: scaling by one, no rotation, and an axis length of one.
    EXPECT_EQ(hips.scalingOffset, FbxVec4d(1, 1, 1, 1));
    EXPECT_EQ(hips.rotationOffset, FbxVec4d(0, 0, 0, 1));
    EXPECT_EQ(hips.axisLength, 1.0);
}

TEST_F(CharacterCase, LinksAreRangeTested)
{
    FbxCharacterLinkRecord record;
    // Only a template name is given and no node; that is enough for link 240 to count as set
    // below.
    record.templateName = "Pelvis";
    for (int32_t outside : {-1, 241}) {
        EXPECT_FALSE(character->SetLink(outside, record)) << outside;
        EXPECT_FALSE(character->GetLink(outside, &record)) << outside;
        EXPECT_EQ(character->GetLinkRecord(outside), nullptr) << outside;
    }
    EXPECT_TRUE(character->SetLink(240, record));
    FbxCharacterLinkRecord out;
    EXPECT_TRUE(character->GetLink(240, &out));
    EXPECT_EQ(out.templateName, FbxText("Pelvis"));
    // The record filled by GetLink has no valid property here, so reach the link property by its
    // name, as the other tests do.
    EXPECT_FALSE(out.linkProperty.IsValid());
}

TEST_F(CharacterCase, ConnectingANodeToALinkPropertyLinksIt)
{
    FbxNode* arm = FbxNode::Create(manager, "arm");
    FbxObjectProperty leftArm = character->FindProperty("LeftArmLink");
    // Only the property is touched, without SetLink; the record and the node's back-reference must
    // follow from the connection.
    ASSERT_TRUE(leftArm.ConnectSrcObject(arm));
    FbxCharacterLinkRecord record;
    // 12 is the id of "LeftArm" in the catalogue.
    ASSERT_TRUE(character->GetLink(12, &record));
    EXPECT_EQ(record.node, arm);
    EXPECT_EQ(CharacterLinkUses(*arm, character), 1);
    int32_t user = -1;
    FbxCharacter* owner = nullptr;
    int32_t kind = -1;
    int32_t sub = -1;
    // The back-reference names the character, the kind of use, the link id and a sub index, which
    // is 0 for a link.
    ASSERT_TRUE(arm->GetCharacterLink(0, &owner, &kind, &user, &sub));
    EXPECT_EQ(owner, character);
    EXPECT_EQ(user, 12);
    EXPECT_EQ(sub, 0);

    // Disconnecting undoes both sides: the link is unset again and the node holds no
    // back-reference.
    ASSERT_TRUE(leftArm.DisconnectSrcObject(arm));
    EXPECT_FALSE(character->GetLink(12, nullptr));
    EXPECT_EQ(arm->GetCharacterLinkCount(), 0);

    // A linked node that is destroyed leaves the link.
    FbxNode* hand = FbxNode::Create(manager, "hand");
    ASSERT_TRUE(character->FindProperty("LeftHandLink").ConnectSrcObject(hand));
    ASSERT_TRUE(character->GetLink(14, nullptr));
    // The character must drop the link by itself, or its record would keep a pointer to a
    // destroyed node.
    hand->Destroy();
    EXPECT_FALSE(character->GetLink(14, nullptr));
}

TEST_F(CharacterCase, SetLinkMovesTheNodeAndItsBackReference)
{
    FbxNode* first = FbxNode::Create(manager, "first");
    FbxNode* second = FbxNode::Create(manager, "second");
    FbxCharacterLinkRecord record;
    record.node = first;
    // Part of the record besides the node; it must still be there after the node is exchanged.
    record.translationOffset = FbxVec4d(1, 2, 3, 1);
    ASSERT_TRUE(character->SetLink(0, record));
    FbxObjectProperty hips = character->FindProperty("HipsLink");
    EXPECT_EQ(hips.GetSrcObjectCount(), 1);
    EXPECT_EQ(hips.GetSrcObject(0), first);
    EXPECT_EQ(CharacterLinkUses(*first, character), 1);

    record.node = second;
    ASSERT_TRUE(character->SetLink(0, record));
    // The old node is disconnected, not joined by the new one: a link property holds one node at a
    // time.
    EXPECT_EQ(hips.GetSrcObjectCount(), 1);
    EXPECT_EQ(hips.GetSrcObject(0), second);
    EXPECT_EQ(CharacterLinkUses(*first, character), 0);
    EXPECT_EQ(CharacterLinkUses(*second, character), 1);
    EXPECT_EQ(character->GetLinkRecord(0)->translationOffset, FbxVec4d(1, 2, 3, 1));

    // Without the property update the connection stays as it was.
    record.node = first;
    // With false, the record and the back-references move to the first node while the property
    // stays connected to the second. The two then disagree until a later call updates the
    // property.
    ASSERT_TRUE(character->SetLink(0, record, false));
    EXPECT_EQ(hips.GetSrcObject(0), second);
    EXPECT_EQ(CharacterLinkUses(*first, character), 1);
    EXPECT_EQ(CharacterLinkUses(*second, character), 0);

    record.node = nullptr;
    // Must clear both leftovers of the step before: the connection, which still names the second
    // node, and the back-reference in the first.
    ASSERT_TRUE(character->SetLink(0, record));
    EXPECT_EQ(hips.GetSrcObjectCount(), 0);
    EXPECT_EQ(first->GetCharacterLinkCount() + second->GetCharacterLinkCount(), 0);

    // Destroying the character takes its back-references along.
    record.node = first;
    ASSERT_TRUE(character->SetLink(3, record));
    character->Destroy();
    // Cleared because the object is gone; the nodes belong to the manager and can still be asked
    // for their links.
    character = nullptr;
    EXPECT_EQ(first->GetCharacterLinkCount(), 0);
}

TEST_F(CharacterCase, Inputs)
{
    FbxCharacter* source = FbxCharacter::Create(manager, "source");
    FbxNode* node = FbxNode::Create(manager, "node");
    // None of these calls fits: a node is not accepted for kind 1, nor a character for kinds 2 and
    // 3, and null gives no input. The kind must stay 4.
    character->SetInput(1, node);
    character->SetInput(3, source);
    character->SetInput(2, source);
    character->SetInput(1, nullptr);
    EXPECT_EQ(character->GetInputKind(), 4);
    character->SetInput(1, source);
    EXPECT_EQ(character->GetInputKind(), 1);
    EXPECT_EQ(character->GetInputObject(), source);
    // The source is connected to the "Character" property, and the control set property stays
    // empty.
    EXPECT_EQ(character->Character.GetSrcObject(0), source);
    EXPECT_EQ(character->ControlSet.GetSrcObjectCount(), 0);

    // Anything else as "SourceObject" is no input kind.
    character->SourceObject.DisconnectAllSrcObject();
    character->SourceObject.ConnectSrcObject(node);
    EXPECT_EQ(character->GetInputKind(), 4);

    // A character connected below this one becomes its input; the same source is not connected twice.
    FbxCharacter* other = FbxCharacter::Create(manager, "other");
    // No SetInput here: connecting a character to the root property alone must set the input and
    // kind 1.
    ASSERT_TRUE(character->RootProperty().ConnectSrcObject(other));
    EXPECT_EQ(character->GetInputObject(), other);
    EXPECT_EQ(character->GetInputKind(), 1);
    // The repeated connection is refused with false and the root property still holds one source.
    EXPECT_FALSE(character->RootProperty().ConnectSrcObject(other));
    EXPECT_EQ(character->RootProperty().GetSrcObjectCount(), 1);
}

// Legacy files store the four roll distributions as 100 minus their value.
TEST_F(CharacterCase, RollInversion)
{
    character->SetVersion(0);
    EXPECT_TRUE(character->IsLegacyRollVersion());
    // Only two of the four rolls are set; the others start from their defaults, so the upgrade
    // must handle both.
    character->LeftLegRoll.Set(40.0);
    character->RightForeArmRoll.Set(25.0);
    character->UpgradeRollConvention();
    double value = 0.0;
    character->LeftLegRoll.Get(value);
    EXPECT_EQ(value, 60.0);
    character->RightLegRoll.Get(value);
    // The untouched default of 60 becomes 100 - 60 = 40.
    EXPECT_EQ(value, 40.0);
    character->LeftForeArmRoll.Get(value);
    // An untouched 0 becomes 100.
    EXPECT_EQ(value, 100.0);
    character->RightForeArmRoll.Get(value);
    EXPECT_EQ(value, 75.0);
    EXPECT_EQ(character->GetVersion(), 201650);
    // The first upgrade raised the version to 201650, so the second finds no legacy version and
    // must leave 60 alone. Without that test the value would flip back to 40.
    character->UpgradeRollConvention();
    character->LeftLegRoll.Get(value);
    EXPECT_EQ(value, 60.0);

    // Inverts whatever the current version is: 60 becomes 40 although the rolls were already
    // upgraded, and the given version is stored as it is.
    character->SetVersionAndInvertRolls(500);
    EXPECT_EQ(character->GetVersion(), 500);
    character->LeftLegRoll.Get(value);
    EXPECT_EQ(value, 40.0);
}

TEST_F(CharacterCase, CopyAndCloneKeepOffsetsButNoNodes)
{
    FbxNode* hipsNode = FbxNode::Create(manager, "hips");
    FbxNode* ownNode = FbxNode::Create(manager, "own");
    FbxCharacterLinkRecord record;
    record.node = hipsNode;
    record.rotationOffset = FbxVec4d(0, 90, 0, 1);
    record.axisLength = 4.0;
    ASSERT_TRUE(character->SetLink(0, record));

    FbxCharacter* copy = FbxCharacter::Create(manager, "copy");
    FbxCharacterLinkRecord own;
    own.node = ownNode;
    // The copy starts with its own node in links 0 and 5. The original has only link 0 set, so the
    // two ids show an overwritten link and an untouched one.
    ASSERT_TRUE(copy->SetLink(0, own));
    ASSERT_TRUE(copy->SetLink(5, own));
    copy->Copy(*character);
    const FbxCharacterLinkRecord& copied = *copy->GetLinkRecord(0);
    // The record of link 0 is replaced, offsets and axis length included, but its node is dropped,
    // and so is the connection of the copy's earlier node.
    EXPECT_EQ(copied.node, nullptr);
    EXPECT_EQ(copied.rotationOffset, FbxVec4d(0, 90, 0, 1));
    EXPECT_EQ(copied.axisLength, 4.0);
    EXPECT_EQ(copy->FindProperty("HipsLink").GetSrcObjectCount(), 0);
    // Link 5 is not present in the original and keeps its node.
    EXPECT_EQ(copy->GetLinkRecord(5)->node, ownNode);
    // One use is left, from link 5; the back-reference for link 0 went with the replaced record.
    // The original's own link to hips is not affected.
    EXPECT_EQ(CharacterLinkUses(*ownNode, copy), 1);
    EXPECT_EQ(CharacterLinkUses(*hipsNode, copy), 0);
    EXPECT_EQ(CharacterLinkUses(*hipsNode, character), 1);

    // Cloning follows the same rule as Copy, offsets without nodes, and takes the name along.
    FbxObject* clone = character->Clone(0);
    ASSERT_NE(clone, nullptr);
    ASSERT_TRUE(clone->Is(FbxCharacter::StaticClassId()));
    FbxCharacter* cloned = static_cast<FbxCharacter*>(clone);
    EXPECT_STREQ(cloned->GetName(), "hero");
    EXPECT_EQ(cloned->GetLinkRecord(0)->node, nullptr);
    EXPECT_EQ(cloned->GetLinkRecord(0)->axisLength, 4.0);

    // Another class leaves a character as it was.
    FbxObject* plain = FbxConstraint::Create(manager, "plain");
    cloned->Copy(*plain);
    EXPECT_STREQ(cloned->GetName(), "hero");
}

// A character in a scene with an animation stack: its animated rolls are inverted on every layer, keys included.
class CharacterAnimCase : public AnimNodeSupport::AnimNodeEnv {
protected:
    void SetUp() override
    {
        FbxAllocateCallback rows[FbxRegisteredClassCount] = {};
        FbxInstallConstraintClassAllocators(rows);
        // Unlike the fixture above, this one replaces the character allocator even when one is
        // set, so it has to remember the old one.
        previous = FbxRegisteredClassAllocator(FbxClassRow::Character);
        FbxSetRegisteredClassAllocator(FbxClassRow::Character, rows[static_cast<int>(FbxClassRow::Character)]);
        // Runs after the allocator is set, and TearDown goes the other way round, so the allocator
        // covers the whole life of the base fixture's objects.
        AnimNodeEnv::SetUp();
    }
    void TearDown() override
    {
        AnimNodeEnv::TearDown();
        FbxSetRegisteredClassAllocator(FbxClassRow::Character, previous);
    }
    FbxAllocateCallback previous = nullptr;
};

TEST_F(CharacterAnimCase, RollInversionWithKeys)
{
    FbxCharacter* character = FbxCharacter::CreateIn(scene, "legacy");
    ASSERT_NE(character, nullptr);
    character->LeftLegRoll.Set(40.0);
    // Two layers, each given its own curve node and curve below, so an inversion that reaches only
    // the first layer fails.
    FbxAnimStack* stack = MakeStack("Take", 2);
    for (int32_t i = 0; i < 2; ++i) {
        FbxAnimLayer* layer = static_cast<FbxAnimLayer*>(stack->GetMember(i));
        FbxAnimCurveNode* node = layer->CreateCurveNode(character->LeftLegRoll);
        ASSERT_NE(node, nullptr);
        // Pairs of time and value: each curve holds 10 and 30.
        ASSERT_TRUE(node->ConnectToChannel(MakeCurve({{0, 10.0f}, {1000, 30.0f}}), 0));
    }
    character->SetVersion(0);
    character->UpgradeRollConvention();
    // Called twice on purpose: a second inversion would restore the legacy values on the property,
    // the channels and the keys alike.
    character->UpgradeRollConvention();
    double value = 0.0;
    character->LeftLegRoll.Get(value);
    EXPECT_EQ(value, 60.0);
    EXPECT_EQ(character->GetVersion(), 201650);
    for (int32_t i = 0; i < 2; ++i) {
        FbxObject* found = character->LeftLegRoll.GetCurveNodeInLayer(stack->GetMember(i), false);
        ASSERT_NE(found, nullptr);
        FbxAnimCurveNode* node = static_cast<FbxAnimCurveNode*>(found);
        // The channel's own value is inverted as well as the property's: 100 - 40 = 60.
        EXPECT_EQ(node->GetChannelValue(0, -1.0f), 60.0f) << i;
        FbxAnimCurve* curve = node->GetCurve(0);
        ASSERT_NE(curve, nullptr);
        ASSERT_EQ(curve->KeyGetCount(), 2);
        // The keys are inverted one by one, 10 to 90 and 30 to 70, while their number stays the
        // same.
        EXPECT_EQ(curve->KeyGetValue(0), 90.0f) << i;
        EXPECT_EQ(curve->KeyGetValue(1), 70.0f) << i;
    }
}

} // namespace
