/*
 * Builds, on the GPU, per-texel lists of the triangles seen through a given view and projection,
 * and binds them for the shaders that read them. The build draws the structure's triangles for an
 * estimated depth, turns that into a conservative depth with a full-screen pass, then draws the
 * triangles again against it to fill a head texture and a node buffer. Both come from the
 * render-target cache and stay borrowed between calls, until the next build or the destructor
 * gives them back. Readers call BindTriangleLists after a build, since the build leaves the
 * effect's list inputs null.
 */
#include "fwd/deferred/ShadowTriangleLists.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/deferred/ShadowMapResources.h"

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;
using ShadowMapResources::Cache;
using ShadowMapResources::GiveBack;

namespace {

// Borrows a depth buffer of the same resolution as the head texture, so texels match one to one.
// The clear to 1, the far plane, removes what an earlier borrower left; the result can be null.
D3D11::DepthStencil* BorrowDepth(D3D11::RenderTargetCache* cache)
{
    const int32_t size = int32_t(RaytracedShadowsShader::kResolution);
    D3D11::DepthStencil* depth = cache->GetDepthStencil(size, size, Gpu::FORMAT_D32_FLOAT, 1);
    if (depth) depth->Clear(1.0f);
    return depth;
}

} // namespace

RaytracedShadowsShader::RaytracedShadowsShader() = default;

RaytracedShadowsShader::~RaytracedShadowsShader() { ReleaseTriangleLists(); }

// Can be called repeatedly, because GiveBack nulls each pointer and skips null ones.
void RaytracedShadowsShader::ReleaseTriangleLists()
{
    GiveBack(m_heads);
    GiveBack(m_nodes);
}

// Null lists or a null manager clear their slots, while a null structure leaves its earlier
// bindings in place.
void RaytracedShadowsShader::BindTriangleLists(BaseShader* effect, RenderManager* manager,
                                               RayTracingStructure* structure) const
{
    if (!effect) return;
    if (structure) structure->Bind(effect);
    D3D11::StructuredBuffer* materials = manager ? manager->GetBatchBuffer() : nullptr;
    if (auto* p = effect->GetVariableBySemantic("MATERIALPARAMETERSBUFFER")) p->SetStructuredBuffer(materials);
    if (auto* p = effect->GetVariableBySemantic("RENDEREDMATERIALPARAMETERSBUFFER")) p->SetStructuredBuffer(materials);
    if (auto* p = effect->GetVariableBySemantic("TRIANGLELISTTEXTURE")) p->SetTexture(m_heads);
    if (auto* p = effect->GetVariableBySemantic("TRIANGLELISTBUFFER")) p->SetStructuredBuffer(m_nodes);
}

void RaytracedShadowsShader::RenderTriangleLists(RenderContext* context, RenderManager* manager,
                                                 RayTracingStructure* structure, const Core::Matrix44& view,
                                                 const Core::Matrix44& projection)
{
    ReleaseTriangleLists();
    BaseShader* effect = m_currentEffect;
    if (!effect) {
        // An effect set from outside wins; otherwise the embedded one is created on first use. A
        // failure is remembered so that creation isn't retried on every call.
        if (!m_effect && !m_effectFailed) {
            m_effect = BaseShader::CreateFromEmbedded("ShadowTriangleListEffect.fx");
            m_effectFailed = !m_effect;
        }
        effect = m_effect.Get();
    }
    D3D11::RenderTargetCache* cache = Cache();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    BaseGeometry* triangles = structure ? structure->GetTriangleGeometry() : nullptr;
    // Leaving here keeps the lists null, as they were released above, and the context's matrices
    // untouched.
    if (!effect || !cache || !device || !context || !triangles) return;

    const Core::Matrix44 savedView = context->m_view, savedProjection = context->m_projection;
    context->m_view = view;
    context->m_projection = projection;
    context->UpdateViewMatrices();
    // The lists are null at this point, so this also unbinds the old ones as shader inputs before
    // they are bound for writing.
    BindTriangleLists(effect, manager, structure);

    // The nearest surface per texel.
    D3D11::DepthStencil* estimated = BorrowDepth(cache);
    // Without the technique the estimate stays at its cleared depth of 1.
    if (estimated && effect->SetTechnique(effect->GetTechnique("RenderTriangles"))) {
        device->PushRenderTargets(nullptr, 0, estimated, false);
        triangles->Render(context, effect);
        device->PopRenderTargets();
    }

    const uint32_t size = kResolution;
    m_heads = cache->GetTexture(size, size, Gpu::FORMAT_R32_UINT, Gpu::FORMAT_R32_UINT, 1, true, Gpu::FORMAT_R32_UINT);
    m_nodes = cache->GetStructuredBuffer(kMaxNodes, 8, false, true);
    if (m_heads) m_heads->ClearUnorderedAccessView(0xFFFFFFFFu);
    // A borrowed buffer may carry an old count; node allocation has to start again from zero.
    if (m_nodes) m_nodes->ResetCounter();
    if (auto* p = effect->GetVariableBySemantic("RWTRIANGLELISTTEXTURE"))
        p->SetUnorderedAccessView(m_heads ? m_heads->GetUnorderedAccessView() : nullptr);
    if (auto* p = effect->GetVariableBySemantic("RWTRIANGLELISTBUFFER"))
        p->SetUnorderedAccessView(m_nodes ? m_nodes->GetUnorderedAccessView() : nullptr);
    if (auto* p = effect->GetVariableBySemantic("ESTIMATEDDEPTHTEXTURE"))
        p->SetTexture(estimated ? estimated->GetTexture() : nullptr);

    // Conservative depth, then the lists against it.
    D3D11::DepthStencil* conservative = BorrowDepth(cache);
    if (conservative && m_heads && m_nodes) {
        device->PushRenderTargets(nullptr, 0, conservative, false);
        effect->DrawFullScreen("GenerateConservativeDepth");
        // Only the full-screen pass needs the estimate, so it is unbound before the lists are
        // drawn.
        if (auto* p = effect->GetVariableBySemantic("ESTIMATEDDEPTHTEXTURE")) p->SetTexture(nullptr);
        {
            GpuMarker marker("RenderRaytracedShadowTriangleLists");
            if (effect->SetTechnique(effect->GetTechnique("RenderTriangleLists"))) triangles->Render(context, effect);
        }
        device->PopRenderTargets();
    }
    if (auto* p = effect->GetVariableBySemantic("ESTIMATEDDEPTHTEXTURE")) p->SetTexture(nullptr);
    // Direct3D 11 doesn't allow a resource to be bound for writing and reading at once, so the
    // write views go before anyone reads the lists.
    if (auto* p = effect->GetVariableBySemantic("RWTRIANGLELISTTEXTURE")) p->SetUnorderedAccessView(nullptr);
    if (auto* p = effect->GetVariableBySemantic("RWTRIANGLELISTBUFFER")) p->SetUnorderedAccessView(nullptr);
    GiveBack(estimated);
    GiveBack(conservative);

    context->m_view = savedView;
    context->m_projection = savedProjection;
    context->UpdateViewMatrices();
}

} // namespace Tessarine::Fwd
