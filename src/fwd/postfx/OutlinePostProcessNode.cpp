/*
 * Draws outlines over a layer's composition buffer, reading the layer's colour, normal and depth
 * textures. ApplyPostProcess picks the layer and gathers its textures; DrawOutline feeds the
 * effect, draws into a new target and hands that target back for the layer to keep. The effect is
 * held process-wide and counted by reference. The constructor tries to take it, and both drawing
 * methods try again while m_shader is null, so a node made before there is a GPU device can still
 * draw later.
 */
#include "fwd/postfx/OutlinePostProcessNode.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/postfxbase/AffectingObjectMask.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// The flag itself is never read: it exists so that its initialiser lists the parameter table
// during static initialisation.
[[maybe_unused]] const bool g_outlinePostProcessNodeParametersListed =
        Scenegraph::ListParameterTable("OutlinePostProcessNode", kOutlinePostProcessNodeParameters);

BaseShader* g_outlineEffect = nullptr;

// Binds a G-buffer texture to the multisampled or the plain variable.
void BindGBufferTexture(BaseShader* effect, const char* semantic, const char* semanticMS, D3D11::Texture* texture,
                        bool multisampled)
{
    // Both variables are written on every call, one with the texture and the other with null, so
    // no binding from an earlier call with the other sample count survives. With multisampled
    // true, "INPUTBUFFERMS" gets the view and "INPUTBUFFER" gets null. A null texture clears both.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semanticMS))
        p->SetShaderResourceView(multisampled && texture ? texture->GetMultisampleView() : nullptr);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic))
        p->SetTexture(multisampled ? nullptr : texture);
}

} // namespace

OutlinePostProcessNode::OutlinePostProcessNode()
{
    Scenegraph::NameParameters(*this, kOutlinePostProcessNodeParameters);
    AcquireOwnEffect();
}

OutlinePostProcessNode::~OutlinePostProcessNode()
{
    // m_shader may be a plain copy of m_ownEffect with no reference of its own, so it is cleared
    // before the reference behind it is given up. A different shader is left alone here.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_outlineEffect);
}

BaseShader* OutlinePostProcessNode::AcquireOwnEffect()
{
    // Without a device this returns null and a later call tries again. Once m_ownEffect is set no
    // further reference is taken, which matches the single release in the destructor.
    if (!m_ownEffect && D3D11::RenderDevice::GetGpuDevice())
        m_ownEffect = TakeShared(g_outlineEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_ownEffect;
}

void OutlinePostProcessNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    if (m_enabled) BasePostProcessNode::Render(context, manager);
}

int32_t OutlinePostProcessNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_affectedObjects);
    return 1 + BasePostProcessNode::GetNodeInputs(out);
}

// The floor is applied before the cast: 0.4 or a negative width gives 1, and 2.9 gives 2.
int32_t OutlinePostProcessNode::GetLineWidth() const { return int32_t(std::max(m_lineWidth.GetValue(), 1.0f)); }

void OutlinePostProcessNode::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    if (!m_shader) m_shader = AcquireOwnEffect();
    // The layer count is checked first because the next line may fall back to layer 0. Without
    // deferred shading there is no G-buffer to find lines in.
    if (!m_shader || !context || !manager || manager->GetRenderLayerCount() == 0 || !manager->m_deferredShading) return;
    RenderLayer* layer = context->m_currentRenderLayer ? context->m_currentRenderLayer : manager->GetRenderLayer(0);
    if (!layer || !layer->m_normalTarget || !layer->m_colourTarget || !layer->m_compositionBuffer) return;
    // Depth is optional, unlike the normal and colour targets: without it the depth variables are
    // bound to null and the lines are still drawn.
    D3D11::DepthStencil* depth = layer->GetDepthStencil(context);
    GBuffer gbuffer;
    gbuffer.m_colour = layer->m_colourTarget->GetTexture();
    gbuffer.m_normal = layer->m_normalTarget->GetTexture();
    gbuffer.m_depth = depth ? depth->GetTexture() : nullptr;
    // DrawOutline replaces the pointer it is given, so it works on a local copy that is written
    // back afterwards. If drawing fails, the same buffer is written back and the image stays as it
    // was.
    D3D11::RenderTarget* buffer = layer->m_compositionBuffer;
    DrawOutline(buffer, gbuffer, BuildAffectingObjectMask(m_affectedObjects, *manager),
                context->m_activeViewState.m_viewCount, context);
    layer->m_compositionBuffer = buffer;
}

bool OutlinePostProcessNode::DrawOutline(D3D11::RenderTarget*& colourBuffer, const GBuffer& gbuffer,
                                         uint32_t objectMask, int32_t viewports, RenderContext* context)
{
    if (!m_shader) m_shader = AcquireOwnEffect();
    BaseShader* effect = m_shader;
    if (!effect || !colourBuffer || !context) return false;
    // At least one view, since the image width is divided by this number below.
    const int32_t views = std::max(viewports, 1);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("AFFECTINGOBJECTMASK")) p->SetUInt(objectMask);
    effect->SetInt("LINEWIDTH", GetLineWidth());
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("OUTLINECOLOUR")) {
        const float colour[4] = {m_colourR.GetValue(), m_colourG.GetValue(), m_colourB.GetValue(),
                                 m_colourA.GetValue()};
        p->SetFloat4(colour);
    }
    // The line width and colour entries of the table name no semantic to feed, which is why they
    // are set by hand above.
    FeedParameters(effect, *this, kOutlinePostProcessNodeParameters);
    // Width of one view, as the views stand side by side: a buffer 3840 wide with 2 views gives
    // 1920. The height is not divided.
    effect->SetInt("IMAGEWIDTH", int32_t(colourBuffer->GetWidth()) / views);
    effect->SetInt("IMAGEHEIGHT", int32_t(colourBuffer->GetHeight()));
    effect->SetInt("NUMIMAGEVIEWPORTS", views);
    // The colour buffer's sample count decides the technique and the binding of all four textures,
    // so the G-buffer textures have to be sampled the same way.
    const bool multisampled = colourBuffer->GetSampleCount() > 1;
    BindGBufferTexture(effect, "INPUTBUFFER", "INPUTBUFFERMS", colourBuffer->GetTexture(), multisampled);
    BindGBufferTexture(effect, "COLOURBUFFER", "COLOURBUFFERMS", gbuffer.m_colour, multisampled);
    BindGBufferTexture(effect, "NORMALBUFFER", "NORMALBUFFERMS", gbuffer.m_normal, multisampled);
    BindGBufferTexture(effect, "DEPTHBUFFER", "DEPTHBUFFERMS", gbuffer.m_depth, multisampled);
    const bool drawn =
            DrawIntoNewTarget(effect, multisampled ? kTechnique : kSingleSampleTechnique, colourBuffer, context);
    // The old buffer may be back in the cache: nothing stays bound.
    for (const auto& [plain, ms] :
         {std::pair{"INPUTBUFFER", "INPUTBUFFERMS"}, std::pair{"COLOURBUFFER", "COLOURBUFFERMS"},
          std::pair{"NORMALBUFFER", "NORMALBUFFERMS"}, std::pair{"DEPTHBUFFER", "DEPTHBUFFERMS"}})
        BindGBufferTexture(effect, plain, ms, nullptr, multisampled);
    return drawn;
}

} // namespace Tessarine::Fwd
