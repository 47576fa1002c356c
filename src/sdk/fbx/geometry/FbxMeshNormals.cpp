// Mesh normals (by control point or by polygon vertex, smoothed by polygon or by edge), the winding test, the
// averaging against a reference mesh, and tangents with binormals from a UV set.
//
// Every routine reads control points only through polygons whose vertices all lie within the control points: a
// polygon with a vertex outside them (a bad polygon) adds nothing to any sum, gets zero normals and no tangents.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "sdk/fbx/geometry/FbxCornerNormal.h"
#include "sdk/fbx/geometry/FbxGeometryValueTypes.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxMeshElements.h"

namespace Tessarine::fbx {

namespace {

using Accumulator = FbxMesh::NormalAccumulator;

const FbxVec4d kNoNormal(0.0, 0.0, 0.0, 1.0);

inline FbxVec4d FinalNormal(const Accumulator& accumulator)
{
    if (accumulator.count < 1) return kNoNormal;
    FbxVec4d normal = accumulator.sum / static_cast<double>(accumulator.count);
    normal.Normalize();
    return normal;
}

// Zeroed accumulators, one per entry (none for a count of 0 or less).
void SizeAccumulators(FbxDynArray<Accumulator>& accumulators, int32_t count)
{
    if (count <= 0) {
        accumulators.Resize(0);
        return;
    }
    if (accumulators.Resize(count)) {
        std::memset(static_cast<void*>(accumulators.GetData()), 0, sizeof(Accumulator) * static_cast<size_t>(count));
    }
}

// The polygons, polygon vertices and control points of a mesh as plain arrays.
struct MeshArrays {
    const FbxMesh::PolygonRecord* polygons;
    int32_t polygonCount;
    const int32_t* vertices;
    int32_t vertexCount;
    const FbxVec4d* points;
    int32_t pointCount;

    // The polygon's vertices lie within the polygon-vertex array and use control points only.
    bool PolygonInRange(const FbxMesh::PolygonRecord& polygon) const
    {
        if (polygon.first < 0 || polygon.size < 0 || polygon.first > vertexCount - polygon.size) return false;
        for (int32_t k = 0; k < polygon.size; ++k) {
            const int32_t point = vertices[polygon.first + k];
            if (point < 0 || point >= pointCount) return false;
        }
        return true;
    }

    // Calls fn(polygon vertex) for the polygon's vertices that lie within the polygon-vertex array.
    template <typename Fn>
    void ForEachVertexOf(const FbxMesh::PolygonRecord& polygon, Fn&& fn) const
    {
        for (int32_t k = 0; k < polygon.size; ++k) {
            const int64_t vertex = static_cast<int64_t>(polygon.first) + k;
            if (vertex >= vertexCount) break;
            if (vertex >= 0) fn(static_cast<int32_t>(vertex));
        }
    }

    // Calls visit(polygon vertex, control point, corner normal) for every corner of every polygon in range, and
    // skip(polygon record) for the others.
    template <typename Visit, typename Skip>
    void ForEachCorner(bool clockwise, Visit&& visit, Skip&& skip) const
    {
        for (int32_t p = 0; p < polygonCount; ++p) {
            const FbxMesh::PolygonRecord& polygon = polygons[p];
            if (!PolygonInRange(polygon)) {
                skip(polygon);
                continue;
            }
            const int32_t n = polygon.size;
            if (n == 0) continue;
            const int32_t* ring = vertices + polygon.first;
            int32_t previous = ring[n - 1];
            int32_t current = ring[0];
            for (int32_t k = 0; k < n; ++k) {
                const int32_t next = ring[k + 1 < n ? k + 1 : 0];
                visit(polygon.first + k, current,
                      FbxCornerNormal(points[previous], points[current], points[next], clockwise));
                previous = current;
                current = next;
            }
        }
    }
};

// The smoothing value of polygon i: the direct value at i, or, for an indexed element, the direct value its index
// entry i selects; 0 outside the arrays.
struct SmoothingValues {
    FbxLockedElements<int32_t> direct;
    FbxLockedElements<int32_t> index;
    bool indexed;

    explicit SmoothingValues(const FbxLayerChannel* element)
        : direct(element->GetDirectArray(), kFbxLockRead, kFbxMeshIntCode)
        , index(element->GetReferenceMode() == FbxLayerChannel::eDirect ? nullptr : element->GetIndexArray(),
                kFbxLockRead, kFbxMeshIntCode)
        , indexed(element->GetReferenceMode() != FbxLayerChannel::eDirect)
    {
    }

    int32_t At(int32_t i) const
    {
        const int32_t slot = !indexed ? i : (index.Contains(i) ? index[i] : -1);
        return direct.Contains(slot) ? direct[slot] : 0;
    }
};

// The layer index that ResetTangentElement / ResetBinormalElement fill for `layer`: that layer when it exists,
// else the one they append.
int32_t TargetLayerIndex(const FbxMesh& mesh, int32_t layer)
{
    return mesh.GetLayer(layer) ? layer : mesh.GetLayerCount();
}

// Makes a reset element hold exactly `count` Direct values in polygon-vertex order (whatever mapping the reset
// chose when the two counts happen to be equal).
void MapByPolygonVertex(FbxLayerChannel* element, int32_t count)
{
    element->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
    FbxLayerChannelArray* direct = element->GetDirectArray();
    if (direct && direct->GetCount() != count) direct->Resize(count);
}

// Layer 0's normal element made Direct and ByPolygonVertex with `count` values, ready to be overwritten in full. An
// existing element keeps its storage (only its index array is emptied), so regenerating normals does not free and
// zero the whole array each time.
FbxVec4dChannel* PolygonVertexNormalElement(FbxMesh& mesh, int32_t count)
{
    FbxGeometryLayer* layer = mesh.GetLayer(0);
    FbxVec4dChannel* element = layer ? layer->GetNormals() : nullptr;
    if (!element || !element->GetDirectArray()) {
        if (!mesh.ResetNormalElement(count)) return nullptr;
        element = layer ? layer->GetNormals() : nullptr;
        if (!element) return nullptr;
    } else {
        if (element->GetReferenceMode() != FbxLayerChannel::eDirect && element->GetIndexArray()) {
            element->GetIndexArray()->Clear();
        }
        element->SetReferenceMode(FbxLayerChannel::eDirect);
    }
    MapByPolygonVertex(element, count);
    return element;
}

// The number that the mesh's edge enumeration gives the edge starting at a polygon vertex (and running to the next
// vertex of its polygon). The enumeration names each edge where it is first met; a table keyed by the edge's lower
// control point hands that number to the edge's later uses, so a number costs a scan of a few entries instead of
// an edge look-up.
class PolygonVertexEdgeNumbers {
public:
    // Nothing is built without `build`.
    PolygonVertexEdgeNumbers(const FbxMesh& owner, const MeshArrays& mesh, bool build) : m_mesh(mesh)
    {
        if (!build || !m_first.Resize(mesh.pointCount + 1) || !m_used.Resize(mesh.pointCount + 1)) return;
        // An edge is filed under its lower control point, which has at most one edge per corner filed there.
        for (int32_t p = 0; p < mesh.polygonCount; ++p) {
            const FbxMesh::PolygonRecord& polygon = mesh.polygons[p];
            mesh.ForEachVertexOf(polygon, [&](int32_t vertex) {
                int32_t low = 0;
                int32_t high = 0;
                if (EndPoints(polygon, vertex, low, high)) ++m_first[low + 1];
            });
        }
        for (int32_t i = 0; i < mesh.pointCount; ++i) m_first[i + 1] += m_first[i];
        const int32_t slots = m_first[mesh.pointCount];
        if (slots > 0 && !m_slots.Resize(slots)) return;
        int32_t counter = 0;
        owner.EnumerateEdges(&PolygonVertexEdgeNumbers::Register, this, counter);
        m_ready = true;
    }

    bool Ready() const { return m_ready; }

    // The number of the edge at a vertex of the polygon; -1 when the vertex or the next one lies outside the
    // control points.
    int32_t At(const FbxMesh::PolygonRecord& polygon, int32_t vertex) const
    {
        int32_t low = 0;
        int32_t high = 0;
        if (!m_ready || !EndPoints(polygon, vertex, low, high)) return -1;
        const int32_t begin = m_first[low];
        for (int32_t i = begin; i < begin + m_used[low]; ++i) {
            if (m_slots[i].high == high) return m_slots[i].edge;
        }
        return -1;
    }

private:
    struct Slot {
        int32_t high;
        int32_t edge;
    };

    // The two control points of the edge at a polygon vertex, lower first; false when either is not a control point.
    bool EndPoints(const FbxMesh::PolygonRecord& polygon, int32_t vertex, int32_t& low, int32_t& high) const
    {
        const int32_t next = vertex + 1 < polygon.first + polygon.size ? vertex + 1 : polygon.first;
        if (next < 0 || next >= m_mesh.vertexCount) return false;
        const int32_t a = m_mesh.vertices[vertex];
        const int32_t b = m_mesh.vertices[next];
        if (a < 0 || a >= m_mesh.pointCount || b < 0 || b >= m_mesh.pointCount) return false;
        low = a < b ? a : b;
        high = a < b ? b : a;
        return true;
    }

    // Enumeration callback: the edge first met at `polygonVertex` gets number `counter`.
    static void Register(void* self, int32_t polygonVertex, int32_t& counter)
    {
        auto* table = static_cast<PolygonVertexEdgeNumbers*>(self);
        const MeshArrays& mesh = table->m_mesh;
        // Callbacks come in polygon-vertex order, so the polygon holding the vertex only moves forward.
        while (table->m_polygon < mesh.polygonCount
               && polygonVertex >= mesh.polygons[table->m_polygon].first + mesh.polygons[table->m_polygon].size) {
            ++table->m_polygon;
        }
        int32_t low = 0;
        int32_t high = 0;
        if (table->m_polygon < mesh.polygonCount
            && table->EndPoints(mesh.polygons[table->m_polygon], polygonVertex, low, high)
            && table->m_used[low] < table->m_first[low + 1] - table->m_first[low]) {
            table->m_slots[table->m_first[low] + table->m_used[low]++] = Slot{high, counter};
        }
        ++counter;
    }

    const MeshArrays& m_mesh;
    FbxDynArray<int32_t> m_first;
    FbxDynArray<int32_t> m_used;
    FbxDynArray<Slot> m_slots;
    int32_t m_polygon = 0;
    bool m_ready = false;
};

} // namespace

// ---------------------------------------------------------------- normals

void FbxMesh::AccumulateControlPointNormals(FbxDynArray<NormalAccumulator>& out, bool clockwise) const
{
    const MeshArrays mesh{m_polygons.GetData(),         m_polygons.GetCount(), m_polygonVertices.GetData(),
                          m_polygonVertices.GetCount(), GetControlPoints(),    GetControlPointsCount()};
    SizeAccumulators(out, mesh.pointCount);
    if (out.GetCount() != mesh.pointCount) return;
    NormalAccumulator* accumulators = out.GetData();
    mesh.ForEachCorner(
            clockwise,
            [accumulators](int32_t, int32_t point, const FbxVec4d& normal) {
                accumulators[point].sum += normal;
                ++accumulators[point].count;
            },
            [](const PolygonRecord&) {});
}

void FbxMesh::ComputePolygonVertexNormals(FbxDynArray<NormalAccumulator>& out, bool clockwise) const
{
    const MeshArrays mesh{m_polygons.GetData(),         m_polygons.GetCount(), m_polygonVertices.GetData(),
                          m_polygonVertices.GetCount(), GetControlPoints(),    GetControlPointsCount()};
    SizeAccumulators(out, mesh.vertexCount);
    if (out.GetCount() != mesh.vertexCount) return;
    NormalAccumulator* accumulators = out.GetData();
    mesh.ForEachCorner(
            clockwise,
            [accumulators](int32_t polygonVertex, int32_t, FbxVec4d normal) {
                normal.Normalize();
                accumulators[polygonVertex].sum = normal;
                accumulators[polygonVertex].count = 1;
            },
            // A bad polygon's vertices hold one zero normal each.
            [accumulators, &mesh](const PolygonRecord& polygon) {
                mesh.ForEachVertexOf(polygon, [accumulators](int32_t vertex) {
                    accumulators[vertex].sum = kNoNormal;
                    accumulators[vertex].count = 1;
                });
            });
}

bool FbxMesh::GenerateControlPointNormals(bool clockwise)
{
    FbxDynArray<NormalAccumulator> accumulators;
    AccumulateControlPointNormals(accumulators, clockwise);
    const int32_t pointCount = GetControlPointsCount();
    if (!ResetNormalElement(pointCount)) return false;
    FbxGeometryLayer* layer = GetLayer(0);
    FbxVec4dChannel* element = layer ? layer->GetNormals() : nullptr;
    if (!element) return false;
    FbxLockedElements<FbxVec4d> normals(element->GetDirectArray(), kFbxLockReadWrite, kFbxMeshVec4Code);
    if (!normals.Valid()) return false;
    for (int32_t i = 0; i < normals.Count() && i < accumulators.GetCount(); ++i) {
        normals[i] = FinalNormal(accumulators[i]);
    }
    return true;
}

bool FbxMesh::GenerateNormals(bool overwrite, bool byControlPoint, bool clockwise)
{
    FbxGeometryLayer* layer = GetLayer(0);
    if (!layer) return false;
    if (FbxVec4dChannel* existing = layer->GetNormals()) {
        if (!overwrite) return true;
        // By polygon vertex every value is rewritten below, so the arrays are kept for reuse.
        if (byControlPoint) existing->ClearArrays();
    }
    if (byControlPoint) return GenerateControlPointNormals(clockwise);

    const MeshArrays mesh{m_polygons.GetData(),         m_polygons.GetCount(), m_polygonVertices.GetData(),
                          m_polygonVertices.GetCount(), GetControlPoints(),    GetControlPointsCount()};

    // The corner normals go straight into the element, in polygon-vertex order; the control points' sums are
    // gathered in the same pass when some smoothing element may ask for them.
    FbxVec4dChannel* element = PolygonVertexNormalElement(*this, mesh.vertexCount);
    if (!element) return false;
    FbxLockedElements<FbxVec4d> normals(element->GetDirectArray(), kFbxLockReadWrite, kFbxMeshVec4Code);
    if (!normals.Valid() || normals.Count() != mesh.vertexCount) return false;
    FbxVec4d* out = normals.Data();

    const int32_t layerCount = GetLayerCount();
    bool smoothed = false;
    bool byEdge = false;
    for (int32_t i = 0; i < layerCount; ++i) {
        if (const FbxIntChannel* smoothing = GetLayer(i)->SmoothingElement()) {
            smoothed = true;
            byEdge = byEdge || smoothing->GetMappingMode() == FbxLayerChannel::eByEdge;
        }
    }

    auto skipPolygon = [out, &mesh](const PolygonRecord& polygon) {
        mesh.ForEachVertexOf(polygon, [out](int32_t vertex) { out[vertex] = kNoNormal; });
    };
    FbxDynArray<NormalAccumulator> pointNormals;
    if (!smoothed) {
        mesh.ForEachCorner(
                clockwise,
                [out](int32_t polygonVertex, int32_t, FbxVec4d normal) {
                    normal.Normalize();
                    out[polygonVertex] = normal;
                },
                skipPolygon);
        return true;
    }

    SizeAccumulators(pointNormals, mesh.pointCount);
    if (pointNormals.GetCount() != mesh.pointCount) return false;
    NormalAccumulator* sums = pointNormals.GetData();
    mesh.ForEachCorner(
            clockwise,
            [out, sums](int32_t polygonVertex, int32_t point, const FbxVec4d& normal) {
                sums[point].sum += normal;
                ++sums[point].count;
                FbxVec4d unit = normal;
                unit.Normalize();
                out[polygonVertex] = unit;
            },
            skipPolygon);
    // Each control point's sum becomes its final normal.
    for (int32_t i = 0; i < mesh.pointCount; ++i) sums[i].sum = FinalNormal(sums[i]);

    // A polygon vertex selected by a smoothing value takes its control point's normal.
    auto smoothVertex = [&](int32_t polygonVertex) { out[polygonVertex] = sums[mesh.vertices[polygonVertex]].sum; };

    // The numbering of every polygon vertex's edge, and the end cache that makes EdgeVertices constant-time.
    const PolygonVertexEdgeNumbers edgeNumbers(*this, mesh, byEdge);
    if (byEdge) BeginEdgeVertexLookup();
    for (int32_t i = 0; i < layerCount; ++i) {
        const FbxIntChannel* smoothing = GetLayer(i)->SmoothingElement();
        if (!smoothing) continue;
        const FbxLayerChannel::MappingInformationType mapping = smoothing->GetMappingMode();
        if (mapping == FbxLayerChannel::eByPolygon) {
            const SmoothingValues values(smoothing);
            for (int32_t p = 0; p < mesh.polygonCount; ++p) {
                const PolygonRecord& polygon = mesh.polygons[p];
                if (values.At(p) <= 0 || !mesh.PolygonInRange(polygon)) continue;
                for (int32_t k = 0; k < polygon.size; ++k) smoothVertex(polygon.first + k);
            }
        } else if (mapping == FbxLayerChannel::eByEdge) {
            // One value per edge, read directly whatever the reference mode says.
            const FbxLockedElements<int32_t> values(smoothing->GetDirectArray(), kFbxLockRead, kFbxMeshIntCode);
            if (!values.Valid() || values.Count() == 0) continue;
            for (int32_t p = 0; p < mesh.polygonCount; ++p) {
                const PolygonRecord& polygon = mesh.polygons[p];
                if (!mesh.PolygonInRange(polygon)) continue;
                for (int32_t k = 0; k < polygon.size; ++k) {
                    const int32_t edge = edgeNumbers.At(polygon, polygon.first + k);
                    if (!values.Contains(edge) || values[edge] <= 0) continue;
                    int32_t start = -1;
                    int32_t end = -1;
                    EdgeVertices(edge, start, end);
                    if (start < 0 && end < 0) continue;
                    for (int32_t j = 0; j < polygon.size; ++j) {
                        const int32_t point = mesh.vertices[polygon.first + j];
                        if (point == start || point == end) smoothVertex(polygon.first + j);
                    }
                }
            }
        }
    }
    if (byEdge) EndEdgeVertexLookup();
    return true;
}

bool FbxMesh::NormalsFollowCounterClockwise() const
{
    const FbxGeometryLayer* layer = GetLayer(0);
    const FbxVec4dChannel* element = layer ? layer->GetNormals() : nullptr;
    if (!element) return false;
    const bool indexed = element->GetReferenceMode() != FbxLayerChannel::eDirect;
    const FbxLockedElements<FbxVec4d> direct(element->GetDirectArray(), kFbxLockRead, kFbxMeshVec4Code);
    if (!direct.Valid() || direct.Count() == 0) return false;
    const FbxLockedElements<int32_t> index(indexed ? element->GetIndexArray() : nullptr, kFbxLockRead, kFbxMeshIntCode);
    const int32_t pointCount = GetControlPointsCount();
    if (indexed && (!index.Valid() || index.Count() != pointCount)) return false;

    FbxDynArray<NormalAccumulator> accumulators;
    AccumulateControlPointNormals(accumulators, false);
    for (int32_t i = 0; i < accumulators.GetCount(); ++i) {
        const int32_t slot = indexed ? index[i] : i;
        if (!direct.Contains(slot)) continue;
        const FbxVec4d expected = FinalNormal(accumulators[i]);
        FbxVec4d difference = direct[slot] - expected;
        difference.w = 0.0;
        if (difference.Length() < 0.01) return true;
    }
    return false;
}

bool FbxMesh::SmoothNormalsFromReference(const FbxMesh* reference)
{
    if (!reference) return false;
    const int32_t pointCount = GetControlPointsCount();
    const int32_t polygonCount = GetPolygonCount();
    const int32_t vertexCount = GetPolygonVertexCount();
    if (reference->GetControlPointsCount() != pointCount || reference->GetPolygonCount() != polygonCount
        || reference->GetPolygonVertexCount() != vertexCount) {
        return false;
    }
    for (int32_t p = 0; p < polygonCount; ++p) {
        if (m_polygons[p].size != reference->m_polygons[p].size) return false;
    }
    for (int32_t s = 0; s < vertexCount; ++s) {
        if (m_polygonVertices[s] != reference->m_polygonVertices[s]) return false;
    }
    const int32_t elementCount = NormalElementCount();
    if (reference->NormalElementCount() != elementCount) return false;
    for (int32_t i = 0; i < elementCount; ++i) {
        const FbxVec4dChannel* mine = NthNormalElement(i);
        const FbxVec4dChannel* theirs = reference->NthNormalElement(i);
        if (!mine || !theirs || !mine->GetDirectArray() || !theirs->GetDirectArray()) return false;
        if (mine->GetMappingMode() != theirs->GetMappingMode() || mine->GetReferenceMode() != theirs->GetReferenceMode()
            || mine->GetDirectArray()->GetCount() != theirs->GetDirectArray()->GetCount()) {
            return false;
        }
        if (mine->GetReferenceMode() != FbxLayerChannel::eDirect
            && (!mine->GetIndexArray() || !theirs->GetIndexArray()
                || mine->GetIndexArray()->GetCount() != theirs->GetIndexArray()->GetCount())) {
            return false;
        }
    }

    FbxControlPointVertexTable table;
    FillControlPointVertexTable(table);
    if (!table.HasEntries()) return false;

    FbxDynArray<int32_t> members;
    for (int32_t i = 0; i < elementCount; ++i) {
        FbxVec4dChannel* mine = NthNormalElement(i);
        const FbxVec4dChannel* theirs = reference->NthNormalElement(i);
        const bool indexed = mine->GetReferenceMode() != FbxLayerChannel::eDirect;
        FbxLockedElements<FbxVec4d> values(mine->GetDirectArray(), kFbxLockReadWrite, kFbxMeshVec4Code);
        const FbxLockedElements<FbxVec4d> referenceValues(theirs->GetDirectArray(), kFbxLockRead, kFbxMeshVec4Code);
        const FbxLockedElements<int32_t> index(indexed ? mine->GetIndexArray() : nullptr, kFbxLockRead,
                                               kFbxMeshIntCode);
        if (!values.Valid() || !referenceValues.Valid()) continue;
        // A polygon-vertex index through this element's index array when it has one; -1 when it leads nowhere.
        auto slotOf = [&](int32_t polygonVertex) {
            const int32_t slot = !indexed ? polygonVertex : (index.Contains(polygonVertex) ? index[polygonVertex] : -1);
            return values.Contains(slot) && referenceValues.Contains(slot) ? slot : -1;
        };
        for (int32_t point = 0; point < table.GetCount(); ++point) {
            const FbxDynArray<int32_t>* list = table.GetList(point);
            if (!list || list->GetCount() <= 2) continue;
            members.Resize(0);
            for (int32_t h = 0; h < list->GetCount(); ++h) {
                const int32_t head = slotOf((*list)[h]);
                if (head < 0) continue;
                for (int32_t t = h + 1; t < list->GetCount(); ++t) {
                    const int32_t tail = slotOf((*list)[t]);
                    if (tail < 0 || !referenceValues[head].EqualsWithin(referenceValues[tail], 1e-6)) continue;
                    if (members.Find(head) < 0) members.Add(head);
                    if (members.Find(tail) < 0) members.Add(tail);
                }
            }
            if (members.IsEmpty()) continue;
            FbxVec4d sum;
            for (int32_t m : members) sum += values[m];
            FbxVec4d average = sum / static_cast<double>(members.GetCount());
            average.Normalize();
            for (int32_t m : members) values[m] = average;
        }
    }
    return true;
}

// ---------------------------------------------------------------- tangents

double FbxMesh::TriangleTangentFrame(const FbxVec4d positions[3], const FbxVec2d uvs[3], const FbxVec4d normals[3],
                                     FbxVec4d tangents[3], FbxVec4d binormals[3])
{
    // Per axis, the plane through the three (coordinate, s, t) points gives d axis / d s and d axis / d t.
    FbxVec4d tangent;
    FbxVec4d binormal;
    for (int axis = 0; axis < 3; ++axis) {
        const FbxVec4d e1(positions[1][axis] - positions[0][axis], uvs[1].x - uvs[0].x, uvs[1].y - uvs[0].y);
        const FbxVec4d e2(positions[2][axis] - positions[0][axis], uvs[2].x - uvs[0].x, uvs[2].y - uvs[0].y);
        FbxVec4d c = e1.CrossProduct(e2);
        c.Normalize();
        if (std::fabs(c.x) <= 1e-6) c.x = 1.0;
        tangent[axis] = -c.y / c.x;
        binormal[axis] = -c.z / c.x;
    }
    double handedness = 0.0;
    for (int k = 0; k < 3; ++k) {
        const FbxVec4d& n = normals[k];
        FbxVec4d t = tangent - n * n.DotProduct(tangent);
        t.Normalize();
        tangents[k] = t;
        handedness += t.CrossProduct(binormal).DotProduct(n);
    }
    for (int k = 0; k < 3; ++k) {
        tangents[k].w = handedness >= 0.0 ? 1.0 : -1.0;
        FbxVec4d b = normals[k].CrossProduct(tangents[k]);
        b.Normalize();
        if (handedness < 0.0) {
            b.x = -b.x;
            b.y = -b.y;
            b.z = -b.z;
        }
        binormals[k] = b;
    }
    return handedness;
}

bool FbxMesh::GenerateTangentsForElement(const FbxUVChannel* uvElement, int32_t layer, bool overwrite)
{
    const FbxGeometryLayer* first = GetLayer(0);
    if (!uvElement || !first || !first->GetNormals()) return false;
    if (!overwrite && first->TangentElement()) return true;

    const MeshArrays mesh{m_polygons.GetData(),         m_polygons.GetCount(), m_polygonVertices.GetData(),
                          m_polygonVertices.GetCount(), GetControlPoints(),    GetControlPointsCount()};

    // One record per polygon vertex of every polygon of three or more vertices in range, each with the frame of
    // the fan triangle (0, j + 1, j + 2) in which it is first met.
    const FbxPolygonVertexSpace space{mesh.polygons, mesh.polygonCount, mesh.vertices, mesh.vertexCount,
                                      mesh.pointCount};
    const FbxVec4dChannel* normalElement = NthNormalElement(0);
    const std::optional<FbxElementAddress> normalAddress =
            normalElement ? std::optional<FbxElementAddress>(std::in_place, normalElement) : std::nullopt;
    const FbxLockedElements<FbxVec4d> normalValues(normalElement ? normalElement->GetDirectArray() : nullptr,
                                                   kFbxLockRead, kFbxMeshVec4Code);
    const FbxElementAddress uvAddress(uvElement);
    const FbxLockedElements<FbxVec2d> uvValues(uvElement->GetDirectArray(), kFbxLockRead, kFbxMeshVec2Code);
    FbxDynArray<TangentRecord> records;
    FbxDynArray<FbxVec4d> cornerNormals;
    FbxDynArray<FbxVec2d> cornerUVs;
    FbxDynArray<int32_t> cornerUVValues;
    for (int32_t p = 0; p < mesh.polygonCount; ++p) {
        const PolygonRecord& polygon = mesh.polygons[p];
        const int32_t n = polygon.size;
        if (n < 3 || !mesh.PolygonInRange(polygon)) continue;
        if (!cornerNormals.Resize(n) || !cornerUVs.Resize(n) || !cornerUVValues.Resize(n)) return false;
        // Each vertex's normal from the mesh's first normal element and its UV (unmapped: (0, 0)) from the element.
        for (int32_t k = 0; k < n; ++k) {
            int32_t slot = -1;
            const bool hasNormal = normalAddress && FbxResolveValueIndex(*normalAddress, space, p, k, slot)
                                   && normalValues.Contains(slot);
            cornerNormals[k] = hasNormal ? normalValues[slot] : FbxVec4d();
            int32_t value = -1;
            if (!FbxResolveValueIndex(uvAddress, space, p, k, value)) value = -1;
            cornerUVValues[k] = value;
            cornerUVs[k] = uvValues.Contains(value) ? uvValues[value] : FbxVec2d();
        }
        for (int32_t j = 0; j + 2 < n; ++j) {
            const int32_t corner[3] = {0, j + 1, j + 2};
            FbxVec4d positions[3];
            FbxVec2d uvs[3];
            FbxVec4d normals[3];
            for (int c = 0; c < 3; ++c) {
                positions[c] = mesh.points[mesh.vertices[polygon.first + corner[c]]];
                uvs[c] = cornerUVs[corner[c]];
                normals[c] = cornerNormals[corner[c]];
            }
            FbxVec4d tangents[3];
            FbxVec4d binormals[3];
            TriangleTangentFrame(positions, uvs, normals, tangents, binormals);
            // Positions 0 and 1 are first met in the first triangle, position k >= 2 in triangle k - 2.
            for (int c = j == 0 ? 0 : 2; c < 3; ++c) {
                const int32_t k = corner[c];
                TangentRecord record{};
                record.live = true;
                record.group = -1;
                record.polygon = p;
                record.polygonVertex = polygon.first + k;
                record.uvValue = cornerUVValues[k];
                record.controlPoint = mesh.vertices[polygon.first + k];
                record.normal = cornerNormals[k];
                record.tangent = tangents[c];
                record.binormal = binormals[c];
                if (records.Add(record) < 0) return false;
            }
        }
    }

    const int32_t target = TargetLayerIndex(*this, layer);
    const char* name = uvElement->GetName();
    if (!ResetTangentElement(mesh.vertexCount, target, name) || !ResetBinormalElement(mesh.vertexCount, target, name)) {
        return false;
    }
    FbxGeometryLayer* targetLayer = GetLayer(target);
    FbxVec4dChannel* tangentElement = targetLayer ? targetLayer->TangentElement() : nullptr;
    FbxVec4dChannel* binormalElement = targetLayer ? targetLayer->BinormalElement() : nullptr;
    if (!tangentElement || !binormalElement) return false;
    MapByPolygonVertex(tangentElement, mesh.vertexCount);
    MapByPolygonVertex(binormalElement, mesh.vertexCount);
    FbxLockedElements<FbxVec4d> tangentsOut(tangentElement->GetDirectArray(), kFbxLockReadWrite, kFbxMeshVec4Code);
    FbxLockedElements<FbxVec4d> binormalsOut(binormalElement->GetDirectArray(), kFbxLockReadWrite, kFbxMeshVec4Code);
    if (!tangentsOut.Valid() || !binormalsOut.Valid() || tangentsOut.Count() != mesh.vertexCount
        || binormalsOut.Count() != mesh.vertexCount) {
        return false;
    }

    // The records of each control point, in polygon-vertex order: counts, offsets, then the record indices.
    FbxDynArray<int32_t> offsets;
    FbxDynArray<int32_t> order;
    if (!offsets.Resize(mesh.pointCount + 1) || (records.GetCount() > 0 && !order.Resize(records.GetCount()))) {
        return false;
    }
    for (const TangentRecord& record : records) ++offsets[record.controlPoint + 1];
    for (int32_t i = 0; i < mesh.pointCount; ++i) offsets[i + 1] += offsets[i];
    {
        FbxDynArray<int32_t> fill;
        if (!fill.Resize(mesh.pointCount + 1)) return false;
        for (int32_t r = 0; r < records.GetCount(); ++r) {
            const int32_t point = records[r].controlPoint;
            order[offsets[point] + fill[point]++] = r;
        }
    }

    auto matches = [](const TangentRecord& a, const TangentRecord& b) {
        return a.normal.EqualsWithin(b.normal, 1e-6) && a.uvValue == b.uvValue && a.tangent.w == b.tangent.w;
    };
    for (int32_t point = 0; point < mesh.pointCount; ++point) {
        const int32_t begin = offsets[point];
        const int32_t count = offsets[point + 1] - begin;
        if (count == 0) continue;
        auto at = [&](int32_t i) -> TangentRecord& { return records[order[begin + i]]; };
        // Groups: the first record's matches share group 0, every other record starts a group of its own; then
        // each later record pulls the records after it that match it into its group.
        at(0).group = 0;
        int32_t nextGroup = 1;
        for (int32_t j = 1; j < count; ++j) at(j).group = matches(at(j), at(0)) ? 0 : nextGroup++;
        for (int32_t j = 1; j < count; ++j) {
            for (int32_t t = j + 1; t < count; ++t) {
                if (matches(at(t), at(j))) at(t).group = at(j).group;
            }
        }
        for (int32_t j = 0; j < count; ++j) {
            TangentRecord& head = at(j);
            if (!head.live) continue;
            FbxVec4d tangent = head.tangent;
            FbxVec4d binormal = head.binormal;
            for (int32_t t = j + 1; t < count; ++t) {
                if (at(t).group != head.group) continue;
                tangent += at(t).tangent;
                binormal += at(t).binormal;
                at(t).live = false;
            }
            tangent.Normalize();
            binormal.Normalize();
            tangent.w = tangent.w >= 0.0 ? 1.0 : -1.0;
            binormal.w = binormal.w >= 0.0 ? 1.0 : -1.0;
            tangentsOut[head.polygonVertex] = tangent;
            binormalsOut[head.polygonVertex] = binormal;
            for (int32_t t = j + 1; t < count; ++t) {
                if (at(t).group != head.group) continue;
                tangentsOut[at(t).polygonVertex] = tangent;
                binormalsOut[at(t).polygonVertex] = binormal;
            }
        }
    }
    return true;
}

bool FbxMesh::GenerateTangents(const char* uvSetName, bool overwrite)
{
    if (!uvSetName) return false;
    for (int32_t i = 0; i < GetLayerCount(); ++i) {
        const FbxGeometryLayer* layer = GetLayer(i);
        for (int32_t channel = kFbxLayerFirstChannel; channel <= kFbxLayerLastChannel; ++channel) {
            const FbxUVChannel* uvs = layer->GetUVs(channel);
            if (uvs && std::strcmp(uvs->GetName(), uvSetName) == 0) {
                return GenerateTangentsForElement(uvs, i, overwrite);
            }
        }
    }
    return false;
}

bool FbxMesh::GenerateTangentsForLayer(int32_t layer, bool overwrite)
{
    const FbxGeometryLayer* found = GetLayer(layer);
    const FbxUVChannel* uvs = found ? found->GetUVs(kFbxLayerTextureDiffuse) : nullptr;
    if (!uvs) return false;
    return GenerateTangentsForElement(uvs, layer, overwrite);
}

bool FbxMesh::GenerateTangentsForAllUVSets(bool overwrite)
{
    const int32_t layerCount = GetLayerCount();
    if (layerCount == 0) return false;
    bool result = true;
    for (int32_t i = 0; i < layerCount; ++i) {
        for (int32_t channel = kFbxLayerFirstChannel; channel <= kFbxLayerLastChannel; ++channel) {
            const FbxUVChannel* uvs = GetLayer(i)->GetUVs(channel);
            if (!uvs) continue;
            result = GenerateTangentsForElement(uvs, i, overwrite);
            if (!result) break;
        }
    }
    return result;
}

} // namespace Tessarine::fbx
