/*
 * Hashes the message twice under the key, reusing the one inherited SHA-1 state, so each pass
 * needs its own Reset, Updates and Final.
 */
#include "core/system/HmacSha1.h"

#include <cstring>

namespace Tessarine::Core {

HmacSha1::~HmacSha1()
{
    // Both pads hold the key.
    volatile uint8_t* pads[] = {m_ipad, m_opad};
    // The writes go through volatile so that they are not optimised away in a dying object.
    for (volatile uint8_t* pad : pads)
        for (size_t i = 0; i < kBlockSize; ++i) pad[i] = 0;
}

void HmacSha1::Compute(const uint8_t* message, size_t messageLength, const uint8_t* key, size_t keyLength,
                       uint8_t* out)
{
    uint8_t block[kBlockSize] = {};
    if (keyLength > kBlockSize) {
        Reset();
        Update(key, keyLength);
        Final();
        // An 80-byte key, for example, becomes 20 digest bytes; the zeros from the initialiser
        // fill the rest.
        GetHash(block);
    } else if (key && keyLength) {
        std::memcpy(block, key, keyLength);
    }
    for (size_t i = 0; i < kBlockSize; ++i) {
        m_ipad[i] = uint8_t(0x36 ^ block[i]);
        m_opad[i] = uint8_t(0x5C ^ block[i]);
    }

    uint8_t inner[kDigestSize];
    Reset();
    Update(m_ipad, kBlockSize);
    Update(message, messageLength);
    Final();
    GetHash(inner);

    Reset();
    Update(m_opad, kBlockSize);
    Update(inner, kDigestSize);
    Final();
    GetHash(out);
}

} // namespace Tessarine::Core
