/*
 * Takes a node's layer through one update, one render and the closing events, outside the player's
 * loop. One function borrows a cached target, draws into it and hands it back; the other draws
 * into whatever target is bound and starts the frame on the layer's nodes first. Both update
 * before they render, with the same time and step in the two contexts.
 */
#include "fwdfx/base/RenderLayerFrame.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/UpdateContext.h"

#include <algorithm>
#include <vector>

namespace Tessarine::FwdFX {

bool RenderLayerFrameAt(FXBase::Node& node, double time, double step)
{
    FXBase::Layer* layer = node.GetLayer();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!layer || !cache) return false;
    // A view smaller than one pixel is raised to 1, so a 0 by 0 viewport still asks for a 1 by 1
    // target.
    const int32_t width = std::max(1, int32_t(device->GetViewport().Width));
    const int32_t height = std::max(1, int32_t(device->GetViewport().Height));
    D3D11::RenderTarget* target = cache->GetRenderTarget(width, height, Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    if (!target) return false;
    target->Clear(0, 0, 0, 0);
    const bool pushed = device->PushRenderTargets(&target, 1, nullptr, false);

    FXBase::UpdateContext update;
    update.m_localTime = update.m_globalTime = update.m_localTime2 = update.m_globalTime2 = time;
    update.m_step = step;
    layer->Update(update);
    FXBase::FrameRenderInfo render;
    render.m_localTime = render.m_globalTime = render.m_localTime2 = render.m_globalTime2 = time;
    render.m_step = step;
    layer->Render(render);
    FXBase::TimeEvent event;
    event.m_time = time;
    layer->SendEvent(event);

    // The pop must match a push that succeeded, or it would take off targets bound by someone
    // else. The unlock is needed either way, since the target came from the cache.
    if (pushed) device->PopRenderTargets();
    cache->UnlockRenderTarget(target);
    return true;
}

void StepLayerAtTime(FXBase::Node& node, double time, double step, int32_t frame)
{
    FXBase::Layer* layer = node.GetLayer();
    if (!layer) return;
    // The list is gathered once and used again after the render, so these nodes must outlive the
    // update and the render.
    std::vector<FXBase::Node*> nodes;
    layer->CollectNodes(nodes);
    for (FXBase::Node* n : nodes) n->BeginFrame();

    FXBase::UpdateContext update;
    update.m_localTime = update.m_globalTime = update.m_localTime2 = update.m_globalTime2 = time;
    update.m_step = step;
    update.m_skipSubNodes = false;
    update.m_pass = frame;
    layer->Update(update);

    FXBase::FrameRenderInfo render;
    render.m_localTime = render.m_globalTime = render.m_localTime2 = render.m_globalTime2 = time;
    render.m_step = step;
    render.m_clockRunning = true;
    render.m_prepareOnly = false;
    render.m_value1 = render.m_value2 = 1;
    // What the bakes have always passed here; the player's frames pass 0.
    render.m_value3 = 0.0125;
    layer->Render(render);

    for (FXBase::Node* n : nodes) {
        if (!n->StoppedRendering() && n->GetUpdatedThisFrame()) continue;
        FXBase::OutOfRangeEvent outOfRange;
        outOfRange.m_time = time;
        outOfRange.m_sender = true;
        n->OnEvent(outOfRange);
    }
}

} // namespace Tessarine::FwdFX
