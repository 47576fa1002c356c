#pragma once
// An audio input: the capture thread pulls float frames from it, interleaved
// by its channel count. The SDL input reads a capture device of the sound
// card; the WAV-file input plays a file in as if it were captured (tests,
// and analysing a recording as live input).

#include <cstdint>
#include <string>
#include <vector>

struct sf_private_tag;

namespace Tessarine::Platform {

class AudioCapture {
public:
    virtual ~AudioCapture() = default;

    virtual bool Open() = 0;
    virtual void Close() = 0;
    // Up to maxFrames frames of float samples in [-1, 1] into out (maxFrames
    // x channels floats); the frames read, 0 when none is waiting yet.
    virtual int32_t Read(float* out, int32_t maxFrames) = 0;
    // True once the input can deliver nothing more (a file at its end).
    virtual bool IsExhausted() const { return false; }

    virtual std::string GetName() const = 0;
    int32_t GetChannels() const { return m_channels; }
    int32_t GetSampleRate() const { return m_sampleRate; }

protected:
    int32_t m_channels = 0;
    int32_t m_sampleRate = 0;
};

// Capture device `index` of SDL's list (an index past the list takes the
// first device), at the device's own rate and channel count. Whatever sample
// format the device delivers, SDL hands us 32-bit floats.
class SdlAudioCapture : public AudioCapture {
public:
    explicit SdlAudioCapture(int32_t index) : m_index(index) {}
    ~SdlAudioCapture() override;

    // The names of the capture devices, in SDL's order; false when the audio
    // subsystem cannot start.
    static bool ListDevices(std::vector<std::string>& names);

    bool Open() override;
    void Close() override;
    int32_t Read(float* out, int32_t maxFrames) override;
    std::string GetName() const override { return m_name; }
    int32_t GetIndex() const { return m_index; }

private:
    int32_t m_index;
    uint32_t m_device = 0;
    bool m_subsystemStarted = false;
    std::string m_name;
};

// A sound file on disk (POSIX path) of any format libsndfile reads, 8 to
// 32-bit integer or float samples alike, delivered as floats.
class WavFileAudioCapture : public AudioCapture {
public:
    explicit WavFileAudioCapture(std::string path) : m_path(std::move(path)) {}
    ~WavFileAudioCapture() override;

    bool Open() override;
    void Close() override;
    int32_t Read(float* out, int32_t maxFrames) override;
    bool IsExhausted() const override { return m_exhausted; }
    std::string GetName() const override { return "WAV File"; }

private:
    std::string m_path;
    sf_private_tag* m_file = nullptr;
    bool m_exhausted = false;
};

} // namespace Tessarine::Platform
