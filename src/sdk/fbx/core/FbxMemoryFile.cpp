/*
 * Serves file reads, seeks and writes from one block of memory, with a size and a position as the
 * only cursor state. Attach must come first, since the other operations do nothing or answer zero,
 * null or false until it has set the open flag. Seek, reads and writes keep the position at or
 * below the size, and the subtractions of the two rely on that.
 */
#include "sdk/fbx/core/FbxMemoryFile.h"

#include <cstdint>
#include <cstring>

#include "sdk/fbx/core/FbxMemory.h"

namespace Tessarine::fbx {

FbxMemoryFileAccess::~FbxMemoryFileAccess() { Forget(); }

void FbxMemoryFileAccess::Forget()
{
    if (!mOpen) return;
    mBuffer = nullptr;
    mSize = 0;
    mPosition = 0;
    mOpen = false;
    mMode = ModeClosed;
}

bool FbxMemoryFileAccess::Attach(void* buffer, uint64_t size)
{
    // The limit keeps the size, and positions up to it, representable in the signed values that
    // Tell, GetSize and Seek work with.
    if (!buffer || size > uint64_t(INT64_MAX)) return false;
    mBuffer = static_cast<uint8_t*>(buffer);
    mSize = size;
    mPosition = 0;
    mOpen = true;
    mStreamMode = false;
    mMode = ModeWriteUpdate;
    return true;
}

bool FbxMemoryFileAccess::Close()
{
    Forget();
    return true;
}

int FbxMemoryFileAccess::Seek(int64_t offset, int origin)
{
    if (!mOpen) return 0;
    int64_t base;
    switch (origin) {
    case 0:
        base = 0;
        break;
    case 1:
        base = int64_t(mPosition);
        break;
    case 2:
        base = int64_t(mSize);
        break;
    default:
        return -1;
    }
    int64_t target;
    if (__builtin_add_overflow(base, offset, &target) || target < 0) return -1;
    // With 10 bytes, origin 2 and offset -4 give position 6, while offset 5 gives 15 and is held
    // at 10.
    mPosition = uint64_t(target) > mSize ? mSize : uint64_t(target);
    return 0;
}

int64_t FbxMemoryFileAccess::Tell() { return mOpen ? int64_t(mPosition) : 0; }

size_t FbxMemoryFileAccess::Read(void* buffer, size_t size)
{
    if (!mOpen || !buffer || mPosition >= mSize) return 0;
    const uint64_t left = mSize - mPosition;
    const size_t count = size < left ? size : size_t(left);
    std::memcpy(buffer, mBuffer + mPosition, count);
    mPosition += count;
    return count;
}

char* FbxMemoryFileAccess::ReadString(char* buffer, int64_t size, bool stopAtSpace)
{
    if (!mOpen || !buffer || size < 1 || mPosition >= mSize) return nullptr;
    const uint64_t left = mSize - mPosition;
    const uint64_t most = uint64_t(size - 1) < left ? uint64_t(size - 1) : left;
    uint64_t count = 0;
    while (count < most) {
        const char c = char(mBuffer[mPosition + count]);
        // On "ab cd" this stores "ab" and leaves the position at 2; the caller must step over the
        // space, or the next such call returns an empty text.
        if (stopAtSpace && c == ' ') break;
        buffer[count++] = c;
        if (c == '\n') break;
    }
    buffer[count] = '\0';
    mPosition += count;
    return buffer;
}

size_t FbxMemoryFileAccess::Write(const void* data, size_t size)
{
    if (!mOpen || !data) return 0;
    if (size > mSize - mPosition) {
        uint64_t end;
        if (__builtin_add_overflow(mPosition, uint64_t(size), &end)) return 0;
        // The block grows to the exact end: 5 bytes written at position 8 of 10 make it 13. The
        // old pointer stays in mBuffer until success is known, because a failed resize leaves that
        // block valid.
        void* grown = MemReallocate(mBuffer, size_t(end));
        if (!grown) return 0;
        mBuffer = static_cast<uint8_t*>(grown);
        mSize = end;
    }
    std::memcpy(mBuffer + mPosition, data, size);
    mPosition += size;
    return size;
}

bool FbxMemoryFileAccess::PrintArgs(const char* format, va_list args) { return mOpen && FormatAndWrite(format, args); }

bool FbxMemoryFileAccess::IsEndOfFile() { return mOpen && mPosition >= mSize; }

int64_t FbxMemoryFileAccess::GetSize() { return mOpen ? int64_t(mSize) : 0; }

void FbxMemoryFileAccess::GetBuffer(void** outBuffer)
{
    if (outBuffer) *outBuffer = mBuffer;
}

} // namespace Tessarine::fbx
