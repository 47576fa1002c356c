#include "fwd/objects/ObjectLayer.h"

#include "core/system/LogMessage.h"
#include "d3d11/BufferLimits.h"
#include "d3d11/IndexBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/objects/DistanceFieldCache.h"
#include "fwd/render/DrawCallBatch.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/objects/Mesh.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objects/ParticleMeshData.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "platform/gpu/Device.h"
#include "platform/os/MemoryPages.h"
#include "platform/os/QuitRequest.h"
#include "resource/Object.h"
#include "resource/ObjectLoadHelpers.h"
#include "resource/ObjectLoadTemporaryBuffers.h"
#include "resource/LayerCurves.h"
#include "resource/Material.h"
#include "resource/SubMaterial.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numeric>
#include <tuple>

namespace Tessarine::Fwd {

namespace {

// The light map a node above hands down its subtree (an applied baked
// lightmap, a texture blender's output): every surface drawn below it takes
// it as its baked light.
D3D11::Texture* SubtreeLightMap(const RenderContext& context)
{
    return dynamic_cast<D3D11::Texture*>(static_cast<Core::BaseTexture*>(context.m_subtreeTexture));
}

constexpr const char* kObjectLayerSource = "ObjectLayer.cpp";
namespace OC = ObjectCompute;

// A buffer of `count` elements that fill(out) writes whole, every byte of
// it, straight into the buffer's own storage (fill may share the work among
// threads; nothing is staged, copied or zeroed first).
template <class Fill>
D3D11::StructuredBuffer* MakeWritten(uint32_t count, uint32_t elementSize, const Fill& fill)
{
    if (uint64_t(count) * elementSize == 0) return nullptr;
    auto* buffer = new D3D11::StructuredBuffer();
    if (!buffer->CreateFilled(count, elementSize, false, [&](void* out) { fill(static_cast<uint8_t*>(out)); })) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

// Buffers of `count` elements each, of the element sizes given, written
// together: fill(outs) writes every byte of each straight into its storage
// (outs[k] null where buffer k could not be made, and left null in `made`).
// Each buffer is made and opened inside the one before, so one pass over
// the sources writes them all.
template <class Fill>
void MakeWrittenTogether(uint32_t count, const uint32_t* elementSizes, size_t numBuffers,
                         D3D11::StructuredBuffer** made, uint8_t** outs, const Fill& fill, size_t next = 0)
{
    if (next == numBuffers) {
        fill(outs);
        return;
    }
    outs[next] = nullptr;
    made[next] = MakeWritten(count, elementSizes[next], [&](uint8_t* out) {
        outs[next] = out;
        MakeWrittenTogether(count, elementSizes, numBuffers, made, outs, fill, next + 1);
    });
    if (!made[next] && !outs[next]) MakeWrittenTogether(count, elementSizes, numBuffers, made, outs, fill, next + 1);
}

// A buffer made from `count` elements at `data`: one of a megabyte or more
// copied into its storage by ranges side by side (a smaller one by the
// device, in one call).
D3D11::StructuredBuffer* MakeCopy(const void* data, uint32_t count, uint32_t elementSize)
{
    const size_t bytes = size_t(count) * elementSize;
    if (bytes < (size_t(1) << 20)) return OC::Make(count, elementSize, data);
    return MakeWritten(count, elementSize,
                       [&](uint8_t* out) { TessarineResource::ObjectLoadHelpers::CopyInRanges(out, data, bytes); });
}

template <class T, class Allocator>
D3D11::StructuredBuffer* MakeFrom(const std::vector<T, Allocator>& data, uint32_t elementSize)
{
    return MakeCopy(data.data(), uint32_t(data.size() * sizeof(T) / elementSize), elementSize);
}

// The same, the CPU copy given back once the buffer holds it: a large mesh
// then holds each stream twice only while it is uploaded.
template <class T>
D3D11::StructuredBuffer* MoveFrom(std::vector<T>& data, uint32_t elementSize)
{
    D3D11::StructuredBuffer* buffer = MakeFrom(data, elementSize);
    std::vector<T>().swap(data);
    return buffer;
}

// The one list of rows every stream compared reads, if they read one (a
// layer's values held once a vertex); null otherwise.
template <class Compared>
const uint32_t* SharedRows(const std::vector<Compared>& compared)
{
    const uint32_t* rows = compared.empty() ? nullptr : compared[0].rows;
    for (const Compared& stream : compared)
        if (stream.rows != rows) return nullptr;
    return rows;
}

// WeldCorners of every triangle corner in order, where every stream reads
// the one list of rows: when each row's corners name one point, the rows
// first appear in their order (each new row the one after the highest
// before it, as a layer's vertices are numbered by their first corners) and
// no two rows of one point are alike, the entries are the rows: a corner's
// entry is its row and an entry's corner is its row's first. Two corners of
// one row are alike, so corners of one point are alike exactly when they
// share a row, and the entries, numbered by their first corners, are the
// rows in their order. Checked and written in passes over the corners in
// ranges side by side, then along the rows; false (nothing kept) when any
// of these does not hold, or when the rows are not shared (fewer than two
// corners a row, or more than one row in eight a point's second or later:
// the weld then is the corners', not the rows').
// `hashOf` gives alike corners one hash (of the bits `alike` compares).
template <class Alike, class Hash>
bool WeldByRows(size_t count, const std::vector<uint32_t>& triangles, uint32_t numPoints, const uint32_t* rows,
                const Alike& alike, const Hash& hashOf, std::vector<uint32_t>& welded, std::vector<uint32_t>& indices)
{
    constexpr uint32_t kNone = 0xFFFFFFFFu;
    if (!rows || count == 0 || triangles.size() < count) return false;
    namespace Helpers = TessarineResource::ObjectLoadHelpers;
    // Each range's highest row, and whether its corners name points the
    // layer has.
    const size_t parts = Helpers::RangeParts(count, 65536);
    std::vector<int64_t> highest(parts + 1, -1);
    std::atomic<bool> holds{true};
    Helpers::ForEachRangePart(count, 65536, [&](size_t part, size_t from, size_t to) {
        int64_t top = -1;
        bool inside = true;
        for (size_t k = from; k < to; ++k) {
            top = std::max<int64_t>(top, rows[k]);
            inside = inside && triangles[k] < numPoints;
        }
        highest[part + 1] = top;
        if (!inside) holds = false;
    });
    for (size_t part = 1; part <= parts; ++part) highest[part] = std::max(highest[part], highest[part - 1]);
    const size_t numRows = size_t(highest[parts] + 1);
    if (!holds || numRows > count / 2) return false;
    auto giveUp = [&] {
        std::vector<uint32_t>().swap(welded);
        return false;
    };
    Platform::Os::ResizeFresh(welded, numRows);
    // The rows in order of their first corners; every corner's entry its
    // row, every new row's corner its first.
    Helpers::ForEachRangePart(count, 65536, [&](size_t part, size_t from, size_t to) {
        int64_t top = highest[part];
        for (size_t k = from; k < to; ++k) {
            const uint32_t row = rows[k];
            if (int64_t(row) > top + 1) {
                holds = false;
                return;
            }
            if (int64_t(row) == top + 1) {
                welded[row] = uint32_t(k);
                top = row;
            }
            indices[k] = row;
        }
    });
    if (!holds) return giveUp();
    // Each row's corners name its first corner's point.
    Helpers::ForEachRange(count, 65536, [&](size_t from, size_t to) {
        bool same = true;
        for (size_t k = from; k < to; ++k) same = same && triangles[k] == triangles[welded[rows[k]]];
        if (!same) holds = false;
    });
    if (!holds) return giveUp();
    // No two rows of one point alike: each point's first row, and its later
    // ones (few but for a pole, whose every triangle may hold a UV of its
    // own) by their points. A point of a few rows compares each pair; one
    // of more (a pole's thousands, whose pairs would be millions) sorts its
    // rows by the hash of their values and compares only rows of one hash.
    std::vector<uint32_t> pointRow(numPoints, kNone);
    std::vector<std::pair<uint32_t, uint32_t>> later;
    for (size_t row = 0; row < numRows; ++row) {
        const uint32_t point = triangles[welded[row]];
        if (pointRow[point] == kNone) pointRow[point] = uint32_t(row);
        else if (later.size() >= numRows / 8) return giveUp();
        else later.push_back({point, uint32_t(row)});
    }
    std::sort(later.begin(), later.end());
    constexpr size_t kComparedInPairs = 8;
    std::vector<std::pair<uint64_t, uint32_t>> hashed;
    for (size_t k = 0, end = 0; k < later.size(); k = end) {
        const uint32_t point = later[k].first;
        for (end = k; end < later.size() && later[end].first == point;) ++end;
        hashed.clear();
        hashed.push_back({0, pointRow[point]});
        for (size_t j = k; j < end; ++j) hashed.push_back({0, later[j].second});
        if (hashed.size() > kComparedInPairs) {
            for (auto& [hash, row] : hashed) hash = hashOf(welded[row]);
            std::sort(hashed.begin(), hashed.end());
        }
        for (size_t i = 1; i < hashed.size(); ++i)
            for (size_t j = i; j-- > 0 && hashed[j].first == hashed[i].first;)
                if (alike(welded[hashed[j].second], welded[hashed[i].second])) return giveUp();
    }
    return true;
}

// The corners of a surface welded: corners that name one point and whose
// streams (each `width` floats per row, a row per corner) are alike bit for
// bit share one entry; two corners of one row in every stream are alike
// without a look at the values. `welded` gets the corner number of every entry, `indices` the
// entry of every corner of the list. Entries are numbered in the order of
// their first corner in the list. Being alike is an equality, so a corner's
// entry is that of the first corner of its point alike to it: ranges of
// points find those first corners apart (each walking the list for the
// corners of its own points, in the list's order, passing by the blocks of
// it that name none of them), and ranges of the list then number them.
// A list of every triangle corner in order is given as none (`corners`
// empty, `count` its length): it need not be held.
void WeldCorners(const std::vector<uint32_t>& listed, size_t count, const std::vector<uint32_t>& triangles,
                 uint32_t numPoints, const std::vector<WeldStream>& streams,
                 std::vector<uint32_t>& welded, std::vector<uint32_t>& indices)
{
    const bool inOrder = listed.empty();
    auto corners = [&](size_t k) { return inOrder ? uint32_t(k) : listed[k]; };
    constexpr uint32_t kNone = 0xFFFFFFFFu;
    // A stream shorter than the triangle corners is not compared (one with
    // rows has a row for every triangle corner).
    struct Compared {
        const float* values;
        uint32_t width;
        const uint32_t* rows;
    };
    std::vector<Compared> compared;
    for (const WeldStream& stream : streams)
        if (stream.m_rows || stream.m_values->size() >= size_t(stream.m_width) * triangles.size())
            compared.push_back({stream.m_values->data(), stream.m_width, stream.m_rows});
    // Bit for bit, each stream's usual widths compared with a fixed size
    // (one or two word loads, not a library call per stream and corner).
    auto same = [](const float* x, const float* y, uint32_t width) {
        switch (width) {
        case 2: return std::memcmp(x, y, 8) == 0;
        case 3: return std::memcmp(x, y, 12) == 0;
        case 4: return std::memcmp(x, y, 16) == 0;
        default: return std::memcmp(x, y, width * sizeof(float)) == 0;
        }
    };
    auto alike = [&](uint32_t a, uint32_t b) {
        for (const auto& [values, width, rows] : compared) {
            const size_t ra = rows ? rows[a] : a, rb = rows ? rows[b] : b;
            if (ra != rb && !same(values + size_t(width) * ra, values + size_t(width) * rb, width)) return false;
        }
        return true;
    };
    auto hashOf = [&](uint32_t a) {
        uint64_t hash = 0x9E3779B97F4A7C15ull;
        for (const auto& [values, width, rows] : compared) {
            const float* at = values + size_t(width) * (rows ? rows[a] : a);
            for (uint32_t k = 0; k < width; ++k) {
                uint32_t word;
                std::memcpy(&word, at + k, 4);
                hash = (hash ^ word) * 0x100000001B3ull;
                hash ^= hash >> 29;
            }
        }
        return hash;
    };
    welded.clear();
    indices.clear();
    Platform::Os::ResizeFresh(indices, count);
    if (inOrder && WeldByRows(count, triangles, numPoints, SharedRows(compared), alike, hashOf, welded, indices))
        return;
    welded.clear();
    // First each corner's first alike corner of its point (its own position
    // for the first of its kind); a corner of a point outside the points is
    // always the first of its kind.
    namespace Helpers = TessarineResource::ObjectLoadHelpers;
    std::vector<uint32_t> latest(numPoints, kNone);
    const size_t ranged = std::max<size_t>(numPoints, 1);
    // The ranges of points each block of the list names, the list's ranges
    // apart, so that each range of points walks its own blocks alone.
    constexpr size_t kBlock = 256;
    const size_t numBlocks = (count + kBlock - 1) / kBlock;
    TessarineResource::PointPartBlocks pointParts(ranged, 65536, count, kBlock);
    if (pointParts.Parts() > 1)
        Helpers::ForEachRange(numBlocks, 65536 / kBlock, [&](size_t from, size_t to) {
            for (size_t b = from; b < to; ++b) {
                uint8_t parts = 0;
                for (size_t k = b * kBlock, end = std::min(count, k + kBlock); k < end; ++k)
                    parts |= pointParts.BitOf(triangles[corners(k)]);
                pointParts.Add(b, parts);
            }
        });
    Helpers::ForEachRangePart(ranged, 65536, [&](size_t part, size_t first, size_t last) {
        const bool takesOutside = last == ranged;
        // Per point the latest of its first corners; per first corner its
        // position and the one before of its point.
        std::vector<uint32_t> position, before;
        for (size_t b = 0; b < numBlocks; ++b) {
            if (!pointParts.Names(b, part)) continue;
            for (size_t k = b * kBlock, end = std::min(count, k + kBlock); k < end; ++k) {
                const uint32_t corner = corners(k);
                const uint32_t point = triangles[corner];
                if (point >= numPoints) {
                    if (takesOutside) indices[k] = uint32_t(k);
                    continue;
                }
                if (point < first || point >= last) continue;
                uint32_t found = latest[point];
                while (found != kNone && !alike(corners(position[found]), corner)) found = before[found];
                if (found == kNone) {
                    before.push_back(latest[point]);
                    latest[point] = uint32_t(position.size());
                    position.push_back(uint32_t(k));
                    indices[k] = uint32_t(k);
                } else {
                    indices[k] = position[found];
                }
            }
        }
    });
    // Then the entries numbered in the list's order, ranges of the list
    // apart: each counts its first corners, then numbers them from the
    // counts before it; once every first corner has its entry, each other
    // corner takes its first alike's (an earlier first corner, which that
    // last pass never writes).
    std::vector<uint8_t, Platform::Os::DefaultInitAllocator<uint8_t>> firsts;
    Platform::Os::ResizeFresh(firsts, count);
    std::vector<uint32_t> partFirsts(Helpers::RangeParts(count, 65536) + 1, 0);
    Helpers::ForEachRangePart(count, 65536, [&](size_t part, size_t from, size_t to) {
        uint32_t own = 0;
        for (size_t k = from; k < to; ++k) {
            const bool first = indices[k] == k;
            firsts[k] = first;
            own += first;
        }
        partFirsts[part + 1] = own;
    });
    for (size_t part = 1; part < partFirsts.size(); ++part) partFirsts[part] += partFirsts[part - 1];
    Platform::Os::ResizeFresh(welded, partFirsts.back());
    Helpers::ForEachRangePart(count, 65536, [&](size_t part, size_t from, size_t to) {
        uint32_t next = partFirsts[part];
        for (size_t k = from; k < to; ++k)
            if (firsts[k]) {
                welded[next] = corners(k);
                indices[k] = next++;
            }
    });
    Helpers::ForEachRange(count, 65536, [&](size_t from, size_t to) {
        for (size_t k = from; k < to; ++k)
            if (!firsts[k]) indices[k] = indices[indices[k]];
    });
}

// Set by tests only, for a run of the player through
// TESS_TEST_CORNER_STREAMS=1: every layer keeps its corner streams and draws
// by them, as a layer that something deforms does.
const bool g_cornerStreamsOnly = [] {
    const char* text = std::getenv("TESS_TEST_CORNER_STREAMS");
    return text && std::strcmp(text, "1") == 0;
}();

// The list 0, 1, ..., count - 1, written in place by ranges side by side.
D3D11::StructuredBuffer* MakeCountingList(uint32_t count)
{
    return MakeWritten(count, 4, [&](uint8_t* out) {
        auto* list = reinterpret_cast<uint32_t*>(out);
        TessarineResource::ObjectLoadHelpers::ForEachRange(count, 65536, [&](size_t first, size_t last) {
            std::iota(list + first, list + last, uint32_t(first));
        });
    });
}

D3D11::StructuredBuffer* CountBuffer(uint32_t count)
{
    const uint32_t words[4] = {count, 0, 0, 0};
    return OC::Make(1, 16, words);
}

} // namespace

void ConvertMaterial(const TessarineResource::MaterialShadingState& from, MaterialShadingState& to)
{
    to.Reset();
    std::memcpy(to.m_colour, from.m_colour, sizeof(to.m_colour));
    std::memcpy(to.m_specularColour, from.m_specularColour, sizeof(to.m_specularColour));
    to.m_roughness = from.m_roughness;
    to.m_metallicness = from.m_metallicness;
    to.m_specularity = from.m_specularity;
    to.m_luminosity = from.m_emissiveness;
    to.m_lit = from.m_lit;
    to.m_cullIndex = from.m_backfaceCullMode;
    to.m_blendIndex = from.m_alphaMode == 2 ? 1 : 0;
    to.m_uvScale[0] = from.m_uvScale[0];
    to.m_uvScale[1] = from.m_uvScale[1];
    to.m_uvOffset[0] = from.m_uvOffset[0];
    to.m_uvOffset[1] = from.m_uvOffset[1];
    using Slot = TessarineResource::MaterialShadingState;
    const struct {
        int from;
        MaterialShadingState::TextureSlot to;
    } slots[] = {{Slot::kColourTexture, MaterialShadingState::kColourTexture}};
    for (const auto& s : slots)
        to.m_textures[s.to] = static_cast<D3D11::Texture*>(from.m_textures[s.from].m_texture);
}

namespace {

// A surface whose sub-material carries a multi-material selection draws
// with its second material and the selection settings; any other surface
// with none.
void ApplySurfaceSelection(const TessarineResource::SubMaterial* subMaterial, RenderContext& context)
{
    Scenegraph::ObjectDrawSettings& d = context.m_drawSettings;
    if (!subMaterial || !subMaterial->m_selectionTexture) {
        d.m_materialSelectTexture = nullptr;
        return;
    }
    d.m_materialSelectTexture = static_cast<D3D11::Texture*>(subMaterial->m_selectionTexture);
    d.m_materialSelectThreshold = subMaterial->m_selectionThreshold;
    d.m_materialSelectHardness = subMaterial->m_selectionHardness;
    d.m_materialSelectFalloff = subMaterial->m_selectionMapping;
    d.m_materialSelectFalloffPower = subMaterial->m_selectionFactor;
    d.m_materialSelectFalloffMode = int32_t(subMaterial->m_selectionFlag);
    ConvertMaterial(subMaterial->m_thirdState, context.m_materialState2);
}

// "the mesh of NAME (layer "LAYER")" for records, the layer's name left out
// when it has none; an object without a name (a scene's unnamed mesh) is
// "an unnamed model".
std::string DescribeMesh(const ObjectLayer& layer)
{
    std::string object = !layer.m_object ? "a model" : layer.m_object->m_name.empty() ? "an unnamed model"
                                                                                       : layer.m_object->m_name;
    return "the mesh of " + object +
           (layer.m_name.empty() ? std::string() : " (layer \"" + layer.m_name + "\")");
}

// Returns a borrowed buffer unless the layer owns it.
void GiveBackUnlessOwned(const ObjectLayer& layer, D3D11::StructuredBuffer* buffer)
{
    if (buffer && !layer.Owns(buffer)) OC::GiveBack(buffer);
}

// The elements of one slice of a corner pass bound a slice at a time are a
// multiple of this: whole triangles, whole groups of 64, and views whose
// first byte keeps the device's alignment for elements of 4 bytes and up.
uint32_t CornerSliceUnit()
{
    const Platform::Gpu::Device* device = D3D11::RenderDevice::GetGpuDevice();
    const uint32_t alignment = device ? std::max(device->m_storageBufferAlignment / 4, 1u) : 64u;
    return std::lcm(3u * OC::kGroupSize, alignment);
}

// The entries and corners of one slice of a draw over corner streams wider
// than one view start at a multiple of this: whole triangles, and views
// whose first byte keeps the device's alignment for elements of 4 bytes
// and up.
uint32_t DrawSliceUnit()
{
    const Platform::Gpu::Device* device = D3D11::RenderDevice::GetGpuDevice();
    const uint32_t alignment = device ? std::max(device->m_storageBufferAlignment / 4, 1u) : 64u;
    return std::lcm(3u, alignment);
}

// The point pairs (8 bytes each) the first of their two views holds: as
// many as one view binds, kept to the device's alignment.
uint32_t PairsPerView(uint64_t view)
{
    const uint32_t unit = CornerSliceUnit();
    return uint32_t(std::min<uint64_t>(view / 8 / unit * unit, UINT32_MAX));
}

// Binds elements [first, first + count) of the buffer (clipped to it) to
// the effect's semantic through a range view; nothing bound for none.
void BindRange(BaseShader* effect, const char* semantic, D3D11::StructuredBuffer* buffer, uint32_t first,
               uint32_t count)
{
    D3D11::ShaderParam* p = effect ? effect->GetVariableBySemantic(semantic) : nullptr;
    if (!p) return;
    const uint32_t elements = buffer ? buffer->GetElementCount() : 0;
    count = first < elements ? std::min(count, elements - first) : 0;
    const bool writes = std::strncmp(semantic, "RW", 2) == 0;
    if (writes) p->SetUnorderedAccessView(count ? buffer->GetRangeUnorderedAccessView(first, count) : nullptr);
    else p->SetShaderResourceView(count ? buffer->GetRangeShaderResourceView(first, count) : nullptr);
}

} // namespace

ObjectLayer::ObjectLayer(TessarineResource::Object* object) : TessarineResource::ObjectLayer(object) {}

// Distance volumes built from this layer go with it.
ObjectLayer::~ObjectLayer()
{
    ParticleGPUMeshDataCache::RemoveLayer(this);
    ObjectSDFCache::RemoveObject(this);
    // As the layer's own stores (TessarineResource::ObjectLayer).
    constexpr auto kWithBatch = Platform::Os::PageReturn::WithBatch;
    for (const std::unique_ptr<Level>& level : m_levels) {
        if (!level) continue;
        Platform::Os::FreeWithPages(level->m_polygonGroups, kWithBatch);
        Platform::Os::FreeWithPages(level->m_cagePolygons, kWithBatch);
        Platform::Os::FreeWithPages(level->m_values, kWithBatch);
    }
}

void ObjectLayer::Draw(void* renderContext, void* worldMatrix, void* renderManager)
{
    if (!renderContext || !worldMatrix) return;
    Render(static_cast<RenderContext*>(renderContext), *static_cast<const Core::Matrix44*>(worldMatrix),
           static_cast<RenderManager*>(renderManager));
}

void ObjectLayer::Finish()
{
    TessarineResource::ObjectLayer::Finish();
    if (!D3D11::RenderDevice::GetInstance()) return;
    BuildCurveBuffers();
    CreateGPUResources();
}

void ObjectLayer::BuildCurveBuffers()
{
    m_curveRanges.Reset();
    m_curvePoints.Reset();
    std::vector<uint32_t> ranges;
    std::vector<float> points;
    for (const auto& list : m_curves) {
        if (!list) continue;
        for (const TessarineResource::CurveRecord& curve : list->m_curves) {
            const uint32_t count = curve.m_controlPoints ? curve.m_numControlPoints : 0;
            ranges.push_back(uint32_t(points.size() / 4));
            ranges.push_back(count);
            for (uint32_t k = 0; k < count; ++k)
                points.insert(points.end(), {curve.m_controlPoints[3 * size_t(k)], curve.m_controlPoints[3 * size_t(k) + 1],
                                             curve.m_controlPoints[3 * size_t(k) + 2], float(k)});
        }
    }
    if (ranges.empty() || !D3D11::RenderDevice::GetInstance()) return;
    m_curveRanges.Reset(MakeFrom(ranges, 8));
    if (!points.empty()) m_curvePoints.Reset(MakeFrom(points, 16));
}

std::vector<float> ObjectLayer::GetSubPatchWeights() const
{
    // The loaders keep a point's sub-patch weight in its hair-spawn word.
    std::vector<float> weights(m_pointSkin.size());
    for (size_t i = 0; i < weights.size(); ++i) weights[i] = m_pointSkin[i].m_hairSpawn;
    return weights;
}

void ObjectLayer::GatherPolygonSet(std::vector<const TessarineResource::SubMaterial*>& surfaces,
                                   bool mayLeaveCorners) const
{
    m_polygons = ObjectTopology::PolygonSet();
    m_polygonGroups.clear();
    m_polygonCornersReleased = false;
    m_walkInListOrderPolygons = m_walkInListOrderCorners = 0;
    m_polygons.m_numPoints = uint32_t(m_pointSkin.size());
    surfaces.clear();
    if (!m_polygonData) return;
    const TessarineResource::LayerPolygonData& data = *m_polygonData;
    const uint32_t numPoints = m_polygons.m_numPoints;
    // A polygon is gathered when its corners lie in the data and name the
    // layer's points.
    auto valid = [&](const TessarineResource::LayerPolygonData::Polygon& polygon) {
        if (polygon.m_numCorners <= 0) return false;
        const uint64_t end = uint64_t(polygon.m_firstCorner) + uint32_t(polygon.m_numCorners);
        if (end > data.m_pointIndices.size()) return false;
        bool inRange = true;
        for (uint64_t k = polygon.m_firstCorner; k < end; ++k)
            inRange = inRange && data.m_pointIndices[k] >= 0 && uint32_t(data.m_pointIndices[k]) < numPoints;
        return inRange;
    };
    // Ranges of polygons apart: each counts its polygons and corners and
    // lists its surfaces in the order they first come (the ranges' lists
    // joined in order give the surfaces as one walk meets them), then
    // writes its polygons after the ranges before it. Polygons of one
    // surface come in runs: a range looks a surface up where the run changes.
    using TessarineResource::ObjectLoadHelpers::ForEachRangePart;
    const size_t count = data.m_polygons.size();
    struct Part {
        size_t m_polygons = 0;
        size_t m_corners = 0;
        // Every polygon of the range valid: the writing pass checks none
        // again (it would read every corner twice).
        bool m_allValid = true;
        // Every valid polygon a triangle whose corners follow the one
        // before's in the data's list, every other one of no corners; the
        // first valid one's place there.
        bool m_triangles = true;
        uint64_t m_firstCorner = 0;
        std::vector<const TessarineResource::SubMaterial*> m_surfaces;
    };
    std::vector<Part> parts(TessarineResource::ObjectLoadHelpers::RangeParts(count, 65536));
    // Each part counts into its own copy, stored once: the parts' entries
    // share cache lines.
    ForEachRangePart(count, 65536, [&](size_t part, size_t from, size_t to) {
        Part own;
        const TessarineResource::SubMaterial* lastSurface = nullptr;
        bool triangles = true;
        uint64_t next = 0;
        for (size_t p = from; p < to; ++p) {
            const auto& polygon = data.m_polygons[p];
            if (!valid(polygon)) {
                own.m_allValid = false;
                triangles = triangles && polygon.m_numCorners <= 0;
                continue;
            }
            if (own.m_polygons == 0) next = own.m_firstCorner = polygon.m_firstCorner;
            triangles &= (polygon.m_numCorners == 3) & (polygon.m_firstCorner == next);
            next += 3;
            ++own.m_polygons;
            own.m_corners += uint32_t(polygon.m_numCorners);
            if (own.m_surfaces.empty() || polygon.m_subMaterial != lastSurface) {
                lastSurface = polygon.m_subMaterial;
                if (std::find(own.m_surfaces.begin(), own.m_surfaces.end(), lastSurface) == own.m_surfaces.end())
                    own.m_surfaces.push_back(lastSurface);
            }
        }
        own.m_triangles = triangles;
        parts[part] = std::move(own);
    });
    size_t polygons = 0, corners = 0;
    // Whether the corners gathered would be the data's own list, whole and
    // in order (every polygon gathered a triangle, each after the one
    // before; none left out that has corners).
    bool ownList = true;
    for (const Part& part : parts) {
        ownList = ownList && part.m_triangles && (part.m_polygons == 0 || part.m_firstCorner == corners);
        polygons += part.m_polygons;
        corners += part.m_corners;
        for (const TessarineResource::SubMaterial* surface : part.m_surfaces)
            if (std::find(surfaces.begin(), surfaces.end(), surface) == surfaces.end()) surfaces.push_back(surface);
    }
    ownList = ownList && corners == data.m_pointIndices.size();
    if (ownList) {
        m_walkInListOrderPolygons = count;
        m_walkInListOrderCorners = corners;
    }
    // Such corners are left in the data when the caller allows (they are
    // gathered again, as any given back, when a reader first asks).
    const bool leaveCorners = mayLeaveCorners && ownList && corners > 0;
    m_polygonCornersReleased = leaveCorners;
    // Every entry is written below: the fresh pages are taken ahead on
    // several threads rather than one at a time by the zeroing resize.
    Platform::Os::ResizeFresh(m_polygons.m_counts, polygons);
    if (!leaveCorners) Platform::Os::ResizeFresh(m_polygons.m_corners, corners);
    Platform::Os::ResizeFresh(m_polygonGroups, polygons);
    ForEachRangePart(count, 65536, [&](size_t part, size_t from, size_t to) {
        size_t at = 0, corner = 0;
        for (size_t k = 0; k < part; ++k) {
            at += parts[k].m_polygons;
            corner += parts[k].m_corners;
        }
        const TessarineResource::SubMaterial* lastSurface = nullptr;
        uint32_t lastGroup = 0;
        bool looked = false;
        const bool allValid = parts[part].m_allValid;
        for (size_t p = from; p < to; ++p) {
            const auto& polygon = data.m_polygons[p];
            if (!allValid && !valid(polygon)) continue;
            const uint32_t n = uint32_t(polygon.m_numCorners);
            m_polygons.m_counts[at] = n;
            if (!leaveCorners)
                std::copy(data.m_pointIndices.begin() + long(polygon.m_firstCorner),
                          data.m_pointIndices.begin() + long(polygon.m_firstCorner + n),
                          m_polygons.m_corners.begin() + long(corner));
            corner += n;
            if (!looked || polygon.m_subMaterial != lastSurface) {
                lastGroup = uint32_t(std::find(surfaces.begin(), surfaces.end(), polygon.m_subMaterial) - surfaces.begin());
                lastSurface = polygon.m_subMaterial;
                looked = true;
            }
            m_polygonGroups[at++] = lastGroup;
        }
    });
}

void ObjectLayer::GatherPolygons(bool mayLeaveCorners)
{
    std::vector<const TessarineResource::SubMaterial*> surfaces;
    GatherPolygonSet(surfaces, mayLeaveCorners);
    m_groups.clear();
    m_groups.resize(surfaces.size());
    for (size_t g = 0; g < surfaces.size(); ++g) m_groups[g].m_subMaterial = const_cast<TessarineResource::SubMaterial*>(surfaces[g]);
}

void ObjectLayer::ReleasePolygonCorners()
{
    // Only what the polygon data gives again: the counts stay (they are
    // asked every frame by the nodes drawing the layer). Corners left in
    // the data by the gather leave their draw groups to give back.
    if (!m_polygonData || (m_polygons.m_corners.empty() && !m_polygonCornersReleased)) return;
    decltype(m_polygons.m_corners)().swap(m_polygons.m_corners);
    std::vector<uint32_t>().swap(m_polygonGroups);
    m_polygonCornersReleased = true;
}

void ObjectLayer::GatherPolygonCornersAgain() const
{
    std::vector<const TessarineResource::SubMaterial*> surfaces;
    GatherPolygonSet(surfaces);
}

bool ObjectLayer::Owns(const D3D11::StructuredBuffer* buffer) const
{
    if (!buffer) return false;
    for (const D3D11::StructuredBuffer* own :
         {m_positions.Get(), m_pointNormals.Get(), m_uvs.Get(), m_drawUVs.Get(), m_colours.Get(), m_cornerNormals.Get(),
          m_cornerTangents.Get(), m_triangleIndices.Get(), m_cornerUVs[0].Get(), m_cornerUVs[1].Get(),
          m_cornerUVs[2].Get(), m_cornerUVs[3].Get(), m_triangleMaterials.Get()})
        if (own == buffer) return true;
    for (const DrawGroup& group : m_groups)
        for (const D3D11::StructuredBuffer* own :
             {group.m_vertexList.Get(), group.m_vertexPoints.Get(), group.m_vertexNormals.Get(),
              group.m_vertexTangents.Get(), group.m_vertexUVs[0].Get(), group.m_vertexUVs[1].Get(),
              group.m_vertexUVs[2].Get(), group.m_vertexUVs[3].Get()})
            if (own == buffer) return true;
    return false;
}

uint64_t ObjectLayer::EstimateBufferBytes(uint64_t points, uint64_t corners, uint32_t uvSets)
{
    // Per point: positions, normals, UVs (two forms), colours, bones and
    // weights, sub-patch weights, its polygon, smoothing and neighbour
    // lists and their entries, its piece. Per corner: the triangle
    // indices, normals, tangents and UVs, the surface's indices, corner
    // lists and welded lists with its draw indices, the polygon corners,
    // corner pairs and edges, and its share of the edge tables.
    constexpr uint64_t kPerPoint = 160, kPerCorner = 100, kPerCornerUVSet = 8;
    return points * kPerPoint + corners * (kPerCorner + kPerCornerUVSet * (std::max(uvSets, 1u) - 1));
}

namespace {

// Whether a mesh of so many points and triangle corners fits the budget;
// when not, the record that names its size.
bool MeshFitsBudget(const ObjectLayer& layer, uint64_t points, uint64_t corners, uint32_t uvSets, uint64_t budget)
{
    const uint64_t bytes = ObjectLayer::EstimateBufferBytes(points, corners, uvSets);
    if (bytes <= budget) return true;
    TESS_LOG(2, kObjectLayerSource, "") << "Error: " << DescribeMesh(layer) << " has " << corners / 3 << " triangles and "
                             << points << " points, whose buffers take about " << bytes << " bytes, more than the "
                             << (budget >> 20) << " MB budget of one mesh: it is not drawn.";
    return false;
}

} // namespace

bool ObjectLayer::FitsMemoryBudget(uint64_t budget) const
{
    uint64_t corners = 0;
    uint32_t uvSets = 1;
    if (m_polygonData) {
        for (const auto& polygon : m_polygonData->m_polygons)
            if (polygon.m_numCorners >= 3) corners += 3 * uint64_t(polygon.m_numCorners - 2);
        for (const auto& set : m_polygonData->m_uv) uvSets += set.empty() ? 0 : 1;
    }
    return MeshFitsBudget(*this, m_pointSkin.size(), corners, uvSets, budget);
}

bool ObjectLayer::AcceptsMesh(uint64_t points, uint64_t triangleCorners, uint32_t uvSets)
{
    if (m_overBudget) return false;
    if (MeshFitsBudget(*this, points, triangleCorners, uvSets, D3D11::GetMeshMemoryBudget())) return true;
    m_overBudget = true;
    return false;
}

bool ObjectLayer::CreateGPUResources()
{
    if (m_built) return true;
    if (!D3D11::RenderDevice::GetInstance() || m_pointSkin.empty() || m_overBudget) return false;
    // A mesh too large for the budget is refused before its buffers are
    // made, once.
    if (!FitsMemoryBudget(D3D11::GetMeshMemoryBudget())) {
        m_overBudget = true;
        return false;
    }
    // A layer of triangles in the data's order, about to be built from the
    // data, needs its gathered corners no sooner than it gives them back
    // (its polygon buffers share its triangle corners): they stay the
    // data's list.
    GatherPolygons(m_polygonData && !m_cornerDataReleased);
    m_buildingLayer = true;
    BuildVertexBuffers();
    m_buildingLayer = false;
    if (Platform::IsQuitRequested()) {
        TESS_LOG(1, kObjectLayerSource, "") << "Quit requested: the buffers of " << DescribeMesh(*this) << " are left unmade.";
        return false;
    }
    // Made already, and the corners given back, where the layer has
    // triangle corners (see BuildVertexBuffers).
    if (!m_polygonCornersReleased) {
        CreatePolygonBuffers();
        CheckPassBuffers();
        ReleasePolygonCorners();
    }
    // The render meshes' blocks map their corners back to the layer's points
    // through buffers each block makes when it is first dispatched or drawn.
    m_built = true;
    return true;
}

void ObjectLayer::BuildVertexBuffers()
{
    const uint32_t n = uint32_t(m_pointSkin.size());
    for (Buffer* b : {std::addressof(m_positions), std::addressof(m_pointNormals), std::addressof(m_uvs),
                      std::addressof(m_drawUVs), std::addressof(m_colours), std::addressof(m_boneIndices),
                      std::addressof(m_boneWeights), std::addressof(m_subPatchWeights),
                      std::addressof(m_weightMapOffsets), std::addressof(m_weightMapEntries),
                      std::addressof(m_pointCountBuffer)})
        b->Reset();
    if (n == 0) return;
    // The first build of a layer with polygons welds its corners before its
    // point streams exist: the corner sources it compares are never held
    // beside them, and they are made once the sources are gathered into the
    // vertices' values (nothing on the way reads them).
    const bool polygons = m_polygonData && !m_polygons.m_counts.empty();
    if (polygons && !m_cornerDataReleased) BuildTriangleCorners(n);
    BuildPointStreams(n);
    if (polygons) PointSurfacesAtPointStreams();
}

void ObjectLayer::PointSurfacesAtPointStreams()
{
    for (DrawGroup& group : m_groups) {
        group.m_geometry->m_positions = m_positions.Get();
        group.m_geometry->m_normals = m_pointNormals.Get();
        group.m_geometry->m_uvs = m_drawUVs.Get();
    }
}

void ObjectLayer::BuildPointStreams(uint32_t n)
{
    // The streams of the points' own values are made together and written in
    // one pass over the points, ranges of points side by side (each point's
    // own values only), straight into the buffers.
    using Point = TessarineResource::PointSkinRecord;
    auto bits = [](float value) {
        uint32_t word;
        std::memcpy(&word, &value, 4);
        return word;
    };
    {
        Buffer* streams[] = {&m_positions, &m_pointNormals, &m_colours, &m_boneIndices, &m_boneWeights,
                             &m_subPatchWeights};
        constexpr size_t kStreams = std::size(streams);
        const uint32_t sizes[kStreams] = {16, 16, 4, 8, 4, 4};
        D3D11::StructuredBuffer* made[kStreams] = {};
        uint8_t* outs[kStreams] = {};
        MakeWrittenTogether(n, sizes, kStreams, made, outs, [&](uint8_t* const* out) {
            auto* positions = reinterpret_cast<uint32_t*>(out[0]);
            auto* normals = reinterpret_cast<uint32_t*>(out[1]);
            auto* colours = reinterpret_cast<uint32_t*>(out[2]);
            auto* bones = reinterpret_cast<uint32_t*>(out[3]);
            auto* weights = reinterpret_cast<uint32_t*>(out[4]);
            auto* subPatch = reinterpret_cast<uint32_t*>(out[5]);
            TessarineResource::ObjectLoadHelpers::ForEachRange(n, 65536, [&](size_t first, size_t last) {
                for (size_t i = first; i < last; ++i) {
                    const Point& p = m_pointSkin[i];
                    if (positions) {
                        uint32_t* o = positions + 4 * i;
                        for (int k = 0; k < 3; ++k) o[k] = bits(p.m_position[k]);
                        o[3] = bits(0.005f + std::max(p.m_growTime, 0.0f));
                    }
                    if (normals) {
                        uint32_t* o = normals + 4 * i;
                        for (int k = 0; k < 3; ++k) o[k] = bits(p.m_normal[k]);
                        o[3] = bits(p.m_growTime);
                    }
                    // The records keep the loaders' packing (red in bits
                    // 16-23, blue in 0-7); every effect reads vertex colours
                    // with red in the lowest byte.
                    if (colours)
                        colours[i] = (p.m_colour & 0xFF00FF00u) | ((p.m_colour >> 16) & 0xFFu) |
                                     ((p.m_colour & 0xFFu) << 16);
                    if (bones) {
                        bones[2 * i] = uint16_t(p.m_bones[0]) | uint32_t(uint16_t(p.m_bones[1])) << 16;
                        bones[2 * i + 1] = uint16_t(p.m_bones[2]) | uint32_t(uint16_t(p.m_bones[3])) << 16;
                    }
                    if (weights) {
                        uint32_t packed = 0;
                        for (int k = 0; k < 4; ++k) {
                            const float w = std::clamp(p.m_weights[k] * 255.0f, 0.0f, 255.0f);
                            packed |= uint32_t(w) << (8 * k);
                        }
                        weights[i] = packed;
                    }
                    // The loaders keep a point's sub-patch weight in its
                    // hair-spawn word.
                    if (subPatch) subPatch[i] = bits(p.m_hairSpawn);
                }
            });
        });
        for (size_t k = 0; k < kStreams; ++k) streams[k]->Reset(made[k]);
    }
    // One UV a point: the first polygon naming the point wins (its first
    // corner there with a UV of -100000 or more); unnamed points get (0, 0).
    // Ranges of polygons side by side: each corner with a UV offers its
    // place in the polygons' walk (the corners of the polygons before it
    // counted) and its own number, as one key, to its point's slot, which
    // keeps the least; ranges of points then turn each slot's key into its
    // corner's UV in place. Every corner is read once, however many ranges
    // there are.
    constexpr uint64_t kUnnamed = ~uint64_t(0);
    std::vector<uint64_t> uvs;
    Platform::Os::ResizeFresh(uvs, n);
    const TessarineResource::LayerPolygonData* data =
            m_polygonData && !m_polygonData->m_uv0.empty() ? m_polygonData.get() : nullptr;
    namespace Helpers = TessarineResource::ObjectLoadHelpers;
    Helpers::ForEachRange(n, 65536, [&](size_t first, size_t last) {
        std::fill(uvs.begin() + long(first), uvs.begin() + long(last), kUnnamed);
    });
    auto uvOf = [&](size_t corner) -> const float* {
        const float* uv = data->CornerUv(0, corner);
        return uv && uv[0] >= -100000.0f ? uv : nullptr;
    };
    // A corner's offer: its point's slot keeps the least key.
    auto offer = [&](size_t corner, uint64_t walked) {
        if (corner >= data->m_pointIndices.size() || corner > 0xFFFFFFFFu) return;
        const int32_t point = data->m_pointIndices[corner];
        if (point < 0 || uint32_t(point) >= n) return;
        // (A walk past 2^32 corners keeps its later ones in their corners'
        // order.)
        const uint64_t key = std::min<uint64_t>(walked, 0xFFFFFFFEu) << 32 | uint64_t(corner);
        std::atomic_ref<uint64_t> slot(uvs[size_t(point)]);
        uint64_t seen = slot.load(std::memory_order_relaxed);
        if (key >= seen || !uvOf(corner)) return;
        while (key < seen && !slot.compare_exchange_weak(seen, key, std::memory_order_relaxed)) {
        }
    };
    // Polygons whose walk is the list's order (as the gather found them)
    // offer the list's corners in turn, their records unread.
    const bool walkInListOrder = data && m_walkInListOrderPolygons == data->m_polygons.size() &&
                                 m_walkInListOrderCorners == data->m_pointIndices.size() && m_walkInListOrderCorners > 0;
    if (walkInListOrder)
        Helpers::ForEachRange(m_walkInListOrderCorners, 65536, [&](size_t first, size_t last) {
            for (size_t corner = first; corner < last; ++corner) offer(corner, corner);
        });
    else if (data)
        Helpers::ForEachRangeAfterCounts<uint64_t>(data->m_polygons.size(), 65536, [&](size_t from, size_t to) {
            uint64_t corners = 0;
            for (size_t p = from; p < to; ++p) corners += uint64_t(std::max(data->m_polygons[p].m_numCorners, 0));
            return corners;
        }, [&](size_t from, size_t to, uint64_t walked) {
            for (size_t p = from; p < to; ++p) {
                const TessarineResource::LayerPolygonData::Polygon& polygon = data->m_polygons[p];
                for (int32_t c = 0; c < polygon.m_numCorners; ++c, ++walked)
                    offer(size_t(polygon.m_firstCorner) + size_t(c), walked);
            }
        });
    Helpers::ForEachRange(n, 65536, [&](size_t first, size_t last) {
        for (size_t i = first; i < last; ++i) {
            const float* uv = uvs[i] == kUnnamed ? nullptr : uvOf(size_t(uvs[i] & 0xFFFFFFFFu));
            const float values[2] = {uv ? uv[0] : 0.0f, uv ? uv[1] : 0.0f};
            std::memcpy(&uvs[i], values, 8);
        }
    });
    m_drawUVs.Reset(MakeWritten(n, 16, [&](uint8_t* out) {
        Helpers::ForEachRange(n, 65536, [&](size_t first, size_t last) {
            for (size_t i = first; i < last; ++i) {
                auto* o = reinterpret_cast<uint32_t*>(out) + 4 * i;
                std::memcpy(o, &uvs[i], 8);
                o[2] = o[3] = 0;
            }
        });
    }));
    m_uvs.Reset(MoveFrom(uvs, 8));
    if (m_weightMaps && !m_weightMaps->m_pointEntries.empty() && !m_weightMaps->m_entries.empty()) {
        m_weightMapOffsets.Reset(MakeFrom(m_weightMaps->m_pointEntries, 8));
        m_weightMapEntries.Reset(MakeFrom(m_weightMaps->m_entries, 8));
    }
    m_pointCountBuffer.Reset(CountBuffer(n));
}

namespace {

// Every valid polygon's first triangle corner in firstOut (numPolygons + 1
// entries, 0 first), each polygon of 3 (corners - 2) of them. Whether every
// polygon is a valid triangle whose corners are its triangle corners: a
// corner source's values are then its stream's, in the stream's order.
// Ranges of polygons apart: each writes its polygons' triangle corners
// where their firsts go, then turns them into firsts from the ranges'
// sums before it.
bool CountTriangleCorners(const TessarineResource::LayerPolygonData& data, uint32_t n, std::vector<uint32_t>& firstOut)
{
    const uint32_t numPolygons = uint32_t(data.m_polygons.size());
    std::atomic<bool> allInOrder{true};
    TessarineResource::ObjectLoadHelpers::ForEachRangeAfterCounts<uint32_t>(
            numPolygons, 65536,
            [&](size_t from, size_t to) {
                uint32_t sum = 0;
                for (size_t p = from; p < to; ++p) {
                    const auto& polygon = data.m_polygons[p];
                    const uint32_t c = polygon.m_numCorners > 0 ? uint32_t(polygon.m_numCorners) : 0;
                    bool valid = c >= 3 && uint64_t(polygon.m_firstCorner) + c <= data.m_pointIndices.size();
                    for (uint32_t k = 0; valid && k < c; ++k) {
                        const int32_t point = data.m_pointIndices[polygon.m_firstCorner + k];
                        valid = point >= 0 && uint32_t(point) < n;
                    }
                    firstOut[p + 1] = valid ? 3 * (c - 2) : 0;
                    sum += firstOut[p + 1];
                }
                return sum;
            },
            [&](size_t from, size_t to, uint32_t first) {
                bool inOrder = true;
                for (size_t p = from; p < to; ++p) {
                    const uint32_t made = firstOut[p + 1];
                    inOrder = inOrder && made == 3 && data.m_polygons[p].m_numCorners == 3 &&
                              data.m_polygons[p].m_firstCorner == first;
                    first += made;
                    firstOut[p + 1] = first;
                }
                if (!inOrder) allInOrder = false;
            });
    return allInOrder;
}

// write(triangle corner, polygon corner) for every corner of the fans of
// polygons [first, last).
template <class Write>
void ForEachFanCorner(const TessarineResource::LayerPolygonData& data, const std::vector<uint32_t>& firstOut,
                      size_t first, size_t last, const Write& write)
{
    TessarineResource::ObjectLoadHelpers::ForEachRange(last - first, 65536, [&](size_t from, size_t to) {
        for (size_t p = first + from; p < first + to; ++p) {
            size_t out = firstOut[p];
            if (firstOut[p + 1] == out) continue;
            const auto& polygon = data.m_polygons[p];
            const uint32_t c = uint32_t(polygon.m_numCorners);
            for (uint32_t k = 1; k + 1 < c; ++k)
                for (uint32_t corner : {0u, k, k + 1}) write(out++, size_t(polygon.m_firstCorner) + corner);
        }
    });
}

// The row of every triangle corner's values in the polygon data: its value
// index where the polygon corners are the triangle corners, else gathered
// through the fans into cornerRows (none where the rows are the corners). A
// source with a row for each of them is read through the rows, never copied
// out a corner at a time.
const uint32_t* TriangleCornerRows(const TessarineResource::LayerPolygonData& data,
                                   const std::vector<uint32_t>& firstOut, size_t corners, bool cornersInOrder,
                                   std::vector<uint32_t>& cornerRows)
{
    const uint32_t numPolygons = uint32_t(data.m_polygons.size());
    const uint32_t* rows = nullptr;
    const bool indexInOrder = data.m_valueIndices.empty() || data.m_valueIndices.size() >= corners;
    if (cornersInOrder && indexInOrder) {
        if (!data.m_valueIndices.empty()) rows = data.m_valueIndices.data();
    } else if (corners > 0) {
        Platform::Os::ResizeFresh(cornerRows, corners);
        ForEachFanCorner(data, firstOut, 0, numPolygons,
                         [&](size_t out, size_t at) { cornerRows[out] = data.ValueOf(at); });
        rows = cornerRows.data();
    }
    return rows;
}

// How many rows a source needs: one for each triangle corner, or for each
// row they name.
size_t RowsNeeded(const uint32_t* rows, size_t corners)
{
    size_t rowsNeeded = corners;
    if (rows) {
        std::atomic<uint32_t> highest{0};
        TessarineResource::ObjectLoadHelpers::ForEachRange(corners, 65536, [&](size_t first, size_t last) {
            uint32_t part = 0;
            for (size_t c = first; c < last; ++c) part = std::max(part, rows[c]);
            for (uint32_t seen = highest; part > seen && !highest.compare_exchange_weak(seen, part);) {
            }
        });
        rowsNeeded = size_t(highest.load()) + 1;
    }
    return rowsNeeded;
}

// Each triangle's draw group, ranges of the gathered polygons apart.
std::vector<uint32_t> TriangleGroupsOf(const ObjectTopology::PolygonSet& polygons,
                                       const std::vector<uint32_t>& polygonGroups)
{
    std::vector<uint32_t> triangleGroups;
    const size_t gathered = polygons.m_counts.size();
    auto trianglesOf = [&](size_t p) { return polygons.m_counts[p] >= 3 ? size_t(polygons.m_counts[p] - 2) : 0; };
    TessarineResource::ObjectLoadHelpers::ForEachRangeAfterCounts<size_t>(
            gathered, 65536,
            [&](size_t from, size_t to) {
                size_t sum = 0;
                for (size_t p = from; p < to; ++p) sum += trianglesOf(p);
                return sum;
            },
            [&](size_t total) { triangleGroups.resize(total); },
            [&](size_t from, size_t to, size_t at) {
                for (size_t p = from; p < to; ++p)
                    for (size_t k = trianglesOf(p); k > 0; --k) triangleGroups[at++] = polygonGroups[p];
            });
    return triangleGroups;
}

} // namespace

void ObjectLayer::BuildTriangleCorners(uint32_t n)
{
    // Triangle corners: fans of every polygon, with the corners' own data.
    // Made once: the corners' CPU copies go once these streams are made.
    auto& data = *m_polygonData;
    std::vector<uint32_t> triangles;
    std::vector<float> cornerUVs[4], cornerNormals, cornerTangents;
    std::vector<float>* uvSets[4] = {&data.UvSet(0), &data.UvSet(1), &data.UvSet(2), &data.UvSet(3)};
    // Every valid polygon's first triangle corner; each stream is then
    // written polygon by polygon in place, polygons in parallel ranges.
    const uint32_t numPolygons = uint32_t(data.m_polygons.size());
    std::vector<uint32_t> firstOut(numPolygons + 1, 0);
    // Whether every polygon is a valid triangle whose corners are its
    // triangle corners (the usual layer of a triangulated file).
    const bool cornersInOrder = CountTriangleCorners(data, n, firstOut);
    const size_t corners = firstOut[numPolygons];
    auto forEachCorner = [&](size_t first, size_t last, const auto& write) {
        ForEachFanCorner(data, firstOut, first, last, write);
    };
    Platform::Os::ResizeFresh(triangles, corners);
    forEachCorner(0, numPolygons, [&](size_t out, size_t at) { triangles[out] = uint32_t(data.m_pointIndices[at]); });
    std::vector<uint32_t> cornerRows;
    const uint32_t* rows = TriangleCornerRows(data, firstOut, corners, cornersInOrder, cornerRows);
    const size_t rowsNeeded = RowsNeeded(rows, corners);
    m_triangleIndices.Reset(MakeFrom(triangles, 4));
    const std::vector<uint32_t> triangleGroups = TriangleGroupsOf(m_polygons, m_polygonGroups);
    // Building the layer, the polygons' buffers and checks need no more
    // than the triangle corners: the gathered corners and draw groups go
    // now, before the corner streams are made, not once the surfaces are.
    // A layer of triangles whose corners its triangle buffer holds gives its
    // corners back first (its polygon buffers need only their counts).
    // The polygons' corner points of such a layer are its triangle corners
    // too: held once while the layer is built, and given back to the
    // polygon data (its CPU readers' copy) once the surfaces are made.
    const bool triangleCorners = m_buildingLayer && PolygonsAreTriangleCorners();
    const bool pointsAreTriangles = triangleCorners && cornersInOrder && data.m_pointIndices.size() == corners;
    if (pointsAreTriangles) decltype(data.m_pointIndices)().swap(data.m_pointIndices);
    if (m_buildingLayer) {
        if (triangleCorners) ReleasePolygonCorners();
        CreatePolygonBuffers();
        CheckPassBuffers();
        ReleasePolygonCorners();
    }
    // The surfaces weld their corners from the streams' CPU copies only when
    // the streams fit one storage-buffer view (wider ones are drawn a slice
    // at a time, never welded). Otherwise no stream is held whole on the
    // CPU: its buffer is written in place, and the corners' own data (normals, tangents and further UV
    // sets, read for these streams only; what stays of the corners serves
    // the CPU's readers: the polygons, their points and the first UV set)
    // goes as soon as its stream is made. A large mesh then holds each of
    // these once, never its source, its CPU copy and its buffer together.
    const bool welded = uint64_t(corners) * 16 <= D3D11::GetMaxStorageBufferView();
    // Welded surfaces of a layer that nothing is known to deform draw by
    // shared vertices: the corner streams' values go to the vertices'
    // streams, and the corner streams are made only when first read.
    // Their lists (4 bytes an entry) bind as one view; corner streams wider
    // than one are then made, when asked, a slice at a time.
    m_sharedVertices = uint64_t(corners) * 4 <= D3D11::GetMaxStorageBufferView() && corners > 0 && m_buildingLayer &&
                       MayShareVertices();
    m_cornerStreamsMade = !m_sharedVertices;
    CornerSources sharedSources;
    // What the surfaces weld by: per stream its values and floats a corner.
    std::vector<WeldStream> weldStreams;
    // A stream of `width` floats a triangle corner; put(values, polygon
    // corner) writes one corner's. `source` holds `sourceWidth` floats a
    // row: where it has every triangle corner's row, the surfaces weld from
    // it (no copy is made) and, of the same width and in the corners'
    // order, the buffer is made straight from it. Answers whether the source
    // serves the weld (and must stay until the surfaces are made).
    // With shared vertices no corner stream is made here: `shared` gets
    // the values the vertices' streams are written from.
    auto makeStream = [&](Buffer& buffer, std::vector<float>& values, uint32_t width, std::vector<float>& source,
                          uint32_t sourceWidth, CornerSource& shared, bool releasable, const auto& put) {
        buffer.Reset();
        if (corners == 0) return false;
        const bool fromSource = source.size() >= size_t(sourceWidth) * rowsNeeded;
        if (m_sharedVertices) {
            if (!fromSource) {
                Platform::Os::ResizeFresh(values, width * corners);
                forEachCorner(0, numPolygons, [&](size_t out, size_t at) { put(&values[width * out], at); });
            }
            shared = fromSource ? CornerSource{source.data(), sourceWidth, width, releasable ? &source : nullptr, rows}
                                : CornerSource{values.data(), width, width, &values};
            weldStreams.push_back({fromSource ? &source : &values, fromSource ? sourceWidth : width,
                                   fromSource ? rows : nullptr});
            return fromSource;
        }
        if (fromSource && sourceWidth == width && !rows) {
            buffer.Reset(MakeCopy(source.data(), uint32_t(corners), 4 * width));
            if (welded) weldStreams.push_back({&source, sourceWidth});
            return welded;
        }
        if (welded && !fromSource) {
            Platform::Os::ResizeFresh(values, width * corners);
            forEachCorner(0, numPolygons, [&](size_t out, size_t at) { put(&values[width * out], at); });
            buffer.Reset(MakeFrom(values, 4 * width));
            weldStreams.push_back({&values, width});
            return false;
        }
        buffer.Reset(MakeWritten(uint32_t(corners), 4 * width, [&](uint8_t* out) {
            float* to = reinterpret_cast<float*>(out);
            forEachCorner(0, numPolygons, [&](size_t corner, size_t at) { put(to + width * corner, at); });
        }));
        if (welded && fromSource) weldStreams.push_back({&source, sourceWidth, rows});
        return welded && fromSource;
    };
    auto release = [](std::vector<float>& values) { std::vector<float>().swap(values); };
    // The corner sources the surfaces weld from, given back once they are
    // made; the others as soon as their streams are.
    std::vector<std::vector<float>*> weldSources;
    auto releaseSource = [&](std::vector<float>& source, bool serves) {
        if (serves) weldSources.push_back(&source);
        else release(source);
    };
    const bool tangentsServe = makeStream(m_cornerTangents, cornerTangents, 4, data.m_tangents, 4, sharedSources[5], true,
                                          [&](float* out, size_t at) {
        const float* tangent = data.CornerTangent(at);
        for (size_t k = 0; k < 4; ++k) out[k] = tangent ? tangent[k] : 0.0f;
    });
    releaseSource(data.m_tangents, tangentsServe);
    const bool normalsServe = makeStream(m_cornerNormals, cornerNormals, 4, data.m_normals, 3, sharedSources[0], true,
                                         [&](float* out, size_t at) {
        const float* normal = data.CornerNormal(at);
        for (size_t k = 0; k < 3; ++k) out[k] = normal ? normal[k] : 0.0f;
        out[3] = 0.0f;
    });
    releaseSource(data.m_normals, normalsServe);
    for (int set = 0; set < 4; ++set) {
        std::vector<float>& from = *uvSets[set];
        if (from.empty()) m_cornerUVs[set].Reset();
        else {
            const bool serves = makeStream(m_cornerUVs[set], cornerUVs[set], 2, from, 2, sharedSources[1 + size_t(set)],
                                           set > 0, [&](float* out, size_t at) {
                const float* uv = data.CornerUv(uint32_t(set), at);
                out[0] = uv ? uv[0] : 0.0f;
                out[1] = uv ? uv[1] : 0.0f;
            });
            if (set > 0) releaseSource(from, serves);
        }
        if (set > 0 && from.empty()) release(from);
    }
    m_cornerDataReleased = true;
    std::vector<uint32_t>().swap(firstOut);
    if (!m_triangleCountBuffer) m_triangleCountBuffer.Reset(CountBuffer(uint32_t(triangles.size() / 3)));

    if (triangleGroups.size() == triangles.size() / 3) m_triangleMaterials.Reset(MakeFrom(triangleGroups, 4));
    BuildDrawGroups(m_groups, triangleGroups, triangles, n, true, m_triangleIndices,
                    welded || m_sharedVertices ? &weldStreams : nullptr, m_sharedVertices ? &sharedSources : nullptr);
    // A surface of more vertices than a view binds keeps its corners (and
    // is drawn a slice at a time): the layer's corner streams are made now,
    // from their sources.
    if (m_sharedVertices && std::any_of(m_groups.begin(), m_groups.end(), [](const DrawGroup& group) {
            return group.m_geometry->m_cornerCount > 0 && !group.m_vertexList;
        })) {
        Buffer* made[6] = {&m_cornerNormals, &m_cornerUVs[0], &m_cornerUVs[1],
                           &m_cornerUVs[2],  &m_cornerUVs[3], &m_cornerTangents};
        for (size_t k = 0; k < sharedSources.size(); ++k) {
            const CornerSource& source = sharedSources[k];
            if (!source.m_values || source.m_drawnWidth == 0) continue;
            const uint32_t copied = std::min(source.m_width, source.m_drawnWidth);
            made[k]->Reset(MakeWritten(uint32_t(corners), 4 * source.m_drawnWidth, [&](uint8_t* out) {
                TessarineResource::ObjectLoadHelpers::ForEachRange(corners, 65536, [&](size_t first, size_t last) {
                    for (size_t c = first; c < last; ++c) {
                        float* to = reinterpret_cast<float*>(out) + size_t(source.m_drawnWidth) * c;
                        std::fill(to, to + source.m_drawnWidth, 0.0f);
                        std::memcpy(to, source.m_values + size_t(source.m_width) * source.RowOf(c),
                                    4 * size_t(copied));
                    }
                });
            }));
        }
        for (DrawGroup& group : m_groups)
            if (group.m_vertexList && !group.m_cornerList)
                group.m_cornerList.Reset(MakeCountingList(group.m_vertexList->GetElementCount()));
        m_cornerStreamsMade = true;
        m_sharedVertices = std::any_of(m_groups.begin(), m_groups.end(),
                                       [](const DrawGroup& group) { return group.m_vertexList.Get() != nullptr; });
        PointSurfacesAtCornerStreams();
    }
    if (m_sharedVertices) {
        uint64_t vertices = 0;
        for (const DrawGroup& group : m_groups) vertices += group.m_vertexPoints ? group.m_vertexPoints->GetElementCount() : 0;
        TESS_LOG(Core::LogLevel::Info, kObjectLayerSource, "")
            << "Note: " << DescribeMesh(*this) << " draws its " << corners << " triangle corners by " << vertices
            << " shared vertices.";
    }
    for (std::vector<float>* source : weldSources) release(*source);
    if (pointsAreTriangles) data.m_pointIndices.assign(triangles.begin(), triangles.end());
}

void ObjectLayer::BuildDrawGroups(std::vector<DrawGroup>& groups, const std::vector<uint32_t>& triangleGroups,
                                  const std::vector<uint32_t>& triangles, uint32_t numPoints, bool levelZero,
                                  D3D11::StructuredBuffer* cornerPoints,
                                  const std::vector<WeldStream>* cornerStreams,
                                  const CornerSources* sharedSources)
{
    size_t slices = 0;
    for (uint32_t g = 0; g < groups.size(); ++g) {
        DrawGroup& group = groups[g];
        const size_t numTriangles = std::min(triangleGroups.size(), triangles.size() / 3);
        const size_t own = size_t(std::count(triangleGroups.begin(), triangleGroups.begin() + long(numTriangles), g));
        // A surface of every triangle of the layer draws the layer's own
        // triangle corners (in their order), never a copy of them.
        const bool allTriangles = own == triangles.size() / 3 && 3 * own == triangles.size();
        // A surface of all of them draws every triangle corner in order: its
        // corner list is the corners' numbers, held on the GPU only.
        std::vector<uint32_t> ownIndices, corners;
        if (!allTriangles) {
            ownIndices.reserve(3 * own);
            corners.reserve(3 * own);
        }
        for (size_t t = 0; !allTriangles && t < numTriangles; ++t)
            if (triangleGroups[t] == g) {
                ownIndices.insert(ownIndices.end(), triangles.begin() + long(3 * t), triangles.begin() + long(3 * t + 3));
                corners.insert(corners.end(), {uint32_t(3 * t), uint32_t(3 * t + 1), uint32_t(3 * t + 2)});
            }
        const std::vector<uint32_t>& indices = allTriangles ? triangles : ownIndices;
        // ... and on the GPU too, at level 0.
        const bool everyTriangle = levelZero && cornerPoints && allTriangles &&
                                   cornerPoints->GetElementCount() == triangles.size() &&
                                   cornerPoints->GetElementSize() == 4;
        if (everyTriangle) group.m_indices = Buffer::Share(cornerPoints);
        else group.m_indices.Reset(MakeFrom(indices, 4));
        const size_t numCorners = allTriangles ? triangles.size() : corners.size();
        auto cornerOf = [&](size_t k) { return allTriangles ? uint32_t(k) : corners[k]; };
        // Drawn by shared vertices, such a list is read by the corner draws
        // and the corner streams' gathering only: it is made when they are.
        group.m_cornerList.Reset();
        if (allTriangles && !sharedSources) group.m_cornerList.Reset(MakeCountingList(uint32_t(numCorners)));
        else if (!allTriangles) group.m_cornerList.Reset(MakeFrom(corners, 4));
        if (group.m_subMaterial) ConvertMaterial(group.m_subMaterial->m_currentState, group.m_material);
        BaseGeometry& geometry = *group.m_geometry;
        geometry.m_positions = levelZero ? m_positions.Get() : nullptr;
        geometry.m_normals = levelZero ? m_pointNormals.Get() : nullptr;
        geometry.m_uvs = levelZero ? m_drawUVs.Get() : nullptr;
        geometry.m_indices = group.m_indices;
        geometry.m_vertexCount = numPoints;
        geometry.m_indexCount = uint32_t(indices.size());
        // The effects that read corners draw the corners' own normals and
        // UVs (hard edges, UV seams); a level has no streams of its own: the
        // ones its passes made this frame stand in when drawn.
        geometry.m_cornerList = group.m_cornerList;
        geometry.m_cornerPoints = cornerPoints;
        geometry.m_cornerNormals = levelZero ? m_cornerNormals.Get() : nullptr;
        geometry.m_cornerUVs = levelZero ? m_cornerUVs[0].Get() : nullptr;
        geometry.m_cornerCount = uint32_t(numCorners);
        // Corner streams wider than one storage-buffer view are drawn a
        // slice at a time (and not welded: a welded vertex may name a
        // corner of any slice).
        geometry.m_cornerSlices = BaseGeometry::SliceCorners(numCorners, cornerOf, uint32_t(triangles.size()),
                                                             D3D11::GetMaxStorageBufferView(), DrawSliceUnit());
        slices += geometry.m_cornerSlices.size();
        // Level 0's corner list welded, so that a vertex its triangles share
        // is shaded once.
        group.m_weldedCorners.Reset(nullptr);
        group.m_weldedIndices = Core::Ref<D3D11::IndexBuffer>();
        if (cornerStreams && numCorners > 0 && (geometry.m_cornerSlices.empty() || sharedSources) &&
            D3D11::RenderDevice::GetInstance()) {
            std::vector<uint32_t> welded, weldedIndices;
            WeldCorners(corners, numCorners, triangles, numPoints, *cornerStreams, welded, weldedIndices);
            if (sharedSources) {
                std::vector<uint32_t>().swap(corners);
                // The sources go with the last surface unless one before
                // keeps its corners (which are then made from them).
                const bool last = g + 1 == groups.size() &&
                                  std::all_of(groups.begin(), groups.begin() + g, [](const DrawGroup& before) {
                                      return before.m_vertexList || before.m_geometry->m_cornerCount == 0;
                                  });
                MakeSharedVertices(group, triangles, welded, weldedIndices, *sharedSources, last);
            } else if (welded.size() < numCorners) {
                Core::Ref<D3D11::IndexBuffer> drawIndices(new D3D11::IndexBuffer());
                if (drawIndices->Create(uint32_t(weldedIndices.size() * 4), false, weldedIndices.data(), false)) {
                    group.m_weldedCorners.Reset(MakeFrom(welded, 4));
                    group.m_weldedIndices = drawIndices;
                }
            }
        }
        // The corner list is read no further: a large surface gives it back
        // before its draw indices are made.
        std::vector<uint32_t>().swap(corners);
        if (allTriangles && sharedSources && !group.m_vertexList && numCorners > 0)
            group.m_cornerList.Reset(MakeCountingList(uint32_t(numCorners)));
        // Until the list is made, the vertex list stands for it (what a
        // draw by shared vertices reads).
        geometry.m_cornerList = group.m_cornerList ? group.m_cornerList.Get() : group.m_vertexList.Get();
        geometry.m_weldedCorners = group.m_weldedCorners;
        geometry.m_weldedIndices = group.m_weldedIndices;
        geometry.m_vertexList = group.m_vertexList;
        geometry.m_vertexPoints = group.m_vertexPoints;
        geometry.m_vertexNormals = group.m_vertexNormals;
        geometry.m_vertexTangents = group.m_vertexTangents;
        for (int set = 0; set < 4; ++set) geometry.m_vertexUVs[set] = group.m_vertexUVs[set];
        geometry.m_makeCornerStreams = nullptr;
        if (group.m_vertexList)
            geometry.m_makeCornerStreams = [this, g](ObjectGeometryState& state) {
                EnsureCornerStreams();
                const DrawGroup& surface = m_groups[g];
                if (state.m_cornerListBuffer == surface.m_vertexList.Get())
                    state.m_cornerListBuffer = surface.m_cornerList;
                if (!state.m_indexBuffer) state.m_indexBuffer = m_triangleIndices;
                if (!state.m_normalBuffer) state.m_normalBuffer = m_cornerNormals;
                for (int set = 0; set < 4; ++set)
                    if (!state.m_uvBuffers[set]) state.m_uvBuffers[set] = m_cornerUVs[set];
                if (!state.m_tangentBuffer) state.m_tangentBuffer = m_cornerTangents;
            };
        const D3D11::StructuredBuffer* weldedStreams[7] = {cornerPoints,       m_cornerNormals.Get(),
                                                           m_cornerUVs[0].Get(), m_cornerUVs[1].Get(),
                                                           m_cornerUVs[2].Get(), m_cornerUVs[3].Get(),
                                                           m_cornerTangents.Get()};
        std::copy(std::begin(weldedStreams), std::end(weldedStreams), std::begin(geometry.m_weldedStreams));
        // The effects read every stream they draw by point, so the surface
        // draws indexed: each point's vertex work is done once, not once per
        // corner.
        geometry.SetIndexBuffer(nullptr);
        if (!indices.empty() && D3D11::RenderDevice::GetInstance()) {
            // A surface of every triangle draws them from the layer's
            // triangle buffer, which holds these indices already.
            Core::Ref<D3D11::IndexBuffer> drawIndices(new D3D11::IndexBuffer());
            const bool shared = everyTriangle && drawIndices->ShareStorage(cornerPoints->GetBuffer());
            if (shared || drawIndices->Create(uint32_t(indices.size() * 4), false, indices.data(), false))
                geometry.SetIndexBuffer(drawIndices);
        }
        geometry.SetBounds(m_boundsMin, m_boundsMax);
        // Points that move as they are drawn (bones, morphs, a point
        // animation) may turn a surface inside out.
        geometry.m_closedSign = levelZero && !m_pointAnimation && m_boneReferences.empty() && m_morphs.empty() &&
                                        m_pointSkin.size() >= numPoints
                                    ? ObjectTopology::ClosedSurfaceSign(indices.data(), indices.size() / 3, numPoints,
                                                                        m_pointSkin.data()->m_position,
                                                                        sizeof(TessarineResource::PointSkinRecord))
                                    : 0;
        group.m_mesh.m_geometry = &geometry;
        group.m_mesh.m_material = &group.m_material;
        group.m_mesh.m_blendMode = group.m_material.m_blendIndex == 1 ? 2 : 0;
        group.m_mesh.m_triangles = int32_t(indices.size() / 3);
        geometry.GetBounds(group.m_mesh.m_bounds);
    }
    if (slices > 0 && levelZero)
        TESS_LOG(1, kObjectLayerSource, "") << "Note: the corner streams of " << DescribeMesh(*this) << " ("
                                 << triangles.size() << " triangle corners) are wider than one storage buffer view: "
                                 << "its surfaces draw them in " << slices << " slices.";
}

void ObjectLayer::MakeSharedVertices(DrawGroup& group, const std::vector<uint32_t>& triangles,
                                     const std::vector<uint32_t>& welded, std::vector<uint32_t>& indices,
                                     const CornerSources& sources, bool lastSurface)
{
    const uint32_t vertices = uint32_t(welded.size());
    if (vertices == 0 || indices.empty() || uint64_t(vertices) * 16 > D3D11::GetMaxStorageBufferView()) return;
    // The last surface made, each source the layer keeps for nothing else
    // is first gathered in place into its vertices' values, and the rest of
    // its pages given back, before any of the vertices' buffers is made: the
    // sources are never held whole beside them. Vertex v's first corner,
    // welded[v], is never before v (the vertices are numbered in the order
    // of their first corners), so the copy front to back reads no value it
    // has overwritten.
    std::array<const float*, std::tuple_size_v<CornerSources>> gathered{};
    for (size_t k = 0; k < sources.size(); ++k) {
        const CornerSource& source = sources[k];
        if (!lastSurface || !source.m_values || source.m_drawnWidth == 0 || !source.m_owner || source.m_rows ||
            source.m_owner->data() != source.m_values ||
            source.m_owner->size() < size_t(source.m_width) * (size_t(welded.back()) + 1))
            continue;
        float* values = source.m_owner->data();
        const size_t width = source.m_width;
        for (size_t v = 0; v < vertices; ++v)
            if (welded[v] != v) std::memmove(values + width * v, values + width * welded[v], 4 * width);
        Platform::Os::ReturnReadPages(values, 4 * source.m_owner->size(),
                                                                        4 * width * vertices);
        gathered[k] = values;
    }
    // Each stream written straight into its buffer, ranges of vertices side
    // by side: put(out, v, corner) writes vertex v, whose values are those of
    // its first corner, welded[v].
    auto vertexStream = [&](uint32_t elementSize, const auto& put) {
        return MakeWritten(vertices, elementSize, [&](uint8_t* out) {
            TessarineResource::ObjectLoadHelpers::ForEachRange(vertices, 65536, [&](size_t first, size_t last) {
                for (size_t v = first; v < last; ++v) put(out + size_t(elementSize) * v, v, welded[v]);
            });
        });
    };
    group.m_vertexPoints.Reset(vertexStream(4, [&](uint8_t* out, size_t, uint32_t corner) {
        std::memcpy(out, &triangles[corner], 4);
    }));
    Buffer* streams[6] = {&group.m_vertexNormals, &group.m_vertexUVs[0], &group.m_vertexUVs[1],
                          &group.m_vertexUVs[2],  &group.m_vertexUVs[3], &group.m_vertexTangents};
    for (size_t k = 0; k < sources.size(); ++k) {
        const CornerSource& source = sources[k];
        streams[k]->Reset();
        if (!source.m_values || source.m_drawnWidth == 0) continue;
        const uint32_t copied = std::min(source.m_width, source.m_drawnWidth);
        const float* values = gathered[k] ? gathered[k] : source.m_values;
        streams[k]->Reset(vertexStream(4 * source.m_drawnWidth, [&](uint8_t* out, size_t v, uint32_t corner) {
            std::memset(out, 0, 4 * size_t(source.m_drawnWidth));
            std::memcpy(out, values + size_t(source.m_width) * (gathered[k] ? v : source.RowOf(corner)),
                        4 * size_t(copied));
        }));
        // The last surface made, a source the layer keeps for nothing else
        // goes as soon as its vertices hold it.
        if (lastSurface && source.m_owner) std::vector<float>().swap(*source.m_owner);
    }
    // The welded draw names every vertex once, in order; the vertex list is
    // also its index buffer.
    group.m_weldedCorners.Reset(MakeCountingList(vertices));
    group.m_vertexList.Reset(MoveFrom(indices, 4));
    Core::Ref<D3D11::IndexBuffer> drawIndices(new D3D11::IndexBuffer());
    if (group.m_vertexList && drawIndices->ShareStorage(group.m_vertexList->GetBuffer()))
        group.m_weldedIndices = drawIndices;
}

bool ObjectLayer::MayShareVertices() const
{
    return !g_cornerStreamsOnly && !m_pointAnimation && m_boneReferences.empty() && m_morphs.empty();
}

void ObjectLayer::EnsureCornerStreams() const
{
    if (m_cornerStreamsMade) return;
    auto* self = const_cast<ObjectLayer*>(this);
    self->m_cornerStreamsMade = true;
    const uint32_t corners = m_triangleIndices ? m_triangleIndices->GetElementCount() : 0;
    BaseShader* effect = corners ? AcquireObjectEffect(ObjectEffect::kDeform) : nullptr;
    if (!effect) {
        TESS_LOG(2, kObjectLayerSource, "") << "Error: the corner streams of " << DescribeMesh(*this)
                                           << " cannot be made: its deformations and corner passes draw without them.";
        return;
    }
    // Every stream the surfaces' vertices hold, gathered corner by corner
    // from them: each entry of a surface's corner list gives its corner the
    // values of its vertex.
    // A surface of every triangle has its list of them made now.
    for (DrawGroup& group : self->m_groups)
        if (group.m_vertexList && !group.m_cornerList)
            group.m_cornerList.Reset(MakeCountingList(group.m_vertexList->GetElementCount()));
    struct Stream {
        Buffer* corner;
        Buffer DrawGroup::*vertex;
        uint32_t elementSize;
    };
    const Stream streams[] = {{&self->m_cornerNormals, &DrawGroup::m_vertexNormals, 16},
                              {&self->m_cornerTangents, &DrawGroup::m_vertexTangents, 16},
                              {&self->m_cornerUVs[0], nullptr, 8},
                              {&self->m_cornerUVs[1], nullptr, 8},
                              {&self->m_cornerUVs[2], nullptr, 8},
                              {&self->m_cornerUVs[3], nullptr, 8}};
    for (size_t k = 0; k < std::size(streams); ++k) {
        const Stream& stream = streams[k];
        auto vertexStream = [&](const DrawGroup& group) {
            return stream.vertex ? (group.*stream.vertex).Get() : group.m_vertexUVs[k - 2].Get();
        };
        const bool held = std::any_of(m_groups.begin(), m_groups.end(),
                                      [&](const DrawGroup& group) { return vertexStream(group) != nullptr; });
        stream.corner->Reset();
        if (!held) continue;
        D3D11::StructuredBuffer* output = OC::Make(corners, stream.elementSize, nullptr, true);
        if (!output) continue;
        const bool vectors = stream.elementSize == 16;
        for (const DrawGroup& group : m_groups) {
            D3D11::StructuredBuffer* from = vertexStream(group);
            if (!from || !group.m_vertexList || !group.m_cornerList) continue;
            OC::Bind(effect, vectors ? "NORMALBUFFER" : "UVBUFFER", from);
            // A stream wider than one view is written a slice of the
            // surface's corners at a time, through range views.
            std::vector<BaseGeometry::CornerSlice> slices = group.m_geometry->m_cornerSlices;
            if (slices.empty()) slices.push_back({0, group.m_vertexList->GetElementCount(), 0, corners});
            for (const BaseGeometry::CornerSlice& slice : slices) {
                BindRange(effect, "DESTPOLYGONINDEXBUFFER", group.m_cornerList, slice.m_firstEntry, slice.m_entries);
                BindRange(effect, "REMAPINDEXBUFFER", group.m_vertexList, slice.m_firstEntry, slice.m_entries);
                BindRange(effect, vectors ? "RWNORMALBUFFER" : "RWUVBUFFER", output, slice.m_firstCorner,
                          slice.m_corners);
                OC::BindUInt(effect, "VIEWFIRSTELEMENT", slice.m_firstCorner);
                OC::BindUInt(effect, "POINTCOUNT", slice.m_entries);
                OC::Run(effect, vectors ? "GatherCornerVectors" : "GatherCornerUVs", slice.m_entries);
            }
        }
        OC::Bind(effect, vectors ? "RWNORMALBUFFER" : "RWUVBUFFER", nullptr);
        OC::BindUInt(effect, "VIEWFIRSTELEMENT", 0);
        stream.corner->Reset(output);
    }
    for (const char* semantic : {"DESTPOLYGONINDEXBUFFER", "REMAPINDEXBUFFER", "NORMALBUFFER", "UVBUFFER"})
        OC::Bind(effect, semantic, nullptr);
    ReleaseObjectEffect(ObjectEffect::kDeform);
    self->PointSurfacesAtCornerStreams();
    TESS_LOG(Core::LogLevel::Info, kObjectLayerSource, "") << "Note: " << DescribeMesh(*this)
                                        << " makes its corner streams for a reader by triangle corner.";
}

void ObjectLayer::PointSurfacesAtCornerStreams()
{
    // The surfaces' corner members and the streams their welding compared.
    for (const DrawGroup& group : m_groups) {
        BaseGeometry& geometry = *group.m_geometry;
        if (group.m_cornerList) geometry.m_cornerList = group.m_cornerList;
        geometry.m_cornerNormals = m_cornerNormals.Get();
        geometry.m_cornerUVs = m_cornerUVs[0].Get();
        const D3D11::StructuredBuffer* weldedStreams[7] = {m_triangleIndices.Get(), m_cornerNormals.Get(),
                                                           m_cornerUVs[0].Get(),    m_cornerUVs[1].Get(),
                                                           m_cornerUVs[2].Get(),    m_cornerUVs[3].Get(),
                                                           m_cornerTangents.Get()};
        std::copy(std::begin(weldedStreams), std::end(weldedStreams), std::begin(geometry.m_weldedStreams));
    }
}

void ObjectLayer::BuildTopology()
{
    BuildTopologyTables();
    CreateTopologyBuffers();
    m_topologyBuilt = true;
}

void ObjectLayer::EnsureTopology() const
{
    if (m_topologyBuilt || !m_built) return;
    // Made on first demand from a built layer: the layer itself does not
    // change, only what it holds for its passes.
    auto* self = const_cast<ObjectLayer*>(this);
    self->m_topologyBuilt = true;
    self->BuildTopologyTables();
    // The tables of a large mesh take a while: a quit request asked
    // meanwhile is answered before their buffers are made.
    if (Platform::IsQuitRequested()) {
        self->m_tables = ObjectTopology::Tables();
        self->m_passesFit = self->m_cornerPassesInSlices = false;
        TESS_LOG(1, kObjectLayerSource, "") << "Quit requested: the topology of " << DescribeMesh(*this) << " is left unmade.";
        return;
    }
    self->CreateTopologyBuffers();
}

void ObjectLayer::BuildTopologyTables()
{
    m_tables = ObjectTopology::Tables();
    EnsurePolygonCorners();
    if (m_polygons.m_corners.empty()) return;
    std::vector<float> flat(size_t(m_polygons.m_numPoints) * 3);
    for (size_t i = 0; i < m_pointSkin.size(); ++i)
        for (int k = 0; k < 3; ++k) flat[3 * i + size_t(k)] = m_pointSkin[i].m_position[k];
    ObjectTopology::BuildAll(m_polygons, flat.data(), m_tables);
}

void ObjectLayer::CreateTopologyBuffers()
{
    EnsurePolygonCorners();
    if (m_polygons.m_corners.empty()) return;
    // The buffers are the tables' only readers: each table's CPU copy
    // (together several times the size of the polygons) goes once its
    // buffer holds it.
    ObjectTopology::Tables& t = m_tables;
    const uint32_t numEdgeEnds = uint32_t(t.m_edgePairs.size());
    if (!m_polygonList) CreatePolygonBuffers();
    std::vector<uint32_t>().swap(t.m_polygonList);
    m_vertexPolygonList.Reset(MoveFrom(t.m_vertexPolygonList, 8));
    m_cornerPairs.Reset(MoveFrom(t.m_cornerPairs, 8));
    m_edgePairs.Reset(MoveFrom(t.m_edgePairs, 8));
    m_wingedEdges.Reset(MoveFrom(t.m_wingedEdges, 16));
    m_polygonEdges.Reset(MoveFrom(t.m_polygonEdges, 4));
    m_edgeCountBuffer.Reset(CountBuffer(numEdgeEnds / 2));
    m_smoothingList.Reset(MoveFrom(t.m_smoothingList, 8));
    m_smoothingIndices.Reset(MoveFrom(t.m_smoothingIndices, 4));
    m_chunkIndex.Reset(MoveFrom(t.m_chunkIndex, 4));
    m_chunkCentres.Reset(MoveFrom(t.m_chunkCentres, 16));
    m_uniqueList.Reset(MoveFrom(t.m_uniqueList, 8));
    m_uniqueIndices.Reset(MoveFrom(t.m_uniqueIndices, 4));
    m_edgeGeometry->m_indices = m_edgePairs;
    m_edgeGeometry->m_positions = m_positions;
    m_edgeGeometry->m_vertexCount = m_polygons.m_numPoints;
    m_edgeGeometry->m_indexCount = numEdgeEnds;
    m_edgeGeometry->m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_LINELIST;
    m_edgeGeometry->SetBounds(m_boundsMin, m_boundsMax);
}

bool ObjectLayer::PolygonsAreTriangleCorners() const
{
    const uint64_t numPolygons = m_polygons.GetNumPolygons();
    return numPolygons > 0 &&
           std::all_of(m_polygons.m_counts.begin(), m_polygons.m_counts.end(), [](uint32_t count) { return count == 3; }) &&
           m_triangleIndices && m_triangleIndices->GetElementCount() == 3 * numPolygons &&
           m_triangleIndices->GetElementSize() == 4;
}

void ObjectLayer::CreatePolygonBuffers()
{
    if (m_polygons.m_counts.empty()) return;
    ObjectTopology::Tables lists;
    ObjectTopology::BuildPolygonLists(m_polygons, lists);
    m_polygonList.Reset(MoveFrom(lists.m_polygonList, 8));
    // A mesh of triangles only has its polygons' corners in its triangle
    // buffer already (the triangles are the polygons, in their order): the
    // polygon corner buffer is that one.
    if (PolygonsAreTriangleCorners()) {
        m_polygonCorners = Buffer::Share(m_triangleIndices.Get());
    } else {
        EnsurePolygonCorners();
        m_polygonCorners.Reset(MakeFrom(m_polygons.m_corners, 4));
    }
    m_polygonCountBuffer.Reset(CountBuffer(m_polygons.GetNumPolygons()));
}

void ObjectLayer::CheckPassBuffers()
{
    // Judged from the counts, before the topology's buffers exist (they are
    // made when a pass first asks): every table but the points' own holds
    // at most one entry per polygon corner (corner pairs, polygon edges, 8
    // bytes each; smoothing neighbours, two per edge of 4 bytes), and a
    // polygon's triangle corners are never fewer than its corners, so the
    // corner passes' outputs of 16 bytes a triangle corner and the points'
    // 16 bytes bound them all.
    const uint64_t points = m_polygons.m_numPoints,
                   corners = std::accumulate(m_polygons.m_counts.begin(), m_polygons.m_counts.end(), uint64_t(0));
    const uint64_t triangleCorners = m_triangleIndices ? m_triangleIndices->GetElementCount() : 0;
    const uint64_t widest = std::max({triangleCorners * 16, points * 16, corners * 8,
                                      uint64_t(m_polygons.GetNumPolygons()) * 8});
    const uint64_t view = D3D11::GetMaxStorageBufferView();
    m_passesFit = widest <= view;
    // The corner passes read by point the positions and the point lists,
    // whole; the pairs in two views; the rest a slice at a time.
    const uint64_t byPoint = points * 16, pairs = corners * 8;
    m_cornerPassesInSlices = !m_passesFit && m_triangleIndices && byPoint <= view &&
                             pairs <= 2 * uint64_t(PairsPerView(view)) * 8 && view / 16 >= CornerSliceUnit();
    if (!m_passesFit)
        TESS_LOG(2, kObjectLayerSource, "") << "Error: " << DescribeMesh(*this) << " has " << m_polygons.CountTriangleCorners() / 3
                                 << " triangles, whose buffers of up to " << widest << " bytes exceed the " << view
                                 << " bytes one storage buffer view binds on this device: its "
                                 << (m_cornerPassesInSlices ? "point normals" : "normals") << ", smoothing "
                                 << "and subdivision are not made again on the GPU"
                                 << (m_cornerPassesInSlices ? "; its corner normals and tangents are made a slice at a time."
                                                            : ".");
}

void ObjectLayer::GetFoldData(const std::vector<ObjectTopology::FoldRecord>*& records,
                              const std::vector<int32_t>*& recordPerPoint)
{
    BuildFoldData();
    records = &m_foldRecords;
    recordPerPoint = &m_foldRecordPerPoint;
}

void ObjectLayer::BuildFoldData()
{
    if (m_foldBuilt || m_pointSkin.empty()) return;
    m_foldBuilt = true;
    if (m_polygons.m_counts.empty()) GatherPolygons();
    EnsurePolygonCorners();
    std::vector<float> grow(m_pointSkin.size());
    for (size_t i = 0; i < grow.size(); ++i) grow[i] = m_pointSkin[i].m_growTime;
    ObjectTopology::BuildFoldData(m_polygons, grow.data(), m_foldRecords, m_foldRecordPerPoint);
    if (!m_foldRecords.empty() && D3D11::RenderDevice::GetInstance())
        m_foldRecordBuffer.Reset(MakeFrom(m_foldRecords, sizeof(ObjectTopology::FoldRecord)));
}

void ObjectLayer::Render(RenderContext* context, const Core::Matrix44& world, RenderManager* manager,
                         Shader* uberShader, bool drawOptions, const Core::Matrix44* boundsWorld)
{
    if (!context || !CreateGPUResources()) return;
    context->m_world = world;
    context->UpdateWorldMatrices();
    FillDrawState(context);
    if (!manager) return;
    const ObjectGeometryState& g = context->m_objectDeformContext;
    const Level* level = g.m_subdivisionLevel > 0 ? GetLevel(uint32_t(g.m_subdivisionLevel)) : nullptr;
    const std::vector<DrawGroup>& groups = level ? level->m_groups : m_groups;
    const Scenegraph::ObjectDrawSettings savedSettings = context->m_drawSettings;
    const MaterialShadingState savedSecond = context->m_materialState2;
    for (const DrawGroup& group : groups) {
        if (group.m_mesh.m_triangles == 0) continue;
        ApplySurfaceSelection(group.m_subMaterial, *context);
        MeshRenderElement* element = manager->AddMeshRenderElement(context, &group.m_mesh);
        if (!element) continue;
        if (boundsWorld) element->SetWorldBounds(group.m_mesh.m_bounds, *boundsWorld);
        element->m_uberShader = uberShader;
        element->SetBakedLightMap(SubtreeLightMap(*context));
        if (drawOptions) {
            const uint8_t* options = context->m_drawSettings.m_options;
            element->m_lit = element->m_lit && options[0] != 0;
            element->m_castsShadows = options[1] != 0;
            element->m_frustumCull = options[2] != 0;
        }
    }
    context->m_drawSettings = savedSettings;
    context->m_materialState2 = savedSecond;
}

void ObjectLayer::FillGeometryState(RenderContext* context) const
{
    EnsureCornerStreams();
    FillDrawState(context);
}

void ObjectLayer::FillDrawState(RenderContext* context) const
{
    ObjectGeometryState& g = context->m_objectDeformContext;
    if (!g.m_objectPositionBuffer) g.m_objectPositionBuffer = m_positions;
    if (g.m_objectPositionBuffer) {
        // The other UV sets are not carried through subdivision.
        for (int set = 0; set < (g.m_subdivisionLevel == 0 ? 4 : 1); ++set)
            if (!g.m_uvBuffers[set]) g.m_uvBuffers[set] = m_cornerUVs[set];
        if (!g.m_colourBuffer) g.m_colourBuffer = m_colours;
        if (!g.m_normalBuffer && g.m_subdivisionLevel == 0) g.m_normalBuffer = m_cornerNormals;
        if (!g.m_vertexNormalBuffer && g.m_subdivisionLevel == 0) g.m_vertexNormalBuffer = m_pointNormals;
    }
    if (!g.m_undeformedPositionBuffer) g.m_undeformedPositionBuffer = m_positions;
    if (!g.m_tangentBuffer && g.m_subdivisionLevel == 0) g.m_tangentBuffer = m_cornerTangents;
    if (!g.m_indexBuffer) g.m_indexBuffer = m_triangleIndices;
}

// ---- draws now

const std::vector<ObjectLayer::DrawGroup>& ObjectLayer::GroupsAt(int32_t level) const
{
    const Level* built = level > 0 ? GetLevel(uint32_t(level)) : nullptr;
    return built ? built->m_groups : m_groups;
}

void ObjectLayer::BeginImmediateDraw(RenderContext* context, const Core::Matrix44& world) const
{
    context->m_world = world;
    context->UpdateWorldMatrices();
    ObjectGeometryState& g = context->m_objectDeformContext;
    if (g.m_objectPositionBuffer) {
        if (!g.m_uvBuffers[0]) g.m_uvBuffers[0] = m_cornerUVs[0];
        if (!g.m_colourBuffer) g.m_colourBuffer = m_colours;
    }
    if (!g.m_undeformedPositionBuffer) g.m_undeformedPositionBuffer = m_positions;
    g.m_tessellation = 0;
}

void ObjectLayer::RenderPass(RenderContext* context, const Core::Matrix44& world, int32_t passType)
{
    auto* manager = context ? static_cast<RenderManager*>(context->m_renderManager) : nullptr;
    if (!manager || !CreateGPUResources()) return;
    const MaterialShadingState savedMaterial = context->m_materialState, savedSecond = context->m_materialState2;
    const Scenegraph::ObjectDrawSettings savedSettings = context->m_drawSettings;
    BeginImmediateDraw(context, world);
    const ObjectGeometryState state = context->m_objectDeformContext;
    for (const DrawGroup& group : GroupsAt(state.m_subdivisionLevel)) {
        if (group.m_mesh.m_triangles <= 0) continue;
        const MaterialShadingState& material = group.m_material;
        context->m_materialState = material;
        ApplySurfaceSelection(group.m_subMaterial, *context);
        context->m_objectDeformContext = state;
        if (passType == -5 || passType == -15) {
            context->m_drawSettings.m_materialIndex = manager->FindOrAddDrawCallBatch(DrawCallBatch(material));
            context->m_drawSettings.m_materialIndex2 = manager->FindOrAddSecondMaterialBatch(*context);
        }
        const bool transparent = material.m_blendIndex == 1;
        if (transparent ? (passType == -15 || passType == 0) : passType == 1) continue;
        if (!context->m_drawEnabled) continue; // hidden: batches only
        if (MeshRenderElement::OptionsExclude(context->m_drawSettings, passType)) continue;
        // One surface drawn as its render element would be, but now.
        MeshRenderElement element;
        element.CaptureContext(*context);
        element.SetBakedLightMap(SubtreeLightMap(*context));
        element.m_mesh = &group.m_mesh;
        element.m_blendMode = group.m_mesh.m_blendMode;
        element.m_lit = element.MaterialsLit(material.m_lit != 0);
        element.m_growing = MeshRenderElement::DrawsGrowing(group.m_mesh, state, context->m_drawSettings.m_growTime,
                                                            context->m_drawSettings.m_growBackTime);
        element.Draw(context, manager, passType);
    }
    context->m_objectDeformContext = state;
    context->m_materialState = savedMaterial;
    context->m_materialState2 = savedSecond;
    context->m_drawSettings.m_materialSelectTexture = savedSettings.m_materialSelectTexture;
}

void ObjectLayer::RenderWithShader(RenderContext* context, const Core::Matrix44& world, BaseShader* effect)
{
    auto* manager = context ? static_cast<RenderManager*>(context->m_renderManager) : nullptr;
    if (!manager || !effect || !CreateGPUResources()) return;
    const MaterialShadingState savedMaterial = context->m_materialState;
    BeginImmediateDraw(context, world);
    const ObjectGeometryState state = context->m_objectDeformContext;
    for (const DrawGroup& group : GroupsAt(state.m_subdivisionLevel)) {
        if (group.m_mesh.m_triangles <= 0 || group.m_material.m_blendIndex == 1) continue;
        context->m_materialState = group.m_material;
        ObjectGeometryState& g = context->m_objectDeformContext;
        g = state;
        group.m_geometry->SetInto(g, effect);
        // The streams the context brought (deformed ones) win.
        g.TakeDrawStreams(state);
        group.m_geometry->ResolveVertexStreams(g, false);
        const bool sliced = group.m_geometry->SelectCornerSlice(g, 0);
        manager->BindDrawStates(effect, *context);
        BaseShader::BindStandardSemantics(*context, effect->GetStandardParameters());
        const uint32_t passes = effect->Begin();
        for (uint32_t i = 0; i < passes; ++i) {
            if (!effect->BeginPass(i)) break;
            group.m_geometry->Draw(effect, false, false, sliced ? context : nullptr);
            effect->EndPass();
        }
        effect->End();
    }
    context->m_objectDeformContext = state;
    context->m_materialState = savedMaterial;
}

void ObjectLayer::RegisterMaterials(RenderContext* context)
{
    auto* manager = context ? static_cast<RenderManager*>(context->m_renderManager) : nullptr;
    if (!manager || !CreateGPUResources()) return;
    for (const DrawGroup& group : m_groups)
        if (group.m_subMaterial) manager->FindOrAddDrawCallBatch(DrawCallBatch(group.m_material));
}

void ObjectLayer::RefreshMaterials()
{
    auto refresh = [](std::vector<DrawGroup>& groups) {
        for (DrawGroup& group : groups) {
            if (!group.m_subMaterial) continue;
            ConvertMaterial(group.m_subMaterial->m_currentState, group.m_material);
            group.m_mesh.m_blendMode = group.m_material.m_blendIndex == 1 ? 2 : 0;
        }
    };
    refresh(m_groups);
    for (auto& level : m_levels)
        if (level) refresh(level->m_groups);
}

EffectRenderElement* ObjectLayer::DrawLines(RenderContext* context, const Core::Matrix44& world, Shader* uberShader,
                                            bool expanded)
{
    auto* manager = context ? static_cast<RenderManager*>(context->m_renderManager) : nullptr;
    if (!manager || !CreateGPUResources()) return nullptr;
    EnsureTopology();
    context->m_world = world;
    context->UpdateWorldMatrices();
    ObjectGeometryState& g = context->m_objectDeformContext;
    const Level* level = g.m_subdivisionLevel > 0 ? GetLevel(uint32_t(g.m_subdivisionLevel)) : nullptr;
    if (g.m_subdivisionLevel > 0 && !level) return nullptr;
    const BaseGeometry* edges = level ? level->m_edgeGeometry.Get() : m_edgeGeometry.Get();
    const ObjectGeometryState saved = g;
    if (!g.m_objectPositionBuffer) g.m_objectPositionBuffer = m_positions;
    if (!g.m_normalBuffer) g.m_normalBuffer = m_pointNormals;
    if (!g.m_uvBuffers[0]) g.m_uvBuffers[0] = m_uvs;
    if (!g.m_vertexUVBuffer) g.m_vertexUVBuffer = m_uvs;
    if (!g.m_colourBuffer) g.m_colourBuffer = m_colours;
    if (!g.m_wingedEdgeBuffer) g.m_wingedEdgeBuffer = level ? level->m_slots[Level::kWingedEdges].Get() : m_wingedEdges.Get();
    EffectRenderElement* element = nullptr;
    if (g.m_objectPositionBuffer && edges && edges->m_indexCount > 0) {
        element = manager->AddUberShaderRenderElement(context, edges,
                                                      uberShader ? uberShader : manager->GetDefaultUberShader());
        if (element) element->m_techniqueName = expanded ? "LinesExpandedDefault" : "LinesDefault";
    }
    g = saved;
    return element;
}

// ---- subdivision levels

void ObjectLayer::BuildLevels(uint32_t count)
{
    count = std::min(count, kMaxLevels);
    if (m_levels.size() >= count || m_pointSkin.empty()) return;
    if (!m_built && !CreateGPUResources()) return;
    EnsurePolygonCorners();
    while (m_levels.size() < count) {
        const Level* last = m_levels.empty() ? nullptr : m_levels.back().get();
        const ObjectTopology::PolygonSet& polygons = last ? last->m_polygons : m_polygons;
        if (polygons.m_corners.empty()) return;
        BuildLevel(polygons, last ? last->m_polygonGroups : m_polygonGroups,
                   last ? last->m_values : GetSubPatchWeights(), count);
    }
}

void ObjectLayer::BuildLevel(const ObjectTopology::PolygonSet& polygons, const std::vector<uint32_t>& groups,
                             const std::vector<float>& values, uint32_t)
{
    ObjectTopology::SubdivisionStep step;
    ObjectTopology::Subdivide(polygons, values, step);
    auto level = std::make_unique<Level>();
    level->m_polygons = std::move(step.m_polygons);
    level->m_values = std::move(step.m_values);
    for (uint32_t source : step.m_sourcePolygons) level->m_polygonGroups.push_back(source < groups.size() ? groups[source] : 0);
    BuildCagePolygons(*level, step.m_sourcePolygons, m_levels.empty() ? nullptr : m_levels.back().get());
    level->m_numPoints = level->m_polygons.m_numPoints;
    const std::vector<uint32_t> triangles = level->m_polygons.Triangulate();
    level->m_numTriangleCorners = uint32_t(triangles.size());

    ObjectTopology::Tables t;
    ObjectTopology::BuildPolygonLists(level->m_polygons, t);
    ObjectTopology::BuildVertexPolygonLists(level->m_polygons, t);
    const ObjectTopology::EdgeList edges = ObjectTopology::BuildEdgeList(level->m_polygons);
    ObjectTopology::BuildEdgePairs(edges, t);
    ObjectTopology::BuildWingedEdges(level->m_polygons, edges, t);
    ObjectTopology::BuildSmoothingLists(level->m_polygons, edges, t);
    ObjectTopology::BuildUniqueNeighbours(level->m_polygons, t);

    auto& s = level->m_slots;
    s[Level::kSources].Reset(MakeFrom(step.m_sources, 16));
    s[Level::kSubPatchWeights].Reset(MakeFrom(level->m_values, 4));
    s[Level::kTriangleIndices].Reset(MakeFrom(triangles, 4));
    s[Level::kCornerSources].Reset(MakeFrom(step.m_cornerSources, 8));
    s[Level::kPointCount].Reset(CountBuffer(level->m_numPoints));
    s[Level::kEdgeCount].Reset(CountBuffer(uint32_t(edges.m_edges.size())));
    s[Level::kTriangleCount].Reset(CountBuffer(uint32_t(triangles.size() / 3)));
    s[Level::kWingedEdges].Reset(MakeFrom(t.m_wingedEdges, 16));
    s[Level::kPolygonEdges].Reset(MakeFrom(t.m_polygonEdges, 4));
    s[Level::kVertexPolygonList].Reset(MakeFrom(t.m_vertexPolygonList, 8));
    s[Level::kCornerPairs].Reset(MakeFrom(t.m_cornerPairs, 8));
    s[Level::kSmoothingList].Reset(MakeFrom(t.m_smoothingList, 8));
    s[Level::kSmoothingIndices].Reset(MakeFrom(t.m_smoothingIndices, 4));
    s[Level::kUniqueList].Reset(MakeFrom(t.m_uniqueList, 8));
    s[Level::kUniqueIndices].Reset(MakeFrom(t.m_uniqueIndices, 4));
    s[Level::kEdgeGeometry].Reset(MakeFrom(t.m_edgePairs, 8));
    level->m_edgeGeometry->m_indices = s[Level::kEdgeGeometry];
    level->m_edgeGeometry->m_vertexCount = level->m_numPoints;
    level->m_edgeGeometry->m_indexCount = uint32_t(t.m_edgePairs.size());
    level->m_edgeGeometry->m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_LINELIST;

    std::vector<uint32_t> triangleGroups;
    for (size_t p = 0; p < level->m_polygons.m_counts.size(); ++p)
        for (uint32_t k = 0; level->m_polygons.m_counts[p] >= 3 && k + 2 < level->m_polygons.m_counts[p]; ++k)
            triangleGroups.push_back(level->m_polygonGroups[p]);
    level->m_groups.resize(m_groups.size());
    for (size_t g = 0; g < m_groups.size(); ++g) level->m_groups[g].m_subMaterial = m_groups[g].m_subMaterial;
    BuildDrawGroups(level->m_groups, triangleGroups, triangles, level->m_numPoints, false,
                    s[Level::kTriangleIndices]);
    m_levels.push_back(std::move(level));
}

void ObjectLayer::BuildCagePolygons(Level& level, const std::vector<uint32_t>& sourcePolygons, const Level* previous)
{
    constexpr uint32_t kNone = 0xFFFFFFFFu;
    level.m_cagePolygons.clear();
    for (uint32_t source : sourcePolygons) {
        if (!previous) level.m_cagePolygons.push_back(source);
        else level.m_cagePolygons.push_back(source < previous->m_cagePolygons.size() ? previous->m_cagePolygons[source] : kNone);
    }
    std::vector<uint32_t> perPoint(size_t(level.m_polygons.m_numPoints) * 4, kNone);
    size_t corner = 0;
    for (size_t p = 0; p < level.m_polygons.m_counts.size(); ++p) {
        const uint32_t cage = p < level.m_cagePolygons.size() ? level.m_cagePolygons[p] : kNone;
        for (uint32_t k = 0; k < level.m_polygons.m_counts[p]; ++k, ++corner) {
            const uint32_t point = corner < level.m_polygons.m_corners.size() ? level.m_polygons.m_corners[corner] : kNone;
            if (cage == kNone || point >= level.m_polygons.m_numPoints) continue;
            uint32_t* slots = &perPoint[size_t(point) * 4];
            for (int s = 0; s < 4; ++s) {
                if (slots[s] == cage) break;
                if (slots[s] == kNone) {
                    slots[s] = cage;
                    break;
                }
            }
        }
    }
    level.m_pointCagePolygons.Reset(MakeFrom(perPoint, 16));
}

void ObjectLayer::SubdivideLevel(RenderContext* context, BaseShader* effect)
{
    EnsureCornerStreams();
    EnsureTopology();
    if (!context || !effect || !m_passesFit) return;
    ObjectGeometryState& g = context->m_objectDeformContext;
    const uint32_t l = uint32_t(std::max(g.m_subdivisionLevel, 0));
    if (l + 1 > kMaxLevels) return;
    BuildLevels(l + 1);
    const Level* record = GetLevel(l + 1);
    if (!record) return;
    D3D11::StructuredBuffer* positions = g.m_objectPositionBuffer ? g.m_objectPositionBuffer : m_positions.Get();
    D3D11::StructuredBuffer* rest = g.m_undeformedPositionBuffer ? g.m_undeformedPositionBuffer : m_positions.Get();
    D3D11::StructuredBuffer* cornerUVs = g.m_uvBuffers[0] ? g.m_uvBuffers[0] : m_cornerUVs[0].Get();
    D3D11::StructuredBuffer* colours = g.m_colourBuffer ? g.m_colourBuffer : m_colours.Get();
    D3D11::StructuredBuffer* uvs = g.m_vertexUVBuffer ? g.m_vertexUVBuffer : m_uvs.Get();
    const uint32_t n = record->m_numPoints, c = record->m_numTriangleCorners;

    OC::Bind(effect, "INPUTVERTEXINDICES", record->m_slots[Level::kSources]);
    auto pass = [&](const char* technique, const char* input, D3D11::StructuredBuffer* source, const char* output,
                    uint32_t count, uint32_t size) -> D3D11::StructuredBuffer* {
        if (!source) return nullptr;
        D3D11::StructuredBuffer* result = OC::Borrow(count, size);
        if (!result) return nullptr;
        OC::Bind(effect, input, source);
        OC::Bind(effect, output, result);
        OC::BindUInt(effect, "POINTCOUNT", count);
        OC::Run(effect, technique, count, context);
        OC::Bind(effect, input, nullptr);
        OC::Bind(effect, output, nullptr);
        return result;
    };
    D3D11::StructuredBuffer* newPositions = pass("SubdivideVertices", "INPUTVERTEXBUFFER", positions, "RWOUTPUTVERTEXBUFFER", n, 16);
    GiveBackUnlessOwned(*this, positions);
    D3D11::StructuredBuffer* newRest =
        rest == positions ? nullptr : pass("SubdivideVertices", "INPUTVERTEXBUFFER", rest, "RWOUTPUTVERTEXBUFFER", n, 16);
    if (rest != positions) GiveBackUnlessOwned(*this, rest);
    OC::Bind(effect, "INPUTVERTEXTRIINDICES", record->m_slots[Level::kCornerSources]);
    D3D11::StructuredBuffer* newCornerUVs =
        pass("SubdivideVertices2Indices", "INPUTVERTEXBUFFER2", cornerUVs, "RWOUTPUTVERTEXBUFFER2", c, 8);
    GiveBackUnlessOwned(*this, cornerUVs);
    D3D11::StructuredBuffer* newUVs = pass("SubdivideVertices2", "INPUTVERTEXBUFFER2", uvs, "RWOUTPUTVERTEXBUFFER2", n, 8);
    GiveBackUnlessOwned(*this, uvs);
    D3D11::StructuredBuffer* newColours = pass("SubdivideColours", "INPUTCOLOURBUFFER", colours, "RWOUTPUTCOLOURBUFFER", n, 4);
    GiveBackUnlessOwned(*this, colours);

    g.m_subdivisionLevel = int32_t(l + 1);
    g.m_weightMapOffsetBuffer = record->m_slots[Level::kWeightMapOffsets];
    g.m_weightMapEntryBuffer = record->m_slots[Level::kWeightMapEntries];
    g.m_objectPositionBuffer = newPositions;
    g.m_undeformedPositionBuffer = newRest ? newRest : newPositions;
    g.m_uvBuffers[0] = newCornerUVs;
    g.m_vertexUVBuffer = newUVs;
    g.m_colourBuffer = newColours;
    g.m_indexBuffer = record->m_slots[Level::kTriangleIndices];
    g.m_wingedEdgeBuffer = record->m_slots[Level::kWingedEdges];
    g.m_pointCountBuffer = record->m_slots[Level::kPointCount];
    g.m_triangleCountBuffer = record->m_slots[Level::kTriangleCount];
    g.m_edgeCountBuffer = record->m_slots[Level::kEdgeCount];
    g.m_vertexNormalBuffer = nullptr; // the level's normals are made afresh
}

void ObjectLayer::SmoothVertices(RenderContext* context, BaseShader* effect, float iterations)
{
    EnsureTopology();
    if (!context || !effect || !m_passesFit || !m_smoothingList || !OC::HasTechnique(effect, "SmoothVertices")) return;
    ObjectGeometryState& g = context->m_objectDeformContext;
    const Level* level = g.m_subdivisionLevel > 0 ? GetLevel(uint32_t(g.m_subdivisionLevel)) : nullptr;
    OC::Bind(effect, "SMOOTHINGLISTBUFFER", level ? level->m_slots[Level::kSmoothingList] : m_smoothingList);
    OC::Bind(effect, "SMOOTHINGINDEXBUFFER", level ? level->m_slots[Level::kSmoothingIndices] : m_smoothingIndices);
    OC::Bind(effect, "SUBPATCHWEIGHTBUFFER", level ? level->m_slots[Level::kSubPatchWeights] : m_subPatchWeights);
    D3D11::StructuredBuffer* input = g.m_objectPositionBuffer ? g.m_objectPositionBuffer : m_positions.Get();
    if (!input) return;
    const uint32_t n = input->GetElementCount();
    const uint32_t passes = uint32_t(std::ceil(std::max(iterations, 0.0f)));
    for (uint32_t k = 0; k < passes; ++k) {
        D3D11::StructuredBuffer* output = OC::Borrow(n, 16);
        if (!output) break;
        OC::BindFloat(effect, "SMOOTHINTERPOLATION", std::min(iterations - float(k), 1.0f));
        OC::Bind(effect, "VERTEXBUFFER", input);
        OC::Bind(effect, "RWVERTEXBUFFER", output);
        OC::BindUInt(effect, "POINTCOUNT", n);
        OC::Run(effect, "SmoothVertices", n, context);
        if (input != m_positions.Get() && input != g.m_undeformedPositionBuffer) OC::GiveBack(input);
        input = output;
    }
    OC::Bind(effect, "VERTEXBUFFER", nullptr);
    g.m_objectPositionBuffer = input;
}

void ObjectLayer::GenerateNormals(RenderContext* context, BaseShader* effect)
{
    EnsureTopology();
    if (!context || !effect || !m_vertexPolygonList || !m_passesFit) return;
    ObjectGeometryState& g = context->m_objectDeformContext;
    GiveBackUnlessOwned(*this, g.m_vertexNormalBuffer);
    g.m_vertexNormalBuffer = nullptr;
    D3D11::StructuredBuffer* input = g.m_objectPositionBuffer ? g.m_objectPositionBuffer : m_positions.Get();
    const Level* level = g.m_subdivisionLevel > 0 ? GetLevel(uint32_t(g.m_subdivisionLevel)) : nullptr;
    const uint32_t n = input->GetElementCount();
    D3D11::StructuredBuffer* output = OC::Borrow(n, 16);
    if (!output) return;
    OC::Bind(effect, "VERTEXBUFFER", input);
    OC::Bind(effect, "VERTEXPOLYGONLISTBUFFER", level ? level->m_slots[Level::kVertexPolygonList] : m_vertexPolygonList);
    OC::Bind(effect, "VERTEXPOLYGONVERTEXBUFFER", level ? level->m_slots[Level::kCornerPairs] : m_cornerPairs);
    effect->SetInt("USEREMAPPEDVERTICES", 0);
    OC::Bind(effect, "RWVERTEXBUFFER", output);
    OC::BindUInt(effect, "POINTCOUNT", n);
    OC::RunInSlices(effect, "GenerateNormals", n, context);
    g.m_vertexNormalBuffer = output;
}

void ObjectLayer::GenerateFlatNormals(RenderContext* context, BaseShader* effect)
{
    EnsureTopology();
    if (!context || !effect || !m_passesFit) return;
    ObjectGeometryState& g = context->m_objectDeformContext;
    GiveBackUnlessOwned(*this, g.m_vertexNormalBuffer);
    g.m_vertexNormalBuffer = nullptr;
    if (g.m_subdivisionLevel != 0 || !m_polygonList) return;
    D3D11::StructuredBuffer* input = g.m_objectPositionBuffer ? g.m_objectPositionBuffer : m_positions.Get();
    D3D11::StructuredBuffer* output = OC::Borrow(input->GetElementCount(), 16);
    if (!output) return;
    OC::Bind(effect, "VERTEXBUFFER", input);
    OC::Bind(effect, "POLYGONLISTBUFFER", m_polygonList);
    OC::Bind(effect, "POLYGONINDEXBUFFER", m_polygonCorners);
    OC::Bind(effect, "DESTPOLYGONINDEXBUFFER", m_polygonCorners);
    OC::Bind(effect, "RWVERTEXBUFFER", output);
    OC::BindUInt(effect, "POINTCOUNT", GetNumPolygons());
    OC::Run(effect, "GenerateFlatNormals", GetNumPolygons(), context);
    g.m_vertexNormalBuffer = output;
}

D3D11::StructuredBuffer* ObjectLayer::BeginCornerPass(RenderContext* context, BaseShader* effect,
                                                      D3D11::StructuredBuffer*& slot, D3D11::StructuredBuffer*& triangles)
{
    EnsureCornerStreams();
    EnsureTopology();
    if (!context || !effect || !m_vertexPolygonList || !(m_passesFit || m_cornerPassesInSlices)) return nullptr;
    ObjectGeometryState& g = context->m_objectDeformContext;
    triangles = g.m_indexBuffer ? g.m_indexBuffer : m_triangleIndices.Get();
    if (!triangles) return nullptr;
    GiveBackUnlessOwned(*this, slot);
    slot = nullptr;
    D3D11::StructuredBuffer* output = OC::Borrow(triangles->GetElementCount(), 16);
    if (output) OC::Bind(effect, "VERTEXBUFFER", g.m_objectPositionBuffer ? g.m_objectPositionBuffer : m_positions.Get());
    return output;
}

void ObjectLayer::RunCornerPass(RenderContext* context, BaseShader* effect, const char* technique,
                                D3D11::StructuredBuffer* triangles, D3D11::StructuredBuffer* output,
                                D3D11::StructuredBuffer* pairs,
                                std::initializer_list<std::pair<const char*, D3D11::StructuredBuffer*>> cornerInputs)
{
    const uint32_t corners = triangles->GetElementCount();
    OC::BindUInt(effect, "POINTCOUNT", corners);
    if (!m_cornerPassesInSlices) {
        if (pairs) OC::Bind(effect, "VERTEXPOLYGONVERTEXBUFFER", pairs);
        for (const auto& [semantic, buffer] : cornerInputs) OC::Bind(effect, semantic, buffer);
        OC::Bind(effect, "REMAPINDEXBUFFER", triangles);
        OC::Bind(effect, "RWVERTEXBUFFER", output);
        OC::RunInSlices(effect, technique, corners, context);
        return;
    }
    // The pairs in two views (the first holding as many as one binds).
    const uint64_t view = D3D11::GetMaxStorageBufferView();
    const uint32_t split = pairs ? std::min(pairs->GetElementCount(), PairsPerView(view)) : 0;
    BindRange(effect, "VERTEXPOLYGONVERTEXBUFFER", pairs, 0, split);
    BindRange(effect, "VERTEXPOLYGONVERTEXBUFFER2", pairs, split, pairs ? pairs->GetElementCount() - split : 0);
    OC::RunInViewSlices(
        effect, technique, corners, uint32_t(std::min<uint64_t>(view / 16, UINT32_MAX)), CornerSliceUnit(),
        [&](uint32_t first, uint32_t count) {
            BindRange(effect, "REMAPINDEXBUFFER", triangles, first, count);
            BindRange(effect, "RWVERTEXBUFFER", output, first, count);
            for (const auto& [semantic, buffer] : cornerInputs) BindRange(effect, semantic, buffer, first, count);
        },
        context);
    for (const char* semantic : {"VERTEXPOLYGONVERTEXBUFFER2", "REMAPINDEXBUFFER", "RWVERTEXBUFFER"})
        BindRange(effect, semantic, nullptr, 0, 0);
    for (const auto& [semantic, buffer] : cornerInputs) BindRange(effect, semantic, nullptr, 0, 0);
}

void ObjectLayer::GenerateIndexedNormals(RenderContext* context, BaseShader* effect, float smoothingAngle)
{
    if (!context) return;
    D3D11::StructuredBuffer* triangles = nullptr;
    ObjectGeometryState& g = context->m_objectDeformContext;
    D3D11::StructuredBuffer* output = BeginCornerPass(context, effect, g.m_normalBuffer, triangles);
    if (!output) return;
    const Level* level = g.m_subdivisionLevel > 0 ? GetLevel(uint32_t(g.m_subdivisionLevel)) : nullptr;
    OC::Bind(effect, "VERTEXPOLYGONLISTBUFFER", level ? level->m_slots[Level::kVertexPolygonList] : m_vertexPolygonList);
    OC::BindFloat(effect, "SMOOTHINGTHRESHOLD", std::min(std::cos(smoothingAngle * 3.14159265f / 180.0f), 0.999f));
    RunCornerPass(context, effect, "GenerateIndexedNormals", triangles, output,
                  level ? level->m_slots[Level::kCornerPairs].Get() : m_cornerPairs.Get());
    g.m_normalBuffer = output;
}

void ObjectLayer::GenerateIndexedTangents(RenderContext* context, BaseShader* effect)
{
    if (!context) return;
    D3D11::StructuredBuffer* triangles = nullptr;
    ObjectGeometryState& g = context->m_objectDeformContext;
    D3D11::StructuredBuffer* output = BeginCornerPass(context, effect, g.m_tangentBuffer, triangles);
    if (!output) return;
    RunCornerPass(context, effect, "GenerateIndexedTangents", triangles, output, nullptr,
                  {{"NORMALBUFFER", g.m_normalBuffer ? g.m_normalBuffer : m_cornerNormals.Get()},
                   {"UVBUFFER", g.m_uvBuffers[0] ? g.m_uvBuffers[0] : m_cornerUVs[0].Get()}});
    g.m_tangentBuffer = output;
}

} // namespace Tessarine::Fwd
