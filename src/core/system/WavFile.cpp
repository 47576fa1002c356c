/*
 * Loads a WAV file by walking its chunks in one pass and handing each known one to a reader found
 * in a table. Load clears three progress flags and each reader sets its own: RIFF must come before
 * the format, and the format before the data, whose reader is picked by the format's tag. m_chunk
 * holds the header last read, which the readers and their size checks share. WriteWavFile stands
 * apart from the class's state and only borrows its structures to lay out a new file.
 */
#include "core/system/WavFile.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"

#include <cstring>

namespace Tessarine::Core {

namespace {

const char* const LogSource = "System\\WavFile";

} // namespace

// Each reader starts just past the chunk header and must leave the stream at the next header,
// since FindNextChunk goes on reading from there.
const WavFile::ChunkHandler WavFile::s_chunkHandlers[] = {
    {"RIFF", &WavFile::ReadRiffChunk},
    {"fmt ", &WavFile::ReadFormatChunk},
    {"data", &WavFile::ReadDataChunk},
    {nullptr, nullptr},
};

const WavFile::FormatHandler WavFile::s_formatHandlers[] = {
    {1, &WavFile::ReadSamples},
    {34, &WavFile::ReadSamples},
    {0, nullptr},
};

WavFile::~WavFile()
{
    delete[] m_formatCopy;
    delete[] m_data;
}

int WavFile::FindHandler(const ChunkHandler* table, const char* id)
{
    // Exactly four bytes are compared, as an id in a file has no terminator; the blank in "fmt "
    // counts.
    for (int i = 0; table[i].id; ++i)
        if (std::memcmp(table[i].id, id, 4) == 0) return i;
    return -1;
}

int WavFile::FindHandler(const FormatHandler* table, uint32_t formatTag)
{
    for (int i = 0; table[i].formatTag; ++i)
        if (table[i].formatTag == formatTag) return i;
    return -1;
}

bool WavFile::Load(const std::string& path)
{
    m_riffRead = m_formatRead = m_dataRead = false;
    m_path = path;
    FileStream stream;
    if (!stream.Open(path, true, false)) {
        TESS_LOG(1, LogSource, "false") << "Unable to open WAV file: " << path;
        return false;
    }
    const bool read = FindNextChunk(stream);
    stream.Close();
    if (!read) {
        m_riffRead = m_formatRead = m_dataRead = false; // nothing half-read passes as loaded
        return false;
    }
    // The walk also succeeds when the file ends before a needed chunk, so the flags have the last
    // word.
    if (!IsLoaded()) TESS_LOG(1, LogSource, "false") << "WAV file without samples: " << path;
    return IsLoaded();
}

bool WavFile::FindNextChunk(BaseFileStream& stream)
{
    const uint64_t end = stream.GetSize();
    while (stream.Tell() < end) {
        if (stream.Read(&m_chunk, sizeof(m_chunk)) != sizeof(m_chunk)) {
            TESS_LOG(1, LogSource, "false") << "Truncated chunk header in WAV file: " << m_path;
            return false;
        }
        const int handler = FindHandler(s_chunkHandlers, m_chunk.id);
        if (handler >= 0) {
            if (!(this->*s_chunkHandlers[handler].reader)(stream)) return false;
            continue;
        }
        // Chunks are padded to an even length: a size of 5 skips 6 bytes. The sum is 64-bit, so
        // the largest size, 0xFFFFFFFF, does not wrap to 0.
        const uint64_t skip = uint64_t(m_chunk.size) + (m_chunk.size & 1u);
        if (stream.Tell() + skip > end) break; // a last chunk cut short holds nothing we read
        stream.Seek(int64_t(skip), Stream::SeekCurrent);
    }
    return true;
}

bool WavFile::ChunkFits(BaseFileStream& stream) const
{
    // ReadSamples asks this before it allocates, so a size the file cannot back never reaches new.
    if (uint64_t(m_chunk.size) <= stream.GetSize() - stream.Tell()) return true;
    TESS_LOG(1, LogSource, "false") << "Chunk runs past the end of WAV file: " << m_path;
    return false;
}

bool WavFile::SkipPad(BaseFileStream& stream)
{
    if (m_chunk.size & 1u) {
        uint8_t pad;
        stream.Read(&pad, 1); // a missing pad byte at the very end is tolerated
    }
    return true;
}

bool WavFile::ReadRiffChunk(BaseFileStream& stream)
{
    // Only the four-byte form type is consumed and the RIFF size is not used, so the loop in
    // FindNextChunk meets the inner chunks next.
    char wave[4];
    if (stream.Read(wave, 4) != 4 || std::memcmp(wave, "WAVE", 4) != 0) {
        TESS_LOG(1, LogSource, "false") << "Not a WAVE file: " << m_path;
        return false;
    }
    m_riffRead = true;
    return true;
}

bool WavFile::ReadFormatChunk(BaseFileStream& stream)
{
    if (!m_riffRead) {
        TESS_LOG(1, LogSource, "false") << "Format chunk outside a RIFF file: " << m_path;
        return false;
    }
    if (!ChunkFits(stream)) return false;
    const uint32_t size = m_chunk.size;
    // A format chunk may be shorter than the structure, 16 bytes for instance; the fields it
    // lacks, such as extraSize, must then read as 0.
    std::memset(&m_format, 0, sizeof(m_format));
    const uint32_t head = size < sizeof(m_format) ? size : uint32_t(sizeof(m_format));
    if (stream.Read(&m_format, head) != head) return false;

    // A copy of the whole chunk, at least as long as its extra bytes claim.
    const uint32_t claimed = uint32_t(m_format.extraSize) + 20u;
    // With a size of 50 and an extraSize of 40, claimed is 60: 50 bytes come from the file and the
    // last 10 stay zero. A 16-byte chunk gets 20.
    const uint32_t copySize = size > claimed ? size : claimed;
    delete[] m_formatCopy;
    m_formatCopy = new uint8_t[copySize]();
    std::memcpy(m_formatCopy, &m_format, head);
    if (size > head && stream.Read(m_formatCopy + head, size - head) != size - head) return false;
    m_formatRead = true;
    return SkipPad(stream);
}

bool WavFile::ReadDataChunk(BaseFileStream& stream)
{
    if (!m_formatRead) {
        TESS_LOG(1, LogSource, "false") << "Data before the format in WAV file: " << m_path;
        return false;
    }
    // A later data chunk replaces an earlier one. Pointer and size are cleared before anything
    // below can fail, so the old block is not freed twice and GetDataSize does not count bytes
    // that were never read.
    delete[] m_data;
    m_data = nullptr;
    m_dataSize = 0;
    const int handler = FindHandler(s_formatHandlers, m_format.formatTag);
    if (handler < 0) {
        TESS_LOG(1, LogSource, "false") << "Unsupported WAV format " << m_format.formatTag << ": "
                                        << m_path;
        return false;
    }
    return (this->*s_formatHandlers[handler].reader)(stream);
}

bool WavFile::ReadSamples(BaseFileStream& stream)
{
    if (!ChunkFits(stream)) return false;
    const uint32_t size = m_chunk.size;
    // An empty chunk still gets a block and counts as loaded, with a data size of 0.
    m_data = new uint8_t[size ? size : 1];
    if (stream.Read(m_data, size) != size) return false;
    m_dataSize = size;
    m_dataRead = true;
    return SkipPad(stream);
}

bool WriteWavFile(const std::string& path, uint16_t channels, uint32_t samplesPerSecond,
                  uint16_t bitsPerSample, uint32_t dataSize, const void* data)
{
    if (dataSize == 0 || !data) return false;
    // The RIFF size counts 40 bytes besides the samples: 4 for "WAVE", 8 and 20 for the format
    // chunk, 8 for the data header. The sum must fit in 32 bits.
    if (dataSize > 0xFFFFFFFFu - 40u) {
        TESS_LOG(2, LogSource, "false") << "Too many samples for a WAV file: " << path;
        return false;
    }
    FileStream stream;
    if (!stream.Create(path, true, false)) {
        TESS_LOG(1, LogSource, "false") << "Unable to create WAV file: " << path;
        return false;
    }
    // 16-bit stereo gives 2 * (16 / 8) = 4 bytes a frame, which at 44100 Hz makes 176400 bytes a
    // second in the record below.
    const uint16_t blockAlign = uint16_t(channels * (bitsPerSample / 8));
    const WavFile::ChunkHeader riff = {{'R', 'I', 'F', 'F'}, dataSize + 40u};
    const WavFile::ChunkHeader format = {{'f', 'm', 't', ' '}, 20};
    const WavFile::Format record = {1, channels, samplesPerSecond, samplesPerSecond * blockAlign,
                                    blockAlign, bitsPerSample, 0, {0, 0}};
    const WavFile::ChunkHeader samples = {{'d', 'a', 't', 'a'}, dataSize};
    // The parts go out in file order as raw memory, so the structures must have no padding and the
    // machine must be little-endian.
    const struct { const void* bytes; uint64_t size; } parts[] = {
        {&riff, 8}, {"WAVE", 4}, {&format, 8}, {&record, 20}, {&samples, 8}, {data, dataSize},
    };
    for (const auto& part : parts) {
        if (stream.Write(part.bytes, part.size) != part.size) {
            TESS_LOG(2, LogSource, "false") << "Failed to write WAV file: " << path;
            stream.Close();
            return false;
        }
    }
    stream.Close();
    return true;
}

} // namespace Tessarine::Core
