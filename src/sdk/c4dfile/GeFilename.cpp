/*
 * Implements a file name that can stand for a path or for a block of memory, together with the
 * growing write buffer behind such a block and an existence test on the file system. Each name
 * holds one block of its own and a pointer to the block in use. After a copy that pointer may lead
 * into another name, so the name holding the block must outlive the copies that use it. Written
 * bytes go through AppendToMemoryBlock into a list of chunks, which are dropped together when an
 * allocation fails or the block is released.
 */
#include "sdk/c4dfile/GeFilename.h"

#include "sdk/c4dfile/ValueSupport.h"

#include <cstring>
#include <string>
#include <sys/stat.h>

namespace Tessarine::c4dfile {

namespace {

// The chunk table grows by kTableStep entries at a time; the other two values bound, in bytes, the
// doubling of chunk sizes.
constexpr std::int32_t kTableStep = 1000;
constexpr std::int32_t kSmallestChunk = 50000;
constexpr std::int32_t kLargestChunk = 2000000;

void ReleaseWriteBuffer(MemoryBlock& block)
{
    MemoryWriteBuffer* buffer = block.writeBuffer;
    if (!buffer) return;
    if (buffer->chunks) {
        // last is -1 while no chunk exists, so such a buffer frees just its table.
        for (std::int32_t i = 0; i <= buffer->last && i < buffer->tableCapacity; ++i)
            detail::ValueFreeVar(buffer->chunks[i].data);
        detail::ValueFreeVar(buffer->chunks);
    }
    detail::DeleteValueObject(buffer);
    block.writeBuffer = nullptr;
}

// Drops every chunk after an allocation failure; the buffer then refuses
// further bytes.
void FailWriteBuffer(MemoryWriteBuffer& buffer)
{
    if (buffer.chunks) {
        for (std::int32_t i = 0; i <= buffer.last && i < buffer.tableCapacity; ++i)
            detail::ValueFreeVar(buffer.chunks[i].data);
        detail::ValueFreeVar(buffer.chunks);
    }
    // With last at -1 the size reads as 0 and a later release walks no chunks. Bytes written
    // before the failure are gone as well.
    buffer.tableCapacity = 0;
    buffer.last = -1;
    buffer.fill = 0;
    buffer.chunkCapacity = 0;
    buffer.failed = true;
}

const GeString& PresetPrefix()
{
    static const GeString prefix("preset://", EncodingCodePage);
    return prefix;
}

} // namespace

void ReleaseMemoryBlock(MemoryBlock& block)
{
    ReleaseWriteBuffer(block);
    if (block.flags & MemoryBlockOwned) {
        detail::ValueFreeVar(block.data);
        block.size = 0;
    }
}

void ReleaseIfOwned(MemoryBlock& block)
{
    if (block.flags & MemoryBlockOwned) ReleaseMemoryBlock(block);
    // ReleaseMemoryBlock leaves the flags alone, so they are cleared here.
    block.flags = 0;
}

bool AppendToMemoryBlock(MemoryBlock& block, const void* data, std::int32_t length)
{
    // The buffer is attached only once its table exists, so a failure here leaves the block
    // without one and the next call tries again.
    if (!block.writeBuffer) {
        auto* buffer = detail::NewValueObject<MemoryWriteBuffer>();
        if (!buffer) return false;
        buffer->chunks = static_cast<MemoryChunk*>(detail::ValueAllocClear(sizeof(MemoryChunk) * kTableStep));
        if (!buffer->chunks) {
            detail::DeleteValueObject(buffer);
            return false;
        }
        buffer->tableCapacity = kTableStep;
        block.writeBuffer = buffer;
    }
    MemoryWriteBuffer& buffer = *block.writeBuffer;
    if (buffer.failed || length < 0) return false;
    // Tested before the pointer, so a null pointer with length 0 succeeds.
    if (length == 0) return true;
    if (!data) return false;

    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::int64_t remaining = length;
    if (static_cast<std::int64_t>(buffer.fill) + remaining > buffer.chunkCapacity) {
        // The current chunk is filled to its end before a new one starts, because
        // MemoryWriteBufferSize counts earlier chunks at full capacity. At least one byte is left
        // over, as the test above found more bytes than room.
        if (buffer.last >= 0) {
            const std::int32_t head = buffer.chunkCapacity - buffer.fill;
            if (head > 0) {
                std::memcpy(buffer.chunks[buffer.last].data + buffer.fill, bytes, static_cast<std::size_t>(head));
                bytes += head;
                remaining -= head;
                buffer.fill += head;
            }
        }
        if (buffer.last + 1 >= buffer.tableCapacity) {
            const std::int64_t grown = static_cast<std::int64_t>(buffer.tableCapacity) + kTableStep;
            auto* table = static_cast<MemoryChunk*>(detail::ValueAllocClear(grown * std::int64_t(sizeof(MemoryChunk))));
            if (!table) {
                FailWriteBuffer(buffer);
                return false;
            }
            std::memcpy(table, buffer.chunks, sizeof(MemoryChunk) * static_cast<std::size_t>(buffer.tableCapacity));
            // Only the old table goes; its chunks are now reached through the new one.
            detail::ValueFree(buffer.chunks);
            buffer.chunks = table;
            buffer.tableCapacity = static_cast<std::int32_t>(grown);
        }
        // Sizes run 50000, 100000, 200000 and so on up to 2000000. A write that exceeds the size
        // gets extra steps of 50000: a first write of 120000 bytes is 70000 over, which rounds up
        // to two steps and gives 150000.
        std::int64_t capacity = static_cast<std::int64_t>(buffer.chunkCapacity) * 2;
        if (capacity < kSmallestChunk) capacity = kSmallestChunk;
        if (capacity > kLargestChunk) capacity = kLargestChunk;
        if (remaining > capacity)
            capacity += (remaining - capacity + kSmallestChunk - 1) / kSmallestChunk * kSmallestChunk;
        auto* chunk = static_cast<std::uint8_t*>(detail::ValueAlloc(capacity));
        if (!chunk) {
            FailWriteBuffer(buffer);
            return false;
        }
        buffer.last += 1;
        buffer.fill = 0;
        buffer.chunkCapacity = static_cast<std::int32_t>(capacity);
        buffer.chunks[buffer.last].data = chunk;
        buffer.chunks[buffer.last].length = buffer.chunkCapacity;
    }
    std::memcpy(buffer.chunks[buffer.last].data + buffer.fill, bytes, static_cast<std::size_t>(remaining));
    buffer.fill += static_cast<std::int32_t>(remaining);
    return true;
}

std::int64_t MemoryWriteBufferSize(const MemoryWriteBuffer* buffer)
{
    if (!buffer || buffer->last < 0) return 0;
    std::int64_t total = buffer->fill;
    for (std::int32_t i = 0; i < buffer->last; ++i) total += buffer->chunks[i].length;
    return total;
}

GeFilename::GeFilename() = default;

GeFilename::GeFilename(const GeFilename& source)
{
    // The pointer is shared, not the bytes; ownBlock of the copy stays unused.
    if (source.memoryBlock) memoryBlock = source.memoryBlock;
    name.Assign(source.name);
    stream = source.stream;
    channel = source.channel;
}

GeFilename::~GeFilename()
{
    if (ownBlock.flags & MemoryBlockOwned) ReleaseMemoryBlock(ownBlock);
    ownBlock.flags = 0;
}

void GeFilename::Assign(const GeFilename& source)
{
    if (&source == this) return;
    if (source.memoryBlock) memoryBlock = source.memoryBlock;
    name.Assign(source.name);
    stream = source.stream;
    channel = source.channel;
}

void GeFilename::SetMemoryBlock(void* data, std::int32_t size)
{
    // Only this file name's own block is released: a copy's block belongs
    // to the file name it was copied from.
    ReleaseIfOwned(ownBlock);
    memoryBlock = &ownBlock;
    // Without MemoryBlockOwned the data is never freed here, so the caller must keep it alive
    // while the block is in use.
    ownBlock.flags = MemoryBlockRead;
    ownBlock.data = static_cast<std::uint8_t*>(data);
    ownBlock.size = size < 0 ? 0 : size;
    ownBlock.writeBuffer = nullptr;
}

void GeFilename::SetMemoryWriteBlock()
{
    ReleaseIfOwned(ownBlock);
    memoryBlock = &ownBlock;
    ownBlock.flags = MemoryBlockWrite | MemoryBlockOwned;
    ownBlock.data = nullptr;
    ownBlock.size = 0;
}

void GeFilename::SetName(const GeString& text)
{
    name.Assign(text);
    const std::int32_t last = name.GetLength() - 1;
    if (last >= 0) {
        // IsPreset reads the name just assigned, so Assign must come first. One separator at most
        // is removed, and before the blanks are trimmed: a separator followed by a space stays.
        const char16_t separator = IsPreset() ? u'/' : u'\\';
        if (name.GetChar(last) == separator) name.Delete(last, 1);
    }
    name = name.TrimTrailingSpaces();
}

bool GeFilename::IsPreset() const
{
    if (memoryBlock && memoryBlock->flags != 0) return false;
    std::int32_t position = -1;
    // The prefix counts only at the very start of the name.
    return name.FindFirst(PresetPrefix(), &position, 0) && position == 0;
}

bool FileExists(const GeString& name, std::int32_t wantDirectory)
{
    GeString path = name.SubString(0, 1022);
    if (path.GetLength() == 0) return false;
    // The 8-bit form of the path in UTF-8, as the file system takes it.
    std::string text(static_cast<std::size_t>(path.GetCStringLength(EncodingUtf8)) + 1, '\0');
    path.GetCString(text.data(), static_cast<std::int32_t>(text.size()), EncodingUtf8);
    // A zero character becomes a zero byte in UTF-8, so the path ends at the first one.
    text.resize(std::strlen(text.c_str()));
    struct stat info {};
    if (::stat(text.c_str(), &info) != 0) return false;
    const bool isDirectory = S_ISDIR(info.st_mode);
    return isDirectory == (wantDirectory != 0);
}

} // namespace Tessarine::c4dfile
