/*
 * Reads a movie's frame table and serves the stored, still compressed bytes of single frames
 * through a small cache. Open drives the subclass hooks in a fixed order: ReadHeader,
 * ReadTableEntry for the frames in turn, then AllocateBuffers. Only after these succeed is
 * m_source set, either to the open file or to a memory copy of it, and FetchFrame returns null
 * until then. The cache and the source position change without a lock, so one reader serves one
 * thread at a time.
 */
#include "video/CompressedMovieReader.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"

#include <new>

namespace Tessarine::TessarineVideo {

CompressedMovieReader::CompressedMovieReader(const char* logSource) : m_logSource(logSource) {}

CompressedMovieReader::~CompressedMovieReader() = default;

void CompressedMovieReader::Close()
{
    m_source.reset();
    m_sourceSize = 0;
    m_frames.clear();
    m_largestFrame = 0;
    // Drops the buffers along with the frame numbers: they were allocated for this movie's
    // m_largestFrame and could be too small for the next one.
    for (CacheSlot& slot : m_cache) slot = CacheSlot();
}

bool CompressedMovieReader::OpenStreaming(const std::string& path, bool diskOnly)
{
    return Open(path, false, diskOnly);
}

bool CompressedMovieReader::OpenInMemory(const std::string& path)
{
    return Open(path, true);
}

bool CompressedMovieReader::Open(const std::string& path, bool inMemory, bool diskOnly)
{
    Close();
    auto file = std::make_unique<Core::FileStream>();
    if (!(diskOnly ? file->OpenDirect(path, true, false) : file->Open(path, true, false))) {
        TESS_LOG(2, m_logSource, "false") << "unable to open " << path;
        return false;
    }
    const uint64_t fileSize = file->GetSize();
    if (!ReadTable(*file, fileSize) || !AllocateBuffers()) {
        TESS_LOG(2, m_logSource, "false") << "unable to read the movie " << path;
        // ReadTable may have filled part of m_frames before it failed.
        Close();
        return false;
    }
    m_sourceSize = fileSize;
    if (!inMemory) {
        m_source = std::move(file);
        return true;
    }
    uint8_t* data = new (std::nothrow) uint8_t[fileSize ? fileSize : 1];
    // Reading the header and table has moved the position, and the memory copy must start at byte
    // 0 for the frame offsets to hold in it.
    file->Seek(0, Core::Stream::SeekSet);
    if (!data || file->Read(data, fileSize) != fileSize) {
        delete[] data;
        TESS_LOG(2, m_logSource, "false") << "unable to read " << path << " into memory";
        Close();
        return false;
    }
    auto memory = std::make_unique<Core::MemStream>();
    memory->Open(data, fileSize, true);
    m_source = std::move(memory);
    return true;
}

bool CompressedMovieReader::ReadTable(Core::Stream& stream, uint64_t fileSize)
{
    TableInfo info{};
    // The header must give a nonzero entrySize, because the check below divides by it.
    if (!ReadHeader(stream, fileSize, info)) return false;
    // The whole table lies inside the file.
    if (info.tablePosition > fileSize ||
        uint64_t(info.frameCount) > (fileSize - info.tablePosition) / info.entrySize) {
        TESS_LOG(2, m_logSource, "frame count") << "a table of " << info.frameCount
                                                << " frames does not fit the file";
        return false;
    }
    std::vector<uint8_t> table(size_t(info.frameCount) * info.entrySize);
    stream.Seek(int64_t(info.tablePosition), Core::Stream::SeekSet);
    if (stream.Read(table.data(), table.size()) != table.size()) return false;

    m_frames.resize(info.frameCount);
    // Frames lie back to back, so each offset is the sum of the sizes before it: a first offset of
    // 100 and sizes 30 and 20 give 100 and 130.
    uint64_t offset = info.firstFrameOffset;
    for (uint32_t i = 0; i < info.frameCount; ++i) {
        StoredFrame& frame = m_frames[i];
        frame.offset = offset;
        if (!ReadTableEntry(table.data() + size_t(i) * info.entrySize, frame)) {
            TESS_LOG(2, m_logSource, "false") << "frame " << i << " has a malformed table entry";
            return false;
        }
        offset += frame.size;
        // A frame the file does not hold fails when it is read; only frames
        // that can be read size the cache.
        if (frame.offset <= fileSize && frame.size <= fileSize - frame.offset && frame.size > m_largestFrame)
            m_largestFrame = frame.size;
    }
    return true;
}

const uint8_t* CompressedMovieReader::FetchFrame(int64_t frame)
{
    if (!m_source || frame < 0 || uint64_t(frame) >= m_frames.size() || m_largestFrame == 0) return nullptr;

    // Age counts the fetches since a slot was last used. Reading frames 0 to 15 in order fills all
    // 16 slots; frame 16 then replaces frame 0, whose age has reached 16.
    for (CacheSlot& slot : m_cache) ++slot.age;
    for (CacheSlot& slot : m_cache) {
        if (slot.frame == frame) {
            slot.age = 0;
            return slot.buffer.get();
        }
    }

    // The last empty slot, else the oldest.
    CacheSlot* target = nullptr;
    for (CacheSlot& slot : m_cache)
        if (slot.frame == -1) target = &slot;
    if (!target) {
        target = &m_cache[0];
        for (CacheSlot& slot : m_cache)
            if (slot.age > target->age) target = &slot;
    }

    const StoredFrame& stored = m_frames[size_t(frame)];
    // The offset is compared first, so the subtraction cannot wrap below zero.
    if (stored.offset > m_sourceSize || stored.size > m_sourceSize - stored.offset) {
        TESS_LOG(1, m_logSource, "offset + size <= file size") << "frame " << frame << " lies past the end of the file";
        return nullptr;
    }
    // A buffer holds m_largestFrame bytes, enough for any frame that passed the check above, so it
    // is kept when the slot changes frames.
    if (!target->buffer) {
        target->buffer.reset(new (std::nothrow) uint8_t[m_largestFrame]);
        if (!target->buffer) return nullptr;
    }
    // Marked empty before the read: after a failed one the buffer no longer holds the old frame,
    // and a later fetch must not find it under that number.
    target->frame = -1;
    target->age = 0;
    m_source->Seek(int64_t(stored.offset), Core::Stream::SeekSet);
    if (m_source->Read(target->buffer.get(), stored.size) != stored.size) {
        TESS_LOG(1, m_logSource, "false") << "unable to read frame " << frame;
        return nullptr;
    }
    target->frame = frame;
    return target->buffer.get();
}

} // namespace Tessarine::TessarineVideo
