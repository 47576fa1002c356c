/*
 * Turns sound into tracks holding one loudness value and several band strengths per block of
 * samples, and answers queries on them by block, by time or as a decaying average over recent
 * blocks. Setup sizes the tracks for its three users: Init for live sound fed through AddSamples,
 * AnalyseSound for a whole sound, and LoadCache for a saved analysis. ProcessBlock does the
 * measuring and scales a block against a history of earlier ones. m_lock guards the tracks, and
 * helpers such as LevelAt expect it to be held. Markers are a separate part, from which
 * FinishMarkers derives tempo and beat grid.
 */
#include "core/sound/AudioAnalysisBuffer.h"

#include "core/math/FFT.h"
#include "core/system/FileStream.h"
#include "core/system/FileUtils.h"
#include "core/system/StringUtils.h"
#include "core/system/LogMessage.h"
#include "platform/os/ByteReader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace Tessarine::Core {

namespace {

const char* const kSource = "Sound\\AudioAnalysisBuffer";
const int32_t kTransformBits = 11;
const int32_t kTransformSize = 1 << kTransformBits;
const int32_t kHeaderInts = 6;

void PutInt32(uint8_t* out, int32_t value)
{
    const uint32_t v = uint32_t(value);
    for (int i = 0; i < 4; ++i) out[i] = uint8_t(v >> (8 * i));
}

int16_t ToCacheValue(float value)
{
    // Normalised values can exceed 1 for a block louder than anything
    // before it; the file holds 16 bits.
    const float scaled = std::clamp(value, -1.0f, 1.0f) * 32767.0f;
    // The cast cuts off the fraction: 0.5 becomes 16383, which LoadCache turns back into about
    // 0.49998.
    return int16_t(scaled);
}

} // namespace

AudioAnalysisBuffer::AudioAnalysisBuffer()
    : m_levelHistory(size_t(kHistory) * kMaxChannels),
      m_peakHistory(size_t(kHistory) * kMaxChannels),
      m_bandHistory(size_t(kHistory) * kMaxChannels * kMaxBands)
{
}

AudioAnalysisBuffer::~AudioAnalysisBuffer() = default;

// Sizes the tracks and places the bands; the caller holds m_lock. A refused track length returns
// before anything is changed, while band and channel counts out of range are clamped instead. The
// histories are not touched, so the callers run ClearHistory afterwards.
bool AudioAnalysisBuffer::Setup(int32_t bandCount, int32_t channels, int32_t trackLength, int32_t sampleRate)
{
    TESS_GUARD_FALSE(trackLength >= 0 && trackLength <= kMaxTrackLength, Error, kSource,
                     "trackLength <= kMaxTrackLength", "analysis track of " << trackLength
                     << " blocks refused: at most " << kMaxTrackLength);
    m_bandCount = std::clamp(bandCount, 0, kMaxBands);
    m_analysedChannels = std::clamp(channels, 0, kMaxChannels);
    m_trackLength = trackLength;
    m_sampleRate = sampleRate > 0 ? sampleRate : 44100;
    const double delta = double(m_sampleRate) / (2.0 * kTransformSize);
    // Centres lie half an octave apart. With m_bandCount 2, base is 0.5 and the centres are 500
    // and 707 Hz; a band reaches from its centre divided by the square root of 2 to its centre
    // times that root.
    const double base = std::pow(2.0, -double(m_bandCount / 2 + 1) / 2.0);
    for (int32_t c = 0; c < kMaxChannels; ++c) {
        ChannelAnalyser& analyser = m_analysers[c];
        // Channels that are not analysed keep no tracks.
        const size_t length = c < m_analysedChannels ? size_t(m_trackLength) : 0;
        // k is not reset between bands, so a band starts no lower than the last bin of the one
        // before. With 2 bands at 44100 Hz, delta is 10.77 Hz: band 0 gets bins 33 to 66 and band
        // 1 bins 66 to 93. It restarts for each channel, which gives the channels equal bins.
        int32_t k = 1;
        for (int32_t i = 0; i < kMaxBands; ++i) {
            BandTrack& band = analyser.m_bands[i];
            band.m_track.clear();
            band.m_track.shrink_to_fit();
            if (i >= m_bandCount) continue;
            const double centre = 1000.0 * std::pow(2.0, i / 2.0) * base;
            band.m_centre = float(centre);
            band.m_lower = float(centre / std::sqrt(2.0));
            band.m_upper = float(centre * std::sqrt(2.0));
            while (k * delta < band.m_lower) ++k;
            band.m_firstBin = k;
            while (k * delta <= band.m_upper) ++k;
            // This is the first bin above the upper edge, and ProcessBlock includes it in the sum.
            band.m_lastBin = k;
            band.m_track.assign(length, 0.0f);
        }
        analyser.m_level.assign(length, 0.0f);
        analyser.m_level.shrink_to_fit();
        analyser.m_position = 0;
    }
    return true;
}

void AudioAnalysisBuffer::ClearHistory()
{
    std::fill(m_levelHistory.begin(), m_levelHistory.end(), 0.0f);
    std::fill(m_peakHistory.begin(), m_peakHistory.end(), 0.0f);
    std::fill(m_bandHistory.begin(), m_bandHistory.end(), 0.0f);
    m_blockCounter = 0;
}

bool AudioAnalysisBuffer::Init(int32_t bandCount, int32_t inputChannels, int32_t historySamples, int32_t sampleRate)
{
    if (bandCount <= 0 || inputChannels <= 0 || historySamples <= 0) {
        TESS_LOG(2, kSource, "inputChannels > 0") << "invalid live analysis set-up";
        return false;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    // Rounds up to whole blocks: 1000 samples with 512-frame blocks give (1000 + 511) / 512 = 2.
    // The 64-bit sum cannot overflow.
    if (!Setup(bandCount, inputChannels, int32_t((int64_t(historySamples) + kBlockFrames - 1) / kBlockFrames),
               sampleRate))
        return false;
    ClearHistory();
    m_inputChannels = inputChannels;
    // The carry holds frames of all input channels, including those beyond m_analysedChannels,
    // because AddSamples indexes it with the full stride.
    m_carry.assign(size_t(inputChannels) * kBlockFrames, 0.0f);
    m_carried = 0;
    m_livePosition = 0;
    m_live = true;
    return true;
}

// Takes interleaved samples, count being the total over all channels, and analyses them block by
// block; an incomplete frame at the end is dropped. m_carry and m_carried are used outside m_lock,
// so calls must not overlap each other or Init.
void AudioAnalysisBuffer::AddSamples(const float* samples, int32_t count)
{
    if (!m_live || !samples || count <= 0) return;
    const int32_t stride = m_inputChannels;
    const int64_t incoming = count / stride;
    const int64_t frames = incoming + m_carried;
    // With 100 frames carried and 700 new ones, frames is 800 and whole 512: one block is analysed
    // and 288 frames are carried on.
    const int64_t whole = frames / kBlockFrames * kBlockFrames;
    float block[kBlockFrames];
    // Frame f of the combined stream: carried frames first, then the input.
    auto sample = [&](int64_t f, int32_t c) {
        return f < m_carried ? m_carry[size_t(f) * size_t(stride) + size_t(c)]
                             : samples[size_t(f - m_carried) * size_t(stride) + size_t(c)];
    };
    for (int64_t first = 0; first < whole; first += kBlockFrames) {
        // Locking per block lets readers in between blocks, and they see a block with all its
        // channels done.
        std::lock_guard<std::mutex> guard(m_lock);
        for (int32_t c = 0; c < m_analysedChannels; ++c) {
            for (int32_t k = 0; k < kBlockFrames; ++k) block[k] = sample(first + k, c);
            ProcessBlock(kBlockFrames, m_analysers[c], c, block, 1);
        }
        // The analysers advance together, so the first one's position serves for all. It is the
        // block to be written next, hence the step back by one in ReadHistory.
        m_livePosition = m_analysers[0].m_position;
    }
    // The rest (fewer than 512 frames) waits for the next call. After a
    // whole block it lies entirely in the input, as the carry was used up.
    for (int64_t f = std::max<int64_t>(whole, m_carried); f < frames; ++f)
        for (int32_t c = 0; c < stride; ++c) m_carry[size_t(f - whole) * size_t(stride) + size_t(c)] = sample(f, c);
    m_carried = int32_t(frames - whole);
}

int32_t AudioAnalysisBuffer::GetLivePosition() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_livePosition;
}

bool AudioAnalysisBuffer::AnalyseSound(const float* samples, int32_t channels, int32_t byteSize,
                                       int32_t sampleRate, int32_t bandCount)
{
    if (!samples || channels <= 0 || byteSize <= 0 || bandCount <= 0) {
        TESS_LOG(2, kSource, "samples != 0") << "invalid sound to analyse";
        return false;
    }
    const int64_t frames = int64_t(byteSize) / 4 / channels;
    const int64_t blocks = (frames + kBlockFrames - 1) / kBlockFrames;
    std::lock_guard<std::mutex> guard(m_lock);
    m_live = false;
    if (!Setup(bandCount, channels, int32_t(std::min<int64_t>(blocks, INT32_MAX)), sampleRate)) return false;
    ClearHistory();
    std::vector<float> block(kBlockFrames);
    for (int32_t c = 0; c < m_analysedChannels; ++c) {
        for (int64_t b = 0; b < blocks; ++b) {
            const int64_t first = b * kBlockFrames;
            // The last block may be short; ProcessBlock leaves the rest of its transform at zero.
            const int32_t count = int32_t(std::min<int64_t>(kBlockFrames, frames - first));
            ProcessBlock(count, m_analysers[c], c, samples + first * channels + c, channels);
        }
    }
    return true;
}

// Measures one block of one channel and writes it at the analyser's position. The scale is taken
// from the history before this block is stored in it, so a sudden loud block stands out. The
// caller holds m_lock.
void AudioAnalysisBuffer::ProcessBlock(int32_t frames, ChannelAnalyser& analyser, int32_t channel,
                                       const float* samples, int32_t stride)
{
    if (m_trackLength <= 0) return;
    frames = std::clamp(frames, 0, kBlockFrames);

    // Weighted history: newer blocks count more.
    const int32_t filled = std::min(m_blockCounter, kHistory);
    float levelPeak = 0.0f;
    float bandPeak = 0.0f;
    double squares[kMaxBands] = {};
    for (int32_t s = 0; s < filled; ++s) {
        const int32_t age = ((m_blockCounter - s) % kHistory + kHistory) % kHistory;
        const float w = 1.0f - float(age) / kHistory;
        const size_t at = size_t(s) * kMaxChannels + size_t(channel);
        levelPeak = std::max(levelPeak, w * m_levelHistory[at]);
        bandPeak = std::max(bandPeak, w * m_peakHistory[at]);
        const float* bands = &m_bandHistory[at * kMaxBands];
        for (int32_t j = 0; j < m_bandCount; ++j) {
            const double v = double(w) * bands[j];
            squares[j] += v * v;
        }
    }
    float rmsPeak = 0.0f;
    // Divides by kHistory even while fewer blocks are filled, so the value builds up gradually.
    // One scale, taken from the strongest band, serves all bands and keeps their proportions.
    for (int32_t j = 0; j < m_bandCount; ++j)
        rmsPeak = std::max(rmsPeak, float(std::sqrt(squares[j] / kHistory)));
    const float normaliser = (rmsPeak + bandPeak) / 2.0f;

    float re[kTransformSize];
    float im[kTransformSize];
    std::memset(re, 0, sizeof(re));
    float level = 0.0f;
    for (int32_t k = 0; k < frames; ++k) {
        const float sample = samples[size_t(k) * size_t(stride)];
        // Fades in the first 20 samples, so the block does not start with a jump: sample 10 is
        // halved, and from sample 20 on they count in full.
        const float taper = std::clamp(float(std::min(k, kTransformSize - 1 - k)) * 0.05f, 0.0f, 1.0f);
        re[k] = sample * taper;
        level += std::fabs(sample);
    }
    if (frames > 0) level /= float(frames);
    FFTReal(kTransformBits, re, im);

    const int32_t slot = m_blockCounter % kHistory;
    const size_t at = size_t(slot) * kMaxChannels + size_t(channel);
    const int32_t position = analyser.m_position;
    float peak = 0.0f;
    for (int32_t j = 0; j < m_bandCount; ++j) {
        BandTrack& band = analyser.m_bands[j];
        double sum = 0.0;
        for (int32_t b = band.m_firstBin; b <= band.m_lastBin && b < kTransformSize / 2; ++b)
            sum += std::sqrt(double(re[b]) * re[b] + double(im[b]) * im[b]);
        const float value = float(10.0 * sum);
        // The floor avoids a division by zero at the start and after silence, when the history
        // holds nothing but zeros. The history itself takes the unscaled value.
        band.m_track[size_t(position)] = value * m_bandGain / std::max(normaliser, 0.0001f);
        m_bandHistory[at * kMaxBands + size_t(j)] = value;
        peak = std::max(peak, std::fabs(value));
    }
    m_levelHistory[at] = level;
    m_peakHistory[at] = peak;
    ++m_blockCounter;
    // A first block of level 0.2 has no history and is divided by 0.05, giving 4; after a weighted
    // peak of 0.4 it would give 0.5.
    analyser.m_level[size_t(position)] = level / std::max(levelPeak, 0.05f);
    // The track is a ring for live sound. AnalyseSound writes as many blocks as the track is long,
    // so it ends back at 0.
    analyser.m_position = (position + 1) % m_trackLength;
}

// Locks and leaves the range checks to LevelAt, which takes no lock itself: ReadHistory reaches it
// with m_lock held, and a thread must not lock the same std::mutex twice.
float AudioAnalysisBuffer::GetLevel(int32_t channel, int32_t block) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return LevelAt(channel, block);
}

float AudioAnalysisBuffer::GetBand(int32_t channel, int32_t band, int32_t block) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return BandAt(channel, band, block);
}

float AudioAnalysisBuffer::LevelAt(int32_t channel, int32_t block) const
{
    if (channel < 0 || channel >= m_analysedChannels || block < 0 || block >= m_trackLength) return 0.0f;
    return m_analysers[channel].m_level[size_t(block)];
}

float AudioAnalysisBuffer::BandAt(int32_t channel, int32_t band, int32_t block) const
{
    if (channel < 0 || channel >= m_analysedChannels || band < 0 || band >= m_bandCount || block < 0 ||
        block >= m_trackLength)
        return 0.0f;
    return m_analysers[channel].m_bands[band].m_track[size_t(block)];
}

float AudioAnalysisBuffer::GatedBand(int32_t channel, int32_t band, int32_t block) const
{
    // Weakens bands in quiet blocks: level 0 keeps a tenth of the strength, 0.2 keeps half, and
    // from 0.45 up all of it is kept.
    const float gate = std::min(2.0f * std::fabs(LevelAt(channel, block)) + 0.1f, 1.0f);
    return std::fabs(BandAt(channel, band, block) * gate);
}

// Steps i blocks back from start, going once past the front to the end of the track even without
// wrap. With length 100 and start 2, i = 5 gives 97; i = 105 gives -1 without wrap and 97 with it.
// The track length must not be zero, as the remainder divides by it.
int32_t AudioAnalysisBuffer::HistoryBlock(int32_t start, int32_t i, bool wrap) const
{
    const int64_t length = m_trackLength;
    int64_t block = int64_t(start) - i;
    if (block < 0) block += length;
    if (wrap) return int32_t(((block % length) + length) % length);
    return block >= 0 && block < length ? int32_t(block) : -1;
}

// Averages term over frameCount blocks, going back from the one before frame, or from the newest
// one for live sound, which ignores frame. Decay 0 weighs the blocks equally; decay 1 makes the
// factor 0.7, so one channel with 0.5 and, a block earlier, 1.0 gives (0.5 + 0.7) / 1.7 = 0.71.
// The weights argument is the starting value of the divisor.
template <typename Term>
float AudioAnalysisBuffer::ReadHistory(int32_t frameCount, float decay, int32_t offset, int32_t frame,
                                       uint32_t channelMask, bool wrap, double weights, const Term& term) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_live) frame = m_livePosition;
    if (!HasData()) return 0.0f;
    const int32_t start = int32_t(std::clamp<int64_t>(int64_t(frame) - 1 - offset, INT32_MIN, INT32_MAX));
    const double factor = 1.0 - 0.3 * double(decay);
    double weight = 1.0, sum = 0.0;
    for (int32_t i = 0; i < frameCount; ++i, weight *= factor) {
        // A block outside the track adds nothing, but its weight counts.
        weights += weight;
        const int32_t block = HistoryBlock(start, i, wrap);
        if (block < 0) continue;
        double value = 0.0;
        for (int32_t c = 0; c < m_analysedChannels; ++c)
            if (channelMask & (1u << c)) value += term(c, block);
        sum += weight * value / m_analysedChannels;
    }
    return weights > 0.0 ? float(std::clamp(sum / weights, 0.0, 1.0)) : 0.0f;
}

float AudioAnalysisBuffer::GetLevel(int32_t band, int32_t frameCount, float decay, int32_t offset, int32_t frame,
                                    uint32_t channelMask, bool wrap) const
{
    return ReadHistory(frameCount, decay, offset, frame, channelMask, wrap, 0.0, [&](int32_t c, int32_t block) {
        return band < 0 ? std::fabs(LevelAt(c, block)) : GatedBand(c, band, block);
    });
}

float AudioAnalysisBuffer::GetWeightedBandLevel(int32_t frameCount, float decay, int32_t offset, int32_t frame,
                                                uint32_t channelMask, const float* weights, bool wrap) const
{
    if (!weights) return 0.0f;
    return ReadHistory(frameCount, decay, offset, frame, channelMask, wrap, 0.0001, [&](int32_t c, int32_t block) {
        double term = 0.0;
        // The caller's array must hold kMaxBands weights; bands past m_bandCount read as 0.
        for (int32_t b = 0; b < kMaxBands; ++b) term += double(weights[b]) * GatedBand(c, b, block);
        return term;
    });
}

void AudioAnalysisBuffer::GetSmoothedBands(float* out, int32_t frameCount, float decay, int32_t offset,
                                           int32_t frame, uint32_t channelMask, const float* weights) const
{
    if (!out) return;
    // Cleared first, so that the early returns below leave defined zeros; out needs room for
    // kMaxBands values.
    std::fill(out, out + kMaxBands, 0.0f);
    if (!weights || frameCount <= 0) return;
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_live) frame = m_livePosition;
    if (!HasData()) return;
    const int32_t start = int32_t(std::clamp<int64_t>(int64_t(frame) - 1 - offset, INT32_MIN, INT32_MAX));
    const double factor = 1.0 - 0.3 * double(decay);
    double sums[kMaxBands] = {};
    double weight = 1.0, weightSum = 0.0;
    for (int32_t i = 0; i < frameCount; ++i, weight *= factor) {
        weightSum += weight;
        const int32_t block = HistoryBlock(start, i, true);
        const double scale = weight / frameCount / m_analysedChannels;
        for (int32_t c = 0; c < m_analysedChannels; ++c) {
            if (!(channelMask & (1u << c))) continue;
            for (int32_t b = 0; b < kMaxBands; ++b) sums[b] += scale * double(weights[b]) * GatedBand(c, b, block);
        }
    }
    for (int32_t b = 0; b < kMaxBands; ++b) out[b] = float(std::min(sums[b] / (0.0001 + weightSum), 1.0));
}

int32_t AudioAnalysisBuffer::BlockOfTime(int64_t hundredths) const
{
    // 64-bit: an hour at 48 kHz overflows 32 bits in the product; a time
    // whose product overflows even 64 bits lies far outside any track.
    int64_t product = 0;
    if (__builtin_mul_overflow(hundredths, int64_t(m_sampleRate), &product)) return hundredths < 0 ? -1 : INT32_MAX;
    // One second at 44100 Hz: 100 x 44100 / 51200 = 86, plus 4 gives block 90.
    const int64_t block = product / (int64_t(kBlockFrames) * 100) + 4;
    return int32_t(std::clamp<int64_t>(block, INT32_MIN, INT32_MAX));
}

int32_t AudioAnalysisBuffer::TrackBlockOfTime(int64_t hundredths, bool wrap) const
{
    if (m_trackLength <= 0) return -1;
    int32_t block = BlockOfTime(hundredths);
    if (block < 0) return -1;   // before the start
    if (wrap) block %= m_trackLength;
    return block < m_trackLength ? block : -1;
}

float AudioAnalysisBuffer::GetLevelAtTime(int32_t channel, int64_t hundredths, bool wrap) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const int32_t block = TrackBlockOfTime(hundredths, wrap);
    return block < 0 ? 0.0f : LevelAt(channel, block);
}

// Band comes before channel here, the reverse of GetBand and BandAt.
float AudioAnalysisBuffer::GetBandAtTime(int32_t band, int32_t channel, int64_t hundredths, bool wrap) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const int32_t block = TrackBlockOfTime(hundredths, wrap);
    return block < 0 ? 0.0f : BandAt(channel, band, block);
}

// Reads the first analyser because Setup gives the channels equal bins; a band out of range gives
// 0.
int32_t AudioAnalysisBuffer::GetFirstBin(int32_t band) const
{
    return band >= 0 && band < m_bandCount ? m_analysers[0].m_bands[band].m_firstBin : 0;
}

int32_t AudioAnalysisBuffer::GetLastBin(int32_t band) const
{
    return band >= 0 && band < m_bandCount ? m_analysers[0].m_bands[band].m_lastBin : 0;
}

bool AudioAnalysisBuffer::SaveCache(const std::string& path) const
{
    // A sound in a subfolder of the project keeps its cache in the same
    // subfolder, which may not exist on disk yet.
    std::string drive, folder, name, extension;
    SplitPath(path, drive, folder, name, extension);
    if (!folder.empty()) CreateDirectoryPath(drive + folder);
    FileStream file;
    if (!file.Create(path, true, false)) {
        TESS_LOG(1, kSource, "false") << "unable to write analysis: " << path;
        return false;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    // A channel has its level track plus one per band. Two channels, 8 bands and 1000 blocks take
    // 24 + 2 x 9 x 1000 x 2 = 36024 bytes.
    const size_t tracks = size_t(m_analysedChannels) * size_t(m_bandCount + 1);
    std::vector<uint8_t> data(size_t(kHeaderInts) * 4 + tracks * size_t(m_trackLength) * 2);
    const int32_t header[kHeaderInts] = {kCacheVersion, m_analysedChannels, m_bandCount,
                                         kBlockFrames,  m_trackLength,      m_sampleRate};
    for (int32_t i = 0; i < kHeaderInts; ++i) PutInt32(&data[size_t(i) * 4], header[i]);
    uint8_t* out = data.data() + kHeaderInts * 4;
    auto putTrack = [&out](const std::vector<float>& track) {
        for (float value : track) {
            const uint16_t v = uint16_t(ToCacheValue(value));
            *out++ = uint8_t(v);
            *out++ = uint8_t(v >> 8);
        }
    };
    // LoadCache reads the tracks in this same order: level, then bands, channel by channel. Setup
    // made each of them m_trackLength long, so out ends at the end of data.
    for (int32_t c = 0; c < m_analysedChannels; ++c) {
        putTrack(m_analysers[c].m_level);
        for (int32_t j = 0; j < m_bandCount; ++j) putTrack(m_analysers[c].m_bands[j].m_track);
    }
    if (file.Write(data.data(), data.size()) != data.size()) {
        TESS_LOG(1, kSource, "false") << "unable to write analysis: " << path;
        return false;
    }
    return true;
}

// Checks the header and the size and reads the tracks before touching the object, so a file
// refused there leaves the present analysis as it is.
bool AudioAnalysisBuffer::LoadCache(const std::string& path)
{
    FileStream file;
    if (!file.Open(path, true, false)) return false;
    uint8_t head[kHeaderInts * 4];
    if (file.Read(head, sizeof(head)) != sizeof(head)) return false;
    int32_t header[kHeaderInts];
    Platform::ByteReader reader(head, sizeof(head));
    for (int32_t& value : header) value = reader.I32();
    const int32_t channels = header[1];
    const int32_t bands = header[2];
    const int32_t trackLength = header[4];
    // A file without channels holds nothing to check its track length
    // against, so it is refused like a file of too many blocks.
    TESS_GUARD_FALSE(header[0] == kCacheVersion && header[3] == kBlockFrames && channels >= 1 &&
                         channels <= kMaxChannels && bands >= 0 && bands <= kMaxBands && trackLength >= 0 &&
                         trackLength <= kMaxTrackLength,
                     Warning, kSource, "false",
                     "invalid analysis file: " << path << " (version " << header[0] << ", " << channels
                                               << " channels, " << bands << " bands, " << trackLength << " blocks)");
    const uint64_t bytes = uint64_t(channels) * uint64_t(bands + 1) * uint64_t(trackLength) * 2;
    // Compared before the buffer is allocated, so the counts in a header cannot ask for more
    // memory than the file has bytes.
    TESS_GUARD_FALSE(file.GetSize() >= sizeof(head) + bytes, Warning, kSource, "false",
                     "invalid analysis file: " << path << " (" << file.GetSize() << " bytes, its counts need "
                                               << sizeof(head) + bytes << ")");
    std::vector<uint8_t> data(static_cast<size_t>(bytes));
    TESS_GUARD_FALSE(file.Read(data.data(), bytes) == bytes, Warning, kSource, "false",
                     "unable to read analysis file: " << path);
    std::lock_guard<std::mutex> guard(m_lock);
    m_live = false;
    if (!Setup(bands, channels, trackLength, 44100)) return false;
    // A rate of 0 or less in the file leaves the 44100 given to Setup.
    if (header[5] > 0) m_sampleRate = header[5];
    ClearHistory();
    const uint8_t* in = data.data();
    auto getTrack = [&in](std::vector<float>& track) {
        for (float& value : track) {
            // The step through int16_t restores the sign: the bytes 01 80 make 0x8001, that is
            // -32767, and give -1.
            value = float(int16_t(uint16_t(in[0] | (in[1] << 8)))) / 32767.0f;
            in += 2;
        }
    };
    for (int32_t c = 0; c < m_analysedChannels; ++c) {
        getTrack(m_analysers[c].m_level);
        for (int32_t j = 0; j < m_bandCount; ++j) getTrack(m_analysers[c].m_bands[j].m_track);
    }
    return true;
}

// Appends without sorting, so indices may change once FinishMarkers runs. The marker methods here
// take no lock.
void AudioAnalysisBuffer::AddMarker(int32_t position)
{
    m_markers.push_back({position, 0});
}

void AudioAnalysisBuffer::AddMarkerAtTime(int64_t hundredths)
{
    AddMarker(BlockOfTime(hundredths));
}

// Leaves tempo and beats as they are until FinishMarkers runs again; later markers move down one
// index.
bool AudioAnalysisBuffer::RemoveMarker(int32_t index)
{
    if (index < 0 || index >= GetNumMarkers()) return false;
    m_markers.erase(m_markers.begin() + index);
    return true;
}

int32_t AudioAnalysisBuffer::GetMarker(int32_t index) const
{
    return index >= 0 && index < GetNumMarkers() ? m_markers[size_t(index)].m_position : 0;
}

int32_t AudioAnalysisBuffer::GetBeat(int32_t index) const
{
    return index >= 0 && index < GetNumBeats() ? m_beats[size_t(index)].m_position : 0;
}

void AudioAnalysisBuffer::FinishMarkers()
{
    std::stable_sort(m_markers.begin(), m_markers.end(),
                     [](const Marker& a, const Marker& b) { return a.m_position < b.m_position; });
    ComputeBeatGrid();
}

void AudioAnalysisBuffer::ComputeBeatGrid()
{
    if (m_markers.size() < 2) return;
    std::stable_sort(m_markers.begin(), m_markers.end(),
                     [](const Marker& a, const Marker& b) { return a.m_position < b.m_position; });
    std::vector<int64_t> distances;
    for (size_t i = 0; i + 1 < m_markers.size(); ++i) {
        const int64_t d = int64_t(m_markers[i + 1].m_position) - m_markers[i].m_position;
        // Each distinct gap is kept once, so one that repeats often weighs no more than a rare
        // one.
        if (std::find(distances.begin(), distances.end(), d) == distances.end()) distances.push_back(d);
    }
    const double perMinute = double(m_sampleRate) * 60.0 / kBlockFrames;
    double sum = 0.0;
    int32_t count = 0;
    for (const int64_t d : distances) {
        if (d <= 0) continue;   // markers on one block say nothing about tempo
        int32_t factor = 1;
        double bpm = perMinute / double(d);
        bool dropped = false;
        // Splits long gaps into 2, 4 or 8 beats until the tempo reaches 90. At 44100 Hz perMinute
        // is about 5168: 172 blocks give 30, then 60, then 120 at factor 4. Gaps of 460 blocks or
        // more stay below 90 even at factor 8 and are dropped.
        while (bpm < 90.0) {
            factor *= 2;
            if (factor > 8) {
                dropped = true;
                break;
            }
            bpm = perMinute / (double(d) / factor);
        }
        if (dropped) continue;
        if (bpm > 180.0 && factor > 1) bpm /= 2.0;
        // Gaps that would mean 200 beats a minute or more are left out: at 44100 Hz, 25 blocks
        // give 207.
        if (bpm < 200.0) {
            sum += bpm;
            ++count;
        }
    }
    m_tempo = count > 0 ? sum / count : 0.0;
    if (m_tempo <= 0.0) return;
    m_beats.clear();
    const int64_t first = m_markers.front().m_position;
    const double blocksPerBeat = perMinute / m_tempo;
    // The offset is capped at the track length, so the grid ends even when
    // the first marker lies before the track's start.
    for (int64_t i = 1;; ++i) {
        // Multiplying keeps rounding from adding up: at 120 beats a minute and 44100 Hz a beat is
        // 43.07 blocks, so beat 16 lies at offset 689, not 16 x 43 = 688. The count starts at 1,
        // so the first marker itself is not in the grid.
        const int64_t offset =
            std::min<int64_t>(std::max<int64_t>(int64_t(std::floor(double(i) * blocksPerBeat)), 10), m_trackLength);
        const int64_t position = first + offset;
        if (position >= m_trackLength || offset >= m_trackLength) break;
        m_beats.push_back({int32_t(position), 0});
    }
}

} // namespace Tessarine::Core
