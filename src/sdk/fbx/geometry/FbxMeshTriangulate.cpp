// Triangulation of meshes: the projection method (each polygon projected on the plane of its dominant normal axis
// and handed to the planar triangulator) and the strip method (the polygon cut along a fixed strip pattern). Both
// keep every control point; the layer elements, the edges and the blend shapes' normals are rebuilt so that every
// value still sits at the corner it belonged to.

#include "sdk/fbx/geometry/FbxMeshConversion.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "sdk/fbx/core/FbxLog.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxRanges.h"
#include "sdk/fbx/core/FbxTriangulation.h"
#include "sdk/fbx/core/FbxTypedArray.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxMeshInternal.h"
#include "sdk/fbx/geometry/FbxNurbs.h"
#include "sdk/fbx/geometry/FbxNurbsSurface.h"
#include "sdk/fbx/geometry/FbxPatch.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "platform/os/QuitRequest.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

namespace Tessarine::fbx {

namespace {

using Mapping = FbxLayerChannel::MappingInformationType;
using Reference = FbxLayerChannel::ReferenceInformationType;

constexpr double kTriEpsilon = 2.220446049250313e-16;

// One array whose entries follow the polygon corners (or the polygons): read from the source mesh, written into
// the new mesh. The source may be a snapshot (when source and destination are the same element), or the
// destination's own block holding the source's values, which the triangles' values are written over.
struct TriCarryJob {
    const FbxLayerChannelArray* source = nullptr;
    FbxLayerChannelArray* destination = nullptr;
    bool perPolygon = false;
    bool inPlace = false; // the destination holds the source's values (sourceCount of them) when the walk starts
    FbxDynArray<uint8_t> snapshot; // the source's bytes when it is rewritten in place
    const uint8_t* sourceData = nullptr;
    int32_t sourceCount = 0;
    uint8_t* destinationData = nullptr;
    int32_t destinationCount = 0;
    uint32_t stride = 0;
    // An element's index array: an entry past the source's names no value (-1), never the first value (0).
    bool indices = false;
    mutable std::atomic<int32_t> unvalued{0}; // entries of the destination so written
};

// One by-edge array: its values follow the rebuilt edges.
struct TriEdgeJob {
    FbxLayerChannelArray* array = nullptr;
    bool smoothing = false; // a diagonal inside a polygon is smooth
};

// Triangles of the whole mesh: for every polygon its triangles as triples of the source's corners.
struct TriTriangles {
    FbxDynArray<int32_t> corners;      // three source corners (polygon vertex numbers) per triangle
    FbxDynArray<int32_t> points;       // the control point of every corner, handed to the new mesh
    FbxDynArray<int32_t> polygonFirst; // first triangle of every polygon, polygon count + 1 entries
    int32_t largestPolygon = 0;        // the source's largest polygon, in corners
    bool cornersInOrder = true;        // each source polygon's corners following the one's before, from 0
};

// Whether the triangles' values can be written over the source's in one block, walking the polygons from the last
// to the first: the polygons' values must follow one another in polygon order, and every polygon's triangles must
// start at or past the end of the values of the polygons before it (a polygon of n >= 3 corners has 3(n - 2) >= n
// triangle corners and n - 2 >= 1 triangles, so only dropped or cleaned polygons can break it). Each polygon's own
// values are read before its triangles are written.
struct TriInPlace {
    bool corners = false;  // values by polygon corner
    bool polygons = false; // values by polygon
};

TriInPlace TriCarriesInPlace(const FbxMesh& source, const TriTriangles& triangles)
{
    TriInPlace result{true, true};
    int64_t reach = 0; // the end of the values the polygons so far read
    for (int32_t p = 0; p < source.GetPolygonCount(); ++p) {
        const int32_t first = triangles.polygonFirst[p];
        if (triangles.polygonFirst[p + 1] > first) {
            if (3 * int64_t(first) < reach) result.corners = false;
            if (first < p) result.polygons = false;
        }
        const int32_t start = source.PolygonFirstVertexIndex(p);
        if (start < reach) return TriInPlace{};
        reach = int64_t(start) + source.PolygonSize(p);
    }
    return result;
}

// The element kinds whose values follow the corners or the polygons, in the order they are visited.
struct TriKind {
    int32_t type;
    bool uv;
};

void TriCollectKinds(FbxDynArray<TriKind>& kinds)
{
    const int32_t fixed[] = {kFbxLayerNormal,       kFbxLayerBinormal,    kFbxLayerTangent,   kFbxLayerMaterial,
                             kFbxLayerPolygonGroup, kFbxLayerVertexColor, kFbxLayerSmoothing, kFbxLayerVertexCrease,
                             kFbxLayerEdgeCrease,   kFbxLayerHole,        kFbxLayerUserData,  kFbxLayerVisibility};
    for (int32_t type : fixed) kinds.Add(TriKind{type, false});
    for (int32_t channel = kFbxLayerFirstChannel; channel <= kFbxLayerLastChannel; ++channel) {
        kinds.Add(TriKind{channel, false});
        kinds.Add(TriKind{channel, true});
    }
}

// Calls visit(element, layer, kind) for every element of the mesh's layers of the kinds above (kind: its position
// in TriCollectKinds' list), layer by layer in the kinds' order.
template <typename Mesh, typename Visit>
void TriForEachElement(Mesh& mesh, const Visit& visit)
{
    FbxDynArray<TriKind> kinds;
    TriCollectKinds(kinds);
    for (int32_t l = 0; l < mesh.GetLayerCount(); ++l) {
        auto* layer = mesh.GetLayer(l);
        if (layer == nullptr) continue;
        for (int32_t k = 0; k < kinds.GetCount(); ++k) {
            if (FbxLayerChannel* element = layer->ElementOfType(kinds[k].type, kinds[k].uv)) visit(element, l, k);
        }
    }
}

// The array of an element that holds its per-entry values: the index array when indexed, else the direct one.
FbxLayerChannelArray* TriValueArray(const FbxLayerChannel* element)
{
    return element->GetReferenceMode() == FbxLayerChannel::eDirect ? element->GetDirectArray()
                                                                   : element->GetIndexArray();
}

// Appends the jobs of one element pair (source element of the source mesh, destination element of the new mesh).
void TriAddElementJobs(const FbxLayerChannel* source, FbxLayerChannel* destination, FbxDynArray<TriCarryJob*>& jobs)
{
    const Mapping mapping = destination->GetMappingMode();
    if (mapping != FbxLayerChannel::eByPolygonVertex && mapping != FbxLayerChannel::eByPolygon) return;
    const bool perPolygon = mapping == FbxLayerChannel::eByPolygon;
    auto add = [&](const FbxLayerChannelArray* from, FbxLayerChannelArray* to, bool indices) {
        if (from == nullptr || to == nullptr) return;
        if (TriCarryJob* job = jobs.AddNew()) {
            job->source = from;
            job->destination = to;
            job->perPolygon = perPolygon;
            job->indices = indices;
        }
    };
    if (destination->GetChannelClass() == FbxLayerChannelClass::UserData
        && destination->GetReferenceMode() == FbxLayerChannel::eDirect) {
        // User data keeps its values in one array per field.
        const auto* from = static_cast<const FbxUserDataChannel*>(source);
        const auto* to = static_cast<const FbxUserDataChannel*>(destination);
        const int32_t fields =
                to->GetFieldCount() < from->GetFieldCount() ? to->GetFieldCount() : from->GetFieldCount();
        for (int32_t f = 0; f < fields; ++f) add(from->GetFieldArray(f), to->GetFieldArray(f), false);
        return;
    }
    // The materials' indices name the node's materials, not values of the element: a polygon past them keeps the
    // first material, as it always has.
    const bool indices = destination->GetReferenceMode() != FbxLayerChannel::eDirect
                         && destination->GetChannelClass() != FbxLayerChannelClass::Material;
    add(TriValueArray(source), TriValueArray(destination), indices);
}

// The value arrays of the source's elements whose values the triangles' values replace (those that follow the
// corners or the polygons, as TriCollectJobs finds them): set aside while the source is copied, so that the new mesh
// starts those arrays empty rather than with a copy of the source's values that is written over at once. The source
// gets them back when this goes, or on Restore.
class TriValuesSetAside {
public:
    explicit TriValuesSetAside(FbxMesh& source)
    {
        TriForEachElement(source, [&](const FbxLayerChannel* element, int32_t, int32_t) {
            if (element->GetChannelClass() == FbxLayerChannelClass::UserData) return;
            const Mapping mapping = element->GetMappingMode();
            if (mapping != FbxLayerChannel::eByPolygonVertex && mapping != FbxLayerChannel::eByPolygon) return;
            FbxLayerChannelArray* array = TriValueArray(element);
            if (array == nullptr || array->GetCount() <= 0 || m_arrays.Find(array) >= 0) return;
            auto* empty = new FbxLayerChannelArray(array->GetElementType());
            if (!array->SwapValues(*empty)) {
                delete empty;
                return;
            }
            m_arrays.Add(array);
            m_values.Add(empty);
        });
    }
    ~TriValuesSetAside() { Restore(); }
    TriValuesSetAside(const TriValuesSetAside&) = delete;
    TriValuesSetAside& operator=(const TriValuesSetAside&) = delete;

    void Restore()
    {
        for (int32_t i = 0; i < m_arrays.GetCount(); ++i) {
            m_arrays[i]->SwapValues(*m_values[i]);
            delete m_values[i];
        }
        m_arrays.Free();
        m_values.Free();
    }

private:
    FbxDynArray<FbxLayerChannelArray*> m_arrays;
    FbxDynArray<FbxLayerChannelArray*> m_values; // the source's values while set aside
};

// What a source that goes hands to its triangles rather than have them copy it: the control points and edges (with
// `topology`) and the value arrays of its elements that the triangulation does not rewrite (the values of an indexed
// element by corner or by polygon, every array of an element of any other mapping). Taken from the source before it
// is copied, given to the copy once made (its own arrays then empty), and back to the source on Restore when the
// triangulation stops before the source is given up.
class TriHandOver {
public:
    TriHandOver(FbxMesh& source, bool topology) : m_source(source), m_topology(topology)
    {
        TriForEachElement(source, [&](const FbxLayerChannel* element, int32_t layer, int32_t kind) {
            if (element->GetChannelClass() == FbxLayerChannelClass::UserData) return;
            // Values by edge are rewritten on the copy (edge smoothing into groups, the edges' own walk).
            const Mapping mapping = element->GetMappingMode();
            if (mapping == FbxLayerChannel::eByEdge) return;
            const bool carried = mapping == FbxLayerChannel::eByPolygonVertex || mapping == FbxLayerChannel::eByPolygon;
            for (const bool index : {false, true}) {
                FbxLayerChannelArray* array = index ? element->GetIndexArray() : element->GetDirectArray();
                if (array == nullptr || (carried && array == TriValueArray(element))) continue;
                Take(array, Slot{layer, kind, index});
            }
        });
        if (m_topology) source.SwapPointsAndEdges(m_points, m_edges);
    }
    ~TriHandOver() { Restore(); }
    TriHandOver(const TriHandOver&) = delete;
    TriHandOver& operator=(const TriHandOver&) = delete;

    // Gives what was taken to the copy of the source.
    void GiveTo(FbxMesh& mesh)
    {
        if (m_given) return;
        m_given = true;
        m_mesh = &mesh;
        Exchange(mesh);
        if (m_topology) mesh.SwapPointsAndEdges(m_points, m_edges);
    }

    // Gives it all back to the source (from the copy when it has it).
    void Restore()
    {
        if (m_given) {
            Exchange(*m_mesh);
            if (m_topology) m_mesh->SwapPointsAndEdges(m_points, m_edges);
            m_given = false;
        }
        for (int32_t i = 0; i < m_taken.GetCount(); ++i) {
            if (FbxLayerChannelArray* array = Find(m_source, m_taken[i].slot)) array->SwapValues(*m_taken[i].values);
            delete m_taken[i].values;
        }
        m_taken.Free();
        if (m_topology) m_source.SwapPointsAndEdges(m_points, m_edges);
        m_topology = false;
    }

    // The source is given up: what the copy has stays with it.
    void Release()
    {
        for (const Taken& taken : m_taken) delete taken.values;
        m_taken.Free();
        m_given = false;
        m_topology = false;
    }

private:
    struct Slot {
        int32_t layer;
        int32_t kind;
        bool index;
    };
    struct Taken {
        Slot slot;
        FbxLayerChannelArray* values; // the source's values while they are not in a mesh
    };

    static FbxLayerChannelArray* Find(FbxMesh& mesh, const Slot& slot)
    {
        FbxDynArray<TriKind> kinds;
        TriCollectKinds(kinds);
        const FbxGeometryLayer* layer = mesh.GetLayer(slot.layer);
        const FbxLayerChannel* element =
                layer != nullptr ? layer->ElementOfType(kinds[slot.kind].type, kinds[slot.kind].uv) : nullptr;
        if (element == nullptr) return nullptr;
        return slot.index ? element->GetIndexArray() : element->GetDirectArray();
    }

    void Take(FbxLayerChannelArray* array, const Slot& slot)
    {
        if (array->GetCount() <= 0 || m_arrays.Find(array) >= 0) return;
        auto* values = new FbxLayerChannelArray(array->GetElementType());
        if (!array->SwapValues(*values)) {
            delete values;
            return;
        }
        m_arrays.Add(array);
        m_taken.Add(Taken{slot, values});
    }

    // Swaps the held values with the mesh's arrays of the same places.
    void Exchange(FbxMesh& mesh)
    {
        for (const Taken& taken : m_taken) {
            if (FbxLayerChannelArray* array = Find(mesh, taken.slot)) array->SwapValues(*taken.values);
        }
    }

    FbxMesh& m_source;
    FbxMesh* m_mesh = nullptr;
    bool m_topology = false;
    bool m_given = false;
    FbxDynArray<const FbxLayerChannelArray*> m_arrays; // the source's arrays taken, each once
    FbxDynArray<Taken> m_taken;
    FbxDynArray<FbxVec4d> m_points;
    FbxDynArray<int32_t> m_edges;
};

// The job's source values as a copy of its destination's (none when memory runs out).
void TriTakeSnapshot(TriCarryJob& job)
{
    FbxLayerChannelArray* array = job.destination;
    job.inPlace = false;
    job.sourceCount = 0;
    const int32_t count = array->GetCount();
    if (count <= 0) return;
    const void* data = array->LockData(kFbxLockRead, array->GetElementType());
    const uint32_t stride = array->ElementStride();
    if (data != nullptr && int64_t(count) * stride <= INT32_MAX
        && job.snapshot.Resize(count * static_cast<int32_t>(stride))) {
        std::memcpy(job.snapshot.GetData(), data, static_cast<size_t>(count) * stride);
        job.sourceCount = count;
        job.stride = stride;
    }
    void* pointer = const_cast<void*>(data);
    if (data != nullptr) array->UnlockData(&pointer, array->GetElementType());
}

// A job that rewrites an array from its own values (still those of the source's polygons): in its own block when
// the triangles allow it, else from a snapshot of them.
void TriAddSnapshotJob(FbxLayerChannelArray* array, bool perPolygon, const TriInPlace& inPlace,
                       FbxDynArray<TriCarryJob*>& jobs)
{
    if (array == nullptr) return;
    TriCarryJob* job = jobs.AddNew();
    if (job == nullptr) return;
    job->source = nullptr;
    job->destination = array;
    job->perPolygon = perPolygon;
    const int32_t count = array->GetCount();
    if (count <= 0) return;
    if (perPolygon ? inPlace.polygons : inPlace.corners) {
        job->inPlace = true;
        job->sourceCount = count;
        job->stride = array->ElementStride();
        return;
    }
    TriTakeSnapshot(*job);
}

// The jobs of every layer element of the new mesh whose kind the source has in the same layer; by-edge arrays go
// to the edge jobs.
void TriCollectJobs(const FbxMesh& source, FbxMesh& mesh, const TriInPlace& inPlace, FbxDynArray<TriCarryJob*>& jobs,
                    FbxDynArray<TriEdgeJob>& edgeJobs, FbxDynArray<FbxLayerChannel*>* edgeElements)
{
    FbxDynArray<TriKind> kinds;
    TriCollectKinds(kinds);
    const int32_t layers =
            mesh.GetLayerCount() < source.GetLayerCount() ? mesh.GetLayerCount() : source.GetLayerCount();
    for (int32_t l = 0; l < layers; ++l) {
        const FbxGeometryLayer* from = source.GetLayer(l);
        FbxGeometryLayer* to = mesh.GetLayer(l);
        if (from == nullptr || to == nullptr) continue;
        for (const TriKind& kind : kinds) {
            FbxLayerChannel* destination = to->ElementOfType(kind.type, kind.uv);
            const FbxLayerChannel* element = from->ElementOfType(kind.type, kind.uv);
            if (destination == nullptr) continue;
            if (destination->GetMappingMode() == FbxLayerChannel::eByEdge) {
                if (edgeElements != nullptr && edgeElements->Find(destination) < 0) edgeElements->Add(destination);
                if (destination->GetChannelClass() == FbxLayerChannelClass::UserData
                    && destination->GetReferenceMode() == FbxLayerChannel::eDirect) {
                    const auto* data = static_cast<const FbxUserDataChannel*>(destination);
                    for (int32_t f = 0; f < data->GetFieldCount(); ++f) {
                        if (FbxLayerChannelArray* array = data->GetFieldArray(f))
                            edgeJobs.Add(TriEdgeJob{array, false});
                    }
                } else if (FbxLayerChannelArray* array = TriValueArray(destination)) {
                    edgeJobs.Add(TriEdgeJob{array, kind.type == kFbxLayerSmoothing && !kind.uv});
                }
                continue;
            }
            if (element == nullptr || element->GetMappingMode() != destination->GetMappingMode()) {
                // Changed on the new mesh before its polygons were replaced (edge smoothing turned into groups):
                // its own values still follow the source's polygons.
                const Mapping mapping = destination->GetMappingMode();
                if (mapping == FbxLayerChannel::eByPolygonVertex || mapping == FbxLayerChannel::eByPolygon) {
                    TriAddSnapshotJob(TriValueArray(destination), mapping == FbxLayerChannel::eByPolygon, inPlace,
                                      jobs);
                }
                continue;
            }
            TriAddElementJobs(element, destination, jobs);
        }
    }
}

// Normal elements by polygon vertex of every target shape of the mesh: rewritten in place from a snapshot.
void TriCollectShapeJobs(FbxMesh& mesh, const TriInPlace& inPlace, FbxDynArray<TriCarryJob*>& jobs)
{
    const int32_t blendShapes = mesh.GetDeformerCount(FbxGeometry::eBlendShape);
    for (int32_t b = 0; b < blendShapes; ++b) {
        auto* blendShape = FbxDeformCast<FbxBlendShape>(mesh.GetDeformer(b, FbxGeometry::eBlendShape));
        if (blendShape == nullptr) continue;
        for (int32_t c = 0; c < blendShape->GetBlendShapeChannelCount(); ++c) {
            FbxBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
            if (channel == nullptr) continue;
            for (int32_t t = 0; t < channel->TargetShapeCount(); ++t) {
                FbxShape* shape = channel->GetTargetShape(t);
                if (shape == nullptr) continue;
                for (int32_t l = 0; l < shape->GetLayerCount(); ++l) {
                    FbxGeometryLayer* layer = shape->GetLayer(l);
                    FbxVec4dChannel* normals = layer != nullptr ? layer->GetNormals() : nullptr;
                    if (normals == nullptr || normals->GetMappingMode() != FbxLayerChannel::eByPolygonVertex) continue;
                    TriAddSnapshotJob(TriValueArray(normals), false, inPlace, jobs);
                }
            }
        }
    }
}

// Sizes every destination (cleared, then zero values) and takes the locks: the sources for reading, the
// destinations for writing. A source that goes with its mesh and that no other job reads hands its values to the
// job's empty destination when the triangles allow it (`inPlace`): the triangles' values are then written over them
// in one block, grown in place, rather than beside them in a second one.
void TriBeginJobs(FbxDynArray<TriCarryJob*>& jobs, int32_t cornerCount, int32_t triangleCount,
                  const TriInPlace& inPlace)
{
    const auto shared = [&](const TriCarryJob* job) {
        for (const TriCarryJob* other : jobs) {
            if (other == job) continue;
            if (other->destination == job->destination) return true;
            if (job->source != nullptr && (other->source == job->source || other->destination == job->source))
                return true;
            if (other->source != nullptr && other->source == job->destination) return true;
        }
        return false;
    };
    // A block another job writes or reads is not written over: its values come from a snapshot, taken before any
    // job writes.
    for (TriCarryJob* job : jobs) {
        if (job->inPlace && shared(job)) TriTakeSnapshot(*job);
    }
    for (TriCarryJob* job : jobs) {
        if (job->source == nullptr || !(job->perPolygon ? inPlace.polygons : inPlace.corners)) continue;
        auto* source = const_cast<FbxLayerChannelArray*>(job->source);
        const int32_t count = source->GetCount();
        if (count <= 0 || job->destination->GetCount() != 0 || shared(job)) continue;
        if (!job->destination->SwapValues(*source)) continue;
        job->source = nullptr;
        job->inPlace = true;
        job->sourceCount = count;
        job->stride = job->destination->ElementStride();
    }
    for (TriCarryJob* job : jobs) {
        FbxLayerChannelArray* destination = job->destination;
        const int32_t count = job->perPolygon ? triangleCount : cornerCount;
        // Every entry is written below (zero where the source has no value): the old block is reused as it is and
        // the new space is not zeroed first.
        destination->ResizeForOverwrite(count);
        // The count first: a locked array does not tell it. Read-write access keeps the block as it is rather than
        // clearing what is overwritten anyway.
        const int32_t sized = destination->GetCount();
        job->destinationData =
                static_cast<uint8_t*>(destination->LockData(kFbxLockReadWrite, destination->GetElementType()));
        job->destinationCount = job->destinationData != nullptr ? sized : 0;
        const uint32_t stride = destination->ElementStride();
        if (job->source != nullptr) {
            job->sourceCount = job->source->GetCount();
            job->sourceData = job->sourceCount > 0 ? static_cast<const uint8_t*>(
                                      const_cast<FbxLayerChannelArray*>(job->source)
                                              ->LockData(kFbxLockRead, job->source->GetElementType()))
                                                   : nullptr;
            if (job->sourceData == nullptr) job->sourceCount = 0;
            // Arrays of one element type share the stride; anything else is not read.
            if (job->source->GetElementType() != destination->GetElementType()) job->sourceCount = 0;
            job->stride = stride;
        } else {
            job->sourceData = job->inPlace ? job->destinationData : job->snapshot.GetData();
            if (job->stride != stride || job->sourceData == nullptr) job->sourceCount = 0;
            job->stride = stride;
        }
    }
}

void TriEndJobs(FbxDynArray<TriCarryJob*>& jobs)
{
    for (TriCarryJob* job : jobs) {
        if (job->destinationData != nullptr) {
            void* pointer = job->destinationData;
            job->destination->UnlockData(&pointer, job->destination->GetElementType());
        }
        if (job->source != nullptr && job->sourceData != nullptr) {
            void* pointer = const_cast<uint8_t*>(job->sourceData);
            const_cast<FbxLayerChannelArray*>(job->source)->UnlockData(&pointer, job->source->GetElementType());
        }
        job->destinationData = nullptr;
        job->sourceData = nullptr;
    }
    jobs.DeleteAll();
}

// The byte a job writes over an entry the source has no value for: zeros, or -1 in an index array.
inline int TriMissingByte(const TriCarryJob& job) { return job.indices ? 0xFF : 0; }

// A destination entry the source has no value for (counted in an index array).
inline void TriWriteMissing(const TriCarryJob& job, uint8_t* target, size_t stride)
{
    std::memset(target, TriMissingByte(job), stride);
    if (job.indices) job.unvalued.fetch_add(1, std::memory_order_relaxed);
}

// Entry `from` of the source into entry `to` of the destination (Stride bytes each, 0: the job's stride); a source
// entry out of range gives the zero value (-1 in an index array).
template <uint32_t Stride>
inline void TriCopyEntry(const TriCarryJob& job, int32_t from, int32_t to)
{
    const size_t stride = Stride != 0 ? Stride : job.stride;
    if (to < 0 || to >= job.destinationCount) return;
    uint8_t* target = job.destinationData + static_cast<size_t>(to) * stride;
    if (from < 0 || from >= job.sourceCount) {
        TriWriteMissing(job, target, stride);
        return;
    }
    std::memcpy(target, job.sourceData + static_cast<size_t>(from) * stride, stride);
}

// The job's values of polygons [from, to).
template <uint32_t Stride>
void TriCarryJobValues(const TriTriangles& triangles, const TriCarryJob& job, int32_t from, int32_t to)
{
    const int32_t* corners = triangles.corners.GetData();
    for (int32_t p = from; p < to; ++p) {
        const int32_t first = triangles.polygonFirst[p];
        const int32_t end = triangles.polygonFirst[p + 1];
        if (job.perPolygon) {
            for (int32_t t = first; t < end; ++t) TriCopyEntry<Stride>(job, p, t);
            continue;
        }
        for (int32_t corner = first * 3; corner < end * 3; ++corner) TriCopyEntry<Stride>(job, corners[corner], corner);
    }
}

// An in-place job's values (its destination's block holds the source's values) of polygons [lowest, end), walked from
// the last to the first: each polygon's own values are read into `scratch` before its triangles' values are
// written, at or past the end of the values of the polygons below it (TriCarriesInPlace).
template <uint32_t Stride>
void TriCarryJobInPlace(const FbxMesh& source, const TriTriangles& triangles, const TriCarryJob& job, int32_t lowest,
                        int32_t end, FbxDynArray<uint8_t>& scratch)
{
    const size_t stride = Stride != 0 ? Stride : job.stride;
    const int32_t* corners = triangles.corners.GetData();
    uint8_t* data = job.destinationData;
    for (int32_t p = end - 1; p >= lowest; --p) {
        const int32_t first = triangles.polygonFirst[p];
        const int32_t last = triangles.polygonFirst[p + 1];
        if (first == last) continue;
        const int32_t start = job.perPolygon ? p : source.PolygonFirstVertexIndex(p);
        const int32_t n = job.perPolygon ? 1 : source.PolygonSize(p);
        const int64_t bytes = int64_t(n) * int64_t(stride);
        if (scratch.GetCount() < bytes && (bytes > INT32_MAX || !scratch.Resize(static_cast<int32_t>(bytes)))) return;
        uint8_t* values = scratch.GetData();
        for (int32_t i = 0; i < n; ++i) {
            const int32_t from = start + i;
            if (from >= 0 && from < job.sourceCount) {
                std::memcpy(values + static_cast<size_t>(i) * stride, data + static_cast<size_t>(from) * stride,
                            stride);
            } else {
                std::memset(values + static_cast<size_t>(i) * stride, TriMissingByte(job), stride);
            }
        }
        // An index array's polygon reaching past the source's entries: its triangles' entries past them counted.
        const bool pastSource = job.indices && int64_t(start) + n > job.sourceCount;
        if (job.perPolygon) {
            const int32_t lastWritten = std::min(last, job.destinationCount);
            for (int32_t t = first; t < lastWritten; ++t)
                std::memcpy(data + static_cast<size_t>(t) * stride, values, stride);
            if (pastSource && lastWritten > first) job.unvalued.fetch_add(lastWritten - first, std::memory_order_relaxed);
            continue;
        }
        for (int32_t corner = first * 3; corner < last * 3 && corner < job.destinationCount; ++corner) {
            const int32_t from = corners[corner] - start;
            if (from >= 0 && from < n) {
                std::memcpy(data + static_cast<size_t>(corner) * stride, values + static_cast<size_t>(from) * stride,
                            stride);
                if (pastSource && start + from >= job.sourceCount) job.unvalued.fetch_add(1, std::memory_order_relaxed);
            } else {
                TriWriteMissing(job, data + static_cast<size_t>(corner) * stride, stride);
            }
        }
    }
}

// Calls work(std::integral_constant<uint32_t, S>) with S the stride when it is one of the common value sizes (their
// copies are of fixed size), else with S = 0 (the job's stride).
template <typename Work>
void TriWithStride(uint32_t stride, const Work& work)
{
    switch (stride) {
    case 4:
        return work(std::integral_constant<uint32_t, 4>{});
    case 8:
        return work(std::integral_constant<uint32_t, 8>{});
    case 16:
        return work(std::integral_constant<uint32_t, 16>{});
    case 32:
        return work(std::integral_constant<uint32_t, 32>{});
    default:
        return work(std::integral_constant<uint32_t, 0>{});
    }
}

// Polygons a range of a large mesh's triangulation takes at least: fewer are not worth a thread.
constexpr int64_t kTriRangePolygons = 65536;
// Triangle records a range of the new mesh's polygons takes at least.
constexpr int64_t kTriRangeRecords = 262144;

// Polygons a part of a step of the values written over their source takes at most.
constexpr int32_t kTriInPlacePart = 4096;

// The in-place jobs' values (all by corner or all by polygon), in steps from the last polygon down: the polygons of
// a step write at or past the end of every value the polygons below them read, so that its parts go side by side;
// the next step takes the polygons below, once every part of the step above is written. A step holds at least one
// polygon (whose own values are read before they are written over). A large mesh's parts are taken in order by a
// few threads, each waiting at a part of the next step for the last one of the step above to be done.
void TriCarryInPlace(const FbxMesh& source, const TriTriangles& triangles, const FbxDynArray<const TriCarryJob*>& jobs,
                     bool perPolygon)
{
    struct Part {
        int32_t step;
        int32_t first;
        int32_t last;
    };
    const int32_t* firstTriangle = triangles.polygonFirst.GetData();
    FbxDynArray<Part> parts;
    FbxDynArray<int32_t> stepParts; // the parts of every step
    int32_t end = source.GetPolygonCount();
    while (end > 0) {
        // The end of the values the polygons below `end` read (they follow one another), and the first polygon
        // whose triangles' values start at or past it.
        const int64_t reach = perPolygon ? end
                                         : int64_t(source.PolygonFirstVertexIndex(end - 1)) + source.PolygonSize(end - 1);
        const int64_t least = perPolygon ? reach : (reach + 2) / 3;
        auto begin = static_cast<int32_t>(std::lower_bound(firstTriangle, firstTriangle + end, least) - firstTriangle);
        if (begin >= end) begin = end - 1;
        const int32_t step = stepParts.GetCount();
        int32_t count = 0;
        for (int32_t last = end; last > begin; last -= kTriInPlacePart, ++count)
            parts.Add(Part{step, std::max(begin, last - kTriInPlacePart), last});
        stepParts.Add(count);
        end = begin;
    }
    std::vector<std::atomic<int32_t>> done(static_cast<size_t>(stepParts.GetCount()));
    std::atomic<int32_t> next{0};
    const int32_t threads = source.GetPolygonCount() >= 2 * kTriRangePolygons ? kFbxMostRanges : 1;
    FbxForEachRange(threads, 1, [&](int32_t, int64_t, int64_t) {
        FbxDynArray<uint8_t> scratch;
        for (;;) {
            const int32_t taken = next.fetch_add(1, std::memory_order_relaxed);
            if (taken >= parts.GetCount()) return;
            const Part& part = parts[taken];
            if (part.step > 0) {
                const std::atomic<int32_t>& above = done[static_cast<size_t>(part.step - 1)];
                while (above.load(std::memory_order_acquire) < stepParts[part.step - 1]) std::this_thread::yield();
            }
            for (const TriCarryJob* job : jobs) {
                TriWithStride(job->stride, [&](auto stride) {
                    TriCarryJobInPlace<decltype(stride)::value>(source, triangles, *job, part.first, part.last,
                                                                scratch);
                });
            }
            done[static_cast<size_t>(part.step)].fetch_add(1, std::memory_order_release);
        }
    });
}

// Carries every job's values into the triangles of the mesh (corners 3t + q, triangles t). Ranges of polygons go
// apart: each writes its own polygons' triangles only.
void TriCarryAll(const FbxMesh& source, const TriTriangles& triangles, const FbxDynArray<TriCarryJob*>& jobs)
{
    FbxDynArray<const TriCarryJob*> inPlace[2]; // by corner, by polygon
    for (const TriCarryJob* job : jobs) {
        if (job->destinationData == nullptr) continue;
        if (job->sourceCount == 0) {
            std::memset(job->destinationData, TriMissingByte(*job),
                        static_cast<size_t>(job->destinationCount) * job->stride);
            if (job->indices) job->unvalued.fetch_add(job->destinationCount, std::memory_order_relaxed);
        } else if (job->inPlace) {
            inPlace[job->perPolygon ? 1 : 0].Add(job);
        }
    }
    for (const bool perPolygon : {false, true}) {
        if (!inPlace[perPolygon].IsEmpty()) TriCarryInPlace(source, triangles, inPlace[perPolygon], perPolygon);
    }
    FbxForEachRange(source.GetPolygonCount(), kTriRangePolygons, [&](int32_t, int64_t first, int64_t last) {
        const auto from = static_cast<int32_t>(first);
        const auto to = static_cast<int32_t>(last);
        for (const TriCarryJob* job : jobs) {
            if (job->destinationData == nullptr || job->sourceCount == 0 || job->inPlace) continue;
            TriWithStride(job->stride, [&](auto stride) {
                TriCarryJobValues<decltype(stride)::value>(triangles, *job, from, to);
            });
        }
    });
}

// The source's index arrays of its UV elements by polygon vertex through an index array, holding an entry for every
// source corner, taken from it into `apart` for the triangles' mesh's elements of them (whose own index arrays stay
// empty): their entries are read through the same corner table as the normals. An array that cannot be taken is
// carried as before.
void TriTakeUVIndicesApart(FbxMesh& source, FbxMesh& mesh, FbxMesh::NormalsApart& apart)
{
    const int32_t layers = std::min(source.GetLayerCount(), mesh.GetLayerCount());
    for (int32_t l = 0; l < layers; ++l) {
        FbxGeometryLayer* from = source.GetLayer(l);
        FbxGeometryLayer* to = mesh.GetLayer(l);
        if (from == nullptr || to == nullptr) continue;
        for (int32_t channel = kFbxLayerFirstChannel; channel <= kFbxLayerLastChannel; ++channel) {
            const FbxLayerChannel* element = from->ElementOfType(channel, true);
            const FbxLayerChannel* destination = to->ElementOfType(channel, true);
            if (element == nullptr || destination == nullptr) continue;
            const auto indexed = [](const FbxLayerChannel* e) {
                return e->GetMappingMode() == FbxLayerChannel::eByPolygonVertex
                       && e->GetReferenceMode() != FbxLayerChannel::eDirect && e->GetIndexArray() != nullptr;
            };
            if (!indexed(element) || !indexed(destination)) continue;
            FbxLayerChannelArray* indices = element->GetIndexArray();
            if (indices->GetCount() < apart.sourceCorners || indices->GetCount() <= 0
                || destination->GetIndexArray()->GetCount() != 0
                || indices->GetElementType() != destination->GetIndexArray()->GetElementType())
                continue;
            auto* taken = new FbxLayerChannelArray(indices->GetElementType());
            if (!indices->SwapValues(*taken) || apart.uvIndices.Add(FbxMesh::UVIndicesApart{destination, taken}) < 0) {
                indices->SwapValues(*taken);
                delete taken;
            }
        }
    }
}

// The source's first-layer normals by polygon vertex, direct, taken from it for the triangles' mesh (whose own
// element of them leaves its layer: nothing is carried), their corner table sized for `cornerCount` corners unless
// it is to take the triangles' own block (`tableTaken`); null, with nothing taken, for any other normals or when
// memory runs out.
FbxMesh::NormalsApart* TriTakeNormalsApart(FbxMesh& source, FbxMesh& mesh, int32_t cornerCount, bool tableTaken)
{
    FbxGeometryLayer* from = source.GetLayer(0);
    FbxGeometryLayer* to = mesh.GetLayer(0);
    FbxVec4dChannel* normals = from != nullptr ? from->GetNormals() : nullptr;
    if (normals == nullptr || to == nullptr || to->GetNormals() == nullptr
        || normals->GetMappingMode() != FbxLayerChannel::eByPolygonVertex
        || normals->GetReferenceMode() != FbxLayerChannel::eDirect)
        return nullptr;
    FbxLayerChannelArray* array = normals->GetDirectArray();
    // A value for every source corner: a carry would give a corner past them the zero value instead.
    if (array == nullptr || array->GetCount() < source.GetPolygonVertexCount() || array->GetCount() <= 0
        || array->GetElementType() != kFbxDouble4Type)
        return nullptr;
    auto* apart = new FbxMesh::NormalsApart;
    apart->values = new FbxLayerChannelArray(array->GetElementType());
    if ((!tableTaken && !apart->corners.ResizeForOverwrite(cornerCount)) || !array->SwapValues(*apart->values)) {
        delete apart;
        return nullptr;
    }
    apart->sourceCorners = source.GetPolygonVertexCount();
    to->StoreNormalElement(nullptr);
    TriTakeUVIndicesApart(source, mesh, *apart);
    return apart;
}

// The carry jobs of the UV index arrays set apart go: those arrays stay empty on the triangles' mesh.
void TriDropApartJobs(const FbxMesh::NormalsApart* apart, FbxDynArray<TriCarryJob*>& jobs)
{
    if (apart == nullptr || apart->uvIndices.IsEmpty()) return;
    for (int32_t j = jobs.GetCount() - 1; j >= 0; --j) {
        for (const FbxMesh::UVIndicesApart& uv : apart->uvIndices) {
            if (jobs[j]->destination != uv.element->GetIndexArray()) continue;
            delete jobs[j];
            jobs.RemoveAt(j);
            break;
        }
    }
}

// The source corner of every triangle corner into `apart` (the triangles' corner table's own block with `takeTable`,
// else a copy of it in the one TriTakeNormalsApart sized), the source's largest polygon and whether its polygons'
// corners follow one another.
void TriNormalsApartCorners(TriTriangles& triangles, bool takeTable, FbxMesh::NormalsApart& apart)
{
    if (takeTable) {
        apart.corners = std::move(triangles.corners);
    } else if (const int32_t count = std::min(apart.corners.GetCount(), triangles.corners.GetCount()); count > 0) {
        std::memcpy(apart.corners.GetData(), triangles.corners.GetData(), sizeof(int32_t) * size_t(count));
    }
    apart.largestPolygon = std::max(apart.largestPolygon, triangles.largestPolygon);
    apart.cornersInOrder = triangles.cornersInOrder;
}

// Newell normal of a polygon (unit length, or zero for a degenerate one).
FbxVec4d TriNewellNormal(const FbxVec4d* points, const int32_t* corners, int32_t n, int32_t pointCount)
{
    double x = 0.0, y = 0.0, z = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t ia = corners[i];
        const int32_t ib = corners[i + 1 < n ? i + 1 : 0];
        static const FbxVec4d kOrigin;
        const FbxVec4d& a = (ia >= 0 && ia < pointCount) ? points[ia] : kOrigin;
        const FbxVec4d& b = (ib >= 0 && ib < pointCount) ? points[ib] : kOrigin;
        x += (a.y - b.y) * (a.z + b.z);
        y += (a.x + b.x) * (a.z - b.z);
        z += (a.x - b.x) * (a.y + b.y);
    }
    const double length = std::sqrt(x * x + y * y + z * z);
    if (length > 0.0) {
        x /= length;
        y /= length;
        z /= length;
    }
    return FbxVec4d(x, y, z, 0.0);
}

// 0 x, 1 y, 2 z.
int32_t TriDominantAxis(const FbxVec4d& normal)
{
    const double ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
    if (az - ax > kTriEpsilon && az - ay > kTriEpsilon) return 2;
    if (ay - ax > kTriEpsilon && ay - az > kTriEpsilon) return 1;
    if (ax - ay > kTriEpsilon && ax - az > kTriEpsilon) return 0;
    if (az - ay > kTriEpsilon) return 2;
    if (ax - az > kTriEpsilon) return 0;
    return 1;
}

// The projection that keeps the polygon counter-clockwise seen from its normal: the 2D point of p.
struct TriProjection {
    int32_t u; // component of the first coordinate
    double uSign;
    int32_t v; // component of the second coordinate
    double vSign;
};

TriProjection TriChooseProjection(const FbxVec4d& normal, int32_t axis)
{
    if (normal.z > kTriEpsilon && axis == 2) return {0, 1.0, 1, 1.0};
    if (-normal.z > kTriEpsilon && axis == 2) return {0, 1.0, 1, -1.0};
    if (normal.y > kTriEpsilon && axis == 1) return {0, -1.0, 2, 1.0};
    if (-normal.y > kTriEpsilon && axis == 1) return {0, 1.0, 2, 1.0};
    if (normal.x > kTriEpsilon && axis == 0) return {1, 1.0, 2, 1.0};
    if (-normal.x > kTriEpsilon) return axis == 0 ? TriProjection{1, -1.0, 2, 1.0} : TriProjection{0, -1.0, 2, 1.0};
    return {0, -1.0, 2, 1.0};
}

// The projection TriChooseProjection picks for the unit normal of the Newell sums (x, y, z), found without making
// the normal unit length where every comparison of that choice is clear by a wide margin: a difference of more than a
// millionth of the normal's length keeps its side through the division's roundings (each of them a few parts in
// 1e16), far beyond the choice's tolerance. False where a comparison is close (or the sums are out of range): the
// caller then divides and chooses as for any polygon.
bool TriClearProjection(double x, double y, double z, TriProjection& projection)
{
    const double squared = x * x + y * y + z * z;
    if (!(squared > 1e-200 && squared < 1e200)) return false;
    const double margin = 1e-12 * squared; // the millionth of the length, squared
    // Whether a > b + tolerance holds for the unit normal's a and b: 1 yes, 0 no, -1 too close to tell.
    const auto above = [margin](double a, double b) {
        const double d = a - b;
        return d * d > margin ? (d > 0.0 ? 1 : 0) : -1;
    };
    const auto both = [](int a, int b) { return a == 0 || b == 0 ? 0 : (a < 0 || b < 0 ? -1 : 1); };
    const double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    // TriDominantAxis's steps in its order.
    const int steps[5] = {both(above(az, ax), above(az, ay)), both(above(ay, ax), above(ay, az)),
                          both(above(ax, ay), above(ax, az)), above(az, ay), above(ax, az)};
    static const int32_t kStepAxis[5] = {2, 1, 0, 2, 0};
    int32_t axis = 1;
    for (int32_t i = 0; i < 5; ++i) {
        if (steps[i] < 0) return false;
        if (steps[i] == 1) {
            axis = kStepAxis[i];
            break;
        }
    }
    // TriChooseProjection's steps for that axis: the component along it is the largest, far from zero unless the
    // sums are (then the fallback below is the last one's either way).
    const double along = axis == 0 ? x : axis == 1 ? y : z;
    const int positive = along <= 0.0 ? 0 : (along * along > margin ? 1 : -1);
    const int negative = along >= 0.0 ? 0 : (along * along > margin ? 1 : -1);
    if (positive < 0 || negative < 0) return false;
    static const TriProjection kPositive[3] = {{1, 1.0, 2, 1.0}, {0, -1.0, 2, 1.0}, {0, 1.0, 1, 1.0}};
    static const TriProjection kNegative[3] = {{1, -1.0, 2, 1.0}, {0, 1.0, 2, 1.0}, {0, 1.0, 1, -1.0}};
    if (positive == 1) {
        projection = kPositive[axis];
    } else if (negative == 1) {
        projection = kNegative[axis];
    } else {
        projection = {0, -1.0, 2, 1.0};
    }
    return true;
}

// A strictly convex quadrilateral (counter-clockwise in the plane) needs no general triangulation: it is split along
// the diagonal that the empty-circle rule picks (the triangulator's own choice, up to ties), corners kept in order.
// False for any other quadrilateral.
bool TriSplitConvexQuad(const double* xy, int32_t* out)
{
    for (int32_t i = 0; i < 4; ++i) {
        const double* a = xy + 2 * i;
        const double* b = xy + 2 * ((i + 1) & 3);
        const double* c = xy + 2 * ((i + 2) & 3);
        if ((b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0]) <= 0.0) return false;
    }
    // Positive when corner 3 lies inside the circle through corners 0, 1 and 2: then the diagonal 1-3 is the
    // Delaunay one.
    const double adx = xy[0] - xy[6], ady = xy[1] - xy[7];
    const double bdx = xy[2] - xy[6], bdy = xy[3] - xy[7];
    const double cdx = xy[4] - xy[6], cdy = xy[5] - xy[7];
    const double inCircle = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy)
                            + (bdx * bdx + bdy * bdy) * (cdx * ady - adx * cdy)
                            + (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
    static const int32_t kAcross02[6] = {0, 1, 2, 2, 3, 0};
    static const int32_t kAcross13[6] = {1, 2, 3, 3, 0, 1};
    std::memcpy(out, inCircle > 0.0 ? kAcross13 : kAcross02, sizeof(kAcross02));
    return true;
}

// A quadrilateral's triangles without the working buffers or the unit normal: its Newell sums summed as
// TriNewellNormal sums them, the projection TriClearProjection finds, split as TriSplitConvexQuad splits it. False
// where that projection is not clear or the quadrilateral is not strictly convex in it: TriProjectPolygon then gives
// its triangles (the same ones where this gives any).
bool TriQuickQuad(const FbxVec4d* controlPoints, int32_t pointCount, const int32_t* vertices, int32_t* out)
{
    static const FbxVec4d kOrigin;
    const FbxVec4d* corners[4];
    for (int32_t i = 0; i < 4; ++i)
        corners[i] = vertices[i] >= 0 && vertices[i] < pointCount ? &controlPoints[vertices[i]] : &kOrigin;
    double x = 0.0, y = 0.0, z = 0.0;
    for (int32_t i = 0; i < 4; ++i) {
        const FbxVec4d& a = *corners[i];
        const FbxVec4d& b = *corners[(i + 1) & 3];
        x += (a.y - b.y) * (a.z + b.z);
        y += (a.x + b.x) * (a.z - b.z);
        z += (a.x - b.x) * (a.y + b.y);
    }
    TriProjection projection{};
    if (!TriClearProjection(x, y, z, projection)) return false;
    double xy[8];
    for (int32_t i = 0; i < 4; ++i) {
        const double* p = corners[i]->GetData();
        xy[2 * i] = projection.uSign * p[projection.u];
        xy[2 * i + 1] = projection.vSign * p[projection.v];
    }
    return TriSplitConvexQuad(xy, out);
}

// Corner pairs a mesh's ear clipping may spend (a polygon of n corners that
// touches itself costs n * n): about a second's work. A polygon past what is
// left is cut into a fan, so that a damaged file of huge polygons repeating
// their points is read in bounded time.
constexpr int64_t kEarClippingBudget = int64_t(1) << 28;

// Working buffers of the projection method, kept across polygons.
struct TriProjectionWork {
    // What ear clipping may still spend on the mesh, and the polygons it
    // left to fans (the first of them by number and corners).
    int64_t earClippingLeft = kEarClippingBudget;
    int32_t polygon = -1;
    int32_t fanned = 0;
    int32_t firstFanned = -1;
    int32_t firstFannedSize = 0;
    FbxPolygonTriangulator triangulator;
    FbxDynArray<double> points2d;
    FbxDynArray<int32_t> contour;
    FbxDynArray<int32_t> corners;
    FbxTypedArray output;
    FbxDynArray<int32_t> sorted;
    TriProjectionWork() { output.Create(0, nullptr, FbxTypedArrayInt32Traits()); }
};

// The projection method's triangles of one polygon of n >= 4 corners: 3(n - 2) polygon-local indices into `out`.
// `vertices` are the polygon's control points; `controlPoints` the mesh's `pointCount` points.
// A polygon that names a control point at two corners touches itself (a slit walked both ways): the planar
// triangulator merges the two corners, so its ears are clipped instead.
void TriProjectPolygon(const FbxVec4d* controlPoints, int32_t pointCount, const int32_t* vertices, int32_t n,
                       bool touchesItself, TriProjectionWork& work, int32_t* out)
{
    if (!work.corners.Resize(n) || !work.points2d.Resize(2 * n) || !work.contour.Resize(n + 1)) {
        FbxMeshConversion::FanTriangulationPattern(out, n);
        return;
    }
    int32_t* corners = work.corners.GetData();
    for (int32_t i = 0; i < n; ++i) {
        const int32_t c = vertices[i];
        corners[i] = (c >= 0 && c < pointCount) ? c : -1;
    }
    const FbxVec4d normal = TriNewellNormal(controlPoints, corners, n, pointCount);
    const TriProjection projection = TriChooseProjection(normal, TriDominantAxis(normal));
    double* points2d = work.points2d.GetData();
    for (int32_t i = 0; i < n; ++i) {
        static const double kOrigin[4] = {0.0, 0.0, 0.0, 0.0};
        const double* p = corners[i] >= 0 ? controlPoints[corners[i]].GetData() : kOrigin;
        points2d[2 * i] = projection.uSign * p[projection.u];
        points2d[2 * i + 1] = projection.vSign * p[projection.v];
    }
    if (touchesItself) {
        const int64_t cost = int64_t(n) * n;
        if (cost > work.earClippingLeft) {
            if (work.fanned++ == 0) {
                work.firstFanned = work.polygon;
                work.firstFannedSize = n;
            }
            FbxMeshConversion::FanTriangulationPattern(out, n);
            return;
        }
        work.earClippingLeft -= cost;
        TriangulateEarClipping(FbxTriangulationPoints{points2d, n}, out);
        return;
    }
    if (n == 4 && TriSplitConvexQuad(points2d, out)) return;
    int32_t* contour = work.contour.GetData();
    for (int32_t i = 0; i < n; ++i) contour[i] = i;
    contour[n] = 0;
    const int32_t loopSize = n + 1;
    work.output.Clear();
    const bool done = work.triangulator.Triangulate(FbxTriangulationPoints{points2d, n}, n,
                                                    FbxTriangulationIndices{contour, n + 1},
                                                    FbxTriangulationIndices{&loopSize, 1}, true, work.output);
    // Only a full triangulation of the polygon's own corners is taken: a degenerate polygon (collinear or merged
    // corners) gives fewer triangles, and every polygon must keep all of its area in n - 2 triangles.
    bool usable = done && work.output.GetCount() == 3 * (n - 2);
    const auto* indices = static_cast<const int32_t*>(work.output.GetData());
    for (int32_t i = 0; usable && i < work.output.GetCount(); ++i) usable = indices[i] >= 0 && indices[i] < n;
    if (usable) {
        std::memcpy(out, indices, sizeof(int32_t) * 3 * size_t(n - 2));
    } else {
        FbxMeshConversion::FanTriangulationPattern(out, n);
    }
}

// What the triangulation made of the polygons it could not take as they are: a polygon naming one control point
// at two corners in a row keeps the first of them (a corner of no length); a polygon naming a point that does not
// exist, or left with fewer than three corners, is dropped.
struct TriCleanup {
    int32_t cleaned = 0;
    int32_t dropped = 0;
    int32_t firstPolygon = -1; // the first polygon cleaned or dropped
    int32_t firstSize = 0;     // and its corner count
    // Polygons touching themselves cut into fans past the ear clipping's
    // budget, and the first of them.
    int32_t fanned = 0;
    int32_t firstFanned = -1;
    int32_t firstFannedSize = 0;
    // Corners (or triangles) of the new mesh past the end of an index array of the source's, which name no value.
    int64_t unvalued = 0;
    bool Changed() const { return cleaned + dropped > 0; }
};

// The corners of a polygon of n corners that are triangulated: false when every corner is kept as it is; true with
// `kept` the polygon-local indices of the corners kept (empty: the polygon is dropped).
bool TriCleanCorners(const int32_t* vertices, int32_t n, int32_t pointCount, FbxDynArray<int32_t>& kept)
{
    bool repeats = false;
    for (int32_t i = 0; i < n; ++i) {
        if (vertices[i] < 0 || vertices[i] >= pointCount) {
            kept.Resize(0);
            return true;
        }
        repeats = repeats || vertices[i] == vertices[i + 1 < n ? i + 1 : 0];
    }
    if (!repeats && n >= 3) return false;
    kept.Resize(0);
    for (int32_t i = 0; i < n; ++i) {
        if (kept.GetCount() == 0 || vertices[kept[kept.GetCount() - 1]] != vertices[i]) kept.Add(i);
    }
    while (kept.GetCount() > 1 && vertices[kept[kept.GetCount() - 1]] == vertices[kept[0]]) {
        kept.RemoveAt(kept.GetCount() - 1);
    }
    if (kept.GetCount() < 3) kept.Resize(0);
    return true;
}

// True when two corners of the polygon name one control point.
bool TriRepeatsCorner(const int32_t* vertices, int32_t n, FbxDynArray<int32_t>& scratch)
{
    if (n <= 16) {
        for (int32_t i = 0; i < n; ++i) {
            for (int32_t j = i + 1; j < n; ++j) {
                if (vertices[i] == vertices[j]) return true;
            }
        }
        return false;
    }
    if (!scratch.Resize(n)) return false;
    std::memcpy(scratch.GetData(), vertices, sizeof(int32_t) * size_t(n));
    std::sort(scratch.GetData(), scratch.GetData() + n);
    return std::adjacent_find(scratch.GetData(), scratch.GetData() + n) != scratch.GetData() + n;
}

// The triangles of one polygon of n >= 3 corners (3(n - 2) polygon-local indices into `out`), by either method;
// with `quick` a quadrilateral that does not touch itself tries TriQuickQuad first. `touches`: whether the polygon
// touches itself (TriRepeatsCorner) when the caller knows, else -1.
void TriPolygonTriangles(const FbxVec4d* controlPoints, int32_t pointCount, const int32_t* vertices, int32_t n,
                         bool strip, bool quick, TriProjectionWork& work, int32_t* out, int32_t touches = -1)
{
    if (n == 3) {
        out[0] = 0;
        out[1] = 1;
        out[2] = 2;
    } else if (strip) {
        FbxMeshConversion::FanTriangulationPattern(out, n);
    } else {
        const bool touchesItself = touches >= 0 ? touches == 1 : TriRepeatsCorner(vertices, n, work.sorted);
        if (quick && n == 4 && !touchesItself && TriQuickQuad(controlPoints, pointCount, vertices, out)) return;
        TriProjectPolygon(controlPoints, pointCount, vertices, n, touchesItself, work, out);
    }
}

// The triangles of every polygon (n - 2 for n corners, fewer for a cleaned polygon, none for a dropped one), by
// either method, as the source's corners, the control point of every corner, and the source's largest polygon and
// corner order.
bool TriBuildTriangles(const FbxMesh& mesh, bool strip, TriTriangles& triangles, TriCleanup& cleanup)
{
    const int32_t polygons = mesh.GetPolygonCount();
    const FbxVec4d* controlPoints = mesh.GetControlPoints();
    const int32_t pointCount = mesh.GetControlPointsCount();
    const int32_t* vertices = mesh.GetPolygonVertices();
    // A polygon whose corners are not all triangulated as they are: its corner count as triangulated and the
    // polygon-local indices of the corners it keeps.
    struct Cleaned {
        int32_t polygon;
        int32_t size;      // as triangulated (0: dropped)
        int32_t keptFirst; // first entry in the range's `kept`
    };
    // What one range of polygons found: its cleaned polygons in order, their kept corners, its triangle count and
    // the first of its triangles.
    struct Range {
        FbxDynArray<Cleaned> cleaned;
        FbxDynArray<int32_t> kept;
        int64_t triangles = 0;
        int64_t first = 0;
        FbxDynArray<int32_t> touching; // polygons touching themselves, triangulated after the ranges
        int32_t largest = 0;
        int64_t firstStart = 0, lastEnd = 0; // where the range's polygons' corners begin and end
        bool inOrder = true;                 // each polygon's corners following the one's before
    };
    Range parts[kFbxMostRanges];
    if (!triangles.polygonFirst.ResizeForOverwrite(polygons + 1)) return false;
    // A quit request stops the triangulation at its next block of polygons: the mesh is left as it is.
    std::atomic<bool> stopped{false};
    const int32_t ranges = FbxForEachRange(polygons, kTriRangePolygons, [&](int32_t range, int64_t first, int64_t last) {
        Range& part = parts[range];
        FbxDynArray<int32_t> kept;
        part.firstStart = first < last ? mesh.PolygonFirstVertexIndex(static_cast<int32_t>(first)) : 0;
        part.lastEnd = part.firstStart;
        for (auto p = static_cast<int32_t>(first); p < last; ++p) {
            if (Platform::IsQuitRequestedAt(uint64_t(p - first))) {
                stopped = true;
                return;
            }
            const int32_t n = mesh.PolygonSize(p);
            const int32_t start = mesh.PolygonFirstVertexIndex(p);
            part.largest = std::max(part.largest, n);
            part.inOrder = part.inOrder && start == part.lastEnd;
            part.lastEnd = int64_t(start) + n;
            int32_t size = n;
            if (TriCleanCorners(vertices + start, n, pointCount, kept)) {
                size = kept.GetCount();
                part.cleaned.Add(Cleaned{p, size, part.kept.GetCount()});
                for (int32_t corner : kept) part.kept.Add(corner);
            }
            if (size >= 3) part.triangles += size - 2;
        }
    });
    if (stopped) return false;
    int64_t total = 0;
    triangles.cornersInOrder = ranges == 0 || parts[0].firstStart == 0;
    for (int32_t range = 0; range < ranges; ++range) {
        Range& part = parts[range];
        triangles.largestPolygon = std::max(triangles.largestPolygon, part.largest);
        triangles.cornersInOrder = triangles.cornersInOrder && part.inOrder
                                   && (range == 0 || part.firstStart == parts[range - 1].lastEnd);
        part.first = total;
        total += part.triangles;
        for (const Cleaned& c : part.cleaned) {
            ++(c.size == 0 ? cleanup.dropped : cleanup.cleaned);
            if (cleanup.firstPolygon < 0) {
                cleanup.firstPolygon = c.polygon;
                cleanup.firstSize = mesh.PolygonSize(c.polygon);
            }
        }
    }
    if (3 * total > INT32_MAX) return false;
    // Every corner is written by the ranges below.
    if (!triangles.corners.ResizeForOverwrite(static_cast<int32_t>(3 * total))
        || !triangles.points.ResizeForOverwrite(static_cast<int32_t>(3 * total)))
        return false;
    triangles.polygonFirst[polygons] = static_cast<int32_t>(total);
    int32_t* out = triangles.corners.GetData();
    int32_t* points = triangles.points.GetData();
    // The triangles of polygon p of n corners (those of `kept` when not null) by the working buffers given, as the
    // source's corners, and their corners' control points; a polygon touching itself goes to `touching` instead when
    // one is given. False when memory runs out.
    const auto triangulate = [&](int32_t p, int32_t n, const int32_t* kept, TriProjectionWork& work,
                                 FbxDynArray<int32_t>& corners, FbxDynArray<int32_t>* touching) {
        if (n < 3) return true;
        const int32_t firstCorner = 3 * triangles.polygonFirst[p];
        int32_t* slot = out + firstCorner;
        const int32_t start = mesh.PolygonFirstVertexIndex(p);
        const int32_t* own = vertices + start;
        const int32_t* polygon = own;
        if (kept != nullptr) {
            // The kept corners as a polygon of their own, its triangles turned back into the polygon's corners.
            if (!corners.Resize(n)) return false;
            for (int32_t i = 0; i < n; ++i) corners[i] = own[kept[i]];
            polygon = corners.GetData();
        }
        const int32_t touches = n > 3 && !strip ? TriRepeatsCorner(polygon, n, work.sorted) : -1;
        if (touching != nullptr && touches == 1) {
            touching->Add(p);
            return true;
        }
        work.polygon = p;
        TriPolygonTriangles(controlPoints, pointCount, polygon, n, strip, true, work, slot, touches);
        if (kept != nullptr) {
            for (int32_t i = 0; i < 3 * (n - 2); ++i) slot[i] = kept[slot[i]];
        }
        for (int32_t i = 0; i < 3 * (n - 2); ++i) {
            points[firstCorner + i] = own[slot[i]];
            slot[i] += start;
        }
        return true;
    };
    // Ranges of polygons apart, each with working buffers of its own: a polygon's triangles are its own. The
    // polygons touching themselves draw on the mesh's one ear-clipping budget in polygon order: they are
    // triangulated afterwards, one after the other.
    FbxForEachRange(polygons, kTriRangePolygons, [&](int32_t range, int64_t first, int64_t last) {
        Range& part = parts[range];
        TriProjectionWork work;
        FbxDynArray<int32_t> corners; // the control points of a cleaned polygon's kept corners
        auto next = static_cast<int32_t>(part.first);
        int32_t cleaned = 0;
        for (auto p = static_cast<int32_t>(first); p < last; ++p) {
            if (Platform::IsQuitRequestedAt(uint64_t(p - first))) {
                stopped = true;
                return;
            }
            triangles.polygonFirst[p] = next;
            int32_t n = mesh.PolygonSize(p);
            const int32_t* kept = nullptr;
            if (cleaned < part.cleaned.GetCount() && part.cleaned[cleaned].polygon == p) {
                n = part.cleaned[cleaned].size;
                kept = part.kept.GetData() + part.cleaned[cleaned].keptFirst;
                ++cleaned;
            }
            if (!triangulate(p, n, kept, work, corners, &part.touching)) {
                stopped = true;
                return;
            }
            if (n >= 3) next += n - 2;
        }
    });
    if (stopped) return false;
    TriProjectionWork work;
    FbxDynArray<int32_t> corners;
    for (int32_t range = 0; range < ranges; ++range) {
        const Range& part = parts[range];
        int32_t cleaned = 0;
        for (int32_t p : part.touching) {
            while (cleaned < part.cleaned.GetCount() && part.cleaned[cleaned].polygon < p) ++cleaned;
            const bool isCleaned = cleaned < part.cleaned.GetCount() && part.cleaned[cleaned].polygon == p;
            const int32_t n = isCleaned ? part.cleaned[cleaned].size : mesh.PolygonSize(p);
            const int32_t* kept = isCleaned ? part.kept.GetData() + part.cleaned[cleaned].keptFirst : nullptr;
            if (!triangulate(p, n, kept, work, corners, nullptr)) return false;
        }
    }
    cleanup.fanned = work.fanned;
    cleanup.firstFanned = work.firstFanned;
    cleanup.firstFannedSize = work.firstFannedSize;
    return true;
}

// One record of the polygons a mesh's triangulation cleaned or dropped, naming the mesh (or, for a mesh without a
// name, the node it hangs under).
void TriReportCleanup(FbxManager* manager, FbxMesh& mesh, int32_t controlPoints, const TriCleanup& cleanup)
{
    if (manager == nullptr || (!cleanup.Changed() && cleanup.fanned == 0 && cleanup.unvalued == 0)) return;
    FbxMessageEmitter* emitter = manager->GetMessageEmitter();
    if (emitter == nullptr) return;
    const char* name = mesh.GetName();
    if (name == nullptr || name[0] == '\0') {
        const FbxObjectQuery query = FbxObjectQuery::ObjectType(FbxNode::StaticClassId());
        if (FbxObject* node = mesh.RootProperty().GetDstObjectMatching(query, 0)) name = node->GetName();
    }
    char text[512];
    if (cleanup.Changed()) {
        std::snprintf(text, sizeof(text),
                      "Triangulating mesh \"%s\": polygons cleaned of a corner repeated in a row: %d; polygons "
                      "dropped for fewer than three corners or a corner outside the %d control points: %d; the first "
                      "is polygon %d of %d corners",
                      name != nullptr ? name : "", int(cleanup.cleaned), int(controlPoints),
                      int(cleanup.dropped), int(cleanup.firstPolygon), int(cleanup.firstSize));
        emitter->Emit(FbxLogMsg::CreateWarning(text));
    }
    if (cleanup.fanned > 0) {
        std::snprintf(text, sizeof(text),
                      "Triangulating mesh \"%s\": %d polygons that name a control point at two corners are cut "
                      "into fans, past the %lld corner pairs the mesh's ear clipping may take; the first is polygon "
                      "%d of %d corners",
                      name != nullptr ? name : "", int(cleanup.fanned), static_cast<long long>(kEarClippingBudget),
                      int(cleanup.firstFanned), int(cleanup.firstFannedSize));
        emitter->Emit(FbxLogMsg::CreateWarning(text));
    }
    if (cleanup.unvalued > 0) {
        std::snprintf(text, sizeof(text),
                      "Triangulating mesh \"%s\": entries of its triangles past the end of an index array of its "
                      "elements (its UVs, normals or colours), which name no value: %lld",
                      name != nullptr ? name : "", static_cast<long long>(cleanup.unvalued));
        emitter->Emit(FbxLogMsg::CreateWarning(text));
    }
}

// Drops cluster weights and shape indices that name no control point of the mesh: a file may carry them, and every
// later user indexes the control points with them.
void TriDropForeignIndices(FbxMesh& mesh)
{
    const int32_t points = mesh.GetControlPointsCount();
    const int32_t skins = mesh.GetDeformerCount(FbxGeometry::eSkin);
    for (int32_t s = 0; s < skins; ++s) {
        auto* skin = FbxDeformCast<FbxSkin>(mesh.GetDeformer(s, FbxGeometry::eSkin));
        if (skin == nullptr) continue;
        for (int32_t c = 0; c < skin->GetClusterCount(); ++c) {
            FbxCluster* cluster = skin->GetCluster(c);
            if (cluster == nullptr) continue;
            const int32_t count = cluster->GetControlPointIndicesCount();
            int32_t* indices = cluster->GetControlPointIndices();
            double* weights = cluster->GetControlPointWeights();
            if (indices == nullptr || weights == nullptr) continue;
            int32_t kept = 0;
            for (int32_t i = 0; i < count; ++i) {
                if (indices[i] < 0 || indices[i] >= points) continue;
                indices[kept] = indices[i];
                weights[kept] = weights[i];
                ++kept;
            }
            if (kept != count) cluster->SetControlPointIWCount(kept);
        }
    }
    const int32_t blendShapes = mesh.GetDeformerCount(FbxGeometry::eBlendShape);
    for (int32_t b = 0; b < blendShapes; ++b) {
        auto* blendShape = FbxDeformCast<FbxBlendShape>(mesh.GetDeformer(b, FbxGeometry::eBlendShape));
        if (blendShape == nullptr) continue;
        for (int32_t c = 0; c < blendShape->GetBlendShapeChannelCount(); ++c) {
            FbxBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
            if (channel == nullptr) continue;
            for (int32_t t = 0; t < channel->TargetShapeCount(); ++t) {
                FbxShape* shape = channel->GetTargetShape(t);
                if (shape == nullptr) continue;
                const int32_t count = shape->GetControlPointIndicesCount();
                int32_t* indices = shape->GetControlPointIndices();
                if (indices == nullptr) continue;
                int32_t kept = 0;
                for (int32_t i = 0; i < count; ++i) {
                    if (indices[i] >= 0 && indices[i] < points) indices[kept++] = indices[i];
                }
                if (kept != count) shape->SetControlPointIndicesCount(kept);
            }
        }
    }
}

// Releases the by-edge elements of the list from every layer of the mesh (their edges are gone).
void TriReleaseEdgeElements(FbxMesh& mesh, const FbxDynArray<FbxLayerChannel*>& elements)
{
    FbxDynArray<TriKind> kinds;
    TriCollectKinds(kinds);
    for (FbxLayerChannel* element : elements) {
        for (int32_t l = 0; l < mesh.GetLayerCount(); ++l) {
            FbxGeometryLayer* layer = mesh.GetLayer(l);
            if (layer == nullptr) continue;
            for (const TriKind& kind : kinds) {
                if (layer->ElementOfType(kind.type, kind.uv) != element) continue;
                layer->StoreElementOfType(nullptr, kind.type, kind.uv);
                if (kind.type == kFbxLayerTextureDiffuse && kind.uv) layer->StoreElementOfType(nullptr, kFbxLayerUV);
            }
        }
        element->ClearArrays();
        element->Release();
    }
}

// By-edge values after the edges were rebuilt: old edge `origin[e]` gives edge e its value; -1 (a diagonal) gives
// the zero value, or smooth for smoothing.
void TriRemapEdgeValues(const FbxDynArray<TriEdgeJob>& jobs, const FbxDynArray<int32_t>& origin)
{
    for (const TriEdgeJob& job : jobs) {
        FbxLayerChannelArray* array = job.array;
        const int32_t type = array->GetElementType();
        const int32_t oldCount = array->GetCount();
        FbxDynArray<uint8_t> old;
        uint32_t stride = 0;
        if (oldCount > 0) {
            const void* data = array->LockData(kFbxLockRead, type);
            stride = array->ElementStride();
            if (data != nullptr && old.Resize(oldCount * static_cast<int32_t>(stride))) {
                std::memcpy(old.GetData(), data, static_cast<size_t>(oldCount) * stride);
            }
            void* pointer = const_cast<void*>(data);
            if (data != nullptr) array->UnlockData(&pointer, type);
        }
        array->Clear();
        array->Resize(origin.GetCount());
        if (origin.GetCount() == 0) continue;
        auto* data = static_cast<uint8_t*>(array->LockData(kFbxLockWrite, type));
        if (data == nullptr) continue;
        stride = array->ElementStride();
        const int32_t readable = old.GetCount() > 0 ? oldCount : 0;
        for (int32_t e = 0; e < origin.GetCount(); ++e) {
            const int32_t from = origin[e];
            if (from >= 0 && from < readable) {
                std::memcpy(data + static_cast<size_t>(e) * stride, old.GetData() + static_cast<size_t>(from) * stride,
                            stride);
            } else if (from < 0 && job.smoothing && type == kFbxInt32Type) {
                const int32_t smooth = 1;
                std::memcpy(data + static_cast<size_t>(e) * stride, &smooth, sizeof(smooth));
            }
        }
        void* pointer = data;
        array->UnlockData(&pointer, type);
    }
}

// The nodes an attribute hangs under, in connection order.
void TriCollectNodes(FbxNodeAttribute* attribute, FbxDynArray<FbxNode*>& nodes)
{
    const FbxObjectQuery query = FbxObjectQuery::ObjectType(FbxNode::StaticClassId());
    const int32_t count = attribute->RootProperty().GetDstObjectCountMatching(query);
    for (int32_t i = 0; i < count; ++i) {
        if (auto* node = static_cast<FbxNode*>(attribute->RootProperty().GetDstObjectMatching(query, i))) {
            nodes.Add(node);
        }
    }
}

// True when a layer of the mesh holds smoothing by edge.
bool TriHasEdgeSmoothing(const FbxMesh& mesh)
{
    for (int32_t l = 0; l < mesh.GetLayerCount(); ++l) {
        const FbxGeometryLayer* layer = mesh.GetLayer(l);
        if (layer != nullptr && layer->SmoothingElement() != nullptr
            && layer->SmoothingElement()->GetMappingMode() == FbxLayerChannel::eByEdge)
            return true;
    }
    return false;
}

// True when an element of the mesh holds values by edge.
bool TriHasValuesByEdge(const FbxMesh& mesh)
{
    bool found = false;
    TriForEachElement(mesh, [&](const FbxLayerChannel* element, int32_t, int32_t) {
        found = found || element->GetMappingMode() == FbxLayerChannel::eByEdge;
    });
    return found;
}

// Gives back the arrays of a source that goes once its triangles have their values: every layer element's values
// and, with `topology`, its control points, polygons and edges (the new mesh holds copies of all of these).
void TriReleaseSourceCopies(FbxMesh& source, bool topology)
{
    TriForEachElement(source, [](FbxLayerChannel* element, int32_t, int32_t) { element->ClearArrays(); });
    if (!topology) return;
    source.SetControlPointCount(0);
    source.ClearPolygons();
    source.SetEdgeCount(0);
}

// A mesh without control points has nothing to triangulate; bad polygons of any other mesh are cleaned or dropped.
bool TriIsBadMesh(const FbxMesh& mesh) { return mesh.GetControlPointsCount() <= 0; }

} // namespace

bool FbxMesh::HasValuesByEdge() const { return TriHasValuesByEdge(*this); }

// ---- FbxMesh: the topology a triangulated mesh was made from ----

void FbxMesh::ClearPolygons()
{
    m_polygons.Free();
    m_polygonVertices.Free();
}

void FbxMesh::KeepSourceTopology(const FbxMesh& source)
{
    FbxMeshCopyArray(m_sourcePolygons, source.m_polygons);
    FbxMeshCopyArray(m_sourcePolygonVertices, source.m_polygonVertices);
    m_sourceControlPointCount = source.GetControlPointsCount();
}

void FbxMesh::SwapPointsAndEdges(FbxDynArray<FbxVec4d>& points, FbxDynArray<int32_t>& edges)
{
    SwapControlPoints(points);
    SwapEdges(edges);
}

void FbxMesh::SwapPolygons(FbxDynArray<PolygonRecord>& polygons, FbxDynArray<int32_t>& vertices)
{
    // The caches describe the polygons being exchanged.
    EndEdgeBuilding();
    EndEdgeVertexLookup();
    std::swap(m_polygons, polygons);
    std::swap(m_polygonVertices, vertices);
}

void FbxMesh::SwapEdges(FbxDynArray<int32_t>& edges)
{
    // The caches describe the edges being exchanged.
    EndEdgeBuilding();
    EndEdgeVertexLookup();
    std::swap(m_edges, edges);
}

bool FbxMesh::TakeTriangles(FbxDynArray<int32_t>& corners)
{
    const int32_t triangleCount = corners.GetCount() / 3;
    if (corners.GetCount() % 3 != 0 || !m_polygons.IsEmpty() || !m_polygonVertices.IsEmpty()) return false;
    // Every record is written below, by ranges of them side by side (each faulting its own fresh pages in).
    if (!m_polygons.ResizeForOverwrite(triangleCount)) return false;
    PolygonRecord* records = m_polygons.GetData();
    FbxForEachRange(triangleCount, kTriRangeRecords, [records](int32_t, int64_t first, int64_t last) {
        for (auto t = static_cast<int32_t>(first); t < last; ++t) records[t] = PolygonRecord{3 * t, 3, -1};
    });
    m_polygonVertices = std::move(corners);
    return true;
}

bool FbxMesh::AppendTriangles(const int32_t* corners, int32_t triangleCount)
{
    if (triangleCount <= 0) return triangleCount == 0;
    if (corners == nullptr) return false;
    const int32_t firstPolygon = m_polygons.GetCount();
    const int32_t firstVertex = m_polygonVertices.GetCount();
    if (int64_t(firstVertex) + 3 * int64_t(triangleCount) > INT32_MAX) return false;
    if (!m_polygons.Resize(firstPolygon + triangleCount)) return false;
    if (!m_polygonVertices.Resize(firstVertex + 3 * triangleCount)) {
        m_polygons.Resize(firstPolygon);
        return false;
    }
    for (int32_t t = 0; t < triangleCount; ++t) {
        m_polygons[firstPolygon + t] = PolygonRecord{firstVertex + 3 * t, 3, -1};
    }
    std::memcpy(m_polygonVertices.GetData() + firstVertex, corners, sizeof(int32_t) * 3 * size_t(triangleCount));
    return true;
}

// ---- the converter ----

void FbxProjectionTriangles(const FbxVec4d* points, int32_t pointCount, const int32_t* vertices, int32_t n, bool quick,
                            int32_t* out)
{
    if (vertices == nullptr || out == nullptr || n < 3) return;
    TriProjectionWork work;
    TriPolygonTriangles(points, pointCount, vertices, n, false, quick, work, out);
}

int32_t FbxMeshConversion::FanTriangulationPattern(int32_t* out, int32_t n)
{
    if (out == nullptr || n < 3) return 0;
    int32_t written = 0;
    out[written++] = 0;
    out[written++] = 1;
    out[written++] = 2;
    int32_t low = 2;
    int32_t high = 0;
    bool advanceLow = true;
    for (int32_t triangle = 1; triangle < n - 2; ++triangle) {
        if (advanceLow) {
            out[written++] = low;
            out[written++] = low + 1;
            out[written++] = high;
            ++low;
        } else {
            const int32_t previous = (high - 1 + n) % n;
            out[written++] = high;
            out[written++] = low;
            out[written++] = previous;
            high = previous;
        }
        advanceLow = !advanceLow;
    }
    return written;
}

// Shared body of both methods.
FbxMesh* FbxMeshConversion::TriangulateWith(FbxMesh* source, bool strip, bool sourceGoes)
{
    if (source == nullptr || mManager == nullptr || TriIsBadMesh(*source)) return nullptr;

    TriTriangles triangles;
    TriCleanup cleanup;
    if (!TriBuildTriangles(*source, strip, triangles, cleanup)) return nullptr;
    const int32_t triangleCount = triangles.polygonFirst[source->GetPolygonCount()];

    FbxMesh* mesh = FbxMesh::Create(mManager, "");
    if (mesh == nullptr) return nullptr;
    const int32_t sourceEdges = source->EdgeCount();
    const int32_t sourceVertices = source->GetPolygonVertexCount();
    const int32_t sourcePoints = source->GetControlPointsCount();
    // The source's control points and edges are read again only to name the old edge of every new one for the
    // values by edge (the strips inherit the edges they keep).
    const bool edgeLookup = sourceEdges > 0 && (!strip || cleanup.Changed()) && TriHasValuesByEdge(*source);
    // A source that goes hands over what its triangles would copy of it and keep as it is.
    std::optional<TriHandOver> handOver;
    if (sourceGoes) handOver.emplace(*source, !edgeLookup);
    {
        // The copy's polygons are read only to turn edge smoothing into smoothing groups: without any, the copy is
        // made without them.
        const bool polygonsRead = TriHasEdgeSmoothing(*source);
        FbxDynArray<FbxMesh::PolygonRecord> records;
        FbxDynArray<int32_t> vertices;
        TriValuesSetAside setAside(*source);
        if (!polygonsRead) source->SwapPolygons(records, vertices);
        mesh->Copy(*source);
        if (!polygonsRead) source->SwapPolygons(records, vertices);
    }
    if (handOver) handOver->GiveTo(*mesh);
    // Stops with the source as it was.
    const auto fail = [&]() -> FbxMesh* {
        if (handOver) handOver->Restore();
        mesh->Destroy();
        return nullptr;
    };
    TriDropForeignIndices(*mesh);

    // Edge smoothing becomes smoothing groups while the edges still are the source's.
    for (int32_t l = 0, n = 0; l < mesh->GetLayerCount(); ++l) {
        const FbxGeometryLayer* layer = mesh->GetLayer(l);
        if (layer == nullptr || layer->SmoothingElement() == nullptr) continue;
        if (layer->SmoothingElement()->GetMappingMode() == FbxLayerChannel::eByEdge) {
            ComputePolygonSmoothingFromEdgeSmoothing(mesh, n);
        }
        ++n;
    }

    // The smoothing conversion builds edges on a mesh that had none; they describe the old polygons.
    if (sourceEdges == 0) mesh->SetEdgeCount(0);
    // The copy's polygons were read for the last time: its triangles replace them.
    mesh->ClearPolygons();

    // A quit request between the steps of a large mesh's triangulation
    // leaves the source as it is.
    if (Platform::IsQuitRequested()) return fail();

    // The triangles, one polygon each (group -1), their corners taken as they are. A by-polygon material index of
    // the polygon reaches its triangles with the other by-polygon values below.
    if (mesh->GetLayer(0) == nullptr) mesh->CreateLayer();
    if (!mesh->TakeTriangles(triangles.points)) return fail();
    if (Platform::IsQuitRequested()) return fail();

    // Element values follow their corners and polygons; shape normals too. The values of a source that goes are
    // written over in their own blocks where the triangles allow it.
    // Normals set apart (SetNormalsApart) leave the source as they are, for the corner table made below.
    // The edges rebuilt below borrow the triangles' corner table's block: the normals' table then takes its own.
    const bool tableTaken = sourceEdges == 0;
    std::unique_ptr<FbxMesh::NormalsApart> normalsApart(
            sourceGoes && mNormalsApart ? TriTakeNormalsApart(*source, *mesh, 3 * triangleCount, tableTaken) : nullptr);
    const TriInPlace inPlace = TriCarriesInPlace(*source, triangles);
    FbxDynArray<TriCarryJob*> jobs;
    FbxDynArray<TriEdgeJob> edgeJobs;
    FbxDynArray<FbxLayerChannel*> edgeElements;
    TriCollectJobs(*source, *mesh, inPlace, jobs, edgeJobs, &edgeElements);
    TriDropApartJobs(normalsApart.get(), jobs);
    TriCollectShapeJobs(*mesh, inPlace, jobs);
    TriBeginJobs(jobs, 3 * triangleCount, triangleCount, sourceGoes ? inPlace : TriInPlace{});
    TriCarryAll(*source, triangles, jobs);
    for (const TriCarryJob* job : jobs) cleanup.unvalued += job->unvalued.load(std::memory_order_relaxed);
    FbxDynArray<FbxLayerChannelArray*> carried; // the source's arrays read by the jobs
    for (const TriCarryJob* job : jobs) {
        if (job->source != nullptr && carried.Find(const_cast<FbxLayerChannelArray*>(job->source)) < 0)
            carried.Add(const_cast<FbxLayerChannelArray*>(job->source));
    }
    TriEndJobs(jobs);
    if (normalsApart) {
        TriNormalsApartCorners(triangles, tableTaken, *normalsApart);
        mesh->SetNormalsApart(normalsApart.release());
    }
    if (sourceGoes) {
        // The source is read no further for its values: a large mesh's two sets of them are not held while its
        // edges are rebuilt. Its triangles are made to the end.
        handOver->Release();
        for (FbxLayerChannelArray* array : carried) array->Clear();
        // What the new mesh holds a copy of goes too: the values of every element, and the control points,
        // polygons and edges unless the strips' edges or the old edges' look-up read them.
        TriReleaseSourceCopies(*source, !edgeLookup && !(strip && !cleanup.Changed() && sourceEdges > 0));
    } else if (Platform::IsQuitRequested()) {
        return fail();
    }

    // Edges: the projection method rebuilds them; the strip method keeps the source's and adds the diagonals.
    FbxDynArray<int32_t> origin; // old edge of every new edge, -1 for a diagonal
    if (sourceEdges > 0) {
        // Edges of cleaned or dropped polygons have no place among the strips: the edges are then rebuilt.
        if (!strip || cleanup.Changed()) {
            // The rebuilt edges read the new mesh alone: the triangles' corner table lends its pages to their work.
            triangles.polygonFirst.Free();
            mesh->BuildEdgeArray(&triangles.corners);
            if (edgeJobs.GetCount() > 0) {
                origin.Resize(mesh->EdgeCount());
                source->BeginEdgeLookup();
                for (int32_t e = 0; e < mesh->EdgeCount(); ++e) {
                    int32_t a = -1, b = -1;
                    bool reversed = false;
                    mesh->EdgeVertices(e, a, b);
                    origin[e] = source->FindEdgeIndex(a, b, reversed);
                }
                source->EndEdgeLookup();
            }
        } else {
            // Source polygon vertex -> the new corner where the same boundary edge starts.
            FbxDynArray<int32_t> map;
            map.Resize(sourceVertices);
            FbxDynArray<int32_t> diagonals;
            for (int32_t p = 0; p < source->GetPolygonCount(); ++p) {
                const int32_t n = source->PolygonSize(p);
                const int32_t start = source->PolygonFirstVertexIndex(p);
                const int32_t first = triangles.polygonFirst[p];
                const int32_t end = triangles.polygonFirst[p + 1];
                if (n <= 3) {
                    for (int32_t j = 0; j < n; ++j) map[start + j] = 3 * first + j;
                    continue;
                }
                for (int32_t corner = 3 * first; corner < 3 * end; ++corner) {
                    const int32_t from = triangles.corners[corner] - start;
                    const int32_t to = triangles.corners[corner % 3 == 2 ? corner - 2 : corner + 1] - start;
                    if (to == (from + 1) % n) {
                        map[start + from] = corner;
                    } else {
                        // A diagonal appears twice, once each way: its first appearance names it.
                        bool seen = false;
                        for (int32_t other = 3 * first; other < corner && !seen; ++other) {
                            const int32_t f2 = triangles.corners[other] - start;
                            const int32_t t2 = triangles.corners[other % 3 == 2 ? other - 2 : other + 1] - start;
                            seen = (f2 == to && t2 == from) || (f2 == from && t2 == to);
                        }
                        if (!seen) diagonals.Add(corner);
                    }
                }
            }
            int32_t* edges = mesh->EdgeArrayData();
            const int32_t inherited = mesh->EdgeCount();
            for (int32_t e = 0; e < inherited; ++e) {
                if (edges[e] >= 0 && edges[e] < sourceVertices) edges[e] = map[edges[e]];
            }
            mesh->SetEdgeCount(inherited + diagonals.GetCount());
            edges = mesh->EdgeArrayData();
            for (int32_t d = 0; d < diagonals.GetCount(); ++d) edges[inherited + d] = diagonals[d];
            if (edgeJobs.GetCount() > 0) {
                origin.Resize(mesh->EdgeCount());
                for (int32_t e = 0; e < mesh->EdgeCount(); ++e) origin[e] = e < inherited ? e : -1;
            }
        }
        if (edgeJobs.GetCount() > 0) TriRemapEdgeValues(edgeJobs, origin);
    } else if (edgeElements.GetCount() > 0) {
        // Without edges there is nothing a by-edge value could describe.
        TriReleaseEdgeElements(*mesh, edgeElements);
    }
    TriReportCleanup(mManager, *source, sourcePoints, cleanup);
    return mesh;
}

FbxMesh* FbxMeshConversion::TriangulateMesh(FbxMesh* mesh)
{
    FbxMesh* result = TriangulateWith(mesh, false);
    if (result != nullptr) result->KeepSourceTopology(*mesh);
    return result;
}

FbxMesh* FbxMeshConversion::TriangulateMeshLegacy(FbxMesh* mesh)
{
    FbxMesh* result = TriangulateWith(mesh, true);
    if (result != nullptr) result->KeepSourceTopology(*mesh);
    return result;
}

FbxNodeAttribute* FbxMeshConversion::Triangulate(FbxNodeAttribute* attribute, bool replace, bool legacy)
{
    if (attribute == nullptr) return nullptr;
    FbxNodeAttribute* result = nullptr;
    FbxNurbs* intermediate = nullptr; // the NURBS a NURBS surface is tessellated through
    switch (static_cast<FbxAttributeType>(attribute->GetAttributeType())) {
    case FbxAttributeType::Mesh: {
        auto* mesh = FbxDeformCast<FbxMesh>(attribute);
        if (mesh == nullptr) return attribute;
        if (mesh->IsTriangleMesh() && !mesh->HasBadPolygons()) return attribute;
        // A mesh that is replaced goes once its triangles are made, and with it the only mesh its topology could
        // be had from: the triangles keep a copy of it only beside a source that stays.
        FbxMesh* triangles = TriangulateWith(mesh, legacy, replace);
        if (triangles != nullptr && !replace) triangles->KeepSourceTopology(*mesh);
        result = triangles;
        break;
    }
    case FbxAttributeType::Nurbs:
        result = ConvertNurbsToMesh(FbxDeformCast<FbxNurbs>(attribute));
        break;
    case FbxAttributeType::Patch:
        result = ConvertPatchToMesh(FbxDeformCast<FbxPatch>(attribute));
        break;
    case FbxAttributeType::NurbsSurface: {
        intermediate = ConvertNurbsSurfaceToNurbs(FbxDeformCast<FbxNurbsSurface>(attribute));
        if (intermediate == nullptr) return nullptr;
        result = ConvertNurbsToMesh(intermediate);
        break;
    }
    default:
        return attribute;
    }
    // The intermediate NURBS only served the tessellation: once the animation has been carried from the surface, it
    // leaves any node it was given and goes.
    auto dropIntermediate = [&] {
        if (intermediate == nullptr) return;
        FbxDynArray<FbxNode*> holders;
        TriCollectNodes(intermediate, holders);
        for (FbxNode* node : holders) node->RemoveNodeAttribute(intermediate);
        RemoveBlendShapes(intermediate, false);
        intermediate->Destroy();
    };
    if (result == nullptr) {
        dropIntermediate();
        return nullptr;
    }

    auto* sourceGeometry = FbxDeformCast<FbxGeometry>(attribute);
    auto* newGeometry = FbxDeformCast<FbxGeometry>(result);
    if (sourceGeometry != nullptr && newGeometry != nullptr) {
        if (auto* scene = FbxDeformCast<FbxScene>(attribute->GetScene())) {
            CopyShapeAnimation(scene, sourceGeometry, newGeometry);
        }
    }
    dropIntermediate();
    FbxDynArray<FbxNode*> nodes;
    TriCollectNodes(attribute, nodes);
    for (FbxNode* node : nodes) {
        if (replace) node->RemoveNodeAttribute(attribute);
        node->AddNodeAttribute(result);
        node->DefaultAttributeIndex.Set(node->AttributeCount() - 1);
    }
    if (replace) {
        if (sourceGeometry != nullptr) RemoveBlendShapes(sourceGeometry, true);
        attribute->Destroy();
    }
    return result;
}

bool FbxMeshConversion::TriangulateScene(FbxScene* scene, bool replace, bool legacy)
{
    if (scene == nullptr) return false;
    const FbxObjectQuery query = FbxObjectQuery::ObjectType(FbxNodeAttribute::StaticClassId());
    FbxDynArray<FbxNodeAttribute*> attributes;
    FbxDynArray<int32_t> destinations;
    const int32_t count = scene->RootProperty().GetSrcObjectCountMatching(query);
    for (int32_t i = 0; i < count; ++i) {
        auto* attribute = static_cast<FbxNodeAttribute*>(scene->RootProperty().GetSrcObjectMatching(query, i));
        if (attribute == nullptr) continue;
        attributes.Add(attribute);
        destinations.Add(attribute->RootProperty().GetDstObjectCount());
    }
    bool result = true;
    for (int32_t i = 0; i < attributes.GetCount(); ++i) {
        // A quit request leaves the attributes after this one as they are.
        if (Platform::IsQuitRequested()) return false;
        FbxNodeAttribute* attribute = attributes[i];
        // An attribute taken apart with an earlier one (a target shape, say) has left the scene.
        if (!scene->RootProperty().IsConnectedSrcObject(attribute)) continue;
        FbxNodeAttribute* converted = Triangulate(attribute, replace, legacy);
        if (converted == nullptr) {
            result = false;
            continue;
        }
        if (replace && converted == attribute) {
            const int32_t now = attribute->RootProperty().GetDstObjectCount();
            if (attribute->RootProperty().GetSrcObjectCount() == 0 && now <= 1 && now < destinations[i]) {
                attribute->Destroy();
            }
        }
    }
    return result;
}

} // namespace Tessarine::fbx
