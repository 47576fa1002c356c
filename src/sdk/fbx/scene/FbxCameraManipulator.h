#pragma once
// Turns pointer input in a viewport into moves of one camera of a scene: orbit about the look-at point, dolly (zoom
// for an orthogonal camera), pan, pan with dolly, framing the shown nodes and re-targeting on the surface under the
// pointer. Actions change only a desired state kept here (camera and target positions, up-node position,
// orientation, orthogonal zoom); ApplyToCamera carries it into the camera's node, look-at node, up-vector node and
// "OrthoZoom", at once or smoothed over time. The camera is the first source of the "Camera" property (see
// SetCamera). A host-driven tool: nothing in the library calls it.

#include <cstdint>

#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxPropertyMembers.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/core/FbxVector.h"

namespace Tessarine::fbx {

class FbxCamera;
class FbxNode;

class FbxCameraManipulator : public FbxObject {
public:
    FBX_DECLARE_CLASS(FbxCameraManipulator);

    using FbxBoolMember = FbxTypedProperty<bool, kFbxBoolType>;
    using FbxFloatMember = FbxTypedProperty<float, kFbxFloatType>;
    using FbxDoubleMember = FbxTypedProperty<double, kFbxDoubleType>;
    using FbxReferenceMember = FbxTypedProperty<FbxObject*, kFbxReferenceType>;

    // Action codes.
    enum EAction : int32_t { eNone = 0, eOrbit = 1, eDolly = 2, ePan = 3, eFreePan = 4 };

    ~FbxCameraManipulator() override;
    // The base construction, then the desired state read from the camera (none yet).
    void ConstructProperties(const FbxObject* cloneSource) override;
    void InitPropertyValues(bool force) override;
    // With "Restore", the camera gets back its position, rotation and target of when it was connected.
    void Teardown(bool recursive) override;
    // Refuses a camera whose roll or whose node chain (translation, rotation, scaling) is animated.
    bool ConnectNotify(const FbxConnectEvent& event) override;
    // Around a change of "Camera": the outgoing camera restored (with "Restore"), the new one saved, aimed at its
    // target and read.
    bool PropertyNotify(int32_t type, const FbxObjectProperty& property) override;

    // Makes the camera the one driven (null: none), with the notifications a reference property sends; false
    // when the connection is refused.
    bool SetCamera(FbxCamera* camera);
    // Whether the camera's roll, or the translation, rotation or scaling of its node or an ancestor, is animated
    // (such a camera cannot be driven).
    static bool IsCameraAnimated(const FbxCamera* camera);

    // --- host operations ---
    void StartAction(int32_t action, float x, float y);
    void MoveAction(float x, float y, float z = 0.0f);
    void StopAction() { mAction = eNone; }
    void DoAction(int32_t action, float dx, float dy, float dz = 0.0f);
    int32_t GetActiveAction() const { return mAction; }
    bool FrameScene(FbxTickTime time = FbxTickTime(FbxTickTime::kInfinite)) { return FrameBox(false, time); }
    bool FrameFlagged(FbxTickTime time = FbxTickTime(FbxTickTime::kInfinite)) { return FrameBox(true, time); }
    bool FrameBox(bool flaggedOnly, FbxTickTime time);
    void RetargetAtPoint(float x, float y, bool cullBackFaces = false,
                         FbxTickTime time = FbxTickTime(FbxTickTime::kInfinite));
    void ApplyToCamera(FbxTickTime elapsed);
    void ReadCameraState();

    // --- the camera's surroundings ---
    FbxCamera* GetCamera() const;
    FbxNode* GetCameraNode() const;
    FbxNode* GetLookAtNode() const;
    FbxNode* GetUpVectorNode() const;

    // --- camera accessors (zero vectors and no writes without what they need) ---
    FbxVec4d ReadCameraPosition() const;
    void WriteCameraPosition(const FbxVec4d& v);
    FbxVec4d ReadCameraRotation() const;
    void WriteCameraRotation(const FbxVec4d& v);
    FbxVec4d ReadTargetPosition() const;
    void WriteTargetPosition(const FbxVec4d& v);
    FbxVec4d ReadUpNodePosition() const;
    void WriteUpNodePosition(const FbxVec4d& v);
    FbxAffineMatrix ReadOrientation() const;
    void WriteOrientation(const FbxAffineMatrix& m);

    // --- look-at frames ---
    // Back, up and side axes of a camera at eye looking at target; the eye's distance to the target (0 without a
    // camera, outputs untouched).
    double ComputeLookAtAxes(FbxVec4d& back, FbxVec4d& up, FbxVec4d& side, const FbxVec4d& eye, const FbxVec4d& target,
                             const FbxVec4d& upHint) const;
    // Rows 0 to 2 of m := back, up, side.
    void ComputeLookAtMatrix(FbxAffineMatrix& m, const FbxVec4d& eye, const FbxVec4d& target,
                             const FbxVec4d& upHint) const;
    void AimAtTarget();
    // Where the eye goes so that the box fills the view along the direction from the centre to eye.
    FbxVec4d ComputeFitPosition(const FbxVec4d& min, const FbxVec4d& max, const FbxVec4d& centre, const FbxVec4d& eye,
                                const FbxAffineMatrix& orientation, FbxTickTime time);

    // --- the desired state ---
    const FbxVec4d& GetDesiredPosition() const { return mDesiredPosition; }
    const FbxVec4d& GetDesiredTarget() const { return mDesiredTarget; }
    const FbxVec4d& GetDesiredUpPosition() const { return mDesiredUpPosition; }
    const FbxAffineMatrix& GetDesiredOrientation() const { return mDesiredOrientation; }
    double GetDesiredOrthoZoom() const { return mOrthoZoom; }

    FbxReferenceMember Camera;
    FbxFloatMember ViewportWidth;
    FbxFloatMember ViewportHeight;
    FbxBoolMember Smooth;
    FbxDoubleMember SmoothSpeed;
    FbxBoolMember InvertX;
    FbxBoolMember InvertY;
    FbxBoolMember Restore;

protected:
    friend class FbxObject;
    FbxCameraManipulator(FbxManager* manager, const char* name);

private:
    int32_t ProjectionType() const;
    double CameraOrthoZoom() const;
    // The perspective dolly target: N moved back to one unit in front of the target when it would come closer or
    // pass it.
    FbxVec4d ClampDolly(const FbxVec4d& n) const;
    void RestoreSavedState();
    // Whether the camera's aspect ratio and field of view at the time give a fitting distance; both read out.
    bool FitIsDefined(FbxTickTime time, double* halfAngle, double* aspect) const;

    int32_t mAction = eNone;
    float mLastX = 0.0f;
    float mLastY = 0.0f;
    float mLastZ = 0.0f;
    FbxVec4d mStartPosition;
    FbxVec4d mSideAxis;
    FbxVec4d mUpAxis;
    FbxVec4d mViewAxis;
    bool mUpsideDown = false;
    double mOrthoZoom = 0.0;
    FbxVec4d mDesiredPosition;
    FbxVec4d mDesiredTarget;
    FbxVec4d mDesiredUpPosition;
    FbxAffineMatrix mDesiredOrientation;
    FbxVec4d mSavedPosition;
    FbxVec4d mSavedRotation;
    FbxVec4d mSavedTarget;
};

// Whether the node or one of its ancestors has an animated translation, rotation or scaling.
bool FbxIsNodeChainAnimated(const FbxNode* node);

// Fills the manipulator's creation routine into the table of class rows.
void FbxInstallEvalClassAllocators(FbxAllocateCallback* rows);

} // namespace Tessarine::fbx
