#pragma once
// What converting one node's animation from one pivot set to the other changes: the registered differences
// between the two sets (pivots and offsets as translation matrices, pre- and post-rotation changes or the
// rotations kept), the two rotation orders, the sampling options and copies of the node's limits. The
// conversion resamples the node's translation, rotation and scaling curve nodes so that each sample gives, under
// the target set, the local matrix the source set gave.
//
// Per sample (R_f the source rotation in the source order, LR = Pf . R_f . Qf^-1 the whole local rotation):
//   rotation    R_t = preChange . R_f . postChange, read back in the target order;
//   translation T_t = T + d - LR d + LR (dSoff + dSp - S dSp), d the rotation-pivot difference, dSoff the
//               scaling-offset difference and dSp the scaling-pivot difference;
//   scaling     unchanged.
// The rotation-offset shift is not the record's: the caller adds it to the translation afterwards.

#include <cstdint>

#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/core/FbxVector.h"
#include "sdk/fbx/scene/FbxNodeTransformRecord.h"

namespace Tessarine::fbx {

class FbxAnimCurveNode;

class FbxPivotConversionRecord {
public:
    // Kinds of registered changes.
    enum EChange : int32_t {
        ePreRotationChange = 3,
        ePostRotationChange = 4,
        eScalingOffsetDifference = 8,
        ePreRotationKept = 9,
        ePostRotationKept = 10,
        eRotationPivotDifference = 11,
        eScalingPivotDifference = 12,
    };
    // The two further options.
    enum EOption : int32_t { eOptionFirst = 0, eOptionSecond = 1, eOptionCount = 2 };

    FbxPivotConversionRecord() { Reset(); }

    // Nothing registered, orders 0, no rotation conversion, period 0, every flag and option off, limits default.
    void Reset();

    // Stores the matrix under the kind; false (nothing stored) for any other kind.
    bool RegisterChange(int32_t kind, const FbxAffineMatrix& change);
    bool HasChange(int32_t kind) const;
    // The registered matrix, the identity when none.
    FbxAffineMatrix GetChange(int32_t kind) const;
    // Whether any pivot, offset or rotation change is registered (kept rotations do not count).
    bool HasAnyChange() const;

    // The source set's pre-rotation Pf and post-rotation Qf (identity until set): the whole local rotation of
    // a sample, which the pivot differences turn with.
    void SetSourceRotations(const FbxAffineMatrix& preRotation, const FbxAffineMatrix& postRotation);

    // Orders 0 to 5 (others stored as 0).
    void SetRotationOrders(int32_t sourceOrder, int32_t targetOrder);
    int32_t GetSourceRotationOrder() const { return mSourceOrder; }
    int32_t GetTargetRotationOrder() const { return mTargetOrder; }
    void SetConvertRotation(bool convert) { mConvertRotation = convert; }
    bool GetConvertRotation() const { return mConvertRotation; }
    void SetSamplingPeriod(const FbxTickTime& period) { mPeriod = period; }
    FbxTickTime GetSamplingPeriod() const { return mPeriod; }
    void SetKeyReduce(bool reduce) { mKeyReduce = reduce; }
    bool GetKeyReduce() const { return mKeyReduce; }
    // Nothing for an option outside 0 and 1 (which answers false).
    void SetOption(int32_t option, bool enable);
    bool GetOption(int32_t option) const;
    // Set by a conversion that moved translations while translation limits are active: the limits no longer
    // describe the converted values.
    void SetTranslationLimitFlag(bool flag) { mTranslationLimitFlag = flag; }
    bool GetTranslationLimitFlag() const { return mTranslationLimitFlag; }
    void SetLimits(const FbxTransformLimits& translation, const FbxTransformLimits& rotation,
                   const FbxTransformLimits& scaling);
    const FbxTransformLimits& GetTranslationLimits() const { return mLimits[0]; }
    const FbxTransformLimits& GetRotationLimits() const { return mLimits[1]; }
    const FbxTransformLimits& GetScalingLimits() const { return mLimits[2]; }

    // One sample: the target set's translation, rotation and scaling for the source set's.
    void ConvertSample(const FbxVec4d& translation, const FbxVec4d& rotation, const FbxVec4d& scaling,
                       FbxVec4d& outTranslation, FbxVec4d& outRotation, FbxVec4d& outScaling) const;

    // Resamples the three curve nodes (any may be null; each needs three channels) over the union of their key
    // ranges, from its start in steps of the sampling period up to and including its stop, and replaces the keys
    // of their channels' first curves with linear keys of the converted values; a channel without a curve gets one
    // when its converted values vary, else it takes the converted value at the span's start. Without keys the channel values are converted once. False (nothing
    // changed) when all three are null, or when there are keys and the period is 0 or less.
    bool ConvertCurveNodes(FbxAnimCurveNode* translation, FbxAnimCurveNode* rotation, FbxAnimCurveNode* scaling);

private:
    static constexpr int32_t kKindCount = 13;

    FbxAffineMatrix mChanges[kKindCount];
    bool mRegistered[kKindCount] = {};
    FbxAffineMatrix mSourcePre;
    FbxAffineMatrix mSourcePost;
    int32_t mSourceOrder = 0;
    int32_t mTargetOrder = 0;
    bool mConvertRotation = false;
    FbxTickTime mPeriod{0};
    bool mKeyReduce = false;
    bool mOptions[eOptionCount] = {};
    bool mTranslationLimitFlag = false;
    FbxTransformLimits mLimits[3];
};

} // namespace Tessarine::fbx
