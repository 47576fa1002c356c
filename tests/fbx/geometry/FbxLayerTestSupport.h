#pragma once
// Helpers of the layer, layer element and geometry base tests (and of the geometry content fuzz target): a manager
// that ends with the test and an in-memory byte stream that can refuse to seek (so it cannot tell how many bytes it
// holds) or accept only so many bytes; it never moves before its first byte.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxStream.h"

namespace LayerTest {

class LayerManager {
public:
    LayerManager() : mManager(Tessarine::fbx::FbxManager::Create()) {}
    ~LayerManager()
    {
        if (mManager != nullptr) mManager->Destroy();
    }
    LayerManager(const LayerManager&) = delete;
    LayerManager& operator=(const LayerManager&) = delete;
    Tessarine::fbx::FbxManager* Get() const { return mManager; }

private:
    Tessarine::fbx::FbxManager* mManager;
};

class LayerStream : public Tessarine::fbx::FbxStream {
public:
    LayerStream() = default;
    explicit LayerStream(std::vector<uint8_t> bytes) : mBytes(std::move(bytes)) {}

    // Without seeking the stream cannot say how much it holds.
    void SetSeekable(bool seekable) { mSeekable = seekable; }
    // Writes stop once this many bytes are held.
    void SetWriteLimit(size_t limit) { mWriteLimit = limit; }
    const std::vector<uint8_t>& Bytes() const { return mBytes; }
    void Rewind() { mPosition = 0; }

    template <typename T>
    void Put(const T& value)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
        mBytes.insert(mBytes.end(), bytes, bytes + sizeof(T));
    }

    int GetState() const override { return StateOpen; }
    bool Open(void*) override { return true; }
    bool Close() override { return true; }
    bool Reset() override
    {
        mBytes.clear();
        mPosition = 0;
        return true;
    }
    size_t Write(const void* data, size_t size) override
    {
        const size_t room = mWriteLimit > mBytes.size() ? mWriteLimit - mBytes.size() : 0;
        const size_t n = std::min(size, room);
        const auto* bytes = static_cast<const uint8_t*>(data);
        mBytes.insert(mBytes.end(), bytes, bytes + n);
        return n;
    }
    size_t Read(void* buffer, size_t size) override
    {
        const size_t at = static_cast<size_t>(mPosition);
        const size_t n = at < mBytes.size() ? std::min(size, mBytes.size() - at) : 0;
        if (n > 0) std::memcpy(buffer, mBytes.data() + at, n);
        mPosition += static_cast<int64_t>(n);
        mRead += n;
        return n;
    }
    int GetReaderId() const override { return -1; }
    int GetWriterId() const override { return -1; }
    int Seek(int64_t offset, int origin) override
    {
        if (!mSeekable) return -1;
        const int64_t base = origin == 0 ? 0 : (origin == 1 ? mPosition : static_cast<int64_t>(mBytes.size()));
        if (base + offset < 0) return -1;
        mPosition = base + offset;
        return 0;
    }
    int64_t GetPosition() const override { return mSeekable ? mPosition : -1; }
    void SetPosition(int64_t position) override
    {
        if (mSeekable && position >= 0) mPosition = position;
    }
    int GetError() const override { return 0; }
    void ClearError() override {}

    size_t BytesRead() const { return mRead; }

private:
    std::vector<uint8_t> mBytes;
    int64_t mPosition = 0;
    size_t mWriteLimit = SIZE_MAX;
    size_t mRead = 0;
    bool mSeekable = true;
};

} // namespace LayerTest
