// The byte file over file names and memory blocks.
#include "sdk/c4dfile/BufferedFile.h"

#include "sdk/c4dfile/GeFilename.h"
#include "sdk/c4dfile/Host.h"

namespace Tessarine::c4dfile
{

namespace
{
// The name's text as a UTF-8 path (pairs of surrogates joined).
std::string PathOfName(const GeString& text)
{
    std::string path;
    const char16_t* chars = text.GetChars();
    const int32_t n = text.GetLength();
    path.reserve(size_t(n));
    for (int32_t i = 0; i < n && chars; ++i) {
        uint32_t c = chars[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && chars[i + 1] >= 0xDC00 && chars[i + 1] < 0xE000) {
            // Each half of the pair carries ten bits above 0x10000: D83D DE00 gives 0x10000 +
            // 0xF400 + 0x200 = 0x1F600, written below as the four bytes F0 9F 98 80. The extra
            // step of i passes over the half already used.
            c = 0x10000 + ((c - 0xD800) << 10) + (chars[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            path += char(c);
        } else if (c < 0x800) {
            path += char(0xC0 | (c >> 6));
            path += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            path += char(0xE0 | (c >> 12));
            path += char(0x80 | ((c >> 6) & 0x3F));
            path += char(0x80 | (c & 0x3F));
        } else {
            path += char(0xF0 | (c >> 18));
            path += char(0x80 | ((c >> 12) & 0x3F));
            path += char(0x80 | ((c >> 6) & 0x3F));
            path += char(0x80 | (c & 0x3F));
        }
    }
    return path;
}
} // namespace

bool BufferedFile::Open(const GeFilename& name, int32_t mode, int32_t byteOrder)
{
    const int32_t effective = (mode == 4 || mode == 5) ? 1 : mode;
    // The order decides: a channel wins over a stream and a stream over a block. The disk path
    // comes last, and a block whose flags do not fit the mode ends up there too.
    if (IpcChannel* channel = name.GetChannelPointer()) return OpenChannel(channel, mode, byteOrder);
    if (ByteStream* stream = name.GetStreamPointer()) return OpenStream(stream, byteOrder);
    MemoryBlock* block = name.GetMemoryBlock();
    if (block) {
        const bool reading = effective == 1 && (block->flags & (MemoryBlockRead | MemoryBlockWrite)) != 0;
        const bool writing = effective != 1 && (block->flags & MemoryBlockWrite) != 0;
        if (reading) {
            if (block->size < 0 || (!block->data && block->size > 0)) {
                ResetState(mode, byteOrder);
                return Fail(C4D_FILE_CANNOT_OPEN, __LINE__);
            }
            return OpenMemory(block->data, block->size, byteOrder);
        }
        if (writing) {
            ResetState(mode, byteOrder);
            if (mode < 0 || mode > 5) return Fail(C4D_FILE_NOT_ALLOWED, __LINE__);
            // OpenMemoryWrite passes mode 2 to its reset, so the caller's mode, which can only be
            // 0, 2 or 3 here, is put back afterwards. The comma keeps the result true even for
            // mode 0.
            return OpenMemoryWrite(*block, byteOrder) && (m_mode = effective, true);
        }
    }
    return OpenDisk(PathOfName(name.GetName()), mode, byteOrder);
}

bool BufferedFile::OpenMemoryWrite(MemoryBlock& block, int32_t byteOrder)
{
    ResetState(2, byteOrder);
    ReleaseMemoryBlock(block);
    block.flags |= MemoryBlockOwned;
    // Only the address is kept, so the block must outlive the writing: AppendToBlock and
    // DiscardBlockOutput both go through this pointer.
    m_writeBlock = &block;
    m_memoryMode = 1;
    m_back = Back::MemoryWrite;
    return true;
}

bool BufferedFile::AppendToBlock(const void* source, int32_t count)
{
    return m_writeBlock && AppendToMemoryBlock(*m_writeBlock, source, count);
}

void BufferedFile::DiscardBlockOutput()
{
    if (m_writeBlock) ReleaseMemoryBlock(*m_writeBlock);
}

bool GetMemoryBlockChunk(const MemoryBlock& block, int32_t i, const uint8_t*& data, int32_t& size)
{
    data = nullptr;
    size = 0;
    const MemoryWriteBuffer* buffer = block.writeBuffer;
    if (!buffer) return true;
    if (!buffer->chunks || i < 0 || i > buffer->last) return false;
    data = buffer->chunks[i].data;
    // The last chunk may be partly filled: with last at 2, chunks 0 and 1 report their length and
    // chunk 2 reports fill.
    size = i == buffer->last ? buffer->fill : buffer->chunks[i].length;
    return true;
}

std::vector<uint8_t> GetMemoryBlockBytes(const MemoryBlock& block)
{
    std::vector<uint8_t> bytes;
    const uint8_t* data = nullptr;
    int32_t size = 0;
    // An index past the last chunk ends the loop with false, but a block without a write buffer
    // returns true with null data for every index; without the data test that case would never
    // end.
    for (int32_t i = 0; GetMemoryBlockChunk(block, i, data, size) && data; ++i) bytes.insert(bytes.end(), data, data + size);
    return bytes;
}

} // namespace Tessarine::c4dfile
