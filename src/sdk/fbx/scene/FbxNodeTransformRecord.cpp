#include "sdk/fbx/scene/FbxNodeTransformRecord.h"

namespace Tessarine::fbx {

namespace {

bool NonZeroXyz(const FbxVec4d& v) { return v.x != 0.0 || v.y != 0.0 || v.z != 0.0; }

uint8_t WithBit(uint8_t flags, uint8_t bit, bool on) { return on ? uint8_t(flags | bit) : uint8_t(flags & ~bit); }

} // namespace

void FbxTransformLimits::SetActive(bool active) { mFlags = WithBit(mFlags, 1u, active); }

bool FbxTransformLimits::GetMinEnabled(int axis) const { return axis >= 0 && axis < 3 && (mFlags & (2u << axis)) != 0; }

bool FbxTransformLimits::GetMaxEnabled(int axis) const
{
    return axis >= 0 && axis < 3 && (mFlags & (16u << axis)) != 0;
}

void FbxTransformLimits::SetMinEnabled(int axis, bool enabled)
{
    if (axis >= 0 && axis < 3) mFlags = WithBit(mFlags, uint8_t(2u << axis), enabled);
}

void FbxTransformLimits::SetMaxEnabled(int axis, bool enabled)
{
    if (axis >= 0 && axis < 3) mFlags = WithBit(mFlags, uint8_t(16u << axis), enabled);
}

void FbxNodeTransformRecord::SetRotationOffset(const FbxVec4d& v)
{
    mRotationOffset = v;
    mFlags = WithBit(mFlags, RotationOffsetBit, NonZeroXyz(v));
}

void FbxNodeTransformRecord::SetRotationPivot(const FbxVec4d& v)
{
    mRotationPivot = v;
    mFlags = WithBit(mFlags, RotationPivotBit, NonZeroXyz(v));
}

void FbxNodeTransformRecord::SetScalingOffset(const FbxVec4d& v)
{
    mScalingOffset = v;
    mFlags = WithBit(mFlags, ScalingOffsetBit, NonZeroXyz(v));
}

void FbxNodeTransformRecord::SetScalingPivot(const FbxVec4d& v)
{
    mScalingPivot = v;
    mFlags = WithBit(mFlags, ScalingPivotBit, NonZeroXyz(v));
}

void FbxNodeTransformRecord::SetPreRotation(const FbxVec4d& euler)
{
    mRotationFlags = WithBit(mRotationFlags, PreRotationBit, NonZeroXyz(euler));
    mPreRotation.SetIdentity();
    mPreRotation.SetRotationEuler(euler);
}

void FbxNodeTransformRecord::SetPostRotation(const FbxVec4d& euler)
{
    mRotationFlags = WithBit(mRotationFlags, PostRotationBit, NonZeroXyz(euler));
    mPostRotation.SetIdentity();
    mPostRotation.SetRotationEuler(euler);
}

void FbxNodeTransformRecord::SetRotationOrder(int32_t order)
{
    mRotationOrder = (order >= 0 && order <= 5) ? order : 0;
}

} // namespace Tessarine::fbx
