#pragma once
// Analysis data of a decoded sound, built once ahead of playback: per
// channel (left, right), one 64-band magnitude spectrum for every started
// stretch of 2,048 sample frames.

#include "core/system/DynamicArray.h"

#include <cstdint>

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
};

} // namespace Tessarine::Core
