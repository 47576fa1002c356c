/*
 * Tests for the deformer classes: skins with clusters, blend shapes with channels and target
 * shapes, and the vertex cache deformer. The fixture makes a fresh manager for each test, and the
 * objects are created through it and left to it. Most tests build a small graph by connecting
 * objects, change it, then read it back from both ends of a link. They pin down the rules that
 * differ between similar calls: which setters replace and which append, which copies duplicate
 * connected objects and which share them, and how null, negative or foreign arguments are treated.
 */
#include "sdk/fbx/geometry/FbxCache.h"
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/FbxTestClass.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxGeometry.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/geometry/FbxVertexCacheDeformer.h"
#include "sdk/fbx/scene/FbxNode.h"

using namespace Tessarine::fbx;

namespace {

// Gives each test its own manager, so connections made in one test cannot reach another. The tests
// never destroy their objects one by one.
class DeformCase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The point-cache class comes later; a plain object of its class stands in for it.
        if (FbxRegisteredClassAllocator(FbxClassRow::Cache) == nullptr) {
            // Registered only when the slot is empty, so an allocator that is already there stays
            // in use. The tests reach it through FbxCache::Create.
            FbxSetRegisteredClassAllocator(FbxClassRow::Cache,
                                           &FbxObject::AllocateObject<FbxTestStandIn<FbxClassRow::Cache>>);
            cacheInstalled = true;
        }
        manager = FbxManager::Create();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override
    {
        manager->Destroy();
        // The flag limits the undo to what SetUp did. Without it, this line would also wipe an
        // allocator that was registered before the test and leave later tests without one.
        if (cacheInstalled) FbxSetRegisteredClassAllocator(FbxClassRow::Cache, nullptr);
    }
    FbxShape* Shape(const char* name) { return FbxShape::Create(manager, name); }
    // Copies the weights into a vector so that one EXPECT_EQ compares count, order and values
    // together. The length comes from the weight count, not the target count, so a list longer
    // than its targets shows up in full.
    static std::vector<double> Weights(const FbxBlendShapeChannel& channel)
    {
        const double* weights = channel.GetTargetShapeFullWeights();
        // A channel without weights hands out a null pointer, which becomes an empty vector here.
        if (weights == nullptr) return {};
        return std::vector<double>(weights, weights + channel.GetFullWeightsCount());
    }

    FbxManager* manager = nullptr;
    bool cacheInstalled = false;
};

// Compares all sixteen elements and keeps going after a mismatch. The message puts row and column
// side by side: "element 12" is row 1, column 2. A tolerance of 0.0 asks for equal values.
void DeformExpectMatrixNear(const FbxAffineMatrix& a, const FbxAffineMatrix& b, double tolerance)
{
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.ElementAt(r, c), b.ElementAt(r, c), tolerance) << "element " << r << c;
    }
}

TEST_F(DeformCase, TypesAndTypeWords)
{
    // One table row: the object as its common base, so that different classes fit in one array,
    // and the type number and word expected from it.
    struct Row {
        FbxObject* object;
        int32_t type;
        const char* word; // null: no type word
    };
    FbxDeformer* plain = FbxDeformer::Create(manager, "plain");
    FbxSubDeformer* plainSub = FbxSubDeformer::Create(manager, "plainSub");
    const Row deformers[] = {
            {plain, 0, nullptr},
            {FbxSkin::Create(manager, "skin"), 1, "Deformer"},
            {FbxBlendShape::Create(manager, "blend"), 2, "Deformer"},
            {FbxVertexCacheDeformer::Create(manager, "cache"), 3, "Deformer"},
    };
    // The null test has to come before the cast, since a failed Create lands in the table
    // unchecked.
    for (const Row& row : deformers) {
        ASSERT_NE(row.object, nullptr);
        // static_cast does no check at run time. It is valid because this table holds only classes
        // derived from FbxDeformer; a sub-deformer belongs in the second table.
        EXPECT_EQ(static_cast<FbxDeformer*>(row.object)->GetDeformerType(), row.type);
        // A new list for each row, so the count of 0 or 1 covers this object's words alone.
        FbxStringList words;
        row.object->GetTypeFlags(words);
        // An ASSERT, because reading entry 0 below needs the entry to exist.
        ASSERT_EQ(words.GetCount(), row.word ? 1 : 0);
        if (row.word) {
            EXPECT_STREQ(words.GetStringAt(0), row.word);
        }
    }
    // Sub-deformers have their own numbering: a cluster is 1 here just as a skin is 1 above, so a
    // type number means nothing without knowing which of the two bases it came from.
    const Row subs[] = {
            {plainSub, 0, nullptr},
            {FbxCluster::Create(manager, "cluster"), 1, "SubDeformer"},
            {FbxBlendShapeChannel::Create(manager, "channel"), 2, "SubDeformer"},
    };
    for (const Row& row : subs) {
        ASSERT_NE(row.object, nullptr);
        EXPECT_EQ(static_cast<FbxSubDeformer*>(row.object)->GetSubDeformerType(), row.type);
        FbxStringList words;
        row.object->GetTypeFlags(words);
        ASSERT_EQ(words.GetCount(), row.word ? 1 : 0);
    }
    EXPECT_FALSE(plain->GetMultiLayer());
    plain->SetMultiLayer(true);
    EXPECT_TRUE(plain->GetMultiLayer());
    EXPECT_EQ(FbxSkin::CreateIn(nullptr, "none"), nullptr);
}

// Feeds the same index and weight pairs to a skin and a cluster. The skin limits blend weights to
// 0..1, while the cluster keeps 1.7 and -0.2 as given.
TEST_F(DeformCase, SkinClampsBlendWeightsClusterKeepsThem)
{
    FbxSkin* skin = FbxSkin::Create(manager, "skin");
    FbxCluster* cluster = FbxCluster::Create(manager, "cluster");
    ASSERT_TRUE(skin && cluster);
    EXPECT_EQ(skin->GetDeformAccuracy(), 50.0);
    EXPECT_EQ(skin->GetSkinningType(), FbxSkin::eRigid);
    EXPECT_EQ(skin->GetControlPointIndices(), nullptr);
    EXPECT_EQ(skin->BlendWeightArray(), nullptr);

    struct Row {
        int32_t index;
        double weight;
        double skinWeight; // what the skin keeps
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The rows cover above, below, inside and both ends of the range. NaN needs its own row
    // because it compares false with both bounds, so a clamp made of two comparisons could let it
    // through; the skin must turn it into 0.0.
    const Row rows[] = {{3, 1.7, 1.0}, {4, -0.2, 0.0}, {5, 0.25, 0.25}, {6, 1.0, 1.0}, {7, 0.0, 0.0}, {8, nan, 0.0}};
    for (const Row& row : rows) {
        skin->AddControlPointIndex(row.index, row.weight);
        cluster->AddControlPointIndex(row.index, row.weight);
    }
    // A negative index is dropped together with its weight. Both objects still hold six entries,
    // so indices and weights stay paired.
    skin->AddControlPointIndex(-1, 0.5);
    cluster->AddControlPointIndex(-1, 0.5);
    const int32_t count = static_cast<int32_t>(std::size(rows));
    ASSERT_EQ(skin->GetControlPointIndicesCount(), count);
    ASSERT_EQ(cluster->GetControlPointIndicesCount(), count);
    for (int32_t i = 0; i < count; ++i) {
        EXPECT_EQ(skin->GetControlPointIndices()[i], rows[i].index);
        EXPECT_EQ(skin->BlendWeightArray()[i], rows[i].skinWeight) << "row " << i;
        EXPECT_EQ(cluster->GetControlPointIndices()[i], rows[i].index);
        // NaN is not equal to itself, so EXPECT_EQ would fail even if the cluster had stored it
        // unchanged.
        if (!std::isnan(rows[i].weight)) {
            EXPECT_EQ(cluster->GetControlPointWeights()[i], rows[i].weight);
        }
    }

    // Shrinking cuts the list from six to two. Growing from six to nine fills the new entries with
    // index 0 and weight 0.0, checked on the last one, entry 8.
    skin->SetControlPointIWCount(2);
    cluster->SetControlPointIWCount(9);
    EXPECT_EQ(skin->GetControlPointIndicesCount(), 2);
    ASSERT_EQ(cluster->GetControlPointIndicesCount(), 9);
    EXPECT_EQ(cluster->GetControlPointIndices()[8], 0);
    EXPECT_EQ(cluster->GetControlPointWeights()[8], 0.0);
    // A negative count is ignored and leaves the nine entries in place.
    cluster->SetControlPointIWCount(-4);
    EXPECT_EQ(cluster->GetControlPointIndicesCount(), 9);
    // A count of zero brings back the null pointer of a new skin, so callers must check the
    // pointer or the count before reading.
    skin->SetControlPointIWCount(0);
    EXPECT_EQ(skin->GetControlPointIndices(), nullptr);
}

// Stores matrices in the cluster and reads them back. Whatever consists of translation, rotation
// and scaling must survive, and shear must not.
TEST_F(DeformCase, ClusterMatricesLoseOnlyShear)
{
    FbxCluster* cluster = FbxCluster::Create(manager, "cluster");
    ASSERT_NE(cluster, nullptr);
    FbxAffineMatrix identity;
    FbxAffineMatrix out;
    DeformExpectMatrixNear(cluster->GetTransformMatrix(out), identity, 0.0);
    EXPECT_FALSE(cluster->IsTransformParentSet());

    // Translation, rotation and scaling (uniform, non-uniform, mirrored) come back as stored.
    const FbxAffineMatrix kept[] = {
            FbxAffineMatrix(FbxVec4d(1, 2, 3), FbxVec4d(30, 45, 60), FbxVec4d(2, 2, 2)),
            FbxAffineMatrix(FbxVec4d(-5, 0, 7), FbxVec4d(-10, 80, 5), FbxVec4d(0.5, 3, 1.5)),
            FbxAffineMatrix(FbxVec4d(0, 1, 0), FbxVec4d(0, 0, 90), FbxVec4d(-1, 1, 1)),
    };
    // Each matrix overwrites the previous one in all four slots. Elements are compared rather than
    // angles and scales, because different triples can give the same matrix: mirroring X equals
    // mirroring Y plus a half turn about Z.
    for (const FbxAffineMatrix& matrix : kept) {
        cluster->StoreMeshBindMatrix(matrix);
        cluster->StoreLinkBindMatrix(matrix);
        cluster->StoreAssociateModelMatrix(matrix);
        cluster->StoreParentMatrix(matrix);
        DeformExpectMatrixNear(cluster->GetTransformMatrix(out), matrix, 1e-9);
        DeformExpectMatrixNear(cluster->GetTransformLinkMatrix(out), matrix, 1e-9);
        DeformExpectMatrixNear(cluster->GetTransformAssociateModelMatrix(out), matrix, 1e-9);
        DeformExpectMatrixNear(cluster->GetTransformParentMatrix(out), matrix, 1e-9);
    }
    EXPECT_TRUE(cluster->IsTransformParentSet());

    // A sheared matrix loses its shear only: the result is a pure translation-rotation-scaling that is read back
    // unchanged, keeps the translation and the length of the first axis.
    FbxAffineMatrix sheared(FbxVec4d(4, 5, 6), FbxVec4d(20, 0, 0), FbxVec4d(1, 2, 3));
    // With four elements per row, index 4 is 1 * 4 + 0. The first two axes were at right angles;
    // since row 0 is (1, 0, 0), adding 0.75 here raises their dot product from 0 to 0.75, which no
    // rotation with scaling can produce.
    sheared.GetData()[4] += 0.75; // row 1, column 0
    cluster->StoreMeshBindMatrix(sheared);
    FbxAffineMatrix first;
    cluster->GetTransformMatrix(first);
    // Proves that the shear was really removed. A matrix returned unchanged would pass every other
    // check below.
    EXPECT_GT(std::fabs(first.ElementAt(1, 0) - sheared.ElementAt(1, 0)), 1e-3);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(first.ElementAt(3, c), sheared.ElementAt(3, c), 1e-12);
    // Length of row 0, the first axis. The rotation about X and the X scale of 1 leave it at 1.0.
    const double axis = std::sqrt(sheared.ElementAt(0, 0) * sheared.ElementAt(0, 0)
                                  + sheared.ElementAt(0, 1) * sheared.ElementAt(0, 1)
                                  + sheared.ElementAt(0, 2) * sheared.ElementAt(0, 2));
    EXPECT_NEAR(first.GetScaling()[0], axis, 1e-9);
    // Storing the result a second time must change nothing, as there is no shear left to lose.
    cluster->StoreMeshBindMatrix(first);
    cluster->GetTransformMatrix(out);
    DeformExpectMatrixNear(out, first, 1e-9);
}

TEST_F(DeformCase, ClusterLinksUserDataAndReset)
{
    FbxCluster* cluster = FbxCluster::Create(manager, "cluster");
    FbxNode* a = FbxNode::Create(manager, "boneA");
    FbxNode* b = FbxNode::Create(manager, "boneB");
    ASSERT_TRUE(cluster && a && b);
    EXPECT_EQ(cluster->GetLinkMode(), FbxCluster::eAdditive);
    EXPECT_EQ(cluster->GetLink(), nullptr);
    EXPECT_EQ(cluster->SrcModelReferenceNode(), nullptr);
    EXPECT_TRUE(cluster->SrcModelReference.IsValid());

    // Null connects nothing, so three calls leave two sources. SetLink appends instead of
    // replacing: GetLink still returns the first node, boneA, while the link name follows the
    // latest call, boneB.
    cluster->SetLink(nullptr);
    cluster->SetLink(a);
    cluster->SetLink(b);
    EXPECT_EQ(cluster->RootProperty().GetSrcObjectCount(), 2);
    EXPECT_EQ(cluster->GetLink(), a);
    EXPECT_STREQ(cluster->GetLinkName().GetChars(), "boneB");

    // Unlike SetLink, this setter replaces: the second model pushes out the first, so one source
    // remains and the name agrees with it.
    cluster->SetAssociateModel(a);
    cluster->SetAssociateModel(b);
    EXPECT_EQ(cluster->SrcModelReferenceNode(), b);
    EXPECT_EQ(cluster->SrcModelReference.GetSrcObjectCount(), 1);
    EXPECT_STREQ(cluster->GetAssociateModelName().GetChars(), "boneB");

    // The key is matched without regard to case. A different or null key gives an empty text, so
    // the result can be read without a null check.
    cluster->SetUserData("key", "value");
    EXPECT_STREQ(cluster->GetUserData("KEY").GetChars(), "value");
    EXPECT_STREQ(cluster->GetUserData("other").GetChars(), "");
    EXPECT_STREQ(cluster->GetUserData(nullptr).GetChars(), "");

    // Moves mode, points and parent matrix away from their defaults, so that the checks after
    // Reset cannot pass by accident.
    cluster->SetLinkMode(FbxCluster::eTotalOne);
    cluster->AddControlPointIndex(1, 0.5);
    cluster->StoreParentMatrix(FbxAffineMatrix(FbxVec4d(1, 0, 0), FbxVec4d(), FbxVec4d(1, 1, 1)));
    cluster->Reset();
    EXPECT_EQ(cluster->GetLinkMode(), FbxCluster::eAdditive);
    EXPECT_EQ(cluster->GetControlPointIndicesCount(), 0);
    EXPECT_FALSE(cluster->IsTransformParentSet());
    EXPECT_EQ(cluster->SrcModelReferenceNode(), nullptr);
    EXPECT_STREQ(cluster->GetUserDataID().GetChars(), "");
    // Reset lets go of the current (first) link only.
    EXPECT_EQ(cluster->GetLink(), b);
}

// Copying or cloning a skin makes new clusters, but the new clusters point to the same bone and
// model nodes as the old ones.
TEST_F(DeformCase, CopiesAndClonesShareLinks)
{
    FbxNode* bone = FbxNode::Create(manager, "bone");
    FbxNode* model = FbxNode::Create(manager, "model");
    FbxSkin* skin = FbxSkin::Create(manager, "skin");
    FbxCluster* cluster = FbxCluster::Create(manager, "cluster");
    ASSERT_TRUE(bone && model && skin && cluster);
    cluster->SetLink(bone);
    cluster->SetAssociateModel(model);
    cluster->AddControlPointIndex(2, 0.75);
    cluster->SetUserData("id", "data");
    const FbxAffineMatrix bind(FbxVec4d(1, 2, 3), FbxVec4d(0, 90, 0), FbxVec4d(1, 1, 1));
    cluster->StoreLinkBindMatrix(bind);
    ASSERT_TRUE(skin->AddCluster(cluster));
    skin->SetSkinningType(FbxSkin::eBlend);
    skin->SetDeformAccuracy(12.0);
    skin->AddControlPointIndex(0, 0.5);

    // Copy onto a skin that already has a cluster: copies are appended after it.
    FbxSkin* target = FbxSkin::Create(manager, "target");
    FbxCluster* own = FbxCluster::Create(manager, "own");
    ASSERT_TRUE(target && own && target->AddCluster(own));
    // Clusters are added to those already in the target, whereas skinning type, accuracy and blend
    // weights are taken over from the source.
    target->Copy(*skin);
    ASSERT_EQ(target->GetClusterCount(), 2);
    EXPECT_EQ(target->GetCluster(0), own);
    FbxCluster* copied = target->GetCluster(1);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, cluster);
    EXPECT_EQ(copied->GetLink(), bone);
    EXPECT_EQ(copied->SrcModelReferenceNode(), model);
    EXPECT_STREQ(copied->GetUserData("ID").GetChars(), "data");
    ASSERT_EQ(copied->GetControlPointIndicesCount(), 1);
    EXPECT_EQ(copied->GetControlPointWeights()[0], 0.75);
    FbxAffineMatrix out;
    DeformExpectMatrixNear(copied->GetTransformLinkMatrix(out), bind, 1e-9);
    EXPECT_EQ(target->GetSkinningType(), FbxSkin::eBlend);
    EXPECT_EQ(target->GetDeformAccuracy(), 12.0);
    ASSERT_EQ(target->GetControlPointIndicesCount(), 1);
    EXPECT_EQ(target->BlendWeightArray()[0], 0.5);
    // The bone now drives both clusters.
    EXPECT_EQ(bone->RootProperty().GetDstObjectCount(), 2);

    // A clone has clones of the clusters, linked to the same nodes; the source keeps its own.
    FbxSkin* clone = FbxDeformCast<FbxSkin>(skin->Clone(0));
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->GetName(), "skin");
    ASSERT_EQ(clone->GetClusterCount(), 1);
    EXPECT_NE(clone->GetCluster(0), cluster);
    EXPECT_EQ(clone->GetCluster(0)->GetLink(), bone);
    EXPECT_EQ(skin->GetClusterCount(), 1);
    EXPECT_EQ(skin->GetCluster(0), cluster);

    // Another class is not copied.
    FbxBlendShape* blend = FbxBlendShape::Create(manager, "blend");
    // The clone already holds one cluster, so an unchanged count shows that the call neither added
    // nor cleared anything.
    clone->Copy(*blend);
    EXPECT_EQ(clone->GetClusterCount(), 1);

    // Removal returns its argument only if it was connected to this skin. The cluster "own"
    // belongs to the target skin, so the answer is null and the list stays as it was.
    EXPECT_EQ(skin->RemoveCluster(own), nullptr);
    EXPECT_EQ(skin->RemoveCluster(cluster), cluster);
    EXPECT_EQ(skin->GetClusterCount(), 0);
    EXPECT_EQ(skin->GetCluster(0), nullptr);
}

// Targets and full weights are parallel lists joined by position: entry i of one belongs to entry
// i of the other. Each change to the targets has to keep them aligned.
TEST_F(DeformCase, TargetRemovalKeepsWeightsInStep)
{
    FbxBlendShapeChannel* channel = FbxBlendShapeChannel::Create(manager, "channel");
    FbxBlendShapeChannel* other = FbxBlendShapeChannel::Create(manager, "other");
    ASSERT_TRUE(channel && other);
    EXPECT_EQ(FbxGeometry::GetChannelDeformPercent(channel), 0.0);
    EXPECT_EQ(channel->TargetShapeCount(), 0);
    EXPECT_EQ(channel->GetTargetShapeFullWeights(), nullptr);
    EXPECT_TRUE(channel->DeformPercent.GetFlag(kFbxPropertyAnimatableFlag));

    FbxShape* a = Shape("A");
    FbxShape* b = Shape("B");
    FbxShape* c = Shape("C");
    FbxShape* foreign = Shape("foreign");
    ASSERT_TRUE(channel->AddTargetShape(a, 30.0));
    ASSERT_TRUE(channel->AddTargetShape(b, 60.0));
    ASSERT_TRUE(channel->AddTargetShape(c, 100.0));
    // A target of another channel. Looking it up or removing it here must fail without touching
    // this channel's weights.
    ASSERT_TRUE(other->AddTargetShape(foreign, 50.0));
    EXPECT_FALSE(channel->AddTargetShape(nullptr, 10.0));
    // A target added twice would get two weights for one target.
    EXPECT_FALSE(channel->AddTargetShape(a, 10.0));
    EXPECT_EQ(Weights(*channel), (std::vector<double>{30.0, 60.0, 100.0}));
    EXPECT_EQ(channel->GetTargetShapeIndex(c), 2);
    EXPECT_EQ(channel->GetTargetShapeIndex(foreign), -1);
    EXPECT_EQ(a->GetBlendShapeChannel(), channel);

    EXPECT_EQ(channel->RemoveTargetShape(foreign), nullptr);
    EXPECT_EQ(channel->RemoveTargetShape(nullptr), nullptr);
    EXPECT_EQ(Weights(*channel), (std::vector<double>{30.0, 60.0, 100.0}));
    // Removes the middle target on purpose. Its weight, 60, must go with it; if only the shape
    // went, C would move to position 1 and pick up 60 instead of its own 100.
    EXPECT_EQ(channel->RemoveTargetShape(b), b);
    EXPECT_EQ(channel->TargetShapeCount(), 2);
    EXPECT_EQ(channel->GetTargetShape(0), a);
    EXPECT_EQ(channel->GetTargetShape(1), c);
    EXPECT_EQ(channel->GetTargetShape(2), nullptr);
    EXPECT_EQ(Weights(*channel), (std::vector<double>{30.0, 100.0}));
    EXPECT_EQ(b->GetBlendShapeChannel(), nullptr);

    // The weight count can be set apart from the targets: two targets now have three weights, the
    // new one 0.0. A negative count is refused with false.
    EXPECT_TRUE(channel->SetFullWeightsCount(3));
    EXPECT_EQ(Weights(*channel), (std::vector<double>{30.0, 100.0, 0.0}));
    EXPECT_FALSE(channel->SetFullWeightsCount(-1));

    FbxGeometry::SetChannelDeformPercent(channel, 40.0);
    channel->Reset();
    EXPECT_EQ(FbxGeometry::GetChannelDeformPercent(channel), 0.0);
    EXPECT_EQ(channel->TargetShapeCount(), 0);
    EXPECT_EQ(channel->GetTargetShapeFullWeights(), nullptr);
    // The static percent helpers accept a null channel: setting does nothing and reading gives
    // 0.0.
    FbxGeometry::SetChannelDeformPercent(nullptr, 5.0);
    EXPECT_EQ(FbxGeometry::GetChannelDeformPercent(nullptr), 0.0);
}

// Copying a channel duplicates its target shapes instead of sharing them, and cloning a blend
// shape carries this down through its channels to their targets.
TEST_F(DeformCase, BlendShapeCopiesAndClonesMakeNewTargets)
{
    FbxBlendShape* blend = FbxBlendShape::Create(manager, "blend");
    FbxBlendShapeChannel* channel = FbxBlendShapeChannel::Create(manager, "smile");
    FbxShape* half = Shape("half");
    FbxShape* full = Shape("full");
    ASSERT_TRUE(blend && channel && half && full);
    half->InitControlPoints(2);
    half->SetControlPointAt(FbxVec4d(1, 2, 3), 1);
    half->AddControlPointIndex(4);
    // The negative index is skipped, so the list is 4, 7 and the copy is expected to have two
    // entries with 7 at position 1.
    half->AddControlPointIndex(-1);
    half->AddControlPointIndex(7);
    ASSERT_TRUE(channel->AddTargetShape(half, 50.0));
    ASSERT_TRUE(channel->AddTargetShape(full, 100.0));
    FbxGeometry::SetChannelDeformPercent(channel, 25.0);
    ASSERT_TRUE(blend->AddBlendShapeChannel(channel));
    EXPECT_EQ(channel->GetBlendShapeDeformer(), blend);

    FbxBlendShapeChannel* copy = FbxBlendShapeChannel::Create(manager, "copy");
    ASSERT_NE(copy, nullptr);
    copy->Copy(*channel);
    ASSERT_EQ(copy->TargetShapeCount(), 2);
    EXPECT_EQ(Weights(*copy), (std::vector<double>{50.0, 100.0}));
    EXPECT_EQ(FbxGeometry::GetChannelDeformPercent(copy), 25.0);
    const FbxShape* copiedHalf = copy->GetTargetShape(0);
    ASSERT_NE(copiedHalf, nullptr);
    EXPECT_NE(copiedHalf, half);
    // Copying a shape by itself joins the source's channel, as shown near the end of this test. A
    // channel copy must therefore leave its new targets on the new channel alone, which the
    // source's count of two confirms further down.
    EXPECT_EQ(copiedHalf->GetBlendShapeChannel(), copy);
    EXPECT_EQ(copiedHalf->GetControlPointsCount(), 2);
    EXPECT_EQ(copiedHalf->GetControlPointAt(1)[2], 3.0);
    ASSERT_EQ(copiedHalf->GetControlPointIndicesCount(), 2);
    EXPECT_EQ(copiedHalf->GetControlPointIndices()[1], 7);
    // The source keeps exactly its own targets.
    EXPECT_EQ(channel->TargetShapeCount(), 2);
    EXPECT_EQ(channel->GetTargetShape(0), half);
    EXPECT_EQ(Weights(*channel), (std::vector<double>{50.0, 100.0}));

    FbxBlendShape* cloned = FbxDeformCast<FbxBlendShape>(blend->Clone(0));
    ASSERT_NE(cloned, nullptr);
    ASSERT_EQ(cloned->GetBlendShapeChannelCount(), 1);
    const FbxBlendShapeChannel* clonedChannel = cloned->GetBlendShapeChannel(0);
    ASSERT_NE(clonedChannel, nullptr);
    EXPECT_NE(clonedChannel, channel);
    EXPECT_EQ(Weights(*clonedChannel), (std::vector<double>{50.0, 100.0}));
    EXPECT_EQ(FbxGeometry::GetChannelDeformPercent(clonedChannel), 25.0);
    ASSERT_EQ(clonedChannel->TargetShapeCount(), 2);
    EXPECT_NE(clonedChannel->GetTargetShape(1), full);
    EXPECT_EQ(blend->GetBlendShapeChannel(0), channel);
    EXPECT_EQ(channel->TargetShapeCount(), 2);

    // A cloned shape joins no channel.
    FbxShape* lone = FbxDeformCast<FbxShape>(half->Clone(0));
    ASSERT_NE(lone, nullptr);
    EXPECT_EQ(lone->GetBlendShapeChannel(), nullptr);
    EXPECT_EQ(lone->GetControlPointIndicesCount(), 2);
    // A copied shape joins the other's channel.
    FbxShape* joined = Shape("joined");
    // Done after the checks on the channel's targets, because this copy connects one more shape to
    // that channel.
    joined->Copy(*half);
    EXPECT_EQ(joined->GetBlendShapeChannel(), channel);

    FbxBlendShapeChannel* second = FbxBlendShapeChannel::Create(manager, "second");
    FbxBlendShapeChannel* third = FbxBlendShapeChannel::Create(manager, "third");
    ASSERT_TRUE(blend->AddBlendShapeChannel(second) && blend->AddBlendShapeChannel(third));
    // The channel "copy" was never added to this blend shape, so removing it returns null. Taking
    // "second" out of three then leaves two.
    EXPECT_EQ(blend->RemoveBlendShapeChannel(copy), nullptr);
    EXPECT_EQ(blend->RemoveBlendShapeChannel(second), second);
    EXPECT_EQ(blend->GetBlendShapeChannelCount(), 2);
    // Clearing only disconnects the channels. The objects live on, and the channel can still be
    // asked for its deformer, now null.
    blend->ClearChannels();
    EXPECT_EQ(blend->GetBlendShapeChannelCount(), 0);
    EXPECT_EQ(channel->GetBlendShapeDeformer(), nullptr);
}

// Connects the chain from the lower end, shape to channel to blend shape to geometry, through the
// setters that keep a single destination.
TEST_F(DeformCase, OnlyDestinationLinksAndBaseGeometry)
{
    FbxGeometry* geometry = FbxGeometry::Create(manager, "geometry");
    FbxGeometry* other = FbxGeometry::Create(manager, "other");
    FbxBlendShape* blend = FbxBlendShape::Create(manager, "blend");
    FbxBlendShapeChannel* channel = FbxBlendShapeChannel::Create(manager, "channel");
    FbxShape* shape = Shape("shape");
    FbxSkin* skin = FbxSkin::Create(manager, "skin");
    ASSERT_TRUE(geometry && other && blend && channel && shape && skin);

    // The base geometry is found only through the complete chain, so it stays null until the last
    // link, blend shape to geometry, is made.
    EXPECT_TRUE(shape->SetBlendShapeChannel(channel));
    EXPECT_EQ(shape->GetBaseGeometry(), nullptr); // the channel has no blend shape
    EXPECT_TRUE(channel->SetBlendShapeDeformer(blend));
    EXPECT_EQ(shape->GetBaseGeometry(), nullptr);
    EXPECT_TRUE(blend->SetGeometry(geometry));
    EXPECT_EQ(shape->GetBaseGeometry(), geometry);
    // Setting the same geometry again succeeds. Setting another one moves the blend shape, and the
    // old geometry is left with no deformers.
    EXPECT_TRUE(blend->SetGeometry(geometry));
    EXPECT_TRUE(blend->SetGeometry(other));
    EXPECT_EQ(blend->GetGeometry(), other);
    EXPECT_EQ(geometry->GetDeformerCount(), 0);
    // Null is a valid request to detach and returns true, so the result does not tell whether a
    // geometry is connected.
    EXPECT_TRUE(blend->SetGeometry(nullptr));
    EXPECT_EQ(blend->GetGeometry(), nullptr);

    EXPECT_TRUE(skin->SetGeometry(geometry));
    EXPECT_EQ(skin->GetGeometry(), geometry);
    // Reads the link from the geometry's side, which shows that the setter made a connection
    // visible from both ends.
    EXPECT_EQ(geometry->GetDeformer(0, FbxDeformer::eSkin), skin);

    // Reset also cuts the link to the channel, and the shape can be filled again afterwards: new
    // index entries start at 0 and a negative count is refused.
    shape->Reset();
    EXPECT_EQ(shape->GetBlendShapeChannel(), nullptr);
    EXPECT_EQ(shape->GetAttributeType(), 17);
    EXPECT_TRUE(shape->SetControlPointIndicesCount(3));
    EXPECT_EQ(shape->GetControlPointIndices()[2], 0);
    EXPECT_FALSE(shape->SetControlPointIndicesCount(-2));
}

TEST_F(DeformCase, VertexCacheDeformerHoldsOneCache)
{
    FbxVertexCacheDeformer* deformer = FbxVertexCacheDeformer::Create(manager, "cache deformer");
    ASSERT_NE(deformer, nullptr);
    // Starts as false, so the true expected below can only have come from the property.
    bool active = false;
    int32_t type = -1;
    FbxText text;
    ASSERT_TRUE(deformer->Active.Get(active));
    EXPECT_TRUE(active);
    ASSERT_TRUE(deformer->ChannelType.Get(type));
    EXPECT_EQ(type, FbxVertexCacheDeformer::ePositions);
    EXPECT_STREQ(deformer->ChannelType.GetEnumValue(3), "UserDefined");
    ASSERT_TRUE(deformer->CacheSet.Get(text));
    EXPECT_STREQ(text.GetChars(), "FbxCacheExport");
    ASSERT_TRUE(deformer->ChannelName.Get(text));
    EXPECT_STREQ(text.GetChars(), "");
    EXPECT_EQ(deformer->GetCache(), nullptr);

    FbxCache* first = FbxCache::Create(manager, "first");
    FbxCache* second = FbxCache::Create(manager, "second");
    FbxCache* third = FbxCache::Create(manager, "third");
    ASSERT_TRUE(first && second && third);
    deformer->SetCache(first);
    EXPECT_EQ(deformer->GetCache(), first);
    // Null leaves the current cache in place, in contrast to SetGeometry, where null detaches.
    deformer->SetCache(nullptr);
    EXPECT_EQ(deformer->GetCache(), first);
    // Two caches connected by hand: SetCache leaves only the new one.
    deformer->RootProperty().ConnectSrcObject(second);
    // At this point both "first" and "second" are sources, since connecting through the root
    // property bypasses SetCache. The source count of 1 afterwards shows that both were dropped.
    deformer->SetCache(third);
    EXPECT_EQ(deformer->GetCache(), third);
    EXPECT_EQ(deformer->RootProperty().GetSrcObjectCount(), 1);

    FbxVertexCacheDeformer* copy = FbxVertexCacheDeformer::Create(manager, "copy");
    ASSERT_NE(copy, nullptr);
    // Differs from the empty default, so finding "points" in the copy proves that the value was
    // carried over.
    ASSERT_TRUE(deformer->ChannelName.Set(FbxText("points")));
    // The copy connects to the same cache object, unlike a skin copy, which duplicates its
    // clusters. Both deformers now refer to "third".
    copy->Copy(*deformer);
    EXPECT_EQ(copy->GetCache(), third);
    ASSERT_TRUE(copy->ChannelName.Get(text));
    EXPECT_STREQ(text.GetChars(), "points");
}

} // namespace
