/*
 * Cuts the image into strips taken from successive stored frames and replaces the colour buffer
 * with the result. Each pass works out the strip count, then either stores a copy of the input in
 * the ring or, with a linked delay node or no strips, empties the ring, and finally draws one quad
 * per index into a new target. Ring entries and targets are borrowed from the render target cache,
 * so every path has to give back what it took or pass it on.
 */
#include "fwd/postfx/SlitScanPostProcess.h"

#include "core/math/Colour.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/postfx/FrameDelayPostProcessNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_slitScanPostProcessParametersListed =
        Scenegraph::ListParameterTable("SlitScanPostProcess", kSlitScanPostProcessParameters);

BaseShader* g_slitScanEffect = nullptr;
namespace Gpu = Platform::Gpu;

// A direction outside 0 to 3 gives null, on which ProcessColourBuffer leaves the image unchanged.
const char* SlitScanTechnique(int32_t direction)
{
    switch (direction) {
    case SlitScanPostProcess::kDirectionX: return "SlitScanX";
    case SlitScanPostProcess::kDirectionY: return "SlitScanY";
    case SlitScanPostProcess::kDirectionNegativeX: return "SlitScanNX";
    case SlitScanPostProcess::kDirectionNegativeY: return "SlitScanNY";
    default: return nullptr;
    }
}

} // namespace

// Acquires the effect but does not put it in m_shader; the first pass does that if m_shader is
// still null, so a shader assigned earlier takes precedence.
SlitScanPostProcess::SlitScanPostProcess() : m_ownEffect(g_slitScanEffect, kEffectName)
{
    Scenegraph::DeclareParameters(*this, kSlitScanPostProcessParameters);
    m_ownEffect.Acquire();
}

SlitScanPostProcess::~SlitScanPostProcess()
{
    ReleaseFrameResources();
    // Done while m_ownEffect still exists, so the base destructor does not meet a pointer to the
    // holder's effect; any other shader is left in place.
    if (m_shader == m_ownEffect.Get()) m_shader = nullptr;
}

int32_t SlitScanPostProcess::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_frameDelayNode);
    return 1 + BasePostProcessNode::GetNodeInputs(out);
}

void SlitScanPostProcess::ReleaseFrameResources()
{
    for (D3D11::RenderTarget*& entry : m_ring) PostEffectPasses::GiveBack(entry);
    BasePostProcessNode::ReleaseFrameResources();
}

void SlitScanPostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    ApplyToLayer(context, manager);
}

uint32_t SlitScanPostProcess::StripCount(float delayRange)
{
    // Adding 0.99 and cutting off the fraction rounds up, except for fractions under about 0.01:
    // 2.5 gives 3.49 and so 3, while 2.005 gives 2.995 and so 2. Negative results and NaN fail the
    // test below and give 0.
    const float rounded = std::trunc(delayRange + 0.99f);
    if (!(rounded > 0.0f)) return 0;
    // 4294967040 is the largest float below 2^32; converting anything larger to uint32_t would be
    // undefined.
    return rounded >= 4294967040.0f ? 4294967040u : uint32_t(rounded);
}

uint32_t SlitScanPostProcess::GetHeldFrameCount() const
{
    return uint32_t(std::count_if(m_ring, m_ring + kMaxFrames, [](const D3D11::RenderTarget* t) { return t; }));
}

void SlitScanPostProcess::StoreFrame(D3D11::RenderTarget* input, uint32_t kept, RenderContext*)
{
    // Gives back the entry about to fall off the end and all beyond it, which also shrinks the
    // ring when the range was lowered. With kept at 3, slots 2 to 29 go back, then 0 and 1 move to
    // 1 and 2.
    for (uint32_t i = kept > 0 ? kept - 1 : 0; i < kMaxFrames; ++i) PostEffectPasses::GiveBack(m_ring[i]);
    if (kept > 1) std::move_backward(m_ring, m_ring + kept - 1, m_ring + kept);
    // After the shift slots 0 and 1 hold the same pointer; clearing slot 0 keeps one target from
    // being given back twice if the copy below fails.
    m_ring[0] = nullptr;
    D3D11::RenderTargetCache* cache = PostEffectPasses::TargetCache();
    Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (!cache || !gpu || !input->GetTexture()) return;
    D3D11::RenderTarget* copy =
            cache->GetRenderTarget(int32_t(input->GetWidth()), int32_t(input->GetHeight()), input->GetFormat(), 1);
    if (!copy || !copy->GetTexture()) {
        if (copy) cache->UnlockRenderTarget(copy);
        return;
    }
    // The copy has one sample per pixel, and CopyResource needs matching sample counts, so a
    // multisampled input is resolved instead.
    if (input->GetSampleCount() > 1) gpu->ResolveSubresource(copy->GetTexture()->GetTexture(), 0,
                                                             input->GetTexture()->GetTexture(), 0, input->GetFormat());
    else gpu->CopyResource(copy->GetTexture()->GetTexture(), input->GetTexture()->GetTexture());
    m_ring[0] = copy;
}

void SlitScanPostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context || !IsEffectActive()) return;
    if (!m_shader) m_shader = m_ownEffect.Acquire();
    BaseShader* effect = m_shader;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = PostEffectPasses::TargetCache();
    BaseGeometry* quad = GetQuadGeometry();
    if (!effect || !device || !cache || !quad) return;

    Scenegraph::BaseNode* linked = m_frameDelayNode.GetNumLinks() > 0 ? m_frameDelayNode.GetNode(0) : nullptr;
    FrameDelayPostProcessNode* delaySource = linked && linked->IsKindOf(FrameDelayPostProcessNode::kTypeId)
                                                     ? static_cast<FrameDelayPostProcessNode*>(linked)
                                                     : nullptr;
    // Past 4096 strips (each far below a pixel) the draws would only cost
    // time: the strip count stops there.
    const uint32_t strips = std::min(StripCount(m_delayRange.GetValue()), kMaxStrips);
    // The ring keeps no more frames than there are strips: 12 strips keep 12, 100 keep 30. This
    // comes before the technique lookup, so frames are stored even when nothing is drawn.
    if (strips > 0 && !delaySource) StoreFrame(colourBuffer, std::min(strips, kMaxFrames), context);
    else ReleaseFrameResources();

    // Without strips there is nothing to cut: the input goes on unchanged.
    if (strips == 0) return;
    const char* techniqueName = SlitScanTechnique(m_direction);
    D3D11::ShaderTechnique* technique = techniqueName ? effect->GetTechnique(techniqueName) : nullptr;
    if (!technique) return;

    effect->SetTexture("ORIGINALINPUTBUFFER", colourBuffer->GetTexture());
    effect->SetFloat("SLICEWIDTH", 1.0f / float(strips));
    FeedParameters(effect, *this, kSlitScanPostProcessParameters);

    D3D11::RenderTarget* target = cache->GetRenderTarget(int32_t(colourBuffer->GetWidth()),
                                                         int32_t(colourBuffer->GetHeight()), colourBuffer->GetFormat(),
                                                         colourBuffer->GetSampleCount());
    if (!target) return;
    // On failure the new target goes back to the cache and the caller keeps its own buffer.
    if (!device->PushRenderTargets(&target, 1, nullptr, false)) {
        cache->UnlockRenderTarget(target);
        return;
    }
    // A target from the cache may hold old content; clearing it leaves the pixels that no strip
    // covers transparent black.
    device->ClearTarget(Core::Colour(0.0f, 0.0f, 0.0f, 0.0f));
    effect->SetTechnique(technique);
    D3D11::Texture* current = nullptr;
    // Past the 30 held frames the strips repeat the last frame found.
    for (uint32_t i = 0; i <= strips; ++i) {
        D3D11::Texture* frame = nullptr;
        // An index without a frame keeps the one found before it: with 8 strips and a linked node
        // holding 5 frames, indices 5 to 8 repeat frame 4. Indices before the first frame found
        // are not drawn.
        if (delaySource) {
            if (i < delaySource->GetDelayCount())
                if (const FrameDelayPostProcessNode::DelayedFrame* stored = delaySource->GetFrame(i))
                    frame = stored->m_texture;
        } else if (i == 0) {
            frame = colourBuffer->GetTexture();
        } else if (i <= kMaxFrames && m_ring[i - 1]) {
            frame = m_ring[i - 1]->GetTexture();
        }
        if (frame) {
            current = frame;
            effect->SetInt("ISGREYSCALE", frame->GetFormat() == Gpu::FORMAT_R8_UNORM ? 1 : 0);
        }
        if (!current) continue;
        effect->SetTexture("INPUTBUFFER", current);
        effect->SetFloat("DELAYINDEX", float(i));
        quad->Render(context, effect);
    }
    device->PopRenderTargets();
    // Both inputs are unbound before the old buffer goes back to the cache, where it may next be
    // used as a render target.
    effect->SetTexture("INPUTBUFFER", nullptr);
    effect->SetTexture("ORIGINALINPUTBUFFER", nullptr);
    // Ownership changes hands here: the old buffer is returned, and the caller receives the still
    // locked target through the reference.
    cache->UnlockRenderTarget(colourBuffer);
    colourBuffer = target;
}

} // namespace Tessarine::Fwd
