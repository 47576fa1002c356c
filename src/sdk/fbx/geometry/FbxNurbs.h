#pragma once
// Non-uniform rational B-spline surfaces with knot multiplicities (the older surface kind, "Nurb" in files), and
// the knot and span arithmetic every NURBS kind shares.
//
// Surfaces number their forms 0 periodic, 1 closed, 2 open; curves number them the other way round (0 open,
// 1 closed, 2 periodic, the numbering of FbxNurbsEval). The shared arithmetic takes the curve numbering;
// FbxNurbsCurveFormOf converts a surface form.
//
// Counts, orders and forms arrive from files: the arithmetic runs in 64 bits and a negative count or order, or
// a count that does not fit the 32-bit sizes, gives no knots (0) rather than a negative or wrapped size.

#include <cstdint>

#include "sdk/fbx/geometry/FbxGeometry.h"

namespace Tessarine::fbx {

// The curve numbering of a surface form (0 periodic -> 2, 1 closed -> 1, 2 open -> 0); -1 for an unknown form.
inline int32_t FbxNurbsCurveFormOf(int32_t surfaceForm)
{
    return surfaceForm >= 0 && surfaceForm <= 2 ? 2 - surfaceForm : -1;
}

// Knots of `count` control points of an order in a curve form: open count + order, closed count + order + 1,
// periodic count + 2 order - 1. 0 for a negative count or order, an unknown form, or more than INT32_MAX knots.
int32_t FbxNurbsKnotCount(int32_t count, int32_t order, int32_t curveForm);

// Whether a knot count of FbxNurbsKnotCount for at least one point and an order of 1 or more came out 0: the form
// is unknown or the count does not fit 32 bits, and such a curve or grid cannot be sized.
bool FbxNurbsKnotsUnsizable(int32_t count, int32_t order, int32_t knotCount);

// Spans: -1 without control points; open count - order + 1, closed count - order + 2, periodic count (clamped to
// the 32-bit range; -1 for an unknown form).
int32_t FbxNurbsSpanCount(int32_t count, int32_t order, int32_t curveForm);

// Control points of a U x V grid, or -1 when a count is negative or the product exceeds INT32_MAX.
int32_t FbxNurbsGridPointCount(int32_t uCount, int32_t vCount);

// Whether any control point's weight (w) differs from 1 by more than 1e-6.
bool FbxNurbsHasWeights(const FbxVec4d* points, int32_t count);

// One direction (U or V) of a surface: order, control points along it, display step, form (surface numbering)
// and the knot vector it owns, with the number of knots that vector was allocated with.
struct FbxNurbsDirection {
    FbxNurbsDirection() = default;
    ~FbxNurbsDirection() { FreeKnots(); }
    FbxNurbsDirection(const FbxNurbsDirection&) = delete;
    FbxNurbsDirection& operator=(const FbxNurbsDirection&) = delete;

    // From the count, order and form (0 for values that cannot size a vector).
    int32_t KnotCount() const;
    // From the count, order and form, whatever the geometry's points.
    int32_t SpanCount() const;
    // Knots that can be read: KnotCount bounded by the allocation.
    int32_t KnotsReadable() const;
    void FreeKnots();
    // Every knot window of order + 1 knots is non-decreasing and holds at most `order` knots within 1e-6 of
    // its first one.
    bool IsValidKnots() const;
    // The other's knots, as many as both vectors hold.
    void CopyKnotsFrom(const FbxNurbsDirection& other);
    // Order, count, step and form back to 0, 0, 0 and open, knots freed.
    void Reset();

    int32_t order = 0;
    int32_t count = 0;
    int32_t step = 0;
    int32_t form = 2;
    double* knots = nullptr;
    int32_t knotsHeld = 0;
};

// Sizes a surface's control points to uCount x vCount and gives both directions their counts, forms and new knot
// vectors (sized with the orders already set). False, nothing changed, for a negative count, a grid past
// INT32_MAX points, knots that cannot be counted (unknown form, past INT32_MAX) or a failed allocation.
bool FbxNurbsInitGrid(FbxGeometryBase& geometry, FbxNurbsDirection& u, FbxNurbsDirection& v, int32_t uCount,
                      int32_t uForm, int32_t vCount, int32_t vForm);

// The grid both NURBS surface kinds keep, with the accessors they share: order, control point count, display
// step, form and knot vector of each direction, the display surface mode and the flip flags.
class FbxNurbsGrid {
public:
    void SetOrder(int32_t uOrder, int32_t vOrder);
    int32_t GetUOrder() const { return mU.order; }
    int32_t GetVOrder() const { return mV.order; }
    void SetStep(int32_t uStep, int32_t vStep);
    int32_t GetUStep() const { return mU.step; }
    int32_t GetVStep() const { return mV.step; }
    void SetSurfaceMode(int32_t mode) { mSurfaceMode = mode; }
    int32_t GetSurfaceMode() const { return mSurfaceMode; }
    int32_t GetUCount() const { return mU.count; }
    int32_t GetVCount() const { return mV.count; }

    // Knot counts from the current counts, orders and forms; the arrays hold them while those stay unchanged.
    int32_t UKnotCount() const { return mU.KnotCount(); }
    int32_t VKnotCount() const { return mV.KnotCount(); }
    // Knots that can be read now: the counts' knot count bounded by what each vector was allocated with.
    int32_t UKnotsReadable() const { return mU.KnotsReadable(); }
    int32_t VKnotsReadable() const { return mV.KnotsReadable(); }
    double* UKnotArray() const { return mU.knots; }
    double* VKnotArray() const { return mV.knots; }

    void SetApplyFlipUV(bool flag) { mApplyFlipUV = flag; }
    bool GetApplyFlipUV() const { return mApplyFlipUV; }
    void SetApplyFlipLinks(bool flag) { mApplyFlipLinks = flag; }
    bool GetApplyFlipLinks() const { return mApplyFlipLinks; }

protected:
    // Both directions reset (knots freed), surface mode 4, flags false.
    void ResetGrid();
    // The other's flip flags, surface mode, orders and steps (counts, forms and knots stay).
    void CopyGridSettings(const FbxNurbsGrid& other);
    // Spans along a direction of a surface with `points` control points: -1 without any.
    static int32_t GridSpanCount(const FbxNurbsDirection& direction, int32_t points);

    FbxNurbsDirection mU;
    FbxNurbsDirection mV;
    int32_t mSurfaceMode = 4;
    bool mApplyFlipUV = false;
    bool mApplyFlipLinks = false;
};

// The surface node attribute with knot multiplicities.
class FbxNurbs : public FbxGeometry, public FbxNurbsGrid {
public:
    FBX_DECLARE_CLASS(FbxNurbs);

    // Surface forms.
    enum EType : int32_t { ePeriodic = 0, eClosed = 1, eOpen = 2 };

    ~FbxNurbs() override;
    // Same class only: every member, the knots and multiplicities, then the geometry's copy.
    FbxObject& Copy(const FbxObject& other) override;
    void ConstructProperties(const FbxObject* cloneSource) override;
    void Teardown(bool recursive) override;
    int32_t GetAttributeType() const override;
    void InitControlPoints(int32_t n) override;
    bool SetControlPointAt(const FbxVec4d& point, int32_t index) override;

    // Frees the knots and multiplicities; orders, counts and steps 0, forms open, surface mode 4, flags false.
    void Reset();

    // Sizes the control points to uCount x vCount, stores counts and forms, and reallocates the knot vectors
    // (UKnotCount, VKnotCount entries, values not set: call SetOrder first) and the multiplicities (every entry
    // 1). False, nothing changed, as for FbxNurbsInitGrid.
    bool InitControlPoints(int32_t uCount, EType uType, int32_t vCount, EType vType);

    EType GetNurbsUType() const { return static_cast<EType>(mU.form); }
    EType GetNurbsVType() const { return static_cast<EType>(mV.form); }

    int32_t* GetUMultiplicityVector() const { return mUMultiplicity; }
    int32_t* GetVMultiplicityVector() const { return mVMultiplicity; }

    int32_t GetUSpanCount() const;
    int32_t GetVSpanCount() const;

protected:
    friend class FbxObject;
    FbxNurbs(FbxManager* manager, const char* name);

private:
    void FreeArrays();

    int32_t* mUMultiplicity = nullptr;
    int32_t* mVMultiplicity = nullptr;
};

// Owned arrays of the NURBS classes: a new array of n zeroed values through the SDK allocator (null for n <= 0
// or when memory runs out), and its release.
double* FbxNurbsNewKnots(int32_t n);
int32_t* FbxNurbsNewInts(int32_t n);
void FbxNurbsFreeArray(void* array);

} // namespace Tessarine::fbx
