#pragma once
// The library's byte file: bytes and raw numbers at a 64-bit position over
// one of four back-ends: a disk file (with its own buffer), a memory block
// (read from the caller's bytes, or written into a growing chunk list), a
// stream object of the host, or a socket channel. The first failure records
// an error code, closes the file and makes every later operation fail.
//
// Streams and channels are attached only by the host through the typed
// openers below, never through a file name's text.

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::c4dfile
{

class GeFilename;
struct MemoryBlock;
struct IpcChannel;

// A readable stream supplied by the host in place of a disk file.
class ByteStream
{
public:
    virtual ~ByteStream() = default;
    // Bytes delivered (fewer at the end; negative on failure).
    virtual int64_t Read(void* destination, int64_t count) = 0;
    // Origin 0 from the start, 2 from the current position.
    virtual bool Seek(int64_t offset, int32_t origin) = 0;
    virtual int64_t Size() = 0;
};

// Error codes of the byte file and the HyperFile above it.
enum : int32_t {
    C4D_FILE_OK = 0,
    C4D_FILE_CANNOT_OPEN = -1,
    C4D_FILE_CLOSE_FAILED = -2,
    C4D_FILE_SHORT_READ = -3,
    C4D_FILE_SHORT_WRITE = -4,
    C4D_FILE_SEEK_FAILED = -5,
    C4D_FILE_NOT_ALLOWED = -6,
    C4D_FILE_OUT_OF_MEMORY = -7,
    C4D_FILE_BAD_DATA = -100,
    C4D_FILE_BAD_CHUNK_TAG = -103,
    C4D_FILE_CANNOT_SKIP = -104,
};

// Open modes: 0 append, 1 read, 2 write, 3 read-write, 4 read, 5 read shared.
// Byte order 1 is big-endian, anything else little-endian.
class BufferedFile
{
public:
    static constexpr int32_t kDiskBufferSize = 16384;
    static constexpr int32_t kChannelBufferSize = 256000;

    BufferedFile();
    ~BufferedFile();
    BufferedFile(const BufferedFile&) = delete;
    BufferedFile& operator=(const BufferedFile&) = delete;

    // A disk file, a memory block for reading (flags 1) or writing (other
    // modes) as the name says.
    bool Open(const GeFilename& name, int32_t mode, int32_t byteOrder);
    bool OpenDisk(const std::string& path, int32_t mode, int32_t byteOrder);
    // Reads the caller's bytes, which stay alive until Close.
    bool OpenMemory(const void* data, int64_t size, int32_t byteOrder);
    // Appends written bytes to the block's write buffer (its old content is
    // released).
    bool OpenMemoryWrite(MemoryBlock& block, int32_t byteOrder);
    // Reads the host's stream (not owned).
    bool OpenStream(ByteStream* stream, int32_t byteOrder);
    // Reads (mode 1) or writes (mode 2) packets over the channel (not owned).
    bool OpenChannel(IpcChannel* channel, int32_t mode, int32_t byteOrder);

    bool Close();
    bool IsOpen() const;

    // Bytes delivered, 0 on failure; without allowShort a short delivery
    // records -3. A count of 0 gives 1 (0 with allowShort) when sound.
    int32_t Read(void* destination, int32_t count, bool allowShort = false);
    bool Write(const void* source, int32_t count);
    // Origin 0 absolute, 2 relative to the position.
    bool Seek(int64_t offset, int32_t origin);
    int64_t GetPosition();
    int64_t GetLength();
    // Bytes between the position and the known end (the channel's end is
    // not known until its end marker: then the most a 32-bit length holds).
    int64_t GetBytesLeft();
    // False while the end is not known yet (a channel before its end
    // marker): GetBytesLeft then only bounds what may come.
    bool IsLengthKnown() const { return m_back != Back::Channel || m_channelEnded; }

    int32_t GetError() const { return m_error; }
    void SetError(int32_t code);
    void SetByteOrder(int32_t byteOrder) { m_byteOrder = byteOrder; }
    int32_t GetByteOrder() const { return m_byteOrder; }
    int32_t GetMode() const { return m_mode; }
    bool IsMemory() const { return m_memoryMode != 0; }

    bool ReadInt16(int16_t& value);
    bool ReadInt32(int32_t& value);
    bool ReadInt64(int64_t& value);
    bool ReadFloat(float& value);
    bool ReadDouble(double& value);
    bool WriteInt16(int16_t value);
    bool WriteInt32(int32_t value);
    bool WriteInt64(int64_t value);
    bool WriteFloat(float value);
    bool WriteDouble(double value);

    // Raw element runs in the file's byte order (elementSize 1, 2, 4 or 8),
    // swapped in bulk.
    bool ReadSwapped(void* destination, int32_t elementSize, int64_t count);
    bool WriteSwapped(const void* source, int32_t elementSize, int64_t count);

private:
    enum class Back : uint8_t { None, Disk, MemoryRead, MemoryWrite, Stream, Channel };

    void ResetState(int32_t mode, int32_t byteOrder);
    bool Fail(int32_t code, int32_t line);
    bool SwapBytes() const { return m_byteOrder == 1; }
    // One value in the file's byte order, decoded through the byte reader.
    template <typename T> bool ReadScalar(T& value);

    int64_t ReadChannel(void* destination, int64_t count);
    int64_t ReadDisk(void* destination, int64_t count);
    bool WriteChannelPacket();
    bool FlushDisk();
    bool AppendToBlock(const void* source, int32_t count);
    void DiscardBlockOutput();

    Back m_back = Back::None;
    void* m_handle = nullptr;          // FILE* of a disk file
    const uint8_t* m_readData = nullptr;
    MemoryBlock* m_writeBlock = nullptr;
    ByteStream* m_stream = nullptr;
    IpcChannel* m_channel = nullptr;
    int32_t m_memoryMode = 0;
    int32_t m_error = 0;
    int32_t m_byteOrder = 1;
    int64_t m_memorySize = 0;
    int32_t m_mode = 1;
    int64_t m_length = -1;
    int64_t m_position = 0;
    int64_t m_platformPosition = 0;    // where the disk stream stands
    uint8_t* m_buffer = nullptr;
    int32_t m_bufferSize = -1;
    int64_t m_bufferStart = -1;
    int32_t m_bufferIndex = -1;
    int32_t m_bufferFill = -1;
    bool m_channelEnded = false;
};

// Chunk i of the bytes written into a memory block (the last chunk reports
// only its filled part): null and 0 without a write buffer; false when the
// chunk table is missing or i lies beyond the last chunk.
bool GetMemoryBlockChunk(const MemoryBlock& block, int32_t i, const uint8_t*& data, int32_t& size);

// All the bytes written into a memory block, its chunks joined in order.
std::vector<uint8_t> GetMemoryBlockBytes(const MemoryBlock& block);

} // namespace Tessarine::c4dfile
