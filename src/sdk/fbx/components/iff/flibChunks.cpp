// The IFF chunk engine on FLIB handles: walking, entering and leaving groups, bounded chunk reads, and writing
// chunks and groups with padding, patched sizes, "GEND" chunks and end marks. One template for both widths.
//
// Every size read from a file is checked, in 64-bit arithmetic, against what is left of its group and (when
// the file's length is known) of the file before it bounds a read or sizes a block; input of unknown length is
// read in pieces, so a block never grows past the bytes that actually arrived. Groups nest at most
// flibMaxDepth deep.
#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/os/ByteReader.h"
#include "sdk/fbx/components/iff/flibFile.h"
#include "sdk/fbx/core/FbxMemory.h"

namespace Tessarine::fbx {

namespace {

// Walks and writes nested chunks through a stack of contexts kept in the handle: the last context
// describes the current level and its open chunk, the one before it the enclosing group. A tag of
// 0 means that no chunk is open. Reading goes from getChunk through readChunkData to skipChunk,
// writing from beginChunk through writeChunkData to endChunk. Entering a group pushes a context
// and leaving it pops one, which carries the bytes passed back into the group's own position. Each
// begin therefore needs its end at the same level, and finishAll closes what is still open for
// writing.
constexpr int64_t kUnknown = -16;
// Stands for no limit. It is larger than any real distance, so tests of the form "size > left"
// come out false by themselves, but it must be checked for before it is used in arithmetic.
constexpr int64_t kNoEnd = std::numeric_limits<int64_t>::max();
// Deepest nesting of groups accepted.
constexpr size_t kMaxDepth = 64;
// Input of unknown length is taken in pieces of this size.
constexpr int64_t kReadPiece = 1 << 20;

// GEND closes a group from the inside. PATH and INCL are recognised as control chunks too, but
// getChunk answers them with flibErrNotSupported.
constexpr uint32_t kGend = flibTag('G', 'E', 'N', 'D');
constexpr uint32_t kPath = flibTag('P', 'A', 'T', 'H');
constexpr uint32_t kIncl = flibTag('I', 'N', 'C', 'L');
// Tag of the end mark that follows the data of a chunk of stream size. Its size field is 0x80 and
// then zeros, which tells it from data that happens to hold the same four letters.
constexpr uint32_t kEovc = flibTag('E', 'O', 'V', 'C');
// When read, chunks with these three tags get their size from the data that follows, not from
// their header; see tagTest.
constexpr uint32_t kFram = flibTag('F', 'R', 'A', 'M');
constexpr uint32_t kGrup = flibTag('G', 'R', 'U', 'P');
constexpr uint32_t kShap = flibTag('S', 'H', 'A', 'P');

// One accepted group tag. The mask is the alignment of the group's contents minus one, so 3 pads
// to multiples of 4 and 7 to multiples of 8; classBits go into the context's flags.
struct GroupRow {
    uint32_t tag;
    int64_t mask;
    uint32_t classBits;
};

// tagTest stores these bits in the context's flags, where they are later tested with the flibClass
// constants, for example whether a group may stand at top level or may hold a property group.
constexpr uint32_t kFormBits = 0x1160000, kCatBits = 0x1260000, kListBits = 0x14E0000, kPropBits = 0x1820000;

constexpr GroupRow kGroupRows[] = {
        {flibTag('F', 'O', 'R', '4'), 3, kFormBits}, {flibTag('F', 'O', 'R', 'M'), 1, kFormBits},
        {flibTag('F', 'O', 'R', '8'), 7, kFormBits}, {flibTag('C', 'A', 'T', '4'), 3, kCatBits},
        {flibTag('C', 'A', 'T', ' '), 1, kCatBits},  {flibTag('C', 'A', 'T', '8'), 7, kCatBits},
        {flibTag('L', 'I', 'S', '4'), 3, kListBits}, {flibTag('L', 'I', 'S', 'T'), 1, kListBits},
        {flibTag('L', 'I', 'S', '8'), 7, kListBits}, {flibTag('P', 'R', 'O', '4'), 3, kPropBits},
        {flibTag('P', 'R', 'O', 'P'), 1, kPropBits}, {flibTag('P', 'R', 'O', '8'), 7, kPropBits},
};

// The mask must be one less than a power of two. With mask 3, 5 becomes (5 + 3) & ~3 = 8 and 8
// stays 8; a mask of 0 leaves the value as it is.
int64_t roundUp(int64_t value, int64_t mask) { return mask > 0 ? (value + mask) & ~mask : value; }

// Fills the field from its last byte backwards, so the most significant byte comes first: 0x1234
// in four bytes is written as 00 00 12 34.
void putBig(unsigned char* out, uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i) {
        out[i] = static_cast<unsigned char>(value & 0xFF);
        value >>= 8;
    }
}

// A big-endian word of 4 or 8 bytes the caller has read whole.
uint64_t getBig(const unsigned char* in, int bytes)
{
    Platform::ByteReader reader(in, size_t(bytes));
    return bytes == 8 ? reader.U64BE() : reader.U32BE();
}

// The header of a chunk in the width's form.
template <class W>
void encodeHeader(unsigned char* out, uint32_t tag, typename W::Offset size)
{
    putBig(out, tag, 4);
    if constexpr (W::HeaderSize == 8) {
        putBig(out + 4, static_cast<uint32_t>(size), 4);
    } else {
        // In the 16-byte form the four bytes after the tag stay zero and the size stands at offset
        // 8. In both forms the size field thus ends right where the data begins, which endChunk
        // and insertBytes rely on to find it again.
        putBig(out + 4, 0, 4);
        putBig(out + 8, static_cast<uint64_t>(size), 8);
    }
}

// Decodes a size field; false for a negative size that is none of the unknown markers.
template <class W>
bool decodeSize(const unsigned char* header, typename W::Offset& size)
{
    if constexpr (W::HeaderSize == 8) {
        const auto raw = static_cast<uint32_t>(getBig(header + 4, 4));
        size = static_cast<int32_t>(raw);
        // 0x80000000 to 0x80000003 are accepted as markers of an unknown size and come out
        // negative; 0x80000004 up to 0xFFFFFFFF are refused.
        return raw < 0x80000000u || raw <= 0x80000003u;
    } else {
        const uint64_t raw = getBig(header + 8, 8);
        size = static_cast<int64_t>(raw);
        // The same four markers in 64 bits: 0x80000000 in the upper half and 0 to 3 in the lower
        // half.
        return raw < 0x8000000000000000ull || ((raw >> 32) == 0x80000000u && (raw & 0xFFFFFFFFu) <= 3);
    }
}

template <class W>
bool isSequential(const flibHandle<W>* handle)
{
    return (handle->flags & flibFlagSequential) != 0;
}

template <class W>
bool isMemory(const flibHandle<W>* handle)
{
    // Both the flag and the pointer are required, because callers use handle->memory directly
    // after this test.
    return (handle->flags & flibFlagMemory) != 0 && handle->memory;
}

// Records the code as the engine's last error and returns it, so an int method can fail in one
// statement. Methods that return a pointer call it for the recording alone and then return null.
template <class W>
int fail(int code)
{
    flibSetError(code);
    return code;
}

// Bytes of the file left after the position, or kNoEnd when the length is not known.
template <class W>
int64_t fileLeft(const flibHandle<W>* handle)
{
    if (isSequential(handle) || handle->extent == kUnknown || handle->extent < 0) return kNoEnd;
    // A position beyond the known length counts as nothing left, not as a negative amount.
    return std::max<int64_t>(0, static_cast<int64_t>(handle->extent) - handle->contexts.back().offset);
}

// Room left in the enclosing group, kNoEnd at the top level or in a group of unknown size.
template <class W>
int64_t groupLeft(const flibHandle<W>* handle)
{
    // With fewer than two contexts there is no enclosing group. Otherwise the group is the last
    // context but one, and its end was fixed by pushContext when the group was entered.
    const size_t levels = handle->contexts.size();
    if (levels < 2) return kNoEnd;
    const int64_t end = handle->contexts[levels - 2].end;
    if (end == kNoEnd) return kNoEnd;
    // This can be negative: when the group's size does not count the padding of its last chunk,
    // stepping over that padding passes the end. getChunk takes zero and less as the end of the
    // group.
    return end - handle->contexts.back().offset;
}

} // namespace

// Classifies a tag and records it in the current context with its size, alignment and class bits,
// for reading and writing alike. On failure the tag is set back to 0, so no chunk counts as open.
// Neither the place of a property group inside its parent nor the fit of the size is checked here;
// the callers do that.
template <class W>
int flibOps<W>::tagTest(Handle* handle, uint32_t tag, Offset size)
{
    flibSetError(0);
    auto& context = handle->contexts.back();
    const bool top = handle->contexts.size() < 2;
    // The top level has no parent and counts as aligned to 2 bytes.
    const int64_t parentMask = top ? 1 : handle->contexts[handle->contexts.size() - 2].alignMask;
    context.tag = tag;
    context.size = size;
    context.flags &= ~flibClassMask;
    const uint32_t family = tag >> 8;
    // Compares only the first three letters, so that an unlisted last letter can be judged
    // separately below.
    const bool isFamily = family == (flibTag('F', 'O', 'R', 0) >> 8) || family == (flibTag('C', 'A', 'T', 0) >> 8)
                          || family == (flibTag('L', 'I', 'S', 0) >> 8) || family == (flibTag('P', 'R', 'O', 0) >> 8);
    if (isFamily) {
        for (const GroupRow& row : kGroupRows) {
            if (row.tag != tag) continue;
            // A property group cannot stand at top level. Leaving the loop leads to one of the two
            // errors below: "PRO4" ends in a digit and gives flibErrGroupWidth, "PROP" gives
            // flibErrTopLevel.
            if (top && (row.classBits & flibClassProp)) break;
            // A group never loosens the alignment of the group around it: "FORM" (mask 1) inside
            // "FOR8" (mask 7) keeps 7.
            context.alignMask = static_cast<Offset>(std::max(parentMask, row.mask));
            context.flags |= row.classBits;
            // A group always holds at least its type word, so a size of 0 is taken as a size not
            // filled in yet, and the group is then walked to its end instead of being bounded.
            if (size == 0) context.size = W::PatchSize;
            return 0;
        }
        const char last = static_cast<char>(tag & 0xFF);
        // A group name with an unlisted digit, such as "FOR5", is an error. With another last
        // letter, such as "FORX", the tag goes on as an ordinary data chunk, which is allowed
        // inside a group only.
        if (last >= '0' && last <= '9') {
            context.tag = 0;
            return fail<W>(flibErrGroupWidth);
        }
    }
    if (top) {
        context.tag = 0;
        return fail<W>(flibErrTopLevel);
    }
    if (tag == kGend || tag == kPath || tag == kIncl) {
        // Control chunks are aligned to at least 4 bytes, even in a group whose own alignment is
        // 2.
        context.alignMask = static_cast<Offset>(std::max<int64_t>(parentMask, 3));
        context.flags |= flibClassControl;
        return 0;
    }
    context.alignMask = static_cast<Offset>(parentMask);
    context.flags |= flibClassData;
    if (handle->direction == 1 && (tag == kFram || tag == kGrup || tag == kShap)) {
        // These chunks are sized by what follows: the distance to the next of these tags within the next
        // 4096 bytes of the group (at even distances), else all of those bytes.
        unsigned char ahead[4096];
        const int64_t room = groupLeft(handle);
        const auto wanted =
                static_cast<Offset>(std::min<int64_t>(sizeof ahead, room == kNoEnd ? int64_t(sizeof ahead) : room));
        // Near the end of the input fewer bytes than wanted may come. The bytes are only looked
        // at, so they are put back at once and the chunk's data can be read normally afterwards.
        const Offset got = wanted > 0 ? read(handle, ahead, wanted) : 0;
        if (got > 0) unread(handle, ahead, got);
        // A short read is expected here and must not show up as an error of the caller's
        // operation.
        flibSetError(0);
        int64_t found = std::max<Offset>(got, 0);
        // The search starts at distance 0, so data that opens with one of the tags gives size 0.
        // With 10 bytes read and a tag at distance 6 the size becomes 6; without a tag it is 10.
        for (int64_t at = 0; at + 4 <= got; at += 2) {
            const auto next = static_cast<uint32_t>(getBig(ahead + at, 4));
            if (next == kFram || next == kGrup || next == kShap) {
                found = at;
                break;
            }
        }
        handle->contexts.back().size = static_cast<Offset>(found);
    }
    return 0;
}

// Makes the open group the enclosing one and starts an empty context for its contents. The group's
// type word must have been read or written before, because the contents start at the current
// offset.
template <class W>
int flibOps<W>::pushContext(Handle* handle)
{
    // The first context is the top level, so the 64th nested group is still accepted and the 65th
    // is refused. This also bounds the recursion in leaveGroup.
    if (handle->contexts.size() > kMaxDepth) return fail<W>(flibErrSize);
    auto& parent = handle->contexts.back();
    // The group's data began at its offset minus what of it was consumed (its type word).
    parent.end = parent.size < 0
                         ? kNoEnd
                         : static_cast<int64_t>(parent.offset) - parent.position + static_cast<int64_t>(parent.size);
    flibContext<W> child;
    child.alignMask = parent.alignMask;
    child.offset = parent.offset;
    child.depth = static_cast<Offset>(parent.depth + 1);
    handle->contexts.push_back(child);
    return 0;
}

// Returns to the enclosing group and counts all that was passed inside it as its data. With the
// group at offset 16 and position 4 and the contents ending at 112, the position becomes 4 + 96 =
// 100. endChunk takes the size of a written group from this. The top-level context is never
// removed.
template <class W>
void flibOps<W>::popContext(Handle* handle)
{
    if (handle->contexts.size() < 2) return;
    const flibContext<W> child = handle->contexts.back();
    handle->contexts.pop_back();
    auto& parent = handle->contexts.back();
    parent.position = static_cast<Offset>(parent.position + (child.offset - parent.offset));
    parent.offset = child.offset;
}

// Opens the next chunk at the current level by reading its header and, for a group, its type word
// as well. Returns 0 for a data chunk, flibChunkIsGroup for a group, flibEndOfGroup when nothing
// follows, else an error. The chunk stays open until skipChunk or leaveGroup closes it.
template <class W>
int flibOps<W>::getChunk(Handle* handle, uint32_t* tag, Offset* size)
{
    if (!handle) return fail<W>(flibErrArguments);
    auto* context = &handle->contexts.back();
    // While a chunk is open, the call repeats its answer and reads nothing. This lets enterGroup
    // follow a call made by the user, and a "GEND" already met goes on reporting the end of the
    // group.
    if (context->tag != 0) {
        if (context->tag == kGend) return flibEndOfGroup;
        if (tag) *tag = context->tag;
        if (size) *size = context->size;
        return (context->flags & flibClassGroup) ? flibChunkIsGroup : 0;
    }
    const bool top = handle->contexts.size() < 2;
    const int64_t room = groupLeft(handle);
    if (!top && room != kNoEnd) {
        // Exactly nothing left, or a position past the end through padding, is the normal end. A
        // few bytes left that cannot hold a header are an error.
        if (room <= 0) return flibEndOfGroup;
        if (room < W::HeaderSize) return fail<W>(flibErrNoRoom);
    }
    unsigned char header[W::HeaderSize];
    // Input that stops before a whole header is complete is treated as the end of the group too.
    if (read(handle, header, static_cast<Offset>(W::HeaderSize)) < W::HeaderSize) return flibEndOfGroup;
    context = &handle->contexts.back();
    context->flags |= flibStateHeaderRead;
    context->position = 0;
    const auto chunkTag = static_cast<uint32_t>(getBig(header, 4));
    Offset chunkSize = 0;
    if (!decodeSize<W>(header, chunkSize)) return fail<W>(top ? flibErrTopLevel : flibErrSize);
    if (chunkSize >= 0) {
        // The chunk with its header must fit into what is left of its group, and its data into the file.
        if (room != kNoEnd && static_cast<int64_t>(chunkSize) > room - W::HeaderSize) return fail<W>(flibErrSize);
        if (static_cast<int64_t>(chunkSize) > fileLeft(handle)) return fail<W>(flibErrSize);
    }
    if (const int failed = tagTest(handle, chunkTag, chunkSize)) return failed;
    context = &handle->contexts.back();
    if (top && !(context->flags & flibClassTopLevel)) {
        context->tag = 0;
        return fail<W>(flibErrTopLevel);
    }
    // A property group is accepted only directly inside a group whose class allows it.
    if ((context->flags & flibClassProp)
        && (top || !(handle->contexts[handle->contexts.size() - 2].flags & flibClassHoldsProp))) {
        context->tag = 0;
        return fail<W>(flibErrPropOutsideList);
    }
    if (context->flags & flibClassGroup) {
        // Sizes 1 to 3 cannot hold the type word. A size of 0 no longer occurs here, as tagTest
        // has turned it into an unknown size.
        if (context->size >= 0 && context->size < 4) {
            context->tag = 0;
            return fail<W>(flibErrSize);
        }
        unsigned char type[4];
        // The type word is read as chunk data so that position becomes 4; pushContext and the
        // "GEND" distance below both count on that.
        if (readChunkData(handle, type, 4) != 4) {
            handle->contexts.back().tag = 0;
            const int32_t code = flibGetError();
            return code ? code : fail<W>(flibErrShortRead);
        }
        context = &handle->contexts.back();
        context->groupType = static_cast<uint32_t>(getBig(type, 4));
    } else if (context->flags & flibClassControl) {
        if (context->tag == kGend) {
            auto& parent = handle->contexts[handle->contexts.size() - 2];
            // Length of the group from its type word up to and including this "GEND" header. With
            // data from 12, the contents from 16 and the header ending at 40, it is 40 - 16 + 4 =
            // 28. The 4 stands for the type word.
            const int64_t distance = static_cast<int64_t>(context->offset) - parent.offset + 4;
            // A group whose size was left open gets it now. A known size must match exactly, and a
            // group of stream size keeps its marker.
            if (parent.size == W::PatchSize) {
                parent.size = static_cast<Offset>(distance);
            } else if (parent.size >= 0 && parent.size != distance) {
                return fail<W>(flibErrGroupEnd);
            }
            return flibEndOfGroup;
        }
        context->tag = 0;
        return fail<W>(flibErrNotSupported);
    }
    if (tag) *tag = context->tag;
    if (size) *size = context->size;
    return (context->flags & flibClassGroup) ? flibChunkIsGroup : 0;
}

// Closes the open chunk and moves behind its data and padding, however much of the data was read
// before. For a group or control chunk only the record is dropped and the position does not move;
// skipGroup is what passes over a group's contents.
template <class W>
int flibOps<W>::skipChunk(Handle* handle)
{
    if (!handle) return fail<W>(flibErrArguments);
    auto& context = handle->contexts.back();
    if (context.tag == 0) return 0;
    const uint32_t classBits = context.flags;
    context.tag = 0;
    context.flags &= ~(flibClassMask | flibStateHeaderRead);
    if (classBits & (flibClassGroup | flibClassControl)) return 0;
    int64_t size = context.size;
    // The length of a stream chunk is not recorded, so the search for its end mark starts where
    // reading stopped, rounded up to the word grid on which the writer placed the mark.
    const bool streamSize = context.size == W::StreamSize;
    if (streamSize) {
        size = context.position;
    } else if (size < 0) {
        return fail<W>(isSequential(handle) ? flibErrSize : flibErrUnknownSkip);
    }
    // Stream chunks were padded to the width's word as well (see endChunk).
    const int64_t mask = streamSize ? std::max<int64_t>(context.alignMask, W::UnknownPadding - 1) : context.alignMask;
    // The part still ahead: a size of 5 with mask 3 and 2 bytes already read gives 8 - 2 = 6.
    const int64_t forward = roundUp(size, mask) - context.position;
    if (forward > 0) {
        if (const int failed = seek(handle, static_cast<Offset>(forward), 1)) return failed;
    }
    if (!streamSize) return 0;
    // Data of a chunk written to a stream ends with the end mark: look for it word by word.
    unsigned char word[4];
    while (read(handle, word, 4) == 4) {
        if (getBig(word, 4) != kEovc) continue;
        unsigned char rest[W::HeaderSize - 4];
        const Offset got = read(handle, rest, static_cast<Offset>(sizeof rest));
        // The rest of the mark differs by width: the size field follows the tag directly in the
        // 8-byte form and after four more bytes in the 16-byte form.
        const unsigned char* size_field = rest + (W::HeaderSize == 8 ? 0 : 4);
        const int sizeBytes = W::HeaderSize == 8 ? 4 : 8;
        if (got == static_cast<Offset>(sizeof rest) && size_field[0] == 0x80
            && std::all_of(size_field + 1, size_field + sizeBytes, [](unsigned char b) { return b == 0; })) {
            return 0;
        }
        // The letters were data after all. What followed them is put back, because the real mark
        // may begin in any of those words.
        if (got > 0) unread(handle, rest, got);
    }
    return fail<W>(flibErrNoEndMark);
}

// Reads at most what is left of the open chunk and advances its position. A longer request is cut
// and flagged with flibErrOverrun: with size 10, position 8 and count 4, two bytes are read.
// Callers therefore have to compare the result with what they asked for.
template <class W>
typename flibOps<W>::Offset flibOps<W>::readChunkData(Handle* handle, void* buffer, Offset count)
{
    if (!handle || !buffer || count <= 0) return 0;
    auto& context = handle->contexts.back();
    using Unsigned = std::make_unsigned_t<Offset>;
    // The subtraction is unsigned so that one test serves unknown sizes too: a negative marker
    // becomes a very large number and leaves the read practically unbounded.
    const Unsigned left = static_cast<Unsigned>(context.size) - static_cast<Unsigned>(context.position);
    if (static_cast<Unsigned>(count) > left) {
        flibSetError(flibErrOverrun);
        count = static_cast<Offset>(left);
        if (count <= 0) return 0;
    }
    const Offset got = read(handle, buffer, count);
    auto& after = handle->contexts.back();
    after.position = static_cast<Offset>(after.position + got);
    // An error already set, such as the overrun above, is kept. Otherwise the code tells no data
    // at all from input that broke off, and the latter differs between sequential and other files.
    if (got < count && flibGetError() == 0) {
        flibSetError(got == 0 ? flibErrNoData : isSequential(handle) ? flibErrTruncated : flibErrShortRead);
    }
    return got;
}

template <class W>
typename flibOps<W>::Offset flibOps<W>::unreadChunkData(Handle* handle, const void* bytes, Offset count)
{
    if (!handle || count <= 0) return 0;
    auto& context = handle->contexts.back();
    // Giving back more than was taken from this chunk would reach into its header, so the request
    // is refused as a whole.
    if (count > context.position) {
        flibSetError(flibErrOverrun);
        return 0;
    }
    const Offset done = unread(handle, bytes, count);
    handle->contexts.back().position = static_cast<Offset>(handle->contexts.back().position - done);
    return done;
}

// Appends to the open chunk. Unlike readChunkData it does not cut a request that is too long:
// nothing is written and flibErrOverrun is set, so a chunk of declared size never runs over. For
// sizes still unknown the unsigned difference is very large and lets the data pass.
template <class W>
typename flibOps<W>::Offset flibOps<W>::writeChunkData(Handle* handle, const void* bytes, Offset count)
{
    if (!handle || count <= 0) return 0;
    auto& context = handle->contexts.back();
    using Unsigned = std::make_unsigned_t<Offset>;
    if (static_cast<Unsigned>(count) > static_cast<Unsigned>(context.size) - static_cast<Unsigned>(context.position)) {
        flibSetError(flibErrOverrun);
        return 0;
    }
    const Offset done = write(handle, bytes, count);
    handle->contexts.back().position = static_cast<Offset>(handle->contexts.back().position + done);
    return done;
}

namespace {

// Reads count bytes of the current chunk into the vector (grown, never shrunk; the bytes start at its front).
// Input of unknown length is taken in pieces, so that the vector never grows far past what arrived. False
// (error set) when fewer came.
template <class W>
bool readChunkInto(flibHandle<W>* handle, int64_t count, std::vector<unsigned char>& out)
{
    if (count > fileLeft(handle)) {
        flibSetError(flibErrSize);
        return false;
    }
    const bool known = fileLeft(handle) != kNoEnd;
    int64_t done = 0;
    while (done < count) {
        // When the length of the input is known, the whole count is read at once. Otherwise a
        // chunk that claims 100 MiB but delivers 1.5 MiB makes the vector grow to 2 MiB and no
        // further.
        const int64_t piece = known ? count - done : std::min<int64_t>(count - done, kReadPiece);
        if (out.size() < static_cast<size_t>(done + piece)) {
            try {
                out.resize(static_cast<size_t>(done + piece));
            } catch (...) {
                flibSetError(flibErrMemory);
                return false;
            }
        }
        const auto got = flibOps<W>::readChunkData(handle, out.data() + done, static_cast<typename W::Offset>(piece));
        done += got;
        if (got < piece) return false;
    }
    return true;
}

// Reads the data of a chunk written to a stream (size unknown, 0x80000002) whole: the words up to its end
// mark, padding included. The chunk is consumed with its mark. False (error 15) when the input ends first.
template <class W>
bool readStreamChunk(flibHandle<W>* handle, std::vector<unsigned char>& out, int64_t& length)
{
    using Ops = flibOps<W>;
    length = 0;
    unsigned char word[4];
    for (;;) {
        if (Ops::read(handle, word, 4) != 4) {
            flibSetError(flibErrNoEndMark);
            return false;
        }
        if (getBig(word, 4) == kEovc) {
            unsigned char rest[W::HeaderSize - 4];
            const auto got = Ops::read(handle, rest, static_cast<typename W::Offset>(sizeof rest));
            const unsigned char* sizeField = rest + (W::HeaderSize == 8 ? 0 : 4);
            const int sizeBytes = W::HeaderSize == 8 ? 4 : 8;
            if (got == static_cast<typename W::Offset>(sizeof rest) && sizeField[0] == 0x80
                && std::all_of(sizeField + 1, sizeField + sizeBytes, [](unsigned char b) { return b == 0; })) {
                break;
            }
            if (got > 0) Ops::unread(handle, rest, got);
        }
        if (out.size() < static_cast<size_t>(length + 4)) {
            try {
                // Doubling keeps the number of reallocations low while four bytes are added at a
                // time. The vector can end up longer than the data, so only length tells how much
                // of it is valid.
                out.resize(static_cast<size_t>(std::max<int64_t>(length + 4, length * 2)));
            } catch (...) {
                flibSetError(flibErrMemory);
                return false;
            }
        }
        std::memcpy(out.data() + length, word, 4);
        length += 4;
    }
    // The words were read past the chunk's own count, so the position is set here; both callers
    // hand it out as the chunk's size. Clearing the tag closes the chunk, whose padding and mark
    // are already behind the position.
    auto& context = handle->contexts.back();
    context.position =
            static_cast<typename W::Offset>(std::min<int64_t>(length, std::numeric_limits<typename W::Offset>::max()));
    context.tag = 0;
    context.flags &= ~(flibClassMask | flibStateHeaderRead);
    return true;
}

} // namespace

// Reads raw bytes from the current offset without regard to the open chunk, whose position stays
// unchanged. The length of the input must be known. For files in memory the result points into
// that memory; otherwise it is the handle's shared buffer, which a later buffered operation
// overwrites.
template <class W>
void* flibOps<W>::readBlock(Handle* handle, Offset count)
{
    if (!handle) return nullptr;
    const int64_t at = handle->contexts.back().offset;
    if (count < 0 || handle->extent < 0 || static_cast<int64_t>(count) > static_cast<int64_t>(handle->extent) - at) {
        fail<W>(flibErrSize);
        return nullptr;
    }
    if (isMemory(handle)) {
        if (static_cast<int64_t>(count) > handle->memoryLimit - at) {
            fail<W>(flibErrSize);
            return nullptr;
        }
        handle->contexts.back().offset = static_cast<Offset>(at + count);
        return handle->memory + at;
    }
    try {
        // At least one byte is kept so that an empty request still returns a pointer, null being
        // the sign of failure.
        handle->chunkBuffer.resize(std::max<size_t>(static_cast<size_t>(count), 1));
    } catch (...) {
        fail<W>(flibErrMemory);
        return nullptr;
    }
    if (read(handle, handle->chunkBuffer.data(), count) != count) return nullptr;
    return handle->chunkBuffer.data();
}

// Gives access to bytes of the open chunk. In memory this is a pointer to the current place and
// nothing moves; from a file the bytes are read into the shared buffer and offset and position
// advance. Callers have to allow for this difference, as readChunkToBuffer does.
template <class W>
void* flibOps<W>::chunkBytes(Handle* handle, Offset count)
{
    if (!handle) return nullptr;
    if (count < 0) {
        fail<W>(flibErrSize);
        return nullptr;
    }
    if (isMemory(handle)) {
        const int64_t at = handle->contexts.back().offset;
        if (static_cast<int64_t>(count) > handle->memoryLimit - at) {
            fail<W>(flibErrSize);
            return nullptr;
        }
        return handle->memory + at;
    }
    std::vector<unsigned char>& buffer = handle->chunkBuffer;
    if (!readChunkInto<W>(handle, count, buffer)) return nullptr;
    if (buffer.empty()) buffer.resize(1);
    return buffer.data();
}

// Reads the next data chunk whole into a new block, which the caller releases with MemRelease.
// Null also comes back at the end of the group and when the next chunk is a group, so null alone
// is no proof of an error. Tag and size are set only on success.
template <class W>
void* flibOps<W>::readChunk(Handle* handle, uint32_t* tag, Offset* size)
{
    if (!handle) return nullptr;
    if (handle->contexts.size() < 2) {
        fail<W>(flibErrNoGroup);
        return nullptr;
    }
    uint32_t chunkTag = 0;
    Offset chunkSize = 0;
    if (getChunk(handle, &chunkTag, &chunkSize) != 0) return nullptr;
    if (chunkSize == W::StreamSize) {
        std::vector<unsigned char> data;
        int64_t length = 0;
        if (!readStreamChunk<W>(handle, data, length)) return nullptr;
        // Even an empty chunk gets a block of one byte, so that success never returns null.
        void* block = MemReallocate(nullptr, std::max<size_t>(static_cast<size_t>(length), 1));
        if (!block) {
            fail<W>(flibErrMemory);
            return nullptr;
        }
        if (length > 0) std::memcpy(block, data.data(), static_cast<size_t>(length));
        if (tag) *tag = chunkTag;
        if (size) *size = handle->contexts.back().position;
        return block;
    }
    if (chunkSize < 0) {
        fail<W>(flibErrSize);
        return nullptr;
    }
    if (static_cast<int64_t>(chunkSize) > fileLeft(handle)) {
        fail<W>(flibErrSize);
        return nullptr;
    }
    void* block = nullptr;
    if (fileLeft(handle) != kNoEnd) {
        // The length is known to be there: read straight into the caller's block.
        block = MemReallocate(nullptr, std::max<size_t>(static_cast<size_t>(chunkSize), 1));
        if (!block) {
            fail<W>(flibErrMemory);
            return nullptr;
        }
        if (chunkSize > 0 && readChunkData(handle, block, chunkSize) != chunkSize) {
            MemRelease(block);
            return nullptr;
        }
    } else {
        // The claimed size cannot be checked beforehand here, so the data is collected in pieces
        // first and the caller's block is allocated only once all of it has arrived.
        std::vector<unsigned char> data;
        if (!readChunkInto<W>(handle, chunkSize, data)) return nullptr;
        block = MemReallocate(nullptr, std::max<size_t>(static_cast<size_t>(chunkSize), 1));
        if (!block) {
            fail<W>(flibErrMemory);
            return nullptr;
        }
        if (chunkSize > 0) std::memcpy(block, data.data(), static_cast<size_t>(chunkSize));
    }
    if (tag) *tag = chunkTag;
    if (size) *size = chunkSize;
    // The data has been consumed, so this only passes the padding and closes the chunk.
    skipChunk(handle);
    return block;
}

// Same walk as readChunk, but without a new block: the result lies in the shared buffer or, for
// files in memory, in that memory itself. It must be used or copied before the next operation that
// fills the buffer, and the caller must not release it.
template <class W>
void* flibOps<W>::readChunkToBuffer(Handle* handle, uint32_t* tag, Offset* size)
{
    if (!handle) return nullptr;
    if (handle->contexts.size() < 2) {
        fail<W>(flibErrNoGroup);
        return nullptr;
    }
    uint32_t chunkTag = 0;
    Offset chunkSize = 0;
    if (getChunk(handle, &chunkTag, &chunkSize) != 0) return nullptr;
    if (chunkSize == W::StreamSize) {
        int64_t length = 0;
        if (!readStreamChunk<W>(handle, handle->chunkBuffer, length)) return nullptr;
        if (handle->chunkBuffer.empty()) handle->chunkBuffer.resize(1);
        if (tag) *tag = chunkTag;
        if (size) *size = handle->contexts.back().position;
        return handle->chunkBuffer.data();
    }
    if (chunkSize < 0) {
        fail<W>(flibErrSize);
        return nullptr;
    }
    void* data = chunkBytes(handle, chunkSize);
    if (!data) return nullptr;
    if (isMemory(handle)) {
        // Memory is addressed in place: step over the data before the padding is skipped.
        auto& context = handle->contexts.back();
        context.offset = static_cast<Offset>(context.offset + chunkSize);
        context.position = chunkSize;
    }
    if (tag) *tag = chunkTag;
    if (size) *size = chunkSize;
    skipChunk(handle);
    return data;
}

// Writes a chunk header and opens the chunk for writeChunkData. A negative size means "not known
// yet" and is settled by endChunk. A chunk still open at this level is not ended here, so endChunk
// has to come first.
template <class W>
int flibOps<W>::beginChunk(Handle* handle, uint32_t tag, Offset size)
{
    if (!handle) return fail<W>(flibErrArguments);
    if (const int failed = tagTest(handle, tag, size)) return failed;
    auto& context = handle->contexts.back();
    const Offset tested = context.size;
    // Until the header has been written no chunk counts as open, so a failure on the way leaves
    // nothing for endChunk to finish.
    context.tag = 0;
    const bool top = handle->contexts.size() < 2;
    if (top && !(context.flags & flibClassTopLevel)) return fail<W>(flibErrTopLevel);
    if ((context.flags & flibClassProp)
        && (top || !(handle->contexts[handle->contexts.size() - 2].flags & flibClassHoldsProp))) {
        return fail<W>(flibErrPropOutsideList);
    }
    Offset declared = size < 0 ? W::PatchSize : tested;
    // A sequential file cannot go back to fill in the size, so the header keeps the stream marker
    // and the end is marked in the data instead.
    if (declared == W::PatchSize && isSequential(handle)) declared = W::StreamSize;
    if (declared >= 0) {
        const int64_t room = groupLeft(handle);
        // The header has not been written yet and needs its place in the group as well.
        if (room != kNoEnd && static_cast<int64_t>(declared) > room - W::HeaderSize) return fail<W>(flibErrOverrun);
    }
    unsigned char header[W::HeaderSize];
    encodeHeader<W>(header, tag, declared);
    if (write(handle, header, static_cast<Offset>(W::HeaderSize)) != W::HeaderSize) {
        const int32_t code = flibGetError();
        return code ? code : fail<W>(flibErrSystem);
    }
    auto& written = handle->contexts.back();
    written.flags |= flibStateWriting;
    written.position = 0;
    written.size = declared;
    written.tag = tag;
    return 0;
}

// Completes the chunk being written: padding, then its size or end mark, then a cleared context. A
// chunk opened for reading is passed to skipChunk instead, so the call fits both directions. The
// context is cleared after an error too, so the level can be used again.
template <class W>
int flibOps<W>::endChunk(Handle* handle)
{
    if (!handle) return fail<W>(flibErrArguments);
    auto& context = handle->contexts.back();
    if (context.tag == 0) return 0;
    if (!(context.flags & flibStateWriting)) return skipChunk(handle);
    int result = 0;
    static const unsigned char zeros[16] = {};
    const int64_t length = context.position;
    const uint32_t classBits = context.flags;
    // A chunk's data is padded to the alignment of the group it stands in. A group's own context holds the
    // alignment of its children, so its padding comes from the level above (2 at top level: consecutive
    // top-level "FOR8" groups follow each other without a gap).
    const size_t levels = handle->contexts.size();
    const int64_t alignMask = (classBits & flibClassGroup) ? (levels < 2 ? 1 : handle->contexts[levels - 2].alignMask)
                                                           : context.alignMask;
    if (context.size < 0) {
        const bool stream = context.size == W::StreamSize;
        // Stream chunks end on the width's word so that a reader can scan for the end mark.
        const int64_t padded =
                roundUp(length, stream ? std::max<int64_t>(alignMask, W::UnknownPadding - 1) : alignMask);
        if (padded > length && write(handle, zeros, static_cast<Offset>(padded - length)) != padded - length) {
            result = flibGetError() ? flibGetError() : flibErrSystem;
        }
        if (!result && context.size == W::PatchSize) {
            unsigned char field[8];
            const int fieldBytes = W::HeaderSize == 8 ? 4 : 8;
            putBig(field, static_cast<uint64_t>(length), fieldBytes);
            const int64_t end = handle->contexts.back().offset;
            // The size field stands directly before the data. With 5 data bytes padded to 8 and
            // ending at 28, it lies at 28 - 8 - 4 = 16 in the 32-bit form. The value stored is 5,
            // without the padding.
            const int64_t at = end - padded - fieldBytes;
            if (isMemory(handle)) {
                if (at >= 0 && at + fieldBytes <= handle->memoryLimit)
                    std::memcpy(handle->memory + at, field, fieldBytes);
            } else if (seekDirect(handle, static_cast<Offset>(at), 0) != 0
                       || write(handle, field, static_cast<Offset>(fieldBytes)) != fieldBytes
                       || seekDirect(handle, static_cast<Offset>(end), 0) != 0) {
                result = flibErrSystem;
            }
        } else if (!result && stream && !(classBits & (flibClassGroup | flibClassControl))) {
            unsigned char mark[W::HeaderSize] = {};
            putBig(mark, kEovc, 4);
            mark[W::HeaderSize == 8 ? 4 : 8] = 0x80;
            if (write(handle, mark, static_cast<Offset>(W::HeaderSize)) != W::HeaderSize) {
                result = flibGetError() ? flibGetError() : flibErrSystem;
            }
        }
    } else {
        // Too little data for the declared size is an error, yet the padding for what was written
        // still follows: the write comes before the test of result in the condition below.
        if (length != context.size) result = flibErrSize;
        const int64_t padded = roundUp(length, alignMask);
        if (padded > length && write(handle, zeros, static_cast<Offset>(padded - length)) != padded - length
            && !result) {
            result = flibGetError() ? flibGetError() : flibErrSystem;
        }
    }
    auto& done = handle->contexts.back();
    done.flags &= ~(flibStateWriting | flibClassMask);
    done.tag = 0;
    done.position = 0;
    done.size = 0;
    if (result) flibSetError(result);
    return result;
}

// Writes a complete chunk in one call. If the data fails, the chunk is ended all the same so that
// none stays open, and the first error is returned. With size 0 the data pointer is not used, and
// endGroup passes null for it.
template <class W>
int flibOps<W>::writeChunk(Handle* handle, uint32_t tag, Offset size, const void* data)
{
    if (size < 0) return fail<W>(flibErrSize);
    if (const int failed = beginChunk(handle, tag, size)) return failed;
    int result = 0;
    if (size > 0 && writeChunkData(handle, data, size) != size)
        result = flibGetError() ? flibGetError() : flibErrSystem;
    const int ended = endChunk(handle);
    return result ? result : ended;
}

// The size counts the four prefix bytes: with size 12 the chunk holds the prefix and 8 bytes of
// data, and data needs to supply only those 8. Sizes below 4 are refused.
template <class W>
int flibOps<W>::writeChunkWithPrefix(Handle* handle, uint32_t tag, Offset size, const void* data, const void* prefix)
{
    if (size < 4) return fail<W>(flibErrSize);
    if (const int failed = beginChunk(handle, tag, size)) return failed;
    int result = 0;
    if (writeChunkData(handle, prefix, 4) != 4
        || (size > 4 && writeChunkData(handle, data, static_cast<Offset>(size - 4)) != size - 4)) {
        result = flibGetError() ? flibGetError() : flibErrSystem;
    }
    const int ended = endChunk(handle);
    return result ? result : ended;
}

// Provides space for the size and one header in which the caller composes bytes before they are
// written. In memory this is the place where they will finally stand; otherwise it is the shared
// buffer, filled with zeros. Neither offset nor file changes until writeBufferCommit.
template <class W>
void* flibOps<W>::writeBufferStart(Handle* handle, Offset size)
{
    if (!handle || size < 0) return nullptr;
    handle->preparedSize = size;
    const int64_t total = static_cast<int64_t>(size) + W::HeaderSize;
    if (isMemory(handle)) {
        const int64_t at = handle->contexts.back().offset;
        if (total > handle->memoryLimit - at) {
            handle->preparedSize = 0;
            fail<W>(flibErrSize);
            return nullptr;
        }
        return handle->memory + at;
    }
    try {
        handle->chunkBuffer.assign(static_cast<size_t>(total), 0);
    } catch (...) {
        handle->preparedSize = 0;
        fail<W>(flibErrMemory);
        return nullptr;
    }
    return handle->chunkBuffer.data();
}

// Writes the first count bytes of the prepared space; a count of 0 stands for the prepared size.
// It must directly follow the preparation, since other buffered operations use the same buffer.
template <class W>
int flibOps<W>::writeBufferCommit(Handle* handle, Offset count)
{
    if (!handle) return fail<W>(flibErrArguments);
    if (count < 0 || handle->preparedSize < 0 || static_cast<int64_t>(count) > handle->preparedSize + W::HeaderSize) {
        return fail<W>(flibErrSize);
    }
    if (count == 0) count = static_cast<Offset>(handle->preparedSize);
    if (isMemory(handle)) {
        // The bytes already stand in place, so only the offset moves, and the recorded lengths
        // grow when it passes them.
        auto& context = handle->contexts.back();
        context.offset = static_cast<Offset>(context.offset + count);
        if (context.offset > handle->size) handle->size = context.offset;
        if (context.offset > handle->extent) handle->extent = context.offset;
        return 0;
    }
    if (write(handle, handle->chunkBuffer.data(), count) != count) {
        const int32_t code = flibGetError();
        return code ? code : fail<W>(flibErrSystem);
    }
    return 0;
}

// Prepares a whole chunk in the buffer and returns the place for its data, behind the header. No
// chunk may be open, and the size is an upper limit that endBufferedChunk can lower. Nothing is
// recorded as open, so endBufferedChunk and not endChunk has to finish it.
template <class W>
void* flibOps<W>::beginBufferedChunk(Handle* handle, uint32_t tag, Offset size)
{
    if (!handle) return nullptr;
    if (handle->contexts.back().tag != 0) {
        fail<W>(flibErrBufferedOpen);
        return nullptr;
    }
    if (size < 0) {
        fail<W>(flibErrSize);
        return nullptr;
    }
    if (tagTest(handle, tag, size) != 0) return nullptr;
    auto& context = handle->contexts.back();
    context.tag = 0; // no chunk is recorded as open
    const bool top = handle->contexts.size() < 2;
    if (top && !(context.flags & flibClassTopLevel)) {
        fail<W>(flibErrTopLevel);
        return nullptr;
    }
    if ((context.flags & flibClassProp)
        && (top || !(handle->contexts[handle->contexts.size() - 2].flags & flibClassHoldsProp))) {
        fail<W>(flibErrPropOutsideList);
        return nullptr;
    }
    // Unlike beginChunk, this counts the padding against the group's room as well.
    const int64_t needed = roundUp(size, context.alignMask) + W::HeaderSize;
    const int64_t room = groupLeft(handle);
    if (room != kNoEnd && needed > room) {
        fail<W>(flibErrOverrun);
        return nullptr;
    }
    // The header is added here and once more by writeBufferStart, which leaves space for the
    // padding. For 5 bytes in the 32-bit form the buffer has 5 + 8 + 8 = 21 bytes, and header and
    // padded data need 8 + 8 = 16.
    auto* buffer = static_cast<unsigned char*>(writeBufferStart(handle, static_cast<Offset>(size + W::HeaderSize)));
    if (!buffer) return nullptr;
    encodeHeader<W>(buffer, tag, size);
    // Replaces the larger value writeBufferStart stored; from here on it is the data size alone,
    // against which endBufferedChunk compares.
    handle->preparedSize = size;
    return buffer + W::HeaderSize;
}

// Writes the prepared chunk with its final data size. A negative size drops it without writing, 0
// means the full prepared size, and a larger size is refused. With 100 bytes prepared, 37 used and
// mask 3, the header gets 37, three zeros follow and 8 + 40 = 48 bytes are written.
template <class W>
int flibOps<W>::endBufferedChunk(Handle* handle, Offset size)
{
    if (!handle) return fail<W>(flibErrArguments);
    if (size < 0) return 0;
    if (size > handle->preparedSize) return fail<W>(flibErrSize);
    if (size == 0) size = static_cast<Offset>(handle->preparedSize);
    unsigned char* buffer =
            isMemory(handle) ? handle->memory + handle->contexts.back().offset : handle->chunkBuffer.data();
    if (size != handle->preparedSize) {
        if constexpr (W::HeaderSize == 8) putBig(buffer + 4, static_cast<uint32_t>(size), 4);
        else putBig(buffer + 8, static_cast<uint64_t>(size), 8);
    }
    const int64_t mask = handle->contexts.back().alignMask;
    const int64_t padded = roundUp(size, mask);
    // Clears the padding explicitly, because memory may hold older bytes there and so may the
    // unused part of the prepared data.
    std::memset(buffer + W::HeaderSize + size, 0, static_cast<size_t>(padded - size));
    const Offset total = static_cast<Offset>(W::HeaderSize + padded);
    const int64_t prepared = handle->preparedSize;
    // writeBufferCommit checks its count against preparedSize plus a header, so the padded size is
    // put there for the call and the former value restored afterwards.
    handle->preparedSize = total - W::HeaderSize;
    const int result = writeBufferCommit(handle, total);
    handle->preparedSize = prepared;
    if (result == 0) {
        auto& context = handle->contexts.back();
        context.position = static_cast<Offset>(context.position + total);
    }
    return result;
}

// Opens or closes a gap at the current offset of a file in memory and corrects the sizes of the
// chunks and groups around it. Returns the place of the gap. Inserted bytes are not cleared, so
// the caller has to fill them.
template <class W>
void* flibOps<W>::insertBytes(Handle* handle, Offset delta)
{
    if (!handle) return nullptr;
    if (!isMemory(handle)) {
        fail<W>(flibErrArguments);
        return nullptr;
    }
    auto& current = handle->contexts.back();
    int64_t change = delta;
    if (current.tag != 0) {
        // Inside a chunk the amount is rounded away from zero to keep what follows aligned: with
        // mask 3, 5 becomes 8 and -5 becomes -8.
        change = change < 0 ? -roundUp(-change, current.alignMask) : roundUp(change, current.alignMask);
    }
    const int64_t at = current.offset;
    const int64_t end = std::max<int64_t>(handle->size, at);
    if (change > 0) {
        if (end + change > handle->memoryLimit) {
            fail<W>(flibErrSize);
            return nullptr;
        }
        std::memmove(handle->memory + at + change, handle->memory + at, static_cast<size_t>(end - at));
    } else if (change < 0) {
        // Only bytes that follow the current offset can be removed.
        if (at - change > end) {
            fail<W>(flibErrSize);
            return nullptr;
        }
        std::memmove(handle->memory + at, handle->memory + at - change, static_cast<size_t>(end - (at - change)));
    }
    handle->size = static_cast<Offset>(handle->size + change);
    handle->extent = static_cast<Offset>(handle->extent + change);
    const int fieldBytes = W::HeaderSize == 8 ? 4 : 8;
    // Every open level with a known size grows or shrinks by the same amount, the groups together
    // with their stored end. Levels of unknown size are left alone, as their size is determined
    // when they end.
    for (size_t level = handle->contexts.size(); level-- > 0;) {
        auto& context = handle->contexts[level];
        if (context.tag == 0 || context.size < 0) continue;
        context.size = static_cast<Offset>(context.size + change);
        if (context.end != kNoEnd) context.end += change;
        // Offset minus position is where the level's data begins, and the size field lies just
        // before it. This holds for enclosing groups too, since both values stand still while
        // their contents are processed.
        const int64_t field = static_cast<int64_t>(context.offset) - context.position - fieldBytes;
        if (field >= 0 && field + fieldBytes <= handle->memoryLimit) {
            putBig(handle->memory + field, static_cast<uint64_t>(context.size), fieldBytes);
        }
    }
    return handle->memory + at;
}

// Enters the next group, or the one getChunk has just opened, and hands out its tag and type. A
// data chunk gives flibChunkNotGroup and stays open, so the caller can still read it. Other
// results of getChunk, such as the end of the group, are passed on.
template <class W>
int flibOps<W>::enterGroup(Handle* handle, uint32_t* tag, uint32_t* type)
{
    if (!handle) return fail<W>(flibErrArguments);
    const auto& context = handle->contexts.back();
    if (!(context.tag != 0 && (context.flags & flibClassGroup) && (context.flags & flibStateHeaderRead))) {
        const int result = getChunk(handle, nullptr, nullptr);
        if (result == 0) return flibChunkNotGroup;
        // At top level, running out of data is the normal end of the file, so the error is
        // cleared.
        if (handle->contexts.size() < 2 && result == flibErrNoData) {
            flibSetError(0);
            return flibEndOfGroup;
        }
        if (result != flibChunkIsGroup) return result;
    }
    const auto& group = handle->contexts.back();
    if (tag) *tag = group.tag;
    if (type) *type = group.groupType;
    return pushContext(handle);
}

namespace {

// After a group: the zero bytes its writer padded it with up to its alignment are stepped over (a tag never
// starts with a zero byte, so a reader also follows writers that did not pad).
template <class W>
void skipGroupPadding(flibHandle<W>* handle, int64_t dataStart, int64_t mask)
{
    const int64_t at = handle->contexts.back().offset;
    // With data from 12 to 23 and mask 3, 11 rounds up to 12, so one byte is expected.
    const int64_t pad = roundUp(at - dataStart, mask) - (at - dataStart);
    if (pad <= 0) return;
    unsigned char bytes[8] = {};
    const auto got = flibOps<W>::read(handle, bytes, static_cast<typename W::Offset>(pad));
    if (got <= 0) return;
    // Bytes that are not all zero belong to the next chunk and go back. This happens behind a
    // top-level "FOR8" group, whose contents align to 8 while endChunk pads the group itself only
    // to 2.
    if (got < pad || !std::all_of(bytes, bytes + got, [](unsigned char b) { return b == 0; })) {
        flibOps<W>::unread(handle, bytes, got);
    }
}

} // namespace

// Leaves the current group from any place inside it and continues behind its end. A group of known
// size is left by one seek; one of unknown size has to be walked chunk by chunk. If that fails,
// the error is returned and the level is not popped.
template <class W>
int flibOps<W>::leaveGroup(Handle* handle)
{
    if (!handle) return fail<W>(flibErrArguments);
    if (handle->contexts.size() < 2) return 0;
    const size_t level = handle->contexts.size() - 2;
    int64_t dataStart = -1;
    int64_t mask = 0;
    {
        const auto& group = handle->contexts[level];
        if (group.tag != 0) {
            // Both forms give where the group's data starts. The first is needed while the end is
            // unknown, even if "GEND" has meanwhile filled in the size.
            dataStart = group.end == kNoEnd ? static_cast<int64_t>(group.offset) - group.position
                                            : group.end - static_cast<int64_t>(group.size);
            mask = group.alignMask;
        }
    }
    if (dataStart >= 0) {
        const auto& group = handle->contexts[level];
        if (group.size >= 0) {
            const int64_t target = dataStart + group.size;
            if (target != handle->contexts.back().offset) {
                handle->contexts.back().tag = 0;
                if (const int failed = seek(handle, static_cast<Offset>(target), 0)) return failed;
            }
        } else {
            int result = 0;
            // Data chunks are skipped and nested groups entered and left by recursion, until
            // getChunk reports the end of this group or an error.
            for (;;) {
                result = getChunk(handle, nullptr, nullptr);
                if (result == 0) {
                    if (const int failed = skipChunk(handle)) return failed;
                } else if (result == flibChunkIsGroup) {
                    if (const int failed = pushContext(handle)) return failed;
                    if (const int failed = leaveGroup(handle)) return failed;
                } else {
                    break;
                }
            }
            if (result != flibEndOfGroup) return result;
            if (handle->contexts[level].size >= 0 && handle->contexts.back().tag != kGend) {
                // The group's own end was reached without an end chunk.
            } else {
                unsigned char mark[W::HeaderSize];
                // An end mark may stand behind the end of the group. It is consumed when present;
                // anything else is put back for the next reader.
                const Offset got = read(handle, mark, static_cast<Offset>(W::HeaderSize));
                const bool isMark =
                        got == W::HeaderSize && getBig(mark, 4) == kEovc && mark[W::HeaderSize == 8 ? 4 : 8] == 0x80;
                if (got > 0 && !isMark) unread(handle, mark, got);
            }
            // Looking ahead at the end of the input may have set an error that says nothing about
            // the group.
            flibSetError(0);
        }
    }
    // The padding is passed only after the pop, so that it counts for the level the group stands
    // in and not for its contents.
    handle->contexts.back().tag = 0;
    popContext(handle);
    auto& current = handle->contexts.back();
    current.tag = 0;
    current.flags &= ~(flibClassMask | flibStateHeaderRead | flibStateWriting);
    if (dataStart >= 0) skipGroupPadding(handle, dataStart, mask);
    return 0;
}

// Writes the group's header and type word and enters it. The size is always left open at first:
// endGroup fills it in, or closes the group with "GEND" on a sequential file. Types with the
// highest bit set are refused.
template <class W>
int flibOps<W>::beginGroup(Handle* handle, uint32_t tag, uint32_t type)
{
    if (!handle) return fail<W>(flibErrArguments);
    if (type & 0x80000000u) return fail<W>(flibErrGroupType);
    if (const int failed = beginChunk(handle, tag, -1)) return failed;
    unsigned char bytes[4];
    putBig(bytes, type, 4);
    if (writeChunkData(handle, bytes, 4) != 4) {
        const int32_t code = flibGetError();
        return code ? code : fail<W>(flibErrSystem);
    }
    return pushContext(handle);
}

// Ends the group at the current level, whichever direction it was opened in: one opened for
// reading goes to leaveGroup. When writing, the group is closed even if a step fails, and the
// first error is returned.
template <class W>
int flibOps<W>::endGroup(Handle* handle)
{
    if (!handle) return fail<W>(flibErrArguments);
    if (handle->contexts.size() < 2) {
        handle->contexts.back().tag = 0;
        return 0;
    }
    const auto& group = handle->contexts[handle->contexts.size() - 2];
    if (!(group.tag != 0 && (group.flags & flibStateWriting))) return leaveGroup(handle);
    int result = 0;
    auto& child = handle->contexts.back();
    // A chunk left open inside the group has to be finished first, or its size and padding would
    // be missing from the group.
    if (child.tag != 0 && (child.flags & flibStateWriting)) result = endChunk(handle);
    if (group.size < 0 && isSequential(handle)) {
        // Written before the pop, because "GEND" is the last chunk inside the group and takes its
        // place and alignment from there.
        const int written = writeChunk(handle, kGend, 0, nullptr);
        if (!result) result = written;
    }
    // The pop carries the written bytes into the group's position, from which endChunk then takes
    // the size and padding.
    popContext(handle);
    const int ended = endChunk(handle);
    if (!result) result = ended;
    handle->contexts.back().tag = 0;
    if (result) flibSetError(result);
    return result;
}

template <class W>
int flibOps<W>::skipGroup(Handle* handle)
{
    const int entered = enterGroup(handle, nullptr, nullptr);
    if (entered != 0) return entered;
    return leaveGroup(handle);
}

// Reads one line byte by byte, from the open chunk or, without one, directly from the file. The
// ending NUL, line feed or carriage return is kept: "ab" and a line feed give three characters
// plus the terminator. A carriage return with a line feed counts as two ends, so the next call
// returns the line feed alone. Null means that nothing was read or that capacity is below 2.
template <class W>
char* flibOps<W>::gets(Handle* handle, char* buffer, int capacity)
{
    if (!handle || !buffer || capacity < 2) return nullptr;
    const bool inChunk = handle->contexts.back().tag != 0;
    int stored = 0;
    while (stored < capacity - 1) {
        char byte = 0;
        const Offset got = inChunk ? readChunkData(handle, &byte, 1) : read(handle, &byte, 1);
        if (got != 1) break;
        buffer[stored++] = byte;
        if (byte == '\0' || byte == '\n' || byte == '\r') break;
    }
    if (stored == 0) return nullptr;
    buffer[stored] = '\0';
    return buffer;
}

// Inside a chunk the terminating NUL is written as well, so that gets finds the end of the text
// there; outside, the text goes out bare and an empty one writes nothing.
template <class W>
int flibOps<W>::puts(Handle* handle, const char* text)
{
    if (!handle || !text) return fail<W>(flibErrArguments);
    const bool inChunk = handle->contexts.back().tag != 0;
    const auto length = static_cast<Offset>(std::strlen(text) + (inChunk ? 1 : 0));
    if (length == 0) return 0;
    const Offset done = inChunk ? writeChunkData(handle, text, length) : write(handle, text, length);
    if (done != length) {
        const int32_t code = flibGetError();
        return code ? code : fail<W>(flibErrSystem);
    }
    return 0;
}

// Unwinds all levels from the innermost outwards so that every chunk and group being written gets
// its size, padding or end chunk. Levels opened for reading are just popped, without moving to
// their end. Errors do not stop it, and the first one is returned.
template <class W>
int flibOps<W>::finishAll(Handle* handle)
{
    if (!handle) return 0;
    int first = 0;
    for (;;) {
        auto& context = handle->contexts.back();
        if (context.tag != 0 && (context.flags & flibStateWriting)) {
            const int ended = endChunk(handle);
            if (!first) first = ended;
        }
        if (handle->contexts.size() < 2) break;
        const auto& group = handle->contexts[handle->contexts.size() - 2];
        if (group.tag != 0 && (group.flags & flibStateWriting)) {
            const int ended = endGroup(handle);
            if (!first) first = ended;
        } else {
            popContext(handle);
        }
    }
    return first;
}

// The engine's members for both widths (the file layer's members and the class are instantiated with them).
#define TESS_FLIB_ENGINE_MEMBERS(W)                                                                                    \
    template int flibOps<W>::tagTest(Handle*, uint32_t, Offset);                                                       \
    template int flibOps<W>::pushContext(Handle*);                                                                     \
    template void flibOps<W>::popContext(Handle*);                                                                     \
    template int flibOps<W>::getChunk(Handle*, uint32_t*, Offset*);                                                    \
    template int flibOps<W>::skipChunk(Handle*);                                                                       \
    template flibOps<W>::Offset flibOps<W>::readChunkData(Handle*, void*, Offset);                                     \
    template flibOps<W>::Offset flibOps<W>::unreadChunkData(Handle*, const void*, Offset);                             \
    template flibOps<W>::Offset flibOps<W>::writeChunkData(Handle*, const void*, Offset);                              \
    template void* flibOps<W>::readBlock(Handle*, Offset);                                                             \
    template void* flibOps<W>::chunkBytes(Handle*, Offset);                                                            \
    template void* flibOps<W>::readChunk(Handle*, uint32_t*, Offset*);                                                 \
    template void* flibOps<W>::readChunkToBuffer(Handle*, uint32_t*, Offset*);                                         \
    template int flibOps<W>::beginChunk(Handle*, uint32_t, Offset);                                                    \
    template int flibOps<W>::endChunk(Handle*);                                                                        \
    template int flibOps<W>::writeChunk(Handle*, uint32_t, Offset, const void*);                                       \
    template int flibOps<W>::writeChunkWithPrefix(Handle*, uint32_t, Offset, const void*, const void*);                \
    template void* flibOps<W>::writeBufferStart(Handle*, Offset);                                                      \
    template int flibOps<W>::writeBufferCommit(Handle*, Offset);                                                       \
    template void* flibOps<W>::beginBufferedChunk(Handle*, uint32_t, Offset);                                          \
    template int flibOps<W>::endBufferedChunk(Handle*, Offset);                                                        \
    template void* flibOps<W>::insertBytes(Handle*, Offset);                                                           \
    template int flibOps<W>::enterGroup(Handle*, uint32_t*, uint32_t*);                                                \
    template int flibOps<W>::leaveGroup(Handle*);                                                                      \
    template int flibOps<W>::beginGroup(Handle*, uint32_t, uint32_t);                                                  \
    template int flibOps<W>::endGroup(Handle*);                                                                        \
    template int flibOps<W>::skipGroup(Handle*);                                                                       \
    template char* flibOps<W>::gets(Handle*, char*, int);                                                              \
    template int flibOps<W>::puts(Handle*, const char*);                                                               \
    template int flibOps<W>::finishAll(Handle*);

// The member bodies are visible in this source file alone, so a member that other source files
// call must be listed in the macro, or the linker will not find it for either width.
TESS_FLIB_ENGINE_MEMBERS(flibWidth4)
TESS_FLIB_ENGINE_MEMBERS(flibWidth8)
#undef TESS_FLIB_ENGINE_MEMBERS

} // namespace Tessarine::fbx
