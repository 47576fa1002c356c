#include "core/sound/SoundSpectrumData.h"

#include "core/sound/SpectrumBands.h"
#include "core/system/LogMessage.h"

#include <new>

namespace Tessarine::Core {

namespace {
const char* const kSource = "Sound\\SoundSpectrumData";
}

SoundSpectrumData::~SoundSpectrumData()
{
    delete[] m_samples;
    FreeBlocks();
}

void SoundSpectrumData::FreeBlocks()
{
    for (ChannelSpectrum& c : m_channels) {
        delete[] c.blocks;
        c.blocks = nullptr;
        c.blockCount = 0;
    }
}

bool SoundSpectrumData::AllocateSamples(uint32_t /*reserved*/, uint32_t channels, uint32_t frames)
{
    delete[] m_samples;
    m_samples = new (std::nothrow) int16_t[size_t(channels) * frames]();
    if (!m_samples) {
        TESS_LOG(2, kSource, "m_samples") << "sound spectrum: out of memory for samples";
        m_channelCount = 0;
        m_frames = 0;
        m_hasSamples = false;
        return false;
    }
    m_channelCount = channels;
    m_frames = frames;
    m_hasSamples = true;
    return true;
}

bool SoundSpectrumData::Build(const float* samples, uint32_t channels, uint32_t bytes,
                              uint32_t sampleRate)
{
    if (channels == 0 || channels > kMaxChannels) {
        TESS_LOG(2, kSource, "channels > 0 && channels <= 2")
            << "sound spectrum: unsupported channel count " << channels;
        return false;
    }
    const size_t total = bytes / sizeof(float);
    if (total > 0 && !samples) {
        TESS_LOG(2, kSource, "samples != 0") << "sound spectrum: no sample data";
        return false;
    }

    FreeBlocks();
    const size_t stride = size_t(kFramesPerBlock) * channels;
    float window[kSpectrumWindow];
    for (uint32_t c = 0; c < channels; ++c) {
        ChannelSpectrum& spectrum = m_channels[c];
        const size_t count = total > c ? (total - c + stride - 1) / stride : 0;
        if (count == 0) continue;
        spectrum.blocks = new (std::nothrow) float[count * kSpectrumBands];
        if (!spectrum.blocks) {
            TESS_LOG(2, kSource, "blocks") << "sound spectrum: out of memory for blocks";
            FreeBlocks();
            return false;
        }
        spectrum.blockCount = uint32_t(count);
        for (size_t k = 0; k < count; ++k) {
            size_t index = c + k * stride;
            for (uint32_t j = 0; j < kFramesPerBlock; ++j, index += channels)
                window[j] = index < total ? samples[index] : 0.0f;
            ComputeSpectrumBands(spectrum.blocks + k * kSpectrumBands, window);
        }
    }
    m_channelCount = channels;
    m_sampleRate = sampleRate;
    return true;
}

const float* SoundSpectrumData::GetBlocks(uint32_t channel) const
{
    return channel < kMaxChannels ? m_channels[channel].blocks : nullptr;
}

uint32_t SoundSpectrumData::GetBlockCount(uint32_t channel) const
{
    return channel < kMaxChannels ? m_channels[channel].blockCount : 0;
}

} // namespace Tessarine::Core
