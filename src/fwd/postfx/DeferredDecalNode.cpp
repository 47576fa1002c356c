/*
 * Adds a pattern to the lighting of deferred layers with two compute stages. Render only queues
 * m_job on a render pass; when that pass runs its jobs, Execute calls ApplyDecal, which binds the
 * G-buffer and the decal matrices layer by layer. ApplyToLayer then runs "AnalyseTiles" to fill a
 * list of active tiles and "ApplyDecal" over that list, with a group count the GPU itself
 * produced. The job refers back to the node by a plain pointer, which the node's destructor has to
 * clear.
 */
#include "fwd/postfx/DeferredDecalNode.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/deferred/DeferredRenderer.h"
#include "fwd/postfxbase/AffectingObjectMask.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Initialised at load time for the sake of the call, which lists the parameter table; the value
// itself is not read.
[[maybe_unused]] const bool g_deferredDecalParametersListed =
        Scenegraph::ListParameterTable("DeferredDecalNode", kDeferredDecalNodeParameters);

constexpr int32_t kDeferredPassType = -5;

// One pointer for the class: each node's ClassEffectHolder is built on it, which lets the nodes
// share one effect.
BaseShader* g_decalEffect = nullptr;

// A buffer's unordered-access view; null unbinds.
void SetDecalWritable(BaseShader* effect, const char* semantic, D3D11::StructuredBuffer* buffer)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic))
        p->SetUnorderedAccessView(buffer ? buffer->GetUnorderedAccessView() : nullptr);
}

void SetDecalMatrix(BaseShader* effect, const char* semantic, const Core::Matrix44& m)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetMatrix(m);
}

} // namespace

void DeferredDecalRenderJob::Execute(RenderContext* context, RenderManager* manager)
{
    // The pointer is null once the node has gone, and a job still queued then does nothing.
    if (m_node) m_node->ApplyDecal(context, manager);
}

DeferredDecalNode::DeferredDecalNode() : m_ownEffect(g_decalEffect, kEffectName)
{
    m_decalController.AddAcceptedType(Scenegraph::Node::kTypeId);
    Scenegraph::DeclareParameters(*this, kDeferredDecalNodeParameters);
    // An early attempt; CurrentShader asks again whenever the slot is empty, so failing here is
    // not final.
    m_ownEffect.Acquire();
}

DeferredDecalNode::~DeferredDecalNode()
{
    // The queue may still hold the job after this node is destroyed, and Execute would otherwise
    // call into freed memory.
    m_job->m_node = nullptr;
    // The comparison needs the holder's pointer, and m_ownEffect is destroyed only after this
    // body.
    if (m_shader == m_ownEffect.Get()) m_shader = nullptr;
}

// A shader set by SetShader wins. Setting null there makes the next call fall back to the class's
// effect, which then stays in the slot.
BaseShader* DeferredDecalNode::CurrentShader()
{
    if (!m_shader) m_shader = m_ownEffect.Acquire();
    return m_shader;
}

int32_t DeferredDecalNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_objects);
    out.PushBack(&m_decalController);
    out.PushBack(&m_decalImage);
    // The 3 must match the inputs pushed above, as the base's count is added to it.
    return 3 + Node::GetNodeInputs(out);
}

void DeferredDecalNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* baseManager)
{
    // Casting a null manager gives null, so the test below still catches it.
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !context || !manager) return;
    if (RenderPass* pass = manager->GetRenderPass(kDeferredPassType)) pass->AddPostRenderJob(m_job.Get());
}

Core::Matrix44 DeferredDecalNode::GetDecalTransform() const
{
    // Only the first link counts. An empty input and a null node both lead to the node's own
    // matrix.
    Scenegraph::BaseNode* controller = m_decalController.GetNumLinks() > 0 ? m_decalController.GetNode(0) : nullptr;
    return controller ? controller->m_worldMatrix : m_worldMatrix;
}

void DeferredDecalNode::ApplyDecal(RenderContext* context, RenderManager* manager)
{
    BaseShader* effect = CurrentShader();
    if (!effect || !context || !manager) return;
    if (!m_dispatchArguments) {
        // Held locally until Create succeeds, so a failure leaves the member null and the next
        // frame tries again.
        Core::Ref<D3D11::DrawIndirectArgumentBuffer> arguments(new D3D11::DrawIndirectArgumentBuffer());
        if (!arguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch)) return;
        m_dispatchArguments = arguments;
    }
    // The mask depends on the node's links and not on a layer, so one serves the whole loop.
    const uint32_t mask = BuildAffectingObjectMask(m_objects, *manager);
    // The loop overwrites the context's world matrix, which later jobs share; it is put back at
    // the end.
    const Core::Matrix44 savedWorld = context->m_world;
    for (int32_t i = 0; i < manager->GetRenderLayerCount(); ++i) {
        RenderLayer* layer = manager->GetRenderLayer(i);
        // Layers lacking a colour target, a composition buffer or normals are passed over.
        if (!layer || !layer->m_colourTarget || !layer->m_compositionBuffer || !layer->m_normalTarget) continue;
        context->m_world = m_worldMatrix;
        context->UpdateWorldMatrices();
        layer->BindGBufferTextures(context, effect);
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("AFFECTINGOBJECTMASK")) p->SetUInt(mask);
        effect->SetTexture("DEFERREDDECALTEXTURE", m_decalTexture);
        const Core::Matrix44 decal = GetDecalTransform();
        Core::Matrix44 inverse;
        // The effect gets both directions: the decal's matrix to world space, and the inverse that
        // takes a world position into the decal's space.
        inverse.SetInverse(decal, false, nullptr);
        SetDecalMatrix(effect, "DECALTRANSFORM", decal);
        SetDecalMatrix(effect, "INVDECALTRANSFORM", inverse);
        ApplyToLayer(context, manager, layer, effect);
    }
    context->m_world = savedWorld;
    // Setting m_world alone is not enough: the matrices derived from it must be brought up to date
    // too.
    context->UpdateWorldMatrices();
}

bool DeferredDecalNode::ApplyToLayer(RenderContext* context, RenderManager* manager, RenderLayer* layer,
                                     BaseShader* effect)
{
    DeferredRenderer* renderer = manager->GetDeferredRenderer();
    DeferredLayerTiles* tiles = renderer ? renderer->GetLayerTiles(layer) : nullptr;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!cache || !tiles || !tiles->m_tileInfo || !tiles->m_tileCount || !tiles->m_pixelSampleInfo ||
        !tiles->m_sampleSurfaces || !tiles->m_lighting || !tiles->m_tileDispatch)
        return false;
    D3D11::ShaderTechnique* analyse = effect->GetTechnique("AnalyseTiles");
    D3D11::ShaderTechnique* apply = effect->GetTechnique("ApplyDecal");
    // Only the analysis is required here; without the apply technique the list is built but the
    // lighting is left as it was.
    if (!analyse) return false;

    GpuMarker section("DeferredDecal");
    effect->SetStructuredBuffer("DEFERREDTILEINFOBUFFER", tiles->m_tileInfo);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("DEFERREDTILEINFOCOUNTBUFFER"))
        p->SetShaderResourceView(tiles->m_tileCount->GetShaderResourceView());
    effect->SetStructuredBuffer("PIXELSAMPLEINFOBUFFER", tiles->m_pixelSampleInfo);
    effect->SetStructuredBuffer("SAMPLESURFACEBUFFER", tiles->m_sampleSurfaces);

    // A buffer cannot have zero elements, hence at least 1. With one entry of 4 bytes for each
    // tile, the list has room even if all tiles are active.
    D3D11::StructuredBuffer* active = cache->GetStructuredBuffer(std::max(tiles->TileCount(), 1u), 4, true, true);
    if (!active) return false;
    // A buffer from the cache may carry the count of its last use, and appending would continue
    // from there.
    active->ResetCounter();
    SetDecalWritable(effect, "RWACTIVETILEBUFFER", active);
    if (effect->SetTechnique(analyse)) effect->DispatchAllPassesIndirect(*context, tiles->m_tileDispatch.Get());
    // The list is read as a shader resource next, and Direct3D 11 does not allow that while it is
    // bound for writing.
    SetDecalWritable(effect, "RWACTIVETILEBUFFER", nullptr);
    // Turns the list's counter into dispatch arguments on the GPU, so the second stage covers the
    // listed tiles without a readback to the CPU.
    if (apply && m_dispatchArguments->UpdateCountBuffer(active)) {
        effect->SetStructuredBuffer("ACTIVETILEBUFFER", active);
        SetDecalWritable(effect, "RWLIGHTINGMSAABUFFER", tiles->m_lighting);
        if (effect->SetTechnique(apply)) effect->DispatchAllPassesIndirect(*context, m_dispatchArguments.Get());
        // The composition reads this lighting afterwards, so it must not stay bound for writing.
        SetDecalWritable(effect, "RWLIGHTINGMSAABUFFER", nullptr);
        effect->SetStructuredBuffer("ACTIVETILEBUFFER", nullptr);
    }
    cache->UnlockCacheEntry(cache->GetStructuredBufferList(), active);
    return true;
}

} // namespace Tessarine::Fwd
