/*
 * Keeps each offset, pivot and rotation together with a bit that tells whether it is non-zero, so
 * a reader can test flags instead of values. The four vector setters go through StoreVector and
 * share mFlags; the two rotation setters go through StoreRotation and share mRotationFlags. Each
 * limits object packs its switches into a flag byte of its own.
 */
#include "sdk/fbx/scene/FbxNodeTransformRecord.h"

namespace Tessarine::fbx {

namespace {

bool NonZeroXyz(const FbxVec4d& v) { return v.x != 0.0 || v.y != 0.0 || v.z != 0.0; }

uint8_t WithBit(uint8_t flags, uint8_t bit, bool on) { return on ? uint8_t(flags | bit) : uint8_t(flags & ~bit); }

// Stores a vector and marks in the flags whether it moves anything (a non-zero x, y or z).
void StoreVector(FbxVec4d& slot, uint8_t& flags, uint8_t bit, const FbxVec4d& v)
{
    slot = v;
    // The fourth component does not count: (0, 0, 0, 1) is stored whole, yet it clears a bit set
    // earlier.
    flags = WithBit(flags, bit, NonZeroXyz(v));
}

// Stores the rotation matrix of Euler angles and marks in the flags whether it rotates at all.
void StoreRotation(FbxAffineMatrix& slot, uint8_t& flags, uint8_t bit, const FbxVec4d& euler)
{
    // The angles are tested, not the matrix: 360 degrees about x sets the bit although it turns
    // nothing.
    flags = WithBit(flags, bit, NonZeroXyz(euler));
    slot.SetIdentity();
    slot.SetRotationEuler(euler);
}

} // namespace

void FbxTransformLimits::SetActive(bool active) { mFlags = WithBit(mFlags, 1u, active); }

bool FbxTransformLimits::GetMinEnabled(int axis) const { return axis >= 0 && axis < 3 && (mFlags & (2u << axis)) != 0; }

bool FbxTransformLimits::GetMaxEnabled(int axis) const
{
    return axis >= 0 && axis < 3 && (mFlags & (16u << axis)) != 0;
}

void FbxTransformLimits::SetMinEnabled(int axis, bool enabled)
{
    // Without the range test, axis 3 would give 2 << 3 = 16, which is the maximum bit of x.
    if (axis >= 0 && axis < 3) mFlags = WithBit(mFlags, uint8_t(2u << axis), enabled);
}

void FbxTransformLimits::SetMaxEnabled(int axis, bool enabled)
{
    // Axis 2 gives 16 << 2 = 64, the highest bit in use.
    if (axis >= 0 && axis < 3) mFlags = WithBit(mFlags, uint8_t(16u << axis), enabled);
}

void FbxNodeTransformRecord::SetRotationOffset(const FbxVec4d& v)
{
    StoreVector(mRotationOffset, mFlags, RotationOffsetBit, v);
}

void FbxNodeTransformRecord::SetRotationPivot(const FbxVec4d& v)
{
    StoreVector(mRotationPivot, mFlags, RotationPivotBit, v);
}

void FbxNodeTransformRecord::SetScalingOffset(const FbxVec4d& v)
{
    StoreVector(mScalingOffset, mFlags, ScalingOffsetBit, v);
}

void FbxNodeTransformRecord::SetScalingPivot(const FbxVec4d& v)
{
    StoreVector(mScalingPivot, mFlags, ScalingPivotBit, v);
}

void FbxNodeTransformRecord::SetPreRotation(const FbxVec4d& euler)
{
    StoreRotation(mPreRotation, mRotationFlags, PreRotationBit, euler);
}

void FbxNodeTransformRecord::SetPostRotation(const FbxVec4d& euler)
{
    StoreRotation(mPostRotation, mRotationFlags, PostRotationBit, euler);
}

void FbxNodeTransformRecord::SetRotationOrder(int32_t order)
{
    mRotationOrder = (order >= 0 && order <= 5) ? order : 0;
}

} // namespace Tessarine::fbx
