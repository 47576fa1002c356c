/*
 * Records the mix by letting the null output render into its buffer and then writing those frames
 * to the file. Open sets up the base first and undoes that if the file cannot be created.
 */
#include "platform/audio/WavFileAudioOutput.h"

#include <sndfile.h>

namespace Tessarine::Platform {

WavFileAudioOutput::~WavFileAudioOutput()
{
    WavFileAudioOutput::Close();
}

bool WavFileAudioOutput::Open(AudioMixer* mixer, int32_t sampleRate, int32_t channels)
{
    Close();
    if (!NullAudioOutput::Open(mixer, sampleRate, channels)) return false;
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    m_file = sf_open(m_path.c_str(), SFM_WRITE, &info);
    if (!m_file) {
        NullAudioOutput::Close();
        return false;
    }
    // Clip rather than wrap samples outside [-1, 1].
    sf_command(m_file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // Reset here rather than in Close, so the count can still be read after closing.
    m_framesWritten = 0;
    return true;
}

void WavFileAudioOutput::Close()
{
    if (m_file) {
        sf_close(m_file);
        m_file = nullptr;
    }
    NullAudioOutput::Close();
}

int32_t WavFileAudioOutput::Render(int32_t frames)
{
    const int32_t rendered = NullAudioOutput::Render(frames);
    // Nothing is written while paused, so a pause leaves no gap in the recording.
    if (rendered <= 0 || !m_file) return 0;
    const sf_count_t written = sf_writef_float(m_file, GetBuffer().data(), rendered);
    if (written > 0) m_framesWritten += written;
    return int32_t(written);
}

} // namespace Tessarine::Platform
