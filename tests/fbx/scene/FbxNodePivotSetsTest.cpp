// Pivot sets: the untouched rules, refused set indices, mirroring of set 0
// into the transform record, and the round trips between the properties, the
// sets and the transform record's limits.

#include "sdk/fbx/scene/FbxNode.h"

#include <gtest/gtest.h>

#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/scene/FbxNodePivotSets.h"
#include "sdk/fbx/scene/FbxNodeTransformRecord.h"

using namespace Tessarine::fbx;

namespace {

class PivotFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        ASSERT_NE(manager, nullptr);
        node = FbxNode::Create(manager, "n");
        ASSERT_NE(node, nullptr);
    }
    void TearDown() override { manager->Destroy(); }

    FbxManager* manager = nullptr;
    FbxNode* node = nullptr;
};

void PivotExpectVec(const FbxVec4d& v, double x, double y, double z, double w)
{
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
    EXPECT_EQ(v.w, w);
}

TEST_F(PivotFixture, FreshNodeReadsSharedDefaults)
{
    PivotExpectVec(node->GetGeometricScaling(0), 1, 1, 1, 1);
    PivotExpectVec(node->PivotRotationOffset(0), 0, 0, 0, 1);
    int32_t order = -1, state = -1;
    node->PivotRotationOrder(0, order);
    node->GetPivotState(0, state);
    EXPECT_EQ(order, 0);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(node->GetPivotSets().GetRecord(0), nullptr);
}

TEST_F(PivotFixture, UntouchedRulesAndMirroring)
{
    // Defaults on an untouched set store nothing, but set 0 still reaches the transform record.
    node->AssignPivotRotationOffset(0, FbxVec4d(0, 0, 0, 5));
    EXPECT_EQ(node->GetPivotSets().GetRecord(0), nullptr);
    EXPECT_EQ(node->GetTransformRecord().GetRotationOffset().w, 5.0);
    EXPECT_EQ(node->GetTransformRecord().GetFlags() & FbxNodeTransformRecord::RotationOffsetBit, 0);
    node->SetGeometricScaling(0, FbxVec4d(1, 1, 1, 1));
    EXPECT_EQ(node->GetPivotSets().GetRecord(0), nullptr);
    node->SetGeometricScaling(0, FbxVec4d(2, 2, 2, 1));
    ASSERT_NE(node->GetPivotSets().GetRecord(0), nullptr);
    PivotExpectVec(node->GetGeometricScaling(0), 2, 2, 2, 1);

    // Set 1 leaves the record alone; once touched, zero values are stored too.
    node->AssignPivotRotationOffset(1, FbxVec4d(1, 2, 3, 1));
    PivotExpectVec(node->PivotRotationOffset(1), 1, 2, 3, 1);
    EXPECT_EQ(node->GetTransformRecord().GetRotationOffset().x, 0.0);
    node->AssignPivotRotationOffset(1, FbxVec4d(0, 0, 0, 1));
    PivotExpectVec(node->PivotRotationOffset(1), 0, 0, 0, 1);

    // Each pivot slot of set 0 sets its own bit; pre/post rotations set the rotation bits and matrices.
    node->AssignPivotRotationPivot(0, FbxVec4d(0, 1, 0, 1));
    node->AssignPivotScalingOffset(0, FbxVec4d(0, 0, 1, 1));
    node->AssignPivotScalingPivot(0, FbxVec4d(1, 0, 0, 1));
    EXPECT_EQ(node->GetTransformRecord().GetFlags(), 2 | 4 | 8);
    node->SetPreRotation(0, FbxVec4d(0, 0, 90, 1));
    EXPECT_EQ(node->GetTransformRecord().GetRotationFlags(), FbxNodeTransformRecord::PreRotationBit);
    const FbxVec4d euler = node->GetTransformRecord().GetPreRotationMatrix().GetRotationEuler();
    EXPECT_NEAR(euler.z, 90.0, 1e-9);
    node->SetPreRotation(0, FbxVec4d(0, 0, 0, 1));
    EXPECT_EQ(node->GetTransformRecord().GetRotationFlags(), 0);

    // Rotation order: 6 kept in the set, 0 in the record.
    node->AssignPivotRotationOrder(0, 6);
    int32_t order = 0;
    node->PivotRotationOrder(0, order);
    EXPECT_EQ(order, 6);
    EXPECT_EQ(node->GetTransformRecord().GetRotationOrder(), 0);
    node->AssignPivotRotationOrder(0, 5);
    EXPECT_EQ(node->GetTransformRecord().GetRotationOrder(), 5);

    // A state of 1 is ignored.
    node->SetPivotState(0, 0);
    node->SetPivotState(0, 1);
    int32_t state = 1;
    node->GetPivotState(0, state);
    EXPECT_EQ(state, 0);
    node->ResetPivotSets();
    node->GetPivotState(0, state);
    EXPECT_EQ(state, 1);
    PivotExpectVec(node->GetGeometricScaling(0), 1, 1, 1, 1);
}

TEST_F(PivotFixture, SetIndicesOtherThanZeroAndOneAreRefused)
{
    for (int set : {-1, 2, 1000}) {
        node->AssignPivotRotationOffset(set, FbxVec4d(1, 2, 3, 1));
        node->SetGeometricScaling(set, FbxVec4d(2, 2, 2, 1));
        node->AssignPivotRotationOrder(set, 3);
        node->SetRotationSpaceForLimitOnly(set, true);
        node->SetQuaternionInterpolation(set, 2);
        node->SetPivotState(set, 0);
        PivotExpectVec(node->PivotRotationOffset(set), 0, 0, 0, 1);
        PivotExpectVec(node->GetGeometricScaling(set), 1, 1, 1, 1);
        EXPECT_FALSE(node->GetRotationSpaceForLimitOnly(set));
        int32_t state = 0;
        node->GetPivotState(set, state);
        EXPECT_EQ(state, 1);
        node->LoadPivotSetIntoTransformRecord(set);
    }
    EXPECT_EQ(node->GetPivotSets().GetRecord(0), nullptr);
    EXPECT_EQ(node->GetPivotSets().GetRecord(1), nullptr);
    EXPECT_EQ(node->GetTransformRecord().GetFlags(), 0);
    EXPECT_EQ(node->GetTransformRecord().GetRotationOrder(), 0);
}

TEST_F(PivotFixture, StoreAndLoadRoundTrips)
{
    // Storing a fresh node writes the defaults and allocates nothing.
    node->StorePivotsAndLimitsInProperties();
    EXPECT_EQ(node->GetPivotSets().GetRecord(0), nullptr);
    double scaling[3] = {0, 0, 0};
    node->GeometricScaling.Get(scaling);
    EXPECT_EQ(scaling[0], 1.0);
    node->LoadPivotsAndLimitsFromProperties();
    EXPECT_EQ(node->GetPivotSets().GetRecord(0), nullptr);
    EXPECT_EQ(node->GetPivotSets().GetRecord(1), nullptr);

    // Properties to set 0 and the transform record.
    const double offset[3] = {1, 2, 3};
    node->RotationOffset.Set(offset);
    node->RotationOrder.Set(4);
    const double maxRotation[3] = {10, 20, 30};
    node->RotationMax.Set(maxRotation);
    node->RotationMaxY.Set(true);
    node->RotationActive.Set(true);
    node->LoadPivotsAndLimitsFromProperties();
    PivotExpectVec(node->PivotRotationOffset(0), 1, 2, 3, 1);
    EXPECT_NE(node->GetTransformRecord().GetFlags() & FbxNodeTransformRecord::RotationOffsetBit, 0);
    EXPECT_EQ(node->GetTransformRecord().GetRotationOrder(), 4);
    EXPECT_TRUE(node->GetRotationLimits().IsActive());
    EXPECT_TRUE(node->GetRotationLimits().GetMaxEnabled(1));
    EXPECT_FALSE(node->GetRotationLimits().GetMaxEnabled(0));
    EXPECT_EQ(node->GetRotationLimits().MaxVector().z, 30.0);

    // Set 0 and the limits back into the properties of another node, then loaded there.
    FbxNode* other = FbxNode::Create(manager, "other");
    other->Copy(*node);
    other->RotationOffset.Set(scaling); // overwritten by the store below
    other->StorePivotsAndLimitsInProperties();
    double back[3] = {0, 0, 0};
    other->RotationOffset.Get(back);
    EXPECT_EQ(back[1], 2.0);
    // A copy takes the transform record's order, not the set's: the stored property comes from the set.
    EXPECT_EQ(other->GetTransformRecord().GetRotationOrder(), 4);
    int32_t order = -1;
    other->RotationOrder.Get(order);
    EXPECT_EQ(order, 0);
    bool maxY = false;
    other->RotationMaxY.Get(maxY);
    EXPECT_TRUE(maxY);

    // Set 1 into the record, for evaluation with the destination set.
    node->AssignPivotScalingPivot(1, FbxVec4d(7, 8, 9, 1));
    node->LoadPivotSetIntoTransformRecord(1);
    EXPECT_EQ(node->GetTransformRecord().GetScalingPivot().y, 8.0);
    EXPECT_EQ(node->GetTransformRecord().GetRotationOffset().x, 0.0);
}

TEST_F(PivotFixture, ResetLimitsRecursiveAndScalarProperties)
{
    FbxNode* child = FbxNode::Create(manager, "child");
    ASSERT_TRUE(node->AddChild(child));
    child->SetRotationActive(true);
    FbxNode::ResetLimitsRecursive(node);
    for (FbxNode* at : {node, child}) {
        double minimum[3] = {0, 0, 0};
        at->ScalingMin.Get(minimum);
        EXPECT_EQ(minimum[2], 1.0);
        EXPECT_FALSE(at->GetRotationActive());
        EXPECT_FALSE(at->GetRotationLimits().IsActive());
        EXPECT_EQ(at->GetScalingLimits().MinVector().x, 1.0);
    }

    node->SetTransformInheritType(2);
    int32_t inherit = 0;
    node->GetTransformInheritType(inherit);
    EXPECT_EQ(inherit, 2);
    EXPECT_EQ(node->GetTransformRecord().GetInheritType(), 2);
    node->SetPreferedAngle(FbxVec4d(1, 2, 3, 9));
    PivotExpectVec(node->GetPreferedAngle(), 1, 2, 3, 0);
    node->SetQuaternionInterpolation(0, 3);
    int32_t mode = 0;
    node->QuaternionInterpolate.Get(mode);
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(node->GetQuaternionInterpolation(0), 3);
}

} // namespace
