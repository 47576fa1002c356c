/*
 * Draws a copy of another layer into an off-screen target and hands that target to the run-time
 * node as its frame. Render evaluates the animated settings, maps the current time to the source
 * layer's time through MapTime, picks a size, then updates and renders the copy. The frame info is
 * shared with the caller, so its times are replaced only for the nested rendering and put back at
 * the end.
 */
#include "fwdfx/layers/FwdLayerPrecompNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "fwdfx/base/DocumentSizeLimits.h"
#include "fwdfx/video/FwdBaseVideoProcessingNode.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
constexpr int32_t kMaxTargetSide = 16384;
constexpr uint32_t kMinTargetSide = 4;
// The colour target, its depth and the source layer's own frame targets.
constexpr uint64_t kTargetBytesPerPixel = 16;

} // namespace

FwdLayerPrecompNode::FwdLayerPrecompNode()
{
    BindSceneNode(&m_node);
    SetColour(0xD5CA97);
    SetNodeShape(8);
    SetName("Layer Precomp");
}

// Unbinds in the body, while m_node still exists; members and base classes are destroyed only
// afterwards.
FwdLayerPrecompNode::~FwdLayerPrecompNode()
{
    BindSceneNode(nullptr);
}

// Turns the frame's times into source-layer times: the mode picks the base, speed scales it, the
// offset is added unscaled, and looping comes last. Node-relative example: local time 150, start
// 100, speed 2 and offset 5 give 105.
FwdLayerPrecompNode::Times FwdLayerPrecompNode::MapTime(const TimeInput& in)
{
    Times out;
    switch (in.m_mode) {
    case TIME_NODE_RELATIVE:
        out.m_time = (in.m_localTime - in.m_nodeStart) * in.m_speed;
        // Only the second time is held at 0 or above; the first may go negative before the node
        // starts, and Render then draws nothing unless offset or looping changes that.
        out.m_time2 = std::max((in.m_localTime2 - in.m_nodeStart) * in.m_speed, 0.0);
        break;
    case TIME_LAYER_RELATIVE:
        out.m_time = in.m_localTime * in.m_speed;
        out.m_time2 = in.m_localTime2 * in.m_speed;
        break;
    case TIME_GLOBAL:
        out.m_time = in.m_sourceTime * in.m_speed;
        out.m_time2 = in.m_sourceTime2 * in.m_speed;
        break;
    // The running time already has the speed in it from Render, so it is not multiplied again.
    case TIME_USE_DELTAS: out.m_time = out.m_time2 = in.m_runningTime; break;
    default: break;
    }
    out.m_time += in.m_offset;
    out.m_time2 += in.m_offset;
    if (in.m_looping) {
        // Holding the loop start at least 1 below the length keeps the span from reaching 0, which
        // fmod could not divide by.
        const double loopStart = std::min(in.m_loopStart, in.m_length - 1);
        const double span = double(in.m_length) - loopStart; // at least 1
        // Times up to the loop start pass unchanged, so the part before it plays once. With length
        // 100 and loop start 20 the span is 80, and time 190 becomes 20 + 170 mod 80 = 30. Each
        // time wraps by itself, so the two can land on different sides of the seam.
        for (double* t : {&out.m_time, &out.m_time2})
            if (*t > loopStart) *t = loopStart + std::fmod(*t - loopStart, span);
    }
    return out;
}

uint32_t FwdLayerPrecompNode::TargetSide(int32_t setting, float viewport)
{
    // A setting of 0 or less follows the viewport. The value is clamped before the conversion to
    // unsigned, which is undefined for numbers out of range. A setting of 2 gives 4, and 20000
    // gives 16384.
    const double side = setting > 0 ? double(std::min(setting, kMaxTargetSide)) : double(viewport);
    return std::max(kMinTargetSide, uint32_t(std::clamp(side, 0.0, double(kMaxTargetSide))));
}

void FwdLayerPrecompNode::Render(FXBase::FrameRenderInfo& info)
{
    Effect::Render(info);
    // The copy is built on first need; if that yields none, the method leaves before touching the
    // frame info.
    if (!GetLayerCopy()) RebuildSourceLayer();
    FXBase::Layer* source = GetLayerCopy();
    if (!source) return;

    const double localTime = info.m_localTime, localTime2 = info.m_localTime2, step = info.m_step;
    const int32_t nodeStart = GetTime().GetStart();
    // Envelopes run on time since the node's start, divided by 100: local time 350 with start 100
    // evaluates them at 2.5.
    m_node.EvaluateEnvelopes(float((localTime - nodeStart) * 0.01));
    // While inactive the last frame stays and the running time stands still, but a node without a
    // frame still renders once to get one.
    if (m_node.m_updateActive.GetValue() <= 0.5f && m_node.GetFrame()) return;

    const FXBase::Time& sourceTime = source->GetTime();
    TimeInput input;
    input.m_mode = m_timeMode;
    input.m_localTime = localTime;
    input.m_localTime2 = localTime2;
    input.m_nodeStart = nodeStart;
    input.m_sourceTime = sourceTime.GlobalToLocal(info.m_globalTime);
    input.m_sourceTime2 = sourceTime.GlobalToLocal(info.m_globalTime2);
    input.m_runningTime = m_accumulatedTime;
    input.m_speed = m_node.m_playbackSpeed.GetValue();
    input.m_offset = m_node.m_timeOffset.GetValue();
    input.m_looping = m_looping != 0;
    input.m_loopStart = m_loopStartTime;
    input.m_length = sourceTime.GetEnd() - sourceTime.GetStart();
    const Times times = MapTime(input);
    info.m_localTime = times.m_time;
    info.m_localTime2 = times.m_time2;
    info.m_step = input.m_speed * step;

    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    D3D11::RenderTarget* target = nullptr;
    if (cache) {
        // The source layer is drawn into a target of this size, with its
        // own depth and frame targets: kept within a node's budget.
        int32_t sides[2] = {int32_t(TargetSide(m_renderWidth, device->GetViewport().Width)),
                            int32_t(TargetSide(m_renderHeight, device->GetViewport().Height))};
        if (m_renderWidth > 0 || m_renderHeight > 0) {
            // The author's raw number goes in here, not the limited one, and a side left at 0
            // takes the viewport's. Sizes that follow the viewport on both sides skip this clamp.
            int32_t asked[2] = {m_renderWidth > 0 ? m_renderWidth : sides[0],
                                m_renderHeight > 0 ? m_renderHeight : sides[1]};
            ClampDocumentGrid(*this, {"Render Width", "Render Height"}, asked, int32_t(kMinTargetSide),
                              kMaxTargetSide, kTargetBytesPerPixel);
            std::copy(asked, asked + 2, sides);
        }
        const uint32_t width = uint32_t(sides[0]), height = uint32_t(sides[1]);
        target = cache->GetRenderTarget(int32_t(width), int32_t(height), Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    }
    if (target) {
        // Cleared even when nothing is drawn, so a time outside the source layer gives a fully
        // transparent frame instead of old content.
        target->Clear(0, 0, 0, 0);
        device->PushRenderTargets(&target, 1, nullptr, false);
        // The end is exclusive: a time equal to the length draws nothing.
        if (times.m_time >= 0.0 && times.m_time < double(sourceTime.GetLength())) {
            // The copy is no layer of the scene, which updates only its own
            // layers: its nodes take their values at the mapped time here.
            FXBase::UpdateContext update;
            update.m_localTime = update.m_globalTime = times.m_time;
            update.m_localTime2 = update.m_globalTime2 = times.m_time2;
            update.m_step = info.m_step;
            source->Update(update);
            source->Render(info);
        }
        // Must match the push above, or later drawing would land in this target.
        device->PopRenderTargets();
        m_node.SetFrame(target);
    }
    // Advances after the mapping, in every time mode, so a frame uses the sum of the earlier
    // steps. The saved step is used because info.m_step already contains the speed. A step of 0.02
    // at speed 2 adds 4.
    m_accumulatedTime += step * 100.0 * input.m_speed;
    info.m_localTime = localTime;
    info.m_localTime2 = localTime2;
    info.m_step = step;
}

void FwdLayerPrecompNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Effect::ApplyProperties(target);
    Fwd::LayerPrecompSourceNode& node = FXBase::ApplyTargetOf(target, m_node);
    node.m_previewInViewport = m_previewInViewport != 0;
    node.m_previewAlphaInViewport = m_previewAlphaInViewport != 0;
    node.m_thumbnailExpanded = GetThumbExpanded();
    // These are the envelopes Render evaluates and reads, so the property names must match those
    // of the node's properties.
    BindEnvelope(kAttributes, "Time Offset", 0, &m_node.m_timeOffset);
    BindEnvelope(kAttributes, "Playback Speed", 0, &m_node.m_playbackSpeed);
    BindEnvelope(kAttributes, "Update Active", 0, &m_node.m_updateActive);
}

// Empty until a source copy exists, as Render may not have built it yet.
std::string FwdLayerPrecompNode::GetDescription() const
{
    FXBase::Layer* source = GetLayerCopy();
    return source ? source->GetName() : std::string();
}

bool FwdLayerPrecompNode::AcceptsInputType(uint32_t runtimeTypeId) const
{
    return FwdBaseVideoProcessingNode::AcceptsVideoInput(runtimeTypeId);
}

// Thumbnails come from the shared video-node helpers, which work on the embedded run-time node.
bool FwdLayerPrecompNode::RequestThumbnail()
{
    return FwdBaseVideoProcessingNode::RequestVideoThumbnail(&m_node);
}

bool FwdLayerPrecompNode::DrawThumbnail(const int32_t rect[4])
{
    return FwdBaseVideoProcessingNode::DrawVideoThumbnail(&m_node, rect);
}

bool FwdLayerPrecompNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == FXBase::PropertyRequest::REQUEST_WIDGET_KIND && request.m_property &&
        request.m_property->GetName() == "Clear Depth Buffer") {
        request.m_widgetKind = FXBase::PropertyRequest::WIDGET_CHECKBOX;
        return true;
    }
    return LayerPrecompNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
