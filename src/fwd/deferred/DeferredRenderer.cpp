/*
 * Runs the deferred part of a frame as jobs hooked onto the render manager's passes. PreLighting
 * sorts the lights into lists and draws shadows, AccumulateLighting splits G-buffers into tiles
 * and gathers light per sample, and CompositeLighting turns that into the layers' composition
 * buffers. Scattering, post effects and the resolve then work on those buffers, until
 * RenderToScreen copies them to the output and gives the frame's resources back. The steps share
 * the light lists, the layers' tiles and one directional light buffer, so they depend on this
 * order. LightPoints lights a buffer of points with the same tile passes.
 */
#include "fwd/deferred/DeferredRenderer.h"

#include "core/system/Digest.h"
#include "core/system/LogMessage.h"
#include "d3d11/ConstantBuffer.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "d3d11/VolumeTexture.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/familybase/GeneratedLightList.h"
#include "fwd/render/BaseShader.h"
#include "fwd/deferred/DeferredShadowHooks.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/deferred/OrderIndependentTransparency.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "fwd/familybase/RayTracedShadows.h"
#include "fwd/deferred/TileShadowBuffers.h"
#include "fwd/deferred/ShadowMapRenderer.h"
#include "fwd/deferred/TiledVolumetricLightingRenderer.h"
#include "fwd/shaders/common/DeferredLightingStructures.h"
#include "fwd/familybase/SkyLight.h"
#include "scenegraph/cameras/BaseCameraNode.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace Tessarine::Fwd {

namespace {

constexpr const char* kSource = "DeferredRenderer";

// One seed, one value in [lo, hi): an integer hash, so the jittered grid
// is the same in every run.
float RandomRange(uint32_t seed, float lo, float hi)
{
    // The seed goes through a multiply and add, a shift of 4 to 19 bits chosen by its own top four
    // bits, a second multiply and a last fold of the high bits, so neighbouring seeds give
    // unrelated values. The unsigned arithmetic is meant to wrap. The return line scales the
    // 32-bit result: 2147483648, half the range, gives the middle between lo and hi.
    uint32_t x = seed * 747796405u + 2891336453u;
    x = ((x >> ((x >> 28u) + 4u)) ^ x) * 277803737u;
    x = (x >> 22u) ^ x;
    return lo + (hi - lo) * float(x) / 4294967296.0f;
}

} // namespace

// ---------------------------------------------------------------- jobs

void DeferredRenderer::Job::Execute(RenderContext* context, RenderManager* manager)
{
    // The render manager's passes hold the jobs too, so a job can outlive its renderer. The
    // destructor clears m_renderer for that case, and the job then does nothing. The step is a
    // member pointer, which lets one Job type serve the whole table in the constructor.
    if (m_renderer && context && manager) (m_renderer->*m_step)(context, manager);
}

// Builds the jobs and the jittered grid first, as neither needs a device, and the GPU objects
// after that. Without a device the constructor stops halfway and the constant buffers, argument
// buffers and generator stay null, so later code has to test them before use.
DeferredRenderer::DeferredRenderer() : m_shadowHooks(CreateDeferredShadowHooks())
{
    struct Row {
        int32_t priority;
        Job::Step step;
        const char* name;
    };
    // A row's place in this table is its job's index. m_jobs is read through kPreLighting,
    // kComposite and the other names, so a row moved or inserted here has to move in that
    // enumeration as well. The first number is the priority handed to the job, and jobs may share
    // one, as the three rows with 101 do.
    const Row rows[kJobCount] = {
        {100, &DeferredRenderer::PreLighting, "PreLightingRenderJob"},
        {101, &DeferredRenderer::GenerateOITOffsetCount, "GenerateOITOffsetCountRenderJob"},
        {10000, &DeferredRenderer::AccumulateLighting, "LightAccumulationRenderJob"},
        {20000, &DeferredRenderer::EarlyComposite, "EarlyCompositeRenderJob"},
        {30000, &DeferredRenderer::Composite, "CompositeRenderJob"},
        {40000, &DeferredRenderer::EnvmapApply, "EnvmapApplyRenderJob"},
        {101, &DeferredRenderer::ResolveAlphaOIT, "ResolveAlphaOITRenderJob"},
        {101, &DeferredRenderer::GenerateLightScattering, "ScatteringRenderJob"},
        {500, &DeferredRenderer::ApplyPostFXKey2, "ApplyPostFXRenderJob"},
        {1000, &DeferredRenderer::ResolveMSAA, "ResolveMSAARenderJob"},
        {5000, &DeferredRenderer::ApplyPostFXKey0, "ApplyPostFXRenderJob"},
        {100000, &DeferredRenderer::RenderToScreen, "CopyOutputRenderJob"},
    };
    for (int32_t i = 0; i < kJobCount; ++i) m_jobs[i].Reset(new Job(this, rows[i].priority, rows[i].step, rows[i].name));

    CreateJitteredGridSamples();
    if (!D3D11::RenderDevice::GetGpuDevice()) return;
    // A buffer whose creation fails is dropped again, so a Ref that isn't null stands for a usable
    // buffer and no second flag is needed.
    auto constantBuffer = [](Core::Ref<D3D11::ConstantBuffer>& slot, uint32_t size) {
        slot.Reset(new D3D11::ConstantBuffer());
        if (!slot->Create(size)) slot.Reset();
    };
    constantBuffer(m_lightBuffer, kLightBufferBytes);
    constantBuffer(m_areaLightBuffer, kLightBufferBytes);
    constantBuffer(m_scatteringBuffer, kLightBufferBytes);
    constantBuffer(m_directionalLightBuffer, kDirectionalBufferBytes);
    constantBuffer(m_jitteredGridBuffer, sizeof(m_jitteredGrid));
    // The grid is written to the GPU once, here. The lighting steps just bind the buffer under the
    // name PoissonSamplesBuffer and don't change it.
    if (m_jitteredGridBuffer)
        if (void* p = m_jitteredGridBuffer->Lock()) {
            std::memcpy(p, m_jitteredGrid, sizeof(m_jitteredGrid));
            m_jitteredGridBuffer->Unlock();
        }
    m_dispatchArguments.Reset(new D3D11::DrawIndirectArgumentBuffer());
    if (!m_dispatchArguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch)) m_dispatchArguments.Reset();
    m_drawArguments.Reset(new D3D11::DrawIndirectArgumentBuffer());
    if (!m_drawArguments->Create(D3D11::DrawIndirectArgumentBuffer::kDrawInstanced)) m_drawArguments.Reset();
    m_generator.Reset(new D3D11::GenerateDrawCall());
    m_sliceGeometry.Reset(new BaseGeometry());
    m_tileGeometry.Reset(new BaseGeometry());
}

// The jobs are cut off first, because the manager may still hold them and run them later. The
// cached light and tile resources go back next, then this renderer's effects. The last call
// empties the default effects that renderers share; another renderer that has already taken one
// keeps it alive through its own Ref.
DeferredRenderer::~DeferredRenderer()
{
    for (Core::Ref<Job>& job : m_jobs)
        if (job) job->m_renderer = nullptr;
    ReleaseLightResources();
    ReleaseLayerTiles();
    m_lightingEffect.Reset();
    m_compositingEffect.Reset();
    m_shadowsEffect.Reset();
    m_rayTraceLightingEffect.Reset();
    m_lightingBufferEffect.Reset();
    ReleaseDefaultEffects();
}

void DeferredRenderer::CreateJitteredGridSamples()
{
    // Lays 64 points on an 8 by 8 grid over -1 to 1 and moves each by up to 0.1 on both axes. The
    // cell centres lie 0.25 apart, from -0.875 to 0.875, and a cell reaches 0.125 to each side of
    // its centre, so a moved point stays inside its own cell and the square stays evenly covered.
    for (uint32_t r = 0; r < 8; ++r)
        for (uint32_t c = 0; c < 8; ++c) {
            float* e = m_jitteredGrid[r * 8 + c];
            // The two seeds of a cell, 16r + 2c and the number after it, belong to no other cell:
            // row 0 ends at 15 and row 1 starts at 16. So x and y move independently, and no two
            // cells share a shift.
            e[0] = (float(c) + 0.5f) / 8.0f * 2.0f - 1.0f + RandomRange(16 * r + 2 * c, -0.1f, 0.1f);
            e[1] = (float(r) + 0.5f) / 8.0f * 2.0f - 1.0f + RandomRange(16 * r + 2 * c + 1, -0.1f, 0.1f);
            e[2] = e[3] = 0.0f;
        }
    // A fixed shuffle: the same grid in every run and on every machine.
    uint32_t state = 1;
    // The 640 swaps visit each of the 64 places ten times as a, while b comes from the upper bits
    // of the generator, whose low bits repeat after a short period. The shuffle breaks up the row
    // order, so that a run of neighbouring entries is spread over the square instead of lying in
    // one row.
    for (uint32_t i = 0; i < 640; ++i) {
        state = state * 1103515245u + 12345u;
        const uint32_t a = i & 63u, b = (state >> 16) & 63u;
        float t[4];
        std::memcpy(t, m_jitteredGrid[a], sizeof(t));
        std::memcpy(m_jitteredGrid[a], m_jitteredGrid[b], sizeof(t));
        std::memcpy(m_jitteredGrid[b], t, sizeof(t));
    }
}

// ---------------------------------------------------------------- registration

void DeferredRenderer::AddRenderJobs(RenderManager* manager)
{
    if (!manager) return;
    // Called for its side effect: it loads the lighting effect into m_lightingEffect before the
    // frame's jobs need it, even when the jobs are registered already.
    GetLightingEffect();
    // The flag lives in the manager, and AddForwardPostEffectJobs tests it as well. A manager thus
    // gets its jobs from one of the two methods, and a second call while the flag is set adds
    // nothing.
    if (manager->m_deferredJobsRegistered) return;
    RenderPass* gbuffer = manager->GetRenderPass(-5);
    RenderPass* counts = manager->GetRenderPass(-9);
    RenderPass* main = manager->GetRenderPass(1);
    if (!main) return;
    // With a G-buffer pass the whole chain is added: shadows before the passes, lighting and
    // composites after the G-buffer, transparency and scattering before the main pass, effects and
    // output after it. Without one, a prepared frame takes just the effects, the resolve and the
    // output copy.
    if (gbuffer) {
        manager->AddPreRenderOperation(m_jobs[kPreLighting]);
        gbuffer->AddPostRenderJob(m_jobs[kLightAccumulation]);
        gbuffer->AddPostRenderJob(m_jobs[kComposite]);
        gbuffer->AddPostRenderJob(m_jobs[kEarlyComposite]);
        gbuffer->AddPostRenderJob(m_jobs[kEnvmapApply]);
        main->AddPreRenderJob(m_jobs[kResolveAlphaOIT]);
        main->AddPreRenderJob(m_jobs[kScattering]);
        main->AddPostRenderJob(m_jobs[kApplyPostFXKey2]);
        main->AddPostRenderJob(m_jobs[kResolveMSAA]);
        main->AddPostRenderJob(m_jobs[kApplyPostFXKey0]);
        main->AddPostRenderJob(m_jobs[kCopyOutput]);
        if (counts) counts->AddPostRenderJob(m_jobs[kGenerateOITOffsetCount]);
    } else if (manager->m_framePrepared) {
        // Effects before the resolve (tone maps) run in forward frames too.
        if (manager->HasPostProcessKey(BasePostProcessNode::kKeyBeforeResolve))
            main->AddPostRenderJob(m_jobs[kApplyPostFXKey2]);
        main->AddPostRenderJob(m_jobs[kResolveMSAA]);
        main->AddPostRenderJob(m_jobs[kApplyPostFXKey0]);
        main->AddPostRenderJob(m_jobs[kCopyOutput]);
    }
    manager->m_deferredJobsRegistered = true;
}

// Adds the forward chain of AddRenderJobs without the copy to the output, so these jobs leave the
// finished image in the layers' composition buffers. A missing main pass leaves the flag clear,
// and a later call tries again.
void DeferredRenderer::AddForwardPostEffectJobs(RenderManager* manager)
{
    if (!manager || manager->m_deferredJobsRegistered) return;
    RenderPass* main = manager->GetRenderPass(1);
    if (!main) return;
    if (manager->HasPostProcessKey(BasePostProcessNode::kKeyBeforeResolve))
        main->AddPostRenderJob(m_jobs[kApplyPostFXKey2]);
    main->AddPostRenderJob(m_jobs[kResolveMSAA]);
    main->AddPostRenderJob(m_jobs[kApplyPostFXKey0]);
    manager->m_deferredJobsRegistered = true;
}

// ---------------------------------------------------------------- effects

namespace {

// The tile passes that light one light of the kind: the tiles it reaches,
// then its light on their samples (null: a kind not lit one at a time). A
// directional light has no map: it is lit as one light, with a ray tracer's
// baked shadow when one was drawn.
const char* VisibleTilesTechnique(int32_t kind)
{
    // Spot lights have a tile test of their own. The remaining kinds share the general one,
    // including kinds for which EvaluateTilesTechnique has no answer.
    return kind == DeferredRenderer::kSpot ? "EvaluateVisibleTilesForShadowSpotLight" : "EvaluateVisibleTilesForLight";
}

const char* EvaluateTilesTechnique(int32_t kind)
{
    switch (kind) {
    case DeferredRenderer::kOmni:
    case DeferredRenderer::kDirectional: return "EvaluatePointLightPBLTiles";
    case DeferredRenderer::kSpot: return "EvaluateSpotLightPBLTiles";
    case DeferredRenderer::kArea: return "EvaluateAreaLightPBLTiles";
    // RunLightTiles takes a null here as no second pass: the tiles are found and no light is
    // added.
    default: return nullptr;
    }
}

// Gives the effect in use and fills an empty slot from the shared default. The slot keeps the
// result, so the next call returns at the first line. The two failures differ: no device leaves
// everything as it was and a later call tries again, while a failed compile sets the flag and
// isn't repeated.
BaseShader* CurrentOrDefault(Core::Ref<BaseShader>& current, Core::Ref<BaseShader>& shared, bool& failed,
                             const char* file)
{
    if (current) return current.Get();
    // Without a device nothing can be drawn with it, and the compile (with
    // no shader cache to keep it) would only cost.
    if (!D3D11::RenderDevice::GetInstance()) return nullptr;
    if (!shared && !failed) {
        shared = BaseShader::CreateFromEmbedded(file);
        failed = !shared; // not tried again every frame
    }
    current = shared;
    return current.Get();
}

// One set for the whole process, so renderers share an embedded effect instead of compiling it
// once each. The failure flags are separate, so that one broken effect doesn't keep the others
// from loading.
struct DefaultEffects {
    Core::Ref<BaseShader> lighting, compositing, shadows, lightingBuffer;
    bool lightingFailed = false, compositingFailed = false, shadowsFailed = false, lightingBufferFailed = false;
};

DefaultEffects& Defaults()
{
    // A local static is built on the first call, so its lifetime doesn't depend on the order in
    // which the program's globals are constructed.
    static DefaultEffects defaults;
    return defaults;
}

} // namespace

void DeferredRenderer::ReleaseDefaultEffects()
{
    // Assigning a fresh set drops the Refs and clears the failure flags together, so an effect
    // that failed before gets another try after a release.
    Defaults() = DefaultEffects();
}

BaseShader* DeferredRenderer::GetLightingEffect()
{
    return CurrentOrDefault(m_lightingEffect, Defaults().lighting, Defaults().lightingFailed, "DeferredLighting.fx");
}

BaseShader* DeferredRenderer::GetCompositingEffect()
{
    return CurrentOrDefault(m_compositingEffect, Defaults().compositing, Defaults().compositingFailed,
                            "DeferredLightingCompositing.fx");
}

BaseShader* DeferredRenderer::GetShadowsEffect()
{
    return CurrentOrDefault(m_shadowsEffect, Defaults().shadows, Defaults().shadowsFailed,
                            "DeferredLightingShadows.fx");
}

// Unlike the other getters it doesn't store the default in m_lightingBufferEffect, so that slot
// stays empty until SetLightingBufferEffect fills it. The shared failure flag again limits a
// broken effect to one attempt.
BaseShader* DeferredRenderer::GetLightingBufferEffectOrDefault()
{
    if (m_lightingBufferEffect) return m_lightingBufferEffect.Get();
    DefaultEffects& d = Defaults();
    if (!d.lightingBuffer && !d.lightingBufferFailed) {
        d.lightingBuffer = BaseShader::CreateFromEmbedded("DeferredLightingBuffers.fx");
        d.lightingBufferFailed = !d.lightingBuffer;
    }
    return d.lightingBuffer.Get();
}

// The getter looks at this Ref before the default, so an effect set here wins. An effect other
// than the default also stops lit layers from being kept over frames, because LitInputsKey accepts
// the embedded defaults alone.
void DeferredRenderer::SetLightingEffect(BaseShader* effect) { m_lightingEffect = Core::Ref<BaseShader>::Share(effect); }
void DeferredRenderer::SetCompositingEffect(BaseShader* effect)
{
    m_compositingEffect = Core::Ref<BaseShader>::Share(effect);
}
void DeferredRenderer::SetShadowsEffect(BaseShader* effect) { m_shadowsEffect = Core::Ref<BaseShader>::Share(effect); }
// This effect has no embedded default. While the slot is empty, ray-traced lighting stays off,
// whatever was requested.
void DeferredRenderer::SetRayTraceLightingEffect(BaseShader* effect)
{
    m_rayTraceLightingEffect = Core::Ref<BaseShader>::Share(effect);
}
void DeferredRenderer::SetLightingBufferEffect(BaseShader* effect)
{
    m_lightingBufferEffect = Core::Ref<BaseShader>::Share(effect);
}

// ---------------------------------------------------------------- pre-lighting and light gathering

void DeferredRenderer::PreLighting(RenderContext* context, RenderManager* manager)
{
    // Settled before the lights are gathered, because GatherLights sorts by it: with ray-traced
    // lighting on, lights that cast shadows go into the plain lists. It takes the structure, the
    // effect and the request together, and one missing part turns it off.
    m_rayTracedLightingActive = m_rayTracingStructure && m_rayTraceLightingEffect && m_rayTracedLightingRequested;
    GatherLights(context);
    if (m_shadowedLights.GetCount() == 0) return;
    // Made once a frame and stored in the light entries, where EvaluateShadowedLights and
    // LightPoints find them later.
    GenerateGpuLightLists(context);
    // Drawing a light's shadows can leave the light's own camera in the context. View, projection
    // and eye are kept here and put back after the loop, and the derived matrices are rebuilt from
    // them; otherwise the passes that follow would draw as seen from the last light.
    const Core::Matrix44 view = context->m_view, projection = context->m_projection;
    const Core::Vector3 eye = context->m_cameraPosition;
    for (DeferredLightEntry& light : m_shadowedLights) m_shadowHooks->RenderLightShadows(*this, light, context, manager);
    context->m_view = view;
    context->m_projection = projection;
    context->m_cameraPosition = eye;
    context->UpdateViewMatrices();
}

void DeferredRenderer::GatherLights(RenderContext* context)
{
    context->UpdateViewMatrices();
    // The resources go back before the lists are emptied. ReleaseLightResources walks
    // m_shadowedLights to find them, and with the count already at 0 it would find none, leaving
    // them locked in the cache.
    ReleaseLightResources();
    m_shadowedLights.SetCount(0);
    m_pointAndSpotLights.SetCount(0);
    m_areaLights.SetCount(0);
    m_scatteringLights.SetCount(0);
    m_skyLights.SetCount(0);

    m_directionalLights.SetCount(0);
    for (const Scenegraph::LightRecord& record : context->m_lights) {
        DeferredLightEntry entry;
        entry.m_light = record;
        // A directional light whose shadow a ray tracer draws is lit as one
        // shadowed light, with that shadow.
        const bool shadowed = record.castsShadows != 0 || record.rendererWord != 0 || record.iesLookupTexture ||
                              HasRayTracedShadows(record);
        // Casting shadows isn't the only way onto this list. An omni light without shadows but
        // with an IES texture goes here too, since the path for single lights binds that texture
        // and the batches of unshadowed lights don't.
        if (shadowed && !m_rayTracedLightingActive) {
            m_shadowedLights.PushBack(entry);
        } else {
            // Among unshadowed lights the kind picks the list. Omni-ambient lights go on none, as
            // their colour is summed straight from context->m_lights when the ambient term is
            // made. Kinds without a case, multi-point and mesh lights among them, join the
            // shadowed list, because EvaluateShadowedLights is where their GPU lists are lit.
            switch (record.kind) {
            case kDirectional: m_directionalLights.PushBack(entry); break;
            case kOmni:
            case kSpot: m_pointAndSpotLights.PushBack(entry); break;
            case kArea: m_areaLights.PushBack(entry); break;
            case kOmniAmbient: break;
            case kSky: m_skyLights.PushBack(entry); break;
            default: m_shadowedLights.PushBack(entry); break;
            }
        }
        // This comes on top of the sorting above, so a light can be on two lists: one lights the
        // surfaces, and this one feeds GenerateLightScattering.
        if ((record.kind == kOmni || record.kind == kSpot) && record.scatteringIntensity > kScatteringThreshold)
            m_scatteringLights.PushBack(entry);
    }
    const uint32_t directionalCount = uint32_t(m_directionalLights.GetCount());
    // With 130 unshadowed directional lights, 2 are ignored. The comparison comes first because
    // the unsigned difference would wrap to a huge number with fewer than 128. The warning appears
    // once per renderer and not on every frame.
    const uint32_t ignored = directionalCount > kMaxDirectionalLights ? directionalCount - kMaxDirectionalLights : 0u;
    if (ignored && !m_directionalOverflowLogged) {
        TESS_LOG(Core::LogLevel::Warning, kSource, "numDirectionalLights < 128")
            << "Warning: " << ignored << " unshadowed directional lights beyond the first 128 are ignored.";
        m_directionalOverflowLogged = true;
    }
    UploadDirectionalLights(false);
}

// Filters by the chosen set of lights. Without a set, or for a record with neither a light node
// nor an owner, the answer is yes. A set that exists but has no links turns down every light that
// has a node.
bool DeferredRenderer::IsLightSelected(const Scenegraph::LightRecord& light) const
{
    const Scenegraph::BaseNode* node = light.lightNode ? light.lightNode : light.ownerNode;
    if (!m_lightSelection || !node) return true;
    for (uint32_t i = 0; i < m_lightSelection->GetNumLinks(); ++i)
        if (m_lightSelection->GetNode(i) == node) return true;
    return false;
}

// Writes the directional light buffer anew and sets m_directionalLightCount and
// m_maskedDirectionalLights to match. The buffer holds one list at a time, so a caller that
// uploads a layer's list calls again with false alone when it is done, to bring the frame's list
// back. The filters run after the cut at 128: a light the layer leaves out makes no room for one
// past the limit.
void DeferredRenderer::UploadDirectionalLights(bool splitMasked, RenderLayer* layer, RenderContext* context)
{
    ShaderShared::DirectionalLightBufferStruct directional;
    // Zeroed as a whole, since all of its bytes are copied to the GPU, the unused light slots
    // included.
    std::memset(&directional, 0, sizeof(directional));
    m_maskedDirectionalLights.SetCount(0);
    uint32_t count = 0;
    // The buffer holds 128 lights; further ones are left out.
    const uint32_t total = std::min(uint32_t(m_directionalLights.GetCount()), kMaxDirectionalLights);
    for (uint32_t i = 0; i < total; ++i) {
        const DeferredLightEntry& entry = m_directionalLights[i];
        const Scenegraph::LightRecord& record = entry.m_light;
        if (!IsLightSelected(record)) continue;
        if (layer && context && !layer->IsLightIncluded(record.lightNode, context)) continue;
        // A light that leaves baked objects out needs an object mask, and the records filled here
        // get none. Such a light is put aside, and EvaluateLayerLights runs it through
        // EvaluateBatch, where FillDeferredLight writes the mask.
        if (splitMasked && record.lightNode && record.lightNode->m_bakedObjectMask) {
            m_maskedDirectionalLights.PushBack(entry);
            continue;
        }
        ShaderShared::DeferredDirectionalLight& d = directional.DirectionalLights[count++];
        d.m_colour = {record.colour[0], record.colour[1], record.colour[2], record.colour[3]};
        d.m_shadowColour = {record.colour2[0], record.colour2[1], record.colour2[2], record.colour2[3]};
        Core::Vector3 v = record.direction;
        const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // A direction of length zero is passed on as it is, because dividing by its length would
        // put NaN into the buffer.
        if (length > 0.0f) v = Core::Vector3(v.x / length, v.y / length, v.z / length);
        d.m_direction = {v.x, v.y, v.z};
        // How much of the layer's baked shadows the light takes.
        d.m_shadowFadeAmount = record.applyBakedShadows ? 1.0f : 0.0f;
    }
    directional.NumDirectionalLights = count;
    m_directionalLightCount = count;
    if (m_directionalLightBuffer)
        if (void* p = m_directionalLightBuffer->Lock()) {
            std::memcpy(p, &directional, sizeof(directional));
            m_directionalLightBuffer->Unlock();
        }
}

// Gives the shadow maps and GPU light lists of the shadowed lights back to the cache and strips
// the entries down to their light records. With the pointers cleared, a second call finds nothing
// to give back. That matters because it runs after the output copy, again when the next frame
// gathers its lights, and in the destructor.
void DeferredRenderer::ReleaseLightResources()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    for (DeferredLightEntry& e : m_shadowedLights) {
        if (cache) {
            auto give = [&](D3D11::RenderTargetCache::EntryList& list, const Core::RefCounter* resource) {
                if (resource) cache->UnlockCacheEntry(list, resource);
            };
            // The list named on each line has to be the cache's list for that kind of resource. A
            // new resource in the entry needs a line here as well, or it would stay locked after
            // the frame.
            give(cache->GetDepthStencilList(), e.m_shadowDepth);
            give(cache->GetRenderTargetList(), e.m_shadowNormal);
            give(cache->GetRenderTargetList(), e.m_opacityShadow);
            give(cache->GetDepthTextureArrayList(), e.m_pointShadow);
            give(cache->GetTextureArrayList(), e.m_reserved);
            give(cache->GetRenderTargetList(), e.m_minMaxDepth);
            give(cache->GetTextureList(), e.m_varianceShadowMap);
            give(cache->GetTextureArrayList(), e.m_variancePointShadow);
            give(cache->GetRenderTargetList(), e.m_secondShadowTarget);
            give(cache->GetStructuredBufferList(), e.m_deepShadowBuffer);
            give(cache->GetStructuredBufferList(), e.m_gpuLightBuffer);
            give(cache->GetStructuredBufferList(), e.m_gpuLightCount);
            give(cache->GetTextureList(), e.m_deepShadowCounters);
            give(cache->GetVolumeTextureList(), e.m_deepShadowVolume);
        }
        DeferredLightEntry cleared;
        cleared.m_light = e.m_light;
        e = cleared;
    }
    if (m_shadowHooks) m_shadowHooks->ReleaseFrameResources(*this);
}

// Changes the copies held in m_shadowedLights, so it counts from GatherLights up to the next
// gathering, which copies the records afresh. FillDeferredLight then gives the light a shadow
// amount of 1 even if it casts none itself. The result is false for a null light and for one that
// isn't on the shadowed list.
bool DeferredRenderer::AttachBakedShadow(const Scenegraph::LightNode* light, D3D11::RenderTarget* buffer)
{
    bool attached = false;
    for (DeferredLightEntry& e : m_shadowedLights)
        if (light && e.m_light.lightNode == light) {
            e.m_light.bakedShadowBuffer = buffer;
            attached = true;
        }
    return attached;
}

// ---------------------------------------------------------------- the GPU light record

void DeferredRenderer::FillDeferredLight(ShaderShared::DeferredLight& out, const DeferredLightEntry& entry,
                                         const RenderManager* manager)
{
    // Turns a light's record and its entry into the struct the shaders read. The struct is zeroed
    // first, so that a field its kind doesn't set, such as the cone cosines of an omni light, is 0
    // and not a leftover from the last light in the mapped buffer.
    const Scenegraph::LightRecord& l = entry.m_light;
    std::memset(&out, 0, sizeof(out));
    // Core matrices keep their translation in the last row, and the shader struct gets them with
    // rows and columns swapped: m[3][0] lands in o.m[0][3].
    auto transpose = [](const Core::Matrix44& m, ShaderShared::float4x4& o) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) o.m[c][r] = m.m[r][c];
    };
    transpose(l.transform, out.m_worldTransform);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.m_shadowTransform.m[c][r] = entry.m_shadowTransform[r][c];
    Core::Matrix44 flip;
    if (l.kind == kSpot) { // rotation about y by pi
        flip.m[0][0] = -1.0f;
        flip.m[2][2] = -1.0f;
    }
    transpose(Core::MatrixInverse(nullptr, flip * l.transform), out.m_viewToLocalTransform);
    transpose(l.view, out.m_viewTransform);
    transpose(l.view * l.projection, out.m_viewProjectionTransform);
    out.m_colour = {l.colour[0], l.colour[1], l.colour[2], l.colour[3]};
    out.m_shadowColour = {entry.m_shadowColour[0], entry.m_shadowColour[1], entry.m_shadowColour[2],
                          entry.m_shadowColour[3]};
    out.m_ambientColour = {l.ambientColour[0], l.ambientColour[1], l.ambientColour[2], l.ambientColour[3]};
    out.m_position = {l.position.x, l.position.y, l.position.z};
    out.m_attenuationInner = l.innerAttenuation;
    Core::Vector3 d = l.direction;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length > 0.0f) d = Core::Vector3(d.x / length, d.y / length, d.z / length);
    out.m_direction = {d.x, d.y, d.z};
    // A directional light reaches every tile.
    out.m_attenuationOuter = l.kind == kDirectional ? 0.0f : l.attenuation;
    if (l.kind == kSpot) {
        // The record holds full cone angles, and the shader gets the cosines of the half angles. A
        // cone of 60 degrees gives cos 30 = 0.866 here and tan 30 = 0.577 in m_tanConeAngle.
        out.m_coneAngleCosInner = std::cos(l.innerCone * 0.5f);
        out.m_coneAngleCosOuter = std::cos(l.cone * 0.5f);
    }
    out.m_shadowAmount = l.castsShadows || l.bakedShadowBuffer ? 1.0f : 0.0f;
    out.m_shadowBluriness = l.shadowSoftness;
    // The shader's type numbers are one below the kinds, so kind 3 is sent as 2. Kind 0 stays 0,
    // as subtracting would wrap the unsigned value.
    out.m_lightType = l.kind > 0 ? uint32_t(l.kind - 1) : 0u;
    out.m_tanConeAngle = std::tan(l.cone * 0.5f);
    // Squared, which makes low settings fall off faster: 0.5 is sent as 0.25 and 0.1 as 0.01.
    out.m_scatterAmount = l.scatteringIntensity * l.scatteringIntensity;
    uint32_t flags = 0;
    if (l.applyBakedShadows) flags |= DEFERRED_LIGHT_FLAG_BAKED_SHADOWS;
    if (l.falloffMode == 1) flags |= DEFERRED_LIGHT_FLAG_INVERSE_SQUARE;
    if (l.lightingModel == 1) flags |= DEFERRED_LIGHT_FLAG_PHYSICAL;
    if (l.disableConeAttenuation) flags |= DEFERRED_LIGHT_FLAG_NO_CONE_ATTENUATION;
    if (l.invertShadows) flags |= DEFERRED_LIGHT_FLAG_INVERT_SHADOWS;
    if (l.iesLookupTexture) flags |= DEFERRED_LIGHT_FLAG_IES;
    if (l.singleSided) flags |= DEFERRED_LIGHT_FLAG_SINGLE_SIDED;
    if (l.kind == kDirectional) flags |= DEFERRED_LIGHT_FLAG_DIRECTIONAL;
    // The shift is packed into five bits, room for 0 to 31. A shift of 0 and a light without a
    // channel (-1) both leave these bits at 0, so the flags alone can't tell them apart. Callers
    // therefore set m_shadowAmount to 0 for a light without a channel.
    if (entry.m_shadowChannelShift > 0)
        flags |= uint32_t(entry.m_shadowChannelShift & 31) << DEFERRED_LIGHT_SHADOW_CHANNEL_SHIFT;
    out.m_flags = flags;
    out.m_areaLightScale = {l.scale.x, l.scale.y, l.scale.z};
    out.m_areaLightType = 0;
    // With linear colour a falloff power of 2 is sent as 4.4. After a display curve of 1 / 2.2 the
    // light then falls off on screen as the power of 2 would.
    const float gamma = manager && manager->m_linearColour ? 2.2f : 1.0f;
    out.m_falloffPower = l.falloffPower * gamma;
    out.m_penumbraFalloffPower = l.penumbraFalloffPower * gamma;
    // Objects whose light is baked take none of the light's live light.
    out.m_affectedObjectsMask = l.lightNode ? ~(entry.m_exclusionMask | l.lightNode->m_bakedObjectMask) : 0xFFFFFFFFu;
    // The reciprocal of the projection's x scale. A light whose projection has a 0 there gets 0
    // instead of a division by zero.
    out.m_invProjXY = l.projection.m[0][0] != 0.0f ? 1.0f / l.projection.m[0][0] : 0.0f;
    const float farPlane = l.range;
    // These are the depth terms of a perspective projection with its near plane at 0.01, for
    // turning a depth back into a distance. A range of 100 gives 100 / 99.99 = 1.0001 and -1 /
    // 99.99 = -0.010001. A range equal to the near plane would divide by zero, so the four values
    // then stay 0.
    const float span = farPlane - 0.01f;
    if (span != 0.0f)
        out.m_backProjectProperties = {farPlane / span, -0.01f * farPlane / span, 0.01f, farPlane};
}

// ---------------------------------------------------------------- steps built further on

void DeferredRenderer::GenerateOITOffsetCount(RenderContext* context, RenderManager* manager)
{
    OrderIndependentTransparency::GenerateOITOffsetCountTexture(context, manager, GetLightingEffect());
}

void DeferredRenderer::ResolveAlphaOIT(RenderContext* context, RenderManager* manager)
{
    m_shadowHooks->ResolveAlphaOIT(*this, context, manager);
}

// ---------------------------------------------------------------- GPU helpers

namespace {

// Null without a device. The steps below take that as nothing to do, so they don't test the device
// for the cache's sake.
D3D11::RenderTargetCache* DeferredCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

// Binds by semantic. An effect that doesn't declare the semantic is passed over in silence, so the
// same binding code serves effects that use just a part of it. A null buffer unbinds the slot.
void SetSRV(BaseShader* e, const char* semantic, D3D11::StructuredBuffer* b)
{
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic(semantic))
        p->SetShaderResourceView(b ? b->GetShaderResourceView() : nullptr);
}
void SetSRV(BaseShader* e, const char* semantic, D3D11::RawBuffer* b)
{
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic(semantic))
        p->SetShaderResourceView(b ? b->GetShaderResourceView() : nullptr);
}
// A buffer has to be unbound here before a later pass reads it through SetSRV. Direct3D 11 doesn't
// keep one resource bound for writing and for reading at once and would drop the read binding. The
// null in such a call needs its cast, since the overloads for structured and raw buffers make a
// bare nullptr ambiguous.
void SetUAV(BaseShader* e, const char* semantic, D3D11::StructuredBuffer* b)
{
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic(semantic))
        p->SetUnorderedAccessView(b ? b->GetUnorderedAccessView() : nullptr);
}
void SetUAV(BaseShader* e, const char* semantic, D3D11::RawBuffer* b)
{
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic(semantic))
        p->SetUnorderedAccessView(b ? b->GetUnorderedAccessView() : nullptr);
}
void SetUInt(BaseShader* e, const char* semantic, uint32_t v)
{
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic(semantic)) p->SetUInt(v);
}
void SetFloat4(BaseShader* e, const char* semantic, const float* v)
{
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic(semantic)) p->SetFloat4(v);
}
// Constant buffers are looked up by variable name, where the helpers above go by semantic.
void SetConstantBuffer(BaseShader* e, const char* name, D3D11::ConstantBuffer* b)
{
    if (D3D11::ShaderParam* p = e->GetVariableByName(name)) p->SetConstantBuffer(b);
}

bool DeferredHasTechnique(BaseShader* e, const char* technique) { return e && e->GetTechnique(technique); }

// A single light's projected image and IES profile, with the projection's
// transform and amount.
void BindLightTextures(BaseShader* e, const Scenegraph::LightRecord& light)
{
    // Null textures are bound as well. Otherwise a light without an image or a profile would be
    // lit with those of the light before it.
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("PROJECTLIGHTTEXTURE")) p->SetTexture(light.projectTexture);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("IESLOOKUPTEXTURE")) p->SetTexture(light.iesLookupTexture);
    SetUInt(e, "PROJECTEDTEXTUREENABLED", light.projectTexture ? 1u : 0u);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("TEXTUREPROJECTIONTRANSFORM"))
        p->SetMatrix(light.projectionTexture);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("TEXTUREPROJECTIONAMOUNT"))
        p->SetFloat(light.projectionMapAmount);
}

// Dispatches x by y by z groups of the technique; false without it.
bool RunDirect(BaseShader* e, RenderContext* context, const char* technique, uint32_t x, uint32_t y, uint32_t z)
{
    if (!e || !e->SetTechnique(e->GetTechnique(technique))) return false;
    e->DispatchAllPasses(*context, x, y, z);
    return true;
}

// Dispatches the technique with GPU-written arguments.
bool RunIndirect(BaseShader* e, RenderContext* context, const char* technique,
                 D3D11::DrawIndirectArgumentBuffer* arguments)
{
    if (!e || !arguments || !e->SetTechnique(e->GetTechnique(technique))) return false;
    e->DispatchAllPassesIndirect(*context, arguments);
    return true;
}

// Draws the technique without vertex streams: with GPU-written draw
// arguments, or (without them) the given number of vertices.
bool DrawIndirect(BaseShader* e, RenderContext* context, const char* technique,
                  D3D11::DrawIndirectArgumentBuffer* arguments, uint32_t vertexCount = 0)
{
    // No vertex buffer or input layout is bound, so the vertex shader has to build its corners
    // from the vertex index. The vertex count is used just when there is no argument buffer; with
    // neither of them there is nothing to draw and the result is false.
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (!gpu || !e || (!arguments && vertexCount == 0) || !e->SetTechnique(e->GetTechnique(technique))) return false;
    BaseShader::BindStandardSemantics(*context, e->GetStandardParameters());
    const uint32_t passes = e->Begin();
    for (uint32_t i = 0; i < passes; ++i) {
        // A pass that can't start ends the loop, but not the method: End still runs and closes
        // what Begin opened.
        if (!e->BeginPass(i)) break;
        gpu->IASetInputLayout(nullptr);
        gpu->IASetPrimitiveTopology(Platform::Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        if (arguments)
            arguments->DrawInstances();
        else
            gpu->Draw(vertexCount, 0);
        e->EndPass();
    }
    e->End();
    return true;
}

// Takes the pointer by reference and clears it, so that the same resource can't be given back
// twice through it. It is cleared without a cache too, when there is nowhere to return it.
template <class T>
void Give(D3D11::RenderTargetCache* cache, D3D11::RenderTargetCache::EntryList& list, T*& resource)
{
    if (resource && cache) cache->UnlockCacheEntry(list, resource);
    resource = nullptr;
}

// The camera state a step may change, put back when it ends.
struct CameraState {
    // The copies are taken on construction and written back by the destructor, so an early return
    // restores the camera too. UpdateViewMatrices runs last, as it rebuilds the derived matrices
    // from the restored ones. The context's m_world isn't covered: the light loops that change it
    // put it back themselves.
    explicit CameraState(RenderContext* context)
        : m_context(context), m_view(context->m_view), m_projection(context->m_projection),
          m_eye(context->m_cameraPosition), m_views(context->m_activeViewState), m_layer(context->m_currentRenderLayer),
          m_camera(context->m_camera)
    {
    }
    ~CameraState()
    {
        m_context->m_view = m_view;
        m_context->m_projection = m_projection;
        m_context->m_cameraPosition = m_eye;
        m_context->m_activeViewState = m_views;
        m_context->m_currentRenderLayer = m_layer;
        m_context->m_camera = m_camera;
        m_context->UpdateViewMatrices();
    }
    RenderContext* m_context;
    Core::Matrix44 m_view, m_projection;
    Core::Vector3 m_eye;
    MultiViewState m_views;
    RenderLayer* m_layer;
    Scenegraph::BaseCameraNode* m_camera;
};

// Lighting a layer sees it from the eye it was set up with, where it has one.
void UseLayerEye(RenderContext* context, const RenderLayer* layer)
{
    // Writes the eye into the context and doesn't undo it. Callers hold a CameraState around it,
    // or the next layer would be lit from this layer's eye.
    if (layer->m_hasEyePosition)
        context->m_cameraPosition = Core::Vector3(layer->m_eyePosition[0], layer->m_eyePosition[1], layer->m_eyePosition[2]);
}

uint32_t LayerSampleCount(const RenderLayer* layer)
{
    // At least 1, so a layer without a colour target, or with a reported count of 0, takes the
    // single-sample path and the number can be used as a factor.
    return layer->GetColourTarget() ? std::max(1u, layer->GetColourTarget()->GetSampleCount()) : 1u;
}

} // namespace

void DeferredRenderer::BindGBuffer(RenderContext* context, RenderLayer* layer, BaseShader* effect)
{
    layer->BindGBufferTextures(context, effect);
    // With one sample the textures bound above are enough. With more, the multisample views are
    // bound in addition, under semantics of their own, so that a shader can read the samples one
    // by one. A missing target binds null and so clears the slot.
    if (LayerSampleCount(layer) <= 1) return;
    auto ms = [&](const char* semantic, D3D11::Texture* texture) {
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic))
            p->SetShaderResourceView(texture ? texture->GetMultisampleView() : nullptr);
    };
    auto target = [](D3D11::RenderTarget* t) { return t ? t->GetTexture() : nullptr; };
    ms("COLOURBUFFERMS", target(layer->m_colourTarget));
    ms("NORMALBUFFERMS", target(layer->m_normalTarget));
    ms("SPECULARBUFFERMS", target(layer->m_specularTarget));
    ms("BAKEDLIGHTINGBUFFERMS", target(layer->m_bakedLightingTarget));
    D3D11::DepthStencil* depth = layer->GetDepthStencil(context);
    ms("DEPTHBUFFERMS", depth ? depth->GetTexture() : nullptr);
}

// Binds the tile buffers for reading. GenerateTileMSAAList writes the same buffers and has to
// unbind them first, which it does before it returns.
void DeferredRenderer::BindTiles(BaseShader* effect, DeferredLayerTiles& tiles)
{
    SetSRV(effect, "DEFERREDTILEINFOBUFFER", tiles.m_tileInfo);
    SetSRV(effect, "DEFERREDTILEINFOCOUNTBUFFER", tiles.m_tileCount);
    SetSRV(effect, "PIXELSAMPLEINFOBUFFER", tiles.m_pixelSampleInfo);
    SetSRV(effect, "SAMPLESURFACEBUFFER", tiles.m_sampleSurfaces);
}

// ---------------------------------------------------------------- tiled lighting

void DeferredRenderer::AccumulateLighting(RenderContext* context, RenderManager* manager)
{
    context->UpdateViewMatrices();
    context->UpdateWorldProducts();
    // Decided for every layer before the effects are tested, so m_litKept holds this frame's
    // answer even if the step then returns. CompositeLighting reads that mark later.
    for (int32_t i = 0; i < manager->GetRenderLayerCount(); ++i) DecideLitKeep(context, manager, manager->GetRenderLayer(i));
    if (!GetLightingEffect() || !GetCompositingEffect()) return;
    m_rayTracedLightingActive = m_rayTracingStructure && m_rayTraceLightingEffect && m_rayTracedLightingRequested;
    // A layer that keeps its lit result is neither classified nor lit.
    {
        CameraState saved(context);
        // Tells GenerateTileMSAAList that lighting follows at once, which allows it to add the
        // directional lights while it classifies. With ray-traced lighting the flag stays off,
        // since the method then ends with the tiles classified and unlit.
        m_classifyingBeforeLighting = !m_rayTracedLightingActive;
        for (int32_t i = 0; i < manager->GetRenderLayerCount(); ++i) {
            RenderLayer* layer = manager->GetRenderLayer(i);
            if (layer->m_hasGBufferContent && !layer->m_litKept) GenerateTileMSAAList(context, manager, layer);
        }
        m_classifyingBeforeLighting = false;
    }
    if (m_rayTracedLightingActive) return;
    // Runs when the layers are classified and the scope above has put the camera back. A layer
    // with lighting turned off is left out here but has its tiles all the same, because the
    // composite works from them.
    for (int32_t i = 0; i < manager->GetRenderLayerCount(); ++i) {
        RenderLayer* layer = manager->GetRenderLayer(i);
        if (layer->m_lightingEnabled && layer->m_hasGBufferContent && !layer->m_litKept)
            EvaluateLightingForLayer(context, manager, layer);
    }
}

namespace {

// Folds a light's record but its padding; false for a light whose shape
// or textures may change behind the same pointers.
bool FoldLightRecord(uint64_t& hash, const Scenegraph::LightRecord& l)
{
    if (l.areaShape || l.projectTexture || l.iesLookupTexture || l.bakedShadowBuffer) return false;
    using Record = Scenegraph::LightRecord;
    // The record is folded in two runs and a few single fields, which leaves out its padding:
    // those bytes have no defined content and could change the key for an unchanged light. The
    // runs depend on the order of the fields in LightRecord. A field added outside them has to be
    // folded by hand, or a change to it would leave an outdated lit image on show.
    const auto bytes = [&](size_t from, size_t to) {
        Core::FoldDigest(hash, reinterpret_cast<const uint8_t*>(&l) + from, to - from);
    };
    bytes(0, offsetof(Record, lightingModel) + sizeof(l.lightingModel));
    bytes(offsetof(Record, invertShadows), offsetof(Record, controllerTimes) + sizeof(l.controllerTimes));
    const auto fold = [&hash](const auto& value) { Core::FoldDigest(hash, &value, sizeof(value)); };
    fold(l.rendererWord);
    fold(l.lightNode);
    fold(l.rendererWords);
    fold(l.shadowSlot);
    fold(l.sourceLightNode);
    fold(l.ownerNode);
    return true;
}

} // namespace

// Makes a key from what a layer's lit image depends on, so an equal key on a later frame means the
// image can be used again. 0 means the layer can't be kept, which is why a hash that happens to be
// 0 is returned as 1. The long test turns away what the key doesn't cover, such as shadows, sky
// lights, lighting jobs and several samples. A new input to the lighting has to be folded in or
// turned away there.
uint64_t DeferredRenderer::LitInputsKey(RenderContext* context, RenderManager* manager, RenderLayer* layer)
{
    uint64_t hash = layer->m_keptGBufferKey;
    if (hash == 0 || !layer->m_deferred || !layer->m_hasGBufferContent || layer->m_bakedShadowTarget
        || LayerSampleCount(layer) > 1 || m_rayTracingStructure || m_rayTracedLightingRequested || m_lightSelection
        || m_shadowedLights.GetCount() > 0 || m_skyLights.GetCount() > 0 || m_scatteringLights.GetCount() > 0
        || manager->GetLightingJobCount() > 0 || ViewModeTechnique(manager->m_renderMode, manager->m_forwardLighting))
        return 0;
    // The program's own effects, reading nothing of the frame but the
    // camera and the viewport.
    BaseShader* lighting = GetLightingEffect();
    BaseShader* compositing = GetCompositingEffect();
    if (!lighting || !compositing || lighting != Defaults().lighting.Get() || compositing != Defaults().compositing.Get()
        || !lighting->ReadsViewSemanticsOnly() || !compositing->ReadsViewSemanticsOnly())
        return 0;
    const auto fold = [&hash](const auto& value) { Core::FoldDigest(hash, &value, sizeof(value)); };
    fold(lighting);
    fold(compositing);
    // The camera as the lighting sees it (the G-buffer's key holds the
    // layer's view).
    RenderManager::FoldCameraDigest(hash, *context);
    fold(layer->m_eyePosition);
    fold(layer->m_hasEyePosition);
    fold(layer->m_ambientColour);
    const float values[3] = {layer->m_compositeKey, layer->m_specularScale, layer->m_albedoColourBlend};
    fold(values);
    const int32_t modes[3] = {layer->m_lightingEnabled, int32_t(manager->m_linearColour),
                              int32_t(manager->m_forwardLighting)};
    fold(modes);
    const int32_t count = context->m_lights.GetCount();
    fold(count);
    for (const Scenegraph::LightRecord& light : context->m_lights) {
        // Lights the layer doesn't take are folded as well, next to a word that says whether it
        // takes them. Linking a light to the layer or removing it thus changes the key, although
        // the light's own record stays the same.
        if (!FoldLightRecord(hash, light)) return 0;
        const uint32_t words[2] = {layer->IsLightIncluded(light.lightNode, context) ? 1u : 0u,
                                   light.lightNode ? light.lightNode->m_bakedObjectMask : 0u};
        fold(words);
    }
    return hash == 0 ? 1 : hash;
}

void DeferredRenderer::DecideLitKeep(RenderContext* context, RenderManager* manager, RenderLayer* layer)
{
    // Take a scene that stops changing, with key K. On the first frame K becomes the candidate and
    // the layer is lit. On the second K equals the candidate, so m_litKeyToKeep is set and
    // CompositeLighting has the result stored. From the third on the stored key can match, and
    // classification and lighting are left out for the layer.
    const uint64_t key = LitInputsKey(context, manager, layer);
    const D3D11::RenderTarget* kept = layer->m_keptLitTarget;
    const D3D11::RenderTarget* composite = layer->GetCompositionBuffer();
    // An equal key isn't enough. The kept image is copied into the composition buffer, so both
    // must agree in size, format and sample count; a resized layer is lit again.
    const bool keep = key != 0 && key == layer->m_keptLitKey && kept && composite
                      && kept->GetWidth() == composite->GetWidth() && kept->GetHeight() == composite->GetHeight()
                      && kept->GetFormat() == composite->GetFormat()
                      && kept->GetSampleCount() == composite->GetSampleCount();
    RenderLayer::CountKeptFrame(layer->m_keptLitFrames, keep, kSource, "the lit layer", "lit again");
    if (!keep) layer->DropKeptLitResult();
    layer->m_litKept = keep;
    // A key seen on two frames in a row is held after the composite (a
    // light that moves on every frame costs no copy).
    layer->m_litKeyToKeep = !keep && key != 0 && key == layer->m_litCandidateKey ? key : 0;
    layer->m_litCandidateKey = key;
}

// Tells whether the unshadowed directional lights would be the first light on the layer, which
// allows them to be added during classification. A point, spot, area or sky light in the frame
// gives no, even one this layer leaves out, and so does a baked shadow. After a yes the buffer
// holds the layer's own list, and the caller has to upload the frame's list again; after a no it
// holds the frame's list.
bool DeferredRenderer::DirectionalLightsFirst(RenderLayer* layer, RenderContext* context)
{
    if (!m_classifyingBeforeLighting || !layer->m_lightingEnabled || layer->m_bakedShadowTarget ||
        !m_directionalLightBuffer || m_pointAndSpotLights.GetCount() || m_areaLights.GetCount() ||
        m_skyLights.GetCount())
        return false;
    // The layer's own list, as its lighting uploads it; lights that leave
    // baked objects out go first in the lighting pass.
    UploadDirectionalLights(true, layer, context);
    if (m_directionalLightCount && m_maskedDirectionalLights.GetCount() == 0) return true;
    UploadDirectionalLights(false);
    return false;
}

void DeferredRenderer::ReleaseTiles(DeferredLayerTiles& t)
{
    D3D11::RenderTargetCache* cache = DeferredCache();
    if (cache) {
        Give(cache, cache->GetStructuredBufferList(), t.m_sampleCounts);
        Give(cache, cache->GetStructuredBufferList(), t.m_tileInfo);
        Give(cache, cache->GetStructuredBufferList(), t.m_pixelSampleInfo);
        Give(cache, cache->GetStructuredBufferList(), t.m_sampleSurfaces);
        Give(cache, cache->GetStructuredBufferList(), t.m_lighting);
        Give(cache, cache->GetRawBufferList(), t.m_tileCount);
    }
    // The assignment clears m_layer and m_tileDispatch along with the buffers. A caller that goes
    // on using the record has to save or set them itself, as GenerateTileMSAAList does with both.
    t = DeferredLayerTiles();
}

void DeferredRenderer::GenerateTileMSAAList(RenderContext* context, RenderManager* manager, RenderLayer* layer)
{
    BaseShader* c = GetCompositingEffect();
    D3D11::RenderTargetCache* cache = DeferredCache();
    if (!c || !cache || !layer || !layer->GetColourTarget() || !layer->m_deferred) return;
    // A layer that already has a record keeps its place in m_layerTiles. Its buffers go back to
    // the cache, as the size or sample count may have changed. The dispatch buffer doesn't depend
    // on either, so it is taken out before ReleaseTiles drops it and is used again further down.
    DeferredLayerTiles* held = GetLayerTiles(layer);
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> dispatch;
    if (held) {
        dispatch = held->m_tileDispatch;
        ReleaseTiles(*held);
    } else {
        m_layerTiles.emplace_back();
        held = &m_layerTiles.back();
    }
    DeferredLayerTiles& t = *held;
    t.m_layer = layer;
    BindGBuffer(context, layer, c);

    const uint32_t samples = LayerSampleCount(layer);
    // The sample count is rounded up to the next variant there is: 2 samples run the technique for
    // 4, and 6 samples the one for 8.
    const char* technique = samples < 2    ? "GenerateTileMSAAList1Sample"
                            : samples <= 4 ? "GenerateTileMSAAList4Samples"
                            : samples <= 8 ? "GenerateTileMSAAList8Samples"
                                           : "GenerateTileMSAAList16Samples";
    if (!DeferredHasTechnique(c, technique)) {
        // Without the technique the record stays without buffers. The lighting and the composite
        // notice that by testing m_tileInfo. The transparency samples don't depend on the tiles,
        // so they are sorted on this way out too.
        OrderIndependentTransparency::SortOITSamples(context, layer, GetLightingEffect());
        return;
    }
    // A layer of one sample lit next, without baked shadows, whose first
    // light is its unshadowed directional lights has them lit here, on the
    // surfaces classification reads anyway (from the layer's eye, as the
    // lighting pass sees it).
    std::optional<CameraState> saved;
    // DirectionalLightsFirst stands last in the test because it rewrites the directional light
    // buffer. It must not run when the sample count or a missing technique has already ruled the
    // shortcut out.
    const bool directional = samples < 2 && DeferredHasTechnique(c, "GenerateTileMSAAList1SampleDirectional") &&
                             DirectionalLightsFirst(layer, context);
    if (directional) {
        technique = "GenerateTileMSAAList1SampleDirectional";
        saved.emplace(context);
        UseLayerEye(context, layer);
        SetConstantBuffer(c, "DirectionalLightBuffer", m_directionalLightBuffer);
    }
    // Rounded up, so a width one pixel past a whole number of tiles gets one more column. A slot
    // below stands for one sample of one pixel in one tile, so a layer of 4 samples needs four
    // times the slots of a plain one.
    t.m_tilesX = (layer->GetColourTarget()->GetWidth() + DEFERRED_TILE_SIZE - 1) / DEFERRED_TILE_SIZE;
    t.m_tilesY = (layer->GetColourTarget()->GetHeight() + DEFERRED_TILE_SIZE - 1) / DEFERRED_TILE_SIZE;
    t.m_samples = samples;
    const uint32_t tiles = t.TileCount(), slots = tiles * DEFERRED_TILE_PIXELS * samples;
    if (tiles == 0) return;
    t.m_tileInfo = cache->GetStructuredBuffer(tiles * DEFERRED_TILE_INFO_WORDS, 4, false, false);
    t.m_pixelSampleInfo = cache->GetStructuredBuffer(tiles * DEFERRED_TILE_PIXELS, 8, false, false);
    t.m_sampleSurfaces = cache->GetStructuredBuffer(slots, 16, false, false);
    t.m_lighting = cache->GetStructuredBuffer(slots, 8, false, false);
    t.m_sampleCounts = cache->GetStructuredBuffer(slots, 4, false, false);
    t.m_tileCount = cache->GetRawBuffer(16);
    // All or nothing: when one buffer is missing, the others go back. ReleaseTiles also clears
    // m_layer, so it is set again, and later lookups find this record instead of adding a second
    // one for the layer.
    if (!t.m_tileInfo || !t.m_pixelSampleInfo || !t.m_sampleSurfaces || !t.m_lighting || !t.m_sampleCounts ||
        !t.m_tileCount) {
        ReleaseTiles(t);
        t.m_layer = layer;
        return;
    }
    t.m_tileCount->ClearUnorderedAccessView();
    // The tiles with content, one word a record; the tiles' own pass and the
    // lighting's then run over these records alone.
    D3D11::StructuredBuffer* listed = cache->GetStructuredBuffer(tiles, 4, false, false);
    // Made on first use and then kept for later layers and frames. After a failed Create the Ref
    // is empty again, so the next layer tries once more.
    if (!m_classifyDispatch) {
        m_classifyDispatch.Reset(new D3D11::DrawIndirectArgumentBuffer());
        if (!m_classifyDispatch->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch)) m_classifyDispatch.Reset();
    }
    SetUAV(c, "RWCONTENTTILEBUFFER", listed);
    SetUAV(c, "RWDEFERREDTILEINFOBUFFER", t.m_tileInfo);
    SetUAV(c, "RWCOUNTERBUFFER", t.m_tileCount);
    SetUAV(c, "RWPIXELSAMPLEINFOBUFFER", t.m_pixelSampleInfo);
    SetUAV(c, "RWSAMPLESURFACEBUFFER", t.m_sampleSurfaces);
    SetUAV(c, "RWLIGHTINGMSAABUFFER", t.m_lighting);
    SetUAV(c, "RWTILEMSAACOUNTSBUFFER", t.m_sampleCounts);
    if (listed && m_classifyDispatch && m_generator) {
        GpuMarker marker("GenerateTileMSAAList");
        // Divided by the tile size a second time, because one group handles a square of
        // DEFERRED_TILE_SIZE by DEFERRED_TILE_SIZE tiles. Both counts are rounded up so that the
        // tiles at the right and bottom edges are tested too.
        RunDirect(c, context, samples < 2 ? "FindContentTiles1Sample" : "FindContentTilesMSAA",
                  (t.m_tilesX + DEFERRED_TILE_SIZE - 1) / DEFERRED_TILE_SIZE,
                  (t.m_tilesY + DEFERRED_TILE_SIZE - 1) / DEFERRED_TILE_SIZE, 1);
        // Turns the number of listed tiles into groups of 64, so 130 tiles with content run 3
        // groups however large the layer is. The next line records whether the directional lights
        // really went in: it takes both the variant chosen above and a dispatch that ran.
        m_generator->GenerateDispatchRaw(m_classifyDispatch, t.m_tileCount, 0, 64, tiles);
        t.m_directionalLit = RunIndirect(c, context, technique, m_classifyDispatch) && directional;
    } else {
        TESS_LOG(Core::LogLevel::Error, kSource, "listed && m_classifyDispatch && m_generator")
            << "no buffer for the tile list or its dispatch: the layer's tiles are left without records";
    }
    // Unbound here because the lighting and the composite read the same buffers through BindTiles.
    // The raw counter buffer follows on its own, as it needs the other overload.
    for (const char* s : {"RWCONTENTTILEBUFFER", "RWDEFERREDTILEINFOBUFFER", "RWPIXELSAMPLEINFOBUFFER",
                          "RWSAMPLESURFACEBUFFER", "RWLIGHTINGMSAABUFFER", "RWTILEMSAACOUNTSBUFFER"})
        SetUAV(c, s, static_cast<D3D11::StructuredBuffer*>(nullptr));
    SetUAV(c, "RWCOUNTERBUFFER", static_cast<D3D11::RawBuffer*>(nullptr));
    if (listed) cache->UnlockCacheEntry(cache->GetStructuredBufferList(), listed);
    // Forward drawing reads the frame's whole list again.
    if (directional) UploadDirectionalLights(false);
    // The lighting's dispatch arguments: the layer's buffer of the last
    // frame is written again.
    if (dispatch) t.m_tileDispatch = dispatch;
    else t.m_tileDispatch.Reset(new D3D11::DrawIndirectArgumentBuffer());
    // A reused dispatch buffer was created on an earlier frame, so Create is called for a new one
    // alone. These arguments are written for later passes: the light passes and the composite's
    // tile analysis both start from m_tileDispatch.
    if ((dispatch || t.m_tileDispatch->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch)) && m_generator)
        m_generator->GenerateDispatchRaw(t.m_tileDispatch, t.m_tileCount, 0, 64, tiles);
    OrderIndependentTransparency::SortOITSamples(context, layer, GetLightingEffect());
    (void)manager;
}

bool DeferredRenderer::RunLightTiles(RenderContext* context, BaseShader* e, DeferredLayerTiles& tiles,
                                     const char* visible, const char* evaluate)
{
    // The two-step pass behind most lights. The visible technique appends a job for the tiles a
    // light reaches, and the evaluate technique then lights just those jobs. The counter is reset
    // first, because a buffer from the cache can still carry the count of its last user. The
    // result is true when the first technique exists and had its job buffer, which doesn't mean
    // that light was added.
    D3D11::RenderTargetCache* cache = DeferredCache();
    if (!cache || !DeferredHasTechnique(e, visible)) return false;
    D3D11::StructuredBuffer* jobs = cache->GetStructuredBuffer(tiles.TileCount(), 16, true, true);
    if (!jobs) return false;
    jobs->ResetCounter();
    SetUAV(e, "RWLIGHTTILEJOBBUFFER", jobs);
    RunIndirect(e, context, visible, tiles.m_tileDispatch);
    SetUAV(e, "RWLIGHTTILEJOBBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    if (evaluate && DeferredHasTechnique(e, evaluate) && m_dispatchArguments) {
        // Sizes the second dispatch by the number of jobs appended. m_dispatchArguments is shared
        // with other passes and overwritten here, so a caller that dispatches with it has to write
        // its own arguments right before and can't rely on older ones.
        m_dispatchArguments->UpdateCountBuffer(jobs);
        SetSRV(e, "LIGHTTILEJOBBUFFER", jobs);
        RunIndirect(e, context, evaluate, m_dispatchArguments);
        SetSRV(e, "LIGHTTILEJOBBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    }
    cache->UnlockCacheEntry(cache->GetStructuredBufferList(), jobs);
    return true;
}

bool DeferredRenderer::EvaluateBatch(RenderContext* context, RenderLayer* layer, DeferredLayerTiles& tiles,
                                     const DynamicArray<DeferredLightEntry>& lights, D3D11::ConstantBuffer* buffer,
                                     const char* section, const char* technique, BaseShader* effect)
{
    // Lights a list in groups of kLightsPerBatch, with one bit of a 32-bit mask per light: 70
    // lights at 32 to a group run as 32, 32 and 6. A light that is left out keeps its slot and
    // just lacks its bit. With the second of three lights excluded, the mask is binary 101 and
    // NumDeferredLights is still 3. The slot itself isn't filled, so the shader has to go by the
    // mask.
    BaseShader* e = effect ? effect : GetLightingEffect();
    if (!e || !buffer || lights.GetCount() == 0) return false;
    GpuMarker marker(section);
    const uint32_t total = lights.GetCount();
    bool ran = false;
    for (uint32_t start = 0; start < total; start += kLightsPerBatch) {
        auto* b = static_cast<ShaderShared::DeferredLightBufferStruct*>(buffer->Lock());
        if (!b) return ran;
        uint32_t mask = 0;
        const uint32_t n = std::min(kLightsPerBatch, total - start);
        for (uint32_t k = 0; k < n; ++k) {
            const DeferredLightEntry& entry = lights[start + k];
            if (layer && !layer->IsLightIncluded(entry.m_light.lightNode, context)) continue;
            if (!IsLightSelected(entry.m_light)) continue;
            mask |= 1u << k;
            FillDeferredLight(b->DeferredLights[k], entry, context->GetRenderManager());
        }
        b->NumDeferredLights = n;
        buffer->Unlock();
        // When no light of the group is left, its dispatch is saved. The buffer is unlocked by
        // then, so the next group can lock it.
        if (!mask) continue;
        SetConstantBuffer(e, "DeferredLightBuffer", buffer);
        SetUInt(e, "AFFECTINGTILEDLIGHTMASK", mask);
        ran |= RunLightTiles(context, e, tiles, "EvaluateVisibleLightsPerTile", technique);
    }
    return ran;
}

namespace {

// Whether a light of the frame leaves baked objects out of its live light.
bool FrameHasBakedObjects(const RenderContext& context)
{
    // Asks about the frame's lights as a whole and not about one layer. One light with a mask is
    // enough, and a sky light counts through its own excluded objects.
    for (const Scenegraph::LightRecord& light : context.m_lights) {
        if (light.lightNode && light.lightNode->m_bakedObjectMask) return true;
        const auto* sky = dynamic_cast<const SkyLight*>(light.ownerNode);
        if (sky && sky->GetExcludedObjectMask()) return true;
    }
    return false;
}

} // namespace

void DeferredRenderer::EvaluateLightingForLayer(RenderContext* context, RenderManager* manager, RenderLayer* layer)
{
    BaseShader* e = GetLightingEffect();
    DeferredLayerTiles* tiles = GetLayerTiles(layer);
    // Needs the tiles that GenerateTileMSAAList made for this frame. A layer whose buffers
    // couldn't be had is passed over without an error.
    if (!e || !tiles || !tiles->m_tileInfo || !tiles->m_tileDispatch || !layer->GetColourTarget()) return;
    GpuMarker marker("EvaluateLightingForLayer");
    CameraState saved(context);
    UseLayerEye(context, layer);
    EvaluateLayerLights(context, manager, layer, *tiles);
    // With the camera back, the lighting jobs of the layer. Samples of
    // objects baked by chosen lights keep their lights' sum: the jobs'
    // light is in their bake.
    bool jobs = false;
    // Searched before the jobs are run, so that a layer none of them applies to pays nothing for
    // saving its baked samples.
    for (int32_t i = 0; i < manager->GetLightingJobCount() && !jobs; ++i)
        jobs = manager->GetLightingJob(i) && manager->GetLightingJob(i)->AppliesTo(layer);
    D3D11::StructuredBuffer* kept = nullptr;
    // Runs one group per tile record and unbinds both buffers again, so it can be used before and
    // after the jobs, which bind what they like in between. The local pointer kept is captured by
    // reference, because its buffer is taken from the cache after the lambda is made.
    auto bakedSlots = [&](const char* technique) {
        SetUAV(e, "RWLIGHTINGMSAABUFFER", tiles->m_lighting);
        SetUAV(e, "RWKEPTLIGHTINGBUFFER", kept);
        BindTiles(e, *tiles);
        m_generator->GenerateDispatchRaw(m_dispatchArguments, tiles->m_tileCount, 0, 1, tiles->TileCount());
        RunIndirect(e, context, technique, m_dispatchArguments);
        SetUAV(e, "RWKEPTLIGHTINGBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
        SetUAV(e, "RWLIGHTINGMSAABUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    };
    // Both techniques are asked for before the first one runs. Saving the samples without a way to
    // bring them back would be wasted work.
    if (jobs && FrameHasBakedObjects(*context) && m_generator && m_dispatchArguments && DeferredCache() &&
        DeferredHasTechnique(e, "KeepBakedSampleLighting") && DeferredHasTechnique(e, "RestoreBakedSampleLighting")) {
        // The same number of elements and the same 8 bytes as the lighting buffer, so a sample has
        // the same index in both and the shader can copy slot by slot.
        kept = DeferredCache()->GetStructuredBuffer(tiles->m_lighting->GetElementCount(), 8, false, false);
        if (kept) bakedSlots("KeepBakedSampleLighting");
    }
    for (int32_t i = 0; i < manager->GetLightingJobCount(); ++i)
        if (LightingRenderJob* job = manager->GetLightingJob(i); job && job->AppliesTo(layer))
            job->EvaluateLayer(context, manager, layer);
    if (kept) {
        bakedSlots("RestoreBakedSampleLighting");
        DeferredCache()->UnlockCacheEntry(DeferredCache()->GetStructuredBufferList(), kept);
    }
}


void DeferredRenderer::EvaluateLayerLights(RenderContext* context, RenderManager* manager, RenderLayer* layer,
                                           DeferredLayerTiles& layerTiles)
{
    BaseShader* e = GetLightingEffect();
    DeferredLayerTiles* tiles = &layerTiles;
    CameraState saved(context);
    // The layer's own list, with the lights that mask baked objects put aside in
    // m_maskedDirectionalLights for the second batch below.
    UploadDirectionalLights(true, layer, context);
    SetConstantBuffer(e, "DirectionalLightBuffer", m_directionalLightBuffer);
    SetConstantBuffer(e, "PoissonSamplesBuffer", m_jitteredGridBuffer);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("MATERIALPARAMETERSBUFFER"))
        p->SetStructuredBuffer(manager->GetBatchBuffer());
    SetUInt(e, "LINEARSPACELIGHTING", manager->m_linearColour ? 1u : 0u);
    // The unshadowed batches run with tile shadows off. EvaluateShadowedLights sets this switch
    // again for each group of lights, depending on whether it got a shadow buffer.
    SetUInt(e, "TILESHADOWSENABLED", 0);
    SetUInt(e, "GBUFFERSAMPLECOUNT", tiles->m_samples);
    BindGBuffer(context, layer, e);
    SetUInt(e, "BAKEDSHADOWSENABLED", layer->m_bakedShadowTarget ? 1u : 0u);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("BAKEDSHADOWBUFFER"))
        p->SetTexture(layer->m_bakedShadowTarget ? layer->m_bakedShadowTarget->GetTexture() : nullptr);
    BindTiles(e, *tiles);
    // Stays bound for writing through the light passes of this method and is unbound before the
    // volumetric step. The light passes add to the same slots, so one that replaced them would
    // lose the light before it.
    SetUAV(e, "RWLIGHTINGMSAABUFFER", tiles->m_lighting);

    // Read and cleared in one go. The flag says that classification has already put the
    // directional lights into this buffer, so their pass below is left out this once; running it
    // as well would count them twice.
    const bool directionalLit = tiles->m_directionalLit;
    tiles->m_directionalLit = false;
    EvaluateBatch(context, layer, *tiles, m_pointAndSpotLights, m_lightBuffer, "GenerateNonShadowedLighting",
                  "GenerateLighting");
    // Directional lights that leave out baked objects, with their masks.
    EvaluateBatch(context, layer, *tiles, m_maskedDirectionalLights, m_lightBuffer, "GenerateNonShadowedLighting",
                  "GenerateLighting");
    EvaluateBatch(context, layer, *tiles, m_areaLights, m_areaLightBuffer, "GenerateNonShadowedAreaLighting",
                  "GenerateLightingAreaLights");
    EvaluateSkyLights(context, manager, *tiles);
    if (m_directionalLightCount && !directionalLit && DeferredHasTechnique(e, "EvaluateUnshadowedDirectionalLights") &&
        m_generator && m_dispatchArguments) {
        GpuMarker marker("EvaluateDirectionalLights");
        m_generator->GenerateDispatchRaw(m_dispatchArguments, tiles->m_tileCount, 0, 1, tiles->TileCount());
        RunIndirect(e, context, "EvaluateUnshadowedDirectionalLights", m_dispatchArguments);
    }
    // Forward drawing reads the frame's whole list again.
    UploadDirectionalLights(false);
    // Rim lighting is optional in an effect, and it needs both halves: the first technique finds
    // the tiles and the second lights them.
    if (DeferredHasTechnique(e, "AnalyseRimLightingTiles") && DeferredHasTechnique(e, "GenerateRimLighting"))
        RunLightTiles(context, e, *tiles, "AnalyseRimLightingTiles", "GenerateRimLighting");
    EvaluateShadowedLights(context, manager, layer, *tiles);
    SetUAV(e, "RWLIGHTINGMSAABUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    AccumulateVolumetricLighting(context, layer);
}

void DeferredRenderer::EvaluateSkyLights(RenderContext* context, RenderManager* manager, DeferredLayerTiles& tiles,
                                         BaseShader* effect, D3D11::RawBuffer* pointCount)
{
    // Serves layers and point buffers alike. With a pointCount the techniques for points are
    // chosen and the dispatch is sized by points; without one it works on the layer's tile
    // records. An effect passed in replaces the lighting effect.
    BaseShader* e = effect ? effect : GetLightingEffect();
    if (!e || m_skyLights.GetCount() == 0) return;
    GpuMarker marker("GenerateSkyLighting");
    for (const DeferredLightEntry& light : m_skyLights) {
        auto* skyLight = dynamic_cast<SkyLight*>(light.m_light.ownerNode);
        // What follows is described by the sky light node, so a record whose owner is of another
        // type is logged and passed over, and the next sky light is tried.
        if (!skyLight) {
            TESS_LOG(Core::LogLevel::Error, kSource, "light.m_node && light.m_node->IsAKindOf(SkyLightNode::m_nodeTypeId)")
                << "Error: a sky light record without a sky light node";
            continue;
        }
        if (!IsLightSelected(light.m_light)) continue;
        SkyLightView sky;
        skyLight->DescribeSkyLight(manager, sky);
        D3D11::DepthStencil* atlas = sky.depthAtlas;
        // The atlas is a grid of square shadow maps. One 2048 wide with maps of 256 has 8 columns,
        // and the inverse sent below is 0.125. The size is raised to at least 1 to keep the
        // division valid, and without an atlas the counts and their inverses are 0.
        const uint32_t size = std::max(sky.shadowMapSize, 1u);
        const uint32_t columns = atlas ? atlas->GetWidth() / size : 0, rows = atlas ? atlas->GetHeight() / size : 0;
        SetUInt(e, "NUMSKYSHADOWMAPS", sky.numDirections);
        SetUInt(e, "NUMSKYSHADOWMAPSX", columns);
        SetSRV(e, "SKYSAMPLEPOSITIONBUFFER", sky.positionBuffer);
        SetSRV(e, "SKYSAMPLECOLOURBUFFER", sky.colourBuffer);
        SetSRV(e, "SKYSAMPLETRANSFORMBUFFER", sky.transformBuffer);
        if (D3D11::ShaderParam* p = e->GetVariableBySemantic("SKYCUBEENVMAP"))
            p->SetTextureArray(sky.environmentCube);
        const float inverse[2] = {columns ? 1.0f / float(columns) : 0.0f, rows ? 1.0f / float(rows) : 0.0f};
        if (D3D11::ShaderParam* p = e->GetVariableBySemantic("INVSKYSHADOWMAPSAMPLESIZE")) p->SetFloat2(inverse);
        if (D3D11::ShaderParam* p = e->GetVariableBySemantic("SKYDOMEVERTICALWEIGHT"))
            p->SetFloat(std::clamp(sky.domeVerticalWeight, 0.0f, 1.0f));
        if (D3D11::ShaderParam* p = e->GetVariableBySemantic("SKYBRIGHTNESS")) p->SetFloat(sky.brightness);
        // An object is lit when it is in the first mask and not in the second: 0xFF with 0x0F
        // excluded leaves 0xF0.
        SetUInt(e, "SKYAFFECTINGOBJECTMASK", sky.affectingObjectMask & ~sky.excludedObjectMask);
        SetUInt(e, "SKYGBUFFERSAMPLES", tiles.m_samples);
        SetUInt(e, "SKYSHADOWMAPSIZE", size);
        if (D3D11::ShaderParam* p = e->GetVariableBySemantic("WORLDTOSKY")) p->SetMatrix(sky.worldMatrix);
        if (sky.omnidirectional) {
            EvaluateOmnidirectionalSky(context, e, sky, tiles, pointCount);
            continue;
        }
        const char* technique = pointCount ? "EvaluateSkyLighting" : "EvaluateSkyLight";
        // This form of sky light needs its shadow atlas. Without the atlas or the technique this
        // sky adds nothing, and the loop goes on to the next one.
        if (!atlas || !DeferredHasTechnique(e, technique) || !m_generator || !m_dispatchArguments) continue;
        if (D3D11::ShaderParam* p = e->GetVariableBySemantic("SKYSHADOWMAPATLASTEXTURE")) p->SetTexture(atlas->GetTexture());
        MakeSkyDispatch(tiles, pointCount);
        RunIndirect(e, context, technique, m_dispatchArguments);
        // The atlas is unbound after the dispatch, since Direct3D 11 doesn't let a texture be read
        // while it is bound for drawing shadow maps into it.
        if (D3D11::ShaderParam* p = e->GetVariableBySemantic("SKYSHADOWMAPATLASTEXTURE")) p->SetTexture(nullptr);
    }
    // A linked environment may go before the effect does.
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("SKYCUBEENVMAP")) p->SetTextureArray(nullptr);
}

// The omnidirectional sky reads its imperfect shadow maps; without them (no
// point cache) it lights nothing.
void DeferredRenderer::EvaluateOmnidirectionalSky(RenderContext* context, BaseShader* e, const SkyLightView& sky,
                                                  DeferredLayerTiles& tiles, D3D11::RawBuffer* pointCount)
{
    D3D11::TextureArray* atlas = sky.imperfectAtlas;
    const char* technique = pointCount ? "EvaluateSkyLightingOmnidirectional" : "EvaluateSkyLightOmnidirectional";
    // The points and the tiles have separate techniques, as in EvaluateSkyLights, which has bound
    // the rest of the sky's values by now. This method adds the atlas, dispatches and unbinds it
    // again.
    if (!atlas || !DeferredHasTechnique(e, technique) || !m_generator || !m_dispatchArguments) return;
    MakeSkyDispatch(tiles, pointCount);
    D3D11::ShaderParam* p = e->GetVariableBySemantic("SKYIMPERFECTSHADOWMAPATLAS");
    if (!p || !p->GetVariable())
        TESS_LOG(Core::LogLevel::Error, kSource, "imperfectShadowMapAtlasParam->GetVariable() != 0")
            << "Error: the lighting effect has no imperfect shadow map atlas";
    else
        p->SetTextureArray(atlas);
    RunIndirect(e, context, technique, m_dispatchArguments);
    if (p && p->GetVariable()) p->SetTextureArray(nullptr);
}

void DeferredRenderer::MakeSkyDispatch(DeferredLayerTiles& tiles, D3D11::RawBuffer* pointCount)
{
    // Points are counted one by one, so they are split into groups of DEFERRED_POINT_TILE_SIZE,
    // while tile records get a group each. The last argument is the number of items there is room
    // for. The arguments are written again for each sky light, as other passes use the same
    // buffer.
    if (pointCount)
        m_generator->GenerateDispatchRaw(m_dispatchArguments, pointCount, 0, DEFERRED_POINT_TILE_SIZE,
                                         tiles.TileCount() * DEFERRED_POINT_TILE_SIZE);
    else
        m_generator->GenerateDispatchRaw(m_dispatchArguments, tiles.m_tileCount, 0, 1, tiles.TileCount());
}

void DeferredRenderer::AccumulateVolumetricLighting(RenderContext* context, RenderLayer* layer)
{
    TiledVolumetricLightingRenderer* volumetric = layer->m_volumetricLighting;
    if (!volumetric) return;
    GpuMarker marker("AccumulateVolumetricLighting");
    // The volume is prepared before the first light, because the calls below add their light to it
    // one after the other.
    volumetric->PrepareFrame(context, layer);
    // A light without a scattering amount lights no smoke.
    auto scatters = [](const DeferredLightEntry& light) { return light.m_light.scatteringIntensity > 0.0f; };
    for (const DeferredLightEntry& light : m_pointAndSpotLights)
        if (scatters(light)) volumetric->AccumulateLight(context, light);
    for (const DeferredLightEntry& light : m_areaLights)
        if (scatters(light)) volumetric->AccumulateLight(context, light);
    for (const DeferredLightEntry& light : m_shadowedLights) {
        if (!scatters(light)) continue;
        switch (light.m_light.kind) {
        case kSpot:
            // Either kind of shadow map is enough for the shadowed form. Without one the light is
            // still added, unshadowed. The maps belong to the light entries, so this has to run
            // before ReleaseLightResources gives them back.
            if (light.m_shadowDepth || light.m_varianceShadowMap)
                volumetric->AccumulateSpotLightShadowed(
                    context, light, light.m_shadowDepth ? light.m_shadowDepth->GetTexture() : nullptr,
                    light.m_varianceShadowMap);
            else
                volumetric->AccumulateLight(context, light);
            break;
        case kOmni:
            if (light.m_pointShadow || light.m_variancePointShadow)
                volumetric->AccumulatePointLightShadowed(context, light, light.m_pointShadow,
                                                         light.m_variancePointShadow);
            else
                volumetric->AccumulateLight(context, light);
            break;
        case kArea: volumetric->AccumulateLight(context, light); break;
        case kMeshArea:
            volumetric->AccumulateLightList(context, light, light.m_gpuLightBuffer, light.m_gpuLightCount);
            break;
        default: break;
        }
    }
}

void DeferredRenderer::EvaluateShadowedLights(RenderContext* context, RenderManager* manager, RenderLayer* layer,
                                              DeferredLayerTiles& tiles)
{
    BaseShader* e = GetLightingEffect();
    // Both lists hold pointers into m_shadowedLights, so that list must not grow or shrink until
    // this method ends. The loop sends a light one of three ways: straight to its GPU list, into
    // groups of four lit in one pass, or into the lights that are lit one at a time.
    m_batchedShadowedLights.SetCount(0);
    m_singleShadowedLights.SetCount(0);
    for (DeferredLightEntry& entry : m_shadowedLights) {
        // A shadowed light must come from a light node: one without is
        // reported and left out rather than followed.
        if (!entry.m_light.lightNode) {
            TESS_LOG(Core::LogLevel::Error, kSource, "lightNode != 0") << "Error: shadowed light without a light node";
            continue;
        }
        if (!layer->IsLightIncluded(entry.m_light.lightNode, context) || !IsLightSelected(entry.m_light)) continue;
        const int32_t kind = entry.m_light.kind;
        // A multi-point or mesh light whose GPU list couldn't be made has no buffer here and falls
        // through to the single lights. EvaluateTilesTechnique has no technique for those kinds,
        // so the light adds nothing.
        if ((kind == kMultiPoint || kind == kMeshArea) && entry.m_gpuLightBuffer) {
            EvaluateGpuLightList(context, manager, entry, tiles);
            continue;
        }
        // The slots for a projected image and an IES profile hold one light's textures, so a light
        // that has either can't share a pass with others.
        if (entry.m_light.projectTexture || entry.m_light.iesLookupTexture)
            m_singleShadowedLights.PushBack(&entry);
        else if (kind == kOmni || kind == kSpot)
            m_batchedShadowedLights.PushBack(&entry);
        else
            m_singleShadowedLights.PushBack(&entry);
    }
    // Makes one shadow buffer for up to four lights and binds it, or unbinds the slots and turns
    // tile shadows off when none could be made. The mask of 255 and the scale of 1 / 255 read
    // eight bits as a value from 0 to 1, so the shadows of four lights fit into 32 bits.
    auto shadowBuffers = [&](DeferredLightEntry* const* group, int32_t n, D3D11::Texture*& shadow,
                             D3D11::Texture*& depth) {
        const bool made = m_shadowHooks->MakeTileShadowBuffers(*this, context, manager, layer, group, n, shadow, depth);
        if (D3D11::ShaderParam* p = e->GetVariableBySemantic("TILESHADOWBUFFER")) p->SetTexture(made ? shadow : nullptr);
        if (D3D11::ShaderParam* p = e->GetVariableBySemantic("TILESHADOWDEPTHBUFFER"))
            p->SetTexture(made ? depth : nullptr);
        SetUInt(e, "TILESHADOWSENABLED", made ? 1u : 0u);
        if (D3D11::ShaderParam* p = e->GetVariableBySemantic("SHADOWINTSCALE")) p->SetFloat(1.0f / 255.0f);
        SetUInt(e, "SHADOWINTMASK", 255);
        return made;
    };
    const int32_t batched = m_batchedShadowedLights.GetCount();
    // Groups of four, to match the shadow buffer: six lights make one group of four and one of
    // two.
    for (int32_t start = 0; start < batched; start += 4) {
        const int32_t n = std::min(4, batched - start);
        D3D11::Texture *shadow = nullptr, *depth = nullptr;
        const bool made = shadowBuffers(&m_batchedShadowedLights[start], n, shadow, depth);
        ShaderShared::DeferredLight batch[4];
        // The shader parameter is set with all four records, so in a group of two the last two are
        // sent as zeros. NUMLIGHTSINBATCH carries the real number.
        std::memset(batch, 0, sizeof(batch));
        for (int32_t i = 0; i < n; ++i) {
            FillDeferredLight(batch[i], *m_batchedShadowedLights[start + i], manager);
            // Unshadowed unless its shadow went into a channel of the buffer.
            if (!made || m_batchedShadowedLights[start + i]->m_shadowChannelShift < 0) batch[i].m_shadowAmount = 0.0f;
        }
        if (D3D11::ShaderParam* p = e->GetVariableByName("DeferredLightBatch")) p->SetRawValue(batch, sizeof(batch));
        SetUInt(e, "NUMLIGHTSINBATCH", uint32_t(n));
        if (DeferredHasTechnique(e, "EvaluateLightBatchPBL")) {
            GpuMarker marker("EvaluateLightBatch");
            RunLightTiles(context, e, tiles, "EvaluateVisibleLightBatchTiles", "EvaluateLightBatchPBL");
        }
        // Given back as soon as the group is lit, so the next group can use the same buffers
        // again.
        if (made) m_shadowHooks->ReturnTileShadowBuffers(shadow, depth);
    }
    const int32_t single = m_singleShadowedLights.GetCount();
    for (int32_t start = 0; start < single; start += 4) {
        const int32_t n = std::min(4, single - start);
        D3D11::Texture *shadow = nullptr, *depth = nullptr;
        const bool made = shadowBuffers(&m_singleShadowedLights[start], n, shadow, depth);
        for (int32_t i = 0; i < n; ++i) {
            DeferredLightEntry& entry = *m_singleShadowedLights[start + i];
            ShaderShared::DeferredLight light;
            FillDeferredLight(light, entry, manager);
            if (!made || entry.m_shadowChannelShift < 0) light.m_shadowAmount = 0.0f;
            if (D3D11::ShaderParam* p = e->GetVariableByName("CurrentDeferredLight")) p->SetRawValue(&light, sizeof(light));
            m_shadowHooks->BindLightShadowResources(*this, e, entry, context);
            BindLightTextures(e, entry.m_light);
            const char* visible = VisibleTilesTechnique(entry.m_light.kind);
            const char* evaluate = EvaluateTilesTechnique(entry.m_light.kind);
            // While the two tile passes run, the light's transform stands in the context as the
            // world matrix. CameraState doesn't cover m_world, so it is saved and put back here.
            const Core::Matrix44 world = context->m_world;
            context->m_world = entry.m_light.transform;
            {
                GpuMarker marker("EvaluateTilesForLight");
                RunLightTiles(context, e, tiles, visible, evaluate);
            }
            context->m_world = world;
        }
        if (made) m_shadowHooks->ReturnTileShadowBuffers(shadow, depth);
    }
}

void DeferredRenderer::GenerateGpuLightLists(RenderContext* context)
{
    D3D11::RenderTargetCache* cache = DeferredCache();
    // Lets the nodes of multi-point and mesh lights write their many small lights into GPU
    // buffers. With ray-traced lighting on this is skipped, since AccumulateLighting then lights
    // no tiles.
    if (!cache || m_rayTracedLightingActive) return;
    for (DeferredLightEntry& entry : m_shadowedLights) {
        const int32_t kind = entry.m_light.kind;
        if (kind != kMultiPoint && kind != kMeshArea) continue;
        // A light of another kind is reported when the light is evaluated.
        auto* generated = dynamic_cast<GeneratedLightList*>(entry.m_light.lightNode);
        D3D11::StructuredBuffer* lights = generated ? generated->GenerateLights(context, entry.m_light) : nullptr;
        if (!lights) continue;
        // A shader can't read the hidden counter of an append buffer as data, so it is copied into
        // a buffer of one word. From here the entry owns both buffers, and ReleaseLightResources
        // gives them back. Without the second buffer the list is of no use and goes back at once.
        D3D11::StructuredBuffer* count = cache->GetStructuredBuffer(1, 4, false, false);
        if (!count) {
            cache->UnlockCacheEntry(cache->GetStructuredBufferList(), lights);
            continue;
        }
        lights->CopyCountTo(count);
        entry.m_gpuLightBuffer = lights;
        entry.m_gpuLightCount = count;
    }
}

void DeferredRenderer::EvaluateGpuLightList(RenderContext* context, RenderManager* manager, DeferredLightEntry& entry,
                                            DeferredLayerTiles& tiles, BaseShader* effect)
{
    // Lights the tiles with the list that GenerateGpuLightLists stored in the entry, while the
    // light's own record and textures supply what its points have in common. The two kinds take
    // the same course and differ in their techniques. The buffers are unbound at the end because
    // they go back to the cache after the frame.
    BaseShader* e = effect ? effect : GetLightingEffect();
    if (!e) return;
    const Scenegraph::LightRecord& light = entry.m_light;
    ShaderShared::DeferredLight record;
    FillDeferredLight(record, entry, manager);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("CURRENTDEFERREDLIGHT")) p->SetRawValue(&record, sizeof(record));
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("IESLOOKUPTEXTURE")) p->SetTexture(light.iesLookupTexture);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("PROJECTLIGHTTEXTURE")) p->SetTexture(light.projectTexture);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("TEXTUREPROJECTIONAMOUNT"))
        p->SetFloat(light.projectionMapAmount);
    SetSRV(e, "GPULIGHTBUFFER", entry.m_gpuLightBuffer);
    SetSRV(e, "GPULIGHTCOUNTBUFFER", entry.m_gpuLightCount);
    const bool multiPoint = light.kind == kMultiPoint;
    const Core::Matrix44 world = context->m_world;
    context->m_world = light.transform;
    {
        GpuMarker marker("EvaluateTilesForLight");
        RunLightTiles(context, e, tiles,
                      multiPoint ? "EvaluateVisibleTilesForMultiPointLight" : "EvaluateVisibleTilesForMeshAreaLight",
                      multiPoint ? "EvaluateMultiPointLightTiles" : "EvaluateMeshAreaLightTiles");
    }
    context->m_world = world;
    SetSRV(e, "GPULIGHTBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    SetSRV(e, "GPULIGHTCOUNTBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
}

void DeferredRenderer::GenerateLightingBuffer(D3D11::StructuredBuffer* output, RenderContext* context,
                                              RenderManager* manager, D3D11::StructuredBuffer* points,
                                              D3D11::RawBuffer* pointCount, RenderLayer* layer, int32_t mode,
                                              D3D11::StructuredBuffer* shadowWords)
{
    // False means that no lighting was set up for the points, so the jobs have nothing to add to
    // and are left out. LightPoints is a method of its own so that its CameraState ends, and the
    // camera is restored, before the jobs run.
    if (!LightPoints(output, context, manager, points, pointCount, layer, mode, shadowWords)) return;
    // With the camera back, every lighting job's hook for buffers.
    for (int32_t i = 0; i < manager->GetLightingJobCount(); ++i)
        if (LightingRenderJob* job = manager->GetLightingJob(i))
            job->EvaluateLightingBuffer(output, context, manager, points, pointCount, layer, mode);
}

bool DeferredRenderer::LightPoints(D3D11::StructuredBuffer* output, RenderContext* context, RenderManager* manager,
                                   D3D11::StructuredBuffer* points, D3D11::RawBuffer* pointCount, RenderLayer* layer,
                                   int32_t mode, D3D11::StructuredBuffer* shadowWords)
{
    BaseShader* e = GetLightingBufferEffectOrDefault();
    D3D11::RenderTargetCache* cache = DeferredCache();
    if (!e || !cache || !output || !points || !pointCount || !context || !manager || !m_generator ||
        !m_dispatchArguments)
        return false;
    GpuMarker marker("GenerateLightingBuffer");
    CameraState saved(context);
    // The smaller of the two buffers, so that no tile reaches past the end of either. The points
    // are laid out as a single row of tiles: at 256 points to a tile, 1000 points take 4.
    const uint32_t capacity = std::min(points->GetElementCount(), output->GetElementCount());
    DeferredLayerTiles tiles;
    tiles.m_layer = layer;
    tiles.m_tilesX = (capacity + DEFERRED_POINT_TILE_SIZE - 1) / DEFERRED_POINT_TILE_SIZE;
    tiles.m_tilesY = 1;
    if (tiles.TileCount() == 0) return false;
    tiles.m_tileInfo = cache->GetStructuredBuffer(tiles.TileCount() * DEFERRED_TILE_INFO_WORDS, 4, false, false);
    tiles.m_tileCount = cache->GetRawBuffer(16);
    tiles.m_tileDispatch.Reset(new D3D11::DrawIndirectArgumentBuffer());
    if (!tiles.m_tileInfo || !tiles.m_tileCount ||
        !tiles.m_tileDispatch->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch)) {
        // This tile record is local and not in m_layerTiles, so ReleaseLayerTiles won't find it.
        // Whoever leaves the method from here on has to release it.
        ReleaseTiles(tiles);
        return false;
    }
    tiles.m_tileCount->ClearUnorderedAccessView();

    // The points and where their light goes.
    const bool pbgi = mode == 1;
    SetSRV(e, "DEFERREDGBUFFER", pbgi ? nullptr : points);
    SetSRV(e, "DEFERREDPBGIGBUFFER", pbgi ? points : nullptr);
    SetUInt(e, "USEPBGIBUFFER", pbgi ? 1u : 0u);
    SetSRV(e, "POINTCOUNTBUFFER", pointCount);
    SetUAV(e, "RWLIGHTINGMSAABUFFER", output);
    UploadDirectionalLights(false, layer, context);
    SetConstantBuffer(e, "DirectionalLightBuffer", m_directionalLightBuffer);
    SetConstantBuffer(e, "PoissonSamplesBuffer", m_jitteredGridBuffer);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("MATERIALPARAMETERSBUFFER"))
        p->SetStructuredBuffer(manager->GetBatchBuffer());
    SetUInt(e, "LINEARSPACELIGHTING", manager->m_linearColour ? 1u : 0u);

    // One tile record per 256 points.
    SetUAV(e, "RWDEFERREDTILEINFOBUFFER", tiles.m_tileInfo);
    SetUAV(e, "RWCOUNTERBUFFER", tiles.m_tileCount);
    // One group per tile of the points counted, not of the buffer's room.
    m_generator->GenerateDispatchRaw(tiles.m_tileDispatch, pointCount, 0, DEFERRED_POINT_TILE_SIZE, capacity);
    // The dispatch buffer serves twice. Here it runs one group per tile of points to write the
    // tile records. After that it is rewritten from the number of records, 64 to a group, which is
    // the form RunLightTiles expects.
    RunIndirect(e, context, "GenerateTileData", tiles.m_tileDispatch);
    SetUAV(e, "RWDEFERREDTILEINFOBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    SetUAV(e, "RWCOUNTERBUFFER", static_cast<D3D11::RawBuffer*>(nullptr));
    SetSRV(e, "DEFERREDTILEINFOBUFFER", tiles.m_tileInfo);
    SetSRV(e, "DEFERREDTILEINFOCOUNTBUFFER", tiles.m_tileCount);
    m_generator->GenerateDispatchRaw(tiles.m_tileDispatch, tiles.m_tileCount, 0, 64, tiles.TileCount());

    // Unshadowed lights, 32 to a batch.
    auto accepted = [&](const DeferredLightEntry& entry) {
        return (!layer || layer->IsLightIncluded(entry.m_light.lightNode, context)) && IsLightSelected(entry.m_light);
    };
    EvaluateBatch(context, layer, tiles, m_pointAndSpotLights, m_lightBuffer, "GenerateNonShadowedLighting",
                  "GenerateLighting", e);
    EvaluateBatch(context, layer, tiles, m_areaLights, m_areaLightBuffer, "GenerateNonShadowedAreaLighting",
                  "GenerateLightingAreaLights", e);
    // Writes the arguments on each call, because the light passes in between overwrite
    // m_dispatchArguments with their own counts.
    auto perRecord = [&](const char* technique) {
        m_generator->GenerateDispatchRaw(m_dispatchArguments, tiles.m_tileCount, 0, 1, tiles.TileCount());
        RunIndirect(e, context, technique, m_dispatchArguments);
    };
    EvaluateSkyLights(context, manager, tiles, e, pointCount);
    if (m_directionalLightCount && DeferredHasTechnique(e, "EvaluateUnshadowedDirectionalLights"))
        perRecord("EvaluateUnshadowedDirectionalLights");
    UploadDirectionalLights(false);
    // Ambient: omni-ambient lights give their colour, the others their
    // ambient colour.
    float ambient[4] = {0, 0, 0, 0};
    for (const Scenegraph::LightRecord& light : context->m_lights)
        for (int i = 0; i < 4; ++i) ambient[i] += light.kind == kOmniAmbient ? light.colour[i] : light.ambientColour[i];
    // Tests red, green and blue alone: an ambient sum that adds nothing visible costs no pass,
    // whatever its fourth component holds.
    if (std::max({ambient[0], ambient[1], ambient[2]}) > 0.001f && DeferredHasTechnique(e, "EvaluateUnshadowedAmbientLights")) {
        SetFloat4(e, "AMBIENTCOLOUR", ambient);
        perRecord("EvaluateUnshadowedAmbientLights");
    }

    // Shadowed lights, their shadows read from the point's word of the
    // shadow buffer: the caller's, else made for each group of four.
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("SHADOWINTSCALE")) p->SetFloat(1.0f / 255.0f);
    SetUInt(e, "SHADOWINTMASK", 255);
    std::vector<DeferredLightEntry*> shadowed;
    // Lights with a GPU list are lit right away, as they take no part in the shadow words. The
    // rest are collected first, so the groups of four below have no gaps where a light was turned
    // down.
    for (DeferredLightEntry& entry : m_shadowedLights) {
        if (!entry.m_light.lightNode) {
            TESS_LOG(Core::LogLevel::Error, kSource, "lightNode != 0") << "Error: shadowed light without a light node";
            continue;
        }
        if (!accepted(entry)) continue;
        const int32_t kind = entry.m_light.kind;
        if ((kind == kMultiPoint || kind == kMeshArea) && entry.m_gpuLightBuffer)
            EvaluateGpuLightList(context, manager, entry, tiles, e);
        else
            shadowed.push_back(&entry);
    }
    const int32_t total = int32_t(shadowed.size());
    for (int32_t start = 0; start < total; start += 4) {
        const int32_t n = std::min(4, total - start);
        // A caller's buffer is used as it stands for every group, with the channel shifts the
        // entries already carry. Otherwise a buffer is made for the group, and null means that
        // none of its lights has a shadow to read.
        D3D11::StructuredBuffer* words =
            shadowWords ? shadowWords
                        : GenerateShadowBuffersBuffer(context, tiles, layer, &shadowed[size_t(start)], n, capacity, e);
        SetSRV(e, "TILESHADOWBUFFER", words);
        SetUInt(e, "TILESHADOWSENABLED", words ? 1u : 0u);
        for (int32_t i = 0; i < n; ++i) {
            DeferredLightEntry& entry = *shadowed[size_t(start + i)];
            const int32_t kind = entry.m_light.kind;
            ShaderShared::DeferredLight light;
            FillDeferredLight(light, entry, manager);
            // Turned off when the light has no channel. Its flags would otherwise point at shift
            // 0, and it would take the shadow of the light that owns that channel.
            if (!words || entry.m_shadowChannelShift < 0) light.m_shadowAmount = 0.0f;
            if (D3D11::ShaderParam* p = e->GetVariableByName("CurrentDeferredLight"))
                p->SetRawValue(&light, sizeof(light));
            const char* visible = VisibleTilesTechnique(kind);
            const char* evaluate = EvaluateTilesTechnique(kind);
            const Core::Matrix44 world = context->m_world;
            context->m_world = entry.m_light.transform;
            RunLightTiles(context, e, tiles, visible, evaluate);
            context->m_world = world;
        }
        // Gives back just the buffers made here; the caller's stays with the caller.
        if (words && words != shadowWords) cache->UnlockCacheEntry(cache->GetStructuredBufferList(), words);
    }
    SetSRV(e, "TILESHADOWBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    SetUAV(e, "RWLIGHTINGMSAABUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    ReleaseTiles(tiles);
    return true;
}

D3D11::StructuredBuffer* DeferredRenderer::GenerateShadowBuffersBuffer(RenderContext* context, DeferredLayerTiles& tiles,
                                                                      RenderLayer* layer,
                                                                      DeferredLightEntry* const* lights, int32_t count,
                                                                      uint32_t points, BaseShader* e)
{
    D3D11::RenderTargetCache* cache = DeferredCache();
    // Returns a buffer that stays locked for the caller, who has to give it back to the cache.
    // Null stands for no shadows: bad arguments, no channel for any light of the group or no
    // buffer to be had.
    if (!cache || !e || !context || points == 0 || count <= 0) return nullptr;
    // A light takes a channel only once its shadow is in it.
    for (int32_t i = 0; i < count; ++i)
        if (lights[i]) lights[i]->m_shadowChannelShift = -1;
    int32_t shifts[TileShadowBuffers::kLightsPerBuffer];
    if (TileShadowBuffers::AssignChannels(lights, count, layer, context, shifts) == 0) return nullptr;
    D3D11::StructuredBuffer* words = cache->GetStructuredBuffer(points, 4, false, false);
    if (!words) return nullptr;
    // The passes below write just the tiles their light reaches, and a buffer from the cache holds
    // old words. Without the clear, points outside those tiles would read the shadows of an
    // earlier use.
    words->ClearUnorderedAccessView(0);
    GpuMarker marker("GenerateShadowBuffersBuffer");
    SetUAV(e, "RWTILESHADOWBUFFER", words);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("EVSMEXPONENTS")) p->SetFloat2(ShadowMaps::kEvsmExponents);
    for (int32_t i = 0; i < std::min(count, TileShadowBuffers::kLightsPerBuffer); ++i) {
        if (shifts[i] < 0) continue;
        DeferredLightEntry& entry = *lights[i];
        const char* technique = TileShadowBuffers::BindLightMaps(e, entry);
        if (!technique || !DeferredHasTechnique(e, technique)) continue;
        // The place of this line matters. It follows the technique test, so a light whose maps
        // can't be used stays at -1 and is lit without a shadow. It comes before
        // FillDeferredLight, which packs the shift into the light's flags.
        entry.m_shadowChannelShift = shifts[i];
        ShaderShared::DeferredLight light;
        FillDeferredLight(light, entry, context->GetRenderManager());
        if (D3D11::ShaderParam* p = e->GetVariableByName("CurrentDeferredLight")) p->SetRawValue(&light, sizeof(light));
        if (D3D11::ShaderParam* p = e->GetVariableByName("ChannelShift")) p->SetUInt(uint32_t(shifts[i]));
        const Core::Matrix44 world = context->m_world;
        context->m_world = entry.m_light.transform;
        RunLightTiles(context, e, tiles,
                      entry.m_light.kind == kSpot ? "EvaluateVisibleTilesForShadowSpotLight"
                                                  : "EvaluateVisibleTilesForLight",
                      technique);
        context->m_world = world;
    }
    SetUAV(e, "RWTILESHADOWBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    return words;
}

// ---------------------------------------------------------------- composition

void DeferredRenderer::CompositeLighting(RenderContext* context, RenderManager* manager, int32_t key)
{
    BaseShader* c = GetCompositingEffect();
    if (!c) return;
    CameraState saved(context);
    // The ambient light of the whole frame: an omni-ambient light gives its colour and the others
    // their ambient colour. It is the same for each layer, so it is summed once; CompositeLayer
    // adds the layer's own.
    float ambient[4] = {0, 0, 0, 0};
    for (const Scenegraph::LightRecord& light : context->m_lights)
        for (int i = 0; i < 4; ++i) ambient[i] += light.kind == kOmniAmbient ? light.colour[i] : light.ambientColour[i];
    for (int32_t i = 0; i < manager->GetRenderLayerCount(); ++i) {
        RenderLayer* layer = manager->GetRenderLayer(i);
        DeferredLayerTiles* tiles = GetLayerTiles(layer);
        // A layer belongs to one of two rounds. A composite key of exactly 1 puts it in the round
        // for key 1 and other values in the round for key 0, so calls with the two keys compose it
        // once between them.
        const int32_t layerKey = layer->m_compositeKey == 1.0f ? 1 : 0;
        if (!layer->m_deferred || !layer->GetColourTarget() || layerKey != key) continue;
        layer->EnsureCompositionBuffer(context);
        if (!layer->GetCompositionBuffer()) continue;
        // Both marks from DecideLitKeep are read and cleared before the branches, so they count
        // for one composite. A frame that doesn't decide again can't restore or store an image by
        // an old mark.
        const bool kept = layer->m_litKept;
        const uint64_t keyToKeep = layer->m_litKeyToKeep;
        layer->m_litKept = false;
        layer->m_litKeyToKeep = 0;
        if (kept) {
            // The lit result of the frames its inputs stand since.
            if (!layer->RestoreLitResult(context))
                TESS_LOG(Core::LogLevel::Error, kSource, "RestoreLitResult")
                    << "the kept lit layer could not be copied: the layer shows nothing this frame";
        } else if (const char* view = ViewModeTechnique(manager->m_renderMode, manager->m_forwardLighting)) {
            ShowLayer(context, manager, layer, view);
        } else if (tiles && tiles->m_tileInfo && layer->m_hasGBufferContent) {
            CompositeLayer(context, manager, layer, *tiles, ambient);
            // The copy is taken right after the composite, while the buffer holds the lit result
            // alone. Later steps work on the same buffer, and their changes would otherwise be
            // applied a second time when the copy is restored.
            if (keyToKeep) layer->KeepLitResult(context, keyToKeep);
        } else {
            CompositeBackground(context, layer); // nothing drawn: the layer shows its background
        }
    }
}

void DeferredRenderer::CompositeLayer(RenderContext* context, RenderManager* manager, RenderLayer* layer,
                                      DeferredLayerTiles& tiles, const float* ambient)
{
    BaseShader* c = GetCompositingEffect();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = DeferredCache();
    if (!device || !cache) return;
    GpuMarker marker("CompositeLightingForLayer");
    context->m_currentRenderLayer = layer;
    float total[4];
    for (int i = 0; i < 4; ++i) total[i] = layer->m_ambientColour[i] + ambient[i];
    SetFloat4(c, "TOTALAMBIENTCOLOUR", total);
    SetFloat4(c, "LAYERCLEARCOLOUR", layer->m_clearColour);
    BindGBuffer(context, layer, c);
    BindTiles(c, tiles);
    SetSRV(c, "LIGHTINGMSAABUFFER", tiles.m_lighting);
    if (D3D11::ShaderParam* p = c->GetVariableBySemantic("MATERIALPARAMETERSBUFFER"))
        p->SetStructuredBuffer(manager->GetBatchBuffer());
    D3D11::RenderTarget* background = layer->m_backgroundTarget;
    SetUInt(c, "BACKGROUNDENABLED", background ? 1u : 0u);
    if (D3D11::ShaderParam* p = c->GetVariableBySemantic("BACKGROUNDBUFFER"))
        p->SetTexture(background ? background->GetTexture() : nullptr);

    // Three append lists, for unlit tiles, lit tiles and lit tiles that need their samples treated
    // apart. The analysis sorts the tiles into them, so that each is drawn with a shader that does
    // no more than it needs. The index ties a list to its technique below, so the two arrays have
    // to keep the same order.
    D3D11::StructuredBuffer* lists[3] = {};
    for (D3D11::StructuredBuffer*& list : lists) {
        list = cache->GetStructuredBuffer(tiles.TileCount(), 4, true, true);
        if (list) list->ResetCounter();
    }
    if (lists[0] && lists[1] && lists[2] && DeferredHasTechnique(c, "AnalyseCompositeTiles")) {
        SetUAV(c, "RWUNLITTILEBUFFER", lists[0]);
        SetUAV(c, "RWLITTILEBUFFER", lists[1]);
        SetUAV(c, "RWLITTILEMSAABUFFER", lists[2]);
        // One group for every 64 records: from the record count where the
        // classification left its dispatch, else over the layer's tiles.
        if (tiles.m_tileDispatch) RunIndirect(c, context, "AnalyseCompositeTiles", tiles.m_tileDispatch);
        else RunDirect(c, context, "AnalyseCompositeTiles", (tiles.TileCount() + 63) / 64, 1, 1);
        for (const char* s : {"RWUNLITTILEBUFFER", "RWLITTILEBUFFER", "RWLITTILEMSAABUFFER"})
            SetUAV(c, s, static_cast<D3D11::StructuredBuffer*>(nullptr));
    }
    // Goes first, and the tiles are drawn over it. Pixels outside the listed tiles are covered by
    // no draw below and keep the background.
    CompositeBackground(context, layer);
    D3D11::RenderTarget* target = layer->GetCompositionBuffer();
    device->PushRenderTargets(&target, 1, nullptr, false);
    const char* techniques[3] = {"CompositeLightingMSAAUnlit", "CompositeLightingNoMSAA", "CompositeLightingMSAA"};
    for (int k = 0; k < 3; ++k) {
        // Only a tile of several samples can hold an edge.
        if (k == 2 && tiles.m_samples < 2) continue;
        if (!lists[k] || !DeferredHasTechnique(c, techniques[k]) || !m_generator || !m_drawArguments) continue;
        SetSRV(c, "COMPOSITETILEBUFFER", lists[k]);
        // The length of the list becomes the draw's argument on the GPU, so the CPU doesn't have
        // to wait to learn how many tiles were sorted into it.
        m_generator->GenerateDrawRaw(m_drawArguments, lists[k]);
        DrawIndirect(c, context, techniques[k], m_drawArguments);
    }
    SetSRV(c, "COMPOSITETILEBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    device->PopRenderTargets();
    for (D3D11::StructuredBuffer* list : lists)
        if (list) cache->UnlockCacheEntry(cache->GetStructuredBufferList(), list);
    // The depth texture is unbound for reading, so that a later pass can bind it as its depth
    // buffer.
    if (D3D11::ShaderParam* p = c->GetVariableBySemantic("DEPTHBUFFER")) p->SetTexture(nullptr);
    // The transparent samples go over the finished opaque image, so they come after the tiles and
    // after the target has been popped.
    OrderIndependentTransparency::CompositeOIT(context, layer, GetLightingEffect());
}

// Picks the technique for a view mode, or null for the normal composite. Normals are tested first
// because they look the same with or without lighting. With lighting off the other modes show
// plain colours: mode 9 shows metalness when lit and colours when not, and mode 0 gives null or
// colours. LitInputsKey asks here too, so a layer in such a view isn't kept.
const char* DeferredRenderer::ViewModeTechnique(int32_t viewMode, bool lighting)
{
    if (viewMode == 1) return "ShowNormalsMSAA";
    if (!lighting) return "ShowColoursMSAA";
    switch (viewMode) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 8:
    case 11:
    case 13:
        return "ShowColoursMSAA";
    case 7:
        return "OutputLightingBuffer";
    case 9:
        return "ShowMetallicnessMSAA";
    case 10:
        return "ShowRoughnessMSAA";
    case 12:
        return "ShowDiffuseLightMap";
    case 14:
        return "ShowSpecularColoursMSAA";
    case 15:
        return "ShowMotionVectors";
    default:
        return nullptr;
    }
}

void DeferredRenderer::ShowLayer(RenderContext* context, RenderManager* manager, RenderLayer* layer,
                                 const char* technique)
{
    BaseShader* c = GetCompositingEffect();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTarget* target = layer->GetCompositionBuffer();
    if (!c || !device || !target) return;
    GpuMarker marker("CompositeLightingForLayer");
    context->m_currentRenderLayer = layer;
    SetFloat4(c, "LAYERCLEARCOLOUR", layer->m_clearColour);
    BindGBuffer(context, layer, c);
    if (D3D11::ShaderParam* p = c->GetVariableBySemantic("MATERIALPARAMETERSBUFFER"))
        p->SetStructuredBuffer(manager->GetBatchBuffer());
    D3D11::Texture* motion = layer->m_motionTarget ? layer->m_motionTarget->GetTexture() : nullptr;
    SetUInt(c, "MOTIONBUFFERENABLED", motion ? 1u : 0u);
    if (D3D11::ShaderParam* p = c->GetVariableBySemantic("MOTIONBUFFER")) p->SetTexture(motion);
    if (D3D11::ShaderParam* p = c->GetVariableBySemantic("MOTIONBUFFERMS"))
        p->SetShaderResourceView(motion ? motion->GetMultisampleView() : nullptr);
    // The technique is compared by its text and not by its pointer, as equal string literals
    // needn't share an address. This view is drawn from the tile buffers; the others cover the
    // full screen.
    if (std::strcmp(technique, "OutputLightingBuffer") == 0) {
        // The lighting is kept per tile: pixels outside lit tiles stay clear.
        target->Clear(0, 0, 0, 0);
        float total[4];
        // Takes the layer's ambient colour alone. The frame's ambient lights, which
        // CompositeLighting adds for the normal image, aren't part of this view.
        for (int i = 0; i < 4; ++i) total[i] = layer->m_ambientColour[i];
        SetFloat4(c, "TOTALAMBIENTCOLOUR", total);
        if (DeferredLayerTiles* tiles = GetLayerTiles(layer)) {
            device->PushRenderTargets(&target, 1, nullptr, false);
            DrawAllTiles(context, c, *tiles, technique);
            device->PopRenderTargets();
        }
    } else {
        device->PushRenderTargets(&target, 1, nullptr, false);
        BaseShader::BindStandardSemantics(*context, c->GetStandardParameters());
        c->DrawFullScreen(technique);
        device->PopRenderTargets();
    }
    for (const char* s : {"MOTIONBUFFER", "DEPTHBUFFER"})
        if (D3D11::ShaderParam* p = c->GetVariableBySemantic(s)) p->SetTexture(nullptr);
}

void DeferredRenderer::DrawAllTiles(RenderContext* context, BaseShader* effect, DeferredLayerTiles& tiles,
                                    const char* technique)
{
    if (!tiles.m_tileInfo) return;
    BindTiles(effect, tiles);
    SetSRV(effect, "LIGHTINGMSAABUFFER", tiles.m_lighting);
    // Two triangles per tile: 100 tiles draw 600 vertices. The count covers the layer's whole tile
    // grid and isn't limited to the tiles with content.
    DrawIndirect(effect, context, technique, nullptr, tiles.TileCount() * 6);
}

void DeferredRenderer::CompositeLightingForLayer(D3D11::RenderTarget* target, RenderContext* context,
                                                 RenderManager* manager, RenderLayer* layer)
{
    // Draws a layer's gathered light into a target the caller supplies, with the layer's own
    // ambient colour. The target is cleared to 0 first, so for a layer without tiles it is left
    // empty. It has to be called before RenderToScreen ends, because that releases the tiles.
    BaseShader* c = GetCompositingEffect();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!c || !device || !target || !context || !manager || !layer) return;
    if (D3D11::ShaderParam* p = c->GetVariableBySemantic("MATERIALPARAMETERSBUFFER"))
        p->SetStructuredBuffer(manager->GetBatchBuffer());
    GpuMarker marker("CompositeLightingForLayer");
    CameraState savedCamera(context);
    UseLayerEye(context, layer);
    RenderLayer* saved = context->m_currentRenderLayer;
    context->m_currentRenderLayer = layer;
    SetFloat4(c, "TOTALAMBIENTCOLOUR", layer->m_ambientColour);
    BindGBuffer(context, layer, c);
    target->Clear(0, 0, 0, 0);
    if (DeferredLayerTiles* tiles = GetLayerTiles(layer)) {
        device->PushRenderTargets(&target, 1, nullptr, false);
        DrawAllTiles(context, c, *tiles, "OutputLightingBuffer");
        device->PopRenderTargets();
    }
    if (D3D11::ShaderParam* p = c->GetVariableBySemantic("DEPTHBUFFER")) p->SetTexture(nullptr);
    context->m_currentRenderLayer = saved;
}

void DeferredRenderer::CompositeBackground(RenderContext* context, RenderLayer* layer)
{
    // Outside the tiles with content the layer shows its background: the
    // copy of the output under it (render-over mode 7) or its clear colour.
    D3D11::RenderTarget* target = layer->GetCompositionBuffer();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!target || !device) return;
    // The clear comes before the tests for a background and an effect, so the layer has its clear
    // colour even when neither is there.
    target->Clear(layer->m_clearColour[0], layer->m_clearColour[1], layer->m_clearColour[2], layer->m_clearColour[3]);
    D3D11::RenderTarget* background = layer->m_backgroundTarget;
    BaseShader* c = GetCompositingEffect();
    if (!background || !c) return;
    if (D3D11::ShaderParam* p = c->GetVariableBySemantic("BACKGROUNDBUFFER")) p->SetTexture(background->GetTexture());
    device->PushRenderTargets(&target, 1, nullptr, false);
    BaseShader::BindStandardSemantics(*context, c->GetStandardParameters());
    c->DrawFullScreen("CompositeBackground");
    device->PopRenderTargets();
}

void DeferredRenderer::GenerateLightScattering(RenderContext* context, RenderManager* manager)
{
    BaseShader* e = GetLightingEffect();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!e || !device || !m_scatteringBuffer || m_scatteringLights.GetCount() == 0 ||
        !DeferredHasTechnique(e, "RenderScattering"))
        return;
    CameraState saved(context);
    const uint32_t total = m_scatteringLights.GetCount();
    for (int32_t i = 0; i < manager->GetRenderLayerCount(); ++i) {
        RenderLayer* layer = manager->GetRenderLayer(i);
        D3D11::RenderTarget* target = layer->GetCompositionBuffer();
        // A layer with a volumetric renderer is left out, as AccumulateVolumetricLighting has
        // already handled its scattering. Layers without G-buffer content or a buffer to draw into
        // have nothing to scatter over.
        if (layer->m_volumetricLighting || !layer->m_deferred || !layer->m_hasGBufferContent || !target) continue;
        GpuMarker marker("GenerateLightScattering");
        context->m_currentRenderLayer = layer;
        BindGBuffer(context, layer, e);
        context->UpdateWorldProducts();
        if (D3D11::ShaderParam* p = e->GetVariableBySemantic("MATERIALPARAMETERSBUFFER"))
            p->SetStructuredBuffer(manager->GetBatchBuffer());
        SetUInt(e, "LINEARSPACELIGHTING", manager->m_linearColour ? 1u : 0u);
        device->PushRenderTargets(&target, 1, nullptr, false);
        for (uint32_t start = 0; start < total; start += kLightsPerBatch) {
            auto* b = static_cast<ShaderShared::DeferredLightBufferStruct*>(m_scatteringBuffer->Lock());
            // Leaves the loop and not the method, so that the target pushed above is popped and
            // the depth texture unbound.
            if (!b) break;
            uint32_t n = 0;
            // The accepted lights are packed without gaps, unlike in EvaluateBatch. This technique
            // gets no mask, just the count, so a light the layer leaves out must not take a slot:
            // of five lights with two left out, slots 0 to 2 are filled and the count is 3.
            for (uint32_t k = start; k < std::min(total, start + kLightsPerBatch); ++k) {
                const DeferredLightEntry& entry = m_scatteringLights[k];
                if (layer->IsLightIncluded(entry.m_light.lightNode, context))
                    FillDeferredLight(b->DeferredLights[n++], entry, manager);
            }
            b->NumDeferredLights = n;
            m_scatteringBuffer->Unlock();
            if (n == 0) continue;
            SetConstantBuffer(e, "DeferredLightBuffer", m_scatteringBuffer);
            BaseShader::BindStandardSemantics(*context, e->GetStandardParameters());
            e->DrawFullScreen("RenderScattering");
        }
        device->PopRenderTargets();
        if (D3D11::ShaderParam* p = e->GetVariableBySemantic("DEPTHBUFFER")) p->SetTexture(nullptr);
    }
}

// ---------------------------------------------------------------- resolve and output

void DeferredRenderer::ResolveMSAA(RenderContext* context, RenderManager* manager)
{
    GpuMarker marker("ResolveMSAA");
    BaseShader* c = GetCompositingEffect();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = DeferredCache();
    if (!c || !device || !cache) return;
    // The cameras below change the context's view state, and each layer without a camera of its
    // own uses saved.m_camera, the one the frame came with.
    CameraState saved(context);
    // The variable linear follows a layer through the step and says whether its buffer still holds
    // linear colour. A tone map before the resolve or the resolve itself turns it off, the camera
    // gets it as m_linearToGammaPending and may clear it, and what is still linear at the end is
    // converted. That way the display curve is applied once.
    bool linear = m_outputIsLinear;
    for (int32_t i = 0; i < manager->GetRenderLayerCount(); ++i) {
        RenderLayer* layer = manager->GetRenderLayer(i);
        // A tone map before the resolve has already taken the layer to
        // display values.
        linear = m_outputIsLinear && !layer->m_convertedToDisplay;
        layer->m_convertedToDisplay = false;
        SetUInt(c, "LINEARSPACELIGHTING", linear ? 1u : 0u);
        D3D11::RenderTarget* composite = layer->GetCompositionBuffer();
        if (!composite) continue;
        context->m_currentRenderLayer = layer;
        if (composite->GetSampleCount() > 1 && DeferredHasTechnique(c, "ResolveMSAA")) {
            D3D11::RenderTarget* resolved = cache->GetRenderTarget(int32_t(composite->GetWidth()),
                                                                   int32_t(composite->GetHeight()),
                                                                   composite->GetFormat(), 1);
            if (resolved) {
                if (D3D11::ShaderParam* p = c->GetVariableBySemantic("COMPOSITEBUFFERMS"))
                    p->SetShaderResourceView(composite->GetTexture() ? composite->GetTexture()->GetMultisampleView()
                                                                     : nullptr);
                SetUInt(c, "COMPOSITESAMPLES", composite->GetSampleCount());
                device->PushRenderTargets(&resolved, 1, nullptr, false);
                c->DrawFullScreen("ResolveMSAA");
                device->PopRenderTargets();
                if (D3D11::ShaderParam* p = c->GetVariableBySemantic("COMPOSITEBUFFERMS"))
                    p->SetShaderResourceView(nullptr);
                // The old buffer goes back to the cache, and the layer points to the resolved one
                // before its camera runs, so the code after this sees one sample per pixel.
                cache->UnlockRenderTarget(composite);
                layer->m_compositionBuffer = composite = resolved;
                linear = false; // the resolve converted
            }
        }
        // The layer's camera (else the frame's) turns the resolved views
        // into the layer's final image; it may replace the layer's targets
        // and do the conversion to display values itself.
        manager->m_linearToGammaPending = linear;
        Scenegraph::BaseCameraNode* camera = layer->m_camera ? layer->m_camera : saved.m_camera;
        if (camera) {
            camera->ResolveRenderLayer(context, manager);
            // The camera may have left another current layer or another value of this switch
            // behind, so both are set again before the conversion below uses them.
            context->m_currentRenderLayer = layer;
            SetUInt(c, "LINEARSPACELIGHTING", m_outputIsLinear ? 1u : 0u);
        }
        linear = manager->m_linearToGammaPending;
        // Fetched again because the camera may have given the layer another buffer. The pointer
        // from before the call could belong to a target that has gone back to the cache.
        composite = layer->GetCompositionBuffer();
        if (!composite) continue;
        if (linear && DeferredHasTechnique(c, "ResolveLinearToGamma")) {
            // The conversion needs a second target, as a pass can't read the texture it is drawing
            // into. If none can be had, the layer stays linear and the pending flag stays set.
            D3D11::RenderTarget* converted = cache->GetRenderTarget(int32_t(composite->GetWidth()),
                                                                    int32_t(composite->GetHeight()),
                                                                    composite->GetFormat(), 1);
            if (converted) {
                if (D3D11::ShaderParam* p = c->GetVariableBySemantic("COMPOSITEBUFFER"))
                    p->SetTexture(composite->GetTexture());
                device->PushRenderTargets(&converted, 1, nullptr, false);
                c->DrawFullScreen("ResolveLinearToGamma");
                device->PopRenderTargets();
                if (D3D11::ShaderParam* p = c->GetVariableBySemantic("COMPOSITEBUFFER")) p->SetTexture(nullptr);
                cache->UnlockRenderTarget(composite);
                layer->m_compositionBuffer = converted;
                manager->m_linearToGammaPending = false; // the effects after the resolve see display values
            }
        }
    }
}

namespace {

bool CountsForOutput(const RenderLayer* layer)
{
    // A layer counts when it is enabled, has an image and isn't practically invisible.
    // RenderToScreen adds the answers up as 0 or 1 to learn how many layers it has to draw.
    return layer && layer->m_enabled && layer->m_alpha > 0.0001f && layer->GetCompositionBuffer();
}

// The technique that draws a layer of the mode onto the output.
const char* CopyTechnique(int32_t alphaMode, bool blend)
{
    // Modes 0 and 7 are copied without blending, whatever the blend flag says. For the others the
    // flag chooses between the two blending techniques.
    if (alphaMode == 0 || alphaMode == 7) return "CopyToScreen";
    return blend ? "CopyToScreenBlend" : "CopyToScreenBlendNoAlphaBlend";
}

// Draws a composite target onto the bound target with the layer's opacity,
// blend mode and show-alpha flag.
void DrawLayerCopy(BaseShader* c, D3D11::RenderTarget* source, float alpha, int32_t alphaMode, bool showAlpha,
                   bool blend)
{
    D3D11::Texture* texture = source->GetTexture();
    // A layer of another size than the viewport it is copied into (a stereo
    // layer holds both eyes side by side at twice the width) is scaled to
    // it, as the quad drawer scales forward frames; a layer of the same size
    // is copied pixel for pixel.
    float fit[4] = {0, 0, 0, 0};
    if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance())
        if (const D3D11::RenderTargetStack::Entry* top = device->GetRenderTargetStack().GetTop()) {
            const Platform::Gpu::Viewport& v = top->m_viewport;
            // A stereo layer of 3840 by 1080 copied into a viewport of 1920 by 1080 sends the
            // viewport's corner, 1 / 1920 and 1 / 1080. Equal sizes leave four zeros, which stand
            // for a copy without scaling.
            if (v.Width > 0.0f && v.Height > 0.0f &&
                (v.Width != float(source->GetWidth()) || v.Height != float(source->GetHeight())))
                fit[0] = v.TopLeftX, fit[1] = v.TopLeftY, fit[2] = 1.0f / v.Width, fit[3] = 1.0f / v.Height;
        }
    if (D3D11::ShaderParam* p = c->GetVariableBySemantic("COMPOSITEVIEWPORTFIT")) p->SetRawValue(fit, sizeof(fit));
    if (D3D11::ShaderParam* p = c->GetVariableBySemantic("COMPOSITEBUFFER")) p->SetTexture(texture);
    if (D3D11::ShaderParam* p = c->GetVariableBySemantic("COMPOSITEBUFFERMS"))
        p->SetShaderResourceView(texture ? texture->GetMultisampleView() : nullptr);
    if (D3D11::ShaderParam* p = c->GetVariableBySemantic("RENDERLAYERALPHA")) p->SetFloat(alpha);
    SetUInt(c, "RENDERLAYERALPHAMODE", uint32_t(alphaMode));
    SetUInt(c, "RENDERLAYERSHOWALPHA", showAlpha ? 1u : 0u);
    c->DrawFullScreen(CopyTechnique(alphaMode, blend));
    // Unbound so that the source can be drawn into again; RenderToScreen hands its intermediate
    // target back to the cache right after such a copy.
    if (D3D11::ShaderParam* p = c->GetVariableBySemantic("COMPOSITEBUFFER")) p->SetTexture(nullptr);
    if (D3D11::ShaderParam* p = c->GetVariableBySemantic("COMPOSITEBUFFERMS")) p->SetShaderResourceView(nullptr);
}

} // namespace

void DeferredRenderer::RenderToScreen(RenderContext* context, RenderManager* manager)
{
    // The destructor gives back the frame's light resources and tiles on every way out of this
    // method, the early returns included. Nothing after this step can use the shadow maps or the
    // tiles.
    struct Release {
        DeferredRenderer* renderer;
        ~Release()
        {
            renderer->ReleaseLightResources();
            renderer->ReleaseLayerTiles();
        }
    } release{this};
    m_layersCopiedToOutput = false;
    const int32_t layerCount = manager->GetRenderLayerCount();
    if (layerCount == 0) return;
    // The layers are drawn in sorted order, but the base layer further down is number 0 of the
    // unsorted list. It needn't be the first one drawn.
    manager->SortRenderLayers();
    BaseShader* c = GetCompositingEffect();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = DeferredCache();
    if (!c || !device || !cache) return;
    // The output is what the frame's caller bound: the frame target, or
    // the target an off-screen scene draws into.
    D3D11::RenderTarget* output = device->GetRenderTargetStack().GetCount() > 0
                                      ? device->GetRenderTargetStack().GetRenderTarget(0)
                                      : nullptr;
    if (!output) return;
    int32_t counted = 0;
    for (int32_t i = 0; i < layerCount; ++i) counted += CountsForOutput(manager->GetRenderLayer(i));
    RenderLayer* base = manager->GetRenderLayer(0);
    if (base->m_alpha < 1.1e-4f) {
        m_layersCopiedToOutput = true; // a transparent base layer hides the frame
        return;
    }
    GpuMarker marker("RenderToScreen");
    RenderLayer* savedLayer = context->m_currentRenderLayer;
    m_layersCopiedToOutput = true;

    // One solid layer of the output's own kind becomes the output itself.
    D3D11::RenderTarget* own = base->GetCompositionBuffer();
    // ReplaceFrameRenderTarget stands last because it acts as well as answers. It is tried only
    // when the copy would change nothing: one solid layer, the same size, one sample and the RGBA8
    // format. After a success the layer lets go of its pointer, so that it doesn't use or give
    // back a buffer that is now the frame's.
    if (counted == 1 && CountsForOutput(base) && base->m_blendMode == 0 && !base->m_showAlpha &&
        own->GetFormat() == Platform::Gpu::FORMAT_R8G8B8A8_UNORM && own->GetSampleCount() == 1 &&
        output->GetSampleCount() == 1 && own->GetWidth() == output->GetWidth() &&
        own->GetHeight() == output->GetHeight() && D3D11::RenderDevice::ReplaceFrameRenderTarget(own)) {
        base->m_compositionBuffer = nullptr;
        return;
    }

    SetUInt(c, "LINEARSPACELIGHTING", m_outputIsLinear && manager->m_linearColour ? 1u : 0u);
    SetUInt(c, "DITHERENABLED", m_dithering ? 1u : 0u);
    D3D11::RenderTarget* intermediate = nullptr;
    // Several layers are first put together in a target of the base layer's size and format, which
    // starts out empty and transparent. The sum is then drawn to the output as one image with the
    // base layer's opacity and blend mode. If the target can't be had, the layers go straight to
    // the output.
    if (counted > 1 && base->GetCompositionBuffer()) {
        D3D11::RenderTarget* b = base->GetCompositionBuffer();
        intermediate = cache->GetRenderTarget(int32_t(b->GetWidth()), int32_t(b->GetHeight()), b->GetFormat(), 1);
        if (intermediate) {
            intermediate->Clear(0, 0, 0, 0);
            device->PushRenderTargets(&intermediate, 1, nullptr, false);
        }
    }
    for (int32_t i = 0; i < layerCount; ++i) {
        RenderLayer* layer = manager->GetSortedRenderLayer(i);
        if (!CountsForOutput(layer)) continue;
        context->m_currentRenderLayer = layer;
        const bool intoIntermediate = intermediate && layer == base;
        // Inside the intermediate target the base layer is drawn at full opacity and without its
        // show-alpha flag, because both are applied when the sum goes to the output. Applied
        // twice, an opacity of 0.5 would come out as 0.25.
        DrawLayerCopy(c, layer->GetCompositionBuffer(), intoIntermediate ? 1.0f : layer->m_alpha,
                      layer->m_blendMode, intoIntermediate ? false : layer->m_showAlpha,
                      intermediate ? true : layer->m_blendOntoTarget);
    }
    if (intermediate) {
        device->PopRenderTargets();
        // Conversion and dithering happened when the layers were drawn into the intermediate
        // target. They are turned off for the second copy, or they would be applied again.
        SetUInt(c, "LINEARSPACELIGHTING", 0u);
        SetUInt(c, "DITHERENABLED", 0u);
        DrawLayerCopy(c, intermediate, base->m_alpha, base->m_blendMode, base->m_showAlpha, base->m_blendOntoTarget);
        cache->UnlockRenderTarget(intermediate);
    }
    context->m_currentRenderLayer = savedLayer;
}

bool DeferredRenderer::ComposeLayer(RenderLayer* layer)
{
    // Draws one layer onto the target that is bound now. False tells the caller that the layer has
    // no image or there is no effect to draw it with.
    D3D11::RenderTarget* source = layer ? layer->GetCompositionBuffer() : nullptr;
    if (!source || !source->GetTexture()) return false;
    BaseShader* c = GetCompositingEffect();
    if (!c) return false;
    // Counts as done: the layer is too faint to show, so the caller has nothing left to do for it.
    if (layer->m_alpha <= 0.0001f) return true; // as the output copy: not drawn
    // The forward colour is already what the output takes.
    SetUInt(c, "LINEARSPACELIGHTING", 0u);
    SetUInt(c, "DITHERENABLED", 0u);
    DrawLayerCopy(c, source, layer->m_alpha, layer->m_blendMode, layer->m_showAlpha, layer->m_blendOntoTarget);
    return true;
}

void DeferredRenderer::ApplyPostFX(RenderContext* context, RenderManager* manager, int32_t key)
{
    for (int32_t i = 0; i < manager->GetRenderLayerCount(); ++i) {
        RenderLayer* layer = manager->GetRenderLayer(i);
        context->m_currentRenderLayer = layer;
        if (layer->m_prePostProcessHook) layer->m_prePostProcessHook->Execute(context, manager);
        // Before the resolve the layer holds linear colour when the frame
        // does; an effect that converts it clears the manager's flag.
        if (key == BasePostProcessNode::kKeyBeforeResolve) manager->m_linearToGammaPending = m_outputIsLinear;
        manager->RenderPostProcessing(context, key);
        // Notes whether an effect has already brought the layer to display values. With a linear
        // output the flag goes in as true; a tone map that clears it makes m_convertedToDisplay
        // true, and ResolveMSAA then leaves the display curve out for this layer.
        if (key == BasePostProcessNode::kKeyBeforeResolve)
            layer->m_convertedToDisplay = m_outputIsLinear && !manager->m_linearToGammaPending;
    }
}

// ---------------------------------------------------------------- picking

void DeferredRenderer::PickingPosition(uint32_t width, uint32_t height, float x, float y, float out[2])
{
    // Maps -1 to 1 onto pixels, with y turned over because rows are counted from the top. On a
    // target of 1920 by 1080, (0, 0) gives (960, 540) and y = 1 gives row 0.
    out[0] = float(width) * (x * 0.5f + 0.5f);
    out[1] = float(height) * (1.0f - (y * 0.5f + 0.5f));
}

uint32_t DeferredRenderer::EvaluatePicking(RenderContext* context, float x, float y, D3D11::RenderTarget* picking)
{
    // Reads one value of the picking target back to the CPU: a compute pass writes it to a small
    // buffer, which is copied to one the CPU can read. Every failure returns 0, so a caller can't
    // tell a failure from a stored 0.
    BaseShader* c = GetCompositingEffect();
    D3D11::RenderTargetCache* cache = DeferredCache();
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (!c || !picking || !picking->GetTexture() || !context || !cache || !gpu || !DeferredHasTechnique(c, "EvaluatePicking"))
        return 0;
    D3D11::StructuredBuffer* buffer = cache->GetStructuredBuffer(4, 8, false, false);
    if (!buffer) return 0;
    buffer->ClearUnorderedAccessView(0);
    SetUAV(c, "RWPICKINGBUFFER", buffer);
    float position[2];
    PickingPosition(picking->GetWidth(), picking->GetHeight(), x, y, position);
    if (D3D11::ShaderParam* p = c->GetVariableBySemantic("PICKINGPOSITION")) p->SetFloat2(position);
    D3D11::Texture* texture = picking->GetTexture();
    const uint32_t samples = std::max(1u, picking->GetSampleCount());
    SetUInt(c, "PICKINGSAMPLES", samples);
    // One of the two slots gets the texture and the other gets null, depending on the sample
    // count. PICKINGSAMPLES tells the shader which of them to read.
    if (D3D11::ShaderParam* p = c->GetVariableBySemantic("PICKINGTEXTURE"))
        p->SetTexture(samples > 1 ? nullptr : texture);
    if (D3D11::ShaderParam* p = c->GetVariableBySemantic("PICKINGTEXTUREMS"))
        p->SetShaderResourceView(samples > 1 ? texture->GetMultisampleView() : nullptr);
    RunDirect(c, context, "EvaluatePicking", 1, 1, 1);
    SetUAV(c, "RWPICKINGBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    if (D3D11::ShaderParam* p = c->GetVariableBySemantic("PICKINGTEXTURE")) p->SetTexture(nullptr);
    if (D3D11::ShaderParam* p = c->GetVariableBySemantic("PICKINGTEXTUREMS")) p->SetShaderResourceView(nullptr);
    // The readback buffer is made on the first pick and kept, with the same 4 elements of 8 bytes
    // as the GPU buffer, since CopyResource needs both to match.
    if (!m_pickingReadback) {
        m_pickingReadback.Reset(new D3D11::StructuredBuffer());
        if (!m_pickingReadback->CreateStaging(4, 8)) m_pickingReadback.Reset();
    }
    // The copy is queued behind the dispatch, and the GPU runs them in order. The small buffer can
    // therefore go back to the cache right away, before the result has been read.
    if (m_pickingReadback) gpu->CopyResource(m_pickingReadback->GetBuffer(), buffer->GetBuffer());
    cache->UnlockCacheEntry(cache->GetStructuredBufferList(), buffer);
    if (!m_pickingReadback) return 0;
    const auto* words = static_cast<const uint32_t*>(m_pickingReadback->LockRead(true));
    if (!words) return 0;
    const uint32_t value = words[0];
    m_pickingReadback->Unlock();
    return value;
}

// ---------------------------------------------------------------- multi-pass frames

namespace {

void BindColourPass(BaseShader* c, D3D11::RenderTarget* source)
{
    // Binds a colour source to the slot that fits its sample count and clears the other one. A
    // null source counts as one sample and clears both, which is how the two methods below unbind
    // it.
    D3D11::Texture* texture = source ? source->GetTexture() : nullptr;
    const uint32_t samples = source ? std::max(1u, source->GetSampleCount()) : 1u;
    SetUInt(c, "COLOURBUFFERSAMPLES", samples);
    if (D3D11::ShaderParam* p = c->GetVariableBySemantic("COLOURBUFFER"))
        p->SetTexture(samples > 1 ? nullptr : texture);
    if (D3D11::ShaderParam* p = c->GetVariableBySemantic("COLOURBUFFERMS"))
        p->SetShaderResourceView(texture && samples > 1 ? texture->GetMultisampleView() : nullptr);
}

} // namespace

void DeferredRenderer::AccumulateRenderPass(RenderContext* context, D3D11::RenderTarget* accumulation,
                                            D3D11::RenderTarget* colour, bool clear)
{
    BaseShader* c = GetCompositingEffect();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!c || !device || !context || !accumulation || !colour) return;
    // The caller asks for the clear on the first pass of a frame. Later passes leave it out, so
    // that the target keeps what was gathered before.
    if (clear) accumulation->Clear(0, 0, 0, 0);
    device->PushRenderTargets(&accumulation, 1, nullptr, false);
    BindColourPass(c, colour);
    BaseShader::BindStandardSemantics(*context, c->GetStandardParameters());
    c->DrawFullScreen("AccumulateRenderPass");
    // Unbound before the next pass of the frame draws into the colour target again.
    BindColourPass(c, nullptr);
    device->PopRenderTargets();
}

void DeferredRenderer::CompositeAccumulationBuffer(RenderContext* context, D3D11::RenderTarget* accumulation,
                                                   uint32_t passes)
{
    BaseShader* c = GetCompositingEffect();
    if (!c || !context || !accumulation) return;
    BindColourPass(c, accumulation);
    // Sends the factor that turns the gathered sum into an average: 4 passes give 0.25, and 0
    // passes give 0 in place of a division by zero. Unlike AccumulateRenderPass, this method
    // pushes no target and draws into the one the caller has bound.
    if (D3D11::ShaderParam* p = c->GetVariableBySemantic("INVNUMPASSES"))
        p->SetFloat(passes > 0 ? 1.0f / float(passes) : 0.0f);
    BaseShader::BindStandardSemantics(*context, c->GetStandardParameters());
    c->DrawFullScreen("CompositeAccumulationBuffer");
    BindColourPass(c, nullptr);
}

DeferredLayerTiles* DeferredRenderer::GetLayerTiles(const RenderLayer* layer)
{
    // A plain search by the layer's address. Null means the layer hasn't been classified since the
    // tiles were last released.
    for (DeferredLayerTiles& t : m_layerTiles)
        if (t.m_layer == layer) return &t;
    return nullptr;
}

void DeferredRenderer::ReleaseLayerTiles()
{
    // Returns the cached buffers first, because clearing the list alone would drop the pointers
    // and leave the buffers locked in the cache.
    for (DeferredLayerTiles& t : m_layerTiles) ReleaseTiles(t);
    m_layerTiles.clear();
}

} // namespace Tessarine::Fwd
