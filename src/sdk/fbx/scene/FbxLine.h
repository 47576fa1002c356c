#pragma once
// Polylines over a geometry's control points: an array of point indices in drawing order and an array of
// end-point positions (strictly increasing) that split the index array into separate lines.

#include <cstdint>

#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/geometry/FbxGeometry.h"

namespace Tessarine::fbx {

class FbxLine : public FbxGeometry {
public:
    FBX_DECLARE_CLASS(FbxLine);

    ~FbxLine() override;
    // Same class only: the geometry's copy, then both arrays.
    FbxObject& Copy(const FbxObject& other) override;
    // The geometry's, then Reset.
    void ConstructProperties(const FbxObject* cloneSource) override;
    // The geometry's, then "Renderable".
    void InitPropertyValues(bool force) override;
    // Reset, then the geometry's.
    void Teardown(bool recursive) override;
    int32_t GetAttributeType() const override;

    // Frees the control points, the point indices and the end points, and clears the layers.
    void Reset();

    // Resizes the point-index array to exactly count entries (new ones 0); false for a negative count.
    bool SetIndexArraySize(int32_t count);
    int32_t GetIndexArraySize() const { return mPointIndices.GetCount(); }
    // Stores a control-point index at a position (both in range); with asEndPoint the position also becomes an
    // end point, and the result is that addition's.
    bool SetPointIndexAt(int32_t pointIndex, int32_t position, bool asEndPoint = false);
    // The stored index; -1 outside the array.
    int32_t GetPointIndexAt(int32_t position) const;
    // Appends a control-point index (in range); with asEndPoint its position must become an end point (the index
    // stays appended when it cannot).
    bool AddPointIndex(int32_t pointIndex, bool asEndPoint = false);
    // Appends an end point: a valid position greater than the last end point.
    bool AddEndPointIndex(int32_t position);
    // The i-th end point; -1 outside.
    int32_t GetEndPointAt(int32_t index) const;
    int32_t GetEndPointCount() const { return mEndPoints.GetCount(); }

    // "Renderable": "Bool", false.
    FbxBoolProperty Renderable;

protected:
    friend class FbxObject;
    FbxLine(FbxManager* manager, const char* name);

private:
    FbxDynArray<int32_t> mPointIndices;
    FbxDynArray<int32_t> mEndPoints;
};

} // namespace Tessarine::fbx
