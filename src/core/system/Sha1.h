#pragma once
// Incremental SHA-1 (FIPS 180-2): Reset, Update any number of times, Final,
// then GetHash. Final wipes the message state from the object, so a new
// message starts with Reset. A plain value object without shared state.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Tessarine::Core {

class Sha1 {
public:
    static constexpr size_t kDigestSize = 20;
    static constexpr size_t kBlockSize = 64;

    enum ReportKind {
        ReportHex = 0,    // "A9 99 3E ..."
        ReportDigits = 1, // "169 153 62 ..."
    };

    Sha1() { Reset(); }
    virtual ~Sha1();

    void Reset();
    void Update(const uint8_t* data, size_t length);
    void Final();
    void GetHash(uint8_t* out) const;
    // Hashes the whole file (without Final); false when it cannot be opened
    // or read to its end.
    bool HashFile(const char* path);
    // Appends the digest as text; an unknown kind appends an error text.
    void ReportHash(std::string* out, int kind) const;

private:
    void Transform(const uint8_t* block);

    uint32_t m_state[5];
    uint32_t m_count[2]; // message bits: low word, high word
    uint8_t m_buffer[kBlockSize];
    uint8_t m_digest[kDigestSize] = {};
    uint32_t m_workspace[16];
};

} // namespace Tessarine::Core
