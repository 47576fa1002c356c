#pragma once
// NURBS curves: control points (x, y, z and the weight w), a knot vector, an order, a form (0 open, 1 closed,
// 2 periodic: the reverse of the surfaces' numbering), a dimension (3 in space, 2 in a surface's parameter plane)
// and the file's rational flag. Points along the curve come from FbxNurbsEval.

#include <cstdint>

#include "sdk/fbx/geometry/FbxNurbs.h"

namespace Tessarine::fbx {

class FbxLine;

class FbxNurbsCurve : public FbxGeometry {
public:
    FBX_DECLARE_CLASS(FbxNurbsCurve);

    enum EType : int32_t { eOpen = 0, eClosed = 1, ePeriodic = 2 };
    enum EDimension : int32_t { e2D = 2, e3D = 3 };

    ~FbxNurbsCurve() override;
    // Same class only: dimension, resolution, order, the points' count and form, the knots, then the geometry's
    // copy.
    FbxObject& Copy(const FbxObject& other) override;
    void ConstructProperties(const FbxObject* cloneSource) override;
    void Teardown(bool recursive) override;
    int32_t GetAttributeType() const override;
    void InitControlPoints(int32_t n) override;
    bool SetControlPointAt(const FbxVec4d& point, int32_t index) override;

    // Frees the knots; rational true, form open, order -1, dimension 3, resolution 16.
    void Reset();

    // Stores the form, sizes the control points to count and reallocates the knot vector with GetKnotCount
    // entries (set the order first). False, nothing changed, for a negative count, knots that cannot be counted
    // (unknown form, past INT32_MAX) or a failed allocation.
    bool InitControlPoints(int32_t count, EType form);

    // The members the readers and writers set and read directly.
    void SetOrder(int32_t order) { mOrder = order; }
    int32_t GetOrder() const { return mOrder; }
    void SetForm(EType form) { mForm = form; }
    EType GetType() const { return static_cast<EType>(mForm); }
    void SetDimension(EDimension dimension) { mDimension = dimension; }
    EDimension GetDimension() const { return static_cast<EDimension>(mDimension); }
    void SetRationalFlag(bool rational) { mRational = rational; }
    bool GetRationalFlag() const { return mRational; }
    void SetResolution(int32_t resolution) { mResolution = resolution; }
    int32_t GetResolution() const { return mResolution; }

    // From the control-point count, order and form; 0 for a negative order (see FbxNurbsKnotCount).
    int32_t GetKnotCount() const;
    // Knots readable now: the formula's count, bounded by what the array was allocated with.
    int32_t KnotsReadable() const;
    double* GetKnotVector() const { return mKnots; }
    int32_t GetSpanCount() const;
    bool IsRational() const;
    // Knots 1 .. K - 2 in consecutive groups of order - 1 equal values.
    bool IsBezier() const;
    // The first `order` knots equal, and the last `order`.
    bool IsClamped() const;

    // Appends points along the curve to `points`: each run of equal knots split into `resolution` steps up to
    // the next knot, the last knot once; negative parameters and points whose weights sum to 0 are skipped.
    // The number of points appended; 0 for an order or resolution below 1.
    int32_t TessellateCurve(FbxDynArray<FbxVec4d>& points, int32_t resolution) const;
    // A new line (through this curve's manager, with its name) through those points, ending at the last; null
    // when there are none.
    FbxLine* TessellateCurve(int32_t resolution) const;

protected:
    friend class FbxObject;
    FbxNurbsCurve(FbxManager* manager, const char* name);

private:

    bool mRational = true;
    double* mKnots = nullptr;
    int32_t mForm = eOpen;
    int32_t mOrder = -1;
    int32_t mDimension = e3D;
    int32_t mResolution = 16;
    int32_t mKnotsHeld = 0;
};

} // namespace Tessarine::fbx
