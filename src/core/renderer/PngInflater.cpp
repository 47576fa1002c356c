/*
 * Inflates a zlib or gzip deflate stream in slices: InflateBlocks decodes into m_window until the
 * stream ends or the window passes kSlice, and Read copies bytes out and asks for the next slice
 * once the window is drained. Begin has to come first, as it fetches input through the hook,
 * parses the header and decodes the first slice. m_blockType, m_storedLeft and the Huffman tables
 * keep a half-finished block alive between slices. Errors go through Fail, which also ends the
 * stream, so the decoding loops stop.
 */
#include "core/renderer/PngInflater.h"

#include "core/system/LogMessage.h"

#include <cstring>

namespace Tessarine::Core {

namespace {

const char* const kPngInflaterSource = "Renderer\\PNGLoader";

// Indexed by length symbol minus 257, together with kLengthExtra. Symbol 266 gives index 9: base
// 13 plus one extra bit, so a match of 13 or 14 bytes.
const uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const uint16_t kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                    33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
const uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

const uint32_t kNoBlock = 0xFFFFFFFFu;
const uint32_t kDeflateCodeLimit = 15;

// A Huffman code arrives with its first bit in the lowest place of the bit buffer, so it has to be
// mirrored before it can index the fast table: 110 of length 3 becomes 011.
uint32_t Reverse(uint32_t code, uint32_t length)
{
    uint32_t out = 0;
    for (uint32_t i = 0; i < length; ++i) {
        out = (out << 1) | (code & 1);
        code >>= 1;
    }
    return out;
}

} // namespace

PngInflater::PngInflater()
{
    std::memset(&m_codeLengths, 0, sizeof(m_codeLengths));
    std::memset(&m_literals, 0, sizeof(m_literals));
    std::memset(&m_distances, 0, sizeof(m_distances));
}

// Ending the stream along with the failure flag lets Read hand out what was decoded before the
// error and then answer false instead of asking for more.
void PngInflater::Fail()
{
    m_failed = 1;
    m_endOfStream = 1;
}

// Leaves at least n bits in the buffer; n may be at most 56, which is what the eight-byte path
// guarantees.
void PngInflater::NeedBits(uint32_t n)
{
    while (m_bitCount < n) {
        if (m_inputEnd - m_inputCursor >= 8) {
            uint64_t word;
            std::memcpy(&word, m_inputCursor, 8);
            // Merges a whole word but counts just the bytes that fit: with 13 bits held, the
            // cursor moves (63 - 13) >> 3 = 6 bytes and the count becomes 13 | 56 = 61. Bits above
            // the count belong to bytes still at the cursor, so merging them again later changes
            // nothing. The first byte must load as the lowest, which needs a little-endian
            // machine.
            m_bitBuffer |= word << m_bitCount;
            m_inputCursor += (63 - m_bitCount) >> 3;
            m_bitCount |= 56;
            return;
        }
        if (m_inputCursor == m_inputEnd && m_refill) m_refill(this);
        if (m_inputCursor < m_inputEnd) {
            m_bitBuffer |= uint64_t(*m_inputCursor++) << m_bitCount;
        } else {
            m_padBits += 8; // zero bits: enough to look ahead, consuming them fails
        }
        m_bitCount += 8;
    }
}

void PngInflater::DropBits(uint32_t n)
{
    m_bitBuffer >>= n;
    m_bitCount -= n;
    // Padding sits above the real bits, so fewer bits left than padding means that some of it was
    // consumed. Looking ahead past the end, as DecodeSymbol does for the last code, is therefore
    // no error.
    if (m_bitCount < m_padBits) Fail();
}

uint32_t PngInflater::GetBits(uint32_t n)
{
    if (n == 0) return 0;
    NeedBits(n);
    const uint32_t value = uint32_t(m_bitBuffer & ((uint64_t(1) << n) - 1));
    DropBits(n);
    return value;
}

bool PngInflater::BuildDecodeRows(HuffmanTable& table, uint32_t symbolCount)
{
    std::memset(table.count, 0, sizeof(table.count));
    for (uint32_t s = 0; s < symbolCount; ++s) {
        if (table.lengths[s] > kDeflateCodeLimit) return false;
        ++table.count[table.lengths[s]];
    }
    table.count[0] = 0;
    // Tracks the codes still free at each length. Lengths 1, 2, 2 give 1, then 0, a complete code;
    // lengths 1, 1, 1 give -1 and are refused. An incomplete code passes, which the fixed distance
    // table with its 30 of 32 codes relies on.
    int32_t left = 1;
    for (uint32_t len = 1; len <= kMaxCodeLength; ++len) {
        left = left * 2 - int32_t(table.count[len]);
        if (left < 0) return false; // over-subscribed
    }
    uint32_t offset[kMaxCodeLength + 2] = {};
    for (uint32_t len = 1; len <= kMaxCodeLength; ++len) offset[len + 1] = offset[len] + table.count[len];
    for (uint32_t s = 0; s < symbolCount; ++s)
        if (table.lengths[s]) table.symbols[offset[table.lengths[s]]++] = s;
    table.symbolCount = symbolCount;

    std::memset(table.fast, 0, sizeof(table.fast));
    uint32_t nextCode[kMaxCodeLength + 1] = {};
    uint32_t code = 0;
    for (uint32_t len = 1; len <= kMaxCodeLength; ++len) {
        code = (code + table.count[len - 1]) << 1;
        nextCode[len] = code;
    }
    for (uint32_t s = 0; s < symbolCount; ++s) {
        const uint32_t len = table.lengths[s];
        if (len == 0) continue;
        const uint32_t c = nextCode[len]++;
        if (len > kFastBits) continue;
        // The bits above a short code can be anything, so its entry is repeated at each index that
        // ends in the mirrored code. Lengths 1, 2, 2 get the codes 0, 10 and 11, and code 10 fills
        // the indices 1, 5, 9 and so on.
        for (uint32_t i = Reverse(c, len); i < (1u << kFastBits); i += 1u << len) table.fast[i] = (len << 16) | s;
    }
    return true;
}

uint32_t PngInflater::DecodeSymbol(const HuffmanTable& table)
{
    NeedBits(kDeflateCodeLimit + 1);
    const uint32_t entry = table.fast[m_bitBuffer & ((1u << kFastBits) - 1)];
    if (entry >> 16) {
        DropBits(entry >> 16);
        return entry & 0xFFFF;
    }
    // Canonical walk, one bit at a time, first bit most significant.
    uint32_t code = 0, first = 0, index = 0;
    for (uint32_t len = 1; len <= kDeflateCodeLimit; ++len) {
        code |= uint32_t(m_bitBuffer >> (len - 1)) & 1;
        const uint32_t count = table.count[len];
        // Here first is the lowest code of this length and index the place of its symbol. With
        // lengths 1, 2, 2 and the bits 1, 1: at length 1, 1 - 0 is not below 1; at length 2, 3 - 2
        // = 1 is below 2, so the result is symbols[1 + 1].
        if (code - first < count) {
            DropBits(len);
            return table.symbols[index + code - first];
        }
        index += count;
        first = (first + count) << 1;
        code <<= 1;
    }
    Fail(); // no code of any length matches
    return 256;
}

bool PngInflater::Begin(RefillHook hook)
{
    if (!hook) return true;
    m_refill = hook;
    m_readPosition = 0;
    m_compressionMethod = 0;
    m_bitBuffer = 0;
    m_bitCount = 0;
    m_padBits = 0;
    m_endOfStream = 0;
    m_failed = 0;
    m_windowSize = 0;
    m_lastBlock = 0;
    m_blockType = kNoBlock;
    m_refill(this);
    if (!ReadHeader()) return false;
    if ((m_compressionMethod & 0x0F) != 8) return true;
    return InflateBlocks(false);
}

bool PngInflater::ReadHeader()
{
    DropBits(m_bitCount & 7);
    m_compressionMethod = uint8_t(GetBits(8));
    if ((m_compressionMethod & 0x0F) == 8) {
        const uint32_t flags = GetBits(8);
        if (flags & 0x20) GetBits(32); // preset dictionary id
    } else if (m_compressionMethod == 0x1F) {
        GetBits(8); // second magic byte
        GetBits(8); // method
        const uint32_t flags = GetBits(8);
        for (int i = 0; i < 6; ++i) GetBits(8);
        if (flags & 0x08)
            while (!m_failed && GetBits(8) != 0) {}
        // From here on a gzip stream passes for a zlib one, as Begin and Read test the low four
        // bits for 8.
        m_compressionMethod = 0x78;
    }
    return !m_failed;
}

void PngInflater::BuildFixedTables()
{
    // Symbols 286 and 287 take up code space but stand for no length, and InflateCodes refuses
    // them. The tables are rebuilt for each fixed block because dynamic blocks overwrite them.
    for (uint32_t i = 0; i < 288; ++i) m_literals.lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    for (uint32_t i = 0; i < 30; ++i) m_distances.lengths[i] = 5;
    BuildDecodeRows(m_literals, 288);
    BuildDecodeRows(m_distances, 30);
}

bool PngInflater::ReadDynamicTables()
{
    m_h1 = GetBits(5) + 257;
    const uint32_t distanceCount = GetBits(5) + 1;
    const uint32_t codeLengthCount = GetBits(4) + 4;
    if (m_h1 > 286 || distanceCount > 30) return false;

    std::memset(m_codeLengths.lengths, 0, sizeof(m_codeLengths.lengths));
    for (uint32_t i = 0; i < codeLengthCount; ++i) m_codeLengths.lengths[kCodeLengthOrder[i]] = GetBits(3);
    if (m_failed || !BuildDecodeRows(m_codeLengths, 19)) return false;

    const uint32_t total = m_h1 + distanceCount;
    // Literal and distance lengths form one run, and a repeat may cross from the first into the
    // second, so they are split after the loop.
    uint32_t lengths[PC_MAX_HUF] = {};
    uint32_t i = 0;
    while (i < total && !m_failed) {
        const uint32_t symbol = DecodeSymbol(m_codeLengths);
        if (symbol < 16) {
            lengths[i++] = symbol;
            continue;
        }
        uint32_t value = 0, repeat;
        if (symbol == 16) {
            if (i == 0) return false;
            value = lengths[i - 1];
            repeat = 3 + GetBits(2);
        } else if (symbol == 17) {
            repeat = 3 + GetBits(3);
        } else {
            repeat = 11 + GetBits(7);
        }
        // Checked before writing: i can be 315 and a repeat 138, far past the array.
        if (i + repeat > total) {
            if (i + repeat > PC_MAX_HUF) TESS_LOG(2, kPngInflaterSource, "i < PC_MAX_HUF");
            return false;
        }
        while (repeat--) lengths[i++] = value;
    }
    if (m_failed) return false;

    std::memset(m_literals.lengths, 0, sizeof(m_literals.lengths));
    std::memset(m_distances.lengths, 0, sizeof(m_distances.lengths));
    std::memcpy(m_literals.lengths, lengths, m_h1 * sizeof(uint32_t));
    std::memcpy(m_distances.lengths, lengths + m_h1, distanceCount * sizeof(uint32_t));
    if (m_literals.lengths[256] == 0) return false; // the block could never end
    return BuildDecodeRows(m_literals, m_h1) && BuildDecodeRows(m_distances, distanceCount);
}

// m_storedLeft carries the rest of the block across a yield. InflateBlocks aligned the bit count
// to whole bytes, so the buffer can be emptied byte by byte before the input is copied directly.
PngInflater::BlockResult PngInflater::InflateStored()
{
    while (m_storedLeft > 0) {
        if (m_windowSize > kSlice) return BlockYield;
        uint32_t room = kWindowCapacity - m_windowSize;
        // Whole bytes still held in the bit buffer come first.
        while (m_storedLeft > 0 && room > 0 && m_bitCount >= 8) {
            m_window[m_windowSize++] = uint8_t(GetBits(8));
            --m_storedLeft;
            --room;
            if (m_failed) return BlockFailed;
        }
        if (m_bitCount == 0) m_bitBuffer = 0; // drop look-ahead bits of bytes copied below
        if (m_storedLeft == 0 || room == 0) continue;
        if (m_inputCursor == m_inputEnd && m_refill) m_refill(this);
        const uint64_t available = uint64_t(m_inputEnd - m_inputCursor);
        if (available == 0) {
            Fail();
            return BlockFailed;
        }
        uint32_t n = m_storedLeft < room ? m_storedLeft : room;
        if (n > available) n = uint32_t(available);
        std::memcpy(m_window + m_windowSize, m_inputCursor, n);
        m_inputCursor += n;
        m_windowSize += n;
        m_storedLeft -= n;
    }
    return BlockDone;
}

PngInflater::BlockResult PngInflater::InflateCodes()
{
    for (;;) {
        // Checked before each symbol, so the longest match still fits: 40268 + 258 = 40526, within
        // the 40527 bytes of m_window.
        if (m_windowSize > kSlice) return BlockYield;
        uint32_t symbol = DecodeSymbol(m_literals);
        if (m_failed) return BlockFailed;
        if (symbol < 256) {
            m_window[m_windowSize++] = uint8_t(symbol);
            continue;
        }
        if (symbol == 256) return BlockDone;
        symbol -= 257;
        if (symbol >= 29) {
            Fail();
            return BlockFailed;
        }
        const uint32_t length = kLengthBase[symbol] + GetBits(kLengthExtra[symbol]);
        const uint32_t distanceSymbol = DecodeSymbol(m_distances);
        if (m_failed || distanceSymbol >= 30) {
            Fail();
            return BlockFailed;
        }
        const uint32_t distance = kDistanceBase[distanceSymbol] + GetBits(kDistanceExtra[distanceSymbol]);
        if (m_failed || distance > m_windowSize) {
            Fail();
            return BlockFailed;
        }
        uint8_t* out = m_window + m_windowSize;
        const uint8_t* from = out - distance;
        if (distance >= length) {
            std::memcpy(out, from, length);
        } else {
            // Source and target overlap, so later bytes must see earlier ones: distance 1 and
            // length 5 repeats the last byte five times, which memcpy could not promise.
            for (uint32_t k = 0; k < length; ++k) out[k] = from[k];
        }
        m_windowSize += length;
    }
}

bool PngInflater::InflateBlocks(bool /*resume*/)
{
    // Keeps the 32768 bytes a distance can reach back to. A drained window of 40300 bytes drops
    // 7532, and m_readPosition goes from 40300 to 32768. Unread bytes older than the history would
    // be lost, so the window has to be drained first.
    if (m_windowSize > kHistory) {
        const uint32_t drop = m_windowSize - kHistory;
        std::memmove(m_window, m_window + drop, kHistory);
        m_readPosition = m_readPosition > drop ? m_readPosition - drop : 0;
        m_windowSize = kHistory;
    }
    while (!m_endOfStream) {
        if (m_blockType == kNoBlock) {
            if (m_lastBlock) {
                m_endOfStream = 1;
                break;
            }
            m_lastBlock = GetBits(1);
            m_blockType = GetBits(2);
            if (m_failed) return false;
            if (m_blockType == 0) {
                DropBits(m_bitCount & 7);
                m_storedLeft = GetBits(16);
                GetBits(16); // NLEN, not checked
            } else if (m_blockType == 1) {
                BuildFixedTables();
            } else if (m_blockType == 2) {
                if (!ReadDynamicTables()) {
                    Fail();
                    return false;
                }
            } else {
                Fail(); // reserved block type
                return false;
            }
            if (m_failed) return false;
        }
        const BlockResult result = m_blockType == 0 ? InflateStored() : InflateCodes();
        if (result == BlockFailed) return false;
        // m_blockType stays set, so the next call goes on inside this block.
        if (result == BlockYield) return true;
        m_blockType = kNoBlock;
    }
    return !m_failed;
}

bool PngInflater::Read(uint8_t* output, uint32_t count)
{
    if ((m_compressionMethod & 0x0F) != 8) return true;
    while (count > 0) {
        const uint32_t available = m_windowSize - m_readPosition;
        if (available == 0) {
            if (m_endOfStream) return false;
            // The result can be ignored: a call that adds no bytes has set m_endOfStream, which
            // the next pass sees.
            InflateBlocks(true);
            continue;
        }
        const uint32_t n = available < count ? available : count;
        std::memcpy(output, m_window + m_readPosition, n);
        m_readPosition += n;
        output += n;
        count -= n;
    }
    return true;
}

} // namespace Tessarine::Core
