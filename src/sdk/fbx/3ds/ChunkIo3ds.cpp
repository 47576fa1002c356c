/*
 * Moves single values, texts, byte runs and small records between memory and the toolkit's current
 * file. Numeric fetches and stores pass through FetchLittle and StoreLittle, which convert between
 * host values and little-endian bytes and hand the bytes to ReadRaw and WriteRaw. Failures are not
 * returned to callers but pushed onto the toolkit, so multi-step routines test Stopped3ds between
 * steps and return early. The shared state is the current file and its position, so the order of
 * calls is the order of fields in the file. Chunk lengths can be filled in afterwards by seeking
 * back.
 */
#include "sdk/fbx/3ds/ChunkIo3ds.h"

#include "sdk/fbx/core/FbxFileAccess.h"
#include "platform/os/ByteReader.h"

#include <cstring>
#include <vector>

namespace Tessarine::fbx {

namespace {

// Reads size bytes of the current file into buffer; a short read pushes ERR_READING_FILE. The buffer is zeroed
// first, so a failed read leaves 0 where errors stop the caller and the partial value where they are ignored.
bool ReadRaw(Toolkit3ds& tk, void* buffer, size_t size)
{
    // This first clear covers the ignored-errors case: bytes that never arrive stay 0 instead of
    // holding stack contents.
    std::memset(buffer, 0, size);
    FbxFileAccess* stream = Ftk3dsCurrentStream(tk);
    if (!stream || stream->Read(buffer, size) != size) {
        PushError3ds(tk, ERR_READING_FILE);
        if (!tk.mIgnoreErrors) std::memset(buffer, 0, size);
        return false;
    }
    return true;
}

// A short write is reported but not undone, so the file may already hold part of the data when
// this returns false.
bool WriteRaw(Toolkit3ds& tk, const void* data, size_t size)
{
    FbxFileAccess* stream = Ftk3dsCurrentStream(tk);
    if (!stream || stream->Write(data, size) != size) {
        PushError3ds(tk, ERR_WRITING_FILE);
        return false;
    }
    return true;
}

// Little-endian assembly and disassembly, independent of the host's byte order.
template <typename T>
T FetchLittle(Toolkit3ds& tk)
{
    uint8_t bytes[sizeof(T)];
    ReadRaw(tk, bytes, sizeof(T));
    return Platform::ByteReader(bytes, sizeof(T)).Le<T>();
}

// The value's bit pattern is copied into an unsigned integer of the same size, so that floats and
// negative numbers can be shifted like any other. Byte i is taken from bits 8*i upward: the
// uint16_t 0x1234 goes out as 34 12 on any host.
template <typename T>
void StoreLittle(Toolkit3ds& tk, T value)
{
    using U = std::conditional_t<sizeof(T) == 8, uint64_t,
                                 std::conditional_t<sizeof(T) == 4, uint32_t,
                                                    std::conditional_t<sizeof(T) == 2, uint16_t, uint8_t>>>;
    U bits;
    std::memcpy(&bits, &value, sizeof(T));
    uint8_t bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    WriteRaw(tk, bytes, sizeof(T));
}

} // namespace

// The base of 6 is the u32 frame plus the u16 flag word, and each of flag bits 0 to 4 adds one
// f32. Flags 0x05 give 6 + 4 + 4 = 14. Higher bits add nothing, which matches what
// FetchKeyHeader3ds and StoreKeyHeader3ds move.
uint32_t KeyHeaderSize3ds(uint16_t flags)
{
    uint32_t size = 6;
    for (int bit = 0; bit < 5; ++bit) {
        if (flags & (1u << bit)) size += 4;
    }
    return size;
}

int8_t FetchByte3ds(Toolkit3ds& tk) { return FetchLittle<int8_t>(tk); }
void StoreByte3ds(Toolkit3ds& tk, int8_t value) { StoreLittle(tk, value); }
uint8_t FetchUByte3ds(Toolkit3ds& tk) { return FetchLittle<uint8_t>(tk); }
void StoreUByte3ds(Toolkit3ds& tk, uint8_t value) { StoreLittle(tk, value); }
int16_t FetchShort3ds(Toolkit3ds& tk) { return FetchLittle<int16_t>(tk); }
void StoreShort3ds(Toolkit3ds& tk, int16_t value) { StoreLittle(tk, value); }
uint16_t FetchUShort3ds(Toolkit3ds& tk) { return FetchLittle<uint16_t>(tk); }
void StoreUShort3ds(Toolkit3ds& tk, uint16_t value) { StoreLittle(tk, value); }
int32_t FetchLong3ds(Toolkit3ds& tk) { return FetchLittle<int32_t>(tk); }
void StoreLong3ds(Toolkit3ds& tk, int32_t value) { StoreLittle(tk, value); }
uint32_t FetchULong3ds(Toolkit3ds& tk) { return FetchLittle<uint32_t>(tk); }
void StoreULong3ds(Toolkit3ds& tk, uint32_t value) { StoreLittle(tk, value); }
float FetchFloat3ds(Toolkit3ds& tk) { return FetchLittle<float>(tk); }
void StoreFloat3ds(Toolkit3ds& tk, float value) { StoreLittle(tk, value); }
double FetchDouble3ds(Toolkit3ds& tk) { return FetchLittle<double>(tk); }
void StoreDouble3ds(Toolkit3ds& tk, double value) { StoreLittle(tk, value); }

void FetchBytes3ds(Toolkit3ds& tk, uint32_t count, void* buffer)
{
    if (count == 0) return;
    if (!buffer) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    // One read for the whole run: the file object buffers, and a short read ends the run as a failed byte would.
    FbxFileAccess* stream = Ftk3dsCurrentStream(tk);
    const size_t got = stream ? stream->Read(buffer, count) : 0;
    if (got != count) {
        // The bytes that did arrive are kept and only the tail is cleared, whether or not errors
        // are ignored. With count 10 and 6 bytes read, bytes 6 to 9 become 0.
        std::memset(static_cast<uint8_t*>(buffer) + got, 0, count - got);
        PushError3ds(tk, ERR_READING_FILE);
    }
}

void StoreBytes3ds(Toolkit3ds& tk, uint32_t count, const void* buffer)
{
    if (count == 0) return;
    if (!buffer) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    WriteRaw(tk, buffer, count);
}

// Skips by reading, so running past the end of the file is reported as a read error at this point.
// The work goes in pieces of at most 256 bytes: 600 bytes take steps of 256, 256 and 88.
void SkipBytes3ds(Toolkit3ds& tk, uint32_t count)
{
    uint8_t scratch[256];
    while (count > 0) {
        const uint32_t step = count < sizeof(scratch) ? count : static_cast<uint32_t>(sizeof(scratch));
        FetchBytes3ds(tk, step, scratch);
        if (Stopped3ds(tk)) return;
        count -= step;
    }
}

// The terminator is part of the write, so "ab" takes 3 bytes and a null text is stored as a single
// 0 byte.
void StoreText3ds(Toolkit3ds& tk, const char* text)
{
    if (!text) text = "";
    WriteRaw(tk, text, std::strlen(text) + 1);
}

void StorePaddedText3ds(Toolkit3ds& tk, const char* text, uint32_t width)
{
    if (!text) text = "";
    const size_t length = std::strlen(text);
    WriteRaw(tk, text, length);
    // This test has to come before the subtraction below, which would wrap for a text longer than
    // width. A text of exactly width characters gets no terminator in the file. For "abc" and
    // width 8, five 0 bytes follow.
    if (length >= width || Stopped3ds(tk)) return;
    const std::vector<char> zeros(width - length, '\0');
    WriteRaw(tk, zeros.data(), zeros.size());
}

// The limit counts the terminator, so max 4 leaves room for 3 characters. Reading stops right
// after the 0 byte, which leaves the file at the next field. When errors are ignored, a byte that
// cannot be read comes back as 0 and so ends the text too.
void FetchText3ds(Toolkit3ds& tk, char* buffer, uint32_t max)
{
    if (!buffer || max == 0) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    buffer[0] = 0;
    uint32_t i = 0;
    for (; i < max; ++i) {
        const uint8_t byte = FetchUByte3ds(tk);
        buffer[i] = static_cast<char>(byte);
        if (Stopped3ds(tk)) {
            buffer[i] = 0;
            return;
        }
        if (byte == 0) return;
    }
    // max bytes without a terminator: the buffer is kept terminated at its last byte.
    buffer[max - 1] = 0;
    PushError3ds(tk, ERR_READING_FILE);
}

// The scratch buffer has one byte more than max for the terminator. The result is assigned only
// after the read went through, so out keeps its old text when the fetch stops on an error.
void FetchTextCopy3ds(Toolkit3ds& tk, std::string& out, uint32_t max)
{
    std::vector<char> scratch(static_cast<size_t>(max) + 1, '\0');
    FetchText3ds(tk, scratch.data(), max + 1);
    if (Stopped3ds(tk)) return;
    out.assign(scratch.data());
}

// Unlike FetchText3ds, this goes on reading after the terminator. With width 8 and the text "abc",
// four bytes make up the text and its 0, and the second loop reads the other four, so the next
// field starts at the right place.
void FetchPaddedText3ds(Toolkit3ds& tk, char* buffer, uint32_t width)
{
    if (!buffer || width == 0) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    buffer[0] = 0;
    uint32_t i = 0;
    bool terminated = false;
    for (; i < width; ++i) {
        const uint8_t byte = FetchUByte3ds(tk);
        buffer[i] = static_cast<char>(byte);
        if (Stopped3ds(tk)) {
            buffer[i] = 0;
            return;
        }
        if (byte == 0) {
            terminated = true;
            break;
        }
    }
    if (!terminated) {
        buffer[width - 1] = 0;
        PushError3ds(tk, ERR_READING_FILE);
        return;
    }
    // The padding after the terminator, so that exactly width bytes are consumed.
    for (++i; i < width; ++i) {
        buffer[i] = static_cast<char>(FetchUByte3ds(tk));
        if (Stopped3ds(tk)) return;
    }
}

void FetchPaddedTextCopy3ds(Toolkit3ds& tk, std::string& out, uint32_t max)
{
    std::vector<char> scratch(static_cast<size_t>(max) + 1, '\0');
    FetchPaddedText3ds(tk, scratch.data(), max + 1);
    if (Stopped3ds(tk)) return;
    out.assign(scratch.data());
}

// The length is read only if the tag was, so a caller's length variable keeps its former value
// when the tag read stops.
void FetchChunkHeader3ds(Toolkit3ds& tk, uint32_t* tag, uint32_t* length)
{
    if (!tag || !length) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    *tag = FetchUShort3ds(tk);
    if (Stopped3ds(tk)) return;
    *length = FetchULong3ds(tk);
}

void StoreChunkHeader3ds(Toolkit3ds& tk, uint32_t tag, uint32_t length)
{
    // The tag takes 16 bits in the file, so higher bits of the argument are dropped.
    StoreUShort3ds(tk, static_cast<uint16_t>(tag));
    if (Stopped3ds(tk)) return;
    StoreULong3ds(tk, length);
}

// Used once a chunk's end is known, after its header went out with a provisional length. The
// stored length counts the 6 header bytes: a chunk from 100 to 130 gets 30, written at offset 102,
// just behind the u16 tag. The second seek is needed because later stores would otherwise
// overwrite the chunk's contents.
void PatchChunkLength3ds(Toolkit3ds& tk, uint32_t start, uint32_t end)
{
    FbxFileAccess* stream = Ftk3dsCurrentStream(tk);
    if (!stream || stream->Seek(static_cast<int64_t>(start) + 2, 0) != 0) {
        PushError3ds(tk, ERR_WRITING_FILE);
        return;
    }
    StoreULong3ds(tk, end - start);
    if (Stopped3ds(tk)) return;
    if (stream->Seek(static_cast<int64_t>(end), 0) != 0) PushError3ds(tk, ERR_WRITING_FILE);
}

void FetchVertex3ds(Toolkit3ds& tk, Vertex3ds& vertex)
{
    vertex.x = FetchFloat3ds(tk);
    if (Stopped3ds(tk)) return;
    vertex.y = FetchFloat3ds(tk);
    if (Stopped3ds(tk)) return;
    vertex.z = FetchFloat3ds(tk);
}

void StoreVertex3ds(Toolkit3ds& tk, const Vertex3ds& vertex)
{
    StoreFloat3ds(tk, vertex.x);
    if (Stopped3ds(tk)) return;
    StoreFloat3ds(tk, vertex.y);
    if (Stopped3ds(tk)) return;
    StoreFloat3ds(tk, vertex.z);
}

void FetchTexCoord3ds(Toolkit3ds& tk, TexCoord3ds& coord)
{
    coord.u = FetchFloat3ds(tk);
    if (Stopped3ds(tk)) return;
    coord.v = FetchFloat3ds(tk);
}

void StoreTexCoord3ds(Toolkit3ds& tk, const TexCoord3ds& coord)
{
    StoreFloat3ds(tk, coord.u);
    if (Stopped3ds(tk)) return;
    StoreFloat3ds(tk, coord.v);
}

// A value is copied into the face only after its read succeeded, so the field at which reading
// stops keeps its preset, as do those after it.
void FetchFace3ds(Toolkit3ds& tk, Face3ds& face)
{
    face = Face3ds{};
    uint16_t* fields[] = {&face.a, &face.b, &face.c, &face.flags};
    for (uint16_t* field : fields) {
        const uint16_t value = FetchUShort3ds(tk);
        if (Stopped3ds(tk)) return;
        *field = value;
    }
}

void StoreFace3ds(Toolkit3ds& tk, const Face3ds& face)
{
    const uint16_t fields[] = {face.a, face.b, face.c, face.flags};
    for (uint16_t field : fields) {
        StoreUShort3ds(tk, field);
        if (Stopped3ds(tk)) return;
    }
}

// A stop before keyCount leaves its preset of 1. If the read of keyCount itself fails and stops
// the routine, the field holds the 0 that the fetch returned.
void FetchTrackHeader3ds(Toolkit3ds& tk, TrackHeader3ds& header)
{
    header = TrackHeader3ds{};
    header.flags = FetchUShort3ds(tk);
    if (Stopped3ds(tk)) return;
    header.reserved1 = FetchULong3ds(tk);
    if (Stopped3ds(tk)) return;
    header.reserved2 = FetchULong3ds(tk);
    if (Stopped3ds(tk)) return;
    header.keyCount = FetchULong3ds(tk);
}

void StoreTrackHeader3ds(Toolkit3ds& tk, const TrackHeader3ds& header)
{
    StoreUShort3ds(tk, header.flags);
    if (Stopped3ds(tk)) return;
    StoreULong3ds(tk, header.reserved1);
    if (Stopped3ds(tk)) return;
    StoreULong3ds(tk, header.reserved2);
    if (Stopped3ds(tk)) return;
    StoreULong3ds(tk, header.keyCount);
}

void FetchKeyHeader3ds(Toolkit3ds& tk, KeyHeader3ds& header)
{
    header = KeyHeader3ds{};
    header.frame = FetchULong3ds(tk);
    if (Stopped3ds(tk)) return;
    header.flags = FetchUShort3ds(tk);
    if (Stopped3ds(tk)) return;
    // The order of this array ties flag bit to field: entry 0 belongs to bit 0, entry 4 to bit 4.
    // StoreKeyHeader3ds must list the fields in the same order. With flags 0x12 the first f32 in
    // the file is continuity and the second easeFrom, while the other fields stay 0.
    float* fields[] = {&header.tension, &header.continuity, &header.bias, &header.easeTo, &header.easeFrom};
    for (int bit = 0; bit < 5; ++bit) {
        if ((header.flags & (1u << bit)) == 0) continue;
        *fields[bit] = FetchFloat3ds(tk);
        if (Stopped3ds(tk)) return;
    }
}

void StoreKeyHeader3ds(Toolkit3ds& tk, const KeyHeader3ds& header)
{
    StoreULong3ds(tk, header.frame);
    if (Stopped3ds(tk)) return;
    StoreUShort3ds(tk, header.flags);
    if (Stopped3ds(tk)) return;
    const float fields[] = {header.tension, header.continuity, header.bias, header.easeTo, header.easeFrom};
    // Values whose flag bit is clear are not written, even when they are nonzero, so the flags
    // must be set to match the fields before storing.
    for (int bit = 0; bit < 5; ++bit) {
        if ((header.flags & (1u << bit)) == 0) continue;
        StoreFloat3ds(tk, fields[bit]);
        if (Stopped3ds(tk)) return;
    }
}

// The null test is needed because building a std::string from a null pointer is undefined.
std::string CopyText3ds(const char* text) { return text ? std::string(text) : std::string(); }

uint32_t CheckTextLength3ds(Toolkit3ds& tk, const char* text, uint32_t max)
{
    if (!text) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return 0;
    }
    // The scan covers the max + 1 accepted characters and one place for their terminator, and
    // never looks further. With max 10, indexes 0 to 11 are examined: 11 characters pass, 12 are
    // too long.
    const size_t limit = static_cast<size_t>(max) + 2;
    for (size_t i = 0; i < limit; ++i) {
        if (text[i] == 0) return static_cast<uint32_t>(i);
    }
    PushError3ds(tk, ERR_STRING_TOO_LONG);
    return tk.mIgnoreErrors ? max + 1 : 0;
}

// Here the limit is exact, in contrast to CheckTextLength3ds: with limit 10, ten characters return
// 10 and eleven push the error. The result for a long text is 0 even when errors are ignored.
// Scanning stops after limit + 1 characters.
uint32_t Ftk3dsBoundedLength(Toolkit3ds& tk, const char* text, uint32_t limit)
{
    if (!text) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return 0;
    }
    const size_t length = ::strnlen(text, static_cast<size_t>(limit) + 1);
    if (length > limit) {
        PushError3ds(tk, ERR_STRING_TOO_LONG);
        return 0;
    }
    return static_cast<uint32_t>(length);
}

} // namespace Tessarine::fbx
