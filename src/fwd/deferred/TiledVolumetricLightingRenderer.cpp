/*
 * Lights smoke in the view volume with compute passes and blends the result over the scene.
 * PrepareFrame must come first: it borrows the frame's targets, records their sizes and fills a
 * volume with smoke density. Each light call then binds its light and goes through Accumulate,
 * which lists the cells the light reaches and adds its light for those cells to one shared buffer.
 * Composite turns that buffer into a texture, draws it over the current layer and gives the
 * borrowed resources back. All steps work on one effect whose variables keep their values between
 * passes, so each pass sets its own sizes and unbinds what it wrote.
 */
#include "fwd/deferred/TiledVolumetricLightingRenderer.h"
#include "fwd/familybase/VolumetricLightFilter.h"

#include "core/math/Matrix44.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/ShaderParam.h"
#include "fwd/render/BaseShader.h"
#include "fwd/deferred/DeferredRenderer.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/deferred/ShadowMapRenderer.h"
#include "fwd/deferred/ShadowMapResources.h"
#include "fwd/shaders/common/DeferredLightingStructures.h"
#include "scenegraph/cameras/BaseCameraNode.h"
#include "scenegraph/lights/LightNode.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;
using ShadowMapResources::Cache;
using ShadowMapResources::GiveBack;

namespace {

constexpr const char* kEffectName = "TiledVolumetricLighting.fx";

// The effect every renderer without one of its own shares: made on first
// use, freed with the last renderer.
struct SharedEffect {
    Core::Ref<BaseShader> effect;
    bool failed = false;
    // Counts living renderers, including those that were given an effect of their own and never
    // touch the shared one.
    int32_t users = 0;
};
SharedEffect& Shared()
{
    static SharedEffect shared;
    return shared;
}

// Answers null when the effect has no such semantic. The setters below then do nothing, so an
// effect set from outside need not declare every variable.
D3D11::ShaderParam* Semantic(BaseShader* e, const char* semantic) { return e->GetVariableBySemantic(semantic); }

void TiledVolumetricLightingSetUInt(BaseShader* e, const char* semantic, uint32_t v)
{
    if (D3D11::ShaderParam* p = Semantic(e, semantic)) p->SetUInt(v);
}
void SetFloat(BaseShader* e, const char* semantic, float v)
{
    if (D3D11::ShaderParam* p = Semantic(e, semantic)) p->SetFloat(v);
}
void SetFloat2(BaseShader* e, const char* semantic, float x, float y)
{
    const float v[2] = {x, y};
    if (D3D11::ShaderParam* p = Semantic(e, semantic)) p->SetFloat2(v);
}
// A null buffer clears the slot. This is how a buffer is released from writing before a later pass
// reads it.
void SetBuffer(BaseShader* e, const char* semantic, D3D11::StructuredBuffer* b, bool write)
{
    D3D11::ShaderParam* p = Semantic(e, semantic);
    if (!p) return;
    if (write) p->SetUnorderedAccessView(b ? b->GetUnorderedAccessView() : nullptr);
    else p->SetShaderResourceView(b ? b->GetShaderResourceView() : nullptr);
}

// Rounds up so that a partial tile still counts: 16 by 8 gives 2 and 17 by 8 gives 3. The divisor
// must not be zero, and a + b - 1 must fit in 32 bits.
uint32_t DivideUp(uint32_t a, uint32_t b) { return (a + b - 1) / b; }

} // namespace

TiledVolumetricLightingRenderer::TiledVolumetricLightingRenderer() { ++Shared().users; }

// The smoke volume is released separately because ReleaseFrameResources leaves it alone.
TiledVolumetricLightingRenderer::~TiledVolumetricLightingRenderer()
{
    ReleaseFrameResources();
    GiveBack(m_smokinessVolume);
    // This renderer's own reference goes before the count drops, so that clearing the shared
    // record below can release the effect.
    m_sharedShader.Reset();
    // The last renderer resets the whole record, including the failure flag, so a renderer made
    // later tries to create the effect again.
    if (--Shared().users == 0) Shared() = SharedEffect();
}

// Passing null brings the shared effect back into use, since GetEffect looks at m_shader first.
void TiledVolumetricLightingRenderer::SetEffect(BaseShader* effect) { m_shader = Core::Ref<BaseShader>::Share(effect); }

BaseShader* TiledVolumetricLightingRenderer::GetEffect()
{
    if (m_shader) return m_shader.Get();
    SharedEffect& shared = Shared();
    if (!shared.effect && !shared.failed) {
        shared.effect = BaseShader::CreateFromEmbedded(kEffectName);
        shared.failed = !shared.effect; // not tried again every frame
    }
    // The renderer keeps a reference of its own to the shared effect. If creation failed this is
    // null, and the callers leave early.
    m_sharedShader = Core::Ref<BaseShader>::Share(shared.effect.Get());
    return m_sharedShader.Get();
}

// Runs at the start of PrepareFrame, at the end of Composite and on release, so it can be called
// twice in a row with nothing borrowed in between.
void TiledVolumetricLightingRenderer::ReturnAccumulation()
{
    GiveBack(m_accumulationTextures[0]);
    GiveBack(m_accumulationTextures[1]);
    GiveBack(m_accumBuffer);
}

// Without a layer, Accumulate refuses to work until the next successful PrepareFrame.
void TiledVolumetricLightingRenderer::ReleaseFrameResources()
{
    ReturnAccumulation();
    m_layer = nullptr;
}

void TiledVolumetricLightingRenderer::PrepareFrame(RenderContext* context, RenderLayer* layer)
{
    BaseShader* e = GetEffect();
    D3D11::RenderTargetCache* cache = Cache();
    if (!e || !cache || !layer || !layer->m_normalTarget || !layer->GetColourTarget()) return;
    // Returns what the last frame borrowed in case Composite was not reached; otherwise the
    // assignments below would lose those pointers.
    ReturnAccumulation();
    m_layer = layer;
    const uint32_t gw = layer->GetColourTarget()->GetWidth(), gh = layer->GetColourTarget()->GetHeight();
    // A minimum of 4 keeps the quarter-size smoke volume at least one cell wide and high.
    const uint32_t w = std::max(gw, 4u), h = std::max(gh, 4u);
    // Both targets are cleared, because Composite draws into the first but binds the second for
    // reading as well.
    for (D3D11::RenderTarget*& target : m_accumulationTextures) {
        target = cache->GetRenderTarget(int32_t(w), int32_t(h), Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
        if (target) target->Clear(0.0f, 0.0f, 0.0f, 0.0f);
    }
    // One 16-byte element per pixel, with room for rows rounded up to a multiple of 8: a width of
    // 1921 is addressed as 1928 and the buffer allows 1929.
    m_accumBuffer = cache->GetStructuredBuffer((w + 8) * (h + 8), 16, false, false);
    // Cleared once per frame and not between lights, so that the lights of the frame add up in it.
    if (m_accumBuffer) m_accumBuffer->ClearUnorderedAccessView(0);
    m_targetWidth = w;
    m_targetHeight = h;
    // Accumulate sizes its cell grid from this copy, so changing the slice setting in the middle
    // of a frame does not alter the grid.
    m_sliceCount = m_numDepthSlices;

    m_noise.Bind(e);
    SetFloat(e, "SMOKEDENSITY", m_smokeDensity);
    SetFloat(e, "SMOKESCALE", m_smokeScale);
    SetFloat(e, "SHADOWNOISE", 0.1f * m_shadowNoise);
    SetFloat(e, "SAMPLEDENSITY", m_sampleDensity);
    layer->BindGBufferTextures(context, e);
    if (D3D11::ShaderParam* p = Semantic(e, "DEPTHBUFFERMS")) {
        D3D11::DepthStencil* depth = layer->GetDepthStencil(context);
        // The multisampled depth view is bound only when the colour target has more than one
        // sample; otherwise the variable is set to null.
        const bool multisampled = layer->GetColourTarget()->GetSampleCount() > 1;
        p->SetShaderResourceView(depth && multisampled ? depth->GetTexture()->GetMultisampleView() : nullptr);
    }
    if (D3D11::ShaderParam* p = Semantic(e, "SMOKEUVSCALE")) {
        const float scale[3] = {1.0f / float(std::max(gw, 1u)), 1.0f / float(std::max(gh, 1u)),
                                1.0f / float(std::max(m_numDepthSlices, 1u))};
        p->SetFloat3(scale);
    }
    // Must stay last: it reads the sizes and slice count stored above, and its dispatch uses the
    // noise, density and G-buffer variables just bound.
    GenerateSmokiness(context, e);
}

// Besides filling the volume, this sets m_viewWidth and m_viewHeight, which Accumulate later
// divides by.
void TiledVolumetricLightingRenderer::GenerateSmokiness(RenderContext* context, BaseShader* e)
{
    D3D11::RenderTargetCache* cache = Cache();
    if (!cache || !e->GetTechnique("GenerateSmokiness")) return;
    SetFloat(e, "MAXDEPTH", m_maxDepth);
    // The previous volume is returned only now, because it outlives Composite and is not among the
    // resources returned there.
    GiveBack(m_smokinessVolume);
    // The layer's views side by side: four to a row.
    const uint32_t views = uint32_t(std::max(1, context->m_camera ? context->m_camera->GetViewCount() : 1));
    // With six views in a 1920 by 1080 target there are four columns and two rows, so each view is
    // 480 by 540. A context without a camera counts as one view.
    m_viewWidth = std::max(1u, m_targetWidth / std::min(views, 4u));
    m_viewHeight = std::max(1u, m_targetHeight / DivideUp(views, 4u));
    const uint32_t w = std::max(1u, m_targetWidth / 4), h = std::max(1u, m_targetHeight / 4);
    // The depth follows the sample density but never falls below 64: 128 slices at a density of
    // 1.5 give 192, and at 0.25 they give 64 rather than 32.
    const uint32_t d = std::max(64u, uint32_t(float(m_sliceCount) * m_sampleDensity));
    m_smokinessVolume = cache->GetVolumeTexture(w, h, d, Gpu::FORMAT_R16_FLOAT, Gpu::FORMAT_R16_FLOAT, 1, true);
    if (!m_smokinessVolume) return;
    TiledVolumetricLightingSetUInt(e, "TARGETWIDTH", w);
    TiledVolumetricLightingSetUInt(e, "NUMDEPTHSLICES", d);
    // One volume cell spans four pixels, so a step is four over the view's size: 1/120 for a view
    // 480 pixels wide.
    SetFloat2(e, "INVTARGETSIZE", 4.0f / float(m_viewWidth), 4.0f / float(m_viewHeight));
    if (D3D11::ShaderParam* p = Semantic(e, "RWSMOKINESSTEXTURE"))
        p->SetUnorderedAccessView(m_smokinessVolume->GetUnorderedAccessView());
    {
        GpuMarker marker("GenerateSmokinessTexture");
        e->SetTechnique(e->GetTechnique("GenerateSmokiness"));
        // The groups cover 4 cells along each axis: a volume of 480 by 270 by 64 needs 120 by 68
        // by 16 groups.
        e->DispatchAllPasses(*context, DivideUp(w, 4), DivideUp(h, 4), DivideUp(d, 4));
    }
    // The write view comes off before the same volume is bound for reading. The read binding then
    // stays for the light passes that follow.
    if (D3D11::ShaderParam* p = Semantic(e, "RWSMOKINESSTEXTURE")) p->SetUnorderedAccessView(nullptr);
    if (D3D11::ShaderParam* p = Semantic(e, "SMOKINESSTEXTURE")) p->SetVolumeTexture(m_smokinessVolume);
}

void TiledVolumetricLightingRenderer::BindLight(BaseShader* e, const DeferredLightEntry& entry)
{
    const Scenegraph::LightRecord& light = entry.m_light;
    ShaderShared::DeferredLight record;
    DeferredRenderer::FillDeferredLight(record, entry, nullptr);
    // The record is copied as raw bytes, so its layout in the shared header must match the one the
    // shader declares.
    if (D3D11::ShaderParam* p = e->GetVariableByName("CurrentDeferredLight")) p->SetRawValue(&record, sizeof(record));
    SetFloat(e, "MAXDEPTH", m_maxDepth);
    if (D3D11::ShaderParam* p = Semantic(e, "PROJECTLIGHTTEXTURE")) p->SetTexture(light.projectTexture);
    // The flag tells the shader whether a texture is present, since the variable above is also set
    // when the light has none.
    TiledVolumetricLightingSetUInt(e, "PROJECTEDTEXTUREENABLED", light.projectTexture ? 1u : 0u);
    if (D3D11::ShaderParam* p = Semantic(e, "TEXTUREPROJECTIONTRANSFORM")) p->SetMatrix(light.projectionTexture);
    SetFloat(e, "TEXTUREPROJECTIONAMOUNT", light.projectionMapAmount);
}

// Works in two stages: the cull technique appends the reached cells to a list, then the accumulate
// technique runs indirectly over that list. False means that something needed was missing before
// the first stage; true does not promise that light was added. The light's shadow variables must
// already be bound.
bool TiledVolumetricLightingRenderer::Accumulate(RenderContext* context, const DeferredLightEntry& light,
                                                 const char* cull, const char* accumulate)
{
    BaseShader* e = GetEffect();
    D3D11::RenderTargetCache* cache = Cache();
    if (!e || !cache || !m_layer || !m_accumBuffer || !e->GetTechnique(accumulate)) return false;
    BindLight(e, light);
    // The grid has cells of 8 by 8 pixels by 8 slices, and the list has room for all of them: 1920
    // by 1080 with 128 slices gives 240 * 135 * 16 = 518400 entries.
    const uint32_t tx = DivideUp(m_targetWidth, 8), ty = DivideUp(m_targetHeight, 8);
    const uint32_t tz = DivideUp(std::max(m_sliceCount, 1u), 8);
    D3D11::StructuredBuffer* cells = cache->GetStructuredBuffer(tx * ty * tz, 4, true, true);
    if (!cells) return false;
    // A borrowed buffer may carry the count of its last use, which would add stale cells to the
    // list.
    cells->ResetCounter();
    // The width is the rounded one, tx * 8, and stays set for the second stage. Composite computes
    // the same value, so that both address the buffer with equal row lengths.
    TiledVolumetricLightingSetUInt(e, "TARGETWIDTH", tx * 8);
    TiledVolumetricLightingSetUInt(e, "NUMDEPTHSLICES", tz);
    if (D3D11::ShaderParam* p = e->GetVariableByName("SliceCount")) p->SetUInt(m_sliceCount);
    SetFloat2(e, "INVTARGETSIZE", 8.0f / float(m_viewWidth), 8.0f / float(m_viewHeight));
    SetBuffer(e, "RWACTIVETILEBUFFER", cells, true);
    // If the effect has no such technique, the list stays empty and the second stage has no cells
    // to work on.
    if (e->GetTechnique(cull)) {
        e->SetTechnique(e->GetTechnique(cull));
        // Each group tests 4 cells along each axis, so a grid of 240 by 135 by 16 takes 60 by 34
        // by 4 groups.
        e->DispatchAllPasses(*context, DivideUp(tx, 4), DivideUp(ty, 4), DivideUp(tz, 4));
    }
    // The list must be released from writing before its count is taken and before the second stage
    // reads it.
    SetBuffer(e, "RWACTIVETILEBUFFER", nullptr, true);
    // The argument buffer is made on first use and kept. After a failed creation the pointer is
    // empty again, so the next light tries once more.
    if (!m_dispatch) {
        m_dispatch.Reset(new D3D11::DrawIndirectArgumentBuffer());
        if (!m_dispatch->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch)) m_dispatch.Reset();
    }
    if (m_dispatch && m_dispatch->UpdateCountBuffer(cells)) {
        // The first stage counted in cells, the second counts in slices and pixels, so both
        // variables are set again: with 128 slices the value goes from 16 back to 128.
        TiledVolumetricLightingSetUInt(e, "NUMDEPTHSLICES", m_sliceCount);
        SetFloat2(e, "INVTARGETSIZE", 1.0f / float(m_viewWidth), 1.0f / float(m_viewHeight));
        SetBuffer(e, "ACTIVETILEBUFFER", cells, false);
        SetBuffer(e, "RWACCUMBUFFER", m_accumBuffer, true);
        e->SetTechnique(e->GetTechnique(accumulate));
        // The number of groups comes from the list's counter on the GPU, so the processor need not
        // wait to read it back.
        e->DispatchAllPassesIndirect(*context, m_dispatch.Get());
        SetBuffer(e, "RWACCUMBUFFER", nullptr, true);
        SetBuffer(e, "ACTIVETILEBUFFER", nullptr, false);
    }
    // The list belongs to one light only. Returning it here lets the next light borrow the same
    // memory.
    GiveBack(cells);
    return true;
}

void TiledVolumetricLightingRenderer::AccumulateLight(RenderContext* context, const DeferredLightEntry& light)
{
    // Without an owner every light is accepted; with one, its filter decides by light node. The
    // shadowed variants apply the same test.
    if (m_owner && !m_owner->AffectsLight(light.m_light.lightNode)) return;
    const bool projected = light.m_light.projectTexture != nullptr;
    switch (light.m_light.kind) {
    case DeferredRenderer::kOmni: Accumulate(context, light, "CullPointLight", "AccumulatePointLight"); break;
    case DeferredRenderer::kSpot:
        Accumulate(context, light, "CullSpotLight",
                   projected ? "AccumulateSpotLightProjectTexture" : "AccumulateSpotLight");
        break;
    case DeferredRenderer::kArea:
        Accumulate(context, light, "CullAreaLight",
                   projected ? "AccumulateAreaLightProjectedTexture" : "AccumulateAreaLight");
        break;
    default: break; // directional and other lights light no smoke
    }
}

// Serves lights that have a shadow map. With neither map it adds nothing, so the caller must use
// AccumulateLight for an unshadowed light. The variance map is preferred when both are given.
void TiledVolumetricLightingRenderer::AccumulateSpotLightShadowed(RenderContext* context,
                                                                  const DeferredLightEntry& light,
                                                                  D3D11::Texture* shadowMap,
                                                                  D3D11::Texture* varianceMap)
{
    BaseShader* e = GetEffect();
    if (!e || (m_owner && !m_owner->AffectsLight(light.m_light.lightNode))) return;
    if (!shadowMap && !varianceMap) return;
    const bool projected = light.m_light.projectTexture != nullptr;
    const char* technique = varianceMap ? (projected ? "AccumulateSpotLightVarianceShadowProjectTexture"
                                                     : "AccumulateSpotLightVarianceShadow")
                                        : (projected ? "AccumulateSpotLightShadowProjectTexture"
                                                     : "AccumulateSpotLightShadow");
    // Both variables are set even if one map is null, which clears a map left from before. They
    // have to be in place before Accumulate, which dispatches with them.
    if (D3D11::ShaderParam* p = Semantic(e, "VARIANCESHADOWMAPBUFFER")) p->SetTexture(varianceMap);
    if (D3D11::ShaderParam* p = Semantic(e, "SHADOWMAPBUFFER")) p->SetTexture(shadowMap);
    float backProject[4];
    ShadowMaps::LightBackProjectProperties(light.m_light.range, backProject);
    if (D3D11::ShaderParam* p = Semantic(e, "LIGHTBACKPROJECTPROPERTIES")) p->SetFloat4(backProject);
    if (D3D11::ShaderParam* p = Semantic(e, "EVSMEXPONENTS")) p->SetFloat2(ShadowMaps::kEvsmExponents);
    // The last element of a perspective projection is 0 and that of an orthographic one is 1, so a
    // small threshold tells them apart.
    TiledVolumetricLightingSetUInt(e, "LIGHTISORTHOPROJECTION", std::fabs(light.m_light.projection.m[3][3]) >= 0.001f ? 1u : 0u);
    GpuMarker marker("AccumulateSpotLightShadow");
    Accumulate(context, light, "CullSpotLight", technique);
    // The maps are unbound straight away so that they can be drawn into again, for example for the
    // next light.
    if (D3D11::ShaderParam* p = Semantic(e, "SHADOWMAPBUFFER")) p->SetTexture(nullptr);
    if (D3D11::ShaderParam* p = Semantic(e, "VARIANCESHADOWMAPBUFFER")) p->SetTexture(nullptr);
}

void TiledVolumetricLightingRenderer::AccumulatePointLightShadowed(RenderContext* context,
                                                                   const DeferredLightEntry& light,
                                                                   D3D11::TextureArray* pointShadow,
                                                                   D3D11::TextureArray* variancePointShadow)
{
    BaseShader* e = GetEffect();
    if (!e || (m_owner && !m_owner->AffectsLight(light.m_light.lightNode))) return;
    if (!pointShadow && !variancePointShadow) return;
    const Scenegraph::LightRecord& l = light.m_light;
    // The faces are compared through the same matrices that drew them.
    Core::Matrix44 faces[6];
    ShadowMaps::PointShadowFaceMatrices(l.position, ShadowMaps::PointShadowProjection(l.range), faces);
    if (D3D11::ShaderParam* p = e->GetVariableByName("CubeFaceMatrices")) p->SetMatrixArray(faces, 6);
    // Near and far come from the same helpers as the projection above, so depths read from the
    // cube convert back to matching distances.
    const float nearFar[2] = {ShadowMaps::kPointShadowNear, ShadowMaps::PointShadowFar(l.range)};
    if (D3D11::ShaderParam* p = e->GetVariableByName("PointNearFar")) p->SetFloat2(nearFar);
    if (D3D11::ShaderParam* p = Semantic(e, "POINTSHADOWMAPBUFFER")) p->SetTextureArray(pointShadow);
    if (D3D11::ShaderParam* p = Semantic(e, "POINTVARIANCESHADOWMAPBUFFER")) p->SetTextureArray(variancePointShadow);
    if (D3D11::ShaderParam* p = Semantic(e, "EVSMEXPONENTS")) p->SetFloat2(ShadowMaps::kEvsmExponents);
    GpuMarker marker("AccumulateSpotLightShadow");
    Accumulate(context, light, "CullPointLight",
               variancePointShadow ? "AccumulatePointLightVarianceShadow" : "AccumulatePointLightShadow");
    if (D3D11::ShaderParam* p = Semantic(e, "POINTSHADOWMAPBUFFER")) p->SetTextureArray(nullptr);
    if (D3D11::ShaderParam* p = Semantic(e, "POINTVARIANCESHADOWMAPBUFFER")) p->SetTextureArray(nullptr);
}

// Handles a whole list of lights held in GPU buffers with one cull and one accumulate pass. The
// entry supplies the constants bound for the list and is also what the owner's filter tests.
void TiledVolumetricLightingRenderer::AccumulateLightList(RenderContext* context, const DeferredLightEntry& light,
                                                          D3D11::StructuredBuffer* lights, D3D11::StructuredBuffer* count)
{
    BaseShader* e = GetEffect();
    if (!e || !lights || !count) return;
    if (m_owner && !m_owner->AffectsLight(light.m_light.lightNode)) return;
    SetBuffer(e, "GPULIGHTBUFFER", lights, false);
    SetBuffer(e, "GPULIGHTCOUNTBUFFER", count, false);
    Accumulate(context, light, "CullLightList", "AccumulateLightList");
    SetBuffer(e, "GPULIGHTBUFFER", nullptr, false);
    SetBuffer(e, "GPULIGHTCOUNTBUFFER", nullptr, false);
}

// Ends the frame's accumulation. The sign of uniformScattering picks between adding and
// subtracting, while its size sets the strength.
void TiledVolumetricLightingRenderer::Composite(float uniformScattering, RenderContext* context, bool linearLighting)
{
    BaseShader* e = GetEffect();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!e || !device || !m_accumulationTextures[0]) return;
    {
        GpuMarker marker("AccumulatePass");
        SetBuffer(e, "ACCUMBUFFER", m_accumBuffer, false);
        if (e->GetTechnique("AccumulatePass")) {
            TiledVolumetricLightingSetUInt(e, "NUMDEPTHSLICES", m_sliceCount);
            // This must be the rounded width that Accumulate used; with the plain width, rows
            // would shift whenever it is not a multiple of 8.
            TiledVolumetricLightingSetUInt(e, "TARGETWIDTH", DivideUp(m_targetWidth, 8) * 8);
            device->PushRenderTargets(&m_accumulationTextures[0], 1, nullptr, false);
            e->DrawFullScreen("AccumulatePass");
            device->PopRenderTargets();
        }
        // The buffer is no longer needed once its contents are in the first accumulation texture,
        // and must not stay bound when it goes back to the cache.
        SetBuffer(e, "ACCUMBUFFER", nullptr, false);
    }
    // The result goes to the context's current layer, not to the one remembered by PrepareFrame.
    // Without a composition buffer, only the cleanup at the end remains.
    RenderLayer* layer = context->m_currentRenderLayer;
    D3D11::RenderTarget* target = layer ? layer->GetCompositionBuffer() : nullptr;
    if (layer && target) {
        layer->BindGBufferTextures(context, e);
        TiledVolumetricLightingSetUInt(e, "LINEARSPACELIGHTING", linearLighting ? 1u : 0u);
        SetFloat(e, "MAXDEPTH", m_maxDepth);
        TiledVolumetricLightingSetUInt(e, "NUMDEPTHSLICES", m_sliceCount);
        // The draw covers the whole target, so the scale uses its full size here and not the size
        // of one view.
        SetFloat2(e, "INVTARGETSIZE", 1.0f / float(m_targetWidth), 1.0f / float(m_targetHeight));
        // Gives the uniform share of one slice: a scattering of -0.5, a maximum depth of 100 and
        // 50 slices give 0.5 * 100 / 50 = 1. The sign is dropped because the technique carries it.
        SetFloat(e, "UNIFORMAMOUNT",
                 std::fabs(uniformScattering) * m_maxDepth / float(std::max(m_numDepthSlices, 1u)));
        if (D3D11::ShaderParam* p = Semantic(e, "ACCUMULATIONTEXTURE")) p->SetTexture(m_accumulationTextures[0]->GetTexture());
        if (D3D11::ShaderParam* p = Semantic(e, "ACCUMULATIONTEXTURE2"))
            p->SetTexture(m_accumulationTextures[1] ? m_accumulationTextures[1]->GetTexture() : nullptr);
        const char* technique = uniformScattering < 0.0f ? "CompositeToScreenSubtractive" : "CompositeToScreen";
        if (e->GetTechnique(technique)) {
            BaseShader::BindStandardSemantics(*context, e->GetStandardParameters());
            device->PushRenderTargets(&target, 1, nullptr, false);
            e->DrawFullScreen(technique);
            device->PopRenderTargets();
        }
        // The textures are about to return to the cache, where another user may draw into them, so
        // they must not stay bound for reading.
        for (const char* s : {"ACCUMULATIONTEXTURE", "ACCUMULATIONTEXTURE2", "DEPTHBUFFER"})
            if (D3D11::ShaderParam* p = Semantic(e, s)) p->SetTexture(nullptr);
    }
    ReturnAccumulation();
}

} // namespace Tessarine::Fwd
