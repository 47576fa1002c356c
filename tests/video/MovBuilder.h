/*
 * Builds the bytes of small QuickTime movies in memory, from the inside out. Table and the header
 * and description functions give contents, Atom puts the size and type in front, and Track and
 * Movie nest the results. A size is taken from finished contents, so an inner atom must be
 * complete before it is wrapped. Table counts are passed separately from the values and are not
 * compared with them, which lets a test write a table that claims more than it holds. The sample
 * data and the chunk offsets pointing to it are up to the caller.
 */
#pragma once
// Test helper: QuickTime atoms built by hand, big-endian.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace TessTest {

using Bytes = std::vector<uint8_t>;

// Appends the lowest bytes of v, highest first: 0x1234 in 2 bytes becomes 12 34. Higher bits are
// dropped silently, and bytes may be at most 8, as a larger shift is undefined.
inline void PutBE(Bytes& out, uint64_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}

inline Bytes BE32(uint32_t v)
{
    Bytes out;
    PutBE(out, v, 4);
    return out;
}

inline Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// The size includes the 8 header bytes, so an empty atom says 8. Exactly four characters of type
// are copied, without the terminator.
inline Bytes Atom(const char* type, const Bytes& contents)
{
    Bytes out;
    PutBE(out, contents.size() + 8, 4);
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), contents.begin(), contents.end());
    return out;
}

// The same with the 64-bit size form.
inline Bytes LargeAtom(const char* type, const Bytes& contents)
{
    Bytes out;
    // A 32-bit size of 1 announces that the real size follows the type as 64 bits; that size
    // includes the 16-byte header.
    PutBE(out, 1, 4);
    out.insert(out.end(), type, type + 4);
    PutBE(out, contents.size() + 16, 8);
    out.insert(out.end(), contents.begin(), contents.end());
    return out;
}

// A full atom's version and flags, then a count and entries of 32-bit values.
inline Bytes Table(const std::vector<uint32_t>& values, uint32_t count)
{
    // The count is in entries, not values: a stts table of {3, 100} has count 1.
    Bytes out = {0, 0, 0, 0};
    PutBE(out, count, 4);
    for (uint32_t v : values) PutBE(out, v, 4);
    return out;
}

inline Bytes TrackHeader(uint32_t width, uint32_t height)
{
    Bytes out(4 + 4 + 4 + 4 + 4 + 4 + 8 + 2 + 2 + 2 + 2, 0);
    out[11] = 1; // track id
    // The identity matrix: 0x10000 is 1.0 in 16.16, and the last element is 1.0 in 2.30.
    const uint32_t matrix[9] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
    for (uint32_t m : matrix) PutBE(out, m, 4);
    // The width starts at byte 76 of the contents, after 40 bytes of fields and 36 of matrix.
    // RefusesUnusableTrackSizes patches it there, so the layout before it must not change.
    PutBE(out, uint64_t(width) << 16, 4);
    PutBE(out, uint64_t(height) << 16, 4);
    return out;
}

inline Bytes MediaHeader(uint32_t timeScale)
{
    Bytes out(12, 0);
    PutBE(out, timeScale, 4);
    PutBE(out, 0, 4);
    PutBE(out, 0, 4);
    return out;
}

inline Bytes Handler(const char* type, const char* subtype)
{
    // The closing zero byte is the length of an empty component name.
    Bytes out(4, 0);
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), subtype, subtype + 4);
    out.resize(out.size() + 12, 0);
    out.push_back(0);
    return out;
}

inline Bytes VideoDescription(const char* format, uint16_t width, uint16_t height, const Bytes& extensions = {})
{
    Bytes body(6, 0);
    PutBE(body, 1, 2);          // data reference index
    PutBE(body, 0, 4);          // version, revision
    body.insert(body.end(), {'t', 'e', 's', 's'});
    PutBE(body, 0, 8);          // qualities
    PutBE(body, width, 2);
    PutBE(body, height, 2);
    PutBE(body, 72u << 16, 4);
    PutBE(body, 72u << 16, 4);
    PutBE(body, 0, 4);
    PutBE(body, 1, 2);
    // The compressor name is a fixed 32-byte field led by its length, so the reader should give
    // "Test" without the 4.
    Bytes name(32, 0);
    name[0] = 4;
    name[1] = 'T', name[2] = 'e', name[3] = 's', name[4] = 't';
    body.insert(body.end(), name.begin(), name.end());
    PutBE(body, 24, 2);
    PutBE(body, 0xFFFF, 2);
    body.insert(body.end(), extensions.begin(), extensions.end());
    return Atom(format, body);
}

inline Bytes SoundDescription(uint16_t channels, uint32_t rate16_16)
{
    // The rate is written as given; the caller has already shifted it to 16.16.
    Bytes body(6, 0);
    PutBE(body, 1, 2);
    PutBE(body, 0, 4);
    body.insert(body.end(), {'t', 'e', 's', 's'});
    PutBE(body, channels, 2);
    PutBE(body, 16, 2);
    PutBE(body, 0, 2);
    PutBE(body, 0, 2);
    PutBE(body, rate16_16, 4);
    return Atom("twos", body);
}

inline Bytes SampleDescriptions(const Bytes& entries, uint32_t count = 1)
{
    Bytes out = {0, 0, 0, 0};
    PutBE(out, count, 4);
    out.insert(out.end(), entries.begin(), entries.end());
    return Atom("stsd", out);
}

// A video or sound track around the given sample table contents.
inline Bytes Track(bool video, const Bytes& sampleTable, uint32_t width = 64, uint32_t height = 32,
                   uint32_t timeScale = 2500)
{
    const Bytes mediaHeader = video ? Atom("vmhd", Bytes(12, 0)) : Atom("smhd", Bytes(8, 0));
    // The dref table counts one entry but carries no values, because the entry is the alis atom
    // after it. Its flag 1 says that the media is in this same file.
    const Bytes dref = Atom("dinf", Atom("dref", Join({Table({}, 1), Atom("alis", {0, 0, 0, 1})})));
    return Atom("trak",
                Join({Atom("tkhd", TrackHeader(width, height)),
                      Atom("mdia", Join({Atom("mdhd", MediaHeader(timeScale)),
                                         Atom("hdlr", Handler("mhlr", video ? "vide" : "soun")),
                                         Atom("minf", Join({mediaHeader, Atom("hdlr", Handler("dhlr", "alis")), dref,
                                                            Atom("stbl", sampleTable)}))}))}));
}

inline Bytes Movie(const Bytes& tracks)
{
    Bytes header(100, 0);
    // Byte 15 is the low byte of the 32-bit time scale, which follows the version and two times.
    header[15] = 100; // time scale
    return Atom("moov", Join({Atom("mvhd", header), tracks}));
}

} // namespace TessTest
