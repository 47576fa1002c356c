// The camera manipulator: actions on the desired state (orbit, dolly, pan, their limits and the zero viewport
// width), applying it to the camera at once or smoothed, framing, re-targeting under the pointer, refused
// connections and the restored camera.
#include <gtest/gtest.h>

#include <cmath>

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxCameraManipulator.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

using namespace Tessarine::fbx;

namespace {

constexpr double kEvalManipPi = 3.14159265358979323846;

void EvalManipExpectXYZ(const FbxVec4d& v, double x, double y, double z, double tolerance = 1e-6)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

FbxVec4d EvalManipRead(const FbxDouble3Property& property)
{
    double v[3] = {0, 0, 0};
    property.Get(v);
    return FbxVec4d(v);
}

void EvalManipSet(FbxDouble3Property& property, double x, double y, double z)
{
    const double v[3] = {x, y, z};
    property.Set(v);
}

class EvalManipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        scene = FbxScene::Create(manager, "scene");
        camera = FbxCamera::CreateIn(scene, "camera");
        cameraNode = MakeNode("cameraNode");
        cameraNode->SetNodeAttribute(camera);
        target = MakeNode("target");
        cameraNode->AssignLookAtTarget(target);
        EvalManipSet(cameraNode->LclTranslation, 0, 0, distance);
        manip = FbxCameraManipulator::CreateIn(scene, "manipulator");
        ASSERT_NE(manip, nullptr);
    }
    void TearDown() override { manager->Destroy(); }

    FbxNode* MakeNode(const char* name, FbxNode* parent = nullptr)
    {
        FbxNode* node = FbxNode::CreateIn(scene, name);
        (parent != nullptr ? parent : scene->GetRootNode())->AddChild(node);
        return node;
    }
    // A node holding one triangle around the origin of its plane z.
    FbxNode* MakeTriangle(const char* name, double z)
    {
        FbxMesh* mesh = FbxMesh::CreateIn(scene, name);
        mesh->SetControlPointCount(3);
        mesh->GetControlPoints()[0] = FbxVec4d(-1, -1, z, 1);
        mesh->GetControlPoints()[1] = FbxVec4d(1, -1, z, 1);
        mesh->GetControlPoints()[2] = FbxVec4d(0, 1, z, 1);
        mesh->BeginPolygon(-1, -1, -1, false);
        for (int v : {0, 1, 2}) mesh->AddPolygon(v);
        mesh->EndPolygon();
        FbxNode* node = MakeNode(name);
        node->SetNodeAttribute(mesh);
        return node;
    }
    void Orthogonal()
    {
        FbxObjectProperty type = camera->Property(FbxCamera::CameraProjectionType);
        const int32_t value = 1;
        type.SetValue(&value, kFbxEnumType);
        FbxObjectProperty zoom = camera->Property(FbxCamera::OrthoZoom);
        zoom.SetDouble(1.0);
    }
    void Connect() { ASSERT_TRUE(manip->SetCamera(camera)); }

    double distance = 100.0;
    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
    FbxCamera* camera = nullptr;
    FbxNode* cameraNode = nullptr;
    FbxNode* target = nullptr;
    FbxCameraManipulator* manip = nullptr;
};

TEST_F(EvalManipTest, NothingHappensWithoutACamera)
{
    manip->StartAction(FbxCameraManipulator::ePan, 0, 0);
    EXPECT_EQ(manip->GetActiveAction(), 0);
    manip->MoveAction(10, 10);
    EvalManipExpectXYZ(manip->GetDesiredPosition(), 0, 0, 0);
    EXPECT_FALSE(manip->FrameScene());
    manip->ApplyToCamera(FbxTickTime(0));
    EvalManipExpectXYZ(EvalManipRead(cameraNode->LclTranslation), 0, 0, distance);
    FbxVec4d back(7, 7, 7, 7), up, side;
    EXPECT_EQ(manip->ComputeLookAtAxes(back, up, side, FbxVec4d(), FbxVec4d(), FbxVec4d()), 0.0);
    EXPECT_EQ(back.x, 7.0);
}

TEST_F(EvalManipTest, ConnectingReadsAimsAndLaterRestores)
{
    Connect();
    EXPECT_EQ(manip->GetCamera(), camera);
    EXPECT_EQ(manip->GetLookAtNode(), target);
    EvalManipExpectXYZ(manip->GetDesiredPosition(), 0, 0, distance);
    EvalManipExpectXYZ(manip->GetDesiredTarget(), 0, 0, 0);
    // Aimed: row 0 of the orientation points from the target back to the camera.
    EvalManipExpectXYZ(manip->GetDesiredOrientation().RowAt(0), 0, 0, 1);

    FbxVec4d back, up, side;
    EXPECT_DOUBLE_EQ(manip->ComputeLookAtAxes(back, up, side, FbxVec4d(1, 1, 1, 1), FbxVec4d(1, 1, 1, 1), FbxVec4d()),
                     0.0);
    EvalManipExpectXYZ(back, 1, 0, 0);
    EvalManipExpectXYZ(up, 0, 1, 0);
    EvalManipExpectXYZ(side, 0, 0, 1);

    // With "Restore", destroying the manipulator puts the camera back where it was connected.
    manip->Restore.Set(true);
    manip->Smooth.Set(false);
    manip->ViewportWidth.Set(100.0f);
    manip->DoAction(FbxCameraManipulator::ePan, 20, 0); // along the side axis, -X here
    manip->ApplyToCamera(FbxTickTime(0));
    EXPECT_NEAR(EvalManipRead(cameraNode->LclTranslation).x, -20, 1e-6);
    manip->Destroy();
    manip = nullptr;
    EvalManipExpectXYZ(EvalManipRead(cameraNode->LclTranslation), 0, 0, distance);
    EvalManipExpectXYZ(EvalManipRead(target->LclTranslation), 0, 0, 0);
}

TEST_F(EvalManipTest, AnimatedCamerasAreRefused)
{
    FbxNode* rig = MakeNode("rig");
    rig->AddChild(cameraNode);
    FbxAnimStack* stack = FbxAnimStack::CreateIn(scene, "take");
    FbxAnimLayer* layer = FbxAnimLayer::CreateIn(scene, "base");
    stack->AddMember(layer);
    scene->SelectAnimStack(stack);
    FbxAnimCurveNode* curveNode = layer->CreateCurveNode(rig->LclRotation);
    ASSERT_NE(curveNode, nullptr);
    FbxAnimCurve* curve = curveNode->CreateCurve(curveNode->GetName(), 0);
    ASSERT_NE(curve, nullptr);
    EXPECT_TRUE(manip->SetCamera(camera)); // a curve without keys does not animate
    EXPECT_EQ(manip->GetCamera(), camera);
    ASSERT_TRUE(manip->SetCamera(nullptr));
    curve->KeyAdd(FbxTickTime(0), FbxAnimCurveKey(FbxTickTime(0), 1.0f));
    EXPECT_FALSE(manip->SetCamera(camera));
    EXPECT_EQ(manip->GetCamera(), nullptr);
    // A refused camera leaves the one connected before, and so does a refused plain connection.
    FbxCamera* still = FbxCamera::CreateIn(scene, "still");
    MakeNode("stillNode")->SetNodeAttribute(still);
    ASSERT_TRUE(manip->SetCamera(still));
    EXPECT_FALSE(manip->SetCamera(camera));
    EXPECT_EQ(manip->GetCamera(), still);
    EXPECT_FALSE(manip->Camera.ConnectSrcObject(camera));
    EXPECT_EQ(manip->Camera.GetSrcObjectCount(), 1);
    EXPECT_TRUE(FbxIsNodeChainAnimated(cameraNode));
    EXPECT_FALSE(FbxIsNodeChainAnimated(target));
    EXPECT_FALSE(FbxIsNodeChainAnimated(nullptr));
}

TEST_F(EvalManipTest, OrbitTurnsAThirdOfADegreePerUnit)
{
    Connect();
    const FbxVec4d before = manip->GetDesiredPosition() - manip->GetDesiredTarget();
    manip->StartAction(FbxCameraManipulator::eOrbit, 0, 0);
    manip->MoveAction(3, 0);
    const FbxVec4d after = manip->GetDesiredPosition() - manip->GetDesiredTarget();
    EXPECT_NEAR(after.Length(), before.Length(), 1e-9);
    const double angle =
            std::acos(before.DotProduct(after) / (before.Length() * after.Length())) * 180.0 / kEvalManipPi;
    EXPECT_NEAR(angle, 1.0, 1e-6);
    // Turned about the up axis (Y): -1 degree takes +Z toward -X.
    EXPECT_LT(after.x, 0.0);
    EXPECT_NEAR(after.y, 0.0, 1e-9);

    // Inverted, the same move turns the other way.
    manip->ReadCameraState();
    manip->InvertX.Set(true);
    manip->StartAction(FbxCameraManipulator::eOrbit, 0, 0);
    manip->MoveAction(3, 0);
    EXPECT_GT((manip->GetDesiredPosition() - manip->GetDesiredTarget()).x, 0.0);
}

TEST_F(EvalManipTest, DollyStopsInFrontOfTheTargetAndZoomHasAFloor)
{
    Connect();
    // Toward the target by far more than the distance: one unit in front, on the starting side.
    manip->DoAction(FbxCameraManipulator::eDolly, 0, -1e6f);
    EvalManipExpectXYZ(manip->GetDesiredPosition(), 0, 0, 1, 1e-9);
    EXPECT_EQ(manip->GetActiveAction(), 0);

    Orthogonal();
    manip->ReadCameraState();
    EXPECT_DOUBLE_EQ(manip->GetDesiredOrthoZoom(), 1.0);
    manip->DoAction(FbxCameraManipulator::eDolly, 0, -2000);
    EXPECT_DOUBLE_EQ(manip->GetDesiredOrthoZoom(), 0.001);
}

TEST_F(EvalManipTest, PanScalesByDistanceOverViewportWidth)
{
    Connect();
    manip->ViewportWidth.Set(100.0f);
    const FbxVec4d side = manip->GetDesiredOrientation().RowAt(2);
    manip->StartAction(FbxCameraManipulator::ePan, 0, 0);
    // Below the threshold nothing moves, and the pointer is not taken: the motions add up.
    manip->MoveAction(0.0000005f, 0);
    EvalManipExpectXYZ(manip->GetDesiredPosition(), 0, 0, distance, 0);
    manip->MoveAction(4, 0);
    EvalManipExpectXYZ(manip->GetDesiredPosition(), side.x * 4, side.y * 4, distance + side.z * 4, 1e-6);
    EvalManipExpectXYZ(manip->GetDesiredTarget(), side.x * 4, side.y * 4, side.z * 4, 1e-6);
    manip->StopAction();

    // Half the distance: half the motion. Without a viewport width: the motion unscaled.
    manip->ReadCameraState();
    EvalManipSet(cameraNode->LclTranslation, 0, 0, 50);
    manip->ReadCameraState();
    manip->DoAction(FbxCameraManipulator::ePan, 4, 0);
    EXPECT_NEAR((manip->GetDesiredTarget() - FbxVec4d(0, 0, 0, 1)).Length(), 2.0, 1e-6);
    manip->ReadCameraState();
    manip->ViewportWidth.Set(0.0f);
    manip->DoAction(FbxCameraManipulator::ePan, 4, 0);
    EXPECT_NEAR((manip->GetDesiredTarget() - FbxVec4d(0, 0, 0, 1)).Length(), 4.0, 1e-6);
    EXPECT_TRUE(std::isfinite(manip->GetDesiredPosition().x));

    // An orbit started on an orthogonal camera pans.
    Orthogonal();
    manip->ReadCameraState();
    manip->StartAction(FbxCameraManipulator::eOrbit, 0, 0);
    EXPECT_EQ(manip->GetActiveAction(), FbxCameraManipulator::eFreePan);
    manip->MoveAction(5, 0);
    EXPECT_NEAR((manip->GetDesiredTarget() - FbxVec4d(0, 0, 0, 1)).Length(), 5.0, 1e-6);
}

TEST_F(EvalManipTest, ApplyAtOnceOrSmoothed)
{
    Connect();
    manip->ViewportWidth.Set(100.0f);
    // Already there: nothing is written, not even a differing rotation.
    EvalManipSet(cameraNode->LclRotation, 1, 2, 3);
    manip->ApplyToCamera(FbxTickTime(FbxTickTime::kTicksPerSecond));
    EvalManipExpectXYZ(EvalManipRead(cameraNode->LclRotation), 1, 2, 3);
    manip->AimAtTarget();
    manip->ReadCameraState();

    // Smoothed at speed 10 over 0.05 s: half the way; the view lines stay parallel for a pan.
    manip->DoAction(FbxCameraManipulator::ePan, 0, 10);
    const FbxVec4d goal = manip->GetDesiredPosition();
    const FbxVec4d goalTarget = manip->GetDesiredTarget();
    EXPECT_NEAR(goalTarget.Length(), 10.0, 1e-6);
    manip->ApplyToCamera(FbxTickTime(FbxTickTime::kTicksPerSecond / 20));
    const FbxVec4d half = EvalManipRead(cameraNode->LclTranslation);
    EXPECT_NEAR((half - FbxVec4d(0, 0, distance, 1)).Length(), 5.0, 1e-6);
    EvalManipExpectXYZ(EvalManipRead(target->LclTranslation), goalTarget.x / 2, goalTarget.y / 2, goalTarget.z / 2);
    // A tenth of a second or more finishes.
    manip->ApplyToCamera(FbxTickTime(FbxTickTime::kTicksPerSecond / 10));
    EvalManipExpectXYZ(EvalManipRead(cameraNode->LclTranslation), goal.x, goal.y, goal.z, 1e-6);

    // "Smooth" off writes the desired state exactly, orbit included.
    manip->Smooth.Set(false);
    manip->DoAction(FbxCameraManipulator::eOrbit, 30, 0);
    const FbxVec4d orbited = manip->GetDesiredPosition();
    manip->ApplyToCamera(FbxTickTime(FbxTickTime::kTicksPerSecond / 100));
    EvalManipExpectXYZ(EvalManipRead(cameraNode->LclTranslation), orbited.x, orbited.y, orbited.z, 1e-9);
    manip->ReadCameraState();
    EXPECT_EQ(manip->GetDesiredOrientation().Compare(manip->ReadOrientation(), 1e-9), 0);
}

TEST_F(EvalManipTest, FramingAndRetargeting)
{
    Connect();
    EXPECT_FALSE(manip->FrameScene()); // nothing to frame
    FbxNode* nearTriangle = MakeTriangle("near", 2);
    MakeTriangle("far", 0);
    EXPECT_FALSE(manip->FrameFlagged()); // no node carries the user flag

    ASSERT_TRUE(manip->FrameScene());
    EvalManipExpectXYZ(manip->GetDesiredTarget(), 0, 0, 1);
    const FbxVec4d eye = manip->GetDesiredPosition();
    EXPECT_NEAR(eye.x, 0, 1e-9);
    EXPECT_GT(eye.z, 3.0); // along the view, outside the box

    // A zero aspect ratio leaves no fitting distance: framing is refused.
    FbxObjectProperty aspect = camera->Property(FbxCamera::FilmAspectRatio);
    aspect.SetDouble(0.0);
    EXPECT_FALSE(manip->FrameScene());
    EvalManipExpectXYZ(manip->GetDesiredPosition(), eye.x, eye.y, eye.z, 0);
    // So does a zero field of view (no focal length).
    aspect.SetDouble(1.5);
    FbxObjectProperty focal = camera->Property(FbxCamera::FocalLength);
    const double lens = focal.GetDouble();
    focal.SetDouble(0.0);
    EXPECT_FALSE(manip->FrameScene());
    EvalManipExpectXYZ(manip->GetDesiredPosition(), eye.x, eye.y, eye.z, 0);
    focal.SetDouble(lens);

    // Over two overlapping meshes the hit nearest to the camera becomes the target; the view keeps its direction.
    manip->ReadCameraState();
    manip->ViewportWidth.Set(640.0f);
    manip->ViewportHeight.Set(480.0f);
    manip->RetargetAtPoint(320, 240);
    EvalManipExpectXYZ(manip->GetDesiredTarget(), 0, 0, 2, 1e-6);
    EvalManipExpectXYZ(manip->GetDesiredPosition(), 0, 0, distance + 2, 1e-6);
    // Over empty space nothing changes.
    manip->RetargetAtPoint(5, 5);
    EvalManipExpectXYZ(manip->GetDesiredTarget(), 0, 0, 2, 1e-6);
    (void)nearTriangle;
}

} // namespace
