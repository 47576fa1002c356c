#include "core/renderer/BaselineJPEGDecoder.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Tessarine::Core {

namespace {

using Decoder = BaselineJPEGDecoder;

// The plane scratch is refused (as out of memory) above this size.
const uint64_t kMaxScratchBytes = uint64_t(1) << 30;
// The most pixels one bit of entropy data can give: a block of a component
// sampled 8 times less than another in both directions.
const uint64_t kMostPixelsPerBit = 64 * 64;
// Entropy data that runs this far past the end of the input is abandoned.
const int32_t kMaxPadding = 8;

// Zig-zag order to the block's transposed layout: row r, column c at 8 c + r.
const uint8_t kZigZag[64] = {0,  8,  1,  2,  9,  16, 24, 17, 10, 3,  4,  11, 18, 25, 32, 40,
                             33, 26, 19, 12, 5,  6,  13, 20, 27, 34, 41, 48, 56, 49, 42, 35,
                             28, 21, 14, 7,  15, 22, 29, 36, 43, 50, 57, 58, 51, 44, 37, 30,
                             23, 31, 38, 45, 52, 59, 60, 53, 46, 39, 47, 54, 61, 62, 55, 63};

inline uint8_t Clip(int32_t v)
{
    // Written as min / max so that loops over it vectorise.
    return uint8_t(std::min(std::max(v, 0), 255));
}

// The sample loops below are built twice where the processor may have AVX2:
// for it (twice the vector width) and for plain x86-64, chosen at load time.
// Integer arithmetic throughout, so both give the same samples.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TESS_JPEG_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define TESS_JPEG_WIDE_VECTORS
#endif

// Loops of a block's transform unrolled, so that its rows stay in registers.
#if defined(__GNUC__) && !defined(__clang__)
#define TESS_JPEG_UNROLL _Pragma("GCC unroll 16")
#else
#define TESS_JPEG_UNROLL
#endif

// Loops over the samples of a row run in blocks of a fixed length, which the
// compiler vectorises even at its cheapest cost model, then one by one.
const int32_t kRun = 16;

inline int32_t Clamp16(int32_t v)
{
    return v < -32768 ? -32768 : v > 32767 ? 32767 : v;
}

inline int32_t Big16(const uint8_t* p)
{
    return (int32_t(p[0]) << 8) | p[1];
}

void Skip(Decoder* d, int32_t count)
{
    d->position += count;
    d->bytesLeft -= count;
    d->segmentLength -= count;
}

// Reads a segment's length; false (status 8) when it does not fit the input.
bool SegmentLength(Decoder* d)
{
    if (d->bytesLeft < 2) return d->status = Decoder::SyntaxError, false;
    d->segmentLength = Big16(d->position);
    if (d->segmentLength < 2 || d->segmentLength > d->bytesLeft) return d->status = Decoder::SyntaxError, false;
    Skip(d, 2);
    return true;
}

void SkipSegment(Decoder* d)
{
    if (SegmentLength(d)) Skip(d, d->segmentLength);
}

// ---- inverse DCT (separable fixed point, Chen-Wang) ----

const int32_t W1 = 2841, W2 = 2676, W3 = 2408, W5 = 1609, W6 = 1108, W7 = 565;

// Both passes work on four lanes at a time: the row pass with a lane per row
// (the block is stored transposed, column by column), the column pass with a
// lane per column. All arithmetic is exact in 32 bits.
typedef int32_t Lanes __attribute__((vector_size(16)));

// (181 x v + 128) >> 8 without overflow for every 32-bit v: the high and
// the low byte of v apart.
inline Lanes Times181(Lanes v)
{
    return 181 * (v >> 8) + ((181 * (v & 255) + 128) >> 8);
}

// The butterflies both passes share, on inputs already scaled by the pass
// (x0 with its rounding term); x1 ... x7 are the inputs 4, 6, 2, 1, 7, 5, 3.
// Products of the odd part are shifted right by `shift` after `round`.
struct IdctOutputs {
    Lanes o[8];
};

inline IdctOutputs Butterflies(Lanes x0, Lanes x1, Lanes x2, Lanes x3, Lanes x4, Lanes x5, Lanes x6, Lanes x7,
                               int32_t round, int32_t shift)
{
    Lanes x8 = W7 * (x4 + x5) + round;
    x4 = (x8 + (W1 - W7) * x4) >> shift;
    x5 = (x8 - (W1 + W7) * x5) >> shift;
    x8 = W3 * (x6 + x7) + round;
    x6 = (x8 - (W3 - W5) * x6) >> shift;
    x7 = (x8 - (W3 + W5) * x7) >> shift;
    x8 = x0 + x1;
    x0 -= x1;
    x1 = W6 * (x3 + x2) + round;
    x2 = (x1 - (W2 + W6) * x2) >> shift;
    x3 = (x1 + (W2 - W6) * x3) >> shift;
    x1 = x4 + x6;
    x4 -= x6;
    x6 = x5 + x7;
    x5 -= x7;
    x7 = x8 + x3;
    x8 -= x3;
    x3 = x0 + x2;
    x0 -= x2;
    x2 = Times181(x4 + x5);
    x4 = Times181(x4 - x5);
    return {{x7 + x1, x3 + x2, x0 + x4, x8 + x6, x8 - x6, x0 - x4, x3 - x2, x7 - x1}};
}

// Four lanes of four vectors transposed.
inline void Transpose4(Lanes& a, Lanes& b, Lanes& c, Lanes& d)
{
#if defined(__SSE2__)
    const __m128i t0 = _mm_unpacklo_epi32(__m128i(a), __m128i(b)), t1 = _mm_unpackhi_epi32(__m128i(a), __m128i(b));
    const __m128i t2 = _mm_unpacklo_epi32(__m128i(c), __m128i(d)), t3 = _mm_unpackhi_epi32(__m128i(c), __m128i(d));
    a = Lanes(_mm_unpacklo_epi64(t0, t2));
    b = Lanes(_mm_unpackhi_epi64(t0, t2));
    c = Lanes(_mm_unpacklo_epi64(t1, t3));
    d = Lanes(_mm_unpackhi_epi64(t1, t3));
#else
    const Lanes m[4] = {a, b, c, d};
    a = Lanes{m[0][0], m[1][0], m[2][0], m[3][0]};
    b = Lanes{m[0][1], m[1][1], m[2][1], m[3][1]};
    c = Lanes{m[0][2], m[1][2], m[2][2], m[3][2]};
    d = Lanes{m[0][3], m[1][3], m[2][3], m[3][3]};
#endif
}

// Eight samples, each clipped to 0 ... 255, from two groups of four.
inline void StoreSamples(uint8_t* out, Lanes low, Lanes high)
{
#if defined(__SSE2__)
    // Saturation to 16 bits, then to 8 bits unsigned, clips exactly.
    const __m128i words = _mm_packs_epi32(__m128i(low), __m128i(high));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(words, words));
#else
    for (int i = 0; i < 4; ++i) {
        out[i] = Clip(low[i]);
        out[4 + i] = Clip(high[i]);
    }
#endif
}

inline Lanes Load(const int32_t* p)
{
    Lanes v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

inline void Store(int32_t* p, Lanes v)
{
    std::memcpy(p, &v, sizeof(v));
}

// Zig-zag positions before this one lie in the upper four rows of a block.
const int32_t kFirstInLowerRows = 10;

inline bool AnyLane(Lanes mask)
{
#if defined(__SSE2__)
    return _mm_movemask_epi8(__m128i(mask)) != 0;
#else
    return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
#endif
}

// Both passes over a block whose coefficients lie in its first 4 x Halves rows.
template <int32_t Halves>
__attribute__((always_inline)) inline void TransformRows(int32_t* b, uint8_t* out, int32_t stride)
{
    // Row pass, rows 0-3 and 4-7: rows[h][i] holds output i of those rows.
    Lanes rows[2][8] = {};
    TESS_JPEG_UNROLL
    for (int32_t h = 0; h < Halves; ++h) {
        Lanes c[8];
        TESS_JPEG_UNROLL
        for (int32_t k = 0; k < 8; ++k) {
            c[k] = Load(b + 8 * k + 4 * h);
            Store(b + 8 * k + 4 * h, Lanes{});
        }
        const Lanes ac = c[1] | c[2] | c[3] | c[4] | c[5] | c[6] | c[7];
        const IdctOutputs r = Butterflies(c[0] * 2048 + 128, c[4] * 2048, c[6], c[2], c[1], c[7], c[5], c[3], 0, 0);
        // A row with only its DC term gives eight copies of 8 DC, unclamped;
        // the others are kept to 16 bits so that corrupt coefficients cannot
        // overflow the column pass.
        Lanes magnitudes = {};
        TESS_JPEG_UNROLL
        for (int32_t i = 0; i < 8; ++i) {
            rows[h][i] = r.o[i] >> 8;
            magnitudes |= rows[h][i] ^ (rows[h][i] >> 31);
        }
        if (AnyLane(magnitudes > 32767)) {
            const Lanes clamp = ac != 0;
            TESS_JPEG_UNROLL
            for (int32_t i = 0; i < 8; ++i) {
                const Lanes v = rows[h][i];
                const Lanes clamped = v < -32768 ? Lanes{} - 32768 : v > 32767 ? Lanes{} + 32767 : v;
                rows[h][i] = clamp ? clamped : v;
            }
        }
    }
    // Into a lane per column: rows[h][4 g + j] lane r becomes row 4 h + r,
    // column 4 g + j.
    TESS_JPEG_UNROLL
    for (int32_t h = 0; h < Halves; ++h)
        TESS_JPEG_UNROLL
        for (int32_t g = 0; g < 2; ++g)
            Transpose4(rows[h][4 * g], rows[h][4 * g + 1], rows[h][4 * g + 2], rows[h][4 * g + 3]);
    // Column pass, columns 0-3 and 4-7; input row k of column group g is
    // rows[k / 4][4 g + k % 4].
    IdctOutputs columns[2];
    TESS_JPEG_UNROLL
    for (int32_t g = 0; g < 2; ++g) {
        Lanes in[8];
        TESS_JPEG_UNROLL
        for (int32_t k = 0; k < 8; ++k) in[k] = k < 4 * Halves ? rows[k / 4][4 * g + k % 4] : Lanes{};
        columns[g] = Butterflies((in[0] + 32) * 256, in[4] * 256, in[6], in[2], in[1], in[7], in[5], in[3], 4, 3);
    }
    TESS_JPEG_UNROLL
    for (int32_t r = 0; r < 8; ++r)
        StoreSamples(out + size_t(r) * stride, (columns[0].o[r] >> 14) + 128, (columns[1].o[r] >> 14) + 128);
}

// Built for each vector width: the multiplications by constants take one
// instruction with AVX2 and several with plain x86-64.
TESS_JPEG_WIDE_VECTORS void TransformUpperRows(int32_t* b, uint8_t* out, int32_t stride)
{
    TransformRows<1>(b, out, stride);
}

TESS_JPEG_WIDE_VECTORS void TransformAllRows(int32_t* b, uint8_t* out, int32_t stride)
{
    TransformRows<2>(b, out, stride);
}

// The transform of a dequantised block, stored transposed (the coefficient
// of row r, column c at 8 c + r), into 8 x 8 samples of the plane; the block is left
// zeroed. last: the highest zig-zag position that may hold a nonzero
// coefficient.
void InverseDct(int32_t* b, int32_t last, uint8_t* out, int32_t stride)
{
    if (last == 0) {
        // Only a DC term: every row and column is flat.
        const uint8_t v = Clip(((b[0] * 8 + 32) >> 6) + 128);
        b[0] = 0;
        for (int32_t r = 0; r < 8; ++r) std::memset(out + size_t(r) * stride, v, 8);
        return;
    }
    if (last < kFirstInLowerRows) TransformUpperRows(b, out, stride);
    else TransformAllRows(b, out, stride);
}

// ---- bit reader ----

void FillBits(Decoder* d)
{
    // Plain data bytes first, without the checks for markers and the end.
    if (!d->inputEnded) {
        const uint8_t* p = d->position;
        int32_t count = 0;
        const int32_t most = std::min((32 - d->bitCount) / 8, d->bytesLeft);
        uint64_t buffer = d->bitBuffer;
        while (count < most && p[count] != 0xFF) buffer = (buffer << 8) | p[count++];
        d->bitBuffer = buffer;
        d->bitCount += 8 * count;
        Skip(d, count);
    }
    while (d->bitCount <= 24) {
        uint32_t byte = 0xFF;
        if (d->inputEnded || d->bytesLeft <= 0) {
            d->inputEnded = 1;
            if (++d->paddingBytes > kMaxPadding && d->status == Decoder::Ok) d->status = Decoder::SyntaxError;
        } else {
            byte = *d->position;
            Skip(d, 1);
            if (byte == 0xFF) {
                const uint32_t marker = d->bytesLeft > 0 ? *d->position : 0xD9;
                if (marker == 0x00 || marker == 0xFF) {
                    if (d->bytesLeft > 0) Skip(d, 1);
                } else if (marker >= 0xD0 && marker <= 0xD7) {
                    // Both marker bytes go into the bit stream for the restart check.
                    Skip(d, 1);
                    d->bitBuffer = (d->bitBuffer << 8) | 0xFF;
                    d->bitCount += 8;
                    byte = marker;
                } else if (marker == 0xD9) {
                    d->inputEnded = 1;
                    ++d->paddingBytes;
                } else {
                    if (d->status == Decoder::Ok) d->status = Decoder::SyntaxError;
                    d->inputEnded = 1;
                }
            }
        }
        d->bitBuffer = (d->bitBuffer << 8) | byte;
        d->bitCount += 8;
    }
}

inline uint32_t PeekBits(Decoder* d, int32_t n)
{
    if (d->bitCount < n) FillBits(d);
    return (d->bitBuffer >> (d->bitCount - n)) & ((1u << n) - 1);
}

inline uint32_t GetBits(Decoder* d, int32_t n)
{
    if (n == 0) return 0;
    const uint32_t v = PeekBits(d, n);
    d->bitCount -= n;
    return v;
}

inline int32_t Extend(uint32_t v, int32_t size)
{
    if (size == 0) return 0;
    // Without a branch: a clear top bit means a negative value.
    const uint32_t negative = ((v >> (size - 1)) & 1) ^ 1;
    return int32_t(v) - int32_t((0u - negative) & ((1u << size) - 1));
}

// The Huffman tables by the next 9 bits only, small enough to stay in the
// first-level cache: the entries of codes up to 9 bits long, length 0 for the
// others, which are looked up in the full tables.
const int32_t kFastBits = 9;
// Past the last coefficient from any position.
const uint8_t kEndOfBlock = 64;
struct FastHuffmanTables {
    uint8_t entries[4][1 << kFastBits][2];
    // The two AC tables by the next 9 bits once more, for the coefficients
    // whose code and extra bits fit there together: the bits taken (0 for
    // the others), the run of zeros before it and its value; the end of a
    // block has the run kEndOfBlock.
    struct Coefficient {
        int16_t value;
        uint8_t bits, run;
    } coefficients[2][1 << kFastBits];
};

void MakeFastHuffmanTables(const Decoder* d, FastHuffmanTables& fast)
{
    for (int32_t t = 0; t < 4; ++t)
        for (int32_t i = 0; i < (1 << kFastBits); ++i) {
            // A code of up to 9 bits fills every full entry under its prefix.
            const uint8_t* entry = d->huffmanTables[t][i << (16 - kFastBits)];
            const bool fits = entry[0] <= kFastBits;
            fast.entries[t][i][0] = fits ? entry[0] : 0;
            fast.entries[t][i][1] = fits ? entry[1] : 0;
            if (t < 2) continue;
            FastHuffmanTables::Coefficient& coefficient = fast.coefficients[t - 2][i];
            coefficient = {};
            const int32_t length = entry[0], size = entry[1] & 15;
            if (fits && length != 0 && entry[1] == 0x00) {
                coefficient.bits = uint8_t(length);
                coefficient.run = kEndOfBlock;
                continue;
            }
            if (!fits || length == 0 || size == 0 || length + size > kFastBits) continue;
            const uint32_t extra = (uint32_t(i) >> (kFastBits - length - size)) & ((1u << size) - 1);
            coefficient.value = int16_t(Extend(extra, size));
            coefficient.bits = uint8_t(length + size);
            coefficient.run = uint8_t(entry[1] >> 4);
        }
}

// The bit buffer of a block's decoding, held in registers: it is taken from
// the context and given back around the byte-wise refill and at the end.
struct BitReader {
    Decoder* d;
    uint64_t buffer;
    int32_t count;

    explicit BitReader(Decoder* decoder) : d(decoder), buffer(decoder->bitBuffer), count(decoder->bitCount) {}

    void Save() const
    {
        d->bitBuffer = buffer;
        d->bitCount = count;
    }

    // Takes the same bytes as FillBits: while at most 24 bits are held.
    void Fill()
    {
        if (!d->inputEnded && d->bytesLeft >= 4) {
            uint32_t word;
            std::memcpy(&word, d->position, 4);
            word = __builtin_bswap32(word);
            const uint32_t inverse = ~word;
            // Four plain data bytes (no 0xFF among them): the common case.
            if (((inverse - 0x01010101u) & ~inverse & 0x80808080u) == 0) {
                const int32_t bytes = (32 - count) >> 3;
                buffer = (buffer << (8 * bytes)) | (word >> (32 - 8 * bytes));
                count += 8 * bytes;
                Skip(d, bytes);
                return;
            }
        }
        Save();
        FillBits(d);
        buffer = d->bitBuffer;
        count = d->bitCount;
    }

    // n is at most 16, so a refill happens only with fewer than 16 bits held.
    uint32_t Peek(int32_t n)
    {
        if (count < n) Fill();
        return uint32_t(buffer >> (count - n)) & ((1u << n) - 1);
    }

    uint32_t Get(int32_t n)
    {
        if (n == 0) return 0;
        const uint32_t v = Peek(n);
        count -= n;
        return v;
    }
};

// Decodes one Huffman symbol; -1 (status 8) for a code that is not in the table.
inline int32_t DecodeHuffman(BitReader& bits16, const FastHuffmanTables& fast, int32_t table)
{
    Decoder* d = bits16.d;
    const uint32_t bits = bits16.Peek(16);
    const uint8_t* entry = fast.entries[table][bits >> (16 - kFastBits)];
    if (entry[0] == 0) entry = d->huffmanTables[table][bits];
    if (entry[0] == 0) {
        d->status = Decoder::SyntaxError;
        return -1;
    }
    bits16.count -= entry[0];
    return entry[1];
}

bool DecodeBlockBits(BitReader& bits, const FastHuffmanTables& fast, Decoder::Component& c, uint8_t* out)
{
    Decoder* d = bits.d;
    const uint8_t* quant = d->quantTables[c.quantSelector];
    int32_t s = DecodeHuffman(bits, fast, c.dcTable);
    if (s < 0) return false;
    if (s > 16) return d->status = Decoder::SyntaxError, false;
    const int32_t diff = Extend(bits.Get(s), s);
    c.predictor = Clamp16(c.predictor + diff);
    d->block[0] = Clamp16(c.predictor * quant[0]);
    int32_t last = 0;
    const FastHuffmanTables::Coefficient* coefficients = fast.coefficients[c.acTable - 2];
    for (int32_t k = 1; k < 64;) {
        const FastHuffmanTables::Coefficient& coefficient = coefficients[bits.Peek(16) >> (16 - kFastBits)];
        if (coefficient.bits) {
            // Code and value in one step.
            bits.count -= coefficient.bits;
            k += coefficient.run;
            if (k > 63) {
                if (coefficient.run == kEndOfBlock) break;
                return d->status = Decoder::SyntaxError, false;
            }
            d->block[kZigZag[k]] = Clamp16(coefficient.value * quant[k]);
            last = k;
            ++k;
            continue;
        }
        const int32_t rs = DecodeHuffman(bits, fast, c.acTable);
        if (rs < 0) return false;
        const int32_t run = rs >> 4, size = rs & 15;
        if (size == 0) {
            if (rs == 0x00) break;
            if (rs != 0xF0) return d->status = Decoder::SyntaxError, false;
            k += 16;
            if (k > 64) return d->status = Decoder::SyntaxError, false;
            continue;
        }
        k += run;
        if (k > 63) return d->status = Decoder::SyntaxError, false;
        d->block[kZigZag[k]] = Clamp16(Extend(bits.Get(size), size) * quant[k]);
        last = k;
        ++k;
    }
    if (d->status != Decoder::Ok) return false;
    InverseDct(d->block, last, out, c.stride);
    return true;
}

bool DecodeBlock(Decoder* d, const FastHuffmanTables& fast, Decoder::Component& c, uint8_t* out)
{
    BitReader bits(d);
    const bool ok = DecodeBlockBits(bits, fast, c, out);
    bits.Save();
    return ok;
}

// ---- marker segments ----

void ReadFrame(Decoder* d)
{
    if (!SegmentLength(d)) return;
    const int32_t payload = d->segmentLength;
    if (d->componentCount != 0) return void(d->status = Decoder::SyntaxError); // a second frame
    if (payload <= 8) return void(d->status = Decoder::SyntaxError);
    const uint8_t* p = d->position;
    if (p[0] != 8) return void(d->status = Decoder::Unsupported);
    d->height = Big16(p + 1);
    d->width = Big16(p + 3);
    const int32_t count = p[5];
    if (count != 1 && count != 3) return void(d->status = Decoder::Unsupported);
    if (d->width == 0 || d->height == 0) return void(d->status = Decoder::Unsupported);
    if (payload < 6 + 3 * count) return void(d->status = Decoder::SyntaxError);
    const uint64_t planeBytes = uint64_t(d->height + 64) * uint64_t(d->width + 64);
    const uint64_t total = uint64_t(count) * planeBytes;
    const bool allocate =
            d->singleScratchMode && (!d->planeScratch || (d->planeScratchSize != 0 && d->planeScratchSize < total));
    if (allocate && total > kMaxScratchBytes) return void(d->status = Decoder::OutOfMemory);
    // A file cut short decodes in full, its missing blocks grey, so a frame
    // header of a few bytes could ask for planes of hundreds of MB. Every
    // block costs at least one bit of the bytes that follow and covers at
    // most 64 x 64 pixels (sampling factors up to 8): a larger frame is not
    // what the file holds.
    if (uint64_t(d->width) * uint64_t(d->height) > uint64_t(std::max(d->bytesLeft, 0)) * 8 * kMostPixelsPerBit)
        return void(d->status = Decoder::SyntaxError);
    if (allocate) {
        d->planeScratch = new (std::nothrow) uint8_t[total];
        if (!d->planeScratch) return void(d->status = Decoder::OutOfMemory);
        d->scratchOwned = 1;
        d->planeScratchSize = total;
    }
    if (!d->planeScratch) return void(d->status = Decoder::InvalidArgument);

    int32_t hmax = 1, vmax = 1;
    for (int32_t i = 0; i < count; ++i) {
        Decoder::Component& c = d->components[i];
        const uint8_t* q = p + 6 + 3 * i;
        c.id = q[0];
        c.h = q[1] >> 4;
        c.v = q[1] & 15;
        if (c.h == 0 || c.v == 0) return void(d->status = Decoder::SyntaxError);
        if ((c.h & (c.h - 1)) || (c.v & (c.v - 1))) return void(d->status = Decoder::Unsupported);
        if (count == 1) c.h = c.v = 1;
        c.quantSelector = q[2];
        if (c.quantSelector >= 4) return void(d->status = Decoder::SyntaxError);
        d->quantTablesUsed |= 1u << c.quantSelector;
        if (c.h > hmax) hmax = c.h;
        if (c.v > vmax) vmax = c.v;
    }
    d->componentCount = count;
    d->mcuWidth = 8 * hmax;
    d->mcuHeight = 8 * vmax;
    d->mcuColumns = (d->width + d->mcuWidth - 1) / d->mcuWidth;
    d->mcuRows = (d->height + d->mcuHeight - 1) / d->mcuHeight;
    for (int32_t i = 0; i < count; ++i) {
        Decoder::Component& c = d->components[i];
        c.width = (d->width * c.h + hmax - 1) / hmax;
        c.height = (d->height * c.v + vmax - 1) / vmax;
        c.stride = d->mcuColumns * 8 * c.h;
        if ((c.width < 3 && c.h != hmax) || (c.height < 3 && c.v != vmax))
            return void(d->status = Decoder::Unsupported);
        c.plane = d->planeScratch + uint64_t(i) * planeBytes; // blocks never decoded are set to 128 later
    }
    Skip(d, d->segmentLength);
}

void ReadHuffmanTables(Decoder* d)
{
    if (!SegmentLength(d)) return;
    const uint8_t* p = d->position;
    int32_t left = d->segmentLength;
    while (left > 16) {
        const int32_t selector = p[0];
        if (selector & ~0x13) return void(d->status = Decoder::SyntaxError);
        if ((selector & 3) >= 2) return void(d->status = Decoder::Unsupported);
        const int32_t index = ((selector >> 4) & 1) * 2 + (selector & 1);
        const uint8_t* counts = p + 1;
        const uint8_t* symbols = p + 17;
        int32_t symbolCount = 0;
        for (int32_t i = 0; i < 16; ++i) symbolCount += counts[i];
        if (17 + symbolCount > left) return void(d->status = Decoder::SyntaxError);
        uint8_t(*table)[2] = d->huffmanTables[index];
        std::memset(table, 0, sizeof(d->huffmanTables[index]));
        uint32_t code = 0;
        for (int32_t len = 1; len <= 16; ++len) {
            const uint32_t n = counts[len - 1];
            if (code + n > (1u << len)) return void(d->status = Decoder::SyntaxError);
            const uint32_t span = 1u << (16 - len);
            for (uint32_t k = 0; k < n; ++k, ++code) {
                const uint8_t symbol = *symbols++;
                for (uint32_t e = code * span; e < (code + 1) * span; ++e) {
                    table[e][0] = uint8_t(len);
                    table[e][1] = symbol;
                }
            }
            code <<= 1;
        }
        p += 17 + symbolCount;
        left -= 17 + symbolCount;
    }
    if (left != 0) return void(d->status = Decoder::SyntaxError);
    Skip(d, d->segmentLength);
}

void ReadQuantTables(Decoder* d)
{
    if (!SegmentLength(d)) return;
    const uint8_t* p = d->position;
    int32_t left = d->segmentLength;
    while (left > 64) {
        if (p[0] > 3) return void(d->status = Decoder::SyntaxError);
        std::memcpy(d->quantTables[p[0]], p + 1, 64);
        d->quantTablesPresent |= 1u << p[0];
        p += 65;
        left -= 65;
    }
    if (left != 0) return void(d->status = Decoder::SyntaxError);
    Skip(d, d->segmentLength);
}

void ReadRestartInterval(Decoder* d)
{
    if (!SegmentLength(d)) return;
    if (d->segmentLength < 2) return void(d->status = Decoder::SyntaxError);
    d->restartInterval = Big16(d->position);
    Skip(d, d->segmentLength);
}

uint32_t ExifValue(const Decoder* d, const uint8_t* p, int32_t bytes)
{
    uint32_t v = 0;
    for (int32_t i = 0; i < bytes; ++i) {
        const int32_t at = d->exifLittleEndian ? bytes - 1 - i : i;
        v = (v << 8) | p[at];
    }
    return v;
}

void ReadExif(Decoder* d)
{
    if (!SegmentLength(d)) return;
    const uint8_t* p = d->position;
    const int32_t n = d->segmentLength;
    Skip(d, n);
    if (n < 18 || std::memcmp(p, "Exif", 4) != 0 || p[4] != 0 || p[5] != 0) return;
    const uint8_t* tiff = p + 6;
    const int32_t tiffSize = n - 6;
    if (tiff[0] == 0x49 && tiff[1] == 0x49 && tiff[2] == 42 && tiff[3] == 0) {
        d->exifLittleEndian = 1;
    } else if (tiff[0] == 0x4D && tiff[1] == 0x4D && tiff[2] == 0 && tiff[3] == 42) {
        d->exifLittleEndian = 0;
    } else {
        return;
    }
    const uint32_t ifd = ExifValue(d, tiff + 4, 4);
    if (ifd < 8 || uint64_t(ifd) + 2 > uint64_t(tiffSize)) return;
    const uint32_t entries = ExifValue(d, tiff + ifd, 2);
    if (entries == 0 || uint64_t(ifd) + 2 + uint64_t(entries) * 12 > uint64_t(tiffSize)) return;
    for (uint32_t i = 0; i < entries; ++i) {
        const uint8_t* e = tiff + ifd + 2 + i * 12;
        if (ExifValue(d, e, 2) == 0x0213 && ExifValue(d, e + 2, 2) == 3 && ExifValue(d, e + 4, 4) == 1) {
            d->coSitedChroma = ExifValue(d, e + 8, 2) == 2;
            return;
        }
    }
}

bool RestartMarker(Decoder* d, int32_t& expected)
{
    d->bitCount -= d->bitCount & 7;
    const uint32_t marker = GetBits(d, 16);
    if (marker != 0xFFD0u + uint32_t(expected)) return d->status = Decoder::SyntaxError, false;
    expected = (expected + 1) & 7;
    for (int32_t i = 0; i < d->componentCount; ++i) d->components[i].predictor = 0;
    return true;
}

// Mid grey for every block from the given one (MCU, component, block within
// the component's part of the MCU) to the end of the scan.
void FillRest(Decoder* d, int32_t mcu, int32_t component, int32_t block)
{
    const int32_t total = d->mcuColumns * d->mcuRows;
    for (int32_t m = mcu; m < total; ++m) {
        const int32_t mx = m % d->mcuColumns, my = m / d->mcuColumns;
        for (int32_t i = (m == mcu ? component : 0); i < d->componentCount; ++i) {
            Decoder::Component& c = d->components[i];
            const int32_t first = (m == mcu && i == component) ? block : 0;
            for (int32_t b = first; b < c.h * c.v; ++b) {
                uint8_t* out = c.plane + (size_t(my) * c.v + b / c.h) * 8 * size_t(c.stride) +
                               (size_t(mx) * c.h + b % c.h) * 8;
                for (int32_t row = 0; row < 8; ++row) std::memset(out + size_t(row) * c.stride, 128, 8);
            }
        }
    }
}

void ReadScan(Decoder* d)
{
    if (!SegmentLength(d)) return;
    const uint8_t* p = d->position;
    const int32_t payload = d->segmentLength;
    if (d->componentCount == 0) return void(d->status = Decoder::SyntaxError); // no frame yet
    if (payload < 4 + 2 * d->componentCount) return void(d->status = Decoder::SyntaxError);
    if (p[0] != d->componentCount) return void(d->status = Decoder::Unsupported);
    for (int32_t i = 0; i < d->componentCount; ++i) {
        Decoder::Component& c = d->components[i];
        if (p[1 + 2 * i] != c.id) return void(d->status = Decoder::SyntaxError);
        const int32_t tables = p[2 + 2 * i];
        if (tables & 0xEE) return void(d->status = Decoder::SyntaxError);
        c.dcTable = (tables >> 4) & 1;
        c.acTable = 2 + (tables & 1);
        c.predictor = 0;
    }
    const uint8_t* tail = p + 1 + 2 * d->componentCount;
    if (tail[0] != 0 || tail[1] != 63 || tail[2] != 0) return void(d->status = Decoder::Unsupported);
    Skip(d, d->segmentLength);
    d->valid = 1;
    d->decoded = 1;

    FastHuffmanTables fast;
    MakeFastHuffmanTables(d, fast);
    // Each block transform leaves the block zeroed for the next.
    std::memset(d->block, 0, sizeof(d->block));
    int32_t expected = 0;
    const int32_t total = d->mcuColumns * d->mcuRows;
    int32_t done = 0;
    for (int32_t my = 0; my < d->mcuRows; ++my) {
        for (int32_t mx = 0; mx < d->mcuColumns; ++mx) {
            for (int32_t i = 0; i < d->componentCount; ++i) {
                Decoder::Component& c = d->components[i];
                for (int32_t by = 0; by < c.v; ++by)
                    for (int32_t bx = 0; bx < c.h; ++bx) {
                        uint8_t* out = c.plane + (size_t(my) * c.v + by) * 8 * size_t(c.stride) +
                                       (size_t(mx) * c.h + bx) * 8;
                        if (!DecodeBlock(d, fast, c, out)) return FillRest(d, done, i, by * c.h + bx);
                    }
            }
            ++done;
            if (d->restartInterval && done % d->restartInterval == 0 && done < total)
                if (!RestartMarker(d, expected)) return FillRest(d, done, 0, 0);
        }
    }
    d->status = Decoder::ScanComplete;
}

// ---- upsampling ----

// One output sample of a doubling: up to four input samples and their
// weights, or a plain copy of one.
struct Tap {
    int32_t index[4];
    int32_t weight[4];
    int32_t count; // 0: copy of index[0]
    int32_t round, shift;
};

Tap MakeTap(std::initializer_list<std::pair<int32_t, int32_t>> terms, bool coSited)
{
    Tap t = {};
    for (const auto& [index, weight] : terms) {
        t.index[t.count] = index;
        t.weight[t.count] = weight;
        ++t.count;
    }
    t.round = coSited ? 8 : 64;
    t.shift = coSited ? 4 : 7;
    return t;
}

Tap Copy(int32_t index)
{
    Tap t = {};
    t.index[0] = index;
    return t;
}

// The taps that double n samples (n >= 3) into 2n.
void MakeTaps(int32_t n, bool coSited, Tap* taps)
{
    if (!coSited) {
        taps[0] = MakeTap({{0, 139}, {1, -11}}, false);
        taps[1] = MakeTap({{0, 104}, {1, 27}, {2, -3}}, false);
        taps[2] = MakeTap({{0, 28}, {1, 109}, {2, -9}}, false);
        for (int32_t k = 0; k <= n - 4; ++k) {
            taps[2 * k + 3] = MakeTap({{k, -9}, {k + 1, 111}, {k + 2, 29}, {k + 3, -3}}, false);
            taps[2 * k + 4] = MakeTap({{k, -3}, {k + 1, 29}, {k + 2, 111}, {k + 3, -9}}, false);
        }
        taps[2 * n - 3] = MakeTap({{n - 1, 28}, {n - 2, 109}, {n - 3, -9}}, false);
        taps[2 * n - 2] = MakeTap({{n - 1, 104}, {n - 2, 27}, {n - 3, -3}}, false);
        taps[2 * n - 1] = MakeTap({{n - 1, 139}, {n - 2, -11}}, false);
    } else {
        taps[0] = Copy(0);
        taps[1] = MakeTap({{0, 8}, {1, 9}, {2, -1}}, true);
        taps[2] = Copy(1);
        for (int32_t k = 0; k <= n - 4; ++k) {
            taps[2 * k + 3] = MakeTap({{k, -1}, {k + 1, 9}, {k + 2, 9}, {k + 3, -1}}, true);
            taps[2 * k + 4] = Copy(k + 2);
        }
        taps[2 * n - 3] = MakeTap({{n - 1, 8}, {n - 2, 9}, {n - 3, -1}}, true);
        taps[2 * n - 2] = Copy(n - 1);
        taps[2 * n - 1] = MakeTap({{n - 1, 17}, {n - 2, -1}}, true);
    }
}

inline uint8_t Apply(const Tap& t, const uint8_t* x)
{
    if (t.count == 0) return x[t.index[0]];
    int32_t v = t.round;
    for (int32_t i = 0; i < t.count; ++i) v += t.weight[i] * x[t.index[i]];
    return Clip(v >> t.shift);
}

#if defined(__SSE2__)
// The inner filter of a doubling on eight 16-bit samples of each of four
// neighbours: (round + P1 b + P2 e - N1 a - N2 f) >> Shift, 0 where negative,
// at most 279. The positive terms and the negative ones are summed apart in
// unsigned 16 bits (the positive weights add up to at most 140).
template <int P1, int P2, int N1, int N2, int Shift>
inline __m128i InnerFilter(__m128i a, __m128i b, __m128i e, __m128i f)
{
    const __m128i positive = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(b, _mm_set1_epi16(P1)),
                                                         _mm_mullo_epi16(e, _mm_set1_epi16(P2))),
                                           _mm_set1_epi16(1 << (Shift - 1)));
    const __m128i negative =
            _mm_add_epi16(_mm_mullo_epi16(a, _mm_set1_epi16(N1)), _mm_mullo_epi16(f, _mm_set1_epi16(N2)));
    return _mm_srli_epi16(_mm_subs_epu16(positive, negative), Shift);
}

inline __m128i Widen8(const uint8_t* p)
{
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
}

// The inner pairs of a horizontal doubling, eight at a time from pair k on;
// returns the first pair left.
template <bool CoSited>
int32_t DoubleRowInner(uint8_t* row, const uint8_t* x, int32_t n)
{
    int32_t k = 0;
    for (; k + 8 <= n - 3; k += 8) {
        const __m128i a = Widen8(x + k), b = Widen8(x + k + 1), e = Widen8(x + k + 2), f = Widen8(x + k + 3);
        const __m128i even = CoSited ? InnerFilter<9, 9, 1, 1, 4>(a, b, e, f) : InnerFilter<111, 29, 9, 3, 7>(a, b, e, f);
        const __m128i odd = CoSited ? e : InnerFilter<29, 111, 3, 9, 7>(a, b, e, f);
        // Even samples in the low half, odd ones in the high half, clipped; then interleaved.
        const __m128i samples = _mm_packus_epi16(even, odd);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 2 * k + 3),
                         _mm_unpacklo_epi8(samples, _mm_srli_si128(samples, 8)));
    }
    return k;
}

#endif

// An inner row of a vertical doubling: (round + P1 b + P2 e - N1 a - N2 f)
// >> Shift of the rows a, b, e, f, clipped, sixteen samples at a time (one register with AVX2, two without).
typedef uint8_t Bytes16 __attribute__((vector_size(16)));
typedef uint16_t Words16 __attribute__((vector_size(32)));

template <int P1, int P2, int N1, int N2, int Shift>
__attribute__((always_inline)) inline void BlendInnerRows(uint8_t* __restrict out, const uint8_t* a, const uint8_t* b,
                                                          const uint8_t* e, const uint8_t* f, int32_t n)
{
    int32_t x = 0;
    for (; x + 16 <= n; x += 16) {
        Bytes16 ba, bb, be, bf;
        std::memcpy(&ba, a + x, sizeof(ba));
        std::memcpy(&bb, b + x, sizeof(bb));
        std::memcpy(&be, e + x, sizeof(be));
        std::memcpy(&bf, f + x, sizeof(bf));
        const Words16 va = __builtin_convertvector(ba, Words16), vb = __builtin_convertvector(bb, Words16);
        const Words16 ve = __builtin_convertvector(be, Words16), vf = __builtin_convertvector(bf, Words16);
        const Words16 positive = vb * uint16_t(P1) + ve * uint16_t(P2) + uint16_t(1 << (Shift - 1));
        const Words16 negative = va * uint16_t(N1) + vf * uint16_t(N2);
        Words16 v = ((positive > negative ? positive : negative) - negative) >> Shift;
        v = v > 255 ? Words16{} + uint16_t(255) : v;
        const Bytes16 samples = __builtin_convertvector(v, Bytes16);
        std::memcpy(out + x, &samples, sizeof(samples));
    }
    for (; x < n; ++x)
        out[x] = Clip(((1 << (Shift - 1)) + P1 * b[x] + P2 * e[x] - N1 * a[x] - N2 * f[x]) >> Shift);
}

TESS_JPEG_WIDE_VECTORS void BlendCentredRows(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* e,
                                             const uint8_t* f, int32_t n)
{
    BlendInnerRows<111, 29, 9, 3, 7>(out, a, b, e, f, n);
}

TESS_JPEG_WIDE_VECTORS void BlendCoSitedRows(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* e,
                                             const uint8_t* f, int32_t n)
{
    BlendInnerRows<9, 9, 1, 1, 4>(out, a, b, e, f, n);
}

// The inner rows of a vertical doubling by their weights; false for the others.
bool BlendInner(uint8_t* out, const uint8_t* const* r, const int32_t* w, int32_t n)
{
    const auto weights = [w](int32_t w0, int32_t w1, int32_t w2, int32_t w3) {
        return w[0] == w0 && w[1] == w1 && w[2] == w2 && w[3] == w3;
    };
    if (weights(-9, 111, 29, -3)) BlendCentredRows(out, r[0], r[1], r[2], r[3], n);
    else if (weights(-3, 29, 111, -9)) BlendCentredRows(out, r[3], r[2], r[1], r[0], n);
    else if (weights(-1, 9, 9, -1)) BlendCoSitedRows(out, r[0], r[1], r[2], r[3], n);
    else return false;
    return true;
}

// The inner pairs of a horizontal doubling of n samples.
template <int32_t N>
inline void CentredPairs(uint8_t* __restrict row, const uint8_t* __restrict x)
{
    for (int32_t k = 0; k < N; ++k) {
        const int32_t a = x[k], b = x[k + 1], e = x[k + 2], f = x[k + 3];
        row[2 * k + 3] = Clip((64 - 9 * a + 111 * b + 29 * e - 3 * f) >> 7);
        row[2 * k + 4] = Clip((64 - 3 * a + 29 * b + 111 * e - 9 * f) >> 7);
    }
}

TESS_JPEG_WIDE_VECTORS void DoubleRowCentred(uint8_t* row, const uint8_t* x, int32_t n)
{
#if defined(__SSE2__)
    int32_t k = DoubleRowInner<false>(row, x, n);
#else
    int32_t k = 0;
#endif
    for (; k + kRun <= n - 3; k += kRun) CentredPairs<kRun>(row + 2 * k, x + k);
    for (; k < n - 3; ++k) CentredPairs<1>(row + 2 * k, x + k);
}

template <int32_t N>
inline void CoSitedPairs(uint8_t* __restrict row, const uint8_t* __restrict x)
{
    for (int32_t k = 0; k < N; ++k) {
        row[2 * k + 3] = Clip((8 - x[k] + 9 * x[k + 1] + 9 * x[k + 2] - x[k + 3]) >> 4);
        row[2 * k + 4] = x[k + 2];
    }
}

TESS_JPEG_WIDE_VECTORS void DoubleRowCoSited(uint8_t* row, const uint8_t* x, int32_t n)
{
#if defined(__SSE2__)
    int32_t k = DoubleRowInner<true>(row, x, n);
#else
    int32_t k = 0;
#endif
    for (; k + kRun <= n - 3; k += kRun) CoSitedPairs<kRun>(row + 2 * k, x + k);
    for (; k < n - 3; ++k) CoSitedPairs<1>(row + 2 * k, x + k);
}

// One output row of a vertical doubling: four input rows weighed.
template <int Shift>
TESS_JPEG_WIDE_VECTORS void BlendRows(uint8_t* __restrict out, const uint8_t* const* r, const int32_t* w, int32_t n)
{
    const uint8_t* __restrict r0 = r[0];
    const uint8_t* __restrict r1 = r[1];
    const uint8_t* __restrict r2 = r[2];
    const uint8_t* __restrict r3 = r[3];
    // In 16 bits: the positive and the negative terms apart, each sum below
    // 2^16 (the positive weights of a filter add up to at most 140).
    uint16_t pw[4], nw[4];
    for (int32_t i = 0; i < 4; ++i) {
        pw[i] = uint16_t(std::max(w[i], 0));
        nw[i] = uint16_t(std::max(-w[i], 0));
    }
    const uint16_t round = 1 << (Shift - 1);
    int32_t x = 0;
    for (; x + kRun <= n; x += kRun)
        for (int32_t j = 0; j < kRun; ++j) {
            const uint16_t positive = uint16_t(round + pw[0] * r0[x + j] + pw[1] * r1[x + j] + pw[2] * r2[x + j] +
                                               pw[3] * r3[x + j]);
            const uint16_t negative =
                uint16_t(nw[0] * r0[x + j] + nw[1] * r1[x + j] + nw[2] * r2[x + j] + nw[3] * r3[x + j]);
            out[x + j] = uint8_t(std::min<uint16_t>(uint16_t(std::max(positive, negative) - negative) >> Shift, 255));
        }
    for (; x < n; ++x)
        out[x] = Clip((round + w[0] * r0[x] + w[1] * r1[x] + w[2] * r2[x] + w[3] * r3[x]) >> Shift);
}

// Bytes that all doubling steps of one component take together.
uint64_t UpsampleBytes(const Decoder* d, const Decoder::Component& c)
{
    uint64_t w = uint64_t(c.width), h = uint64_t(c.height), stride = uint64_t(c.stride), total = 0;
    while (w < uint64_t(d->width) || h < uint64_t(d->height)) {
        if (w < uint64_t(d->width)) {
            stride *= 2;
            w *= 2;
        } else {
            h *= 2;
        }
        total += stride * h;
    }
    return total;
}

bool Upsample(Decoder* d, Decoder::Component& c, uint8_t* spare)
{
    d->spareUsed = 0;
    uint8_t* plane = c.plane;
    const bool coSited = d->coSitedChroma != 0;
    std::vector<Tap> taps;
    while (c.width < d->width || c.height < d->height) {
        uint8_t* out = spare + d->spareUsed;
        if (c.width < d->width) {
            taps.resize(size_t(c.stride) * 2);
            MakeTaps(c.stride, coSited, taps.data());
            const int32_t n = c.stride;
            for (int32_t y = 0; y < c.height; ++y) {
                const uint8_t* x = plane + size_t(y) * n;
                uint8_t* row = out + size_t(y) * 2 * n;
                for (int32_t o = 0; o < 3; ++o) row[o] = Apply(taps[size_t(o)], x);
                // The inner pairs, written out for speed.
                if (!coSited) DoubleRowCentred(row, x, n);
                else DoubleRowCoSited(row, x, n);
                for (int32_t o = 2 * n - 3; o < 2 * n; ++o) row[o] = Apply(taps[size_t(o)], x);
            }
            c.stride *= 2;
            c.width *= 2;
        } else {
            // Row by row: each output row weighs up to four whole input rows.
            taps.resize(size_t(c.height) * 2);
            MakeTaps(c.height, coSited, taps.data());
            for (int32_t o = 0; o < 2 * c.height; ++o) {
                const Tap& t = taps[size_t(o)];
                uint8_t* row = out + size_t(o) * c.stride;
                if (t.count == 0) {
                    std::memcpy(row, plane + size_t(t.index[0]) * c.stride, size_t(c.stride));
                    continue;
                }
                const uint8_t* r[4];
                int32_t w[4] = {0, 0, 0, 0};
                for (int32_t i = 0; i < 4; ++i) {
                    r[i] = plane + size_t(t.index[i < t.count ? i : 0]) * c.stride;
                    if (i < t.count) w[i] = t.weight[i];
                }
                if (BlendInner(row, r, w, c.stride)) continue;
                if (coSited) BlendRows<4>(row, r, w, c.stride);
                else BlendRows<7>(row, r, w, c.stride);
            }
            c.height *= 2;
        }
        d->spareUsed += c.stride * c.height;
        plane = out;
    }
    if (plane != c.plane) std::memcpy(c.plane, plane, size_t(c.stride) * size_t(c.height));
    return c.width >= d->width && c.height >= d->height;
}

// N Y, Cb, Cr samples to R, G, B, 255 pixels.
template <int32_t N>
inline void ConvertPixels(uint8_t* __restrict out, const uint8_t* __restrict py, const uint8_t* __restrict pb,
                          const uint8_t* __restrict pr)
{
    for (int32_t x = 0; x < N; ++x) {
        const int32_t c = int32_t(py[x]) << 8;
        const int32_t b = int32_t(pb[x]) - 128;
        const int32_t r = int32_t(pr[x]) - 128;
        out[4 * x] = Clip((c + 359 * r + 128) >> 8);
        out[4 * x + 1] = Clip((c - 88 * b - 183 * r + 128) >> 8);
        out[4 * x + 2] = Clip((c + 454 * b + 128) >> 8);
        out[4 * x + 3] = 255;
    }
}

#if defined(__SSE2__)
// (a x wa + b x wb + 128) >> 8 for eight pairs of 16-bit samples, in 32 bits.
inline __m128i Weigh(__m128i a, __m128i b, int16_t wa, int16_t wb)
{
    const __m128i weights = _mm_set1_epi32(int32_t(uint32_t(uint16_t(wa)) | (uint32_t(uint16_t(wb)) << 16)));
    const __m128i round = _mm_set1_epi32(128);
    const __m128i low = _mm_madd_epi16(_mm_unpacklo_epi16(a, b), weights);
    const __m128i high = _mm_madd_epi16(_mm_unpackhi_epi16(a, b), weights);
    return _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(low, round), 8),
                           _mm_srai_epi32(_mm_add_epi32(high, round), 8));
}

// R, G and B of eight pixels as 16-bit values, not yet clipped. The luminance
// is a whole multiple of 256 in the sums, so it is added after the shift.
inline void ConvertEight(const uint8_t* py, const uint8_t* pb, const uint8_t* pr, __m128i& r, __m128i& g, __m128i& b)
{
    const __m128i zero = _mm_setzero_si128(), centre = _mm_set1_epi16(128);
    const __m128i y = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(py)), zero);
    const __m128i cb = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pb)), zero), centre);
    const __m128i cr = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pr)), zero), centre);
    r = _mm_add_epi16(y, Weigh(cr, zero, 359, 0));
    g = _mm_add_epi16(y, Weigh(cb, cr, -88, -183));
    b = _mm_add_epi16(y, Weigh(cb, zero, 454, 0));
}
#endif

TESS_JPEG_WIDE_VECTORS void ConvertRow(uint8_t* out, const uint8_t* py, const uint8_t* pb, const uint8_t* pr, int32_t n)
{
    int32_t x = 0;
#if defined(__SSE2__)
    const __m128i opaque = _mm_set1_epi8(char(0xFF));
    for (; x + 16 <= n; x += 16) {
        __m128i r0, g0, b0, r1, g1, b1;
        ConvertEight(py + x, pb + x, pr + x, r0, g0, b0);
        ConvertEight(py + x + 8, pb + x + 8, pr + x + 8, r1, g1, b1);
        // Saturation to 0 ... 255 clips exactly.
        const __m128i r = _mm_packus_epi16(r0, r1), g = _mm_packus_epi16(g0, g1), b = _mm_packus_epi16(b0, b1);
        const __m128i rgLow = _mm_unpacklo_epi8(r, g), rgHigh = _mm_unpackhi_epi8(r, g);
        const __m128i baLow = _mm_unpacklo_epi8(b, opaque), baHigh = _mm_unpackhi_epi8(b, opaque);
        __m128i* o = reinterpret_cast<__m128i*>(out + 4 * x);
        _mm_storeu_si128(o, _mm_unpacklo_epi16(rgLow, baLow));
        _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(rgLow, baLow));
        _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(rgHigh, baHigh));
        _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(rgHigh, baHigh));
    }
#endif
    for (; x + kRun <= n; x += kRun) ConvertPixels<kRun>(out + 4 * x, py + x, pb + x, pr + x);
    for (; x < n; ++x) ConvertPixels<1>(out + 4 * x, py + x, pb + x, pr + x);
}

} // namespace

Decoder* BaselineJPEGDecoder::Decode(Decoder* d, const uint8_t* source, uint32_t size)
{
    if (!d) return nullptr;
    size &= 0x7FFFFFFFu;
    if (!source || size < 2 || source[0] != 0xFF || source[1] != 0xD8) {
        d->status = NotJpeg;
        return nullptr;
    }
    d->position = source + 2;
    d->bytesLeft = int32_t(size) - 2;
    d->status = Ok;
    while (d->status == Ok) {
        if (d->bytesLeft < 2 || d->position[0] != 0xFF) {
            d->status = SyntaxError;
            break;
        }
        const uint8_t marker = d->position[1];
        d->position += 2;
        d->bytesLeft -= 2;
        switch (marker) {
        case 0xC0: ReadFrame(d); break;
        case 0xC4: ReadHuffmanTables(d); break;
        case 0xDB: ReadQuantTables(d); break;
        case 0xDD: ReadRestartInterval(d); break;
        case 0xDA: ReadScan(d); break;
        case 0xE1: ReadExif(d); break;
        case 0xFE: SkipSegment(d); break;
        default:
            if (marker >= 0xE0 && marker <= 0xEF) SkipSegment(d);
            else d->status = Unsupported;
            break;
        }
    }
    if (d->status == ScanComplete) d->status = Ok;
    return d->valid ? d : nullptr;
}

int32_t BaselineJPEGDecoder::Width(Decoder* d)
{
    if (!d) return 0;
    if (!d->valid) return d->status = NoImage, 0;
    return d->width;
}

int32_t BaselineJPEGDecoder::Height(Decoder* d)
{
    if (!d) return 0;
    if (!d->valid) return d->status = NoImage, 0;
    return d->height;
}

bool BaselineJPEGDecoder::IsColour(Decoder* d)
{
    if (!d) return false;
    if (!d->valid) return d->status = NoImage, false;
    return d->componentCount == 3;
}

uint8_t* BaselineJPEGDecoder::GetImage(Decoder* d, uint8_t* destination, int32_t pitch)
{
    if (!d) return nullptr;
    if (!d->decoded) return d->status = NoImage, nullptr;
    const bool colour = d->componentCount == 3;
    if (!destination || pitch < 0 || int64_t(pitch) < int64_t(d->width) * (colour ? 4 : 1)) {
        d->status = InvalidArgument;
        return nullptr;
    }
    for (int32_t i = 0; i < d->componentCount; ++i) {
        Decoder::Component& c = d->components[i];
        if (c.width >= d->width && c.height >= d->height) continue;
        // The caller's space is borrowed when it is known to be large enough;
        // otherwise the steps get a block of their own.
        const uint64_t need = UpsampleBytes(d, c);
        std::unique_ptr<uint8_t[]> own;
        uint8_t* spare = d->spareSpace;
        if (!spare || d->spareSize < need) {
            own.reset(new (std::nothrow) uint8_t[need]);
            if (!own) return d->status = OutOfMemory, nullptr;
            spare = own.get();
        }
        if (!Upsample(d, c, spare)) return d->status = InternalError, nullptr;
    }
    if (colour) {
        const Decoder::Component& cy = d->components[0];
        const Decoder::Component& cb = d->components[1];
        const Decoder::Component& cr = d->components[2];
        for (int32_t y = 0; y < d->height; ++y) {
            const uint8_t* py = cy.plane + size_t(y) * cy.stride;
            const uint8_t* pb = cb.plane + size_t(y) * cb.stride;
            const uint8_t* pr = cr.plane + size_t(y) * cr.stride;
            uint8_t* out = destination + size_t(y) * size_t(pitch);
            ConvertRow(out, py, pb, pr, d->width);
        }
    } else {
        const Decoder::Component& cy = d->components[0];
        for (int32_t y = 0; y < d->height; ++y)
            std::memcpy(destination + size_t(y) * size_t(pitch), cy.plane + size_t(y) * cy.stride, size_t(d->width));
    }
    d->status = Ok;
    return destination;
}

void BaselineJPEGDecoder::FreeScratch(Decoder* d)
{
    if (d && d->scratchOwned) {
        delete[] d->planeScratch;
        d->planeScratch = nullptr;
        d->scratchOwned = 0;
    }
}

} // namespace Tessarine::Core
