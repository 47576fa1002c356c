/*
 * Draws a linked image over the colour buffer through the shared blit effect. Render passes on to
 * the base when the node is enabled, ApplyPostProcess hands over to the base's layer handling, and
 * ProcessColourBuffer binds the image and the original buffer before drawing into a new target.
 */
#include "fwd/postfx/ImageBlitPostProcess.h"

#include "d3d11/RenderTarget.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

BaseShader* g_imageBlitEffect = nullptr;

} // namespace

ImageBlitPostProcess::ImageBlitPostProcess() : m_ownEffect(g_imageBlitEffect, kEffectName) { m_ownEffect.Acquire(); }

ImageBlitPostProcess::~ImageBlitPostProcess()
{
    // Cleared before the holder member is destroyed, so the base destructor does not see the
    // holder's effect.
    if (m_shader == m_ownEffect.Get()) m_shader = nullptr;
}

void ImageBlitPostProcess::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    if (m_enabled) BasePostProcessNode::Render(context, manager);
}

int32_t ImageBlitPostProcess::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_image);
    return 1 + BasePostProcessNode::GetNodeInputs(out);
}

void ImageBlitPostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    ApplyToLayer(context, manager);
}

void ImageBlitPostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!m_shader) m_shader = m_ownEffect.Acquire();
    BaseShader* effect = m_shader;
    if (!effect || !colourBuffer || !context || !IsEffectActive()) return;
    BindBlendParameters(effect);
    D3D11::Texture* image = m_image.GetTextureAndTransform(context, nullptr);
    effect->SetTexture("INPUTIMAGE", image);
    // A missing image does not stop the draw; the flag tells the effect that there is none.
    effect->SetInt("HASINPUTIMAGE", image ? 1 : 0);
    effect->SetInt("USEALPHA", m_useAlpha);
    const bool multisampled = colourBuffer->GetSampleCount() > 1;
    effect->SetInt("ORIGINALSAMPLECOUNT", int32_t(colourBuffer->GetSampleCount()));
    // One slot gets the buffer and the other null, as a shader reads multisampled textures through
    // a different resource type. A buffer with 4 samples goes to the second slot.
    effect->SetTexture("ORIGINALCOLOURBUFFER", multisampled ? nullptr : colourBuffer->GetTexture());
    effect->SetMultisampleTexture("ORIGINALCOLOURBUFFERMS", multisampled ? colourBuffer->GetTexture() : nullptr);
    DrawIntoNewTarget(effect, kTechnique, colourBuffer, context);
    // The input may be back in the cache: nothing of it stays bound.
    effect->SetTexture("INPUTIMAGE", nullptr);
    effect->SetTexture("ORIGINALCOLOURBUFFER", nullptr);
    effect->SetMultisampleTexture("ORIGINALCOLOURBUFFERMS", nullptr);
}

} // namespace Tessarine::Fwd
