/*
 * Allocates keys in small shared blocks, links them into a doubly linked list, and marks a key's
 * owning track as changed when its time or links change. CreateInBlock takes slots from the block
 * the caller holds and moves to a larger one when that is full; the delete operator hands each
 * slot back. A block goes away only after both its holder and its last key have let go, in either
 * order. Keys made by Clone belong to no block and use the ordinary heap.
 */
#include "core/math/KeyframeKey.h"

#include "core/math/Keyframe.h"

#include "core/math/Truncate.h"
#include "core/system/LogMessage.h"
#include "core/system/NodeMemory.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>

namespace Tessarine::Core {

// A run of key slots, each starting on a cache line, followed by this
// header. Slots are handed out in order and never reused; the block is freed
// once no key in it is left and its track no longer creates keys in it.
// Blocks grow from two slots to eight, so that short tracks waste little.
class KeyframeKeyBlock {
public:
    static constexpr size_t kLine = 64;
    static constexpr size_t kSlotBytes = KeyframeKey::kBlockSlotBytes;
    static constexpr uint32_t kFirstCapacity = 2;
    static constexpr uint32_t kMaxCapacity = 8;

    static KeyframeKeyBlock* Create(uint32_t capacity)
    {
        const size_t slots = size_t(capacity) * kSlotBytes;
        char* bytes = static_cast<char*>(NodeMemory::Allocate(slots + sizeof(KeyframeKeyBlock), kLine));
        // The header sits behind the slots so that the first slot gets the allocation's 64-byte
        // alignment; with two slots it starts at byte 384.
        return new (bytes + slots) KeyframeKeyBlock(capacity);
    }

    bool IsFull() const { return m_used == m_capacity; }
    uint32_t GetCapacity() const { return m_capacity; }

    void* TakeSlot()
    {
        ++m_live;
        // m_used only grows, so the caller must check IsFull first; a returned slot lowers m_live
        // alone.
        return Slots() + size_t(m_used++) * kSlotBytes;
    }
    void ReturnSlot()
    {
        --m_live;
        FreeIfUnused();
    }
    void Release()
    {
        m_held = false;
        FreeIfUnused();
    }

private:
    explicit KeyframeKeyBlock(uint32_t capacity) : m_capacity(capacity) {}

    char* Slots() { return reinterpret_cast<char*>(this) - size_t(m_capacity) * kSlotBytes; }

    void FreeIfUnused()
    {
        if (m_live == 0 && !m_held) {
            char* bytes = Slots();
            // The size depends on m_capacity, so it is computed before the destructor ends this
            // object. The header lies inside the freed memory, so no member may be touched
            // afterwards.
            const size_t size = size_t(m_capacity) * kSlotBytes + sizeof(KeyframeKeyBlock);
            this->~KeyframeKeyBlock();
            NodeMemory::Free(bytes, size, kLine);
        }
    }

    uint32_t m_capacity;
    uint32_t m_used = 0;
    uint32_t m_live = 0;
    // Starts true so that a block whose keys are all deleted stays usable while its holder may
    // still take slots.
    bool m_held = true;
};

KeyframeKey::KeyframeKey(uint32_t numChannels) : m_numChannels(numChannels)
{
    if (numChannels > kMaxValues) {
        TESS_LOG(2, "Math\\KeyframeKey", "numChannels <= 4") << "Error - only up to 4 values allowed";
        m_numChannels = kMaxValues;
    }
}

KeyframeKey* KeyframeKey::CreateInBlock(uint32_t numChannels, KeyframeKeyBlock*& block)
{
    if (!block || block->IsFull()) {
        // Successive capacities are 2, 4, 8 and then 8 again.
        const uint32_t capacity =
            block ? std::min(block->GetCapacity() * 2, KeyframeKeyBlock::kMaxCapacity) : KeyframeKeyBlock::kFirstCapacity;
        KeyframeKeyBlock* next = KeyframeKeyBlock::Create(capacity);
        // The old block may be freed right here if its keys are already gone, so its capacity has
        // to be read earlier.
        ReleaseBlock(block);
        block = next;
    }
    KeyframeKey* key = new (block->TakeSlot()) KeyframeKey(numChannels);
    key->m_block = block;
    return key;
}

void KeyframeKey::ReleaseBlock(KeyframeKeyBlock* block)
{
    if (block)
        block->Release();
}

void KeyframeKey::operator delete(KeyframeKey* key, std::destroying_delete_t)
{
    // A destroying delete runs before the destructor, which it must call itself; the block pointer
    // is read first because the key is gone afterwards.
    KeyframeKeyBlock* block = key->m_block;
    key->~KeyframeKey();
    if (block)
        block->ReturnSlot();
    else
        ::operator delete(static_cast<void*>(key));
}

void KeyframeKey::TellOwner(Keyframe* owner) { owner->KeysChanged(); }

// Every track whose list one of the keys is in learns of the new links.
void KeyframeKey::TellOwners(const KeyframeKey* a, const KeyframeKey* b, const KeyframeKey* c)
{
    for (const KeyframeKey* key : {a, b, c})
        if (key && key->m_owner)
            key->m_owner->KeysChanged();
}

void KeyframeKey::SetTime(float time)
{
    m_ftime = time;
    m_time = TruncateToInt(time);
    if (m_owner)
        TellOwner(m_owner);
}

void KeyframeKey::SetNext(KeyframeKey* key)
{
    KeyframeKey* old = m_next;
    // Clearing the old neighbour before linking the new one lets the current next key be passed
    // again: its back link is cleared, then restored.
    if (m_next)
        m_next->m_prev = nullptr;
    m_next = key;
    if (key)
        key->m_prev = this;
    TellOwners(this, old, key);
}

void KeyframeKey::SetPrev(KeyframeKey* key)
{
    KeyframeKey* old = m_prev;
    if (m_prev)
        m_prev->m_next = nullptr;
    m_prev = key;
    if (key)
        key->m_next = this;
    TellOwners(this, old, key);
}

KeyframeKey* KeyframeKey::Clone() const
{
    KeyframeKey* key = new KeyframeKey(m_numChannels);
    std::memcpy(key->m_values, m_values, sizeof(m_values));
    key->m_tension = m_tension;
    key->m_continuity = m_continuity;
    key->m_bias = m_bias;
    key->m_interpolation = m_interpolation;
    std::memcpy(key->m_inTangent, m_inTangent, sizeof(m_inTangent));
    std::memcpy(key->m_outTangent, m_outTangent, sizeof(m_outTangent));
    key->m_inHandleValue = m_inHandleValue;
    key->m_outHandleValue = m_outHandleValue;
    key->m_inHandleTime = m_inHandleTime;
    key->m_outHandleTime = m_outHandleTime;
    key->m_numTurns = m_numTurns;
    key->m_orientation = m_orientation;
    key->m_easeIn = m_easeIn;
    key->m_easeOut = m_easeOut;
    key->m_reserved = m_reserved;
    // Both times are copied directly, since SetTime would derive one from the other: integer time
    // 16777217 is held as float 16777216, and truncating that would lose one.
    key->m_time = m_time;
    key->m_ftime = m_ftime;
    return key;
}

} // namespace Tessarine::Core
