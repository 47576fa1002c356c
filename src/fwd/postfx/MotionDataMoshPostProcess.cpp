/*
 * Feeds the previous output back into the effect and pushes it along a velocity texture, so the
 * image smears until each pixel's hold time runs out. ProcessColourBuffer drives a frame: it binds
 * the inputs, asks SelectVelocity for the motion, draws the new image and hold times into two
 * fresh targets, and copies the image into the colour buffer. Those two targets then become the
 * history that the next frame reads. SelectVelocity falls back to UpdateOwnFlow, which keeps its
 * own state across frames: the last flow, the small frame it compares against and a timer. All
 * these targets are borrowed, so each must go back through ReleaseFrameResources or when it is
 * replaced.
 */
#include "fwd/postfx/MotionDataMoshPostProcess.h"

#include "core/math/Colour.h"
#include "core/math/Matrix44.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/familybase/VisionProcessingUtils.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_motionDataMoshPostProcessParametersListed =
        Scenegraph::ListParameterTable("MotionDataMoshPostProcess", kMotionDataMoshPostProcessParameters);

// One effect slot for the whole class; the constructor hands it to each instance's holder.
BaseShader* g_motionDataMoshEffect = nullptr;
namespace Gpu = Platform::Gpu;

} // namespace

MotionDataMoshPostProcess::MotionDataMoshPostProcess() : m_ownEffect(g_motionDataMoshEffect, kEffectName)
{
    Scenegraph::DeclareParameters(*this, kMotionDataMoshPostProcessParameters);
    m_ownEffect.Acquire();
}

// ReleaseFrameResources returns the borrowed targets while the members are still alive. m_shader
// may point at the shared effect, because ProcessColourBuffer stores it there, so it is cleared
// before the holder is destroyed and the base destructor runs.
MotionDataMoshPostProcess::~MotionDataMoshPostProcess()
{
    ReleaseFrameResources();
    m_vision.reset();
    if (m_shader == m_ownEffect.Get()) m_shader = nullptr;
}

// The returned number has to match the inputs pushed here plus those the base class reports, so a
// new input changes both.
int32_t MotionDataMoshPostProcess::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_velocityImage);
    out.PushBack(&m_holdTimeImage);
    out.PushBack(&m_velocityMaskImage);
    return 3 + BasePostProcessNode::GetNodeInputs(out);
}

// Afterwards there is no history and no flow: the next frame draws with HASHISTORY 0, and the own
// flow again needs two frames.
void MotionDataMoshPostProcess::ReleaseFrameResources()
{
    PostEffectPasses::GiveBack(m_outputHistory);
    PostEffectPasses::GiveBack(m_holdHistory);
    ReleaseFlow();
    BasePostProcessNode::ReleaseFrameResources();
}

void MotionDataMoshPostProcess::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    BasePostProcessNode::Render(context, manager);
    if (m_useSceneMotionVectors) RequestVelocityTarget(manager);
}

void MotionDataMoshPostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    ApplyToLayer(context, manager);
}

// Tries the sources in order of priority: linked velocity target, linked image, scene vectors, own
// flow. inPixels tells the caller which units it got, and the scale set later depends on it. With
// a linked source the own flow is dropped, so that unlinking it later does not compare the input
// with an outdated frame.
D3D11::Texture* MotionDataMoshPostProcess::SelectVelocity(D3D11::Texture* input, RenderContext* context,
                                                          bool& inPixels)
{
    inPixels = false;
    Core::Matrix44 transform;
    D3D11::Texture* linkedVelocity = m_velocityImage.GetMotionTexture(context);
    D3D11::Texture* linkedImage = m_velocityImage.GetTextureAndTransform(context, &transform);
    if (linkedVelocity || linkedImage) {
        ReleaseFlow();
        inPixels = !linkedVelocity;
        return linkedVelocity ? linkedVelocity : linkedImage;
    }
    if (m_useSceneMotionVectors)
        if (D3D11::RenderTarget* motion = SceneMotionVectors(context)) return motion->GetTexture();
    inPixels = true;
    return UpdateOwnFlow(input, context);
}

// Recomputes the flow when it is missing, when there is no earlier frame, or when the period has
// elapsed; otherwise it returns the kept one. A rate of 0 or below gives period 0, which means a
// recomputation on every call with an input.
D3D11::Texture* MotionDataMoshPostProcess::UpdateOwnFlow(D3D11::Texture* input, RenderContext* context)
{
    const float rate = m_velocityUpdateRate.GetValue();
    const float period = rate > 0.0f ? 1.0f / rate : 0.0f;
    if (input && (!m_flow || !m_previousSmallFrame || m_flowTimer >= period)) {
        if (!m_vision) m_vision = std::make_unique<VisionProcessingUtils>();
        D3D11::RenderTarget* half = m_vision->PyrDownsample(input, context, 0);
        D3D11::RenderTarget* quarter = half ? m_vision->PyrDownsample(half->GetTexture(), context, 0) : nullptr;
        PostEffectPasses::GiveBack(half);
        if (quarter && m_previousSmallFrame) {
            D3D11::RenderTarget* flow = m_vision->OpticalFlowTrack(quarter->GetTexture(),
                                                                   m_previousSmallFrame->GetTexture(), 3, context);
            // Each pass writes a new target, so the one it read goes back at once. If a pass
            // fails, the loop stops and the last good flow is used.
            for (int i = 0; flow && i < kFlowDilations; ++i) {
                D3D11::RenderTarget* dilated = m_vision->DilateVelocities(flow->GetTexture(), context);
                if (!dilated) break;
                PostEffectPasses::GiveBack(flow);
                flow = dilated;
            }
            // The timer restarts only on success; after a failure the old flow stays in use and
            // the next call tries again.
            if (flow) {
                PostEffectPasses::GiveBack(m_flow);
                m_flow = flow;
                m_flowTimer = 0.0f;
            }
        } else if (!m_previousSmallFrame) {
            PostEffectPasses::GiveBack(m_flow);
        }
        // The small frame becomes the reference for the next flow, even if this flow failed.
        if (quarter) {
            PostEffectPasses::GiveBack(m_previousSmallFrame);
            m_previousSmallFrame = quarter;
        }
    }
    // Counts after the check. At rate 25 the period is 0.04 s; with steps of 0.0167 s the timer
    // reads 0.0167, 0.033 and 0.05 after successive calls, so the flow is renewed on every third
    // call.
    m_flowTimer += context->m_deltaTime;
    return m_flow ? m_flow->GetTexture() : nullptr;
}

D3D11::RenderTarget* MotionDataMoshPostProcess::SceneMotionVectors(RenderContext* context)
{
    RenderManager* manager = context ? context->GetRenderManager() : nullptr;
    if (!manager || manager->GetRenderLayerCount() <= 0) return nullptr;
    RenderLayer* layer = manager->GetRenderLayer(0);
    return layer ? layer->m_motionTarget : nullptr;
}

void MotionDataMoshPostProcess::ReleaseFlow()
{
    PostEffectPasses::GiveBack(m_flow);
    PostEffectPasses::GiveBack(m_previousSmallFrame);
    m_flowTimer = 0.0f;
}

// Every early return, and a failed update pass, leaves colourBuffer as it came in.
void MotionDataMoshPostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context || !IsEffectActive()) return;
    if (!m_shader) m_shader = m_ownEffect.Acquire();
    BaseShader* effect = m_shader;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = PostEffectPasses::TargetCache();
    if (!effect || !device || !cache) return;
    const uint32_t width = colourBuffer->GetWidth(), height = colourBuffer->GetHeight();

    BindBlendParameters(effect);
    FeedParameters(effect, *this, kMotionDataMoshPostProcessParameters);
    effect->SetTexture("INPUTBUFFER", colourBuffer->GetTexture());
    effect->SetInt("RENDERTARGETWIDTH", int32_t(width));
    effect->SetInt("RENDERTARGETHEIGHT", int32_t(height));
    effect->SetFloat("TIMEDELTA", context->m_deltaTime);

    Core::Matrix44 transform;
    D3D11::Texture* holdTimes = m_holdTimeImage.GetTextureAndTransform(context, &transform);
    D3D11::Texture* mask = m_velocityMaskImage.GetTextureAndTransform(context, &transform);
    bool velocityInPixels = false;
    D3D11::Texture* velocity = SelectVelocity(colourBuffer->GetTexture(), context, velocityInPixels);
    D3D11::RenderTarget* ownHoldTimes = nullptr;
    // Without a linked image a small white target stands in, so brightness times alpha is 1
    // everywhere. For 1920x1080 it is 120x67; the max keeps tiny buffers from asking for size 0.
    if (!holdTimes) {
        ownHoldTimes = cache->GetRenderTarget(int32_t(std::max(width / 16, 1u)), int32_t(std::max(height / 16, 1u)),
                                              Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
        if (ownHoldTimes && device->PushRenderTargets(&ownHoldTimes, 1, nullptr, false)) {
            device->ClearTarget(Core::Colour(1.0f, 1.0f, 1.0f, 1.0f));
            device->PopRenderTargets();
        }
        holdTimes = ownHoldTimes ? ownHoldTimes->GetTexture() : nullptr;
    }
    effect->SetTexture("VELOCITYTEXTURE", velocity);
    effect->SetInt("HASVELOCITY", velocity ? 1 : 0);
    effect->SetTexture("HOLDTIMETEXTURE", holdTimes);
    effect->SetTexture("VELOCITYMASKTEXTURE", mask);
    effect->SetFloat("VELOCITYMASKAMOUNT", mask ? 1.0f : 0.0f);

    // History of another size or format cannot be carried over. Both targets go together, and the
    // code below relies on their pointers being null afterwards.
    if (m_outputHistory && (m_outputHistory->GetWidth() != width || m_outputHistory->GetHeight() != height ||
                            m_outputHistory->GetFormat() != colourBuffer->GetFormat())) {
        PostEffectPasses::GiveBack(m_outputHistory);
        PostEffectPasses::GiveBack(m_holdHistory);
    }
    // A linked image read as velocities and the own flow are in pixels, y
    // down; a linked layer's velocity target and the scene's motion vectors
    // in (u, v) units, y up.
    const float scale = m_velocityScale.GetValue();
    // Brings both kinds of velocity to (u, v) units. With scale 0.5 and a flow 480 pixels wide, a
    // motion of 12 pixels becomes 12 * 0.5 / 480 = 0.0125 of the width. Velocities already in (u,
    // v) only need y negated, since theirs points up.
    if (!velocity)
        PostEffectPasses::SetFloat2(effect, "VELOCITYSCALE", 0.0f, 0.0f);
    else if (velocityInPixels)
        PostEffectPasses::SetFloat2(effect, "VELOCITYSCALE", scale / float(velocity->GetWidth()),
                                    scale / float(velocity->GetHeight()));
    else
        PostEffectPasses::SetFloat2(effect, "VELOCITYSCALE", scale, -scale);
    PostEffectPasses::SetTarget(effect, "OUTPUTBUFFER", m_outputHistory);
    PostEffectPasses::SetTarget(effect, "HOLDTIMEBUFFER", m_holdHistory);
    effect->SetInt("HASHISTORY", m_outputHistory && m_holdHistory ? 1 : 0);

    // The pass reads the old history while it writes the new one, so it needs separate targets;
    // Direct3D 11 cannot read and write one texture in the same draw this way.
    D3D11::RenderTarget* targets[2] = {
            cache->GetRenderTarget(int32_t(width), int32_t(height), colourBuffer->GetFormat(), 1),
            cache->GetRenderTarget(int32_t(width), int32_t(height), Gpu::FORMAT_R16_FLOAT, 1)};
    if (targets[0] && targets[1] &&
        PostEffectPasses::DrawPass(effect, "UpdateImages", GetFullScreenTriangle(), context, targets, 2)) {
        // The old history goes back only now, after the draw that read it. On failure it is kept
        // and the new targets are returned instead.
        PostEffectPasses::GiveBack(m_outputHistory);
        PostEffectPasses::GiveBack(m_holdHistory);
        m_outputHistory = targets[0];
        m_holdHistory = targets[1];
        PostEffectPasses::SetTarget(effect, "OUTPUTBUFFER", m_outputHistory);
        // The hold target bound here has just been given back, so the effect must let go of it.
        PostEffectPasses::SetTarget(effect, "HOLDTIMEBUFFER", nullptr);
        DrawIntoNewTarget(effect, "CopyToScreen", colourBuffer, context);
    } else {
        PostEffectPasses::GiveBack(targets[0]);
        PostEffectPasses::GiveBack(targets[1]);
    }
    // The effect is shared and outlives this call, so no texture may stay bound in it;
    // ownHoldTimes is returned only after that.
    for (const char* semantic : {"OUTPUTBUFFER", "HOLDTIMEBUFFER", "VELOCITYTEXTURE", "HOLDTIMETEXTURE",
                                 "VELOCITYMASKTEXTURE", "INPUTBUFFER"})
        effect->SetTexture(semantic, nullptr);
    PostEffectPasses::GiveBack(ownHoldTimes);
}

} // namespace Tessarine::Fwd
