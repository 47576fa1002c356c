#pragma once
// The evaluation-side transform data every node embeds: pivot set 0's offsets
// and pivots with their non-zero bits, the pre- and post-rotation matrices,
// the inherit type, the rotation order and the translation, rotation and
// scaling limits. The node's setters keep it in step; the evaluator reads it.

#include <cstdint>

#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxVector.h"

namespace Tessarine::fbx {

// Per-axis limits of one transform channel. Flags: bit 0 active, bits 1 to 3
// minimum enabled for x, y, z, bits 4 to 6 maximum enabled for x, y, z.
class FbxTransformLimits {
public:
    bool IsActive() const { return (mFlags & 1u) != 0; }
    void SetActive(bool active);
    // Axis 0 x, 1 y, 2 z; other axes answer false and are ignored.
    bool GetMinEnabled(int axis) const;
    bool GetMaxEnabled(int axis) const;
    void SetMinEnabled(int axis, bool enabled);
    void SetMaxEnabled(int axis, bool enabled);
    const FbxVec4d& MinVector() const { return mMin; }
    const FbxVec4d& MaxVector() const { return mMax; }
    void AssignMinVector(const FbxVec4d& v) { mMin = v; }
    void AssignMaxVector(const FbxVec4d& v) { mMax = v; }
    uint8_t GetFlags() const { return mFlags; }

private:
    uint8_t mFlags = 0;
    FbxVec4d mMin;
    FbxVec4d mMax;
};

class FbxNodeTransformRecord {
public:
    // Bits of GetFlags().
    enum : uint8_t { RotationOffsetBit = 1, RotationPivotBit = 2, ScalingOffsetBit = 4, ScalingPivotBit = 8 };
    // Bits of GetRotationFlags().
    enum : uint8_t { PreRotationBit = 1, PostRotationBit = 2 };

    // Everything zero, matrices identity.
    FbxNodeTransformRecord() = default;

    // Copy the vector (all four components) and set the slot's bit when x, y or z is not 0.
    void SetRotationOffset(const FbxVec4d& v);
    void SetRotationPivot(const FbxVec4d& v);
    void SetScalingOffset(const FbxVec4d& v);
    void SetScalingPivot(const FbxVec4d& v);
    // Euler angles in degrees (XYZ): the matrix, and the bit when an angle is not 0.
    void SetPreRotation(const FbxVec4d& euler);
    void SetPostRotation(const FbxVec4d& euler);
    void SetInheritType(int32_t type) { mInheritType = type; }
    void SetRotationSpaceForLimitOnly(bool flag) { mRotationSpaceForLimitOnly = flag; }
    // 0 to 5 kept; any other value is stored as 0.
    void SetRotationOrder(int32_t order);
    // Member-wise copy.
    void Assign(const FbxNodeTransformRecord& other) { *this = other; }

    uint8_t GetFlags() const { return mFlags; }
    uint8_t GetRotationFlags() const { return mRotationFlags; }
    int32_t GetInheritType() const { return mInheritType; }
    bool GetRotationSpaceForLimitOnly() const { return mRotationSpaceForLimitOnly; }
    int32_t GetRotationOrder() const { return mRotationOrder; }
    const FbxVec4d& GetRotationOffset() const { return mRotationOffset; }
    const FbxVec4d& GetRotationPivot() const { return mRotationPivot; }
    const FbxVec4d& GetScalingOffset() const { return mScalingOffset; }
    const FbxVec4d& GetScalingPivot() const { return mScalingPivot; }
    const FbxAffineMatrix& GetPreRotationMatrix() const { return mPreRotation; }
    const FbxAffineMatrix& GetPostRotationMatrix() const { return mPostRotation; }
    FbxTransformLimits& GetTranslationLimits() { return mTranslationLimits; }
    FbxTransformLimits& GetRotationLimits() { return mRotationLimits; }
    FbxTransformLimits& GetScalingLimits() { return mScalingLimits; }
    const FbxTransformLimits& GetTranslationLimits() const { return mTranslationLimits; }
    const FbxTransformLimits& GetRotationLimits() const { return mRotationLimits; }
    const FbxTransformLimits& GetScalingLimits() const { return mScalingLimits; }

private:
    uint8_t mFlags = 0;
    int32_t mInheritType = 0;
    FbxVec4d mRotationOffset;
    FbxVec4d mRotationPivot;
    FbxVec4d mScalingOffset;
    FbxVec4d mScalingPivot;
    FbxTransformLimits mTranslationLimits;
    FbxTransformLimits mRotationLimits;
    FbxTransformLimits mScalingLimits;
    bool mRotationSpaceForLimitOnly = false;
    uint8_t mRotationFlags = 0;
    FbxAffineMatrix mPreRotation;
    FbxAffineMatrix mPostRotation;
    int32_t mRotationOrder = 0;
};

} // namespace Tessarine::fbx
