/*
 * Holds a trimmed surface as object connections and tests whether its trim is well formed. Curves
 * are sources of a boundary, and boundaries and the surface are sources of the trimmed surface;
 * connection order alone ranks them, and mRegionEnds cuts the boundary order into regions by
 * inclusive last index. AddBoundary extends those ends as it connects, while RebuildRegions
 * derives them afresh from the OuterBoundary flags. Validation descends from the surface to its
 * regions and then to each boundary, whose geometric tests work on control polygons, not on
 * evaluated curves. Control point calls are forwarded to the connected surface.
 */
#include "sdk/fbx/geometry/FbxTrimNurbsSurface.h"

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/geometry/FbxNurbsCurve.h"
#include "sdk/fbx/geometry/FbxNurbsSurface.h"

#include <cmath>
#include <vector>

namespace Tessarine::fbx {

namespace {

// Double machine epsilon, used as an absolute tolerance to decide that a leg is vertical before
// its x difference becomes a divisor. It is far tighter than the 1e-6 of TrimSameXyz.
constexpr double kTrimEpsilon = 2.220446049250313e-16;

// The source of a property at an index among the objects of a class, cast to that class.
template <typename T>
T* TrimSourceOfClass(const FbxObject& owner, int32_t index)
{
    FbxObject* object =
            owner.RootProperty().GetSrcObjectMatching(FbxObjectQuery::ObjectType(T::StaticClassId()), index);
    // The downcast relies on the query having matched T's class id, so the filter and the cast
    // must name the same class.
    return static_cast<T*>(object);
}

template <typename T>
int32_t TrimSourceCount(const FbxObject& owner)
{
    return owner.RootProperty().GetSrcObjectCountMatching(FbxObjectQuery::ObjectType(T::StaticClassId()));
}

// Compares directions as well as positions; w is ignored.
bool TrimSameXyz(const FbxVec4d& a, const FbxVec4d& b)
{
    return std::fabs(a.x - b.x) <= 1e-6 && std::fabs(a.y - b.y) <= 1e-6 && std::fabs(a.z - b.z) <= 1e-6;
}

FbxVec4d TrimDirection(const FbxVec4d& from, const FbxVec4d& to)
{
    FbxVec4d d = to - from;
    d.Normalize();
    return d;
}

// Inclusive at both ends and indifferent to their order, so callers can pass segment ends as they
// come.
bool TrimBetween(double value, double a, double b) { return value >= std::fmin(a, b) && value <= std::fmax(a, b); }

// The clone of an object when it is of class T; any other clone is destroyed.
template <typename T>
T* TrimCloneOf(const FbxObject& object)
{
    FbxObject* clone = object.Clone(0, nullptr, nullptr);
    // The class test must come before the downcast. A mismatched clone is destroyed here because
    // the caller only receives null and could not release it.
    if (clone != nullptr && !clone->Is(T::StaticClassId())) {
        clone->Destroy();
        return nullptr;
    }
    return static_cast<T*>(clone);
}

} // namespace

// ---- FbxBoundary ---------------------------------------------------------------------------------------------

FBX_IMPLEMENT_CLASS(FbxBoundary, Boundary);

FbxBoundary::FbxBoundary(FbxManager* manager, const char* name) : FbxGeometry(manager, name) {}

FbxBoundary::~FbxBoundary() = default;

void FbxBoundary::InitPropertyValues(bool force)
{
    FbxGeometry::InitPropertyValues(force);
    const bool outer = false;
    OuterBoundary.StaticInit(this, "OuterBoundary", FbxDataTypeHandle(FbxDataTypeIndex::Bool), &outer, force);
}

int32_t FbxBoundary::GetAttributeType() const { return static_cast<int32_t>(FbxAttributeType::Boundary); }

bool FbxBoundary::AddCurve(FbxNurbsCurve* curve) { return curve != nullptr && RootProperty().ConnectSrcObject(curve); }

int32_t FbxBoundary::GetCurveCount() const { return TrimSourceCount<FbxNurbsCurve>(*this); }

FbxNurbsCurve* FbxBoundary::GetCurve(int32_t index) { return TrimSourceOfClass<FbxNurbsCurve>(*this, index); }

const FbxNurbsCurve* FbxBoundary::GetCurve(int32_t index) const
{
    return TrimSourceOfClass<FbxNurbsCurve>(*this, index);
}

void FbxBoundary::ClearCurves()
{
    // Counting down keeps the indices still to be visited valid while destroyed curves drop out of
    // the sources.
    for (int32_t i = GetCurveCount() - 1; i >= 0; --i) {
        if (FbxNurbsCurve* curve = GetCurve(i)) curve->Destroy();
    }
}

void FbxBoundary::CopyCurves(const FbxBoundary& other)
{
    for (int32_t i = 0; i < other.GetCurveCount(); ++i) {
        const FbxNurbsCurve* curve = other.GetCurve(i);
        FbxNurbsCurve* clone = curve ? TrimCloneOf<FbxNurbsCurve>(*curve) : nullptr;
        // Clones are connected in the source's order, which the continuity and orientation tests
        // depend on.
        if (clone != nullptr) AddCurve(clone);
    }
}

void FbxBoundary::ClearOuterBoundary() { OuterBoundary.Set(false); }

FbxObject& FbxBoundary::Copy(const FbxObject& other)
{
    // The self test has to precede ClearCurves, or copying a boundary onto itself would destroy
    // its curves.
    if (!IsSameClass(other) || &other == this) return *this;
    ClearCurves();
    FbxGeometry::Copy(other);
    return *this;
}

// Intersects the two carrier lines, then accepts the point only if it lies within the x and y
// extents of both segments. For P (0,0)-(2,2) and Q (0,2)-(2,0) the slopes are 1 and -1 and the
// intercepts 0 and 2, so x = 2 / 2 = 1 and y = 1, which is inside both.
bool FbxBoundary::SegmentsIntersect(const FbxVec4d& p1, const FbxVec4d& p2, const FbxVec4d& q1, const FbxVec4d& q2)
{
    const FbxVec4d u = TrimDirection(p1, p2);
    FbxVec4d v = TrimDirection(q1, q2);
    // Flipping v when it differs from u lets one comparison catch both parallel and opposite
    // directions. Returning here keeps equal slopes away from the division by mp - mq below.
    if (!TrimSameXyz(u, v)) v = v.Negated();
    if (TrimSameXyz(u, v)) return false;

    double x = 0.0;
    double y = 0.0;
    // A vertical segment has no finite slope, so its x is taken as known and y is read off the
    // other line.
    if (std::fabs(p2.x - p1.x) <= kTrimEpsilon) {
        x = p2.x;
        y = q1.y + (q2.y - q1.y) / (q2.x - q1.x) * (x - q1.x);
    } else if (std::fabs(q2.x - q1.x) <= kTrimEpsilon) {
        x = q2.x;
        y = p1.y + (p2.y - p1.y) / (p2.x - p1.x) * (x - p1.x);
    } else {
        const double mp = (p2.y - p1.y) / (p2.x - p1.x);
        const double mq = (q2.y - q1.y) / (q2.x - q1.x);
        const double bp = p1.y - mp * p1.x;
        const double bq = q1.y - mq * q1.x;
        x = (bq - bp) / (mp - mq);
        y = mp * x + bp;
    }
    return TrimBetween(x, p1.x, p2.x) && TrimBetween(x, q1.x, q2.x) && TrimBetween(y, p1.y, p2.y)
           && TrimBetween(y, q1.y, q2.y);
}

// Counts the control polygon legs hit by a vertical segment that starts at the point. In a unit
// square, (0.5, 0.5) meets only the top side: one crossing, so inside. Only legs within a curve
// are counted; no leg is added between one curve's last point and the next curve's first.
bool FbxBoundary::IsPointInControlHull(const FbxVec4d& point) const
{
    int64_t crossings = 0;
    for (int32_t c = 0; c < GetCurveCount(); ++c) {
        const FbxNurbsCurve* curve = GetCurve(c);
        const FbxVec4d* points = curve ? curve->GetControlPoints() : nullptr;
        if (points == nullptr) continue;
        for (int32_t i = 1; i < curve->GetControlPointsCount(); ++i) {
            const FbxVec4d& a = points[i - 1];
            const FbxVec4d& b = points[i];
            const FbxVec4d top(point.x, std::fmax(std::fmax(a.y, b.y), point.y) + 1.0, point.z, point.w);
            // A vertical leg is parallel to the ray, so SegmentsIntersect answers false for it; a
            // point lying on such a leg is therefore counted separately.
            const bool onVertical = std::fabs(a.x - b.x) <= kTrimEpsilon && std::fabs(a.x - point.x) <= kTrimEpsilon
                                    && TrimBetween(point.y, a.y, b.y);
            if (SegmentsIntersect(point, top, b, a) || onVertical) ++crossings;
        }
    }
    return crossings % 2 == 1;
}

// Steps 0.01 from the first control point along the bisector of the leg leaving it and the leg
// arriving from the last curve, and takes the opposite step if that lands outside the hull. With a
// corner at (0,0) and directions (1,0) and (0,1), the first candidate is about (0.0071, 0.0071).
// The opposite step is not tested in turn.
FbxVec4d& FbxBoundary::ComputePointInBoundary(FbxVec4d& out) const
{
    const int32_t curves = GetCurveCount();
    const FbxNurbsCurve* first = curves > 0 ? GetCurve(0) : nullptr;
    const FbxNurbsCurve* last = curves > 0 ? GetCurve(curves - 1) : nullptr;
    // Two control points are needed at each end to form a direction; otherwise the answer falls
    // back to the first control point, or to a default vector if there is none.
    if (first == nullptr || last == nullptr || first->GetControlPointsCount() < 2
        || last->GetControlPointsCount() < 2) {
        out = first != nullptr && first->GetControlPointsCount() > 0 ? first->GetControlPoints()[0] : FbxVec4d();
        return out;
    }
    const FbxVec4d* p = first->GetControlPoints();
    const FbxVec4d* q = last->GetControlPoints();
    const int32_t n = last->GetControlPointsCount();
    const FbxVec4d a = TrimDirection(p[0], p[1]);
    // Taken backwards from the end of the last curve, so that a and b both point away from the
    // shared corner.
    FbxVec4d b = TrimDirection(q[n - 1], q[n - 2]);
    FbxVec4d c = (a + b) / 2.0;
    c.Normalize();
    c.w = 0.0;
    // The bisector is already computed at this point, so negating b only serves the parallel test.
    if (!TrimSameXyz(a, b)) b = b.Negated();
    if (TrimSameXyz(a, b)) {
        // The two directions are parallel: step off perpendicular to them.
        c = std::fabs(a.x) <= kTrimEpsilon ? FbxVec4d(1.0, 0.0, 0.0, 0.0) : FbxVec4d(-a.y, a.x, c.z, 0.0);
    }
    const FbxVec4d d = c * 0.01;
    out = p[0] + d;
    if (!IsPointInControlHull(out)) out = p[0] - d;
    return out;
}

// Finds the point with the largest x, which is an extreme corner of the polygon, and reads the
// turn there from the cross product of the vectors to its neighbours. For (0,0), (1,0), (1,1),
// (0,1) the corner is (1,0), the neighbours used are (0,0) and (0,1), and (-1)(1) - (0)(-1) = -1,
// so counter-clockwise.
bool FbxBoundary::IsCounterClockwise() const
{
    std::vector<FbxVec4d> points;
    for (int32_t c = 0; c < GetCurveCount(); ++c) {
        const FbxNurbsCurve* curve = GetCurve(c);
        if (curve == nullptr || curve->GetControlPoints() == nullptr) continue;
        points.insert(points.end(), curve->GetControlPoints(),
                      curve->GetControlPoints() + curve->GetControlPointsCount());
    }
    const size_t count = points.size();
    if (count == 0) return false;
    size_t l = 0;
    for (size_t i = 1; i < count; ++i) {
        if (points[i].x > points[l].x) l = i;
    }
    const double largest = points[l].x;
    size_t m = (l + count - 1) % count;
    size_t t = (l + 1) % count;
    // Neighbours sharing the largest x are skipped, which also passes over repeated points that
    // would give a zero vector. The step limit ends the walk when all points share one x; such an
    // outline answers false.
    for (size_t step = 0; step < count && points[m].x == largest; ++step) m = (m + count - 1) % count;
    for (size_t step = 0; step < count && points[t].x == largest; ++step) t = (t + 1) % count;
    if (points[t].x == largest && points[m].x == largest) return false;
    const FbxVec4d toM = points[m] - points[l];
    const FbxVec4d toT = points[t] - points[l];
    // The vectors run to the previous and then the next point, so a counter-clockwise turn gives a
    // negative value; zero is accepted too.
    return toM.x * toT.y - toM.y * toT.x <= 0.0;
}

bool FbxBoundary::IsValid(bool mustClosed) const
{
    const int32_t count = GetCurveCount();
    if (count < 1) return false;
    for (int32_t i = 0; i < count; ++i) {
        const FbxNurbsCurve* curve = GetCurve(i);
        if (curve == nullptr || curve->GetDimension() != FbxNurbsCurve::e2D) return false;
        const bool open = curve->GetType() == FbxNurbsCurve::eOpen;
        // A lone curve must close on itself, while curves in a chain must be open so that their
        // ends can join.
        if (count == 1 ? open : !open) return false;
    }
    if (!mustClosed || count < 2) return true;
    for (int32_t i = 0; i < count; ++i) {
        const FbxNurbsCurve* curve = GetCurve(i);
        const FbxNurbsCurve* next = GetCurve((i + 1) % count);
        // An unclamped curve need not start or end at its outer control points, so comparing them
        // would prove nothing; such joints are passed over.
        if (!curve->IsClamped() || !next->IsClamped()) continue;
        const int32_t last = curve->GetControlPointsCount() - 1;
        if (last < 0 || next->GetControlPointsCount() < 1) return false;
        if (!TrimSameXyz(curve->GetControlPoints()[last], next->GetControlPoints()[0])) return false;
    }
    return true;
}

// ---- FbxTrimNurbsSurface -------------------------------------------------------------------------------------

FBX_IMPLEMENT_CLASS(FbxTrimNurbsSurface, TrimNurbsSurface);

FbxTrimNurbsSurface::FbxTrimNurbsSurface(FbxManager* manager, const char* name) : FbxGeometry(manager, name) {}

FbxTrimNurbsSurface::~FbxTrimNurbsSurface() = default;

void FbxTrimNurbsSurface::ConstructProperties(const FbxObject* cloneSource)
{
    FbxGeometry::ConstructProperties(cloneSource);
    mFlipNormals = false;
    mNewRegion = true;
    mRegionEnds.Free();
}

int32_t FbxTrimNurbsSurface::GetAttributeType() const
{
    return static_cast<int32_t>(FbxAttributeType::TrimNurbsSurface);
}

void FbxTrimNurbsSurface::SetControlPointAndNormalAt(const FbxVec4d& point, const FbxVec4d& normal, int32_t index, bool)
{
    if (FbxNurbsSurface* surface = GetNurbsSurface()) surface->SetControlPointAndNormalAt(point, normal, index, false);
}

int32_t FbxTrimNurbsSurface::GetControlPointsCount() const
{
    const FbxNurbsSurface* surface = GetNurbsSurface();
    return surface ? surface->GetControlPointsCount() : 0;
}

FbxVec4d* FbxTrimNurbsSurface::GetControlPoints() { return GetControlPoints(nullptr); }

const FbxVec4d* FbxTrimNurbsSurface::GetControlPoints() const
{
    const FbxNurbsSurface* surface = GetNurbsSurface();
    return surface ? surface->GetControlPoints() : nullptr;
}

FbxVec4d* FbxTrimNurbsSurface::GetControlPoints(FbxErrorState* status)
{
    FbxNurbsSurface* surface = GetNurbsSurface();
    if (surface == nullptr) {
        if (status) status->SetCode(FbxErrorState::UnknownError);
        return nullptr;
    }
    if (status) status->Clear();
    return surface->GetControlPoints();
}

int32_t FbxTrimNurbsSurface::BoundarySourceCount() const { return TrimSourceCount<FbxBoundary>(*this); }

FbxBoundary* FbxTrimNurbsSurface::BoundaryAt(int32_t globalIndex) const
{
    return TrimSourceOfClass<FbxBoundary>(*this, globalIndex);
}

int32_t FbxTrimNurbsSurface::RegionStart(int32_t region) const
{
    if (region < 0 || region >= mRegionEnds.GetCount()) return -1;
    return region == 0 ? 0 : mRegionEnds[region - 1] + 1;
}

bool FbxTrimNurbsSurface::AddBoundary(FbxBoundary* boundary)
{
    // The flag property is checked before connecting, so a boundary that cannot record its role is
    // never attached.
    if (boundary == nullptr || !boundary->OuterBoundary.IsValid()) return false;
    if (!RootProperty().ConnectSrcObject(boundary)) return false;
    // Must run before mNewRegion is cleared below, since the flag's value is what marks the
    // boundary as outer.
    boundary->OuterBoundary.Set(mNewRegion);
    if (mNewRegion) {
        const int32_t count = mRegionEnds.GetCount();
        // A new region starts with the previous region's end, or -1 for the first, and the shared
        // increment below then moves it onto the new boundary. With ends {2}, opening a region
        // gives {2, 2} and then {2, 3}.
        if (mRegionEnds.Add(count > 0 ? mRegionEnds[count - 1] : -1) < 0) return false;
        mNewRegion = false;
    }
    ++mRegionEnds[mRegionEnds.GetCount() - 1];
    return true;
}

int32_t FbxTrimNurbsSurface::GetBoundaryCount(int32_t region) const
{
    const int32_t start = RegionStart(region);
    // Ends are inclusive, hence the + 1: with ends {2, 3}, region 0 holds 3 boundaries and region
    // 1 starts at 3 and holds 1.
    return start < 0 ? -1 : mRegionEnds[region] - start + 1;
}

FbxBoundary* FbxTrimNurbsSurface::GetBoundary(int32_t index, int32_t region)
{
    const int32_t start = RegionStart(region);
    if (start < 0 || index < 0 || index >= GetBoundaryCount(region)) return nullptr;
    return BoundaryAt(start + index);
}

const FbxBoundary* FbxTrimNurbsSurface::GetBoundary(int32_t index, int32_t region) const
{
    // The cast keeps the range checks in one place; the non-const overload modifies nothing.
    return const_cast<FbxTrimNurbsSurface*>(this)->GetBoundary(index, region);
}

void FbxTrimNurbsSurface::SetNurbsSurface(FbxNurbsSurface* surface)
{
    // Every connected surface is detached, not just the first, because GetNurbsSurface reads
    // source 0 and a leftover would take precedence over the new one. Detached surfaces are not
    // destroyed.
    for (int32_t i = TrimSourceCount<FbxNurbsSurface>(*this) - 1; i >= 0; --i)
        RootProperty().DisconnectSrcObject(TrimSourceOfClass<FbxNurbsSurface>(*this, i));
    if (surface != nullptr) RootProperty().ConnectSrcObject(surface);
}

FbxNurbsSurface* FbxTrimNurbsSurface::GetNurbsSurface() { return TrimSourceOfClass<FbxNurbsSurface>(*this, 0); }

const FbxNurbsSurface* FbxTrimNurbsSurface::GetNurbsSurface() const
{
    return TrimSourceOfClass<FbxNurbsSurface>(*this, 0);
}

void FbxTrimNurbsSurface::ClearBoundaries()
{
    // Boundaries are located through mRegionEnds, so the ends are freed only after the loop; going
    // backwards keeps the lower global indices valid.
    for (int32_t region = GetTrimRegionCount() - 1; region >= 0; --region) {
        for (int32_t i = GetBoundaryCount(region) - 1; i >= 0; --i) {
            if (FbxBoundary* boundary = GetBoundary(i, region)) boundary->Destroy();
        }
    }
    mRegionEnds.Free();
}

void FbxTrimNurbsSurface::CopyBoundaries(const FbxTrimNurbsSurface& other)
{
    for (int32_t region = 0; region < other.GetTrimRegionCount(); ++region) {
        // AddBoundary clears this only on success, so the first clone actually added opens the
        // region, even if earlier ones failed.
        mNewRegion = true;
        for (int32_t i = 0; i < other.GetBoundaryCount(region); ++i) {
            const FbxBoundary* boundary = other.GetBoundary(i, region);
            FbxBoundary* clone = boundary ? TrimCloneOf<FbxBoundary>(*boundary) : nullptr;
            if (clone == nullptr) continue;
            // A boundary's copy leaves its curves behind; a copied region needs them to stay a trim.
            if (clone->GetCurveCount() == 0) clone->CopyCurves(*boundary);
            // A clone that was not accepted has no other holder here, so it is destroyed.
            if (!AddBoundary(clone)) clone->Destroy();
        }
        mNewRegion = true;
    }
}

// Each outer flag after the first boundary starts a region and any other boundary extends the
// current one. Flags true, false, true give ends {1, 2}.
void FbxTrimNurbsSurface::RebuildRegions()
{
    mRegionEnds.Free();
    const int32_t count = BoundarySourceCount();
    for (int32_t i = 0; i < count; ++i) {
        FbxBoundary* boundary = BoundaryAt(i);
        bool outer = false;
        if (boundary != nullptr) boundary->OuterBoundary.Get(outer);
        if (i == 0) {
            if (!outer && boundary != nullptr) boundary->OuterBoundary.Set(true);
            mRegionEnds.Add(0);
        } else if (outer) {
            mRegionEnds.Add(mRegionEnds[mRegionEnds.GetCount() - 1] + 1);
        } else {
            ++mRegionEnds[mRegionEnds.GetCount() - 1];
        }
    }
}

bool FbxTrimNurbsSurface::IsValidRegion(int32_t region, bool mustClosed) const
{
    const int32_t count = GetBoundaryCount(region);
    // Also rejects an out-of-range region, whose count is -1.
    if (count <= 0) return false;
    const FbxBoundary* first = GetBoundary(0, region);
    // Only the outline's orientation is tested; holes may run either way.
    if (first == nullptr || !first->IsCounterClockwise()) return false;
    for (int32_t i = 0; i < count; ++i) {
        const FbxBoundary* boundary = GetBoundary(i, region);
        if (boundary == nullptr || !boundary->IsValid(mustClosed)) return false;
    }
    return GetNurbsSurface() != nullptr;
}

bool FbxTrimNurbsSurface::IsValid(bool mustClosed) const
{
    for (int32_t region = 0; region < GetTrimRegionCount(); ++region) {
        if (!IsValidRegion(region, mustClosed)) return false;
    }
    return true;
}

FbxObject& FbxTrimNurbsSurface::Copy(const FbxObject& other)
{
    if (!IsSameClass(other) || &other == this) return *this;
    const auto& source = static_cast<const FbxTrimNurbsSurface&>(other);
    // Must precede the overwrite of mRegionEnds, because the old ends are what lead to the
    // boundaries to destroy.
    ClearBoundaries();
    FbxGeometry::Copy(other);
    mFlipNormals = source.mFlipNormals;
    if (mRegionEnds.Resize(source.mRegionEnds.GetCount())) {
        for (int32_t i = 0; i < source.mRegionEnds.GetCount(); ++i) mRegionEnds[i] = source.mRegionEnds[i];
    }
    mNewRegion = true;
    return *this;
}

} // namespace Tessarine::fbx
