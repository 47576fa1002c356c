/*
 * Computes indirect lighting for a layer by rasterising a linked point cache's points into a tiny
 * image, a micro-buffer, for each of a sparse set of samples. Render only queues a job on the
 * G-buffer pass. The job's ExecuteJob binds the cache's buffers, then EvaluateIndirectLighting
 * carries last frame's result along, generates samples, runs EvaluateSamples, DilateSamples and
 * ReduceSamples pass by pass, and spreads the results over the layer. Result image, plane image
 * and a ring of older sample buffers persist between frames until ReleaseFrameResources. GPU
 * counters size nearly all the work, so the CPU handles upper bounds, and the steps pass data
 * through effect bindings that must be set before the dispatch that reads them.
 */
#include "fwd/raytrace/PointBasedGINode.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/deferred/DeferredRenderer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/meshingbase/MeshingPassSupport.h"
#include "fwd/postfxbase/AffectingObjectMask.h"
#include "fwd/postfxbase/DeferredTilePass.h"
#include "fwd/raytrace/PointCacheNode.h"
#include "fwd/raytrace/RaytraceBinding.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "platform/gpu/Context.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_pointBasedGINodeListed =
        Scenegraph::ListParameterTable("PointBasedGINode", kPointBasedGINodeParameters);

} // namespace

using namespace Raytrace;
namespace Gpu = Platform::Gpu;

namespace {

constexpr uint32_t kCountBytes = 16;
constexpr uint32_t kTilePixels = 8;
constexpr uint32_t kMaxTileGroups = 4194304;

BaseShader* g_pointBasedGIShader = nullptr; // the effect every node without a "Shader" of its own shares

// Borrows a structured buffer whose append counter CountOf can copy out. A count of 0, as from a
// layer without pixels, gives null, and callers treat that like a failed borrow.
D3D11::StructuredBuffer* BorrowCounted(uint32_t count, uint32_t size)
{
    D3D11::RenderTargetCache* cache = Cache();
    return cache && count ? cache->GetStructuredBuffer(count, size, true, true) : nullptr;
}

// The counter of an append buffer in a borrowed 16-byte raw buffer.
D3D11::RawBuffer* CountOf(D3D11::StructuredBuffer* buffer)
{
    D3D11::RenderTargetCache* cache = Cache();
    D3D11::RawBuffer* count = cache && buffer ? cache->GetRawBuffer(kCountBytes) : nullptr;
    // The buffer comes from a cache and the append counter fills just one 4-byte word of its 16,
    // so it is cleared first to keep an earlier user's values out of the other words. The caller
    // has to give the buffer back.
    if (count) {
        count->ClearUnorderedAccessView();
        buffer->CopyCountTo(count);
    }
    return count;
}

// An effect without the semantic is passed over, so a shader may leave out inputs it does not use.
void BindUInt2(BaseShader* e, const char* semantic, uint32_t x, uint32_t y)
{
    const uint32_t v[2] = {x, y};
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic(semantic)) p->SetRawValue(v, sizeof(v));
}

void BindVolume(BaseShader* e, const char* semantic, D3D11::VolumeTexture* volume)
{
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic(semantic)) p->SetVolumeTexture(volume);
}

} // namespace

// The node's destructor clears m_node, so a job still queued at that moment does nothing when its
// pass runs it.
void PointBasedGINode::Job::Execute(RenderContext* context, RenderManager* manager)
{
    if (m_node && context && manager) m_node->ExecuteJob(context, manager);
}

PointBasedGINode::PointBasedGINode()
    : m_pointCache("Point Cache", 1)
    , m_objects("Objects", 1000)
    , m_boundingBox("Bounding Box", 1)
    , m_debugSampleNode("Debug Sample Node", 1)
    , m_job(new Job(this))
{
    Scenegraph::NameParameters(*this, kPointBasedGINodeParameters);
    // The input is told which type it accepts, yet GetPointCache still tests the type of each
    // linked node before it casts.
    m_pointCache.AddAcceptedType(PointCacheNode::kTypeId);
    // A node outside a document works with its defaults.
    Scenegraph::EnvelopeList envelopes;
    const int32_t count = GetEnvelopes(envelopes);
    for (int32_t i = 0; i < count; ++i) envelopes[i]->SetValue(envelopes[i]->GetDefaultValue());
}

PointBasedGINode::~PointBasedGINode()
{
    // Cut the job off first: it is a separate counted object and may outlive the node. The tile
    // arguments are held by a plain pointer and need their release by hand, and ReleaseClassEffect
    // pairs with the TakeClassEffect in Render.
    m_job->m_node = nullptr;
    ReleaseFrameResources();
    if (m_tileArguments) m_tileArguments->Release();
    MeshingPass::ReleaseClassEffect(m_classShader, g_pointBasedGIShader);
}

// The node's own four inputs come first and the base class's follow; the returned count covers
// both groups.
int32_t PointBasedGINode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    Scenegraph::NodeInput* own[] = {&m_pointCache, &m_objects, &m_boundingBox, &m_debugSampleNode};
    for (Scenegraph::NodeInput* input : own) out.PushBack(input);
    return int32_t(std::size(own)) + BaseNode::GetNodeInputs(out);
}

// Pixels along one side of a sample's square micro-buffer. Clamping happens while the value is
// still signed, so a negative setting becomes 8 rather than a huge unsigned number; 4 gives 8 and
// 100 gives 64.
uint32_t PointBasedGINode::MicroBufferEdge(int32_t tileSize) { return uint32_t(std::clamp(tileSize, 8, 64)); }

// The aspect is 1 because micro-buffers are square. The far plane lies a tenth beyond the sample
// distance, so points right at the limit are not clipped: a distance of 10 puts it at 11.
Core::Matrix44 PointBasedGINode::RasteriserProjection(float maxDistance)
{
    Core::Matrix44 m;
    m.SetPerspectiveFovLH(kFieldOfView, 1.0f, 0.0001f, 1.1f * maxDistance);
    return m;
}

// The most samples a layer can produce: one for each started 8x8 tile plus one for each started
// 2x2 block, but never more than its pixels. 1920x1080 gives 240 x 135 + 960 x 540 = 550,800,
// while 1x1 gives 1 + 1, cut to 1. The products are formed in 64 bits so that large sizes do not
// wrap before the minimum is taken.
uint32_t PointBasedGINode::SampleBound(uint32_t width, uint32_t height)
{
    const uint64_t tiles = uint64_t((width + kTilePixels - 1) / kTilePixels) * ((height + kTilePixels - 1) / kTilePixels);
    const uint64_t even = uint64_t((width + 1) / 2) * ((height + 1) / 2);
    return uint32_t(std::min<uint64_t>(tiles + even, uint64_t(width) * height));
}

// Searches from the last link backwards, so the most recently listed point cache wins and nodes of
// other types are skipped. The decrement inside the condition keeps the unsigned index correct
// with no links at all.
PointCacheNode* PointBasedGINode::GetPointCache() const
{
    for (uint32_t i = m_pointCache.GetNumLinks(); i-- > 0;) {
        Scenegraph::BaseNode* node = m_pointCache.GetNode(i);
        if (node && node->IsKindOf(PointCacheNode::kTypeId)) return static_cast<PointCacheNode*>(node);
    }
    return nullptr;
}

void PointBasedGINode::GiveBackHistory()
{
    for (uint32_t i = 0; i < kHistoryFrames; ++i) {
        GiveBack(m_sampleData[i]);
        GiveBack(m_sampleCount[i]);
    }
}

// A disabled node counts as none. Render, ExecuteJob and EvaluateSamples all ask here, so
// disabling the node switches off the raster view, its extra sample and the full clear together.
Scenegraph::BaseNode* PointBasedGINode::GetDebugSampleNode() const
{
    Scenegraph::BaseNode* node = m_debugSampleNode.GetNumLinks() ? m_debugSampleNode.GetNode(0) : nullptr;
    return node && node->m_enabled ? node : nullptr;
}

// Drops everything carried from frame to frame. The next execution finds no earlier result, planes
// or samples, skips both reprojection steps and starts its frame counter at 0 again.
void PointBasedGINode::ReleaseFrameResources()
{
    GiveBack(m_resultTexture);
    GiveBack(m_planeTexture);
    GiveBack(m_debugRasterTexture);
    GiveBackHistory();
    m_frameCounter = 0;
}

void PointBasedGINode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !context || !manager) return;
    // The shared effect is taken on the first enabled Render, not in the constructor, so a node
    // that is never rendered takes no reference.
    if (!m_classShader) MeshingPass::TakeClassEffect(m_classShader, g_pointBasedGIShader, kEffectName);
    if (!GetEffectInUse() || m_pointCache.GetNumLinks() == 0) return;
    // Queued behind the G-buffer pass because the work reads what that pass leaves in the layer,
    // its motion target among it.
    if (RenderPass* gbuffer = manager->GetRenderPass(kGBufferPass)) gbuffer->AddPostRenderJob(m_job.Get());
    if (m_showDebug) AddDebugView(context, manager, m_debugRenderLevel <= 0 ? kPointView : kOctreeView);
    if (GetDebugSampleNode()) AddDebugView(context, manager, kRasterView);
}

void PointBasedGINode::AddDebugView(RenderContext* context, RenderManager* manager, DebugView view)
{
    // This array and the geometry array below are both indexed by the view, so a new or reordered
    // DebugView value has to be matched in both.
    static const char* const kTechniques[] = {"VisualisePoints", "VisualiseOctree", "RenderRasterTexture"};
    BaseShader* e = GetEffectInUse();
    D3D11::ShaderTechnique* technique = e->GetTechnique(kTechniques[view]);
    if (!technique) return;
    if (!m_pointGeometry) {
        m_pointGeometry.Reset(new BaseGeometry());
        m_pointGeometry->m_topology = Gpu::PRIMITIVE_TOPOLOGY_POINTLIST;
        m_octreeGeometry.Reset(new BaseGeometry());
        m_rasterGeometry.Reset(new BaseGeometry());
        m_rasterGeometry->m_vertexCount = 6; // two triangles
        m_rasterGeometry->m_primitiveCount = 2;
    }
    // The octree view: 36 corners (12 triangles) per cell of the level.
    PointCacheNode* cache = GetPointCache();
    const uint32_t resolution = cache ? cache->GetGridResolution() : PointCacheNode::kMaxGridResolution;
    // Level 1 shows the finest cells and each further level halves the side: a grid of 128 at
    // level 3 gives 128 >> 2 = 32 cells a side, so 32,768 cells and 1,179,648 corners. The side
    // never falls below 1, however high the level is set.
    const uint64_t side = std::max(resolution >> uint32_t(std::max(m_debugRenderLevel - 1, 0)), 1u);
    m_octreeGeometry->m_vertexCount = uint32_t(side * side * side * 36);
    m_octreeGeometry->m_primitiveCount = uint32_t(side * side * side * 12);
    // This is just the upper limit given to the element. DrawDebugView draws with indirect
    // arguments made from the real point count.
    m_pointGeometry->m_vertexCount = m_pointGeometry->m_primitiveCount = PointCacheNode::kMaxPoints;
    BaseGeometry* const geometry[] = {m_pointGeometry.Get(), m_octreeGeometry.Get(), m_rasterGeometry.Get()};
    EffectRenderElement* element =
            PointCacheNode::AddDebugViewElement(context, manager, geometry[view], e, technique);
    if (!element) return;
    element->m_callbackUser = this;
    // The lambda captures nothing; the node travels in m_callbackUser. The element's geometry is
    // handed on because DrawDebugView tells the three views apart by that pointer.
    element->m_callback = [](void* user, EffectRenderElement* self, RenderContext* c, RenderManager*, int32_t,
                             BaseShader* effect) {
        static_cast<PointBasedGINode*>(user)->DrawDebugView(c, effect, self->m_geometry);
        return false;
    };
}

void PointBasedGINode::DrawDebugView(RenderContext* context, BaseShader* e, const BaseGeometry* geometry)
{
    PointCacheNode* cache = GetPointCache();
    if (!e || !cache || !cache->GetLightResultBuffer()) return;
    Bind(e, "LIGHTRESULTBUFFER", cache->GetLightResultBuffer());
    // The raster view is handled before the point buffers are tested, since it needs nothing but
    // the image that the job left in m_debugRasterTexture.
    if (geometry == m_rasterGeometry.Get()) {
        if (!m_debugRasterTexture || !e->SetTechnique(e->GetTechnique("RenderRasterTexture"))) return;
        Bind(e, "RASTERTEXTURE", m_debugRasterTexture);
        m_rasterGeometry->Render(context, e);
        // The image is borrowed and will be written by later passes. Direct3D 11 does not allow a
        // resource to be bound for reading and writing at once, so the reference is dropped as
        // soon as the draw is done.
        Bind(e, "RASTERTEXTURE", static_cast<D3D11::Texture*>(nullptr));
        return;
    }
    if (!cache->GetPointBuffer() || !cache->GetPointCountBuffer()) return;
    Bind(e, "POINTBUFFER", cache->GetPointBuffer());
    BindRaw(e, "POINTCOUNTBUFFER", cache->GetPointCountBuffer());
    BindMatrix(e, "GRIDTOWORLD", cache->GetTransform());
    if (geometry == m_pointGeometry.Get()) {
        // One vertex per point of the count.
        if (!m_generator) m_generator.Reset(new D3D11::GenerateDrawCall());
        if (!m_drawArguments) {
            m_drawArguments.Reset(new D3D11::DrawIndirectArgumentBuffer());
            if (!m_drawArguments->Create(D3D11::DrawIndirectArgumentBuffer::kDrawInstanced)) m_drawArguments.Reset();
        }
        if (!m_drawArguments || !e->SetTechnique(e->GetTechnique("VisualisePoints"))) return;
        m_generator->GenerateDrawRaw(m_drawArguments.Get(), cache->GetPointCountBuffer(), 0, 1);
        m_pointGeometry->DrawInstancedIndirect(context, e, nullptr, m_drawArguments.Get());
    } else if (cache->GetHierarchyVolume() && e->SetTechnique(e->GetTechnique("VisualiseOctree"))) {
        BindUInt(e, "DEBUGRENDERLEVEL", uint32_t(std::max(m_debugRenderLevel - 1, 0)));
        const float r = float(cache->GetGridResolution());
        const float resolution[3] = {r, r, r};
        if (D3D11::ShaderParam* p = e->GetVariableBySemantic("GRIDRESOLUTION")) p->SetFloat3(resolution);
        BindVolume(e, "HIERARCHYTEXTURE", cache->GetHierarchyVolume());
        m_octreeGeometry->Render(context, e);
    }
}

// Creates the generator along with the arguments, so whoever gets a non-null result may use
// m_generator untested. All dispatches share this one argument buffer: each must be filled
// immediately before its own dispatch, as another step, RunOverPassSamples included, overwrites
// it.
D3D11::DrawIndirectArgumentBuffer* PointBasedGINode::Arguments()
{
    if (!m_generator) m_generator.Reset(new D3D11::GenerateDrawCall());
    return MeshingPass::DispatchArguments(m_dispatchArguments);
}

// False means that nothing was dispatched, because the technique or the arguments are missing. The
// outputs are unbound after the dispatch so that the next step can read them as inputs.
bool PointBasedGINode::RunIndirect(RenderContext* context, const char* technique, D3D11::DrawIndirectArgumentBuffer* arguments)
{
    BaseShader* e = GetEffectInUse();
    D3D11::ShaderTechnique* t = e ? e->GetTechnique(technique) : nullptr;
    if (!t || !arguments || !e->SetTechnique(t)) return false;
    e->DispatchAllPassesIndirect(*context, arguments);
    UnbindComputeWrites();
    return true;
}

// Runs a technique over the samples that the current pass really has. CountPassGroups, a single
// group, writes the number of groups to a small buffer, which then becomes the dispatch arguments,
// so the CPU never has to read the count back. Only the count's output is bound here: sample
// count, pass offset and slot numbers must already be set on the effect. It returns false if the
// technique or a resource is missing, which EvaluateSamples uses to fall back to a full clear.
bool PointBasedGINode::RunOverPassSamples(RenderContext* context, const char* technique)
{
    BaseShader* e = GetEffectInUse();
    D3D11::DrawIndirectArgumentBuffer* arguments = Arguments();
    D3D11::RenderTargetCache* cache = Cache();
    // The technique is looked up before the buffer is borrowed, so an effect without it costs
    // neither a buffer nor the counting dispatch.
    D3D11::RawBuffer* groups = cache && e && e->GetTechnique(technique) ? cache->GetRawBuffer(kCountBytes) : nullptr;
    bool ran = false;
    D3D11::ShaderParam* out = e ? e->GetVariableBySemantic("RWPASSGROUPCOUNTBUFFER") : nullptr;
    if (groups && arguments && out) {
        out->SetUnorderedAccessView(groups->GetUnorderedAccessView());
        Run(e, context, "CountPassGroups", 1, 1, 1);
        UnbindComputeWrites();
        out->SetUnorderedAccessView(nullptr);
        m_generator->GenerateDispatchRaw(arguments, groups, 0, 1, kMaxSamplesPerPass);
        ran = RunIndirect(context, technique, arguments);
    }
    GiveBack(groups);
    return ran;
}

void PointBasedGINode::ExecuteJob(RenderContext* context, RenderManager* manager)
{
    BaseShader* e = GetEffectInUse();
    if (!e || !manager->GetBatchBuffer()) return;
    PointCacheNode* cache = GetPointCache();
    if (!cache) return;
    Bind(e, "MATERIALPARAMETERSBUFFER", manager->GetBatchBuffer());
    Bind(e, "RENDEREDMATERIALPARAMETERSBUFFER", manager->GetBatchBuffer());
    BindUInt(e, "AFFECTINGOBJECTMASK", BuildObjectIndexMask(m_objects, *manager, true).Folded());
    FeedParameters(e, *this, kPointBasedGINodeParameters);
    Bind(e, "POINTBUFFER", cache->GetPointBuffer());
    Bind(e, "LIGHTRESULTBUFFER", cache->GetLightResultBuffer());
    BindRaw(e, "POINTCOUNTBUFFER", cache->GetPointCountBuffer());
    BindVolume(e, "HIERARCHYTEXTURE", cache->GetHierarchyVolume());
    BindVolume(e, "CELLOFFSETCOUNTBUFFER", cache->GetCellOffsetCountTexture());
    BindMatrix(e, "GRIDTOWORLD", cache->GetTransform());
    BindMatrix(e, "WORLDTOGRID", cache->GetWorldToGrid());
    EvaluateIndirectLighting(context, manager);
    // Comes second on purpose: it replaces the micro-buffers that the last lighting pass left in
    // m_debugRasterTexture, so the raster view shows the debug node's own sample.
    if (GetDebugSampleNode()) EvaluateDebugSample(context);
}

// Runs a single sample, placed at the debug node and facing along its z axis, through the same
// rasterising and dilating steps as the layer's samples. It stops short of ReduceSamples, so the
// lighting result is not touched.
void PointBasedGINode::EvaluateDebugSample(RenderContext* context)
{
    BaseShader* e = GetEffectInUse();
    Scenegraph::BaseNode* node = GetDebugSampleNode();
    GiveBack(m_debugRasterTexture);
    if (!e || !node || !Arguments()) return;
    const Core::Matrix44& world = node->m_worldMatrix;
    // Row 3 of the world matrix holds the position and row 2 the z axis, which still includes the
    // node's scale.
    const float position[3] = {world.m[3][0], world.m[3][1], world.m[3][2]};
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("DEBUGSAMPLEPOS")) p->SetFloat3(position);
    const float z[3] = {world.m[2][0], world.m[2][1], world.m[2][2]};
    const float length = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
    // The axis is normalised to remove the scale: (0, 0, 2) becomes (0, 0, 1). A node scaled to
    // zero has no direction, so the division is skipped and the effect keeps the direction it had.
    if (length > 0.0f) {
        const float direction[3] = {z[0] / length, z[1] / length, z[2] / length};
        if (D3D11::ShaderParam* p = e->GetVariableBySemantic("DEBUGSAMPLEDIR")) p->SetFloat3(direction);
    }
    D3D11::StructuredBuffer* transforms = BorrowBuffer(1, kSampleTransformBytes);
    D3D11::StructuredBuffer* info = BorrowCounted(1, kSampleInfoBytes);
    // The sample's record: the points' facing test reads its normal.
    D3D11::StructuredBuffer* data = BorrowBuffer(1, kSampleDataBytes);
    D3D11::RawBuffer* count = nullptr;
    if (transforms && info && data) {
        info->ResetCounter();
        Bind(e, "RWSAMPLEINFOBUFFER", info);
        Bind(e, "RWSAMPLETRANSFORMBUFFER", transforms);
        Bind(e, "RWSAMPLEDATABUFFER", data);
        Run(e, context, "GenerateDebugSamples", 1, 1, 1);
        UnbindComputeWrites();
        Bind(e, "RWSAMPLEINFOBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
        Bind(e, "RWSAMPLETRANSFORMBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
        count = CountOf(info);
    }
    const uint32_t edge = MicroBufferEdge(m_tileSize);
    // An image of exactly one edge by one edge makes EvaluateSamples work out a grid of 1 x 1
    // slots, which is all that this sample needs.
    D3D11::Texture* micro = count ? BorrowTexture(edge, edge, Gpu::FORMAT_R32_UINT) : nullptr;
    if (micro) {
        EvaluateSamples(micro, context, transforms, count, edge, 0);
        // DilateSamples may exchange the image behind the pointer, so micro is stored only after
        // the call.
        DilateSamples(micro, context, edge);
        m_debugRasterTexture = micro;
    }
    Bind(e, "SAMPLETRANSFORMBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    Bind(e, "RWSAMPLEDATABUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    BindRaw(e, "SAMPLECOUNTBUFFER", nullptr);
    GiveBack(transforms);
    GiveBack(info);
    GiveBack(data);
    GiveBack(count);
}

// Needs the bindings made by ExecuteJob. Whatever it borrows ends up either in a member, to be
// read next frame or by the raster view, or back in the cache. The early returns leave the sample
// history and the frame counter as they were.
void PointBasedGINode::EvaluateIndirectLighting(RenderContext* context, RenderManager* manager)
{
    GpuMarker marker("PBGI_EvaluateAmbientOcculusion");
    BaseShader* e = GetEffectInUse();
    D3D11::RenderTargetCache* cache = Cache();
    if (!e || !cache || !manager->GetBatchBuffer() || manager->GetRenderLayerCount() == 0) return;
    RenderLayer* layer = context->m_currentRenderLayer ? context->m_currentRenderLayer : manager->GetRenderLayer(0);
    D3D11::RenderTarget* colour = layer ? layer->GetColourTarget() : nullptr;
    if (!colour) return;
    DeferredTilePass pass(e, context, manager, layer);
    if (!pass.IsReady()) return;
    const uint32_t w = colour->GetWidth(), h = colour->GetHeight();

    const uint32_t views = uint32_t(std::max(context->m_activeViewState.m_viewCount, 1));
    // Views are laid out in rows of up to four: 6 views give 4 across and (6 + 3) / 4 = 2 down,
    // hence a scale of 0.25 by 0.5. The count is at least 1, so the divisions below are always
    // defined.
    const uint32_t viewsX = std::min(views, 4u), viewsY = (views + 3) / 4;
    BindUInt(e, "NUMMULTIVIEWSX", viewsX);
    BindUInt(e, "NUMMULTIVIEWSY", viewsY);
    const float viewScale[2] = {1.0f / float(viewsX), 1.0f / float(viewsY)};
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("MULTIEWVIEWSCALE")) p->SetFloat2(viewScale);
    D3D11::Texture* motion = layer->m_motionTarget ? layer->m_motionTarget->GetTexture() : nullptr;
    // Set in both cases, because the effect is shared and would otherwise keep the flag and
    // texture of an earlier layer.
    BindUInt(e, "MOTIONBUFFERENABLED", motion ? 1u : 0u);
    Bind(e, "MOTIONBUFFER", motion);

    // The layer's tile records, each an active tile.
    if (!pass.ListActiveTiles(m_tileArguments, "AnalyseTiles")) return;

    // This frame's result image: last frame's carried along the motion
    // where its surfaces are still there, else empty. The old plane image
    // is read before this frame's planes replace it.
    D3D11::Texture* result = BorrowTexture(w, h, Gpu::FORMAT_R16G16B16A16_FLOAT);
    if (!result) return;
    result->ClearUnorderedAccessViewFloat(0, 0, 0, 0);
    // Reprojection needs both images at the layer's present size. Planes of another size take the
    // result with them, and the frame then starts from the cleared image.
    if (m_planeTexture && (m_planeTexture->GetWidth() != w || m_planeTexture->GetHeight() != h)) {
        GiveBack(m_planeTexture);
        GiveBack(m_resultTexture);
    }
    if (m_resultTexture && (m_resultTexture->GetWidth() != w || m_resultTexture->GetHeight() != h))
        GiveBack(m_resultTexture);
    if (m_resultTexture && m_planeTexture) {
        Bind(e, "AORESULTTEXTURE", m_resultTexture);
        Bind(e, "PREVPOSITIONTEXTURE", m_planeTexture);
        Bind(e, "RWAORESULTTEXTURE", result);
        pass.RunOverActiveTiles("ReprojectAmbientOcclusion");
        UnbindComputeWrites();
        Bind(e, "RWAORESULTTEXTURE", static_cast<D3D11::Texture*>(nullptr));
        Bind(e, "AORESULTTEXTURE", static_cast<D3D11::Texture*>(nullptr));
        Bind(e, "PREVPOSITIONTEXTURE", static_cast<D3D11::Texture*>(nullptr));
    }
    GiveBack(m_resultTexture);
    // The old result could only go back once the reprojection had read it. From here on the member
    // is this frame's image, which the history, the reduction and the final spreading all use.
    m_resultTexture = result;
    if (!m_planeTexture) m_planeTexture = BorrowTexture(w, h, Gpu::FORMAT_R16G16B16A16_FLOAT);
    if (!m_planeTexture) return;
    // The plane image is kept and reused in place, so it may be cleared only now that reprojection
    // is finished. Sample generation then writes to it.
    m_planeTexture->ClearUnorderedAccessViewFloat(0, 0, 1, 100000);

    // This frame's samples.
    const uint32_t edge = MicroBufferEdge(m_tileSize);
    const uint32_t pixels = w * h;
    // One record for each pixel is the full worst case, as SampleBound never exceeds width times
    // height; the append buffer therefore has room for every sample.
    D3D11::StructuredBuffer* info = BorrowCounted(pixels, kSampleInfoBytes);
    D3D11::StructuredBuffer* transforms = BorrowBuffer(pixels, kSampleTransformBytes);
    D3D11::StructuredBuffer* data = BorrowBuffer(pixels, kSampleDataBytes);
    D3D11::RawBuffer* count = nullptr;
    D3D11::DrawIndirectArgumentBuffer* arguments = Arguments();
    if (info && transforms && data && arguments) {
        info->ResetCounter();
        Bind(e, "RWSAMPLEINFOBUFFER", info);
        Bind(e, "RWSAMPLETRANSFORMBUFFER", transforms);
        Bind(e, "RWSAMPLEDATABUFFER", data);
        Bind(e, "RWPREVPOSITIONTEXTURE", m_planeTexture);
        // The semantic has two uses: here it carries the frame counter, while EvaluateSamples and
        // ReduceSamples set it to the pass's first sample.
        BindUInt(e, "SAMPLEINDEXOFFSET", m_frameCounter);
        pass.RunOverActiveTiles("GenerateAmbientOcclusionSamples");
        UnbindComputeWrites();
        for (const char* s : {"RWSAMPLEINFOBUFFER", "RWSAMPLETRANSFORMBUFFER", "RWSAMPLEDATABUFFER"})
            Bind(e, s, static_cast<D3D11::StructuredBuffer*>(nullptr));
        Bind(e, "RWPREVPOSITIONTEXTURE", static_cast<D3D11::Texture*>(nullptr));
        count = CountOf(info);
    }
    if (count) {
        // Earlier frames' results at the pixels their samples land on now.
        Bind(e, "PREVPOSITIONTEXTURE", m_planeTexture);
        Bind(e, "RWAORESULTTEXTURE", m_resultTexture);
        // The ring has not been shifted yet, so slot 0 still holds the previous frame's samples.
        // Slots stay empty for the first frames after a release and are skipped.
        for (uint32_t age = 0; age < kHistoryFrames; ++age) {
            if (!m_sampleData[age] || !m_sampleCount[age]) continue;
            Bind(e, "SAMPLEDATABUFFER", m_sampleData[age]);
            BindRaw(e, "SAMPLECOUNTBUFFER", m_sampleCount[age]);
            m_generator->GenerateDispatchRaw(arguments, m_sampleCount[age], 0, 64, kMaxTileGroups);
            RunIndirect(context, "ProjectSamples", arguments);
        }
        Bind(e, "RWAORESULTTEXTURE", static_cast<D3D11::Texture*>(nullptr));
        Bind(e, "SAMPLEDATABUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));

        // The micro-buffer passes: as many as the layer can fill, at most
        // eight of 16,384 samples.
        BindRaw(e, "SAMPLECOUNTBUFFER", count);
        // Stays set on the effect through all the passes below, none of which binds it, and is
        // cleared after the loop.
        Bind(e, "RWSAMPLEDATABUFFER", data);
        // A 640x480 layer is bounded by 4,800 + 76,800 = 81,600 samples, which makes five passes,
        // the last with 16,064. At 1920x1080 the bound of 550,800 is cut to 131,072, the full
        // eight passes.
        const uint32_t bound = std::min(SampleBound(w, h), kMaxSamplesPerPass * kPassesPerFrame);
        const uint32_t perPass = std::min(bound, kMaxSamplesPerPass);
        // Micro-buffers are packed into one image, a grid of slots; the row count is rounded up so
        // that a partly filled last row still gets its space.
        const uint32_t columns = std::min(perPass, kSamplesPerRow), rows = (perPass + columns - 1) / columns;
        if (m_countRefinedCells && !m_refineCounts) {
            m_refineCounts.Reset(new D3D11::RawBuffer());
            if (!m_refineCounts->Create(kPassesPerFrame * (kTopLevel + 1) * 4, true, false)) m_refineCounts.Reset();
        }
        if (!m_countRefinedCells) m_refineCounts.Reset();
        // Cleared each frame, so passes or levels that do not run this time show no counts from an
        // earlier frame.
        if (m_refineCounts) m_refineCounts->ClearUnorderedAccessView();
        // The last pass's micro-buffers stay for the raster view.
        GiveBack(m_debugRasterTexture);
        for (uint32_t offset = 0; offset < bound; offset += perPass) {
            GpuMarker passMarker("PBGIPass");
            GiveBack(m_debugRasterTexture);
            D3D11::Texture* micro = BorrowTexture(columns * edge, rows * edge, Gpu::FORMAT_R32_UINT);
            // Without an image the remaining passes are dropped, while results already reduced
            // into m_resultTexture stay.
            if (!micro) break;
            EvaluateSamples(micro, context, transforms, count, edge, offset, m_refineCounts.Get());
            DilateSamples(micro, context, edge);
            if (micro) ReduceSamples(micro, context, edge, info, m_resultTexture, offset);
            m_debugRasterTexture = micro;
        }
        Bind(e, "RWSAMPLEDATABUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));

        // The results spread over the layer's sample slots.
        Bind(e, "AORESULTTEXTURE", m_resultTexture);
        Bind(e, "PREVPOSITIONTEXTURE", m_planeTexture);
        Bind(e, "SAMPLEDATABUFFER", data);
        pass.RunOverActiveTiles("EvaluateAmbientOcclusion");
        UnbindComputeWrites();
        for (const char* s : {"AORESULTTEXTURE", "PREVPOSITIONTEXTURE"})
            Bind(e, s, static_cast<D3D11::Texture*>(nullptr));
        // EvaluateSamples and ReduceSamples leave their sample inputs bound for the following
        // pass, so the references are removed here, before the buffers go back or into the
        // history.
        for (const char* s : {"SAMPLEDATABUFFER", "SAMPLEINFOBUFFER", "SAMPLETRANSFORMBUFFER"})
            Bind(e, s, static_cast<D3D11::StructuredBuffer*>(nullptr));
        BindRaw(e, "SAMPLECOUNTBUFFER", nullptr);

        // The history: this frame first, the oldest goes back.
        GiveBack(m_sampleData[kHistoryFrames - 1]);
        GiveBack(m_sampleCount[kHistoryFrames - 1]);
        // Runs from the oldest slot down so that each entry is read before it is overwritten;
        // counting upwards would copy slot 0 into all of them.
        for (uint32_t age = kHistoryFrames - 1; age > 0; --age) {
            m_sampleData[age] = m_sampleData[age - 1];
            m_sampleCount[age] = m_sampleCount[age - 1];
        }
        m_sampleData[0] = data;
        m_sampleCount[0] = count;
        // The history now holds these two, so the locals are emptied to keep the give-backs below
        // from returning them. If the count could not be made, they are still set and go back
        // there, with the history unchanged.
        data = nullptr;
        count = nullptr;
    }
    GiveBack(info);
    GiveBack(transforms);
    GiveBack(data);
    GiveBack(count);
    ++m_frameCounter;
}

// Fills the micro-buffers of one pass by walking the point cache's hierarchy from coarse to fine.
// Each level appends cells to a list that drives the next level's dispatch, and the last list
// drives the drawing of single points. The bindings at the top must come before the clear, which
// already runs through RunOverPassSamples.
void PointBasedGINode::EvaluateSamples(D3D11::Texture* microBuffers, RenderContext* context,
                                       D3D11::StructuredBuffer* transforms, D3D11::RawBuffer* sampleCount,
                                       uint32_t edge, uint32_t offset, D3D11::RawBuffer* refineCounts)
{
    GpuMarker marker("PBGIEvaluateSamples");
    BaseShader* e = GetEffectInUse();
    PointCacheNode* pointCache = GetPointCache();
    D3D11::RenderTargetCache* cache = Cache();
    D3D11::DrawIndirectArgumentBuffer* arguments = Arguments();
    if (!e || !microBuffers || !cache || !arguments || !pointCache) return;
    const float x = m_maxSampleDistance.GetValue();
    // The slot grid is derived from the image, so it fits both a lighting pass and the single
    // debug sample: 1024x512 with an edge of 16 gives 64 x 32 = 2,048 slots.
    const uint32_t nx = microBuffers->GetWidth() / edge, ny = microBuffers->GetHeight() / edge;
    BindMatrix(e, "RASTERISERPROJ", RasteriserProjection(x));
    BindUInt(e, "MAXSAMPLESPERPASS", nx * ny);
    BindUInt(e, "SAMPLEINDEXOFFSET", offset);
    BindUInt2(e, "NUMOUTPUTSAMPLES", nx, ny);
    BindUInt(e, "OUTPUTRESOLUTION", edge);
    Bind(e, "RWRESULTTEXTURE", microBuffers);
    BindFloat(e, "MAXDISTANCE", x);
    Bind(e, "SAMPLETRANSFORMBUFFER", transforms);
    BindRaw(e, "SAMPLECOUNTBUFFER", sampleCount);
    // Only the tiles of the pass's samples are emptied. The whole image is
    // emptied when the raster view shows it, or by an effect without the pass.
    {
        GpuMarker clear("ClearMicroBuffers");
        if (GetDebugSampleNode() || !RunOverPassSamples(context, "ClearMicroBuffers"))
            microBuffers->ClearUnorderedAccessView(0x00FFFFFFu);
    }
    float r = 0.8f * x;
    // All three techniques are tested before any list is borrowed; the loop can then set
    // RasteriseCells without checking for it.
    for (const char* t : {"RasteriseCells0", "RasteriseCells", "RasteriseCellPoints"})
        if (!e->GetTechnique(t)) return;

    // The hierarchy's levels: the point cache's grid, from the coarsest
    // level rendered whole (or the coarsest there is) down to the cells.
    const uint32_t resolution = pointCache->GetGridResolution();
    // A small grid may have fewer levels than kTopLevel, so the start is limited to its coarsest
    // one.
    const uint32_t top = std::min(kTopLevel, PointCacheNode::HierarchyLevels(resolution) - 1);
    const uint32_t capacity = std::min(kMaxRefineCells, nx * ny * kRefineCellsPerSample);
    D3D11::StructuredBuffer* previous = nullptr;
    D3D11::RawBuffer* previousCount = nullptr;
    // Counts from top down to and including 0. With a grid of 128 and a top of 3, the levels have
    // 16, 32, 64 and 128 cells a side.
    for (uint32_t n = top + 1; n-- > 0;) {
        GpuMarker level("PBGILevel");
        const uint32_t s = std::max(resolution >> n, 1u);
        const uint32_t cells[3] = {s, s, s};
        if (D3D11::ShaderParam* p = e->GetVariableBySemantic("CURRENTLEVELRESOLUTION")) p->SetRawValue(cells, 12);
        BindFloat(e, "REFINEDISTANCE", r);
        BindUInt(e, "CURRENTHIERARCHYLEVEL", n);
        Bind(e, "REFINECELLBUFFER", previous);
        BindRaw(e, "REFINECELLCOUNTBUFFER", previousCount);
        D3D11::StructuredBuffer* list = BorrowCounted(capacity, kRefineCellBytes);
        if (!list) break;
        list->ResetCounter();
        Bind(e, "RWREFINECELLBUFFER", list);
        // The coarsest level has no list before it, so it is dispatched over the pass's samples.
        // Later levels are dispatched over the cells listed by the level above.
        if (n == top) {
            RunOverPassSamples(context, "RasteriseCells0");
        } else {
            m_generator->GenerateDispatchRaw(arguments, previousCount, 0, 256, capacity);
            e->SetTechnique(e->GetTechnique("RasteriseCells"));
            e->DispatchAllPassesIndirect(*context, arguments);
        }
        UnbindComputeWrites();
        Bind(e, "RWREFINECELLBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
        // The list that was just read can go back only after the dispatch. The new list and a copy
        // of its counter take its place as the next level's input, so no more than two lists are
        // held at once.
        GiveBack(previous);
        GiveBack(previousCount);
        previous = list;
        previousCount = CountOf(list);
        Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
        const uint32_t pass = offset / kMaxSamplesPerPass;
        // Each pass owns a row of kTopLevel + 1 counters, with the coarsest level first: pass 1 at
        // its top level writes counter kTopLevel + 1. The row length stays the same for a grid
        // with fewer levels, so the passes' rows never overlap.
        if (refineCounts && gpu && pass < kPassesPerFrame)
            gpu->CopyStructureCount(refineCounts->GetBuffer(), 4 * (pass * (kTopLevel + 1) + top - n),
                                    list->GetUnorderedAccessView());
        // The refine distance shrinks by a fifth with each finer level: a sample distance of 10
        // gives 8, then 6.4, then 5.12.
        r *= 0.8f;
    }
    if (previous && previousCount) {
        GpuMarker points("PBGIPoints");
        // The arguments are filled anew from the final list, since the buffer still holds those of
        // the last level.
        m_generator->GenerateDispatchRaw(arguments, previousCount, 0, 64, capacity);
        BindUInt(e, "CURRENTHIERARCHYLEVEL", 0);
        Bind(e, "REFINECELLBUFFER", previous);
        BindRaw(e, "REFINECELLCOUNTBUFFER", previousCount);
        RunIndirect(context, "RasteriseCellPoints", arguments);
    }
    Bind(e, "REFINECELLBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    BindRaw(e, "REFINECELLCOUNTBUFFER", nullptr);
    Bind(e, "RWRESULTTEXTURE", static_cast<D3D11::Texture*>(nullptr));
    GiveBack(previous);
    GiveBack(previousCount);
}

// Writes a dilated copy and exchanges it for the caller's image, because a texture cannot be read
// and written in the same dispatch. If no second image can be borrowed, the caller keeps the
// undilated one and can go on with it. Pass offset, slot numbers and sample count are used as
// EvaluateSamples left them, so it has to run after that.
void PointBasedGINode::DilateSamples(D3D11::Texture*& microBuffers, RenderContext* context, uint32_t edge)
{
    GpuMarker marker("DilateAoSamples");
    BaseShader* e = GetEffectInUse();
    if (!e || !microBuffers) return;
    const uint32_t w = microBuffers->GetWidth(), h = microBuffers->GetHeight();
    D3D11::Texture* dilated = BorrowTexture(w, h, Gpu::FORMAT_R32_UINT);
    if (!dilated) return;
    BindUInt(e, "OUTPUTRESOLUTION", edge);
    Bind(e, "RASTERTEXTURE", microBuffers);
    Bind(e, "RWRESULTTEXTURE", dilated);
    RunOverPassSamples(context, "DilateAoSamples");
    Bind(e, "RWRESULTTEXTURE", static_cast<D3D11::Texture*>(nullptr));
    Bind(e, "RASTERTEXTURE", static_cast<D3D11::Texture*>(nullptr));
    GiveBack(microBuffers);
    microBuffers = dilated;
}

// Turns each micro-buffer of the pass into its sample's result and writes that to the result
// image. The offset must be the one given to EvaluateSamples: it links slot 0 of this image to the
// right entry of the info buffer, for example entry 16,384 in the second pass.
void PointBasedGINode::ReduceSamples(D3D11::Texture* microBuffers, RenderContext* context, uint32_t edge,
                                     D3D11::StructuredBuffer* info, D3D11::Texture* result, uint32_t offset)
{
    GpuMarker marker("ReduceAoSamples");
    BaseShader* e = GetEffectInUse();
    if (!e || !microBuffers) return;
    const uint32_t nx = microBuffers->GetWidth() / edge, ny = microBuffers->GetHeight() / edge;
    BindUInt(e, "OUTPUTRESOLUTION", edge);
    BindUInt(e, "SAMPLEINDEXOFFSET", offset);
    BindUInt(e, "MAXSAMPLESPERPASS", nx * ny);
    BindUInt2(e, "NUMOUTPUTSAMPLES", nx, ny);
    Bind(e, "RASTERTEXTURE", microBuffers);
    Bind(e, "SAMPLEINFOBUFFER", info);
    Bind(e, "RWAORESULTTEXTURE", result);
    RunOverPassSamples(context, "ReduceAoSamples");
    Bind(e, "RWAORESULTTEXTURE", static_cast<D3D11::Texture*>(nullptr));
    Bind(e, "RASTERTEXTURE", static_cast<D3D11::Texture*>(nullptr));
}

} // namespace Tessarine::Fwd
