#include "resource/ObjectLoadHelpers.h"

#include "core/system/LogMessage.h"
#include "platform/os/NativeThread.h"
#include "platform/os/QuitRequest.h"
#include "resource/LoadDiagnostics.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/Material.h"
#include "resource/Mesh.h"
#include "resource/MeshGeometry.h"
#include "resource/ObjectImportProperties.h"
#include "resource/ObjectLayer.h"
#include "resource/ObjectLoadTemporaryBuffers.h"
#include "resource/SubMaterial.h"
#include "resource/SubdivisionLevel.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cfloat>
#include <cmath>
#include <future>
#include <numeric>

namespace Tessarine::TessarineResource::ObjectLoadHelpers {

namespace {
const char* const kObjectLoadHelpersSource = "ObjectLoadHelpers";

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void BuildPointFrames(LoadPoint& point, bool angleTest)
{
    for (VertexInstance* instance = point.m_instances; instance; instance = instance->m_next) {
        float smoothed[3];
        SmoothedFrame(point, instance->m_normal, instance->m_smoothingGroup, angleTest, instance->m_tangent,
                      instance->m_handedness, smoothed);
        if (angleTest)
            for (int k = 0; k < 3; ++k) instance->m_normal[k] = smoothed[k];
    }
}

// A point's frames read and write its own corners and instances only.
void BuildFrames(LoadPoint* points, uint32_t numPoints, bool angleTest)
{
    if (!ObjectLoadTemporaryBuffers::GetInstance()) return;
    // A quit request stops the ranges at their next block of points.
    ForEachRange(numPoints, 65536, [&](size_t first, size_t last) {
        for (size_t p = first; p < last && !Platform::IsQuitRequestedAt(p - first); ++p)
            BuildPointFrames(points[p], angleTest);
    });
}

struct MaterialRun {
    Material* m_material;
    uint32_t m_indexCount;
    uint32_t m_firstPolygon;
    uint32_t m_numPolygons;
};

struct Chunk {
    std::vector<uint32_t> m_polygons;
    std::vector<BoneEntry> m_bones;
    uint32_t m_numCorners = 0;
    uint32_t m_numIndices = 0;
};

void CollectPolygonBones(const LoadPoint* points, const LoadPolygon& polygon, std::vector<BoneEntry>& bones)
{
    for (uint32_t c = 0; c < polygon.m_numVertices; ++c) CollectBones(points[polygon.m_pointIndices[c]].m_weights, bones);
}

// Writes one chunk of a run into a new geometry of the level.
void FlushChunk(Chunk& chunk, const LoadPoint* points, PolygonList& list, const std::vector<BoneEntry>& runBones, Mesh* mesh,
                SubdivisionLevel* level, BaseObjectLoaderHandler* handler, bool withEdgeQuads, uint32_t vertexCount,
                uint32_t& triangleCounter)
{
    MeshGeometry* geometry = handler->CreateMeshGeometry(mesh, level);
    if (!geometry) return;
    level->AddGeometry(geometry);
    Check(chunk.m_numIndices != 0, kObjectLoadHelpersSource, "numIndices");
    Check(!chunk.m_polygons.empty(), kObjectLoadHelpersSource, "numPolygons");
    Check(chunk.m_numCorners != 0, kObjectLoadHelpersSource, "numPolygonIndices");

    LoadPolygon* const first = list.m_polygons.data();
    // The polygon p's neighbour across its corner c's edge, when it comes
    // later in the list.
    auto quadNeighbour = [&](uint32_t p, uint32_t c) -> LoadPolygon* {
        AdjacencyRecord* const* heads = withEdgeQuads ? list.AdjacencyOf(p) : nullptr;
        if (!heads) return nullptr;
        const AdjacencyRecord* record = heads[c];
        return record && record->m_polygon > &first[p] ? record->m_polygon : nullptr;
    };
    uint32_t numEdgeQuads = 0;
    for (size_t k = 0; withEdgeQuads && k < chunk.m_polygons.size(); ++k) {
        const uint32_t p = chunk.m_polygons[k];
        for (uint32_t c = 0; c < first[p].m_numVertices; ++c) numEdgeQuads += quadNeighbour(p, c) != nullptr;
    }

    const uint32_t expected = chunk.m_numIndices + 6 * numEdgeQuads;
    Platform::Os::UnzeroedVector<uint32_t> indices;
    Platform::Os::ResizeFresh(indices, expected);
    uint32_t written = 0;
    const size_t numPolygons = chunk.m_polygons.size();
    // Without edge quads each polygon's triangles start at the sum of the
    // ones before (3 (n - 2) indices a polygon of n corners), and its
    // corners at that over three plus two a polygon before it: polygons
    // are written in parallel ranges.
    std::vector<uint32_t> firstIndex;
    if (numEdgeQuads == 0) {
        firstIndex.resize(numPolygons + 1, 0);
        for (size_t k = 0; k < numPolygons; ++k)
            firstIndex[k + 1] = firstIndex[k] + 3 * (first[chunk.m_polygons[k]].m_numVertices - 2);
        if (firstIndex[numPolygons] != expected) firstIndex.clear();
    }
    if (!firstIndex.empty()) {
        std::atomic<uint32_t> total{0};
        ForEachRange(numPolygons, 65536, [&](size_t from, size_t to) {
            uint32_t sum = 0;
            for (size_t k = from; k < to && !Platform::IsQuitRequestedAt(k - from); ++k)
                sum += first[chunk.m_polygons[k]].Triangulate(points, &indices[firstIndex[k]]);
            total += sum;
        });
        written = total;
        // A quit request stops the ranges: the geometry is left empty.
        if (Platform::IsQuitRequested()) return;
    } else {
        for (uint32_t p : chunk.m_polygons) {
            const LoadPolygon& polygon = first[p];
            written += polygon.Triangulate(points, &indices[written]);
            const uint32_t n = polygon.m_numVertices;
            for (uint32_t c = 0; c < n; ++c) {
                const LoadPolygon* other = quadNeighbour(p, c);
                if (!other) continue;
                const int32_t A = polygon.m_pointIndices[c];
                const int32_t B = polygon.m_pointIndices[(c + 1) % n];
                const uint32_t tA = polygon.m_vertexIds[c];
                const uint32_t tB = polygon.m_vertexIds[(c + 1) % n];
                uint32_t oA = 0, oB = 0;
                bool found = false;
                const uint32_t m = other->m_numVertices;
                for (uint32_t k = 0; k < m && !found; ++k) {
                    const int32_t k0 = other->m_pointIndices[k];
                    const int32_t k1 = other->m_pointIndices[(k + 1) % m];
                    if (k0 == A && k1 == B) {
                        oA = other->m_vertexIds[k];
                        oB = other->m_vertexIds[(k + 1) % m];
                        found = true;
                    } else if (k0 == B && k1 == A) {
                        oB = other->m_vertexIds[k];
                        oA = other->m_vertexIds[(k + 1) % m];
                        found = true;
                    }
                }
                Check(found, kObjectLoadHelpersSource, "adjEdge != 0xffffffff");
                const uint32_t quad[6] = {oA, tB, tA, oB, tB, oA};
                for (uint32_t aa = 0; aa < 6; ++aa) {
                    Check(quad[aa] < vertexCount, kObjectLoadHelpersSource,
                          "indices[ polyIdxCount + aa ] < vertexCount");
                    indices[written++] = quad[aa];
                }
            }
        }
    }
    if (written != expected)
        TESS_LOG(2, kObjectLoadHelpersSource, "polyIdxCount == (numIndices + numEdgeQuadIndices)") << "Error: index count mismatch";
    indices.resize(written);

    if (!firstIndex.empty()) {
        Platform::Os::ResizeFresh(geometry->m_corners, chunk.m_numCorners);
        Platform::Os::ResizeFresh(geometry->m_polygonSizes, numPolygons);
        ForEachRange(numPolygons, 65536, [&](size_t from, size_t to) {
            for (size_t k = from; k < to && !Platform::IsQuitRequestedAt(k - from); ++k) {
                const LoadPolygon& polygon = first[chunk.m_polygons[k]];
                int32_t* corners = &geometry->m_corners[firstIndex[k] / 3 + 2 * k];
                for (uint32_t c = 0; c < polygon.m_numVertices; ++c) corners[c] = int32_t(polygon.m_vertexIds[c]);
                geometry->m_polygonSizes[k] = int32_t(polygon.m_numVertices);
            }
        });
    } else {
        Platform::Os::ReserveFresh(geometry->m_corners, chunk.m_numCorners);
        Platform::Os::ReserveFresh(geometry->m_polygonSizes, chunk.m_polygons.size());
        for (uint32_t p : chunk.m_polygons) {
            for (uint32_t c = 0; c < first[p].m_numVertices; ++c) geometry->m_corners.push_back(int32_t(first[p].m_vertexIds[c]));
            geometry->m_polygonSizes.push_back(int32_t(first[p].m_numVertices));
        }
    }
    geometry->m_indices = std::move(indices);
    geometry->m_numVertices = vertexCount;
    geometry->m_numPolygons = uint32_t(chunk.m_polygons.size());
    geometry->m_numCorners = chunk.m_numCorners;
    geometry->m_numTriangles = written / 3;
    geometry->m_firstTriangle = triangleCounter;
    triangleCounter += geometry->m_numTriangles;

    if (!runBones.empty()) {
        geometry->m_bonePalette.push_back(0);
        for (const BoneEntry& bone : chunk.m_bones) {
            const int32_t index = FindBone(runBones, bone.m_name);
            Check(index != -1, kObjectLoadHelpersSource, "boneIdx != -1");
            geometry->m_bonePalette.push_back(1 + index);
        }
    }
}

// A chunk of a run whose arrays wait (see DeferredMeshes): its block with
// the counts FlushChunk gives it.
void DeferChunk(DeferredMeshes& deferred, const Chunk& chunk, uint32_t numPolygons, const MaterialRun& run, Mesh* mesh,
                SubdivisionLevel* level, BaseObjectLoaderHandler* handler, uint32_t vertexCount,
                uint32_t& triangleCounter)
{
    MeshGeometry* geometry = handler->CreateMeshGeometry(mesh, level);
    if (!geometry) return;
    level->AddGeometry(geometry);
    Check(numPolygons != 0, kObjectLoadHelpersSource, "numPolygons");
    Check(chunk.m_numCorners != 0, kObjectLoadHelpersSource, "numPolygonIndices");
    geometry->m_numVertices = vertexCount;
    geometry->m_numPolygons = numPolygons;
    geometry->m_numCorners = chunk.m_numCorners;
    geometry->m_numTriangles = chunk.m_numIndices / 3;
    geometry->m_firstTriangle = triangleCounter;
    triangleCounter += geometry->m_numTriangles;
    deferred.m_blocks.push_back({geometry, run.m_firstPolygon, run.m_numPolygons});
}

std::function<void(const PolygonList&)> g_cornerArraysWatcher;

// The list's polygon records and the tables that point into them, their
// pages given back; the pools of point indices and vertex ids stay.
void DropPolygonRecords(PolygonList& list)
{
    Platform::Os::FreeWithPages(list.m_polygons);
    Platform::Os::FreeWithPages(list.m_adjacencyRecords);
    Platform::Os::FreeWithPages(list.m_adjacencyHeads);
    Platform::Os::FreeWithPages(list.m_edgeIndices);
    Platform::Os::FreeWithPages(list.m_adjacencyFirst);
    list.m_numPolygons = 0;
    list.m_numEdges = 0;
}

// Where each polygon's corners sit in the list's pools, for the per-corner
// arrays made once the records are gone. Empty when every polygon's corners
// sit where the layer's arrays put them (the list in its written order);
// false when a polygon's corner arrays are not the pools' (a list put
// together by hand), which keeps the records.
bool FindPoolOffsets(const PolygonList& list, uint32_t numPolygons, std::vector<uint32_t>& offsets)
{
    const uintptr_t pointBase = reinterpret_cast<uintptr_t>(list.m_pointIndexPool.data());
    const uintptr_t idBase = reinterpret_cast<uintptr_t>(list.m_vertexIdPool.data());
    const uint64_t capacity = std::min(list.m_pointIndexPool.size(), list.m_vertexIdPool.size());
    // The pool offset of a polygon's corners, -1 when they are not in the
    // pools (the same offset in both).
    auto offsetOf = [&](const LoadPolygon& polygon) -> int64_t {
        const uintptr_t points = reinterpret_cast<uintptr_t>(polygon.m_pointIndices);
        const uintptr_t ids = reinterpret_cast<uintptr_t>(polygon.m_vertexIds);
        if (points < pointBase || ids < idBase || (points - pointBase) % sizeof(int32_t) != 0) return -1;
        const uint64_t at = (points - pointBase) / sizeof(int32_t);
        if (ids - idBase != at * sizeof(uint32_t) || at + polygon.m_numVertices > capacity) return -1;
        return int64_t(at);
    };
    offsets.clear();
    // Ranges of polygons apart, each from the corners of the ranges before.
    std::atomic<bool> inOrder{true}, inPools{true};
    ForEachRangeAfterCounts<uint64_t>(
            numPolygons, 65536,
            [&](size_t from, size_t to) {
                uint64_t corners = 0;
                for (size_t p = from; p < to; ++p) corners += list.m_polygons[p].m_numVertices;
                return corners;
            },
            [&](size_t from, size_t to, uint64_t corner) {
                bool ordered = true;
                for (size_t p = from; p < to; ++p) {
                    const LoadPolygon& polygon = list.m_polygons[p];
                    if (polygon.m_numVertices == 0) continue;
                    const int64_t at = offsetOf(polygon);
                    if (at < 0) {
                        inPools = false;
                        return;
                    }
                    ordered = ordered && uint64_t(at) == corner;
                    corner += polygon.m_numVertices;
                }
                if (!ordered) inOrder = false;
            });
    if (!inPools) return false;
    if (inOrder) return true;
    Platform::Os::ResizeFresh(offsets, numPolygons);
    ForEachRange(numPolygons, 65536, [&](size_t from, size_t to) {
        for (size_t p = from; p < to; ++p)
            offsets[p] = list.m_polygons[p].m_numVertices == 0 ? 0u : uint32_t(offsetOf(list.m_polygons[p]));
    });
    return true;
}

void FillPolygonCorners(ObjectLayer* layer, PolygonList& list, PendingPolygonCorners& pending,
                        bool returnPoolPages = false);

// The layer's CPU-side polygons. With `dropRecords` the list's polygon
// records go once the per-polygon entries are made: the per-corner arrays
// (the largest part) are then filled from the pools alone, and the records
// (32 bytes a polygon) are not held beside them. With `cornersLater` as
// well, a list whose records went leaves those arrays pending on it
// (MakePendingPolygonCorners), unless the layer's data is appended to.
void AppendPolygonData(ObjectLayer* layer, PolygonList& list, bool dropRecords, bool cornersLater)
{
    ObjectLoadTemporaryBuffers* scratch = ObjectLoadTemporaryBuffers::GetInstance();
    auto instanceOf = [scratch](uint32_t id) { return scratch ? scratch->GetVertexInstance(id) : nullptr; };
    const LayerPolygonData* previous = layer->m_polygonData.get();
    auto data = std::make_unique<LayerPolygonData>();
    const uint32_t numPolygons = std::min<uint32_t>(list.m_numPolygons, uint32_t(list.m_polygons.size()));
    const uint32_t previousCorners = previous ? previous->GetNumCorners() : 0;

    // A further UV set is kept when any corner uses it (one pass over the
    // corners for the three sets, polygons in parallel ranges).
    bool channelUsed[3] = {false, false, false};
    for (int ch = 0; ch < 3; ++ch) channelUsed[ch] = previous && !previous->m_uv[ch].empty();
    if (!(channelUsed[0] && channelUsed[1] && channelUsed[2]) && !list.m_furtherUvSetsAbsent) {
        std::atomic<uint32_t> usedSets{0};
        ForEachRange(numPolygons, 65536, [&](size_t from, size_t to) {
            uint32_t used = 0;
            for (size_t p = from; p < to && used != 7u; ++p) {
                const LoadPolygon& polygon = list.m_polygons[p];
                for (uint32_t c = 0; c < polygon.m_numVertices; ++c) {
                    const VertexInstance* v = instanceOf(polygon.m_vertexIds[c]);
                    for (int ch = 0; ch < 3 && v; ++ch)
                        if (v->m_uv[ch + 1][0] != 0.0f || v->m_uv[ch + 1][1] != 0.0f) used |= 1u << ch;
                }
            }
            usedSets |= used;
        });
        for (int ch = 0; ch < 3; ++ch) channelUsed[ch] = channelUsed[ch] || (usedSets & (1u << ch)) != 0;
    }
    auto pending = std::make_unique<PendingPolygonCorners>();
    const bool fromPools = dropRecords && FindPoolOffsets(list, numPolygons, pending->m_offsets);
    const bool later = fromPools && cornersLater && !previous;
    auto reportMissingMaterial = [] { TESS_LOG(2, kObjectLoadHelpersSource, "polyList.m_polygons[i].m_material"); };
    auto subMaterialOf = [&](const LoadPolygon& polygon, bool report = true) -> SubMaterial* {
        if (!polygon.m_material) {
            if (report) reportMissingMaterial();
            return nullptr;
        }
        if (polygon.m_materialSlot >= 0 && size_t(polygon.m_materialSlot) < polygon.m_material->m_subMaterials.size())
            return polygon.m_material->m_subMaterials[size_t(polygon.m_materialSlot)];
        return nullptr;
    };
    // Entries left pending wait in a byte a polygon (the list's records, 32
    // bytes a polygon, go now): made with the per-corner arrays, they are
    // not held beside the points.
    std::atomic<bool> small{later};
    if (later)
        ForEachRange(numPolygons, 65536, [&](size_t from, size_t to) {
            for (size_t p = from; p < to && small; ++p)
                if (list.m_polygons[p].m_numVertices > 255) small = false;
        });
    const bool compact = small;
    if (compact) {
        // Ranges of polygons apart, each with the runs that begin in it (its
        // first polygon begins one), joined where a range goes on with the
        // sub-material the one before it ended with; the polygons without a
        // material are reported afterwards, once each.
        Platform::Os::ResizeFresh(pending->m_cornerCounts, numPolygons);
        std::vector<std::vector<std::pair<uint32_t, SubMaterial*>>> partRuns(RangeParts(numPolygons, 65536));
        std::atomic<uint32_t> missing{0};
        ForEachRangePart(numPolygons, 65536, [&](size_t part, size_t from, size_t to) {
            std::vector<std::pair<uint32_t, SubMaterial*>> own;
            uint32_t without = 0;
            for (size_t p = from; p < to; ++p) {
                const LoadPolygon& polygon = list.m_polygons[p];
                pending->m_cornerCounts[p] = uint8_t(polygon.m_numVertices);
                without += polygon.m_material == nullptr;
                SubMaterial* subMaterial = subMaterialOf(polygon, false);
                if (own.empty() || own.back().second != subMaterial) own.push_back({uint32_t(p), subMaterial});
            }
            missing += without;
            partRuns[part] = std::move(own);
        });
        for (uint32_t k = missing; k > 0; --k) reportMissingMaterial();
        for (const auto& own : partRuns)
            for (const auto& run : own)
                if (pending->m_subMaterialRuns.empty() || pending->m_subMaterialRuns.back().second != run.second)
                    pending->m_subMaterialRuns.push_back(run);
        pending->m_entriesPending = true;
    } else {
        if (previous) data->m_polygons = previous->m_polygons;
        const size_t previousPolygons = data->m_polygons.size();
        Platform::Os::ResizeFresh(data->m_polygons, previousPolygons + numPolygons);
        size_t corner = previousCorners;
        for (uint32_t p = 0; p < numPolygons; ++p) {
            const LoadPolygon& polygon = list.m_polygons[p];
            data->m_polygons[previousPolygons + p] =
                LayerPolygonData::Polygon(int32_t(polygon.m_numVertices), subMaterialOf(polygon), uint32_t(corner));
            corner += polygon.m_numVertices;
        }
    }
    // From here on a polygon's corners are read from the pools (or from its
    // record, when the records stay).
    if (fromPools) DropPolygonRecords(list);
    pending->m_data = std::move(data);
    pending->m_fromPools = fromPools;
    pending->m_numPolygons = numPolygons;
    for (int ch = 0; ch < 3; ++ch) pending->m_channelUsed[ch] = channelUsed[ch];
    if (later) {
        list.m_pendingCorners = std::move(pending);
        return;
    }
    FillPolygonCorners(layer, list, *pending);
}

// The entries of pending polygons that wait in their corner counts, made.
void MakePendingEntries(PendingPolygonCorners& pending)
{
    if (!pending.m_entriesPending) return;
    auto& polygons = pending.m_data->m_polygons;
    const uint32_t numPolygons = pending.m_numPolygons;
    Platform::Os::ResizeFresh(polygons, numPolygons);
    // Ranges of polygons apart, each from the corners of the ranges before
    // and the run its first polygon lies in.
    const auto& runs = pending.m_subMaterialRuns;
    ForEachRangeAfterCounts<uint32_t>(
            numPolygons, 65536,
            [&](size_t from, size_t to) {
                return std::accumulate(pending.m_cornerCounts.begin() + from, pending.m_cornerCounts.begin() + to,
                                       uint32_t(0));
            },
            [&](size_t from, size_t to, uint32_t corner) {
                size_t run = size_t(std::lower_bound(runs.begin(), runs.end(), from,
                                                     [](const auto& entry, size_t p) { return entry.first < p; }) -
                                    runs.begin());
                SubMaterial* subMaterial = run > 0 ? runs[run - 1].second : nullptr;
                for (size_t p = from; p < to; ++p) {
                    for (; run < runs.size() && runs[run].first == p; ++run) subMaterial = runs[run].second;
                    polygons[p] = LayerPolygonData::Polygon(int32_t(pending.m_cornerCounts[p]), subMaterial, corner);
                    corner += pending.m_cornerCounts[p];
                }
            });
    std::vector<uint8_t>().swap(pending.m_cornerCounts);
    std::vector<std::pair<uint32_t, SubMaterial*>>().swap(pending.m_subMaterialRuns);
    pending.m_entriesPending = false;
}

// The per-corner arrays of the pending data, appended to the layer's own:
// each corner's point and the row of its values, the values (normal,
// tangent, UV sets) written once per vertex instance the corners name. The
// corners of one instance are alike by construction; a corner whose
// instance is missing gets a row of zeros. With returnPoolPages, for pools
// read for the last time that hold the corners in the polygons' order, the
// pools themselves become the layer's point and value indices (rewritten in
// place): no per-corner array is made beside them.
void FillPolygonCorners(ObjectLayer* layer, PolygonList& list, PendingPolygonCorners& pending, bool returnPoolPages)
{
    ObjectLoadTemporaryBuffers* scratch = ObjectLoadTemporaryBuffers::GetInstance();
    const LayerPolygonData* previous = layer->m_polygonData.get();
    MakePendingEntries(pending);
    std::unique_ptr<LayerPolygonData> data = std::move(pending.m_data);
    const uint32_t numPolygons = pending.m_numPolygons;
    const size_t previousPolygons = data->m_polygons.size() - numPolygons;
    const uint32_t previousCorners = previous ? previous->GetNumCorners() : 0;
    uint32_t corners = 0;
    for (size_t p = previousPolygons; p < data->m_polygons.size(); ++p) corners += uint32_t(data->m_polygons[p].m_numCorners);
    const uint32_t total = previousCorners + corners;
    const bool fromPools = pending.m_fromPools;
    const std::vector<uint32_t>& offsets = pending.m_offsets;
    const bool* channelUsed = pending.m_channelUsed;
    LayerPolygonData& out = *data;
    auto cornersOf = [&](size_t p, const int32_t*& points, const uint32_t*& ids) {
        if (!fromPools) {
            points = list.m_polygons[p].m_pointIndices;
            ids = list.m_polygons[p].m_vertexIds;
            return;
        }
        const size_t at = offsets.empty() ? out.m_polygons[previousPolygons + p].m_firstCorner - previousCorners : offsets[p];
        points = list.m_pointIndexPool.data() + at;
        ids = list.m_vertexIdPool.data() + at;
    };
    if (g_cornerArraysWatcher) g_cornerArraysWatcher(list);

    // visit(corner, its point, its instance id) for every new corner,
    // ranges of polygons side by side.
    auto forEachCorner = [&](const auto& visit) {
        ForEachRange(numPolygons, 65536, [&](size_t from, size_t to) {
            for (size_t p = from; p < to; ++p) {
                const LayerPolygonData::Polygon& entry = out.m_polygons[previousPolygons + p];
                const int32_t* points = nullptr;
                const uint32_t* ids = nullptr;
                cornersOf(p, points, ids);
                size_t at = entry.m_firstCorner;
                for (uint32_t c = 0; c < uint32_t(entry.m_numCorners); ++c, ++at) visit(at, points[c], ids[c]);
            }
        });
    };

    // The value rows the layer holds already (one a corner where its value
    // index is the identity); each array is padded to them.
    size_t previousRows = 0;
    if (previous) {
        previousRows = previous->GetNumCorners();
        if (!previous->m_valueIndices.empty()) {
            previousRows = std::max({previous->m_uv0.size() / 2, previous->m_normals.size() / 3,
                                     previous->m_tangents.size() / 4});
            for (const auto& set : previous->m_uv) previousRows = std::max(previousRows, set.size() / 2);
        }
    }
    // The instances the new corners name, numbered from the previous rows
    // on in the order of their ids: rowOf[id] is the row plus one, 0 for an
    // instance no corner names. Where the corners name every instance (a
    // walk's instances are each made by a corner) the row of an instance is
    // the previous rows plus its id, and no table is made.
    const uint32_t numInstances = scratch ? scratch->GetNumVertexInstances() : 0;
    std::vector<uint8_t> named(numInstances, 0);
    std::atomic<bool> missing{false};
    forEachCorner([&](size_t, int32_t, uint32_t id) {
        if (id < numInstances) std::atomic_ref<uint8_t>(named[id]).store(1, std::memory_order_relaxed);
        else missing.store(true, std::memory_order_relaxed);
    });
    if (missing) TESS_LOG(2, kObjectLoadHelpersSource, "idx < m_vertexInstanceBuffer.GetNumItems()");
    std::atomic<bool> everyNamed{true};
    ForEachRange(numInstances, 65536, [&](size_t from, size_t to) {
        if (std::find(named.begin() + ptrdiff_t(from), named.begin() + ptrdiff_t(to), uint8_t(0)) !=
            named.begin() + ptrdiff_t(to))
            everyNamed = false;
    });
    const bool identityRows = everyNamed;
    std::vector<uint32_t> rowOf;
    size_t rows = previousRows;
    if (identityRows) {
        rows += numInstances;
    } else {
        rowOf.resize(numInstances, 0);
        for (uint32_t id = 0; id < numInstances; ++id)
            if (named[id]) rowOf[id] = uint32_t(++rows);
    }
    std::vector<uint8_t>().swap(named);
    const size_t emptyRow = rows;
    if (missing) ++rows;
    // Meshes made later from these rows read each row's instance.
    if (DeferredMeshes* deferred = layer->m_deferredMeshes.get();
        deferred && (!identityRows || previousRows != 0 || missing)) {
        deferred->m_rowIds.assign(rows, ~0u);
        for (uint32_t id = 0; id < numInstances; ++id)
            if (identityRows || rowOf[id]) deferred->m_rowIds[identityRows ? previousRows + id : rowOf[id] - 1] = id;
    }
    // The value row of a named instance's corner, the empty row for an id
    // past the instances.
    const auto rowOfId = [&](uint32_t id) {
        if (id >= numInstances) return uint32_t(emptyRow);
        return identityRows ? uint32_t(previousRows + id) : rowOf[id] - 1;
    };

    // The per-corner arrays: the pools themselves where they are read for
    // the last time in the polygons' order, rewritten in place.
    const bool takesPools = returnPoolPages && fromPools && offsets.empty() && !previous &&
                            list.m_pointIndexPool.size() >= total && list.m_vertexIdPool.size() >= total;
    if (takesPools) {
        out.m_pointIndices = std::move(list.m_pointIndexPool);
        out.m_valueIndices = std::move(list.m_vertexIdPool);
        out.m_pointIndices.resize(total);
        out.m_valueIndices.resize(total);
        // Rows that are the ids (no previous rows) leave the ids as they are.
        if (!identityRows || previousRows != 0 || missing)
            ForEachRange(total, 65536, [&](size_t from, size_t to) {
                for (size_t at = from; at < to; ++at) out.m_valueIndices[at] = rowOfId(out.m_valueIndices[at]);
            });
    } else {
        if (previous) {
            out.m_pointIndices = previous->m_pointIndices;
            out.m_valueIndices = previous->m_valueIndices;
        }
        // Corners held with the identity get their own rows written out.
        const bool identityBefore = out.m_valueIndices.empty();
        Platform::Os::ResizeFresh(out.m_pointIndices, total);
        Platform::Os::ResizeFresh(out.m_valueIndices, total);
        if (identityBefore)
            ForEachRange(previousCorners, 65536, [&](size_t from, size_t to) {
                for (size_t at = from; at < to; ++at) out.m_valueIndices[at] = uint32_t(at);
            });
        forEachCorner([&](size_t at, int32_t point, uint32_t id) {
            out.m_pointIndices[at] = point;
            out.m_valueIndices[at] = rowOfId(id);
        });
    }

    // The values, a row an instance, instances in parallel ranges.
    auto sized = [&](std::vector<float>& values, const std::vector<float>* before, size_t width) {
        if (before) values = *before;
        values.resize(std::min(values.size(), previousRows * width));
        Platform::Os::ResizeFresh(values, rows * width);
        if (missing) std::fill_n(values.data() + emptyRow * width, width, 0.0f);
    };
    sized(out.m_uv0, previous ? &previous->m_uv0 : nullptr, 2);
    sized(out.m_normals, previous ? &previous->m_normals : nullptr, 3);
    sized(out.m_tangents, previous ? &previous->m_tangents : nullptr, 4);
    for (int ch = 0; ch < 3; ++ch)
        if (channelUsed[ch]) sized(out.m_uv[ch], previous ? &previous->m_uv[ch] : nullptr, 2);
    ForEachRange(numInstances, 65536, [&](size_t from, size_t to) {
        for (size_t id = from; id < to; ++id) {
            if (!identityRows && !rowOf[id]) continue;
            const size_t row = rowOfId(uint32_t(id));
            const VertexInstance& v = *scratch->GetVertexInstance(uint32_t(id));
            std::memcpy(&out.m_uv0[row * 2], v.m_uv[0], 8);
            for (int ch = 0; ch < 3; ++ch)
                if (channelUsed[ch]) std::memcpy(&out.m_uv[ch][row * 2], v.m_uv[ch + 1], 8);
            std::memcpy(&out.m_normals[row * 3], v.m_normal, 12);
            float* tangent = &out.m_tangents[row * 4];
            std::memcpy(tangent, v.m_tangent, 12);
            tangent[3] = v.m_handedness;
        }
    });
    layer->SetPolygonData(std::move(data));
}
} // namespace

bool BeginListPolygon(PolygonList& list, uint32_t index, uint32_t cornerOffset, uint32_t numCorners,
                      LoadPolygon*& polygon)
{
    if (index >= list.m_polygons.size() || uint64_t(cornerOffset) + numCorners > list.GetCornerCapacity()) return false;
    polygon = &list.m_polygons[index];
    *polygon = LoadPolygon();
    polygon->m_pointIndices = &list.m_pointIndexPool[cornerOffset];
    polygon->m_vertexIds = &list.m_vertexIdPool[cornerOffset];
    polygon->m_numVertices = numCorners;
    return true;
}

VertexInstance* AddCornerInstance(LoadPoint& point, int32_t groupNumber, int32_t smoothingGroup, int32_t materialSlot,
                                  bool noWeld, int32_t polygonNumber)
{
    ObjectLoadTemporaryBuffers* scratch = ObjectLoadTemporaryBuffers::GetInstance();
    const PointCorner& recent = *point.m_corners;
    const CornerValues& values = scratch->GetCornerValues(point);
    VertexInstance candidate = {};
    std::memcpy(candidate.m_normal, recent.m_normal, sizeof(candidate.m_normal));
    std::memcpy(candidate.m_uv, values.m_uv, sizeof(candidate.m_uv));
    std::memcpy(candidate.m_colour, values.m_colour, sizeof(candidate.m_colour));
    candidate.m_groupNumber = groupNumber;
    candidate.m_smoothingGroup = smoothingGroup;
    candidate.m_materialSlot = materialSlot;
    if (!noWeld)
        for (VertexInstance* v = point.m_instances; v; v = v->m_next)
            if (VertexInstance::Equals(*v, candidate)) return v;
    VertexInstance* instance = scratch->AllocateVertexInstance();
    *instance = candidate;
    instance->m_poolIndex = scratch->GetNumVertexInstances() - 1;
    instance->m_polygonNumber = polygonNumber;
    instance->m_point = &point;
    instance->m_next = point.m_instances;
    point.m_instances = instance;
    return instance;
}

int ComparePolygonMaterial(const LoadPolygon& a, const LoadPolygon& b)
{
    // Polygons without a material come first; the rest in the order their
    // materials were made (not by address, which differs from load to load).
    const uint64_t x = a.m_material ? a.m_material->m_creationOrder + 1 : 0;
    const uint64_t y = b.m_material ? b.m_material->m_creationOrder + 1 : 0;
    return x < y ? -1 : (x > y ? 1 : 0);
}

void SortPolygonsByMaterial(PolygonList& list)
{
    const uint32_t n = std::min<uint32_t>(list.m_numPolygons, uint32_t(list.m_polygons.size()));
    // Lists of one material, the usual case, are sorted already; sorting
    // them anyway would copy every polygon through a buffer as large.
    // Checked by ranges, each from the last polygon of the range before.
    const auto before = [](const LoadPolygon& a, const LoadPolygon& b) { return ComparePolygonMaterial(a, b) < 0; };
    std::atomic<bool> sorted{true};
    ForEachRange(n, 65536, [&](size_t from, size_t to) {
        if (!std::is_sorted(list.m_polygons.begin() + long(from > 0 ? from - 1 : 0), list.m_polygons.begin() + long(to),
                            before))
            sorted = false;
    });
    if (sorted) return;
    list.m_pointParts.reset();
    std::stable_sort(list.m_polygons.begin(), list.m_polygons.begin() + n, before);
}

namespace {
std::atomic<size_t> g_rangeMinimumOverride{0};
}

void SetRangeMinimumOverride(size_t minimum) { g_rangeMinimumOverride = minimum; }
size_t GetRangeMinimumOverride() { return g_rangeMinimumOverride; }

bool AnyPointWeights(const LoadPoint* points, uint32_t numPoints)
{
    // A point's weights are a list of the scratch buffers': while they have
    // handed out none, no point has any, and the points are not read.
    if (const ObjectLoadTemporaryBuffers* scratch = ObjectLoadTemporaryBuffers::GetInstance())
        if (scratch->GetWeightLists().GetUsed() == 0) return false;
    std::atomic<bool> weighted{false};
    ForEachRange(numPoints, 65536, [&](size_t first, size_t last) {
        for (size_t p = first; p < last && !weighted; ++p)
            if (points[p].m_weights) weighted = true;
    });
    return weighted;
}

size_t RangeParts(size_t count, size_t minimum)
{
    const size_t forced = g_rangeMinimumOverride;
    const size_t most = forced ? 4 : std::min<size_t>(4, Platform::ProcessProcessors());
    return std::clamp<size_t>(count / std::max<size_t>(forced ? forced : minimum, 1), 1, most);
}

void ForEachRangePart(size_t count, size_t minimum, const std::function<void(size_t, size_t, size_t)>& work)
{
    const size_t parts = RangeParts(count, minimum);
    if (parts == 1) {
        if (count > 0) work(0, 0, count);
        return;
    }
    std::vector<std::future<void>> others;
    for (size_t k = 1; k < parts; ++k)
        others.push_back(std::async(std::launch::async, [&work, count, parts, k] {
            work(k, count * k / parts, count * (k + 1) / parts);
        }));
    work(0, 0, count / parts);
    for (std::future<void>& other : others) other.get();
}

void ForEachRange(size_t count, size_t minimum, const std::function<void(size_t, size_t)>& work)
{
    ForEachRangePart(count, minimum, [&work](size_t, size_t first, size_t last) { work(first, last); });
}

void CopyInRanges(void* to, const void* from, size_t bytes)
{
    if (bytes == 0) return;
    constexpr size_t kBlock = 65536;
    uint8_t* out = static_cast<uint8_t*>(to);
    const uint8_t* in = static_cast<const uint8_t*>(from);
    ForEachRange((bytes + kBlock - 1) / kBlock, 64, [&](size_t first, size_t last) {
        const size_t end = std::min(last * kBlock, bytes);
        std::memcpy(out + first * kBlock, in + first * kBlock, end - first * kBlock);
    });
}

void SmoothedFrame(const LoadPoint& point, const float normal[3], int32_t group, bool angleTest, float tangent[3],
                   float& handedness, float smoothed[3])
{
    const ObjectLoadTemporaryBuffers* scratch = ObjectLoadTemporaryBuffers::GetInstance();
    const float n[3] = {normal[0], normal[1], normal[2]};
    FrameSums sums = {};
    for (const PointCorner* corner = point.m_corners; corner && scratch; corner = scratch->GetNextCorner(*corner))
        if (JoinsFrame(n, *corner, group, angleTest)) AddToFrame(sums, *corner);
    FinishFrame(n, sums, tangent, handedness, smoothed);
}

void FinishFrame(const float normal[3], const FrameSums& sums, float tangent[3], float& handedness, float smoothed[3])
{
    const float n[3] = {normal[0], normal[1], normal[2]};
    float N[3], T[3], B[3];
    for (int k = 0; k < 3; ++k) {
        N[k] = sums.m_normal[k];
        T[k] = sums.m_tangent[k];
        B[k] = sums.m_bitangent[k];
    }
    Normalise(T);
    Normalise(B);
    const float nt = Dot(n, T);
    float t[3] = {T[0] - n[0] * nt, T[1] - n[1] * nt, T[2] - n[2] * nt};
    Normalise(t);
    const float txn[3] = {T[1] * n[2] - T[2] * n[1], T[2] * n[0] - T[0] * n[2], T[0] * n[1] - T[1] * n[0]};
    for (int k = 0; k < 3; ++k) tangent[k] = t[k];
    handedness = Dot(B, txn) < 0.0f ? -1.0f : 1.0f;
    Normalise(N);
    for (int k = 0; k < 3; ++k) smoothed[k] = N[k];
}

void SmoothVertexInstances(LoadPoint* points, uint32_t numPoints) { BuildFrames(points, numPoints, true); }

void BuildTangentFramesByGroup(LoadPoint* points, uint32_t numPoints) { BuildFrames(points, numPoints, false); }

void SmoothVertexInstances(LoadPoint* points, const std::vector<int32_t>& touched)
{
    if (!ObjectLoadTemporaryBuffers::GetInstance()) return;
    ForEachRange(touched.size(), 65536, [&](size_t first, size_t last) {
        for (size_t k = first; k < last; ++k) BuildPointFrames(points[touched[k]], true);
    });
}

void ComputePointNormals(uint32_t numPoints, LoadPoint* points, const PolygonList& list)
{
    ForEachRange(numPoints, 65536, [&](size_t first, size_t last) {
        for (size_t p = first; p < last; ++p) points[p].m_normal[0] = points[p].m_normal[1] = points[p].m_normal[2] = 0.0f;
    });
    AddPolygonNormals(numPoints, points, list);
    NormalisePointNormals(numPoints, points);
}

namespace {
// A fold of the corners' extents that keeps, for each bound, the place of
// the corner that set it last: the earliest corner of the part holding that
// value. Parts folded apart are joined by those places (see Join).
struct PlacedExtent {
    static constexpr uint64_t kStart = 0; // the starting bounds, before every corner
    float m_value[8];                     // min x y z t, max x y z t
    uint64_t m_place[8];

    explicit PlacedExtent(const CornerBounds& start)
    {
        for (int k = 0; k < 4; ++k) {
            m_value[k] = start.m_min[k];
            m_value[k + 4] = start.m_max[k];
        }
        std::fill(m_place, m_place + 8, kStart);
    }
    // Corner c of polygon i, its place after every earlier corner's.
    void Add(const LoadPoint& point, uint32_t i, uint32_t c)
    {
#if defined(__SSE2__)
        // Most corners move no bound: told at once, four values at a time
        // (NaN compares as neither below nor above).
        const __m128 v4 = _mm_setr_ps(point.m_position[0], point.m_position[1], point.m_position[2], point.m_growTime);
        const __m128 moved = _mm_or_ps(_mm_cmplt_ps(v4, _mm_loadu_ps(m_value)), _mm_cmpgt_ps(v4, _mm_loadu_ps(m_value + 4)));
        if (_mm_movemask_ps(moved) == 0) return;
#endif
        const float v[4] = {point.m_position[0], point.m_position[1], point.m_position[2], point.m_growTime};
        const uint64_t place = (uint64_t(i) << 32 | c) + 1;
        for (int k = 0; k < 4; ++k) {
            if (v[k] < m_value[k]) {
                m_value[k] = v[k];
                m_place[k] = place;
            }
            if (m_value[k + 4] < v[k]) {
                m_value[k + 4] = v[k];
                m_place[k + 4] = place;
            }
        }
    }
    // The one walk's result from two parts' (each started at the same
    // bounds): the further value, or of two equal ones the earlier corner's.
    void Join(const PlacedExtent& other)
    {
        for (int k = 0; k < 8; ++k) {
            if (other.m_place[k] == kStart) continue;
            const bool further = k < 4 ? other.m_value[k] < m_value[k] : m_value[k] < other.m_value[k];
            if (further || (other.m_value[k] == m_value[k] && m_place[k] != kStart && other.m_place[k] < m_place[k])) {
                m_value[k] = other.m_value[k];
                m_place[k] = other.m_place[k];
            }
        }
    }
};
} // namespace

void AddPolygonNormals(uint32_t numPoints, LoadPoint* points, const PolygonList& list, CornerBounds* bounds)
{
    const uint32_t n = std::min<uint32_t>(list.m_numPolygons, uint32_t(list.m_polygons.size()));
    // Ranges of points apart, each walking the polygons and adding to its
    // own points only: a point's sum takes its polygons in their order, as
    // one walk would (a polygon's normal is made by every range holding one
    // of its points). A range passes by the blocks of polygons that name
    // none of its points where the walk that made the list kept them.
    const PointPartBlocks* blocks =
        list.m_pointParts && list.m_pointParts->Fit(numPoints, 65536, n) ? list.m_pointParts.get() : nullptr;
    const size_t blockPolygons = blocks ? blocks->BlockItems() : std::max<size_t>(n, 1);
    const auto walk = [&](size_t part, size_t first, size_t last, PlacedExtent* extent) {
        auto own = [first, last](int32_t index) { return index >= 0 && size_t(index) >= first && size_t(index) < last; };
        for (uint32_t i = 0; i < n && !Platform::IsQuitRequestedAt(i); ++i) {
            if (i % blockPolygons == 0 && blocks && !blocks->Names(i / blockPolygons, part)) {
                i += uint32_t(blockPolygons) - 1;
                continue;
            }
            const LoadPolygon& polygon = list.m_polygons[i];
            bool touches = false;
            for (uint32_t c = 0; c < polygon.m_numVertices && !touches; ++c) touches = own(polygon.m_pointIndices[c]);
            if (!touches) continue;
            float normal[3];
            polygon.ComputeNormal(points, normal);
            for (uint32_t c = 0; c < polygon.m_numVertices; ++c) {
                const int32_t index = polygon.m_pointIndices[c];
                if (!own(index)) continue;
                for (int k = 0; k < 3; ++k) points[index].m_normal[k] += normal[k];
                if (extent) extent->Add(points[index], i, c);
            }
        }
    };
    if (!bounds) {
        ForEachRangePart(numPoints, 65536, [&](size_t part, size_t first, size_t last) { walk(part, first, last, nullptr); });
        return;
    }
    std::vector<PlacedExtent> extents(RangeParts(numPoints, 65536), PlacedExtent(*bounds));
    ForEachRangePart(numPoints, 65536, [&](size_t part, size_t first, size_t last) {
        PlacedExtent own(*bounds);
        walk(part, first, last, &own);
        extents[part] = own;
    });
    PlacedExtent joined(*bounds);
    for (const PlacedExtent& extent : extents) joined.Join(extent);
    for (int k = 0; k < 4; ++k) {
        bounds->m_min[k] = joined.m_value[k];
        bounds->m_max[k] = joined.m_value[k + 4];
    }
    bounds->m_made = !Platform::IsQuitRequested();
}

void FaceNormal(const float a[3], const float b[3], const float c[3], bool flipZ, float out[3])
{
    float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    Normalise(e1);
    Normalise(e2);
    out[0] = e1[1] * e2[2] - e1[2] * e2[1];
    out[1] = e1[2] * e2[0] - e1[0] * e2[2];
    out[2] = e1[0] * e2[1] - e1[1] * e2[0];
    Normalise(out);
    if (flipZ)
        for (int k = 0; k < 3; ++k) out[k] = -out[k];
}

void NormalisePointNormals(uint32_t numPoints, LoadPoint* points)
{
    ForEachRange(numPoints, 65536, [&](size_t first, size_t last) {
        for (size_t p = first; p < last; ++p) Normalise(points[p].m_normal);
    });
}

void CollectBones(const WeightList* weights, std::vector<BoneEntry>& bones)
{
    if (!weights) return;
    const int32_t count = std::min(weights->m_count, WeightList::kMaxEntries);
    for (int32_t i = 0; i < count; ++i) {
        const BoneRecord* record = weights->m_entries[i].m_map;
        if (!record || record->m_name.empty() || FindBone(bones, record->m_name) >= 0) continue;
        BoneEntry entry;
        entry.m_name = record->m_name;
        for (int k = 0; k < 3; ++k) entry.m_words[k] = record->m_words[k];
        entry.m_bindMatrix = record->m_bindMatrix;
        bones.push_back(std::move(entry));
    }
}

uint32_t CountNewBones(const std::vector<BoneEntry>& list, const std::vector<BoneEntry>& reference)
{
    uint32_t count = 0;
    for (const BoneEntry& bone : list) count += FindBone(reference, bone.m_name) < 0;
    return count;
}

void AppendNewBones(std::vector<BoneEntry>& reference, const std::vector<BoneEntry>& list)
{
    for (const BoneEntry& bone : list)
        if (!bone.m_name.empty() && FindBone(reference, bone.m_name) < 0) reference.push_back(bone);
}

int32_t FindBone(const std::vector<BoneEntry>& bones, const std::string& name)
{
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].m_name == name) return int32_t(i);
    return -1;
}

void SetCornerArraysWatcher(std::function<void(const PolygonList&)> watcher) { g_cornerArraysWatcher = std::move(watcher); }

void BuildMeshes(LoadPoint* points, uint32_t numPoints, PolygonList& list, uint32_t materialCount, ObjectLayer* layer,
                 BaseObjectLoaderHandler* handler, uint32_t levelNumber, uint8_t key, bool withEdgeQuads,
                 uint32_t& triangleCounter, ListRecords records, const CornerBounds* bounds)
{
    (void)materialCount;
    if (!handler || !handler->GetImportProperties()) {
        TESS_LOG(2, kObjectLoadHelpersSource, "importProperties") << "Error: import properties must be supplied.";
        return;
    }
    if (!layer) return;
    ObjectLoadTemporaryBuffers* scratch = ObjectLoadTemporaryBuffers::GetInstance();
    const uint32_t vertexCount = scratch ? scratch->GetNumVertexInstances() : 0;
    if (withEdgeQuads) list.BuildAdjacency(vertexCount);

    const uint32_t numPolygons = std::min<uint32_t>(list.m_numPolygons, uint32_t(list.m_polygons.size()));
    // Bones come from point weights only: without any, no polygon is asked
    // for its bones.
    const bool anyWeights = AnyPointWeights(points, numPoints);
    // A scene layer whose polygon data and skin records the layer keeps, of
    // one chunk a run (no bones, no edge quads), made fresh: its blocks get
    // their counts now and their arrays when first read, from what the
    // layer keeps (see DeferredMeshes).
    const BaseObjectLoaderHandler::MeshBufferMakers makers = handler->GetMeshBufferMakers();
    if (records == ListRecords::DroppedCornerArraysLater && levelNumber == 0 && !withEdgeQuads && !anyWeights &&
        makers.m_index && makers.m_vertex && handler->GetImportProperties()->m_retainVertexData &&
        layer->m_meshes.empty() && !layer->m_polygonData && !layer->m_deferredMeshes) {
        layer->m_deferredMeshes = std::make_unique<DeferredMeshes>();
        layer->m_deferredMeshes->m_makers = makers;
    }
    DeferredMeshes* const deferred = layer->m_deferredMeshes.get();
    // The runs of one material, ranges of polygons apart (a range's first
    // run begins at its first polygon), then joined where a range goes on
    // with the material the one before it ended with.
    std::vector<MaterialRun> runs;
    {
        std::vector<std::vector<MaterialRun>> partRuns(RangeParts(numPolygons, 65536));
        ForEachRangePart(numPolygons, 65536, [&](size_t part, size_t from, size_t to) {
            std::vector<MaterialRun>& own = partRuns[part];
            for (size_t p = from; p < to; ++p) {
                const LoadPolygon& polygon = list.m_polygons[p];
                if (p == from || polygon.m_material != list.m_polygons[p - 1].m_material)
                    own.push_back({polygon.m_material, 0, uint32_t(p), 0});
                own.back().m_numPolygons++;
                own.back().m_indexCount += polygon.m_numVertices > 2 ? 3 * (polygon.m_numVertices - 2) : 0;
            }
        });
        for (const std::vector<MaterialRun>& own : partRuns)
            for (size_t i = 0; i < own.size(); ++i) {
                const MaterialRun& run = own[i];
                if (i == 0 && !runs.empty() && runs.back().m_material == run.m_material) {
                    runs.back().m_numPolygons += run.m_numPolygons;
                    runs.back().m_indexCount += run.m_indexCount;
                    continue;
                }
                Check(run.m_material, kObjectLoadHelpersSource, "currentMaterial");
                runs.push_back(run);
            }
    }

    // A quit request stops the runs and their chunks at their next block of
    // polygons, the chunk begun left out.
    for (const MaterialRun& run : runs) {
        if (Platform::IsQuitRequested()) break;
        if (run.m_indexCount == 0) continue;
        Check(run.m_material, kObjectLoadHelpersSource, "material");
        Mesh* mesh = nullptr;
        for (const auto& candidate : layer->m_meshes)
            if (candidate->m_material == run.m_material && candidate->GetNumSubdivisionLevels() == levelNumber &&
                candidate->m_key == key) {
                mesh = candidate.get();
                break;
            }
        if (!mesh) {
            mesh = handler->CreateMesh(layer);
            if (!mesh) continue;
            mesh->m_key = key;
            mesh->m_material = run.m_material;
            layer->AddMesh(mesh);
            const CornerBounds start = CornerBounds::MeshStart();
            for (int k = 0; k < 3; ++k) {
                mesh->m_boundsMin[k] = start.m_min[k];
                mesh->m_boundsMax[k] = start.m_max[k];
            }
            mesh->m_growTimeRange[0] = start.m_min[3];
            mesh->m_growTimeRange[1] = start.m_max[3];
            // Ranges of polygons folded apart, then in their order: a fold
            // keeps the earlier of two equal values (0 and -0) and skips NaN,
            // so the ranges' results taken left to right are the one walk's.
            struct Extent {
                float m_min[4];
                float m_max[4];
            };
            // Each part folds into its own stack copy and stores it once:
            // the parts' entries share cache lines.
            // The list's one run takes the extent its normals' walk folded.
            const bool folded = bounds && bounds->m_made && runs.size() == 1 && run.m_firstPolygon == 0 &&
                                run.m_numPolygons == numPolygons;
            std::vector<Extent> extents(folded ? 1 : RangeParts(run.m_numPolygons, 65536));
            if (folded)
                for (int k = 0; k < 4; ++k) {
                    extents[0].m_min[k] = bounds->m_min[k];
                    extents[0].m_max[k] = bounds->m_max[k];
                }
            else ForEachRangePart(run.m_numPolygons, 65536, [&](size_t part, size_t from, size_t to) {
                Extent e = {{mesh->m_boundsMin[0], mesh->m_boundsMin[1], mesh->m_boundsMin[2], mesh->m_growTimeRange[0]},
                            {mesh->m_boundsMax[0], mesh->m_boundsMax[1], mesh->m_boundsMax[2], mesh->m_growTimeRange[1]}};
                for (size_t p = run.m_firstPolygon + from; p < run.m_firstPolygon + to; ++p) {
                    const LoadPolygon& polygon = list.m_polygons[p];
                    for (uint32_t c = 0; c < polygon.m_numVertices; ++c) {
                        const LoadPoint& point = points[polygon.m_pointIndices[c]];
                        for (int k = 0; k < 3; ++k) {
                            e.m_min[k] = std::min(e.m_min[k], point.m_position[k]);
                            e.m_max[k] = std::max(e.m_max[k], point.m_position[k]);
                        }
                        e.m_min[3] = std::min(e.m_min[3], point.m_growTime);
                        e.m_max[3] = std::max(e.m_max[3], point.m_growTime);
                    }
                }
                extents[part] = e;
            });
            for (const Extent& e : extents) {
                for (int k = 0; k < 3; ++k) {
                    mesh->m_boundsMin[k] = std::min(mesh->m_boundsMin[k], e.m_min[k]);
                    mesh->m_boundsMax[k] = std::max(mesh->m_boundsMax[k], e.m_max[k]);
                }
                mesh->m_growTimeRange[0] = std::min(mesh->m_growTimeRange[0], e.m_min[3]);
                mesh->m_growTimeRange[1] = std::max(mesh->m_growTimeRange[1], e.m_max[3]);
            }
            mesh->m_secondRange[0] = FLT_MAX;
            mesh->m_secondRange[1] = -FLT_MAX;
        }
        const bool firstLevel = mesh->GetNumSubdivisionLevels() == 0;
        SubdivisionLevel* level = handler->CreateSubdivisionLevel();
        if (!level) continue;
        mesh->AddLevel(level);

        std::vector<BoneEntry> runBones;
        if (anyWeights)
            for (uint32_t p = run.m_firstPolygon; p < run.m_firstPolygon + run.m_numPolygons; ++p)
                CollectPolygonBones(points, list.m_polygons[p], runBones);
        if (!runBones.empty() && firstLevel) {
            mesh->m_boneReferences.emplace_back();
            for (const BoneEntry& bone : runBones) {
                MeshBoneReference reference;
                reference.m_weightMapName = bone.m_name;
                reference.m_bindMatrix = bone.m_bindMatrix;
                for (int k = 0; k < 4; ++k) reference.m_words[k] = bone.m_words[k];
                mesh->m_boneReferences.push_back(std::move(reference));
            }
        }

        Chunk chunk;
        if (!anyWeights) {
            // Without bones the run is one chunk of its polygons of three
            // corners or more: ranges of polygons count theirs, then write
            // them in place.
            constexpr size_t kRange = 65536;
            const size_t numRanges = (size_t(run.m_numPolygons) + kRange - 1) / kRange;
            struct RangeCount {
                uint32_t m_polygons = 0;
                uint32_t m_corners = 0;
                uint32_t m_indices = 0;
            };
            std::vector<RangeCount> counts(numRanges);
            auto taken = [&](size_t k) -> const LoadPolygon& { return list.m_polygons[run.m_firstPolygon + k]; };
            ForEachRange(numRanges, 1, [&](size_t from, size_t to) {
                for (size_t r = from; r < to; ++r) {
                    RangeCount own;
                    for (size_t k = r * kRange; k < std::min<size_t>(run.m_numPolygons, (r + 1) * kRange); ++k) {
                        const LoadPolygon& polygon = taken(k);
                        if (polygon.m_numVertices < 3) continue;
                        own.m_polygons++;
                        own.m_corners += polygon.m_numVertices;
                        own.m_indices += 3 * (polygon.m_numVertices - 2);
                    }
                    counts[r] = own;
                }
            });
            std::vector<uint32_t> firstOf(numRanges + 1, 0);
            for (size_t r = 0; r < numRanges; ++r) {
                firstOf[r + 1] = firstOf[r] + counts[r].m_polygons;
                chunk.m_numCorners += counts[r].m_corners;
                chunk.m_numIndices += counts[r].m_indices;
            }
            if (deferred) {
                if (chunk.m_numIndices != 0 && !Platform::IsQuitRequested())
                    DeferChunk(*deferred, chunk, firstOf[numRanges], run, mesh, level, handler, vertexCount,
                               triangleCounter);
                continue;
            }
            chunk.m_polygons.resize(firstOf[numRanges]);
            ForEachRange(numRanges, 1, [&](size_t from, size_t to) {
                for (size_t r = from; r < to; ++r) {
                    uint32_t* out = chunk.m_polygons.data() + firstOf[r];
                    for (size_t k = r * kRange; k < std::min<size_t>(run.m_numPolygons, (r + 1) * kRange); ++k)
                        if (taken(k).m_numVertices >= 3) *out++ = run.m_firstPolygon + uint32_t(k);
                }
            });
            if (chunk.m_numIndices != 0 && !Platform::IsQuitRequested())
                FlushChunk(chunk, points, list, runBones, mesh, level, handler, withEdgeQuads, vertexCount, triangleCounter);
            continue;
        }
        chunk.m_polygons.reserve(run.m_numPolygons);
        std::vector<BoneEntry> polygonBones;
        for (uint32_t p = run.m_firstPolygon; p < run.m_firstPolygon + run.m_numPolygons; ++p) {
            if (Platform::IsQuitRequestedAt(p - run.m_firstPolygon)) break;
            const LoadPolygon& polygon = list.m_polygons[p];
            if (polygon.m_numVertices < 3) continue;
            polygonBones.clear();
            if (anyWeights) CollectPolygonBones(points, polygon, polygonBones);
            const uint32_t newBones = CountNewBones(polygonBones, chunk.m_bones);
            if (chunk.m_bones.size() + newBones > kMaxBonesPerMesh && !chunk.m_polygons.empty()) {
                FlushChunk(chunk, points, list, runBones, mesh, level, handler, withEdgeQuads, vertexCount, triangleCounter);
                chunk = Chunk();
            }
            AppendNewBones(chunk.m_bones, polygonBones);
            if (chunk.m_bones.size() > kMaxBonesPerMesh) {
                // One polygon brings more bones than a chunk may hold: the
                // palette keeps the first 32 and the rest fall back to bone 0.
                TESS_LOG(2, kObjectLoadHelpersSource, "geomBones.size() <= kMaxBonesPerMesh");
                chunk.m_bones.resize(kMaxBonesPerMesh);
            }
            chunk.m_polygons.push_back(p);
            chunk.m_numCorners += polygon.m_numVertices;
            chunk.m_numIndices += 3 * (polygon.m_numVertices - 2);
        }
        if (chunk.m_numIndices != 0 && !Platform::IsQuitRequested())
            FlushChunk(chunk, points, list, runBones, mesh, level, handler, withEdgeQuads, vertexCount, triangleCounter);
    }

    const bool drop = records != ListRecords::Kept;
    if (levelNumber == 0 && handler->GetImportProperties()->m_retainVertexData && !Platform::IsQuitRequested())
        AppendPolygonData(layer, list, drop, records == ListRecords::DroppedCornerArraysLater);
    if (drop) DropPolygonRecords(list);
}

void MakePendingPolygonCorners(ObjectLayer* layer, PolygonList& list)
{
    std::unique_ptr<PendingPolygonCorners> pending = std::move(list.m_pendingCorners);
    if (pending && layer) FillPolygonCorners(layer, list, *pending, true);
}

} // namespace Tessarine::TessarineResource::ObjectLoadHelpers

namespace Tessarine::TessarineResource {

PointPartBlocks::PointPartBlocks(size_t count, size_t minimum, size_t numItems, size_t blockItems)
    : m_parts(ObjectLoadHelpers::RangeParts(count, minimum)), m_count(count), m_items(numItems),
      m_blockItems(std::max<size_t>(blockItems, 1))
{
    if (m_parts == 1) return;
    for (size_t k = 1; k < m_parts; ++k) m_bounds[k - 1] = count * k / m_parts;
    m_masks.assign(NumBlocks(), 0);
}

bool PointPartBlocks::Fit(size_t count, size_t minimum, size_t numItems) const
{
    return count == m_count && numItems == m_items && ObjectLoadHelpers::RangeParts(count, minimum) == m_parts;
}

} // namespace Tessarine::TessarineResource
