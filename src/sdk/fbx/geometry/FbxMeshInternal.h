#pragma once
// Shared by the mesh's source files: array copies and removals, and the per-polygon and per-edge upkeep of the
// layer elements while polygons are built or removed.

#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"

#include <cstring>

namespace Tessarine::fbx {

class FbxGeometryLayer;

// The destination becomes an exact copy of the source (count and values).
template <typename T>
bool FbxMeshCopyArray(FbxDynArray<T>& destination, const FbxDynArray<T>& source)
{
    if (!destination.Resize(source.GetCount())) return false;
    if (source.GetCount() > 0) {
        std::memcpy(static_cast<void*>(destination.GetData()), static_cast<const void*>(source.GetData()),
                    sizeof(T) * static_cast<std::size_t>(source.GetCount()));
    }
    return true;
}

// Removes `count` elements at `first` (clipped to the array); the tail moves down, the capacity stays.
template <typename T>
void FbxMeshRemoveRange(FbxDynArray<T>& array, int32_t first, int32_t count)
{
    if (first < 0 || count <= 0 || first >= array.GetCount()) return;
    if (count > array.GetCount() - first) count = array.GetCount() - first;
    const int32_t tail = array.GetCount() - first - count;
    std::memmove(static_cast<void*>(array.GetData() + first), static_cast<const void*>(array.GetData() + first + count),
                 sizeof(T) * static_cast<std::size_t>(tail));
    for (int32_t i = 0; i < count; ++i) array.RemoveAt(array.GetCount() - 1);
}

// The projection method's polygon-local triangles of one polygon of n >= 3 corners (3(n - 2) indices into `out`),
// its `vertices` naming the `pointCount` points: with `quick` by the short roads the triangulation of a mesh takes for
// common polygons, else by the general one alone. Both give the same triangles.
void FbxProjectionTriangles(const FbxVec4d* points, int32_t pointCount, const int32_t* vertices, int32_t n, bool quick,
                            int32_t* out);

// The index of the polygon just begun, in layer `layer`'s element of `type` (4 materials, 14..30 textures):
// the element is created for the first polygon when `value` is not -1, and written when it is indexed ByPolygon.
void FbxMeshRecordPolygonIndex(FbxMesh& mesh, FbxGeometryLayer& layer, int32_t type, int32_t value);
// The UV index of the polygon vertex just added, in layer 0's diffuse UV element (created when missing), when
// that element is ByPolygonVertex with IndexToDirect reference.
void FbxMeshRecordVertexUV(FbxMesh& mesh, int32_t uvIndex);
// Removes a polygon's values (polygon `polygon`, polygon vertices first..first+size) and those of the dropped
// edges (ascending) from every element of the layer.
void FbxMeshRemovePolygonValues(FbxGeometryLayer& layer, int32_t polygon, int32_t first, int32_t size,
                                const FbxDynArray<int32_t>& droppedEdges);
// Removes the values of the listed edges (ascending) from the layer's ByEdge elements.
void FbxMeshRemoveEdgeValues(FbxGeometryLayer& layer, const FbxDynArray<int32_t>& edges);

} // namespace Tessarine::fbx
