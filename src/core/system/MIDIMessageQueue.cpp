/*
 * Collects messages in one list while the reader walks the other, once per channel with a position
 * for each channel.
 */
#include "core/system/MIDIMessageQueue.h"

namespace Tessarine::Core {

void MIDIMessageQueue::Push(uint32_t message, uint32_t time)
{
    // Data bytes 60 and 100 give 60 + 100 * 256 = 25660.
    const uint32_t data = ((message >> 8) & 0xFF) + ((message >> 16) & 0xFF) * 256;
    std::lock_guard<std::mutex> guard(m_lock);
    m_lists[m_writeIndex].push_back(Record{time, message, data});
}

// The record stays valid until the next Swap, which clears its list.
const MIDIMessageQueue::Record* MIDIMessageQueue::GetNextMessage(int32_t channel)
{
    if (channel < 0 || channel >= kChannels)
        return nullptr;
    // Only Swap, on this thread, changes which list is read: no lock.
    const std::vector<Record>& read = m_lists[1 - m_writeIndex];
    size_t& position = m_readPositions[channel];
    while (position < read.size()) {
        const Record& record = read[position++];
        if (int32_t(record.m_message & 0x0F) == channel)
            return &record;
    }
    return nullptr;
}

void MIDIMessageQueue::Swap()
{
    // Holds off Push while the lists change roles; records not read by now are dropped.
    std::lock_guard<std::mutex> guard(m_lock);
    m_writeIndex = 1 - m_writeIndex;
    m_lists[m_writeIndex].clear();
    for (size_t& position : m_readPositions)
        position = 0;
}

} // namespace Tessarine::Core
