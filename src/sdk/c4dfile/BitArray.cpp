/*
 * Keeps the bits in zeroed host memory and counts each one when it first turns on. Init must
 * succeed before Set has any effect, since an empty array has no index in range.
 */
#include "sdk/c4dfile/BitArray.h"

#include "sdk/c4dfile/Host.h"

namespace Tessarine::c4dfile
{

bool BitArray::Init(int32_t bitCount)
{
    Free();
    if (bitCount < 0) return false;
    // Widened to 64 bits so that adding 31 cannot overflow; 33 bits give 64 / 32 = 2 words.
    const int32_t wordCount = int32_t((int64_t(bitCount) + 31) / 32);
    if (wordCount > 0) {
        m_words = static_cast<uint32_t*>(HostAllocClear(int64_t(wordCount) * sizeof(uint32_t)));
        if (m_words == nullptr) return false;
    }
    m_bitCount = bitCount;
    m_wordCount = wordCount;
    return true;
}

void BitArray::Free()
{
    HostFree(m_words);
    m_words = nullptr;
    m_setCount = 0;
    m_bitCount = 0;
    m_wordCount = 0;
}

uint32_t BitArray::Test(int32_t index) const
{
    if (index < 0 || index >= m_bitCount) return 0;
    return m_words[index / 32] & (1u << (index % 32));
}

void BitArray::Set(int32_t index)
{
    if (index < 0 || index >= m_bitCount) return;
    uint32_t& word = m_words[index / 32];
    const uint32_t mask = 1u << (index % 32);
    if ((word & mask) == 0) {
        word |= mask;
        ++m_setCount;
    }
}

} // namespace Tessarine::c4dfile
