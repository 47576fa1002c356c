#pragma once
// A byte buffer in memory read and written as a file. The buffer is the caller's: it is never
// freed here, but a write past its end reallocates it on the SDK heap (MemReallocate), so the
// caller takes the current pointer back through GetBuffer before closing.

#include "sdk/fbx/core/FbxFileAccess.h"

namespace Tessarine::fbx {

class FbxMemoryFileAccess : public FbxFileAccess {
public:
    FbxMemoryFileAccess() = default;
    ~FbxMemoryFileAccess() override;

    // Opens the object on the buffer (read and write, position 0); false for a null buffer.
    bool Attach(void* buffer, uint64_t size);

    bool OpenStream(FbxStream*, void*, void* = nullptr) override { return false; }
    bool OpenPath(const char*, int32_t, bool = true) override { return false; }
    // Forgets the buffer.
    bool Close() override;
    // A target past the end stops at the end; one before the start or out of the 64-bit range
    // leaves the position and answers -1.
    int Seek(int64_t offset, int origin = 0) override;
    int64_t Tell() override;
    size_t Read(void* buffer, size_t size) override;
    // At most size - 1 bytes: a '\n' is stored and ends the text; with stopAtSpace a ' ' ends it
    // unread (the position stays on it). Null when nothing remains.
    char* ReadString(char* buffer, int64_t size, bool stopAtSpace = false) override;
    // Grows the buffer when the bytes run past its end; 0 (nothing changed) when it cannot.
    size_t Write(const void* data, size_t size) override;
    bool PrintArgs(const char* format, va_list args) override;
    bool Truncate(int64_t) override { return false; }
    bool IsEndOfFile() override;
    int64_t GetSize() override;
    void GetBuffer(void** outBuffer) override;

private:
    void Forget();

    uint8_t* mBuffer = nullptr;
    uint64_t mSize = 0;
    uint64_t mPosition = 0;
};

} // namespace Tessarine::fbx
