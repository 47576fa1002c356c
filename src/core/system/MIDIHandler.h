#pragma once
// The process-wide MIDI input's controller tables, as far as the value
// nodes use them: per device 16 channels x 128 controllers of floats in
// 0..1, written by the input side and read without a lock. Opening ports
// and decoding messages belong to the input-device subsystem, which builds
// on this class; until it exists nothing creates a handler, m_instance
// stays null and readers get 0.

#include <cstdint>
#include <vector>

namespace Tessarine::Core {

class MIDIHandler {
public:
    static constexpr int32_t kChannels = 16;
    static constexpr int32_t kControllers = 128;

    // Stores itself as the process's handler (one at a time).
    MIDIHandler();
    ~MIDIHandler();
    MIDIHandler(const MIDIHandler&) = delete;
    MIDIHandler& operator=(const MIDIHandler&) = delete;

    static MIDIHandler* m_instance;

    // Appends a device with a zeroed table; returns its index.
    int32_t AddDevice();
    int32_t GetNumDevices() const { return int32_t(m_devices.size()); }
    // 0 for a device, channel or controller outside the tables.
    float GetControllerValue(int32_t device, int32_t channel, int32_t controller) const;
    void SetControllerValue(int32_t device, int32_t channel, int32_t controller, float value);

private:
    struct Device {
        float m_controllers[kChannels * kControllers] = {};
    };
    static bool InTable(int32_t channel, int32_t controller);

    std::vector<Device> m_devices;
};

} // namespace Tessarine::Core
