#pragma once
// The spectrum analysis of a sound: for each analysed channel (at most two)
// and each block of 512 sample frames, one overall level and up to sixteen
// band levels half an octave apart, each normalised against the recent
// history so that quiet and loud material both fill the range. A sound's
// analysis is saved to and loaded from a ".fft" cache file. The buffer also
// keeps beat markers and derives a tempo and a beat grid from them.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace Tessarine::Core {

class AudioAnalysisBuffer {
public:
    static constexpr int32_t kBlockFrames = 512;
    static constexpr int32_t kMaxBands = 16;
    static constexpr int32_t kMaxChannels = 2;
    static constexpr int32_t kHistory = 1024;
    static constexpr int32_t kCacheVersion = 3;
    // The longest track, in blocks: 2^20 blocks hold every sound the engine
    // can decode whole (2 GB of float samples), three hours and more at
    // 48 kHz, in at most 136 MB of tracks (two channels, sixteen bands).
    static constexpr int32_t kMaxTrackLength = 1 << 20;

    struct Marker {
        int32_t m_position;   // in blocks
        int32_t m_reserved;
    };

    AudioAnalysisBuffer();
    ~AudioAnalysisBuffer();

    AudioAnalysisBuffer(const AudioAnalysisBuffer&) = delete;
    AudioAnalysisBuffer& operator=(const AudioAnalysisBuffer&) = delete;

    // Live set-up for an input: tracks of historySamples / 512 blocks
    // (rounded up) for min(inputChannels, 2) analysed channels, zeroed;
    // readers then take the live position instead of their frame argument.
    // False, with a record, for a history longer than kMaxTrackLength blocks.
    bool Init(int32_t bandCount, int32_t inputChannels, int32_t historySamples, int32_t sampleRate);
    // Live input from the input's thread: count floats interleaved by the
    // input channels given to Init. Whole blocks of 512 frames are analysed;
    // the frames left over wait for the next call. Readers on other threads
    // see each block whole or not at all.
    void AddSamples(const float* samples, int32_t count);
    bool IsLive() const { return m_live; }
    // The block the next live input writes (that of the first channel).
    int32_t GetLivePosition() const;
    void SetInputGain(float gain) { m_inputGain = gain; }

    // Analyses a whole decoded sound (float samples interleaved by channel,
    // byteSize bytes) into tracks of exactly its number of blocks. Only the
    // first two channels are analysed. False for no samples or bad counts.
    bool AnalyseSound(const float* samples, int32_t channels, int32_t byteSize, int32_t sampleRate,
                      int32_t bandCount);

    // False when the file is missing or not a version-3 cache with blocks of
    // 512 frames, one or two channels, at most 16 bands and at most
    // kMaxTrackLength blocks, or is shorter than its counts say (checked
    // before anything is allocated); a record names the file.
    bool LoadCache(const std::string& path);
    // Creates (replaces) the file on disk.
    bool SaveCache(const std::string& path) const;

    void AddMarker(int32_t position);
    // A marker at the block of the time (hundredths of a second).
    void AddMarkerAtTime(int64_t hundredths);
    // False for an index outside the list.
    bool RemoveMarker(int32_t index);
    // Sorts the markers and derives the tempo and the beat grid.
    void FinishMarkers();
    int32_t GetNumMarkers() const { return int32_t(m_markers.size()); }
    int32_t GetMarker(int32_t index) const;
    int32_t GetNumBeats() const { return int32_t(m_beats.size()); }
    int32_t GetBeat(int32_t index) const;
    double GetTempo() const { return m_tempo; }

    bool HasData() const { return m_analysedChannels > 0 && m_trackLength > 0; }
    int32_t GetAnalysedChannels() const { return m_analysedChannels; }
    int32_t GetBandCount() const { return m_bandCount; }
    int32_t GetTrackLength() const { return m_trackLength; }
    int32_t GetSampleRate() const { return m_sampleRate; }
    // Normalised values of one block; 0 out of range.
    float GetLevel(int32_t channel, int32_t block) const;
    float GetBand(int32_t channel, int32_t band, int32_t block) const;
    // Weighted reads over the history for the value nodes. frameCount blocks
    // going back from frame - 1 - offset (a block before the track's start
    // counted from its end; with wrap any block is taken modulo the track,
    // without it blocks outside add nothing but their weight still counts)
    // weigh 1, (1 - 0.3 decay), (1 - 0.3 decay)^2, ...; each block's term
    // is the sum over the channels of channelMask (bit 0 first channel, bit
    // 1 second) divided by the analysed channel count. Band -1 reads
    // |overall level|, bands 0-15 |band x min(2 |level| + 0.1, 1)|. The
    // weighted mean, at most 1; 0 without data. A live buffer reads back
    // from its live position instead of the frame.
    float GetLevel(int32_t band, int32_t frameCount, float decay, int32_t offset, int32_t frame,
                   uint32_t channelMask, bool wrap) const;
    // As GetLevel with the term the band terms weighted by weights[16] and
    // summed, the weights' sum starting at 0.0001.
    float GetWeightedBandLevel(int32_t frameCount, float decay, int32_t offset, int32_t frame,
                               uint32_t channelMask, const float* weights, bool wrap) const;
    // Each of the 16 bands read as GetWeightedBandLevel reads them, always
    // wrapping, each term also divided by frameCount, into out[16]; zeros
    // without data or weights.
    void GetSmoothedBands(float* out, int32_t frameCount, float decay, int32_t offset, int32_t frame,
                          uint32_t channelMask, const float* weights) const;
    // The stored value of the block at the time (hundredths of a second;
    // block = time x rate / 51,200 + 4), taken modulo the track with wrap;
    // 0 outside the track, before the start, or for a channel or band out
    // of range.
    float GetLevelAtTime(int32_t channel, int64_t hundredths, bool wrap) const;
    float GetBandAtTime(int32_t band, int32_t channel, int64_t hundredths, bool wrap) const;

    // The first and last transform bin of a band, for its rate.
    int32_t GetFirstBin(int32_t band) const;
    int32_t GetLastBin(int32_t band) const;

private:
    struct BandTrack {
        float m_lower = 0.0f;
        float m_centre = 0.0f;
        float m_upper = 0.0f;
        int32_t m_firstBin = 0;
        int32_t m_lastBin = 0;
        std::vector<float> m_track;
    };
    struct ChannelAnalyser {
        BandTrack m_bands[kMaxBands];
        std::vector<float> m_level;
        int32_t m_position = 0;
    };

    // Band edges and bins for the count and rate; tracks of the length for
    // the analysed channels, zeroed. False, with nothing set up, for a length
    // outside 0..kMaxTrackLength.
    bool Setup(int32_t bandCount, int32_t channels, int32_t trackLength, int32_t sampleRate);
    void ClearHistory();
    void ProcessBlock(int32_t frames, ChannelAnalyser& analyser, int32_t channel, const float* samples,
                      int32_t stride);
    void ComputeBeatGrid();
    // A band's level scaled by the block's overall level.
    float GatedBand(int32_t channel, int32_t band, int32_t block) const;
    float LevelAt(int32_t channel, int32_t block) const;
    float BandAt(int32_t channel, int32_t band, int32_t block) const;
    // Block i steps back from start (negative blocks counted from the
    // track's end; with wrap, modulo the track), -1 outside the track.
    int32_t HistoryBlock(int32_t start, int32_t i, bool wrap) const;
    // The weighted history read; the frame weights' sum starts at weights.
    template <typename Term>
    float ReadHistory(int32_t frameCount, float decay, int32_t offset, int32_t frame, uint32_t channelMask,
                      bool wrap, double weights, const Term& term) const;
    int32_t BlockOfTime(int64_t hundredths) const;
    // The track's block of the time, -1 when there is none.
    int32_t TrackBlockOfTime(int64_t hundredths, bool wrap) const;

    ChannelAnalyser m_analysers[kMaxChannels];
    int32_t m_bandCount = 0;
    int32_t m_analysedChannels = 0;
    int32_t m_trackLength = 0;
    float m_bandGain = 1.0f;
    std::vector<float> m_levelHistory;   // kHistory x kMaxChannels
    std::vector<float> m_peakHistory;    // kHistory x kMaxChannels
    std::vector<float> m_bandHistory;    // kHistory x kMaxChannels x kMaxBands
    int32_t m_blockCounter = 0;
    int32_t m_sampleRate = 44100;
    std::vector<Marker> m_markers;
    std::vector<Marker> m_beats;
    double m_tempo = 0.0;
    bool m_live = false;
    int32_t m_livePosition = 0;
    float m_inputGain = 1.0f;
    int32_t m_inputChannels = 0;
    std::vector<float> m_carry;   // input channels x 512
    int32_t m_carried = 0;        // frames in m_carry
    // Held by the live writer for each block and by every reader: tracks,
    // positions and histories change only under it.
    mutable std::mutex m_lock;
};

} // namespace Tessarine::Core
