#pragma once
// The file object of the readers and writers: a file opened by path or a caller's stream, with
// 64-bit positions and UTF-8 paths in the engine's form (see platform/os/FileSystem.h).

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "sdk/fbx/core/FbxText.h"

namespace Tessarine::fbx {

class FbxStream;

class FbxFileAccess {
public:
    // Open modes: "r" (the file must exist), "r+", "w", "w+", "a".
    enum : int32_t {
        ModeClosed = 0,
        ModeRead = 1,
        ModeReadUpdate = 2,
        ModeWrite = 3,
        ModeWriteUpdate = 4,
        ModeAppend = 5
    };
    // Size of the buffer Print formats into before it falls back to the heap.
    static constexpr size_t PrintBufferSize = 16384;

    FbxFileAccess() = default;
    FbxFileAccess(const FbxFileAccess&) = delete;
    FbxFileAccess& operator=(const FbxFileAccess&) = delete;
    virtual ~FbxFileAccess();

    // Works on the caller's stream from now on (not owned); open when the stream's Open succeeds.
    virtual bool OpenStream(FbxStream* stream, void* streamData, void* unused = nullptr);
    // Fails for a mode outside 1..5, for a folder, and in mode 1 for a missing file. The binary
    // flag only picks the mode text; files are bytes on this system either way.
    virtual bool OpenPath(const char* path, int32_t mode, bool binary = true);
    // True when not open.
    virtual bool Close();
    // Origins 0 start, 1 current, 2 end; 0 on success, 0 as well when not open.
    virtual int Seek(int64_t offset, int origin = 0);
    virtual int64_t Tell();
    virtual size_t Read(void* buffer, size_t size);
    // Stream mode: the stream's ReadString. File mode: one whitespace-delimited word of at most
    // size - 1 bytes with stopAtWhitespace, else one line (ReadLine). Null at the end.
    virtual char* ReadString(char* buffer, int64_t size, bool stopAtWhitespace = false);
    virtual size_t Write(const void* data, size_t size);
    // Formats and writes the whole text, however long; true when all of it was written. False
    // when not open or in stream mode.
    bool Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual bool PrintArgs(const char* format, va_list args);
    // Sets the file's length; false when not open or in stream mode.
    virtual bool Truncate(int64_t size);
    virtual bool IsEndOfFile();
    // The size, found by seeking to the end and back.
    virtual int64_t GetSize();
    // Memory-backed files report their buffer; the base leaves the out pointer alone.
    virtual void GetBuffer(void** outBuffer);

    bool IsOpen() const { return mOpen; }
    bool IsStreamMode() const { return mStreamMode; }
    // The path while open in file mode, else the empty text.
    const char* GetPath() const;
    int32_t GetMode() const { return mMode; }
    int GetError();
    void ClearError();

    // One line of at most size - 1 bytes: it ends after '\n', after "\r\n" when both fit (a '\n'
    // that does not fit is left for the next read), after a '\r' followed by anything else, or at
    // the end of the file. Null for size 0 or less and at the end of the file.
    static char* ReadLine(char* buffer, int64_t size, FILE* file);
    // "r", "r+", "w", "w+", "a" with "b" or "t"; null for another mode.
    static const char* ModeText(int32_t mode, bool binary);

protected:
    // Formats into a stack buffer (the heap when the text is longer) and writes the text through
    // Write; true when every byte was written.
    bool FormatAndWrite(const char* format, va_list args);
    FILE* GetFile() const { return mFile; }

    // The run-time library needs a seek between writing and reading on one file; this keeps the
    // direction of the last transfer so that the switch can make it.
    enum class Direction : uint8_t { None, Reading, Writing };
    void Turn(Direction direction);

    FILE* mFile = nullptr;
    Direction mDirection = Direction::None;
    FbxStream* mStream = nullptr;
    bool mOpen = false;
    bool mStreamMode = false;
    int32_t mMode = ModeClosed;
    FbxText mPath;
};

} // namespace Tessarine::fbx
