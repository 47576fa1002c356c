#pragma once

// A fixed-size array of bits with a count of the bits set. Bit i lives in
// word i / 32 at bit position i mod 32.

#include <cstdint>

namespace Tessarine::c4dfile
{

class BitArray
{
public:
    BitArray() = default;
    ~BitArray() { Free(); }

    BitArray(const BitArray&) = delete;
    BitArray& operator=(const BitArray&) = delete;

    // Frees the old words and allocates zeroed ones; false when memory runs
    // out (the array is then empty) or the count is negative.
    bool Init(int32_t bitCount);
    void Free();
    // Non-zero when the bit is set; indices outside [0, bit count) read 0.
    uint32_t Test(int32_t index) const;
    // Sets the bit; the set-bit count rises only when it was clear. Indices
    // outside the array are ignored.
    void Set(int32_t index);

    int32_t GetSetCount() const { return m_setCount; }
    int32_t GetBitCount() const { return m_bitCount; }
    int32_t GetWordCount() const { return m_wordCount; }
    const uint32_t* GetWords() const { return m_words; }

private:
    int32_t m_setCount = 0;
    int32_t m_bitCount = 0;
    int32_t m_wordCount = 0;
    uint32_t* m_words = nullptr;
};

} // namespace Tessarine::c4dfile
