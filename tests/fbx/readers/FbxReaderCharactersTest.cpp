// Character records of FBX 7 and FBX 5 legacy files: lock flags, link offsets, rotation spaces, named and
// positional link groups, legacy names, control sets and input binding.
#include "sdk/fbx/character/FbxCharacter.h"
#include "sdk/fbx/character/FbxControlSet.h"
#include "sdk/fbx/character/FbxControlSetPlug.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/readers/FbxReaderObjects.h"
#include "sdk/fbx/readers/FbxReaderShading.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace Tessarine::fbx {
namespace {

// Feeds small ASCII FBX texts through the character readers and compares the resulting
// FbxCharacter objects with values worked out by hand. Each test writes its text to the temp
// folder, opens it, brings the field file to where its reader starts, runs the reader and then
// checks links, flags or inputs. The FBX 7 test borrows the field file held by FbxFileReader7; the
// other two open their own and pass it through an FbxReaderContext6. Characters and nodes come
// from the fixture's manager, which lives until TearDown, so checks may follow the closing of the
// file.
class FbxReaderCharsTest : public ::testing::Test {
protected:
    void SetUp() override { manager = FbxManager::Create(); }
    void TearDown() override { manager->Destroy(); }
    FbxManager* manager = nullptr;
    FbxErrorState status;
    TessTest::TempFolder temp;
};

TEST_F(FbxReaderCharsTest, Fbx7LinksGroupsAndLocks)
{
    // The gaps in this text matter as much as its values: LOCK_XFORM, SOFFSETX, a post rotation
    // and MAX are missing, and the checks below pin what the character holds in their place.
    temp.Write("c7.fbx", R"(; FBX 7.4.0 project file
FBXHeaderExtension:  {
    FBXHeaderVersion: 1003
    FBXVersion: 7400
}
Objects:  {
    Constraint: 1, "Character::Hero", "Character" {
        Version: 300
        Properties70:  {
            P: "LockXForm", "bool", "", "",1
        }
        LOCK_PICK: 1
        REFERENCE:  {
            NAME: "Root"
            TOFFSETX: 2
            SOFFSETY: 3
            ROTATIONSPACE:  {
                PRE: 10,20,30
                AXISLEN: 5
                ORDER: 2
                YMINENABLE: 1
                MIN: 1,2,3
            }
        }
        BASE:  {
            LINK: "" {
                NAME: "first"
            }
            LINK: "" {
                NAME: "second"
            }
        }
        SPINE:  {
            LINK: "Hips" {
                NAME: "hips"
            }
            LINK: "Spine1" {
                NAME: "spine1"
            }
        }
        NECK:  {
            LINK: "Neck" {
                NAME: "neck"
            }
        }
    }
}
)");
    FbxFileReader7 reader(*manager, nullptr, 0, &status);
    ASSERT_TRUE(reader.OpenFileName(temp.Engine("c7.fbx").c_str()));
    FbxFieldFile& file = *reader.Private().container;
    // A negative index means that no project is current yet; one that is already open is left as
    // it is.
    if (file.CurrentProjectIndex() < 0) file.OpenProject();
    // ReadCharacter7 starts inside the braces of the Constraint record, so both levels are entered
    // first. The && keeps a block from being entered when its field was not found.
    ASSERT_TRUE(file.FieldReadBegin("Objects") && file.FieldReadBlockBegin());
    ASSERT_TRUE(file.FieldReadBegin("Constraint") && file.FieldReadBlockBegin());
    FbxCharacter* hero = FbxCharacter::Create(manager, "Hero");
    // A link read before keeps values the record does not give; the rotation space goes when absent.
    hero->GetLinkRecord(FbxCharacter::kReferenceNodeId)->postRotation[0] = 7.0;
    // The first BASE link lands on node 0 and has no ROTATIONSPACE, so this flag must be false
    // again after the read. Without the seed, the check could not tell a cleared flag from one
    // that was never set.
    hero->GetLinkRecord(0)->hasRotationSpace = true;
    FbxObjectRecord record;
    EXPECT_TRUE(ReadCharacter7(reader.Private(), *hero, record));
    file.FieldReadBlockEnd();
    file.FieldReadEnd();

    EXPECT_EQ(hero->GetVersion(), 300);
    EXPECT_FALSE(hero->FindProperty("LockXForm").GetBool()); // the record's absent flag overrides the block
    EXPECT_TRUE(hero->FindProperty("LockPick").GetBool());

    const FbxCharacterLinkRecord* reference = hero->GetLinkRecord(FbxCharacter::kReferenceNodeId);
    EXPECT_STREQ(reference->templateName.GetChars(), "Root");
    EXPECT_DOUBLE_EQ(reference->translationOffset[0], 2.0);
    // Only SOFFSETY is given, so Y becomes 3 while X stays at the neutral factor 1.
    EXPECT_DOUBLE_EQ(reference->scalingOffset[0], 1.0);
    EXPECT_DOUBLE_EQ(reference->scalingOffset[1], 3.0);
    EXPECT_TRUE(reference->hasRotationSpace);
    EXPECT_DOUBLE_EQ(reference->preRotation[2], 30.0);
    // The 7 stored before the read survives, although the ROTATIONSPACE block around the missing
    // value was read.
    EXPECT_DOUBLE_EQ(reference->postRotation[0], 7.0);
    EXPECT_DOUBLE_EQ(reference->axisLength, 5.0);
    EXPECT_EQ(reference->rotationOrder, 2);
    EXPECT_TRUE(reference->rotationLimits.GetMinEnabled(1));
    EXPECT_FALSE(reference->rotationLimits.GetMinEnabled(0));
    // "MAX" absent: the maximum is the minimum.
    EXPECT_DOUBLE_EQ(reference->rotationLimits.MaxVector()[2], 3.0);
    EXPECT_DOUBLE_EQ(reference->rotationLimits.MinVector()[1], 2.0);

    // Positional BASE: ids 0 and 1; the named SPINE block found "Hips" in BASE, which narrowed the search to
    // group 0, so "Spine1" (group 2) was skipped.
    EXPECT_STREQ(hero->GetLinkRecord(0)->templateName.GetChars(), "hips");
    EXPECT_FALSE(hero->GetLinkRecord(0)->hasRotationSpace);
    EXPECT_STREQ(hero->GetLinkRecord(1)->templateName.GetChars(), "second");
    int32_t spine1 = -1;
    ASSERT_TRUE(FbxCharacter::GetNodeId("Spine1", spine1));
    EXPECT_TRUE(hero->GetLinkRecord(spine1)->templateName.IsEmpty());
    int32_t neck = -1;
    ASSERT_TRUE(FbxCharacter::GetNodeId("Neck", neck));
    // The skip in SPINE does not outlast that block: the link in NECK is looked up afresh and
    // stored.
    EXPECT_STREQ(hero->GetLinkRecord(neck)->templateName.GetChars(), "neck");
}

TEST_F(FbxReaderCharsTest, Fbx6FlagsAndPositionalOverflow)
{
    // The lock flags are plain fields of the record here, with no property block beside them. The
    // six links in PROPS have empty names, so only their order can place them.
    temp.Write("c6.fbx", R"(; FBX 6.1.0 project file
FBXHeaderExtension:  {
    FBXHeaderVersion: 1003
    FBXVersion: 6100
}
Objects:  {
    Constraint: "Character::Hero", "Character" {
        CHARACTERIZE: 1
        LOCK_XFORM: 1
        PROPS:  {
            LINK: "" {
                NAME: "p0"
            }
            LINK: "" {
                NAME: "p1"
            }
            LINK: "" {
                NAME: "p2"
            }
            LINK: "" {
                NAME: "p3"
            }
            LINK: "" {
                NAME: "p4"
            }
            LINK: "" {
                NAME: "p5"
            }
        }
    }
}
)");
    FbxFieldFile file(0, &status);
    ASSERT_TRUE(file.OpenFile(temp.Engine("c6.fbx").c_str(), nullptr, nullptr) && file.OpenProject());
    FbxReaderContext6 context(*manager, status);
    context.container = &file;
    ASSERT_TRUE(file.FieldReadBegin("Objects") && file.FieldReadBlockBegin());
    ASSERT_TRUE(file.FieldReadBegin("Constraint") && file.FieldReadBlockBegin());
    FbxCharacter* hero = FbxCharacter::Create(manager, "Hero");
    FbxObjectRecord record;
    record.version = 6;
    EXPECT_TRUE(ReadCharacter6(context, *hero, record));
    file.FieldReadBlockEnd();
    file.FieldReadEnd();
    file.Close();
    EXPECT_TRUE(hero->FindProperty("Characterize").GetBool());
    EXPECT_TRUE(hero->FindProperty("LockXForm").GetBool());
    EXPECT_FALSE(hero->FindProperty("LockPick").GetBool());
    // The props group holds five nodes: the sixth positional link is ignored.
    const int32_t count = FbxCharacter::GetGroupCount(7);
    ASSERT_EQ(count, 5);
    for (int32_t i = 0; i < count; ++i) {
        int32_t id = -1;
        ASSERT_TRUE(FbxCharacter::GetGroupNodeId(7, i, id));
        // Link i must sit on node i of the group, "p0" on the first and "p4" on the fifth. Had
        // "p5" wrapped round to the first node or been clamped to the last, one of these names
        // would differ.
        EXPECT_EQ(std::string(hero->GetLinkRecord(id)->templateName.GetChars()), "p" + std::to_string(i));
    }
}

TEST_F(FbxReaderCharsTest, Fbx5LegacyNamesControlSetsAndInputs)
{
    temp.Write("c5.fbx", R"(; FBX 5.0 project file
CHARACTER:  {
    INPUTOUTPUTTYPE: 2
    BASE:  {
        LINK: "" {
            MODEL: "Model::HipsNode"
            SOFFSETX: 2
        }
    }
    CONTROLSET:  {
        TYPE: 1
        REFERENCE:  {
            MODEL: "Model::HipsNode"
            NAME: "ref"
        }
        EFFECTOR:  {
            LINK: "" {
                NAME: "HipsEffector"
                MODEL: "Model::HipsNode"
                TACTIVE: 1
            }
            LINK: "" {
                NAME: "NoSuchEffector"
                MODEL: "Model::HipsNode"
            }
        }
    }
}
CHARACTER:  {
    CONSTRAINT: "Constraint::Named"
    INPUTOUTPUTTYPE: 1
    CHARACTERINDEX: 2
}
CHARACTER:  {
    INPUTOUTPUTTYPE: 2
}
)");
    FbxFieldFile file(0, &status);
    ASSERT_TRUE(file.OpenFile(temp.Engine("c5.fbx").c_str(), nullptr, nullptr) && file.OpenProject());
    file.SetLegacyLayout(true);
    FbxReaderContext6 context(*manager, status);
    context.version = 5;
    context.container = &file;
    FbxScene* scene = FbxScene::Create(manager, "S");
    FbxNode* hips = FbxNode::Create(manager, "HipsNode");
    // The file says "Model::HipsNode", but the table key carries no prefix. The node has to be in
    // the table before the read, because the MODEL fields are resolved to nodes during it.
    context.modelTable.Add("HipsNode", hips);
    // No field is entered beforehand: this reader finds the CHARACTER records from the top of the
    // project itself and adds one character to the scene for each of the three.
    EXPECT_TRUE(ReadLegacyCharacters5(context, scene));
    file.Close();

    ASSERT_EQ(scene->GetCharacterCount(), 3);
    auto* first = static_cast<FbxCharacter*>(scene->GetCharacter(0));
    auto* second = static_cast<FbxCharacter*>(scene->GetCharacter(1));
    auto* third = static_cast<FbxCharacter*>(scene->GetCharacter(2));
    // A record without CONSTRAINT is named "Character", and the next such record gets "Character1"
    // to stay distinct. "Constraint::Named" loses its prefix.
    EXPECT_STREQ(first->GetName(), "Character");
    EXPECT_STREQ(second->GetName(), "Named");
    EXPECT_STREQ(third->GetName(), "Character1");

    FbxCharacterLinkRecord link;
    ASSERT_TRUE(first->GetLink(0, &link));
    EXPECT_EQ(link.node, hips);
    EXPECT_DOUBLE_EQ(link.scalingOffset[0], 2.0);
    EXPECT_DOUBLE_EQ(link.scalingOffset[1], 1.0); // a fresh record's default

    FbxCharacterControlSet* set = first->ControlSetObject();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetKind(), 1);
    FbxControlSetNodeEntry entry;
    ASSERT_TRUE(set->GetNodeEntry(FbxCharacter::kReferenceNodeId, &entry));
    EXPECT_EQ(entry.node, hips);
    EXPECT_STREQ(entry.templateName.GetChars(), "ref");
    FbxControlSetEffector effector;
    // Effector 0 is the one the file calls "HipsEffector", with TACTIVE set to 1. The unknown
    // "NoSuchEffector" after it neither fails the read nor disturbs this entry.
    ASSERT_TRUE(set->GetEffector(0, &effector));
    EXPECT_TRUE(effector.translationActive);

    // Control set of type 1 and input type 2: a "_Ctrl" plug becomes the input. Type 0 with input 2: none.
    ASSERT_NE(first->GetInputObject(), nullptr);
    EXPECT_STREQ(first->GetInputObject()->GetName(), "Character_Ctrl");
    EXPECT_EQ(third->GetInputObject(), nullptr);
    // Input type 1 names a later character by index.
    EXPECT_EQ(second->GetInputObject(), third);
}

} // namespace
} // namespace Tessarine::fbx
