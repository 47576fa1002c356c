#pragma once
// The sound card through SDL2: SDL's audio thread pulls float samples from
// the mixer. Without an audio device (or with SDL's "dummy" driver) opening
// fails or plays into nothing, as SDL decides.

#include "platform/audio/AudioOutput.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Platform {

class SdlAudioOutput : public AudioOutput {
public:
    // The output device of that name (empty: the system's default).
    explicit SdlAudioOutput(std::string deviceName = {}) : m_deviceName(std::move(deviceName)) {}
    // The names of the output devices, in SDL's order; false when the audio
    // subsystem cannot start.
    static bool ListDevices(std::vector<std::string>& names);
    ~SdlAudioOutput() override;

    bool Open(AudioMixer* mixer, int32_t sampleRate, int32_t channels) override;
    void Close() override;
    bool Start() override;
    bool Pause() override;
    bool IsStarted() const override { return m_started; }
    std::string GetName() const override { return m_name; }
    float GetLatency() const override { return m_latency; }

private:
    static void Callback(void* user, uint8_t* stream, int length);

    uint32_t m_device = 0;
    bool m_subsystemStarted = false;
    bool m_started = false;
    float m_latency = 0.0f;
    std::string m_name;
    std::string m_deviceName;
};

} // namespace Tessarine::Platform
