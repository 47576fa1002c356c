#pragma once
// Trimmed NURBS surfaces: a surface (the first FbxNurbsSurface source) cut by trim regions. A region is a run of
// boundaries (FbxBoundary sources in connection order), the first its outer outline, the others holes; a boundary
// is a closed chain of curves (FbxNurbsCurve sources) in the surface's parameter plane. Both classes carry the
// well-formedness checks (curve dimensions and forms, continuity, orientation) and the plane geometry they need.

#include <cstdint>

#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/geometry/FbxGeometry.h"

namespace Tessarine::fbx {

class FbxNurbsCurve;
class FbxNurbsSurface;

class FbxBoundary : public FbxGeometry {
public:
    FBX_DECLARE_CLASS(FbxBoundary);

    ~FbxBoundary() override;
    // Same class only: this boundary's curves are destroyed, then the geometry's copy (the other's curves are not
    // copied: CopyCurves does that).
    FbxObject& Copy(const FbxObject& other) override;
    // The geometry's properties, then "OuterBoundary".
    void InitPropertyValues(bool force) override;
    int32_t GetAttributeType() const override;

    bool AddCurve(FbxNurbsCurve* curve);
    int32_t GetCurveCount() const;
    // Null out of range.
    FbxNurbsCurve* GetCurve(int32_t index);
    const FbxNurbsCurve* GetCurve(int32_t index) const;
    // Destroys every curve, last to first.
    void ClearCurves();
    // Connects a clone of each of the other's curves.
    void CopyCurves(const FbxBoundary& other);
    void ClearOuterBoundary();

    // Whether an upward vertical ray from the point crosses the curves' control polygons an odd number of times
    // (x-y plane).
    bool IsPointInControlHull(const FbxVec4d& point) const;
    // A point just inside the boundary next to the first curve's first control point, written to out.
    FbxVec4d& ComputePointInBoundary(FbxVec4d& out) const;
    // The orientation of the control points of all curves taken in order, at the point with the largest x.
    bool IsCounterClockwise() const;
    // At least one curve, all of dimension 2; one curve closed or periodic, several all open; with mustClosed,
    // consecutive clamped curves meet (x, y, z within 1e-6), the last wrapping to the first.
    bool IsValid(bool mustClosed = true) const;

    // Whether the segments P1-P2 and Q1-Q2 meet in the x-y plane (parallel segments never do).
    static bool SegmentsIntersect(const FbxVec4d& p1, const FbxVec4d& p2, const FbxVec4d& q1, const FbxVec4d& q2);

    // "OuterBoundary": the boundary opens a trim region rather than cutting a hole.
    FbxBoolProperty OuterBoundary;

protected:
    friend class FbxObject;
    FbxBoundary(FbxManager* manager, const char* name);
};

class FbxTrimNurbsSurface : public FbxGeometry {
public:
    FBX_DECLARE_CLASS(FbxTrimNurbsSurface);

    ~FbxTrimNurbsSurface() override;
    // Same class only: this surface's boundaries are destroyed, the geometry's copy, then flip normals and the
    // region ends (the other's boundaries are not copied: CopyBoundaries does that).
    FbxObject& Copy(const FbxObject& other) override;
    void ConstructProperties(const FbxObject* cloneSource) override;
    int32_t GetAttributeType() const override;

    // The control points are the surface's: SetControlPointAndNormalAt goes to the surface (never reusing
    // normals), the count is the surface's (0 without one) and so are the points (null without one; the status
    // form then sets code 1).
    void SetControlPointAndNormalAt(const FbxVec4d& point, const FbxVec4d& normal, int32_t index,
                                    bool reuse = false) override;
    int32_t GetControlPointsCount() const override;
    FbxVec4d* GetControlPoints() override;
    const FbxVec4d* GetControlPoints() const;
    FbxVec4d* GetControlPoints(FbxErrorState* status);

    int32_t GetTrimRegionCount() const { return mRegionEnds.GetCount(); }
    // Both make the next added boundary open a new region.
    void BeginTrimRegion() { mNewRegion = true; }
    void EndTrimRegion() { mNewRegion = true; }
    // Connects the boundary and files it into the current region (a new one when asked for), marking it outer
    // exactly when it opens the region. False for null or a refused connection.
    bool AddBoundary(FbxBoundary* boundary);
    // Boundaries of a region; -1 for a region out of range.
    int32_t GetBoundaryCount(int32_t region = 0) const;
    // The index-th boundary of a region; null for a region or an index out of range.
    FbxBoundary* GetBoundary(int32_t index, int32_t region = 0);
    const FbxBoundary* GetBoundary(int32_t index, int32_t region = 0) const;

    // Replaces the surface (null leaves none).
    void SetNurbsSurface(FbxNurbsSurface* surface);
    FbxNurbsSurface* GetNurbsSurface();
    const FbxNurbsSurface* GetNurbsSurface() const;

    // Destroys every boundary (regions and boundaries last to first) and forgets the regions.
    void ClearBoundaries();
    // Adds clones of the other's boundaries with clones of their curves, region by region.
    void CopyBoundaries(const FbxTrimNurbsSurface& other);
    // Rebuilds the regions from the boundaries' "OuterBoundary" flags (the first boundary is made outer).
    void RebuildRegions();

    // Every region valid; true without regions.
    bool IsValid(bool mustClosed = true) const;
    // The region has boundaries, its first is counter-clockwise, all are valid, and there is a surface.
    bool IsValidRegion(int32_t region, bool mustClosed = true) const;

    void SetFlipNormals(bool flag) { mFlipNormals = flag; }
    bool GetFlipNormals() const { return mFlipNormals; }
    // Per region, the index of its last boundary among the boundary sources.
    const FbxDynArray<int32_t>& GetRegionEnds() const { return mRegionEnds; }

protected:
    friend class FbxObject;
    FbxTrimNurbsSurface(FbxManager* manager, const char* name);

private:
    // Index of the region's first boundary among the boundary sources; -1 for a region out of range.
    int32_t RegionStart(int32_t region) const;
    FbxBoundary* BoundaryAt(int32_t globalIndex) const;
    int32_t BoundarySourceCount() const;

    bool mFlipNormals = false;
    FbxDynArray<int32_t> mRegionEnds;
    bool mNewRegion = true;
};

} // namespace Tessarine::fbx
