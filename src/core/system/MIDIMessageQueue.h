#pragma once
// The messages of one MIDI input, double-buffered: the input's thread
// appends to the write list under the lock; once per frame the main thread
// reads the other list channel by channel and then swaps them.

#include <cstdint>
#include <mutex>
#include <vector>

namespace Tessarine::Core {

class MIDIMessageQueue {
public:
    struct Record {
        uint32_t m_time;    // milliseconds since the input started
        uint32_t m_message; // status in bits 0-7, data1 in 8-15, data2 in 16-23
        uint32_t m_data;    // data1 + data2 * 256
    };
    static constexpr int32_t kChannels = 16;

    MIDIMessageQueue() = default;
    MIDIMessageQueue(const MIDIMessageQueue&) = delete;
    MIDIMessageQueue& operator=(const MIDIMessageQueue&) = delete;

    // Input thread: appends to the write list.
    void Push(uint32_t message, uint32_t time);
    // Main thread: the next record of the read list whose status carries
    // the channel in its low four bits, or null at the end of the list.
    const Record* GetNextMessage(int32_t channel);
    // Main thread: the write list becomes the read list and the new write
    // list starts empty; every channel reads from the start again.
    void Swap();

    int32_t m_deviceIndex = 0;

private:
    std::mutex m_lock;
    std::vector<Record> m_lists[2];
    int32_t m_writeIndex = 0;
    size_t m_readPositions[kChannels] = {};
};

} // namespace Tessarine::Core
