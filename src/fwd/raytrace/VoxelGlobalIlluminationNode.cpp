/*
 * Adds indirect light to a deferred layer by carrying light through a volume for each of the axis
 * directions and gathering those volumes over the screen and over the light-cache cells of a
 * linked triangle octree. Render only queues the job; after the G-buffer pass the job calls
 * Execute, which validates the links, and MainPass, which refreshes the volumes, gathers them,
 * blends the cell result and composites. The blended cell light persists as the next frame's
 * bounce, so it travels with a copy of the octree's cell map. Volumes, slices, targets and masks
 * are borrowed from the render-target cache, and each path has to give them back.
 */
#include "fwd/raytrace/VoxelGlobalIlluminationNode.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/deferred/DeferredRenderer.h"
#include "fwd/fields/FieldResources.h"
#include "fwd/fields/FluidPassSupport.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/raytrace/TriangleOctreeNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderElement.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/GpuTypes.h"
#include "platform/gpu/Resource.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_voxelGlobalIlluminationNodeListed =
        Scenegraph::ListParameterTable("VoxelGlobalIlluminationNode", kVoxelGlobalIlluminationNodeParameters);

} // namespace

namespace {

namespace FP = FluidPass;
namespace OC = ObjectCompute;
namespace Gpu = Platform::Gpu;

// Volumes, slices and colour targets share this half-float format. The stacked volume of
// PropagateAll and the single volumes must agree on it, because their layers are moved by a GPU
// region copy, which does not convert between formats.
constexpr Gpu::Format kLightFormat = Gpu::FORMAT_R16G16B16A16_FLOAT;
// The six axis volumes of the one-pass gather, in direction-table order.
constexpr const char* kAxisVolumeSemantics[6] = {"VOXELILLUMINATIONTEXTURE0", "VOXELILLUMINATIONTEXTURE1",
                                                 "VOXELILLUMINATIONTEXTURE2", "VOXELILLUMINATIONTEXTURE3",
                                                 "VOXELILLUMINATIONTEXTURE4", "VOXELILLUMINATIONTEXTURE5"};
// The job is attached behind this pass because the gathers read the layer's G-buffer, which has to
// be filled by then.
constexpr int32_t kVoxelGlobalIlluminationGBufferPass = -5;

// The built-in effects every node shares: made by the first node that needs
// them, let go with the last node.
struct VoxelGIShared {
    // The main effect gives way to a node's own effect when one is set (see GetEffectInUse). The
    // two advection effects have no such override, so the sweeps run with the shared pair.
    Core::Ref<BaseShader> main, advectX, advectY;
    // Counts living nodes, not borrowed effects: the constructor raises it even if no effect is
    // ever made.
    int32_t users = 0;
    // Sticky: once creation fails, it is not tried again each frame. The flag is cleared when the
    // last node goes and the whole struct is reset.
    bool failed = false;
};

// A function-local static is built on the first call, so nodes created during static
// initialisation elsewhere still find it ready.
VoxelGIShared& VoxelGIEffects()
{
    static VoxelGIShared shared;
    return shared;
}

// Makes the three effects in one go, so testing the main one is enough to know whether that has
// happened. A partial result counts as failure, yet whatever was made stays in place and can still
// be used through GetEffectInUse.
bool VoxelGIMakeEffects()
{
    VoxelGIShared& shared = VoxelGIEffects();
    if (!shared.main && !shared.failed) {
        shared.main = BaseShader::CreateFromEmbedded(VoxelGlobalIlluminationNode::kEffectName);
        shared.advectX = BaseShader::CreateFromEmbedded(VoxelGlobalIlluminationNode::kAdvectXEffectName);
        shared.advectY = BaseShader::CreateFromEmbedded(VoxelGlobalIlluminationNode::kAdvectYEffectName);
        shared.failed = !shared.main || !shared.advectX || !shared.advectY;
    }
    return !shared.failed;
}

// Binds a writable view by semantic and does nothing if the effect lacks it, so effects may leave
// slots out. A null view clears the slot. Callers do that after their dispatches because Direct3D
// 11 does not let a resource be bound for reading and writing at once.
void VoxelGlobalIlluminationSetUAV(BaseShader* effect, const char* semantic, Gpu::UnorderedAccessView* view)
{
    if (D3D11::ShaderParam* p = effect ? effect->GetVariableBySemantic(semantic) : nullptr)
        p->SetUnorderedAccessView(view);
}

void SetTexture(BaseShader* effect, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = effect ? effect->GetVariableBySemantic(semantic) : nullptr) p->SetTexture(texture);
}

// Sends the direction as floats and as integers, with the two axes that span a slice across it.
// For d = (0, 0, -1) the shader gets lateral (1, 0, 0) and up (0, 1, 0).
void SetDirection(BaseShader* effect, const int32_t d[3])
{
    int32_t lateral[3], up[3];
    VoxelGlobalIlluminationNode::SliceAxes(d, lateral, up);
    FP::SetFloat3(effect, "ADVECTDIRECTION", float(d[0]), float(d[1]), float(d[2]));
    FP::SetInt3(effect, "ADVECTAXISDIRECTION", d[0], d[1], d[2]);
    FP::SetInt3(effect, "LATDIRECTION", lateral[0], lateral[1], lateral[2]);
    FP::SetInt3(effect, "UPDIRECTION", up[0], up[1], up[2]);
}

// A light volume of R x R x (layers R): one direction's, or the six
// stacked along z.
D3D11::VolumeTexture* BorrowLightVolume(uint32_t r, uint32_t layers = 1)
{
    D3D11::RenderTargetCache* cache = FieldTargetCache();
    return cache ? cache->GetVolumeTexture(r, r, r * layers, kLightFormat, kLightFormat, 1, true) : nullptr;
}

// A cleared slice of R x (layers R).
D3D11::Texture* BorrowSlice(uint32_t r, uint32_t layers = 1)
{
    D3D11::RenderTargetCache* cache = FieldTargetCache();
    D3D11::Texture* slice =
            cache ? cache->GetTexture(r, r * layers, kLightFormat, kLightFormat, 1, true, kLightFormat) : nullptr;
    // Cached textures keep what their last user left in them. The first step of a sweep reads a
    // slice nothing has written yet, so without this clear stale light would enter at the border
    // of the volume.
    if (slice) slice->ClearUnorderedAccessViewFloat(0, 0, 0, 0);
    return slice;
}

// Takes the pointer by reference and nulls it, so a second return of the same variable does
// nothing and null is accepted. Callers can therefore give back all their slices on failure
// without tracking which ones they got.
void ReturnSlice(D3D11::Texture*& slice)
{
    if (D3D11::RenderTargetCache* cache = FieldTargetCache(); cache && slice)
        cache->UnlockCacheEntry(cache->GetTextureList(), slice);
    slice = nullptr;
}

// Guards the CopyResource in KeepCellMap, which needs source and destination of identical size and
// format. Both arguments must be non-null.
bool SameVolumeShape(D3D11::VolumeTexture* a, D3D11::VolumeTexture* b)
{
    const Gpu::Texture3DDesc &x = a->GetDesc(), &y = b->GetDesc();
    return x.Width == y.Width && x.Height == y.Height && x.Depth == y.Depth && x.Format == y.Format;
}

// For targets that are summed into or only partly drawn: texels no pass reaches must read as zero,
// not as the contents left by the cache's previous user.
D3D11::RenderTarget* BorrowClearedTarget(uint32_t width, uint32_t height)
{
    D3D11::RenderTarget* target = BorrowFieldTarget(int32_t(width), int32_t(height), kLightFormat);
    if (target) target->Clear(0, 0, 0, 0);
    return target;
}

// One full-screen draw of the technique over the target, with the light
// cache's cell mask bound read-only when given (a mask of another size is
// left out).
bool DrawOver(RenderContext* context, BaseShader* effect, const char* technique, D3D11::RenderTarget* target,
              D3D11::DepthStencil* cells = nullptr)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    // Direct3D 11 wants colour and depth targets of matching size. Dropping the mask costs speed
    // only: the draw then covers all the texels.
    if (cells && target && (cells->GetWidth() != target->GetWidth() || cells->GetHeight() != target->GetHeight()))
        cells = nullptr;
    // The push comes last in the condition, so nothing is on the target stack when an earlier test
    // fails. Past this point the Pop below runs even if the draw itself fails, which keeps the
    // stack balanced.
    if (!target || !device || !OC::HasTechnique(effect, technique) || !device->PushRenderTargets(&target, 1, cells, true))
        return false;
    BaseShader::BindStandardSemantics(*context, effect->GetStandardParameters());
    const bool drawn = effect->DrawFullScreen(technique);
    FP::Pop();
    return drawn;
}

void ReturnCellMask(D3D11::DepthStencil*& mask)
{
    if (D3D11::RenderTargetCache* cache = FieldTargetCache(); cache && mask)
        cache->UnlockCacheEntry(cache->GetDepthStencilList(), mask);
    mask = nullptr;
}

// The mask of the light-cache texels that hold a cell ("MarkCellTexels"),
// borrowed at the size of the cells' world positions; null without the
// technique or a depth target, and the passes then run over every texel.
D3D11::DepthStencil* MarkCellTexels(RenderContext* context, BaseShader* effect, D3D11::RenderTarget* positions)
{
    D3D11::RenderTargetCache* cache = FieldTargetCache();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!cache || !device || !OC::HasTechnique(effect, "MarkCellTexels")) return nullptr;
    GpuMarker marker("MarkCellTexels");
    D3D11::DepthStencil* mask = cache->GetDepthStencil(int32_t(positions->GetWidth()), int32_t(positions->GetHeight()),
                                                       Gpu::FORMAT_D16_UNORM, 1);
    if (!mask) return nullptr;
    // The depth target comes from the cache with old contents. Starting at the far value leaves
    // texels without a cell at 1 and lets the draw below single out the others.
    mask->Clear(1.0f);
    FP::SetTarget(effect, "WORLDSPACEPOSITIONBUFFER", positions);
    // No colour target: the pass produces depth alone. The last argument is false here and true in
    // DrawOver, since this is the one pass that writes the mask and the later ones just test
    // against it.
    bool drawn = device->PushRenderTargets(nullptr, 0, mask, false);
    if (drawn) {
        BaseShader::BindStandardSemantics(*context, effect->GetStandardParameters());
        drawn = effect->DrawFullScreen("MarkCellTexels");
        FP::Pop();
    }
    // A mask that was cleared but never drawn would mark no cell at all. Returning it makes the
    // result null, which callers treat as "run over every texel".
    if (!drawn) ReturnCellMask(mask);
    return mask;
}

} // namespace

// Picks two axes perpendicular to an axis-aligned d, ignoring its sign, so opposite directions
// share their slice layout. An x direction gives lateral y and up z, a y direction gives x and z,
// a z direction gives x and y. Exactly one component of d must be nonzero.
void VoxelGlobalIlluminationNode::SliceAxes(const int32_t d[3], int32_t lateral[3], int32_t up[3])
{
    lateral[0] = d[0] == 0 ? 1 : 0;
    lateral[1] = d[0] != 0 ? 1 : 0;
    lateral[2] = 0;
    up[0] = 0;
    up[1] = d[2] != 0 ? 1 : 0;
    up[2] = d[2] == 0 ? 1 : 0;
}

// Rounds down to 64, 128 or 256 after clamping, so a request of 200 yields 128. Other code relies
// on these sizes: 256 / r has to be whole for the cell scale, and r / 8 and r * r / 64 have to
// divide evenly for the dispatch counts.
uint32_t VoxelGlobalIlluminationNode::UsableResolution(uint32_t requested)
{
    const uint32_t r = std::clamp(requested, kMinResolution, kMaxResolution);
    return r >= 256 ? 256 : r >= 128 ? 128 : 64;
}

// The job is reference counted and may still sit in a pass's list after its node is gone. The
// destructor nulls the back pointer, which turns a late call into a no-op.
void VoxelGlobalIlluminationNode::Job::Execute(RenderContext* context, RenderManager* manager)
{
    if (m_node) m_node->Execute(context, manager);
}

VoxelGlobalIlluminationNode::VoxelGlobalIlluminationNode()
    : m_triangleOctree("Triangle Octree", 1), m_objects("Objects", 1000), m_job(new Job(this))
{
    Scenegraph::NameParameters(*this, kVoxelGlobalIlluminationNodeParameters);
    m_triangleOctree.AddAcceptedType(TriangleOctreeNode::kTypeId);
    m_objects.AddAcceptedType(ObjectNode::kTypeId);
    // Paired with the decrement in the destructor. The effects themselves are not created until
    // the first Render of an enabled node.
    ++VoxelGIEffects().users;
}

VoxelGlobalIlluminationNode::~VoxelGlobalIlluminationNode()
{
    // Comes first, so that a job still held elsewhere cannot reach a node that is being torn down.
    m_job->m_node = nullptr;
    ReleaseFrameResources();
    // Assigning a fresh struct drops the three effect references and also clears the failure flag,
    // so the next node to appear gets a new attempt.
    if (--VoxelGIEffects().users <= 0) VoxelGIEffects() = VoxelGIShared();
}

// May be null until VoxelGIMakeEffects has run, or if it failed, so Execute tests the result
// before anything uses it.
BaseShader* VoxelGlobalIlluminationNode::GetEffectInUse() const
{
    return m_effect ? m_effect : VoxelGIEffects().main.Get();
}

// Returns everything held across frames and resets the two markers that describe it: build serial
// 0 means no cell map is kept, and the empty key means no mask is. The bounce is lost too, so the
// next MainPass starts from a dark one.
void VoxelGlobalIlluminationNode::ReleaseFrameResources()
{
    for (D3D11::VolumeTexture*& volume : m_axisVolumes) ReturnFieldVolume(volume);
    ReturnFieldTarget(m_cellBounce);
    ReturnFieldVolume(m_bounceBricks);
    ReturnSlice(m_bounceTexels);
    m_bounceBuild = 0;
    ReturnCellMask(m_cellMask);
    m_cellMaskKey = CellMaskKey();
}

// Returns the cached mask while the positions target, the effect and the octree's build serial are
// unchanged. The target's address alone is not enough, since a rebuild can place other cells in
// the same target. The node keeps ownership, so callers must not return the mask. A failed attempt
// stores an empty key and is repeated on the next call.
D3D11::DepthStencil* VoxelGlobalIlluminationNode::CellMask(RenderContext* context, TriangleOctreeNode* octree,
                                                           D3D11::RenderTarget* positions)
{
    BaseShader* e = GetEffectInUse();
    const CellMaskKey key{positions, e, octree->GetBuildSerial()};
    if (m_cellMask && key.positions == m_cellMaskKey.positions && key.effect == m_cellMaskKey.effect &&
        key.build == m_cellMaskKey.build)
        return m_cellMask;
    ReturnCellMask(m_cellMask);
    m_cellMask = MarkCellTexels(context, e, positions);
    m_cellMaskKey = m_cellMask ? key : CellMaskKey();
    return m_cellMask;
}

int32_t VoxelGlobalIlluminationNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_objects);
    out.PushBack(&m_triangleOctree);
    return 2 + BaseNode::GetNodeInputs(out);
}

// Without links every bit is set, so all objects count. With links, an element contributes if its
// node is linked or has a linked direct parent; grandparents are not searched. If links exist but
// no element matches, the mask is 0.
uint32_t VoxelGlobalIlluminationNode::AffectingObjectMask(RenderManager* manager)
{
    if (m_objects.GetNumLinks() == 0) return 0xFFFFFFFFu;
    uint32_t mask = 0;
    for (int32_t i = 0; manager && i < manager->GetElementCount(); ++i) {
        const RenderElement* element = manager->GetElement(i);
        const int32_t index = element ? element->GetObjectIndex() : -1;
        if (index < 0 || index >= 256 || !element->m_node) continue;
        for (uint32_t link = 0; link < m_objects.GetNumLinks(); ++link) {
            const Scenegraph::BaseNode* linked = m_objects.GetNode(link);
            bool hit = linked && element->m_node == linked;
            for (uint32_t p = 0; linked && !hit && p < element->m_node->GetNumParents(); ++p)
                hit = element->m_node->GetParent(p) == linked;
            // The mask has 32 bits for 256 indices, so indices 32 apart share one: objects 5 and
            // 37 both set bit 5. The mask can therefore let in an object that was not linked, but
            // it never loses a linked one below index 256.
            if (hit) mask |= 1u << (index % 32);
        }
    }
    return mask;
}

// Does no GPU drawing itself: it settles the resolution and queues the job. Volumes are dropped on
// a size change before the job can use them, while the cell bounce stays, because its size follows
// the light cache and not the grid.
void VoxelGlobalIlluminationNode::Render(Scenegraph::RenderContext*, Scenegraph::BaseRenderManager* baseManager)
{
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !manager) return;
    VoxelGIMakeEffects();
    const uint32_t resolution = UsableResolution(m_requestedResolution);
    if (resolution != m_resolution) {
        // Volumes of the old size are of no use to the new one.
        for (D3D11::VolumeTexture*& volume : m_axisVolumes) ReturnFieldVolume(volume);
        m_resolution = resolution;
    }
    if (RenderPass* gbuffer = manager->GetRenderPass(kVoxelGlobalIlluminationGBufferPass)) gbuffer->AddPostRenderJob(m_job.Get());
}

// Picks the first deferred layer other than the octree's own light-cache layer, whose buffers
// describe cells and not the screen. Later deferred layers receive nothing from this node. Null
// when there is no such layer.
RenderLayer* VoxelGlobalIlluminationNode::MainLayer(RenderManager* manager, TriangleOctreeNode* octree)
{
    for (int32_t i = 0; i < manager->GetRenderLayerCount(); ++i) {
        RenderLayer* layer = manager->GetRenderLayer(i);
        if (layer && layer != &octree->GetLightCacheLayer() && layer->m_deferred) return layer;
    }
    return nullptr;
}

// Checks everything the passes rely on and returns quietly if a piece is absent, leaving the
// volumes and the bounce as they were. The bindings made here are the ones that hold for the whole
// of MainPass; those that differ between passes are set next to their draw.
void VoxelGlobalIlluminationNode::Execute(RenderContext* context, RenderManager* manager)
{
    BaseShader* e = GetEffectInUse();
    if (!e || !context || !manager || manager->GetRenderLayerCount() == 0 || m_triangleOctree.GetNumLinks() == 0)
        return;
    auto* octree = dynamic_cast<TriangleOctreeNode*>(m_triangleOctree.GetNode(0));
    if (!octree || !octree->IsBuilt() || !octree->GetOctree().IsTraceable()) return;
    RenderLayer* layer = MainLayer(manager, octree);
    if (!layer) return;
    OC::BindUInt(e, "AFFECTINGOBJECTMASK", AffectingObjectMask(manager));
    OC::Bind(e, "MATERIALPARAMETERSBUFFER", manager->GetBatchBuffer());
    OC::Bind(e, "RENDEREDMATERIALPARAMETERSBUFFER", manager->GetBatchBuffer());
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("WORLDTOGRIDTRANSFORM"))
        p->SetMatrix(octree->GetOctree().GetWorldToGrid());
    FeedParameters(e, *this, kVoxelGlobalIlluminationNodeParameters);
    MainPass(context, manager, layer, octree);
}

// The order matters: the old bounce is first moved to the current cell layout, then the volumes
// are updated with it bound, then screen and cells gather from them, and last the cells' sum is
// blended into the bounce for the next frame. The screen's sum is used for output alone.
void VoxelGlobalIlluminationNode::MainPass(RenderContext* context, RenderManager* manager, RenderLayer* layer,
                                           TriangleOctreeNode* octree)
{
    BaseShader* e = GetEffectInUse();
    RenderLayer& cacheLayer = octree->GetLightCacheLayer();
    D3D11::RenderTarget* positions = cacheLayer.m_worldPositionTarget;
    D3D11::RenderTarget* colour = layer->GetColourTarget();
    if (!positions || !cacheLayer.m_normalTarget || !colour) return;
    const uint32_t width = colour->GetWidth(), height = colour->GetHeight();
    // The cells' bounce starts dark and keeps the light cache's size.
    if (m_cellBounce &&
        (m_cellBounce->GetWidth() != positions->GetWidth() || m_cellBounce->GetHeight() != positions->GetHeight()))
        ReturnFieldTarget(m_cellBounce);
    // Fetched before the carry because that pass draws through it too. It belongs to the node, so
    // it is not among the targets returned at the end.
    D3D11::DepthStencil* cells = CellMask(context, octree, positions);
    if (!m_cellBounce)
        m_cellBounce = BorrowClearedTarget(positions->GetWidth(), positions->GetHeight());
    else
        CarryCellBounce(context, octree, positions, cells);
    D3D11::RenderTarget* cellSum = BorrowClearedTarget(positions->GetWidth(), positions->GetHeight());
    D3D11::RenderTarget* screenSum = BorrowClearedTarget(width, height);
    if (!m_cellBounce || !cellSum || !screenSum) {
        ReturnFieldTarget(cellSum);
        ReturnFieldTarget(screenSum);
        return;
    }
    octree->GetOctree().BindToShader(e);
    OC::BindUInt(e, "AMBIENTOCCLUSIONONLY", m_ambientOcclusionOnly ? 1u : 0u);
    OC::BindUInt(e, "LIGHTMAPWIDTH", width);
    OC::BindUInt(e, "LIGHTMAPHEIGHT", height);
    D3D11::RenderTarget* direct = octree->GetAccumulatedIndirectLight();
    FP::SetTarget(e, "PHOTONMAP", direct);
    // Bound ahead of the direction loop, so the volume updates see last frame's bounce together
    // with the octree's accumulated light.
    FP::SetTarget(e, "INDIRECTLIGHTMAP", m_cellBounce);
    // The tile accumulation buffer is there for effects of the "Shader"
    // property; the built-in effect does not declare it.
    D3D11::StructuredBuffer* tiles = nullptr;
    if (e->GetVariableBySemantic("RWTILEACCUMULATIONBUFFER")) {
        tiles = OC::Borrow(width * height, 16);
        if (tiles) tiles->ClearUnorderedAccessView(0);
        OC::Bind(e, "RWTILEACCUMULATIONBUFFER", tiles);
    }

    {
        GpuMarker marker("SampleLightImportanceMap");
        // Staggering refreshes one direction per frame and reuses the older volumes of the rest,
        // so a full round takes kDirections frames. Turning it off restarts the round at direction
        // 0.
        if (!m_stagger) m_staggerIndex = 0;
        m_staggerIndex %= kDirections;
        // Effects with the six-volume gather take all directions in one
        // pass over each target.
        const bool together = OC::HasTechnique(e, "SampleVoxelIlluminationAxisMaps");
        uint32_t present = 0;
        // A full sweep of every direction takes the six together when it can.
        const bool allSwept = !m_stagger && !m_iterative && SweepAllUpdate(context, octree);
        for (int32_t k = 0; k < kDirections; ++k) {
            const int32_t* d = kDirectionTable[k];
            // An update is skipped if the joint sweep already did the work, or if staggering is on
            // and it is another direction's turn. The gather further down runs regardless, with
            // whatever volume the direction holds from earlier frames.
            if (!allSwept && (!m_stagger || k == int32_t(m_staggerIndex))) {
                if (m_iterative)
                    IterativeUpdate(context, octree, k);
                else
                    SweepUpdate(context, octree, k);
            }
            FP::SetVolume(e, "VOXELILLUMINATIONTEXTURE", m_axisVolumes[k]);
            SetDirection(e, d);
            // One bit per direction that has a volume. On the second frame of a staggered start,
            // directions 0 and 1 are filled and the mask is 1 + 2 = 3, which tells the one-pass
            // gather which of its slots are bound.
            if (m_axisVolumes[k]) present |= 1u << k;
            // A direction without a volume yet (staggered start) adds nothing.
            if (together || !m_axisVolumes[k] || !OC::HasTechnique(e, "SampleVoxelIlluminationAxisMap")) continue;
            GpuMarker gather("SampleVoxelIlluminationAxisMap");
            GatherOver(context, e, layer, cacheLayer, positions, "SampleVoxelIlluminationAxisMap", screenSum, cellSum,
                       cells);
        }
        if (together && present) {
            GpuMarker gather("SampleVoxelIlluminationAxisMap");
            for (int32_t k = 0; k < kDirections; ++k) FP::SetVolume(e, kAxisVolumeSemantics[k], m_axisVolumes[k]);
            OC::BindUInt(e, "VOXELILLUMINATIONPRESENT", present);
            GatherOver(context, e, layer, cacheLayer, positions, "SampleVoxelIlluminationAxisMaps", screenSum, cellSum,
                       cells);
            // The volumes become write targets or go back to the cache on a later update, so they
            // must not stay bound for reading.
            for (int32_t k = 0; k < kDirections; ++k) FP::SetVolume(e, kAxisVolumeSemantics[k], nullptr);
        }
        // Without staggering the step is a whole round, which leaves the index unchanged modulo
        // kDirections. With it, the modulo at the start of the next frame wraps the last direction
        // back to 0.
        m_staggerIndex += m_stagger ? 1 : kDirections;
        FP::SetVolume(e, "VOXELILLUMINATIONTEXTURE", nullptr);
    }

    // The cells' gathered light becomes the bounce they send next frame.
    if (OC::HasTechnique(e, "BlendVoxelIllumination")) {
        GpuMarker marker("BlendVoxelIllumination");
        // A texel without a cell has neither light nor albedo nor a last
        // bounce: the blend gives it (0, 0, 0, 1), its clear under the mask.
        D3D11::RenderTarget* blended =
                cells ? BorrowFieldTarget(int32_t(positions->GetWidth()), int32_t(positions->GetHeight()), kLightFormat)
                      : BorrowClearedTarget(positions->GetWidth(), positions->GetHeight());
        if (blended && cells) blended->Clear(0, 0, 0, 1);
        FP::SetTarget(e, "PREVIOUSRESULTLIGHTMAP", m_cellBounce);
        FP::SetTarget(e, "CURRENTLIGHTMAP", cellSum);
        FP::SetTarget(e, "COLOURBUFFER", cacheLayer.m_colourTarget);
        // By hand: sent only when the blend pass runs.
        FP::SetFloat(e, "PREVIOUSFRAMEWEIGHT", m_previousFrameBlend.GetValue());
        // On success the two slots that may still refer to the old bounce are cleared before it
        // returns to the cache, and the blended target takes its place. The cell map is copied at
        // the same moment because it says which texel belongs to which cell in exactly this
        // target. On failure the existing bounce stays.
        if (blended && DrawOver(context, e, "BlendVoxelIllumination", blended, cells)) {
            FP::SetTarget(e, "INDIRECTLIGHTMAP", nullptr);
            FP::SetTarget(e, "PREVIOUSRESULTLIGHTMAP", nullptr);
            ReturnFieldTarget(m_cellBounce);
            m_cellBounce = blended;
            KeepCellMap(*octree);
        } else {
            ReturnFieldTarget(blended);
        }
    }
    FP::SetTarget(e, "CURRENTLIGHTMAP", nullptr);
    ReturnFieldTarget(cellSum);

    Output(context, manager, layer, screenSum);
    FP::SetTarget(e, "PHOTONMAP", nullptr);
    FP::SetTarget(e, "INDIRECTLIGHTMAP", nullptr);
    FP::SetTarget(e, "WORLDSPACEPOSITIONBUFFER", nullptr);
    ReturnFieldTarget(screenSum);
    if (tiles) {
        OC::Bind(e, "RWTILEACCUMULATIONBUFFER", nullptr);
        OC::GiveBack(tiles);
    }
}

// Runs one technique twice: over the screen with the layer's G-buffer, then over the cell texels
// with the light cache's normals and stored world positions. The flag tells the shader which
// source of position to use. The second half replaces the normal binding and leaves the flag at 1,
// so the G-buffer must be bound again before any later screen pass.
void VoxelGlobalIlluminationNode::GatherOver(RenderContext* context, BaseShader* e, RenderLayer* layer,
                                             RenderLayer& cacheLayer, D3D11::RenderTarget* positions,
                                             const char* technique, D3D11::RenderTarget* screenSum,
                                             D3D11::RenderTarget* cellSum, D3D11::DepthStencil* cells)
{
    layer->BindGBufferTextures(context, e);
    OC::BindUInt(e, "USEWORLDSPACEPOSITIONBUFFER", 0);
    DrawOver(context, e, technique, screenSum);
    FP::SetTarget(e, "NORMALBUFFER", cacheLayer.m_normalTarget);
    FP::SetTarget(e, "WORLDSPACEPOSITIONBUFFER", positions);
    OC::BindUInt(e, "USEWORLDSPACEPOSITIONBUFFER", 1);
    DrawOver(context, e, technique, cellSum, cells);
}

// Adds the gathered light to the layer's composition buffer. A multisampled buffer, a missing one
// or an effect without the technique ends the step early, before anything is borrowed.
void VoxelGlobalIlluminationNode::Output(RenderContext* context, RenderManager* manager, RenderLayer* layer,
                                         D3D11::RenderTarget* screenSum)
{
    BaseShader* e = GetEffectInUse();
    D3D11::RenderTarget* composite = layer->GetCompositionBuffer();
    DeferredRenderer* deferred = manager->GetDeferredRenderer();
    if (!composite || composite->GetSampleCount() > 1 || !OC::HasTechnique(e, "OutputVoxelIllumination")) return;
    GpuMarker marker("OutputVoxelIllumination");
    // The layer's direct lighting, resolved to one colour a pixel.
    D3D11::RenderTarget* direct = deferred ? BorrowClearedTarget(composite->GetWidth(), composite->GetHeight()) : nullptr;
    // A non-null target implies that the deferred renderer exists, since it is borrowed only in
    // that case. If it could not be had, the pass below still runs with an empty lighting slot.
    if (direct) deferred->CompositeLightingForLayer(direct, context, manager, layer);
    // Needed again because the last gather left the light cache's normals bound and the position
    // flag set. The composite has to read the screen's own surfaces.
    layer->BindGBufferTextures(context, e);
    FP::SetTarget(e, "LIGHTINGBUFFER0", direct);
    FP::SetTarget(e, "CURRENTLIGHTMAP", screenSum);
    OC::BindUInt(e, "USEWORLDSPACEPOSITIONBUFFER", 0);
    DrawOver(context, e, "OutputVoxelIllumination", composite);
    FP::SetTarget(e, "LIGHTINGBUFFER0", nullptr);
    FP::SetTarget(e, "CURRENTLIGHTMAP", nullptr);
    ReturnFieldTarget(direct);
}

// A rebuilt octree may assign its cells to other texels, so last frame's bounce has to be looked
// up through the old map and written where the cells are now. The result goes to a new target, as
// the old one is being read. If no new target can be borrowed, the bounce stays in its former
// layout.
void VoxelGlobalIlluminationNode::CarryCellBounce(RenderContext* context, TriangleOctreeNode* octree,
                                                  D3D11::RenderTarget* positions, D3D11::DepthStencil* cells)
{
    BaseShader* e = GetEffectInUse();
    // An effect of the "Shader" property without the step keeps the bounce
    // where it is; so does an octree not built again since the bounce was
    // gathered, whose cells hold the texels they held.
    if (!m_cellBounce || !OC::HasTechnique(e, "CarryCellBounce")) return;
    if (m_bounceBricks && m_bounceTexels && m_bounceBuild != 0 && m_bounceBuild == octree->GetBuildSerial()) return;
    GpuMarker marker("CarryCellBounce");
    D3D11::RenderTarget* carried = BorrowClearedTarget(positions->GetWidth(), positions->GetHeight());
    if (!carried) return;
    // Without last frame's map the bounce has no place: it starts dark.
    if (m_bounceBricks && m_bounceTexels) {
        FP::SetVolume(e, "PREVIOUSBRICKINDEXTEXTURE", m_bounceBricks);
        SetTexture(e, "PREVIOUSCELLPIXELOFFSETTEXTURE", m_bounceTexels);
        FP::SetTarget(e, "PREVIOUSRESULTLIGHTMAP", m_cellBounce);
        FP::SetTarget(e, "WORLDSPACEPOSITIONBUFFER", positions);
        DrawOver(context, e, "CarryCellBounce", carried, cells);
        FP::SetVolume(e, "PREVIOUSBRICKINDEXTEXTURE", nullptr);
        SetTexture(e, "PREVIOUSCELLPIXELOFFSETTEXTURE", nullptr);
        FP::SetTarget(e, "PREVIOUSRESULTLIGHTMAP", nullptr);
    }
    // Runs whether or not the draw took place. With no kept map the new target is still in its
    // cleared state, and that is what makes the bounce start dark.
    ReturnFieldTarget(m_cellBounce);
    m_cellBounce = carried;
}

// Copies the octree's brick index volume and cell pixel offset texture, which together locate a
// cell's texel, for CarryCellBounce to use after the next rebuild. Copies are needed because a
// rebuild changes the octree's own maps. Held copies of another size or format are returned first
// and borrowed anew.
void VoxelGlobalIlluminationNode::KeepCellMap(TriangleOctreeNode& node)
{
    TriangleOctree& octree = node.GetOctree();
    D3D11::VolumeTexture* bricks = octree.GetBrickIndexTexture();
    D3D11::Texture* texels = octree.GetCellPixelOffsetTexture();
    D3D11::RenderTargetCache* cache = FieldTargetCache();
    Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (m_bounceBricks && bricks && !SameVolumeShape(m_bounceBricks, bricks)) ReturnFieldVolume(m_bounceBricks);
    if (m_bounceTexels && texels &&
        (m_bounceTexels->GetWidth() != texels->GetWidth() || m_bounceTexels->GetHeight() != texels->GetHeight() ||
         m_bounceTexels->GetDesc().Format != texels->GetDesc().Format))
        ReturnSlice(m_bounceTexels);
    if (bricks && texels && cache && gpu) {
        const Gpu::Texture3DDesc& b = bricks->GetDesc();
        const Gpu::Format t = texels->GetDesc().Format;
        if (!m_bounceBricks) m_bounceBricks = cache->GetVolumeTexture(b.Width, b.Height, b.Depth, b.Format, b.Format, 1, true);
        if (!m_bounceTexels) m_bounceTexels = cache->GetTexture(texels->GetWidth(), texels->GetHeight(), t, t, 1, true, t);
    }
    // Both copies or neither: one half of the map is of no use alone. Serial 0 then records that
    // nothing is kept, and the next carry starts dark.
    if (!bricks || !texels || !m_bounceBricks || !m_bounceTexels || !gpu) {
        ReturnFieldVolume(m_bounceBricks);
        ReturnSlice(m_bounceTexels);
        m_bounceBuild = 0;
        return;
    }
    // The copies of the same build hold what the octree's maps hold.
    if (m_bounceBuild != 0 && m_bounceBuild == node.GetBuildSerial()) return;
    gpu->CopyResource(m_bounceBricks->GetTexture(), bricks->GetTexture());
    gpu->CopyResource(m_bounceTexels->GetTexture(), texels->GetTexture());
    // Set after both copies are issued. CarryCellBounce compares it with the octree's serial to
    // tell whether the cells can have moved since.
    m_bounceBuild = node.GetBuildSerial();
}

// Sweeps one direction's injected light through the grid and returns the filled volume, which the
// caller then owns, or null on failure. Two slices hold the travelling front of light: each step
// reads the front, combines it with a layer of the injection volume, and writes both a layer of
// the output and the next front.
D3D11::VolumeTexture* VoxelGlobalIlluminationNode::Propagate(RenderContext* context, BaseShader* advectX,
                                                             BaseShader* advectY, D3D11::VolumeTexture* injection,
                                                             uint32_t r, const int32_t d[3])
{
    // The one-dispatch step when the effect has it, else the lateral and up
    // halves as two.
    const bool oneStep = OC::HasTechnique(advectY, "AdvectVoxelIlluminationStepCS");
    if (!context || !injection || r < 8 ||
        (!oneStep && (!OC::HasTechnique(advectX, "AdvectVoxelIlluminationXCS") ||
                      !OC::HasTechnique(advectY, "AdvectVoxelIlluminationYCS"))))
        return nullptr;
    D3D11::VolumeTexture* output = BorrowLightVolume(r);
    D3D11::Texture* s1 = BorrowSlice(r);
    D3D11::Texture* s2 = BorrowSlice(r);
    if (!output || !s1 || !s2) {
        ReturnFieldVolume(output);
        ReturnSlice(s1);
        ReturnSlice(s2);
        return nullptr;
    }
    // The sweep writes every voxel of the output, slice by slice: no clear.
    for (BaseShader* e : {advectX, advectY}) SetDirection(e, d);
    auto bindSlices = [&](D3D11::Texture* in, D3D11::Texture* out) {
        SetTexture(advectY, "ILLUMINATIONSLICETEXTURE", in);
        VoxelGlobalIlluminationSetUAV(advectY, "RWILLUMINATIONSLICETEXTURE", out ? out->GetUnorderedAccessView() : nullptr);
    };
    // In the two-dispatch form the roles are fixed: the X half reads s1 and writes s2, the Y half
    // reads s2 and writes s1. The front is thus back in s1 after each step and these bindings
    // serve the whole loop. The one-dispatch form swaps the slices itself.
    if (!oneStep) {
        SetTexture(advectX, "ILLUMINATIONSLICETEXTURE", s1);
        VoxelGlobalIlluminationSetUAV(advectX, "RWILLUMINATIONSLICETEXTURE", s2->GetUnorderedAccessView());
        bindSlices(s2, s1);
    }
    FP::SetVolume(advectY, "VOXELILLUMINATIONTEXTURE", injection);
    VoxelGlobalIlluminationSetUAV(advectY, "RWVOXELILLUMINATIONTEXTURE", output->GetUnorderedAccessView());
    // The light enters on the +d side and moves toward -d, one layer a step.
    const int32_t m = d[0] != 0 ? 0 : d[1] != 0 ? 1 : 2;
    // Rounds up to whole tiles of 8. At r = 64 that is 8 per edge: the two-dispatch form runs 8 x
    // 8 groups per half, and the one-dispatch form flattens them to 64 along x.
    const uint32_t tiles = (r + 7) / 8;
    for (uint32_t step = 0; step < r; ++step) {
        // For r = 64 and d = +x the layers run from 63 down to 0; for d = -x they run from 0 up to
        // 63. The order cannot be changed, since each layer depends on the front left by the one
        // before it.
        const int32_t s = d[m] < 0 ? int32_t(step) : int32_t(r - 1 - step);
        int32_t axis[3] = {0, 0, 0};
        axis[m] = s;
        FP::SetInt3(advectY, "AXISPOSITION", axis[0], axis[1], axis[2]);
        if (oneStep) {
            // Each step reads the slice the last one wrote.
            if (step % 2 == 0)
                bindSlices(s1, s2);
            else
                bindSlices(s2, s1);
            FP::Select(advectY, "AdvectVoxelIlluminationStepCS");
            advectY->DispatchAllPasses(*context, tiles * tiles, 1, 1);
            continue;
        }
        FP::Select(advectX, "AdvectVoxelIlluminationXCS");
        advectX->DispatchAllPasses(*context, tiles, tiles, 1);
        FP::Select(advectY, "AdvectVoxelIlluminationYCS");
        advectY->DispatchAllPasses(*context, tiles, tiles, 1);
    }
    // All slots are cleared before the slices return to the cache and the output goes to the
    // caller, who will bind it for reading.
    SetTexture(advectX, "ILLUMINATIONSLICETEXTURE", nullptr);
    VoxelGlobalIlluminationSetUAV(advectX, "RWILLUMINATIONSLICETEXTURE", nullptr);
    bindSlices(nullptr, nullptr);
    FP::SetVolume(advectY, "VOXELILLUMINATIONTEXTURE", nullptr);
    VoxelGlobalIlluminationSetUAV(advectY, "RWVOXELILLUMINATIONTEXTURE", nullptr);
    ReturnSlice(s1);
    ReturnSlice(s2);
    return output;
}

// Sweeps all directions together by stacking their layers along z, with one row of groups per
// direction, then splits the stack into separate volumes. The entries of volumes must be null on
// entry, as they are overwritten without being returned. On success the caller owns all of them;
// if a volume cannot be borrowed midway, those already made are given back and the result is
// false.
bool VoxelGlobalIlluminationNode::PropagateAll(RenderContext* context, BaseShader* advectY,
                                               D3D11::VolumeTexture* injection, uint32_t r,
                                               D3D11::VolumeTexture* volumes[kDirections])
{
    Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (!context || !gpu || !injection || r < 8 || !OC::HasTechnique(advectY, "AdvectVoxelIlluminationStepsCS"))
        return false;
    D3D11::VolumeTexture* stacked = BorrowLightVolume(r, kDirections);
    D3D11::Texture* s1 = BorrowSlice(r, kDirections);
    D3D11::Texture* s2 = BorrowSlice(r, kDirections);
    bool done = stacked && s1 && s2;
    // Where the effect has them, a step is two dispatches of a thread a
    // texel, the lateral blur between them in 32-bit floats: the same sums
    // as the one-dispatch step, without its group barriers and tile borders,
    // which cost CPU rasterisers several times the blur's taps.
    D3D11::Texture* lateral = nullptr;
    // The extra texture is optional. If either technique is missing or the borrow fails, lateral
    // stays null and the loop takes the one-dispatch path instead, so this does not count as a
    // failure.
    if (done && OC::HasTechnique(advectY, "AdvectVoxelIlluminationLateralStepsCS")
        && OC::HasTechnique(advectY, "AdvectVoxelIlluminationUpStepsCS"))
        if (D3D11::RenderTargetCache* cache = FieldTargetCache())
            lateral = cache->GetTexture(r, r * kDirections, Gpu::FORMAT_R32G32B32A32_FLOAT,
                                        Gpu::FORMAT_R32G32B32A32_FLOAT, 1, true, Gpu::FORMAT_R32G32B32A32_FLOAT);
    if (done) {
        FP::SetVolume(advectY, "VOXELILLUMINATIONTEXTURE", injection);
        VoxelGlobalIlluminationSetUAV(advectY, "RWVOXELILLUMINATIONTEXTURE", stacked->GetUnorderedAccessView());
        // Two group layouts: tiles of 8 x 8 for the one-dispatch step, and runs of 64 texels for
        // the split one, rounded up. At r = 128 both come to 256 groups per direction.
        const uint32_t tiles = (r + 7) / 8, texelGroups = (r * r + 63) / 64;
        for (uint32_t step = 0; step < r; ++step) {
            // Each step reads the slices the last one wrote.
            D3D11::Texture* in = step % 2 == 0 ? s1 : s2;
            D3D11::Texture* out = step % 2 == 0 ? s2 : s1;
            SetTexture(advectY, "ILLUMINATIONSLICETEXTURE", in);
            VoxelGlobalIlluminationSetUAV(advectY, "RWILLUMINATIONSLICETEXTURE", out->GetUnorderedAccessView());
            // The step number is sent in place of a layer position, because the directions walk
            // different layers at the same step: at step 0 one sign starts at layer 0 and the
            // other at r - 1.
            OC::BindUInt(advectY, "ADVECTSTEP", step);
            if (lateral) {
                // The lateral texture changes from output to input within a step, so its read slot
                // is emptied before it is bound for writing, and the write slot before it is bound
                // for reading.
                SetTexture(advectY, "LATERALSLICETEXTURE", nullptr);
                VoxelGlobalIlluminationSetUAV(advectY, "RWLATERALSLICETEXTURE", lateral->GetUnorderedAccessView());
                FP::Select(advectY, "AdvectVoxelIlluminationLateralStepsCS");
                advectY->DispatchAllPasses(*context, texelGroups, kDirections, 1);
                VoxelGlobalIlluminationSetUAV(advectY, "RWLATERALSLICETEXTURE", nullptr);
                SetTexture(advectY, "LATERALSLICETEXTURE", lateral);
                FP::Select(advectY, "AdvectVoxelIlluminationUpStepsCS");
                advectY->DispatchAllPasses(*context, texelGroups, kDirections, 1);
                continue;
            }
            FP::Select(advectY, "AdvectVoxelIlluminationStepsCS");
            advectY->DispatchAllPasses(*context, tiles * tiles, kDirections, 1);
        }
        SetTexture(advectY, "LATERALSLICETEXTURE", nullptr);
        SetTexture(advectY, "ILLUMINATIONSLICETEXTURE", nullptr);
        VoxelGlobalIlluminationSetUAV(advectY, "RWILLUMINATIONSLICETEXTURE", nullptr);
        FP::SetVolume(advectY, "VOXELILLUMINATIONTEXTURE", nullptr);
        VoxelGlobalIlluminationSetUAV(advectY, "RWVOXELILLUMINATIONTEXTURE", nullptr);
        // Each direction's layers become its own volume.
        for (int32_t k = 0; k < kDirections && done; ++k) {
            volumes[k] = BorrowLightVolume(r);
            done = volumes[k] != nullptr;
            if (!done) break;
            Gpu::Box box;
            // The end of a box is exclusive: direction 2 at r = 64 covers layers 128 up to, but
            // not including, 192.
            box.right = r, box.bottom = r, box.front = uint32_t(k) * r, box.back = uint32_t(k + 1) * r;
            gpu->CopySubresourceRegion(volumes[k]->GetTexture(), 0, 0, 0, 0, stacked->GetTexture(), 0, &box);
        }
        if (!done)
            for (int32_t k = 0; k < kDirections; ++k) ReturnFieldVolume(volumes[k]);
    }
    ReturnSlice(lateral);
    ReturnFieldVolume(stacked);
    ReturnSlice(s1);
    ReturnSlice(s2);
    return done;
}

// Returns false before touching the axis volumes, so MainPass can fall back to updating one
// direction at a time. True means the old volumes have been replaced and the per-direction updates
// must be skipped.
bool VoxelGlobalIlluminationNode::SweepAllUpdate(RenderContext* context, TriangleOctreeNode* octree)
{
    BaseShader* e = GetEffectInUse();
    BaseShader* advectY = VoxelGIEffects().advectY.Get();
    const uint32_t r = m_resolution;
    const char* technique = "GenerateVoxelIlluminationTexturesHalf";
    // The six volumes at once cost six injection volumes: not at 256.
    if (r >= 256 || !OC::HasTechnique(e, technique) || !OC::HasTechnique(advectY, "AdvectVoxelIlluminationStepsCS"))
        return false;
    // At 8 bytes a voxel the stack takes 96 MiB for r = 128, and PropagateAll borrows a second one
    // of the same size. At 256 each would be 768 MiB.
    D3D11::VolumeTexture* injection = BorrowLightVolume(r, kDirections);
    if (!injection) return false;
    // Done once the injection volume is secured, and before PropagateAll, which stores new
    // pointers over these entries.
    for (D3D11::VolumeTexture*& volume : m_axisVolumes) ReturnFieldVolume(volume);
    octree->GetOctree().BindToShader(e);
    FP::SetTarget(e, "NORMALBUFFER", octree->GetLightCacheLayer().m_normalTarget);
    // The injection writes every voxel (0 where no cell is): no clear.
    FP::Select(e, technique);
    VoxelGlobalIlluminationSetUAV(e, "RWVOXELILLUMINATIONTEXTURE", injection->GetUnorderedAccessView());
    OC::BindUInt(e, "VOXELCELLSCALE", 256 / r);
    {
        GpuMarker marker("GenerateVoxelIlluminationTexture");
        // The same group count as for a single direction, though the target is kDirections times
        // as deep: each group has to fill its voxels for all directions.
        e->DispatchAllPasses(*context, r * r / 64, r, 1);
    }
    VoxelGlobalIlluminationSetUAV(e, "RWVOXELILLUMINATIONTEXTURE", nullptr);
    {
        GpuMarker marker("AdvectVoxelIllumination");
        PropagateAll(context, advectY, injection, r, m_axisVolumes);
    }
    ReturnFieldVolume(injection);
    return true;
}

// Rebuilds one direction from scratch: light is injected into a temporary volume, which Propagate
// sweeps into a new one. Unlike IterativeUpdate it uses nothing from the direction's previous
// volume.
void VoxelGlobalIlluminationNode::SweepUpdate(RenderContext* context, TriangleOctreeNode* octree, int32_t k)
{
    BaseShader* e = GetEffectInUse();
    VoxelGIShared& shared = VoxelGIEffects();
    const uint32_t r = m_resolution;
    // Returned up front so the cache can hand the same memory out again below. If a later step
    // fails, the direction has no volume, and the gather passes over it until an update succeeds.
    ReturnFieldVolume(m_axisVolumes[k]);
    octree->GetOctree().BindToShader(e);
    FP::SetTarget(e, "NORMALBUFFER", octree->GetLightCacheLayer().m_normalTarget);
    D3D11::VolumeTexture* injection = BorrowLightVolume(r);
    const char* technique = r < 256 ? "GenerateVoxelIlluminationTextureHalf" : "GenerateVoxelIlluminationTexture";
    if (!injection || !FP::Select(e, technique)) {
        ReturnFieldVolume(injection);
        return;
    }
    // The injection writes every voxel (0 where no cell is): no clear.
    VoxelGlobalIlluminationSetUAV(e, "RWVOXELILLUMINATIONTEXTURE", injection->GetUnorderedAccessView());
    SetDirection(e, kDirectionTable[k]);
    // How many cells of a 256 grid one voxel spans along an edge: 4 at r = 64, 2 at 128 and 1 at
    // 256.
    OC::BindUInt(e, "VOXELCELLSCALE", 256 / r);
    {
        GpuMarker marker("GenerateVoxelIlluminationTexture");
        // Makes r * r * r / 64 groups, so each one covers 64 voxels. At r = 64 that is 64 x 64 =
        // 4096 groups.
        e->DispatchAllPasses(*context, r * r / 64, r, 1);
    }
    VoxelGlobalIlluminationSetUAV(e, "RWVOXELILLUMINATIONTEXTURE", nullptr);
    {
        GpuMarker marker("AdvectVoxelIllumination");
        m_axisVolumes[k] = Propagate(context, shared.advectX.Get(), shared.advectY.Get(), injection, r, kDirectionTable[k]);
    }
    ReturnFieldVolume(injection);
    FP::SetVolume(e, "VOXELILLUMINATIONTEXTURE", m_axisVolumes[k]);
}

// Advances a direction's existing volume by one X pass and one Y pass per call in place of a full
// sweep. The volume therefore has to survive between frames, and the light in it builds up over
// several of them.
void VoxelGlobalIlluminationNode::IterativeUpdate(RenderContext* context, TriangleOctreeNode* octree, int32_t k)
{
    BaseShader* e = GetEffectInUse();
    const uint32_t r = m_resolution;
    octree->GetOctree().BindToShader(e);
    FP::SetTarget(e, "NORMALBUFFER", octree->GetLightCacheLayer().m_normalTarget);
    if (!m_axisVolumes[k]) {
        m_axisVolumes[k] = BorrowLightVolume(r);
        if (!m_axisVolumes[k]) return;
        // Needed once, on creation: the passes read the volume before writing it, so old contents
        // from the cache would be carried along as light.
        m_axisVolumes[k]->ClearUnorderedAccessViewFloat(0.0f);
    }
    SetDirection(e, kDirectionTable[k]);
    OC::BindUInt(e, "VOXELCELLSCALE", 256 / r);
    const char* x = "VoxelIlluminationAdvectIterativeX";
    const char* y = r < 256 ? "VoxelIlluminationAdvectIterativeYHalf" : "VoxelIlluminationAdvectIterativeY";
    D3D11::VolumeTexture* temporary = BorrowLightVolume(r);
    if (temporary && OC::HasTechnique(e, x) && OC::HasTechnique(e, y)) {
        FP::SetVolume(e, "VOXELILLUMINATIONTEXTURE", m_axisVolumes[k]);
        VoxelGlobalIlluminationSetUAV(e, "RWVOXELILLUMINATIONTEXTURE", temporary->GetUnorderedAccessView());
        FP::Select(e, x);
        // The X pass goes from the kept volume to the temporary one and the Y pass comes back, so
        // neither reads what it is writing. Each dispatch is r / 8 by r / 8 groups per layer, for
        // example 8 x 8 x 64 at r = 64.
        e->DispatchAllPasses(*context, r / 8, r / 8, r);
        FP::SetVolume(e, "VOXELILLUMINATIONTEXTURE", temporary);
        VoxelGlobalIlluminationSetUAV(e, "RWVOXELILLUMINATIONTEXTURE", m_axisVolumes[k]->GetUnorderedAccessView());
        FP::Select(e, y);
        e->DispatchAllPasses(*context, r / 8, r / 8, r);
        VoxelGlobalIlluminationSetUAV(e, "RWVOXELILLUMINATIONTEXTURE", nullptr);
    }
    ReturnFieldVolume(temporary);
    FP::SetVolume(e, "VOXELILLUMINATIONTEXTURE", m_axisVolumes[k]);
}

} // namespace Tessarine::Fwd
