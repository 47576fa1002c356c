/*
 * Runs a background model on the GPU for each frame: a full-screen pass compares the input with
 * the stored samples and draws a mask, the mask is opened, and two compute passes then use it to
 * update the samples. The order matters, since a frame is judged against the model as earlier
 * frames left it. StartModel fills the sample array first whenever there is none of the input's
 * size. The array and the mask are borrowed from the frame cache and held between frames; the
 * effect is shared by the nodes and counted by reference.
 */
#include "fwd/video/VideoBackgroundSubtractNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/familybase/VideoFilterSupport.h"
#include "fwd/familybase/VisionProcessingUtils.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_videoBackgroundSubtractNodeListed =
        Scenegraph::ListParameterTable("VideoBackgroundSubtractNode", kVideoBackgroundSubtractNodeParameters);

} // namespace

using namespace VideoFilterSupport;

namespace {

// The built-in model effect, shared by every node that ran with a device.
BaseShader* g_vibeEffect = nullptr;

D3D11::ShaderParam* BackgroundSubtractVariable(BaseShader* effect, const char* semantic)
{
    return effect->GetVariableBySemantic(semantic);
}

// An effect that lacks the semantic is left alone, so an override may offer fewer variables than
// the built-in effect.
void BackgroundSubtractBindTexture(BaseShader* effect, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = BackgroundSubtractVariable(effect, semantic)) p->SetTexture(texture);
}

// Binds the history for reading or for writing and clears the other binding in the same call,
// because Direct3D 11 does not allow a resource to be read and written through views at once. With
// a null history both bindings end up empty, whichever flag is passed.
void BackgroundSubtractBindHistory(BaseShader* effect, D3D11::TextureArray* history, bool writable)
{
    if (D3D11::ShaderParam* p = BackgroundSubtractVariable(effect, "HISTORYTEXTURE"))
        p->SetTextureArray(writable ? nullptr : history);
    if (D3D11::ShaderParam* p = BackgroundSubtractVariable(effect, "RWHISTORYTEXTURE"))
        p->SetUnorderedAccessView(writable && history ? history->GetUnorderedAccessView() : nullptr);
}

// One compute technique over the image in 8 x 8 groups (one spare group
// per axis; threads outside the image write nothing).
void BackgroundSubtractDispatch(BaseShader* effect, const char* technique, RenderContext* context,
                                const D3D11::Texture* input)
{
    if (!context || !effect->SetTechnique(effect->GetTechnique(technique))) return;
    // The division rounds down and the added group covers the remainder: a width of 644 gives 80 +
    // 1 = 81 groups, or 648 threads.
    effect->DispatchAllPasses(*context, input->GetWidth() / 8 + 1, input->GetHeight() / 8 + 1, 1);
}

// A full-screen pass into a borrowed target of the input's size and format.
D3D11::RenderTarget* BackgroundSubtractDraw(BaseShader* effect, const char* technique, RenderContext* context,
                                            const D3D11::Texture* input)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = VideoFilterSupport::FrameCache();
    if (!device || !cache) return nullptr;
    D3D11::RenderTarget* target =
            cache->GetRenderTarget(int32_t(input->GetWidth()), int32_t(input->GetHeight()), input->GetFormat(), 1);
    if (!target) return nullptr;
    if (device->PushRenderTargets(&target, 1, nullptr, false)) {
        // The standard variables are filled only with a context; the pass itself is drawn without
        // one too.
        if (context) BaseShader::BindStandardSemantics(*context, effect->GetStandardParameters());
        effect->DrawFullScreen(technique);
        device->PopRenderTargets();
    }
    // The target is still locked in the cache. ProcessImage keeps the mask's in m_mask until
    // ReturnMask, and passes the visualised one on as outColour.
    return target;
}

} // namespace

VideoBackgroundSubtractNode::VideoBackgroundSubtractNode()
{
    // The envelopes hold their defaults until a document drives them.
    Scenegraph::DeclareParameters(*this, kVideoBackgroundSubtractNodeParameters);
}

VideoBackgroundSubtractNode::~VideoBackgroundSubtractNode()
{
    ReturnMask();
    ReturnHistory();
    ReleaseShared(m_builtInEffect, g_vibeEffect);
}

// The override wins even when the built-in effect already exists, and that effect's reference is
// kept for when the override is cleared. Without a device nothing is created, and a later call
// tries again.
BaseShader* VideoBackgroundSubtractNode::GetActiveEffect()
{
    if (m_effectOverride) return m_effectOverride;
    if (!m_builtInEffect && D3D11::RenderDevice::GetInstance())
        m_builtInEffect = TakeShared(g_vibeEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_builtInEffect;
}

// Gives the array back to the cache and forgets it, even when the cache itself is gone. The null
// pointer is what makes the next ProcessImage call StartModel.
void VideoBackgroundSubtractNode::ReturnHistory()
{
    if (m_history)
        if (D3D11::RenderTargetCache* cache = VideoFilterSupport::FrameCache()) cache->UnlockTextureArray(m_history);
    m_history = nullptr;
}

void VideoBackgroundSubtractNode::ReturnMask()
{
    if (m_mask)
        if (D3D11::RenderTargetCache* cache = VideoFilterSupport::FrameCache()) cache->UnlockRenderTarget(m_mask);
    m_mask = nullptr;
}

void VideoBackgroundSubtractNode::ReleaseFrameResources()
{
    ReturnHistory();
    ReturnMask();
    VideoProcessingBaseNode::ReleaseFrameResources();
}

// Borrows a new sample array and fills it from the current frame. The old array goes back first,
// so after a failure m_history is null and the next frame tries again.
bool VideoBackgroundSubtractNode::StartModel(BaseShader* effect, RenderContext* context, D3D11::Texture* input)
{
    ReturnHistory();
    D3D11::RenderTargetCache* cache = VideoFilterSupport::FrameCache();
    if (!cache) return false;
    m_history = cache->GetTextureArray(int32_t(input->GetWidth()), int32_t(input->GetHeight()), kHistorySlices,
                                       input->GetFormat(), input->GetFormat(), false, 1, true, 0, 0);
    if (!m_history) {
        TESS_LOG(1, "VideoBackgroundSubtractNode", "") << "No background model of " << input->GetWidth() << " x "
                                                       << input->GetHeight() << " could be made";
        return false;
    }
    // The counter feeds BASERANDOMVALUE, so each new model begins its sequence at 0.
    m_frameCounter = 0;
    D3D11::RenderTarget* smoothed = GetVisionUtils().Smooth(input, context, nullptr);
    BackgroundSubtractBindTexture(effect, "INPUTTEXTURE", input);
    // This semantic carries the smoothed input here, but the foreground mask during the update in
    // ProcessImage.
    BackgroundSubtractBindTexture(effect, "CURRENTDELTATEXTURE", TextureOf(smoothed));
    BackgroundSubtractBindHistory(effect, m_history, true);
    BackgroundSubtractDispatch(effect, "GenerateInitialBackgroundVIBE", context, input);
    // The array is unbound from writing before ProcessImage binds it for reading, and the smoothed
    // image is unbound before its target goes back to the cache.
    BackgroundSubtractBindHistory(effect, nullptr, true);
    BackgroundSubtractBindTexture(effect, "CURRENTDELTATEXTURE", nullptr);
    if (smoothed) cache->UnlockRenderTarget(smoothed);
    return true;
}

void VideoBackgroundSubtractNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                               D3D11::RenderTarget* inColour)
{
    BaseShader* effect = GetActiveEffect();
    D3D11::Texture* input = TextureOf(inColour);
    if (!effect || !input) return;

    const Platform::Gpu::Texture2DDesc* desc = m_history ? &m_history->GetDesc() : nullptr;
    // A missing model and one of another width or height are handled alike. If no array can be
    // had, the frame ends here with outColour untouched.
    if (!desc || desc->Width != input->GetWidth() || desc->Height != input->GetHeight())
        if (!StartModel(effect, context, input)) return;

    // The counter differs from frame to frame, which gives the shader a new base value for its
    // random choices each time.
    if (D3D11::ShaderParam* p = BackgroundSubtractVariable(effect, "BASERANDOMVALUE"))
        p->SetInt(int32_t(m_frameCounter));
    // The parameter table routes the tolerance to EDGETHRESHOLD.
    FeedParameters(effect, *this, kVideoBackgroundSubtractNodeParameters);
    BackgroundSubtractBindTexture(effect, "INPUTTEXTURE", input);
    BackgroundSubtractBindHistory(effect, m_history, false);

    // Last frame's mask goes back before the new one is borrowed, so the node never holds more
    // than one.
    ReturnMask();
    m_mask = BackgroundSubtractDraw(effect, "BackgroundSubtractVIBE", context, input);
    BackgroundSubtractBindHistory(effect, nullptr, false);
    if (!m_mask) return;
    // Opening erodes and then dilates, which removes specks smaller than its kernel. It works on
    // m_mask itself, so both the update below and the output see the opened mask.
    GetVisionUtils().MorphologicalOpen(m_mask, context);

    BackgroundSubtractBindTexture(effect, "INPUTTEXTURE", input);
    BackgroundSubtractBindTexture(effect, "CURRENTDELTATEXTURE", m_mask->GetTexture());
    // The history turns writable only now that the mask has been drawn from it.
    BackgroundSubtractBindHistory(effect, m_history, true);
    BackgroundSubtractDispatch(effect, "UpdateBackgroundPass0VIBE", context, input);
    BackgroundSubtractDispatch(effect, "UpdateBackgroundVIBE", context, input);
    BackgroundSubtractBindHistory(effect, nullptr, true);
    BackgroundSubtractBindTexture(effect, "CURRENTDELTATEXTURE", nullptr);

    // Drawn after the update, so the picture already includes what this frame taught the model.
    if (m_visualise) {
        BackgroundSubtractBindHistory(effect, m_history, false);
        outColour = BackgroundSubtractDraw(effect, "VisualiseVIBE", context, input);
        BackgroundSubtractBindHistory(effect, nullptr, false);
    } else {
        // The node keeps m_mask and returns it to the cache on the next frame, so the output gets
        // a target of its own.
        outColour = GetVisionUtils().CloneTarget(m_mask->GetTexture(), context);
    }
    BackgroundSubtractBindTexture(effect, "INPUTTEXTURE", nullptr);
    // Frames that returned early do not count.
    ++m_frameCounter;
}

} // namespace Tessarine::Fwd
