#pragma once
// The big-endian readers of LightWave object files over the loaded file.
// Every read advances the position and never lets it pass the data size;
// a read past the end gives zeros.

#include <cstdint>
#include <cstring>
#include <string>

namespace Tessarine::TessarineResource {

struct LwoCursor {
    const uint8_t* m_data = nullptr;
    uint64_t m_position = 0;
    uint64_t m_size = 0;

    uint64_t Left() const { return m_position < m_size ? m_size - m_position : 0; }
    void Seek(uint64_t position) { m_position = position < m_size ? position : m_size; }
    void Skip(uint64_t bytes) { Seek(bytes <= Left() ? m_position + bytes : m_size); }

    uint32_t ReadBytes(unsigned count)
    {
        uint32_t value = 0;
        for (unsigned i = 0; i < count; ++i) {
            value <<= 8;
            if (m_position < m_size) value |= m_data[m_position++];
        }
        return value;
    }
    uint32_t U1() { return ReadBytes(1); }
    uint32_t U2() { return ReadBytes(2); }
    uint32_t U4() { return ReadBytes(4); }
    uint32_t ID4() { return ReadBytes(4); }
    float F4()
    {
        const uint32_t bits = U4();
        float value;
        std::memcpy(&value, &bits, 4);
        return value;
    }
    // Two bytes, or four (low 24 bits) when the first byte is 0xFF.
    uint32_t VX()
    {
        if (m_position < m_size && m_data[m_position] == 0xFF) return U4() & 0xFFFFFF;
        return U2();
    }
    // A zero-ended text padded to an even length; at most 1023 characters
    // are kept.
    std::string S0()
    {
        std::string text;
        uint64_t length = 0;
        while (m_position < m_size && m_data[m_position] != 0) {
            if (text.size() < 1023) text.push_back(char(m_data[m_position]));
            ++m_position;
            ++length;
        }
        if (m_position < m_size) ++m_position; // the zero
        if (length % 2 == 0) Skip(1);          // pad
        return text;
    }
};

// The shared cursor of the load in progress.
LwoCursor& GetLwoCursor();

struct LwoClip;
// The sub-chunks of a clip after its index, up to the end position.
void ReadClipBody(LwoClip& clip, uint64_t end);

} // namespace Tessarine::TessarineResource
