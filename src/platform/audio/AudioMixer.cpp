/*
 * Keeps playback channels by id and sums the playing ones into an output buffer. The control
 * methods and Render share one lock, so a change made by another thread falls between two rendered
 * buffers, never inside one. Positions are fractional source frames: Render advances them by the
 * ratio of the rates, while SetPosition and GetPosition convert from and to seconds.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Platform {

uint32_t AudioMixer::CreateChannel(std::vector<float> samples, int32_t channels, int32_t sampleRate, bool loop)
{
    // At least one whole frame is required, so frames is never 0 when Render wraps a position by
    // it.
    if (channels <= 0 || sampleRate <= 0 || samples.size() < size_t(channels)) return 0;
    auto channel = std::make_unique<Channel>();
    // Must come before the move empties the vector. An incomplete last frame is not counted: 7
    // stereo samples make 3 frames.
    channel->frames = int64_t(samples.size() / size_t(channels));
    channel->samples = std::move(samples);
    channel->channels = channels;
    channel->sampleRate = sampleRate;
    channel->loop = loop;
    std::lock_guard<std::mutex> guard(m_lock);
    uint32_t id = m_nextId++;
    // 0 means failure to the caller, so it is skipped when the counter wraps around.
    if (id == 0) id = m_nextId++;
    m_channels[id] = std::move(channel);
    return id;
}

// Waits on the lock for a Render in progress, so samples are not destroyed while being mixed.
bool AudioMixer::FreeChannel(uint32_t id)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_channels.erase(id) != 0;
}

bool AudioMixer::HasChannel(uint32_t id) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return Find(id) != nullptr;
}

// Takes no lock itself: callers must hold it, and may use the pointer only as long as they do,
// because FreeChannel destroys the channel.
AudioMixer::Channel* AudioMixer::Find(uint32_t id)
{
    const auto it = m_channels.find(id);
    return it == m_channels.end() ? nullptr : it->second.get();
}

const AudioMixer::Channel* AudioMixer::Find(uint32_t id) const
{
    const auto it = m_channels.find(id);
    return it == m_channels.end() ? nullptr : it->second.get();
}

bool AudioMixer::Play(uint32_t id, bool restart)
{
    std::lock_guard<std::mutex> guard(m_lock);
    Channel* channel = Find(id);
    if (!channel) return false;
    // A channel that has played out starts over even without restart; one paused or stopped midway
    // goes on from there.
    if (restart || channel->position >= double(channel->frames)) channel->position = 0.0;
    channel->state = PLAYING;
    return true;
}

bool AudioMixer::Pause(uint32_t id)
{
    std::lock_guard<std::mutex> guard(m_lock);
    Channel* channel = Find(id);
    if (!channel) return false;
    // A stopped channel stays stopped, yet the answer is still true because the id exists.
    if (channel->state == PLAYING) channel->state = PAUSED;
    return true;
}

bool AudioMixer::Stop(uint32_t id)
{
    std::lock_guard<std::mutex> guard(m_lock);
    Channel* channel = Find(id);
    if (!channel) return false;
    // The position is kept, so Play without restart resumes here.
    channel->state = STOPPED;
    return true;
}

AudioMixer::State AudioMixer::GetState(uint32_t id) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const Channel* channel = Find(id);
    return channel ? channel->state : STOPPED;
}

bool AudioMixer::SetVolume(uint32_t id, float volume)
{
    std::lock_guard<std::mutex> guard(m_lock);
    Channel* channel = Find(id);
    if (!channel) return false;
    // Values above 1 amplify, unlike the master volume; NaN and infinity become silence.
    channel->volume = std::isfinite(volume) ? std::max(volume, 0.0f) : 0.0f;
    return true;
}

float AudioMixer::GetVolume(uint32_t id) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const Channel* channel = Find(id);
    return channel ? channel->volume : 0.0f;
}

bool AudioMixer::SetPosition(uint32_t id, double seconds)
{
    std::lock_guard<std::mutex> guard(m_lock);
    Channel* channel = Find(id);
    if (!channel) return false;
    if (channel->frames <= 0) {   // nothing to wrap around
        channel->position = 0.0;
        return true;
    }
    double frame = std::isfinite(seconds) ? seconds * channel->sampleRate : 0.0;
    frame = std::fmod(frame, double(channel->frames));
    // fmod keeps the sign. With 4000 frames at 1000 Hz, 5 s lands on frame 1000, and -1 s gives
    // -1000, then 3000.
    if (frame < 0.0) frame += double(channel->frames);
    channel->position = std::floor(frame);
    return true;
}

double AudioMixer::GetPosition(uint32_t id) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const Channel* channel = Find(id);
    return channel ? channel->position / channel->sampleRate : 0.0;
}

double AudioMixer::GetLength(uint32_t id) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const Channel* channel = Find(id);
    return channel ? double(channel->frames) / channel->sampleRate : 0.0;
}

void AudioMixer::SetMasterVolume(float volume)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_masterVolume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

float AudioMixer::GetMasterVolume() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_masterVolume;
}

void AudioMixer::Render(float* output, int32_t frames, int32_t outputChannels, int32_t outputRate)
{
    if (!output || frames <= 0 || outputChannels <= 0 || outputRate <= 0) return;
    std::fill(output, output + size_t(frames) * size_t(outputChannels), 0.0f);
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& entry : m_channels) {
        Channel& ch = *entry.second;
        if (ch.state != PLAYING) continue;
        // Source frames per output frame: 22050 Hz into 44100 Hz steps by 0.5.
        const double step = double(ch.sampleRate) / outputRate;
        const float gain = ch.volume * m_masterVolume;
        for (int32_t k = 0; k < frames; ++k) {
            if (ch.position >= double(ch.frames)) {
                if (!ch.loop) {
                    ch.state = STOPPED;
                    // Resting exactly at the end makes GetPosition answer the full length and lets
                    // Play rewind. The rest of the buffer keeps what other channels mixed.
                    ch.position = double(ch.frames);
                    break;
                }
                // Keeps the overshoot so the loop stays in time: 100.5 of 100 frames becomes 0.5,
                // not 0.
                ch.position = std::fmod(ch.position, double(ch.frames));
            }
            const int64_t i = int64_t(ch.position);
            const float fraction = float(ch.position - double(i));
            int64_t next = i + 1;
            // The last frame blends into the first when looping, otherwise into itself, which
            // avoids reading past the samples.
            if (next >= ch.frames) next = ch.loop ? 0 : i;
            float* out = output + size_t(k) * size_t(outputChannels);
            for (int32_t c = 0; c < outputChannels; ++c) {
                // Mono feeds every output channel; extra source channels
                // beyond the output's are left out.
                const int32_t source = ch.channels == 1 ? 0 : c;
                if (source >= ch.channels) continue;
                const float a = ch.samples[size_t(i) * size_t(ch.channels) + size_t(source)];
                const float b = ch.samples[size_t(next) * size_t(ch.channels) + size_t(source)];
                // With a 0.2, b 0.6 and fraction 0.25 the sample is 0.3 before gain. The sum is
                // not limited here and may leave [-1, 1].
                out[c] += gain * (a + (b - a) * fraction);
            }
            ch.position += step;
        }
    }
}

} // namespace Tessarine::Platform
