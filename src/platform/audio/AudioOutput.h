#pragma once
// An audio output: it asks the mixer for float samples at its own rate and
// channel count and sends them somewhere (the sound card, a WAV file,
// nowhere). The SDL output renders on SDL's audio thread; the null and WAV
// outputs render when their owner calls Render, so tests decide exactly
// which frames are played.

#include <cstdint>
#include <string>

namespace Tessarine::Platform {

class AudioMixer;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // Opens the output at the rate and channel count, paused, reading from
    // the mixer (not owned; it must outlive the output).
    virtual bool Open(AudioMixer* mixer, int32_t sampleRate, int32_t channels) = 0;
    virtual void Close() = 0;
    virtual bool Start() = 0;
    virtual bool Pause() = 0;
    virtual bool IsStarted() const = 0;

    // Renders frames from the mixer now (outputs without their own thread);
    // answers the frames rendered, 0 while paused or closed.
    virtual int32_t Render(int32_t frames) { (void)frames; return 0; }

    virtual std::string GetName() const = 0;
    // Seconds between a sample leaving the mixer and being heard.
    virtual float GetLatency() const { return 0.0f; }
    int32_t GetSampleRate() const { return m_sampleRate; }
    int32_t GetChannels() const { return m_channels; }

protected:
    AudioMixer* m_mixer = nullptr;
    int32_t m_sampleRate = 0;
    int32_t m_channels = 0;
};

} // namespace Tessarine::Platform
