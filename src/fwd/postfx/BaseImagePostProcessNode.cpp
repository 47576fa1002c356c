#include "fwd/postfx/BaseImagePostProcessNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

D3D11::RenderTargetCache* ImagePostProcessCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

} // namespace

BaseImagePostProcessNode::BaseImagePostProcessNode() = default;

BaseImagePostProcessNode::~BaseImagePostProcessNode() = default;

void BaseImagePostProcessNode::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    ApplyToLayer(context, manager);
}

int32_t BaseImagePostProcessNode::PassCount(float value)
{
    if (!(value > 0.0f)) return 0;
    if (value >= float(kMaxPasses)) return kMaxPasses;
    return int32_t(std::trunc(value));
}

void BaseImagePostProcessNode::GiveBackTarget(D3D11::RenderTarget* target)
{
    D3D11::RenderTargetCache* cache = ImagePostProcessCache();
    if (target && cache) cache->UnlockRenderTarget(target);
}

void BaseImagePostProcessNode::ReplaceWith(D3D11::RenderTarget*& colourBuffer, D3D11::RenderTarget* result)
{
    if (!result || result == colourBuffer) return;
    GiveBackTarget(colourBuffer);
    colourBuffer = result;
}

BaseImagePostProcessNode::Shortcut BaseImagePostProcessNode::CompositeShortcut(int32_t colourMode, float amount)
{
    // The second step gives blended x amount + input x (1 - amount) and the
    // input's alpha: at 0 that is the input. At 1 it is the first step's
    // colour, which the states that lay a source of alpha 1 as it stands
    // (replace, the two linear ones, premultiplied) make the result's own.
    if (amount == 0.0f) return Shortcut::KeepInput;
    const int32_t state = std::min(colourMode, kCompositeBlendState);
    const bool replaces = state == 0 || state == 1 || state == 9 || state == kCompositeBlendState;
    return amount == 1.0f && replaces ? Shortcut::TakeResultColour : Shortcut::None;
}

void BaseImagePostProcessNode::CompositeResult(D3D11::RenderTarget*& colourBuffer, D3D11::RenderTarget* result,
                                               RenderContext* context)
{
    if (!result || result == colourBuffer) return;
    switch (CompositeShortcut(m_blendModeColour, m_blendAmount.GetValue())) {
    case Shortcut::KeepInput:
        GiveBackTarget(result);
        return;
    case Shortcut::TakeResultColour:
        if (colourBuffer && result->GetWidth() == colourBuffer->GetWidth() &&
            result->GetHeight() == colourBuffer->GetHeight() && result->GetFormat() == colourBuffer->GetFormat()) {
            m_vision.CopyAlphaInto(result, colourBuffer->GetTexture(), context);
            ReplaceWith(colourBuffer, result);
            return;
        }
        break;
    case Shortcut::None: break;
    }
    D3D11::RenderTargetCache* cache = ImagePostProcessCache();
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    D3D11::RenderTarget* copy =
        cache && colourBuffer ? cache->GetRenderTarget(int32_t(colourBuffer->GetWidth()),
                                                       int32_t(colourBuffer->GetHeight()), colourBuffer->GetFormat(), 1)
                              : nullptr;
    if (!copy || !gpu) {
        GiveBackTarget(copy);
        GiveBackTarget(result);
        return;
    }
    // 1. The untouched input, kept for the final mix.
    gpu->CopyResource(copy->GetTexture()->GetTexture(), colourBuffer->GetTexture()->GetTexture());
    // 2. The result over the input under the colour blend mode.
    const float opaque[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_vision.BlendTarget(colourBuffer, result->GetTexture(), context, m_blendModeColour, opaque);
    GiveBackTarget(result);
    // 3. That over the copy, weighed by "Blend Amount".
    const float weighed[4] = {1.0f, 1.0f, 1.0f, m_blendAmount.GetValue()};
    m_vision.BlendTarget(copy, colourBuffer->GetTexture(), context, kCompositeBlendState, weighed);
    // 4. The copy becomes the layer's image.
    GiveBackTarget(colourBuffer);
    colourBuffer = copy;
}

} // namespace Tessarine::Fwd
