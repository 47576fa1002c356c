/*
 * Runs the deferred part of a frame as a set of jobs, each forwarding to one member function and
 * hooked onto the render manager's passes by AddRenderJobs. PreLighting comes first: it sorts the
 * context's lights into lists by kind and shadowing, uploads the directional ones, and lets the
 * shadow hooks render the shadowed ones. Later jobs light the layers through
 * DeferredCompositionJob and run post-processing. Shadow resources are borrowed from the device's
 * render target cache and stay locked in the light entries until ReleaseLightResources hands them
 * back.
 */
#include "fwd/DeferredRenderer.h"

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
#include "d3d11/RenderTargetCache.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/DeferredCompositionJob.h"
#include "fwd/DeferredShadowHooks.h"
#include "fwd/GpuMarker.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/shaders/DeferredLightingStructures.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Tessarine::Fwd {

namespace {

constexpr const char* kSource = "DeferredRenderer";

// One seed, one value in [lo, hi): an integer hash, so the jittered grid
// is the same in every run.
float RandomRange(uint32_t seed, float lo, float hi)
{
    // Unsigned arithmetic wraps by definition, which the hash relies on. The final division by 2
    // to the 32nd scales the 32-bit result to the unit range before it is stretched to lo and hi.
    uint32_t x = seed * 747796405u + 2891336453u;
    x = ((x >> ((x >> 28u) + 4u)) ^ x) * 277803737u;
    x = (x >> 22u) ^ x;
    return lo + (hi - lo) * float(x) / 4294967296.0f;
}

} // namespace

// ---------------------------------------------------------------- jobs

void DeferredRenderer::Job::Execute(RenderContext* context, RenderManager* manager)
{
    // Checked once here, so the steps can use context and manager without testing them.
    if (m_renderer && context && manager) (m_renderer->*m_step)(context, manager);
}

DeferredRenderer::DeferredRenderer() : m_shadowHooks(CreateDeferredShadowHooks())
{
    struct Row {
        int32_t priority;
        Job::Step step;
        const char* name;
    };
    // Row i becomes m_jobs[i], and AddRenderJobs picks jobs by index constant, so the rows must
    // stay in the order of those constants.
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

    // Must precede the upload below, which copies this array. It also comes before the device
    // check, so the CPU grid exists even without a device.
    CreateJitteredGridSamples();
    if (!D3D11::RenderDevice::GetGpuDevice()) return;
    auto constantBuffer = [](Core::Ref<D3D11::ConstantBuffer>& slot, uint32_t size) {
        slot.Reset(new D3D11::ConstantBuffer());
        // A buffer that cannot be created leaves its slot null, so later code needs to test just
        // the reference. The argument buffers below follow the same rule.
        if (!slot->Create(size)) slot.Reset();
    };
    constantBuffer(m_lightBuffer, kLightBufferBytes);
    constantBuffer(m_areaLightBuffer, kLightBufferBytes);
    constantBuffer(m_scatteringBuffer, kLightBufferBytes);
    constantBuffer(m_directionalLightBuffer, kDirectionalBufferBytes);
    constantBuffer(m_jitteredGridBuffer, sizeof(m_jitteredGrid));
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

DeferredRenderer::~DeferredRenderer()
{
    // Comes first because it hands locked entries back to the cache and calls the shadow hooks,
    // which must still exist.
    ReleaseLightResources();
    ReleaseLayerTiles();
    m_lightingEffect.Reset();
    m_compositingEffect.Reset();
    m_shadowsEffect.Reset();
    m_interim.Reset();
    // Drops the set shared by all renderers. Another renderer that has already fetched an effect
    // keeps it through its own reference.
    ReleaseDefaultEffects();
}

void DeferredRenderer::CreateJitteredGridSamples()
{
    for (uint32_t r = 0; r < 8; ++r)
        for (uint32_t c = 0; c < 8; ++c) {
            float* e = m_jitteredGrid[r * 8 + c];
            // Maps the cell centre to -1..1 and jitters it: column 0 gives -0.875, column 7 gives
            // 0.875. Cells are 0.25 wide, so a shift of up to 0.1 keeps the point inside its own
            // cell. Seeds 16r + 2c and the one after it differ for every cell and coordinate,
            // running from 0 to 127.
            e[0] = (float(c) + 0.5f) / 8.0f * 2.0f - 1.0f + RandomRange(16 * r + 2 * c, -0.1f, 0.1f);
            e[1] = (float(r) + 0.5f) / 8.0f * 2.0f - 1.0f + RandomRange(16 * r + 2 * c + 1, -0.1f, 0.1f);
            e[2] = e[3] = 0.0f;
        }
    // A fixed shuffle: the same grid in every run and on every machine.
    uint32_t state = 1;
    // Ten passes over the 64 entries, each swapped with one chosen by bits 16 to 21 of the
    // generator state. In the first step the state becomes 1103527590, which selects entry 6, so
    // entries 0 and 6 trade places.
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
    // Done before the registration check, so the lighting effect is loaded even when the jobs are
    // already in place.
    GetLightingEffect();
    // The flag lives on the manager, so its passes get the jobs once, however often this is called
    // and by whichever renderer.
    if (manager->m_deferredJobsRegistered) return;
    RenderPass* gbuffer = manager->GetRenderPass(-5);
    RenderPass* counts = manager->GetRenderPass(-9);
    RenderPass* main = manager->GetRenderPass(1);
    // Leaves the flag unset, so a later call can register once the main pass exists.
    if (!main) return;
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
        // The count pass is optional; without it this one job is left out and the others still
        // run.
        if (counts) counts->AddPostRenderJob(m_jobs[kGenerateOITOffsetCount]);
    } else if (manager->m_framePrepared) {
        // With no G-buffer pass there is nothing to light, so just the resolve, the key 0
        // post-processing and the output step are hooked up.
        main->AddPostRenderJob(m_jobs[kResolveMSAA]);
        main->AddPostRenderJob(m_jobs[kApplyPostFXKey0]);
        main->AddPostRenderJob(m_jobs[kCopyOutput]);
    }
    manager->m_deferredJobsRegistered = true;
}

// ---------------------------------------------------------------- effects

namespace {

// Returns the renderer's own effect if it has one, else adopts the shared default, loading that on
// first demand. An effect set explicitly thus wins over the default. The result is null when
// loading failed, and callers must expect that.
BaseShader* CurrentOrDefault(Core::Ref<BaseShader>& current, Core::Ref<BaseShader>& shared, bool& failed,
                             const char* file)
{
    if (current) return current.Get();
    if (!shared && !failed) {
        shared = BaseShader::CreateFromEmbedded(file);
        failed = !shared; // not tried again every frame
    }
    current = shared;
    return current.Get();
}

struct DefaultEffects {
    Core::Ref<BaseShader> lighting, compositing, shadows;
    bool lightingFailed = false, compositingFailed = false, shadowsFailed = false;
};

// Built on first use and shared by all renderers, so each default effect file is loaded once
// rather than per renderer.
DefaultEffects& Defaults()
{
    static DefaultEffects defaults;
    return defaults;
}

} // namespace

void DeferredRenderer::ReleaseDefaultEffects()
{
    // Clears the failure flags along with the effects, so a file that failed earlier gets another
    // attempt.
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

void DeferredRenderer::SetLightingEffect(BaseShader* effect) { m_lightingEffect = Core::Ref<BaseShader>::Share(effect); }
void DeferredRenderer::SetCompositingEffect(BaseShader* effect)
{
    m_compositingEffect = Core::Ref<BaseShader>::Share(effect);
}
void DeferredRenderer::SetShadowsEffect(BaseShader* effect) { m_shadowsEffect = Core::Ref<BaseShader>::Share(effect); }

// ---------------------------------------------------------------- pre-lighting and light gathering

void DeferredRenderer::PreLighting(RenderContext* context, RenderManager* manager)
{
    // Must be settled before GatherLights, which uses it to decide whether shadow casters go to
    // the shadow map list.
    m_rayTracedLightingActive = m_rayTracingStructure && m_rayTracedLightingRequested;
    GatherLights(context);
    if (m_shadowedLights.GetCount() == 0) return;
    // Rendering shadows may put a light's camera into the context. The main camera is saved here
    // and restored after the loop, and the matrices derived from it are then rebuilt; otherwise
    // later passes could draw from the last light's point of view.
    const Core::Matrix44 view = context->m_view, projection = context->m_projection;
    const Core::Vector3 eye = context->m_cameraPosition;
    // Passed by reference so that the hooks can store a light's shadow resources in its entry,
    // where ReleaseLightResources later finds them.
    for (DeferredLightEntry& light : m_shadowedLights) m_shadowHooks->RenderLightShadows(*this, light, context, manager);
    context->m_view = view;
    context->m_projection = projection;
    context->m_cameraPosition = eye;
    context->UpdateViewMatrices();
}

void DeferredRenderer::GatherLights(RenderContext* context)
{
    context->UpdateViewMatrices();
    // Has to run before the lists are emptied: it walks m_shadowedLights to unlock cached
    // resources, and clearing first would leave them locked.
    ReleaseLightResources();
    m_shadowedLights.SetCount(0);
    m_pointAndSpotLights.SetCount(0);
    m_areaLights.SetCount(0);
    m_scatteringLights.SetCount(0);
    m_skyLights.SetCount(0);

    ShaderShared::DirectionalLightBufferStruct directional;
    std::memset(&directional, 0, sizeof(directional));
    uint32_t count = 0, ignored = 0;
    for (const Scenegraph::LightRecord& record : context->m_lights) {
        DeferredLightEntry entry;
        entry.m_light = record;
        const bool shadowed = record.castsShadows != 0 || record.rendererWord != 0;
        // With ray-traced lighting active, shadow casters are sorted by kind like the rest and get
        // no shadow map from PreLighting.
        if (shadowed && !m_rayTracedLightingActive) {
            m_shadowedLights.PushBack(entry);
        } else {
            switch (record.kind) {
            case kDirectional:
                // The buffer holds 128 lights; further ones are left out.
                if (count >= kMaxDirectionalLights) {
                    // With 130 such lights, 128 are stored and 2 are counted as ignored. The break
                    // leaves the switch, not the loop, so the remaining lights are still sorted.
                    ++ignored;
                    break;
                }
                {
                    ShaderShared::DeferredDirectionalLight& d = directional.DirectionalLights[count++];
                    d.m_colour = {record.colour[0], record.colour[1], record.colour[2], record.colour[3]};
                    d.m_shadowColour = {record.colour2[0], record.colour2[1], record.colour2[2], record.colour2[3]};
                    Core::Vector3 v = record.direction;
                    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
                    // A zero direction stays zero instead of being divided by its length.
                    if (length > 0.0f) v = Core::Vector3(v.x / length, v.y / length, v.z / length);
                    d.m_direction = {v.x, v.y, v.z};
                    d.m_shadowFadeAmount = 0.0f;
                }
                break;
            case kOmni:
            case kSpot: m_pointAndSpotLights.PushBack(entry); break;
            case kArea: m_areaLights.PushBack(entry); break;
            case kOmniAmbient: break;
            case kSky: m_skyLights.PushBack(entry); break;
            // Other kinds join the shadow casters, so PreLighting hands them to the hooks even
            // when they cast no shadow.
            default: m_shadowedLights.PushBack(entry); break;
            }
        }
        // Independent of the sorting above, so one light can stand in two lists. The copy is taken
        // before shadows are rendered and does not see resources the hooks add to the entry in
        // m_shadowedLights.
        if ((record.kind == kOmni || record.kind == kSpot) && record.scatteringIntensity > kScatteringThreshold)
            m_scatteringLights.PushBack(entry);
    }
    if (ignored && !m_directionalOverflowLogged) {
        TESS_LOG(Core::LogLevel::Warning, kSource, "numDirectionalLights < 128")
            << "Warning: " << ignored << " unshadowed directional lights beyond the first 128 are ignored.";
        // Logged once per renderer, not every frame.
        m_directionalOverflowLogged = true;
    }
    directional.NumDirectionalLights = count;
    m_directionalLightCount = count;
    // Uploaded even with no directional lights, so the shaders read a count of zero rather than
    // last frame's lights.
    if (m_directionalLightBuffer)
        if (void* p = m_directionalLightBuffer->Lock()) {
            std::memcpy(p, &directional, sizeof(directional));
            m_directionalLightBuffer->Unlock();
        }
}

// Gives each shadowed light's resources back to the cache list they came from, then resets the
// entry to defaults with just its light kept. The reset matters because this runs both at the end
// of a frame and at the start of the next gathering, and a resource must not be unlocked twice.
// Without a device nothing is unlocked, but the entries are still reset.
void DeferredRenderer::ReleaseLightResources()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    for (DeferredLightEntry& e : m_shadowedLights) {
        if (cache) {
            auto give = [&](D3D11::RenderTargetCache::EntryList& list, const Core::RefCounter* resource) {
                if (resource) cache->UnlockCacheEntry(list, resource);
            };
            // Each resource must go back to the list of its own type, so a new field in the entry
            // needs a matching line here.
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

// ---------------------------------------------------------------- the GPU light record

void DeferredRenderer::FillDeferredLight(ShaderShared::DeferredLight& out, const DeferredLightEntry& entry,
                                         const RenderManager* manager)
{
    const Scenegraph::LightRecord& l = entry.m_light;
    // Fields set conditionally below rely on this: the cone cosines stay zero for lights that are
    // not spots, and so do the back-projection values when the range equals 0.01.
    std::memset(&out, 0, sizeof(out));
    auto transpose = [](const Core::Matrix44& m, ShaderShared::float4x4& o) {
        // Rows and columns are swapped on the way into the shader layout; the shadow transform
        // below gets the same treatment by hand, being a plain array.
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
    // The inverse takes points into the light's own space. For a spot the half turn is applied
    // first, which reverses its local x and z axes.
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
    out.m_attenuationOuter = l.attenuation;
    if (l.kind == kSpot) {
        // The cone is a full angle in radians, so half of it is used: 60 degrees gives an outer
        // cosine of about 0.866 and, below, a tangent of about 0.577.
        out.m_coneAngleCosInner = std::cos(l.innerCone * 0.5f);
        out.m_coneAngleCosOuter = std::cos(l.cone * 0.5f);
    }
    out.m_shadowAmount = l.castsShadows ? 1.0f : 0.0f;
    out.m_shadowBluriness = l.shadowSoftness;
    // Shader types count from 0 and kinds from 1, so kind 3 becomes type 2. Kind 0 or below also
    // maps to 0.
    out.m_lightType = l.kind > 0 ? uint32_t(l.kind - 1) : 0u;
    out.m_tanConeAngle = std::tan(l.cone * 0.5f);
    // Squared, so an intensity of 0.5 scatters a quarter as much as 1.
    out.m_scatterAmount = l.scatteringIntensity * l.scatteringIntensity;
    uint32_t flags = 0;
    if (l.applyBakedShadows) flags |= DEFERRED_LIGHT_FLAG_BAKED_SHADOWS;
    if (l.falloffMode == 1) flags |= DEFERRED_LIGHT_FLAG_INVERSE_SQUARE;
    if (l.lightingModel == 1) flags |= DEFERRED_LIGHT_FLAG_PHYSICAL;
    if (l.disableConeAttenuation) flags |= DEFERRED_LIGHT_FLAG_NO_CONE_ATTENUATION;
    if (l.invertShadows) flags |= DEFERRED_LIGHT_FLAG_INVERT_SHADOWS;
    // The slot number shares the flags word above the single-bit flags. Slot 0 or a negative one
    // leaves those bits clear.
    if (l.shadowSlot > 0) flags |= uint32_t(l.shadowSlot) << DEFERRED_LIGHT_SHADOW_CHANNEL_SHIFT;
    out.m_flags = flags;
    out.m_areaLightScale = {l.scale.x, l.scale.y, l.scale.z};
    out.m_areaLightType = 0;
    // In linear colour the falloff exponents are scaled by 2.2, so a power of 1 becomes 2.2. A
    // null manager counts as not linear.
    const float gamma = manager && manager->m_linearColour ? 2.2f : 1.0f;
    out.m_falloffPower = l.falloffPower * gamma;
    out.m_penumbraFalloffPower = l.penumbraFalloffPower * gamma;
    // Exclusion bits are inverted into inclusion bits: 0x5 becomes 0xFFFFFFFA. A light without a
    // node affects everything.
    out.m_affectedObjectsMask = l.lightNode ? ~entry.m_exclusionMask : 0xFFFFFFFFu;
    out.m_invProjXY = l.projection.m[0][0] != 0.0f ? 1.0f / l.projection.m[0][0] : 0.0f;
    const float farPlane = l.range;
    // The terms of a perspective depth mapping x + y / z with the near plane at 0.01 and the far
    // plane at the light's range. Distance 0.01 maps to 0 and the range to 1; a range of 100 gives
    // roughly 1.0001 and -0.01.
    const float span = farPlane - 0.01f;
    if (span != 0.0f)
        out.m_backProjectProperties = {farPlane / span, -0.01f * farPlane / span, 0.01f, farPlane};
}

// ---------------------------------------------------------------- steps built further on

void DeferredRenderer::GenerateOITOffsetCount(RenderContext* context, RenderManager* manager)
{
    m_shadowHooks->GenerateOITOffsetCount(*this, context, manager);
}

void DeferredRenderer::ResolveAlphaOIT(RenderContext* context, RenderManager* manager)
{
    m_shadowHooks->ResolveAlphaOIT(*this, context, manager);
}

void DeferredRenderer::AccumulateLighting(RenderContext*, RenderManager*) {}
void DeferredRenderer::GenerateTileMSAAList(RenderContext*, RenderManager*, RenderLayer*) {}
void DeferredRenderer::EvaluateLightingForLayer(RenderContext*, RenderManager*, RenderLayer*) {}
void DeferredRenderer::CompositeLighting(RenderContext* context, RenderManager* manager, int32_t key)
{
    if (!m_interim) m_interim.Reset(new DeferredCompositionJob());
    // Only key 0 shades the layers, so calls with other keys do not light the same composition
    // buffers again.
    if (key == 0) m_interim->Execute(context, manager);
}
void DeferredRenderer::GenerateLightScattering(RenderContext*, RenderManager*) {}
void DeferredRenderer::ResolveMSAA(RenderContext*, RenderManager*) {}
// Unlocks the shadow resources at the end of the frame rather than holding them until the next
// GatherLights. The light entries themselves stay in their lists.
void DeferredRenderer::RenderToScreen(RenderContext*, RenderManager*) { ReleaseLightResources(); }

void DeferredRenderer::ApplyPostFX(RenderContext* context, RenderManager* manager, int32_t key)
{
    for (int32_t i = 0; i < manager->GetRenderLayerCount(); ++i) {
        RenderLayer* layer = manager->GetRenderLayer(i);
        // RenderPostProcessing takes no layer argument, so the layer is passed through the
        // context. Afterwards the context still points at the last layer visited.
        context->m_currentRenderLayer = layer;
        manager->RenderPostProcessing(context, key);
    }
}

// Linear search by layer address; null when the layer has no tiles. ReleaseLayerTiles invalidates
// the returned pointer, so it must not be kept beyond that.
DeferredLayerTiles* DeferredRenderer::GetLayerTiles(const RenderLayer* layer)
{
    for (DeferredLayerTiles& t : m_layerTiles)
        if (t.m_layer == layer) return &t;
    return nullptr;
}

void DeferredRenderer::ReleaseLayerTiles() { m_layerTiles.clear(); }

} // namespace Tessarine::Fwd
