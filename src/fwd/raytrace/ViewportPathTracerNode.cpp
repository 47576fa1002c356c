/*
 * Runs a path tracer over one render layer, a little more each frame, and copies the resolved
 * result into that layer's composition buffer. Render only notes the layer and queues a job;
 * ExecuteJob then does the frame's work in a fixed order: eye rays, trace, resolve into the
 * lightmap, copy. The iteration counter, read through three small static rules, decides whether
 * accumulation restarts, whether the frame traces and whether the lightmap is rewritten. The
 * lightmap, ray index maps, position map and last view-projection carry over between frames, so
 * each step hands its textures on to the next frame before the old ones go back to the cache.
 */
#include "fwd/raytrace/ViewportPathTracerNode.h"

#include "core/math/Matrix44.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/raytrace/RaytraceBinding.h"
#include "fwd/raytrace/RaytraceRandom.h"
#include "fwd/raytrace/RaytraceSky.h"
#include "fwd/geometry/TriangleOctree.h"
#include "fwd/raytrace/TriangleOctreeNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderElement.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "scenegraph/cameras/BaseCameraNode.h"
#include "scenegraph/lights/LightNode.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_viewportPathTracerNodeListed =
        Scenegraph::ListParameterTable("ViewportPathTracerNode", kViewportPathTracerNodeParameters);

} // namespace

namespace Gpu = Platform::Gpu;

namespace {

// Counts the live nodes, so that the last one destroyed can drop the shared effect reference
// below.
uint32_t g_viewportTracerUsers = 0;
Core::Ref<BaseShader> g_viewportTracerEffect;

} // namespace

void ViewportPathTracerNode::Job::Execute(RenderContext* context, RenderManager* manager)
{
    // The job is reference-counted and can outlive its node, whose destructor clears this pointer.
    if (m_node) m_node->ExecuteJob(context, manager);
}

ViewportPathTracerNode::ViewportPathTracerNode()
    : m_objects("Objects")
    , m_triangleOctree("Triangle Octree", 1)
    , m_boundingBox("Bounding Box", 1)
    , m_skybox("Skybox", 1)
    , m_camera("Camera")
    , m_affectingLights("Affecting Lights")
    , m_excludedLights("Excluded Lights")
    , m_job(new Job(this))
{
    Scenegraph::NameParameters(*this, kViewportPathTracerNodeParameters);
    // Matched by the decrement in the destructor. The effect itself is loaded by the first
    // GetEffect call that needs it, not here.
    ++g_viewportTracerUsers;
    m_objects.AddAcceptedType(Scenegraph::BaseNode::kTypeId * kObjectPrime);
    m_triangleOctree.AddAcceptedType(TriangleOctreeNode::kTypeId);
    m_boundingBox.AddAcceptedType(3);
    m_skybox.AddAcceptedType(kSkyboxPrime);
    m_camera.AddAcceptedType(Scenegraph::BaseCameraNode::kPrime);
    m_affectingLights.AddAcceptedType(Scenegraph::LightNode::kTypeId);
    m_excludedLights.AddAcceptedType(Scenegraph::LightNode::kTypeId);
}

ViewportPathTracerNode::~ViewportPathTracerNode()
{
    // Cleared first, so that a job still held by a render pass does nothing when it runs later.
    m_job->m_node = nullptr;
    ReleaseFrameResources();
    m_defaultEffect.Reset();
    if (--g_viewportTracerUsers == 0) g_viewportTracerEffect.Reset();
}

// An effect set through SetShader wins and is held as a plain pointer, without a reference.
// Otherwise the node takes its own reference to the shared effect, creating that one on first
// need. A creation that yields null is not remembered, so the next call tries again.
BaseShader* ViewportPathTracerNode::GetEffect()
{
    if (m_currentEffect) return m_currentEffect;
    if (!m_defaultEffect) {
        if (!g_viewportTracerEffect)
            g_viewportTracerEffect = BaseShader::CreateFromEmbedded(kEffectName);
        m_defaultEffect = g_viewportTracerEffect;
    }
    return m_defaultEffect.Get();
}

int32_t ViewportPathTracerNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    for (Scenegraph::NodeInput* input : {&m_objects, &m_triangleOctree, &m_boundingBox, &m_skybox, &m_camera,
                                         &m_affectingLights, &m_excludedLights})
        out.PushBack(input);
    // The 7 must match the number of inputs in the list above.
    return 7 + BaseNode::GetNodeInputs(out);
}

// Queues the work instead of doing it. The current layer is stored now because the job runs later,
// after the pass, and reads it from m_layer. Without a pass -5 nothing is queued.
void ViewportPathTracerNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !context || !manager || !GetEffect()) return;
    m_layer = context->m_currentRenderLayer;
    if (RenderPass* pass = manager->GetRenderPass(-5)) pass->AddPostRenderJob(m_job.Get());
}

// Drops everything kept between frames. The counter returns to zero along with the tracer's state,
// since it must describe the samples actually accumulated.
void ViewportPathTracerNode::ReleaseFrameResources()
{
    m_pathTracer.Reset();
    Raytrace::GiveBack(m_lightmap);
    Raytrace::GiveBack(m_rayIndexMap);
    Raytrace::GiveBack(m_previousRayIndexMap);
    Raytrace::GiveBack(m_positionIdMap);
    m_iterationCounter = 0;
}

bool ViewportPathTracerNode::ShouldRestart(float time, int32_t mode, uint32_t counter, uint32_t maxIterations)
{
    // With a maximum of 100 in the resetting mode, counters 0 to 99 trace 100 iterations; the
    // frame that finds 100 starts over at 0 and traces at once. Times under 0.01 restart in each
    // mode, on every such frame.
    return time < 0.01f || (mode == kFixedIterationsThenReset && counter >= maxIterations);
}

bool ViewportPathTracerNode::ShouldTrace(int32_t mode, uint32_t counter, uint32_t maxIterations)
{
    // Only the fixed mode stops. With a maximum of 100 the last traced counter is 99, and a
    // maximum of 0 never traces.
    return !(mode == kFixedIterations && counter >= maxIterations);
}

bool ViewportPathTracerNode::ShouldEmit(bool haveLightmap, uint32_t counter, uint32_t minVisible,
                                        uint32_t maxIterations)
{
    // After a restart the old lightmap stays on show until enough samples exist: with a minimum of
    // 10, counters 0 to 10 keep it and 11 replaces it. The last term forces the final iteration
    // out even when the minimum is higher: for a maximum of 100, counter 99 gives 101 > 100, while
    // 98 gives 100 and does not. The sum is 64-bit so that it cannot wrap.
    return !haveLightmap || counter > minVisible || uint64_t(counter) + 2 > maxIterations;
}

uint32_t ViewportPathTracerNode::AffectingObjectMask(const Scenegraph::NodeInput& objects, RenderManager* manager)
{
    if (objects.GetNumLinks() == 0) return 0xFFFFFFFFu;
    uint32_t mask = 0;
    if (!manager) return mask;
    auto visit = [&](RenderElement* element, Scenegraph::BaseNode* linked) {
        if (!element) return;
        const int32_t index = element->GetObjectIndex();
        // Elements with an index outside 0 to 255 never contribute a bit.
        if (index < 0 || index >= 256) return;
        Scenegraph::BaseNode* node = element->m_node;
        bool match = node == linked;
        // An element matches when its node is the linked one or a direct child of it; deeper
        // descendants do not match.
        for (uint32_t p = 0; node && !match && p < node->GetNumParents(); ++p) match = node->GetParent(p) == linked;
        // Objects share bits: indices 5, 37 and 69 all set bit 5, so a set bit can also admit an
        // object that was not linked.
        if (match) mask |= 1u << (uint32_t(index) % 32);
    };
    for (uint32_t i = 0; i < objects.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* linked = objects.GetNode(i);
        if (!linked) continue;
        for (int32_t k = 0; k < manager->GetOpaqueCount(); ++k) visit(manager->GetOpaque(k), linked);
        for (int32_t k = 0; k < manager->GetBlendedCount(); ++k) visit(manager->GetBlended(k), linked);
    }
    return mask;
}

// Width and height fall back separately: a layer reporting 20000 by 600 takes the viewport's width
// but keeps 600. Without a device the fallback is 0, which GenerateViewportEyeRays treats as no
// rays.
void ViewportPathTracerNode::LayerSize(RenderContext* context, uint32_t& width, uint32_t& height) const
{
    width = m_layer ? m_layer->GetWidth(context) : 0;
    height = m_layer ? m_layer->GetHeight(context) : 0;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    const Gpu::Viewport* viewport = device ? &device->GetViewport() : nullptr;
    if (width == 0 || width > kMaxLayerSize) width = viewport ? uint32_t(viewport->Width) : 0;
    if (height == 0 || height > kMaxLayerSize) height = viewport ? uint32_t(viewport->Height) : 0;
}

void ViewportPathTracerNode::ExecuteJob(RenderContext* context, RenderManager* manager)
{
    BaseShader* effect = GetEffect();
    if (!effect || !context || !manager || manager->GetRenderLayerCount() == 0) return;
    const Core::Matrix44 savedView = context->m_view, savedProjection = context->m_projection;
    Scenegraph::BaseCameraNode* savedCamera = context->m_camera;
    // The fallback to layer 0 lasts for this run only; each later exit puts the stored layer back.
    RenderLayer* savedLayer = m_layer;
    if (!m_layer) m_layer = manager->GetRenderLayer(0);

    Scenegraph::BaseNode* linked = m_triangleOctree.GetNumLinks() ? m_triangleOctree.GetNode(0) : nullptr;
    auto* octreeNode =
        linked && linked->IsKindOf(TriangleOctreeNode::kTypeId) ? static_cast<TriangleOctreeNode*>(linked) : nullptr;
    // Nothing in the context has changed yet, so only the layer needs restoring.
    if (!octreeNode) {
        m_layer = savedLayer;
        return;
    }
    TriangleOctree& octree = octreeNode->GetOctree();
    // Kept for GenerateViewportEyeRays, which inverts it for the reprojection.
    m_worldToGrid = octree.GetWorldToGrid();

    // The sky box node type is not part of this engine yet: no sky cube.
    const uint32_t mask = AffectingObjectMask(m_objects, manager);

    // Each linked camera in its time range overwrites the one before, so the last such link wins.
    // With none, the context's own camera stays in use.
    for (uint32_t i = 0; i < m_camera.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_camera.GetNode(i);
        if (!node || !node->IsKindOf(Scenegraph::BaseCameraNode::kTypeId) || !node->IsInRangeAt(context->m_time)) continue;
        auto* camera = static_cast<Scenegraph::BaseCameraNode*>(node);
        context->m_camera = camera;
        context->m_view = camera->m_view;
        context->m_projection = camera->m_projection;
        context->UpdateViewMatrices();
    }

    Raytrace::Bind(effect, "MATERIALPARAMETERSBUFFER", manager->GetBatchBuffer());
    Raytrace::Bind(effect, "RENDEREDMATERIALPARAMETERSBUFFER", manager->GetBatchBuffer());
    Raytrace::BindUInt(effect, "AFFECTINGOBJECTMASK", mask);
    Raytrace::BindMatrix(effect, "WORLDTOGRIDTRANSFORM", octree.GetWorldToGrid());
    // Feeds the two parameters whose table entries name a shader variable, the direct and indirect
    // scales. The other envelopes are read where the trace and the resolve need them.
    FeedParameters(effect, *this, kViewportPathTracerNodeParameters);

    if (ShouldRestart(context->m_time, m_refinementMode, m_iterationCounter, m_maxIterations)) {
        // Only the accumulators go. The lightmap stays, so the copy below still has an image to
        // show while new samples gather.
        m_pathTracer.ReleaseOutput();
        m_iterationCounter = 0;
    }
    D3D11::StructuredBuffer* rays = nullptr;
    D3D11::StructuredBuffer* counter = nullptr;
    if (ShouldTrace(m_refinementMode, m_iterationCounter, m_maxIterations)) {
        rays = GenerateViewportEyeRays(context, octree, counter);
        if (rays) {
            const RaytraceSky sky = FindLinkedSky(m_skybox);
            m_pathTracer.m_skyWorldToCube = sky.worldToCube;
            m_pathTracer.m_envmapBrightness = m_envmapBrightness.GetValue();
            m_pathTracer.Trace(context, manager, &octree, octreeNode, rays, counter, sky.cube,
                               m_emissiveScale.GetValue());
            if (ShouldEmit(m_lightmap != nullptr, m_iterationCounter, m_minVisibleIterations, m_maxIterations))
                EmitLightmapResult(context, m_pathTracer.GetOutputBuffer(), rays);
        }
        // Done whether or not rays came back, because GenerateViewportEyeRays can fail after
        // borrowing the counter and leaves it to this call.
        Raytrace::GiveBack(counter);
    }

    // Runs on frames that did not trace as well, so a finished refinement keeps being shown.
    if (m_lightmap && m_layer && m_layer->GetCompositionBuffer()) {
        uint32_t w = 0, h = 0;
        LayerSize(context, w, h);
        Raytrace::Bind(effect, "CURRENTLIGHTMAP", m_lightmap);
        Raytrace::BindUInt(effect, "LIGHTMAPWIDTH", w);
        Raytrace::BindUInt(effect, "LIGHTMAPHEIGHT", h);
        m_layer->BindGBufferTextures(context, effect);
        D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
        D3D11::RenderTarget* target = m_layer->GetCompositionBuffer();
        if (device && device->PushRenderTargets(&target, 1, nullptr, false)) {
            BaseShader::BindStandardSemantics(*context, effect->GetStandardParameters());
            effect->DrawFullScreen("CopyToScreen");
            device->PopRenderTargets();
        }
    }

    Raytrace::GiveBack(rays);
    // Must come before the context is restored: the next frame reprojects with the camera used
    // here, which can differ from the saved one.
    m_lastViewProjection = context->m_view * context->m_projection;
    // Counts runs of this job, including those that no longer trace; in the fixed mode that keeps
    // the counter at or past the maximum.
    ++m_iterationCounter;
    context->m_view = savedView;
    context->m_projection = savedProjection;
    context->m_camera = savedCamera;
    // Recomputes what the context derives from view and projection, now that both are back.
    context->UpdateViewMatrices();
    m_layer = savedLayer;
}

// Builds one frame's eye rays and rotates the history maps. The caller owns the returned buffer
// and the counter, and must give both back; the counter can be set even when the result is null.
D3D11::StructuredBuffer* ViewportPathTracerNode::GenerateViewportEyeRays(RenderContext* context,
                                                                         TriangleOctree& octree,
                                                                         D3D11::StructuredBuffer*& counter)
{
    counter = nullptr;
    BaseShader* effect = GetEffect();
    D3D11::RenderTargetCache* cache = Raytrace::Cache();
    if (!effect || !cache || !m_layer || !effect->GetTechnique("GenerateEyeRays")) return nullptr;
    // The map written last frame becomes the previous one, and the one before that is returned.
    Raytrace::GiveBack(m_previousRayIndexMap);
    m_previousRayIndexMap = m_rayIndexMap;
    m_rayIndexMap = nullptr;
    GpuMarker marker("GenerateViewportEyeRays");
    // The eye rays start on the octree triangle each pixel shows, with its
    // flat normal: without the octree bound here every pixel fell back to
    // a normal rebuilt from its neighbours, which leans at the room's
    // edges (a floor pixel beside a wall at the frame's border lost its
    // direct light).
    octree.BindToShader(effect);

    uint32_t w = 0, h = 0;
    LayerSize(context, w, h);
    if (w == 0 || h == 0) return nullptr;
    // Groups reserve 64 slots each: room for every group of the layer.
    m_lastGroups[0] = CoveringGroups(w, kGroupSize);
    m_lastGroups[1] = CoveringGroups(h, kGroupSize);
    // Whole groups, not pixels: 1001 by 600 gives 126 * 75 * 64 = 604,800 slots for 600,600
    // pixels. At the 16383 size cap this is 2048 * 2048 * 64 = 2^28, which still fits 32 bits.
    const uint32_t slots = m_lastGroups[0] * m_lastGroups[1] * kGroupSize * kGroupSize;
    D3D11::StructuredBuffer* rays = cache->GetStructuredBuffer(slots, BidirectionalPathTracer::kRayStride, false, false);
    m_rayIndexMap = Raytrace::BorrowTexture(w, h, Gpu::FORMAT_R32_UINT);
    D3D11::Texture* positionId = Raytrace::BorrowTexture(w, h, Gpu::FORMAT_R16G16B16A16_FLOAT);
    counter = cache->GetStructuredBuffer(4, 4, false, false);
    if (!rays || !m_rayIndexMap || !positionId || !counter) {
        Raytrace::GiveBack(rays);
        Raytrace::GiveBack(positionId);
        return nullptr;
    }
    // Slots and pixels the dispatch does not write keep all bits set, which keeps them distinct
    // from index 0.
    rays->ClearUnorderedAccessView(0xFFFFFFFFu);
    m_rayIndexMap->ClearUnorderedAccessView(0xFFFFFFFFu);
    positionId->ClearUnorderedAccessViewFloat(0, 0, 0, 0);
    counter->ClearUnorderedAccessView(0);

    m_layer->BindGBufferTextures(context, effect);
    Raytrace::Bind(effect, "RWRAYINPUTBUFFER", rays);
    Raytrace::Bind(effect, "RWRAYINDEXMAPTEXTURE", m_rayIndexMap);
    Raytrace::Bind(effect, "PREVIOUSRAYINDEXMAPTEXTURE", m_previousRayIndexMap);
    Raytrace::Bind(effect, "RWPOSITIONIDTEXTURE", positionId);
    Raytrace::Bind(effect, "PREVIOUSPOSITIONIDTEXTURE", m_positionIdMap);
    Raytrace::BindUInt(effect, "HAVEPREVIOUSPOSITIONID", m_positionIdMap ? 1u : 0u);
    Raytrace::Bind(effect, "RWRESULTOUTPUTBUFFER", m_pathTracer.GetOutputBuffer());
    Raytrace::BindUInt(effect, "LIGHTMAPWIDTH", w);
    Raytrace::BindUInt(effect, "LIGHTMAPHEIGHT", h);
    // Takes a grid-space position back to world space and then to last frame's clip space.
    Raytrace::BindMatrix(effect, "REPROJECTTRANSFORM",
                         Core::MatrixInverse(nullptr, m_worldToGrid) * m_lastViewProjection);
    Raytrace::Bind(effect, "RWCOUNTERBUFFER", counter);
    // Groups cover every pixel: a layer 1,001 pixels wide needs 126 of them.
    if (effect->SetTechnique(effect->GetTechnique("GenerateEyeRays")))
        effect->DispatchAllPasses(*context, m_lastGroups[0], m_lastGroups[1], 1);
    // D3D11 does not allow a resource to be bound for writing and reading at once, and the rays
    // are read as an input later in the frame.
    Raytrace::Bind(effect, "RWRAYINPUTBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    Raytrace::Bind(effect, "RWRESULTOUTPUTBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    // The old position map was an input of the dispatch above, so it is given back only now, and
    // this frame's map takes its place.
    Raytrace::GiveBack(m_positionIdMap);
    m_positionIdMap = positionId;
    return rays;
}

void ViewportPathTracerNode::EmitLightmapResult(RenderContext* context, D3D11::StructuredBuffer* accumulators,
                                                D3D11::StructuredBuffer* rays)
{
    BaseShader* effect = GetEffect();
    if (!effect || !m_layer || !accumulators) return;
    uint32_t w = 0, h = 0;
    LayerSize(context, w, h);
    m_layer->BindGBufferTextures(context, effect);
    // A second texture is needed because the shader reads the previous lightmap while writing this
    // one. If none can be borrowed, the old lightmap stays in place.
    D3D11::Texture* lightmap = Raytrace::BorrowTexture(w, h, Gpu::FORMAT_R32G32B32A32_FLOAT);
    if (!lightmap) return;
    lightmap->ClearUnorderedAccessViewFloat(0, 0, 0, 0);
    Raytrace::Bind(effect, "RWCURRENTLIGHTMAP", lightmap);
    Raytrace::Bind(effect, "RESULTOUTPUTBUFFER", accumulators);
    Raytrace::Bind(effect, "RAYINPUTBUFFER", rays);
    Raytrace::BindUInt(effect, "LIGHTMAPWIDTH", w);
    Raytrace::BindUInt(effect, "LIGHTMAPHEIGHT", h);
    Raytrace::Bind(effect, "PREVIOUSRESULTLIGHTMAP", m_lightmap);
    // The weight is 0 without an earlier lightmap or at the very start of the scene, so nothing
    // stale is blended in there.
    Raytrace::BindFloat(effect, "PREVIOUSFRAMEWEIGHT",
                        m_lightmap && context->m_time > 0.0001f ? m_previousFrameBlend.GetValue() : 0.0f);
    Raytrace::Bind(effect, "RAYINDEXMAPTEXTURE", m_rayIndexMap);
    if (effect->SetTechnique(effect->GetTechnique("EmitLightmapResult")))
        effect->DispatchAllPasses(*context, CoveringGroups(w, kGroupSize), CoveringGroups(h, kGroupSize), 1);
    // Unbound from writing because ExecuteJob next binds the same texture for reading as
    // CURRENTLIGHTMAP.
    Raytrace::Bind(effect, "RWCURRENTLIGHTMAP", static_cast<D3D11::Texture*>(nullptr));
    Raytrace::GiveBack(m_lightmap);
    m_lightmap = lightmap;
}

} // namespace Tessarine::Fwd
