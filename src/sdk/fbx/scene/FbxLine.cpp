/*
 * Stores polylines as two integer arrays on top of a geometry's control points: indices that name
 * control points, and positions in that index array where a line ends. Callers set the control
 * points first, since indices are checked against their count, then add indices, then mark ends in
 * ascending order. Construction and teardown share the routine that empties the line.
 */
#include "sdk/fbx/scene/FbxLine.h"

#include "sdk/fbx/core/FbxDataTypes.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxLine, Line);

FbxLine::FbxLine(FbxManager* manager, const char* name) : FbxGeometry(manager, name) {}

FbxLine::~FbxLine() = default;

void FbxLine::Reset()
{
    SetControlPointCount(0);
    mPointIndices.Free();
    mEndPoints.Free();
    ClearLayers();
}

void FbxLine::ConstructProperties(const FbxObject* cloneSource)
{
    FbxGeometry::ConstructProperties(cloneSource);
    Reset();
}

void FbxLine::InitPropertyValues(bool force)
{
    FbxGeometry::InitPropertyValues(force);
    const bool renderable = false;
    Renderable.StaticInit(this, "Renderable", FbxDataTypeHandle(FbxDataTypeIndex::Bool), &renderable, force);
}

void FbxLine::Teardown(bool recursive)
{
    Reset();
    FbxGeometry::Teardown(recursive);
}

int32_t FbxLine::GetAttributeType() const { return static_cast<int32_t>(FbxAttributeType::Line); }

bool FbxLine::SetIndexArraySize(int32_t count) { return mPointIndices.Resize(count); }

// The index is stored before the end point is tried, so false does not mean that nothing changed.
// With a last end point of 4, storing index 2 at position 3 as an end point writes the 2, then
// returns false because 3 is not above 4.
bool FbxLine::SetPointIndexAt(int32_t pointIndex, int32_t position, bool asEndPoint)
{
    if (position < 0 || position >= mPointIndices.GetCount()) return false;
    if (pointIndex < 0 || pointIndex >= GetControlPointsCount()) return false;
    mPointIndices[position] = pointIndex;
    return asEndPoint ? AddEndPointIndex(position) : true;
}

int32_t FbxLine::GetPointIndexAt(int32_t position) const
{
    return position < 0 || position >= mPointIndices.GetCount() ? -1 : mPointIndices[position];
}

bool FbxLine::AddPointIndex(int32_t pointIndex, bool asEndPoint)
{
    if (pointIndex < 0 || pointIndex >= GetControlPointsCount()) return false;
    if (mPointIndices.Add(pointIndex) < 0) return false;
    return asEndPoint ? AddEndPointIndex(mPointIndices.GetCount() - 1) : true;
}

bool FbxLine::AddEndPointIndex(int32_t position)
{
    if (position < 0 || position >= mPointIndices.GetCount()) return false;
    const int32_t count = mEndPoints.GetCount();
    if (count > 0 && mEndPoints[count - 1] >= position) return false;
    return mEndPoints.Add(position) >= 0;
}

int32_t FbxLine::GetEndPointAt(int32_t index) const
{
    return index < 0 || index >= mEndPoints.GetCount() ? -1 : mEndPoints[index];
}

FbxObject& FbxLine::Copy(const FbxObject& other)
{
    if (!IsSameClass(other)) return *this;
    FbxGeometry::Copy(other);
    // For a self copy the arrays already hold the right values.
    if (&other == this) return *this;
    const auto& source = static_cast<const FbxLine&>(other);
    const auto copyInts = [](FbxDynArray<int32_t>& to, const FbxDynArray<int32_t>& from) {
        if (!to.Resize(from.GetCount())) return;
        for (int32_t i = 0; i < from.GetCount(); ++i) to[i] = from[i];
    };
    copyInts(mPointIndices, source.mPointIndices);
    copyInts(mEndPoints, source.mEndPoints);
    return *this;
}

} // namespace Tessarine::fbx
