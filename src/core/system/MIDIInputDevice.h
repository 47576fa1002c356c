#pragma once
// One MIDI input port, opened through RtMidi on one MIDI system. Messages
// arrive on the system's thread (RtMidi's callback); while the device is
// started each one is pushed on its queue and announced to the handler's
// listeners. System-exclusive messages are not received.
//
// State: 0 closed, 1 open (messages are dropped), 2 started.

#include "core/system/MIDIPorts.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class RtMidiIn;

namespace Tessarine::Core {

class MIDIMessageQueue;

class MIDIInputDevice {
public:
    enum State : int32_t { kClosed = 0, kOpen = 1, kStarted = 2 };

    // Opens the port (Open); the queue is not owned.
    MIDIInputDevice(MIDISystem system, int32_t port, MIDIMessageQueue* queue);
    ~MIDIInputDevice();
    MIDIInputDevice(const MIDIInputDevice&) = delete;
    MIDIInputDevice& operator=(const MIDIInputDevice&) = delete;

    // Closes the device first when it is open; false with a log record when
    // the port cannot be opened (the device stays closed).
    bool Open(MIDISystem system, int32_t port);
    // Starts delivering messages; true and nothing else unless open.
    bool Start();
    // Stops delivering messages; true.
    bool Stop();
    // Stops and closes the port; true.
    bool Close();

    int32_t GetState() const { return m_state.load(); }
    const std::string& GetName() const { return m_name; }
    MIDISystem GetSystem() const { return m_system; }
    int32_t GetPort() const { return m_port; }

    // The system's thread: one message of RtMidi (its bytes and the seconds
    // since the previous one).
    void OnMidiInput(double deltaSeconds, const std::vector<unsigned char>& bytes);

private:
    std::unique_ptr<RtMidiIn> m_input;
    MIDIMessageQueue* m_queue;
    std::atomic<int32_t> m_state{kClosed};
    std::string m_name;
    MIDISystem m_system = MIDISystem::Alsa;
    int32_t m_port = -1;
    double m_elapsedSeconds = 0.0; // since the input started, on the system's thread
};

} // namespace Tessarine::Core
