/*
 * Schedules one job for the current layer and, when it runs, drives a single effect through three
 * dependent steps: a half-size depth draw, a compute pass that lists tiles, and an indirect
 * compute pass over that list with the layer's lighting buffer bound for writing. Render only
 * queues; ApplyPostProcess does the GPU work and needs the tile buffers the deferred renderer
 * holds for the layer. The seed and the indirect arguments persist in the node, while the depth
 * target and tile list are borrowed from the cache and returned within the same call.
 */
#include "fwd/postfx/ScreenSpaceAmbientOcclusionNode.h"

#include "core/math/Random.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/deferred/DeferredRenderer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/postfxbase/AffectingObjectMask.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "fwd/objects/ObjectNode.h"
#include "platform/gpu/GpuTypes.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

// The initialiser runs for its side effect: the table is listed during static initialisation, and
// the bool only gives the call a place to happen.
[[maybe_unused]] const bool g_screenSpaceAmbientOcclusionNodeParametersListed =
        Scenegraph::ListParameterTable("ScreenSpaceAmbientOcclusionNode", kScreenSpaceAmbientOcclusionNodeParameters);

namespace OC = ObjectCompute;
BaseShader* g_ssaoEffect = nullptr;

// Maps a 32-bit hash to an offset between -1/15 and 1/15; a hash of 2^31 gives 0. The grid step in
// MakeHemisphereSamples is about 0.236, more than twice the largest offset, so jittered neighbours
// cannot swap places.
float Jitter(uint32_t k) { return float(Core::HashIndex(k)) * (1.0f / 4294967296.0f) * (2.0f / 15.0f) - 1.0f / 15.0f; }

} // namespace

ScreenSpaceAmbientOcclusionNode::ScreenSpaceAmbientOcclusionNode() : m_effect(g_ssaoEffect, kEffectName)
{
    Scenegraph::NameParameters(*this, kScreenSpaceAmbientOcclusionNodeParameters);
    m_objects.AddAcceptedType(ObjectNode::kTypeId);
}

ScreenSpaceAmbientOcclusionNode::~ScreenSpaceAmbientOcclusionNode() = default;

int32_t ScreenSpaceAmbientOcclusionNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    // The returned count has to match the inputs pushed: this one plus the base's.
    out.PushBack(&m_objects);
    return 1 + BasePostProcessNode::GetNodeInputs(out);
}

// The caller provides room for 36 rows. Each point uses three successive hash indices, for x, y
// and length, so the same subFrame and radius always give the same points.
void ScreenSpaceAmbientOcclusionNode::MakeHemisphereSamples(uint32_t subFrame, float radius, float (*samples)[4])
{
    uint32_t k = subFrame;
    for (uint32_t a = 0; a < 6; ++a)
        for (uint32_t b = 0; b < 6; ++b, k += 3) {
            float x = (float(b) / 6.0f * 2.0f - 1.0f) * 0.707f + Jitter(k);
            float y = (float(a) / 6.0f * 2.0f - 1.0f) * 0.707f + Jitter(k + 1);
            // A jittered corner can leave the unit disc: x = y = -0.77 gives a squared sum of
            // about 1.19. The clamp then sets z to 0 instead of taking the root of a negative
            // number, and dividing by length brings the point back to unit length.
            const float z = std::sqrt(std::max(0.0f, 1.0f - x * x - y * y));
            const float length = std::sqrt(x * x + y * y + z * z);
            const float scale = (float(Core::HashIndex(k + 2)) * (1.0f / 4294967296.0f) * 0.95f + 0.05f) * radius;
            float* s = samples[a * 6 + b];
            s[0] = x / length * scale;
            s[1] = y / length * scale;
            s[2] = z / length * scale;
            s[3] = 1.0f;
        }
}

float ScreenSpaceAmbientOcclusionNode::RayLength(float maxRayDistance)
{
    // The test also catches tiny distances of either sign, below 1e-6, so the result never exceeds
    // 1e6 in size. A distance of 10 gives 0.1.
    return std::fabs(maxRayDistance) < 1.0f / kUnboundedRayLength ? kUnboundedRayLength : 1.0f / maxRayDistance;
}

BaseShader* ScreenSpaceAmbientOcclusionNode::CurrentEffect() { return m_shader ? m_shader : m_effect.Acquire(); }

void ScreenSpaceAmbientOcclusionNode::Render(Scenegraph::RenderContext* sceneContext,
                                             Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    RenderPass* pass = manager ? manager->GetRenderPass(kDeferredPassType) : nullptr;
    PostProcessPostOperation* job = GetPostOperation();
    // Without a deferred pass nothing is queued, so ApplyPostProcess can count on running inside
    // that pass when it comes from this job.
    if (!m_enabled || !context || !pass || !job) return;
    job->m_priority = kPriority;
    job->m_renderLayer = context->m_currentRenderLayer;
    pass->AddPostRenderJob(job);
}

void ScreenSpaceAmbientOcclusionNode::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    // Reset first, so that every early return below reads as "not dispatched".
    m_lastRun = -1;
    BaseShader* e = CurrentEffect();
    D3D11::RenderTargetCache* cache = PostEffectPasses::TargetCache();
    if (!e || !context || !manager || !cache || manager->GetRenderLayerCount() == 0) return;
    const uint32_t mask = BuildAffectingObjectMask(m_objects, *manager);
    RenderLayer* layer = context->m_currentRenderLayer ? context->m_currentRenderLayer : manager->GetRenderLayer(0);
    DeferredRenderer* deferred = manager->GetDeferredRenderer();
    DeferredLayerTiles* tiles = deferred ? deferred->GetLayerTiles(layer) : nullptr;
    D3D11::DepthStencil* depth = layer ? layer->GetDepthStencil(context) : nullptr;
    // A null layer leaves depth null, so the first test stops the chain before layer is
    // dereferenced. Nothing has been borrowed yet, so returning here needs no clean-up.
    if (!depth || !layer->m_normalTarget || !tiles || !tiles->m_tileInfo || !tiles->m_tileCount ||
        !tiles->m_pixelSampleInfo || !tiles->m_sampleSurfaces || !tiles->m_lighting || !tiles->m_tileDispatch)
        return;

    // The full hash is kept as the next seed and only the bound value is reduced, to 0..151050.
    // Frames that stopped above do not advance it.
    m_seed = Core::HashIndex(m_seed);
    OC::BindUInt(e, "AFFECTINGOBJECTMASK", mask);
    OC::BindUInt(e, "BASERANDOMSEED", m_seed % 151051u);
    OC::BindFloat(e, "BLENDAMOUNT", m_occlusionBlend.GetValue());
    const int32_t views = std::max(context->m_activeViewState.m_viewCount, 1);
    // Views are laid out at most four to a row: 6 views give 4 columns and 2 rows, with scales of
    // 0.25 and 0.5.
    OC::BindUInt(e, "NUMMULTIVIEWSX", uint32_t(std::min(views, 4)));
    OC::BindUInt(e, "NUMMULTIVIEWSY", uint32_t((views + 3) / 4));
    PostEffectPasses::SetFloat2(e, "MULTIEWVIEWSCALE", 1.0f / float(std::min(views, 4)), 1.0f / float((views + 3) / 4));
    OC::BindUInt(e, "APPLYMODE", uint32_t(m_applyMode));
    OC::Bind(e, "MATERIALPARAMETERSBUFFER", manager->GetBatchBuffer());
    deferred->BindGBuffer(context, layer, e);
    deferred->BindTiles(e, *tiles);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("SPHERESAMPLES")) {
        float samples[kSamples][4];
        // "Blur Size" serves as the hemisphere's radius here.
        MakeHemisphereSamples(uint32_t(std::max(context->m_accumulatedSubFrames, 0)), m_blurSize.GetValue(), samples);
        p->SetFloat4Array(samples[0], kSamples);
        float distances[10][4] = {}, inverse[10][4] = {};
        for (uint32_t i = 0; i < kSamples; ++i) {
            // The 36 heights are packed four to a vector, so sample 35 lands in [8][3] and the
            // tenth vector stays zero. A height of 0, possible for clamped corner points, gets an
            // inverse of 0 instead of a division by zero.
            distances[i / 4][i % 4] = samples[i][2];
            inverse[i / 4][i % 4] = samples[i][2] != 0.0f ? 1.0f / samples[i][2] : 0.0f;
        }
        if (D3D11::ShaderParam* d = e->GetVariableBySemantic("SPHERESAMPLEDISTANCES")) d->SetFloat4Array(distances[0], 10);
        if (D3D11::ShaderParam* d = e->GetVariableBySemantic("SPHERESAMPLEINVDISTANCES")) d->SetFloat4Array(inverse[0], 10);
    }
    OC::BindFloat(e, "ZBIAS", m_zBias.GetValue());
    OC::BindFloat(e, "RAYLENGTH", RayLength(m_maxRayDistance.GetValue()));

    GpuMarker section("ScreenSpaceAmbientOcclusion");
    D3D11::RenderTarget* halfDepth = nullptr;
    if (layer->GetColourTarget()) {
        // Halving a one-pixel side gives 0, so the size is held at 1 or more.
        const int32_t w = std::max<int32_t>(int32_t(layer->GetColourTarget()->GetWidth() / 2), 1);
        const int32_t h = std::max<int32_t>(int32_t(layer->GetColourTarget()->GetHeight() / 2), 1);
        halfDepth = cache->GetRenderTarget(w, h, Platform::Gpu::FORMAT_R32_FLOAT, 1);
    }
    if (!halfDepth) return;
    PostEffectPasses::DrawPass(e, "ResolveDepthBuffer", GetFullScreenTriangle(), context, &halfDepth, 1);
    PostEffectPasses::SetTarget(e, "SSAODEPTHTEXTURE", halfDepth);

    D3D11::StructuredBuffer* active = cache->GetStructuredBuffer(std::max(tiles->TileCount(), 1u), 4, true, true);
    if (!m_dispatchArguments) {
        m_dispatchArguments.Reset(new D3D11::DrawIndirectArgumentBuffer());
        // A failed creation drops the object, so the next application tries again instead of
        // dispatching with unusable arguments.
        if (!m_dispatchArguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch)) m_dispatchArguments.Reset();
    }
    if (active && m_dispatchArguments && OC::HasTechnique(e, "AnalyseTiles")) {
        // The list is refilled on each run; a counter left from earlier use would carry into the
        // group count that UpdateCountBuffer takes from this buffer.
        active->ResetCounter();
        OC::Bind(e, "RWACTIVETILEBUFFER", active);
        if (e->SetTechnique(e->GetTechnique("AnalyseTiles")))
            e->DispatchAllPassesIndirect(*context, tiles->m_tileDispatch.Get());
        // Direct3D 11 does not allow a resource to be bound for writing and reading at once, so
        // the write binding goes before the list is bound as ACTIVETILEBUFFER.
        OC::Bind(e, "RWACTIVETILEBUFFER", nullptr);
        if (m_dispatchArguments->UpdateCountBuffer(active) && OC::HasTechnique(e, "ScreenSpaceAmbientOcclusion")) {
            OC::Bind(e, "ACTIVETILEBUFFER", active);
            OC::Bind(e, "RWLIGHTINGMSAABUFFER", tiles->m_lighting);
            if (e->SetTechnique(e->GetTechnique("ScreenSpaceAmbientOcclusion"))) {
                e->DispatchAllPassesIndirect(*context, m_dispatchArguments.Get());
                // Marks that the dispatch was issued; the number of groups stays on the GPU.
                m_lastRun = 1;
            }
            OC::Bind(e, "RWLIGHTINGMSAABUFFER", nullptr);
            OC::Bind(e, "ACTIVETILEBUFFER", nullptr);
        }
    }
    // Reached whether or not the dispatches ran, so the effect keeps no reference to the borrowed
    // depth target and both borrowed resources go back.
    PostEffectPasses::SetTarget(e, "SSAODEPTHTEXTURE", nullptr);
    if (active) cache->UnlockCacheEntry(cache->GetStructuredBufferList(), active);
    PostEffectPasses::GiveBack(halfDepth);
}

} // namespace Tessarine::Fwd
