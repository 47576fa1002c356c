#pragma once
// The arithmetic of a node's transform record: rotation matrices in the record's rotation order with pre- and
// post-rotation, the local translation with offsets and pivots, the global scaling of each inherit type, the
// composition of the global matrix and the application of the transform limits. The record holds the data; these
// routines read it (they are kept beside the evaluator, their one caller besides the scene's decomposition).
//
// Matrices multiply as FbxAffineMatrix::Multiply does: A x B applies B first. A node's local matrix is
// T . Roff . Rp . Rpre . R . Rpost^-1 . Rp^-1 . Soff . Sp . S . Sp^-1.

#include <cstdint>

#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxVector.h"
#include "sdk/fbx/scene/FbxNodeTransformRecord.h"

namespace Tessarine::fbx {

class FbxNodeTransformEval {
public:
    // Inherit types ("InheritType"): parent rotation, child rotation, parent scaling, child scaling (RrSs);
    // parent scaling before the child rotation (RSrs); the parent's own scaling not inherited (Rrs).
    enum EInheritType : int32_t { eInheritRrSs = 0, eInheritRSrs = 1, eInheritRrs = 2 };

    // Every enabled minimum and maximum of the limits clamps its axis of v (w untouched).
    static FbxVec4d ApplyLimits(const FbxTransformLimits& limits, const FbxVec4d& v);

    // The order the rotation is built in: the record's order, except in the normal mode of a record whose
    // order serves the limits only (then XYZ). forced always takes the record's order.
    static int32_t EffectiveRotationOrder(const FbxNodeTransformRecord& record, bool forced);
    // The pure rotation of Euler angles (x about X, y about Y, z about Z, degrees) in an order 0 to 5.
    static FbxAffineMatrix EulerMatrix(const FbxVec4d& euler, int32_t order);
    // The Euler angles (x, y, z; w 0) of the rotation part of a matrix in an order 0 to 5.
    static FbxVec4d EulerOfMatrix(const FbxAffineMatrix& rotation, int32_t order);
    // Rpre . R . Rpost^-1, the pre- and post-rotation applied when their bits are set.
    static FbxAffineMatrix RotationMatrix(const FbxNodeTransformRecord& record, const FbxVec4d& euler,
                                          bool forced = false);
    // The inverse of RotationMatrix: the angles whose rotation matrix has the rotation of m.
    static FbxVec4d ConvertRotationToLocal(const FbxNodeTransformRecord& record, const FbxAffineMatrix& m,
                                           bool forced = false);

    // The linear part of m (translation ignored) applied to the x, y, z of v; w = 0.
    static FbxVec4d TurnVector(const FbxAffineMatrix& m, const FbxVec4d& v);
    // The scaling matrix of S (x, y, z).
    static FbxAffineMatrix ScalingMatrix(const FbxVec4d& s);
    // The translation of the local matrix: T + Roff + Rp + LR (-Rp + Soff + Sp + LS (-Sp)); w = 1.
    static FbxVec4d LocalTranslation(const FbxNodeTransformRecord& record, const FbxVec4d& translation,
                                     const FbxAffineMatrix& localRotation, const FbxAffineMatrix& localScaling);
    // The T that gives the local translation t under LR and LS (the inverse of LocalTranslation).
    static FbxVec4d ConvertTranslationToLocal(const FbxNodeTransformRecord& record, const FbxVec4d& t,
                                              const FbxAffineMatrix& localRotation,
                                              const FbxAffineMatrix& localScaling);
    // The global scaling (and shear) GS such that the global rotation-scaling is (PR . LR) . GS, from the
    // parent's scaling and shear PS, the local scaling LS, the local rotation LR and the parent's local scaling:
    // RrSs PS . LS; RSrs LR^-1 . PS . LR . LS; Rrs PS . PLS^-1 . LS. Other inherit types answer as RrSs.
    static FbxAffineMatrix GlobalScaling(int32_t inheritType, const FbxAffineMatrix& parentScaling,
                                         const FbxAffineMatrix& localScaling, const FbxAffineMatrix& localRotation,
                                         const FbxVec4d& parentLocalScaling);
    // translation(T) . R . S.
    static FbxAffineMatrix ComposeGlobal(const FbxVec4d& translation, const FbxAffineMatrix& rotation,
                                         const FbxAffineMatrix& scaling);
};

} // namespace Tessarine::fbx
