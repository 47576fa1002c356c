#pragma once
// The lowest layer of the 3DS toolkit: single values, texts, chunk headers and the small compound values of the
// format, moved between memory and the toolkit's current file. All values are little-endian in the file.
//
// A fetch that gets fewer bytes than it needs pushes ERR_READING_FILE and gives 0 (the partial value when errors
// are ignored); a short store pushes ERR_WRITING_FILE. Routines of several steps stop after a pushed error
// (Stopped3ds) and leave the fields not reached at their preset values.

#include "sdk/fbx/3ds/Toolkit3ds.h"

#include <cstdint>
#include <string>

namespace Tessarine::fbx {

// The size of a chunk header in the file: u16 tag, u32 length.
constexpr uint32_t kChunkHeaderSize3ds = 6;

struct Vertex3ds {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct TexCoord3ds {
    float u = 0.0f;
    float v = 0.0f;
};

struct Face3ds {
    uint16_t a = 0;
    uint16_t b = 1;
    uint16_t c = 2;
    uint16_t flags = 0;
};

// Header of a keyframer track: 14 bytes in the file.
struct TrackHeader3ds {
    uint16_t flags = 0;
    uint32_t reserved1 = 0;
    uint32_t reserved2 = 0;
    uint32_t keyCount = 1;
};

// Header of one key: the frame and flag word, then one f32 for each of flag bits 0 to 4 that is set.
struct KeyHeader3ds {
    uint32_t frame = 0;
    uint16_t flags = 0;
    float tension = 0.0f;
    float continuity = 0.0f;
    float bias = 0.0f;
    float easeTo = 0.0f;
    float easeFrom = 0.0f;
};

// Key header flag bits.
constexpr uint16_t kKeyTension3ds = 0x01;
constexpr uint16_t kKeyContinuity3ds = 0x02;
constexpr uint16_t kKeyBias3ds = 0x04;
constexpr uint16_t kKeyEaseTo3ds = 0x08;
constexpr uint16_t kKeyEaseFrom3ds = 0x10;

// Bytes a key header with these flags takes in the file (6 to 26).
uint32_t KeyHeaderSize3ds(uint16_t flags);

int8_t FetchByte3ds(Toolkit3ds& tk);
void StoreByte3ds(Toolkit3ds& tk, int8_t value);
uint8_t FetchUByte3ds(Toolkit3ds& tk);
void StoreUByte3ds(Toolkit3ds& tk, uint8_t value);
int16_t FetchShort3ds(Toolkit3ds& tk);
void StoreShort3ds(Toolkit3ds& tk, int16_t value);
uint16_t FetchUShort3ds(Toolkit3ds& tk);
void StoreUShort3ds(Toolkit3ds& tk, uint16_t value);
int32_t FetchLong3ds(Toolkit3ds& tk);
void StoreLong3ds(Toolkit3ds& tk, int32_t value);
uint32_t FetchULong3ds(Toolkit3ds& tk);
void StoreULong3ds(Toolkit3ds& tk, uint32_t value);
float FetchFloat3ds(Toolkit3ds& tk);
void StoreFloat3ds(Toolkit3ds& tk, float value);
double FetchDouble3ds(Toolkit3ds& tk);
void StoreDouble3ds(Toolkit3ds& tk, double value);

// Byte runs: count bytes into or from the buffer.
void FetchBytes3ds(Toolkit3ds& tk, uint32_t count, void* buffer);
void StoreBytes3ds(Toolkit3ds& tk, uint32_t count, const void* buffer);
// Reads and drops count bytes.
void SkipBytes3ds(Toolkit3ds& tk, uint32_t count);

// The text's bytes and one 0 byte.
void StoreText3ds(Toolkit3ds& tk, const char* text);
inline void StoreText3ds(Toolkit3ds& tk, const std::string& text) { StoreText3ds(tk, text.c_str()); }
// The text's bytes, then 0 bytes up to width; a text of width characters or more is written whole.
void StorePaddedText3ds(Toolkit3ds& tk, const char* text, uint32_t width);
// Reads bytes into buffer until a 0 byte or max bytes; max bytes without a 0 push ERR_READING_FILE. The buffer
// (of max bytes) always ends terminated.
void FetchText3ds(Toolkit3ds& tk, char* buffer, uint32_t max);
// A NUL-terminated text of at most max characters.
void FetchTextCopy3ds(Toolkit3ds& tk, std::string& out, uint32_t max);
// A fixed field of width bytes: the text, its terminator and padding; exactly width bytes are consumed.
void FetchPaddedText3ds(Toolkit3ds& tk, char* buffer, uint32_t width);
// A fixed field of max + 1 bytes holding a text of at most max characters.
void FetchPaddedTextCopy3ds(Toolkit3ds& tk, std::string& out, uint32_t max);

void FetchChunkHeader3ds(Toolkit3ds& tk, uint32_t* tag, uint32_t* length);
void StoreChunkHeader3ds(Toolkit3ds& tk, uint32_t tag, uint32_t length);
// Rewrites the length field of the chunk that begins at start with end - start and leaves the file at end.
void PatchChunkLength3ds(Toolkit3ds& tk, uint32_t start, uint32_t end);

void FetchVertex3ds(Toolkit3ds& tk, Vertex3ds& vertex);
void StoreVertex3ds(Toolkit3ds& tk, const Vertex3ds& vertex);
void FetchTexCoord3ds(Toolkit3ds& tk, TexCoord3ds& coord);
void StoreTexCoord3ds(Toolkit3ds& tk, const TexCoord3ds& coord);
// Presets (0, 1, 2, 0) before reading.
void FetchFace3ds(Toolkit3ds& tk, Face3ds& face);
void StoreFace3ds(Toolkit3ds& tk, const Face3ds& face);
// Presets (0, 0, 0, 1) before reading.
void FetchTrackHeader3ds(Toolkit3ds& tk, TrackHeader3ds& header);
void StoreTrackHeader3ds(Toolkit3ds& tk, const TrackHeader3ds& header);
void FetchKeyHeader3ds(Toolkit3ds& tk, KeyHeader3ds& header);
void StoreKeyHeader3ds(Toolkit3ds& tk, const KeyHeader3ds& header);

// An owned copy of the text (empty for null).
std::string CopyText3ds(const char* text);
// The length of the text when it is at most max + 1 characters; null: ERR_INVALID_ARG and 0; longer:
// ERR_STRING_TOO_LONG and 0 (max + 1 when errors are ignored).
uint32_t CheckTextLength3ds(Toolkit3ds& tk, const char* text, uint32_t max);

// The same operations under the names the record conversions use.
inline std::string Ftk3dsDuplicateString(const char* text) { return CopyText3ds(text); }
uint32_t Ftk3dsBoundedLength(Toolkit3ds& tk, const char* text, uint32_t limit);
inline void Ftk3dsWriteChunkHeader(Toolkit3ds& tk, uint32_t tag, uint32_t length)
{
    StoreChunkHeader3ds(tk, tag, length);
}
inline void Ftk3dsPatchChunkLength(Toolkit3ds& tk, uint32_t start, uint32_t end)
{
    PatchChunkLength3ds(tk, start, end);
}
using Ftk3dsKeyHeader = KeyHeader3ds;

} // namespace Tessarine::fbx
