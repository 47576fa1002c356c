/*
 * Replaces a layer's composition buffer with a picture of one G-buffer channel. ApplyPostProcess
 * asks ChooseLayer for the layer, binds that layer's G-buffer to the effect, looks up the
 * technique for m_channel and draws into a new target, which the same layer then keeps. The effect
 * is shared between instances by reference count and is taken in the constructor or, failing that,
 * at the first draw.
 */
#include "fwd/postfx/OutputGBufferPostProcessNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/layers/RenderLayerNode.h"
#include "fwd/layers/RenderToTextureNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"

namespace Tessarine::Fwd {

namespace {

BaseShader* g_outputGBufferEffect = nullptr;

// The position in this table is the channel number that the "Channel" choices store, so reordering
// entries would change what existing values show. Normalised depth is therefore 11, at the end,
// although the drop-down offers it right after channel 4.
const char* const kOutputGBufferTechniques[OutputGBufferPostProcessNode::kChannelCount] = {
    "CopyWorldNormal",  "CopyViewNormal",    "CopyColour",   "CopySpecularColour",
    "CopyDepth",        "CopyWorldPosition", "CopyObjectMask", "CopyObjectID",
    "CopyMaterialID",   "CopyObjectIDFalseColour", "CopyMaterialIDFalseColour", "CopyNormalisedDepth",
};

} // namespace

OutputGBufferPostProcessNode::OutputGBufferPostProcessNode()
{
    // These are the two types ChooseLayer knows how to cast; another accepted type would need a
    // branch there too.
    m_renderLayer.AddAcceptedType(RenderLayerNode::kTypeId);
    m_renderLayer.AddAcceptedType(RenderToTextureNode::kTypeId);
    AcquireOwnEffect();
}

OutputGBufferPostProcessNode::~OutputGBufferPostProcessNode()
{
    // m_shader can be an uncounted copy of the own effect, so it must not outlast the reference
    // released next.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_outputGBufferEffect);
}

BaseShader* OutputGBufferPostProcessNode::AcquireOwnEffect()
{
    if (!m_ownEffect && D3D11::RenderDevice::GetGpuDevice())
        m_ownEffect =
            TakeShared(g_outputGBufferEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_ownEffect;
}

int32_t OutputGBufferPostProcessNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_renderLayer);
    return 1 + BaseImagePostProcessNode::GetNodeInputs(out);
}

const char* OutputGBufferPostProcessNode::TechniqueOf(int32_t channel)
{
    return channel >= 0 && channel < kChannelCount ? kOutputGBufferTechniques[channel] : nullptr;
}

RenderLayer* OutputGBufferPostProcessNode::ChooseLayer(RenderContext* context, RenderManager* manager)
{
    // Links are tried in order and the first usable one wins. Without a context there is no time
    // to test the range against, so the links are skipped altogether.
    for (uint32_t i = 0; context && i < m_renderLayer.GetNumLinks(); ++i) {
        auto* node = static_cast<Scenegraph::BaseNode*>(m_renderLayer.GetLink(i).m_node);
        if (!node || !node->m_enabled || !node->IsInRangeAt(context->m_absoluteTime)) continue;
        // The result points into the node itself, so it is valid only as long as that node lives.
        if (node->IsKindOf(RenderToTextureNode::kTypeId)) return &static_cast<RenderToTextureNode*>(node)->m_layer;
        if (node->IsKindOf(RenderLayerNode::kTypeId)) return &static_cast<RenderLayerNode*>(node)->m_layer;
    }
    if (context && context->m_currentRenderLayer) return context->m_currentRenderLayer;
    return manager && manager->GetRenderLayerCount() > 0 ? manager->GetRenderLayer(0) : nullptr;
}

void OutputGBufferPostProcessNode::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    if (!context || !IsEffectActive()) return;
    if (!m_shader) m_shader = AcquireOwnEffect();
    BaseShader* effect = m_shader;
    if (!effect) return;
    RenderLayer* layer = ChooseLayer(context, manager);
    if (!layer) return;
    layer->BindGBufferTextures(context, effect);
    // A channel outside the table leaves the image as it is.
    const char* name = TechniqueOf(m_channel);
    D3D11::ShaderTechnique* technique = name ? effect->GetTechnique(name) : nullptr;
    D3D11::RenderTarget* colourBuffer = layer->m_compositionBuffer;
    if (!technique || !colourBuffer) return;
    D3D11::RenderTarget* positions = layer->m_worldPositionTarget;
    // A layer without a world position target gets 0 here and a null texture below.
    effect->SetInt("USEWORLDSPACEPOSITIONBUFFER", positions ? 1 : 0);
    effect->SetTexture("WORLDSPACEPOSITIONBUFFER",
                       positions && positions->GetSampleCount() == 1 ? positions->GetTexture() : nullptr);
    DrawIntoNewTarget(effect, technique, colourBuffer, context);
    // The new target goes back to the chosen layer, which may differ from the context's current
    // one.
    layer->m_compositionBuffer = colourBuffer;
    // The effect outlives this draw and may serve other nodes, so it must not keep hold of this
    // layer's position target.
    effect->SetTexture("WORLDSPACEPOSITIONBUFFER", nullptr);
}

} // namespace Tessarine::Fwd
