#pragma once
// Hands video records to an encoder process through a named shared-memory
// block and two named signals: "<name>_event" (a record was written) and
// "<name>_consumedevent" (the reader is done with it). The block holds one
// record at a time, always at offset 0:
//
//   start record  magic 0xBAADF00D, width, height, kind, codec, quality,
//                 alpha flag, extra (32-bit each), frames per second
//                 (double), output path (8192 bytes, zero-terminated)
//   frame record  index (-1 ends the stream), frame bytes F, audio bytes A
//                 (32-bit each), then the F frame bytes and the A audio bytes
//
// The block and the signals are owner-only and exist only while the writer
// is open. Waits for the reader are bounded.

#include "platform/os/SharedMemory.h"

#include <cstdint>
#include <string>

namespace Tessarine::TessarineVideo {

class VideoStreamWriter {
public:
    static constexpr uint32_t kStartMagic = 0xBAADF00Du;
    static constexpr uint32_t kStartRecordSize = 8232;
    static constexpr uint32_t kFrameHeaderSize = 12;
    static constexpr int32_t kEndIndex = -1;
    // How long WaitConsumed waits for the reader by default.
    static constexpr uint32_t kConsumedTimeoutMs = 20000;

    VideoStreamWriter() = default;
    ~VideoStreamWriter() { Close(); }
    VideoStreamWriter(const VideoStreamWriter&) = delete;
    VideoStreamWriter& operator=(const VideoStreamWriter&) = delete;

    // Makes the block and both signals. Any failure is logged, undoes what
    // was made and answers false.
    bool Open(const std::string& name, uint32_t blockSize);
    // Always true; what is not open is skipped.
    bool Close();
    bool IsOpen() const { return m_memory.IsOpen(); }

    // Copies the bytes to the block and signals; false (nothing signalled)
    // when not open or when they do not fit.
    bool WriteRaw(const void* bytes, uint32_t count);
    // Writes one frame record and signals; false (nothing signalled) when not
    // open or when 12 + F + A bytes do not fit the block.
    bool WriteFrame(const void* frame, const void* audio, uint32_t frameBytes, uint32_t audioBytes, int32_t index);
    // Waits for the reader to take the last record; false on time-out.
    bool WaitConsumed();

    void SetConsumedTimeout(uint32_t milliseconds) { m_consumedTimeoutMs = milliseconds; }
    uint32_t GetBlockSize() const { return uint32_t(m_memory.Size()); }

private:
    Platform::SharedMemory m_memory;
    Platform::NamedSemaphore m_written;
    Platform::NamedSemaphore m_consumed;
    uint32_t m_consumedTimeoutMs = kConsumedTimeoutMs;
};

} // namespace Tessarine::TessarineVideo
