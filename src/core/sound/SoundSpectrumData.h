#pragma once
// Analysis data of a decoded sound, built once ahead of playback: per
// channel (left, right), one 64-band magnitude spectrum for every started
// stretch of 2,048 sample frames.

#include "core/system/DynamicArray.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Core {

class SoundSpectrumData {
public:
    static constexpr uint32_t kMaxChannels = 2;
    static constexpr uint32_t kFramesPerBlock = 2048;

    SoundSpectrumData() = default;
    ~SoundSpectrumData();

    SoundSpectrumData(const SoundSpectrumData&) = delete;
    SoundSpectrumData& operator=(const SoundSpectrumData&) = delete;

    // A zeroed buffer of channels × frames 16-bit samples.
    bool AllocateSamples(uint32_t reserved, uint32_t channels, uint32_t frames);

    // Interleaved float samples, `bytes` long. More than two channels (or
    // none) are refused with a log record and the data kept as it was.
    bool Build(const float* samples, uint32_t channels, uint32_t bytes, uint32_t sampleRate);

    // 64 floats per block, blocks one after the other; null without blocks.
    const float* GetBlocks(uint32_t channel) const;
    uint32_t GetBlockCount(uint32_t channel) const;
    uint32_t GetChannelCount() const { return m_channelCount; }
    uint32_t GetSampleRate() const { return m_sampleRate; }

    // The magnitude of a band (0-63) of a channel at a time in hundredths
    // of a second; row 1 holds time 0. 0 outside the table.
    float GetBand(int32_t channel, int32_t band, int32_t time) const;

    // The spectrum file: version 2, channels, rate, 2,048, row count, then
    // each channel's rows. Save creates (replaces) the file; Load refuses a
    // file of another version, more than two channels, a negative or huge
    // row count or fewer rows than announced, and keeps the table unchanged.
    bool Save(const std::string& path) const;
    bool Load(const std::string& path);

    // Marked rows; the index of the new mark.
    int32_t AddMarkAtTime(int32_t time);
    int32_t AddMarkAtRow(int32_t row);
    void RemoveMark(int32_t index);
    int32_t GetNumMarks() const { return int32_t(m_marks.size()); }
    int32_t GetMark(int32_t index) const;

    const int16_t* GetSamples() const { return m_samples; }
    uint32_t GetFrames() const { return m_frames; }
    bool HasSamples() const { return m_hasSamples; }

private:
    struct ChannelSpectrum {
        float* blocks = nullptr;
        uint32_t blockCount = 0;
    };

    void FreeBlocks();

    ChannelSpectrum m_channels[kMaxChannels];
    uint32_t m_channelCount = 0;
    uint32_t m_sampleRate = 44100;
    uint32_t m_reserved0 = 0;
    int16_t* m_samples = nullptr;
    uint32_t m_frames = 0;
    bool m_hasSamples = false;
    // Settings the analysis itself does not read.
    float m_factors[2] = {1.0f, 1.0f};
    uint32_t m_reserved1 = 0;
    DynamicArray<float> m_arrays[2];
    std::vector<int32_t> m_marks;
};

} // namespace Tessarine::Core
