/*
 * Pulls mixed frames into a buffer that subclasses can read. Open stores the mixer and leaves the
 * output paused, Start lets Render through, and Close drops the mixer, after which Start, Pause
 * and Render refuse.
 */
#include "platform/audio/NullAudioOutput.h"

#include "platform/audio/AudioMixer.h"

namespace Tessarine::Platform {

bool NullAudioOutput::Open(AudioMixer* mixer, int32_t sampleRate, int32_t channels)
{
    if (!mixer || sampleRate <= 0 || channels <= 0 || channels > 8) return false;
    m_mixer = mixer;
    m_sampleRate = sampleRate;
    m_channels = channels;
    m_started = false;
    return true;
}

void NullAudioOutput::Close()
{
    m_mixer = nullptr;
    m_started = false;
    m_buffer.clear();
}

bool NullAudioOutput::Start()
{
    if (!m_mixer) return false;
    m_started = true;
    return true;
}

bool NullAudioOutput::Pause()
{
    if (!m_mixer) return false;
    m_started = false;
    return true;
}

int32_t NullAudioOutput::Render(int32_t frames)
{
    if (!m_mixer || !m_started || frames <= 0) return 0;
    // Sized before the call because the mixer writes frames x channels floats.
    m_buffer.resize(size_t(frames) * size_t(m_channels));
    m_mixer->Render(m_buffer.data(), frames, m_channels, m_sampleRate);
    return frames;
}

} // namespace Tessarine::Platform
