#pragma once
// A RIFF/WAVE file read whole into memory (format and sample bytes), and a
// writer of PCM WAV files. Only PCM (format tag 1) and mu-law-coded data
// (tag 34) are accepted.

#include <cstdint>
#include <string>

namespace Tessarine::Core {

class BaseFileStream;

class WavFile {
public:
    // The format chunk as it stands in the file (its first 20 bytes).
    struct Format {
        uint16_t formatTag;
        uint16_t channels;
        uint32_t samplesPerSecond;
        uint32_t bytesPerSecond;
        uint16_t blockAlign;
        uint16_t bitsPerSample;
        uint16_t extraSize;
        uint8_t reserved[2];
    };

    struct ChunkHeader {
        char id[4];
        uint32_t size;
    };

    // A chunk reader; false ends the load.
    using ChunkReader = bool (WavFile::*)(BaseFileStream& stream);
    struct ChunkHandler {
        const char* id; // null ends a table
        ChunkReader reader;
    };
    struct FormatHandler {
        uint32_t formatTag; // 0 ends a table
        ChunkReader reader;
    };

    WavFile() = default;
    ~WavFile();
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;

    // Reads the file through the engine's file streams (search folders and
    // the project archive apply). False, with a log record, for a file that
    // is missing, malformed or of another format.
    bool Load(const std::string& path);

    bool IsLoaded() const { return m_riffRead && m_formatRead && m_dataRead; }
    bool IsStereo() const { return m_format.channels == 2; }
    bool IsMono() const { return m_format.channels == 1; }
    uint16_t GetChannels() const { return m_format.channels; }
    uint32_t GetSampleRate() const { return m_format.samplesPerSecond; }
    uint16_t GetBitsPerSample() const { return m_format.bitsPerSample; }
    uint16_t GetFormatTag() const { return m_format.formatTag; }
    uint32_t GetDataSize() const { return m_dataSize; }
    const uint8_t* GetData() const { return m_data; }

    // The index of the key in a table, or -1.
    static int FindHandler(const ChunkHandler* table, const char* id);
    static int FindHandler(const FormatHandler* table, uint32_t formatTag);

private:
    bool FindNextChunk(BaseFileStream& stream);
    bool ReadRiffChunk(BaseFileStream& stream);
    bool ReadFormatChunk(BaseFileStream& stream);
    bool ReadDataChunk(BaseFileStream& stream);
    bool ReadSamples(BaseFileStream& stream);
    // Skips the pad byte after a chunk of odd size.
    bool SkipPad(BaseFileStream& stream);
    // False, with a log record, for a chunk that runs past the end of the file.
    bool ChunkFits(BaseFileStream& stream) const;

    static const ChunkHandler s_chunkHandlers[];
    static const FormatHandler s_formatHandlers[];

    bool m_riffRead = false;
    bool m_formatRead = false;
    bool m_dataRead = false;
    ChunkHeader m_chunk = {};
    Format m_format = {};
    uint32_t m_dataSize = 0;
    uint8_t* m_formatCopy = nullptr;
    uint8_t* m_data = nullptr;
    std::string m_path;
};

// Writes a PCM WAV file of the sample bytes. False when the file cannot be
// written, when there are no samples, or when they are too many for a RIFF file.
bool WriteWavFile(const std::string& path, uint16_t channels, uint32_t samplesPerSecond,
                  uint16_t bitsPerSample, uint32_t dataSize, const void* data);

} // namespace Tessarine::Core
