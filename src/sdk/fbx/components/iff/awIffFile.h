#pragma once
// IFF chunk files: the objects through which the Maya cache code reads and writes its "mc" and "mcx" data
// files. `awIffFile4` (32-bit sizes, "FOR4" groups, 8-byte chunk headers) and `awIffFile8` (64-bit sizes,
// "FOR8" groups, 16-byte chunk headers) are one template on the width over the FLIB chunk engine
// (flibFile.h); each operation forwards to one engine operation on the file's engine handle.
//
// Results: 0 or a pointer on success; on failure the engine's error code (also kept in lastError()), null,
// or -1 for closing a file that is not open. 1 (end of group), 31 (a group) and 32 (not a group) are walk
// results, not errors.
//
// open() treats every name as a plain file unless its third argument carries flibNameAllowKinds or
// flibNameAllowFilters; the cache code passes neither.

#include <cstdint>

#include "sdk/fbx/components/iff/flibFile.h"

namespace Tessarine::fbx {

// A four-character tag; in memory the first character is the most significant byte.
class awIffTag {
public:
    constexpr awIffTag() = default;
    constexpr explicit awIffTag(uint32_t value) : fValue(value) {}
    constexpr awIffTag(char a, char b, char c, char d) : fValue(flibTag(a, b, c, d)) {}
    // The first four bytes of the text (missing bytes count as 0).
    explicit awIffTag(const char* text);

    constexpr uint32_t value() const { return fValue; }
    void set(uint32_t value) { fValue = value; }
    void swap() { fValue = __builtin_bswap32(fValue); }
    constexpr bool operator==(const awIffTag& other) const { return fValue == other.fValue; }
    constexpr bool operator!=(const awIffTag& other) const { return fValue != other.fValue; }

private:
    uint32_t fValue = 0;
};

template <class W>
class awIffFileT;

// The callbacks of parse(): one set of three per kind (1 to 4).
template <class W>
class awIffHandlerT {
public:
    using Offset = typename W::Offset;
    using GroupCallback = int (*)(awIffFileT<W>& file, awIffTag groupTag, awIffTag type);
    using ChunkCallback = int (*)(awIffFileT<W>& file, awIffTag tag, Offset size);

    GroupCallback listBegin[4] = {};
    GroupCallback formBegin[4] = {};
    ChunkCallback chunk[4] = {};

    // Chooses the callback set; false (and nothing changed) outside 1 to 4.
    bool setKind(int kind);
    int kind() const { return fKind; }

private:
    int fKind = 1;
};

// What both widths share.
class awIffFile {
public:
    awIffFile() = default;
    awIffFile(const awIffFile&) = delete;
    awIffFile& operator=(const awIffFile&) = delete;
    virtual ~awIffFile() = default;

    virtual bool isOpen() const = 0;
    virtual bool hasError() const = 0;
    virtual int close() = 0;
    virtual int closeAbandon() = 0;
    virtual int flushError() = 0;
    virtual uint32_t flags() const = 0;
    virtual void setDeleteOnClose(bool on) = 0;
    virtual bool isFlagged() const = 0;

    void setUserWord(intptr_t value) { fUserWord = value; }
    intptr_t userWord() const { return fUserWord; }
    // The engine's error code after the last operation of this file.
    int32_t lastError() const { return fError; }

    // Buffered mode (off by default): chunks of one group are collected in memory and written when the group
    // ends, with exact sizes. Shared by every file of both widths.
    static void setBuffered(bool on);
    static bool buffered();

protected:
    int32_t fError = 0;
    intptr_t fUserWord = 0;
};

template <class W>
class awIffFileT : public awIffFile {
public:
    using Offset = typename W::Offset;
    using Handle = flibHandle<W>;
    using Handler = awIffHandlerT<W>;

    awIffFileT() = default;
    ~awIffFileT() override;

    bool open(const char* name, const char* mode, uint32_t nameKinds = flibNamePlain, int32_t unused = 0);
    bool reopen(const char* name, const char* mode);
    bool isOpen() const override { return fFile != nullptr; }
    bool hasError() const override;
    int close() override;
    int closeAbandon() override;
    int flushError() override;
    int seek(Offset offset, int whence);
    Offset tell() const;
    uint32_t flags() const override;
    void setDeleteOnClose(bool on) override;
    bool isFlagged() const override;

    Offset readRaw(void* buffer, Offset length);
    Offset readChunkBytes(void* buffer, Offset length);
    const void* readPointer(Offset length);
    Offset unreadRaw(const void* bytes, Offset length);
    Offset unreadChunkBytes(const void* bytes, Offset length);
    Offset writeRaw(const void* bytes, Offset length);
    Offset writeChunkBytes(const void* bytes, Offset length);
    void* allocChunkBuffer(Offset size);
    int writeChunkBuffer(Offset length);
    void* resizeChunk(Offset delta);

    int nextChunk(awIffTag& tag, Offset& size);
    int endChunkRead();
    const void* chunkData(Offset length);
    int beginChunk(const awIffTag& tag);
    int beginChunk(const awIffTag& tag, Offset size);
    int endChunk();
    // The next chunk read whole: into the engine's buffer (valid until the next read), or into a new block
    // the caller releases with MemRelease. Sizes are checked against the group and the file first. A chunk
    // written to a stream (size unknown) is read up to its end mark, its padding included.
    const void* readChunk(awIffTag& tag, Offset& size);
    void* readChunkAlloc(awIffTag& tag, Offset& size);
    int writeChunk(const awIffTag& tag, Offset size, const void* data);
    // As readChunk; the first four data bytes come out as prefix, data and size skip them.
    const void* readTaggedChunk(awIffTag& tag, awIffTag& prefix, Offset& size);
    void* readTaggedChunkAlloc(awIffTag& tag, awIffTag& prefix, Offset& size);
    int writeTaggedChunk(const awIffTag& tag, Offset size, const void* data, const awIffTag& prefix);
    void* beginBufferedChunk(const awIffTag& tag, Offset size);
    int endBufferedChunk(Offset length);

    // When the current chunk is a group: enters it; type (and the group tag when asked) handed out.
    int enterGroup(awIffTag& type, awIffTag* groupTag = nullptr);
    int exitGroup();
    int beginGroup(const awIffTag& groupTag, const awIffTag& type);
    int endGroup();
    int skipGroup();

    char* readLine(char* buffer, int capacity);
    int writeText(const char* text, Offset length);
    int writeText(const char* text);
    int64_t memoryUsed(int64_t* overhead) const;
    // Kind 1 "CAT4", 2 "LIS4", any other "FOR4" (the 8 forms for awIffFile8).
    static awIffTag groupTag(int kind);

    // Walks the current group: data chunks to the chunk callback (0 skips the rest of the chunk), groups to
    // the group-begin callbacks and then walked in turn. 1 at the end of the group or file; any other non-zero
    // result ends the walk and is returned. Without a handler the file's own callbacks serve.
    int parse(Handler* handler = nullptr);
    typename Handler::GroupCallback fListBegin = nullptr;
    typename Handler::GroupCallback fFormBegin = nullptr;
    typename Handler::ChunkCallback fChunk = nullptr;

    // Buffered mode only.
    int bufferWrite(const void* bytes, Offset length);
    int flushBufferedChunk(int index, bool leaveOpen);
    int flushBuffer(bool overflow);

    // Adopts an engine handle that is already open (closed with this file).
    void attach(Handle* file);
    Handle* engineFile() const { return fFile; }

    // Copies the source's next chunk, or its next group with everything in it, to the destination. 0 after a
    // copy, 1 when the source group has no further chunk, else an error code.
    static int copy(awIffFileT& source, awIffFileT& destination);

private:
    int result(int code);
    Handle* fFile = nullptr;
};

using awIffFile4 = awIffFileT<flibWidth4>;
using awIffFile8 = awIffFileT<flibWidth8>;
using awIffHandler4 = awIffHandlerT<flibWidth4>;
using awIffHandler8 = awIffHandlerT<flibWidth8>;

extern template class awIffFileT<flibWidth4>;
extern template class awIffFileT<flibWidth8>;
extern template class awIffHandlerT<flibWidth4>;
extern template class awIffHandlerT<flibWidth8>;

} // namespace Tessarine::fbx
