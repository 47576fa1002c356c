/*
 * Hashes a byte stream in 64-byte blocks. Update collects bytes in m_buffer and passes full blocks
 * to Transform, which folds them into the five state words; Final pads the tail and turns the
 * state into m_digest. GetHash and ReportHash read only m_digest, so they give the message's hash
 * once Final has run.
 */
#include "core/system/Sha1.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace Tessarine::Core {

namespace {

constexpr uint32_t Rotate(uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }

// Writes zeros the optimiser may not drop: the message must not stay behind.
void Wipe(void* data, size_t size)
{
    volatile uint8_t* bytes = static_cast<volatile uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) bytes[i] = 0;
}

} // namespace

Sha1::~Sha1() { Reset(); }

// m_digest is left alone, so the last hash stays readable until the next Final.
void Sha1::Reset()
{
    m_state[0] = 0x67452301u;
    m_state[1] = 0xEFCDAB89u;
    m_state[2] = 0x98BADCFEu;
    m_state[3] = 0x10325476u;
    m_state[4] = 0xC3D2E1F0u;
    m_count[0] = m_count[1] = 0;
}

void Sha1::Transform(const uint8_t* block)
{
    uint32_t* w = m_workspace;
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(block[4 * i]) << 24 | uint32_t(block[4 * i + 1]) << 16 | uint32_t(block[4 * i + 2]) << 8 |
               uint32_t(block[4 * i + 3]);
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3], e = m_state[4];
    // The message schedule kept in a 16-word ring.
    const auto word = [w](int t) {
        if (t < 16) return w[t];
        // Modulo 16 the offsets mean t-3, t-8, t-14 and t-16. For t = 16 words 13, 8, 2 and 0 are
        // mixed and the result replaces word 0, so word must run once for each t in rising order.
        return w[t & 15] = Rotate(w[(t + 13) & 15] ^ w[(t + 8) & 15] ^ w[(t + 2) & 15] ^ w[t & 15], 1);
    };
    // f arrives by value, worked out from b, c and d before the round shifts them.
    const auto round = [&](int t, uint32_t f, uint32_t k) {
        const uint32_t temp = Rotate(a, 5) + f + e + k + word(t);
        e = d;
        d = c;
        c = Rotate(b, 30);
        b = a;
        a = temp;
    };
    for (int t = 0; t < 20; ++t) round(t, (b & c) | (~b & d), 0x5A827999u);
    for (int t = 20; t < 40; ++t) round(t, b ^ c ^ d, 0x6ED9EBA1u);
    for (int t = 40; t < 60; ++t) round(t, (b & c) | (b & d) | (c & d), 0x8F1BBCDCu);
    for (int t = 60; t < 80; ++t) round(t, b ^ c ^ d, 0xCA62C1D6u);
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
    m_state[4] += e;
}

void Sha1::Update(const uint8_t* data, size_t length)
{
    if (!data || length == 0)
        return;
    size_t j = (m_count[0] >> 3) & 63;
    const uint64_t bits = (uint64_t(m_count[1]) << 32 | m_count[0]) + uint64_t(length) * 8;
    m_count[0] = uint32_t(bits);
    m_count[1] = uint32_t(bits >> 32);
    size_t i = 0;
    // With j = 60 and length = 70, 4 bytes complete the buffer, 64 are hashed straight from data
    // and 2 stay for the next call.
    if (j + length >= kBlockSize) {
        i = kBlockSize - j;
        std::memcpy(m_buffer + j, data, i);
        Transform(m_buffer);
        for (; i + kBlockSize <= length; i += kBlockSize) Transform(data + i);
        j = 0;
    }
    std::memcpy(m_buffer + j, data + i, length - i);
}

void Sha1::Final()
{
    uint8_t count[8];
    // The length is saved, high byte first, before padding, because Update adds the padding to
    // m_count too.
    for (int i = 0; i < 8; ++i) count[i] = uint8_t(m_count[i < 4 ? 1 : 0] >> ((3 - (i & 3)) * 8));
    // 0x80, then zeros up to 56 bytes into a block.
    static const uint8_t kPadding[kBlockSize] = {0x80};
    const size_t used = (m_count[0] >> 3) & 63;
    // 55 used bytes take 1 byte of padding, 56 take 64; either way the 8 length bytes then
    // complete a block and trigger the last Transform.
    Update(kPadding, used < 56 ? 56 - used : 120 - used);
    Update(count, 8);
    for (size_t i = 0; i < kDigestSize; ++i) m_digest[i] = uint8_t(m_state[i >> 2] >> ((3 - (i & 3)) * 8));
    // Nothing of the message stays in the object.
    Wipe(m_buffer, sizeof(m_buffer));
    Wipe(m_state, sizeof(m_state));
    Wipe(m_count, sizeof(m_count));
    Wipe(m_workspace, sizeof(m_workspace));
}

void Sha1::GetHash(uint8_t* out) const
{
    if (out) std::memcpy(out, m_digest, kDigestSize);
}

bool Sha1::HashFile(const char* path)
{
    if (!path)
        return false;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), &std::fclose);
    if (!file)
        return false;
    uint8_t block[8000];
    size_t n;
    while ((n = std::fread(block, 1, sizeof(block), file.get())) > 0) Update(block, n);
    // fread gives 0 both at the end and on failure; ferror tells them apart.
    return std::ferror(file.get()) == 0;
}

void Sha1::ReportHash(std::string* out, int kind) const
{
    if (!out)
        return;
    if (kind != ReportHex && kind != ReportDigits) {
        *out += "Error: Unknown report type!";
        return;
    }
    char text[8];
    for (size_t i = 0; i < kDigestSize; ++i) {
        std::snprintf(text, sizeof(text), kind == ReportHex ? "%s%02X" : "%s%u", i ? " " : "", unsigned(m_digest[i]));
        *out += text;
    }
}

} // namespace Tessarine::Core
