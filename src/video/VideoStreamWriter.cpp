/*
 * Passes records to a reader in another process through one shared block, using one signal for
 * "written" and one for "consumed". Open makes all three objects or none. A write checks the size,
 * copies the record to the start of the block and posts the written signal last. Since each record
 * overwrites the one before, the caller has to let WaitConsumed succeed between two writes.
 */
#include "video/VideoStreamWriter.h"

#include "core/system/LogMessage.h"

#include <cstring>

namespace Tessarine::TessarineVideo {

namespace {
constexpr const char* kStreamWriterSource = "VideoStreamWriter";
}

bool VideoStreamWriter::Open(const std::string& name, uint32_t blockSize)
{
    Close();
    int error = 0;
    // A block smaller than a frame header is refused before anything is created, and the record
    // then shows error 0.
    if (blockSize < kFrameHeaderSize || !m_memory.Create(name, blockSize, &error)) {
        TESS_LOG(Core::LogLevel::Warning, kStreamWriterSource, "") << "Couldn't create shared memory file " << error;
        return false;
    }
    // Without the signals no record could ever be handed over: refuse.
    if (!m_written.Create(name + "_event", &error) || !m_consumed.Create(name + "_consumedevent", &error)) {
        TESS_LOG(Core::LogLevel::Warning, kStreamWriterSource, "") << "Couldn't create shared memory events " << error;
        Close();
        return false;
    }
    return true;
}

bool VideoStreamWriter::Close()
{
    m_memory.Close();
    m_written.Close();
    m_consumed.Close();
    return true;
}

bool VideoStreamWriter::WriteRaw(const void* bytes, uint32_t count)
{
    if (!IsOpen()) return false;
    TESS_GUARD_FALSE(bytes && count <= m_memory.Size(), Warning, kStreamWriterSource, "count <= blockSize",
                     "record of " << count << " bytes does not fit the shared memory block");
    std::memcpy(m_memory.Data(), bytes, count);
    return m_written.Post();
}

bool VideoStreamWriter::WriteFrame(const void* frame, const void* audio, uint32_t frameBytes, uint32_t audioBytes,
                                   int32_t index)
{
    if (!IsOpen()) return false;
    // Summed in 64 bits because a 32-bit sum could wrap: 12 + 4294967295 would become 11 and pass
    // the size check.
    const uint64_t total = uint64_t(kFrameHeaderSize) + frameBytes + audioBytes;
    TESS_GUARD_FALSE(total <= m_memory.Size(), Warning, kStreamWriterSource, "12 + F + A <= blockSize",
                     "frame " << index << " of " << total << " bytes does not fit the shared memory block");
    // A null pointer is accepted only with a count of zero, so a record may carry just a frame,
    // just audio or neither, as an end record can.
    TESS_GUARD_FALSE((frame || !frameBytes) && (audio || !audioBytes), Warning, kStreamWriterSource, "frame != 0",
                     "frame " << index << " has no data");
    uint8_t* block = m_memory.Data();
    const uint32_t header[3] = {uint32_t(index), frameBytes, audioBytes};
    std::memcpy(block, header, sizeof(header));
    if (frameBytes) std::memcpy(block + kFrameHeaderSize, frame, frameBytes);
    // The audio follows the frame bytes without padding: with F = 100 and A = 20 it starts at byte
    // 112 and the record ends at 132.
    if (audioBytes) std::memcpy(block + kFrameHeaderSize + frameBytes, audio, audioBytes);
    return m_written.Post();
}

bool VideoStreamWriter::WaitConsumed()
{
    if (!m_consumed.IsOpen()) return false;
    if (!m_consumed.Wait(m_consumedTimeoutMs)) return false;
    // A reader that acknowledged twice leaves no stale signal behind.
    m_consumed.Drain();
    return true;
}

} // namespace Tessarine::TessarineVideo
