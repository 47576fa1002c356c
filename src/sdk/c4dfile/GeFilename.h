#pragma once

#include "sdk/c4dfile/GeString.h"

#include <cstdint>

namespace Tessarine::c4dfile {

class ByteStream;
class IpcChannel;

// One chunk of a memory write buffer: `length` is its capacity.
struct MemoryChunk {
    std::uint8_t* data = nullptr;
    std::int32_t length = 0;
};

// Bytes written to a memory block: full chunks 0..last-1, then the first
// `fill` bytes of chunk `last`. Chunks are never moved once written.
struct MemoryWriteBuffer {
    std::int32_t last = -1;
    std::int32_t fill = 0;
    std::int32_t chunkCapacity = 0;
    MemoryChunk* chunks = nullptr;
    std::int32_t tableCapacity = 0;
    // Set after an allocation failure: the buffer takes no more bytes.
    bool failed = false;
};

enum MemoryBlockFlags : std::int32_t {
    MemoryBlockRead = 1,
    MemoryBlockWrite = 2,
    MemoryBlockOwned = 4,
};

struct MemoryBlock {
    std::int32_t flags = MemoryBlockOwned;
    std::int32_t size = 0;
    std::uint8_t* data = nullptr;
    MemoryWriteBuffer* writeBuffer = nullptr;
};

// Releases the write buffer and, when the block owns its data, the data.
void ReleaseMemoryBlock(MemoryBlock& block);
// ReleaseMemoryBlock when owned; the flags become 0 in every case.
void ReleaseIfOwned(MemoryBlock& block);
// Appends bytes to the block's write buffer, creating it on first use.
bool AppendToMemoryBlock(MemoryBlock& block, const void* data, std::int32_t length);
// Total bytes held by a write buffer (0 for none).
std::int64_t MemoryWriteBufferSize(const MemoryWriteBuffer* buffer);

// The library's file name: a path, or a block of memory, or a stream or
// channel object the host attached. Streams and channels are attached only
// through SetStream/SetChannel, never taken from the text of a name.
class GeFilename {
public:
    GeFilename();
    GeFilename(const GeFilename& source);
    ~GeFilename();
    GeFilename& operator=(const GeFilename& source)
    {
        Assign(source);
        return *this;
    }

    void Assign(const GeFilename& source);
    void SetMemoryBlock(void* data, std::int32_t size);
    // Names a new memory block of this file name's own that collects the
    // bytes written to it (read back chunk by chunk).
    void SetMemoryWriteBlock();
    void SetName(const GeString& text);
    const GeString& GetName() const { return name; }
    bool IsPreset() const;

    MemoryBlock* GetMemoryBlock() const { return memoryBlock; }

    // Objects the host attaches to a name; copies carry them along.
    void SetStream(ByteStream* value) { stream = value; }
    void SetChannel(IpcChannel* value) { channel = value; }
    ByteStream* GetStreamPointer() const { return stream; }
    IpcChannel* GetChannelPointer() const { return channel; }

private:
    GeString name;
    MemoryBlock* memoryBlock = nullptr;
    MemoryBlock ownBlock;
    ByteStream* stream = nullptr;
    IpcChannel* channel = nullptr;
};

// Whether a path exists, as a directory (wantDirectory != 0) or as anything
// else (wantDirectory == 0).
bool FileExists(const GeString& name, std::int32_t wantDirectory);

} // namespace Tessarine::c4dfile
