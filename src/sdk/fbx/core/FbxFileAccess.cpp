/*
 * Puts one set of file operations over two back ends: a C library FILE opened by path, or a
 * caller's FbxStream. Operations check mOpen first and then let mStreamMode choose the back end,
 * so both must be set before any transfer. Reads and writes on a FILE pass through Turn, which
 * needs mDirection to match the last transfer. Printed text runs from Print through PrintArgs and
 * FormatAndWrite to the virtual Write.
 */
#include "sdk/fbx/core/FbxFileAccess.h"

#include <cinttypes>
#include <cstring>
#include <unistd.h>

#include "platform/os/FileSystem.h"
#include "sdk/fbx/core/FbxFile.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxStream.h"

namespace Tessarine::fbx {

// A destructor does not dispatch to overrides in derived classes, and the qualified call makes
// that plain. A derived class with a Close of its own has to call it from its own destructor.
FbxFileAccess::~FbxFileAccess() { FbxFileAccess::Close(); }

bool FbxFileAccess::OpenStream(FbxStream* stream, void* streamData, void*)
{
    if (!stream) return false;
    mStream = stream;
    mStreamMode = true;
    mOpen = stream->Open(streamData);
    return mOpen;
}

const char* FbxFileAccess::ModeText(int32_t mode, bool binary)
{
    static const char* const texts[2][5] = {{"rt", "r+t", "wt", "w+t", "at"}, {"rb", "r+b", "wb", "w+b", "ab"}};
    if (mode < ModeRead || mode > ModeAppend) return nullptr;
    // The row is the binary flag and the column is mode - 1: mode 3 with binary set gives
    // texts[1][2], "wb". ModeClosed falls below the range and gives null.
    return texts[binary ? 1 : 0][mode - 1];
}

bool FbxFileAccess::OpenPath(const char* path, int32_t mode, bool binary)
{
    if (!path || !*path) return false;
    // A file still open would otherwise be lost with its handle.
    if (mOpen) Close();
    Platform::FileInfo info;
    const bool exists = Platform::GetFileInfo(path, info);
    if (mode == ModeRead && !exists) return false;
    if (exists && info.isFolder) return false;
    const char* text = ModeText(mode, binary);
    if (!text) return false;
    FILE* file = FbxFileTools::OpenFile(path, text);
    if (!file) return false;
    mFile = file;
    mDirection = Direction::None;
    mStream = nullptr;
    mStreamMode = false;
    mOpen = true;
    mMode = mode;
    mPath = path;
    return true;
}

bool FbxFileAccess::Close()
{
    if (!mOpen) return true;
    // Cleared before the actual closing, so a second call does nothing even when this one fails;
    // fclose gives up the FILE in either case.
    mOpen = false;
    if (mStreamMode) return mStream ? mStream->Close() : true;
    const bool closed = mFile == nullptr || std::fclose(mFile) == 0;
    mFile = nullptr;
    mDirection = Direction::None;
    mMode = ModeClosed;
    mPath.Clear();
    return closed;
}

int FbxFileAccess::Seek(int64_t offset, int origin)
{
    if (!mOpen) return 0;
    if (mStreamMode) return mStream ? mStream->Seek(offset, origin) : -1;
    static const int whence[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin < 0 || origin > 2) return -1;
    // The seek below is itself the repositioning the C library wants between writing and reading,
    // so either direction may follow without another one from Turn.
    mDirection = Direction::None;
    return ::fseeko(mFile, off_t(offset), whence[origin]);
}

int64_t FbxFileAccess::Tell()
{
    if (!mOpen) return 0;
    if (mStreamMode) return mStream ? mStream->GetPosition() : 0;
    return int64_t(::ftello(mFile));
}

void FbxFileAccess::Turn(Direction direction)
{
    // Moves by 0 bytes, so the position stays while pending output is flushed. A Write followed by
    // three Reads seeks once, before the first Read.
    if (mDirection != direction && mDirection != Direction::None) ::fseeko(mFile, 0, SEEK_CUR);
    mDirection = direction;
}

size_t FbxFileAccess::Read(void* buffer, size_t size)
{
    if (!mOpen || !buffer) return 0;
    if (mStreamMode) return mStream ? mStream->Read(buffer, size) : 0;
    Turn(Direction::Reading);
    return std::fread(buffer, 1, size, mFile);
}

char* FbxFileAccess::ReadString(char* buffer, int64_t size, bool stopAtWhitespace)
{
    if (!mOpen || !buffer) return nullptr;
    if (mStreamMode) return mStream ? mStream->ReadString(buffer, size, stopAtWhitespace) : nullptr;
    Turn(Direction::Reading);
    if (!stopAtWhitespace) return ReadLine(buffer, size, mFile);
    if (size <= 0) return nullptr;
    // Handled apart because the width built below would be 0, which scanf does not accept.
    if (size == 1) {
        buffer[0] = '\0';
        return buffer;
    }
    char format[32];
    // The scanf width leaves out the terminating NUL: a size of 16 gives "%15s", which fills at
    // most 16 bytes. The conversion skips leading whitespace, line ends included.
    std::snprintf(format, sizeof format, "%%%" PRId64 "s", size - 1);
    return std::fscanf(mFile, format, buffer) == 1 ? buffer : nullptr;
}

char* FbxFileAccess::ReadLine(char* buffer, int64_t size, FILE* file)
{
    if (!buffer || !file || size <= 0) return nullptr;
    ::flockfile(file);
    int64_t stored = 0;
    bool any = false;
    // Keeps one byte back for the terminating NUL.
    while (stored < size - 1) {
        const int c = ::getc_unlocked(file);
        if (c == EOF) break;
        any = true;
        buffer[stored++] = char(c);
        if (c == '\n') break;
        if (c == '\r') {
            // Only the next byte tells a lone '\r' from "\r\n", so it is read and given back if
            // not used. With size 4, "ab\r\n" yields "ab\r"; the '\n' does not fit, is pushed
            // back, and comes out as a line of its own on the next call.
            const int next = ::getc_unlocked(file);
            if (next == '\n' && stored < size - 1) buffer[stored++] = '\n';
            else if (next != EOF) ::ungetc(next, file);
            break;
        }
    }
    ::funlockfile(file);
    // A last line without a line end still counts, and only the call after it returns null. With
    // size 1 the loop never runs, so the result is an empty text even at the end of the file.
    if (!any && size > 1) return nullptr;
    buffer[stored] = '\0';
    return buffer;
}

size_t FbxFileAccess::Write(const void* data, size_t size)
{
    if (!mOpen || !data) return 0;
    if (mStreamMode) return mStream ? mStream->Write(data, size) : 0;
    Turn(Direction::Writing);
    return std::fwrite(data, 1, size, mFile);
}

bool FbxFileAccess::Print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const bool written = PrintArgs(format, args);
    va_end(args);
    return written;
}

bool FbxFileAccess::PrintArgs(const char* format, va_list args)
{
    if (!mOpen || mStreamMode) return false;
    return FormatAndWrite(format, args);
}

bool FbxFileAccess::FormatAndWrite(const char* format, va_list args)
{
    if (!format) return false;
    char local[PrintBufferSize];
    va_list again;
    // The first vsnprintf uses up args, so the second pass over a long text needs its own copy,
    // taken beforehand.
    va_copy(again, args);
    const int length = std::vsnprintf(local, sizeof local, format, args);
    bool written = false;
    // The length leaves out the NUL: 16383 characters still fit the local buffer, while 16384 go
    // to a heap block of 16385 bytes.
    if (length >= 0 && size_t(length) < sizeof local) {
        written = Write(local, size_t(length)) == size_t(length);
    } else if (length >= 0) {
        // Longer texts are formatted again into a heap block of their size and written whole.
        char* block = static_cast<char*>(MemAllocate(size_t(length) + 1));
        if (block) {
            std::vsnprintf(block, size_t(length) + 1, format, again);
            written = Write(block, size_t(length)) == size_t(length);
            MemRelease(block);
        }
    }
    va_end(again);
    return written;
}

bool FbxFileAccess::Truncate(int64_t size)
{
    if (!mOpen || mStreamMode || size < 0) return false;
    // Buffered output must reach the file first, or a later flush could write it after the cut and
    // change the length again.
    return std::fflush(mFile) == 0 && ::ftruncate(::fileno(mFile), off_t(size)) == 0;
}

bool FbxFileAccess::IsEndOfFile()
{
    if (!mOpen || mStreamMode) return false;
    // Becomes true only after a read has run into the end; standing at the end is not enough, and
    // a successful Seek resets it.
    return std::feof(mFile) != 0;
}

int64_t FbxFileAccess::GetSize()
{
    if (!mOpen) return 0;
    // Remembered because measuring moves the position. In file mode the seek to the end also
    // flushes pending writes, so they are counted.
    const int64_t position = Tell();
    Seek(0, 2);
    const int64_t size = Tell();
    Seek(position, 0);
    return size;
}

void FbxFileAccess::GetBuffer(void**) {}

// The pointer refers to mPath's own text, which Close clears; copy it to keep it longer.
const char* FbxFileAccess::GetPath() const { return mOpen && !mStreamMode ? mPath.GetChars() : ""; }

int FbxFileAccess::GetError()
{
    if (!mOpen) return 0;
    if (mStreamMode) return mStream ? mStream->GetError() : 0;
    // Memory-backed files are open without a run-time library file.
    return mFile ? std::ferror(mFile) : 0;
}

void FbxFileAccess::ClearError()
{
    if (!mOpen) return;
    if (mStreamMode) {
        if (mStream) mStream->ClearError();
        return;
    }
    if (mFile) std::clearerr(mFile);
}

} // namespace Tessarine::fbx
