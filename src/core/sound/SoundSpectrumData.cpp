#include "core/sound/SoundSpectrumData.h"

#include "core/sound/SpectrumBands.h"
#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "platform/os/ByteReader.h"

#include <cstring>
#include <new>

namespace Tessarine::Core {

namespace {
const char* const kSoundSpectrumDataSource = "Sound\\SoundSpectrumData";
const int32_t kFileVersion = 2;
const int32_t kSoundSpectrumDataHeaderInts = 5;
const int32_t kMaxRows = 16777216;
const size_t kRowBytes = size_t(kSpectrumBands) * sizeof(float);

int32_t RowOfTime(int32_t time, uint32_t sampleRate)
{
    return int32_t(int64_t(time) * sampleRate / (int64_t(SoundSpectrumData::kFramesPerBlock) * 100) + 1);
}

void SoundSpectrumDataPutInt32(uint8_t* out, int32_t value)
{
    for (int i = 0; i < 4; ++i) out[i] = uint8_t(uint32_t(value) >> (8 * i));
}
} // namespace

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
        TESS_LOG(2, kSoundSpectrumDataSource, "m_samples") << "sound spectrum: out of memory for samples";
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
        TESS_LOG(2, kSoundSpectrumDataSource, "channels > 0 && channels <= 2")
            << "sound spectrum: unsupported channel count " << channels;
        return false;
    }
    const size_t total = bytes / sizeof(float);
    if (total > 0 && !samples) {
        TESS_LOG(2, kSoundSpectrumDataSource, "samples != 0") << "sound spectrum: no sample data";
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
            TESS_LOG(2, kSoundSpectrumDataSource, "blocks") << "sound spectrum: out of memory for blocks";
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

float SoundSpectrumData::GetBand(int32_t channel, int32_t band, int32_t time) const
{
    if (channel < 0 || uint32_t(channel) >= m_channelCount || band < 0 || band >= kSpectrumBands) return 0.0f;
    const int32_t row = RowOfTime(time, m_sampleRate);
    const ChannelSpectrum& spectrum = m_channels[channel];
    if (row < 0 || uint32_t(row) >= spectrum.blockCount) return 0.0f;
    return spectrum.blocks[size_t(row) * kSpectrumBands + size_t(band)];
}

bool SoundSpectrumData::Save(const std::string& path) const
{
    FileStream file;
    if (!file.Create(path, true, false)) {
        TESS_LOG(1, kSoundSpectrumDataSource, "false") << "unable to write spectrum: " << path;
        return false;
    }
    uint8_t header[kSoundSpectrumDataHeaderInts * 4];
    const int32_t values[kSoundSpectrumDataHeaderInts] = {kFileVersion, int32_t(m_channelCount), int32_t(m_sampleRate),
                                         int32_t(kFramesPerBlock), int32_t(m_channels[0].blockCount)};
    for (int32_t i = 0; i < kSoundSpectrumDataHeaderInts; ++i) SoundSpectrumDataPutInt32(header + i * 4, values[i]);
    bool ok = file.Write(header, sizeof(header)) == sizeof(header);
    // Every channel is written with the first channel's row count, as Load reads it.
    std::vector<uint8_t> row(kRowBytes);
    for (uint32_t c = 0; c < m_channelCount && ok; ++c)
        for (uint32_t r = 0; r < m_channels[0].blockCount && ok; ++r) {
            const ChannelSpectrum& spectrum = m_channels[c];
            for (int32_t b = 0; b < kSpectrumBands; ++b) {
                float value = r < spectrum.blockCount ? spectrum.blocks[size_t(r) * kSpectrumBands + size_t(b)] : 0.0f;
                uint32_t bits;
                std::memcpy(&bits, &value, 4);
                SoundSpectrumDataPutInt32(&row[size_t(b) * 4], int32_t(bits));
            }
            ok = file.Write(row.data(), row.size()) == row.size();
        }
    if (!ok) TESS_LOG(1, kSoundSpectrumDataSource, "false") << "unable to write spectrum: " << path;
    return ok;
}

bool SoundSpectrumData::Load(const std::string& path)
{
    FileStream file;
    if (!file.Open(path, true, false)) return false;
    uint8_t header[kSoundSpectrumDataHeaderInts * 4];
    if (file.Read(header, sizeof(header)) != sizeof(header)) {
        TESS_LOG(1, kSoundSpectrumDataSource, "false") << "invalid spectrum file: " << path;
        return false;
    }
    Platform::ByteReader reader(header, sizeof(header));
    const int32_t version = reader.I32();
    const int32_t channels = reader.I32();
    const int32_t sampleRate = reader.I32();
    reader.Skip(4);   // block size
    const int32_t rows = reader.I32();
    const uint64_t bytes = uint64_t(channels < 0 ? 0 : channels) * uint64_t(rows < 0 ? 0 : rows) * kRowBytes;
    if (version != kFileVersion || channels < 0 || channels >= 3 || rows < 0 || rows >= kMaxRows ||
        file.GetSize() < sizeof(header) + bytes) {
        TESS_LOG(1, kSoundSpectrumDataSource, "false") << "invalid spectrum file: " << path;
        return false;
    }
    std::vector<uint8_t> data(static_cast<size_t>(bytes));
    if (bytes > 0 && file.Read(data.data(), bytes) != bytes) {
        TESS_LOG(1, kSoundSpectrumDataSource, "false") << "invalid spectrum file: " << path;
        return false;
    }
    float* loaded[kMaxChannels] = {};
    for (int32_t c = 0; c < channels; ++c) {
        loaded[c] = new (std::nothrow) float[size_t(rows) * kSpectrumBands];
        if (!loaded[c]) {
            for (float* blocks : loaded) delete[] blocks;
            TESS_LOG(2, kSoundSpectrumDataSource, "blocks") << "sound spectrum: out of memory for blocks";
            return false;
        }
        Platform::ByteReader values(data.data() + size_t(c) * size_t(rows) * kRowBytes, size_t(rows) * kRowBytes);
        for (size_t i = 0; i < size_t(rows) * kSpectrumBands; ++i) loaded[c][i] = values.F32();
    }
    FreeBlocks();
    for (int32_t c = 0; c < channels; ++c) {
        m_channels[c].blocks = loaded[c];
        m_channels[c].blockCount = uint32_t(rows);
    }
    m_channelCount = uint32_t(channels);
    m_sampleRate = uint32_t(sampleRate);
    return true;
}

int32_t SoundSpectrumData::AddMarkAtTime(int32_t time)
{
    return AddMarkAtRow(RowOfTime(time, m_sampleRate));
}

int32_t SoundSpectrumData::AddMarkAtRow(int32_t row)
{
    m_marks.push_back(row);
    return int32_t(m_marks.size()) - 1;
}

void SoundSpectrumData::RemoveMark(int32_t index)
{
    if (index >= 0 && index < GetNumMarks()) m_marks.erase(m_marks.begin() + index);
}

int32_t SoundSpectrumData::GetMark(int32_t index) const
{
    return index >= 0 && index < GetNumMarks() ? m_marks[size_t(index)] : 0;
}

} // namespace Tessarine::Core
