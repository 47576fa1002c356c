#pragma once
// FLIB: the file layer under the IFF chunk files of the Maya point caches, and the IFF chunk engine that
// walks and writes their groups and chunks.
//
// One implementation serves both widths: `flibFile` (32-bit positions and sizes, 8-byte chunk headers) and
// `flib8File` (64-bit positions and sizes, 16-byte chunk headers) are `flibHandle<W>` on the width traits
// below, and every flib.../flib8... function forwards to the one template `flibOps<W>`. Both widths share the
// one global error code, option word and list of open handles. Nothing here throws; every failure sets the
// FLIB error code (flibGetError) and returns it, 0 bytes, -1 or null.
//
// Names: by default every name opens as a plain file, whatever it looks like ("pipe:x", "|x", "fd:3",
// "mem:1,2", "stdin" and "a.Z" are file names like any other), and input whose first bytes look compressed is
// read as it is. The other kinds of name (descriptors, memory blocks, standard streams, commands, drivers)
// and the compression filters are reached only when the caller passes flibNameAllowKinds /
// flibNameAllowFilters explicitly; the cache code never does. A memory block must name its size.
//
// Plain files opened with a mode beginning "w" are written into a temporary file in the same folder that
// replaces the named file when the handle is closed; a close that failed, or flibCloseUnfinished, drops it and
// leaves the named file as it was.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::fbx {

// Error codes (flibGetError) and the walk results of the chunk engine (1, 31, 32, never stored).
enum : int32_t {
    flibErrGroupType = 3,        // a group type word whose highest bit is set
    flibErrNoRoom = 5,           // fewer bytes left in the group than a chunk header
    flibErrTruncated = 7,        // a sequential input ended inside a chunk; a temporary copy got no bytes
    flibErrNoData = 8,           // a chunk read found no data (the end of the file)
    flibErrShortRead = 9,        // a chunk read came back short
    flibErrNotSupported = 10,    // "PATH" or "INCL", or an operation that is not supported
    flibErrNotStream = 11,       // a directory or another file that is no stream
    flibErrTopLevel = 12,        // a chunk that may not stand at the top level
    flibErrOverrun = 13,         // past the end of the enclosing chunk; a forward seek past a sequential end
    flibErrPropOutsideList = 14, // a PROP group not directly inside a LIST group
    flibErrNoEndMark = 15,       // the end mark of a chunk of unknown size is missing
    flibErrSize = 16,            // a negative, inconsistent or unusable size (also: nesting too deep)
    flibErrGroupEnd = 19,        // a "GEND" chunk that disagrees with the size of its group
    flibErrBackSeek = 20,        // a backward seek on a sequential handle
    flibErrNoName = 21,          // a missing or empty name given to the search
    flibErrArguments = 24,       // missing name or mode, bad mode, in-place operation on a stream
    flibErrNoGroup = 25,         // a whole-chunk read with no enclosing group
    flibErrUnknownSkip = 27,     // skipping a chunk of unknown size on a seekable handle
    flibErrSeekFromEnd = 28,     // a seek from the end while the size is unknown
    flibErrBufferedOpen = 29,    // a buffered chunk begun while another chunk is open
    flibErrMemory = 33,          // memory exhausted
    flibErrGroupWidth = 34,      // a group tag of a known family with an unsupported width digit
    flibErrEntry = 35,           // a registered entry that is not there
    flibErrSystem = 40,          // a system error: errno tells which
};
enum : int32_t { flibEndOfGroup = 1, flibChunkIsGroup = 31, flibChunkNotGroup = 32 };

// Handle flags (flibFlags).
enum : uint32_t {
    flibFlagRead = 0x1,
    flibFlagWrite = 0x2,
    flibFlagSequential = 0x10,
    flibFlagMemory = 0x80,
    flibFlagMapped = 0x100,
    flibFlagTempCopy = 0x200,
    flibFlagRaw = 0x400,
    flibFlagStandard = 0x800,
    flibFlagDeleteOnClose = 0x1000,
    flibFlagDriver = 0x2000,
    flibFlagLastWrite = 0x4000000,
    flibFlagLastRead = 0x8000000,
};

// The caller's explicit permission for names that are not plain files (flibOpen's last argument).
enum : uint32_t {
    flibNamePlain = 0x0,        // every name is a plain file; no filters (the cache code's choice)
    flibNameAllowKinds = 0x1,   // "fd:", "mem:ADDR,SIZE", "pipe:", "|", drivers, "mmap:", stdin/stdout/stderr
    flibNameAllowFilters = 0x2, // "zcat" for input starting 0x1F 0x9D, "compress" for ".Z" names written
};

// Options (flibSetOption) and the option word's bits.
enum : uint32_t {
    flibOptionMoveToFront = 0x1,
    flibOptionCopyModeMask = 0xF0,
    flibOptionMapAll = 0x100,
    flibOptionNoCompress = 0x200,
    flibOptionNoDetect = 0x400,
};

// Class and state bits the engine adds to a context's flags.
enum : uint32_t {
    flibClassData = 0x10000,
    flibClassControl = 0x20000,
    flibClassTopLevel = 0x40000,
    flibClassHoldsProp = 0x80000,
    flibClassForm = 0x100000,
    flibClassCat = 0x200000,
    flibClassList = 0x400000,
    flibClassProp = 0x800000,
    flibClassGroup = 0x1000000,
    flibClassMask = 0x1FF0000,
    flibStateWriting = 0x20000000,
    flibStateHeaderRead = 0x40000000,
};

// The widths. Offsets are the position, size and extent type; sizes from files are checked in 64-bit.
struct flibWidth4 {
    using Offset = int32_t;
    static constexpr int64_t HeaderSize = 8;
    static constexpr Offset PatchSize = static_cast<Offset>(0x80000001u);  // patched when the chunk ends
    static constexpr Offset StreamSize = static_cast<Offset>(0x80000002u); // stays unknown (a stream)
    static constexpr int64_t UnknownPadding = 4; // unknown-size stream chunks end on this multiple
    static constexpr uint32_t GroupDigit = '4';
};
struct flibWidth8 {
    using Offset = int64_t;
    static constexpr int64_t HeaderSize = 16;
    static constexpr Offset PatchSize = static_cast<Offset>(0x8000000000000001ull);
    static constexpr Offset StreamSize = static_cast<Offset>(0x8000000000000002ull);
    static constexpr int64_t UnknownPadding = 8;
    static constexpr uint32_t GroupDigit = '8';
};

// One group level being read or written. Index 0 of a handle's contexts is the root.
template <class W>
struct flibContext {
    using Offset = typename W::Offset;
    uint32_t flags = 0;     // class and state bits of the chunk open at this level
    uint32_t tag = 0;       // the chunk open at this level; 0 when none
    Offset size = 0;        // its declared size; negative values are unknown sizes
    uint32_t groupType = 0; // the type tag of a group chunk
    Offset position = 0;    // data bytes of the chunk consumed or produced so far
    Offset offset = 0;      // the handle's position while this level is current
    Offset alignMask = 0;   // alignment minus one
    Offset depth = 0;
    int64_t end = 0; // end of this level's group data, recorded when a child level opens
};

// The links of the one list of open handles (both widths).
struct flibHandleLinks {
    flibHandleLinks* next = nullptr;
    flibHandleLinks* previous = nullptr;
    virtual ~flibHandleLinks() = default;
};

template <class W>
struct flibHandle : flibHandleLinks {
    using Offset = typename W::Offset;
    int32_t direction = 0; // 1 reading, 2 writing
    std::string name;      // as given ("|x" kept as "pipe:x")
    size_t pathPart = 0;   // index in name of the text after the kind prefix
    FILE* stream = nullptr;
    unsigned char* memory = nullptr; // "mem:" block
    int64_t memoryLimit = 0;         // the block's size: bounds every copy into or out of it
    Offset extent = 0;               // end of valid data; -16 unknown
    Offset size = 0;                 // size for seeks from the end; -16 unknown
    uint32_t flags = 0;              // handle flags (flibFlag...)
    uint32_t nameKinds = flibNamePlain;
    std::vector<flibContext<W>> contexts; // [0] root; back() current
    std::string resolvedDirectory;
    std::vector<unsigned char> chunkBuffer;
    std::vector<unsigned char> pushBack;  // bytes served before the stream on a sequential handle
    std::vector<unsigned char> userBytes; // bytes a caller asked for beyond the handle (flibOpenSized)
    std::unique_ptr<unsigned char[]> writeBuffer;
    int64_t fill = 0, cursor = 0, capacity = 0;
    FILE* finalDestination = nullptr;
    pid_t childProcess = -1; // the command behind a pipe or filter; waited for by flibCloseStream
    std::string targetPath;  // a plain file written through a temporary file: the name it replaces
    std::string temporaryPath;
    bool writeFailed = false;  // a write or seek failed: the temporary file is dropped at close
    int64_t preparedSize = -1; // flibWriteBufferStart's size
};

using flibFile = flibHandle<flibWidth4>;
using flib8File = flibHandle<flibWidth8>;

// The operations, one template for both widths.
template <class W>
struct flibOps {
    using Handle = flibHandle<W>;
    using Offset = typename W::Offset;

    // File layer.
    static Handle* openSized(const char* name, const char* mode, size_t userByteCount, uint32_t nameKinds);
    static Handle* openHandle(Handle* handle, const char* mode);
    static Handle* reopen(const char* name, const char* mode, Handle* handle);
    static int close(Handle* handle);
    static int closeUnfinished(Handle* handle);
    static Offset read(Handle* handle, void* buffer, Offset count);
    static Offset write(Handle* handle, const void* bytes, Offset count);
    static Offset writeBuffered(Handle* handle, const void* bytes, Offset count);
    static Offset unread(Handle* handle, const void* bytes, Offset count);
    static int seek(Handle* handle, Offset offset, int whence);
    static int seekDirect(Handle* handle, Offset offset, int whence);
    static Offset tell(const Handle* handle);
    static void flushBuffer(Handle* handle);
    static int flushStream(Handle* handle);
    static void setWriteBuffer(Handle* handle, Offset capacity);
    static int closeStream(Handle* handle);
    static void setDeleteOnClose(Handle* handle, bool on);
    static bool isRaw(const Handle* handle);
    static int64_t memoryUse(const Handle* handle, int64_t* overhead);
    static int copyToTemp(Handle* handle);
    static uint32_t flags(const Handle* handle);

    // Chunk engine.
    static int tagTest(Handle* handle, uint32_t tag, Offset size);
    static int pushContext(Handle* handle);
    static void popContext(Handle* handle);
    static int getChunk(Handle* handle, uint32_t* tag, Offset* size);
    static int skipChunk(Handle* handle);
    static Offset readChunkData(Handle* handle, void* buffer, Offset count);
    static Offset unreadChunkData(Handle* handle, const void* bytes, Offset count);
    static Offset writeChunkData(Handle* handle, const void* bytes, Offset count);
    static void* readBlock(Handle* handle, Offset count);
    static void* chunkBytes(Handle* handle, Offset count);
    static void* readChunk(Handle* handle, uint32_t* tag, Offset* size);
    static void* readChunkToBuffer(Handle* handle, uint32_t* tag, Offset* size);
    static int beginChunk(Handle* handle, uint32_t tag, Offset size);
    static int endChunk(Handle* handle);
    static int writeChunk(Handle* handle, uint32_t tag, Offset size, const void* data);
    static int writeChunkWithPrefix(Handle* handle, uint32_t tag, Offset size, const void* data, const void* prefix);
    static void* writeBufferStart(Handle* handle, Offset size);
    static int writeBufferCommit(Handle* handle, Offset count);
    static void* beginBufferedChunk(Handle* handle, uint32_t tag, Offset size);
    static int endBufferedChunk(Handle* handle, Offset size);
    static void* insertBytes(Handle* handle, Offset delta);
    static int enterGroup(Handle* handle, uint32_t* tag, uint32_t* type);
    static int leaveGroup(Handle* handle);
    static int beginGroup(Handle* handle, uint32_t tag, uint32_t type);
    static int endGroup(Handle* handle);
    static int skipGroup(Handle* handle);
    static char* gets(Handle* handle, char* buffer, int capacity);
    static int puts(Handle* handle, const char* text);
    // Ends every chunk and group still being written, innermost first, then pops every context.
    static int finishAll(Handle* handle);
};

extern template struct flibOps<flibWidth4>;
extern template struct flibOps<flibWidth8>;

// Global state shared by both widths.
int32_t flibGetError();
void flibSetError(int32_t code);
void flibSetSystemError(int errorNumber);
void flibSetEofRetries(int count);
uint32_t flibSetOption(int option, int value);
uint32_t flibOptions();
int flibModeBits(const char* mode);
bool flibIsTerminal(const char* name, uint32_t nameKinds = flibNamePlain);
bool flibCanWrite(const char* name);
int flibOpenTemp();
int64_t flibWriteAll(int descriptor, const void* bytes, int64_t count);
// Open handles of both widths (for tests and accounting).
int flibOpenHandleCount();

// Packs four characters into a tag ("CACH" -> 0x43414348).
constexpr uint32_t flibTag(char a, char b, char c, char d)
{
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8)
           | uint32_t(uint8_t(d));
}

// The named functions of both widths.
#define TESS_FLIB_FUNCTIONS(prefix, Width)                                                                             \
    using prefix##Impl = flibOps<Width>;                                                                               \
    using prefix##Offset = typename Width::Offset;                                                                     \
    inline flibHandle<Width>* prefix##Open(const char* name, const char* mode, uint32_t nameKinds = flibNamePlain)     \
    {                                                                                                                  \
        return prefix##Impl::openSized(name, mode, 0, nameKinds);                                                      \
    }                                                                                                                  \
    inline flibHandle<Width>* prefix##Open(const char* name, const char* mode, int, int)                               \
    {                                                                                                                  \
        return prefix##Impl::openSized(name, mode, 0, flibNamePlain);                                                  \
    }                                                                                                                  \
    inline flibHandle<Width>* prefix##OpenSized(const char* name, const char* mode, size_t userBytes,                  \
                                                uint32_t nameKinds = flibNamePlain)                                    \
    {                                                                                                                  \
        return prefix##Impl::openSized(name, mode, userBytes, nameKinds);                                              \
    }                                                                                                                  \
    inline flibHandle<Width>* prefix##OpenHandle(flibHandle<Width>* h, const char* mode)                               \
    {                                                                                                                  \
        return prefix##Impl::openHandle(h, mode);                                                                      \
    }                                                                                                                  \
    inline flibHandle<Width>* prefix##Reopen(const char* name, const char* mode, flibHandle<Width>* h)                 \
    {                                                                                                                  \
        return prefix##Impl::reopen(name, mode, h);                                                                    \
    }                                                                                                                  \
    inline int prefix##Close(flibHandle<Width>* h) { return prefix##Impl::close(h); }                                  \
    inline int prefix##CloseUnfinished(flibHandle<Width>* h) { return prefix##Impl::closeUnfinished(h); }              \
    inline prefix##Offset prefix##Read(flibHandle<Width>* h, void* b, prefix##Offset n)                                \
    {                                                                                                                  \
        return prefix##Impl::read(h, b, n);                                                                            \
    }                                                                                                                  \
    inline prefix##Offset prefix##Write(flibHandle<Width>* h, const void* b, prefix##Offset n)                         \
    {                                                                                                                  \
        return prefix##Impl::write(h, b, n);                                                                           \
    }                                                                                                                  \
    inline prefix##Offset prefix##WriteBuffered(flibHandle<Width>* h, const void* b, prefix##Offset n)                 \
    {                                                                                                                  \
        return prefix##Impl::writeBuffered(h, b, n);                                                                   \
    }                                                                                                                  \
    inline prefix##Offset prefix##Unread(flibHandle<Width>* h, const void* b, prefix##Offset n)                        \
    {                                                                                                                  \
        return prefix##Impl::unread(h, b, n);                                                                          \
    }                                                                                                                  \
    inline int prefix##Seek(flibHandle<Width>* h, prefix##Offset o, int whence)                                        \
    {                                                                                                                  \
        return prefix##Impl::seek(h, o, whence);                                                                       \
    }                                                                                                                  \
    inline int prefix##SeekDirect(flibHandle<Width>* h, prefix##Offset o, int whence)                                  \
    {                                                                                                                  \
        return prefix##Impl::seekDirect(h, o, whence);                                                                 \
    }                                                                                                                  \
    inline prefix##Offset prefix##Tell(const flibHandle<Width>* h) { return prefix##Impl::tell(h); }                   \
    inline void prefix##FlushBuffer(flibHandle<Width>* h) { prefix##Impl::flushBuffer(h); }                            \
    inline int prefix##FlushStream(flibHandle<Width>* h) { return prefix##Impl::flushStream(h); }                      \
    inline void prefix##SetWriteBuffer(flibHandle<Width>* h, prefix##Offset n) { prefix##Impl::setWriteBuffer(h, n); } \
    inline int prefix##CloseStream(flibHandle<Width>* h) { return prefix##Impl::closeStream(h); }                      \
    inline void prefix##SetDeleteOnClose(flibHandle<Width>* h, bool on) { prefix##Impl::setDeleteOnClose(h, on); }     \
    inline bool prefix##IsRaw(const flibHandle<Width>* h) { return prefix##Impl::isRaw(h); }                           \
    inline int64_t prefix##MemoryUse(const flibHandle<Width>* h, int64_t* overhead)                                    \
    {                                                                                                                  \
        return prefix##Impl::memoryUse(h, overhead);                                                                   \
    }                                                                                                                  \
    inline int prefix##CopyToTemp(flibHandle<Width>* h) { return prefix##Impl::copyToTemp(h); }                        \
    inline uint32_t prefix##Flags(const flibHandle<Width>* h) { return prefix##Impl::flags(h); }                       \
    inline int prefix##TagTest(flibHandle<Width>* h, uint32_t t, prefix##Offset s)                                     \
    {                                                                                                                  \
        return prefix##Impl::tagTest(h, t, s);                                                                         \
    }                                                                                                                  \
    inline int prefix##PushContext(flibHandle<Width>* h) { return prefix##Impl::pushContext(h); }                      \
    inline void prefix##PopContext(flibHandle<Width>* h) { prefix##Impl::popContext(h); }                              \
    inline int prefix##GetChunk(flibHandle<Width>* h, uint32_t* t, prefix##Offset* s)                                  \
    {                                                                                                                  \
        return prefix##Impl::getChunk(h, t, s);                                                                        \
    }                                                                                                                  \
    inline int prefix##SkipChunk(flibHandle<Width>* h) { return prefix##Impl::skipChunk(h); }                          \
    inline prefix##Offset prefix##ReadChunkData(flibHandle<Width>* h, void* b, prefix##Offset n)                       \
    {                                                                                                                  \
        return prefix##Impl::readChunkData(h, b, n);                                                                   \
    }                                                                                                                  \
    inline prefix##Offset prefix##UnreadChunkData(flibHandle<Width>* h, const void* b, prefix##Offset n)               \
    {                                                                                                                  \
        return prefix##Impl::unreadChunkData(h, b, n);                                                                 \
    }                                                                                                                  \
    inline prefix##Offset prefix##WriteChunkData(flibHandle<Width>* h, const void* b, prefix##Offset n)                \
    {                                                                                                                  \
        return prefix##Impl::writeChunkData(h, b, n);                                                                  \
    }                                                                                                                  \
    inline void* prefix##ReadBlock(flibHandle<Width>* h, prefix##Offset n) { return prefix##Impl::readBlock(h, n); }   \
    inline void* prefix##ChunkBytes(flibHandle<Width>* h, prefix##Offset n) { return prefix##Impl::chunkBytes(h, n); } \
    inline void* prefix##ReadChunk(flibHandle<Width>* h, uint32_t* t, prefix##Offset* s)                               \
    {                                                                                                                  \
        return prefix##Impl::readChunk(h, t, s);                                                                       \
    }                                                                                                                  \
    inline void* prefix##ReadChunkToBuffer(flibHandle<Width>* h, uint32_t* t, prefix##Offset* s)                       \
    {                                                                                                                  \
        return prefix##Impl::readChunkToBuffer(h, t, s);                                                               \
    }                                                                                                                  \
    inline int prefix##BeginChunk(flibHandle<Width>* h, uint32_t t, prefix##Offset s)                                  \
    {                                                                                                                  \
        return prefix##Impl::beginChunk(h, t, s);                                                                      \
    }                                                                                                                  \
    inline int prefix##EndChunk(flibHandle<Width>* h) { return prefix##Impl::endChunk(h); }                            \
    inline int prefix##WriteChunk(flibHandle<Width>* h, uint32_t t, prefix##Offset s, const void* d)                   \
    {                                                                                                                  \
        return prefix##Impl::writeChunk(h, t, s, d);                                                                   \
    }                                                                                                                  \
    inline int prefix##WriteChunkWithPrefix(flibHandle<Width>* h, uint32_t t, prefix##Offset s, const void* d,         \
                                            const void* p)                                                             \
    {                                                                                                                  \
        return prefix##Impl::writeChunkWithPrefix(h, t, s, d, p);                                                      \
    }                                                                                                                  \
    inline void* prefix##WriteBufferStart(flibHandle<Width>* h, prefix##Offset s)                                      \
    {                                                                                                                  \
        return prefix##Impl::writeBufferStart(h, s);                                                                   \
    }                                                                                                                  \
    inline int prefix##WriteBufferCommit(flibHandle<Width>* h, prefix##Offset n)                                       \
    {                                                                                                                  \
        return prefix##Impl::writeBufferCommit(h, n);                                                                  \
    }                                                                                                                  \
    inline void* prefix##BeginBufferedChunk(flibHandle<Width>* h, uint32_t t, prefix##Offset s)                        \
    {                                                                                                                  \
        return prefix##Impl::beginBufferedChunk(h, t, s);                                                              \
    }                                                                                                                  \
    inline int prefix##EndBufferedChunk(flibHandle<Width>* h, prefix##Offset s)                                        \
    {                                                                                                                  \
        return prefix##Impl::endBufferedChunk(h, s);                                                                   \
    }                                                                                                                  \
    inline void* prefix##InsertBytes(flibHandle<Width>* h, prefix##Offset d)                                           \
    {                                                                                                                  \
        return prefix##Impl::insertBytes(h, d);                                                                        \
    }                                                                                                                  \
    inline int prefix##EnterGroup(flibHandle<Width>* h, uint32_t* t, uint32_t* y)                                      \
    {                                                                                                                  \
        return prefix##Impl::enterGroup(h, t, y);                                                                      \
    }                                                                                                                  \
    inline int prefix##LeaveGroup(flibHandle<Width>* h) { return prefix##Impl::leaveGroup(h); }                        \
    inline int prefix##BeginGroup(flibHandle<Width>* h, uint32_t t, uint32_t y)                                        \
    {                                                                                                                  \
        return prefix##Impl::beginGroup(h, t, y);                                                                      \
    }                                                                                                                  \
    inline int prefix##EndGroup(flibHandle<Width>* h) { return prefix##Impl::endGroup(h); }                            \
    inline int prefix##SkipGroup(flibHandle<Width>* h) { return prefix##Impl::skipGroup(h); }                          \
    inline char* prefix##Gets(flibHandle<Width>* h, char* b, int n) { return prefix##Impl::gets(h, b, n); }            \
    inline int prefix##Puts(flibHandle<Width>* h, const char* t) { return prefix##Impl::puts(h, t); }

TESS_FLIB_FUNCTIONS(flib, flibWidth4)
TESS_FLIB_FUNCTIONS(flib8, flibWidth8)
#undef TESS_FLIB_FUNCTIONS

} // namespace Tessarine::fbx
