#pragma once
// A MIDI output through RtMidi: either one of a system's output ports
// (destinations) or a port of its own that other programs read from (a
// virtual port, as a keyboard or controller would offer). Sends short
// messages: status in bits 0-7, data1 in 8-15, data2 in 16-23, as many
// data bytes as the status calls for.

#include "core/system/MIDIPorts.h"

#include <cstdint>
#include <memory>
#include <string>

class RtMidiOut;

namespace Tessarine::Core {

class MIDIOutputDevice {
public:
    enum State : int32_t { kClosed = 0, kOpen = 1 };

    MIDIOutputDevice();
    // Opens the system's output port (Open).
    MIDIOutputDevice(MIDISystem system, int32_t port);
    ~MIDIOutputDevice();
    MIDIOutputDevice(const MIDIOutputDevice&) = delete;
    MIDIOutputDevice& operator=(const MIDIOutputDevice&) = delete;

    // Each closes an open device first; false with a log record on failure.
    bool Open(MIDISystem system, int32_t port);
    // A port of its own named name, on a client named clientName.
    bool OpenVirtual(MIDISystem system, const char* clientName, const char* name);
    bool Close();

    // True only when open and the message went out.
    bool SendShortMessage(uint32_t message);

    int32_t GetState() const { return m_state; }

    // The number of data bytes a status byte takes (0..2); -1 for the
    // start and end of a system-exclusive message, which are not short.
    static int32_t GetDataLength(uint32_t status);

private:
    bool OpenWith(MIDISystem system, const char* clientName, int32_t port, const char* virtualName);

    std::unique_ptr<RtMidiOut> m_output;
    int32_t m_state = kClosed;
};

} // namespace Tessarine::Core
