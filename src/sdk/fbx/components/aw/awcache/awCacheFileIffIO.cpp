/*
 * Reads and writes the chunks of a Maya point cache data file through one of two IFF engines,
 * 32-bit or 64-bit, behind one set of calls. Public methods hand a generic lambda to Impl::with,
 * which runs it on the engine that is open and answers a fallback when none is. Reading goes in
 * order: open (which takes in the header), findTime or findChannelGroup, findChannel, readSize,
 * then the array read that fits the data. readSize leaves the data chunk open as pending state,
 * which the array read consumes or a later move through the file skips. Refusals share one error
 * string, which keeps the first reason since the file was opened.
 */
#include "sdk/fbx/components/aw/awcache/awCacheFileIffIO.h"

#include "sdk/fbx/components/iff/awIffFile.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "platform/os/ByteReader.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <map>
#include <type_traits>
#include <string>
#include <unistd.h>
#include <vector>

namespace Tessarine::fbx {

namespace {

// A file starts with a CACH group holding VRSN, STIM and ETIM in that order. MYCH groups follow,
// each with a TIME and then, per channel, CHNM, SIZE and one array chunk.
constexpr awIffTag kCACH('C', 'A', 'C', 'H');
constexpr awIffTag kVRSN('V', 'R', 'S', 'N');
constexpr awIffTag kSTIM('S', 'T', 'I', 'M');
constexpr awIffTag kETIM('E', 'T', 'I', 'M');
constexpr awIffTag kMYCH('M', 'Y', 'C', 'H');
constexpr awIffTag kTIME('T', 'I', 'M', 'E');
constexpr awIffTag kCHNM('C', 'H', 'N', 'M');
constexpr awIffTag kSIZE('S', 'I', 'Z', 'E');
constexpr awIffTag kDBLA('D', 'B', 'L', 'A');
constexpr awIffTag kDVCA('D', 'V', 'C', 'A');
constexpr awIffTag kINTA('I', 'N', 'T', 'A');
constexpr awIffTag kFBCA('F', 'B', 'C', 'A');
constexpr awIffTag kFVCA('F', 'V', 'C', 'A');
constexpr awIffTag kBOOL('B', 'O', 'O', 'L');
// Group starts remembered per open file.
constexpr size_t kMaxKnownGroups = size_t(1) << 20;

// Bytes of one element of an array chunk; 0 for other tags.
uint64_t arrayElementSize(awIffTag tag)
{
    if (tag == kDBLA) return 8;
    // A vector counts as one element of three components: 3 * 8 = 24 bytes here and 3 * 4 = 12 for
    // kFVCA.
    if (tag == kDVCA) return 24;
    if (tag == kINTA || tag == kFBCA) return 4;
    if (tag == kFVCA) return 12;
    // readSize relies on this 0 to recognise a chunk that is not an array.
    return 0;
}

// The swap is unconditional, so the bytes come out big-endian on a little-endian host: 1 is stored
// as 00 00 00 01.
void putBig32(uint8_t* out, uint32_t v)
{
    v = __builtin_bswap32(v);
    std::memcpy(out, &v, 4);
}

// Swaps the byte order of `units` units of `unitSize` (4 or 8) bytes into another block, for writing.
void encodeBigUnits(const void* from, void* to, size_t units, size_t unitSize)
{
    // Each unit goes through a local copy, so neither block needs alignment, and the caller's
    // values stay unchanged. A unit size other than 8 is handled as 4.
    const uint8_t* src = static_cast<const uint8_t*>(from);
    uint8_t* dst = static_cast<uint8_t*>(to);
    if (unitSize == 8) {
        for (size_t i = 0; i < units; ++i) {
            uint64_t v;
            std::memcpy(&v, src + i * 8, 8);
            v = __builtin_bswap64(v);
            std::memcpy(dst + i * 8, &v, 8);
        }
    } else {
        for (size_t i = 0; i < units; ++i) {
            uint32_t v;
            std::memcpy(&v, src + i * 4, 4);
            v = __builtin_bswap32(v);
            std::memcpy(dst + i * 4, &v, 4);
        }
    }
}

// A tag as the refusals print it: its four characters, '?' for those that are not printable.
std::string tagText(awIffTag tag)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((tag.value() >> shift) & 0xFF);
        // One unprintable byte turns the whole tag into its hex value: 'A', 'B', 'C', 1 gives
        // 0x41424301.
        if (c < 0x20 || c >= 0x7F) {
            char hex[16];
            std::snprintf(hex, sizeof(hex), "0x%08X", static_cast<unsigned>(tag.value()));
            return hex;
        }
        text += c;
    }
    return text;
}

// What a failed read of the IFF engine found, as the refusals say it.
std::string flibReason(int code)
{
    switch (code) {
    case flibErrNoRoom: return "fewer bytes are left in its group than a chunk header";
    case flibErrTruncated:
    case flibErrNoData:
    case flibErrShortRead: return "the file ends inside it";
    case flibErrOverrun: return "it runs past the end of its group";
    case flibErrSize: return "its size does not fit its group or the file";
    case flibErrGroupType: return "its group type is not a tag";
    case flibErrGroupWidth: return "its group tag has an unsupported width";
    case flibErrMemory: return "out of memory";
    case flibErrTopLevel: return "a plain chunk stands at the top level, outside any group";
    case flibErrPropOutsideList: return "a PROP group stands outside a LIST group";
    case flibErrNoEndMark: return "its end mark never comes";
    case flibErrGroupEnd: return "its group end disagrees with its group's size";
    // The engine stopped without an error of its own, as at the end of a group or of the file.
    case 0: return "no chunk follows";
    default: return "the IFF engine refused it (error " + std::to_string(code) + ")";
    }
}

// The group tag of the data files of each width: "FOR4" for the 32-bit class, "FOR8" for the 64-bit one.
template <class F>
awIffTag formTag()
{
    return std::is_same_v<F, awIffFile4> ? awIffTag('F', 'O', 'R', '4') : awIffTag('F', 'O', 'R', '8');
}

} // namespace

// At most one of the two engines exists. The constructor or the first open picks it, and it then
// stays for the object's lifetime, across close and reopen.
struct awCacheFileIffIO::Impl {
    std::unique_ptr<awIffFile4> file4;
    std::unique_ptr<awIffFile8> file8;
    // Channel groups entered and not yet left.
    int depth = 0;
    // readSize opened the data chunk after "SIZE" to check it: its header is read, its data not yet.
    bool pendingData = false;
    // Tag and size describe the chunk while pendingData is set. dropPending clears the flag but
    // leaves these two, so a refusal can still name the chunk after skipping it.
    awIffTag pendingTag;
    uint64_t pendingSize = 0;
    // Where each channel group seen in a one-file cache starts, by its time, so that a time read before is
    // found again with one seek instead of a walk from the start.
    std::map<int32_t, int64_t> groupStarts;
    // The first refusal since the file was opened: the chunk, its byte and the reason; and where the pending
    // data chunk starts.
    std::string error;
    int64_t pendingAt = 0;

    // Answers false in every case, so callers can return its result directly. A later refusal does
    // not replace the first, which lies closest to the cause.
    bool refuse(int64_t at, const std::string& what, const std::string& why)
    {
        if (error.empty())
            error = what + " at byte " + FbxErrorState::Grouped(uint64_t(at < 0 ? 0 : at)) + ": " + why;
        return false;
    }

    int64_t tell()
    {
        if (file4 && file4->isOpen()) return file4->tell();
        if (file8 && file8->isOpen()) return file8->tell();
        return -1;
    }
    bool seekTo(int64_t offset)
    {
        // The bound is tested before the narrowing cast, so an offset past 2,147,483,647 fails
        // instead of wrapping to another place in the file.
        if (file4 && file4->isOpen()) return offset <= INT32_MAX && file4->seek(int32_t(offset), 0) == 0;
        if (file8 && file8->isOpen()) return file8->seek(offset, 0) == 0;
        return false;
    }

    // The callable must compile for both engine types, which is why callers pass lambdas taking
    // auto&. An engine that exists but is closed gives the fallback too.
    template <class R, class Fn>
    R with(R fallback, Fn&& fn)
    {
        if (file4) return file4->isOpen() ? fn(*file4) : fallback;
        if (file8) return file8->isOpen() ? fn(*file8) : fallback;
        return fallback;
    }

    bool isOpen() const { return (file4 && file4->isOpen()) || (file8 && file8->isOpen()); }

    // Skips the data chunk readSize left open.
    template <class F>
    void dropPending(F& f)
    {
        // Ending the chunk moves past its unread data. Without this, the next header would be
        // looked for in the middle of the array.
        if (pendingData) f.endChunkRead();
        pendingData = false;
    }

    // The next chunk as a whole data chunk: its tag and bytes (valid until the next read).
    template <class F>
    bool readWhole(F& f, awIffTag& tag, const uint8_t*& data, uint64_t& size)
    {
        dropPending(f);
        typename F::Offset length = 0;
        const void* bytes = f.readChunk(tag, length);
        // Null bytes alone do not mean failure. Null with length 0 and no engine error is
        // accepted: it is an empty chunk, or the end of the group, which checkWhole tells by a tag
        // of 0.
        if (bytes == nullptr && length != 0) return false;
        if (length < 0) return false;
        if (bytes == nullptr && f.lastError() != 0) return false;
        data = static_cast<const uint8_t*>(bytes);
        size = uint64_t(length);
        return true;
    }

    // Refuses a whole chunk read at `at` that failed, gave another tag or a size other than `want` (any when 0).
    template <class F>
    bool checkWhole(F& f, bool read, int64_t at, awIffTag tag, awIffTag expected, uint64_t size, uint64_t want)
    {
        const std::string chunk = "chunk " + tagText(expected);
        // The order of the tests matters: tag and size mean something only after a successful
        // read, and a tag of 0 has to be reported as the group's end rather than as a wrong chunk.
        if (!read) return refuse(at, chunk, flibReason(f.lastError()));
        if (tag.value() == 0) return refuse(at, chunk, "its group ends before it");
        if (tag != expected) return refuse(at, chunk, "the chunk there is " + tagText(tag));
        if (want != 0 && size != want)
            return refuse(at, chunk, FbxErrorState::Grouped(size) + " bytes, not " + FbxErrorState::Grouped(want));
        return true;
    }

    template <class F>
    bool readInt(F& f, awIffTag expected, int32_t& value)
    {
        awIffTag tag;
        const uint8_t* data = nullptr;
        uint64_t size = 0;
        // The pending chunk is skipped before the position is taken, so that a refusal names the
        // byte where this chunk starts.
        dropPending(f);
        const int64_t at = int64_t(f.tell());
        const bool read = readWhole(f, tag, data, size);
        if (!checkWhole(f, read, at, tag, expected, size, 4) || data == nullptr) return false;
        value = Platform::ByteReader(data, size_t(size)).I32BE();
        return true;
    }

    template <class F>
    bool writeInt(F& f, awIffTag tag, int32_t value)
    {
        uint8_t bytes[4];
        putBig32(bytes, static_cast<uint32_t>(value));
        return f.writeChunk(tag, 4, bytes) == 0;
    }

    template <class F>
    bool readText(F& f, awIffTag expected, awWideString& text)
    {
        awIffTag tag;
        const uint8_t* data = nullptr;
        uint64_t size = 0;
        dropPending(f);
        const int64_t at = int64_t(f.tell());
        const bool read = readWhole(f, tag, data, size);
        if (!checkWhole(f, read, at, tag, expected, size, 0)) return false;
        // The text ends at the first NUL or at the end of the chunk, so a chunk without a
        // terminator is accepted: the bytes 'a', 'b', 0, 0 give "ab".
        size_t length = 0;
        while (length < size && data[length] != 0) ++length;
        text = awWideString(std::string(reinterpret_cast<const char*>(data), length).c_str(), awEncoding::Utf8);
        return true;
    }

    // Enters the next group at the current level; its type comes out. Data chunks in the way are skipped.
    template <class F>
    bool enterNextGroup(F& f, awIffTag& type)
    {
        // On success the engine stands inside the group. Counting it in depth is left to the
        // caller, since readHeader and findChannelGroup also pass through groups that they leave
        // at once.
        dropPending(f);
        for (;;) {
            awIffTag tag;
            typename F::Offset size = 0;
            const int64_t at = int64_t(f.tell());
            const int rc = f.nextChunk(tag, size);
            // The end of the groups is no refusal; a chunk or group the engine cannot read is.
            if (rc == flibChunkIsGroup) {
                if (f.enterGroup(type) == 0) return true;
                return f.lastError() != 0 && refuse(at, "group " + tagText(tag), flibReason(f.lastError()));
            }
            // The result is false either way. lastError decides just whether a reason is recorded,
            // so callers can run to the last group without leaving an error behind.
            if (rc != 0) return f.lastError() != 0 && refuse(at, "the chunk", flibReason(f.lastError()));
            if (f.endChunkRead() != 0) return f.lastError() != 0 && refuse(at, "chunk " + tagText(tag), flibReason(f.lastError()));
        }
    }

    // Writes a SIZE chunk and then the array chunk. SIZE holds elements, not units or bytes: 10
    // double vectors give SIZE 10 and a chunk of 10 * 3 * 8 = 240 bytes.
    template <class F>
    bool writeArray(F& f, awIffTag tag, const void* values, uint32_t count, size_t unitSize, size_t unitsPerElement)
    {
        dropPending(f);
        const uint64_t units = uint64_t(count) * unitsPerElement;
        const uint64_t bytes = units * unitSize;
        using Offset = typename F::Offset;
        // Products are formed in 64 bits, where the largest count cannot overflow (about 103
        // billion bytes for double vectors). The limit of half the offset range is checked before
        // anything is written and leaves room for the rest of the file; with a 32-bit offset it is
        // 1,073,741,823 bytes.
        if (bytes > uint64_t(std::numeric_limits<Offset>::max()) / 2) return false;
        if (!writeInt(f, kSIZE, static_cast<int32_t>(count))) return false;
        std::vector<uint8_t> block;
        try {
            block.resize(size_t(bytes));
        } catch (...) {
            return false;
        }
        encodeBigUnits(values, block.data(), size_t(units), unitSize);
        return f.writeChunk(tag, static_cast<Offset>(bytes), block.data()) == 0;
    }

    // Reads an array chunk of exactly count elements straight into the caller's buffer.
    template <class F>
    bool readArray(F& f, awIffTag expected, void* values, uint32_t count, size_t unitSize, size_t unitsPerElement)
    {
        // After readSize the chunk's header has already been read, and reading another here would
        // skip the array. Without a preceding readSize the header is read now.
        if (!pendingData) {
            awIffTag tag;
            typename F::Offset size = 0;
            pendingAt = int64_t(f.tell());
            if (f.nextChunk(tag, size) != 0) return refuse(pendingAt, "chunk " + tagText(expected), flibReason(f.lastError()));
            pendingData = true;
            pendingTag = tag;
            pendingSize = uint64_t(size);
        }
        const uint64_t units = uint64_t(count) * unitsPerElement;
        // The size must match exactly, not just be large enough, so the read below fills count
        // elements and no more. A count of 10 double vectors accepts 240 bytes and refuses 216 or
        // 264. The refused chunk is skipped, leaving the file at the next one.
        if (pendingTag != expected || pendingSize != units * unitSize || (units != 0 && values == nullptr)) {
            dropPending(f);
            if (pendingTag != expected)
                return refuse(pendingAt, "chunk " + tagText(expected), "the chunk there is " + tagText(pendingTag));
            // A null buffer is the caller's mistake and says nothing about the file, so it fails
            // without a recorded reason.
            if (values != nullptr)
                return refuse(pendingAt, "chunk " + tagText(expected),
                              FbxErrorState::Grouped(pendingSize) + " bytes, not the "
                                      + FbxErrorState::Grouped(units * unitSize) + " of "
                                      + FbxErrorState::Grouped(count) + " elements");
            return false;
        }
        // The flag is cleared before the read because both paths below end the chunk themselves.
        // Left set, it would make the next operation end it a second time.
        pendingData = false;
        using Offset = typename F::Offset;
        // After a short read the buffer may hold part of the data, still in file byte order, so
        // its contents mean nothing when this answers false.
        if (pendingSize != 0 && f.readChunkBytes(values, static_cast<Offset>(pendingSize)) != Offset(pendingSize)) {
            f.endChunkRead();
            return refuse(pendingAt, "chunk " + tagText(expected), flibReason(f.lastError()));
        }
        f.endChunkRead();
        // Conversion goes by component, not by element: a 24-byte double vector is swapped as
        // three units of 8 bytes.
        Platform::ByteReader::BeToHostInPlace(static_cast<uint8_t*>(values), unitSize, size_t(units));
        return true;
    }
};

// "mcc" selects the 32-bit engine and "mcx" the 64-bit one. With another format neither is
// created, and the first open decides from the file's leading bytes.
awCacheFileIffIO::awCacheFileIffIO(int mode, const awWideString& format)
    : awCacheFileIO(mode), fImpl(std::make_unique<Impl>()), fFormat(format)
{
    if (format == awWideString(u"mcc"))
        fImpl->file4 = std::make_unique<awIffFile4>();
    else if (format == awWideString(u"mcx"))
        fImpl->file8 = std::make_unique<awIffFile8>();
}

// Closes an open file; the result is dropped because a destructor cannot report it.
awCacheFileIffIO::~awCacheFileIffIO() { close(); }

// Meaningful between a successful readSize and the array read that consumes the chunk. It lets a
// caller learn the stored type without reading the data: a pending FVCA chunk gives 6, and with
// nothing pending the answer is 0.
int awCacheFileIffIO::pendingDataType() const
{
    if (!fImpl->pendingData) return 0;
    const awIffTag tag = fImpl->pendingTag;
    return tag == kDBLA ? 2 : tag == kDVCA ? 3 : tag == kINTA ? 4 : tag == kFBCA ? 5 : tag == kFVCA ? 6 : 0;
}

// Empty while nothing has been refused. The reference is to the live string, so a later open or
// clearError changes what the caller sees; copy it to keep it.
const std::string& awCacheFileIffIO::lastError() const { return fImpl->error; }

// Needed before watching for a new reason on the same open file, because an old one blocks those
// after it.
void awCacheFileIffIO::clearError() { fImpl->error.clear(); }

// Gives the offset width in bytes, or 0 while no engine has been picked.
int awCacheFileIffIO::width() const { return fImpl->file4 ? 4 : fImpl->file8 ? 8 : 0; }

// An empty name is refused before the current file is closed, so that file stays open. A failed
// open by the engine records no reason in lastError.
bool awCacheFileIffIO::open(const awWideString& name)
{
    if (name.isEmpty()) return false;
    close();
    // The remembered group starts survive a reopen of the same name, which findTime depends on: it
    // reopens to get back to the top. Another file's offsets would be useless.
    if (!(fFileName == name)) fImpl->groupStarts.clear();
    fFileName = name;
    fImpl->error.clear();
    const char* path = name.utf8Text();
    if (!fImpl->file4 && !fImpl->file8) {
        // The file's first bytes choose the width; a file that is not there yet (or too short) is written 64-bit.
        char head[4] = {};
        bool known = false;
        const int descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
        if (descriptor >= 0) {
            known = ::read(descriptor, head, 4) == 4;
            ::close(descriptor);
        }
        // The engine must exist before the file does when writing, so a missing or short file
        // counts as 64-bit. In read mode this choice just lets the engine try the path.
        if (!known || std::memcmp(head, "FOR8", 4) == 0)
            fImpl->file8 = std::make_unique<awIffFile8>();
        else if (std::memcmp(head, "FOR4", 4) == 0)
            fImpl->file4 = std::make_unique<awIffFile4>();
        else
            return fImpl->refuse(0, "the first group", "neither FOR4 nor FOR8");
    }
    const char* modeText = fMode == kWrite ? "w" : fMode == kAppend ? "r+" : "r";
    // Depth and pending chunk belong to the previous file's position and would mislead leaveGroup
    // and dropPending in the new one.
    fImpl->depth = 0;
    fImpl->pendingData = false;
    bool opened = fImpl->file4 ? fImpl->file4->open(path, modeText) : fImpl->file8->open(path, modeText);
    if (!opened) return false;
    if (fMode == kAppend) {
        // Appending starts at the end, so new groups follow the existing ones. The header is not
        // read in this mode, and the times and version stay as they were.
        opened = fImpl->file4 ? fImpl->file4->seek(0, 2) == 0 : fImpl->file8->seek(0, 2) == 0;
        return opened;
    }
    // Reading the header here leaves the file just after the CACH group, ready for
    // findChannelGroup. If it fails, open answers false while the engine still has the file open.
    if (fMode == kRead) return readHeader();
    return true;
}

// Answers false when nothing was open. The engine, the file name and the known group starts are
// kept, so reopen can carry on with them.
bool awCacheFileIffIO::close()
{
    if (!fImpl->isOpen()) return false;
    fImpl->depth = 0;
    fImpl->pendingData = false;
    const int rc = fImpl->file4 ? fImpl->file4->close() : fImpl->file8->close();
    return rc == 0;
}

bool awCacheFileIffIO::isOpen() const { return fImpl->isOpen(); }

bool awCacheFileIffIO::readHeader()
{
    if (fMode == kWrite) return false;
    Impl& impl = *fImpl;
    return impl.with(false, [&](auto& f) {
        awIffTag type;
        const int64_t at = int64_t(f.tell());
        // Adds a reason when the file simply has no group. If enterNextGroup has already recorded
        // one, that one stays.
        if (!impl.enterNextGroup(f, type)) return impl.refuse(at, "the CACH group", flibReason(f.lastError()));
        if (type != kCACH) {
            f.exitGroup();
            return impl.refuse(at, "the CACH group", "the group there is " + tagText(type));
        }
        int32_t start = 0, end = 0;
        awWideString version;
        // Each read takes the next chunk, so the order of these calls is the order required in the
        // file, and the first mismatch stops the rest.
        const bool ok = impl.readText(f, kVRSN, version) && impl.readInt(f, kSTIM, start) &&
                        impl.readInt(f, kETIM, end);
        impl.dropPending(f);
        // exitGroup stands first so that the group is left even when a chunk was refused. The
        // members are assigned only after that, so a failure leaves the earlier header values
        // whole.
        if (f.exitGroup() != 0 || !ok) return false;
        fVersion = version;
        fStartTime = start;
        fEndTime = end;
        return true;
    });
}

bool awCacheFileIffIO::writeHeader(const awWideString& version, int32_t start, int32_t end)
{
    Impl& impl = *fImpl;
    return impl.with(false, [&](auto& f) {
        using F = std::remove_reference_t<decltype(f)>;
        if (f.beginGroup(formTag<F>(), kCACH) != 0) return false;
        const char* text = version.utf8Text();
        // The extra byte stores the terminating NUL: "2.0" becomes a chunk of 4 bytes.
        const bool ok = f.writeChunk(kVRSN, static_cast<typename F::Offset>(std::strlen(text) + 1), text) == 0 &&
                        impl.writeInt(f, kSTIM, start) && impl.writeInt(f, kETIM, end);
        // endGroup comes before ok so that the group is closed even after a failed chunk.
        return f.endGroup() == 0 && ok;
    });
}

bool awCacheFileIffIO::beginChannelGroup() { return beginGroup(kMYCH.value()); }

// Each group begun here raises depth and must be closed with endChannelGroup, which lowers it
// again.
bool awCacheFileIffIO::beginGroup(uint32_t type)
{
    Impl& impl = *fImpl;
    return impl.with(false, [&](auto& f) {
        using F = std::remove_reference_t<decltype(f)>;
        impl.dropPending(f);
        if (f.beginGroup(formTag<F>(), awIffTag(type)) != 0) return false;
        ++impl.depth;
        return true;
    });
}

// The counterpart for groups being written; groups entered for reading are left with leaveGroup.
// Both use the same depth, and with none open this answers false.
bool awCacheFileIffIO::endChannelGroup()
{
    Impl& impl = *fImpl;
    return impl.with(false, [&](auto& f) {
        if (impl.depth <= 0 || f.endGroup() != 0) return false;
        --impl.depth;
        return true;
    });
}

// Searches forward from the current position and leaves groups of other types on the way. On
// success the file stands inside the group, before its TIME, and the caller owes a leaveGroup.
bool awCacheFileIffIO::findChannelGroup()
{
    Impl& impl = *fImpl;
    return impl.with(false, [&](auto& f) {
        for (;;) {
            awIffTag type;
            if (!impl.enterNextGroup(f, type)) return false;
            if (type == kMYCH) {
                ++impl.depth;
                return true;
            }
            if (f.exitGroup() != 0) return false;
        }
    });
}

bool awCacheFileIffIO::leaveGroup()
{
    Impl& impl = *fImpl;
    return impl.with(false, [&](auto& f) {
        impl.dropPending(f);
        if (impl.depth <= 0) return false;
        // The count falls even if the exit then fails, so loops that run until depth is 0 come to
        // an end.
        --impl.depth;
        return f.exitGroup() == 0;
    });
}

bool awCacheFileIffIO::writeTime(int32_t ticks) { return writeInt(kTIME.value(), ticks); }

bool awCacheFileIffIO::readTime(int32_t& ticks) { return readInt(kTIME.value(), ticks); }

// Same as readTime, because TIME is the group's first chunk: call it right after findChannelGroup.
bool awCacheFileIffIO::readGroupTime(int32_t& ticks) { return readTime(ticks); }

// Tries the remembered start first and then walks forward, going back to the top at most once in
// the walk. The walk counts on groups standing in ascending time. With groups at 0, 250 and 500,
// asking for 300 from the top passes 0 and 250, meets 500 and answers false. Asking for 100 from
// behind the last group reopens the file, passes 0 and stops at 250.
bool awCacheFileIffIO::findTime(int32_t ticks, int32_t& found)
{
    // Write mode is refused up front because the walk may reopen the file, and that mode would
    // open it with "w" again.
    if (!isOpen() || fMode == kWrite) return false;
    // Out of the group read last, back to the top level.
    while (fImpl->depth > 0)
        if (!leaveGroup()) return false;
    // A group seen before: straight to its start.
    auto known = fImpl->groupStarts.find(ticks);
    if (known != fImpl->groupStarts.end()) {
        int32_t t = 0;
        // The time is read again and compared, since a remembered offset proves nothing if the
        // file has changed meanwhile.
        if (fImpl->seekTo(known->second) && findChannelGroup() && readTime(t) && t == ticks) {
            found = t;
            return true;
        }
        // The file no longer agrees with what was seen: forget it and walk.
        fImpl->groupStarts.clear();
        // A failure to leave may be ignored here, because reopen resets the depth and the position
        // anyway.
        while (fImpl->depth > 0)
            if (!leaveGroup()) break;
        if (!reopen()) return false;
    }
    // passed means that this walk has left a group behind. The time then cannot lie before the
    // starting point, so another walk from the top would be pointless.
    bool passed = false;
    bool reopened = false;
    for (;;) {
        // Taken at the top level before the group is entered, so that a later seek to it lets
        // findChannelGroup enter the same group again.
        const int64_t start = fImpl->tell();
        if (!findChannelGroup()) {
            if (passed || reopened || !reopen()) return false;
            reopened = true;
            continue;
        }
        int32_t t = 0;
        // A group whose time cannot be read is stepped over, so one bad group does not hide the
        // later ones.
        if (!readTime(t)) {
            if (!leaveGroup()) return false;
            passed = true;
            continue;
        }
        // emplace keeps the first start when a time occurs twice. Past the limit of 1,048,576
        // entries groups are no longer remembered but can still be found by walking.
        if (start >= 0 && fImpl->groupStarts.size() < kMaxKnownGroups) fImpl->groupStarts.emplace(t, start);
        if (t == ticks) {
            found = t;
            return true;
        }
        // The group is left before the comparison with later times, so both the reopen and the
        // failing return below happen at the top level.
        if (!leaveGroup()) return false;
        if (t > ticks) {
            if (passed || reopened || !reopen()) return false;
            reopened = true;
            continue;
        }
        passed = true;
    }
}

uint32_t awCacheFileIffIO::readSize()
{
    Impl& impl = *fImpl;
    fSizeRead = false;
    return impl.with(uint32_t(0), [&](auto& f) -> uint32_t {
        int32_t value = 0;
        if (!impl.readInt(f, kSIZE, value)) return 0;
        // A negative value becomes a huge count and then fails the size test: -1 turns into
        // 4,294,967,295, which no matching chunk of doubles backs unless it has 34,359,738,360
        // bytes.
        const uint32_t count = static_cast<uint32_t>(value);
        // The count must describe the data chunk that follows (checked in 64 bits; the engine has already
        // checked that chunk against its group and the file), so nothing is sized from the count alone.
        awIffTag tag;
        typename std::remove_reference_t<decltype(f)>::Offset size = 0;
        impl.pendingAt = int64_t(f.tell());
        if (f.nextChunk(tag, size) != 0) {
            impl.refuse(impl.pendingAt, "the data chunk after SIZE", flibReason(f.lastError()));
            return 0;
        }
        impl.pendingData = true;
        impl.pendingTag = tag;
        impl.pendingSize = uint64_t(size);
        const uint64_t element = arrayElementSize(tag);
        // SIZE 10 before a DVCA chunk needs exactly 240 bytes. On a mismatch the chunk is skipped,
        // so the next read starts behind it.
        if (element == 0 || size < 0 || uint64_t(count) * element != uint64_t(size)) {
            impl.dropPending(f);
            if (element == 0) impl.refuse(impl.pendingAt, "chunk " + tagText(tag), "not an array chunk");
            else
                impl.refuse(impl.pendingAt, "chunk " + tagText(tag),
                            FbxErrorState::Grouped(uint64_t(size)) + " bytes, not the "
                                    + FbxErrorState::Grouped(uint64_t(count) * element) + " of the "
                                    + FbxErrorState::Grouped(count) + " elements SIZE gives");
            return 0;
        }
        // The data chunk stays pending on purpose: the array read that follows takes it from
        // there. This flag is what separates a valid count of 0 from a failure.
        fSizeRead = true;
        return count;
    });
}

// In the array methods the last two arguments are bytes per component and components per element:
// 8 and 1 here, 8 and 3 for double vectors.
bool awCacheFileIffIO::writeDoubleArray(const double* values, uint32_t count)
{
    Impl& impl = *fImpl;
    return impl.with(false, [&](auto& f) { return impl.writeArray(f, kDBLA, values, count, 8, 1); });
}

// The count has to be the stored one, normally what readSize has just returned; this holds for all
// the array reads, since a part of an array cannot be read.
bool awCacheFileIffIO::readDoubleArray(double* values, uint32_t count)
{
    Impl& impl = *fImpl;
    return impl.with(false, [&](auto& f) { return impl.readArray(f, kDBLA, values, count, 8, 1); });
}

bool awCacheFileIffIO::writeFloatArray(const float* values, uint32_t count)
{
    Impl& impl = *fImpl;
    return impl.with(false, [&](auto& f) { return impl.writeArray(f, kFBCA, values, count, 4, 1); });
}

bool awCacheFileIffIO::readIntArray(int32_t* values, uint32_t count)
{
    Impl& impl = *fImpl;
    return impl.with(false, [&](auto& f) { return impl.readArray(f, kINTA, values, count, 4, 1); });
}

bool awCacheFileIffIO::writeIntArray(const int32_t* values, uint32_t count)
{
    Impl& impl = *fImpl;
    return impl.with(false, [&](auto& f) { return impl.writeArray(f, kINTA, values, count, 4, 1); });
}

bool awCacheFileIffIO::readFloatArray(float* values, uint32_t count)
{
    Impl& impl = *fImpl;
    return impl.with(false, [&](auto& f) { return impl.readArray(f, kFBCA, values, count, 4, 1); });
}

bool awCacheFileIffIO::writeDoubleVectorArray(const double* values, uint32_t count)
{
    Impl& impl = *fImpl;
    return impl.with(false, [&](auto& f) { return impl.writeArray(f, kDVCA, values, count, 8, 3); });
}

bool awCacheFileIffIO::readDoubleVectorArray(double* values, uint32_t count)
{
    Impl& impl = *fImpl;
    return impl.with(false, [&](auto& f) { return impl.readArray(f, kDVCA, values, count, 8, 3); });
}

bool awCacheFileIffIO::writeFloatVectorArray(const float* values, uint32_t count)
{
    Impl& impl = *fImpl;
    return impl.with(false, [&](auto& f) { return impl.writeArray(f, kFVCA, values, count, 4, 3); });
}

bool awCacheFileIffIO::readFloatVectorArray(float* values, uint32_t count)
{
    Impl& impl = *fImpl;
    return impl.with(false, [&](auto& f) { return impl.readArray(f, kFVCA, values, count, 4, 3); });
}

bool awCacheFileIffIO::writeChannelName(const awWideString& name) { return writeText(kCHNM.value(), name); }

// The engine is given the text between beginChunk and endChunk, and the chunk is ended even if the
// text failed, so that it does not stay open.
bool awCacheFileIffIO::writeText(uint32_t tag, const awWideString& text)
{
    Impl& impl = *fImpl;
    return impl.with(false, [&](auto& f) {
        impl.dropPending(f);
        if (f.beginChunk(awIffTag(tag)) != 0) return false;
        const bool ok = f.writeText(text.utf8Text()) == 0;
        return f.endChunk() == 0 && ok;
    });
}

// Searches forward to the end of the current group and does not turn back. A channel stored before
// the current position is not found, so look channels up in file order or enter the group again,
// for example with findTime. No reason is recorded when the name is missing.
bool awCacheFileIffIO::findChannel(const awWideString& name)
{
    Impl& impl = *fImpl;
    return impl.with(false, [&](auto& f) {
        impl.dropPending(f);
        for (;;) {
            awIffTag tag;
            typename std::remove_reference_t<decltype(f)>::Offset size = 0;
            const int rc = f.nextChunk(tag, size);
            if (rc == flibChunkIsGroup) {
                if (f.skipGroup() != 0) return false;
                continue;
            }
            if (rc != 0) return false;
            if (tag != kCHNM) {
                if (f.endChunkRead() != 0) return false;
                continue;
            }
            // Compare the stored text (up to its NUL) with the name.
            const char* wanted = name.utf8Text();
            const size_t wantedLength = std::strlen(wanted);
            bool equal = false;
            // A longer chunk is passed over unread: for the name "ab" at most 3 bytes can match,
            // with or without the NUL. This also bounds the buffer by the wanted name instead of
            // by the file.
            if (size >= 0 && uint64_t(size) <= wantedLength + 1) {
                char text[256];
                std::string longText;
                char* buffer = text;
                if (size_t(size) > sizeof text) {
                    longText.resize(size_t(size));
                    buffer = longText.data();
                }
                // An empty chunk needs no read and compares as empty text, so it matches an empty
                // name.
                if (size == 0 || f.readChunkBytes(buffer, size) == size) {
                    size_t length = 0;
                    while (length < size_t(size) && buffer[length] != 0) ++length;
                    equal = length == wantedLength && std::memcmp(buffer, wanted, length) == 0;
                }
            }
            // The chunk is ended before the result is given, which leaves the file at the
            // channel's SIZE chunk, ready for readSize.
            if (f.endChunkRead() != 0) return false;
            if (equal) return true;
        }
    });
}

// Takes the very next chunk and refuses it if it is not CHNM; searching is left to findChannel.
bool awCacheFileIffIO::readChannelName(awWideString& name)
{
    Impl& impl = *fImpl;
    return impl.with(false, [&](auto& f) { return impl.readText(f, kCHNM, name); });
}

bool awCacheFileIffIO::reopen()
{
    if (fFileName.isEmpty()) return false;
    // open takes its name by reference and assigns it to fFileName, so a copy is passed rather
    // than the member itself. Reopening also clears the recorded error and, in read mode, stands
    // after the header again.
    const awWideString name = fFileName;
    return open(name);
}

// Follows the format given to the constructor, not the width found in the file: without a format
// the answer is "mc" even when a 64-bit file is open.
awWideString awCacheFileIffIO::extension() const
{
    return fFormat == awWideString(u"mcx") ? awWideString(u"mcx") : awWideString(u"mc");
}

bool awCacheFileIffIO::writeInt(uint32_t tag, int32_t value)
{
    Impl& impl = *fImpl;
    return impl.with(false, [&](auto& f) {
        impl.dropPending(f);
        return impl.writeInt(f, awIffTag(tag), value);
    });
}

bool awCacheFileIffIO::readInt(uint32_t tag, int32_t& value)
{
    Impl& impl = *fImpl;
    return impl.with(false, [&](auto& f) { return impl.readInt(f, awIffTag(tag), value); });
}

bool awCacheFileIffIO::writeBool(bool value)
{
    Impl& impl = *fImpl;
    return impl.with(false, [&](auto& f) {
        impl.dropPending(f);
        const char byte = value ? 'T' : 'F';
        return f.writeChunk(kBOOL, 1, &byte) == 0;
    });
}

// A byte other than 'T' reads as false. A wrong tag or size fails without a recorded reason and
// leaves value unchanged.
bool awCacheFileIffIO::readBool(bool& value)
{
    Impl& impl = *fImpl;
    return impl.with(false, [&](auto& f) {
        awIffTag tag;
        const uint8_t* data = nullptr;
        uint64_t size = 0;
        if (!impl.readWhole(f, tag, data, size) || tag != kBOOL || size != 1 || data == nullptr) return false;
        value = data[0] == 'T';
        return true;
    });
}

// Does more than test: on success the next group, whatever its type, has been entered and counted,
// so it must be paired with leaveGroup.
bool awCacheFileIffIO::canEnterGroup()
{
    Impl& impl = *fImpl;
    return impl.with(false, [&](auto& f) {
        awIffTag type;
        if (!impl.enterNextGroup(f, type)) return false;
        ++impl.depth;
        return true;
    });
}

} // namespace Tessarine::fbx
