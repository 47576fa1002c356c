/*
 * Sizes, checks and copies the knot vectors and control point grid of a NURBS surface, with
 * arithmetic that the curve class uses too. The free functions turn a count, an order and a form
 * into knot and span counts, and each direction owns one knot vector along with the size it was
 * allocated at. Sizing reads the orders already stored in the two directions, so orders come first
 * and counts second. An order changed afterwards leaves the old vector in place, and reads are
 * then bounded by what was allocated.
 */
#include "sdk/fbx/geometry/FbxNurbs.h"

#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxNurbsEval.h"

#include <cmath>
#include <cstring>

namespace Tessarine::fbx {

// ---- shared arithmetic ---------------------------------------------------------------------------------------

int32_t FbxNurbsKnotCount(int32_t count, int32_t order, int32_t curveForm)
{
    if (count < 0 || order < 0) return 0;
    int64_t knots = 0;
    // With 4 points of order 4 the forms give 8 knots open, 9 closed and 4 + 8 - 1 = 11 periodic.
    switch (curveForm) {
    case kFbxNurbsOpen:
        knots = int64_t{count} + order;
        break;
    case kFbxNurbsClosed:
        knots = int64_t{count} + order + 1;
        break;
    case kFbxNurbsPeriodic:
        knots = int64_t{count} + 2 * int64_t{order} - 1;
        break;
    default:
        return 0;
    }
    // The periodic formula yields -1 for count 0 and order 0, which becomes 0 here along with
    // totals too large for 32 bits.
    return knots < 0 || knots > INT32_MAX ? 0 : static_cast<int32_t>(knots);
}

bool FbxNurbsKnotsUnsizable(int32_t count, int32_t order, int32_t knotCount)
{
    // With at least one point and an order of 1 or more every known form has knots.
    return count > 0 && order > 0 && knotCount == 0;
}

int32_t FbxNurbsSpanCount(int32_t count, int32_t order, int32_t curveForm)
{
    // -1 marks "no spans to speak of", because 0 is a possible result: 3 open points of order 4
    // give 3 - 4 + 1 = 0.
    if (count <= 0) return -1;
    int64_t spans = 0;
    switch (curveForm) {
    case kFbxNurbsOpen:
        spans = int64_t{count} - order + 1;
        break;
    case kFbxNurbsClosed:
        spans = int64_t{count} - order + 2;
        break;
    case kFbxNurbsPeriodic:
        spans = count;
        break;
    default:
        return -1;
    }
    if (spans > INT32_MAX) return INT32_MAX;
    if (spans < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(spans);
}

int32_t FbxNurbsGridPointCount(int32_t uCount, int32_t vCount)
{
    if (uCount < 0 || vCount < 0) return -1;
    // Two 32-bit counts cannot overflow a 64-bit product. A grid of 65536 x 32768 gives
    // 2147483648, one past INT32_MAX, and so returns -1.
    const int64_t points = int64_t{uCount} * int64_t{vCount};
    return points > INT32_MAX ? -1 : static_cast<int32_t>(points);
}

bool FbxNurbsHasWeights(const FbxVec4d* points, int32_t count)
{
    if (points == nullptr) return false;
    for (int32_t i = 0; i < count; ++i) {
        if (std::fabs(points[i].w - 1.0) > 1e-6) return true;
    }
    return false;
}

double* FbxNurbsNewKnots(int32_t n)
{
    // Null is also the answer for an empty request, so callers test n > 0 before they treat null
    // as a failed allocation.
    if (n <= 0) return nullptr;
    return static_cast<double*>(MemAllocateZeroed(static_cast<size_t>(n), sizeof(double)));
}

int32_t* FbxNurbsNewInts(int32_t n)
{
    if (n <= 0) return nullptr;
    return static_cast<int32_t*>(MemAllocateZeroed(static_cast<size_t>(n), sizeof(int32_t)));
}

void FbxNurbsFreeArray(void* array) { MemRelease(array); }

// ---- one direction of a surface ----------------------------------------------------------------------------

int32_t FbxNurbsDirection::KnotCount() const { return FbxNurbsKnotCount(count, order, FbxNurbsCurveFormOf(form)); }

int32_t FbxNurbsDirection::SpanCount() const { return FbxNurbsSpanCount(count, order, FbxNurbsCurveFormOf(form)); }

int32_t FbxNurbsDirection::KnotsReadable() const
{
    const int32_t k = KnotCount();
    if (knots == nullptr) return 0;
    // The two differ once the order, count or form changes after allocation. With 4 open points,
    // raising the order from 4 to 6 makes KnotCount 10 while 8 knots are held, so 8 is returned.
    return k < knotsHeld ? k : knotsHeld;
}

void FbxNurbsDirection::FreeKnots()
{
    FbxNurbsFreeArray(knots);
    // Clearing the pointer and size matters because the destructor calls this again after an
    // explicit Reset or FreeArrays.
    knots = nullptr;
    knotsHeld = 0;
}

void FbxNurbsDirection::Reset()
{
    FreeKnots();
    order = count = step = 0;
    form = 2;
}

bool FbxNurbsDirection::IsValidKnots() const
{
    const int32_t k = KnotsReadable();
    const int32_t p = order;
    // A vector shorter than the current order and count require is rejected before any knot is
    // read.
    if (p < 0 || k < KnotCount()) return false;
    for (int64_t i = 0; i <= int64_t{k} - p - 1; ++i) {
        const double first = knots[i];
        int64_t equal = 1;
        for (int64_t j = i + 1; j <= i + p && j < k; ++j) {
            if (knots[j] < first) return false;
            if (knots[j] - first < 1e-6) ++equal;
        }
        // For order 4 the window is five knots. 0 0 0 0 1 counts four equal knots and passes,
        // while 0 0 0 0 0 counts five and fails.
        if (equal > p) return false;
    }
    return true;
}

void FbxNurbsDirection::CopyKnotsFrom(const FbxNurbsDirection& other)
{
    // Each side may have been allocated under a different order, so the smaller allocation bounds
    // the copy.
    const int32_t n = knotsHeld < other.knotsHeld ? knotsHeld : other.knotsHeld;
    if (knots != nullptr && other.knots != nullptr && n > 0)
        std::memcpy(knots, other.knots, sizeof(double) * static_cast<size_t>(n));
}

bool FbxNurbsInitGrid(FbxGeometryBase& geometry, FbxNurbsDirection& u, FbxNurbsDirection& v, int32_t uCount,
                      int32_t uForm, int32_t vCount, int32_t vForm)
{
    const int32_t points = FbxNurbsGridPointCount(uCount, vCount);
    if (points < 0) return false;
    const int32_t uKnots = FbxNurbsKnotCount(uCount, u.order, FbxNurbsCurveFormOf(uForm));
    const int32_t vKnots = FbxNurbsKnotCount(vCount, v.order, FbxNurbsCurveFormOf(vForm));
    if (FbxNurbsKnotsUnsizable(uCount, u.order, uKnots) || FbxNurbsKnotsUnsizable(vCount, v.order, vKnots))
        return false;
    // Both vectors are allocated before the geometry or either direction is touched, so running
    // out of memory here leaves the old grid usable.
    double* newU = FbxNurbsNewKnots(uKnots);
    double* newV = FbxNurbsNewKnots(vKnots);
    bool sized = (uKnots == 0 || newU != nullptr) && (vKnots == 0 || newV != nullptr);
    if (sized) {
        geometry.InitControlPoints(points);
        // The resize returns no status, so the point count is read back to learn whether it took
        // effect.
        sized = geometry.GetControlPointsCount() == points;
    }
    if (!sized) {
        FbxNurbsFreeArray(newU);
        FbxNurbsFreeArray(newV);
        return false;
    }
    // Nothing can fail from here on. The old knots are released only now, and count, form, vector
    // and held size change together so that they keep describing the same allocation.
    u.FreeKnots();
    v.FreeKnots();
    u.count = uCount;
    v.count = vCount;
    u.form = uForm;
    v.form = vForm;
    u.knots = newU;
    v.knots = newV;
    u.knotsHeld = uKnots;
    v.knotsHeld = vKnots;
    return true;
}

// ---- FbxNurbs ------------------------------------------------------------------------------------------------

FBX_IMPLEMENT_CLASS(FbxNurbs, Nurbs);

FbxNurbs::FbxNurbs(FbxManager* manager, const char* name) : FbxGeometry(manager, name) {}

FbxNurbs::~FbxNurbs() { FreeArrays(); }

void FbxNurbs::FreeArrays()
{
    mU.FreeKnots();
    mV.FreeKnots();
    FbxNurbsFreeArray(mUMultiplicity);
    FbxNurbsFreeArray(mVMultiplicity);
    mUMultiplicity = mVMultiplicity = nullptr;
}

void FbxNurbs::Reset()
{
    FreeArrays();
    ResetGrid();
}

void FbxNurbs::ConstructProperties(const FbxObject* cloneSource)
{
    FbxGeometry::ConstructProperties(cloneSource);
    // Runs after the base has set up its properties, so a new object starts with an empty grid
    // even when a clone source is given; Copy brings the contents over.
    Reset();
}

void FbxNurbs::Teardown(bool recursive)
{
    Reset();
    FbxGeometry::Teardown(recursive);
}

int32_t FbxNurbs::GetAttributeType() const { return static_cast<int32_t>(FbxAttributeType::Nurbs); }

void FbxNurbs::InitControlPoints(int32_t n) { FbxGeometryBase::InitControlPoints(n); }

bool FbxNurbs::SetControlPointAt(const FbxVec4d& point, int32_t index)
{
    return FbxGeometryBase::SetControlPointAt(point, index);
}

bool FbxNurbs::InitControlPoints(int32_t uCount, EType uType, int32_t vCount, EType vType)
{
    if (FbxNurbsGridPointCount(uCount, vCount) < 0) return false;
    int32_t* multU = FbxNurbsNewInts(uCount);
    int32_t* multV = FbxNurbsNewInts(vCount);
    // The order of these tests matters: the grid call commits its changes, so it runs last, once
    // both multiplicity arrays exist. If it fails, only the new arrays need releasing.
    if ((uCount > 0 && multU == nullptr) || (vCount > 0 && multV == nullptr)
        || !FbxNurbsInitGrid(*this, mU, mV, uCount, uType, vCount, vType)) {
        FbxNurbsFreeArray(multU);
        FbxNurbsFreeArray(multV);
        return false;
    }
    FbxNurbsFreeArray(mUMultiplicity);
    FbxNurbsFreeArray(mVMultiplicity);
    mUMultiplicity = multU;
    mVMultiplicity = multV;
    for (int32_t i = 0; i < uCount; ++i) mUMultiplicity[i] = 1;
    for (int32_t i = 0; i < vCount; ++i) mVMultiplicity[i] = 1;
    return true;
}

void FbxNurbsGrid::SetOrder(int32_t uOrder, int32_t vOrder)
{
    mU.order = uOrder;
    mV.order = vOrder;
}

void FbxNurbsGrid::SetStep(int32_t uStep, int32_t vStep)
{
    mU.step = uStep;
    mV.step = vStep;
}

void FbxNurbsGrid::ResetGrid()
{
    mU.Reset();
    mV.Reset();
    mSurfaceMode = 4;
    mApplyFlipUV = false;
    mApplyFlipLinks = false;
}

// Copy relies on this to put the orders in place before it sizes the knots. Counts and forms are
// left to InitControlPoints, which sets them together with the vectors they size.
void FbxNurbsGrid::CopyGridSettings(const FbxNurbsGrid& other)
{
    mApplyFlipUV = other.mApplyFlipUV;
    mApplyFlipLinks = other.mApplyFlipLinks;
    mSurfaceMode = other.mSurfaceMode;
    SetOrder(other.mU.order, other.mV.order);
    SetStep(other.mU.step, other.mV.step);
}

int32_t FbxNurbsGrid::GridSpanCount(const FbxNurbsDirection& direction, int32_t points)
{
    // The geometry's own point count is asked because InitControlPoints(n) resizes the points
    // without updating the counts of the two directions.
    return points <= 0 ? -1 : direction.SpanCount();
}

int32_t FbxNurbs::GetUSpanCount() const { return GridSpanCount(mU, GetControlPointsCount()); }

int32_t FbxNurbs::GetVSpanCount() const { return GridSpanCount(mV, GetControlPointsCount()); }

FbxObject& FbxNurbs::Copy(const FbxObject& other)
{
    // Copying onto itself has to stop here, since the Reset below would free the very arrays being
    // copied. The class test also makes the cast that follows valid.
    if (!IsSameClass(other) || &other == this) return *this;
    const auto& source = static_cast<const FbxNurbs&>(other);
    Reset();
    // Must come before InitControlPoints: Reset left the orders at 0, and the knot vectors are
    // sized from them.
    CopyGridSettings(source);
    if (InitControlPoints(source.mU.count, static_cast<EType>(source.mU.form), source.mV.count,
                          static_cast<EType>(source.mV.form))) {
        // The new vectors are zeroed at this point, and the multiplicities all 1, so the source's
        // values are written over them.
        mU.CopyKnotsFrom(source.mU);
        mV.CopyKnotsFrom(source.mV);
        if (mUMultiplicity && source.mUMultiplicity)
            std::memcpy(mUMultiplicity, source.mUMultiplicity, sizeof(int32_t) * static_cast<size_t>(mU.count));
        if (mVMultiplicity && source.mVMultiplicity)
            std::memcpy(mVMultiplicity, source.mVMultiplicity, sizeof(int32_t) * static_cast<size_t>(mV.count));
    }
    FbxGeometry::Copy(other);
    return *this;
}

} // namespace Tessarine::fbx
