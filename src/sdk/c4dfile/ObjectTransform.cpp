// Object transforms: local and global matrices, the frozen transform, the
// setters that keep the values in step, and the object parameters.
#include "sdk/c4dfile/BaseObject.h"

#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/Rotation.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::c4dfile
{

namespace
{

// Ids of a vector parameter's second level. Sub-id 0 is kept for the whole vector, which is also
// what a parameter id with a single level gives.
constexpr int32_t kSubX = 1000;
constexpr int32_t kSubY = 1001;
constexpr int32_t kSubZ = 1002;

// Exact comparison with no tolerance: a component of 1e-12 already makes a vector non-zero.
bool IsZero(const GeVector& v) { return v.x == 0.0 && v.y == 0.0 && v.z == 0.0; }
bool IsOne(const GeVector& v) { return v.x == 1.0 && v.y == 1.0 && v.z == 1.0; }

double Length(const GeVector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

GeVector Scaled(const GeVector& v, double s) { return GeVector(v.x * s, v.y * s, v.z * s); }

// A zero-length vector comes back unchanged, so a collapsed axis stays zero instead of turning
// into NaN through a division by zero.
GeVector Normalised(const GeVector& v)
{
    const double length = Length(v);
    return length == 0.0 ? v : Scaled(v, 1.0 / length);
}

GeVector Cross(const GeVector& a, const GeVector& b)
{
    return GeVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

double Dot(const GeVector& a, const GeVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Drops the offset so that multiplying two rotations cannot bring a translation into the product.
GeMatrix AxesOnly(const GeMatrix& m) { return GeMatrix(GeVector(), m.axis1, m.axis2, m.axis3); }

// The component a vector sub-id names; null for the whole vector, and
// `valid` false for a sub-id that names nothing.
double* Component(GeVector& v, int32_t sub, bool& valid)
{
    valid = true;
    switch (sub) {
    case 0: return nullptr;
    case kSubX: return &v.x;
    case kSubY: return &v.y;
    case kSubZ: return &v.z;
    default: valid = false; return nullptr;
    }
}

// A vector parameter's answer: the whole vector or one component.
bool AnswerVector(const GeVector& value, int32_t sub, GeValue& out)
{
    // Component hands out a pointer for writing, so it gets a copy. For an unknown sub-id the
    // function returns before `out` is touched.
    GeVector copy = value;
    bool valid = false;
    double* component = Component(copy, sub, valid);
    if (!valid) return false;
    out = component != nullptr ? GeValue(*component) : GeValue(value);
    return true;
}

// The vector a set of a vector parameter gives: the current vector with the
// component (or the whole vector) replaced.
bool ReplacedVector(const GeVector& current, int32_t sub, const GeValue& value, GeVector& result)
{
    // The pointer from Component points into `result`, so writing through it changes one component
    // and keeps the others. With current (1, 2, 3), sub-id 1001 and value 9 the result is (1, 9,
    // 3).
    result = current;
    bool valid = false;
    double* component = Component(result, sub, valid);
    if (!valid) return false;
    if (component != nullptr) *component = value.GetFloat();
    else result = value.GetVector();
    return true;
}

} // namespace

// ---------------------------------------------------------------- matrices

const GeMatrix& BaseObject::GetLocalMatrix()
{
    if (m_matrixDirty != 0) {
        // The frozen rotation stands on the left, so it acts after the relative one. The offset
        // needs no such product, because m_absPos already includes the frozen position and turn.
        const GeMatrix rotation = (m_frozenFlags & kFrozenRotation) != 0
                                      ? MatrixMultiply(AxesOnly(m_frozenRotMatrix), AxesOnly(m_rotationMatrix))
                                      : m_rotationMatrix;
        // Each axis is scaled after the rotations are combined, so the scale acts along the
        // object's own axes. SetRelMatrix can therefore read it back as the axis lengths.
        m_localMatrix = GeMatrix(m_absPos, Scaled(rotation.axis1, m_absScale.x), Scaled(rotation.axis2, m_absScale.y),
                                 Scaled(rotation.axis3, m_absScale.z));
        m_matrixDirty = 0;
    }
    return m_localMatrix;
}

GeMatrix BaseObject::GetGlobalMatrix()
{
    // Works on a copy, since multiplying into the returned reference would spoil the cache. Each
    // ancestor is multiplied on the left going upwards: with parent P and grandparent G the result
    // is G x (P x local).
    GeMatrix result = GetLocalMatrix();
    for (BaseObject* up = GetUp(); up != nullptr; up = up->GetUp()) result = MatrixMultiply(up->GetLocalMatrix(), result);
    return result;
}

GeMatrix BaseObject::GetParentGlobalMatrix()
{
    BaseObject* up = GetUp();
    return up != nullptr ? up->GetGlobalMatrix() : GeMatrix();
}

void BaseObject::SetGlobalMatrix(const GeMatrix& m)
{
    if (IsProtected()) return;
    BaseObject* up = GetUp();
    // Multiplying by the inverse of the parent's global matrix cancels the part GetGlobalMatrix
    // will multiply back in. A root object's global matrix is its local one.
    SetLocalMatrix(up != nullptr ? MatrixMultiply(MatrixInvert(up->GetGlobalMatrix()), m) : m);
}

// Takes the frozen part off the matrix and leaves the relative remainder to SetRelMatrix, which
// then derives the absolute values again with the frozen part included.
void BaseObject::SetLocalMatrix(const GeMatrix& m)
{
    if (IsProtected()) return;
    GeMatrix local = m;
    if ((m_frozenFlags & kFrozenAny) != 0) {
        // Undoes UpdateAbsPos in reverse order: first the frozen offset comes off, then the frozen
        // turn. With a frozen position of (10, 0, 0), no frozen turn and an offset of (15, 0, 0),
        // the relative position is (5, 0, 0). m_frozenRotInverse is used even if only position or
        // scale is frozen, so it must hold a usable matrix then too.
        local.off = GeVector(local.off.x - m_frozenPos.x, local.off.y - m_frozenPos.y, local.off.z - m_frozenPos.z);
        local = MatrixMultiply(m_frozenRotInverse, local);
        // A frozen scale of zero cannot be divided out, so that axis keeps its length.
        if (m_frozenScale.x != 0.0) local.axis1 = Scaled(local.axis1, 1.0 / m_frozenScale.x);
        if (m_frozenScale.y != 0.0) local.axis2 = Scaled(local.axis2, 1.0 / m_frozenScale.y);
        if (m_frozenScale.z != 0.0) local.axis3 = Scaled(local.axis3, 1.0 / m_frozenScale.z);
    }
    SetRelMatrix(local);
}

// Splits a matrix into position, angles and signed scale. Axis lengths carry no sign, so mirrors
// are worked out from the previous m_relScale, which must not be overwritten until that is done.
void BaseObject::SetRelMatrix(const GeMatrix& m)
{
    if (IsProtected()) return;
    const GeVector pos = m.off;
    GeVector scale(Length(m.axis1), Length(m.axis2), Length(m.axis3));
    GeVector rot;
    if (!IsZero(m_relScale)) {
        GeVector x = m.axis1, y = m.axis2, z = m.axis3;
        // A mirrored object keeps the mirror on the axes it had it on; an
        // odd mirror that remains goes to the y axis.
        if (m_relScale.z < 0.0) {
            // Flipping the axis and negating its scale together leaves their product unchanged. If
            // the previous scale was (1, 1, -1) and the new z axis is (0, 0, -1), z becomes (0, 0,
            // 1) with scale.z -1, and the angles stay at zero.
            z = Scaled(z, -1.0);
            scale.z = -scale.z;
        }
        if (m_relScale.x < 0.0) {
            x = Scaled(x, -1.0);
            scale.x = -scale.x;
        }
        // A negative triple product means the axes are still left-handed, which no set of angles
        // can express. In the same example with a previous scale of (1, 1, 1), y is flipped
        // instead: the scale becomes (1, -1, 1) and the angles hold a half turn about x.
        if (Dot(x, Cross(y, z)) < 0.0) {
            y = Scaled(y, -1.0);
            scale.y = -scale.y;
        }
        const GeMatrix axes(GeVector(), Normalised(x), Normalised(y), Normalised(z));
        // Several sets of angles describe one rotation, so the previous m_relRot is passed as the
        // reference for choosing among them. It must still hold the old angles here.
        rot = GetOptimalAngle(m_relRot, MatrixToHPB(axes, m_rotationOrder), m_rotationOrder);
    }
    m_relPos = pos;
    m_relRot = rot;
    m_relScale = scale;
    // The rotation matrix is rebuilt from the stored angles, not taken from the input axes, so
    // that the two agree. This has to come before UpdateAbsRot, which reads it.
    m_rotationMatrix = IsZero(m_relScale) ? GeMatrix() : HPBToMatrix(m_relRot, m_rotationOrder);
    m_matrixDirty = 1;
    const bool frozen = (m_frozenFlags & kFrozenAny) != 0;
    UpdateAbsPos(frozen);
    UpdateAbsRot(frozen);
    UpdateAbsScale(frozen);
}

// ---------------------------------------------------------------- derived values

void BaseObject::UpdateAbsPos(bool frozen)
{
    if (!frozen) {
        m_absPos = m_relPos;
        return;
    }
    // The relative position is measured in the frozen axes, so it is turned by them before the
    // frozen position is added.
    const GeVector turned = MatrixApplyAxes(m_frozenRotMatrix, m_relPos);
    m_absPos = GeVector(m_frozenPos.x + turned.x, m_frozenPos.y + turned.y, m_frozenPos.z + turned.z);
}

void BaseObject::UpdateAbsRot(bool frozen)
{
    if (!frozen) {
        m_absRot = m_relRot;
        return;
    }
    // Angles of two rotations cannot simply be added, so the matrices are multiplied and the
    // product is decomposed again.
    const GeMatrix combined = MatrixMultiply(m_frozenRotMatrix, m_rotationMatrix);
    m_absRot = GetOptimalAngle(m_relRot, MatrixToHPB(combined, m_rotationOrder), m_rotationOrder);
}

void BaseObject::UpdateAbsScale(bool frozen)
{
    m_absScale = frozen ? GeVector(m_frozenScale.x * m_relScale.x, m_frozenScale.y * m_relScale.y,
                                   m_frozenScale.z * m_relScale.z)
                        : m_relScale;
}

void BaseObject::UpdateFrozenMatrices(int32_t order)
{
    // The inverse is computed from the matrix just built, so the order matters. The frozen flags
    // and the absolute values are left as they are.
    m_frozenRotMatrix = HPBToMatrix(m_frozenRot, order);
    m_frozenRotInverse = MatrixInvert(m_frozenRotMatrix);
}

// ---------------------------------------------------------------- setters

void BaseObject::SetRelPos(const GeVector& v)
{
    if (IsProtected() || IsEqual(v, m_relPos)) return;
    m_relPos = v;
    UpdateAbsPos((m_frozenFlags & kFrozenAny) != 0);
    m_matrixDirty = 1;
}

// m_rotationMatrix must be refreshed before UpdateAbsRot, which combines it with the frozen
// rotation.
void BaseObject::SetRelRot(const GeVector& v)
{
    if (IsProtected() || IsEqual(v, m_relRot)) return;
    m_relRot = v;
    m_rotationMatrix = HPBToMatrix(v, m_rotationOrder);
    UpdateAbsRot((m_frozenFlags & kFrozenRotation) != 0);
    m_matrixDirty = 1;
}

// Unlike the position and rotation setters this has no equality test, so setting the same scale
// again still marks the matrix dirty.
void BaseObject::SetRelScale(const GeVector& v)
{
    if (IsProtected()) return;
    m_relScale = v;
    UpdateAbsScale((m_frozenFlags & kFrozenScale) != 0);
    m_matrixDirty = 1;
}

void BaseObject::SetRotationOrder(int32_t order)
{
    // Codes outside 0..6 build and decompose by different rules, so the
    // rotation would not survive the change: they are refused.
    if (IsProtected() || order == m_rotationOrder || order < 0 || order > 6) return;
    m_rotationOrder = order;
    // Keeps the relative orientation and changes the angles: the existing matrix is decomposed
    // under the new order, then rebuilt from the result so that angles and matrix match.
    m_relRot = MatrixToHPB(m_rotationMatrix, order);
    m_rotationMatrix = HPBToMatrix(m_relRot, order);
    UpdateAbsRot((m_frozenFlags & kFrozenRotation) != 0);
    m_matrixDirty = 1;
}

void BaseObject::SetAbsPos(const GeVector& v)
{
    if (IsProtected() || IsEqual(v, m_absPos)) return;
    if ((m_frozenFlags & kFrozenAny) == 0) {
        SetRelPos(v);
        return;
    }
    const GeVector local(v.x - m_frozenPos.x, v.y - m_frozenPos.y, v.z - m_frozenPos.z);
    SetRelPos(MatrixApplyPoint(m_frozenRotInverse, local));
    // SetRelPos has derived m_absPos by turning the relative position forward again, which can
    // differ from the request by rounding. The exact value is stored over it, so this must follow
    // the call.
    m_absPos = v;
    m_matrixDirty = 1;
}

void BaseObject::SetAbsRot(const GeVector& v)
{
    if (IsProtected() || IsEqual(v, m_absRot)) return;
    if ((m_frozenFlags & kFrozenAny) == 0) {
        SetRelRot(v);
        return;
    }
    // The inverse frozen rotation on the left cancels the one UpdateAbsRot puts there, which
    // leaves the relative rotation.
    const GeMatrix local = MatrixMultiply(m_frozenRotInverse, HPBToMatrix(v, m_rotationOrder));
    SetRelRot(GetOptimalAngle(v, MatrixToHPB(local, m_rotationOrder), m_rotationOrder));
    // Replaces the angles UpdateAbsRot derived, which may describe the same rotation with other
    // numbers, by those the caller gave.
    m_absRot = v;
    m_matrixDirty = 1;
}

void BaseObject::SetAbsScale(const GeVector& v)
{
    if (IsProtected()) return;
    if ((m_frozenFlags & kFrozenScale) == 0) {
        SetRelScale(v);
        return;
    }
    // A frozen scale of 2 and a requested 3 give a relative 1.5. A zero divisor gives 0, which
    // keeps infinities and NaN out of m_relScale.
    auto divide = [](double value, double by) { return by == 0.0 ? 0.0 : value / by; };
    SetRelScale(GeVector(divide(v.x, m_frozenScale.x), divide(v.y, m_frozenScale.y), divide(v.z, m_frozenScale.z)));
    m_absScale = v;
    m_matrixDirty = 1;
}

void BaseObject::SetFrozenPos(const GeVector& v)
{
    if (IsProtected() || IsEqual(v, m_frozenPos)) return;
    m_frozenPos = v;
    // The flag follows the value: a zero position counts as not frozen. It must be settled before
    // UpdateAbsPos is given the state of the flags.
    if (IsZero(v)) m_frozenFlags &= ~static_cast<uint32_t>(kFrozenPosition);
    else m_frozenFlags |= kFrozenPosition;
    UpdateAbsPos((m_frozenFlags & kFrozenAny) != 0);
    m_matrixDirty = 1;
}

void BaseObject::SetFrozenRot(const GeVector& v)
{
    if (IsProtected() || IsEqual(v, m_frozenRot)) return;
    m_frozenRot = v;
    m_frozenRotMatrix = HPBToMatrix(v, m_rotationOrder);
    // The test is on the matrix, not the angles, so non-zero angles that add up to no turn also
    // clear the flag. The inverse is reset along with it because other setters use it whenever
    // anything is frozen.
    if (IsEqual(m_frozenRotMatrix, GeMatrix())) {
        m_frozenFlags &= ~static_cast<uint32_t>(kFrozenRotation);
        m_frozenRotInverse = GeMatrix();
    } else {
        m_frozenFlags |= kFrozenRotation;
        m_frozenRotInverse = MatrixInvert(m_frozenRotMatrix);
    }
    const bool frozen = (m_frozenFlags & kFrozenAny) != 0;
    // The position is derived again as well, because the frozen rotation turns the relative
    // position.
    UpdateAbsPos(frozen);
    UpdateAbsRot(frozen);
    m_matrixDirty = 1;
}

void BaseObject::SetFrozenScale(const GeVector& v)
{
    if (IsProtected() || IsEqual(v, m_frozenScale)) return;
    m_frozenScale = v;
    // The neutral scale is one, not zero, so a frozen scale of (0, 0, 0) counts as frozen.
    if (IsOne(v)) m_frozenFlags &= ~static_cast<uint32_t>(kFrozenScale);
    else m_frozenFlags |= kFrozenScale;
    UpdateAbsScale((m_frozenFlags & kFrozenAny) != 0);
    m_matrixDirty = 1;
}

// ---------------------------------------------------------------- parameters

bool BaseObject::GetParameter(const ParameterId& id, GeValue& out)
{
    // The node data is asked first and can answer any id, including those handled below.
    if (m_nodeData != nullptr && m_nodeData->GetParameter(id, out)) return true;
    const int32_t sub = id.GetDepth() >= 2 ? id.GetLevel(1).id : 0;
    switch (id.GetLevel(0).id) {
    case 901: out = GeValue(m_setting901); return true;
    case 902: out = GeValue(m_setting902); return true;
    case 903: return AnswerVector(m_relPos, sub, out);
    case 904: return AnswerVector(m_relRot, sub, out);
    case 905: return AnswerVector(m_relScale, sub, out);
    // Stored inverted: a stored 0 reads as 1 and anything else as 0. SetParameter inverts the same
    // way, so writing 5 stores 0 and reads back as 1.
    case 906: out = GeValue(int32_t(m_setting906 == 0 ? 1 : 0)); return true;
    case 907: out = GeValue(m_displayColorMode); return true;
    case 908: {
        // The colour as it is used: each component within 0..1. The stored
        // value stays as it was given.
        const GeVector used(std::clamp(m_displayColor.x, 0.0, 1.0), std::clamp(m_displayColor.y, 0.0, 1.0),
                            std::clamp(m_displayColor.z, 0.0, 1.0));
        return AnswerVector(used, sub, out);
    }
    case 909: out = GeValue(m_setting909); return true;
    // Computed from the parent chain on every read, so a moved ancestor shows at once.
    case 910: return AnswerVector(GetGlobalMatrix().off, sub, out);
    case 911:
        return AnswerVector(
            GetOptimalAngle(m_relRot, MatrixToHPB(GetGlobalMatrix(), m_rotationOrder), m_rotationOrder), sub, out);
    case 912: return AnswerVector(m_vector912, sub, out);
    case 913: out = GeValue(m_setting913); return true;
    case 917: return AnswerVector(m_frozenPos, sub, out);
    case 918: return AnswerVector(m_frozenRot, sub, out);
    case 919: return AnswerVector(m_frozenScale, sub, out);
    case 925: return AnswerVector(m_absPos, sub, out);
    case 926: return AnswerVector(m_absRot, sub, out);
    case 927: return AnswerVector(m_absScale, sub, out);
    case 928: out = GeValue(m_rotationOrder); return true;
    default: return BaseList2D::GetParameter(id, out);
    }
}

// True means the id and sub-id were recognised, not that something changed: the setters return
// silently for a protected object, and the result is still true.
bool BaseObject::SetParameter(const ParameterId& id, const GeValue& value)
{
    if (m_nodeData != nullptr && m_nodeData->SetParameter(id, value)) return true;
    const int32_t sub = id.GetDepth() >= 2 ? id.GetLevel(1).id : 0;
    GeVector v;
    // A vector parameter: the new vector into v, or false for a sub-id
    // that names nothing.
    auto vector = [&](const GeVector& current) { return ReplacedVector(current, sub, value, v); };
    switch (id.GetLevel(0).id) {
    case 901: m_setting901 = value.GetInt32(); return true;
    case 902: m_setting902 = value.GetInt32(); return true;
    case 903:
        if (!vector(m_relPos)) return false;
        SetRelPos(v);
        return true;
    case 904:
        if (!vector(m_relRot)) return false;
        SetRelRot(v);
        return true;
    case 905:
        if (!vector(m_relScale)) return false;
        SetRelScale(v);
        return true;
    case 906: m_setting906 = value.GetInt32() == 0 ? 1 : 0; return true;
    case 907: m_displayColorMode = value.GetInt32(); return true;
    case 908:
        // Starts from the stored colour, not the clamped one GetParameter reports. With a stored x
        // of 1.5, setting only y keeps 1.5 although x reads as 1.0.
        if (!vector(m_displayColor)) return false;
        m_displayColor = v;
        return true;
    case 909: m_setting909 = value.GetInt32(); return true;
    case 910: {
        BaseObject* up = GetUp();
        if (up == nullptr) {
            if (!vector(m_absPos)) return false;
            SetAbsPos(v);
            return true;
        }
        const GeMatrix u = up->GetGlobalMatrix();
        // The component is replaced in global space and the whole point is then taken back to the
        // parent's space, since one global component can affect all three local ones under a
        // turned parent. With an unturned parent at x 100 and the object at 5, setting global x to
        // 120 gives a local 20.
        if (!vector(MatrixApplyPoint(u, m_absPos))) return false;
        SetAbsPos(MatrixApplyPoint(MatrixInvert(u), v));
        return true;
    }
    case 911: {
        BaseObject* up = GetUp();
        if (up == nullptr) {
            if (!vector(m_absRot)) return false;
            SetAbsRot(v);
            return true;
        }
        const GeMatrix u = up->GetGlobalMatrix();
        // The current global angles are needed even to set one of them, because the other two are
        // filled in from here.
        const GeVector current = GetOptimalAngle(
            m_relRot, MatrixToHPB(MatrixMultiply(u, GetLocalMatrix()), m_rotationOrder), m_rotationOrder);
        if (!vector(current)) return false;
        const GeMatrix local = MatrixMultiply(MatrixInvert(u), HPBToMatrix(v, m_rotationOrder));
        SetAbsRot(MatrixToHPB(local, m_rotationOrder));
        return true;
    }
    case 912:
        if (!vector(m_vector912)) return false;
        m_vector912 = v;
        return true;
    case 913: m_setting913 = value.GetInt32(); return true;
    case 917:
        if (!vector(m_frozenPos)) return false;
        SetFrozenPos(v);
        return true;
    case 918:
        if (!vector(m_frozenRot)) return false;
        SetFrozenRot(v);
        return true;
    case 919:
        if (!vector(m_frozenScale)) return false;
        SetFrozenScale(v);
        return true;
    case 925:
        if (!vector(m_absPos)) return false;
        SetAbsPos(v);
        return true;
    case 926:
        if (!vector(m_absRot)) return false;
        SetAbsRot(v);
        return true;
    case 927:
        if (!vector(m_absScale)) return false;
        SetAbsScale(v);
        return true;
    case 928: SetRotationOrder(value.GetInt32()); return true;
    default: return BaseList2D::SetParameter(id, value);
    }
}

} // namespace Tessarine::c4dfile
