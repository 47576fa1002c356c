// The vertex streams, bone palettes, skin records and weight maps of the
// object load helpers.

#include "core/renderer/BaseIndexBuffer.h"
#include "core/renderer/BaseVertexBuffer.h"
#include "core/system/LogMessage.h"
#include "platform/os/QuitRequest.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/LoadDiagnostics.h"
#include "resource/MeshGeometry.h"
#include "resource/ObjectImportProperties.h"
#include "resource/ObjectLayer.h"
#include "resource/ObjectLoadHelpers.h"
#include "resource/ObjectLoadTemporaryBuffers.h"
#include "resource/PolygonTriangulation.h"
#include "resource/SubdivisionLevel.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <unordered_set>

namespace Tessarine::TessarineResource::ObjectLoadHelpers {

namespace {
// Names the source in the Check and TESS_LOG calls below, so the messages of these helpers share
// one label.
const char* const kObjectLoadHelpersStreamsSource = "ObjectLoadHelpers";
// Marks an id that has no vertex number yet. Numbers count up from 0, so a remap table cannot hand
// this value out as a real number.
constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

// Maps -1..1 onto a byte and cuts the fraction off: -1 gives 0, 0 gives 127 (from 127.5) and 1
// gives 255. Values outside that range go to the nearer end.
uint32_t PackUnit(float value)
{
    float c = (value * 0.5f + 0.5f) * 255.0f;
    // The test is written as a negation because a comparison with NaN is false. The clamp has to
    // come before the cast, since converting a float that does not fit the integer type is
    // undefined.
    c = !(c >= 0.0f) ? 0.0f : (c > 255.0f ? 255.0f : c); // NaN packs as 0
    return uint32_t(c);
}

// Maps 0..1 onto a byte, cutting the fraction off. Four weights of 0.25 pack as 63 each, so the
// packed weights of a vertex can add up to a little less than 255.
uint32_t PackByte(float value)
{
    float c = value * 255.0f;
    c = !(c >= 0.0f) ? 0.0f : (c > 255.0f ? 255.0f : c); // NaN packs as 0
    return uint32_t(c);
}

// Takes red, green, blue, alpha floats and puts alpha in the top byte, then red, green and blue.
// {1, 0.5, 0, x} without alpha packs as 0xFFFF7F00.
uint32_t PackColour(const float colour[4], bool withAlpha)
{
    const float clamp[4] = {std::clamp(colour[0], 0.0f, 1.0f), std::clamp(colour[1], 0.0f, 1.0f),
                            std::clamp(colour[2], 0.0f, 1.0f), std::clamp(colour[3], 0.0f, 1.0f)};
    // Without alpha the top byte is opaque whatever colour[3] holds. The vertex streams pack this
    // way, while the skin records keep the alpha.
    const uint32_t alpha = withAlpha ? uint32_t(clamp[3] * 255.0f) : 255u;
    return (alpha << 24) | (uint32_t(clamp[0] * 255.0f) << 16) | (uint32_t(clamp[1] * 255.0f) << 8) |
           uint32_t(clamp[2] * 255.0f);
}

// PackColour of a run of colours, most of them alike (a mesh without
// vertex colours has one): a colour of the same bits as the one before
// takes its packed value again.
class ColourPacker {
public:
    explicit ColourPacker(bool withAlpha) : m_withAlpha(withAlpha) {}
    // Each call may change the remembered colour, so one packer must not be shared by ranges that
    // run at the same time. The range bodies below construct their own.
    uint32_t operator()(const float colour[4])
    {
        // Bits are compared, not values: 0.0 and -0.0 count as different, which costs a second
        // packing but gives the same result.
        if (!m_valid || std::memcmp(colour, m_last, sizeof(m_last)) != 0) {
            std::memcpy(m_last, colour, sizeof(m_last));
            m_packed = PackColour(colour, m_withAlpha);
            m_valid = true;
        }
        return m_packed;
    }

private:
    float m_last[4] = {};
    uint32_t m_packed = 0;
    // Needed because m_last starts as zeros: a first colour of all zeros would match it and return
    // 0, where packing without alpha gives 0xFF000000.
    bool m_valid = false;
    bool m_withAlpha;
};

// Returns a reference, so an entry without a map needs a string that outlives the call, hence the
// static one. Callers can then compare names without testing the map pointer.
const std::string& WeightName(const WeightEntry& entry)
{
    static const std::string kEmpty;
    return entry.m_map ? entry.m_map->m_name : kEmpty;
}

// The palette position of a weight map: its bone reference in the mesh,
// then that reference's entry in the geometry's palette.
int32_t FindMeshBoneByWeightMap(const Mesh& mesh, const MeshGeometry& geometry, const std::string& name, bool& tooMany)
{
    // Cleared on each call and set only together with a position that was found, so the caller
    // tests for a negative result first and for this flag second.
    tooMany = false;
    for (size_t r = 0; r < mesh.m_boneReferences.size(); ++r) {
        if (mesh.m_boneReferences[r].m_weightMapName != name) continue;
        for (size_t q = 0; q < geometry.m_bonePalette.size(); ++q)
            if (geometry.m_bonePalette[q] == int32_t(r)) {
                tooMany = q >= mesh.m_boneReferences.size() || q > kMaxBonesPerMesh;
                return int32_t(q);
            }
        // The first reference with the name decides. If the palette lacks it the search ends here,
        // and a later reference of the same name is not tried.
        return -1;
    }
    return -1;
}

// Gives a position in the layer's bone references, not in a geometry's palette. The bone numbers
// of the skin records and those in stream slot 11 are therefore different numberings.
int32_t FindSkinBoneByWeightMap(const ObjectLayer& layer, const std::string& name)
{
    for (size_t i = 0; i < layer.m_boneReferences.size(); ++i)
        if (layer.m_boneReferences[i].m_weightMapName == name) return int32_t(i);
    return -1;
}

// Puts the heaviest weights first, so that taking the first four entries keeps the four largest.
// It reorders the point's own list in place, and later readers of that list see the new order. The
// order of equal weights is not defined.
void SortWeights(WeightList& list)
{
    const int32_t count = std::min(list.m_count, WeightList::kMaxEntries);
    std::sort(list.m_entries, list.m_entries + count,
              [](const WeightEntry& a, const WeightEntry& b) { return a.m_weight > b.m_weight; });
}

// Final weights: divided by their sum when it is positive, then clamped;
// otherwise the whole weight on the first bone.
void FinishWeights(float weights[4], bool normalise)
{
    // With normalise, {2, 1, 1, 0} has the sum 4 and becomes {0.5, 0.25, 0.25, 0}. Without it the
    // same weights are only clamped, to {1, 1, 1, 0}.
    const float sum = weights[0] + weights[1] + weights[2] + weights[3];
    // Written as a negation so that a NaN sum also takes this branch. It keeps the division below
    // from dividing by zero.
    if (!(sum > 0.0f)) {
        weights[0] = 1.0f;
        weights[1] = weights[2] = weights[3] = 0.0f;
        return;
    }
    for (int k = 0; k < 4; ++k) weights[k] = std::clamp(normalise ? weights[k] / sum : weights[k], 0.0f, 1.0f);
}

// One slot's block while a geometry is being filled. A null m_bytes means the geometry does not
// use the slot, which ZeroVertex and HandOverStreams rely on.
struct StreamData {
    std::unique_ptr<uint8_t[]> m_bytes;
    uint32_t m_stride = 0;
    // The offset comes from the stride and not from the size of T: At<float> on a 12 byte slot
    // gives the first of that vertex's three floats.
    template <typename T>
    T* At(uint32_t vertex) { return reinterpret_cast<T*>(m_bytes.get() + size_t(vertex) * m_stride); }
};

// Replaces an id by its vertex number, handing out the next free number the first time the id is
// met. Starting from a cleared table, the ids 7, 3, 7 become 0, 1, 0 and next ends at 2.
void RemapIds(std::vector<uint32_t>& remap, uint32_t& next, uint32_t& id, uint32_t vertexCount, bool fromCorners)
{
    if (!Check(id < vertexCount, kObjectLoadHelpersStreamsSource, "vidx < vertexCount")) {
        // An id beyond the layer's instances falls back to vertex 0 and leaves the table alone, so
        // it cannot index past the end of remap.
        id = 0;
        return;
    }
    if (remap[id] == kNoIndex) {
        // Corners are walked after the triangle indices and should find their ids already
        // numbered. One that does not is reported, yet still gets a number, so its vertex is
        // written like the others.
        if (fromCorners) Check(false, kObjectLoadHelpersStreamsSource, "indexRemapTable[vidx] != 0xffffffff");
        remap[id] = next++;
    }
    id = remap[id];
}

// Puts the whole table back to unnumbered. It has to run between two geometries, or the second
// would take over the vertex numbers of the first.
void ClearRemap(std::vector<uint32_t>& remap)
{
    ForEachRange(remap.size(), 1 << 20, [&](size_t first, size_t last) {
        std::fill(remap.begin() + first, remap.begin() + last, kNoIndex);
    });
}

// The common case of the numbering by first use: a geometry whose indices
// name a run of ids [base, base + n) each for the first time in increasing
// order (every index at most one past the largest before it), and whose
// corners all lie in that run, numbers each id by its place in the run.
// Checked and written by ranges of indices; false (nothing changed) for
// any other geometry, which takes the walk in order.
bool RenumberInOrder(MeshGeometry& geometry, std::vector<uint32_t>& remap, uint32_t& localCount, uint32_t vertexCount)
{
    auto& indices = geometry.m_indices;
    // The run is numbered from 0, so this path only suits a numbering that has not begun.
    if (indices.empty() || localCount != 0) return false;
    const uint32_t base = indices[0];
    // Both ForEachRangePart calls below use this minimum and the same size, so a part number
    // stands for the same range of indices in each. The second pass reads largest[] on that
    // footing.
    constexpr size_t kMinimum = 1 << 20;
    // Each part's largest id, and whether it stays within the layer's ids
    // and at or above the base.
    std::vector<uint32_t> largest(RangeParts(indices.size(), kMinimum), 0);
    // Goes from true to false and never back, so the parts may clear it in any order.
    std::atomic<bool> fits{true};
    ForEachRangePart(indices.size(), kMinimum, [&](size_t part, size_t from, size_t to) {
        uint32_t high = 0;
        bool inside = true;
        for (size_t i = from; i < to; ++i) {
            const uint32_t id = indices[i];
            inside = inside && id < vertexCount && id >= base;
            high = std::max(high, id);
        }
        if (!inside) fits = false;
        largest[part] = high;
    });
    if (!fits) return false;
    // Each part walked from the largest id before it (base - 1 before the
    // first, held one above so that it does not wrap).
    ForEachRangePart(indices.size(), kMinimum, [&](size_t part, size_t from, size_t to) {
        uint64_t high = base;
        // The first pass already found each part's largest id, so a part need not wait for the
        // ones before it. With base 10 and a largest earlier id of 14, high starts at 15, the
        // highest id this part may open with.
        for (size_t before = 0; before < part; ++before) high = std::max<uint64_t>(high, uint64_t(largest[before]) + 1);
        for (size_t i = from; i < to && fits; ++i) {
            const uint64_t id = indices[i];
            // An id above high would leave a gap in the run. From base 5 the indices 5, 6, 7, 6, 8
            // pass, while 5, 7, 6 fail at the 7, as high is then 6.
            if (id > high) fits = false;
            high = std::max(high, id + 1);
        }
    });
    if (!fits) return false;
    // Each new largest id was exactly one above the one before, so the ids from base to top all
    // occur, and the size of the run is also the number of vertices.
    const uint32_t top = *std::max_element(largest.begin(), largest.end());
    const uint32_t count = top - base + 1;
    auto& corners = geometry.m_corners;
    ForEachRange(corners.size(), kMinimum, [&](size_t first, size_t last) {
        bool inside = true;
        // The cast turns a negative corner into a very large number, which the comparison with
        // count then rejects along with the corners past the run's end.
        for (size_t k = first; k < last; ++k)
            inside = inside && uint32_t(corners[k]) >= base && uint32_t(corners[k]) - base < count;
        if (!inside) fits = false;
    });
    if (!fits) return false;
    // The indices are renumbered by subtraction below, but the table still has to be filled: the
    // callers walk it afterwards to learn which vertex each id writes.
    ForEachRange(count, kMinimum, [&](size_t first, size_t last) {
        for (size_t k = first; k < last; ++k) remap[base + k] = uint32_t(k);
    });
    // With base 0 the ids already are the vertex numbers, and the indices and corners stay as they
    // are.
    if (base != 0) {
        ForEachRange(indices.size(), kMinimum, [&](size_t first, size_t last) {
            for (size_t i = first; i < last; ++i) indices[i] -= base;
        });
        ForEachRange(corners.size(), kMinimum, [&](size_t first, size_t last) {
            for (size_t k = first; k < last; ++k) corners[k] -= int32_t(base);
        });
    }
    localCount = count;
    return true;
}

// The two buffer makers a streams' build hands its blocks to.
struct BufferMakers {
    // Takes over the bytes, then the vertex count and the stride. The result may be null, and a
    // reference to it belongs to the caller, who releases it.
    std::function<Core::BaseVertexBuffer*(std::unique_ptr<uint8_t[]>, uint32_t, uint32_t)> m_vertex;
    // Takes over a block of 32 bit indices and their count, with the same rule for the returned
    // reference.
    std::function<Core::BaseIndexBuffer*(std::unique_ptr<uint8_t[]>, uint32_t)> m_index;
};

// The stream slots a geometry's vertices fill (slot 23, the texel
// addresses, needs the vertex total of the whole layer: made once every
// geometry is numbered).
constexpr uint32_t kVertexSlots[] = {0, 1, 2, 3, 4, 5, 6, 7, 11, 22, 24, 25};

// Numbers a geometry's ids by their first use in its indices (the layer's
// ids become the geometry's vertices): the number of vertices.
uint32_t NumberVertices(MeshGeometry& geometry, std::vector<uint32_t>& remap, uint32_t vertexCount)
{
    uint32_t localCount = 0;
    // Keeps whole triangles only, and no more than the geometry counts: 2 triangles with 7 indices
    // keep 6. Indices cut off here do not get vertices. m_numTriangles must therefore be set
    // before the numbering.
    const size_t numIndices = std::min<size_t>(size_t(geometry.m_numTriangles) * 3, geometry.m_indices.size());
    geometry.m_indices.resize(numIndices);
    // A false result has left the geometry and the table unchanged, so the walk below begins from
    // the same state.
    if (!RenumberInOrder(geometry, remap, localCount, vertexCount)) {
        // Triangle indices go first because they set the order of the vertices; the corners then
        // look their numbers up.
        for (uint32_t& id : geometry.m_indices) RemapIds(remap, localCount, id, vertexCount, false);
        for (int32_t& corner : geometry.m_corners) {
            uint32_t id = uint32_t(corner);
            RemapIds(remap, localCount, id, vertexCount, true);
            corner = int32_t(id);
        }
    }
    return localCount;
}

// The blocks of a geometry's streams, left unset: every vertex is written.
void SizeStreams(StreamData (&streams)[MeshGeometry::kNumStreamTypes], uint32_t localCount, bool hasBones,
                 bool separateUv1)
{
    for (uint32_t slot : kVertexSlots) {
        // Slot 6 holds the packed weights and slot 11 the bone numbers; a layer without bones has
        // neither.
        if ((slot == 6 || slot == 11) && !hasBones) continue;
        // Without a second UV set of its own, slot 4 gets the buffer of slot 3 in HandOverStreams
        // and needs no block here.
        if (slot == 4 && !separateUv1) continue;
        streams[slot].m_stride = GetStreamElementSize(slot);
        const size_t bytes = size_t(localCount) * streams[slot].m_stride;
        // A geometry without vertices still gets a one byte block, since a null block would read
        // as a slot that is not used.
        streams[slot].m_bytes.reset(new uint8_t[bytes ? bytes : 1]);
        Platform::Os::PrepareFreshMemory(streams[slot].m_bytes.get(), bytes);
    }
}

// A vertex of zeros (one without its point).
void ZeroVertex(StreamData (&streams)[MeshGeometry::kNumStreamTypes], uint32_t local)
{
    for (const StreamData& stream : streams)
        if (stream.m_bytes) std::memset(stream.m_bytes.get() + size_t(local) * stream.m_stride, 0, stream.m_stride);
}

// The streams and the index buffer handed to the geometry (the one copy of
// its indices), its vertices placed after the layer's before it.
void HandOverStreams(MeshGeometry& geometry, StreamData (&streams)[MeshGeometry::kNumStreamTypes],
                     uint32_t localCount, uint32_t numPoints, bool separateUv1, uint32_t& runningVertex,
                     const BufferMakers& makers)
{
    for (uint32_t slot : kVertexSlots) {
        if (!streams[slot].m_bytes) continue;
        Core::BaseVertexBuffer* buffer =
            makers.m_vertex(std::move(streams[slot].m_bytes), localCount, streams[slot].m_stride);
        geometry.SetStream(buffer, slot);
        // The geometry has the buffer by now, so the reference that came from the maker is given
        // up. A maker may return null, hence the test.
        if (buffer) buffer->Release();
    }
    // Both UV slots share one buffer. This has to follow the loop, which is what sets slot 3.
    if (!separateUv1) geometry.SetStream(geometry.m_streams[3], 4);
    geometry.m_numVertices = localCount;
    geometry.m_numSourcePoints = numPoints;
    // Geometries of 100 and 50 vertices get the bases 0 and 100 and leave runningVertex at 150.
    // The order in which they are handed over thus fixes their places in the vertex texture.
    geometry.m_vertexBase = runningVertex;
    runningVertex += localCount;
    const size_t numIndices = geometry.m_indices.size();
    std::unique_ptr<uint8_t[]> indices(new uint8_t[numIndices ? numIndices * 4 : 4]);
    Platform::Os::PrepareFreshMemory(indices.get(), numIndices * 4, Platform::Os::FreshWriters::After,
                                     Platform::Os::FreshBytes::Overwritten);
    CopyInRanges(indices.get(), geometry.m_indices.data(), numIndices * 4);
    Core::BaseIndexBuffer* indexBuffer = makers.m_index(std::move(indices), uint32_t(numIndices));
    geometry.SetIndexBuffer(indexBuffer);
    if (indexBuffer) indexBuffer->Release();
    // The index buffer now holds the indices, so the vector's memory is freed. From here on
    // m_indices is empty, and its size no longer tells the number of indices.
    geometry.m_indices.clear();
    geometry.m_indices.shrink_to_fit();
}

// Slot 23 of the layer's geometries built now (and of those that hold one):
// each vertex's texel in a texture of the layer's vertex total.
void MakeTexelStreams(const ObjectLayer& layer, const std::unordered_set<const MeshGeometry*>& built,
                      uint32_t runningVertex, const BufferMakers& makers)
{
    uint32_t width = 0, height = 0;
    // The size depends on the vertex total, which is why this step runs after the last
    // HandOverStreams.
    GetVertexTextureSize(width, height, runningVertex);
    for (const auto& mesh : layer.m_meshes) {
        if (!Check(mesh->GetNumSubdivisionLevels() > 0, kObjectLoadHelpersStreamsSource, "mesh->GetNumSubdivisionLevels() > 0")) continue;
        for (const auto& geometry : mesh->GetNewestLevel()->m_geometries) {
            if (!geometry->m_streams[23] && !built.count(geometry.get())) continue;
            const uint32_t count = geometry->m_numVertices;
            // The extra byte keeps the allocation from having size zero when the geometry has no
            // vertices.
            std::unique_ptr<uint8_t[]> bytes(new uint8_t[size_t(count) * 12 + 1]);
            Platform::Os::PrepareFreshMemory(bytes.get(), size_t(count) * 12);
            float* texel = reinterpret_cast<float*>(bytes.get());
            const uint32_t firstVertex = geometry->GetFirstVertex();
            ForEachRange(count, 65536, [&](size_t first, size_t last) {
                for (size_t k = first; k < last; ++k) {
                    const uint32_t g = firstVertex + uint32_t(k);
                    // Addresses the middle of a texel: the half texel added keeps the lookup off
                    // the border between two. In a 64 x 32 texture vertex 70 lies in column 6 of
                    // row 1, giving 6.5 / 64 = 0.1015625 and 1.5 / 32 = 0.046875.
                    texel[k * 3] = float(g % width) / float(width) + 0.5f / float(width);
                    texel[k * 3 + 1] = float(g / width) / float(height) + 0.5f / float(height);
                    texel[k * 3 + 2] = 0.0f;
                }
            });
            Core::BaseVertexBuffer* buffer = makers.m_vertex(std::move(bytes), count, 12);
            geometry->SetStream(buffer, 23);
            if (buffer) buffer->Release();
        }
    }
}
} // namespace

// Packs w into the top byte, then x, y and z. Normals pass -1 for w, which packs as 0: the normal
// (0, 0, 1) becomes 0x007F7FFF. Tangents pass their handedness there.
uint32_t PackVector(float x, float y, float z, float w)
{
    return (PackUnit(w) << 24) | (PackUnit(x) << 16) | (PackUnit(y) << 8) | PackUnit(z);
}

// Finds a power of two size with at least vertexCount texels, doubling the width first, so the
// width is equal to the height or twice it. 5000 vertices pass 64 x 64 = 4096 and stop at 128 x
// 64.
void GetVertexTextureSize(uint32_t& width, uint32_t& height, uint32_t vertexCount)
{
    width = 1;
    height = 1;
    // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits, and the loop
    // would not end for a very large count.
    while (uint64_t(width) * height < vertexCount) {
        if (height < width)
            height *= 2;
        else
            width *= 2;
    }
    // Neither side goes below 32: 40 vertices stop at 8 x 8 and are raised to 32 x 32.
    width = std::max(width, 32u);
    height = std::max(height, 32u);
}

// Works in three steps: a pass over the points finds which streams are needed, each geometry is
// then numbered, filled and handed over, and the texel stream comes last. A layer with deferred
// meshes stops after the first step and stores its vertices for MakeDeferredMeshes. maxWeights is
// only ever raised, so it can gather over several calls.
void BuildVertexStreams(uint32_t numPoints, ObjectLayer* layer, LoadPoint* points, BaseObjectLoaderHandler* handler,
                        int32_t& maxWeights, bool normalisePoints, const PolygonList* madeBy)
{
    ObjectLoadTemporaryBuffers* scratch = ObjectLoadTemporaryBuffers::GetInstance();
    if (!scratch || !layer || !handler) {
        // The normals are still made unit length when no streams can be built, as the points
        // themselves are the caller's.
        if (normalisePoints) NormalisePointNormals(numPoints, points);
        return;
    }
    const uint32_t vertexCount = scratch->GetNumVertexInstances();
    std::vector<uint32_t> remap;
    Platform::Os::ResizeFresh(remap, vertexCount);
    // The numbering tests for kNoIndex, so every entry must hold it first; a leftover 0 would read
    // as vertex 0.
    ClearRemap(remap);

    // A quit request stops the streams at the next block of points or
    // vertices, the layer's geometries left without them. Each point's
    // instances are its own: ranges of points are walked apart.
    // Each point's list is walked to write its instances' points and to
    // look at their second UV set: a list whose walk wrote the points and
    // whose instances' further sets are zeros needs neither.
    const bool chase = !madeBy || !madeBy->m_instancePointsWritten || !madeBy->m_furtherUvSetsAbsent;
    // Each range gathers its bits in a local value and merges them once at its end, so the shared
    // atomic is not touched for every point.
    enum : uint32_t { kBones = 1, kUvNonZero = 2, kUvDiffers = 4 };
    std::atomic<uint32_t> found{0};
    ForEachRange(numPoints, 65536, [&](size_t first, size_t last) {
        uint32_t seen = 0;
        for (size_t p = first; p < last && !Platform::IsQuitRequestedAt(p - first); ++p) {
            LoadPoint& point = points[p];
            if (normalisePoints) Normalise(point.m_normal);
            for (VertexInstance* v = chase ? point.m_instances : nullptr; v; v = v->m_next) {
                // The link back from an instance to its point is what the vertex writers below use
                // to reach the position and the point's own values; an instance without it comes
                // out as zeros.
                v->m_point = &point;
                // A second UV set gets its own stream only if some coordinate of it is not zero
                // and some coordinate differs from the first set by more than 0.0001. A set left
                // at zeros differs from most first sets, so the difference alone would not show
                // that it was filled.
                if (v->m_uv[1][0] != 0.0f || v->m_uv[1][1] != 0.0f) seen |= kUvNonZero;
                if (std::fabs(v->m_uv[1][0] - v->m_uv[0][0]) > 1e-4f || std::fabs(v->m_uv[1][1] - v->m_uv[0][1]) > 1e-4f)
                    seen |= kUvDiffers;
            }
            // Weights count as bones only if an entry has a map with a name; lists of nameless
            // entries leave the layer without bone streams.
            if (point.m_weights)
                for (int32_t i = 0; i < std::min(point.m_weights->m_count, WeightList::kMaxEntries); ++i)
                    if (!WeightName(point.m_weights->m_entries[i]).empty()) seen |= kBones;
        }
        found |= seen;
    });
    // The ranges may have stopped halfway, which makes the gathered flags incomplete, so nothing
    // is decided from them.
    if (Platform::IsQuitRequested()) return;
    const bool hasBones = (found & kBones) != 0;
    const bool separateUv1 = (found & kUvNonZero) && (found & kUvDiffers);

    // A layer whose meshes wait keeps its instances' own values: the rest
    // of its streams is the layer's points' skin records.
    DeferredMeshes* const deferred = layer->m_deferredMeshes.get();
    if (deferred && !deferred->m_ready && !hasBones) {
        Platform::Os::ResizeFresh(deferred->m_vertices, vertexCount);
        // Two floats for each instance, held only if the second set is separate; readers have to
        // test m_separateUv1 before they index it.
        if (separateUv1) Platform::Os::ResizeFresh(deferred->m_uv1, size_t(vertexCount) * 2);
        std::atomic<uint32_t> pointless{0};
        ForEachRange(vertexCount, 65536, [&](size_t first, size_t last) {
            uint32_t missing = 0;
            ColourPacker packColour(false);
            for (size_t id = first; id < last && !Platform::IsQuitRequestedAt(id - first); ++id) {
                const VertexInstance* instance = scratch->GetVertexInstance(uint32_t(id));
                DeferredMeshes::Vertex& vertex = deferred->m_vertices[id];
                if (!instance || !instance->m_point) {
                    // Only an instance that exists but has no point is counted for the report. An
                    // id without an instance is zeroed silently.
                    missing += instance != nullptr;
                    // The point number -1 marks the vertex as having no point, and
                    // MakeDeferredMeshes writes zeros for it.
                    vertex = DeferredMeshes::Vertex{0, 0, 0, 0, -1, {0.0f, 0.0f}};
                    if (separateUv1) deferred->m_uv1[id * 2] = deferred->m_uv1[id * 2 + 1] = 0.0f;
                    continue;
                }
                vertex.m_normal = PackVector(instance->m_normal[0], instance->m_normal[1], instance->m_normal[2], -1.0f);
                vertex.m_colour = packColour(instance->m_colour);
                vertex.m_tangent =
                    PackVector(instance->m_tangent[0], instance->m_tangent[1], instance->m_tangent[2], instance->m_handedness);
                vertex.m_polygon = instance->m_polygonNumber;
                // Stored as an index, not a pointer, because the later build takes the point's
                // values from the layer's skin records, which follow the same order.
                vertex.m_point = int32_t(instance->m_point - points);
                std::memcpy(vertex.m_uv, instance->m_uv[0], 8);
                if (separateUv1) std::memcpy(&deferred->m_uv1[id * 2], instance->m_uv[1], 8);
            }
            pointless += missing;
        });
        // Leaving here keeps m_ready false, so the partly written vertices are not built from.
        if (Platform::IsQuitRequested()) return;
        // Said at the load, as the streams made then say it.
        for (uint32_t k = pointless; k > 0; --k) Check(false, kObjectLoadHelpersStreamsSource, "pInstanceList");
        for (const auto& mesh : layer->m_meshes)
            for (const auto& level : mesh->m_levels)
                for (const auto& geometry : level->m_geometries) geometry->m_numSourcePoints = numPoints;
        deferred->m_separateUv1 = separateUv1;
        deferred->m_numPoints = numPoints;
        // Set last, once every value that MakeDeferredMeshes reads is in place.
        deferred->m_ready = true;
    }
    // The geometries of such a layer get their streams from MakeDeferredMeshes.
    if (deferred) return;

    const BufferMakers makers{
        [handler](std::unique_ptr<uint8_t[]> bytes, uint32_t count, uint32_t stride) {
            return handler->CreateVertexBuffer(std::move(bytes), count, stride);
        },
        [handler](std::unique_ptr<uint8_t[]> indices, uint32_t count) {
            return handler->CreateIndexBuffer(std::move(indices), count);
        }};
    bool tooManyBones = false;
    uint32_t runningVertex = 0;
    // Serves two ends: a set that is not empty means remap holds old numbers and must be cleared,
    // and MakeTexelStreams reads from it which geometries are new.
    std::unordered_set<const MeshGeometry*> built;
    for (const auto& mesh : layer->m_meshes) {
        if (Platform::IsQuitRequested()) return;
        if (!Check(mesh->GetNumSubdivisionLevels() > 0, kObjectLoadHelpersStreamsSource, "mesh->GetNumSubdivisionLevels() > 0")) continue;
        for (const auto& geometryPtr : mesh->GetNewestLevel()->m_geometries) {
            MeshGeometry& geometry = *geometryPtr;
            // A geometry that already has its positions was built before and keeps its streams.
            if (geometry.m_streams[0]) continue;
            if (!built.empty()) ClearRemap(remap);
            const uint32_t localCount = NumberVertices(geometry, remap, vertexCount);
            StreamData streams[MeshGeometry::kNumStreamTypes];
            SizeStreams(streams, localCount, hasBones, separateUv1);

            // A vertex's streams but its bones: one vertex each, written
            // in place (the numbering gives every vertex its own slot). A
            // vertex without its point is zeros.
            auto writeVertex = [&](uint32_t local, const VertexInstance* instance) {
                if (!instance || !instance->m_point) {
                    ZeroVertex(streams, local);
                    return;
                }
                const LoadPoint& point = *instance->m_point;
                std::memcpy(streams[0].At<float>(local), point.m_position, 12);
                *streams[1].At<uint32_t>(local) = PackVector(instance->m_normal[0], instance->m_normal[1], instance->m_normal[2], -1.0f);
                *streams[2].At<uint32_t>(local) = PackColour(instance->m_colour, false);
                std::memcpy(streams[3].At<float>(local), instance->m_uv[0], 8);
                if (separateUv1) std::memcpy(streams[4].At<float>(local), instance->m_uv[1], 8);
                *streams[5].At<float>(local) = point.m_growTime;
                *streams[7].At<uint32_t>(local) =
                    PackVector(instance->m_tangent[0], instance->m_tangent[1], instance->m_tangent[2], instance->m_handedness);
                *streams[22].At<uint32_t>(local) = PackVector(point.m_normal[0], point.m_normal[1], point.m_normal[2], -1.0f);
                *streams[24].At<int32_t>(local) = int32_t(&point - points);
                *streams[25].At<int32_t>(local) = instance->m_polygonNumber;
            };
            if (!hasBones) {
                // Without bones nothing is shared between vertices: ranges
                // of them are written apart, and the vertices without
                // their point are reported afterwards.
                std::atomic<uint32_t> pointless{0};
                ForEachRange(vertexCount, 65536, [&](size_t first, size_t last) {
                    uint32_t missing = 0;
                    for (size_t id = first; id < last && !Platform::IsQuitRequestedAt(id - first); ++id) {
                        // The walk goes over the layer's ids and not over the geometry's vertices:
                        // remap tells where an id's vertex goes, and ids the geometry does not use
                        // are passed over.
                        const uint32_t local = remap[id];
                        if (local == kNoIndex) continue;
                        const VertexInstance* instance = scratch->GetVertexInstance(uint32_t(id));
                        missing += instance && !instance->m_point;
                        writeVertex(local, instance);
                    }
                    pointless += missing;
                });
                if (Platform::IsQuitRequested()) return;
                for (uint32_t k = pointless; k > 0; --k) Check(false, kObjectLoadHelpersStreamsSource, "pInstanceList");
            }
            // With bones the vertices are written one after another: instances of one point share
            // the weight list that SortWeights reorders, and maxWeights and tooManyBones are plain
            // variables.
            for (uint32_t id = 0; hasBones && id < vertexCount; ++id) {
                const uint32_t local = remap[id];
                if (local == kNoIndex) continue;
                const VertexInstance* instance = scratch->GetVertexInstance(id);
                if (!instance || !Check(instance->m_point != nullptr, kObjectLoadHelpersStreamsSource, "pInstanceList")) {
                    writeVertex(local, nullptr);
                    continue;
                }
                writeVertex(local, instance);
                const LoadPoint& point = *instance->m_point;
                // A point without a weight list keeps these values: its whole weight on palette
                // entry 0.
                uint16_t bones[4] = {0, 0, 0, 0};
                float weights[4] = {1.0f, 0.0f, 0.0f, 0.0f};
                if (WeightList* list = point.m_weights) {
                    const int32_t count = std::min(list->m_count, WeightList::kMaxEntries);
                    // Taken before the cut to four, so the caller learns how many weights the
                    // points really carry, up to kMaxEntries.
                    maxWeights = std::max(maxWeights, count);
                    SortWeights(*list);
                    tooManyBones = tooManyBones || count > 4;
                    // Clears the default so that the list's own weights are summed alone. With an
                    // empty list the sum stays 0, and FinishWeights puts the whole weight back on
                    // the first bone.
                    weights[0] = 0.0f;
                    for (int32_t i = 0; i < count; ++i) {
                        bool beyond = false;
                        // Entries past the fourth are looked up too, so their missing bones are
                        // logged, though only the first four are stored.
                        int32_t index = FindMeshBoneByWeightMap(*mesh, geometry, WeightName(list->m_entries[i]), beyond);
                        if (index < 0) {
                            TESS_LOG(1, kObjectLoadHelpersStreamsSource, "") << "Missing Bone";
                            // The entry keeps its weight and moves to palette entry 0, so the
                            // weights still add up.
                            index = 0;
                        } else if (beyond) {
                            TESS_LOG(2, kObjectLoadHelpersStreamsSource, "0") << "Error: max bones allowed per object exceeded";
                            index = 0;
                        }
                        if (i < 4) {
                            bones[i] = uint16_t(index);
                            weights[i] = list->m_entries[i].m_weight;
                        }
                    }
                    // The values 0 and -1 mean there is no extra bone. The cast makes other
                    // negative numbers too large for the palette test. Only the fourth bone's
                    // number is replaced; its weight is left as it was.
                    if (point.m_extraBone != 0 && point.m_extraBone != -1 &&
                        size_t(point.m_extraBone) < geometry.m_bonePalette.size())
                        bones[3] = uint16_t(point.m_extraBone);
                    // Dividing after the cut to four spreads the dropped weights over the kept
                    // ones: 0.4, 0.3, 0.1, 0.1 out of five weights sum to 0.9, and the first
                    // becomes about 0.44.
                    FinishWeights(weights, true);
                }
                // Four 16 bit bone numbers. The weights that go with them are packed in
                // PackVector's byte order, the fourth in the top byte and then the first three.
                std::memcpy(streams[11].At<uint16_t>(local), bones, 8);
                *streams[6].At<uint32_t>(local) = (PackByte(weights[3]) << 24) | (PackByte(weights[0]) << 16) |
                                                  (PackByte(weights[1]) << 8) | PackByte(weights[2]);
            }

            HandOverStreams(geometry, streams, localCount, numPoints, separateUv1, runningVertex, makers);
            built.insert(&geometry);
        }
    }
    // Logged once for the layer, not for each vertex with more than four weights.
    if (tooManyBones) TESS_LOG(1, kObjectLoadHelpersStreamsSource, "") << "Too many bones on vertex";
    MakeTexelStreams(*layer, built, runningVertex, makers);
}

// Builds the streams that BuildVertexStreams put off, from the vertices it stored, the layer's
// polygon data and its skin records. Triangles are made anew from the polygons, then the same
// numbering and handing over run as at the load.
bool MakeDeferredMeshes(const ObjectLayer& layer, DeferredMeshes& deferred)
{
    const LayerPolygonData* data = layer.m_polygonData.get();
    // Returns before changing anything. The skin records must cover all the points, since they
    // supply the positions, normals and grow times.
    if (!deferred.m_ready || !data || layer.m_pointSkin.size() < deferred.m_numPoints) return false;
    const std::vector<PointSkinRecord>& skin = layer.m_pointSkin;
    const uint32_t numInstances = uint32_t(deferred.m_vertices.size());
    // Without row ids the numbered ids are the instance numbers themselves; with them each row is
    // looked up to reach its instance.
    const bool byRows = !deferred.m_rowIds.empty();
    // The ids the blocks number: the polygon data's value rows, each
    // standing for its instance.
    const uint32_t vertexCount = byRows ? uint32_t(deferred.m_rowIds.size()) : numInstances;
    const uint32_t numCorners = data->GetNumCorners();
    const BufferMakers makers{deferred.m_makers.m_vertex, deferred.m_makers.m_index};
    std::vector<uint32_t> remap;
    Platform::Os::ResizeFresh(remap, vertexCount);
    ClearRemap(remap);
    uint32_t runningVertex = 0;
    std::unordered_set<const MeshGeometry*> built;
    for (const auto& mesh : layer.m_meshes) {
        if (!Check(mesh->GetNumSubdivisionLevels() > 0, kObjectLoadHelpersStreamsSource, "mesh->GetNumSubdivisionLevels() > 0")) continue;
        for (const auto& geometryPtr : mesh->GetNewestLevel()->m_geometries) {
            MeshGeometry& geometry = *geometryPtr;
            const auto block = std::find_if(deferred.m_blocks.begin(), deferred.m_blocks.end(),
                                            [&](const DeferredMeshes::Block& b) { return b.m_geometry == &geometry; });
            // Geometries without a block and those already built are passed over, so a repeated
            // call does not build them twice.
            if (block == deferred.m_blocks.end() || geometry.m_streams[0]) continue;
            // The block's polygons of three corners or more, and where each
            // one's triangles and corners start.
            std::vector<uint32_t> polygons;
            polygons.reserve(block->m_numPolygons);
            // The last polygon is held to the polygons that exist, and the sum is taken as size_t
            // so that it does not wrap where size_t has 64 bits.
            const uint32_t lastPolygon =
                uint32_t(std::min<size_t>(size_t(block->m_firstPolygon) + block->m_numPolygons, data->m_polygons.size()));
            for (uint32_t p = block->m_firstPolygon; p < lastPolygon; ++p) {
                const LayerPolygonData::Polygon& polygon = data->m_polygons[p];
                // A polygon whose corners would run past the corner table is left out, as are
                // those of fewer than three corners; they add neither triangles nor an entry in
                // m_polygonSizes.
                if (polygon.m_numCorners >= 3 && uint64_t(polygon.m_firstCorner) + uint32_t(polygon.m_numCorners) <= numCorners)
                    polygons.push_back(p);
            }
            const size_t numPolygons = polygons.size();
            std::vector<uint32_t> firstIndex(numPolygons + 1, 0);
            // A polygon of n corners makes n - 2 triangles. Sizes 3, 4 and 5 give the starts 0, 3,
            // 9 and the total 18. Knowing each start ahead lets the polygons be filled in ranges
            // apart.
            for (size_t k = 0; k < numPolygons; ++k)
                firstIndex[k + 1] = firstIndex[k] + 3 * uint32_t(data->m_polygons[polygons[k]].m_numCorners - 2);
            if (!built.empty()) ClearRemap(remap);
            Platform::Os::ResizeFresh(geometry.m_indices, firstIndex[numPolygons]);
            // The corner starts need no table of their own: a polygon has two corners more than
            // triangles, so polygon k starts at firstIndex[k] / 3 + 2 * k. For sizes 3, 4, 5 the
            // third starts at 9 / 3 + 4 = 7.
            Platform::Os::ResizeFresh(geometry.m_corners, firstIndex[numPolygons] / 3 + 2 * numPolygons);
            Platform::Os::ResizeFresh(geometry.m_polygonSizes, numPolygons);
            // Each polygon's fan, or its ears where it is concave, as the
            // load triangulates it (the same positions).
            ForEachRange(numPolygons, 65536, [&](size_t from, size_t to) {
                for (size_t k = from; k < to; ++k) {
                    const LayerPolygonData::Polygon& polygon = data->m_polygons[polygons[k]];
                    const uint32_t n = uint32_t(polygon.m_numCorners);
                    const size_t at = polygon.m_firstCorner;
                    const auto id = [&](uint32_t c) { return data->ValueOf(at + c); };
                    uint32_t* out = &geometry.m_indices[firstIndex[k]];
                    // A triangle has only one way to be cut and skips the position test. Larger
                    // polygons use their positions only if all their corners name a point with a
                    // skin record.
                    bool inside = n >= 4;
                    for (uint32_t c = 0; c < n && inside; ++c)
                        inside = data->m_pointIndices[at + c] >= 0 && size_t(data->m_pointIndices[at + c]) < skin.size();
                    const auto position = [&](uint32_t c) { return skin[size_t(data->m_pointIndices[at + c])].m_position; };
                    if (inside && TriangulatePolygon(position, n, out)) {
                        // The triangulation writes corner numbers from 0 to n - 1, which are
                        // turned into ids here.
                        for (uint32_t i = 0; i < 3 * (n - 2); ++i) out[i] = id(out[i]);
                    } else {
                        // A fan around corner 0, used for triangles and whenever the triangulation
                        // does not succeed: four corners give 0 1 2 and 0 2 3. It writes all 3 *
                        // (n - 2) places, so nothing of an earlier attempt stays.
                        for (uint32_t i = 1; i + 1 < n; ++i) {
                            *out++ = id(0);
                            *out++ = id(i);
                            *out++ = id(i + 1);
                        }
                    }
                    int32_t* corners = &geometry.m_corners[firstIndex[k] / 3 + 2 * k];
                    for (uint32_t c = 0; c < n; ++c) corners[c] = int32_t(id(c));
                    geometry.m_polygonSizes[k] = int32_t(n);
                }
            });
            const uint32_t localCount = NumberVertices(geometry, remap, vertexCount);
            StreamData streams[MeshGeometry::kNumStreamTypes];
            const bool separateUv1 = deferred.m_separateUv1;
            // No bone slots are asked for, because vertices are only deferred for a layer without
            // bones.
            SizeStreams(streams, localCount, false, separateUv1);
            ForEachRange(vertexCount, 65536, [&](size_t first, size_t last) {
                for (size_t row = first; row < last; ++row) {
                    const uint32_t local = remap[row];
                    if (local == kNoIndex) continue;
                    const uint32_t id = byRows ? deferred.m_rowIds[row] : uint32_t(row);
                    const DeferredMeshes::Vertex* vertex = id < numInstances ? &deferred.m_vertices[id] : nullptr;
                    // Covers a row that names no stored instance, the -1 written for an instance
                    // without its point, and a point past the records. The sign is tested before
                    // the cast.
                    if (!vertex || vertex->m_point < 0 || size_t(vertex->m_point) >= skin.size()) {
                        ZeroVertex(streams, local);
                        continue;
                    }
                    const PointSkinRecord& point = skin[size_t(vertex->m_point)];
                    std::memcpy(streams[0].At<float>(local), point.m_position, 12);
                    *streams[1].At<uint32_t>(local) = vertex->m_normal;
                    *streams[2].At<uint32_t>(local) = vertex->m_colour;
                    std::memcpy(streams[3].At<float>(local), vertex->m_uv, 8);
                    // The second UV set is indexed by the instance id, not by the row or the local
                    // vertex number.
                    if (separateUv1) std::memcpy(streams[4].At<float>(local), &deferred.m_uv1[size_t(id) * 2], 8);
                    *streams[5].At<float>(local) = point.m_growTime;
                    *streams[7].At<uint32_t>(local) = vertex->m_tangent;
                    *streams[22].At<uint32_t>(local) = PackVector(point.m_normal[0], point.m_normal[1], point.m_normal[2], -1.0f);
                    *streams[24].At<int32_t>(local) = vertex->m_point;
                    *streams[25].At<int32_t>(local) = vertex->m_polygon;
                }
            });
            HandOverStreams(geometry, streams, localCount, deferred.m_numPoints, separateUv1, runningVertex, makers);
            built.insert(&geometry);
        }
    }
    MakeTexelStreams(layer, built, runningVertex, makers);
    return true;
}

// Collects the bone names the points use, in the order they are first met. A name is looked up by
// a walk along the table, so its position there stays the same once it is added.
void ResolveBoneNames(uint32_t numPoints, const LoadPoint* points, BoneNameTable& table)
{
    for (uint32_t p = 0; p < numPoints; ++p) {
        const WeightList* list = points[p].m_weights;
        if (!list) continue;
        for (int32_t i = 0; i < std::min(list->m_count, WeightList::kMaxEntries); ++i) {
            const std::string& name = WeightName(list->m_entries[i]);
            auto found = std::find(table.m_names.begin(), table.m_names.end(), name);
            if (found == table.m_names.end()) {
                // A closed table is only checked against: each entry with an unknown name is
                // logged and skipped, and the table stays as it was.
                if (!table.m_allowAdditions) {
                    TESS_LOG(2, kObjectLoadHelpersStreamsSource, "") << "Missing Bone";
                    continue;
                }
                table.m_names.push_back(name);
                // Taken again after the push, which may move the strings and leave the old
                // iterator invalid.
                found = table.m_names.end() - 1;
            }
            // Passing the limit is only logged; the name stays in the table and the walk goes on.
            if (size_t(found - table.m_names.begin()) >= kMaxBoneNames)
                TESS_LOG(2, kObjectLoadHelpersStreamsSource, "") << "Error: max bones allowed per object exceeded";
        }
    }
}

// Keeps one record for each point, in the points' order, for use after the load. Points without
// weights are written in ranges; with weights a single walk looks up their bones.
void BuildPointSkinData(ObjectLayer* layer, uint32_t numPoints, const LoadPoint* points, BaseObjectLoaderHandler* handler,
                        bool returnReadPages, const float* everyColour)
{
    // Does nothing unless the import asks for the vertex data to be kept, and leaves records that
    // already exist alone.
    if (!layer || !handler || !handler->GetImportProperties() || !handler->GetImportProperties()->m_retainVertexData ||
        !layer->m_pointSkin.empty())
        return;
    const bool anyWeights = AnyPointWeights(points, numPoints);
    // Given back as they go, the points' records are made a block at a
    // time, each block's pages taken as it is written rather than all at
    // once beside every point.
    const bool giveBack = returnReadPages && !anyWeights;
    std::vector<PointSkinRecord> records;
    // Reserving the full size keeps the later resizes from moving the vector. That matters because
    // each block's memory is prepared before the resize makes its records.
    if (giveBack) records.reserve(numPoints);
    else Platform::Os::ResizeFresh(records, numPoints);
    // Has to come before the bone lookups below, which search the references gathered here.
    layer->CollectBoneReferences();
    const uint32_t packedEvery = everyColour ? PackColour(everyColour, true) : 0u;
    auto plain = [&](PointSkinRecord& record, const LoadPoint& point, ColourPacker& packColour) {
        // The defaults come first because the lines after it do not set every field: weights and
        // bones, and the colour of a point without instances, keep them.
        record.SetDefaults();
        std::memcpy(record.m_position, point.m_position, 12);
        std::memcpy(record.m_normal, point.m_normal, 12);
        // The point's colour is that of the first instance in its list. When one colour holds for
        // all points, the instance itself is not read.
        if (point.m_instances) record.m_colour = everyColour ? packedEvery : packColour(point.m_instances->m_colour);
        record.m_growTime = point.m_growTime;
        record.m_hairSpawn = point.m_hairSpawn;
        record.m_x = point.m_x;
        record.m_extraMap = point.m_extraMap;
    };
    // Points without weights are records of their own values only: ranges
    // of them are written apart.
    // (A weightless point reads as one with no weights once its page is
    // given back, which is all the weight maps read of it.)
    constexpr size_t kBlock = 262144;
    size_t returned = 0;
    for (size_t begin = 0; !anyWeights && begin < numPoints; begin += kBlock) {
        const size_t end = giveBack ? std::min<size_t>(numPoints, begin + kBlock) : numPoints;
        // The block's fresh pages are taken ahead on several threads: the
        // resize would fault them in one at a time on this one.
        if (giveBack) {
            Platform::Os::PrepareFreshMemory(records.data() + begin, (end - begin) * sizeof(PointSkinRecord),
                                             Platform::Os::FreshWriters::After, Platform::Os::FreshBytes::Overwritten);
            records.resize(end);
        }
        // Each range gives back the pages of its own points; the pages two
        // ranges share go after.
        ForEachRange(end - begin, 65536, [&](size_t first, size_t last) {
            ColourPacker packColour(true);
            for (size_t p = begin + first; p < begin + last; ++p) plain(records[p], points[p], packColour);
            // Comes after the copying loop, as the points' contents are lost once their pages are
            // given back.
            if (giveBack) Platform::Os::ReturnReadPages(points + begin + first, (last - first) * sizeof(LoadPoint), 0);
        });
        // Works from the start of the points up to this block's end and carries on from where the
        // last call got to, which picks up the pages lying across two ranges.
        if (giveBack) returned = Platform::Os::ReturnReadPages(points, end * sizeof(LoadPoint), returned);
        // Without giving back, the first pass already covered all the points; another round would
        // write them again.
        if (!giveBack) break;
    }
    ColourPacker packColour(true);
    for (uint32_t p = 0; anyWeights && p < numPoints; ++p) {
        PointSkinRecord& record = records[p];
        const LoadPoint& point = points[p];
        plain(record, point, packColour);
        if (const WeightList* list = point.m_weights) {
            const int32_t count = std::min(std::min(list->m_count, WeightList::kMaxEntries), 4);
            // Clears the default weights before the list's own go in; an empty list then gets its
            // whole weight on the first bone from FinishWeights.
            for (int32_t i = 0; i < 4; ++i) record.m_weights[i] = 0.0f;
            for (int32_t i = 0; i < count; ++i) {
                const int32_t index = FindSkinBoneByWeightMap(*layer, WeightName(list->m_entries[i]));
                if (index < 0) TESS_LOG(1, kObjectLoadHelpersStreamsSource, "") << "Missing Bone";
                // The number is stored in 16 bits: 32767 and above become -1, the same value that
                // a bone that was not found gets.
                record.m_bones[i] = int16_t(index < INT16_MAX ? index : -1);
                record.m_weights[i] = list->m_entries[i].m_weight;
            }
            // These weights are clamped but not divided by their sum: 0.5 and 0.2 stay so here,
            // where the vertex streams hold about 0.71 and 0.29.
            FinishWeights(record.m_weights, false);
        }
    }
    layer->m_pointSkin = std::move(records);
    // Without weights the table is empty: the points, whose pages may be
    // given back by now, are not walked again to find so (each page would
    // be faulted in once more only to read as zeros).
    BuildWeightMaps(layer, anyWeights ? numPoints : 0, points);
}

// Builds a table with two lists: m_entries holds (map number, weight) pairs for all points in a
// row, and m_pointEntries holds for each point the number of its pairs and the first one.
void BuildWeightMaps(ObjectLayer* layer, uint32_t numPoints, const LoadPoint* points)
{
    if (!layer) return;
    if (layer->m_weightMaps) {
        TESS_LOG(1, kObjectLoadHelpersStreamsSource, "") << "Weightmap data already inited?";
        return;
    }
    auto table = std::make_unique<WeightMapTable>();
    // Maps are told apart by their record's address, not by name, so two records of the same name
    // get a number each.
    std::unordered_map<const BoneRecord*, int32_t> numbers;
    std::vector<const BoneRecord*> maps;
    bool limitLogged = false;
    // Only weights whose map has a source map count. The counting and the filling loop share this
    // test, so they agree on what is an entry.
    auto countable = [](const WeightEntry& entry) { return entry.m_map && entry.m_map->m_sourceMap; };
    size_t total = 0;
    for (uint32_t p = 0; p < numPoints; ++p)
        if (const WeightList* list = points[p].m_weights)
            for (int32_t i = 0; i < std::min(list->m_count, WeightList::kMaxEntries); ++i) total += countable(list->m_entries[i]);
    // With nothing to count the table stays empty but is still given to the layer, so a later call
    // finds it and returns.
    if (total) {
        table->m_pointEntries.assign(size_t(numPoints) * 2, 0);
        for (uint32_t p = 0; p < numPoints; ++p) {
            // The start is written even for a point without weights. Points with 2, 0 and 3
            // entries read (2, 0), (0, 2), (3, 2) as count and start.
            table->m_pointEntries[size_t(p) * 2 + 1] = table->m_numEntries;
            const WeightList* list = points[p].m_weights;
            if (!list) continue;
            for (int32_t i = 0; i < std::min(list->m_count, WeightList::kMaxEntries); ++i) {
                const WeightEntry& entry = list->m_entries[i];
                if (!countable(entry)) continue;
                auto found = numbers.find(entry.m_map);
                if (found == numbers.end()) {
                    // A layer with more distinct weight maps than the table
                    // holds keeps the first ones.
                    if (maps.size() >= kMaxWeightMaps) {
                        if (!limitLogged) TESS_LOG(1, kObjectLoadHelpersStreamsSource, "") << "Warning: too many weight maps";
                        limitLogged = true;
                        // The skipped entry is not counted for its point either, so counts and
                        // starts still match the pairs. Maps that already have a number go on
                        // being added.
                        continue;
                    }
                    found = numbers.emplace(entry.m_map, int32_t(maps.size())).first;
                    maps.push_back(entry.m_map);
                }
                // The weight travels as its float's bits: the GPU passes
                // read (map index, weight) pairs.
                int32_t weightBits = 0;
                std::memcpy(&weightBits, &entry.m_weight, sizeof(weightBits));
                table->m_entries.push_back(found->second);
                table->m_entries.push_back(weightBits);
                table->m_pointEntries[size_t(p) * 2]++;
                table->m_numEntries++;
            }
        }
        table->m_numPoints = int32_t(numPoints);
        table->m_numMaps = int32_t(maps.size());
        // The names follow the map numbers, so a number from m_entries indexes m_names directly.
        for (const BoneRecord* map : maps) table->m_names.push_back(map->m_name);
    }
    layer->m_weightMaps = std::move(table);
}

} // namespace Tessarine::TessarineResource::ObjectLoadHelpers
