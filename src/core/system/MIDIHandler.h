#pragma once
// The process-wide MIDI input: every input port of the machine's MIDI
// systems (the ALSA sequencer and JACK, through RtMidi) as one device each,
// sorted by name. Per device a table of controller values and a table of
// note values, 16 channels x 128 numbers of floats in 0..1, which Update
// refreshes once per frame on the main thread from the messages of the
// previous frame; readers get 0 for anything outside the tables. Listeners
// receive every message as it arrives, on the input's thread.
//
// AddDevice appends a device without a port: its tables are written only
// through SetControllerValue and SetNoteValue (for hosts and tests that
// feed values).

#include "core/system/CriticalSection.h"
#include "core/system/MIDIListener.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Core {

class MIDIInputDevice;
class MIDIMessageQueue;

class MIDIHandler {
public:
    static constexpr int32_t kChannels = 16;
    static constexpr int32_t kControllers = 128;
    // How much a note value falls per frame.
    static constexpr float kNoteDecay = 0.05f;

    // Stores itself as the process's handler (one at a time).
    MIDIHandler();
    // Closes and deletes every device and queue; clears the process's handler.
    ~MIDIHandler();
    MIDIHandler(const MIDIHandler&) = delete;
    MIDIHandler& operator=(const MIDIHandler&) = delete;

    static MIDIHandler* m_instance;

    // Main thread, once: opens and starts every input port, sorted by name
    // without regard to case, then by system and port. Without any MIDI
    // system one warning and no devices. Returns the number of devices.
    int32_t Init();
    // Main thread, once per frame: note values fall by kNoteDecay, then the
    // previous frame's messages are applied and the queues swapped.
    void Update();

    // Appends a device with zeroed tables and no port; returns its index.
    int32_t AddDevice();
    int32_t GetNumDevices() const { return int32_t(m_devices.size()); }
    // The port's name; empty for an index outside the list or a device without a port.
    std::string GetDeviceName(int32_t device) const;
    // 0 for a device, channel or number outside the tables.
    float GetControllerValue(int32_t device, int32_t channel, int32_t controller) const;
    float GetNoteValue(int32_t device, int32_t channel, int32_t note) const;
    void SetControllerValue(int32_t device, int32_t channel, int32_t controller, float value);
    // Nothing for a device, channel or note outside the tables; the value
    // is kept within 0..1 (NaN is 0).
    void SetNoteValue(int32_t device, int32_t channel, int32_t note, float value);

    // Listeners are not owned; each is in the list at most once.
    void AddListener(MIDIListener* listener);
    void RemoveListener(MIDIListener* listener);
    void NotifyListeners(int32_t device, int32_t channel, int32_t data1, int32_t data2);

private:
    struct Device {
        Device();
        ~Device();
        Device(Device&&) noexcept;
        Device& operator=(Device&&) noexcept;

        // The device goes before its queue: closing it ends the pushes.
        std::unique_ptr<MIDIMessageQueue> m_queue;
        std::unique_ptr<MIDIInputDevice> m_device;
        std::unique_ptr<float[]> m_controllers; // channel * 128 + controller
        std::unique_ptr<float[]> m_notes;       // channel * 128 + note
    };
    static bool InTable(int32_t channel, int32_t number);
    void CloseDevices();

    std::vector<Device> m_devices;
    std::vector<MIDIListener*> m_listeners;
    CriticalSection m_lock; // the listener list
};

} // namespace Tessarine::Core
