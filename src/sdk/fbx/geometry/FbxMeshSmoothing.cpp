// Smoothing conversions of FbxMeshConversion: per-edge smooth/hard flags to per-polygon smoothing-group masks and
// back, and per-edge flags derived from a mesh's normals.

#include "sdk/fbx/geometry/FbxMeshConversion.h"

#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/geometry/FbxGeometryAccess.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"

#include <cstring>
#include <vector>

namespace Tessarine::fbx {

namespace {

// Every value of an int array, read under one lock (missing values read 0).
std::vector<int32_t> SmoothReadInts(const FbxLayerChannelArray* array, int32_t count)
{
    std::vector<int32_t> values(static_cast<size_t>(count > 0 ? count : 0), 0);
    if (array == nullptr || count <= 0) return values;
    const int32_t held = array->GetCount();
    auto* self = const_cast<FbxLayerChannelArray*>(array);
    void* data = self->LockData(kFbxLockRead, kFbxInt32Type);
    if (data == nullptr) {
        for (int32_t i = 0; i < count && i < held; ++i) values[static_cast<size_t>(i)] = array->GetIntAt(i);
        return values;
    }
    const int32_t n = held < count ? held : count;
    if (n > 0) std::memcpy(values.data(), data, static_cast<size_t>(n) * sizeof(int32_t));
    self->UnlockData(&data, kFbxInt32Type);
    return values;
}

// The array becomes exactly the values; false when it cannot be sized or written.
bool SmoothWriteInts(FbxLayerChannelArray* array, const std::vector<int32_t>& values)
{
    if (array == nullptr) return false;
    array->Clear();
    const auto count = static_cast<int32_t>(values.size());
    if (!array->Resize(count)) return false;
    if (count == 0) return true;
    void* data = array->LockData(kFbxLockWrite, kFbxInt32Type);
    if (data == nullptr) return false;
    std::memcpy(data, values.data(), values.size() * sizeof(int32_t));
    array->UnlockData(&data, kFbxInt32Type);
    return array->GetStatus() == kFbxArraySuccess;
}

// The polygons on edge e / the edges of polygon p (slots no edge reached hold -1).
template <typename F>
void SmoothForRange(const FbxMeshAdjacency& table, int32_t item, F&& visit)
{
    if (item < 0 || item + 1 >= table.offsets.GetCount()) return;
    const int32_t end = table.offsets[item + 1];
    for (int32_t k = table.offsets[item]; k < end && k < table.values.GetCount(); ++k) visit(table.values[k]);
}

// The test behind CanTakeSmoothingGroup on edge values already read.
bool SmoothCanTake(uint32_t bit, uint32_t* masks, int32_t polygon, const FbxMeshAdjacency& edgeToPolygons,
                   const FbxMeshAdjacency& polygonToEdges, const std::vector<int32_t>& edgeValues)
{
    if ((masks[polygon] & bit) != 0) return true;
    bool blocked = false;
    SmoothForRange(polygonToEdges, polygon, [&](int32_t edge) {
        if (blocked || edge < 0 || static_cast<size_t>(edge) >= edgeValues.size()) return;
        if (edgeValues[static_cast<size_t>(edge)] != 0) return;
        SmoothForRange(edgeToPolygons, edge, [&](int32_t other) {
            if (other != polygon && other >= 0 && (masks[other] & bit) != 0) blocked = true;
        });
    });
    if (blocked) return false;
    masks[polygon] |= bit;
    return true;
}

// The smoothing element of the n-th layer holding one; null when there is none.
FbxIntChannel* SmoothNthElement(FbxMesh* mesh, int32_t n)
{
    FbxGeometryLayer* layer = mesh->GetLayerOfType(n, kFbxLayerSmoothing);
    return layer != nullptr ? layer->SmoothingElement() : nullptr;
}

// The smoothing element of the n-th layer holding one when it has the mapping and reference Direct, with the edges
// (built when missing) and their adjacency; null, nothing built, otherwise.
FbxIntChannel* SmoothPrepare(FbxMesh* mesh, int32_t n, FbxLayerChannel::MappingInformationType mapping,
                             FbxMeshAdjacency& edgeToPolygons, FbxMeshAdjacency& polygonToEdges)
{
    if (mesh == nullptr) return nullptr;
    FbxIntChannel* element = SmoothNthElement(mesh, n);
    if (element == nullptr || element->GetDirectArray() == nullptr || element->GetMappingMode() != mapping
        || element->GetReferenceMode() != FbxLayerChannel::eDirect)
        return nullptr;
    if (mesh->EdgeCount() == 0) mesh->BuildEdgeArray();
    mesh->BuildEdgeAdjacency(edgeToPolygons, polygonToEdges);
    return element;
}

// The lowest bit not in the mask; 0 when all 32 are.
uint32_t SmoothLowestFree(uint32_t forbidden, uint32_t from = 1)
{
    for (uint32_t bit = from; bit != 0; bit <<= 1)
        if ((forbidden & bit) == 0) return bit;
    return 0;
}

} // namespace

bool FbxMeshConversion::CanTakeSmoothingGroup(uint32_t bit, uint32_t* masks, int32_t polygon,
                                              const FbxMeshAdjacency& edgeToPolygons,
                                              const FbxMeshAdjacency& polygonToEdges, const FbxMesh* mesh,
                                              const FbxLayerChannel* smoothing)
{
    if (masks == nullptr || mesh == nullptr || smoothing == nullptr || polygon < 0
        || polygon >= mesh->GetPolygonCount())
        return false;
    const std::vector<int32_t> values = SmoothReadInts(smoothing->GetDirectArray(), mesh->EdgeCount());
    return SmoothCanTake(bit, masks, polygon, edgeToPolygons, polygonToEdges, values);
}

bool FbxMeshConversion::ComputePolygonSmoothingFromEdgeSmoothing(FbxMesh* mesh, int32_t n)
{
    FbxMeshAdjacency edgeToPolygons;
    FbxMeshAdjacency polygonToEdges;
    FbxIntChannel* element = SmoothPrepare(mesh, n, FbxLayerChannel::eByEdge, edgeToPolygons, polygonToEdges);
    if (element == nullptr) return false;
    const std::vector<int32_t> edgeValues = SmoothReadInts(element->GetDirectArray(), mesh->EdgeCount());

    const int32_t polygonCount = mesh->GetPolygonCount();
    const auto count = static_cast<size_t>(polygonCount);
    std::vector<uint32_t> masks(count, 0);
    std::vector<uint8_t> visited(count, 0);
    std::vector<uint8_t> queued(count, 0);
    // The region a visited polygon joined (-1 for none): hard edges inside one region are conflicts.
    std::vector<int32_t> regionOf(count, -1);
    std::vector<int32_t> stack;
    std::vector<int32_t> region;
    std::vector<int32_t> queuedList;
    std::vector<std::pair<int32_t, int32_t>> pairs;
    std::vector<int32_t> smoothEdges;

    for (int32_t p = 0; p < polygonCount; ++p) {
        if (visited[static_cast<size_t>(p)] != 0) continue;
        region.clear();
        pairs.clear();
        uint32_t forbidden = 0;
        bool noSmoothEdge = true;
        stack.push_back(p);
        queued[static_cast<size_t>(p)] = 1;
        queuedList.push_back(p);

        while (!stack.empty()) {
            const int32_t q = stack.back();
            stack.pop_back();
            region.push_back(q);
            visited[static_cast<size_t>(q)] = 1;
            regionOf[static_cast<size_t>(q)] = p;
            uint32_t own = 0;
            bool conflict = false;
            smoothEdges.clear();
            SmoothForRange(polygonToEdges, q, [&](int32_t edge) {
                if (edge < 0) return;
                if (edgeValues[static_cast<size_t>(edge)] != 0) {
                    noSmoothEdge = false;
                    smoothEdges.push_back(edge);
                    return;
                }
                SmoothForRange(edgeToPolygons, edge, [&](int32_t r) {
                    if (r == q || r < 0 || visited[static_cast<size_t>(r)] == 0) return;
                    if (regionOf[static_cast<size_t>(r)] == p) conflict = true;
                    own |= masks[static_cast<size_t>(r)];
                });
            });
            if (conflict) {
                // The polygon touches its own region across a hard edge: it starts or joins a later region.
                region.pop_back();
                visited[static_cast<size_t>(q)] = 0;
                regionOf[static_cast<size_t>(q)] = -1;
                continue;
            }
            forbidden |= own;
            for (const int32_t edge : smoothEdges) {
                SmoothForRange(edgeToPolygons, edge, [&](int32_t r) {
                    if (r < 0 || queued[static_cast<size_t>(r)] != 0) return;
                    if (visited[static_cast<size_t>(r)] != 0) {
                        pairs.emplace_back(r, q);
                    } else {
                        stack.push_back(r);
                        queued[static_cast<size_t>(r)] = 1;
                        queuedList.push_back(r);
                    }
                });
            }
        }
        for (const int32_t r : queuedList) queued[static_cast<size_t>(r)] = 0;
        queuedList.clear();
        if (noSmoothEdge) continue;

        const uint32_t group = SmoothLowestFree(forbidden);
        if (group == 0) return false;
        for (const int32_t r : region) masks[static_cast<size_t>(r)] = group;

        for (const auto& [r, q] : pairs) {
            bool shared = false;
            for (uint32_t bit = SmoothLowestFree(forbidden); bit != 0; bit = SmoothLowestFree(forbidden, bit << 1)) {
                if (SmoothCanTake(bit, masks.data(), r, edgeToPolygons, polygonToEdges, edgeValues)) {
                    masks[static_cast<size_t>(q)] |= bit;
                    shared = true;
                    break;
                }
            }
            if (!shared) return false;
        }
    }

    std::vector<int32_t> values(count);
    for (size_t i = 0; i < count; ++i) values[i] = static_cast<int32_t>(masks[i]);
    element->SetMappingMode(FbxLayerChannel::eByPolygon);
    return SmoothWriteInts(element->GetDirectArray(), values);
}

bool FbxMeshConversion::ComputeEdgeSmoothingFromPolygonSmoothing(FbxMesh* mesh, int32_t n)
{
    FbxMeshAdjacency edgeToPolygons;
    FbxMeshAdjacency polygonToEdges;
    FbxIntChannel* element = SmoothPrepare(mesh, n, FbxLayerChannel::eByPolygon, edgeToPolygons, polygonToEdges);
    if (element == nullptr) return false;
    const std::vector<int32_t> masks = SmoothReadInts(element->GetDirectArray(), mesh->GetPolygonCount());

    const int32_t edgeCount = mesh->EdgeCount();
    std::vector<int32_t> values(static_cast<size_t>(edgeCount), 1);
    for (int32_t e = 0; e < edgeCount; ++e) {
        bool any = false;
        uint32_t common = 0xFFFFFFFFu;
        SmoothForRange(edgeToPolygons, e, [&](int32_t polygon) {
            if (polygon < 0 || static_cast<size_t>(polygon) >= masks.size()) return;
            any = true;
            common &= static_cast<uint32_t>(masks[static_cast<size_t>(polygon)]);
        });
        values[static_cast<size_t>(e)] = !any || common != 0 ? 1 : 0;
    }
    element->SetMappingMode(FbxLayerChannel::eByEdge);
    SmoothWriteInts(element->GetDirectArray(), values);
    return true;
}

bool FbxMeshConversion::ComputeEdgeSmoothingFromNormals(FbxMesh* mesh)
{
    if (mesh == nullptr) return false;
    FbxGeometryLayer* layer0 = mesh->GetLayer(0);
    FbxVec4dChannel* normals = layer0 != nullptr ? layer0->GetNormals() : nullptr;
    if (normals == nullptr || normals->GetDirectArray() == nullptr) return false;
    const auto mapping = normals->GetMappingMode();
    const auto reference = normals->GetReferenceMode();
    if (mapping != FbxLayerChannel::eByVertice && mapping != FbxLayerChannel::eByPolygonVertex) return false;
    if (reference != FbxLayerChannel::eDirect && reference != FbxLayerChannel::eIndexToDirect) return false;
    if (reference == FbxLayerChannel::eIndexToDirect && normals->GetIndexArray() == nullptr) return false;

    if (mesh->EdgeCount() == 0) mesh->BuildEdgeArray();
    const int32_t edgeCount = mesh->EdgeCount();

    FbxIntChannel* smoothing = CreateSmoothingChannel(mesh, "");
    if (smoothing == nullptr) return false;
    smoothing->SetMappingMode(FbxLayerChannel::eByEdge);
    smoothing->SetReferenceMode(FbxLayerChannel::eDirect);
    FbxGeometryLayer* holder = mesh->GetLayerOfType(0, kFbxLayerSmoothing);
    if (holder != nullptr) {
        holder->SmoothingElement()->ClearArrays();
    } else {
        holder = layer0;
    }
    holder->StoreSmoothingElement(smoothing);

    std::vector<int32_t> values(static_cast<size_t>(edgeCount), 0);
    if (mapping == FbxLayerChannel::eByVertice) {
        std::fill(values.begin(), values.end(), 1);
        return SmoothWriteInts(smoothing->GetDirectArray(), values);
    }

    // Every edge by its (start, end) control points.
    const int32_t vertexCount = mesh->GetPolygonVertexCount();
    const int32_t* vertices = mesh->GetPolygonVertices();
    std::vector<int32_t> next(static_cast<size_t>(vertexCount), -1);
    for (int32_t p = 0; p < mesh->GetPolygonCount(); ++p) {
        const int32_t first = mesh->PolygonFirstVertexIndex(p);
        const int32_t size = mesh->PolygonSize(p);
        for (int32_t k = 0; k < size; ++k) next[static_cast<size_t>(first + k)] = k + 1 < size ? first + k + 1 : first;
    }
    FbxEdgeKeySet table;
    for (int32_t e = 0; e < edgeCount; ++e) {
        int32_t start = -1, end = -1;
        mesh->EdgeVertices(e, start, end);
        if (start >= 0 && end >= 0) InsertEdgeKey(table, start, end, e);
    }

    // Up to two polygon-vertex pairs (at the edge's start, at its end) per edge.
    struct Uses {
        int32_t count = 0;
        int32_t start[2] = {-1, -1};
        int32_t end[2] = {-1, -1};
    };
    std::vector<Uses> uses(static_cast<size_t>(edgeCount));
    for (int32_t v = 0; v < vertexCount; ++v) {
        const int32_t w = next[static_cast<size_t>(v)];
        if (w < 0) continue;
        const int32_t a = vertices[v];
        const int32_t b = vertices[w];
        int32_t edge = -1;
        int32_t atStart = v, atEnd = w;
        if (!FindEdgeKey(table, a, b, edge)) {
            if (!FindEdgeKey(table, b, a, edge)) continue;
            atStart = w;
            atEnd = v;
        }
        Uses& u = uses[static_cast<size_t>(edge)];
        if (u.count < 2) {
            u.start[u.count] = atStart;
            u.end[u.count] = atEnd;
        }
        ++u.count;
    }

    const FbxLayerChannelArray* direct = normals->GetDirectArray();
    const FbxLayerChannelArray* index = normals->GetIndexArray();
    auto normalAt = [&](int32_t polygonVertex) {
        const int32_t i = reference == FbxLayerChannel::eIndexToDirect ? index->GetIntAt(polygonVertex) : polygonVertex;
        return direct->GetVec4dAt(i);
    };
    for (int32_t e = 0; e < edgeCount; ++e) {
        const Uses& u = uses[static_cast<size_t>(e)];
        if (u.count != 2) continue;
        if (normalAt(u.start[0]).EqualsXYZ(normalAt(u.start[1])) && normalAt(u.end[0]).EqualsXYZ(normalAt(u.end[1])))
            values[static_cast<size_t>(e)] = 1;
    }
    SmoothWriteInts(smoothing->GetDirectArray(), values);
    return true;
}

} // namespace Tessarine::fbx
