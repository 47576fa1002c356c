/*
 * Implements the cipher as three chained keys that advance by one plaintext byte at a time. Keys
 * carry over between calls, so a header and its data must be processed in order on the same
 * object, with Reset before another entry.
 */
#include "core/system/PkwareCipher.h"

#include <array>
#include <random>

namespace Tessarine::Core {

namespace {

// Entry 128 shifts down to 1 in seven steps, and the eighth gives 0xEDB88320.
constexpr std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

} // namespace

uint32_t PkwareCipher::CrcStep(uint32_t crc, uint8_t byte)
{
    return kCrcTable[(crc ^ byte) & 0xFFu] ^ (crc >> 8);
}

void PkwareCipher::Reset(const std::string& password)
{
    m_keys[0] = 0x12345678u;
    m_keys[1] = 0x23456789u;
    m_keys[2] = 0x34567890u;
    for (char c : password) UpdateKeys(uint8_t(c));
}

// The order matters: each key is built from the new value of the one before.
void PkwareCipher::UpdateKeys(uint8_t plain)
{
    m_keys[0] = CrcStep(m_keys[0], plain);
    m_keys[1] = (m_keys[1] + (m_keys[0] & 0xFFu)) * 134775813u + 1u;
    m_keys[2] = CrcStep(m_keys[2], uint8_t(m_keys[1] >> 24));
}

void PkwareCipher::Decrypt(uint8_t* data, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        data[i] ^= KeyStreamByte();
        UpdateKeys(data[i]);
    }
}

void PkwareCipher::Encrypt(uint8_t* data, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        // Taken before UpdateKeys, which needs the byte still unencrypted, just as Decrypt feeds
        // it the decrypted one.
        const uint8_t k = KeyStreamByte();
        UpdateKeys(data[i]);
        data[i] ^= k;
    }
}

bool PkwareCipher::DecryptHeader(uint8_t* header, uint8_t checkByte)
{
    Decrypt(header, kHeaderSize);
    return header[kHeaderSize - 1] == checkByte;
}

void PkwareCipher::MakeHeader(uint8_t* header, uint16_t checkValue)
{
    std::random_device random;
    for (uint32_t i = 0; i + 2 < kHeaderSize; ++i) header[i] = uint8_t(random());
    // A check value of 0xABCD puts 0xCD in byte 10 and 0xAB in byte 11, the byte DecryptHeader
    // tests.
    header[kHeaderSize - 2] = uint8_t(checkValue & 0xFFu);
    header[kHeaderSize - 1] = uint8_t(checkValue >> 8);
    Encrypt(header, kHeaderSize);
}

} // namespace Tessarine::Core
