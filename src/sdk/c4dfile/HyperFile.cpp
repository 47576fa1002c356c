/*
 * Reads and writes a container file as a stream of tagged values: one tag byte, then the payload,
 * with chunks that nest between a start and an end tag. An open call resets the state and hands
 * over to FinishOpen, which writes or checks the header and settles how wide real numbers are. The
 * typed readers check the tag first and set their result only once the payload has arrived. Chunks
 * can be passed to a handler, skipped, or copied out as raw bytes. Failures are recorded in
 * m_error, next to the false result.
 */
#include "sdk/c4dfile/HyperFile.h"

#include "sdk/c4dfile/Host.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Tessarine::c4dfile
{

namespace
{
const char* const kHyperSource = "source\\b3d_file";

constexpr int32_t kMagicQ = 0x51433444; // "QC4D"
constexpr int32_t kMagicY = 0x59433444; // "YC4D"
constexpr int32_t kMagicX = 0x58433444; // "XC4D"
constexpr int32_t kMagic6 = 0x36433444; // "6C4D"
constexpr int32_t kMagicA = 0x41433444; // "AC4D"
constexpr int32_t kMagic8 = 0x38433444; // "8C4D"
} // namespace

HyperFile::HyperFile(BaseDocument* document)
    : m_document(document)
{
}

HyperFile::~HyperFile()
{
    m_aliasTable.reset();
    m_file.Close();
}

// Takes ownership of the table and destroys one that was set before. The open calls drop the
// table, so it has to be set after opening.
void HyperFile::SetAliasTable(TransArray* table, AliasTableDeleter deleter)
{
    m_aliasTable = std::unique_ptr<TransArray, AliasTableDeleter>(table, table ? deleter : nullptr);
}

// Returns false so that callers can return the call itself. It replaces an error that is already
// recorded, unlike TakeFileError.
bool HyperFile::Fail(int32_t code, int32_t line)
{
    ReportFailure(line, kHyperSource);
    m_error = code;
    return false;
}

void HyperFile::SetError(int32_t code)
{
    m_error = code;
    ReportFailure(__LINE__, kHyperSource);
}

// For failures of the underlying file. An error recorded earlier stays; otherwise the file's own
// code is taken, or the short-read code if the file reports 0.
bool HyperFile::TakeFileError()
{
    if (m_error == 0) m_error = m_file.GetError() != 0 ? m_file.GetError() : C4D_FILE_SHORT_READ;
    return false;
}

// Counts one level of nesting and fails once kHyperFileMaxNesting is reached. A refused call is
// not counted, so LeaveNesting belongs only after a true result; otherwise the count ends up too
// low.
bool HyperFile::EnterNesting()
{
    if (!Ready()) return false;
    if (m_nesting >= kHyperFileMaxNesting) return Fail(C4D_FILE_BAD_DATA, __LINE__);
    ++m_nesting;
    return true;
}

void HyperFile::LeaveNesting()
{
    if (m_nesting > 0) --m_nesting;
}

// The common last step of the open calls. Mode 2 writes a header, any other mode checks the one in
// the file. When the header fails, the file is closed before the error is recorded.
bool HyperFile::FinishOpen(bool opened, int32_t ident, int32_t mode)
{
    if (!opened) {
        m_error = m_file.GetError() != 0 ? m_file.GetError() : C4D_FILE_CANNOT_OPEN;
        return false;
    }
    if (mode == 2) {
        bool ok;
        // This ident gets the short XC4D header: the magic and a 0 where the ident would stand,
        // without a version. Reals are then written in single precision.
        if (ident == kHyperFileBugsIdent) {
            m_floatMode = 1;
            ok = m_file.WriteInt32(kMagicX) && m_file.WriteInt32(0);
        } else {
            m_floatMode = 0;
            const uint8_t floatByte = 0;
            // The QC4D header takes 13 bytes: magic, ident and version with 4 each, then the float
            // byte. Its 0 states that reals are doubles.
            ok = m_file.WriteInt32(kMagicQ) && m_file.WriteInt32(ident) && m_file.WriteInt32(kHyperFileWriteVersion) &&
                 m_file.Write(&floatByte, 1);
        }
        if (!ok) {
            m_file.Close();
            return Fail(C4D_FILE_BAD_DATA, __LINE__);
        }
        return true;
    }
    m_fileLength = m_file.GetLength();
    int32_t magic = 0, fileIdent = 0;
    // The ident has to match the caller's, so a well-formed container of another kind is refused
    // like a damaged one.
    const bool known = m_fileLength > 0 && m_file.ReadInt32(magic) && m_file.ReadInt32(fileIdent) &&
                       (magic == kMagicQ || magic == kMagicY || magic == kMagicX || magic == kMagic6 ||
                        magic == kMagicA || magic == kMagic8) &&
                       fileIdent == ident;
    if (!known) {
        m_file.Close();
        return Fail(C4D_FILE_BAD_DATA, __LINE__);
    }
    // Only the QC4D header states a version and a float byte. For the others the magic decides:
    // YC4D holds doubles, the rest singles.
    if (magic == kMagicQ) {
        int32_t version = 0;
        int8_t floatByte = 0;
        if (!m_file.ReadInt32(version) || m_file.Read(&floatByte, 1) != 1) {
            m_file.Close();
            return Fail(C4D_FILE_BAD_DATA, __LINE__);
        }
        m_version = version;
        m_floatMode = floatByte != 0 ? 1 : 0;
    } else {
        m_floatMode = magic == kMagicY ? 0 : 1;
    }
    return true;
}

// The state is reset before the file is opened, so that an error or nesting count from an earlier
// file does not carry over. m_fileLength stays 0 for writing; FinishOpen fills it for reading,
// where the chunk loops use it as their limit.
bool HyperFile::OpenDisk(int32_t ident, const std::string& path, int32_t mode)
{
    m_mode = mode;
    m_error = 0;
    m_fileLength = 0;
    m_nesting = 0;
    m_aliasTable.reset();
    return FinishOpen(m_file.OpenDisk(path, mode, 1), ident, mode);
}

bool HyperFile::OpenMemory(int32_t ident, const void* data, int64_t size)
{
    m_mode = 1;
    m_error = 0;
    m_fileLength = 0;
    m_nesting = 0;
    m_aliasTable.reset();
    return FinishOpen(m_file.OpenMemory(data, size, 1), ident, 1);
}

bool HyperFile::OpenMemoryWrite(int32_t ident, MemoryBlock& block)
{
    m_mode = 2;
    m_error = 0;
    m_fileLength = 0;
    m_nesting = 0;
    m_aliasTable.reset();
    return FinishOpen(m_file.OpenMemoryWrite(block, 1), ident, 2);
}

bool HyperFile::OpenStream(int32_t ident, ByteStream* stream)
{
    m_mode = 1;
    m_error = 0;
    m_fileLength = 0;
    m_nesting = 0;
    m_aliasTable.reset();
    return FinishOpen(m_file.OpenStream(stream, 1), ident, 1);
}

bool HyperFile::OpenChannel(int32_t ident, IpcChannel* channel, int32_t mode)
{
    m_mode = mode;
    m_error = 0;
    m_fileLength = 0;
    m_nesting = 0;
    m_aliasTable.reset();
    return FinishOpen(m_file.OpenChannel(channel, mode, 1), ident, mode);
}

bool HyperFile::Open(int32_t ident, const GeFilename& name, int32_t mode)
{
    m_mode = mode;
    m_error = 0;
    m_fileLength = 0;
    m_nesting = 0;
    m_aliasTable.reset();
    return FinishOpen(m_file.Open(name, mode, 1), ident, mode);
}

bool HyperFile::Close()
{
    return m_file.Close();
}

// ---- Chunks ----------------------------------------------------------------

bool HyperFile::ReadValueTag(int32_t& tag)
{
    // There is no Ready() check here, so callers make it before they ask for a tag.
    uint8_t byte = 0;
    if (m_file.Read(&byte, 1) != 1) return TakeFileError();
    tag = byte;
    return true;
}

// The tag byte is consumed even when it is not the expected one, so a caller cannot use this to
// probe for a value and then try another type.
bool HyperFile::ExpectValueTag(int32_t tag)
{
    if (!Ready()) return false;
    int32_t got = 0;
    if (!ReadValueTag(got)) return false;
    if (got != tag) return Fail(C4D_FILE_BAD_DATA, __LINE__);
    return true;
}

bool HyperFile::WriteTag(int32_t tag)
{
    const uint8_t byte = uint8_t(tag);
    if (!m_file.Write(&byte, 1)) return TakeFileError();
    return true;
}

// The start tag must already be consumed. Both numbers are read before a result is set, and the
// chunk is remembered for ReadPlace.
bool HyperFile::ReadChunkHeader(int32_t& id, int32_t& level)
{
    if (!Ready()) return false;
    int32_t i = 0, l = 0;
    const int64_t at = m_file.GetPosition();
    if (!m_file.ReadInt32(i) || !m_file.ReadInt32(l)) return TakeFileError();
    id = i;
    level = l;
    m_chunkId = i;
    m_chunkLevel = l;
    m_chunkAt = at;
    return true;
}

// Names the last chunk whose header was read, which may already have ended before the current
// position. A negative m_chunkAt means that there is no chunk to name.
std::string HyperFile::ReadPlace()
{
    std::string place = "at byte " + std::to_string(m_file.GetPosition());
    if (m_chunkAt >= 0)
        place += ", in chunk " + std::to_string(m_chunkId) + " (level " + std::to_string(m_chunkLevel) + ") from byte "
                 + std::to_string(m_chunkAt);
    return place;
}

// No length is stored with a chunk, so it needs an end tag later, either from WriteChunkEnd or
// from raw bytes that include it.
bool HyperFile::WriteChunkStart(int32_t id, int32_t level)
{
    if (!Ready()) return false;
    if (!WriteTag(HF_TAG_CHUNK_START)) return false;
    if (!m_file.WriteInt32(id) || !m_file.WriteInt32(level)) return TakeFileError();
    return true;
}

bool HyperFile::WriteChunkEnd()
{
    if (!Ready()) return false;
    return WriteTag(HF_TAG_CHUNK_END);
}

// Reads nothing, because ReadChunksWith has already consumed the end tag. It fails only for a file
// opened in mode 2.
bool HyperFile::ReadChunkEnd()
{
    if (m_mode == 2) return Fail(C4D_FILE_SHORT_WRITE, __LINE__);
    return true;
}

// Calls read for the chunks up to the enclosing end tag. A handler that returns true must have
// consumed its chunk with the end tag. One that returns false must stand between two values at the
// chunk's own depth, since the skip starts from the current position.
bool HyperFile::ReadChunksWith(ChunkReadFunction read, void* handler, bool continueAfterUnhandled)
{
    if (!Ready()) return false;
    for (;;) {
        int32_t tag = 0;
        if (!ReadValueTag(tag)) return false;
        if (tag == HF_TAG_CHUNK_END) return ReadChunkEnd();
        if (tag != HF_TAG_CHUNK_START) return Fail(C4D_FILE_BAD_CHUNK_TAG, __LINE__);
        int32_t id = 0, level = 0;
        if (!ReadChunkHeader(id, level)) return false;
        bool taken = read(handler, this, id, level);
        if (!taken) {
            const bool skipped = SkipToChunkEnd();
            // Without continueAfterUnhandled the first refused chunk ends the loop, with true if
            // it could be skipped. The rest of the enclosing chunk is then still unread.
            if (!continueAfterUnhandled) return skipped;
            if (!skipped && m_error != 0) return Fail(C4D_FILE_CANNOT_SKIP, __LINE__);
            taken = skipped;
        }
        if (taken && m_document) {
            // With a document attached, these load flags end the loop right after the given chunk.
            // The file then stands before the remaining chunks and not behind the enclosing end
            // tag.
            if ((m_loadFlags & 0x800) && id == 110015) return true;
            if ((m_loadFlags & 0x400) && id == 110024 && level == 2) return true;
        }
        if (!Ready()) return false;
        // The content ended without its end tag: a truncated file.
        if (m_file.GetPosition() >= m_fileLength) return Fail(C4D_FILE_SHORT_READ, __LINE__);
    }
}

// Can start between any two values of a chunk and stops behind its end tag. depth counts the
// nested chunks: the tags start, end, end take it from 0 to 1, 0 and -1, and -1 means that the
// chunk's own end was found.
bool HyperFile::SkipToChunkEnd()
{
    if (!Ready()) return false;
    int64_t depth = 0;
    for (;;) {
        int32_t tag = 0;
        if (!ReadValueTag(tag)) return false;
        if (tag == HF_TAG_CHUNK_START) {
            ++depth;
            // The id and the level are 4 bytes each and carry no tags, so they are skipped as
            // plain bytes.
            if (!SkipBytes(8)) return false;
        } else if (tag == HF_TAG_CHUNK_END) {
            if (--depth < 0) return true;
        } else if (!SkipValue(tag)) {
            return false;
        }
        // Comes after the return for the end tag, so that tag may be the last byte of the file.
        // Reaching the end in any other way means that it is missing.
        if (m_file.GetPosition() >= m_fileLength) return Fail(C4D_FILE_SHORT_READ, __LINE__);
    }
}

bool HyperFile::SkipBytes(int64_t count)
{
    if (!Ready()) return false;
    if (count <= 0) return true;
    if (count > m_file.GetBytesLeft()) {
        // Asking past the end: the data is cut short.
        return Fail(m_file.GetError() != 0 ? m_file.GetError() : C4D_FILE_SHORT_READ, __LINE__);
    }
    // Mode 2 moves from the current position, whereas mode 0, used in ReadChunkData, takes an
    // absolute one.
    if (!m_file.Seek(count, 2)) return TakeFileError();
    return true;
}

// unit is the number of bytes per element. The product is formed in 64 bits: a length of 1000 with
// unit 12 needs 12000 bytes left in the file. A damaged length is thus refused before a caller
// allocates memory for it.
bool HyperFile::ReadLength(int32_t& length, int64_t unit)
{
    int32_t l = 0;
    if (!m_file.ReadInt32(l)) return TakeFileError();
    if (l < 0 || int64_t(l) * unit > m_file.GetBytesLeft()) return Fail(C4D_FILE_BAD_DATA, __LINE__);
    length = l;
    return true;
}

// Expects the file right behind the tag, works out the payload's size and skips it. An unknown tag
// has to fail, because without a size the next value cannot be found.
bool HyperFile::SkipValue(int32_t tag)
{
    if (!Ready()) return false;
    // A real's width depends on the file, so a matrix of 12 reals takes 48 or 96 bytes. The tags
    // with fixed sizes below do not follow it.
    const int64_t real = m_floatMode ? 4 : 8;
    const bool oldDoubles = m_version <= 11924 && m_floatMode == 0;
    int64_t size = -1;
    bool stated = true; // the size comes from the file
    switch (tag) {
    case HF_TAG_CHUNK_START:
        stated = false;
        size = 8;
        break;
    case HF_TAG_CHUNK_END: size = 0; break;
    case HF_TAG_BYTE:
    case HF_TAG_UINT8:
    case HF_TAG_BOOL: size = 1; break;
    case HF_TAG_INT16:
    case HF_TAG_UINT16: size = 2; break;
    case HF_TAG_INT32:
    case HF_TAG_UINT32:
    case HF_TAG_FOURBYTES: size = 4; break;
    case HF_TAG_INT64:
    case HF_TAG_UINT64:
    case HF_TAG_DOUBLE: size = 8; break;
    case HF_TAG_REAL: size = real; break;
    case HF_TAG_TIME: size = 2 * real; break;
    case HF_TAG_VECTOR: size = 3 * real; break;
    case HF_TAG_DVECTOR: size = 24; break;
    case HF_TAG_MATRIX: size = 12 * real; break;
    case HF_TAG_DMATRIX: size = 96; break;
    case HF_TAG_SVECTOR: size = 12; break;
    case HF_TAG_SMATRIX: size = 48; break;
    case HF_TAG_LARGE_MEMORY: {
        int64_t l = 0;
        if (!m_file.ReadInt64(l)) return TakeFileError();
        if (l < 0) return Fail(C4D_FILE_BAD_DATA, __LINE__);
        size = l;
        break;
    }
    case HF_TAG_ARRAY:
        // Before version 11904 one extra byte stands ahead of the length.
        if (m_version < 11904) {
            if (!SkipBytes(1)) return false;
        }
        [[fallthrough]];
    case HF_TAG_MEMORY:
    case HF_TAG_IMAGE:
    case HF_TAG_STRING:
    case HF_TAG_FILENAME:
    case HF_TAG_CONTAINER:
    case HF_TAG_VECTOR_ARRAY:
    case HF_TAG_POLYGON_ARRAY:
    case HF_TAG_INT16_ARRAY:
    case HF_TAG_RECORD_ARRAY:
    case HF_TAG_FLOAT_ARRAY:
    case HF_TAG_BYTE_ARRAY: {
        int32_t l = 0;
        if (!m_file.ReadInt32(l)) return TakeFileError();
        if (l < 0) return Fail(C4D_FILE_BAD_DATA, __LINE__);
        size = l;
        // In these files the stated length is not the byte count: a vector array takes twice as
        // much.
        if (tag == HF_TAG_VECTOR_ARRAY && oldDoubles) size = 2 * int64_t(l);
        // The length counts 44 bytes per record, but a record takes 84: a length of 88 means two
        // records and 168 bytes.
        if (tag == HF_TAG_RECORD_ARRAY && oldDoubles) size = int64_t(l / 44) * 84;
        break;
    }
    default: return Fail(C4D_FILE_BAD_DATA, __LINE__);
    }
    // Below HF_TAG_MEMORY the size follows from the tag. Too few bytes then mean a file cut short,
    // while with a stored length the length itself counts as bad.
    if (tag < HF_TAG_MEMORY) stated = false;
    if (size > m_file.GetBytesLeft()) return Fail(stated ? C4D_FILE_BAD_DATA : C4D_FILE_SHORT_READ, __LINE__);
    return SkipBytes(size);
}

// Copies the rest of the current chunk as raw bytes: it skips ahead to find the end, then seeks
// back and reads. With 10 bytes of content the block holds 11 including the end tag, or 10 with
// excludeEnd. Either way the file ends up behind the tag. The block comes from the host's memory,
// and the caller has to free it with HostFree.
bool HyperFile::ReadChunkData(void*& data, int32_t& length, bool excludeEnd)
{
    data = nullptr;
    length = 0;
    if (!Ready()) return false;
    const int64_t p0 = m_file.GetPosition();
    SkipToChunkEnd();
    if (!Ready()) return false;
    const int64_t p1 = m_file.GetPosition();
    int64_t size = p1 - p0;
    if (size > INT32_MAX) return Fail(C4D_FILE_BAD_DATA, __LINE__);
    if (excludeEnd) --size;
    // An empty chunk with excludeEnd ends here: data stays null, and the skip has already passed
    // the end tag.
    if (size <= 0) return Ready();
    void* block = HostAllocClear(size);
    if (!block) return Fail(C4D_FILE_OUT_OF_MEMORY, __LINE__);
    if (!m_file.Seek(p0, 0) || m_file.Read(block, int32_t(size)) != int32_t(size)) {
        HostFree(block);
        return Fail(C4D_FILE_SEEK_FAILED, __LINE__);
    }
    // Steps over the end tag, which was not read into the block.
    if (excludeEnd && !m_file.Seek(1, 2)) {
        HostFree(block);
        return Fail(C4D_FILE_OUT_OF_MEMORY, __LINE__);
    }
    data = block;
    length = int32_t(size);
    return true;
}

// The bytes go out as they are, without a tag or length, so they must already be valid chunk
// content. If they include the end tag, WriteChunkEnd must not follow.
bool HyperFile::WriteChunkData(const void* data, int32_t length)
{
    if (!Ready()) return false;
    if (length > 0 && !m_file.Write(data, length)) return TakeFileError();
    return Ready();
}

// ---- Scalars ---------------------------------------------------------------

bool HyperFile::ReadBool(int32_t& value)
{
    if (!ExpectValueTag(HF_TAG_BOOL)) return false;
    uint8_t byte = 0;
    if (m_file.Read(&byte, 1) != 1) return TakeFileError();
    // Any byte other than 0 reads as 1, so callers can compare the result directly.
    value = byte != 0 ? 1 : 0;
    return true;
}

bool HyperFile::WriteBool(int32_t value)
{
    if (!Ready() || !WriteTag(HF_TAG_BOOL)) return false;
    const uint8_t byte = value != 0 ? 1 : 0;
    if (!m_file.Write(&byte, 1)) return TakeFileError();
    return true;
}

bool HyperFile::ReadUInt8(uint8_t& value)
{
    if (!ExpectValueTag(HF_TAG_UINT8)) return false;
    uint8_t byte = 0;
    if (m_file.Read(&byte, 1) != 1) return TakeFileError();
    value = byte;
    return true;
}

bool HyperFile::WriteUInt8(uint8_t value)
{
    if (!Ready() || !WriteTag(HF_TAG_UINT8)) return false;
    if (!m_file.Write(&value, 1)) return TakeFileError();
    return true;
}

bool HyperFile::ReadInt32(int32_t& value)
{
    if (!ExpectValueTag(HF_TAG_INT32)) return false;
    int32_t v = 0;
    if (!m_file.ReadInt32(v)) return TakeFileError();
    value = v;
    return true;
}

bool HyperFile::WriteInt32(int32_t value)
{
    if (!Ready() || !WriteTag(HF_TAG_INT32)) return false;
    if (!m_file.WriteInt32(value)) return TakeFileError();
    return true;
}

bool HyperFile::ReadUInt32(uint32_t& value)
{
    if (!ExpectValueTag(HF_TAG_UINT32)) return false;
    int32_t v = 0;
    if (!m_file.ReadInt32(v)) return TakeFileError();
    // The bits travel through a signed word: 4294967295 is stored as -1 and comes back unchanged.
    value = uint32_t(v);
    return true;
}

bool HyperFile::WriteUInt32(uint32_t value)
{
    if (!Ready() || !WriteTag(HF_TAG_UINT32)) return false;
    if (!m_file.WriteInt32(int32_t(value))) return TakeFileError();
    return true;
}

bool HyperFile::ReadInt64(int64_t& value)
{
    if (!ExpectValueTag(HF_TAG_INT64)) return false;
    int64_t v = 0;
    if (!m_file.ReadInt64(v)) return TakeFileError();
    value = v;
    return true;
}

bool HyperFile::WriteInt64(int64_t value)
{
    if (!Ready() || !WriteTag(HF_TAG_INT64)) return false;
    if (!m_file.WriteInt64(value)) return TakeFileError();
    return true;
}

// Reads a number without a tag, in the width the header settled. Singles are widened, so callers
// work with doubles in both modes.
bool HyperFile::ReadRealPayload(double& value)
{
    if (m_floatMode) {
        float f = 0;
        if (!m_file.ReadFloat(f)) return TakeFileError();
        value = f;
        return true;
    }
    double d = 0;
    if (!m_file.ReadDouble(d)) return TakeFileError();
    value = d;
    return true;
}

bool HyperFile::WriteRealPayload(double value)
{
    if (m_floatMode) {
        // Narrowed first: a double beyond a single's range becomes 0.
        const float f = float(value);
        if (!m_file.WriteFloat(f)) return TakeFileError();
        return true;
    }
    if (!m_file.WriteDouble(value)) return TakeFileError();
    return true;
}

bool HyperFile::ReadReal(double& value)
{
    if (!ExpectValueTag(HF_TAG_REAL)) return false;
    double v = 0;
    if (!ReadRealPayload(v)) return false;
    value = v;
    return true;
}

bool HyperFile::WriteReal(double value)
{
    if (!Ready() || !WriteTag(HF_TAG_REAL)) return false;
    return WriteRealPayload(value);
}

bool HyperFile::ReadDouble(double& value)
{
    // This tag means 8 bytes whatever the float mode is, unlike the real in ReadReal.
    if (!ExpectValueTag(HF_TAG_DOUBLE)) return false;
    double v = 0;
    if (!m_file.ReadDouble(v)) return TakeFileError();
    value = v;
    return true;
}

// ---- Memory blocks ---------------------------------------------------------

bool HyperFile::ReadMemory(void*& data, int32_t& size)
{
    // Cleared first, so that a failure leaves null and 0 and the caller can free the result
    // without a check of its own.
    data = nullptr;
    size = 0;
    if (!Ready()) return false;
    int32_t tag = 0;
    if (!ReadValueTag(tag)) return false;
    int64_t length = 0;
    if (tag == HF_TAG_MEMORY) {
        int32_t l = 0;
        if (!ReadLength(l)) return false;
        length = l;
    } else if (tag == HF_TAG_LARGE_MEMORY) {
        if (!m_file.ReadInt64(length)) return TakeFileError();
        if (length >= (int64_t(1) << 31)) return false;
        if (length < 0 || length > m_file.GetBytesLeft()) return Fail(C4D_FILE_BAD_DATA, __LINE__);
    } else {
        return Fail(C4D_FILE_BAD_DATA, __LINE__);
    }
    // An empty block is a success with null data, so callers must not take null for a failure.
    if (length == 0) return true;
    void* block = nullptr;
    if (!ReadBlock(length, block)) return false;
    data = block;
    size = int32_t(length);
    return true;
}

// Hands out a block of host memory that the caller has to free. On failure block is null and
// nothing stays allocated.
bool HyperFile::ReadBlock(int64_t length, void*& block)
{
    block = nullptr;
    if (length <= 0 || length > INT32_MAX) return Fail(C4D_FILE_BAD_DATA, __LINE__);
    constexpr int64_t kPiece = 1 << 20;
    std::vector<uint8_t> staged;
    // When the file's length is unknown, the stated size cannot be checked in advance. Blocks
    // above 1 MiB are then gathered in pieces, so 2.5 MiB takes three reads, and a stream that
    // ends early fails before the full block is allocated.
    if (!m_file.IsLengthKnown() && length > kPiece) {
        for (int64_t at = 0; at < length; at += kPiece) {
            const int32_t n = int32_t(std::min(kPiece, length - at));
            staged.resize(size_t(at + n));
            if (m_file.Read(staged.data() + at, n) != n) return TakeFileError();
        }
    }
    void* out = HostAllocClear(length);
    if (!out) return Fail(C4D_FILE_OUT_OF_MEMORY, __LINE__);
    if (!staged.empty()) {
        std::memcpy(out, staged.data(), size_t(length));
    } else if (m_file.Read(out, int32_t(length)) != int32_t(length)) {
        HostFree(out);
        return TakeFileError();
    }
    block = out;
    return true;
}

bool HyperFile::WriteMemory(const void* data, int32_t size)
{
    if (!Ready()) return false;
    // Null data is accepted with size 0 only. That writes a length of 0, which ReadMemory turns
    // back into null.
    if (size < 0 || (!data && size > 0)) return Fail(C4D_FILE_BAD_DATA, __LINE__);
    if (!WriteTag(HF_TAG_MEMORY)) return false;
    if (!m_file.WriteInt32(size) || (size > 0 && !m_file.Write(data, size))) return TakeFileError();
    return true;
}

} // namespace Tessarine::c4dfile
