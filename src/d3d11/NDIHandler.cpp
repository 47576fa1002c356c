/*
 * Uploads received NDI frames and reads rendered frames back for sending, both through one pool of
 * texture sets matched by size and format. The pool owns its sets until the handler is destroyed;
 * receiver slots only borrow them, marked by the in-use flag.
 */
#include "d3d11/NDIHandler.h"

#include "core/system/OwnedPointers.h"
#include "d3d11/NDITexture.h"
#include "d3d11/RenderTarget.h"

namespace Tessarine::D3D11 {

NDIHandler::~NDIHandler()
{
    Core::DeleteOwned(m_pool);
    m_pool.SetCount(0);
}

NDITexture* NDIHandler::GetTextureSet(uint32_t width, uint32_t height, Platform::Gpu::Format format)
{
    for (NDITexture* set : m_pool)
        if (!set->m_inUse && set->m_width == width && set->m_height == height && set->GetFormat() == format)
            return set;
    auto* set = new NDITexture();
    set->CreateTextures(width, height, format);
    m_pool.PushBack(set);
    return set;
}

void NDIHandler::UpdateReceivers()
{
    for (Core::NDIReceiverRecord* receiver : m_receivers) {
        // The lowest bit picks one of two slots, so a counter of 5 means slot 1.
        Core::NDIFrameSlot& slot = receiver->m_slots[receiver->m_currentSlot.load() & 1];
        if (slot.m_uploaded) continue;
        // The old set is given back before the search, so a frame of unchanged size can take it
        // again.
        if (slot.m_textureSet) slot.m_textureSet->m_inUse = false;
        if (!slot.m_width || !slot.m_height) continue;
        NDITexture* set = GetTextureSet(slot.m_width, slot.m_height, Platform::Gpu::FORMAT_B8G8R8A8_UNORM);
        set->m_inUse = true;
        set->UpdateTexture(slot.m_pixels, slot.m_width * slot.m_height * 4);
        set->Upload();
        slot.m_textureSet = set;
        slot.m_uploaded = true;
    }
}

void NDIHandler::SendFrame(RenderTarget* target)
{
    if (!target) return;
    if (m_senderName.empty()) m_senderName = kDefaultSenderName;
    Core::NDISenderRecord* sender = FindOrCreateSender(m_senderName, target->GetWidth(), target->GetHeight());
    if (!sender) return;
    NDITexture* set = GetTextureSet(target->GetWidth(), target->GetHeight(), target->GetFormat());
    const uint32_t bytes = target->GetWidth() * target->GetHeight() * 4;
    // The three frame buffers are used in turn: 0, 1, 2, then 0 again.
    uint8_t* buffer = sender->m_frameBuffers[sender->m_nextBuffer % 3];
    if (buffer) set->ReadBack(target, buffer, bytes);
    sender->m_nextBuffer = (sender->m_nextBuffer + 1) % 3;
}

} // namespace Tessarine::D3D11
