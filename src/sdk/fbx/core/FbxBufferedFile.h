#pragma once
// A file opened by path behind a read-ahead and write-behind buffer: reads smaller than the
// buffer are served from reads of a whole buffer, smaller writes reach the file in whole buffers,
// and transfers of at least the buffer's size go straight to the file.

#include "sdk/fbx/core/FbxFileAccess.h"

namespace Tessarine::fbx {

class FbxBufferedFileAccess : public FbxFileAccess {
public:
    static constexpr uint32_t DefaultCapacity = 8192;
    static constexpr uint32_t LargeThreshold = 32768;
    static constexpr uint32_t LargeCapacity = 32u << 20;

    FbxBufferedFileAccess() = default;
    ~FbxBufferedFileAccess() override;

    // Taken at the next OpenPath: 0 becomes DefaultCapacity, anything above LargeThreshold
    // becomes LargeCapacity.
    void SetCapacity(uint32_t capacity) { mCapacity = capacity; }
    uint32_t GetCapacity() const { return mCapacity; }

    // Modes 1 to 4 (1 and 2 read, 3 and 4 write), always binary; fails when the buffer cannot
    // be had.
    bool OpenPath(const char* path, int32_t mode, bool binary = true) override;
    // Writes pending bytes, releases the buffer and closes the file; false when pending bytes
    // could not be written.
    bool Close() override;
    int Seek(int64_t offset, int origin = 0) override;
    int64_t Tell() override;
    size_t Read(void* buffer, size_t size) override;
    char* ReadString(char* buffer, int64_t size, bool stopAtWhitespace = false) override;
    // The count of bytes taken: held in the buffer or written to the file.
    size_t Write(const void* data, size_t size) override;
    bool PrintArgs(const char* format, va_list args) override;
    bool Truncate(int64_t) override { return false; }
    bool IsEndOfFile() override;
    int64_t GetSize() override { return 0; }
    void GetBuffer(void**) override {}

private:
    bool IsBuffered() const { return mBuffer != nullptr; }
    bool IsWriting() const { return mMode == ModeWrite || mMode == ModeWriteUpdate; }
    // Writes the pending bytes; those the file did not take stay at the front of the buffer.
    bool WritePending();
    // Leaves the file at the logical position with nothing buffered.
    bool Settle();
    void ReleaseBuffer();

    uint32_t mCapacity = DefaultCapacity;
    uint8_t* mBuffer = nullptr;
    bool mActive = false;
    uint64_t mOffset = 0;
    uint64_t mLength = 0;
    // Read mode: the end of the read-ahead bytes. Writing modes: the start of the pending bytes.
    int64_t mFilePosition = 0;
};

} // namespace Tessarine::fbx
