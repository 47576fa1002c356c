#pragma once
// Receives every MIDI message as it arrives, on the input's own thread
// (never the main thread): the device index, the status byte's low four
// bits as channel and the two data bytes as received (0..255; a message
// shorter than three bytes gives 0 for the missing ones).

#include <cstdint>

namespace Tessarine::Core {

class MIDIListener {
public:
    virtual ~MIDIListener() = default;
    virtual void OnMIDIMessage(int32_t device, int32_t channel, int32_t data1, int32_t data2) = 0;
};

} // namespace Tessarine::Core
