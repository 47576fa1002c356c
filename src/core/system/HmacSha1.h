#pragma once
// HMAC-SHA1 (RFC 2104) on the SHA-1 hasher. The message is hashed as it
// stands, in place: any length, no copy and no allocation per call.

#include "core/system/Sha1.h"

namespace Tessarine::Core {

class HmacSha1 : public Sha1 {
public:
    HmacSha1() = default;
    ~HmacSha1() override;

    // out receives the 20-byte code of the message under the key (a key
    // longer than one block is replaced by its SHA-1).
    void Compute(const uint8_t* message, size_t messageLength, const uint8_t* key, size_t keyLength, uint8_t* out);

private:
    uint8_t m_ipad[kBlockSize] = {};
    uint8_t m_opad[kBlockSize] = {};
};

} // namespace Tessarine::Core
