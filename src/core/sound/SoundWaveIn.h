#pragma once
// A live audio input as the sound device sees it: it owns the platform's
// capture and the analysis buffer that audio-reactive nodes read, and a
// capture thread that moves every captured packet into the analysis.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Tessarine::Platform {
class AudioCapture;
}

namespace Tessarine::Core {

class AudioAnalysisBuffer;
class CaptureThread;

class SoundWaveIn {
public:
    // Takes the capture over (null: the sound card's capture device of the
    // index given to Open).
    explicit SoundWaveIn(Platform::AudioCapture* capture = nullptr);
    ~SoundWaveIn();

    SoundWaveIn(const SoundWaveIn&) = delete;
    SoundWaveIn& operator=(const SoundWaveIn&) = delete;

    // Opens the capture, sets the analysis up for 16 bands over 1,048,576
    // samples at the capture's rate and channel count and starts the thread.
    bool Open(int32_t deviceIndex);
    // Stops the thread and closes the capture; the analysis stays readable.
    void Close();
    // Waits until the capture has delivered everything it holds (a file
    // input at its end) and the thread has ended.
    void WaitUntilExhausted();

    std::string GetName() const;
    int32_t GetDeviceIndex() const { return m_deviceIndex; }
    int32_t GetChannels() const { return m_channels; }
    float GetGain() const { return m_gain; }
    void SetGain(float gain) { m_gain = gain; }
    AudioAnalysisBuffer* GetAnalysis() const { return m_analysis.get(); }

private:
    std::unique_ptr<Platform::AudioCapture> m_capture;
    std::unique_ptr<AudioAnalysisBuffer> m_analysis;
    std::unique_ptr<CaptureThread> m_thread;
    int32_t m_deviceIndex = 0;
    int32_t m_channels = 0;
    std::atomic<float> m_gain{1.0f};
};

} // namespace Tessarine::Core
