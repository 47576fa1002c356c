#include "fwd/render/RenderManager.h"
#include "fwd/deferred/DeferredRenderer.h"

#include "core/math/MathUtils.h"
#include "core/system/Digest.h"
#include "core/system/LogMessage.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/familybase/CloneInstanceContext.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/familybase/GPUParticleRenderElement.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/Shader.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/GpuObject.h"
#include "platform/gpu/StateObjects.h"
#include "scenegraph/cameras/BaseCameraNode.h"
#include "scenegraph/cameras/PanoramaCameraNode.h"
#include "scenegraph/cameras/UVCameraNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

namespace {

constexpr const char* kRenderManagerSource = "RenderManager";

// Saves the context's camera members, time and multi-view block and puts
// them back after a pass, whatever its jobs changed.
struct PassRestore {
    explicit PassRestore(RenderContext& context)
        : m_context(context), m_camera(context.m_camera), m_time(context.m_time),
          m_cameraPosition(context.m_cameraPosition), m_views(context.m_activeViewState)
    {
    }
    void Restore()
    {
        RenderContext& c = m_context;
        c.m_camera = m_camera;
        if (m_camera) {
            c.m_view = m_camera->m_view;
            c.m_projection = m_camera->m_projection;
            c.m_nearPlane = m_camera->GetNearPlane();
            c.m_farPlane = m_camera->GetFarPlane();
        }
        c.UpdateViewMatrices();
        c.m_time = m_time;
        c.m_cameraPosition = m_cameraPosition;
        c.m_activeViewState = m_views;
    }

    RenderContext& m_context;
    Scenegraph::BaseCameraNode* m_camera;
    float m_time;
    Core::Vector3 m_cameraPosition;
    MultiViewState m_views;
};

void SetCameraMatrices(RenderContext& context, Scenegraph::BaseCameraNode* camera)
{
    context.m_view = camera->m_view;
    context.m_projection = camera->m_projection;
    context.UpdateViewMatrices();
    context.m_nearPlane = camera->GetNearPlane();
    context.m_farPlane = camera->GetFarPlane();
}

void Transpose(const Core::Matrix44& in, ShaderShared::float4x4& out)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out.m[i][j] = in.m[j][i];
}

ShaderShared::float4 Float4(const float* v) { return {v[0], v[1], v[2], v[3]}; }
ShaderShared::float3 Float3(const Core::Vector3& v) { return {v.x, v.y, v.z}; }

} // namespace

RenderManager* RenderManager::m_instance = nullptr;

RenderManager* RenderManager::Acquire()
{
    if (m_instance) {
        m_instance->AddRef();
        return m_instance;
    }
    m_instance = new RenderManager();
    return m_instance;
}

RenderManager::RenderManager()
{
    CreateGpuResources();
    m_deferredRenderer = std::make_unique<DeferredRenderer>();
    ResetFrame();
}

RenderManager::~RenderManager()
{
    ResetFrame();
    ReleaseGpuResources();
    if (m_instance == this) m_instance = nullptr;
}

// ---------------------------------------------------------------- passes

int32_t RenderManager::GetPriority(int32_t t)
{
    if ((t >= 3 && t <= 7) || t == -22) return t - 3;
    if (t >= 16) return t + 1001;
    switch (t) {
    case -25: return 1010;
    case -19: return 1;
    case -18: return 10;
    case -17: return 102;
    case -11: return 60;
    case -9: return 30;
    case -8: return 99;
    case -7: return 103;
    case -6: return 101;
    case -2: return 10000;
    case 0: return 1000;
    case 1: return 1100;
    default: return 100;
    }
}

RenderPass* RenderManager::GetRenderPass(int32_t passType)
{
    for (int32_t i = 0; i < m_passCount; ++i)
        if (m_passes[size_t(i)]->m_passType == passType) return m_passes[size_t(i)].get();
    return nullptr;
}

RenderPass* RenderManager::GetOrCreateRenderPass(int32_t passType)
{
    if (RenderPass* pass = GetRenderPass(passType)) return pass;
    TESS_GUARD_NULL(m_passCount < kMaxPasses, Error, kRenderManagerSource, "m_passCount < kMaxPasses",
                    "Error: too many render passes.");
    if (m_passCount >= int32_t(m_passes.size())) m_passes.push_back(std::make_unique<RenderPass>());
    RenderPass* pass = m_passes[size_t(m_passCount++)].get();
    pass->Reset(passType);
    return pass;
}

// ---------------------------------------------------------------- jobs, layers, post-processes

void RenderManager::AddPreRenderOperation(RenderJob* job)
{
    if (job) AppendRenderJob(m_preRenderOperations, job);
}

void RenderManager::AddPostRenderOperation(RenderJob* job)
{
    if (job) AppendRenderJob(m_postRenderOperations, job);
}

void RenderManager::AddLightingJob(LightingRenderJob* job)
{
    if (!job) return;
    for (LightingRenderJob* held : m_lightingJobs)
        if (held == job) return;
    job->m_listIndex = m_lightingJobs.GetCount();
    m_lightingJobs.PushBack(job);
    job->AddUsage();
    job->AddRef();
}

PostProcessRegistration* RenderManager::AddPostProcess(BasePostProcessNode* node)
{
    PostProcessRegistration registration;
    registration.m_node = node;
    registration.m_index = int32_t(m_postProcesses.size());
    m_postProcesses.push_back(registration);
    return &m_postProcesses.back();
}

void RenderManager::AddRenderLayer(RenderLayer* layer)
{
    if (!layer) return;
    layer->m_layerId = m_layers.GetCount();
    m_layers.PushBack(layer);
    ++layer->m_usageRefCount;
}

void RenderManager::SortRenderLayers()
{
    m_sortedLayers.SetCount(0);
    for (RenderLayer* layer : m_layers) m_sortedLayers.PushBack(layer);
    std::stable_sort(m_sortedLayers.begin(), m_sortedLayers.end(),
                     [](const RenderLayer* a, const RenderLayer* b) { return a->m_compositeKey < b->m_compositeKey; });
}

// ---------------------------------------------------------------- elements

template <class T>
T* RenderManager::NextElement(std::vector<std::unique_ptr<T>>& records, int32_t& count)
{
    if (count >= int32_t(records.size())) records.push_back(std::make_unique<T>());
    T* element = records[size_t(count++)].get();
    element->m_sequence = m_elementSequence++;
    return element;
}

int32_t RenderManager::FindOrAddDrawCallBatch(const DrawCallBatch& batch)
{
    for (size_t i = 0; i < m_batches.size(); ++i)
        if (m_batches[i].Matches(batch)) return std::min(int32_t(i), kMaxMaterialRecords - 1);
    m_batches.push_back(batch);
    return std::min(int32_t(m_batches.size()) - 1, kMaxMaterialRecords - 1);
}

void RenderManager::FillBatches(RenderElement* element, RenderContext* context)
{
    DrawCallBatch batch(element->m_materialState);
    const int32_t index = FindOrAddDrawCallBatch(batch);
    m_batches[size_t(index)].GrowBounds(element->m_worldBounds);
    element->m_drawSettings.m_materialIndex = index;
    // A multi-material surface: its second material has a record of its
    // own, which the G-buffer names wherever that material shows.
    const int32_t second = FindOrAddSecondMaterialBatch(*context);
    if (second >= 0) m_batches[size_t(second)].GrowBounds(element->m_worldBounds);
    element->m_drawSettings.m_materialIndex2 = second;
}

int32_t RenderManager::FindOrAddSecondMaterialBatch(const RenderContext& context)
{
    if (!context.m_drawSettings.m_materialSelectTexture) return -1;
    return FindOrAddDrawCallBatch(DrawCallBatch(context.m_materialState2));
}

MeshRenderElement* RenderManager::AddMeshRenderElement(RenderContext* context, const MeshRenderData* mesh)
{
    if (!mesh) return nullptr;
    const MaterialShadingState* material = mesh->m_material ? mesh->m_material : mesh->m_material2;
    if (!material) return nullptr;
    MeshRenderElement* element = NextElement(m_meshElements, m_meshElementCount);
    element->CaptureContext(*context);
    element->m_mesh = mesh;
    element->m_materialState = *material;
    element->m_blendMode = mesh->m_blendMode;
    element->m_alphaOIT = m_alphaOITPresent;
    element->m_lit = element->MaterialsLit(material->m_lit != 0);
    element->m_castsShadows = true;
    element->m_frustumCull = true;
    const float grow = context->m_drawSettings.m_growTime, growBack = context->m_drawSettings.m_growBackTime;
    element->m_growing = MeshRenderElement::DrawsGrowing(*mesh, context->m_objectDeformContext, grow, growBack);
    element->SetWorldBounds(mesh->m_bounds, context->m_world);
    FillBatches(element, context);
    return element;
}

EffectRenderElement* RenderManager::AddEffectRenderElement(RenderContext* context, const BaseGeometry* geometry,
                                                           BaseShader* effect)
{
    EffectRenderElement* element = NextElement(m_effectElements, m_effectElementCount);
    const int32_t sequence = element->m_sequence;
    element->Reset();
    element->m_sequence = sequence;
    element->CaptureContext(*context);
    element->m_geometry = geometry;
    element->m_effect = effect;
    static const float kNoGeometry[6] = {-1000, -1000, -10, 1000, 1000, 10};
    if (geometry) geometry->GetBounds(element->m_localBounds);
    else std::copy(kNoGeometry, kNoGeometry + 6, element->m_localBounds);
    // A geometry whose creator set no bounds fills all space: it is never
    // culled and sorts by its origin, as an infinite box gives no finite
    // depth to sort by.
    const bool unbounded = std::any_of(element->m_localBounds, element->m_localBounds + 6,
                                       [](float v) { return !(std::fabs(v) < 1e30f); });
    if (unbounded) std::fill(element->m_localBounds, element->m_localBounds + 6, 0.0f);
    element->SetWorldBounds(element->m_localBounds, context->m_world);
    element->m_blended = true;
    element->m_frustumCull = !unbounded;
    element->m_castsShadows = true;
    element->m_depthSorted = true;
    FillBatches(element, context);
    return element;
}

EffectRenderElement* RenderManager::AddUberShaderRenderElement(RenderContext* context, const BaseGeometry* geometry,
                                                               Shader* uberShader)
{
    EffectRenderElement* element = AddEffectRenderElement(context, geometry, nullptr);
    element->m_uberShader = uberShader;
    element->m_blended = false;
    element->m_castsShadows = false;
    element->m_oit = m_alphaOITPresent;
    element->m_lit = element->MaterialsLit(context->m_materialState.m_lit != 0);
    return element;
}

GPUParticleRenderElement* RenderManager::AddGPUParticleRenderElement(RenderContext* context,
                                                                     GPUParticleRenderNode* particles)
{
    GPUParticleRenderElement* element = NextElement(m_particleElements, m_particleElementCount);
    element->CaptureContext(*context);
    element->m_particles = particles;
    element->m_sortPriority = particles ? particles->GetSortPriority() : 0.0f;
    return element;
}

// ---------------------------------------------------------------- the frame

void RenderManager::ResetFrame()
{
    ReturnSpotShadowArray();
    m_allElements.SetCount(0);
    m_opaque.SetCount(0);
    m_blended.SetCount(0);
    m_gathered.SetCount(0);
    m_meshElementCount = 0;
    m_effectElementCount = 0;
    m_particleElementCount = 0;
    m_postProcesses.clear();
    m_batches.clear();
    DrawCallBatch first;
    first.m_luminosity = 1.0f;
    m_batches.push_back(first);

    // Geometry that keeps its previous positions decides so while the
    // frame's own velocity request is still being made: once velocities
    // were asked for, it goes on keeping them.
    m_motionBlur = m_motionBlur || m_secondColourTarget;
    m_hdrColourTargets = m_secondColourTarget = m_lightsPresent = m_deferredShading = false;
    m_msaa = m_alphaOITPresent = m_framePrepared = m_wireframe = m_deferredJobsRegistered = false;
    m_linearToGammaPending = false;
    m_linearColour = 0;
    m_triangleCount = 0;
    m_elementSequence = 0;
    m_renderMode = 0;
    m_objectIndex = 0;
    m_postProcessingEnabled = true;
    m_forwardLighting = true;
    m_litObjectMask = 0xFFFFFFFFu;

    for (LightingRenderJob* job : m_lightingJobs) {
        job->ReleaseUsage();
        job->m_lightLoopSlot = nullptr;
        job->Release();
    }
    m_lightingJobs.SetCount(0);
    ReleaseRenderJobs(m_preRenderOperations);
    ReleaseRenderJobs(m_postRenderOperations);
    for (int32_t i = 0; i < m_passCount; ++i) m_passes[size_t(i)]->Reset(0);
    m_passCount = 0;

    for (RenderLayer* layer : m_layers) layer->ReleaseUsage();
    m_layers.SetCount(0);
    m_sortedLayers.SetCount(0);
}

void RenderManager::PrepareFrame(RenderContext* context)
{
    context->UpdateViewMatrices();
    m_allElements.SetCount(0);
    m_opaque.SetCount(0);
    m_blended.SetCount(0);
    for (int32_t i = 0; i < m_meshElementCount; ++i) m_allElements.PushBack(m_meshElements[size_t(i)].get());
    for (int32_t i = 0; i < m_effectElementCount; ++i) m_allElements.PushBack(m_effectElements[size_t(i)].get());
    for (int32_t i = 0; i < m_particleElementCount; ++i) m_allElements.PushBack(m_particleElements[size_t(i)].get());
    for (RenderElement* e : m_allElements) (e->IsBlended() ? m_blended : m_opaque).PushBack(e);

    m_lightsPresent = context->m_lights.GetCount() > 0;
    m_objectIndex = context->m_objectIndex;
    m_litObjectMask = 0;
    for (RenderElement* e : m_allElements)
        if (e->m_lit) m_litObjectMask |= 1u << (uint32_t(e->GetObjectIndex()) & 31u);

    m_triangleCount = 0;
    for (RenderElement* e : m_opaque) e->AddStatistics(context, this);

    for (RenderElement* e : m_allElements) e->ComputeSortKey(context->m_view);
    auto ascending = [](const RenderElement* a, const RenderElement* b) { return a->m_sortKey < b->m_sortKey; };
    auto descending = [](const RenderElement* a, const RenderElement* b) { return a->m_sortKey > b->m_sortKey; };
    std::stable_sort(m_allElements.begin(), m_allElements.end(), ascending);
    std::stable_sort(m_blended.begin(), m_blended.end(), descending);
    std::stable_sort(m_opaque.begin(), m_opaque.end(), ascending);

    SortRenderLayers();
    m_framePrepared = true;
    UploadDrawCallBatches();
    UploadLights(context);
    // Frames with a G-buffer pass are lit and composited by the deferred renderer.
    if (GetRenderPass(-5)) m_deferredRenderer->AddRenderJobs(this);
    // Forward frames resolve multisampled layers (and run their post effects)
    // before the layers reach the output.
    else if (!m_postProcesses.empty() || HasMultiViewLayer(context) || m_msaa)
        m_deferredRenderer->AddForwardPostEffectJobs(this);
}

bool RenderManager::HasMultiViewLayer(const RenderContext* context) const
{
    // Cameras of several views resolve their tiles in the resolve job.
    if (context->m_activeViewState.m_viewCount > 1) return true;
    for (const RenderLayer* layer : m_layers)
        if (layer && layer->m_viewState.m_viewCount > 1) return true;
    return false;
}

void RenderManager::RenderPreRenderOperations(RenderContext* context)
{
    GpuMarker marker("RenderPreRenderOperations");
    const float time = context->m_time;
    SortRenderJobs(m_preRenderOperations);
    ExecuteRenderJobs(m_preRenderOperations, context, this);
    context->m_time = time;
}

void RenderManager::RenderPostRenderOperations(RenderContext* context)
{
    const float time = context->m_time;
    {
        GpuMarker marker("RenderPostRenderOperations");
        SortRenderJobs(m_postRenderOperations);
        ExecuteRenderJobs(m_postRenderOperations, context, this);
    }
    context->m_time = time;
    context->m_postProcessDepthTarget = nullptr;
    if (context->m_postProcessGlowTarget) {
        if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance())
            device->GetRenderTargetCache()->UnlockRenderTarget(context->m_postProcessGlowTarget);
        context->m_postProcessGlowTarget = nullptr;
    }
}

void RenderManager::ExecuteRenderPasses(RenderContext* context)
{
    if (m_passCount == 0) return;
    context->m_layerId = 0;
    // Lower priorities first; passes of equal priority keep their creation order.
    m_passOrder.clear();
    for (int32_t i = 0; i < m_passCount; ++i) m_passOrder.push_back(m_passes[size_t(i)].get());
    std::stable_sort(m_passOrder.begin(), m_passOrder.end(), [](const RenderPass* a, const RenderPass* b) {
        return GetPriority(a->m_passType) < GetPriority(b->m_passType);
    });
    for (size_t i = 0; i < m_passOrder.size(); ++i) {
        GpuMarker marker("ExecuteRenderPass");
        ExecuteRenderPass(m_passOrder[i], context);
    }
}

bool RenderManager::HasPostProcessKey(int32_t key) const
{
    for (const PostProcessRegistration& r : m_postProcesses)
        if (r.m_node && r.m_key == key) return true;
    return false;
}

void RenderManager::RenderPostProcessing(RenderContext* context, int32_t key)
{
    if (!m_postProcessingEnabled) return;
    GpuMarker marker("RenderPostProcessing");
    for (const PostProcessRegistration& r : m_postProcesses)
        if (r.m_node && r.m_layer == context->m_currentRenderLayer && r.m_key == key)
            r.m_node->ApplyPostProcess(context, this);
}

void RenderManager::ExecuteRenderPass(RenderPass* pass, RenderContext* context)
{
    TESS_GUARD_VOID(context->m_camera, Error, kRenderManagerSource, "renderContext->m_camera", "Error: no camera");
    SortRenderJobs(pass->m_preJobs);
    SortRenderJobs(pass->m_postJobs);
    const float time = context->m_time;
    ExecuteRenderJobs(pass->m_preJobs, context, this);
    context->m_time = time;

    Scenegraph::BaseCameraNode* const c0 = context->m_camera;
    PassRestore restore(*context);
    restore.m_camera = c0;
    if (pass->m_camera) context->m_camera = pass->m_camera;
    Scenegraph::BaseCameraNode* const c1 = context->m_camera;
    const int32_t views = std::max(1, c1->GetViewCount());
    const Core::Vector3 cameraPosition = context->m_cameraPosition;
    const MultiViewState savedViews = context->m_activeViewState;

    if (pass->m_passType == 1) {
        if (pass->m_allLayers) {
            for (RenderLayer* layer : m_layers) {
                context->m_camera = layer->m_camera ? layer->m_camera : c1;
                context->m_currentRenderLayer = layer;
                RenderPostProcessing(context, 1);
            }
        } else {
            context->m_currentRenderLayer = pass->m_targetLayer;
            RenderPostProcessing(context, 1);
        }
        context->m_camera = c1;
    }
    context->m_time = time;

    if (pass->m_allLayers) {
        for (RenderLayer* layer : m_sortedLayers) {
            int32_t t = pass->m_passType;
            if (t == -5) {
                if (!layer->m_deferred) t = 0;
                else layer->m_hasGBufferContent = false;
            }
            if (layer->m_volumetricLighting) layer->m_hasGBufferContent = true;
            context->m_camera = c1;
            if (layer->m_camera) {
                context->m_camera = layer->m_camera;
                const Core::Matrix44 eye = Core::MatrixInverse(nullptr, layer->m_camera->m_view);
                context->m_cameraPosition = Core::Vector3(eye.m[3][0], eye.m[3][1], eye.m[3][2]);
            } else {
                context->m_cameraPosition = cameraPosition;
            }
            const bool drawn = layer->m_enabled;
            // A deferred layer whose G-buffer inputs all stand since the last
            // frame keeps its G-buffer: the pass binds it and draws nothing.
            uint64_t gbufferKey = 0;
            if (t == -5) {
                if (drawn && views == 1 && MayKeepGBuffer(layer, pass)) {
                    context->m_currentRenderLayer = layer;
                    context->m_camera->BeginView(context, 0, true);
                    context->m_activeViewState = layer->m_viewState;
                    SetCameraMatrices(*context, context->m_camera);
                    GatherPassElements(context, t);
                    gbufferKey = GBufferInputsKey(context, layer, pass);
                    context->m_camera->EndView(context, 0, true);
                    context->m_activeViewState = savedViews;
                }
                const bool keep = gbufferKey != 0 && gbufferKey == layer->m_keptGBufferKey;
                RenderLayer::CountKeptFrame(layer->m_keptGBufferFrames, keep, kRenderManagerSource, "the G-buffer",
                                            "drawn again");
                if (!keep) layer->DropKeptGBuffer();
                layer->m_gbufferKept = keep;
            }
            if (t == -19 || t == -5) layer->AllocateTargets(context);
            if (drawn) {
                context->m_currentRenderLayer = layer;
                layer->BeginPass(context, this, t, pass->m_clearColour, pass->m_clearFlags, 0);
                for (int32_t v = 0; v < views; ++v) {
                    context->m_camera->BeginView(context, v, t == -5);
                    context->m_activeViewState = layer->m_viewState;
                    SetCameraMatrices(*context, context->m_camera);
                    // A kept G-buffer's elements were gathered for its key.
                    const bool kept = t == -5 && layer->m_gbufferKept;
                    if (kept || GatherPassElements(context, t) > 0) {
                        if (!kept) RenderBufferedDrawcalls(context, t);
                        if (t == -5) layer->m_hasGBufferContent = true;
                    }
                    context->m_camera->EndView(context, v, t == -5);
                }
                context->m_camera->EndViews(context, t == -5);
                layer->EndPass(context, this, t, 0);
                context->m_activeViewState = savedViews;
            }
            if (t == -5) {
                if (!drawn) layer->AllocateTargets(context);
                layer->EnsureCompositionBuffer(context);
                // The key holds only while the layer holds what it drew.
                const bool held = layer->m_colourTarget && layer->m_normalTarget && layer->m_specularTarget
                                  && layer->m_bakedLightingTarget && layer->m_depthStencil;
                layer->m_keptGBufferKey = drawn && held ? gbufferKey : 0;
                layer->m_gbufferKept = false;
            }
        }
    } else {
        const int32_t t = pass->m_passType;
        context->m_currentRenderLayer = pass->m_targetLayer;
        const bool everyView = t == 0 || t == 1 || t >= 16;
        const int32_t count = everyView ? views : 1;
        // An overlay's layer binds its own targets (in forward frames).
        RenderLayer* const overlay = t >= RenderLayer::kFirstOverlayPassType ? pass->m_targetLayer : nullptr;
        if (overlay) overlay->BeginPass(context, this, t, pass->m_clearColour, pass->m_clearFlags, 0);
        for (int32_t i = 0; i < count; ++i) {
            if (everyView) {
                context->m_camera->BeginView(context, i, false);
                SetCameraMatrices(*context, context->m_camera);
            }
            RenderDrawcallsForRenderPass(context, t);
            if (everyView) context->m_camera->EndView(context, i, false);
        }
        context->m_camera->EndViews(context, t == -5);
        if (overlay) overlay->EndPass(context, this, t, 0);
        context->m_currentRenderLayer = nullptr;
    }

    restore.Restore();
    ExecuteRenderJobs(pass->m_postJobs, context, this);
    restore.Restore();
}

// ---------------------------------------------------------------- gathering and drawing

bool RenderManager::KeepsGBuffers()
{
    static const bool keeps = [] {
        const char* text = std::getenv("TESS_TEST_DRAW_GBUFFERS");
        return !(text && text[0] == '1');
    }();
    return keeps;
}

bool RenderManager::MayKeepGBuffer(const RenderLayer* layer, const RenderPass* pass) const
{
    return KeepsGBuffers() && layer->m_deferred && layer->m_ownDepthBuffer && !layer->m_volumetricLighting
           && !layer->m_halfResolution && !layer->m_gbufferWritesWorldPosition && !layer->m_backgroundTarget
           && (pass->m_clearFlags & 2u) && !m_secondColourTarget && !m_pickingRequested && !m_wireframe
           && m_blended.GetCount() == 0 && m_lightingJobs.GetCount() == 0;
}

void RenderManager::FoldCameraDigest(uint64_t& hash, const RenderContext& context)
{
    const auto fold = [&hash](const auto& value) { Core::FoldDigest(hash, &value, sizeof(value)); };
    fold(context.m_camera);
    fold(context.m_view);
    fold(context.m_projection);
    fold(context.m_cameraPosition);
    const float planes[2] = {context.m_nearPlane, context.m_farPlane};
    fold(planes);
}

uint64_t RenderManager::GBufferInputsKey(RenderContext* context, RenderLayer* layer, const RenderPass* pass)
{
    if (!MayKeepGBuffer(layer, pass) || m_gathered.GetCount() == 0) return 0;
    for (const PostProcessRegistration& r : m_postProcesses)
        if (r.m_node) return 0;
    // Draws that rasterize nothing (the warm-up's repeats) leave no G-buffer
    // to keep.
    if (!D3D11::RenderDevice::DrawsRasterized())
        return 0;
    // Every job of the frame, and every pass but this one and the colour
    // pass (which draws blended elements only, and there are none), must
    // leave the G-buffer and the depth as they are.
    const auto leaves = [](const RenderJobList& jobs) {
        for (const RenderJob* job : jobs)
            if (job && !job->LeavesGBuffer()) return false;
        return true;
    };
    if (!leaves(m_preRenderOperations) || !leaves(m_postRenderOperations)) return 0;
    for (int32_t i = 0; i < m_passCount; ++i) {
        const RenderPass* p = m_passes[size_t(i)].get();
        if ((p->m_passType != -5 && p->m_passType != 1) || (p->m_passType == -5 && p != pass)) return 0;
        if (!leaves(p->m_preJobs) || !leaves(p->m_postJobs)) return 0;
    }
    uint64_t hash = Core::kDigestSeed;
    const auto fold = [&hash](const auto& value) { Core::FoldDigest(hash, &value, sizeof(value)); };
    fold(layer);
    FoldCameraDigest(hash, *context);
    const uint32_t size[4] = {layer->GetWidth(context), layer->GetHeight(context), context->m_frameWidth,
                              context->m_frameHeight};
    fold(size);
    fold(layer->m_viewState);
    fold(layer->m_clearColour);
    fold(pass->m_clearColour);
    fold(pass->m_clearFlags);
    const int32_t modes[6] = {layer->m_multisample, int32_t(m_msaa), m_linearColour, m_renderMode,
                              int32_t(m_renderOutOfRange), m_objectIndex};
    fold(modes);
    for (const DrawCallBatch& batch : m_batches) {
        ShaderShared::MaterialProperties record{};
        batch.WriteRecord(record);
        fold(record);
    }
    const int32_t count = m_gathered.GetCount();
    fold(count);
    for (RenderElement* e : m_gathered) {
        fold(e);
        fold(e->m_node);
        if (!e->DigestGBufferInputs(context, this, hash)) return 0;
    }
    return hash == 0 ? 1 : hash;
}

bool RenderManager::Accepts(RenderElement* e, RenderContext* context, int32_t t, bool layerTest, bool strict,
                            bool viewTest) const
{
    if (layerTest && context->m_currentRenderLayer && e->GetLayerId() != context->m_currentRenderLayer->m_layerId)
        return false;
    const bool everything = m_renderOutOfRange && !strict;
    if (!e->WantsPass(t, context) && !everything) return false;
    if (viewTest && e->GetViewMask(context) == 0 && !m_renderOutOfRange) return false;
    return true;
}

int32_t RenderManager::GatherPassElements(RenderContext* context, int32_t t)
{
    if (t == 1) {
        for (RenderElement* e : m_blended) e->ComputeSortKey(context->m_view);
        std::stable_sort(m_blended.begin(), m_blended.end(),
                         [](const RenderElement* a, const RenderElement* b) { return a->m_sortKey > b->m_sortKey; });
    }
    m_gathered.SetCount(0);
    auto take = [&](const DynamicArray<RenderElement*>& list, int32_t passType, bool layer, bool strict, bool view) {
        for (RenderElement* e : list)
            if (Accepts(e, context, passType, layer, strict, view)) m_gathered.PushBack(e);
    };
    switch (t) {
    case 0: case -18: case -26: case -25: case -20: case -19: case -8: case -5: take(m_opaque, t, true, false, true); break;
    case 1: case -23: take(m_blended, t, true, false, true); break;
    case 3: take(m_allElements, t, false, true, true); break;
    case -22: take(m_opaque, t, false, true, true); break;
    case -17: take(m_opaque, 4, false, true, false); break;
    case -15: case -12: take(m_opaque, t, true, false, false); break;
    case -14: take(m_blended, t, true, false, false); break;
    case -11: case -10: case -9: take(m_blended, t, true, false, true); break;
    case -7:
        if (context->m_lights.GetCount() > 0) {
            take(m_opaque, t, false, true, true);
            take(m_blended, t, false, true, true);
        }
        break;
    case -6: take(m_opaque, 3, false, true, true); break;
    case -4:
        take(m_opaque, t, false, false, true);
        take(m_blended, t, false, false, true);
        break;
    default: break;
    }
    return m_gathered.GetCount();
}

void RenderManager::RenderBufferedDrawcalls(RenderContext* context, int32_t t)
{
    GpuMarker marker("RenderBufferedDrawcalls");
    const int32_t drawAs = t == -6 ? 3 : (t == -17 ? 4 : t);
    const float time = context->m_time;
    for (RenderElement* e : m_gathered) {
        context->m_time = time;
        e->Draw(context, this, drawAs);
    }
    context->m_time = time;
}

int32_t RenderManager::RenderNodeElements(RenderContext* context, Scenegraph::BaseNode* node, int32_t t, bool opaque,
                                          bool blended, bool instances)
{
    const int32_t drawAs = t == -6 ? 3 : (t == -17 ? 4 : t);
    const float time = context->m_time;
    int32_t drawn = 0;
    auto draw = [&](const DynamicArray<RenderElement*>& list) {
        for (RenderElement* e : list) {
            const bool owned = e->m_node == node || (instances && e->m_node && e->m_node->IsOrInstances(node));
            if (!owned || !e->WantsPass(drawAs, context)) continue;
            if (t != -17 && e->GetViewMask(context) == 0) continue;
            e->Draw(context, this, drawAs);
            context->m_time = time;
            ++drawn;
        }
    };
    if (opaque) draw(m_opaque);
    if (blended) draw(m_blended);
    return drawn;
}

void RenderManager::CollectNodeMeshElements(DynamicArray<MeshRenderElement*>& out, Scenegraph::BaseNode* node) const
{
    for (int32_t i = 0; i < m_meshElementCount; ++i)
        if (m_meshElements[size_t(i)]->m_node == node) out.PushBack(m_meshElements[size_t(i)].get());
}

void RenderManager::CollectMeshElements(DynamicArray<MeshRenderElement*>& out, Scenegraph::BaseNode* node) const
{
    if (!node) return;
    for (int32_t i = 0; i < m_meshElementCount; ++i) {
        MeshRenderElement* element = m_meshElements[size_t(i)].get();
        if (element->m_node == node || (element->m_node && element->m_node->HasParent(node))) out.PushBack(element);
    }
}

int32_t RenderManager::RenderDrawcallsForRenderPass(RenderContext* context, int32_t t)
{
    GpuMarker marker("RenderDrawcallsForRenderPass");
    const float time = context->m_time;
    int32_t drawn = 0;
    auto draw = [&](const DynamicArray<RenderElement*>& list, int32_t test, int32_t drawAs, bool layer, bool strict,
                    bool view) {
        for (RenderElement* e : list)
            if (Accepts(e, context, test, layer, strict, view)) {
                e->Draw(context, this, drawAs);
                context->m_time = time;
                ++drawn;
            }
    };
    const bool lights = context->m_lights.GetCount() > 0;
    switch (t) {
    case 0: case -18: draw(m_opaque, t, t, true, false, true); break;
    case 1: draw(m_blended, t, t, true, false, true); break;
    case 3: draw(m_allElements, t, 3, false, true, true); break;
    case -25: case -19: case -15: case -12: case -8: case -5: draw(m_opaque, t, t, true, false, true); break;
    case -17: if (lights) draw(m_opaque, 4, 4, false, true, false); break;
    case -6: if (lights) draw(m_opaque, 3, 3, false, true, true); break;
    case -14: draw(m_blended, t, t, true, false, false); break;
    case -7:
        if (lights) {
            draw(m_opaque, t, t, false, true, true);
            draw(m_blended, t, t, false, true, true);
        }
        break;
    case -4:
        draw(m_opaque, t, t, false, false, true);
        draw(m_blended, t, t, false, false, true);
        break;
    default:
        if (t >= 16) {
            draw(m_opaque, 0, 0, true, false, true);
            draw(m_blended, 1, 1, true, false, true);
        }
        break;
    }
    return drawn;
}

// ---------------------------------------------------------------- batches and lights

void RenderManager::UploadDrawCallBatches()
{
    m_batchKeys.clear();
    if (!m_batchBuffer) return;
    auto* records = static_cast<ShaderShared::MaterialProperties*>(m_batchBuffer->Lock());
    if (!records) return;
    const size_t count = std::min(m_batches.size(), size_t(kMaxMaterialRecords));
    for (size_t i = 0; i < count; ++i) {
        DrawCallBatch& batch = m_batches[i];
        auto found = std::find(m_batchKeys.rbegin(), m_batchKeys.rend(), batch.m_textureKey);
        if (found == m_batchKeys.rend()) {
            batch.m_textureIndex = int32_t(m_batchKeys.size());
            m_batchKeys.push_back(batch.m_textureKey);
        } else {
            batch.m_textureIndex = int32_t(m_batchKeys.rend() - found) - 1;
        }
        batch.WriteRecord(records[i]);
    }
    std::memset(records + count, 0, (size_t(kMaxMaterialRecords) - count) * sizeof(records[0]));
    m_batchBuffer->Unlock();
}

void RenderManager::UploadLights(RenderContext* context)
{
    // The spot-shadow maps live for one frame; the deferred path draws them.
    ReturnSpotShadowArray();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (m_deferredShading && cache)
        m_spotShadowArray = cache->GetTextureArray(kSpotShadowMapSize, kSpotShadowMapSize, MAX_SPOT_LIGHTS,
                                                   Gpu::FORMAT_R32_FLOAT, Gpu::FORMAT_R32_FLOAT, false, 1, false, 0,
                                                   Gpu::BIND_SHADER_RESOURCE | Gpu::BIND_RENDER_TARGET);
    uint32_t shadowMaps = 0;

    ShaderShared::ForwardLightingConstantBufferStruct& b = m_lightBuffer;
    std::memset(&b, 0, sizeof(b));
    uint32_t directional = 0, point = 0, spot = 0, area = 0;
    float ambient[4] = {0, 0, 0, 0};
    for (Scenegraph::LightRecord& light : context->m_lights) {
        const uint32_t flags = light.falloffMode == 1 ? LIGHT_FLAG_INVERSE_SQUARE : 0u;
        switch (light.kind) {
        case 0:
            if (directional < MAX_DIRECTIONAL_LIGHTS) {
                auto& d = b.m_directionalLights[directional++];
                d.m_colour = Float4(light.colour);
                d.m_direction = Float3(light.direction);
            }
            break;
        case 1:
            if (point < MAX_POINT_LIGHTS) {
                auto& p = b.m_pointLights[point++];
                p.m_colour = Float4(light.colour);
                p.m_position = Float3(light.position);
                p.m_attenuationInner = light.innerAttenuation;
                p.m_attenuationOuter = light.attenuation;
                p.m_falloffPower = light.falloffPower;
                p.m_flags = flags;
            }
            break;
        case 2:
            if (spot < MAX_SPOT_LIGHTS) {
                auto& s = b.m_spotLights[spot++];
                Core::Matrix44 t;
                t.m[0][0] = 0.5f;
                t.m[1][1] = -0.5f;
                t.m[3][0] = 0.5f + 1.0f / 1024.0f;
                t.m[3][1] = 0.5f - 1.0f / 1024.0f;
                t.m[3][2] = -(light.zBias * 0.00001f);
                Transpose(light.view * light.projection * t, s.m_shadowMapTransform);
                s.m_colour = Float4(light.colour);
                s.m_position = Float3(light.position);
                s.m_direction = Float3(light.direction);
                s.m_attenuationInner = light.innerAttenuation;
                s.m_attenuationOuter = light.attenuation;
                s.m_spotAngleInner = std::cos(light.innerCone * 0.5f);
                s.m_spotAngleOuter = std::cos(light.cone * 0.5f);
                s.m_shadowMapIndex = 0xFFFFFFFFu;
                if (m_deferredShading && light.castsShadows) {
                    s.m_shadowMapIndex = shadowMaps++;
                    light.shadowSlot = int32_t(s.m_shadowMapIndex);
                }
                s.m_shadowMapFarPlane = light.range;
                s.m_falloffPower = light.falloffPower;
                s.m_penumbraPower = light.penumbraFalloffPower;
                s.m_flags = flags;
            }
            break;
        case 3:
            if (area < MAX_AREA_LIGHTS) {
                auto& a = b.m_areaLights[area++];
                Transpose(Core::MatrixInverse(nullptr, light.transform), a.m_worldToLocal);
                a.m_colour = Float4(light.colour);
                a.m_areaLightScale = {light.scale.x, light.scale.y};
                a.m_attenuationInner = light.innerAttenuation;
                a.m_attenuationOuter = light.attenuation;
                a.m_falloffPower = light.falloffPower;
                a.m_flags = flags | (light.singleSided ? LIGHT_FLAG_SINGLE_SIDED : 0u);
            }
            break;
        case 4:
            for (int i = 0; i < 4; ++i) ambient[i] += light.colour[i];
            break;
        default:
            break;
        }
    }
    b.m_ambientColour = Float4(ambient);
    b.m_numDirectionalLights = directional;
    b.m_numPointLights = point;
    b.m_numSpotLights = spot;
    b.m_numAreaLights = area;
    m_lightBufferEffect = nullptr;
}

// ---------------------------------------------------------------- GPU resources

uint32_t RenderManager::QueryBestSampleCount(Gpu::Device* device, Gpu::Format format)
{
    if (!device) return 1;
    for (uint32_t samples : {16u, 8u, 4u}) {
        uint32_t quality = 0;
        if (device->CheckMultisampleQualityLevels(format, samples, &quality) == Gpu::S_OK && quality > 0)
            return samples;
    }
    return 1;
}

void RenderManager::CreateGpuResources()
{
    Gpu::Device* device = D3D11::RenderDevice::GetGpuDevice();
    if (!device) return;
    m_msaaSampleCount = QueryBestSampleCount(device, Gpu::FORMAT_R16G16B16A16_FLOAT) >= 4 ? 4 : 1;
    m_batchBuffer.Reset(new D3D11::StructuredBuffer());
    if (!m_batchBuffer->Create(kMaxMaterialRecords, sizeof(ShaderShared::MaterialProperties), true, false, nullptr))
        m_batchBuffer.Reset();

    Gpu::RasterizerDesc raster;
    raster.MultisampleEnable = true;
    raster.AntialiasedLineEnable = true;
    const Gpu::CullMode culls[3] = {Gpu::CULL_NONE, Gpu::CULL_FRONT, Gpu::CULL_BACK};
    for (int i = 0; i < 3; ++i) {
        raster.CullMode = culls[i];
        device->CreateRasterizerState(&raster, m_rasterizerStates[i].Put());
    }
    raster.CullMode = Gpu::CULL_NONE;
    raster.FillMode = Gpu::FILL_WIREFRAME;
    device->CreateRasterizerState(&raster, m_wireframeState.Put());

    struct BlendRow {
        bool enable;
        Gpu::Blend src, dst;
        Gpu::BlendOp op;
        Gpu::Blend srcA, dstA;
        Gpu::BlendOp opA;
    };
    using G = Gpu::Blend;
    const BlendRow rows[kBlendStates] = {
        {false, G::BLEND_ONE, G::BLEND_ZERO, Gpu::BLEND_OP_ADD, G::BLEND_ONE, G::BLEND_ZERO, Gpu::BLEND_OP_ADD},
        {true, G::BLEND_SRC_ALPHA, G::BLEND_INV_SRC_ALPHA, Gpu::BLEND_OP_ADD, G::BLEND_SRC_ALPHA, G::BLEND_ONE, Gpu::BLEND_OP_ADD},
        {true, G::BLEND_SRC_ALPHA, G::BLEND_ONE, Gpu::BLEND_OP_ADD, G::BLEND_ONE, G::BLEND_ONE, Gpu::BLEND_OP_ADD},
        {true, G::BLEND_SRC_ALPHA, G::BLEND_ONE, Gpu::BLEND_OP_REV_SUBTRACT, G::BLEND_ONE, G::BLEND_ONE, Gpu::BLEND_OP_REV_SUBTRACT},
        {true, G::BLEND_ZERO, G::BLEND_SRC_COLOR, Gpu::BLEND_OP_ADD, G::BLEND_ZERO, G::BLEND_SRC_ALPHA, Gpu::BLEND_OP_ADD},
        {true, G::BLEND_SRC_ALPHA, G::BLEND_ONE, Gpu::BLEND_OP_MAX, G::BLEND_ONE, G::BLEND_ONE, Gpu::BLEND_OP_ADD},
        {true, G::BLEND_SRC_ALPHA, G::BLEND_ONE, Gpu::BLEND_OP_MIN, G::BLEND_ONE, G::BLEND_ONE, Gpu::BLEND_OP_ADD},
        {true, G::BLEND_INV_DEST_COLOR, G::BLEND_ONE, Gpu::BLEND_OP_ADD, G::BLEND_ONE, G::BLEND_ONE, Gpu::BLEND_OP_ADD},
        {true, G::BLEND_DEST_COLOR, G::BLEND_ONE, Gpu::BLEND_OP_ADD, G::BLEND_ONE, G::BLEND_ONE, Gpu::BLEND_OP_ADD},
        {true, G::BLEND_ONE, G::BLEND_INV_SRC_ALPHA, Gpu::BLEND_OP_ADD, G::BLEND_ONE, G::BLEND_ONE, Gpu::BLEND_OP_ADD},
        {true, G::BLEND_SRC_ALPHA, G::BLEND_INV_SRC_ALPHA, Gpu::BLEND_OP_ADD, G::BLEND_ZERO, G::BLEND_ONE, Gpu::BLEND_OP_ADD},
    };
    for (int i = 0; i < kBlendStates; ++i) {
        Gpu::BlendDesc desc;
        for (int t = 0; t < 2; ++t) {
            Gpu::RenderTargetBlendDesc& d = desc.RenderTarget[t];
            d.BlendEnable = rows[i].enable;
            d.SrcBlend = rows[i].src;
            d.DestBlend = rows[i].dst;
            d.BlendOp = rows[i].op;
            d.SrcBlendAlpha = rows[i].srcA;
            d.DestBlendAlpha = rows[i].dstA;
            d.BlendOpAlpha = rows[i].opA;
        }
        device->CreateBlendState(&desc, m_blendStates[i].Put());
    }

    for (int i = 0; i < kDepthStencilStates; ++i) {
        Gpu::DepthStencilDesc desc;
        desc.DepthEnable = i > 0;
        desc.DepthWriteMask = i == 2 ? Gpu::DEPTH_WRITE_MASK_ALL : Gpu::DEPTH_WRITE_MASK_ZERO;
        desc.DepthFunc = Gpu::COMPARISON_LESS;
        device->CreateDepthStencilState(&desc, m_depthStencilStates[i].Put());
    }

    const Gpu::Filter filters[3] = {Gpu::FILTER_MIN_MAG_MIP_POINT, Gpu::FILTER_MIN_MAG_MIP_LINEAR,
                                    Gpu::FILTER_ANISOTROPIC};
    const Gpu::TextureAddressMode modes[3] = {Gpu::TEXTURE_ADDRESS_WRAP, Gpu::TEXTURE_ADDRESS_CLAMP,
                                              Gpu::TEXTURE_ADDRESS_BORDER};
    for (int i = 0; i < kSamplerStates; ++i) {
        Gpu::SamplerDesc desc;
        desc.Filter = filters[i % 3];
        desc.AddressU = modes[(i / 3) % 3];
        desc.AddressV = modes[i / 9];
        desc.AddressW = Gpu::TEXTURE_ADDRESS_CLAMP;
        desc.MaxAnisotropy = 8;
        for (float& c : desc.BorderColor) c = 0.0f;
        device->CreateSamplerState(&desc, m_samplerStates[i].Put());
    }
    m_defaultUberShader = Shader::AcquireDefaultUberShader();
    for (int32_t kind = 0; kind < 3; ++kind) {
        m_indirectArguments[kind].Reset(new D3D11::DrawIndirectArgumentBuffer());
        if (!m_indirectArguments[kind]->Create(kind)) m_indirectArguments[kind].Reset();
    }
}

// ---------------------------------------------------------------- clone instances

bool RenderManager::FrustumCullInstances(CloneInstanceContext& destination, RenderContext* context,
                                         const CloneInstanceContext& source, const float bounds[6],
                                         const Core::Matrix44& objectWorld, const Core::Matrix44& cloneTransform,
                                         const Core::Matrix44& culling0, const Core::Matrix44& culling1)
{
    if (!m_gpuCloneCulling || !context || !source.m_transformBuffer || !source.m_inverseTransposeBuffer ||
        !source.m_argumentBuffer)
        return false;
    if (!m_cloneCullingTried) {
        m_cloneCullingTried = true;
        m_cloneCullingEffect = BaseShader::CreateFromEmbedded("CloneCullingShader.fx");
    }
    BaseShader* effect = m_cloneCullingEffect.Get();
    D3D11::DrawIndirectArgumentBuffer* dispatch = m_indirectArguments[D3D11::DrawIndirectArgumentBuffer::kDispatch].Get();
    D3D11::ShaderTechnique* technique = effect ? effect->GetTechnique("CullClonesSingleFrustum") : nullptr;
    if (!technique || !dispatch) return false;

    GpuMarker marker("FrustumCullInstances");
    auto matrix = [effect](const char* semantic, const Core::Matrix44& m) {
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetMatrix(m);
    };
    auto vector = [effect](const char* semantic, const float* v) {
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetFloat3(v);
    };
    vector("BOUNDSMIN", bounds);
    vector("BOUNDSMAX", bounds + 3);
    effect->SetStructuredBuffer("SRCCLONETRANSFORMBUFFER", source.m_transformBuffer);
    effect->SetStructuredBuffer("SRCCLONEPREVIOUSTRANSFORMBUFFER", source.m_previousTransformBuffer
                                                                      ? source.m_previousTransformBuffer
                                                                      : source.m_transformBuffer);
    effect->SetStructuredBuffer("SRCCLONEINVTRANSPOSETRANSFORMBUFFER", source.m_inverseTransposeBuffer);
    effect->SetStructuredBuffer("SRCCLONECOLOURBUFFER", source.m_colourBuffer ? source.m_colourBuffer
                                                                              : source.m_argumentBuffer);
    effect->SetStructuredBuffer("SRCCLONECOUNTBUFFER", source.m_argumentBuffer);
    effect->SetInt("SOURCEHASCLONECOLOURS", source.m_colourBuffer ? 1 : 0);
    effect->SetInt("SOURCEHASPREVIOUSTRANSFORMS", source.m_previousTransformBuffer ? 1 : 0);
    matrix("OBJECTWORLD", objectWorld);
    matrix("CLONETRANSFORM", cloneTransform);
    matrix("CULLINGTRANSFORM0", culling0);
    matrix("CULLINGTRANSFORM1", culling1);
    float inflate = 0.0f;
    Scenegraph::BaseCameraNode* camera = context->m_camera;
    if (camera && camera->IsKindOf(Scenegraph::PanoramaCameraNode::kTypeId))
        inflate = std::fabs(static_cast<Scenegraph::PanoramaCameraNode*>(camera)->m_interocularDistance.GetValue());
    effect->SetFloat("CULLINGINFLATE", inflate);

    const uint32_t capacity = source.m_transformBuffer->GetElementCount();
    if (!destination.AllocateBuffers(capacity, source.m_colourBuffer != nullptr,
                                     source.m_previousTransformBuffer != nullptr)) {
        destination.Release();
        return false;
    }
    destination.m_transformBuffer->ResetCounter();
    auto target = [effect](const char* semantic, D3D11::StructuredBuffer* buffer) {
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic))
            p->SetUnorderedAccessView(buffer ? buffer->GetUnorderedAccessView() : nullptr);
    };
    target("RWCLONETRANSFORMBUFFER0", destination.m_transformBuffer);
    target("RWCLONEINVTRANSPOSETRANSFORMBUFFER0", destination.m_inverseTransposeBuffer);
    target("RWCLONECOLOURBUFFER0", destination.m_colourBuffer ? destination.m_colourBuffer
                                                               : destination.m_inverseTransposeBuffer);
    target("RWCLONEPREVIOUSTRANSFORMBUFFER0", destination.m_previousTransformBuffer
                                                  ? destination.m_previousTransformBuffer
                                                  : destination.m_inverseTransposeBuffer);
    // 64 instances a group, at most 1,048,576 instances.
    dispatch->GetGenerator()->GenerateDispatch(dispatch, source.m_argumentBuffer, 0, 64, 1048576);
    if (effect->SetTechnique(technique)) {
        BaseShader::BindStandardSemantics(*context, effect->GetStandardParameters());
        const uint32_t passes = effect->Begin();
        for (uint32_t i = 0; i < passes; ++i) {
            if (!effect->BeginPass(i)) break;
            dispatch->Dispatch();
            effect->EndPass();
        }
        effect->End();
    }
    for (const char* semantic : {"RWCLONETRANSFORMBUFFER0", "RWCLONEINVTRANSPOSETRANSFORMBUFFER0",
                                 "RWCLONECOLOURBUFFER0", "RWCLONEPREVIOUSTRANSFORMBUFFER0"})
        target(semantic, nullptr);
    destination.m_transformBuffer->CopyCountTo(destination.m_argumentBuffer);
    destination.m_transform = source.m_transform;
    destination.m_previousTransform = source.m_previousTransform;
    destination.m_inverseTranspose = source.m_inverseTranspose;
    return true;
}

D3D11::DrawIndirectArgumentBuffer* RenderManager::WriteCloneDrawArguments(const CloneInstanceContext& clones,
                                                                          uint32_t count, bool indexed)
{
    using Arguments = D3D11::DrawIndirectArgumentBuffer;
    Arguments* arguments =
        m_indirectArguments[indexed ? Arguments::kDrawIndexedInstanced : Arguments::kDrawInstanced].Get();
    if (!arguments || !clones.m_argumentBuffer) return nullptr;
    if (indexed)
        arguments->GetGenerator()->GenerateDrawIndexedInstanced(arguments, clones.m_argumentBuffer, 0, count);
    else
        arguments->GetGenerator()->GenerateDrawInstanced(arguments, clones.m_argumentBuffer, 0, count);
    return arguments;
}

void RenderManager::ReturnSpotShadowArray()
{
    if (m_spotShadowArray)
        if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance())
            device->GetRenderTargetCache()->UnlockTextureArray(m_spotShadowArray);
    m_spotShadowArray = nullptr;
}

void RenderManager::ReleaseGpuResources()
{
    ReturnSpotShadowArray();
    m_deferredRenderer.reset();
    if (m_defaultUberShader) Shader::ReleaseDefaultUberShader();
    m_defaultUberShader = nullptr;
    for (auto& s : m_samplerStates) s.Reset();
    for (auto& s : m_depthStencilStates) s.Reset();
    for (auto& s : m_blendStates) s.Reset();
    m_wireframeState.Reset();
    for (auto& s : m_rasterizerStates) s.Reset();
    m_batchBuffer.Reset();
    for (auto& a : m_indirectArguments) a.Reset();
    m_cloneCullingEffect.Reset();
    m_cloneCullingTried = false;
}

Gpu::RasterizerState* RenderManager::GetRasterizerState(int32_t cullIndex, bool mirrored) const
{
    switch (cullIndex) {
    case 1: return m_rasterizerStates[mirrored ? 2 : 1];
    case 2: return m_rasterizerStates[mirrored ? 1 : 2];
    default: return m_rasterizerStates[0];
    }
}

Gpu::BlendState* RenderManager::GetBlendState(int32_t index) const
{
    return m_blendStates[std::clamp(index, 0, kBlendStates - 1)];
}

Gpu::DepthStencilState* RenderManager::GetDepthStencilState(int32_t index) const
{
    return m_depthStencilStates[std::clamp(index, 0, kDepthStencilStates - 1)];
}

Gpu::SamplerState* RenderManager::GetSamplerState(int32_t filter, int32_t addressU, int32_t addressV) const
{
    const int32_t f = std::clamp(filter, 0, 2);
    const int32_t u = ((addressU % 3) + 3) % 3, v = ((addressV % 3) + 3) % 3;
    return m_samplerStates[f + 3 * u + 9 * v];
}

void RenderManager::BindDrawStates(BaseShader* effect, const RenderContext& context) const
{
    if (!effect) return;
    const MaterialShadingState& material = context.m_materialState;
    const DrawStateParameters& params = effect->GetDrawStateParameters();
    if (effect != m_lightBufferEffect) {
        if (params.m_lightBuffer) params.m_lightBuffer->SetRawValue(&m_lightBuffer, sizeof(m_lightBuffer));
        m_lightBufferEffect = effect;
    }
    if (params.m_blendState) params.m_blendState->SetBlendState(GetBlendState(std::min(material.m_blendIndex, 10)));
    Gpu::SamplerState* sampler = GetSamplerState(material.m_filter, material.m_addressU, material.m_addressV);
    if (params.m_colourSampler) params.m_colourSampler->SetSampler(sampler);
    if (params.m_uvRemapSampler) params.m_uvRemapSampler->SetSampler(sampler);
    if (params.m_rasterState) {
        const bool mirrored = (context.m_flipPolygons != 0) != (material.m_flipMode != 0);
        Gpu::RasterizerState* state = GetRasterizerState(material.m_cullIndex, mirrored);
        if (context.m_camera && context.m_camera->IsKindOf(Scenegraph::UVCameraNode::kTypeId))
            state = GetRasterizerState(0, false);
        if (m_wireframe) state = m_wireframeState;
        params.m_rasterState->SetRasterizerState(state);
    }
}

} // namespace Tessarine::Fwd
