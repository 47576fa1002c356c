#pragma once
// The traditional PKWARE stream cipher of ZIP archives: three 32-bit keys
// driven by the CRC-32 table, a 12-byte header before the entry's data whose
// last byte checks the password.

#include <cstdint>
#include <string>

namespace Tessarine::Core {

class PkwareCipher {
public:
    static constexpr uint32_t kHeaderSize = 12;

    explicit PkwareCipher(const std::string& password) { Reset(password); }

    void Reset(const std::string& password);

    // In place.
    void Decrypt(uint8_t* data, size_t size);
    void Encrypt(uint8_t* data, size_t size);

    // Decrypts the header and compares its last byte with the check byte.
    bool DecryptHeader(uint8_t* header, uint8_t checkByte);
    // Fills the header with random bytes ending in the two check bytes, then
    // encrypts it.
    void MakeHeader(uint8_t* header, uint16_t checkValue);

    // One step of the byte-wise CRC-32 (reflected polynomial 0xEDB88320).
    static uint32_t CrcStep(uint32_t crc, uint8_t byte);

private:
    uint8_t KeyStreamByte() const
    {
        const uint32_t t = (m_keys[2] | 2u) & 0xFFFFu;
        return uint8_t((t * (t ^ 1u)) >> 8);
    }
    void UpdateKeys(uint8_t plain);

    uint32_t m_keys[3] = {};
};

} // namespace Tessarine::Core
