#pragma once
// The PNG loader's own zlib/deflate inflater (RFC 1950, RFC 1951). The whole
// compressed stream is in memory before inflating starts; the inflated bytes
// pass through a window of a 32 KB history plus one slice of new bytes, which
// the reader drains with Read. Corrupt or truncated data never reads past
// the input or before the window: decoding just stops there.

#include <cstdint>

namespace Tessarine::Core {

class PngInflater {
public:
    // Called when the input cursor reaches the input end; may move the
    // cursor and end to more input.
    using RefillHook = void (*)(PngInflater* inflater);

    enum : uint32_t {
        PC_MAX_HUF = 319,     // symbols of the largest table
        kMaxCodeLength = 19,  // decoding rows 1 to 19
        kFastBits = 10,       // one lookup decodes codes up to this length
        kHistory = 32768,
        kSlice = 40268,       // window size at which decoding yields to the reader
        kWindowCapacity = kSlice + 258 + 1
    };

    struct HuffmanTable {
        uint32_t lengths[PC_MAX_HUF];
        uint32_t count[kMaxCodeLength + 1];     // codes of each length
        uint32_t symbols[PC_MAX_HUF];           // by length, then by increasing symbol
        uint32_t fast[1u << kFastBits];         // (length << 16) | symbol, length 0: slow path
        uint32_t symbolCount;
    };

    PngInflater();

    // Stores the hook and reads the stream header; a null hook does nothing.
    bool Begin(RefillHook hook);
    // Fills count bytes at output from the inflated stream. Answers false when
    // the stream ended (or broke off) before count bytes; those stay unwritten.
    bool Read(uint8_t* output, uint32_t count);

    bool InflateBlocks(bool resume);
    uint32_t DecodeSymbol(const HuffmanTable& table);
    uint32_t GetBits(uint32_t n);
    void NeedBits(uint32_t n);
    // False when the lengths over-subscribe the code space.
    bool BuildDecodeRows(HuffmanTable& table, uint32_t symbolCount);

    bool IsEndOfStream() const { return m_endOfStream != 0; }
    bool HasFailed() const { return m_failed != 0; }

    RefillHook m_refill = nullptr;
    const uint8_t* m_inputCursor = nullptr;
    const uint8_t* m_inputEnd = nullptr;

private:
    bool ReadHeader();
    bool ReadDynamicTables();
    void BuildFixedTables();
    enum BlockResult { BlockDone, BlockYield, BlockFailed };
    BlockResult InflateStored();
    BlockResult InflateCodes();
    void DropBits(uint32_t n);
    void Fail();

    uint32_t m_readPosition = 0;
    uint8_t m_compressionMethod = 0;
    uint64_t m_bitBuffer = 0;
    uint32_t m_bitCount = 0;
    uint32_t m_padBits = 0;       // zero bits added past the end of the input
    uint32_t m_lastBlock = 0;
    uint32_t m_blockType = 0xFFFFFFFFu; // block in progress, or none
    uint32_t m_storedLeft = 0;
    HuffmanTable m_codeLengths;
    HuffmanTable m_literals;
    HuffmanTable m_distances;
    uint8_t m_window[kWindowCapacity];
    uint32_t m_windowSize = 0;
    uint32_t m_endOfStream = 0;
    uint32_t m_failed = 0;
    uint32_t m_h1 = 0;
};

} // namespace Tessarine::Core
