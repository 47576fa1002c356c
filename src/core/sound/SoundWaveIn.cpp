#include "core/sound/SoundWaveIn.h"

#include "core/sound/AudioAnalysisBuffer.h"
#include "core/system/LogMessage.h"
#include "core/system/Thread.h"
#include "platform/audio/AudioCapture.h"

#include <vector>

namespace Tessarine::Core {

namespace {
const char* const kSoundWaveInSource = "Sound\\SoundWaveIn";
const int32_t kHistorySamples = 1048576;
const uint32_t kPollMilliseconds = 5;
// Frames taken per wake-up: a tenth of a second at 48 kHz.
const int32_t kPacketFrames = 4800;
} // namespace

// Polls the capture every few milliseconds and hands what it delivered to
// the analysis; ends on request or when the capture is exhausted.
class CaptureThread : public Thread {
public:
    CaptureThread(Platform::AudioCapture& capture, AudioAnalysisBuffer& analysis, const std::atomic<float>& gain)
        : m_capture(capture), m_analysis(analysis), m_gain(gain),
          m_staging(size_t(kPacketFrames) * size_t(capture.GetChannels()))
    {
    }

    void Run() override
    {
        const int32_t channels = m_capture.GetChannels();
        while (!IsStopRequested()) {
            const int32_t frames = m_capture.Read(m_staging.data(), kPacketFrames);
            if (frames > 0) {
                m_analysis.SetInputGain(m_gain.load());
                m_analysis.AddSamples(m_staging.data(), frames * channels);
                continue;
            }
            if (m_capture.IsExhausted()) break;
            WaitForStopEvent(kPollMilliseconds);
        }
    }

private:
    Platform::AudioCapture& m_capture;
    AudioAnalysisBuffer& m_analysis;
    const std::atomic<float>& m_gain;
    std::vector<float> m_staging;
};

SoundWaveIn::SoundWaveIn(Platform::AudioCapture* capture) : m_capture(capture) {}

SoundWaveIn::~SoundWaveIn()
{
    Close();
}

bool SoundWaveIn::Open(int32_t deviceIndex)
{
    Close();
    if (!m_capture) m_capture = std::make_unique<Platform::SdlAudioCapture>(deviceIndex);
    if (!m_capture->Open()) {
        TESS_LOG(1, kSoundWaveInSource, "false") << "unable to open audio input: " << m_capture->GetName();
        return false;
    }
    const auto* sdl = dynamic_cast<const Platform::SdlAudioCapture*>(m_capture.get());
    m_deviceIndex = sdl ? sdl->GetIndex() : deviceIndex;
    m_channels = m_capture->GetChannels();
    m_analysis = std::make_unique<AudioAnalysisBuffer>();
    m_analysis->Init(16, m_channels, kHistorySamples, m_capture->GetSampleRate());
    m_thread = std::make_unique<CaptureThread>(*m_capture, *m_analysis, m_gain);
    if (!m_thread->Start()) {
        m_thread.reset();
        m_capture->Close();
        return false;
    }
    TESS_LOG(0, kSoundWaveInSource, "") << "SoundWaveIn.Open";
    return true;
}

void SoundWaveIn::Close()
{
    if (m_thread) {
        m_thread->RequestStop();
        m_thread->Join();
        m_thread.reset();
    }
    if (m_capture) m_capture->Close();
}

void SoundWaveIn::WaitUntilExhausted()
{
    if (m_thread) m_thread->Join();
}

std::string SoundWaveIn::GetName() const
{
    return m_capture ? m_capture->GetName() : std::string();
}

} // namespace Tessarine::Core
