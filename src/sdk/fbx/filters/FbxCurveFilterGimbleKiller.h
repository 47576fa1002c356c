#pragma once
// "Gimble Killer": a filter over the curves of one rotation (three Euler channels X, Y, Z in degrees, or four
// quaternion channels). Every key's angles become the equivalent closest to the previous key's, and where two
// consecutive keys are still so far apart that interpolating their angles would swing the joint the long way or
// through a flip (squared angle distance of 75 square degrees or more, about 8.66 degrees), keys taken along the
// shortest rotation between them are inserted, each step halved until it is small enough, never closer than
// 1/1200 s to the previous key. Keys of the curves inside the filter's span are replaced by the filtered ones; when
// the span's last key changed form, the keys after the span follow it (same rotations, no jump).
//
// Quaternion curves (four channels) have each key's sign made closest to the previous key's; nothing is inserted
// between them. The curves are first synchronised ("FCurve Key Synchronizer") when asked, so that all of them
// carry keys at the same times; curves that still differ in their key times are refused.

#include "sdk/fbx/animation/FbxAnimFilter.h"

#include <cstdint>

namespace Tessarine::fbx {

class FbxAnimCurveNode;
class FbxErrorState;
class KFCurve;

inline constexpr const char* kFbxGimbleNotAnimated = "Not all channels are animated";
inline constexpr const char* kFbxGimbleNotRotation = "Not a Rotation node";
inline constexpr const char* kFbxGimbleNotEnoughCurves = "Not enough animation curves";
inline constexpr const char* kFbxGimbleNoKeys = "No keys";
inline constexpr const char* kFbxGimbleUnsharedTimes = "The rotation curves do not share their key times";

class FbxCurveFilterGimbleKiller : public FbxCurveFilter {
public:
    // Squared angle distance (square degrees) from which a step between keys is subdivided.
    static constexpr double kMaxStepSquared = 75.0;
    // Keys closer than this (seconds) are never subdivided.
    static constexpr double kMinStepSeconds = 1.0 / 1200.0;
    // At most this many keys are inserted between two keys of the input (angles near a gimbal lock may keep the
    // Euler distance large however small the rotation).
    static constexpr int32_t kMaxInsertedPerStep = 1000;

    // Channel layouts of the curve nodes examined: Euler rotation, quaternion.
    static constexpr int32_t kKindEuler = 2;
    static constexpr int32_t kKindQuaternion = 4;

    FbxCurveFilterGimbleKiller();

    // Unbounded span, synchronisation on, no layout examined yet.
    void Reset() override;

    bool GetSynchronize() const { return mSynchronize; }
    void SetSynchronize(bool on) { mSynchronize = on; }
    // Order 0 to 5 (XYZ, XZY, YZX, YXZ, ZXY, ZYX) of the Euler angles; others are taken as 0.
    void SetRotationOrder(int32_t order) { mOrder = (order >= 0 && order <= 5) ? order : 0; }
    int32_t GetRotationOrder() const { return mOrder; }
    // The layout of the last curve node examined (0 before any).
    int32_t GetKind() const { return mKind; }
    void SetKind(int32_t kind) { mKind = kind; }
    int32_t ExpectedCurveCount() const { return mKind == kKindQuaternion ? 4 : 3; }

    // True exactly for three curves.
    bool NeedApply(KFCurve** curves, int32_t count, FbxErrorState* status) override;
    // Whether the node animates a rotation (Euler or quaternion) through all of its channels; records its layout.
    bool NeedApplyToCurveNode(FbxAnimCurveNode* node, FbxErrorState* status = nullptr);
    // The filter on the first curve of each channel of the node, after the checks of NeedApplyToCurveNode.
    bool ApplyToCurveNode(FbxAnimCurveNode* node, FbxErrorState* status = nullptr);
    // The filter on the curves (three, or four for the quaternion layout).
    bool ApplyKernels(KFCurve** curves, int32_t count, FbxErrorState* status) override;

private:
    // The node's checks; on success the channel curves' kernels in channel order when `kernels` is given.
    bool CheckCurveNode(FbxAnimCurveNode* node, FbxErrorState* status, KFCurve** kernels);
    bool FilterEuler(KFCurve** curves, int32_t first, int32_t last);
    bool FilterQuaternion(KFCurve** curves, int32_t count, int32_t first, int32_t last);

    bool mSynchronize = true;
    int32_t mKind = 0;
    int32_t mOrder = 0;
};

} // namespace Tessarine::fbx
