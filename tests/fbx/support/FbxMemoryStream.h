#pragma once
// A caller's byte stream held in memory, for the tests of the FBX readers, writers and file objects (and the FBX
// fuzz targets). Reads and writes happen at the position; a write overwrites what is there and then extends the
// bytes (a gap left by a position beyond the end reads as zeros). Seeks go from the start, the position or the end,
// never before the first byte; a position beyond the end is kept and reads nothing. Opening rewinds to the start.
// Reset discards what was written: the bytes it was made with come back, at the start. The reader and writer ids
// are the caller's (-1 for none); the stream counts its reads and keeps the data pointer it was last opened with.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/fbx/core/FbxStream.h"

namespace TessTest {

class FbxMemoryStream : public Tessarine::fbx::FbxStream {
public:
    FbxMemoryStream() = default;
    explicit FbxMemoryStream(std::string_view bytes) : mInitial(bytes.begin(), bytes.end()), mBytes(mInitial) {}

    void SetReaderId(int id) { mReaderId = id; }
    void SetWriterId(int id) { mWriterId = id; }
    const std::vector<uint8_t>& Bytes() const { return mBytes; }
    // How many times Read was called.
    int ReadCount() const { return mReadCount; }
    void* OpenedWith() const { return mOpenedWith; }

    int GetState() const override { return mOpen ? StateOpen : StateClosed; }
    bool Open(void* streamData) override
    {
        mOpenedWith = streamData;
        mOpen = true;
        mPosition = 0;
        return true;
    }
    bool Close() override
    {
        mOpen = false;
        return true;
    }
    bool Reset() override
    {
        mBytes = mInitial;
        mPosition = 0;
        return true;
    }
    size_t Write(const void* data, size_t size) override
    {
        if (size == 0) return 0;
        const auto at = static_cast<size_t>(mPosition);
        if (mBytes.size() < at + size) mBytes.resize(at + size);
        std::memcpy(mBytes.data() + at, data, size);
        mPosition += static_cast<int64_t>(size);
        return size;
    }
    size_t Read(void* buffer, size_t size) override
    {
        ++mReadCount;
        const auto at = static_cast<size_t>(mPosition);
        const size_t left = at < mBytes.size() ? mBytes.size() - at : 0;
        const size_t n = size < left ? size : left;
        if (n > 0) std::memcpy(buffer, mBytes.data() + at, n);
        mPosition += static_cast<int64_t>(n);
        return n;
    }
    int GetReaderId() const override { return mReaderId; }
    int GetWriterId() const override { return mWriterId; }
    // Refused (-1, the position unchanged) for another origin or a position before the start.
    int Seek(int64_t offset, int origin) override
    {
        int64_t base = 0;
        if (origin == 1) base = mPosition;
        else if (origin == 2) base = static_cast<int64_t>(mBytes.size());
        else if (origin != 0) return -1;
        if (offset < -base) return -1;
        mPosition = base + offset;
        return 0;
    }
    int64_t GetPosition() const override { return mPosition; }
    // A negative position is refused.
    void SetPosition(int64_t position) override { Seek(position, 0); }
    int GetError() const override { return 0; }
    void ClearError() override {}

private:
    std::vector<uint8_t> mInitial;
    std::vector<uint8_t> mBytes;
    int64_t mPosition = 0;
    void* mOpenedWith = nullptr;
    int mReaderId = -1;
    int mWriterId = -1;
    int mReadCount = 0;
    bool mOpen = false;
};

// The same, knowing the name of the file it holds (as the engine's streams do): the readers' messages name it.
class FbxNamedMemoryStream : public FbxMemoryStream {
public:
    FbxNamedMemoryStream(std::string_view bytes, std::string name) : FbxMemoryStream(bytes), mName(std::move(name)) {}
    const char* GetFileName() const override { return mName.c_str(); }

private:
    std::string mName;
};

} // namespace TessTest
