/*
 * Feeds the current received NDI frame into a video chain. UpdateSource queues the job only when a
 * ready texture exists, and ProcessImage looks the texture up again and copies it into a borrowed
 * target.
 */
#include "fwd/video/VideoNDISourceNode.h"

#include "core/renderer/NDIHandler.h"
#include "core/system/NotAvailableNotice.h"
#include "d3d11/NDITexture.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/VisionProcessingUtils.h"
#include "fwd/render/RenderManager.h"

namespace Tessarine::Fwd {

VideoNDISourceNode::VideoNDISourceNode() : m_job(new VideoNDIInProcessingJob(this)) {}

VideoNDISourceNode::~VideoNDISourceNode() { ReleaseVideoSourceJob(m_job); }

D3D11::Texture* VideoNDISourceNode::GetReceivedTexture() const
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    Core::NDIHandler* handler = device ? device->GetNDIHandler() : nullptr;
    if (!handler) return nullptr;
    // Looked up by name and address on each call, so a change to either takes effect with the next
    // call.
    Core::NDIReceiverRecord* receiver = handler->FindOrCreateReceiver(m_sourceName, m_sourceAddress);
    if (!receiver) return nullptr;
    // The lowest bit picks one of two slots, so the index stays in range whatever the counter
    // holds: 6 gives slot 0, 7 gives slot 1.
    const Core::NDIFrameSlot& slot = receiver->m_slots[receiver->m_currentSlot.load() & 1u];
    if (!slot.m_uploaded || !slot.m_textureSet) return nullptr;
    return static_cast<D3D11::NDITexture*>(slot.m_textureSet)->GetTexture();
}

void VideoNDISourceNode::UpdateSource(RenderContext*, RenderManager* manager)
{
    SetRootSource(this);
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!device || !device->GetNDIHandler() || !device->GetNDIHandler()->IsAvailable())
        Core::SayNotAvailableOnce(Core::NotAvailable::NdiSource);
    // With no ready frame nothing is queued, and the flag is cleared instead.
    if (GetReceivedTexture() && manager) QueueVideoSourceJob(manager, m_job);
    else SetProcessedFlag(0);
}

void VideoNDISourceNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget*)
{
    D3D11::Texture* received = GetReceivedTexture();
    // The lookup is repeated, so it can come back empty here too; outColour is then left alone.
    if (!received) return;
    D3D11::RenderTarget* target = BorrowVideoTarget(received->GetWidth(), received->GetHeight(),
                                                    VideoChainFormat(received->GetFormat(), KeptFloatFormats::All));
    if (!target) return;
    GetVisionUtils().CopyTarget(target, received, context, false, false);
    outColour = target;
}

} // namespace Tessarine::Fwd
