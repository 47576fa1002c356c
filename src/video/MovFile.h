#pragma once
// QuickTime movie files (".mov", and ".mp4" files of the same atom layout)
// read far enough to play the first video track frame by frame: the atom
// tree's movie, track, media and sample-table atoms, and the stored bytes of
// any frame.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Core { class FileStream; }

namespace Tessarine::TessarineVideo {

class MovFile {
public:
    struct ColourEntry {
        uint16_t index, red, green, blue;
    };
    struct ColourTable {
        uint32_t seed = 0;
        uint16_t flags = 0;
        std::vector<ColourEntry> entries;
    };
    struct MovieHeader {
        uint8_t version = 0;
        uint64_t creationTime = 0, modificationTime = 0;
        uint32_t timeScale = 0;
        uint64_t duration = 0;
        float preferredRate = 0.0f, preferredVolume = 0.0f;
        float matrix[9] = {};
        uint32_t previewTime = 0, previewDuration = 0, posterTime = 0;
        uint32_t selectionTime = 0, selectionDuration = 0, currentTime = 0, nextTrackId = 0;
    };
    struct TrackHeader {
        uint8_t version = 0;
        uint32_t flags = 0;
        uint64_t creationTime = 0, modificationTime = 0;
        uint32_t trackId = 0;
        uint64_t duration = 0;
        int16_t layer = 0, alternateGroup = 0;
        float volume = 0.0f;
        float matrix[9] = {};
        float width = 0.0f, height = 0.0f;
    };
    struct EditEntry {
        uint64_t duration;
        int64_t mediaTime;
        float rate;
    };
    struct MediaHeader {
        uint8_t version = 0;
        uint64_t creationTime = 0, modificationTime = 0;
        uint32_t timeScale = 0;
        uint64_t duration = 0;
        uint16_t language = 0, quality = 0;
    };
    struct Handler {
        char componentType[4] = {};
        char componentSubtype[4] = {};
        std::string name;
    };
    struct DataReference {
        char type[4] = {};
        uint32_t flags = 0;
        std::string reference;
    };
    struct SampleDescription {
        char format[4] = {};
        uint16_t dataReferenceIndex = 0;
        uint16_t version = 0, revision = 0;
        char vendor[4] = {};
        // Video.
        uint32_t temporalQuality = 0, spatialQuality = 0;
        uint16_t width = 0, height = 0;
        float horizontalResolution = 0.0f, verticalResolution = 0.0f;
        uint32_t dataSize = 0;
        uint16_t framesPerSample = 0;
        char compressorName[32] = {};
        uint16_t depth = 0;
        int16_t colourTableId = 0;
        ColourTable colourTable;
        float gamma = 0.0f;
        uint8_t fields = 0, fieldDominance = 0;
        // Sound.
        uint16_t channels = 0, sampleSize = 0;
        int16_t compressionId = 0;
        uint16_t packetSize = 0;
        float sampleRate = 0.0f;
        uint32_t samplesPerPacket = 0, bytesPerPacket = 0, bytesPerFrame = 0, bytesPerSample = 0;
    };
    struct TimeToSample {
        uint32_t sampleCount, sampleDuration;
    };
    struct SampleToChunk {
        uint32_t firstChunk, samplesPerChunk, descriptionId;
    };
    struct SampleTable {
        std::vector<SampleDescription> descriptions;
        std::vector<TimeToSample> timeToSample;
        std::vector<uint32_t> syncSamples;
        std::vector<SampleToChunk> sampleToChunk;
        uint32_t sampleSize = 0;   // constant size, or 0 when sizes holds one per sample
        uint32_t sampleCount = 0;
        std::vector<uint32_t> sizes;
        std::vector<uint64_t> chunkOffsets;
    };
    struct Track {
        TrackHeader header;
        std::vector<EditEntry> edits;
        MediaHeader mediaHeader;
        Handler mediaHandler, dataHandler;
        bool isVideo = false, isSound = false;
        uint16_t graphicsMode = 0, opColour[3] = {};
        float balance = 0.0f;
        std::vector<DataReference> dataReferences;
        SampleTable sampleTable;
    };
    struct VideoTrackMap {
        Track* track;
        int64_t currentFrame;
        int64_t currentChunk;
    };
    struct AudioTrackMap {
        Track* track;
        uint16_t channels;
        int64_t currentPosition;
        int64_t currentChunk;
    };

    static constexpr size_t MaxTracks = 1024;

    MovFile();
    ~MovFile();

    MovFile(const MovFile&) = delete;
    MovFile& operator=(const MovFile&) = delete;

    // Opens the file through the engine's file system and reads its atom
    // tree. False when it cannot be opened, its tables are malformed or it
    // holds no video track.
    // diskOnly: from the disk alone (no search folders, no project archive).
    bool Open(const std::string& path, bool diskOnly = false);

    // Of the first video track.
    uint32_t GetWidth() const;
    uint32_t GetHeight() const;
    std::string GetCodecName() const;
    uint32_t GetFrameCount() const;
    double GetFrameRate() const;
    float GetFrameRateF() const { return float(GetFrameRate()); }
    // Stored size of the frame; 0 for a frame outside the track.
    uint32_t GetFrameSize(int64_t frame) const;

    // Positions the file at the frame of the video track; false (position
    // unchanged) when there is no such track or frame.
    bool quicktime_set_video_position(int64_t frame, int track);
    // Reads the frame's stored bytes; the buffer must hold GetFrameSize(frame).
    bool ReadFrame(int64_t frame, void* buffer);
    // The same, refusing a frame larger than the capacity.
    bool ReadFrame(int64_t frame, void* buffer, uint64_t capacity);

    uint64_t GetFileSize() const { return m_fileSize; }
    uint64_t GetMdatPosition() const { return m_mdatPosition; }
    uint64_t GetMdatSize() const { return m_mdatSize; }
    const MovieHeader& GetMovieHeader() const { return m_movieHeader; }
    const ColourTable& GetColourTable() const { return m_colourTable; }
    const std::vector<Track>& GetTracks() const { return m_tracks; }
    const std::vector<VideoTrackMap>& GetVideoTracks() const { return m_videoTracks; }
    const std::vector<AudioTrackMap>& GetAudioTracks() const { return m_audioTracks; }

private:
    class AtomParser;
    friend class AtomParser;

    void Close();
    bool ReadTopLevel();
    const Track* FirstVideoTrack() const;

    std::unique_ptr<Core::FileStream> m_file;
    uint64_t m_fileSize = 0;
    uint64_t m_position = 0;
    uint64_t m_mdatPosition = 0;
    uint64_t m_mdatSize = 0;
    MovieHeader m_movieHeader;
    ColourTable m_colourTable;
    std::vector<Track> m_tracks;
    std::vector<VideoTrackMap> m_videoTracks;
    std::vector<AudioTrackMap> m_audioTracks;
};

} // namespace Tessarine::TessarineVideo
