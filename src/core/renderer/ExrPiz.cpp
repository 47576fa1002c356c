/*
 * Unpacks one PIZ block of an OpenEXR file into 16-bit words. DecodePizBlock reads a bitmap of the
 * values in use and builds a lookup table from it, has HuffmanUncompress restore the coded words,
 * undoes the wavelet for each channel, maps the words back to real values and finally reorders
 * them from channel planes to scan lines. These steps must keep this order, because the wavelet
 * works on table indices and not on sample values. Each stage reports bad data by returning false,
 * and the output may then be incomplete.
 */
#include "core/renderer/ExrPiz.h"

#include "platform/os/ByteReader.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace Tessarine::Core {

namespace {

const int32_t kBitmapSize = 8192;           // one bit per 16-bit value
// Symbols run from 0 to 65536, one more than 16 bits can hold, so that a block using every value
// still has room for a run code.
const int32_t kEncodeSize = (1 << 16) + 1;  // symbols, the last one the run-length code at most
const int32_t kDecodeBits = 14;
const int32_t kDecodeSize = 1 << kDecodeBits;
const int32_t kShortZeroRun = 59;
const int32_t kLongZeroRun = 63;
// Works out to 6. Lengths 59 to 62 stand for runs of 2 to 5 unused symbols, and 63 plus an 8-bit
// count covers 6 to 261.
const int32_t kShortestLongRun = 2 + kLongZeroRun - kShortZeroRun;

// Bits most significant first, bounded by the end of the data.
struct BitReader {
    const uint8_t* in;
    const uint8_t* end;
    // Only the low lc bits are still unread. Older bits stay above them and are masked off on use,
    // so they need no clearing.
    uint64_t c = 0;
    int32_t lc = 0;
    bool ok = true;

    uint32_t Get(int32_t n)
    {
        while (lc < n) {
            if (in >= end) {
                ok = false;
                return 0;
            }
            c = (c << 8) | *in++;
            lc += 8;
        }
        lc -= n;
        return uint32_t(c >> lc) & ((1u << n) - 1);
    }
};

// One slot for each value of the next 14 bits. It holds either one short code or a list of longer
// codes that share those 14 bits, never both; a slot with neither is an invalid prefix.
struct DecodeEntry {
    int32_t length = 0; // short code: its length; 0: long codes listed in longCodes
    int32_t literal = 0;
    std::vector<int32_t> longCodes;
};

inline int32_t CodeLength(uint64_t code)
{
    return int32_t(code & 63);
}
inline uint64_t CodeBits(uint64_t code)
{
    return code >> 6;
}

// Reads 6-bit code lengths for symbols im to iM, then replaces each length with a packed word: the
// length in the low 6 bits and the code above it. The codes array must arrive zeroed, since the
// later loops cover all symbols and not only the range read.
bool UnpackCodeTable(BitReader& reader, int32_t im, int32_t iM, uint64_t* codes)
{
    for (; im <= iM; ++im) {
        const uint32_t length = reader.Get(6);
        if (!reader.ok) return false;
        codes[im] = length;
        if (length == uint32_t(kLongZeroRun)) {
            int32_t run = int32_t(reader.Get(8)) + kShortestLongRun;
            if (!reader.ok || im + run > iM + 1) return false;
            while (run--) codes[im++] = 0;
            // The run has already moved im past its end, and the for loop adds one more.
            --im;
        } else if (length >= uint32_t(kShortZeroRun)) {
            int32_t run = int32_t(length) - kShortZeroRun + 2;
            if (im + run > iM + 1) return false;
            while (run--) codes[im++] = 0;
            --im;
        }
    }
    // Canonical codes: the longest codes get the smallest values.
    uint64_t count[59] = {};
    // Run markers have been overwritten with zeros by now, so every entry is at most 58 and fits
    // the array.
    for (int32_t i = 0; i < kEncodeSize; ++i) ++count[codes[i]];
    uint64_t c = 0;
    // Turns the counts into the first code of each length. For lengths 1, 2, 2, the two long codes
    // start at 0 and the short one at (0 + 2) >> 1 = 1, giving the codes 1, 00 and 01.
    for (int32_t i = 58; i > 0; --i) {
        const uint64_t next = (c + count[i]) >> 1;
        count[i] = c;
        c = next;
    }
    for (int32_t i = 0; i < kEncodeSize; ++i) {
        const uint64_t l = codes[i];
        // Hands out consecutive codes in symbol order. Code 01 of length 2 is stored as 2 | (1 <<
        // 6) = 66.
        if (l > 0) codes[i] = l | (count[l]++ << 6);
    }
    return true;
}

bool BuildDecodeTable(const uint64_t* codes, int32_t im, int32_t iM, DecodeEntry* table)
{
    for (; im <= iM; ++im) {
        const uint64_t c = CodeBits(codes[im]);
        const int32_t l = CodeLength(codes[im]);
        // A code wider than its length comes from an inconsistent set of lengths, and would index
        // beyond the table.
        if (c >> l) return false;
        if (l > kDecodeBits) {
            DecodeEntry& e = table[c >> (l - kDecodeBits)];
            if (e.length) return false;
            e.longCodes.push_back(im);
        } else if (l) {
            // A short code fills every slot that begins with it: 01 of length 2 takes 4096 to
            // 8191. Finding a slot in use means one code is a prefix of another, so the table is
            // refused.
            const uint64_t first = c << (kDecodeBits - l);
            for (uint64_t i = 0; i < (uint64_t(1) << (kDecodeBits - l)); ++i) {
                DecodeEntry& e = table[first + i];
                if (e.length || !e.longCodes.empty()) return false;
                e.length = l;
                e.literal = im;
            }
        }
    }
    return true;
}

struct Output {
    uint16_t* begin;
    uint16_t* out;
    uint16_t* end;
};

// Writes one literal, or, for the run code, reads 8 more bits and repeats the previous word that
// many times. A run needs an earlier word to copy and must fit in the space left. The run code is
// the highest symbol, so every literal fits in 16 bits.
bool EmitSymbol(int32_t symbol, int32_t runCode, BitReader& reader, Output& o)
{
    if (symbol == runCode) {
        if (reader.lc < 8) {
            if (reader.in >= reader.end) return false;
            reader.c = (reader.c << 8) | *reader.in++;
            reader.lc += 8;
        }
        // lc is never negative here, so the single byte fetched above is enough for the count.
        reader.lc -= 8;
        const uint32_t repeat = uint32_t(reader.c >> reader.lc) & 0xFF;
        if (o.out == o.begin || uint64_t(o.end - o.out) < repeat) return false;
        const uint16_t s = o.out[-1];
        for (uint32_t k = 0; k < repeat; ++k) *o.out++ = s;
        return true;
    }
    if (o.out >= o.end) return false;
    *o.out++ = uint16_t(symbol);
    return true;
}

bool HuffmanDecode(const uint64_t* codes, const DecodeEntry* table, const uint8_t* in, uint64_t bits, int32_t runCode,
                   Output& o)
{
    BitReader reader{in, in + (bits + 7) / 8};
    while (reader.in < reader.end) {
        reader.c = (reader.c << 8) | *reader.in++;
        reader.lc += 8;
        while (reader.lc >= kDecodeBits) {
            // Looks at the next 14 bits without consuming them; only the length of the code that
            // matches is taken off.
            const DecodeEntry& e = table[(reader.c >> (reader.lc - kDecodeBits)) & (kDecodeSize - 1)];
            if (e.length) {
                reader.lc -= e.length;
                if (!EmitSymbol(e.literal, runCode, reader, o)) return false;
                continue;
            }
            if (e.longCodes.empty()) return false;
            bool found = false;
            // Long codes are compared in full one after another, fetching further bytes as needed.
            // Bytes fetched for a candidate that fails stay in the reader for the next one.
            for (int32_t symbol : e.longCodes) {
                const int32_t l = CodeLength(codes[symbol]);
                while (reader.lc < l && reader.in < reader.end) {
                    reader.c = (reader.c << 8) | *reader.in++;
                    reader.lc += 8;
                }
                if (reader.lc >= l &&
                    CodeBits(codes[symbol]) == ((reader.c >> (reader.lc - l)) & ((uint64_t(1) << l) - 1))) {
                    reader.lc -= l;
                    if (!EmitSymbol(symbol, runCode, reader, o)) return false;
                    found = true;
                    break;
                }
            }
            if (!found) return false;
        }
    }
    // Padding bits in the last byte: with 13 bits, (8 - 13) & 7 = 3. They are dropped before the
    // tail is decoded, so that they are not taken for codes.
    const int32_t unused = int32_t((8 - bits) & 7);
    reader.c >>= unused;
    reader.lc -= unused;
    while (reader.lc > 0) {
        // Fewer than 14 bits remain, so they are padded with zeros on the right to form an index.
        // A match that is longer than the real bits is an error.
        const DecodeEntry& e = table[(reader.c << (kDecodeBits - reader.lc)) & (kDecodeSize - 1)];
        if (!e.length || e.length > reader.lc) return false;
        reader.lc -= e.length;
        if (!EmitSymbol(e.literal, runCode, reader, o)) return false;
    }
    // The words must fill the output exactly; too few is as much an error as too many.
    return o.out == o.end;
}

bool HuffmanUncompress(const uint8_t* data, uint64_t size, uint16_t* out, uint64_t outWords)
{
    if (size == 0) return outWords == 0;
    if (size < 20) return false;
    Platform::ByteReader header(data, 20);
    const uint32_t im = header.U32At(0);
    const uint32_t iM = header.U32At(4);
    const uint32_t bits = header.U32At(12);
    // The symbol range must lie inside the code array, as both ends are used as indices later.
    if (im >= uint32_t(kEncodeSize) || iM >= uint32_t(kEncodeSize) || im > iM) return false;
    std::unique_ptr<uint64_t[]> codes(new (std::nothrow) uint64_t[kEncodeSize]());
    std::unique_ptr<DecodeEntry[]> table(new (std::nothrow) DecodeEntry[kDecodeSize]);
    if (!codes || !table) return false;
    BitReader reader{data + 20, data + size};
    if (!UnpackCodeTable(reader, int32_t(im), int32_t(iM), codes.get())) return false;
    // The coded data starts on a whole byte: up to 7 bits left over from the length table are
    // dropped by going on from reader.in with a fresh reader.
    const uint64_t left = uint64_t(data + size - reader.in);
    if (bits > 8 * left) return false;
    if (!BuildDecodeTable(codes.get(), int32_t(im), int32_t(iM), table.get())) return false;
    Output o{out, out, out + outWords};
    return HuffmanDecode(codes.get(), table.get(), reader.in, bits, int32_t(iM), o);
}

// Undoes a signed average and difference. The low bit of h restores what halving lost: l = 5 and h
// = 3 give a = 5 + 1 + 1 = 7 and b = 4.
inline void Decode14(uint16_t l, uint16_t h, uint16_t& a, uint16_t& b)
{
    const int32_t ls = int16_t(l);
    const int32_t hi = int16_t(h);
    const int32_t ai = ls + (hi & 1) + (hi >> 1);
    a = uint16_t(int16_t(ai));
    b = uint16_t(int16_t(ai - hi));
}

// Same idea in arithmetic modulo 65536, for values that need all 16 bits. With l = 16389 and h =
// 32771, b = 16389 - 16385 = 4 and a = 32771 + 4 - 32768 = 7.
inline void Decode16(uint16_t l, uint16_t h, uint16_t& a, uint16_t& b)
{
    const int32_t m = l, d = h;
    const int32_t bb = (m - (d >> 1)) & 0xFFFF;
    const int32_t aa = (d + bb - 0x8000) & 0xFFFF;
    b = uint16_t(bb);
    a = uint16_t(aa);
}

// In-place inverse of the two-dimensional Haar wavelet over nx x ny words,
// ox words apart along x and oy along y.
void WaveletDecode(uint16_t* in, int32_t nx, int32_t ox, int32_t ny, int32_t oy, uint16_t maxValue)
{
    // Must agree with the choice made when the block was encoded, which depends on the largest
    // table index.
    const bool w14 = maxValue < (1 << 14);
    auto dec = [w14](uint16_t l, uint16_t h, uint16_t& a, uint16_t& b) {
        if (w14) Decode14(l, h, a, b);
        else Decode16(l, h, a, b);
    };
    const int32_t n = nx > ny ? ny : nx;
    int32_t p = 1;
    while (p <= n) p <<= 1;
    p >>= 1;
    // Starts from the coarsest level and halves the distance each time. A smaller side of 5 gives
    // p2 = 4 and p = 2, then 2 and 1. With a side of 1 no level runs and the words stay as they
    // are.
    int32_t p2 = p;
    p >>= 1;
    while (p >= 1) {
        const ptrdiff_t oy1 = ptrdiff_t(oy) * p, oy2 = ptrdiff_t(oy) * p2;
        const ptrdiff_t ox1 = ptrdiff_t(ox) * p, ox2 = ptrdiff_t(ox) * p2;
        const ptrdiff_t ey = ptrdiff_t(oy) * (ny - p2);
        ptrdiff_t py = 0;
        uint16_t i00, i01, i10, i11;
        for (; py <= ey; py += oy2) {
            ptrdiff_t px = py;
            const ptrdiff_t ex = py + ptrdiff_t(ox) * (nx - p2);
            for (; px <= ex; px += ox2) {
                uint16_t* a = in + px;
                uint16_t* b01 = a + ox1;
                uint16_t* b10 = a + oy1;
                uint16_t* b11 = b10 + ox1;
                // Undoes the vertical pairs first and the horizontal ones second, going through
                // temporaries because the results overwrite the inputs.
                dec(*a, *b10, i00, i10);
                dec(*b01, *b11, i01, i11);
                dec(i00, i01, *a, *b01);
                dec(i10, i11, *b10, *b11);
            }
            // At this level one column has no partner to its right, so it is only combined
            // vertically. px is where the inner loop stopped.
            if (nx & p) {
                uint16_t* a = in + px;
                uint16_t* b10 = a + oy1;
                dec(*a, *b10, i00, *b10);
                *a = i00;
            }
        }
        // The same for a row left over at the bottom, combined horizontally only.
        if (ny & p) {
            ptrdiff_t px = py;
            const ptrdiff_t ex = py + ptrdiff_t(ox) * (nx - p2);
            for (; px <= ex; px += ox2) {
                uint16_t* a = in + px;
                uint16_t* b01 = a + ox1;
                dec(*a, *b01, i00, *b01);
                *a = i00;
            }
        }
        p2 = p;
        p >>= 1;
    }
}

} // namespace

// Every channel has the same number of lines. There may be at most 64 channels, the size of
// channelStart below; DecodeExr stays within that through EXR_MAX_CHANNELS.
bool DecodePizBlock(const uint8_t* data, uint64_t size, const ExrPizChannel* channels, int32_t channelCount,
                    int32_t lines, uint16_t* out, uint64_t outWords)
{
    uint64_t words = 0;
    for (int32_t c = 0; c < channelCount; ++c)
        words += uint64_t(channels[c].width) * uint64_t(lines) * uint64_t(channels[c].wordsPerSample);
    if (words != outWords) return false;
    if (size < 4) return false;
    Platform::ByteReader block(data, size_t(size));
    const int32_t minNonZero = block.U16At(0);
    const int32_t maxNonZero = block.U16At(2);
    if (maxNonZero >= kBitmapSize) {
        std::memset(out, 0, outWords * 2);
        return true;
    }
    uint8_t bitmap[kBitmapSize] = {};
    uint64_t at = 4;
    // Only the bytes between the first and last used one are stored. When the first lies after the
    // last there are none, and the table then holds just the value 0.
    if (minNonZero <= maxNonZero) {
        const uint64_t n = uint64_t(maxNonZero - minNonZero + 1);
        if (size - at < n) return false;
        std::memcpy(bitmap + minNonZero, data + at, n);
        at += n;
    }
    std::unique_ptr<uint16_t[]> lut(new (std::nothrow) uint16_t[65536]());
    if (!lut) return false;
    // Numbers the used values in rising order, with 0 always at index 0 whatever its bit says. If
    // only 15360 is marked (byte 1920, bit 0), the table is 0, 15360 and maxValue is 1.
    int32_t k = 0;
    for (int32_t i = 0; i < 65536; ++i)
        if (i == 0 || (bitmap[i >> 3] & (1 << (i & 7)))) lut[k++] = uint16_t(i);
    const uint16_t maxValue = uint16_t(k - 1);

    if (size - at < 4) return false;
    const uint32_t length = block.U32At(size_t(at));
    at += 4;
    if (length > size - at) return false;
    std::unique_ptr<uint16_t[]> planes(new (std::nothrow) uint16_t[words ? words : 1]);
    if (!planes) return false;
    if (!HuffmanUncompress(data + at, length, planes.get(), words)) return false;

    // Channel by channel, the wavelet of each 16-bit word of a sample.
    uint64_t start = 0;
    for (int32_t c = 0; c < channelCount; ++c) {
        // The words of a 32-bit sample are separate images for the wavelet: each starts at its own
        // offset j and steps over the other.
        const int32_t step = channels[c].wordsPerSample;
        for (int32_t j = 0; j < step; ++j)
            WaveletDecode(planes.get() + start + j, channels[c].width, step, lines, channels[c].width * step,
                          maxValue);
        start += uint64_t(channels[c].width) * uint64_t(lines) * uint64_t(step);
    }
    // The table has 65536 entries, so any word the wavelet yields is a valid index; entries past
    // maxValue give 0.
    for (uint64_t i = 0; i < words; ++i) planes[i] = lut[planes[i]];

    // Back to line by line, channels one after the other within a line.
    uint64_t channelStart[64] = {};
    start = 0;
    for (int32_t c = 0; c < channelCount; ++c) {
        channelStart[c] = start;
        start += uint64_t(channels[c].width) * uint64_t(lines) * uint64_t(channels[c].wordsPerSample);
    }
    uint16_t* o = out;
    for (int32_t y = 0; y < lines; ++y)
        for (int32_t c = 0; c < channelCount; ++c) {
            const uint64_t n = uint64_t(channels[c].width) * uint64_t(channels[c].wordsPerSample);
            std::memcpy(o, planes.get() + channelStart[c], n * 2);
            // Each channel keeps its own read position, which moves on by one line at a time.
            channelStart[c] += n;
            o += n;
        }
    return true;
}

} // namespace Tessarine::Core
