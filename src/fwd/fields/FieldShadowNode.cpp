/*
 * Shadows a field in two passes: a compute pass fills an accumulation texture, then a draw
 * combines it with the field into a newly borrowed resource that replaces the caller's. The 3D
 * accumulation volume is kept in m_shadowAccumVolume, so that the lighting job queued by Render
 * can later apply it to the lighting of solid objects through ApplyToLayer. Render drops the
 * previous volume and Apply3D makes the next one, so Apply3D has to run between Render and the
 * job. Early exits leave the caller's field unchanged.
 */
#include "fwd/fields/FieldShadowNode.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/deferred/DeferredRenderer.h"
#include "fwd/fields/FieldPassDraws.h"
#include "fwd/fields/FluidPassSupport.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;
using namespace FluidPass;

namespace {

BaseShader* g_fieldShadowEffect = nullptr;
const char* const kShadowAxisLetters = "XYZ";

void SetShadowUAV(BaseShader* effect, const char* semantic, Gpu::UnorderedAccessView* view)
{
    // A semantic the effect does not declare is skipped, and a null view unbinds the slot.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetUnorderedAccessView(view);
}

void SetShadowBuffer(BaseShader* effect, const char* semantic, D3D11::StructuredBuffer* buffer, bool write)
{
    D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic);
    if (!p) return;
    // The flag picks the kind of view: unordered access for a buffer the shader writes, a shader
    // resource for one it reads. A null buffer clears the slot.
    if (write) p->SetUnorderedAccessView(buffer ? buffer->GetUnorderedAccessView() : nullptr);
    else p->SetShaderResourceView(buffer ? buffer->GetShaderResourceView() : nullptr);
}

// Rounds up so that a partly filled group is still dispatched: 100 cells in groups of 64 give 163
// / 64 = 2, and 64 cells give 1.
uint32_t Groups(uint32_t cells, uint32_t perGroup) { return (cells + perGroup - 1) / perGroup; }

[[maybe_unused]] const bool g_fieldShadowParametersListed =
        Scenegraph::ListParameterTable("FieldShadowNode", kFieldShadowParameters);

} // namespace

void FieldShadowApplyJob::EvaluateLayer(RenderContext* context, RenderManager* manager, RenderLayer* layer)
{
    if (m_node) m_node->ApplyToLayer(context, manager, layer);
}

FieldShadowNode::FieldShadowNode() : m_applyJob(new FieldShadowApplyJob(this))
{
    Scenegraph::DeclareParameters(*this, kFieldShadowParameters);
}

FieldShadowNode::~FieldShadowNode()
{
    // The job may still be held elsewhere when the node goes. With its back pointer cleared, a
    // late EvaluateLayer does nothing.
    if (m_applyJob) m_applyJob->m_node = nullptr;
    ReturnVolume(m_shadowAccumVolume);
    ReleaseShared(m_classShader, g_fieldShadowEffect);
}

void FieldShadowNode::ReleaseFrameResources()
{
    FieldAffectorNode::ReleaseFrameResources();
    ReturnVolume(m_shadowAccumVolume);
}

int32_t FieldShadowNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_projectionImage);
    return 1 + FieldAffectorNode::GetNodeInputs(out);
}

float FieldShadowNode::ScatterFactor(float scatterAmount)
{
    // An amount of 0 gives 1, 3 gives 0.7, and 10 or more gives 0. Negative amounts count as 0.
    return std::clamp(1.0f - 0.1f * std::max(scatterAmount, 0.0f), 0.0f, 1.0f);
}

BaseShader* FieldShadowNode::Effect()
{
    // The class effect is created on first use and kept until the destructor, even while a
    // replacement effect is the one returned.
    if (!m_classShader && D3D11::RenderDevice::GetInstance())
        m_classShader = TakeShared(g_fieldShadowEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_shaderInUse ? m_shaderInUse : m_classShader;
}

void FieldShadowNode::SetShaderVariables(BaseShader* effect, RenderContext* context)
{
    FeedParameters(effect, *this, kFieldShadowParameters);
    SetFloat(effect, "SCATTERAMOUNT", ScatterFactor(m_scatterAmount.GetValue()));
    SetInt(effect, "BLENDMODE", m_blendMode);
    // The shader gets the complement of the tint: (1, 0.5, 0) is sent as (0, 0.5, 1), and white as
    // zero.
    const float tint[4] = {1.0f - m_tintColour[0], 1.0f - m_tintColour[1], 1.0f - m_tintColour[2], 1.0f};
    SetFloat4(effect, "TINTCOLOUR", tint);
    SetFloat4(effect, "TEMPERATURECOLOUR", m_temperatureColour);
    // Bound for replacement effects; the node's own passes do not sample it.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("PROJECTIONIMAGE"))
        p->SetTexture(m_projectionImage.GetTextureAndTransform(context, nullptr));
}

void FieldShadowNode::Render(Scenegraph::RenderContext* sceneContext, Scenegraph::BaseRenderManager* sceneManager)
{
    // Done before the enabled test, so a node that has been switched off leaves no old volume for
    // ApplyToLayer to use.
    ReturnVolume(m_shadowAccumVolume);
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(sceneManager);
    if (!m_enabled || !context || !manager) return;
    // Called only to create the class effect: ApplyToLayer reads the members directly and would
    // not create it.
    Effect();
    if (!m_applyToSolidObjects || !m_applyJob) return;
    // A job not yet registered this frame starts a new list of layers.
    if (m_applyJob->GetUsageCount() == 0) m_applyJob->m_layers.SetCount(0);
    if (RenderLayer* layer = context->m_currentRenderLayer) {
        bool held = false;
        // A layer is listed once, even when the node is rendered into it several times.
        for (RenderLayer* own : m_applyJob->m_layers) held |= own == layer;
        if (!held) m_applyJob->m_layers.PushBack(layer);
    }
    manager->AddLightingJob(m_applyJob.Get());
}

void FieldShadowNode::Apply2D(RenderContext* context, D3D11::RenderTarget** colour, D3D11::RenderTarget**, int32_t)
{
    if (!context || !colour || !*colour) return;
    BaseShader* effect = Effect();
    BaseGeometry* quad = effect ? GetQuad() : nullptr;
    D3D11::RenderTargetCache* cache = Cache();
    // The techniques are checked before anything is borrowed, so a replacement effect that lacks
    // one leaves the field as it was.
    if (!quad || !cache || !effect->GetTechnique("GenerateShadow2D") || !effect->GetTechnique("ApplyShadow2D")) return;
    const uint32_t w = (*colour)->GetWidth(), h = (*colour)->GetHeight();
    D3D11::Texture* accum = cache->GetTexture(w, h, Gpu::FORMAT_R16_FLOAT, Gpu::FORMAT_R16_FLOAT, 1, true,
                                              Gpu::FORMAT_R16_FLOAT);
    if (!accum) return;
    SetShaderVariables(effect, context);
    SetFloat3(effect, "INVGRIDSIZE", 1.0f / float(w), 1.0f / float(h), 1.0f);
    SetTarget(effect, "COLOURTEXTURE2D", *colour);
    SetShadowUAV(effect, "RWSHADOWACCUM2DTEXTURE", accum->GetUnorderedAccessView());
    Select(effect, "GenerateShadow2D");
    // Only the width is split into groups, 64 columns to each, with a single group in height: a
    // width of 200 takes 4 groups.
    effect->DispatchAllPasses(*context, Groups(w, 64), 1, 1);
    // Direct3D 11 does not allow a resource to be bound for writing and reading at once, so the
    // write view goes before the same texture is bound as input.
    SetShadowUAV(effect, "RWSHADOWACCUM2DTEXTURE", nullptr);

    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("SHADOWACCUM2DTEXTURE")) p->SetTexture(accum);
    // The draw samples the old colour, so it cannot also write to it and needs a second target.
    D3D11::RenderTarget* shadowed = BorrowTargetLike(*colour);
    const bool drawn = Select(effect, "ApplyShadow2D") && DrawInto(effect, quad, context, shadowed);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("SHADOWACCUM2DTEXTURE")) p->SetTexture(nullptr);
    SetTarget(effect, "COLOURTEXTURE2D", nullptr);
    cache->UnlockCacheEntry(cache->GetTextureList(), accum);
    // On failure the unused target goes back and the caller keeps its own.
    if (!drawn) {
        ReturnTarget(shadowed);
        return;
    }
    // The caller's old target returns to the cache, and the caller now owns the shadowed one and
    // has to return it.
    ReturnTarget(*colour);
    *colour = shadowed;
}

void FieldShadowNode::Apply3D(RenderContext* context, D3D11::VolumeTexture** colour, D3D11::VolumeTexture**, int32_t)
{
    // Comes before the tests, so that a call which stops early leaves no outdated volume behind
    // for ApplyToLayer.
    ReturnVolume(m_shadowAccumVolume);
    if (!context || !colour || !*colour) return;
    BaseShader* effect = Effect();
    BaseGeometry* quad = effect ? GetQuad() : nullptr;
    D3D11::RenderTargetCache* cache = Cache();
    if (!quad || !cache) return;
    const Gpu::Texture3DDesc desc = (*colour)->GetDesc();
    const char* apply = nullptr;
    if (desc.Format == Gpu::FORMAT_R16G16B16A16_FLOAT) apply = "ApplyShadow3D";
    else if (desc.Format == Gpu::FORMAT_R16G16_FLOAT) apply = "ApplyShadowDensityTemperature3D";
    else if (desc.Format == Gpu::FORMAT_R16_FLOAT) apply = "ApplyShadowDensity3D";
    // Volumes in other formats are left unshadowed.
    if (!apply) return;
    const int32_t direction = std::clamp(m_lightDirection, 0, 5);
    // The directions come in pairs per axis, with the remainder sent as REVERSEDIRECTION: 5 is
    // axis 2, Z, with the flag at 1, and 2 is axis 1, Y, with the flag at 0.
    const int32_t axis = direction / 2;
    char generate[32] = "GenerateShadow3D";
    // The longest name, "GenerateShadow3DDensity" plus the axis letter, takes 25 characters with
    // its terminator and fits the 32 of the buffer. A longer suffix would need a larger one.
    if (desc.Format != Gpu::FORMAT_R16G16B16A16_FLOAT) std::strcat(generate, "Density");
    const char letter[2] = {kShadowAxisLetters[axis], 0};
    std::strcat(generate, letter);
    if (!effect->GetTechnique(generate) || !effect->GetTechnique(apply)) return;

    D3D11::VolumeTexture* accum = cache->GetVolumeTexture(desc.Width, desc.Height, desc.Depth, Gpu::FORMAT_R16_FLOAT,
                                                          Gpu::FORMAT_R16_FLOAT, 1, true);
    if (!accum) return;
    SetShaderVariables(effect, context);
    SetVolume(effect, "COLOURTEXTURE3D", *colour);
    // The colour and density techniques are served by the same volume, bound under both names.
    SetVolume(effect, "DENSITYTEXTURE3D", *colour);
    SetFloat3(effect, "INVGRIDSIZE", 1.0f / float(desc.Width), 1.0f / float(desc.Height), 1.0f / float(desc.Depth));
    SetInt(effect, "REVERSEDIRECTION", direction % 2);
    // One thread per line of cells across the light's axis.
    const uint32_t a = axis == 0 ? desc.Height : desc.Width;
    // a and b are the two sides that are not the light's axis. For 64 x 96 x 32 cells, light along
    // X gives 96 and 32, so 12 x 4 groups of 8; light along Z gives 64 and 96, so 8 x 12.
    const uint32_t b = axis == 2 ? desc.Height : desc.Depth;
    SetShadowUAV(effect, "RWSHADOWACCUMTEXTURE", accum->GetUnorderedAccessView());
    Select(effect, generate);
    effect->DispatchAllPasses(*context, Groups(a, 8), Groups(b, 8), 1);
    SetShadowUAV(effect, "RWSHADOWACCUMTEXTURE", nullptr);
    // Unlike the 2D accumulation, this one is not returned after the draw, because ApplyToLayer
    // samples it later.
    m_shadowAccumVolume = accum;

    SetVolume(effect, "SHADOWACCUMTEXTURE", m_shadowAccumVolume);
    // The result has four channels whatever came in, so a density volume is replaced by one of a
    // different format.
    D3D11::VolumeTexture* lit = BorrowVolume(desc.Width, desc.Height, desc.Depth, Gpu::FORMAT_R16G16B16A16_FLOAT);
    const bool drawn = Select(effect, apply) && DrawInto(effect, quad, context, lit);
    SetVolume(effect, "SHADOWACCUMTEXTURE", nullptr);
    SetVolume(effect, "COLOURTEXTURE3D", nullptr);
    SetVolume(effect, "DENSITYTEXTURE3D", nullptr);
    // The accumulation volume is kept even if this draw fails, so the solid objects can still be
    // shadowed.
    if (!drawn) {
        ReturnVolume(lit);
        return;
    }
    ReturnVolume(*colour);
    *colour = lit;
}

void FieldShadowNode::ApplyToLayer(RenderContext* context, RenderManager* manager, RenderLayer* layer)
{
    BaseShader* effect = m_shaderInUse ? m_shaderInUse : m_classShader;
    DeferredRenderer* renderer = manager ? manager->GetDeferredRenderer() : nullptr;
    DeferredLayerTiles* tiles = renderer && layer ? renderer->GetLayerTiles(layer) : nullptr;
    // The volume is null unless Apply3D has filled it since the last Render, so a 2D field never
    // gets past this test.
    if (!effect || !context || !m_shadowAccumVolume || !tiles || !tiles->m_lighting || !tiles->m_tileInfo ||
        !tiles->m_tileCount || !tiles->m_pixelSampleInfo || !tiles->m_sampleSurfaces || !effect->GetTechnique("ApplyToLayer"))
        return;
    if (!m_drawCalls) m_drawCalls.Reset(new D3D11::GenerateDrawCall());
    if (!m_dispatchArguments) {
        Core::Ref<D3D11::DrawIndirectArgumentBuffer> arguments(new D3D11::DrawIndirectArgumentBuffer());
        // The member is assigned only after Create succeeds, so a failure is tried again on the
        // next call.
        if (!arguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch)) return;
        m_dispatchArguments = arguments;
    }
    SetShaderVariables(effect, context);
    layer->BindGBufferTextures(context, effect);
    // Fills the dispatch arguments from the tile count buffer, so it must precede the indirect
    // dispatch that reads them.
    m_drawCalls->GenerateDispatchRaw(m_dispatchArguments, tiles->m_tileCount, 0, 1, tiles->TileCount());

    SetShadowBuffer(effect, "DEFERREDTILEINFOBUFFER", tiles->m_tileInfo, false);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("DEFERREDTILEINFOCOUNTBUFFER"))
        p->SetShaderResourceView(tiles->m_tileCount->GetShaderResourceView());
    SetShadowBuffer(effect, "PIXELSAMPLEINFOBUFFER", tiles->m_pixelSampleInfo, false);
    SetShadowBuffer(effect, "SAMPLESURFACEBUFFER", tiles->m_sampleSurfaces, false);
    // The lighting buffer is bound for writing, so the pass changes the layer's lighting in place.
    SetShadowBuffer(effect, "RWLIGHTINGMSAABUFFER", tiles->m_lighting, true);
    SetVolume(effect, "SHADOWACCUMTEXTURE", m_shadowAccumVolume);
    // The job runs apart from Render, when the context may hold another node's matrix, so the
    // node's own is set again.
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    if (Select(effect, "ApplyToLayer")) effect->DispatchAllPassesIndirect(*context, m_dispatchArguments);
    SetVolume(effect, "SHADOWACCUMTEXTURE", nullptr);
    // Frees the lighting buffer from its write slot, so that later passes can bind it as input.
    SetShadowBuffer(effect, "RWLIGHTINGMSAABUFFER", nullptr, true);
}

} // namespace Tessarine::Fwd
