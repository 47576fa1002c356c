// What a camera looks like at a time and how it maps the scene to a viewport: its position, look-at point and up
// direction from its node (or its own properties without one), its projection, the world-to-screen matrix, the
// visibility tests and the picking ray through a viewport point.

#include <cmath>

#include "sdk/fbx/core/FbxPropertyValueBlock.h"
#include "sdk/fbx/scene/FbxAnimEvaluator.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxNode.h"

namespace Tessarine::fbx {

namespace {

constexpr double kCameraEpsilon = 1e-6;
constexpr double kCentimetresPerInch = 2.54;

bool IsZeroVector(const FbxVec4d& v)
{
    return std::fabs(v.x) <= kCameraEpsilon && std::fabs(v.y) <= kCameraEpsilon && std::fabs(v.z) <= kCameraEpsilon
           && std::fabs(v.w) <= kCameraEpsilon;
}

FbxVec4d PointOf(const FbxObjectProperty& property)
{
    double xyz[3] = {0.0, 0.0, 0.0};
    property.GetDouble3(xyz);
    return FbxVec4d(xyz[0], xyz[1], xyz[2], 1.0);
}

FbxVec4d Normalized(FbxVec4d v)
{
    v.Normalize();
    return v;
}

// The process-wide identity the world-to-screen matrix is compared with and answered as.
const FbxMatrix4x4& CameraIdentity()
{
    static const FbxMatrix4x4 identity;
    return identity;
}

} // namespace

FbxVec4d FbxCamera::PerpendicularComponent(const FbxVec4d& v, const FbxVec4d& d)
{
    const double dd = d.DotProduct(d);
    // A zero direction has no component to take away (the quotient would be NaN).
    if (dd == 0.0) return v;
    return v - d * (v.DotProduct(d) / dd);
}

FbxVec4d FbxCamera::EvaluatePosition(FbxTickTime time) const
{
    if (FbxNode* node = GetNode(0)) {
        FbxVec4d t = node->EvaluateGlobalTransform(time).GetTranslation();
        t.w = 1.0;
        return t;
    }
    return PointOf(Property(Position));
}

FbxVec4d FbxCamera::EvaluateLookAtPosition(FbxTickTime time) const
{
    if (FbxNode* node = GetNode(0)) {
        if (FbxNode* target = node->GetLookAtTarget()) {
            FbxVec4d t = target->EvaluateGlobalTransform(time).GetTranslation();
            t.w = 1.0;
            return t;
        }
        if (node->LclRotation.GetCurveNode(false) != nullptr) {
            return node->EvaluateGlobalTransform(time).TransformPoint(FbxVec4d(1.0, 0.0, 0.0, 1.0));
        }
    }
    return PointOf(Property(InterestPosition));
}

FbxVec4d FbxCamera::EvaluateUpDirection(const FbxVec4d& position, const FbxVec4d& lookAt, FbxTickTime time)
{
    // 1. The roll at the time, through the evaluator that serves the camera.
    const FbxObjectProperty& rollProperty = Property(Roll);
    double roll = rollProperty.GetDouble();
    if (FbxObject* object = rollProperty.GetAnimationEvaluator();
        object != nullptr && object->Is(FbxAnimEvaluator::StaticClassId())) {
        if (FbxPropertyValueBlock* value =
                    static_cast<FbxAnimEvaluator*>(object)->GetPropertyValue(rollProperty, time)) {
            value->GetValue(&roll, kFbxDoubleType);
        }
    }
    const bool rolled = std::fabs(roll) > kCameraEpsilon;
    double turn = rolled ? roll : 0.0;

    // 2. The view direction, from the look-at point toward the camera.
    FbxVec4d d = position - lookAt;
    if (IsZeroVector(d)) d.x = 1.0;
    else d.Normalize();
    FbxVec4d u;
    FbxVec4d s;
    FbxNode* node = GetNode(0);
    bool framed = false;
    if (node != nullptr && node->GetUpVectorTarget() != nullptr) {
        // 3. Toward the up-vector target.
        FbxVec4d toTarget = node->GetUpVectorTarget()->EvaluateGlobalTransform(time).GetTranslation() - position;
        u = PerpendicularComponent(toTarget, d);
        if (IsZeroVector(u)) u.y = 1.0;
        else u.Normalize();
        if (rolled) s = Normalized(d.CrossProduct(u));
        framed = true;
    } else if (node != nullptr) {
        // 4. The node's own axes when the view runs along its X axis.
        double euler[3] = {0.0, 0.0, 0.0};
        node->LclRotation.Get(euler);
        FbxAffineMatrix m;
        m.SetRotationPartFromEuler(FbxVec4d(euler[0], euler[1], euler[2], 0.0));
        double post[3] = {0.0, 0.0, 0.0};
        node->PostRotation.Get(post);
        m.PreRotateEuler(FbxVec4d(post[0], post[1], post[2], 0.0));
        d.w = 0.0;
        if (d.EqualsWithin(m.RowAt(0), kCameraEpsilon)) {
            d = m.RowAt(0);
            u = m.RowAt(1);
            s = m.RowAt(2);
            framed = true;
        }
    }
    if (!framed) {
        // 5. From the up vector, or the remembered direction when the up vector runs along the view.
        s = Normalized(d.CrossProduct(PointOf(Property(UpVector))));
        if (s.Length() < kCameraEpsilon) s = d.CrossProduct(mUpDirection);
        u = Normalized(s.CrossProduct(d));
    }

    // 6. Stay on the side of the previous answer: a flip replaces the roll.
    bool flipped = false;
    if (u.DotProduct(mUpDirection) < 0.0) {
        turn = 180.0;
        flipped = true;
    }
    if (flipped || rolled) {
        FbxAffineMatrix b;
        b.AssignRow(0, FbxVec4d(d.x, d.y, d.z, 0.0));
        b.AssignRow(1, FbxVec4d(u.x, u.y, u.z, 0.0));
        b.AssignRow(2, FbxVec4d(s.x, s.y, s.z, 0.0));
        b.PreRotateEuler(FbxVec4d(turn, 0.0, 0.0, 0.0));
        u = b.RowAt(1);
    }
    mUpDirection = u;
    return u;
}

FbxMatrix4x4 FbxCamera::ComputeProjectionMatrix(int32_t width, int32_t height, bool fitToHeight) const
{
    FbxMatrix4x4 p;
    const double filmWidth = ReadDouble(FilmWidth);
    const double filmHeight = ReadDouble(FilmHeight);
    const double n = ReadDouble(NearPlane);
    const double f = ReadDouble(FarPlane);
    if (width <= 0 || height <= 0 || !(filmWidth > 0.0) || !(filmHeight > 0.0) || !(n > 0.0) || !(f >= n)) return p;
    const double w = width;
    const double h = height;
    const double aspect = w / h;
    const double wc = filmWidth * kCentimetresPerInch;
    const double hc = filmHeight * kCentimetresPerInch;
    const int32_t projection = ReadEnum(Property(CameraProjectionType));
    const double zoom = ReadDouble(OrthoZoom);
    if (projection == 0) {
        const double focal = ReadDouble(FocalLength);
        if (!(focal > 0.0)) return FbxMatrix4x4();
        const double k = (w / wc) * (focal * 0.1);
        const double side = fitToHeight ? h : w;
        const double t = std::tan(2.0 * std::atan(side / (k * 2.0)) * 0.5);
        p.SetElement(1, 1, 1.0 / t);
        p.SetElement(0, 0, (1.0 / t) / aspect);
        p.SetElement(2, 2, (f + n) / (n - f));
        p.SetElement(2, 3, -1.0);
        p.SetElement(3, 2, 2.0 * f * n / (n - f));
    } else if (projection == 1) {
        // A coincident near and far plane leaves no depth range to map.
        if (f == n || !(zoom != 0.0)) return FbxMatrix4x4();
        const double q = 1.0 / (n - f);
        p.SetElement(0, 0, 2.0 / (zoom * w));
        p.SetElement(1, 1, 2.0 / (zoom * h));
        p.SetElement(2, 2, q);
        p.SetElement(3, 2, n * q);
    }
    double ox = ReadDouble(FilmOffsetX);
    double oy = ReadDouble(FilmOffsetY);
    // An offset on one axis alone moves the image on that axis (the other component is zero).
    if (ox == 0.0 && oy == 0.0) return p;
    ox *= kCentimetresPerInch;
    oy *= kCentimetresPerInch;
    if (projection == 1) {
        ox *= zoom;
        oy *= zoom;
    }
    FbxAffineMatrix shift;
    shift.SetTranslationRow(FbxVec4d(-(ox / wc * 2.0), -(oy / hc * 2.0), 0.0, 1.0));
    return FbxMatrix4x4(shift).Multiply(p);
}

FbxMatrix4x4 FbxCamera::ComputeWorldToScreen(int32_t width, int32_t height, const FbxMatrix4x4& worldToCamera) const
{
    const FbxMatrix4x4 p = ComputeProjectionMatrix(width, height, true);
    if (p.Compare(CameraIdentity(), 1e-6) == 0) return CameraIdentity();
    FbxAffineMatrix turn;
    turn.SetRotationEuler(FbxVec4d(0.0, 90.0, 0.0, 0.0));
    return p.Multiply(FbxMatrix4x4(turn)).Multiply(worldToCamera);
}

bool FbxCamera::IsPointInView(const FbxMatrix4x4& worldToScreen, const FbxMatrix4x4& worldToCamera,
                              const FbxVec4d& point) const
{
    const FbxVec4d p(point.x, point.y, point.z, 1.0);
    const FbxVec4d c = worldToCamera.TransformPointProjective(p);
    if (c.x < ReadDouble(NearPlane) || c.x > ReadDouble(FarPlane)) return false;
    const FbxVec4d q = worldToScreen.TransformPointProjective(p);
    return q.x >= -1.0 && q.x <= 1.0 && q.y >= -1.0 && q.y <= 1.0;
}

bool FbxCamera::IsBoundingBoxInView(const FbxMatrix4x4& worldToScreen, const FbxMatrix4x4& worldToCamera,
                                    const FbxVec4d* corners) const
{
    if (corners == nullptr) return false;
    const double n = ReadDouble(NearPlane);
    const double f = ReadDouble(FarPlane);
    bool pastNear = false;
    bool beforeFar = false;
    for (int i = 0; i < 8; ++i) {
        const FbxVec4d c =
                worldToCamera.TransformPointProjective(FbxVec4d(corners[i].x, corners[i].y, corners[i].z, 1.0));
        pastNear = pastNear || c.x >= n;
        beforeFar = beforeFar || c.x <= f;
    }
    if (!pastNear || !beforeFar) return false;
    bool right = false, left = false, below = false, above = false;
    for (int i = 0; i < 8; ++i) {
        const FbxVec4d q = worldToScreen.TransformPointProjective(corners[i]);
        right = right || q.x > -1.0;
        left = left || q.x < 1.0;
        below = below || q.y < 1.0;
        above = above || q.y > -1.0;
    }
    return right && left && below && above;
}

FbxVec4d FbxCamera::ComputeScreenRay(float x, float y, float width, float height, FbxTickTime time)
{
    const float nx = x * 2.0f / width - 1.0f;
    const float ny = 1.0f - y * 2.0f / height;
    const FbxMatrix4x4 p =
            ComputeProjectionMatrix(static_cast<int32_t>(width), static_cast<int32_t>(height), width > height);
    const FbxVec4d position = EvaluatePosition(time);
    const FbxVec4d lookAt = EvaluateLookAtPosition(time);
    const FbxVec4d up = EvaluateUpDirection(position, lookAt, time);
    FbxMatrix4x4 view;
    view.SetLookFromTarget(position, lookAt, up);
    const FbxMatrix4x4 m = p.Multiply(view).Inverse();
    // The points of the pixel on the near and the far plane of the projection's depth range (-1 and 1), and the
    // direction from the first to the second: into the scene, whatever the planes' distances. (Feeding the plane
    // distances themselves in as depths lands both points past the far plane, and for planes beyond one unit the
    // direction comes out reversed, toward the camera.)
    const FbxVec4d a = m.TransformPointProjective(FbxVec4d(nx, ny, -1.0, 1.0));
    const FbxVec4d b = m.TransformPointProjective(FbxVec4d(nx, ny, 1.0, 1.0));
    FbxVec4d ray = b - a;
    ray.Normalize();
    return ray;
}

} // namespace Tessarine::fbx
