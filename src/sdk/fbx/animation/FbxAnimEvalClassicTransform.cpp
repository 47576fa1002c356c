/*
 * Turns a node's transform record and its translation, Euler angles and scaling into matrices, and
 * matrices back into those values. No state is kept between calls. The local rotation and scaling
 * come first, because LocalTranslation needs both to place the pivots; GlobalScaling then carries
 * the parent's scaling down, and ComposeGlobal joins the three parts. ConvertRotationToLocal
 * undoes RotationMatrix step by step, so the two must change together, while
 * ConvertTranslationToLocal calls LocalTranslation and follows it by itself.
 */
#include "sdk/fbx/animation/FbxAnimEvalClassicTransform.h"

namespace Tessarine::fbx {

namespace {

// Axis turned first, second and third by each rotation order (0 XYZ, 1 XZY, 2 YZX, 3 YXZ, 4 ZXY, 5 ZYX).
constexpr int kOrderAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};

// An order outside 0 to 5 falls back to 0 (XYZ), which keeps every index into kOrderAxes in range.
int ValidOrder(int32_t order) { return (order < 0 || order > 5) ? 0 : int(order); }

// Clears the translation only. Scale and shear stay, which is why scaling matrices can go through
// here as well as rotations.
FbxAffineMatrix RotationPart(const FbxAffineMatrix& m)
{
    FbxAffineMatrix result = m;
    result.SetTranslationRow(FbxVec4d(0.0, 0.0, 0.0, 0.0));
    return result;
}

FbxAffineMatrix Translation(const FbxVec4d& t)
{
    FbxAffineMatrix result;
    result.SetTranslationRow(t);
    return result;
}

} // namespace

FbxVec4d FbxNodeTransformEval::ApplyLimits(const FbxTransformLimits& limits, const FbxVec4d& v)
{
    FbxVec4d result = v;
    // The minimum is applied before the maximum, so the maximum wins when the two cross: with
    // minimum 10 and maximum 5, a value of 7 becomes 10 and then 5.
    for (int axis = 0; axis < 3; ++axis) {
        if (limits.GetMinEnabled(axis) && result[axis] < limits.MinVector()[axis])
            result[axis] = limits.MinVector()[axis];
        if (limits.GetMaxEnabled(axis) && result[axis] > limits.MaxVector()[axis])
            result[axis] = limits.MaxVector()[axis];
    }
    return result;
}

int32_t FbxNodeTransformEval::EffectiveRotationOrder(const FbxNodeTransformRecord& record, bool forced)
{
    if (!forced && record.GetRotationSpaceForLimitOnly()) return 0;
    return record.GetRotationOrder();
}

FbxAffineMatrix FbxNodeTransformEval::EulerMatrix(const FbxVec4d& euler, int32_t order)
{
    const int(&axes)[3] = kOrderAxes[ValidOrder(order)];
    FbxAffineMatrix result;
    // The angles are passed in turning order, not as x, y, z. For order 2 (YZX), angles (10, 20,
    // 30) go in as (20, 30, 10).
    result.SetRotationOrdered(FbxVec4d(euler[axes[0]], euler[axes[1]], euler[axes[2]], 0.0), ValidOrder(order));
    return result;
}

FbxVec4d FbxNodeTransformEval::EulerOfMatrix(const FbxAffineMatrix& rotation, int32_t order)
{
    const int(&axes)[3] = kOrderAxes[ValidOrder(order)];
    // Only the rotation counts: the axes are normalised first.
    FbxAffineMatrix pure;
    pure.SetRotationPartFromQuaternion(rotation.GetQuaternion());
    const FbxVec4d turns = pure.GetRotationOrdered(ValidOrder(order));
    FbxVec4d result(0.0, 0.0, 0.0, 0.0);
    // Puts each angle back on its own axis, undoing the reordering of EulerMatrix: for order 2,
    // turns (20, 30, 10) give (10, 20, 30).
    result[axes[0]] = turns.x;
    result[axes[1]] = turns.y;
    result[axes[2]] = turns.z;
    return result;
}

FbxAffineMatrix FbxNodeTransformEval::RotationMatrix(const FbxNodeTransformRecord& record, const FbxVec4d& euler,
                                                     bool forced)
{
    FbxAffineMatrix result = EulerMatrix(euler, EffectiveRotationOrder(record, forced));
    if (record.GetRotationFlags() & FbxNodeTransformRecord::PreRotationBit) {
        result = RotationPart(record.GetPreRotationMatrix()).Multiply(result);
    }
    if (record.GetRotationFlags() & FbxNodeTransformRecord::PostRotationBit) {
        result = result.Multiply(RotationPart(record.GetPostRotationMatrix()).Inverse());
    }
    return result;
}

FbxVec4d FbxNodeTransformEval::ConvertRotationToLocal(const FbxNodeTransformRecord& record, const FbxAffineMatrix& m,
                                                      bool forced)
{
    FbxAffineMatrix pure;
    pure.SetRotationPartFromQuaternion(m.GetQuaternion());
    if (record.GetRotationFlags() & FbxNodeTransformRecord::PreRotationBit) {
        // With M = Rpre . R . Rpost^-1, the wanted R is Rpre^-1 . M . Rpost. Each factor has to be
        // removed on the side where it was put, since rotations do not commute.
        pure = RotationPart(record.GetPreRotationMatrix()).Inverse().Multiply(pure);
    }
    if (record.GetRotationFlags() & FbxNodeTransformRecord::PostRotationBit) {
        pure = pure.Multiply(RotationPart(record.GetPostRotationMatrix()));
    }
    return EulerOfMatrix(pure, EffectiveRotationOrder(record, forced));
}

FbxVec4d FbxNodeTransformEval::TurnVector(const FbxAffineMatrix& m, const FbxVec4d& v)
{
    return RotationPart(m).TransformPoint(FbxVec4d(v.x, v.y, v.z, 0.0));
}

FbxAffineMatrix FbxNodeTransformEval::ScalingMatrix(const FbxVec4d& s)
{
    FbxAffineMatrix result;
    result.ScaleRows(s);
    return result;
}

FbxVec4d FbxNodeTransformEval::LocalTranslation(const FbxNodeTransformRecord& record, const FbxVec4d& translation,
                                                const FbxAffineMatrix& localRotation,
                                                const FbxAffineMatrix& localScaling)
{
    const FbxVec4d& rp = record.GetRotationPivot();
    const FbxVec4d& sp = record.GetScalingPivot();
    // The last two terms hold the scaling pivot in place. With no offsets, rotation or rotation
    // pivot, a pivot at x = 2 and a scale of 3 give 2 - 6 = -4, and the point x = 2 lands on 6 - 4
    // = 2 again.
    const FbxVec4d inner = (record.GetScalingOffset() - rp) + sp - TurnVector(localScaling, sp);
    FbxVec4d result = translation + record.GetRotationOffset() + rp + TurnVector(localRotation, inner);
    result.w = 1.0;
    return result;
}

FbxVec4d FbxNodeTransformEval::ConvertTranslationToLocal(const FbxNodeTransformRecord& record, const FbxVec4d& t,
                                                         const FbxAffineMatrix& localRotation,
                                                         const FbxAffineMatrix& localScaling)
{
    const FbxVec4d zero(0.0, 0.0, 0.0, 1.0);
    // LocalTranslation is T plus a term that does not depend on T, so calling it with T = 0 yields
    // that term alone, ready to be subtracted.
    FbxVec4d result = t - (LocalTranslation(record, zero, localRotation, localScaling) - zero);
    result.w = 1.0;
    return result;
}

FbxAffineMatrix FbxNodeTransformEval::GlobalScaling(int32_t inheritType, const FbxAffineMatrix& parentScaling,
                                                    const FbxAffineMatrix& localScaling,
                                                    const FbxAffineMatrix& localRotation,
                                                    const FbxVec4d& parentLocalScaling)
{
    const FbxAffineMatrix ps = RotationPart(parentScaling);
    const FbxAffineMatrix ls = RotationPart(localScaling);
    switch (inheritType) {
    case eInheritRSrs: {
        // The wanted product is PR . PS . LR . LS, but ComposeGlobal puts the scaling after PR .
        // LR. Moving PS past LR gives LR^-1 . PS . LR . LS, which brings in shear when PS is not
        // uniform.
        const FbxAffineMatrix lr = RotationPart(localRotation);
        return lr.Inverse().Multiply(ps).Multiply(lr).Multiply(ls);
    }
    // Divides the parent's own scaling out of what it hands down. With a uniform parent scaling of
    // 6, of which 3 is the parent's own, and a local scaling of 2, the result is 6 / 3 * 2 = 4.
    case eInheritRrs:
        // A zero parent scaling has no inverse: the parent's own scaling is then dropped as the identity.
        return ps.Multiply(ScalingMatrix(parentLocalScaling).Inverse()).Multiply(ls);
    default:
        return ps.Multiply(ls);
    }
}

FbxAffineMatrix FbxNodeTransformEval::ComposeGlobal(const FbxVec4d& translation, const FbxAffineMatrix& rotation,
                                                    const FbxAffineMatrix& scaling)
{
    return Translation(translation).Multiply(RotationPart(rotation)).Multiply(RotationPart(scaling));
}

} // namespace Tessarine::fbx
