/*
 * Turns the surfaces of the linked objects into a cache of points inside a box-shaped grid, sorts
 * the points by grid cell, lights them and builds a hierarchy of coarser cells over them. Render
 * only queues a job on the G-buffer pass and, if asked, a debug view; the job does the GPU work in
 * a fixed order: capture, bounded count, sort, light, hierarchy. The point, count and light
 * buffers are borrowed anew for each job, while the cell store stays from frame to frame and is
 * cleared through its own lists of occupied cells. The effect is shared by the nodes and keeps its
 * parameters between uses, so passes unbind what they wrote and BindOutputs publishes the results
 * again at the end.
 */
#include "fwd/raytrace/PointCacheNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/deferred/DeferredRenderer.h"
#include "fwd/particles/ParticleGPURenderNode.h"
#include "fwd/postfxbase/AffectingObjectMask.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "fwd/raytrace/RaytraceBinding.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContextWorldScope.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_pointCacheNodeListed =
        Scenegraph::ListParameterTable("PointCacheNode", kPointCacheNodeParameters);

} // namespace

using namespace Raytrace;
namespace Gpu = Platform::Gpu;

namespace {

constexpr const char* kPointCacheEffectName = "PointCacheShader.fx";
constexpr const char* kPointCacheSource = "PointCacheNode";
constexpr uint32_t kPointBytes = 16;
constexpr uint32_t kLightBytes = 8;
// Four 32-bit words per count buffer; GeneratePoints uses word 0 for the number of points and word
// 1 for the next free record.
constexpr uint32_t kPointCacheCountBytes = 16;
// Items per thread group for the passes over points and for the passes over cell lists alike, so
// both kinds of dispatch arguments are generated from this one number.
constexpr uint32_t kPointsPerGroup = 256;
// An upper bound only: the capture takes the smaller of this and what the device offers for its
// target format.
constexpr uint32_t kCaptureSamples = 8;

// One effect for all the nodes of this type, kept alive by a count of nodes rather than by the
// nodes' own pointers. The failed flag remembers an unsuccessful load, so that Render does not try
// again each frame.
struct PointCacheShared {
    Core::Ref<BaseShader> effect;
    bool failed = false;
    int32_t users = 0;
};

// Function-local static, so it is constructed on first use and does not depend on the order in
// which static objects of other units are set up.
PointCacheShared& PointCacheCommon()
{
    static PointCacheShared shared;
    return shared;
}

// The semantic name alone decides the kind of view: IsWritable picks the unordered access view,
// else the buffer is bound for reading. A null buffer unbinds the slot, and a semantic that the
// effect does not have is skipped without an error.
void PointCacheBindRaw(BaseShader* e, const char* semantic, D3D11::RawBuffer* buffer)
{
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic(semantic)) {
        if (IsWritable(semantic))
            p->SetUnorderedAccessView(buffer ? buffer->GetUnorderedAccessView() : nullptr);
        else
            p->SetShaderResourceView(buffer ? buffer->GetShaderResourceView() : nullptr);
    }
}

// For a writable semantic, level -1 binds the volume's default view and a level from 0 up binds
// just that mip level. A readable semantic gets the whole volume and ignores the level. The null
// test comes before the level is used, so a caller may pass a null volume together with an
// out-of-range level.
void PointCacheBindVolume(BaseShader* e, const char* semantic, D3D11::VolumeTexture* volume, int32_t level = -1)
{
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic(semantic)) {
        if (!IsWritable(semantic))
            p->SetVolumeTexture(volume);
        else if (!volume)
            p->SetUnorderedAccessView(nullptr);
        else
            p->SetUnorderedAccessView(level < 0 ? volume->GetUnorderedAccessView()
                                                : volume->GetLevelUnorderedAccessView(uint32_t(level)));
    }
}

// Returns false without dispatching when the technique or the arguments are missing. The writable
// views are unbound right after the dispatch, because Direct3D 11 does not let a resource be bound
// for writing and reading at once and the next pass often reads what this one wrote.
bool PointCacheRunIndirect(BaseShader* e, RenderContext* context, const char* technique,
                           D3D11::DrawIndirectArgumentBuffer* arguments)
{
    D3D11::ShaderTechnique* t = e->GetTechnique(technique);
    if (!t || !arguments || !e->SetTechnique(t)) return false;
    e->DispatchAllPassesIndirect(*context, arguments);
    UnbindComputeWrites();
    return true;
}

// Takes the pointer by reference and clears it even when the cache no longer exists, so the member
// can't be left pointing at a volume that has gone back.
void PointCacheGiveBack(D3D11::VolumeTexture*& volume)
{
    if (volume)
        if (D3D11::RenderTargetCache* cache = Cache()) cache->UnlockCacheEntry(cache->GetVolumeTextureList(), volume);
    volume = nullptr;
}


} // namespace

// A job can still be queued when its node is destroyed; the destructor clears m_node, and the job
// then does nothing.
void PointCacheNode::Job::Execute(RenderContext* context, RenderManager* manager)
{
    if (m_node && context && manager) m_node->ExecuteJob(context, manager);
}

PointCacheNode::PointCacheNode() : m_objects("Objects", 1000), m_boundingBox("Bounding Box", 1), m_job(new Job(this))
{
    Scenegraph::NameParameters(*this, kPointCacheNodeParameters);
    m_objects.AddAcceptedType(ParticleGPURenderNode::kTypeId);
    m_objects.AddAcceptedType(kVoronoi2DNodeTypeId);
    ++PointCacheCommon().users;
}

// The job is detached first, so that a queued one can't reach a half-destroyed node. The last node
// to go drops the shared effect and also clears the failed flag, which gives a node created later
// a fresh attempt at loading.
PointCacheNode::~PointCacheNode()
{
    m_job->m_node = nullptr;
    ReleaseFrameResources();
    PointCacheShared& shared = PointCacheCommon();
    if (--shared.users <= 0) {
        shared.users = 0;
        shared.effect.Reset();
        shared.failed = false;
    }
}

int32_t PointCacheNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_objects);
    out.PushBack(&m_boundingBox);
    return 2 + Node::GetNodeInputs(out);
}

// The capture is a square of density x 512 pixels, held between kMinViewport and kCaptureSize;
// density 1 gives 512. The first test is written negated so that a NaN density also ends at the
// minimum instead of reaching the integer conversion.
uint32_t PointCacheNode::ViewportSize(float density)
{
    const float d = density * 512.0f;
    if (!(d >= float(kMinViewport))) return kMinViewport;
    return d > float(kCaptureSize) ? kCaptureSize : uint32_t(d);
}

uint32_t PointCacheNode::GetGridResolution() const
{
    return std::clamp(m_gridResolution, kMinGridResolution, kMaxGridResolution);
}

// Counts the halvings down to a side of 1, the full grid included. A resolution of 64 gives 64,
// 32, 16, 8, 4, 2, 1 and so 7 levels; 100 also gives 7 (100, 50, 25, 12, 6, 3, 1); 0 and 1 give 1.
uint32_t PointCacheNode::HierarchyLevels(uint32_t gridResolution)
{
    uint32_t levels = 1;
    while ((gridResolution >> (levels - 1)) > 1) ++levels;
    return levels;
}

// Takes buffers made elsewhere in place of captured ones. m_surfaceCount stays null after this,
// which marks them as not borrowed from the cache: ReleaseJobBuffers then only drops the
// references, and LightPoints returns early. The next GeneratePoints replaces them.
void PointCacheNode::SetBuffers(D3D11::StructuredBuffer* points, D3D11::RawBuffer* count,
                                D3D11::StructuredBuffer* lightResults)
{
    ReleaseFrameResources();
    m_pointBuffer = Core::Ref<D3D11::StructuredBuffer>::Share(points);
    m_pointCountBuffer = Core::Ref<D3D11::RawBuffer>::Share(count);
    m_lightResultBuffer = Core::Ref<D3D11::StructuredBuffer>::Share(lightResults);
}

// The matrix runs from grid to world. Its inverse is kept beside it because the capture and the
// lighting use world-to-grid as their view matrix, so the two must change together.
void PointCacheNode::SetTransform(const Core::Matrix44& transform)
{
    m_transform = transform;
    m_surfaceGridToWorld = transform;
    m_worldToGrid = Core::MatrixInverse(nullptr, transform);
}

// A level can't list more cells than it has, nor more than level 0 lists, since each occupied cell
// above has at least one occupied cell below it. With resolution 64 and levelZero 1000, levels 0
// to 2 get 1000 entries each and level 3 gets 8 x 8 x 8 = 512. The test against 32 avoids a shift
// by the full width of the type, which C++ leaves undefined.
uint32_t PointCacheNode::CellListCapacity(uint32_t gridResolution, uint32_t levelZero, uint32_t level)
{
    const uint32_t side = level < 32 ? std::max(gridResolution >> level, 1u) : 1u;
    return std::min(side * side * side, levelZero);
}

// m_hierarchyVolume and m_cellOffsetCount are second pointers to volumes of the store, so they are
// cleared before those volumes go back to the cache.
void PointCacheNode::ReleaseCellStore()
{
    m_hierarchyVolume = nullptr;
    m_cellOffsetCount = nullptr;
    PointCacheGiveBack(m_cellCounts);
    PointCacheGiveBack(m_cellRuns);
    PointCacheGiveBack(m_hierarchyCells);
    GiveBack(m_cellList);
    GiveBack(m_cellListCounts);
    m_storeResolution = m_storeLevelZero = 0;
}

// Makes the store or keeps the existing one if it still fits. m_cellCounts doubles as the sign
// that a complete store exists, which holds because a partial failure releases everything. A
// change of resolution or of the level 0 capacity moves the runs inside the list, so either one
// forces a new store.
bool PointCacheNode::PrepareCellStore(uint32_t r, uint32_t levelZero)
{
    if (m_cellCounts && (m_storeResolution != r || m_storeLevelZero != levelZero)) ReleaseCellStore();
    if (m_cellCounts) return true;
    D3D11::RenderTargetCache* cache = Cache();
    Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (!cache || !gpu) return false;
    const uint32_t levels = HierarchyLevels(r);
    // One buffer holds the lists of all levels back to back, so its size is the sum of their
    // capacities. For resolution 64 and levelZero 1000 that is 1000 + 1000 + 1000 + 512 + 64 + 8 +
    // 1 = 3585 entries.
    uint32_t listed = 0;
    for (uint32_t level = 0; level < levels; ++level) listed += CellListCapacity(r, levelZero, level);
    m_cellCounts = cache->GetVolumeTexture(r, r, r, Gpu::FORMAT_R32_UINT, Gpu::FORMAT_R32_UINT, 1, true);
    m_cellRuns = cache->GetVolumeTexture(r, r, r, Gpu::FORMAT_R32G32_UINT, Gpu::FORMAT_R32G32_UINT, 1, true);
    m_hierarchyCells = cache->GetVolumeTexture(r, r, r, Gpu::FORMAT_R32_UINT, Gpu::FORMAT_R32_UINT, levels, true);
    m_cellList = BorrowBuffer(listed, 4);
    m_cellListCounts = BorrowBuffer(kMaxHierarchyLevels, 4);
    // Besides missing resources, this rejects a grid with more levels than the count buffer and
    // the argument array have places for, and a volume without a writable view for each level.
    if (!m_cellCounts || !m_cellRuns || !m_hierarchyCells || !m_cellList || !m_cellListCounts ||
        levels > kMaxHierarchyLevels || m_hierarchyCells->GetLevelUnorderedAccessViewCount() < levels) {
        ReleaseCellStore();
        return false;
    }
    // A fresh store is cleared whole, once; from then on the lists say
    // which cells hold anything.
    GpuMarker clear("PBGI_ClearCellStore");
    const uint32_t zero[4] = {0, 0, 0, 0};
    m_cellCounts->ClearUnorderedAccessView(0u);
    m_cellRuns->ClearUnorderedAccessView(0u);
    for (uint32_t level = 0; level < levels; ++level)
        gpu->ClearUnorderedAccessViewUint(m_hierarchyCells->GetLevelUnorderedAccessView(level), zero);
    m_cellListCounts->ClearUnorderedAccessView(0u);
    m_storeResolution = r;
    m_storeLevelZero = levelZero;
    return true;
}

// Runs a technique once over the cells that a level's list holds, with the group count worked out
// on the GPU from that level's entry in m_cellListCounts. The CPU never learns how many cells are
// occupied. The arguments are created on first use, one buffer per level.
bool PointCacheNode::RunOverList(BaseShader* e, RenderContext* context, const char* technique, uint32_t level)
{
    if (level >= kMaxHierarchyLevels || !m_generator || !m_cellListCounts) return false;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer>& arguments = m_listArguments[level];
    if (!arguments) {
        arguments.Reset(new D3D11::DrawIndirectArgumentBuffer());
        if (!arguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch)) {
            arguments.Reset();
            return false;
        }
    }
    // The level's run starts where the runs below it end. In the 64 and 1000 example, level 3
    // starts at 3000 with capacity 512, and its appends go to level 4's run at 3512 with capacity
    // 64. This must add up the same capacities as PrepareCellStore, or the runs would overlap.
    uint32_t start = 0;
    for (uint32_t below = 0; below < level; ++below) start += CellListCapacity(m_storeResolution, m_storeLevelZero, below);
    const uint32_t capacity = CellListCapacity(m_storeResolution, m_storeLevelZero, level);
    // The count is held to the run's capacity, so a dispatch does not go past the run even if more
    // cells were counted than it could hold.
    m_generator->GenerateDispatch(arguments.Get(), m_cellListCounts, level, kPointsPerGroup, capacity);
    BindUInt(e, "CELLLISTLEVEL", level);
    BindUInt(e, "CELLLISTSTART", start);
    BindUInt(e, "CELLLISTCAPACITY", capacity);
    // Appends go to the next level's run (level 0's own run while counting).
    BindUInt(e, "APPENDLISTSTART", start + capacity);
    BindUInt(e, "APPENDLISTCAPACITY", CellListCapacity(m_storeResolution, m_storeLevelZero, level + 1));
    return PointCacheRunIndirect(e, context, technique, arguments.Get());
}

// Empties just the cells that the previous build listed, which costs time by occupied cells and
// not by grid volume. It depends on the lists still describing what the volumes contain, so
// whatever writes a cell must also have it listed.
void PointCacheNode::ClearListedCells(BaseShader* e, RenderContext* context)
{
    GpuMarker clear("PBGI_ClearCells");
    // The store's own resolution is used and not the node's setting, because the lists and volumes
    // were laid out for that one.
    const uint32_t r = m_storeResolution, levels = HierarchyLevels(r);
    Bind(e, "RWCELLLIST", m_cellList);
    Bind(e, "RWCELLLISTCOUNTS", m_cellListCounts);
    PointCacheBindVolume(e, "RWCELLCOUNTBUFFER", m_cellCounts);
    PointCacheBindVolume(e, "RWCELLOFFSETCOUNTBUFFER", m_cellRuns);
    for (uint32_t level = 0; level < levels; ++level) {
        const uint32_t side = std::max(r >> level, 1u);
        const uint32_t resolution[3] = {side, side, side};
        if (D3D11::ShaderParam* p = e->GetVariableBySemantic("CURRENTLEVELRESOLUTION")) p->SetRawValue(resolution, 12);
        PointCacheBindVolume(e, "RWHIERARCHYTEXTURE", m_hierarchyCells, int32_t(level));
        RunOverList(e, context, level == 0 ? "ClearListedCells" : "ClearListedHierarchyCells", level);
    }
    PointCacheBindVolume(e, "RWCELLCOUNTBUFFER", nullptr);
    PointCacheBindVolume(e, "RWCELLOFFSETCOUNTBUFFER", nullptr);
    PointCacheBindVolume(e, "RWHIERARCHYTEXTURE", nullptr);
    Bind(e, "RWCELLLIST", static_cast<D3D11::StructuredBuffer*>(nullptr));
    Bind(e, "RWCELLLISTCOUNTS", static_cast<D3D11::StructuredBuffer*>(nullptr));
    // The counts are reset last: RunOverList reads them to size each clearing dispatch, and with
    // zeros there no cell would be cleared. After this the lists are empty and ready for the next
    // sort.
    m_cellListCounts->ClearUnorderedAccessView(0u);
}

void PointCacheNode::ReleaseFrameResources()
{
    ReleaseJobBuffers();
    ReleaseCellStore();
}

// m_surfaceCount tells whose buffers these are: it is set only by GeneratePoints, along with
// borrowed ones. The entries are returned before the references are reset, since the cache is
// given the raw pointers. The cell store survives this call; only the two pointers that publish it
// are cleared, so later steps see no cells until the points are sorted again.
void PointCacheNode::ReleaseJobBuffers()
{
    // Borrowed buffers go back to the cache; handed-over ones are only
    // released (the cache refuses what it did not lend, with a record, so
    // only ours are given back).
    D3D11::RenderTargetCache* cache = Cache();
    if (cache && m_pointBuffer && m_surfaceCount) {
        cache->UnlockCacheEntry(cache->GetStructuredBufferList(), m_pointBuffer.Get());
        if (m_pointCountBuffer) cache->UnlockCacheEntry(cache->GetRawBufferList(), m_pointCountBuffer.Get());
        cache->UnlockCacheEntry(cache->GetStructuredBufferList(), m_surfaceCount.Get());
        if (m_lightResultBuffer)
            cache->UnlockCacheEntry(cache->GetStructuredBufferList(), m_lightResultBuffer.Get());
    }
    m_pointBuffer.Reset();
    m_pointCountBuffer.Reset();
    m_lightResultBuffer.Reset();
    m_surfacePoints.Reset();
    m_surfaceCount.Reset();
    m_hierarchyVolume = nullptr;
    m_cellOffsetCount = nullptr;
}

// Does no GPU work on points itself. It makes sure there is an effect, with m_effect taking
// precedence over the shared one, and queues the job to run after the G-buffer pass.
void PointCacheNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !context || !manager) return;
    PointCacheShared& shared = PointCacheCommon();
    if (!m_sharedEffect) {
        if (!shared.effect && !shared.failed) {
            shared.effect = BaseShader::CreateFromEmbedded(kPointCacheEffectName);
            shared.failed = !shared.effect;
        }
        m_sharedEffect = shared.effect.Get();
    }
    // The clamped value is written back, so the setting itself shows the resolution in use.
    m_gridResolution = GetGridResolution();
    // Without an effect or without linked objects nothing is queued, and the results of the last
    // job stay as they are.
    if (!(m_effect ? m_effect : m_sharedEffect) || m_objects.GetNumLinks() == 0) return;
    // The layers keep a motion target this frame.
    manager->m_secondColourTarget = true;
    if (RenderPass* gbuffer = manager->GetRenderPass(kGBufferPass)) gbuffer->AddPostRenderJob(m_job.Get());
    if (m_showDebug) AddDebugView(context, manager);
}

// The order matters. The points must be sorted before they are lit, so that the light results
// follow the sorted order, and lit before the hierarchy gathers their light. Without
// m_applyLighting there are sorted points but neither light results nor a hierarchy.
void PointCacheNode::ExecuteJob(RenderContext* context, RenderManager* manager)
{
    BaseShader* e = m_effect ? m_effect : m_sharedEffect;
    if (!e || !manager->GetBatchBuffer()) return;
    const uint32_t mask = BuildObjectIndexMask(m_objects, *manager, true).Folded();
    Bind(e, "MATERIALPARAMETERSBUFFER", manager->GetBatchBuffer());
    Bind(e, "RENDEREDMATERIALPARAMETERSBUFFER", manager->GetBatchBuffer());
    BindUInt(e, "AFFECTINGOBJECTMASK", mask);
    GeneratePoints(context, manager);
    if (m_applyLighting) {
        LightPoints(context, manager);
        BuildHierarchy(context);
    }
    // Needed again although the steps bind outputs too: BuildHierarchy unbinds several inputs and
    // publishes its volume only after the last of those calls.
    BindOutputs();
}

// Replaces the buffers of the last job by a new capture. On failure the members stay null and the
// effect gets null bindings, so that nothing reads points of an earlier frame.
void PointCacheNode::GeneratePoints(RenderContext* context, RenderManager* manager)
{
    GpuMarker marker("PBGI_GeneratePoints");
    ReleaseJobBuffers();
    Core::Matrix44 gridToWorld;
    if (m_boundingBox.GetNumLinks() > 0)
        if (Scenegraph::BaseNode* box = m_boundingBox.GetNode(0)) gridToWorld = box->m_worldMatrix;
    SetTransform(gridToWorld);

    BaseShader* e = m_effect ? m_effect : m_sharedEffect;
    D3D11::RenderTargetCache* cache = Cache();
    D3D11::StructuredBuffer* appended = CaptureSurfacePoints(context, manager);
    if (!appended || !cache) {
        // Binds the nulls left by ReleaseJobBuffers; otherwise the effect would keep views of
        // buffers that have already gone back to the cache.
        BindOutputs();
        return;
    }
    // The count, bounded by the capacity: word 0 the points, word 1 the
    // next free record.
    D3D11::RawBuffer* counter = cache->GetRawBuffer(kPointCacheCountBytes);
    D3D11::RawBuffer* count = cache->GetRawBuffer(kPointCacheCountBytes);
    D3D11::StructuredBuffer* surfaceCount = cache->GetStructuredBuffer(4, 4, false, false);
    if (!m_generator) m_generator.Reset(new D3D11::GenerateDrawCall());
    if (!m_dispatchArguments) {
        m_dispatchArguments.Reset(new D3D11::DrawIndirectArgumentBuffer());
        if (!m_dispatchArguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch)) m_dispatchArguments.Reset();
    }
    // The append counter goes on counting once the buffer is full, so its raw value may exceed the
    // number of stored points. A one-group pass bounds it by the capacity before a dispatch or
    // draw is sized from it.
    if (counter && count && surfaceCount && m_dispatchArguments && e->GetTechnique("ClampPointCount")) {
        appended->CopyCountTo(counter);
        PointCacheBindRaw(e, "APPENDCOUNTBUFFER", counter);
        PointCacheBindRaw(e, "RWPOINTCOUNTBUFFER", count);
        Bind(e, "RWPOINTCOUNTELEMENTS", surfaceCount);
        BindUInt(e, "POINTCAPACITY", appended->GetElementCount());
        Run(e, context, "ClampPointCount", 1, 1, 1);
        UnbindComputeWrites();
        PointCacheBindRaw(e, "APPENDCOUNTBUFFER", nullptr);
        PointCacheBindRaw(e, "RWPOINTCOUNTBUFFER", nullptr);
        Bind(e, "RWPOINTCOUNTELEMENTS", static_cast<D3D11::StructuredBuffer*>(nullptr));
        m_generator->GenerateDispatchRaw(m_dispatchArguments.Get(), count, 0, kPointsPerGroup,
                                         D3D11::GenerateDrawCall::kMaxDrawElements);
        m_pointBuffer = Core::Ref<D3D11::StructuredBuffer>::Share(appended);
        m_pointCountBuffer = Core::Ref<D3D11::RawBuffer>::Share(count);
        m_surfaceCount = Core::Ref<D3D11::StructuredBuffer>::Share(surfaceCount);
        m_surfacePoints = m_pointBuffer;
        // The members now hold these three, and the local pointers are cleared so that the
        // clean-up below returns only what was not handed on. The raw append counter is not needed
        // any more and goes back in either case.
        appended = nullptr;
        count = nullptr;
        surfaceCount = nullptr;
    }
    if (counter) cache->UnlockCacheEntry(cache->GetRawBufferList(), counter);
    if (count) cache->UnlockCacheEntry(cache->GetRawBufferList(), count);
    if (surfaceCount) cache->UnlockCacheEntry(cache->GetStructuredBufferList(), surfaceCount);
    GiveBack(appended);
    SortPointsIntoCells(context);
    BindOutputs();
}

// Draws the objects into the grid with a pass whose shaders append points to a buffer. Returns
// that buffer, borrowed, for the caller to give back; a null result means there is nothing to use.
// The colour target only drives the rasteriser, and its contents are not read here.
D3D11::StructuredBuffer* PointCacheNode::CaptureSurfacePoints(RenderContext* context, RenderManager* manager)
{
    GpuMarker marker("GenerateFieldMeshVoxels");
    D3D11::RenderTargetCache* cache = Cache();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (!cache || !device || !gpu) return nullptr;
    D3D11::StructuredBuffer* appended = cache->GetStructuredBuffer(m_capacity, kPointBytes, true, true);
    if (!appended) return nullptr;
    // A lent buffer may still carry the append count of its last use, so new points would
    // otherwise land behind old ones.
    appended->ResetCounter();
    // Eight samples per pixel where the device has them, so that thin
    // triangles still cover pixels.
    const uint32_t samples = std::min(
            RenderManager::QueryBestSampleCount(device->GetDevice(), Gpu::FORMAT_R8G8B8A8_UNORM), kCaptureSamples);
    D3D11::RenderTarget* raster = cache->GetRenderTarget(int32_t(kCaptureSize), int32_t(kCaptureSize),
                                                         Gpu::FORMAT_R8G8B8A8_UNORM, samples);
    if (!raster) {
        GiveBack(appended);
        return nullptr;
    }
    int32_t drawn = 0;
    {
        RenderContextMatrixScope matrices(context);
        // Clip space is grid space, depth in [0, 1].
        context->m_view = m_worldToGrid;
        // With row vectors this leaves x and y alone and maps z to 0.5 z + 0.5, so grid z of -1, 0
        // and 1 becomes depth 0, 0.5 and 1. The grid therefore spans -1 to 1 on each axis, and w
        // stays 1.
        context->m_projection.SetRows(1, 0, 0, 0,
                                      0, 1, 0, 0,
                                      0, 0, 0.5f, 0,
                                      0, 0, 0.5f, 1);
        context->UpdateViewMatrices();
        context->m_world.SetIdentity();
        context->UpdateWorldMatrices();
        const float density = m_pointDensity.GetValue();
        const float d = float(ViewportSize(density));
        const bool clamped = !(density * 512.0f >= float(kMinViewport) && density * 512.0f <= float(kCaptureSize));
        // Reported once for each new out-of-range value and not every frame. Going back into range
        // stores -1, so a later return to the same bad value is reported again. A density of 5
        // asks for 2560 pixels and is held to kCaptureSize.
        if (clamped && density != m_reportedDensity)
            TESS_LOG(2, kPointCacheSource, "Point Density")
                    << "Point Density " << density << " is outside 0.0078 to 4; the capture uses " << d << " x " << d
                    << " pixels";
        m_reportedDensity = clamped ? density : -1.0f;
        raster->Clear(0.0f, 0.0f, 0.0f, 0.0f);
        if (device->PushRenderTargets(&raster, 1, nullptr, false)) {
            // The same square for viewport indices 0 to 2, so the pixel density does not depend on
            // which of them a triangle is sent to.
            const Gpu::Viewport viewports[3] = {{0, 0, d, d, 0, 0}, {0, 0, d, d, 0, 0}, {0, 0, d, d, 0, 0}};
            gpu->RSSetViewports(3, viewports);
            // The capture borrows the frame's own context and manager, so the fields it changes
            // are saved here and put back after the loop.
            D3D11::StructuredBuffer* savedPoints = context->m_voxelPoints;
            D3D11::VolumeTexture* savedTargets[2] = {context->m_voxelTargets[0], context->m_voxelTargets[1]};
            Scenegraph::BaseNode* savedNode = context->m_currentNode;
            Scenegraph::BaseCameraNode* savedCamera = context->m_camera;
            const bool savedWireframe = manager->m_wireframe;
            context->m_voxelPoints = appended;
            context->m_voxelTargets[0] = context->m_voxelTargets[1] = nullptr;
            context->m_currentNode = nullptr;
            context->m_camera = nullptr;
            context->m_acceptAllPasses = 1;
            // Wireframe would rasterise only the triangles' edges, and points would be missing
            // from their interiors.
            manager->m_wireframe = false;
            for (uint32_t i = 0; i < m_objects.GetNumLinks(); ++i) {
                Scenegraph::BaseNode* object = m_objects.GetNode(i);
                if (!object || !object->m_enabled || !object->IsInRangeAt(context->m_time)) continue;
                // Reset for each object, so that a world matrix left by the one before can't shift
                // the next.
                context->m_world.SetIdentity();
                context->UpdateWorldMatrices();
                if (manager->RenderNodeElements(context, object, kGeneratePointsPass, true, true) > 0) ++drawn;
            }
            context->m_acceptAllPasses = 0;
            manager->m_wireframe = savedWireframe;
            context->m_voxelPoints = savedPoints;
            context->m_voxelTargets[0] = savedTargets[0];
            context->m_voxelTargets[1] = savedTargets[1];
            context->m_currentNode = savedNode;
            context->m_camera = savedCamera;
            // Unbinds the append buffer from the pixel stage, where it was bound for writing. The
            // compute passes that follow need to read it.
            gpu->OMSetRenderTargetsAndUnorderedAccessViews(0, nullptr, nullptr, 0, 0, nullptr, nullptr);
            device->PopRenderTargets();
        }
    }
    cache->UnlockRenderTarget(raster);
    // If no object drew an element, or the target could not be pushed, the buffer holds no points
    // and goes back at once.
    if (drawn == 0) GiveBack(appended);
    return appended;
}

// Has the deferred renderer light the points as if they were surface samples. It runs on the
// sorted buffer, so the records it prepares are in the order that BuildHierarchy works with later.
// When a resource is missing it leaves m_lightResultBuffer null, which also stops the hierarchy.
void PointCacheNode::LightPoints(RenderContext* context, RenderManager* manager)
{
    BaseShader* e = m_effect ? m_effect : m_sharedEffect;
    D3D11::RenderTargetCache* cache = Cache();
    DeferredRenderer* renderer = manager->GetDeferredRenderer();
    if (!m_pointBuffer || !m_pointCountBuffer || !m_surfaceCount || !cache || !renderer || !e) return;
    D3D11::StructuredBuffer* light = cache->GetStructuredBuffer(m_capacity, kLightBytes, false, false);
    D3D11::StructuredBuffer* prepared = cache->GetStructuredBuffer(m_capacity, kPointBytes, false, false);
    if (!light || !prepared) {
        if (light) cache->UnlockCacheEntry(cache->GetStructuredBufferList(), light);
        if (prepared) cache->UnlockCacheEntry(cache->GetStructuredBufferList(), prepared);
        return;
    }
    // The points as the renderer's point records, in world space; their
    // light results cleared on the way (only as many as there are points).
    Bind(e, "POINTBUFFER", m_pointBuffer.Get());
    PointCacheBindRaw(e, "POINTCOUNTBUFFER", m_pointCountBuffer.Get());
    BindMatrix(e, "GRIDTOWORLD", m_transform);
    Bind(e, "RWLIGHTINGPOINTBUFFER", prepared);
    Bind(e, "RWLIGHTRESULTBUFFER", light);
    {
        GpuMarker prepare("PBGI_PreparePointLighting");
        PointCacheRunIndirect(e, context, "PreparePointLighting", m_dispatchArguments.Get());
    }
    Bind(e, "RWLIGHTINGPOINTBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    Bind(e, "RWLIGHTRESULTBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    {
        // The scope restores the frame's matrices after the lights have been evaluated with the
        // grid as the view space.
        RenderContextMatrixScope matrices(context);
        context->m_view = m_worldToGrid;
        context->UpdateViewMatrices();
        renderer->GenerateLightingBuffer(light, context, manager, prepared, m_pointCountBuffer.Get(), &m_layer, 1);
    }
    // The prepared records serve only this lighting call and are returned right away; the light
    // results stay borrowed until the next ReleaseJobBuffers.
    cache->UnlockCacheEntry(cache->GetStructuredBufferList(), prepared);
    m_lightResultBuffer = Core::Ref<D3D11::StructuredBuffer>::Share(light);
    // The point view's draw: one vertex per point.
    if (!m_drawArguments) {
        m_drawArguments.Reset(new D3D11::DrawIndirectArgumentBuffer());
        if (!m_drawArguments->Create(D3D11::DrawIndirectArgumentBuffer::kDrawInstanced)) m_drawArguments.Reset();
    }
    if (m_drawArguments) m_generator->GenerateDrawRaw(m_drawArguments.Get(), m_pointCountBuffer.Get(), 0, 1);
    BindOutputs();
}

// A counting sort on the GPU: count the points per cell, give each occupied cell a run of that
// length, then write each point into its cell's run. If one cell holds 3 points and the next
// listed one 2, their runs may be slots 0 to 2 and 3 to 4. Afterwards a cell's points lie side by
// side and can be found from an offset and a count.
void PointCacheNode::SortPointsIntoCells(RenderContext* context)
{
    BaseShader* e = m_effect ? m_effect : m_sharedEffect;
    D3D11::RenderTargetCache* cache = Cache();
    if (!e || !cache || !m_pointBuffer || !m_pointCountBuffer || !m_dispatchArguments || !m_generator) return;
    // All the techniques are checked before anything is touched. An effect without one of them
    // leaves the points in append order and publishes no cells.
    for (const char* technique : {"CountPointsInCells", "GenerateCellOffsets", "AssignPointsToCells",
                                  "ClearListedCells", "ClearListedHierarchyCells"})
        if (!e->GetTechnique(technique)) return;
    GpuMarker marker("PBGI_GenerateCells");
    const uint32_t r = GetGridResolution();
    // Level 0 lists at most one cell per point.
    if (!PrepareCellStore(r, std::min(r * r * r, m_pointBuffer->GetElementCount()))) return;
    D3D11::RawBuffer* counter = cache->GetRawBuffer(kPointCacheCountBytes);
    D3D11::StructuredBuffer* sorted =
            cache->GetStructuredBuffer(m_pointBuffer->GetElementCount(), kPointBytes, false, false);
    if (counter && sorted) {
        const float resolution[3] = {float(r), float(r), float(r)};
        if (D3D11::ShaderParam* p = e->GetVariableBySemantic("GRIDRESOLUTION")) p->SetFloat3(resolution);
        // Must come before the counting pass, which adds to the cells' counts and would otherwise
        // continue from those of the last frame.
        ClearListedCells(e, context);
        // The counter hands out the start of each run, so it has to begin at 0 for the runs to
        // fill the sorted buffer from its first record.
        counter->ClearUnorderedAccessView();
        PointCacheBindRaw(e, "POINTCOUNTBUFFER", m_pointCountBuffer.Get());
        Bind(e, "POINTBUFFER", m_pointBuffer.Get());
        Bind(e, "RWCELLLIST", m_cellList);
        Bind(e, "RWCELLLISTCOUNTS", m_cellListCounts);
        // Count the points of each cell, listing the cells they occupy.
        PointCacheBindVolume(e, "RWCELLCOUNTBUFFER", m_cellCounts);
        // Set by hand because this pass runs over points and not through RunOverList, and it fills
        // level 0's own run. The clearing just before left these two parameters at values for
        // another level.
        BindUInt(e, "APPENDLISTSTART", 0);
        BindUInt(e, "APPENDLISTCAPACITY", m_storeLevelZero);
        {
            GpuMarker count("PBGI_CountPointsInCells");
            PointCacheRunIndirect(e, context, "CountPointsInCells", m_dispatchArguments.Get());
        }
        // Each listed cell its run; its count back to 0 for the slots.
        PointCacheBindRaw(e, "RWCOUNTERBUFFER", counter);
        PointCacheBindVolume(e, "RWCELLOFFSETCOUNTBUFFER", m_cellRuns);
        {
            GpuMarker offsets("PBGI_GenerateCellOffsets");
            // Runs over the list that the counting pass has just filled, so only occupied cells
            // take part.
            RunOverList(e, context, "GenerateCellOffsets", 0);
        }
        PointCacheBindRaw(e, "RWCOUNTERBUFFER", nullptr);
        // The runs change from written to read between the two passes, so the writable binding is
        // dropped before the readable one is made.
        PointCacheBindVolume(e, "RWCELLOFFSETCOUNTBUFFER", nullptr);
        // Each point into its slot of its cell's run.
        PointCacheBindVolume(e, "CELLOFFSETCOUNTBUFFER", m_cellRuns);
        Bind(e, "RWPOINTBUFFER", sorted);
        {
            GpuMarker assign("PBGI_AssignPointsToCells");
            PointCacheRunIndirect(e, context, "AssignPointsToCells", m_dispatchArguments.Get());
        }
        PointCacheBindVolume(e, "RWCELLCOUNTBUFFER", nullptr);
        PointCacheBindVolume(e, "CELLOFFSETCOUNTBUFFER", nullptr);
        Bind(e, "RWPOINTBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
        // The unsorted buffer is about to go back to the cache, so the effect must not keep a view
        // of it.
        Bind(e, "POINTBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
        Bind(e, "RWCELLLIST", static_cast<D3D11::StructuredBuffer*>(nullptr));
        Bind(e, "RWCELLLISTCOUNTS", static_cast<D3D11::StructuredBuffer*>(nullptr));
        // The sorted points replace the appended ones.
        cache->UnlockCacheEntry(cache->GetStructuredBufferList(), m_pointBuffer.Get());
        m_pointBuffer = Core::Ref<D3D11::StructuredBuffer>::Share(sorted);
        m_surfacePoints = m_pointBuffer;
        // Publishes the runs. BuildHierarchy takes this pointer as proof that the cells belong to
        // the current points.
        m_cellOffsetCount = m_cellRuns;
        sorted = nullptr;
    }
    if (counter) cache->UnlockCacheEntry(cache->GetRawBufferList(), counter);
    if (sorted) cache->UnlockCacheEntry(cache->GetStructuredBufferList(), sorted);
}

// Fills the levels from fine to coarse. Each pass appends the parent cells it claims to the next
// level's list, and that list's count sizes the next dispatch, so the levels can't be reordered.
// It needs both the sorted cells and the light results of the same job.
void PointCacheNode::BuildHierarchy(RenderContext* context)
{
    BaseShader* e = m_effect ? m_effect : m_sharedEffect;
    if (!e || !m_cellOffsetCount || !m_hierarchyCells || !m_lightResultBuffer || !m_pointCountBuffer ||
        !e->GetTechnique("GenerateHierarchyLevel0") || !e->GetTechnique("GenerateHierarchyLevel"))
        return;
    // Taken from the store, whose volume and list runs were laid out for this resolution.
    const uint32_t r = m_storeResolution;
    // The hierarchy over the lit points: level 0 from the cells' points,
    // each level above from the one below, each over the cells that the
    // level below claimed.
    GpuMarker hierarchy("PBGI_GenerateHierarchy");
    const uint32_t levels = HierarchyLevels(r);
    PointCacheBindVolume(e, "CELLOFFSETCOUNTBUFFER", m_cellOffsetCount);
    PointCacheBindRaw(e, "POINTCOUNTBUFFER", m_pointCountBuffer.Get());
    PointCacheBindRaw(e, "RWPOINTCOUNTBUFFER", m_pointCountBuffer.Get());
    Bind(e, "RWPOINTBUFFER", m_pointBuffer.Get());
    Bind(e, "RWLIGHTRESULTBUFFER", m_lightResultBuffer.Get());
    Bind(e, "RWCELLLIST", m_cellList);
    Bind(e, "RWCELLLISTCOUNTS", m_cellListCounts);
    // POINTBUFFER is read for the count's bound.
    Bind(e, "POINTBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    for (uint32_t level = 0; level < levels; ++level) {
        GpuMarker pass(level == 0 ? "PBGI_HierarchyLevel0" : "PBGI_HierarchyLevels");
        const uint32_t side = std::max(r >> level, 1u);
        const uint32_t resolution[3] = {side, side, side};
        // The coarsest level has no parent to claim. For resolution 64 that is level 6, with a
        // side of 1.
        const bool parent = level + 1 < levels;
        if (D3D11::ShaderParam* p = e->GetVariableBySemantic("CURRENTLEVELRESOLUTION")) p->SetRawValue(resolution, 12);
        BindUInt(e, "CURRENTHIERARCHYLEVEL", level);
        BindUInt(e, "HASPARENTLEVEL", parent ? 1u : 0u);
        PointCacheBindVolume(e, "RWHIERARCHYTEXTURE", m_hierarchyCells, int32_t(level));
        // Level 0 has no level below and passes a null volume, so the -1 computed for it is not
        // used.
        PointCacheBindVolume(e, "RWHIERARCHYBELOW", level > 0 ? m_hierarchyCells : nullptr, int32_t(level) - 1);
        PointCacheBindVolume(e, "RWHIERARCHYPARENT", parent ? m_hierarchyCells : nullptr, int32_t(level) + 1);
        RunOverList(e, context, level == 0 ? "GenerateHierarchyLevel0" : "GenerateHierarchyLevel", level);
    }
    PointCacheBindVolume(e, "RWHIERARCHYTEXTURE", nullptr);
    PointCacheBindVolume(e, "RWHIERARCHYBELOW", nullptr);
    PointCacheBindVolume(e, "RWHIERARCHYPARENT", nullptr);
    PointCacheBindRaw(e, "RWPOINTCOUNTBUFFER", nullptr);
    Bind(e, "RWPOINTBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    Bind(e, "RWLIGHTRESULTBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    Bind(e, "RWCELLLIST", static_cast<D3D11::StructuredBuffer*>(nullptr));
    Bind(e, "RWCELLLISTCOUNTS", static_cast<D3D11::StructuredBuffer*>(nullptr));
    PointCacheBindVolume(e, "CELLOFFSETCOUNTBUFFER", nullptr);
    // Published only after all levels have run and the writable views are unbound, so readers see
    // either a complete hierarchy or null.
    m_hierarchyVolume = m_hierarchyCells;
}

// Binds whatever the node holds at the moment, nulls included, so a result that was not produced
// also replaces an older binding. As the effect may be shared between nodes, this has to run again
// before a node's data is used in a later draw.
void PointCacheNode::BindOutputs()
{
    BaseShader* e = m_effect ? m_effect : m_sharedEffect;
    if (!e) return;
    Bind(e, "POINTBUFFER", m_pointBuffer.Get());
    PointCacheBindRaw(e, "POINTCOUNTBUFFER", m_pointCountBuffer.Get());
    Bind(e, "LIGHTRESULTBUFFER", m_lightResultBuffer.Get());
    PointCacheBindVolume(e, "HIERARCHYTEXTURE", m_hierarchyVolume);
    PointCacheBindVolume(e, "CELLOFFSETCOUNTBUFFER", m_cellOffsetCount);
    BindMatrix(e, "GRIDTOWORLD", m_transform);
    BindMatrix(e, "WORLDTOGRID", m_worldToGrid);
}

// The element is added under an identity world matrix, since the views place their points and
// cells by GRIDTOWORLD, and the caller's matrix is restored even if no element comes back.
EffectRenderElement* PointCacheNode::AddDebugViewElement(RenderContext* context, RenderManager* manager,
                                                         BaseGeometry* geometry, BaseShader* effect,
                                                         D3D11::ShaderTechnique* technique)
{
    const Core::Matrix44 savedWorld = context->m_world;
    context->m_world.SetIdentity();
    context->UpdateWorldMatrices();
    EffectRenderElement* element = manager->AddEffectRenderElement(context, geometry, effect);
    context->m_world = savedWorld;
    context->UpdateWorldMatrices();
    if (!element) return nullptr;
    // Bounds of a million units each way, minimum in the first three values and maximum in the
    // last three, so that culling does not drop a view whose real extent the CPU does not know.
    for (int i = 0; i < 3; ++i) {
        element->m_localBounds[i] = -1e6f;
        element->m_localBounds[3 + i] = 1e6f;
    }
    element->AddPassOverride(1, technique);
    return element;
}

// Level 0 or less shows the points, and a level L from 1 up shows hierarchy level L - 1. Only the
// element is queued here; the callback draws it later with the buffers held at that time.
void PointCacheNode::AddDebugView(RenderContext* context, RenderManager* manager)
{
    BaseShader* e = m_effect ? m_effect : m_sharedEffect;
    const bool points = m_debugRenderLevel <= 0;
    D3D11::ShaderTechnique* technique = e->GetTechnique(points ? "VisualisePoints" : "VisualiseOctree");
    if (!technique) return;
    if (!m_pointGeometry) {
        m_pointGeometry.Reset(new BaseGeometry());
        m_pointGeometry->m_topology = Gpu::PRIMITIVE_TOPOLOGY_POINTLIST;
        m_octreeGeometry.Reset(new BaseGeometry());
    }
    // The octree view: 36 corners (12 triangles) per cell of the level.
    const uint32_t level = uint32_t(std::max(m_debugRenderLevel - 1, 0));
    const uint32_t side = std::max(GetGridResolution() >> level, 1u);
    // A setting of 3 on a grid of 64 means hierarchy level 2 with side 16: 4096 cells, 147456
    // vertices and 49152 triangles. The whole level is drawn, occupied or not, as the CPU has no
    // count of occupied cells.
    m_octreeGeometry->m_vertexCount = side * side * side * 36;
    m_octreeGeometry->m_primitiveCount = side * side * side * 12;
    // The capacity is just an upper bound here; the draw takes its real vertex count from
    // m_drawArguments.
    m_pointGeometry->m_vertexCount = m_pointGeometry->m_primitiveCount = m_capacity;
    EffectRenderElement* element = AddDebugViewElement(
            context, manager, points ? m_pointGeometry.Get() : m_octreeGeometry.Get(), e, technique);
    if (!element) return;
    element->m_callbackUser = this;
    // The lambda captures nothing and reaches the node through the user pointer. Which view to
    // draw is read from the element's geometry, so it stays as chosen when the element was queued.
    element->m_callback = [](void* user, EffectRenderElement* self, RenderContext* c, RenderManager*, int32_t,
                             BaseShader* effect) {
        auto* node = static_cast<PointCacheNode*>(user);
        node->DrawDebugView(c, effect, self->m_geometry == node->m_pointGeometry.Get());
        return false;
    };
}

// Another node may have used the shared effect since this one's job ran, so the outputs and the
// grid resolution are bound anew. Without points, or without a hierarchy in the cell view, nothing
// is drawn.
void PointCacheNode::DrawDebugView(RenderContext* context, BaseShader* e, bool points)
{
    if (!e || !m_pointBuffer || !m_pointCountBuffer) return;
    BindOutputs();
    BindUInt(e, "DEBUGRENDERLEVEL", uint32_t(std::max(m_debugRenderLevel - 1, 0)));
    const uint32_t r = GetGridResolution();
    const float resolution[3] = {float(r), float(r), float(r)};
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("GRIDRESOLUTION")) p->SetFloat3(resolution);
    if (points) {
        // Drawn with the arguments the last lighting wrote (none before).
        if (!m_drawArguments || !e->SetTechnique(e->GetTechnique("VisualisePoints"))) return;
        m_pointGeometry->DrawInstancedIndirect(context, e, nullptr, m_drawArguments.Get());
    } else if (m_hierarchyVolume && e->SetTechnique(e->GetTechnique("VisualiseOctree"))) {
        m_octreeGeometry->Render(context, e);
    }
}

// Hands the current results to a consumer such as a gathering pass. The next job replaces these
// buffers, so a view has to be filled again after each job and not kept across frames.
void PointCacheNode::DescribePointCache(PointCacheView& view) const
{
    view.pointBuffer = GetPointBuffer();
    view.pointCountBuffer = GetPointCountBuffer();
    view.lightResultBuffer = GetLightResultBuffer();
    view.hierarchyTexture = GetHierarchyTexture();
    view.transform = GetTransform();
}

} // namespace Tessarine::Fwd
