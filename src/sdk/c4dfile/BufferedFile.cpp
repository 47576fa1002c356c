/*
 * Gives disk files, memory blocks, byte streams and IPC channels one interface for reading,
 * writing and seeking. An Open call resets the state and picks the back end in m_back; Read, Write
 * and Seek then switch on it, and the typed calls add byte order on top. m_position is the
 * caller's logical offset, while m_platformPosition follows the FILE, and the two may differ while
 * the buffer holds data. The first error sticks: it closes the file, and later reads and writes
 * fail until the next Open.
 */
#include "sdk/c4dfile/BufferedFile.h"

#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/IpcChannel.h"
#include "platform/os/ByteReader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace Tessarine::c4dfile
{

namespace
{
const char* const kFileSource = "source\\b3d_file";

// The largest channel packet accepted: the size our writer sends. A larger
// announced length is refused instead of sizing a buffer after it.
constexpr int32_t kChannelMaxPacket = BufferedFile::kChannelBufferSize;

FILE* AsFile(void* handle)
{
    return static_cast<FILE*>(handle);
}

// Converts big-endian elements to host order in place. Reversing bytes is its own inverse, so the
// writing side uses the same call.
void SwapRun(uint8_t* bytes, int32_t elementSize, int64_t count)
{
    Platform::ByteReader::BeToHostInPlace(bytes, size_t(elementSize), size_t(count));
}

// Replaces NaN and infinities with 0, on reading as well as on writing, so that neither side
// passes on a non-finite number.
float SanitisedFloat(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

double SanitisedDouble(double v)
{
    return std::isfinite(v) ? v : 0.0;
}
} // namespace

BufferedFile::BufferedFile() = default;

// A failure in this last flush goes unseen, because m_error dies with the object. Call Close first
// when the result matters.
BufferedFile::~BufferedFile()
{
    Close();
}

bool BufferedFile::IsOpen() const
{
    return m_back != Back::None;
}

// Closes whatever was open, which may still flush its data, and then clears the error, so a
// failure from the earlier file does not carry over. The value -1 marks a length or buffer field
// as not yet known or not in use.
void BufferedFile::ResetState(int32_t mode, int32_t byteOrder)
{
    Close();
    m_error = 0;
    m_byteOrder = byteOrder;
    // Modes 4 and 5 behave as plain reading from here on, so the other methods only test for 0 to
    // 3.
    m_mode = (mode == 4 || mode == 5) ? 1 : mode;
    m_position = 0;
    m_platformPosition = 0;
    m_length = -1;
    m_memorySize = 0;
    m_memoryMode = 0;
    m_bufferSize = -1;
    m_bufferStart = -1;
    m_bufferIndex = -1;
    m_bufferFill = -1;
    m_channelEnded = false;
}

// Returns false in every case, so that a bool method can report, record and leave in one
// statement.
bool BufferedFile::Fail(int32_t code, int32_t line)
{
    ReportFailure(line, kFileSource);
    SetError(code);
    return false;
}

// Keeps the first error only; later ones are usually its consequences. The code is set before
// Close so that Close skips writing pending data, and the block output is discarded first because
// Close clears m_writeBlock.
void BufferedFile::SetError(int32_t code)
{
    if (m_error != 0) return;
    m_error = code;
    DiscardBlockOutput();
    Close();
}

// Opens a file by mode: 0 writes starting at the end of the file, 2 truncates and writes, 3 reads
// and writes, and 1, 4 and 5 read. Modes 0 and 3 create the file when it does not exist.
bool BufferedFile::OpenDisk(const std::string& path, int32_t mode, int32_t byteOrder)
{
    ResetState(mode, byteOrder);
    if (mode < 0 || mode > 5) return Fail(C4D_FILE_NOT_ALLOWED, __LINE__);
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    const char* how = "rbe";
    if (mode == 0 || mode == 3) how = exists ? "r+be" : "w+be";
    else if (mode == 2) how = "wbe";
    FILE* file = std::fopen(path.c_str(), how);
    if (!file) return Fail(C4D_FILE_CANNOT_OPEN, __LINE__);
    m_handle = file;
    // From here on a failure also closes the FILE, since Close only does so when m_back is Disk.
    // GetLength below needs it set as well.
    m_back = Back::Disk;
    // Mode 3 leaves buffering to stdio and has no m_buffer, because reads and writes may
    // alternate. The other modes turn stdio buffering off and use m_buffer instead. setvbuf must
    // come before any other operation on the FILE.
    if (m_mode == 3) {
        std::setvbuf(file, nullptr, _IOFBF, 32768);
        return true;
    }
    std::setvbuf(file, nullptr, _IONBF, 0);
    int64_t size = kDiskBufferSize;
    if (m_mode == 1) {
        const int64_t length = GetLength();
        if (m_error) return false;
        // A small file gets a buffer just over its own size: 10 bytes lead to 12, and an empty
        // file still gets 2.
        if (length + 2 < size) size = length + 2;
    }
    m_buffer = static_cast<uint8_t*>(HostAllocClear(size));
    // A failed allocation is not an error. m_buffer stays null and the read and write paths go
    // straight to the FILE.
    if (m_buffer) {
        m_bufferSize = int32_t(size);
        m_bufferIndex = 0;
        m_bufferFill = 0;
    }
    if (m_mode == 0) {
        if (fseeko(file, 0, SEEK_END) != 0) return Fail(C4D_FILE_SEEK_FAILED, __LINE__);
        // Both positions start at the end of the existing data, so the first write appends.
        m_position = m_platformPosition = ftello(file);
    }
    return true;
}

// Reads straight from the caller's block without copying it, so the block must stay valid until
// Close. A null pointer is accepted only with size 0.
bool BufferedFile::OpenMemory(const void* data, int64_t size, int32_t byteOrder)
{
    ResetState(1, byteOrder);
    if (size < 0 || (!data && size > 0)) return Fail(C4D_FILE_CANNOT_OPEN, __LINE__);
    static const uint8_t kEmpty = 0;
    m_readData = data ? static_cast<const uint8_t*>(data) : &kEmpty;
    m_memorySize = size;
    m_memoryMode = 1;
    m_back = Back::MemoryRead;
    return true;
}

// Borrows the stream: Close drops the pointer and does not delete it. No buffer is allocated, so
// each read goes directly to the stream.
bool BufferedFile::OpenStream(ByteStream* stream, int32_t byteOrder)
{
    ResetState(1, byteOrder);
    if (!stream) return Fail(C4D_FILE_CANNOT_OPEN, __LINE__);
    m_stream = stream;
    m_bufferStart = 0;
    m_bufferSize = 0;
    m_back = Back::Stream;
    return true;
}

// A channel runs one way, so only reading and writing modes 1 and 2 are accepted. Unlike on disk,
// the buffer is required here, because it holds the packet being filled or emptied.
bool BufferedFile::OpenChannel(IpcChannel* channel, int32_t mode, int32_t byteOrder)
{
    ResetState(mode, byteOrder);
    if (!channel) return Fail(C4D_FILE_CANNOT_OPEN, __LINE__);
    if (m_mode != 1 && m_mode != 2) return Fail(C4D_FILE_NOT_ALLOWED, __LINE__);
    m_buffer = static_cast<uint8_t*>(HostAlloc(kChannelBufferSize));
    if (!m_buffer) return Fail(C4D_FILE_OUT_OF_MEMORY, __LINE__);
    m_channel = channel;
    m_bufferStart = 0;
    m_bufferSize = kChannelBufferSize;
    m_bufferIndex = 0;
    m_bufferFill = 0;
    m_memorySize = kChannelBufferSize;
    m_back = Back::Channel;
    return true;
}

// Flushes what is pending, releases the back end and returns whether the file ended without error.
// Calling it again is harmless and repeats that result.
bool BufferedFile::Close()
{
    if (m_back == Back::None) {
        HostFree(m_buffer);
        return m_error == 0;
    }
    const Back back = m_back;
    m_back = Back::None; // a failure below must not close again
    int32_t failure = 0;
    if (back == Back::Channel) {
        // Ends the channel with the last partial packet and a zero length. Ten pending bytes go
        // out as the length 10, the ten bytes and the length 0, at which ReadChannel stops. After
        // an error nothing is sent.
        if (m_mode == 2 && m_error == 0) {
            const int32_t pending = m_bufferFill > 0 ? m_bufferFill : 0;
            const int32_t zero = 0;
            if (IpcChannel::Send(m_channel, &pending, 4) != 4) failure = C4D_FILE_SHORT_WRITE;
            else if (pending > 0 && IpcChannel::Send(m_channel, m_buffer, pending) != pending)
                failure = C4D_FILE_SHORT_WRITE;
            else if (IpcChannel::Send(m_channel, &zero, 4) != 4)
                failure = C4D_FILE_SHORT_WRITE;
        }
        m_channel = nullptr;
    } else if (back == Back::Disk) {
        FILE* file = AsFile(m_handle);
        if (m_error == 0 && m_mode != 1 && m_buffer && m_bufferFill > 0) {
            if (std::fwrite(m_buffer, 1, size_t(m_bufferFill), file) != size_t(m_bufferFill))
                failure = C4D_FILE_SHORT_WRITE;
            m_bufferFill = 0;
        }
        // fclose can fail on its own, but an earlier short write is the more telling cause and
        // keeps its code.
        if (std::fclose(file) != 0 && failure == 0) failure = C4D_FILE_CLOSE_FAILED;
        m_handle = nullptr;
    }
    m_readData = nullptr;
    m_writeBlock = nullptr;
    m_stream = nullptr;
    HostFree(m_buffer);
    m_bufferSize = -1;
    m_bufferStart = -1;
    m_bufferIndex = -1;
    m_bufferFill = -1;
    // The error is stored directly, not through Fail, because the file is already closed at this
    // point.
    if (failure != 0 && m_error == 0) {
        ReportFailure(__LINE__, kFileSource);
        m_error = failure;
    }
    return m_error == 0;
}

// Copies from the current packet and fetches the next one when it is used up, so a read may span
// several packets. Each packet is a 4-byte length in host byte order, whatever m_byteOrder says,
// followed by that many bytes.
int64_t BufferedFile::ReadChannel(void* destination, int64_t count)
{
    auto* out = static_cast<uint8_t*>(destination);
    int64_t got = 0;
    while (got < count) {
        if (m_bufferIndex >= m_bufferFill) {
            if (m_channelEnded) break;
            int32_t packet = 0;
            if (IpcChannel::Receive(m_channel, &packet, 4) != 4) {
                Fail(C4D_FILE_SHORT_READ, __LINE__);
                return 0;
            }
            if (packet == 0) {
                m_channelEnded = true;
                // Read advances m_position only after this returns, so the bytes of this call are
                // added: position 100 with 20 bytes copied gives a length of 120.
                m_length = m_position + got;
                break;
            }
            if (packet < 0 || packet > kChannelMaxPacket) {
                Fail(C4D_FILE_SHORT_READ, __LINE__);
                return 0;
            }
            if (IpcChannel::Receive(m_channel, m_buffer, packet) != packet) {
                Fail(C4D_FILE_SHORT_READ, __LINE__);
                return 0;
            }
            m_bufferIndex = 0;
            m_bufferFill = packet;
        }
        const int64_t take = std::min<int64_t>(count - got, m_bufferFill - m_bufferIndex);
        std::memcpy(out + got, m_buffer + m_bufferIndex, size_t(take));
        m_bufferIndex += int32_t(take);
        got += take;
    }
    return got;
}

// Serves reads that fit in the buffer from it and sends larger ones directly to the FILE. While
// m_bufferStart is not negative, it is the file offset of the first buffered byte, and
// m_bufferIndex points at the byte for m_position.
int64_t BufferedFile::ReadDisk(void* destination, int64_t count)
{
    FILE* file = AsFile(m_handle);
    auto* out = static_cast<uint8_t*>(destination);
    if (m_buffer && m_mode == 1 && count <= m_bufferSize) {
        if (m_bufferStart < 0) {
            m_bufferStart = m_position;
            m_bufferIndex = 0;
            m_bufferFill = 0;
        }
        int32_t held = m_bufferFill - m_bufferIndex;
        // Too few bytes are left, so the rest moves to the front and the buffer is topped up
        // behind it. At position 100 with 4 bytes held, the FILE must stand at 104 before reading
        // on.
        if (held < count) {
            std::memmove(m_buffer, m_buffer + m_bufferIndex, size_t(held));
            m_bufferStart = m_position;
            m_bufferIndex = 0;
            m_bufferFill = held;
            const int64_t want = m_position + held;
            if (m_platformPosition != want) {
                if (fseeko(file, off_t(want), SEEK_SET) != 0) {
                    Fail(C4D_FILE_SEEK_FAILED, __LINE__);
                    return 0;
                }
                m_platformPosition = want;
            }
            const size_t n = std::fread(m_buffer + held, 1, size_t(m_bufferSize - held), file);
            m_platformPosition += int64_t(n);
            m_bufferFill += int32_t(n);
            held = m_bufferFill;
        }
        const int64_t take = std::min<int64_t>(count, held);
        std::memcpy(out, m_buffer + m_bufferIndex, size_t(take));
        m_bufferIndex += int32_t(take);
        return take;
    }
    // The direct read moves past the buffered range, so the buffer is dropped and the next small
    // read starts a new one at m_position.
    if (m_buffer && m_mode == 1) {
        m_bufferStart = -1;
        m_bufferIndex = 0;
        m_bufferFill = 0;
    }
    // Mode 3 seeks every time, because C requires a positioning call between writing and reading
    // on the same FILE.
    if (m_platformPosition != m_position || m_mode == 3) {
        if (fseeko(file, off_t(m_position), SEEK_SET) != 0) {
            Fail(C4D_FILE_SEEK_FAILED, __LINE__);
            return 0;
        }
        m_platformPosition = m_position;
    }
    if (m_mode == 1) {
        const int64_t length = GetLength();
        if (m_error) return 0;
        // Limits the request to what the file holds; a position beyond the end gives 0 rather than
        // a negative count.
        count = std::max<int64_t>(0, std::min(count, length - m_position));
    }
    const size_t n = count > 0 ? std::fread(out, 1, size_t(count), file) : 0;
    m_platformPosition += int64_t(n);
    return int64_t(n);
}

// Returns the number of bytes read, or 0 on failure. With allowShort, fewer bytes at the end are a
// normal result; without it they are an error that closes the file.
int32_t BufferedFile::Read(void* destination, int32_t count, bool allowShort)
{
    if (m_error) return 0;
    if (m_back == Back::None || (m_mode != 1 && m_mode != 3) || count < 0 || (!destination && count > 0)) {
        Fail(C4D_FILE_NOT_ALLOWED, __LINE__);
        return 0;
    }
    // Zero means failure to callers that require the full count, so an empty request gives them 1.
    if (count == 0) return allowShort ? 0 : 1;
    int64_t got = 0;
    switch (m_back) {
    case Back::Channel: got = ReadChannel(destination, count); break;
    case Back::Stream: got = std::max<int64_t>(0, m_stream->Read(destination, count)); break;
    case Back::MemoryRead:
        got = std::max<int64_t>(0, std::min<int64_t>(count, m_memorySize - m_position));
        if (got > 0) std::memcpy(destination, m_readData + m_position, size_t(got));
        break;
    case Back::Disk: got = ReadDisk(destination, count); break;
    default: Fail(C4D_FILE_NOT_ALLOWED, __LINE__); return 0;
    }
    if (m_error) return 0;
    m_position += got;
    if (got < count && !allowShort) {
        Fail(C4D_FILE_SHORT_READ, __LINE__);
        return 0;
    }
    return int32_t(got);
}

// Sends the buffer as one packet, length first, and empties it. ReadChannel refuses lengths above
// kChannelBufferSize, which is also the most the buffer can hold.
bool BufferedFile::WriteChannelPacket()
{
    const int32_t packet = m_bufferFill;
    if (IpcChannel::Send(m_channel, &packet, 4) != 4) return Fail(C4D_FILE_SHORT_WRITE, __LINE__);
    if (IpcChannel::Send(m_channel, m_buffer, packet) != packet) return Fail(C4D_FILE_SHORT_READ, __LINE__);
    m_bufferFill = 0;
    return true;
}

// Writes out the pending bytes at the FILE's current place; without pending output it does
// nothing. No seek is needed, since m_platformPosition trails m_position by exactly m_bufferFill
// during buffered writing.
bool BufferedFile::FlushDisk()
{
    if (!m_buffer || m_mode == 1 || m_bufferFill <= 0) return true;
    FILE* file = AsFile(m_handle);
    const size_t n = std::fwrite(m_buffer, 1, size_t(m_bufferFill), file);
    m_platformPosition += int64_t(n);
    const bool whole = n == size_t(m_bufferFill);
    m_bufferFill = 0;
    m_bufferIndex = 0;
    return whole ? true : Fail(C4D_FILE_SHORT_WRITE, __LINE__);
}

// Accepts all of the data or fails. Success may only mean that the bytes are buffered, so a disk
// or channel error can surface in a later Write, Seek or Close.
bool BufferedFile::Write(const void* source, int32_t count)
{
    if (m_error) return false;
    const bool writable = m_back == Back::Disk || m_back == Back::MemoryWrite || m_back == Back::Channel;
    if (!writable || m_mode == 1 || count < 0 || (!source && count > 0)) return Fail(C4D_FILE_NOT_ALLOWED, __LINE__);
    if (count == 0) return true;
    const auto* in = static_cast<const uint8_t*>(source);
    int64_t stored = 0;
    switch (m_back) {
    case Back::Channel:
        while (stored < count) {
            const int32_t take = std::min<int32_t>(int32_t(count - stored), m_bufferSize - m_bufferFill);
            std::memcpy(m_buffer + m_bufferFill, in + stored, size_t(take));
            m_bufferFill += take;
            stored += take;
            // A full packet leaves at once, so there is always room at the top of the loop and
            // each round makes progress.
            if (m_bufferFill == m_bufferSize && !WriteChannelPacket()) return false;
        }
        break;
    case Back::MemoryWrite:
        if (!AppendToBlock(in, count)) return Fail(C4D_FILE_OUT_OF_MEMORY, __LINE__);
        stored = count;
        // Writing over earlier bytes must not shrink the block: 10 bytes at position 20 in a block
        // of 100 leave it at 100.
        m_memorySize = std::max(m_memorySize, m_position + count);
        break;
    case Back::Disk: {
        FILE* file = AsFile(m_handle);
        if (m_buffer) {
            // Pending bytes go out first to keep the file in order. Data larger than the whole
            // buffer then skips it and is written directly below.
            if (count > m_bufferSize || count > m_bufferSize - m_bufferFill) {
                if (!FlushDisk()) return false;
            }
            if (count <= m_bufferSize) {
                std::memcpy(m_buffer + m_bufferFill, in, size_t(count));
                m_bufferFill += count;
                stored = count;
                break;
            }
        } else if (m_mode == 3 || m_platformPosition != m_position) {
            if (fseeko(file, off_t(m_position), SEEK_SET) != 0) return Fail(C4D_FILE_SEEK_FAILED, __LINE__);
            m_platformPosition = m_position;
        }
        stored = int64_t(std::fwrite(in, 1, size_t(count), file));
        m_platformPosition += stored;
        if (m_mode == 3) m_length = -1;
        break;
    }
    default: return Fail(C4D_FILE_NOT_ALLOWED, __LINE__);
    }
    m_position += stored;
    if (stored < count) return Fail(C4D_FILE_SHORT_WRITE, __LINE__);
    return true;
}

// Origin 0 counts from the start and origin 2 from the current position, not from the end as
// SEEK_END would. Any other origin, or a target before the start, is an error that closes the
// file.
bool BufferedFile::Seek(int64_t offset, int32_t origin)
{
    if (m_error) return false;
    if (m_back == Back::None) return Fail(C4D_FILE_NOT_ALLOWED, __LINE__);
    if (origin != 0 && origin != 2) return Fail(C4D_FILE_NOT_ALLOWED, __LINE__);
    if (origin == 2 && offset == 0) return true;
    const int64_t old = m_position;
    const int64_t target = origin == 0 ? offset : old + offset;
    if (target < 0) return Fail(C4D_FILE_NOT_ALLOWED, __LINE__);
    switch (m_back) {
    // A channel can only move forward while reading, by reading and throwing away: a skip of 2500
    // bytes takes pieces of 1000, 1000 and 500.
    case Back::Channel: {
        if (target < old || m_mode != 1) return Fail(C4D_FILE_NOT_ALLOWED, __LINE__);
        uint8_t scrap[1000];
        while (m_position < target) {
            const int32_t piece = int32_t(std::min<int64_t>(target - m_position, sizeof scrap));
            if (Read(scrap, piece) != piece) return false;
        }
        return m_error == 0;
    }
    case Back::Stream:
        if (!m_stream->Seek(offset, origin)) return Fail(C4D_FILE_SEEK_FAILED, __LINE__);
        m_position = target;
        return true;
    case Back::MemoryRead:
    case Back::MemoryWrite:
        // The end itself is a valid target, so that reading can stop and writing can continue
        // there.
        if (target > m_memorySize) return Fail(C4D_FILE_NOT_ALLOWED, __LINE__);
        m_position = target;
        return true;
    case Back::Disk: {
        // A target inside the buffer only moves the index: with 50 bytes held from offset 100, a
        // seek to 120 sets it to 20. Otherwise the buffer is dropped, and the FILE itself moves at
        // the next read.
        if (m_mode == 1 && m_buffer) {
            if (m_bufferStart >= 0 && target >= m_bufferStart && target <= m_bufferStart + m_bufferFill) {
                m_bufferIndex = int32_t(target - m_bufferStart);
            } else {
                m_bufferStart = -1;
                m_bufferIndex = 0;
                m_bufferFill = 0;
            }
            m_position = target;
            return true;
        }
        // Pending output belongs at the old position, so it must be written before the FILE moves.
        if (!FlushDisk()) return false;
        if (fseeko(AsFile(m_handle), off_t(target), SEEK_SET) != 0) return Fail(C4D_FILE_SEEK_FAILED, __LINE__);
        m_platformPosition = target;
        m_position = target;
        return true;
    }
    default: return Fail(C4D_FILE_NOT_ALLOWED, __LINE__);
    }
}

int64_t BufferedFile::GetPosition()
{
    if (m_back == Back::None) {
        if (m_error == 0) Fail(C4D_FILE_NOT_ALLOWED, __LINE__);
        return 0;
    }
    return m_position;
}

// Works only in modes 1 and 3; asking in a writing mode is an error that closes the file.
int64_t BufferedFile::GetLength()
{
    if (m_back == Back::None || (m_mode != 1 && m_mode != 3)) {
        if (m_error == 0) Fail(C4D_FILE_NOT_ALLOWED, __LINE__);
        return 0;
    }
    switch (m_back) {
    // The length of a channel is unknown until its end marker has arrived, so INT32_MAX stands in
    // until then.
    case Back::Channel: return m_length >= 0 ? m_length : INT32_MAX;
    case Back::MemoryRead: return m_memorySize;
    case Back::Stream: return std::max<int64_t>(0, m_stream->Size());
    case Back::Disk:
        // In mode 1 the size is asked once and kept. In mode 3 writes can change it, so it is
        // asked each time, after a flush that lets fstat count the bytes stdio still holds.
        if (m_length < 0 || m_mode == 3) {
            FILE* file = AsFile(m_handle);
            if (m_mode == 3) std::fflush(file);
            struct stat st {};
            if (::fstat(fileno(file), &st) != 0) {
                Fail(C4D_FILE_SEEK_FAILED, __LINE__);
                return 0;
            }
            m_length = int64_t(st.st_size);
        }
        return m_length;
    default: return 0;
    }
}

// Unlike GetLength, this answers 0 without raising an error when the file is closed or only being
// written.
int64_t BufferedFile::GetBytesLeft()
{
    if (m_error || m_back == Back::None) return 0;
    if (m_mode != 1 && m_mode != 3) return 0;
    const int64_t length = GetLength();
    return length > m_position ? length - m_position : 0;
}

bool BufferedFile::ReadSwapped(void* destination, int32_t elementSize, int64_t count)
{
    if (count < 0 || elementSize <= 0) return Fail(C4D_FILE_NOT_ALLOWED, __LINE__);
    auto* out = static_cast<uint8_t*>(destination);
    int64_t bytes = count * elementSize;
    int64_t done = 0;
    while (done < bytes) {
        // Read takes a 32-bit count, so large arrays are fetched in pieces of at most 1 GiB. The
        // swap waits until everything is in, as a piece may end inside an element.
        const int32_t piece = int32_t(std::min<int64_t>(bytes - done, int64_t(1) << 30));
        if (Read(out + done, piece) != piece) return false;
        done += piece;
    }
    if (SwapBytes()) SwapRun(out, elementSize, count);
    return m_error == 0;
}

bool BufferedFile::WriteSwapped(const void* source, int32_t elementSize, int64_t count)
{
    if (count < 0 || elementSize <= 0) return Fail(C4D_FILE_NOT_ALLOWED, __LINE__);
    const auto* in = static_cast<const uint8_t*>(source);
    if (!SwapBytes() || elementSize == 1) {
        int64_t bytes = count * elementSize, done = 0;
        while (done < bytes) {
            const int32_t piece = int32_t(std::min<int64_t>(bytes - done, int64_t(1) << 30));
            if (!Write(in + done, piece)) return false;
            done += piece;
        }
        return true;
    }
    // The source must stay unchanged, so elements are swapped in a copy, 1024 at a time for 8-byte
    // values.
    uint8_t scratch[8192];
    const int64_t perPiece = int64_t(sizeof scratch) / elementSize;
    for (int64_t i = 0; i < count; i += perPiece) {
        const int64_t n = std::min(perPiece, count - i);
        std::memcpy(scratch, in + i * elementSize, size_t(n * elementSize));
        SwapRun(scratch, elementSize, n);
        if (!Write(scratch, int32_t(n * elementSize))) return false;
    }
    return true;
}

// Reads the raw bytes and decodes them as big-endian when SwapBytes is set, else as little-endian.
// The value is left alone if the read fails, which the typed readers below pass on to their
// callers.
template <typename T> bool BufferedFile::ReadScalar(T& value)
{
    uint8_t bytes[sizeof(T)] = {};
    if (Read(bytes, int32_t(sizeof(T))) != int32_t(sizeof(T))) return false;
    Platform::ByteReader in(bytes, sizeof(T));
    value = SwapBytes() ? in.BeAt<T>(0) : in.LeAt<T>(0);
    return m_error == 0;
}

bool BufferedFile::ReadInt16(int16_t& value)
{
    int16_t v;
    if (!ReadScalar(v)) return false;
    value = v;
    return true;
}

bool BufferedFile::ReadInt32(int32_t& value)
{
    int32_t v;
    if (!ReadScalar(v)) return false;
    value = v;
    return true;
}

bool BufferedFile::ReadInt64(int64_t& value)
{
    int64_t v;
    if (!ReadScalar(v)) return false;
    value = v;
    return true;
}

bool BufferedFile::ReadFloat(float& value)
{
    float v;
    if (!ReadScalar(v)) return false;
    value = SanitisedFloat(v);
    return true;
}

bool BufferedFile::ReadDouble(double& value)
{
    double v;
    if (!ReadScalar(v)) return false;
    value = SanitisedDouble(v);
    return true;
}

bool BufferedFile::WriteInt16(int16_t value)
{
    return WriteSwapped(&value, 2, 1);
}

bool BufferedFile::WriteInt32(int32_t value)
{
    return WriteSwapped(&value, 4, 1);
}

bool BufferedFile::WriteInt64(int64_t value)
{
    return WriteSwapped(&value, 8, 1);
}

bool BufferedFile::WriteFloat(float value)
{
    value = SanitisedFloat(value);
    return WriteSwapped(&value, 4, 1);
}

bool BufferedFile::WriteDouble(double value)
{
    value = SanitisedDouble(value);
    return WriteSwapped(&value, 8, 1);
}

} // namespace Tessarine::c4dfile
