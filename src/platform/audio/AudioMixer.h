#pragma once
// Mixes playback channels into the output: each channel holds decoded
// samples and plays them at its own rate (linear resampling), volume and
// position. Channels are driven from the engine's thread while an output
// renders from its own; every operation takes the mixer's lock.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Tessarine::Platform {

class AudioMixer {
public:
    enum State { STOPPED = 0, PAUSED = 1, PLAYING = 2 };

    AudioMixer() = default;
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // A new stopped channel over the samples (interleaved, frames x
    // channels); its id is never 0. 0 for no samples or no channels.
    uint32_t CreateChannel(std::vector<float> samples, int32_t channels, int32_t sampleRate, bool loop);
    bool FreeChannel(uint32_t id);
    bool HasChannel(uint32_t id) const;

    // Play (from the start when restart is set), pause or stop.
    bool Play(uint32_t id, bool restart);
    bool Pause(uint32_t id);
    bool Stop(uint32_t id);
    State GetState(uint32_t id) const;
    bool SetVolume(uint32_t id, float volume);
    float GetVolume(uint32_t id) const;
    // Seconds; a position past the end wraps around the channel's length.
    bool SetPosition(uint32_t id, double seconds);
    double GetPosition(uint32_t id) const;
    double GetLength(uint32_t id) const;

    // The master volume applied to the mix.
    void SetMasterVolume(float volume);
    float GetMasterVolume() const;

    // Adds every playing channel into frames x outputChannels interleaved
    // samples at the output rate (the buffer is cleared first). A channel
    // that reaches its end stops, or starts over when it loops.
    void Render(float* output, int32_t frames, int32_t outputChannels, int32_t outputRate);

private:
    struct Channel {
        std::vector<float> samples;
        int32_t channels = 0;
        int32_t sampleRate = 0;
        int64_t frames = 0;
        bool loop = false;
        State state = STOPPED;
        float volume = 1.0f;
        double position = 0.0;   // in source frames
    };

    Channel* Find(uint32_t id);
    const Channel* Find(uint32_t id) const;

    mutable std::mutex m_lock;
    std::map<uint32_t, std::unique_ptr<Channel>> m_channels;
    uint32_t m_nextId = 1;
    float m_masterVolume = 1.0f;
};

} // namespace Tessarine::Platform
