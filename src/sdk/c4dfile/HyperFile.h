#pragma once
// The container format of Cinema 4D scene files: a short header, then one
// stream of tagged values grouped into nested chunks. Every value is a tag
// byte and the value's bytes, big-endian. The first error recorded stays:
// every later operation fails without touching the file.

#include "sdk/c4dfile/BufferedFile.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Tessarine::c4dfile
{

class BaseDocument;
class BaseBitmap;
class GeContainer;
class GeFilename;
class GeString;
class GeValue;
class TransArray;
class BaseTime;
class GeListNode;
struct GeVector;
struct GeMatrix;

// Value tags.
enum : int32_t {
    HF_TAG_CHUNK_START = 1,
    HF_TAG_CHUNK_END = 2,
    HF_TAG_BYTE = 11,
    HF_TAG_UINT8 = 12,
    HF_TAG_INT16 = 13,
    HF_TAG_UINT16 = 14,
    HF_TAG_INT32 = 15,
    HF_TAG_UINT32 = 16,
    HF_TAG_INT64 = 17,
    HF_TAG_UINT64 = 18,
    HF_TAG_REAL = 19,
    HF_TAG_DOUBLE = 20,
    HF_TAG_BOOL = 21,
    HF_TAG_TIME = 22,
    HF_TAG_VECTOR = 23,
    HF_TAG_DVECTOR = 24,
    HF_TAG_MATRIX = 25,
    HF_TAG_DMATRIX = 26,
    HF_TAG_SVECTOR = 27,
    HF_TAG_SMATRIX = 28,
    HF_TAG_FOURBYTES = 29,
    HF_TAG_MEMORY = 128,
    HF_TAG_IMAGE = 129,
    HF_TAG_STRING = 130,
    HF_TAG_FILENAME = 131,
    HF_TAG_CONTAINER = 132,
    HF_TAG_VECTOR_ARRAY = 133,
    HF_TAG_POLYGON_ARRAY = 134,
    HF_TAG_INT16_ARRAY = 135,
    HF_TAG_RECORD_ARRAY = 136,
    HF_TAG_FLOAT_ARRAY = 137,
    HF_TAG_BYTE_ARRAY = 138,
    HF_TAG_LARGE_MEMORY = 139,
    HF_TAG_ARRAY = 140,
};

// Element kinds of typed arrays (7 is read as 6).
enum : int32_t {
    HF_ARRAY_UINT8 = 1,
    HF_ARRAY_INT16 = 2,
    HF_ARRAY_INT32 = 3,
    HF_ARRAY_INT64 = 4,
    HF_ARRAY_FLOAT = 5,
    HF_ARRAY_DOUBLE = 6,
    HF_ARRAY_REAL = 7,
};

constexpr int32_t kHyperFileSceneIdent = 0x43344436; // "C4D6"
constexpr int32_t kHyperFileBugsIdent = 0x62756773;  // "bugs"
constexpr int32_t kHyperFileWriteVersion = 13000;
// How deep containers and element bodies may nest in a file.
constexpr int32_t kHyperFileMaxNesting = 128;

class HyperFile
{
public:
    explicit HyperFile(BaseDocument* document = nullptr);
    virtual ~HyperFile();
    HyperFile(const HyperFile&) = delete;
    HyperFile& operator=(const HyperFile&) = delete;

    // Mode 1 reads, 2 writes. Reading checks the header against `ident`.
    bool Open(int32_t ident, const GeFilename& name, int32_t mode);
    bool OpenDisk(int32_t ident, const std::string& path, int32_t mode);
    bool OpenMemory(int32_t ident, const void* data, int64_t size);
    bool OpenMemoryWrite(int32_t ident, MemoryBlock& block);
    // The host's stream and channel, given as typed objects (not owned).
    bool OpenStream(int32_t ident, ByteStream* stream);
    bool OpenChannel(int32_t ident, IpcChannel* channel, int32_t mode);
    bool Close();

    int32_t GetError() const { return m_error; }
    // Replaces the recorded code and reports the failure.
    void SetError(int32_t code);
    int32_t GetFileVersion() const { return m_version; }
    void SetFileVersion(int32_t version) { m_version = version; }
    bool IsLegacyVersion() const { return m_version < 7500; }
    bool IsBefore11600() const { return m_version < 11600; }
    int32_t GetFloatMode() const { return m_floatMode; }
    void SetFloatMode(int32_t floatMode) { m_floatMode = floatMode; }
    int32_t GetMode() const { return m_mode; }
    int64_t GetFileLength() const { return m_fileLength; }
    BaseDocument* GetDocument() const { return m_document; }
    void SetDocument(BaseDocument* document) { m_document = document; }
    // The document's load flags, which may end ReadChunks early (0x800:
    // after chunk 110015; 0x400: after chunk 110024 of level 2).
    void SetLoadFlags(int32_t flags) { m_loadFlags = flags; }
    int32_t GetLoadFlags() const { return m_loadFlags; }
    BufferedFile& GetFile() { return m_file; }
    int64_t GetPosition() { return m_file.GetPosition(); }
    // Where a failed read stopped, for its message: "at byte 1234, in chunk
    // 110050 (level 2) from byte 1200" (the chunk the read met last).
    std::string ReadPlace();
    // Bytes left before the end of the file (0 when writing).
    int64_t GetBytesLeft() { return m_file.GetBytesLeft(); }

    // The file's alias translation table: made by the link code on first
    // use, dropped by every Open and by the destructor.
    TransArray* GetAliasTable() const { return m_aliasTable.get(); }
    using AliasTableDeleter = void (*)(TransArray*);
    void SetAliasTable(TransArray* table, AliasTableDeleter deleter);

    // Nesting of containers and element bodies: Enter records -100 and
    // fails beyond kHyperFileMaxNesting levels; each successful Enter
    // needs its Leave.
    bool EnterNesting();
    void LeaveNesting();
    int32_t GetNesting() const { return m_nesting; }

    // Chunks.
    bool ReadValueTag(int32_t& tag);
    bool ExpectValueTag(int32_t tag);
    bool ReadChunkHeader(int32_t& id, int32_t& level);
    bool WriteChunkStart(int32_t id, int32_t level);
    bool WriteChunkEnd();
    // A chunk of the id at level 0 holding the element's record (defined
    // with the element classes).
    bool WriteElementChunk(GeListNode* element, int32_t id);
    // Hands every chunk of the current chunk's content to handler.Read
    // (HyperFile*, id, level) -> bool, which consumes a chunk it takes up
    // to and including its end tag.
    template <typename Handler> bool ReadChunks(Handler& handler, bool continueAfterUnhandled)
    {
        return ReadChunksWith(
            [](void* h, HyperFile* hf, int32_t id, int32_t level) {
                return static_cast<Handler*>(h)->Read(hf, id, level);
            },
            &handler, continueAfterUnhandled);
    }
    using ChunkReadFunction = bool (*)(void* handler, HyperFile* hf, int32_t id, int32_t level);
    bool ReadChunksWith(ChunkReadFunction read, void* handler, bool continueAfterUnhandled);
    bool ReadChunkEnd();
    bool SkipToChunkEnd();
    bool SkipValue(int32_t tag);
    bool SkipBytes(int64_t count);
    // The raw bytes up to the end of the current chunk, as a block from
    // HostAllocClear that the caller frees with HostFree (null for none).
    bool ReadChunkData(void*& data, int32_t& length, bool excludeEnd);
    bool WriteChunkData(const void* data, int32_t length);

    // Scalars.
    bool ReadBool(int32_t& value);
    bool WriteBool(int32_t value);
    bool ReadUInt8(uint8_t& value);
    bool WriteUInt8(uint8_t value);
    bool ReadInt32(int32_t& value);
    bool WriteInt32(int32_t value);
    bool ReadUInt32(uint32_t& value);
    bool WriteUInt32(uint32_t value);
    bool ReadInt64(int64_t& value);
    bool WriteInt64(int64_t value);
    bool ReadReal(double& value);
    bool WriteReal(double value);
    bool ReadDouble(double& value);

    // Reals are doubles in memory, 4 or 8 bytes in the file (float mode);
    // NaN and infinity are written and read as 0.
    bool ReadVector(GeVector& value);
    bool WriteVector(const GeVector& value);
    bool ReadMatrix(GeMatrix& value);
    bool WriteMatrix(const GeMatrix& value);
    bool ReadTime(BaseTime& value);
    bool WriteTime(const BaseTime& value);

    // Text as UTF-16 big-endian after a byte length.
    bool ReadString(GeString& value);
    bool WriteString(const GeString& value);
    // Only a file name's text travels.
    bool ReadFilename(GeFilename& value);
    bool WriteFilename(const GeFilename& value);

    // Containers: written in chunk form, read in chunk or flat form, at most
    // kHyperFileMaxNesting deep.
    bool ReadContainer(GeContainer& container, bool clearFirst);
    bool WriteContainer(const GeContainer& container);
    // The typed value record: type id, then payload.
    bool ReadValue(GeValue& value);
    bool WriteValue(const GeValue& value);

    // Memory blocks: tag 128 (or 139 when reading). The block comes from
    // HostAllocClear; the caller frees it with HostFree.
    bool ReadMemory(void*& data, int32_t& size);
    bool WriteMemory(const void* data, int32_t size);

    // Typed arrays (tag 140): count elements, the i-th at base + i * stride.
    bool ReadArray(void* destination, int32_t kind, int32_t stride, int32_t count);
    bool WriteArray(const void* source, int32_t kind, int32_t stride, int32_t count);
    // The arrays of older files, read only; blocks from HostAllocClear.
    bool ReadVectorArray(double*& vectors, int32_t& count);   // 3 doubles each
    bool ReadPolygonArray(int32_t*& polygons, int32_t& count); // 4 int32 each
    bool ReadInt16Array(int16_t*& values, int32_t& count);
    bool ReadFloatArray(float*& values, int32_t& count);

    // Images (tag 129): encoded bitmap files.
    bool ReadImage(BaseBitmap& bitmap);
    bool WriteImage(BaseBitmap* bitmap, int32_t format, const GeContainer* settings, int32_t flags);

    // Used by the value readers: reads a value's payload after its tag.
    bool ReadRealPayload(double& value);
    bool WriteRealPayload(double value);
    // Copies the byte file's error after a failed transfer; false.
    bool TakeFileError();
    // Reads the int32 length of a tag-128..140 value and checks it against
    // the bytes left: -100 when negative or beyond them.
    bool ReadLength(int32_t& length, int64_t unit = 1);
    // Reads `length` bytes into a new block from HostAllocClear. When the
    // file's end is not known yet, the bytes are first collected in pieces,
    // so that a length no peer sends costs no block of that size.
    bool ReadBlock(int64_t length, void*& block);

private:
    bool FinishOpen(bool opened, int32_t ident, int32_t mode);
    bool Ready() const { return m_error == 0; }
    bool Fail(int32_t code, int32_t line);
    bool WriteTag(int32_t tag);
    bool ReadArrayHeader(int32_t& kind, int64_t& bytes);

    BufferedFile m_file;
    int32_t m_error = 0;
    // The last chunk header read: its id, level and byte (-1: none yet).
    int32_t m_chunkId = 0;
    int32_t m_chunkLevel = 0;
    int64_t m_chunkAt = -1;
    int32_t m_floatMode = 1;
    int32_t m_mode = 1;
    int64_t m_fileLength = 0;
    BaseDocument* m_document = nullptr;
    int32_t m_version = 6000;
    int32_t m_loadFlags = 0;
    int32_t m_nesting = 0;
    std::unique_ptr<TransArray, AliasTableDeleter> m_aliasTable{nullptr, nullptr};
};

} // namespace Tessarine::c4dfile
