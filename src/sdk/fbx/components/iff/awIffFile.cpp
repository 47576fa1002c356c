// IFF chunk file objects over the FLIB chunk engine, and the buffered mode that collects one group's chunks in
// memory so that the group is written with exact sizes.
#include "sdk/fbx/components/iff/awIffFile.h"

#include "platform/os/ByteReader.h"

#include <cassert>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include "sdk/fbx/core/FbxMemory.h"

namespace Tessarine::fbx {

namespace {

// Buffered mode's state, shared by every file of both widths. Misuse (a group begun twice, a chunk ended that
// was never begun) is a debug assertion and a failure result, never the end of the process.
struct awIffBuffer {
    // One held chunk: its tag and the payload collected so far. No size is stored, because the
    // size written to the file is taken from bytes when the chunk or its group goes out.
    struct Item {
        uint32_t tag = 0;
        std::vector<unsigned char> bytes;
    };
    // Limit on the payload bytes of the held items together; their headers are not counted.
    // Reaching exactly 65536 still fits, and the write that would pass it makes bufferWrite()
    // flush.
    static constexpr int64_t kLimit = 65536;
    static constexpr size_t kInitialBlock = 1024;

    bool on = false;
    bool fInGroup = false;
    // When set, it is the index of the last item, because beginChunk() appends the item and
    // refuses a second one until endChunk() puts this back to -1.
    int fsIndex = -1; // the open item, -1 when none
    std::vector<Item> items;
    // Running sum of the bytes that bufferWrite() has appended since the last reset(), compared
    // with kLimit before each append.
    int64_t total = 0;
    uint32_t groupTag = 0;
    uint32_t groupType = 0;

    // Drops the held data but leaves the on switch and the group tag and type as they are. Callers
    // that also want the mode off must clear the switch themselves, as endGroup() and
    // flushBuffer() do.
    void reset()
    {
        fInGroup = false;
        fsIndex = -1;
        items.clear();
        total = 0;
    }
};

// Items do not record which file they were meant for: they go to the file whose endChunk(),
// endGroup() or overflowing write sends them out. Finish one file's buffered group before starting
// another file's.
awIffBuffer gBuffer;

// groupTag() picks from this table and the next by position, so both must keep the order FOR, CAT,
// LIS.
constexpr uint32_t kGroupTags4[] = {flibTag('F', 'O', 'R', '4'), flibTag('C', 'A', 'T', '4'),
                                    flibTag('L', 'I', 'S', '4')};
constexpr uint32_t kGroupTags8[] = {flibTag('F', 'O', 'R', '8'), flibTag('C', 'A', 'T', '8'),
                                    flibTag('L', 'I', 'S', '8')};

} // namespace

// Packs up to four characters with the first in the highest byte. Shorter text is filled with zero
// bytes, so "AB" gives 0x41420000, and a null pointer gives 0.
awIffTag::awIffTag(const char* text)
{
    uint32_t value = 0;
    bool ended = text == nullptr;
    for (int i = 0; i < 4; ++i) {
        const uint8_t byte = ended ? 0 : static_cast<uint8_t>(text[i]);
        // Once the terminator is met, text is not indexed again, so a short string is not read
        // past its end.
        if (byte == 0) ended = true;
        value = (value << 8) | byte;
    }
    fValue = value;
}

// Switching the mode off throws away whatever is still held without writing it. Switching it on
// keeps the present state. The mode also goes off by itself after a buffered group ends or
// overflows, so it has to be set again for the next group.
void awIffFile::setBuffered(bool on)
{
    gBuffer.on = on;
    if (!on) gBuffer.reset();
}

bool awIffFile::buffered() { return gBuffer.on; }

// Accepts 1 to 4; other values leave the old kind in place and return false. The range matters
// because parse() uses kind minus 1 as an index into the handler's callback tables.
template <class W>
bool awIffHandlerT<W>::setKind(int kind)
{
    assert(kind > 0 && kind < 5 && "i>0 && i<5");
    if (kind <= 0 || kind >= 5) return false;
    fKind = kind;
    return true;
}

template <class W>
awIffFileT<W>::~awIffFileT()
{
    if (fFile) close();
}

// Records the code as the last error and hands it back, so a method can store and return its
// outcome in one statement. A code of 0 clears an earlier error.
template <class W>
int awIffFileT<W>::result(int code)
{
    fError = code ? code : 0;
    return code;
}

// A file that is already open is closed first, and the outcome of that close is overwritten by the
// outcome of the open. The unnamed last parameter has no effect.
template <class W>
bool awIffFileT<W>::open(const char* name, const char* mode, uint32_t nameKinds, int32_t)
{
    if (fFile) close();
    fFile = flibOps<W>::openSized(name, mode, 0, nameKinds);
    fError = fFile ? 0 : flibGetError();
    return fFile != nullptr;
}

// With no file open this is a plain open. Otherwise the handle returned by FLIB replaces the old
// one even when it is null, so after a failure the object counts as closed.
template <class W>
bool awIffFileT<W>::reopen(const char* name, const char* mode)
{
    if (!fFile) return open(name, mode);
    fFile = flibOps<W>::reopen(name, mode, fFile);
    fError = fFile ? 0 : flibGetError();
    return fFile != nullptr;
}

template <class W>
bool awIffFileT<W>::hasError() const
{
    return fFile && fFile->stream && std::ferror(fFile->stream) != 0;
}

template <class W>
int awIffFileT<W>::close()
{
    if (!fFile) return -1;
    Handle* file = fFile;
    // The handle is forgotten before FLIB closes it, so a failed close cannot lead to a second
    // attempt on the same handle from the destructor or a later open().
    fFile = nullptr;
    const int closed = flibOps<W>::close(file);
    fError = closed == -1 ? flibGetError() : 0;
    return closed;
}

// Same steps as close(), but through FLIB's closeUnfinished. The object has no file afterwards,
// whatever the result.
template <class W>
int awIffFileT<W>::closeAbandon()
{
    if (!fFile) return -1;
    Handle* file = fFile;
    fFile = nullptr;
    const int closed = flibOps<W>::closeUnfinished(file);
    fError = closed == -1 ? flibGetError() : 0;
    return closed;
}

// Returns the errno value of a failed flush, or 0. FLIB's own error codes are not returned, since
// only flibErrSystem refers to errno.
template <class W>
int awIffFileT<W>::flushError()
{
    if (!fFile) return 0;
    const int before = errno;
    // Cleared so that a value found after the flush comes from the flush and not from an earlier
    // call. The caller's errno is put back only when there is nothing to report.
    errno = 0;
    flibOps<W>::flushBuffer(fFile);
    const int error = flibGetError() == flibErrSystem ? errno : 0;
    if (!error) errno = before;
    return error;
}

template <class W>
int awIffFileT<W>::seek(Offset offset, int whence)
{
    if (!fFile) return result(flibErrArguments);
    return result(flibOps<W>::seek(fFile, offset, whence));
}

template <class W>
typename awIffFileT<W>::Offset awIffFileT<W>::tell() const
{
    return fFile ? flibOps<W>::tell(fFile) : 0;
}

template <class W>
uint32_t awIffFileT<W>::flags() const
{
    return fFile ? fFile->flags : 0;
}

// Does nothing when no file is open or when the handle has any of these four flag bits set; the
// caller gets no sign of it.
template <class W>
void awIffFileT<W>::setDeleteOnClose(bool on)
{
    if (!fFile || (fFile->flags & (0x10u | 0x20u | 0x80u | 0x400u))) return;
    flibOps<W>::setDeleteOnClose(fFile, on);
}

// Reads a library-wide FLIB option rather than this file's flags, so the answer is the same for
// every object.
template <class W>
bool awIffFileT<W>::isFlagged() const
{
    return (flibOptions() & flibOptionNoDetect) != 0;
}

template <class W>
typename awIffFileT<W>::Offset awIffFileT<W>::readRaw(void* buffer, Offset length)
{
    return fFile ? flibOps<W>::read(fFile, buffer, length) : 0;
}

template <class W>
typename awIffFileT<W>::Offset awIffFileT<W>::readChunkBytes(void* buffer, Offset length)
{
    if (!fFile) return 0;
    const Offset got = flibOps<W>::readChunkData(fFile, buffer, length);
    fError = flibGetError();
    return got;
}

template <class W>
const void* awIffFileT<W>::readPointer(Offset length)
{
    if (!fFile) return nullptr;
    const void* data = flibOps<W>::readBlock(fFile, length);
    fError = data ? 0 : flibGetError();
    return data;
}

template <class W>
typename awIffFileT<W>::Offset awIffFileT<W>::unreadRaw(const void* bytes, Offset length)
{
    return fFile ? flibOps<W>::unread(fFile, bytes, length) : 0;
}

template <class W>
typename awIffFileT<W>::Offset awIffFileT<W>::unreadChunkBytes(const void* bytes, Offset length)
{
    return fFile ? flibOps<W>::unreadChunkData(fFile, bytes, length) : 0;
}

template <class W>
typename awIffFileT<W>::Offset awIffFileT<W>::writeRaw(const void* bytes, Offset length)
{
    return fFile ? flibOps<W>::write(fFile, bytes, length) : 0;
}

template <class W>
typename awIffFileT<W>::Offset awIffFileT<W>::writeChunkBytes(const void* bytes, Offset length)
{
    if (!fFile) return 0;
    // While a buffered chunk is open the bytes go to memory. In buffered mode with no chunk open,
    // the call falls through to FLIB.
    if (gBuffer.on && gBuffer.fsIndex >= 0) return bufferWrite(bytes, length) == 0 ? length : 0;
    const Offset done = flibOps<W>::writeChunkData(fFile, bytes, length);
    fError = done == length ? 0 : flibGetError();
    return done;
}

template <class W>
void* awIffFileT<W>::allocChunkBuffer(Offset size)
{
    return fFile ? flibOps<W>::writeBufferStart(fFile, size) : nullptr;
}

template <class W>
int awIffFileT<W>::writeChunkBuffer(Offset length)
{
    if (!fFile) return result(flibErrArguments);
    return result(flibOps<W>::writeBufferCommit(fFile, length));
}

template <class W>
void* awIffFileT<W>::resizeChunk(Offset delta)
{
    if (!fFile) return nullptr;
    void* at = flibOps<W>::insertBytes(fFile, delta);
    fError = at ? 0 : flibGetError();
    return at;
}

// Returns 0 for a data chunk, flibChunkIsGroup for a group and flibEndOfGroup when the group has
// no more. tag and size are filled in the first two cases and otherwise keep their old values.
template <class W>
int awIffFileT<W>::nextChunk(awIffTag& tag, Offset& size)
{
    if (!fFile) return result(flibErrArguments);
    uint32_t value = 0;
    Offset chunkSize = 0;
    const int code = flibOps<W>::getChunk(fFile, &value, &chunkSize);
    if (code == 0 || code == flibChunkIsGroup) {
        tag.set(value);
        size = chunkSize;
    }
    // End of group and "this is a group" are answers the caller branches on, not failures, so they
    // leave the last error at 0.
    fError = (code == flibEndOfGroup || code == flibChunkIsGroup) ? 0 : code;
    return code;
}

template <class W>
int awIffFileT<W>::endChunkRead()
{
    if (!fFile) return result(flibErrArguments);
    return result(flibOps<W>::skipChunk(fFile));
}

template <class W>
const void* awIffFileT<W>::chunkData(Offset length)
{
    if (!fFile) return nullptr;
    const void* data = flibOps<W>::chunkBytes(fFile, length);
    fError = data ? 0 : flibGetError();
    return data;
}

template <class W>
int awIffFileT<W>::beginChunk(const awIffTag& tag)
{
    // Passes -1 for a size that is not known yet.
    return beginChunk(tag, -1);
}

template <class W>
int awIffFileT<W>::beginChunk(const awIffTag& tag, Offset size)
{
    if (!fFile) return result(flibErrArguments);
    // In buffered mode the size argument is ignored, because the final size is the number of bytes
    // collected. Chunks cannot be nested, so a second one is refused and the first stays open.
    if (gBuffer.on) {
        if (gBuffer.fsIndex >= 0) {
            assert(!"awIffBuffer: a chunk is already open");
            return result(flibErrBufferedOpen);
        }
        awIffBuffer::Item item;
        item.tag = tag.value();
        item.bytes.reserve(awIffBuffer::kInitialBlock);
        gBuffer.items.push_back(std::move(item));
        gBuffer.fsIndex = static_cast<int>(gBuffer.items.size()) - 1;
        return result(0);
    }
    return result(flibOps<W>::beginChunk(fFile, tag.value(), size));
}

template <class W>
int awIffFileT<W>::endChunk()
{
    if (!fFile) return result(flibErrArguments);
    if (gBuffer.on) {
        assert(gBuffer.fsIndex >= 0 && "awIffBuffer::fsIndex >= -1");
        if (gBuffer.fsIndex < 0) return result(flibErrArguments);
        // Outside a group there is nothing to wait for: the chunk is complete, so it is written at
        // once with its true size and removed from the buffer.
        if (!gBuffer.fInGroup) {
            const awIffBuffer::Item item = std::move(gBuffer.items.back());
            gBuffer.items.pop_back();
            gBuffer.fsIndex = -1;
            return result(
                    flibOps<W>::writeChunk(fFile, item.tag, static_cast<Offset>(item.bytes.size()), item.bytes.data()));
        }
        // Inside a group the item stays in memory, and endGroup() or an overflow writes it later.
        gBuffer.fsIndex = -1;
        return result(0);
    }
    return result(flibOps<W>::endChunk(fFile));
}

// The memory behind the returned pointer belongs to FLIB, so the caller must not release it. tag
// and size are set only on success.
template <class W>
const void* awIffFileT<W>::readChunk(awIffTag& tag, Offset& size)
{
    if (!fFile) return nullptr;
    uint32_t value = 0;
    Offset chunkSize = 0;
    const void* data = flibOps<W>::readChunkToBuffer(fFile, &value, &chunkSize);
    fError = data ? 0 : flibGetError();
    if (data) {
        tag.set(value);
        size = chunkSize;
    }
    return data;
}

// Unlike readChunk(), this returns memory that the caller owns and gives back with MemRelease.
template <class W>
void* awIffFileT<W>::readChunkAlloc(awIffTag& tag, Offset& size)
{
    if (!fFile) return nullptr;
    uint32_t value = 0;
    Offset chunkSize = 0;
    void* data = flibOps<W>::readChunk(fFile, &value, &chunkSize);
    fError = data ? 0 : flibGetError();
    if (data) {
        tag.set(value);
        size = chunkSize;
    }
    return data;
}

template <class W>
int awIffFileT<W>::writeChunk(const awIffTag& tag, Offset size, const void* data)
{
    if (!fFile) return result(flibErrArguments);
    // Goes through the same three steps as separate calls, so the chunk joins the held group. If
    // the data overflows the buffer midway, the mode is off by the time endChunk() runs and the
    // chunk is closed in the file.
    if (gBuffer.on) {
        if (const int begun = beginChunk(tag, size)) return begun;
        if (size > 0 && writeChunkBytes(data, size) != size) return fError ? fError : result(flibErrSystem);
        return endChunk();
    }
    return result(flibOps<W>::writeChunk(fFile, tag.value(), size, data));
}

template <class W>
const void* awIffFileT<W>::readTaggedChunk(awIffTag& tag, awIffTag& prefix, Offset& size)
{
    Offset whole = 0;
    const auto* data = static_cast<const unsigned char*>(readChunk(tag, whole));
    if (!data) return nullptr;
    // The first four bytes are the prefix tag, so a shorter chunk cannot hold one. A chunk of
    // exactly 4 bytes is accepted and gives size 0.
    if (whole < 4) {
        result(flibErrSize);
        flibSetError(flibErrSize);
        return nullptr;
    }
    prefix.set(Platform::ByteReader(data, 4).U32BE());
    size = static_cast<Offset>(whole - 4);
    return data + 4;
}

template <class W>
void* awIffFileT<W>::readTaggedChunkAlloc(awIffTag& tag, awIffTag& prefix, Offset& size)
{
    Offset whole = 0;
    auto* data = static_cast<unsigned char*>(readChunkAlloc(tag, whole));
    if (!data) return nullptr;
    if (whole < 4) {
        // The caller gets null and so has no pointer to release; the block must be freed here.
        MemRelease(data);
        result(flibErrSize);
        flibSetError(flibErrSize);
        return nullptr;
    }
    prefix.set(Platform::ByteReader(data, 4).U32BE());
    size = static_cast<Offset>(whole - 4);
    // Moves the payload over the prefix so that the returned pointer is still the start of the
    // allocation and can be released. A 16-byte chunk gives back 12 bytes. The ranges overlap,
    // hence memmove.
    std::memmove(data, data + 4, static_cast<size_t>(size));
    return data;
}

template <class W>
int awIffFileT<W>::writeTaggedChunk(const awIffTag& tag, Offset size, const void* data, const awIffTag& prefix)
{
    if (!fFile) return result(flibErrArguments);
    if (size < 0 || static_cast<int64_t>(size) + 4 > std::numeric_limits<Offset>::max()) return result(flibErrSize);
    unsigned char bytes[4];
    const uint32_t value = prefix.value();
    bytes[0] = uint8_t(value >> 24);
    bytes[1] = uint8_t(value >> 16);
    bytes[2] = uint8_t(value >> 8);
    bytes[3] = uint8_t(value);
    // The prefix counts as part of the chunk, so 12 bytes of data make a chunk of size 16.
    return result(flibOps<W>::writeChunkWithPrefix(fFile, tag.value(), static_cast<Offset>(size + 4), data, bytes));
}

// The buffer used here comes from FLIB through the file handle and has nothing to do with gBuffer.
// Fill it, then call endBufferedChunk() with the length.
template <class W>
void* awIffFileT<W>::beginBufferedChunk(const awIffTag& tag, Offset size)
{
    if (!fFile) return nullptr;
    void* data = flibOps<W>::beginBufferedChunk(fFile, tag.value(), size);
    fError = data ? 0 : flibGetError();
    return data;
}

template <class W>
int awIffFileT<W>::endBufferedChunk(Offset length)
{
    if (!fFile) return result(flibErrArguments);
    return result(flibOps<W>::endBufferedChunk(fFile, length));
}

template <class W>
int awIffFileT<W>::enterGroup(awIffTag& type, awIffTag* groupTag)
{
    if (!fFile) return result(flibErrArguments);
    uint32_t tag = 0;
    uint32_t kind = 0;
    const int code = flibOps<W>::enterGroup(fFile, &tag, &kind);
    if (code == 0) {
        type.set(kind);
        if (groupTag) groupTag->set(tag);
    }
    // Meeting the end of the group or a plain chunk is an ordinary answer and leaves the last
    // error at 0; type and groupTag are then not changed.
    fError = (code == flibEndOfGroup || code == flibChunkNotGroup) ? 0 : code;
    return code;
}

template <class W>
int awIffFileT<W>::exitGroup()
{
    if (!fFile) return result(flibErrArguments);
    return result(flibOps<W>::leaveGroup(fFile));
}

template <class W>
int awIffFileT<W>::beginGroup(const awIffTag& groupTag, const awIffTag& type)
{
    if (!fFile) return result(flibErrArguments);
    if (gBuffer.on) {
        assert(!gBuffer.fInGroup && gBuffer.fsIndex == -1 && "!fInGroup && fsIndex == -1");
        // One group at a time can be held, so a group inside a buffered group is refused, as is a
        // group begun while a chunk is open.
        if (gBuffer.fInGroup || gBuffer.fsIndex != -1) return result(flibErrArguments);
        if (type.value() & 0x80000000u) return result(flibErrGroupType);
        // Must come before the fields are set, since reset() clears fInGroup.
        gBuffer.reset();
        gBuffer.groupTag = groupTag.value();
        gBuffer.groupType = type.value();
        gBuffer.fInGroup = true;
        return result(0);
    }
    return result(flibOps<W>::beginGroup(fFile, groupTag.value(), type.value()));
}

template <class W>
int awIffFileT<W>::endGroup()
{
    if (!fFile) return result(flibErrArguments);
    if (gBuffer.on) {
        assert(gBuffer.fInGroup && "fInGroup");
        // An open chunk must be ended first. The refusal leaves the group in memory, so the caller
        // can end the chunk and try again.
        if (!gBuffer.fInGroup || gBuffer.fsIndex != -1) return result(flibErrArguments);
        // The group with its exact size: the type and every item with its header and padding.
        const int64_t mask = W::HeaderSize == 8 ? 7 : 3;
        // Starts at 4 because the group's type word is counted in the group's size.
        int64_t size = 4;
        for (const auto& item : gBuffer.items) {
            size += W::HeaderSize + ((static_cast<int64_t>(item.bytes.size()) + mask) & ~mask);
        }
        // The items are taken out before reset(), which would clear them.
        std::vector<awIffBuffer::Item> items = std::move(gBuffer.items);
        const uint32_t tag = gBuffer.groupTag;
        const uint32_t type = gBuffer.groupType;
        gBuffer.reset();
        // Buffering covers a single group: the mode is off from here on, even if the writing below
        // fails.
        gBuffer.on = false;
        if (size > std::numeric_limits<Offset>::max()) return result(flibErrSize);
        // beginGroup() takes no size, so the group is opened as a chunk of known size. Its type is
        // written as the first four bytes, high byte first (0x4D594348 goes out as 4D 59 43 48),
        // and pushContext must follow before the items are written.
        int code = flibOps<W>::beginChunk(fFile, tag, static_cast<Offset>(size));
        unsigned char bytes[4] = {uint8_t(type >> 24), uint8_t(type >> 16), uint8_t(type >> 8), uint8_t(type)};
        if (!code && flibOps<W>::writeChunkData(fFile, bytes, 4) != 4)
            code = flibGetError() ? flibGetError() : flibErrSystem;
        if (!code) code = flibOps<W>::pushContext(fFile);
        if (code) return result(code);
        for (const auto& item : items) {
            code = flibOps<W>::writeChunk(fFile, item.tag, static_cast<Offset>(item.bytes.size()), item.bytes.data());
            if (code) break;
        }
        // The group is ended even after an item failed to write, but the item's error is the one
        // returned.
        const int ended = flibOps<W>::endGroup(fFile);
        return result(code ? code : ended);
    }
    return result(flibOps<W>::endGroup(fFile));
}

template <class W>
int awIffFileT<W>::skipGroup()
{
    if (!fFile) return result(flibErrArguments);
    return result(flibOps<W>::skipGroup(fFile));
}

template <class W>
char* awIffFileT<W>::readLine(char* buffer, int capacity)
{
    return fFile ? flibOps<W>::gets(fFile, buffer, capacity) : nullptr;
}

template <class W>
int awIffFileT<W>::writeText(const char* text, Offset length)
{
    if (!fFile || !text) return result(flibErrArguments);
    // The extra byte is the terminator, so text must be readable up to and including text[length].
    if (gBuffer.on && gBuffer.fsIndex >= 0) return bufferWrite(text, static_cast<Offset>(length + 1));
    return writeText(text);
}

template <class W>
int awIffFileT<W>::writeText(const char* text)
{
    if (!fFile || !text) return result(flibErrArguments);
    // The terminator is stored too: "abc" adds 4 bytes to the chunk.
    if (gBuffer.on && gBuffer.fsIndex >= 0) return bufferWrite(text, static_cast<Offset>(std::strlen(text) + 1));
    return result(flibOps<W>::puts(fFile, text));
}

template <class W>
int64_t awIffFileT<W>::memoryUsed(int64_t* overhead) const
{
    if (!fFile) {
        if (overhead) *overhead = 0;
        return 0;
    }
    return flibOps<W>::memoryUse(fFile, overhead);
}

template <class W>
awIffTag awIffFileT<W>::groupTag(int kind)
{
    // A header size of 16 selects the 8-byte family. Kind 1 gives CAT, 2 gives LIS and any other
    // value FOR, so kind 1 is CAT8 here and CAT4 in the narrower class.
    const uint32_t* tags = W::HeaderSize == 16 ? kGroupTags8 : kGroupTags4;
    return awIffTag(kind == 1 ? tags[1] : kind == 2 ? tags[2] : tags[0]);
}

// Walks the chunks of the current level and calls itself for each group. A callback that returns
// nonzero stops the whole walk, and its answer becomes the result. Without a handler the file's
// own callbacks are used.
template <class W>
int awIffFileT<W>::parse(Handler* handler)
{
    if (!fFile) return result(flibErrArguments);
    // Kind 3 selects index 2. The callbacks are copied once per level, so changing the handler's
    // kind during the walk affects groups entered later, not the level already running.
    const int set = handler ? handler->kind() - 1 : 0;
    auto chunkCallback = handler ? handler->chunk[set] : fChunk;
    auto formCallback = handler ? handler->formBegin[set] : fFormBegin;
    auto listCallback = handler ? handler->listBegin[set] : fListBegin;
    for (;;) {
        awIffTag tag;
        Offset size = 0;
        const int code = nextChunk(tag, size);
        if (code == 0) {
            const int answer = chunkCallback ? chunkCallback(*this, tag, size) : 0;
            if (answer != 0) {
                // An answer of 47 ends the walk like any other nonzero answer but is not recorded
                // as an error.
                if (answer != 47) fError = answer;
                return answer;
            }
            // Skips what the callback left unread, so the next pass starts at the following chunk.
            if (const int skipped = endChunkRead()) return skipped;
        } else if (code == flibEndOfGroup) {
            // The end of a group is reported to the chunk callback as a made-up chunk "GEND" of
            // size 0. Its answer is ignored.
            if (chunkCallback) chunkCallback(*this, awIffTag('G', 'E', 'N', 'D'), 0);
            return flibEndOfGroup;
        } else if (code == flibChunkIsGroup) {
            awIffTag type;
            awIffTag group;
            // The group is entered before its callback runs, so the callback finds the file
            // already inside it.
            if (const int entered = enterGroup(type, &group)) return entered;
            // Dropping the fourth character lets LIS4 and LIS8 match the same test. Groups that
            // are neither LIS nor PRO, CAT included, go to the form callback.
            const uint32_t family = group.value() >> 8;
            const bool listOrProp =
                    family == (flibTag('L', 'I', 'S', 0) >> 8) || family == (flibTag('P', 'R', 'O', 0) >> 8);
            const auto callback = listOrProp ? listCallback : formCallback;
            const int answer = callback ? callback(*this, group, type) : 0;
            if (answer != 0) {
                if (answer != 47) fError = answer;
                return answer;
            }
            const int walked = parse(handler);
            // A nested walk that reached its end returns flibEndOfGroup. Anything else is a stop
            // or an error and is passed up without leaving the group.
            if (walked != flibEndOfGroup) return walked;
            if (const int left = exitGroup()) return left;
        } else {
            if (code != 47) fError = code;
            return code;
        }
    }
}

template <class W>
int awIffFileT<W>::bufferWrite(const void* bytes, Offset length)
{
    if (!fFile) return result(flibErrArguments);
    assert(gBuffer.on && gBuffer.fsIndex >= 0 && "awIffBuffer::fsIndex >= 0");
    if (!gBuffer.on || gBuffer.fsIndex < 0) return result(flibErrArguments);
    if (length <= 0) return result(0);
    // With 65000 bytes held, adding 600 makes 65600, which is over the limit, so everything held
    // goes to the file first.
    if (gBuffer.total + length > awIffBuffer::kLimit) {
        if (const int flushed = flushBuffer(true)) return flushed;
        // The flush switched the mode off and left the current chunk open in the file, so this
        // call writes straight into that chunk and does not come back here.
        return writeChunkBytes(bytes, length) == length ? result(0) : (fError ? fError : result(flibErrSystem));
    }
    auto& item = gBuffer.items[static_cast<size_t>(gBuffer.fsIndex)];
    const auto* data = static_cast<const unsigned char*>(bytes);
    if (item.bytes.size() + static_cast<size_t>(length) > item.bytes.capacity()) {
        // Grows by at least 1024 bytes, or by the write plus 4 if that is more. With a capacity of
        // 1024 and 1000 bytes used, adding 100 gives 2048, while adding 3000 gives 4028.
        item.bytes.reserve(item.bytes.capacity()
                           + std::max<size_t>(static_cast<size_t>(length) + 4, awIffBuffer::kInitialBlock));
    }
    item.bytes.insert(item.bytes.end(), data, data + length);
    gBuffer.total += length;
    return result(0);
}

// Writes one held item. With leaveOpen the chunk is begun without a size and not ended, because
// more bytes for it are still to come.
template <class W>
int awIffFileT<W>::flushBufferedChunk(int index, bool leaveOpen)
{
    if (!fFile) return result(flibErrArguments);
    if (index < 0 || index >= static_cast<int>(gBuffer.items.size())) return result(flibErrArguments);
    const auto& item = gBuffer.items[static_cast<size_t>(index)];
    if (!leaveOpen) {
        return result(
                flibOps<W>::writeChunk(fFile, item.tag, static_cast<Offset>(item.bytes.size()), item.bytes.data()));
    }
    if (const int begun = flibOps<W>::beginChunk(fFile, item.tag, -1)) return result(begun);
    const auto length = static_cast<Offset>(item.bytes.size());
    if (length > 0 && flibOps<W>::writeChunkData(fFile, item.bytes.data(), length) != length) {
        return result(flibGetError() ? flibGetError() : flibErrSystem);
    }
    return result(0);
}

template <class W>
int awIffFileT<W>::flushBuffer(bool overflow)
{
    if (!fFile) return result(flibErrArguments);
    // Everything held so far goes out; the rest of the group is written straight to the file.
    const bool inGroup = gBuffer.fInGroup;
    const int open = gBuffer.fsIndex;
    int code = 0;
    // The group is begun without a size, since the rest of it is not known yet; endGroup() then
    // closes it through FLIB directly.
    if (inGroup) code = flibOps<W>::beginGroup(fFile, gBuffer.groupTag, gBuffer.groupType);
    for (int i = 0; !code && i < static_cast<int>(gBuffer.items.size()); ++i) {
        // Only the item still being filled stays open. It is the last one, so later writes
        // continue it in the file.
        code = flushBufferedChunk(i, i == open);
    }
    (void)overflow;
    // The buffer is emptied and switched off even when a write failed, so the held items are gone
    // after this call either way.
    gBuffer.reset();
    gBuffer.on = false;
    return result(code);
}

// Takes over an existing handle, which this object will then close. A different file that was open
// is closed first; attaching the handle already held only clears the error.
template <class W>
void awIffFileT<W>::attach(Handle* file)
{
    if (fFile && fFile != file) close();
    fFile = file;
    fError = 0;
}

// Copies one item, a chunk or a whole group with its contents, and returns 0. flibEndOfGroup means
// there was nothing left at this level, so a caller repeats the call until it is nonzero.
template <class W>
int awIffFileT<W>::copy(awIffFileT& source, awIffFileT& destination)
{
    awIffTag tag;
    Offset size = 0;
    const int code = source.nextChunk(tag, size);
    if (code == flibEndOfGroup) return flibEndOfGroup;
    if (code == 0) {
        awIffTag readTag;
        const void* data = source.readChunk(readTag, size);
        if (!data) return source.lastError() ? source.lastError() : flibErrShortRead;
        return destination.writeChunk(readTag, size, data);
    }
    if (code != flibChunkIsGroup) return code;
    awIffTag type;
    awIffTag group;
    if (const int entered = source.enterGroup(type, &group)) return entered;
    if (const int begun = destination.beginGroup(group, type)) return begun;
    int copied = 0;
    // Each call copies one member of the group. The loop should stop on flibEndOfGroup; any other
    // code is an error and returns with the group still open in both files.
    while ((copied = copy(source, destination)) == 0) {}
    if (copied != flibEndOfGroup) return copied;
    if (const int ended = destination.endGroup()) return ended;
    return source.exitGroup();
}

// The method bodies are in this source file, so both widths have to be instantiated here for other
// sources to link against them.
template class awIffHandlerT<flibWidth4>;
template class awIffHandlerT<flibWidth8>;
template class awIffFileT<flibWidth4>;
template class awIffFileT<flibWidth8>;

} // namespace Tessarine::fbx
