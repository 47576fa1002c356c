/*
 * Turns pointer movement into camera motion in two stages that share one desired state: position,
 * target, up-node position, orientation and orthogonal zoom. StartAction records the pointer and
 * the camera axes, MoveAction changes the desired state by the pointer's movement since the last
 * call, and ApplyToCamera brings the connected camera and its nodes to that state, in one jump or
 * eased over time. FrameBox and RetargetAtPoint also change just the desired state, so their
 * result shows after ApplyToCamera runs. Connecting a camera saves its pose, aims it at its target
 * and reloads the desired state; a camera with animated roll or an animated node chain is refused.
 */
#include "sdk/fbx/scene/FbxCameraManipulator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxPropertyValueBlock.h"
#include "sdk/fbx/core/FbxQuat.h"
#include "sdk/fbx/scene/FbxAnimEvaluator.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxCameraManipulator, CameraManipulator);

namespace {

constexpr double kManipEpsilon = 1e-6;
constexpr double kHalfDegreeInRadians = 0.008726646259971648; // pi / 360
// Dolly steps are proportional to the zoom itself, so a zoom of zero could never grow again; this
// floor keeps it movable.
constexpr double kMinOrthoZoom = 0.001;

bool ManipIsZero(const FbxVec4d& v, double tolerance = kManipEpsilon)
{
    return v.EqualsWithin(FbxVec4d(0.0, 0.0, 0.0, 0.0), tolerance);
}

bool ManipDiffers(const FbxVec4d& a, const FbxVec4d& b, double tolerance = kManipEpsilon)
{
    return !a.EqualsWithin(b, tolerance);
}

FbxVec4d ManipNormalized(FbxVec4d v)
{
    v.Normalize();
    return v;
}

// The result has w = 1. Callers that need a plain direction or Euler triple set w to 0 themselves,
// as ReadOrientation does.
FbxVec4d ManipRead(const FbxDouble3Property& property)
{
    double xyz[3] = {0.0, 0.0, 0.0};
    property.Get(xyz);
    return FbxVec4d(xyz[0], xyz[1], xyz[2], 1.0);
}

// A node's "Lcl Translation" or "Lcl Rotation": the value, then the channels of its curve node in the current layer
// (none is made).
void ManipWrite(FbxDouble3Property& property, const FbxVec4d& v)
{
    const double xyz[3] = {v.x, v.y, v.z};
    property.SetValue(xyz, kFbxDouble3Type, true);
    FbxObject* object = property.GetCurveNode(false);
    if (object == nullptr || !object->Is(FbxAnimCurveNode::StaticClassId())) return;
    auto* curveNode = static_cast<FbxAnimCurveNode*>(object);
    for (int c = 0; c < 3; ++c) curveNode->SetChannelValue(c, xyz[c]);
}

// The value of a property at the time, through the evaluator that serves it; the stored value without one.
double ManipValueAt(const FbxObjectProperty& property, FbxTickTime time)
{
    // The stored value is read first, so each path that finds no evaluator, record or value still
    // returns something usable.
    double value = property.GetDouble();
    FbxObject* object = property.GetAnimationEvaluator();
    if (object == nullptr || !object->Is(FbxAnimEvaluator::StaticClassId())) return value;
    FbxPropertyEvalEntry* record = static_cast<FbxAnimEvaluator*>(object)->GetPropertyEvaluationRecord(property, time);
    if (record != nullptr && record->value != nullptr) record->value->GetValue(&value, kFbxDoubleType);
    return value;
}

// Takes the first connected source that is a node and skips sources of other classes; null when
// there is none.
FbxNode* ManipFirstNodeSource(const FbxObjectProperty& property)
{
    const int32_t count = property.GetSrcObjectCount();
    for (int32_t i = 0; i < count; ++i) {
        if (FbxNode* node = FbxNode::Cast(property.GetSrcObject(i))) return node;
    }
    return nullptr;
}

double ManipClampZoom(double zoom) { return zoom <= kMinOrthoZoom ? kMinOrthoZoom : zoom; }

} // namespace

// Climbs from the node through its parents, because an animated ancestor moves the camera as much
// as its own curves do. A null node counts as not animated.
bool FbxIsNodeChainAnimated(const FbxNode* node)
{
    for (const FbxNode* at = node; at != nullptr; at = at->GetParent()) {
        if (at->LclTranslation.IsAnimated() || at->LclRotation.IsAnimated() || at->LclScaling.IsAnimated()) {
            return true;
        }
    }
    return false;
}

// ---- object ------------------------------------------------------------------------------------

FbxCameraManipulator::FbxCameraManipulator(FbxManager* manager, const char* name) : FbxObject(manager, name) {}

// Restoring the camera is left to Teardown; destruction itself does not touch it.
FbxCameraManipulator::~FbxCameraManipulator() = default;

void FbxCameraManipulator::ConstructProperties(const FbxObject* cloneSource)
{
    FbxObject::ConstructProperties(cloneSource);
    SetObjectFlags(4, false);
    // With no camera connected this leaves default vectors, a zoom of 0 and no action in progress.
    ReadCameraState();
}

void FbxCameraManipulator::InitPropertyValues(bool force)
{
    FbxObject::InitPropertyValues(force);
    // Defaults are handed over by address, so each local has the type its property is declared
    // with: float for the viewport, double for the speed, bool for the switches. The viewport
    // width of 0 makes MoveAction use pointer motion unscaled until a real width is set.
    const float zero = 0.0f;
    const bool yes = true;
    const bool no = false;
    const double speed = 10.0;
    Camera.StaticInit(this, "Camera", FbxDataTypeHandle(FbxDataTypeIndex::Object), nullptr, force);
    ViewportWidth.StaticInit(this, "ViewportWidth", FbxDataTypeHandle(FbxDataTypeIndex::Float), &zero, force);
    ViewportHeight.StaticInit(this, "ViewportHeight", FbxDataTypeHandle(FbxDataTypeIndex::Float), &zero, force);
    Smooth.StaticInit(this, "Smooth", FbxDataTypeHandle(FbxDataTypeIndex::Bool), &yes, force);
    SmoothSpeed.StaticInit(this, "SmoothSpeed", FbxDataTypeHandle(FbxDataTypeIndex::Number), &speed, force);
    InvertX.StaticInit(this, "InvertX", FbxDataTypeHandle(FbxDataTypeIndex::Bool), &no, force);
    InvertY.StaticInit(this, "InvertY", FbxDataTypeHandle(FbxDataTypeIndex::Bool), &no, force);
    Restore.StaticInit(this, "Restore", FbxDataTypeHandle(FbxDataTypeIndex::Bool), &no, force);
}

// Puts back the position, rotation and target saved when the camera was connected, provided
// Restore is on. The writes reach the nodes through the Camera connection, so this has to run
// while the camera is still connected. Zoom and up node are not part of the saved pose.
void FbxCameraManipulator::RestoreSavedState()
{
    bool restore = false;
    Restore.Get(restore);
    if (!restore || GetCamera() == nullptr) return;
    WriteCameraPosition(mSavedPosition);
    WriteCameraRotation(mSavedRotation);
    WriteTargetPosition(mSavedTarget);
}

void FbxCameraManipulator::Teardown(bool recursive)
{
    // Comes before the base class teardown because the restore still needs the Camera connection.
    RestoreSavedState();
    FbxObject::Teardown(recursive);
}

// Vetoes a connection at the request stage, before it is made, when the source is an animated
// camera object and the destination is the Camera property. Other events go to the base class.
bool FbxCameraManipulator::ConnectNotify(const FbxConnectEvent& event)
{
    if (event.kind == FbxConnectEvent::ConnectRequest && event.direction == FbxConnectEvent::FromDestination
        && Camera.IsValid() && event.destination == Camera && event.source.IsValid() && event.source.IsRoot()) {
        FbxObject* other = event.source.GetOwnerObject();
        if (other != nullptr && other->Is(FbxCamera::StaticClassId())
            && IsCameraAnimated(static_cast<FbxCamera*>(other))) {
            return false;
        }
    }
    return FbxObject::ConnectNotify(event);
}

bool FbxCameraManipulator::PropertyNotify(int32_t type, const FbxObjectProperty& property)
{
    if (Camera.IsValid() && property == Camera) {
        if (type == 0) {
            // At this point GetCamera still has to return the camera being given up, since the
            // saved pose belongs to that one.
            RestoreSavedState();
        } else if (type == 1) {
            // The order matters: the pose is saved before AimAtTarget overwrites the rotation, and
            // ReadCameraState comes last so that the desired orientation is the aimed one rather
            // than the one found on the camera.
            mSavedPosition = ReadCameraPosition();
            mSavedRotation = ReadCameraRotation();
            mSavedTarget = ReadTargetPosition();
            AimAtTarget();
            ReadCameraState();
        }
    }
    return FbxObject::PropertyNotify(type, property);
}

// Tests the roll and the chain above the camera's first node. A null camera gives false, which
// lets SetCamera(nullptr) pass and simply disconnect.
bool FbxCameraManipulator::IsCameraAnimated(const FbxCamera* camera)
{
    if (camera == nullptr) return false;
    return camera->Property(FbxCamera::Roll).IsAnimated() || FbxIsNodeChainAnimated(camera->GetNode(0));
}

// Replaces the connected camera, or disconnects it when given null. The checks run left to right
// and stop at the first refusal, so the set request is sent only for a camera that may be
// connected.
bool FbxCameraManipulator::SetCamera(FbxCamera* camera)
{
    // A camera the connection would refuse leaves the current one in place.
    if (!Camera.IsValid() || IsCameraAnimated(camera) || !Camera.NotifySetRequest()) return false;
    Camera.DisconnectAllSrcObject();
    if (camera != nullptr && !Camera.ConnectSrcObject(camera)) {
        // The old camera is already disconnected here, so the change is still announced although
        // the call reports failure; the manipulator is left without a camera.
        Camera.NotifySet();
        return false;
    }
    return Camera.NotifySet();
}

// ---- surroundings and accessors ------------------------------------------------------------------

FbxCamera* FbxCameraManipulator::GetCamera() const
{
    if (!Camera.IsValid()) return nullptr;
    FbxObject* source = Camera.GetSrcObject(0);
    return (source != nullptr && source->Is(FbxCamera::StaticClassId())) ? static_cast<FbxCamera*>(source) : nullptr;
}

FbxNode* FbxCameraManipulator::GetCameraNode() const
{
    FbxCamera* camera = GetCamera();
    return camera != nullptr ? camera->GetNode(0) : nullptr;
}

FbxNode* FbxCameraManipulator::GetLookAtNode() const
{
    FbxNode* node = GetCameraNode();
    return node != nullptr ? ManipFirstNodeSource(node->LookAtProperty) : nullptr;
}

FbxNode* FbxCameraManipulator::GetUpVectorNode() const
{
    FbxNode* node = GetCameraNode();
    return node != nullptr ? ManipFirstNodeSource(node->UpVectorProperty) : nullptr;
}

// This is the node's local translation with no parent transform applied. The target and up node
// are read the same way, and the arithmetic between them treats all three as lying in one space.
FbxVec4d FbxCameraManipulator::ReadCameraPosition() const
{
    FbxNode* node = GetCameraNode();
    return node != nullptr ? ManipRead(node->LclTranslation) : FbxVec4d();
}

void FbxCameraManipulator::WriteCameraPosition(const FbxVec4d& v)
{
    if (FbxNode* node = GetCameraNode()) ManipWrite(node->LclTranslation, v);
}

FbxVec4d FbxCameraManipulator::ReadCameraRotation() const
{
    FbxNode* node = GetCameraNode();
    return node != nullptr ? ManipRead(node->LclRotation) : FbxVec4d();
}

void FbxCameraManipulator::WriteCameraRotation(const FbxVec4d& v)
{
    if (FbxNode* node = GetCameraNode()) ManipWrite(node->LclRotation, v);
}

// A look-at node takes precedence over the camera's own InterestPosition. WriteTargetPosition
// makes the same choice, so a value is written back to the place it was read from.
FbxVec4d FbxCameraManipulator::ReadTargetPosition() const
{
    if (FbxNode* target = GetLookAtNode()) return ManipRead(target->LclTranslation);
    FbxCamera* camera = GetCamera();
    if (camera == nullptr) return FbxVec4d();
    double xyz[3] = {0.0, 0.0, 0.0};
    camera->Property(FbxCamera::InterestPosition).GetDouble3(xyz);
    return FbxVec4d(xyz[0], xyz[1], xyz[2], 1.0);
}

void FbxCameraManipulator::WriteTargetPosition(const FbxVec4d& v)
{
    if (FbxNode* target = GetLookAtNode()) {
        ManipWrite(target->LclTranslation, v);
        return;
    }
    if (FbxCamera* camera = GetCamera()) {
        const double xyz[3] = {v.x, v.y, v.z};
        FbxObjectProperty interest = camera->Property(FbxCamera::InterestPosition);
        interest.SetDouble3(xyz);
    }
}

FbxVec4d FbxCameraManipulator::ReadUpNodePosition() const
{
    FbxNode* up = GetUpVectorNode();
    return up != nullptr ? ManipRead(up->LclTranslation) : FbxVec4d();
}

void FbxCameraManipulator::WriteUpNodePosition(const FbxVec4d& v)
{
    if (FbxNode* up = GetUpVectorNode()) ManipWrite(up->LclTranslation, v);
}

// Combines the node's rotation with its post-rotation, rotation times post, so the matrix
// describes where the camera really faces. Its rows 0, 1 and 2 are the view, up and side axes that
// StartAction picks out.
FbxAffineMatrix FbxCameraManipulator::ReadOrientation() const
{
    FbxAffineMatrix m;
    FbxVec4d rotation = ReadCameraRotation();
    // ManipRead leaves w at 1; the Euler triple is passed with w at 0.
    rotation.w = 0.0;
    m.SetRotationPartFromEuler(rotation);
    if (FbxNode* node = GetCameraNode()) {
        FbxAffineMatrix q;
        FbxVec4d post = ManipRead(node->PostRotation);
        post.w = 0.0;
        q.SetRotationPartFromEuler(post);
        m = m.Multiply(q);
    }
    return m;
}

// The inverse of ReadOrientation: since reading gives rotation times post, the rotation to store
// is m times the inverse of post. Leaving out either half would add the post-rotation again on
// each read and write.
void FbxCameraManipulator::WriteOrientation(const FbxAffineMatrix& m)
{
    FbxAffineMatrix w = m;
    if (FbxNode* node = GetCameraNode()) {
        FbxAffineMatrix q;
        FbxVec4d post = ManipRead(node->PostRotation);
        post.w = 0.0;
        q.SetRotationPartFromEuler(post);
        w = w.Multiply(q.Inverse());
    }
    FbxVec4d euler = w.GetRotationPartEuler();
    euler.w = 1.0;
    WriteCameraRotation(euler);
}

// Gives 0, the same value as a perspective camera, when none is connected, so callers test
// GetCamera first.
int32_t FbxCameraManipulator::ProjectionType() const
{
    FbxCamera* camera = GetCamera();
    return camera != nullptr ? FbxCamera::ReadEnum(camera->Property(FbxCamera::CameraProjectionType)) : 0;
}

double FbxCameraManipulator::CameraOrthoZoom() const
{
    FbxCamera* camera = GetCamera();
    return camera != nullptr ? camera->Property(FbxCamera::OrthoZoom).GetDouble() : 0.0;
}

// Drops any action in progress and makes the desired state equal to the camera's current one, so a
// following ApplyToCamera finds nothing to move.
void FbxCameraManipulator::ReadCameraState()
{
    mAction = eNone;
    mLastX = mLastY = mLastZ = 0.0f;
    mStartPosition = mSideAxis = mUpAxis = mViewAxis = FbxVec4d();
    mUpsideDown = false;
    mOrthoZoom = CameraOrthoZoom();
    mDesiredPosition = ReadCameraPosition();
    mDesiredTarget = ReadTargetPosition();
    mDesiredUpPosition = ReadUpNodePosition();
    mDesiredOrientation = ReadOrientation();
}

// ---- look-at frames ------------------------------------------------------------------------------

double FbxCameraManipulator::ComputeLookAtAxes(FbxVec4d& back, FbxVec4d& up, FbxVec4d& side, const FbxVec4d& eye,
                                               const FbxVec4d& target, const FbxVec4d& upHint) const
{
    if (GetCamera() == nullptr) return 0.0;
    // Points from the target to the eye, against the direction of sight. With eye (0,0,10), target
    // at the origin and hint (0,1,0), back is (0,0,1), side is (-1,0,0) and up comes out as
    // (0,1,0).
    back = eye - target;
    const double length = back.Length();
    // Eye and target at the same point give no direction, so the x axis stands in. The returned
    // length is still the real distance, taken before normalizing.
    if (ManipIsZero(back)) back.x = 1.0;
    else back.Normalize();
    up = upHint;
    if (ManipIsZero(up)) up.y = 1.0;
    side = ManipNormalized(back.CrossProduct(up));
    // The hint need not be perpendicular to the view; crossing side with back again yields an up
    // axis that is.
    up = ManipNormalized(side.CrossProduct(back));
    return length;
}

void FbxCameraManipulator::ComputeLookAtMatrix(FbxAffineMatrix& m, const FbxVec4d& eye, const FbxVec4d& target,
                                               const FbxVec4d& upHint) const
{
    FbxVec4d back;
    FbxVec4d up;
    FbxVec4d side;
    if (GetCamera() == nullptr) return;
    ComputeLookAtAxes(back, up, side, eye, target, upHint);
    // Rows 0 to 2 hold back, up and side, the order in which StartAction reads them. The remaining
    // row is left as the caller passed it, and without a camera the whole matrix is.
    m.AssignRow(0, FbxVec4d(back.x, back.y, back.z, 0.0));
    m.AssignRow(1, FbxVec4d(up.x, up.y, up.z, 0.0));
    m.AssignRow(2, FbxVec4d(side.x, side.y, side.z, 0.0));
}

// Rewrites the camera's rotation to face its target from where it stands. The up hint is the
// camera's UpVector property; the up node's position plays no part.
void FbxCameraManipulator::AimAtTarget()
{
    FbxCamera* camera = GetCamera();
    if (camera == nullptr) return;
    double hint[3] = {0.0, 1.0, 0.0};
    camera->Property(FbxCamera::UpVector).GetDouble3(hint);
    FbxAffineMatrix m;
    ComputeLookAtMatrix(m, ReadCameraPosition(), ReadTargetPosition(), FbxVec4d(hint[0], hint[1], hint[2], 1.0));
    WriteOrientation(m);
}

// ---- actions -----------------------------------------------------------------------------------

void FbxCameraManipulator::StartAction(int32_t action, float x, float y)
{
    // Clearing first means that a call without a camera ends the old action too, and MoveAction
    // then does nothing.
    if (mAction != eNone) mAction = eNone;
    FbxCamera* camera = GetCamera();
    if (camera == nullptr) return;
    mAction = action;
    mLastX = x;
    mLastY = y;
    mLastZ = 0.0f;
    // The axes and position are frozen for the whole action, so a pan keeps its directions and
    // ClampDolly can tell from which side of the target the camera started.
    mStartPosition = mDesiredPosition;
    mSideAxis = mDesiredOrientation.RowAt(2);
    mUpAxis = mDesiredOrientation.RowAt(1);
    mViewAxis = mDesiredOrientation.RowAt(0);
    const int32_t projection = ProjectionType();
    if (projection == 1 && action == eOrbit) {
        // An orthogonal camera does not orbit.
        mAction = eFreePan;
    } else if (projection == 0 && action == eOrbit) {
        // Decided once per action, so the horizontal sense of an orbit does not flip when the
        // camera passes over the pole in mid-drag. The test needs the camera's own up axis and
        // therefore precedes its replacement by the UpVector property.
        mUpsideDown = mUpAxis.DotProduct(FbxVec4d(0.0, 1.0, 0.0, 0.0)) < 0.0;
        double up[3] = {0.0, 1.0, 0.0};
        camera->Property(FbxCamera::UpVector).GetDouble3(up);
        mUpAxis = FbxVec4d(up[0], up[1], up[2], 1.0);
    }
}

// Keeps a dolly from reaching or passing the target: a position closer than 1 unit, or on the far
// side as seen from the start, becomes the point 1 unit from the target on the starting side. With
// target at 0 and start at z = 10, a move to z = -3 gives a negative dot product and returns z =
// 1.
FbxVec4d FbxCameraManipulator::ClampDolly(const FbxVec4d& n) const
{
    const FbxVec4d toTarget = mDesiredTarget - n;
    if (toTarget.Length() < 1.0 || (mDesiredTarget - mStartPosition).DotProduct(toTarget) < 0.0) {
        return mDesiredTarget - ManipNormalized(mDesiredTarget - mStartPosition);
    }
    return n;
}

void FbxCameraManipulator::MoveAction(float x, float y, float z)
{
    if (GetCamera() == nullptr || mAction == eNone) return;
    double dx = static_cast<double>(x - mLastX);
    double dy = static_cast<double>(y - mLastY);
    const double dz = static_cast<double>(z - mLastZ);
    // Returning before the last position is updated lets movements too small to count add up until
    // they do.
    if (std::fabs(dx) <= kManipEpsilon && std::fabs(dy) <= kManipEpsilon && std::fabs(dz) <= kManipEpsilon) return;
    bool invert = false;
    if (InvertX.Get(invert) && invert) dx = -dx;
    invert = false;
    if (InvertY.Get(invert) && invert) dy = -dy;

    FbxVec4d s = mSideAxis;
    FbxVec4d u = mUpAxis;
    FbxVec4d v = mViewAxis;
    const int32_t projection = ProjectionType();
    const bool hasUpNode = GetUpVectorNode() != nullptr;
    if (mAction != eOrbit) {
        const double d = (mDesiredTarget - mDesiredPosition).Length();
        // The dolly step per pointer unit is a thousandth of the target distance, held between
        // 0.01 and 1000. At distance 500 it is 0.5, so a drag of 10 moves 5 units; at distance 5
        // the lower limit applies and the camera does not stall.
        const double c = d / 1000.0 >= 1000.0 ? 1000.0 : (d / 1000.0 > 0.01 ? d / 1000.0 : 0.01);
        v = v * c;
        if (projection == 0) {
            float width = 0.0f;
            ViewportWidth.Get(width);
            // Without a viewport width there is no pointer-to-scene scale: the motion is taken as it is.
            if (width != 0.0f) {
                // Scales a pan so that a drag across the full viewport width moves the view by the
                // target distance: at distance 100 and width 800, one pointer unit is 0.125 scene
                // units.
                const double k = d / static_cast<double>(width);
                s = s * k;
                u = u * k;
            }
        }
    }

    switch (mAction) {
    case eOrbit: {
        if (!mUpsideDown) dx = -dx;
        // Horizontal movement turns about the up vector, vertical movement about the current side
        // axis, which is read afresh because earlier moves have already turned it. A drag of 30
        // gives an angle of 10.
        const FbxQuat q = FbxQuat::ConstructAxisAngle(u, dx / 3.0)
                                  .Multiply(FbxQuat::ConstructAxisAngle(mDesiredOrientation.RowAt(2), dy / 3.0));
        FbxAffineMatrix r;
        r.SetRotationPartFromQuaternion(q);
        // Position, up node and orientation all get the same rotation about the target, so the
        // distance is kept and the camera stays aimed.
        mDesiredPosition = mDesiredTarget + r.TransformPoint(mDesiredPosition - mDesiredTarget);
        if (hasUpNode) mDesiredUpPosition = mDesiredTarget + r.TransformPoint(mDesiredUpPosition - mDesiredTarget);
        mDesiredOrientation = r.Multiply(mDesiredOrientation);
        break;
    }
    case eDolly:
        if (projection != 0) {
            // Without perspective, moving along the view would not change the picture's size, so
            // the zoom changes instead. A zoom of 2 with dy - dx = 100 becomes 2.2.
            mOrthoZoom = ManipClampZoom(mOrthoZoom + (dy - dx) * mOrthoZoom / 1000.0);
        } else {
            const FbxVec4d n = ClampDolly(mDesiredPosition + v * (dy - dx));
            if (ManipDiffers(n, mDesiredPosition)) {
                // Uses the old desired position to find the offset, so it must come before the
                // assignment below.
                if (hasUpNode) mDesiredUpPosition += n - mDesiredPosition;
                mDesiredPosition = n;
            }
        }
        break;
    case ePan: {
        FbxVec4d p = s * dx + u * dy;
        if (projection == 1) p = p * mOrthoZoom;
        mDesiredPosition += p;
        mDesiredTarget += p;
        if (hasUpNode) mDesiredUpPosition += p;
        break;
    }
    case eFreePan: {
        FbxVec4d p = s * dx + u * dy;
        FbxVec4d d = v * -dz;
        if (projection == 0) {
            // The depth movement passes through the same clamp as a dolly, and d is then
            // recomputed as the step that the clamp allowed.
            const FbxVec4d n = ClampDolly(mDesiredPosition + d);
            d = n - mDesiredPosition;
            if (!ManipDiffers(n, mDesiredPosition)) d = FbxVec4d();
        } else {
            // The zoom is updated first so that the pan is scaled by the new value. With zoom 1
            // and dz = 50 the zoom becomes 0.95.
            mOrthoZoom = ManipClampZoom(mOrthoZoom - mOrthoZoom / 1000.0 * dz);
            p = p * mOrthoZoom;
            d = FbxVec4d();
        }
        // The camera takes both pan and depth, the target the pan alone; otherwise the depth
        // movement would never change the distance between them.
        mDesiredPosition += p + d;
        mDesiredTarget += p;
        if (hasUpNode) mDesiredUpPosition += p + d;
        break;
    }
    default:
        break;
    }
    mLastX = x;
    mLastY = y;
    mLastZ = z;
}

// Runs a complete action in one call. Starting at pointer position (0,0) makes the arguments count
// as offsets, and the action is closed afterwards.
void FbxCameraManipulator::DoAction(int32_t action, float dx, float dy, float dz)
{
    StartAction(action, 0.0f, 0.0f);
    MoveAction(dx, dy, dz);
    mAction = eNone;
}

// ---- applying the desired state ------------------------------------------------------------------

void FbxCameraManipulator::ApplyToCamera(FbxTickTime elapsed)
{
    FbxCamera* camera = GetCamera();
    if (camera == nullptr) return;
    FbxVec4d p = ReadCameraPosition();
    FbxVec4d t = ReadTargetPosition();
    double z = CameraOrthoZoom();
    // Giving all four points the same w leaves just x, y and z to decide the comparisons that
    // follow.
    p.w = t.w = mDesiredPosition.w = mDesiredTarget.w = 1.0;
    if (!ManipDiffers(p, mDesiredPosition) && !ManipDiffers(t, mDesiredTarget)
        && std::fabs(z - mOrthoZoom) <= kManipEpsilon) {
        return;
    }
    const bool hasUpNode = GetUpVectorNode() != nullptr;
    const bool ortho = ProjectionType() == 1;
    FbxAffineMatrix c = ReadOrientation();
    FbxVec4d uc = hasUpNode ? ReadUpNodePosition() : FbxVec4d();
    bool smooth = true;
    Smooth.Get(smooth);
    // An eased step covers a fraction of what remains and would approach the goal without landing
    // on it, so a small enough gap is closed by a jump.
    const bool near = !ManipDiffers(p, mDesiredPosition, 0.01) && !ManipDiffers(t, mDesiredTarget, 0.01)
                      && std::fabs(z - mOrthoZoom) <= 1e-5;
    if (!smooth || elapsed.Get() == 0 || near) {
        c = mDesiredOrientation;
        p = mDesiredPosition;
        t = mDesiredTarget;
        if (hasUpNode) uc = mDesiredUpPosition;
        if (ortho) z = mOrthoZoom;
    } else {
        double speed = 10.0;
        SmoothSpeed.Get(speed);
        // The fraction of the remaining gap covered by this call, capped at 1 to prevent
        // overshooting. At speed 10, a sixtieth of a second covers about 0.17 of it, and a tenth
        // of a second or more covers it all.
        const double k = std::min(1.0, std::fabs(elapsed.GetSecondsDouble() * speed));
        const FbxVec4d a = p - t;
        const FbxVec4d b = mDesiredPosition - mDesiredTarget;
        if (!ManipDiffers(a.CrossProduct(b), FbxVec4d(0.0, 0.0, 0.0, 1.0))) {
            // Parallel view lines: straight toward the desired position.
            p += (mDesiredPosition - p) * k;
            if (hasUpNode) uc += (mDesiredUpPosition - uc) * k;
        } else {
            // Turn about the target along the shorter arc, then close the distance and move the target.
            const FbxAffineMatrix s = c.SlerpRotation(mDesiredOrientation, k);
            // The rotation that leads from the current orientation to the interpolated one. It
            // needs the old c and so precedes the assignment; applying it to the camera offset and
            // up node keeps them in step with the view.
            const FbxAffineMatrix r = s.Multiply(c.Inverse());
            c = s;
            p = t + r.TransformPoint(a);
            if (hasUpNode) uc = t + r.TransformPoint(uc - t);
            if (std::fabs(b.Length() - a.Length()) > kManipEpsilon) {
                // Moves along the view line by a share of the difference in distance. From 10
                // toward 20 with k = 0.5 the factor is -5, which backs the camera away to a
                // distance of 15.
                const FbxVec4d m = ManipNormalized(t - p) * ((a.Length() - b.Length()) * k);
                p += m;
                if (hasUpNode) uc += m;
            }
            if (ManipDiffers(FbxVec4d(t.x, t.y, t.z, 0.0),
                             FbxVec4d(mDesiredTarget.x, mDesiredTarget.y, mDesiredTarget.z, 0.0))) {
                // Shifts the camera by the same step that t takes below, so moving the target does
                // not disturb the offset just computed.
                const FbxVec4d toward = mDesiredTarget - t;
                const FbxVec4d m = ManipNormalized(toward) * (toward.Length() * k);
                p += m;
                if (hasUpNode) uc += m;
            }
        }
        // Comes after the camera position is settled, because the turn and the distance step are
        // measured from the old target.
        t += (mDesiredTarget - t) * k;
        if (ortho) z += (mOrthoZoom - z) * k;
    }
    WriteOrientation(c);
    WriteCameraPosition(p);
    WriteTargetPosition(t);
    if (hasUpNode) WriteUpNodePosition(uc);
    if (ortho) {
        FbxObjectProperty zoom = camera->Property(FbxCamera::OrthoZoom);
        zoom.SetValue(&z, kFbxDoubleType, true);
    }
}

// ---- framing and re-targeting --------------------------------------------------------------------

bool FbxCameraManipulator::FitIsDefined(FbxTickTime time, double* halfAngle, double* aspect) const
{
    FbxCamera* camera = GetCamera();
    if (camera == nullptr) return false;
    const double h = camera->ComputeFieldOfView(ManipValueAt(camera->Property(FbxCamera::FocalLength), time))
                     * kHalfDegreeInRadians;
    const double a = camera->Property(FbxCamera::FilmAspectRatio).GetDouble();
    if (halfAngle != nullptr) *halfAngle = h;
    if (aspect != nullptr) *aspect = a;
    return a != 0.0 && std::isfinite(a) && std::atan(h) != 0.0 && std::isfinite(h);
}

// Finds the point on the line from the centre toward the eye from which the box fits the view. It
// measures the box in the camera's frame, turns its size across the view into a distance, then
// adjusts that for the clipping planes. Outside perspective it also sets mOrthoZoom, and the
// direction comes from the saved pose instead of the eye.
FbxVec4d FbxCameraManipulator::ComputeFitPosition(const FbxVec4d& min, const FbxVec4d& max, const FbxVec4d& centre,
                                                  const FbxVec4d& eye, const FbxAffineMatrix& orientation,
                                                  FbxTickTime time)
{
    FbxVec4d dir = eye - centre;
    if (ManipIsZero(dir)) dir = FbxVec4d(1.0, 0.0, 0.0, 0.0);
    else dir.Normalize();
    FbxCamera* camera = GetCamera();
    if (camera == nullptr) return FbxVec4d();
    const bool perspective = ProjectionType() == 0;
    if (!perspective) dir = ManipNormalized(mSavedPosition - mSavedTarget);
    double h = 0.0;
    double aspect = 0.0;
    // A zero aspect ratio or field of view has no fitting distance (the arithmetic would divide by zero).
    if (!FitIsDefined(time, &h, &aspect)) return FbxVec4d();
    const double n = ManipValueAt(camera->Property(FbxCamera::NearPlane), time);
    const double f = ManipValueAt(camera->Property(FbxCamera::FarPlane), time);
    const FbxAffineMatrix inverse = orientation.Inverse();
    const FbxVec4d dl = inverse.TransformPoint(dir);
    double tmin = DBL_MAX;
    double tmax = -DBL_MAX;
    FbxVec4d lo(DBL_MAX, DBL_MAX, DBL_MAX, 0.0);
    FbxVec4d hi(-DBL_MAX, -DBL_MAX, -DBL_MAX, 0.0);
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of the counter choose min or max per axis; corner 5, binary 101, is
        // (max.x, min.y, max.z).
        const FbxVec4d c((corner & 1) ? max.x : min.x, (corner & 2) ? max.y : min.y, (corner & 4) ? max.z : min.z, 1.0);
        const FbxVec4d local = inverse.TransformPoint(c - centre);
        const double t = dl.DotProduct(local);
        tmin = std::min(tmin, t);
        tmax = std::max(tmax, t);
        // Splits each corner into depth along the view, tracked by tmin and tmax, and the part
        // across it, whose extents give the size to fit.
        const FbxVec4d p = FbxCamera::PerpendicularComponent(local, dl);
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], p[i]);
            hi[i] = std::max(hi[i], p[i]);
        }
    }
    const double s = perspective ? 1.0 / aspect : aspect;
    const double ex = std::fabs(hi.x - lo.x) * s;
    const double ey = std::fabs(hi.y - lo.y) * s;
    const double ez = std::fabs(hi.z - lo.z) * s;
    const double size = std::sqrt(ex * ex + ey * ey + ez * ez);
    double dist = size / std::atan(h);
    // A corner nearer than the near plane pushes the camera out by twice that plane's distance.
    // With n = 10, dist = 100 and tmax = 95 the gap is 5, so dist becomes 120 and the gap 25.
    if (dist - tmax < n || dist - tmin < n) dist += 2.0 * n;
    if (dist - tmax > f && dist - tmin > f) dist -= 2.0 * n;
    if (dist < 0.0) dist = n;
    if (!perspective) mOrthoZoom = size * 0.001;
    return centre + dir * dist;
}

bool FbxCameraManipulator::FrameBox(bool flaggedOnly, FbxTickTime time)
{
    FbxObject* sceneObject = GetScene();
    if (sceneObject == nullptr || !sceneObject->Is(FbxScene::StaticClassId()) || GetCamera() == nullptr) return false;
    auto* scene = static_cast<FbxScene*>(sceneObject);
    FbxVec4d min;
    FbxVec4d max;
    FbxVec4d centre;
    if (!scene->ComputeBoundingBox(min, max, centre, flaggedOnly, time)) return false;
    // Shifting the eye by the same offset as the target keeps the present viewing direction toward
    // the new centre.
    const FbxVec4d eye = mDesiredPosition + (centre - mDesiredTarget);
    // Checked beforehand because ComputeFitPosition returns a default vector when no fit exists,
    // which would be taken for a position. Up to here the desired state is unchanged, so a false
    // result leaves it intact.
    if (!FitIsDefined(time, nullptr, nullptr)) return false;
    const FbxVec4d fit = ComputeFitPosition(min, max, centre, eye, mDesiredOrientation, time);
    // The up node follows the camera's shift, which has to be measured before mDesiredPosition is
    // replaced.
    if (GetUpVectorNode() != nullptr) mDesiredUpPosition += fit - mDesiredPosition;
    mDesiredTarget = centre;
    mDesiredPosition = fit;
    return true;
}

// Casts a ray through the screen point and moves the target to the nearest hit among shown nodes
// other than the root. Camera and up node shift by the same offset, so the view slides without
// turning.
void FbxCameraManipulator::RetargetAtPoint(float x, float y, bool cullBackFaces, FbxTickTime time)
{
    FbxObject* sceneObject = GetScene();
    FbxCamera* camera = GetCamera();
    if (sceneObject == nullptr || !sceneObject->Is(FbxScene::StaticClassId()) || camera == nullptr) return;
    auto* scene = static_cast<FbxScene*>(sceneObject);
    std::vector<FbxNode*> candidates;
    const int32_t count = scene->GetNodeCount();
    for (int32_t i = 0; i < count; ++i) {
        FbxNode* node = FbxNode::Cast(scene->GetNode(i));
        if (node == nullptr || node == scene->GetRootNode()) continue;
        bool shown = false;
        node->Show.Get(shown);
        if (shown) candidates.push_back(node);
    }
    if (candidates.empty()) return;
    float width = 0.0f;
    float height = 0.0f;
    ViewportWidth.Get(width);
    ViewportHeight.Get(height);
    const FbxVec4d ray = camera->ComputeScreenRay(x, y, width, height, time);
    bool found = false;
    FbxVec4d best = mDesiredTarget;
    double bestDistance = DBL_MAX;
    for (FbxNode* node : candidates) {
        FbxVec4d hit;
        if (!node->IntersectRay(hit, mDesiredPosition, ray, cullBackFaces, time)) continue;
        const double distance = hit.DistanceTo(mDesiredPosition);
        // The strict comparison keeps the earlier node when two hits are equally far.
        if (!found || distance < bestDistance) {
            best = hit;
            bestDistance = distance;
            found = true;
        }
    }
    // Without a hit, best is still the current target, so this also covers a ray that met nothing.
    if (!ManipDiffers(best, mDesiredTarget)) return;
    const FbxVec4d m = best - mDesiredTarget;
    mDesiredTarget += m;
    mDesiredPosition += m;
    if (GetUpVectorNode() != nullptr) mDesiredUpPosition += m;
}

void FbxInstallEvalClassAllocators(FbxAllocateCallback* rows)
{
    // Fills in the table row for this class; the table itself belongs to the caller.
    FbxInstallClassAllocator<FbxCameraManipulator>(rows, FbxClassRow::CameraManipulator);
}

} // namespace Tessarine::fbx
