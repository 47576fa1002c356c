/*
 * Turns an object layer's meshes, or a ready array of slices, into a compact voxel buffer and a
 * buffer of address records. Generate draws the meshes into groups of slices, compute passes
 * reduce each slice to short lists, and Join packs those lists into the two result buffers. Begin
 * must succeed first, as it fixes the grid size and resets the running totals. Those totals reach
 * the shaders as offsets while slices are compacted, so Join has to lay the lists out in the same
 * ascending slice order. Working buffers are borrowed from a cache and given back.
 */
#include "fwd/geometry/VoxelGenerator.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/TextureArray.h"
#include "fwd/deferred/ShadowMapResources.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/objects/DistanceFieldCache.h"
#include "fwd/objects/Mesh.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "resource/ObjectLayer.h"

#include <algorithm>
#include <vector>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;
using ShadowMapResources::Cache;
using ShadowMapResources::GiveBack;

namespace {

constexpr const char* kVoxelEffectName = "VoxelGeneratorShader.fx";
// Value of a slice texel no triangle came near.
constexpr float kVoxelFarValue = 100000.0f;
// Bounds the size of the texture arrays: a deeper grid reuses the same eight array slices group
// after group.
constexpr uint32_t kVoxelSlicesPerPass = 8;
constexpr uint32_t kVoxelRecordSize = 8;
constexpr uint32_t kAddressRecordSize = 16;

// The effect and quad every generator shares: made by the first holder,
// cleared when the last lets go.
BaseShader* g_voxelEffect = nullptr;
BaseGeometry* g_voxelQuad = nullptr;

// The holder's reference, taken through the process-wide pointer.
template <class T, class Make>
Core::Ref<T> VoxelTakeShared(T*& shared, Make make)
{
    // Detach passes the new object's reference on to TakeShared; otherwise the temporary Ref would
    // drop it when the lambda ends.
    return Core::Ref<T>(TakeShared(shared, [&make] { return make().Detach(); }));
}

template <class T>
void VoxelLetGo(Core::Ref<T>& held, T*& shared)
{
    // Emptying the holder first leaves ReleaseShared as the one place that drops this reference;
    // the Ref's own destructor then has nothing to release.
    T* object = held.Detach();
    ReleaseShared(object, shared);
}

D3D11::ShaderParam* VoxelVariable(BaseShader* effect, const char* semantic)
{
    return effect->GetVariableBySemantic(semantic);
}

void VoxelSetUInt(BaseShader* effect, const char* semantic, uint32_t value)
{
    // A semantic the effect does not have is skipped silently, here and in VoxelSetBuffer.
    if (auto* p = VoxelVariable(effect, semantic)) p->SetUInt(value);
}

void VoxelSetBuffer(BaseShader* effect, const char* semantic, D3D11::StructuredBuffer* buffer)
{
    if (auto* p = VoxelVariable(effect, semantic)) {
        // The name's prefix picks the kind of view: "RWVOXELBUFFER" binds for shader writes,
        // "VOXELBUFFER" for reads. A new writable buffer variable must follow this naming. A null
        // buffer clears the slot of the same kind.
        if (semantic[0] == 'R' && semantic[1] == 'W')
            p->SetUnorderedAccessView(buffer ? buffer->GetUnorderedAccessView() : nullptr);
        else
            p->SetShaderResourceView(buffer ? buffer->GetShaderResourceView() : nullptr);
    }
}

// Thread groups needed to cover count items, rounded up: 9 items in groups of 8 take (9 + 7) / 8 =
// 2 groups.
uint32_t VoxelGroups(uint32_t count, uint32_t size) { return (count + size - 1) / size; }

// Copies the first bytes of one GPU buffer to the start of another.
void VoxelCopyBytes(Gpu::Buffer* destination, Gpu::Buffer* source, uint32_t bytes)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    Gpu::Context* gpu = device ? device->GetContext() : nullptr;
    if (!gpu || !destination || !source || bytes == 0) return;
    // For a buffer the box is measured in bytes along x, and it still needs a height and depth of
    // 1, because an empty box copies nothing.
    Gpu::Box box;
    box.right = bytes;
    box.bottom = 1;
    box.back = 1;
    gpu->CopySubresourceRegion(destination, 0, 0, 0, 0, source, 0, &box);
}

// Texels on a side of level k of the index pyramid (halved, rounded up).
uint32_t VoxelLevelSide(uint32_t width, int32_t k) { return std::max(1u, (width + (1u << k) - 1) >> k); }

// Texels of every level of the index pyramid of a square grid.
uint32_t VoxelPyramidSize(uint32_t width, int32_t levels)
{
    // A width of 8 with 4 levels has sides 8, 4, 2 and 1, so 64 + 16 + 4 + 1 = 85 entries.
    uint32_t total = 0;
    for (int32_t k = 0; k < levels; ++k) {
        const uint32_t side = VoxelLevelSide(width, k);
        total += side * side;
    }
    return total;
}

} // namespace

VoxelGenerator::VoxelGenerator()
{
    m_sdfTransform.SetIdentity();
    m_effect = VoxelTakeShared(g_voxelEffect, [] { return BaseShader::CreateFromEmbedded(kVoxelEffectName); });
    m_quad = VoxelTakeShared(g_voxelQuad,
                             [] { return Core::Ref<BaseGeometry>(CreateQuadGeometry(false, false, false)); });
    // A buffer that cannot be created is dropped here, so a null pointer records the failure and
    // Begin refuses to run.
    m_countCopy.Reset(new D3D11::RawBuffer());
    if (!m_countCopy->Create(16, true, false)) m_countCopy.Reset();
    // Four elements of four bytes, matching the 16 bytes ReadCount copies out of m_countCopy.
    m_readback.Reset(new D3D11::StructuredBuffer());
    if (!m_readback->CreateStaging(4, 4)) m_readback.Reset();
}

VoxelGenerator::~VoxelGenerator() { Release(); }

void VoxelGenerator::ReturnResults()
{
    GiveBack(m_voxels);
    GiveBack(m_addresses);
}

// Begin fails after this, because the effect and both readback buffers are gone.
void VoxelGenerator::Release()
{
    ReturnResults();
    GiveBack(m_sliceRoots);
    VoxelLetGo(m_effect, g_voxelEffect);
    VoxelLetGo(m_quad, g_voxelQuad);
    m_countCopy.Reset();
    m_readback.Reset();
}

int32_t VoxelGenerator::LevelCount(uint32_t width)
{
    // Each level halves the one below, rounding up, until the level under
    // the 1 x 1 top is at most 2 x 2, so the root reaches every cell of a
    // width that is not a power of two too.
    if (width < 2) return 1;
    // Width 5 goes through e = 5, 3, 2 and yields 4 levels, with sides 5, 3, 2 and 1. Width 2
    // yields 2 levels and width 1 just one.
    int32_t levels = 1;
    for (uint32_t e = width;; e = (e + 1) / 2) {
        ++levels;
        if (e <= 2) break;
    }
    return levels;
}

// Needs non-zero sizes, because it divides by them, and a current m_sdfTransform. Begin calls it
// after its zero check, and both generate methods set the transform before calling Begin.
void VoxelGenerator::BindSizes()
{
    BaseShader* effect = m_effect.Get();
    if (auto* p = VoxelVariable(effect, "SDFTRANSFORM")) p->SetMatrix(m_sdfTransform);
    VoxelSetUInt(effect, "SLICECOUNT", m_depth);
    const float size[3] = {float(m_width), float(m_height), float(m_depth)};
    const float inverse[3] = {1.0f / float(m_width), 1.0f / float(m_height), 1.0f / float(m_depth)};
    if (auto* p = VoxelVariable(effect, "SDFSIZE")) p->SetFloat3(size);
    if (auto* p = VoxelVariable(effect, "INVSDFSIZE")) p->SetFloat3(inverse);
    VoxelSetUInt(effect, "SDFWIDTH", m_width);
    VoxelSetUInt(effect, "SDFHEIGHT", m_height);
    VoxelSetUInt(effect, "SDFDEPTH", m_depth);
}

// Drops the former results and prepares an empty grid. On false nothing may be compacted or
// joined, and both callers return at once.
bool VoxelGenerator::Begin(uint32_t width, uint32_t height, uint32_t depth)
{
    ReturnResults();
    GiveBack(m_sliceRoots);
    m_voxelTotal = 0;
    m_addressTotal = 0;
    m_levelCount = 0;
    if (!m_effect || !Cache() || !m_countCopy || !m_readback) return false;
    // The grid is made square because the index pyramid and the dispatch sizes are worked out from
    // the width alone: 100 x 60 becomes 100 x 100.
    m_width = m_height = std::max(width, height);
    m_depth = depth;
    if (m_width == 0 || m_depth == 0) return false;
    BindSizes();
    // The first m_depth records of the joined address buffer are the slice roots, so the other
    // records are numbered from m_depth on.
    m_addressTotal = m_depth;
    m_sliceRoots = Cache()->GetStructuredBuffer(m_depth, kAddressRecordSize, false, true);
    if (!m_sliceRoots) return false;
    // CompactSlice returns before its root pass when a slice has no voxels, so this value is what
    // marks such a slice as empty.
    m_sliceRoots->ClearUnorderedAccessView(kEmptyIndex);
    return true;
}

void VoxelGenerator::Generate(RenderContext* context, TessarineResource::ObjectLayer* layer, uint32_t width,
                              uint32_t height, uint32_t depth, float margin, bool /*flag*/)
{
    m_layer = layer;
    if (!context || !layer) {
        ReturnResults();
        return;
    }
    // Must come before Begin, which uploads the transform through BindSizes.
    m_sdfTransform = ObjectSDF::VolumeTransform(layer->m_boundsMin, layer->m_boundsMax, margin);
    if (!Begin(width, height, depth)) return;
    BaseShader* effect = m_effect.Get();
    D3D11::RenderTargetCache* cache = Cache();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::TextureArray* slices =
        cache->GetTextureArray(int32_t(m_width), int32_t(m_height), kVoxelSlicesPerPass, Gpu::FORMAT_R32_FLOAT,
                               Gpu::FORMAT_R32_FLOAT, false, 1, false, 0, 0);
    D3D11::TextureArray* depths =
        cache->GetDepthTextureArray(int32_t(m_width), int32_t(m_height), kVoxelSlicesPerPass, Gpu::FORMAT_D32_FLOAT,
                                    Gpu::FORMAT_R32_FLOAT, Gpu::FORMAT_R32_TYPELESS, false, 1);
    // Null entries stand for empty slices, so Join can run even if nothing was drawn or a slice
    // gave up early.
    std::vector<D3D11::StructuredBuffer*> voxelLists(m_depth, nullptr), addressLists(m_depth, nullptr);
    D3D11::ShaderTechnique* render = effect->GetTechnique("RenderGeometry");
    if (render && device && slices && depths && slices->GetRenderTarget() && depths->GetDepthStencil()) {
        // A depth of 20 runs with g = 0, 8 and 16; the last group compacts only min(8, 20 - 16) =
        // 4 slices.
        for (uint32_t g = 0; g < m_depth; g += kVoxelSlicesPerPass) {
            {
                GpuMarker marker("VoxeliseGeometry");
                // The array is reused by each group, so without this clear the triangles of the
                // previous group would show up again.
                slices->GetRenderTarget()->Clear(kVoxelFarValue, kVoxelFarValue, kVoxelFarValue, kVoxelFarValue);
                depths->GetDepthStencil()->Clear(1.0f);
                D3D11::RenderTarget* target = slices->GetRenderTarget();
                if (device->PushRenderTargets(&target, 1, depths->GetDepthStencil(), false)) {
                    Gpu::Viewport viewport{};
                    viewport.Width = float(m_width);
                    viewport.Height = float(m_height);
                    viewport.MaxDepth = 1.0f;
                    device->GetRenderTargetStack().SetViewport(viewport);
                    // Filling in the layer's buffers changes the context, so both states are saved
                    // here and put back after the draws for whatever the caller renders next.
                    const MaterialShadingState saved = context->m_materialState;
                    const ObjectGeometryState savedGeometry = context->m_objectDeformContext;
                    // A layer drawn outside its object node stands in its
                    // own buffers for the ones the node would have set.
                    if (auto* objectLayer = dynamic_cast<ObjectLayer*>(layer);
                        objectLayer && objectLayer->CreateGPUResources() &&
                        !context->m_objectDeformContext.m_objectPositionBuffer)
                        objectLayer->FillGeometryState(context);
                    for (const auto& resourceMesh : layer->m_meshes) {
                        auto* mesh = dynamic_cast<Mesh*>(resourceMesh.get());
                        if (!mesh) continue;
                        effect->SetTechnique(render);
                        // CompactSlice overwrites both of these variables, so they have to be set
                        // again for each group.
                        VoxelSetUInt(effect, "SLICEOFFSET", g);
                        VoxelSetUInt(effect, "DEPTHSLICE", g);
                        mesh->Draw(effect, context);
                    }
                    context->m_materialState = saved;
                    context->m_objectDeformContext = savedGeometry;
                    // The targets must be unbound before CompactGroup reads the same texture
                    // array, since Direct3D does not allow a resource to be written as a target
                    // and read by a shader at once.
                    device->PopRenderTargets();
                }
            }
            // The array base is 0 for each group while g names the place in the volume: with g =
            // 16, array slice 3 becomes grid slice 19.
            CompactGroup(context, slices, g, std::min(kVoxelSlicesPerPass, m_depth - g), 0, voxelLists.data(),
                         addressLists.data());
        }
    }
    // Runs even when the drawing was skipped, because it also gives back the slice roots.
    Join(context, voxelLists.data(), addressLists.data());
    GiveBack(slices);
    GiveBack(depths);
}

void VoxelGenerator::GenerateFromSlices(RenderContext* context, D3D11::TextureArray* slices, uint32_t width,
                                        uint32_t depth)
{
    m_layer = nullptr;
    // There are no layer bounds to derive a transform from, so the grid's own space is used.
    m_sdfTransform.SetIdentity();
    if (!context || !slices || !Begin(width, width, depth)) return;
    // Only the number of slices read is clamped; m_depth keeps the requested depth. With depth 16
    // and an array of 12, slices 12 to 15 stay empty. The texture array remains the caller's and
    // is not given back here.
    depth = std::min(depth, slices->GetDesc().ArraySize);
    std::vector<D3D11::StructuredBuffer*> voxelLists(m_depth, nullptr), addressLists(m_depth, nullptr);
    CompactGroup(context, slices, 0, depth, 0, voxelLists.data(), addressLists.data());
    Join(context, voxelLists.data(), addressLists.data());
}

// Compacts count consecutive slices. `first` is the position in the whole grid and indexes the
// lists, while `arrayBase` is the position in the texture array. Callers go through the grid in
// ascending order, which the running totals depend on.
void VoxelGenerator::CompactGroup(RenderContext* context, D3D11::TextureArray* slices, uint32_t first,
                                  uint32_t count, uint32_t arrayBase, D3D11::StructuredBuffer** voxelLists,
                                  D3D11::StructuredBuffer** addressLists)
{
    if (auto* p = VoxelVariable(m_effect.Get(), "SLICETEXTURE")) p->SetTextureArray(slices);
    for (uint32_t j = 0; j < count; ++j)
        CompactSlice(voxelLists[first + j], addressLists[first + j], context, first + j, arrayBase + j);
    // Unbound again so that the next group can render into the same array.
    if (auto* p = VoxelVariable(m_effect.Get(), "SLICETEXTURE")) p->SetTextureArray(nullptr);
}

// Brings an append counter back to the CPU: counter to raw buffer, raw buffer to staging buffer,
// then a locked read. The list sizes depend on it, so it runs once or twice per slice. A failed
// lock gives 0, which callers treat as an empty list.
uint32_t VoxelGenerator::ReadCount(D3D11::StructuredBuffer* buffer)
{
    buffer->CopyCountTo(m_countCopy.Get());
    VoxelCopyBytes(m_readback->GetBuffer(), m_countCopy->GetBuffer(), 16);
    uint32_t count = 0;
    if (const auto* words = static_cast<const uint32_t*>(m_readback->LockRead(true))) {
        count = words[0];
        m_readback->Unlock();
    }
    return count;
}

// Moves the used front part of a worst-case buffer into one requested at exactly count records.
// Join takes each list's length from its element count, so the size must not be rounded up here.
// Count must not exceed the source's capacity.
D3D11::StructuredBuffer* VoxelGenerator::CopyFirst(D3D11::StructuredBuffer* source, uint32_t count,
                                                   uint32_t recordSize)
{
    D3D11::StructuredBuffer* list = Cache()->GetStructuredBuffer(count, recordSize, false, false);
    if (list) VoxelCopyBytes(list->GetBuffer(), source->GetBuffer(), count * recordSize);
    return list;
}

// Reduces one slice to a voxel list and a list of address records, both left null if the slice is
// empty. Level 0 appends the voxels and fills the bottom of the index pyramid, the middle levels
// append address records, and the top level writes to m_sliceRoots. Offsets are passed in as
// positions in the joined buffers, so Join can copy the records without renumbering them.
void VoxelGenerator::CompactSlice(D3D11::StructuredBuffer*& voxels, D3D11::StructuredBuffer*& addresses,
                                  RenderContext* context, uint32_t slice, uint32_t arraySlice)
{
    voxels = nullptr;
    addresses = nullptr;
    m_levelCount = LevelCount(m_width);
    BaseShader* effect = m_effect.Get();
    D3D11::RenderTargetCache* cache = Cache();
    if (!effect || !cache || !context || m_width == 0) return;
    D3D11::ShaderTechnique* level0 = effect->GetTechnique("CompactCellsInLevel0");
    D3D11::ShaderTechnique* level = effect->GetTechnique("CompactCellsInLevel");
    D3D11::ShaderTechnique* last = effect->GetTechnique("CompactCellsInLevelLast");
    if (!level0 || !level || !last) return;
    GpuMarker marker("CompactVoxelSlice");
    // Worst case of one voxel for each texel of the slice.
    const uint32_t cells = m_width * m_width;
    D3D11::StructuredBuffer* appended = cache->GetStructuredBuffer(cells, kVoxelRecordSize, false, true);
    D3D11::StructuredBuffer* pyramid =
        cache->GetStructuredBuffer(VoxelPyramidSize(m_width, m_levelCount), 4, false, false);
    if (!appended || !pyramid) {
        GiveBack(appended);
        GiveBack(pyramid);
        return;
    }
    // The buffer comes from a pool and may still carry the count of its last use.
    appended->ResetCounter();
    VoxelSetBuffer(effect, "RWVOXELBUFFER", appended);
    VoxelSetBuffer(effect, "RWCELLINDEXBUFFER", pyramid);
    VoxelSetUInt(effect, "SLICEOFFSET", arraySlice);
    VoxelSetUInt(effect, "DEPTHSLICE", slice);
    // During level 0 this offset counts voxels; before the upper levels it is set again to count
    // address records.
    VoxelSetUInt(effect, "ADDRESSOFFSET", m_voxelTotal);
    VoxelSetUInt(effect, "CELLLEVEL", 0);
    effect->SetTechnique(level0);
    effect->DispatchAllPasses(*context, VoxelGroups(m_width, 8), VoxelGroups(m_width, 8), 1);
    VoxelSetBuffer(effect, "RWVOXELBUFFER", nullptr);

    // The clamp keeps the copy inside the buffer if the counter ran past its capacity.
    const uint32_t voxelCount = std::min(ReadCount(appended), cells);
    if (voxelCount == 0) {
        GiveBack(appended);
        GiveBack(pyramid);
        return;
    }
    voxels = CopyFirst(appended, voxelCount, kVoxelRecordSize);
    GiveBack(appended);

    // Ample room for the middle levels: at width 8 they have 16 + 4 = 20 cells, against 2 * 64 =
    // 128 records.
    D3D11::StructuredBuffer* records = cache->GetStructuredBuffer(2 * cells, kAddressRecordSize, false, true);
    uint32_t addressCount = 0;
    if (records) {
        records->ClearUnorderedAccessView(0xDEADBEEFu);
        records->ResetCounter();
        VoxelSetUInt(effect, "ADDRESSOFFSET", m_addressTotal);
        // Goes from the bottom up, with the pyramid bound throughout, so each level can build on
        // the indices of the one below.
        for (int32_t k = 1; k < m_levelCount; ++k) {
            VoxelSetUInt(effect, "CELLLEVEL", uint32_t(k));
            // The top level is a single cell, so one group is enough. Its output goes to the
            // buffer shared by all slices, not to this slice's own list.
            if (k == m_levelCount - 1) {
                VoxelSetBuffer(effect, "RWCELLADDRESSBUFFER", m_sliceRoots);
                effect->SetTechnique(last);
                effect->DispatchAllPasses(*context, 1, 1, 1);
            } else {
                const uint32_t side = VoxelLevelSide(m_width, k);
                VoxelSetBuffer(effect, "RWCELLADDRESSBUFFER", records);
                effect->SetTechnique(level);
                effect->DispatchAllPasses(*context, VoxelGroups(side, 8), VoxelGroups(side, 8), 1);
            }
        }
        VoxelSetBuffer(effect, "RWCELLADDRESSBUFFER", nullptr);
        // At width 2 there is no middle level, so the count is 0 and the slice has a root but no
        // address list.
        addressCount = std::min(ReadCount(records), 2 * cells);
        if (addressCount > 0) addresses = CopyFirst(records, addressCount, kAddressRecordSize);
        GiveBack(records);
    }
    VoxelSetBuffer(effect, "RWCELLINDEXBUFFER", nullptr);
    GiveBack(pyramid);
    // Advanced only after the slice is done, since its passes needed the totals of the slices
    // before it. With depth 4, if slice 0 yields 10 voxels and 3 records, slice 1 starts at voxel
    // 10 and record 4 + 3 = 7.
    m_addressTotal += addressCount;
    m_voxelTotal += voxelCount;
}

// Packs the per-slice lists into m_voxels and m_addresses, then gives back the lists and the slice
// roots. If no slice has a voxel, neither result buffer is requested.
void VoxelGenerator::Join(RenderContext* context, D3D11::StructuredBuffer** voxelLists,
                          D3D11::StructuredBuffer** addressLists)
{
    BaseShader* effect = m_effect.Get();
    D3D11::RenderTargetCache* cache = Cache();
    uint32_t sum = 0;
    for (uint32_t s = 0; s < m_depth; ++s)
        if (voxelLists[s]) sum += voxelLists[s]->GetElementCount();
    if (sum > 0 && effect && cache && context) {
        m_voxels = cache->GetStructuredBuffer(sum, kVoxelRecordSize, false, false);
        // m_addressTotal already includes the m_depth roots at the front.
        m_addresses = cache->GetStructuredBuffer(m_addressTotal, kAddressRecordSize, false, false);
        if (m_addresses) {
            // The clear covers the whole buffer, so it has to come before the roots are copied in.
            m_addresses->ClearUnorderedAccessView(kEmptyIndex);
            VoxelCopyBytes(m_addresses->GetBuffer(), m_sliceRoots->GetBuffer(), m_depth * kAddressRecordSize);
        }
        D3D11::ShaderTechnique* compile = effect->GetTechnique("CompileVoxelBuffers");
        D3D11::ShaderTechnique* copy = effect->GetTechnique("CopyIndexBuffers");
        if (m_voxels && m_addresses && compile && copy) {
            GpuMarker marker("JoinVoxelSlices");
            VoxelSetBuffer(effect, "RWVOXELBUFFER", m_voxels);
            VoxelSetBuffer(effect, "RWCELLADDRESSBUFFER", m_addresses);
            // These start and advance as m_voxelTotal and m_addressTotal did during compaction;
            // otherwise the offsets stored in the records would point to the wrong entries.
            uint32_t v = 0, a = m_depth;
            for (uint32_t s = 0; s < m_depth; ++s) {
                D3D11::StructuredBuffer* voxels = voxelLists[s];
                D3D11::StructuredBuffer* addresses = addressLists[s];
                // A grid of one or two texels has roots only: its voxels
                // still join the voxel buffer.
                if (!voxels) continue;
                const uint32_t nv = voxels->GetElementCount();
                const uint32_t na = addresses ? addresses->GetElementCount() : 0;
                VoxelSetUInt(effect, "VOXELOFFSET", v);
                VoxelSetUInt(effect, "DEPTHSLICE", s);
                VoxelSetBuffer(effect, "VOXELBUFFER", voxels);
                effect->SetTechnique(compile);
                effect->DispatchAllPasses(*context, VoxelGroups(nv, 64), 1, 1);
                v += nv;
                if (!addresses) continue;
                // The same variable now holds the write position among the address records, no
                // longer among the voxels.
                VoxelSetUInt(effect, "VOXELOFFSET", a);
                VoxelSetUInt(effect, "SOURCEOFFSET", 0);
                VoxelSetUInt(effect, "ADDRESSOFFSET", 0);
                // Dispatches cover whole groups of 64, so 100 records run as 2 groups or 128
                // threads; the exact count is passed along with them.
                VoxelSetUInt(effect, "NUMELEMENTSTOCOPY", na);
                VoxelSetBuffer(effect, "CELLADDRESSBUFFER", addresses);
                effect->SetTechnique(copy);
                effect->DispatchAllPasses(*context, VoxelGroups(na, 64), 1, 1);
                a += na;
            }
            for (const char* name : {"RWVOXELBUFFER", "RWCELLADDRESSBUFFER", "VOXELBUFFER", "CELLADDRESSBUFFER"})
                VoxelSetBuffer(effect, name, nullptr);
        }
    }
    // Outside the condition above, so that borrowed lists go back to the cache even when nothing
    // was joined.
    for (uint32_t s = 0; s < m_depth; ++s) {
        GiveBack(voxelLists[s]);
        GiveBack(addressLists[s]);
    }
    GiveBack(m_sliceRoots);
}

} // namespace Tessarine::Fwd
