/*
 * Holds a NURBS curve's knots beside the control points of its geometry base and turns the curve
 * into a polyline. The order must be set before InitControlPoints, which sizes the knot vector
 * from it. Knot and span counts are worked out from the current points, order and form at each
 * call, so the methods that read knots first check that the held vector is long enough.
 * Tessellation walks the distinct knots, evaluates points between them and can wrap the result in
 * an FbxLine.
 */
#include "sdk/fbx/geometry/FbxNurbsCurve.h"

#include "sdk/fbx/core/FbxNurbsEval.h"
#include "sdk/fbx/scene/FbxLine.h"

#include <cstring>

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxNurbsCurve, NurbsCurve);

FbxNurbsCurve::FbxNurbsCurve(FbxManager* manager, const char* name) : FbxGeometry(manager, name) {}

FbxNurbsCurve::~FbxNurbsCurve() { FbxNurbsFreeArray(mKnots); }

void FbxNurbsCurve::Reset()
{
    FbxNurbsFreeArray(mKnots);
    mKnots = nullptr;
    mKnotsHeld = 0;
    mRational = true;
    mForm = eOpen;
    // With order -1 the knot count is 0 and not treated as unsizable, so InitControlPoints still
    // sizes the points but leaves the curve without knots until an order is set and it is called
    // again.
    mOrder = -1;
    mDimension = e3D;
    mResolution = 16;
}

void FbxNurbsCurve::ConstructProperties(const FbxObject* cloneSource)
{
    FbxGeometry::ConstructProperties(cloneSource);
    Reset();
}

void FbxNurbsCurve::Teardown(bool recursive)
{
    Reset();
    FbxGeometry::Teardown(recursive);
}

int32_t FbxNurbsCurve::GetAttributeType() const { return static_cast<int32_t>(FbxAttributeType::NurbsCurve); }

void FbxNurbsCurve::InitControlPoints(int32_t n) { FbxGeometryBase::InitControlPoints(n); }

bool FbxNurbsCurve::SetControlPointAt(const FbxVec4d& point, int32_t index)
{
    return FbxGeometryBase::SetControlPointAt(point, index);
}

bool FbxNurbsCurve::InitControlPoints(int32_t count, EType form)
{
    if (count < 0) return false;
    const int32_t knots = FbxNurbsKnotCount(count, mOrder, form);
    if (FbxNurbsKnotsUnsizable(count, mOrder, knots)) return false;
    // Allocated before the points are resized, so a failure here leaves the curve as it was.
    double* newKnots = FbxNurbsNewKnots(knots);
    if (knots > 0 && newKnots == nullptr) return false;
    FbxGeometryBase::InitControlPoints(count);
    if (GetControlPointsCount() != count) {
        FbxNurbsFreeArray(newKnots);
        return false;
    }
    // The form and knots are replaced only once the point count is confirmed, which keeps
    // mKnotsHeld true to the vector in mKnots.
    mForm = form;
    FbxNurbsFreeArray(mKnots);
    mKnots = newKnots;
    mKnotsHeld = knots;
    return true;
}

int32_t FbxNurbsCurve::GetKnotCount() const { return FbxNurbsKnotCount(GetControlPointsCount(), mOrder, mForm); }

int32_t FbxNurbsCurve::KnotsReadable() const
{
    if (mKnots == nullptr) return 0;
    const int32_t k = GetKnotCount();
    // Resizing the points alone, or changing the order, can raise the computed count past the
    // allocation, so the held size caps it.
    return k < mKnotsHeld ? k : mKnotsHeld;
}

int32_t FbxNurbsCurve::GetSpanCount() const { return FbxNurbsSpanCount(GetControlPointsCount(), mOrder, mForm); }

bool FbxNurbsCurve::IsRational() const { return FbxNurbsHasWeights(GetControlPoints(), GetControlPointsCount()); }

bool FbxNurbsCurve::IsBezier() const
{
    const int32_t d = mOrder - 1;
    const int32_t k = KnotsReadable();
    // Leaving out the first and last knot, the rest must split into groups of d equal knots. A
    // cubic with knots 0 0 0 0 1 1 1 1 has d = 3 and k = 8, and 6 % 3 is 0, giving the groups 0 0
    // 0 and 1 1 1.
    if (d < 1 || k < 2 || k < GetKnotCount() || (k - 2) % d != 0) return false;
    for (int32_t group = 1; group < k - 1; group += d) {
        for (int32_t i = group + 1; i < group + d; ++i) {
            if (mKnots[i] != mKnots[group]) return false;
        }
    }
    return true;
}

bool FbxNurbsCurve::IsClamped() const
{
    const int32_t k = KnotsReadable();
    if (k < 1 || mOrder < 1 || mOrder > k || k < GetKnotCount()) return false;
    // Both ends are checked in one pass, and each must repeat its end knot mOrder times. The
    // comparison is exact, so nearly equal knots do not count as clamped.
    for (int32_t i = 1; i < mOrder; ++i) {
        if (mKnots[i] != mKnots[0] || mKnots[k - 1 - i] != mKnots[k - 1]) return false;
    }
    return true;
}

// Points are appended to what the array already holds, and the return value counts only the new
// ones.
int32_t FbxNurbsCurve::TessellateCurve(FbxDynArray<FbxVec4d>& points, int32_t resolution) const
{
    const int32_t count = GetControlPointsCount();
    const int32_t knotCount = KnotsReadable();
    if (mOrder < 1 || resolution < 1 || count <= 0 || knotCount < GetKnotCount()) return 0;
    const int32_t degree = mOrder - 1;
    // Basis functions: the control points, plus the wrapped ones of a closed or periodic curve.
    const int64_t n = int64_t{count} + (mForm == eClosed ? 1 : 0) + (mForm == ePeriodic ? degree : 0);
    // Knots 0 to n take part, capped by the vector's length. An open cubic with 4 points has n = 4
    // and 8 knots, so the limit is 5.
    const int32_t limit = static_cast<int32_t>(n + 1 < knotCount ? n + 1 : knotCount);
    const FbxVec4d* controlPoints = GetControlPoints();

    int32_t appended = 0;
    int32_t i = 0;
    while (i < limit) {
        const double u0 = mKnots[i];
        int32_t run = 1;
        while (i + run < limit && mKnots[i + run] == u0) ++run;
        // The last knot is taken once; so is a run that ends the knot vector (an order-1 curve), which has no
        // knot after it to step towards.
        const bool endsVector = i + run >= knotCount;
        // With knots 0 0 0 0 1 1 1 1 and resolution 16, the run of zeros yields 16 points towards
        // 1, then the knot at index 4 yields one more, 17 in all.
        const int32_t steps = (i == limit - 1 || endsVector) ? 1 : resolution;
        const double u1 = endsVector ? u0 : mKnots[i + run];
        for (int32_t k = 0; k < steps; ++k) {
            // k stops short of steps, so u1 itself is left to the next run and is not emitted
            // twice. From 0 to 1 in 4 steps u takes 0, 0.25, 0.5 and 0.75.
            const double u = k * (u1 - u0) / steps + u0;
            if (u < 0.0) continue;
            FbxVec4d point;
            FbxNurbsCurvePoint(static_cast<int>(n - 1), count, mForm, degree, u, mKnots, knotCount, controlPoints,
                               point);
            // Skipped points make the total smaller than the number of steps, so callers should
            // size by the returned count.
            if (point.w < 0.0) continue;
            if (points.Add(point) < 0) return appended;
            ++appended;
        }
        if (endsVector) break;
        i += run;
    }
    return appended;
}

FbxLine* FbxNurbsCurve::TessellateCurve(int32_t resolution) const
{
    FbxDynArray<FbxVec4d> points;
    const int32_t count = TessellateCurve(points, resolution);
    if (count <= 0) return nullptr;
    FbxLine* line = FbxLine::Create(GetManager(), GetName());
    if (line == nullptr) return nullptr;
    line->SetControlPointCount(count);
    line->SetIndexArraySize(count);
    for (int32_t i = 0; i < count; ++i) {
        line->SetControlPointAt(points[i], i);
        // Index i refers to point i, so the line visits the points in tessellation order, with the
        // last one as its single end.
        line->SetPointIndexAt(i, i, false);
    }
    line->AddEndPointIndex(count - 1);
    return line;
}

FbxObject& FbxNurbsCurve::Copy(const FbxObject& other)
{
    // Reset would wipe the source if an object were copied onto itself.
    if (!IsSameClass(other) || &other == this) return *this;
    const auto& source = static_cast<const FbxNurbsCurve&>(other);
    Reset();
    mDimension = source.mDimension;
    mResolution = source.mResolution;
    // The order has to be in place before InitControlPoints, or the new vector would be sized for
    // the -1 that Reset leaves.
    mOrder = source.mOrder;
    if (InitControlPoints(source.GetControlPointsCount(), static_cast<EType>(source.mForm))) {
        const int32_t n = mKnotsHeld < source.mKnotsHeld ? mKnotsHeld : source.mKnotsHeld;
        if (mKnots != nullptr && source.mKnots != nullptr && n > 0)
            std::memcpy(mKnots, source.mKnots, sizeof(double) * static_cast<size_t>(n));
    }
    FbxGeometry::Copy(other);
    return *this;
}

} // namespace Tessarine::fbx
