/*
 * Forwards playback calls to the global sound device through one handle, and turns the file's
 * samples into 16-bit stereo for video export. The playback calls need a channel, so they do
 * nothing until a load has filled the handle; export instead decodes the loaded data once and
 * reads that copy until Reload or Unload drops it. The stream owns its analysis and summary, which
 * survive a Reload but not an Unload.
 */
#include "fxbase/application/SoundStream.h"

#include "core/sound/AudioAnalysisBuffer.h"
#include "core/sound/SoundSpectrumData.h"
#include "core/system/LogMessage.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::FXBase {

using Core::BaseSoundDevice;
using Core::g_soundDevice;

namespace {

const char* const kSource = "Sound\\SoundStream";

// Clamping just inside full scale keeps the product within 16 bits: an input of 1.0 or more gives
// 32734, the fraction being cut off.
int16_t ToExportSample(float value)
{
    return int16_t(std::clamp(value, -0.999f, 0.999f) * 32767.0);
}

// The C++ remainder takes the sign of the index, so a negative one is shifted up: with a count of
// 100, index -1 gives 99 and 100 gives 0. The count must be positive.
int64_t Wrap(int64_t index, int64_t count)
{
    const int64_t r = index % count;
    return r < 0 ? r + count : r;
}

} // namespace

SoundStream::~SoundStream()
{
    Unload();
}

bool SoundStream::Load(const std::string& path, bool loop)
{
    SetFilePath(path);
    return LoadFromDevice(path, loop);
}

bool SoundStream::Reload()
{
    if (g_soundDevice) {
        g_soundDevice->UnloadSound(&m_stream);
        m_decoded.clear();   // the file may have changed
        m_decodedFrames = 0;
    }
    // A reloaded sound is opened as looping, whatever Load was given the first time.
    return LoadFromDevice(GetFilePath(), true);
}

bool SoundStream::LoadFromDevice(const std::string& path, bool loop)
{
    if (!g_soundDevice) {
        TESS_LOG(1, kSource, "false") << "No sound device: unable to open soundStream: " << path;
        return false;
    }
    if (!g_soundDevice->LoadSound(&m_stream, path, loop)) {
        TESS_LOG(1, kSource, "false") << "unable to open soundStream: " << path;
        return false;
    }
    TESS_LOG(0, kSource, "") << "SoundStream.Load: " << path;
    return true;
}

void SoundStream::Unload()
{
    // The destructor runs this as well, so the pointers are nulled after deletion and a second
    // call finds nothing left to free.
    if (g_soundDevice) g_soundDevice->UnloadSound(&m_stream);
    delete m_analysis;
    m_analysis = nullptr;
    delete m_summary;
    m_summary = nullptr;
    m_decoded.clear();
    m_decoded.shrink_to_fit();
    m_decodedFrames = 0;
}

void SoundStream::SetAnalysis(Core::AudioAnalysisBuffer* analysis)
{
    // Setting the analysis already held must keep it alive, hence the comparison before deleting.
    if (analysis != m_analysis) delete m_analysis;
    m_analysis = analysis;
}

void SoundStream::SetSummary(Core::SoundSpectrumData* summary)
{
    if (summary != m_summary) delete m_summary;
    m_summary = summary;
}

bool SoundStream::Play()
{
    if (!HasChannel()) return false;
    if (g_soundDevice) g_soundDevice->ControlSound(&m_stream, BaseSoundDevice::SOUND_PLAY, true);
    return true;
}

void SoundStream::Stop()
{
    if (!HasChannel()) return;
    if (g_soundDevice) g_soundDevice->ControlSound(&m_stream, BaseSoundDevice::SOUND_STOP, false);
    // A stopped sound belongs to no node, so the next one to play it can become its owner.
    SetOwner(nullptr);
}

void SoundStream::ResumeOrPause()
{
    if (!HasChannel() || !g_soundDevice) return;
    // A toggle: a playing stream pauses, a paused or stopped one carries on.
    if (IsPlaying()) g_soundDevice->ControlSound(&m_stream, BaseSoundDevice::SOUND_PAUSE, false);
    else g_soundDevice->ControlSound(&m_stream, BaseSoundDevice::SOUND_PLAY, false);
}

float SoundStream::GetVolume()
{
    return HasChannel() && g_soundDevice ? g_soundDevice->GetSoundVolume(&m_stream) : 0.0f;
}

void SoundStream::SetVolume(float volume)
{
    if (HasChannel() && g_soundDevice) g_soundDevice->SetSoundVolume(&m_stream, volume);
}

float SoundStream::GetPosition()
{
    return HasChannel() && g_soundDevice ? g_soundDevice->GetSoundPosition(&m_stream) : 0.0f;
}

void SoundStream::SetPosition(float seconds)
{
    if (HasChannel() && g_soundDevice) g_soundDevice->SetSoundPosition(&m_stream, seconds);
}

bool SoundStream::IsPaused()
{
    return HasChannel() && g_soundDevice &&
           g_soundDevice->GetSoundState(&m_stream) == BaseSoundDevice::STATE_PAUSED;
}

bool SoundStream::IsPlaying()
{
    return HasChannel() && g_soundDevice &&
           g_soundDevice->GetSoundState(&m_stream) == BaseSoundDevice::STATE_PLAYING;
}

bool SoundStream::EnsureDecoded()
{
    // Decoding happens once; later calls return here until the cache is cleared.
    if (!m_decoded.empty()) return true;
    if (!m_stream.m_data || !g_soundDevice) return false;
    float* samples = nullptr;
    int32_t size = 0, channels = 0, rate = 0;
    const int32_t frames = g_soundDevice->DecodeSound(&m_stream, &samples, &size, &channels, &rate);
    if (frames <= 0 || !samples || channels <= 0) {
        // The array may have been allocated even though the decode is rejected; deleting null has
        // no effect.
        delete[] samples;
        return false;
    }
    // Samples are interleaved, so the copy takes frames x channels floats: 1000 stereo frames are
    // 2000 values.
    m_decoded.assign(samples, samples + size_t(frames) * size_t(channels));
    delete[] samples;
    m_decodedFrames = frames;
    // The device fills these when it plays the stream; a device without an
    // output leaves them to the decoding.
    if (m_stream.m_channels <= 0) m_stream.m_channels = channels;
    if (m_stream.m_frequency <= 0) m_stream.m_frequency = rate;
    return true;
}

int32_t SoundStream::WriteExportSamples(int16_t* buffer, int32_t outputRate, double position, double frameDuration,
                                        double frameOffset, bool loop)
{
    if (!buffer || outputRate <= 0 || !EnsureDecoded()) return 0;
    const int32_t channels = m_stream.m_channels;
    const double rate = m_stream.m_frequency;
    if (channels <= 0 || rate <= 0.0 || m_decodedFrames <= 0) return 0;
    // The start is counted in source frames: at 44100 Hz, position 2 s, frame duration 0.04 s and
    // offset 1 give 44100 x 2.04 = 89964.
    const double start = rate * (position + frameDuration * frameOffset);
    // At 48000 Hz and 0.04 s this is 1930 frames, so the caller's buffer needs room for 3860
    // values.
    const double wanted = double(outputRate) * frameDuration + 10.0;
    // Written as a negated comparison so that NaN is refused too; the upper limit keeps the count
    // well inside the integer range.
    if (!std::isfinite(start) || !(wanted > 0.0) || wanted > 1e8) return 0;
    const int64_t count = int64_t(wanted);
    auto sample = [&](int64_t frame, int32_t channel) {
        // Mono feeds both output sides from its single channel; with more than two channels only
        // the first two are used.
        return m_decoded[size_t(frame) * size_t(channels) + size_t(channels == 1 ? 0 : channel)];
    };

    if (outputRate == int32_t(rate)) {
        int64_t p = int64_t(start);
        for (int64_t k = 0; k < count; ++k, ++p) {
            int16_t* out = buffer + 2 * k;
            // Frames before the start of the sound are silent even when looping; frames past its
            // end are silent only without looping.
            if (p < 0 || (!loop && p >= m_decodedFrames)) {
                out[0] = out[1] = 0;
                continue;
            }
            const int64_t frame = loop ? p % m_decodedFrames : p;
            out[0] = ToExportSample(sample(frame, 0));
            out[1] = ToExportSample(sample(frame, 1));
        }
    } else {
        // Resampling always wraps around the decoded samples.
        const double step = rate / outputRate;
        // Each position is computed from the start instead of being accumulated, so rounding
        // errors do not build up. From 44100 to 48000 Hz the step is 0.91875: with a start of 0,
        // output frame 2 reads position 1.8375, mixing source frame 1 at 0.1625 with frame 2 at
        // 0.8375.
        for (int64_t k = 0; k < count; ++k) {
            const double s = start + double(k) * step;
            const double whole = std::trunc(s);
            const float fraction = float(s - whole);
            const int64_t i = Wrap(int64_t(whole), m_decodedFrames);
            const int64_t next = Wrap(int64_t(whole) + 1, m_decodedFrames);
            for (int32_t c = 0; c < 2; ++c)
                buffer[2 * k + c] = ToExportSample((1.0f - fraction) * sample(i, c) + fraction * sample(next, c));
        }
    }
    return int32_t(count);
}

bool SoundStream::Analyse(Core::AudioAnalysisBuffer* analysis, Core::SoundSpectrumData* summary)
{
    if (!g_soundDevice) return false;
    float* samples = nullptr;
    int32_t size = 0, channels = 0, rate = 0;
    // Decodes afresh without touching the export cache. The results go into the caller's objects,
    // which the stream does not take over; that is left to SetAnalysis and SetSummary.
    const int32_t frames = g_soundDevice->DecodeSound(&m_stream, &samples, &size, &channels, &rate);
    if (frames <= 0 || !samples) {
        delete[] samples;
        return false;
    }
    bool ok = true;
    if (analysis) ok = analysis->AnalyseSound(samples, channels, size, rate, 16);
    // Build stands before "&& ok" so that the summary is still made when the analysis has failed.
    if (summary) ok = summary->Build(samples, uint32_t(channels), uint32_t(size), uint32_t(rate)) && ok;
    delete[] samples;
    return ok;
}

} // namespace Tessarine::FXBase
