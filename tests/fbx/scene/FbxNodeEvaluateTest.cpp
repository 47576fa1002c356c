// Node evaluation through the scene's classic evaluator: one evaluation per node and time, stale results after
// writes (the node's and those below it), results carried over to other times only while nothing they depend on
// changed, world boxes and ray picks on small meshes, animation spans and pivot baking.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <initializer_list>

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxAnimKeyRecord.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/scene/FbxAnimEvaluator.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxPose.h"
#include "sdk/fbx/scene/FbxScene.h"

using namespace Tessarine::fbx;

namespace {

constexpr int64_t kEvalNodeFrame = FbxTickTime::kTicksPerSecond / 30; // one frame at 30 frames per second

void EvalNodeSet(FbxDouble3Property& property, double x, double y, double z)
{
    const double v[3] = {x, y, z};
    property.Set(v);
}

void EvalNodeExpectXYZ(const FbxVec4d& v, double x, double y, double z, double tolerance = 1e-9)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

class EvalNodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        scene = FbxScene::Create(manager, "scene");
    }
    void TearDown() override { manager->Destroy(); }

    FbxNode* MakeNode(const char* name, FbxNode* parent = nullptr)
    {
        FbxNode* node = FbxNode::CreateIn(scene, name);
        (parent != nullptr ? parent : scene->GetRootNode())->AddChild(node);
        return node;
    }
    // A mesh of the given polygons over the points.
    FbxMesh* MakeMesh(std::initializer_list<FbxVec4d> points, std::initializer_list<std::initializer_list<int>> faces)
    {
        FbxMesh* mesh = FbxMesh::CreateIn(scene, "mesh");
        mesh->SetControlPointCount(static_cast<int32_t>(points.size()));
        int i = 0;
        for (const FbxVec4d& p : points) mesh->GetControlPoints()[i++] = p;
        for (const auto& face : faces) {
            mesh->BeginPolygon(-1, -1, -1, false);
            for (int v : face) mesh->AddPolygon(v);
            mesh->EndPolygon();
        }
        return mesh;
    }
    FbxAnimLayer* MakeStack()
    {
        FbxAnimStack* stack = FbxAnimStack::CreateIn(scene, "take");
        FbxAnimLayer* layer = FbxAnimLayer::CreateIn(scene, "base");
        stack->AddMember(layer);
        scene->SelectAnimStack(stack);
        return layer;
    }
    // Linear keys on channel 0 of the property's curve node in the layer.
    void Key(FbxAnimLayer* layer, FbxDouble3Property& property, std::initializer_list<std::pair<int64_t, float>> keys)
    {
        FbxAnimCurveNode* curveNode = layer->CreateCurveNode(property);
        ASSERT_NE(curveNode, nullptr);
        FbxAnimCurve* curve = curveNode->CreateCurve(curveNode->GetName(), 0);
        ASSERT_NE(curve, nullptr);
        for (const auto& [time, value] : keys) {
            FbxAnimCurveKey key(FbxTickTime(time), value);
            key.SetInterpolation(kFbxKeyInterpolationLinear);
            curve->KeyAdd(FbxTickTime(time), key);
        }
    }

    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
};

TEST_F(EvalNodeTest, OneEvaluationPerTimeAndStaleAfterWrites)
{
    FbxNode* parent = MakeNode("parent");
    FbxNode* child = MakeNode("child", parent);
    EvalNodeSet(parent->LclTranslation, 1, 0, 0);
    EvalNodeSet(child->LclTranslation, 0, 2, 0);
    ASSERT_EQ(static_cast<FbxObject*>(child->GetAnimationEvaluator()), scene->GetAnimationEvaluator());

    const FbxTickTime t(5 * kEvalNodeFrame);
    FbxAffineMatrix& first = child->EvaluateGlobalTransform(t);
    EvalNodeExpectXYZ(first.GetTranslation(), 1, 2, 0);
    FbxAffineMatrix& again = child->EvaluateGlobalTransform(t);
    EXPECT_EQ(&first, &again);                                                                 // the same cached record
    EXPECT_EQ(child->GetAnimationEvaluator()->GetEvaluationCache(t)->GetNodeEntryCount(), 3); // and the root
    EvalNodeExpectXYZ(child->EvaluateLocalTranslation(t), 0, 2, 0);
    EvalNodeExpectXYZ(child->EvaluateLocalTransform(t).GetTranslation(), 0, 2, 0);

    // A write to the node, and a write to its parent, make the next answer a new one.
    EvalNodeSet(child->LclTranslation, 0, 3, 0);
    EvalNodeExpectXYZ(child->EvaluateGlobalTransform(t).GetTranslation(), 1, 3, 0);
    EvalNodeSet(parent->LclTranslation, 4, 0, 0);
    EvalNodeExpectXYZ(child->EvaluateGlobalTransform(t).GetTranslation(), 4, 3, 0);
    EvalNodeSet(child->LclRotation, 0, 0, 90);
    EvalNodeExpectXYZ(child->EvaluateLocalRotation(t), 0, 0, 90);
    EvalNodeSet(child->LclScaling, 2, 2, 2);
    EvalNodeExpectXYZ(child->EvaluateLocalScaling(t), 2, 2, 2);

    // A node without a scene goes through the manager's default evaluator.
    FbxNode* loose = FbxNode::Create(manager, "loose");
    EXPECT_EQ(static_cast<FbxObject*>(loose->GetAnimationEvaluator()), manager->GetDefaultEvaluator());
    EvalNodeSet(loose->LclTranslation, 9, 0, 0);
    EvalNodeExpectXYZ(loose->EvaluateGlobalTransform(t).GetTranslation(), 9, 0, 0);
}

TEST_F(EvalNodeTest, ResultsCarryOverOnlyWhileTheirInputsStay)
{
    FbxAnimLayer* layer = MakeStack();
    FbxNode* animated = MakeNode("animated");
    FbxNode* still = MakeNode("still", animated);
    FbxNode* leaf = MakeNode("leaf", still);
    EvalNodeSet(still->LclTranslation, 0, 1, 0);
    Key(layer, animated->LclTranslation, {{0, 0.0f}, {10 * kEvalNodeFrame, 10.0f}});

    // A still node below an animated one follows its parent at every time.
    for (int frame : {0, 3, 7, 3}) {
        const FbxTickTime t(frame * kEvalNodeFrame);
        EvalNodeExpectXYZ(leaf->EvaluateGlobalTransform(t).GetTranslation(), frame, 1, 0, 1e-5);
    }
    // Changes that do not go through property values reach results carried over from another time.
    FbxNode* lone = MakeNode("lone");
    EvalNodeExpectXYZ(lone->EvaluateGlobalTransform(FbxTickTime(kEvalNodeFrame)).GetTranslation(), 0, 0, 0);
    lone->AssignPivotRotationOffset(0, FbxVec4d(0, 0, 5, 1));
    EvalNodeExpectXYZ(lone->EvaluateGlobalTransform(FbxTickTime(2 * kEvalNodeFrame)).GetTranslation(), 0, 0, 5);
    lone->GetTranslationLimits().SetActive(true);
    lone->GetTranslationLimits().SetMaxEnabled(2, true);
    lone->GetTranslationLimits().AssignMaxVector(FbxVec4d(0, 0, -1, 1));
    lone->TranslationActive.Set(true);
    EvalNodeExpectXYZ(lone->EvaluateGlobalTransform(FbxTickTime(3 * kEvalNodeFrame)).GetTranslation(), 0, 0, 4);
    // Another stack selected: the still results are computed again under it.
    FbxAnimStack* other = FbxAnimStack::CreateIn(scene, "other");
    other->AddMember(FbxAnimLayer::CreateIn(scene, "otherBase"));
    scene->SelectAnimStack(other);
    EvalNodeExpectXYZ(leaf->EvaluateGlobalTransform(FbxTickTime(4 * kEvalNodeFrame)).GetTranslation(), 0, 1, 0);
}

TEST_F(EvalNodeTest, WorldBoxesOfMeshes)
{
    FbxNode* empty = MakeNode("empty");
    FbxVec4d min, max, centre(9, 9, 9, 9);
    EXPECT_FALSE(empty->EvaluateGlobalBoundingBox(min, max, centre));
    EXPECT_EQ(min.x, DBL_MAX);
    EXPECT_EQ(max.z, -DBL_MAX);
    EvalNodeExpectXYZ(centre, 0, 0, 0);
    EXPECT_EQ(centre.w, 0.0);

    // A unit cube turned 45 degrees about Z: the box holds every turned corner, not only the two turned ones.
    FbxNode* node = MakeNode("cube");
    node->SetNodeAttribute(MakeMesh({FbxVec4d(0, 0, 0, 1), FbxVec4d(1, 1, 1, 1), FbxVec4d(1, 0, 0, 1)}, {{0, 1, 2}}));
    EvalNodeSet(node->LclRotation, 0, 0, 45);
    EvalNodeSet(node->LclTranslation, 10, 0, 0);
    node->SetGeometricTranslation(0, FbxVec4d(0, 0, 2, 1));
    ASSERT_TRUE(node->EvaluateGlobalBoundingBox(min, max, centre));
    const double h = std::sqrt(0.5);
    EvalNodeExpectXYZ(min, 10 - h, 0, 2);
    EvalNodeExpectXYZ(max, 10 + h, 2 * h, 3);
    EvalNodeExpectXYZ(centre, 10, h, 2.5);

    // The scene's box covers the shown nodes only.
    FbxNode* far = MakeNode("far");
    far->SetNodeAttribute(MakeMesh({FbxVec4d(0, 0, 0, 1), FbxVec4d(1, 0, 0, 1), FbxVec4d(0, 1, 0, 1)}, {{0, 1, 2}}));
    EvalNodeSet(far->LclTranslation, -50, 0, 0);
    ASSERT_TRUE(scene->ComputeBoundingBox(min, max, centre, false));
    EXPECT_NEAR(min.x, -50, 1e-9);
    far->Show.Set(false);
    ASSERT_TRUE(scene->ComputeBoundingBox(min, max, centre, false));
    EXPECT_NEAR(min.x, 10 - h, 1e-9);
    EXPECT_FALSE(scene->ComputeBoundingBox(min, max, centre, true)); // no node carries the user flag

    // The measure answers the same box, but without a candidate node it leaves the outputs as they were.
    FbxVec4d measuredMin;
    FbxVec4d measuredMax;
    FbxVec4d measuredCentre;
    ASSERT_TRUE(scene->MeasureShownNodes(measuredMin, measuredMax, measuredCentre, false));
    EXPECT_NEAR(measuredMin.x, 10 - h, 1e-9);
    EvalNodeExpectXYZ(measuredCentre, 10, h, 2.5);
    const FbxVec4d kept(7, 7, 7, 7);
    for (const bool flaggedOnly : {true, false}) {
        SCOPED_TRACE(flaggedOnly ? "no flagged node" : "no shown node");
        for (int32_t i = 0; !flaggedOnly && i < scene->GetNodeCount(); ++i)
            if (FbxNode* hidden = FbxNode::Cast(scene->GetNode(i))) hidden->Show.Set(false);
        measuredMin = measuredMax = measuredCentre = kept;
        EXPECT_FALSE(scene->MeasureShownNodes(measuredMin, measuredMax, measuredCentre, flaggedOnly));
        EvalNodeExpectXYZ(measuredMin, 7, 7, 7);
        EvalNodeExpectXYZ(measuredMax, 7, 7, 7);
        EvalNodeExpectXYZ(measuredCentre, 7, 7, 7);
    }
}

TEST_F(EvalNodeTest, SkinnedMeshesFollowTheirBones)
{
    // A triangle bound at rest to a bone at the origin; the bone then moves 10 along Y.
    FbxNode* bone = MakeNode("bone");
    FbxNode* node = MakeNode("skinned");
    EvalNodeSet(node->LclTranslation, 100, 0, 0); // the mesh node's own place no longer counts for bound points
    FbxMesh* mesh = MakeMesh({FbxVec4d(0, 0, 0, 1), FbxVec4d(1, 0, 0, 1), FbxVec4d(0, 1, 0, 1)}, {{0, 1, 2}});
    node->SetNodeAttribute(mesh);
    FbxSkin* skin = FbxSkin::CreateIn(scene, "skin");
    FbxCluster* cluster = FbxCluster::CreateIn(scene, "cluster");
    cluster->SetLink(bone);
    for (int i = 0; i < 3; ++i) cluster->AddControlPointIndex(i, 1.0);
    ASSERT_TRUE(skin->AddCluster(cluster));
    ASSERT_GE(mesh->AttachDeformer(skin), 0);
    EvalNodeSet(bone->LclTranslation, 0, 10, 0);

    const FbxTickTime t(kEvalNodeFrame);
    FbxVec4d min, max, centre;
    ASSERT_TRUE(node->EvaluateGlobalBoundingBox(min, max, centre, t));
    EvalNodeExpectXYZ(min, 0, 10, 0);
    EvalNodeExpectXYZ(max, 1, 11, 0);
    FbxVec4d hit;
    ASSERT_TRUE(node->IntersectRay(hit, FbxVec4d(0.25, 10.25, 5, 1), FbxVec4d(0, 0, -1, 0), false, t));
    EvalNodeExpectXYZ(hit, 0.25, 10.25, 0);
    // At the infinite time nothing is deformed: the node places its mesh.
    ASSERT_TRUE(node->EvaluateGlobalBoundingBox(min, max, centre));
    EvalNodeExpectXYZ(min, 100, 0, 0);
}

TEST_F(EvalNodeTest, RayPicksTheNearestTriangleHit)
{
    FbxNode* node = MakeNode("picked");
    // Two triangle meshes on one node, at z 0 and z 2 of the node, which sits 5 units up.
    node->AddNodeAttribute(MakeMesh({FbxVec4d(0, 0, 0, 1), FbxVec4d(1, 0, 0, 1), FbxVec4d(0, 1, 0, 1)}, {{0, 1, 2}}));
    node->AddNodeAttribute(MakeMesh({FbxVec4d(0, 0, 2, 1), FbxVec4d(1, 0, 2, 1), FbxVec4d(0, 1, 2, 1)}, {{0, 1, 2}}));
    EvalNodeSet(node->LclTranslation, 0, 0, 5);
    FbxVec4d hit;
    ASSERT_TRUE(node->IntersectRay(hit, FbxVec4d(0.25, 0.25, 20, 1), FbxVec4d(0, 0, -1, 0)));
    EvalNodeExpectXYZ(hit, 0.25, 0.25, 7);
    EXPECT_EQ(hit.w, 1.0);
    ASSERT_TRUE(node->IntersectRay(hit, FbxVec4d(0.25, 0.25, 6, 1), FbxVec4d(0, 0, -1, 0)));
    EvalNodeExpectXYZ(hit, 0.25, 0.25, 5);
    EXPECT_FALSE(node->IntersectRay(hit, FbxVec4d(0.9, 0.9, 20, 1), FbxVec4d(0, 0, -1, 0)));
    // From below with back faces culled: the triangles face up.
    EXPECT_FALSE(node->IntersectRay(hit, FbxVec4d(0.25, 0.25, 0, 1), FbxVec4d(0, 0, 1, 0), true));
    EXPECT_TRUE(node->IntersectRay(hit, FbxVec4d(0.25, 0.25, 0, 1), FbxVec4d(0, 0, 1, 0), false));

    // A mesh with a four-sided polygon is not picked.
    FbxNode* quad = MakeNode("quad");
    quad->SetNodeAttribute(MakeMesh(
            {FbxVec4d(0, 0, 0, 1), FbxVec4d(1, 0, 0, 1), FbxVec4d(1, 1, 0, 1), FbxVec4d(0, 1, 0, 1)}, {{0, 1, 2, 3}}));
    EXPECT_FALSE(quad->IntersectRay(hit, FbxVec4d(0.25, 0.25, 5, 1), FbxVec4d(0, 0, -1, 0)));
}

TEST_F(EvalNodeTest, AnimationIntervalCoversTheSubtree)
{
    FbxNode* parent = MakeNode("parent");
    FbxNode* child = MakeNode("child", parent);
    FbxTickTimeSpan span;
    EXPECT_FALSE(parent->GetAnimationInterval(span)); // no stack in the scene
    EXPECT_EQ(span.GetStart().Get(), FbxTickTime::kInfinite);
    EXPECT_EQ(span.GetStop().Get(), FbxTickTime::kMinusInfinite);

    FbxAnimLayer* layer = MakeStack();
    EXPECT_FALSE(parent->GetAnimationInterval(span)); // a stack without keys
    Key(layer, child->LclRotation, {{3 * kEvalNodeFrame, 0.0f}, {9 * kEvalNodeFrame, 1.0f}});
    Key(layer, parent->LclTranslation, {{5 * kEvalNodeFrame, 0.0f}, {12 * kEvalNodeFrame, 1.0f}});
    ASSERT_TRUE(parent->GetAnimationInterval(span));
    EXPECT_EQ(span.GetStart().Get(), 3 * kEvalNodeFrame);
    EXPECT_EQ(span.GetStop().Get(), 12 * kEvalNodeFrame);
    ASSERT_TRUE(child->GetAnimationInterval(span));
    EXPECT_EQ(span.GetStop().Get(), 9 * kEvalNodeFrame);
    EXPECT_FALSE(child->GetAnimationInterval(span, nullptr, 1)); // no second layer
}

TEST_F(EvalNodeTest, PivotToolsBakeIntoPlainTransforms)
{
    // A rotation offset moves into "Lcl Translation"; the node stays where it was.
    FbxNode* node = MakeNode("offset");
    node->AssignPivotRotationOffset(0, FbxVec4d(2, 0, 0, 1));
    EvalNodeExpectXYZ(node->EvaluateGlobalTransform().GetTranslation(), 2, 0, 0);
    node->ResetPivotsAndBakeAnimation(30.0, false, false, false);
    double t[3] = {0, 0, 0};
    node->LclTranslation.Get(t);
    EvalNodeExpectXYZ(FbxVec4d(t), 2, 0, 0);
    EvalNodeExpectXYZ(node->PivotRotationOffset(0), 0, 0, 0);
    EvalNodeExpectXYZ(node->PivotRotationOffset(1), 0, 0, 0);
    int32_t state = -1;
    node->GetPivotState(0, state);
    EXPECT_EQ(state, 0);
    node->GetPivotState(1, state);
    EXPECT_EQ(state, 1);
    node->RotationOffset.Get(t);
    EvalNodeExpectXYZ(FbxVec4d(t), 2, 0, 0); // written by the bake's first step
    EvalNodeExpectXYZ(node->EvaluateGlobalTransform(FbxTickTime(kEvalNodeFrame)).GetTranslation(), 2, 0, 0);

    // Animated: the translation keys move by the offset; a rotation pivot is baked into the resampled curves, and
    // the node goes through the same places at the keyed times.
    FbxAnimLayer* layer = MakeStack();
    FbxNode* keyed = MakeNode("keyed");
    keyed->AssignPivotRotationOffset(0, FbxVec4d(2, 0, 0, 1));
    keyed->AssignPivotRotationPivot(0, FbxVec4d(0, 1, 0, 1));
    Key(layer, keyed->LclTranslation, {{0, 0.0f}, {10 * kEvalNodeFrame, 10.0f}});
    Key(layer, keyed->LclRotation, {{0, 0.0f}, {10 * kEvalNodeFrame, 90.0f}});
    FbxAffineMatrix places[3];
    for (int i = 0; i < 3; ++i) places[i] = keyed->EvaluateGlobalTransform(FbxTickTime(i * 5 * kEvalNodeFrame));
    keyed->ResetPivotsAndBakeAnimation(30.0, false, true, false);
    EvalNodeExpectXYZ(keyed->PivotRotationPivot(0), 0, 0, 0);
    EvalNodeExpectXYZ(keyed->PivotRotationOffset(0), 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        const FbxAffineMatrix& now = keyed->EvaluateGlobalTransform(FbxTickTime(i * 5 * kEvalNodeFrame));
        EXPECT_EQ(now.Compare(places[i], 1e-4), 0) << "time " << i;
    }

    // Centring a rotation pivot keeps where the geometry lands.
    FbxNode* pivoted = MakeNode("pivoted");
    pivoted->AssignPivotRotationPivot(0, FbxVec4d(1, 0, 0, 1));
    EvalNodeSet(pivoted->LclRotation, 0, 0, 90);
    const FbxAffineMatrix before = pivoted->ComputeWorldGeometryMatrix(FbxTickTime(0));
    pivoted->CenterRotationPivotsInSubtree(FbxVec4d(0, 0, 0, 0));
    EvalNodeExpectXYZ(pivoted->PivotRotationPivot(0), 0, 0, 0);
    EvalNodeExpectXYZ(pivoted->PivotRotationOffset(0), 1, 0, 0);
    EvalNodeExpectXYZ(pivoted->GetGeometricTranslation(0), -1, 0, 0);
    const FbxAffineMatrix after = pivoted->ComputeWorldGeometryMatrix(FbxTickTime(kEvalNodeFrame));
    EXPECT_EQ(before.Compare(after, 1e-9), 0);

    // Centring a skinned node's pivot moves its bind pose entry, its skin's mesh bind matrices and the link bind
    // matrices of the clusters it drives by the pivot.
    FbxNode* skinned = MakeNode("skinned");
    FbxMesh* mesh = MakeMesh({FbxVec4d(0, 0, 0, 1), FbxVec4d(1, 0, 0, 1), FbxVec4d(0, 1, 0, 1)}, {{0, 1, 2}});
    skinned->SetNodeAttribute(mesh);
    FbxSkin* skin = FbxSkin::CreateIn(scene, "skin");
    FbxCluster* cluster = FbxCluster::CreateIn(scene, "cluster");
    ASSERT_TRUE(skin->AddCluster(cluster));
    ASSERT_GE(mesh->AttachDeformer(skin), 0);
    cluster->SetLink(skinned);
    const FbxAffineMatrix bind(FbxVec4d(0, 3, 0, 1), FbxVec4d(0, 0, 0, 0), FbxVec4d(1, 1, 1, 1));
    cluster->StoreMeshBindMatrix(bind);
    cluster->StoreLinkBindMatrix(bind);
    FbxPose* pose = FbxPose::CreateIn(scene, "bindPose");
    pose->SetPoseKind(true);
    ASSERT_GE(pose->Add(skinned, FbxMatrix4x4(bind)), 0);
    skinned->AssignPivotRotationPivot(0, FbxVec4d(1, 0, 0, 1));
    skinned->CenterRotationPivotsInSubtree(FbxVec4d(0, 0, 0, 0));
    FbxAffineMatrix read;
    EvalNodeExpectXYZ(cluster->GetTransformMatrix(read).GetTranslation(), 1, 3, 0);
    EvalNodeExpectXYZ(cluster->GetTransformLinkMatrix(read).GetTranslation(), 1, 3, 0);
    const int32_t entry = pose->Find(skinned);
    ASSERT_GE(entry, 0);
    EvalNodeExpectXYZ(pose->GetMatrix(entry).RowAt(3), 1, 3, 0);

    // Resetting set 0 keeps pre- and post-rotation when they serve the limits only.
    FbxNode* limited = MakeNode("limited");
    limited->SetPreRotation(0, FbxVec4d(10, 0, 0, 1));
    limited->SetRotationSpaceForLimitOnly(0, true);
    limited->ResetPivotSet(0);
    EvalNodeExpectXYZ(limited->PivotPreRotation(0), 10, 0, 0);
    limited->SetRotationSpaceForLimitOnly(0, false);
    limited->ResetPivotSet(0);
    EvalNodeExpectXYZ(limited->PivotPreRotation(0), 0, 0, 0);
}

} // namespace
