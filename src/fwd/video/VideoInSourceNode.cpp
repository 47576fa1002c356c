/*
 * Brings the image of a capture device into a video chain. UpdateSource makes this node the root
 * source and queues its job while a capture texture exists; ProcessImage then copies that texture
 * into a borrowed target. Both get the texture from GetCaptureTexture, which asks the render
 * device anew each time, so no texture pointer is kept between calls.
 */
#include "fwd/video/VideoInSourceNode.h"

#include "core/system/NotAvailableNotice.h"
#include "d3d11/CaptureHandlers.h"
#include "d3d11/MediaFoundationCaptureTexture.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureTransformVideoFilter.h"
#include "fwd/familybase/VisionProcessingUtils.h"
#include "fwd/render/RenderManager.h"

namespace Tessarine::Fwd {

VideoInSourceNode::VideoInSourceNode() : m_job(new VideoInProcessingJob(this)) {}

VideoInSourceNode::~VideoInSourceNode() { ReleaseVideoSourceJob(m_job); }

D3D11::Texture* VideoInSourceNode::GetCaptureTexture()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!device) return nullptr;
    // DirectShow takes precedence. A handler of another type, a missing filter or a filter without
    // a GPU texture falls through to Media Foundation.
    if (auto* directShow = dynamic_cast<D3D11::DirectShowHandler*>(device->GetDirectShowHandler()))
        if (D3D11::TextureTransformVideoFilter* filter = directShow->GetDeviceFilter())
            if (D3D11::Texture* texture = filter->GetGpuTexture()) return texture;
    if (auto* mediaFoundation = dynamic_cast<D3D11::MediaFoundationHandler*>(device->GetMediaFoundationHandler()))
        if (D3D11::MediaFoundationCaptureTexture* capture = mediaFoundation->GetDeviceCaptureTexture())
            return capture->GetTexture();
    return nullptr;
}

void VideoInSourceNode::UpdateSource(RenderContext*, RenderManager* manager)
{
    // Set before the texture is looked for, so the root is known even when nothing is queued.
    SetRootSource(this);
    if (GetCaptureTexture() && manager) {
        QueueVideoSourceJob(manager, m_job);
        return;
    }
    Core::SayNotAvailableOnce(Core::NotAvailable::VideoIn);
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    // A Media Foundation device fills its texture later: the flag stays.
    if (!device || !device->GetMediaFoundationHandler()) SetProcessedFlag(0);
}

void VideoInSourceNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget*)
{
    D3D11::Texture* capture = GetCaptureTexture();
    // Returning here or below leaves outColour as the caller passed it.
    if (!capture) return;
    D3D11::RenderTarget* target =
            BorrowVideoTarget(capture->GetWidth(), capture->GetHeight(), Platform::Gpu::FORMAT_R8G8B8A8_UNORM);
    if (!target) return;
    GetVisionUtils().CopyTarget(target, capture, context, false, false);
    outColour = target;
}

} // namespace Tessarine::Fwd
