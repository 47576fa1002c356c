/*
 * Checks how a skeleton attribute ties its kind to its type name, type flags, colour marker and
 * limb colour, and how Copy, Reset and the node hierarchy affect that state. The tests build
 * objects through an AttrsManager declared first, so it outlives the raw pointers used after it.
 * Expectations run in sequence on shared objects, so a later check often relies on what an earlier
 * call left behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FbxAttrsRows.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNull.h"
#include "sdk/fbx/scene/FbxSkeleton.h"

using namespace Tessarine::fbx;
using namespace AttrsTest;

namespace {

// Turns the flag list into owned strings, because the list is local and ends with the call.
// Comparing the resulting vectors checks count and order as well as content, so {"Skeleton",
// "Root"} would not match the root's three words.
std::vector<std::string> SkeletonFlagWords(const FbxObject& object)
{
    FbxStringList list;
    object.GetTypeFlags(list);
    std::vector<std::string> words;
    for (int32_t i = 0; i < list.GetCount(); ++i) words.emplace_back(list.GetStringAt(i));
    return words;
}

TEST(FbxSkeletonAttr, NewSkeletonIsARootWithDefaults)
{
    AttrsManager manager;
    FbxSkeleton* skeleton = FbxSkeleton::Create(manager.Get(), "bone");
    ASSERT_NE(skeleton, nullptr);
    AttrsCheckRows(*skeleton, {
                                      {"Color", "Color", AttrsKind::Color, {0.8, 0.8, 0.8}, 64, {}},
                                      {"Size", "Number", AttrsKind::Number, {100}, 0, {}},
                                      {"LimbLength", "Number", AttrsKind::Number, {1}, 32, {}},
                              });
    // Kind() answers eRoot here although no kind was stored. IsKindSet() is what tells this
    // default apart from an explicit SetKind(0), which reads back the same value.
    EXPECT_EQ(skeleton->Kind(), FbxSkeleton::eRoot);
    EXPECT_FALSE(skeleton->IsKindSet());
    EXPECT_FALSE(skeleton->IsLimbNodeColorSet());
    EXPECT_EQ(skeleton->GetAttributeType(), 3);
    EXPECT_EQ(FbxSkeleton::GetLimbNodeColorDefault(), (FbxRgbaValue{0.8, 0.8, 0.8, 1.0}));
}

TEST(FbxSkeletonAttr, KindDecidesNamesFlagsAndColour)
{
    AttrsManager manager;
    FbxSkeleton* skeleton = FbxSkeleton::Create(manager.Get(), "bone");
    ASSERT_NE(skeleton, nullptr);
    const std::vector<std::string> rootFlags = {"Null", "Skeleton", "Root"};
    const std::vector<std::string> limbFlags = {"Skeleton"};
    struct KindRow {
        int32_t kind;
        const char* typeName;
        std::vector<std::string> flags;
        bool colorFlag;
        bool colorWritable;
    };
    // Kinds 0 and 3 share the name "Root" and the same flags, yet each reads back as its own
    // number. Codes 7 and -1 are stored unchanged too, but yield an empty name and no flags, and
    // like the roots they carry the not-limb marker and refuse a colour.
    const KindRow rows[] = {
            {0, "Root", rootFlags, true, false},
            {1, "Limb", limbFlags, false, true},
            {2, "LimbNode", limbFlags, false, true},
            {3, "Root", rootFlags, true, false},
            {7, "", {}, true, false},
            {-1, "", {}, true, false},
    };
    for (const KindRow& row : rows) {
        SCOPED_TRACE(row.kind);
        skeleton->SetKind(row.kind);
        EXPECT_EQ(skeleton->Kind(), row.kind);
        EXPECT_TRUE(skeleton->IsKindSet());
        EXPECT_STREQ(skeleton->GetTypeName(), row.typeName);
        EXPECT_EQ(SkeletonFlagWords(*skeleton), row.flags);
        EXPECT_EQ(skeleton->Color.GetFlag(FbxSkeleton::kNotLimbColorFlag), row.colorFlag);

        // The skeleton is shared by the rows, so a colour accepted for kind 1 would still be set
        // when kind 3 is tested. Reset drops it, and the kind has to be set again because the
        // colour write depends on it.
        skeleton->Reset(true);
        skeleton->SetKind(row.kind);
        const FbxRgbaValue blue{0.0, 0.0, 1.0, 1.0};
        EXPECT_EQ(skeleton->WriteLimbNodeColor(blue), row.colorWritable);
        EXPECT_EQ(skeleton->IsLimbNodeColorSet(), row.colorWritable);
        // A refused write must leave no trace: for kind 0 the read gives the default 0.8 grey,
        // while for kind 1 it gives the blue just written.
        EXPECT_EQ(skeleton->ReadLimbNodeColor(), row.colorWritable ? blue : FbxSkeleton::GetLimbNodeColorDefault());
    }
    // Enters with kind -1 from the last row, so reading 0 afterwards shows that the stored kind
    // was really cleared.
    skeleton->Reset(false);
    EXPECT_FALSE(skeleton->IsKindSet());
    EXPECT_FALSE(skeleton->IsLimbNodeColorSet());
    EXPECT_EQ(skeleton->Kind(), 0);
}

TEST(FbxSkeletonAttr, CopyTakesKindLengthColourAndMarkers)
{
    AttrsManager manager;
    FbxSkeleton* limb = FbxSkeleton::Create(manager.Get(), "limb");
    FbxSkeleton* root = FbxSkeleton::Create(manager.Get(), "root");
    FbxSkeleton* target = FbxSkeleton::Create(manager.Get(), "target");
    ASSERT_TRUE(limb && root && target);
    limb->SetKind(FbxSkeleton::eLimb);
    ASSERT_TRUE(limb->LimbLength.Set(4.5));
    ASSERT_TRUE(limb->WriteLimbNodeColor(FbxRgbaValue{0.25, 0.5, 0.75, 1.0}));

    // The target is fresh, so its kind, its 4.5 length and its colour can only have come from the
    // limb.
    target->Copy(*limb);
    EXPECT_EQ(target->Kind(), FbxSkeleton::eLimb);
    EXPECT_TRUE(target->IsKindSet());
    EXPECT_FALSE(target->Color.GetFlag(FbxSkeleton::kNotLimbColorFlag));
    double length = 0.0;
    ASSERT_TRUE(target->LimbLength.Get(length));
    EXPECT_EQ(length, 4.5);
    EXPECT_EQ(target->ReadLimbNodeColor(), (FbxRgbaValue{0.25, 0.5, 0.75, 1.0}));
    // The markers are the source's at the end: the limb itself was never copied.
    EXPECT_TRUE(target->IsLimbNodeColorSet());
    EXPECT_FALSE(target->IsCopied());
    EXPECT_FALSE(target->IsLimbLengthCopied());

    // A root keeps the copied property value of its limb length.
    ASSERT_TRUE(root->LimbLength.Set(2.0));
    // Reuses the target that already holds the limb's state. The colour set by the first copy has
    // to disappear, so Copy replaces the markers with those of the source and does not merge them.
    target->Copy(*root);
    EXPECT_EQ(target->Kind(), FbxSkeleton::eRoot);
    EXPECT_TRUE(target->Color.GetFlag(FbxSkeleton::kNotLimbColorFlag));
    ASSERT_TRUE(target->LimbLength.Get(length));
    EXPECT_EQ(length, 2.0);
    EXPECT_FALSE(target->IsLimbNodeColorSet());

    // Another class is not copied.
    FbxNull* null = FbxNull::Create(manager.Get(), "null");
    ASSERT_NE(null, nullptr);
    target->Copy(*null);
    // Copy also takes the name, which makes it a handy witness: "root" is left from the last
    // accepted copy, and "null" would mean that the foreign class got through.
    EXPECT_STREQ(target->GetName(), "root");
}

TEST(FbxSkeletonAttr, SkeletonRootFollowsTheParentNode)
{
    AttrsManager manager;
    FbxNode* top = FbxNode::Create(manager.Get(), "top");
    FbxNode* child = FbxNode::Create(manager.Get(), "child");
    FbxNode* holder = FbxNode::Create(manager.Get(), "holder");
    FbxNode* loose = FbxNode::Create(manager.Get(), "loose");
    FbxSkeleton* topBone = FbxSkeleton::Create(manager.Get(), "topBone");
    FbxSkeleton* childBone = FbxSkeleton::Create(manager.Get(), "childBone");
    FbxSkeleton* looseBone = FbxSkeleton::Create(manager.Get(), "looseBone");
    FbxSkeleton* orphan = FbxSkeleton::Create(manager.Get(), "orphan");
    FbxNull* null = FbxNull::Create(manager.Get(), "null");
    ASSERT_TRUE(top && child && holder && loose && topBone && childBone && looseBone && orphan && null);
    ASSERT_TRUE(top->AddChild(child));
    top->SetNodeAttribute(topBone);
    child->SetNodeAttribute(childBone);
    // The orphan hangs on no node, which gives false, not true. topBone is a root because its node
    // has no parent, and childBone is not because its parent node carries a skeleton.
    EXPECT_FALSE(orphan->IsSkeletonRoot());
    EXPECT_TRUE(topBone->IsSkeletonRoot());
    EXPECT_FALSE(childBone->IsSkeletonRoot());
    // A parent carrying a null is no skeleton parent.
    holder->SetNodeAttribute(null);
    ASSERT_TRUE(holder->AddChild(loose));
    loose->SetNodeAttribute(looseBone);
    EXPECT_TRUE(looseBone->IsSkeletonRoot());
}

} // namespace
