#include "sdk/fbx/core/FbxBufferedFile.h"

#include <cstring>

#include "platform/os/FileSystem.h"
#include "sdk/fbx/core/FbxMemory.h"

namespace Tessarine::fbx {

FbxBufferedFileAccess::~FbxBufferedFileAccess() { FbxBufferedFileAccess::Close(); }

bool FbxBufferedFileAccess::OpenPath(const char* path, int32_t mode, bool)
{
    if (mode < ModeRead || mode > ModeWriteUpdate) return false;
    if (mOpen) Close();
    if (!FbxFileAccess::OpenPath(path, mode == ModeReadUpdate ? ModeRead : mode, true)) return false;
    if (mCapacity == 0) mCapacity = DefaultCapacity;
    else if (mCapacity > LargeThreshold) mCapacity = LargeCapacity;
    mBuffer = static_cast<uint8_t*>(MemAllocateZeroed(mCapacity, 1));
    if (!mBuffer) {
        FbxFileAccess::Close();
        return false;
    }
    // This buffer takes the place of the run-time library's: every transfer goes to the file.
    std::setvbuf(mFile, nullptr, _IONBF, 0);
    mOffset = 0;
    mLength = 0;
    mFilePosition = 0;
    mActive = IsWriting();
    return true;
}

void FbxBufferedFileAccess::ReleaseBuffer()
{
    MemRelease(mBuffer);
    mBuffer = nullptr;
    mActive = false;
    mOffset = 0;
    mLength = 0;
    mFilePosition = 0;
}

bool FbxBufferedFileAccess::WritePending()
{
    if (mLength == 0) return true;
    const size_t written = FbxFileAccess::Write(mBuffer, size_t(mLength));
    mFilePosition += int64_t(written);
    if (written < mLength) {
        // What the file did not take stays pending at the front of the buffer.
        std::memmove(mBuffer, mBuffer + written, size_t(mLength - written));
        mLength -= written;
        mOffset = mOffset > written ? mOffset - written : 0;
        return false;
    }
    mOffset = 0;
    mLength = 0;
    return true;
}

bool FbxBufferedFileAccess::Settle()
{
    if (IsWriting()) {
        const int64_t logical = mFilePosition + int64_t(mOffset);
        if (!WritePending()) return false;
        if (logical != mFilePosition) {
            if (FbxFileAccess::Seek(logical, 0) != 0) return false;
            mFilePosition = logical;
        }
        return true;
    }
    if (mActive) {
        const int64_t logical = mFilePosition - int64_t(mLength) + int64_t(mOffset);
        mActive = false;
        mOffset = 0;
        mLength = 0;
        if (logical != mFilePosition) {
            if (FbxFileAccess::Seek(logical, 0) != 0) return false;
            mFilePosition = logical;
        }
    }
    return true;
}

bool FbxBufferedFileAccess::Close()
{
    if (!IsBuffered()) return FbxFileAccess::Close();
    const bool flushed = !IsWriting() || WritePending();
    ReleaseBuffer();
    return FbxFileAccess::Close() && flushed;
}

int64_t FbxBufferedFileAccess::Tell()
{
    if (!IsBuffered()) return FbxFileAccess::Tell();
    if (IsWriting()) return mFilePosition + int64_t(mOffset);
    return mActive ? mFilePosition - int64_t(mLength) + int64_t(mOffset) : mFilePosition;
}

size_t FbxBufferedFileAccess::Read(void* destination, size_t size)
{
    if (!IsBuffered()) return FbxFileAccess::Read(destination, size);
    if (!destination) return 0;
    uint8_t* out = static_cast<uint8_t*>(destination);
    if (IsWriting()) {
        // Reading in a writing mode: the pending bytes go first, then the file is read directly.
        if (!Settle()) return 0;
        const size_t got = FbxFileAccess::Read(out, size);
        mFilePosition += int64_t(got);
        return got;
    }
    size_t done = 0;
    if (mActive) {
        const uint64_t held = mLength - mOffset;
        if (held >= size) {
            std::memcpy(out, mBuffer + mOffset, size);
            mOffset += size;
            return size;
        }
        std::memcpy(out, mBuffer + mOffset, size_t(held));
        mOffset = mLength;
        done = size_t(held);
        mActive = false;
    }
    while (done < size) {
        if (!mOpen || FbxFileAccess::IsEndOfFile()) return done;
        const size_t rest = size - done;
        if (rest >= mCapacity) {
            const size_t got = FbxFileAccess::Read(out + done, rest);
            mFilePosition += int64_t(got);
            mOffset = 0;
            mLength = 0;
            return done + got;
        }
        const size_t got = FbxFileAccess::Read(mBuffer, mCapacity);
        mFilePosition += int64_t(got);
        mLength = got;
        mOffset = 0;
        mActive = got > 0;
        if (got == 0) return done;
        const size_t take = rest < got ? rest : got;
        std::memcpy(out + done, mBuffer, take);
        mOffset = take;
        done += take;
    }
    return done;
}

char* FbxBufferedFileAccess::ReadString(char* buffer, int64_t size, bool stopAtWhitespace)
{
    if (!IsBuffered()) return FbxFileAccess::ReadString(buffer, size, stopAtWhitespace);
    if (!Settle()) return nullptr;
    char* result = FbxFileAccess::ReadString(buffer, size, stopAtWhitespace);
    const int64_t position = FbxFileAccess::Tell();
    if (position >= 0) mFilePosition = position;
    return result;
}

size_t FbxBufferedFileAccess::Write(const void* data, size_t size)
{
    if (!IsBuffered()) return FbxFileAccess::Write(data, size);
    if (!data || !mOpen || !IsWriting()) return 0;
    const uint8_t* in = static_cast<const uint8_t*>(data);
    size_t done = 0;
    if (size < mCapacity || mLength > 0) {
        const uint64_t room = mCapacity - mOffset;
        done = size < room ? size : size_t(room);
        std::memcpy(mBuffer + mOffset, in, done);
        mOffset += done;
        if (mOffset > mLength) mLength = mOffset;
        if (done == size) return size;
    }
    if (mOffset == mCapacity && !WritePending()) return done;
    const size_t rest = size - done;
    if (rest < mCapacity && mLength == 0) {
        std::memcpy(mBuffer, in + done, rest);
        mOffset = rest;
        mLength = rest;
        return size;
    }
    if (!WritePending()) return done;
    const size_t written = FbxFileAccess::Write(in + done, rest);
    mFilePosition += int64_t(written);
    return done + written;
}

bool FbxBufferedFileAccess::PrintArgs(const char* format, va_list args)
{
    return mOpen && FormatAndWrite(format, args);
}

int FbxBufferedFileAccess::Seek(int64_t offset, int origin)
{
    if (!IsBuffered()) return FbxFileAccess::Seek(offset, origin);
    if (!mOpen) return 0;
    if (origin == 1) {
        if (__builtin_add_overflow(Tell(), offset, &offset)) return -1;
        origin = 0;
    }
    if (origin == 2) {
        if (IsWriting() && !WritePending()) return -1;
        mActive = IsWriting();
        mOffset = 0;
        mLength = 0;
        const int result = FbxFileAccess::Seek(offset, 2);
        const int64_t position = FbxFileAccess::Tell();
        if (position >= 0) mFilePosition = position;
        return result;
    }
    if (origin != 0 || offset < 0) return -1;
    if (IsWriting()) {
        if (offset >= mFilePosition && offset <= mFilePosition + int64_t(mLength)) {
            mOffset = uint64_t(offset - mFilePosition);
            return 0;
        }
        if (!WritePending()) return -1;
    } else if (mActive && offset >= mFilePosition - int64_t(mLength) && offset < mFilePosition) {
        mOffset = uint64_t(offset - (mFilePosition - int64_t(mLength)));
        return 0;
    }
    if (!IsWriting()) mActive = false;
    mOffset = 0;
    mLength = 0;
    const int result = FbxFileAccess::Seek(offset, 0);
    if (result == 0) mFilePosition = offset;
    return result;
}

bool FbxBufferedFileAccess::IsEndOfFile()
{
    if (!IsBuffered() || !mActive) return FbxFileAccess::IsEndOfFile();
    return mOffset == mLength && FbxFileAccess::IsEndOfFile();
}

} // namespace Tessarine::fbx
