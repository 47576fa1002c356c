#pragma once
// Test helper: a readback handler without a GPU. Each capture makes a frame
// of one flat colour that tells its capture number k: red 40 + 6k, green
// 128, blue 230 - 6k, alpha 255. Plain reads give RGBA rows (red and blue
// swapped when asked); compressed reads give BC1 blocks (BC3 blocks for the
// readback types 2 and 3) of that colour in 5:6:5. Up to four captures are
// pending, as in the engine's ring.

#include "core/renderer/BaseRenderReadbackHandler.h"
#include "support/Rgb.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace TessTest {

// A codec's four characters as the exporters take them: the first in the
// highest byte.
constexpr uint32_t Four(const char (&t)[5])
{
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 |
           uint32_t(uint8_t(t[3]));
}


inline Rgb CaptureColour(int k)
{
    return {40 + 6 * k, 128, 230 - 6 * k};
}

class FakeReadbackHandler : public Tessarine::Core::BaseRenderReadbackHandler {
public:
    bool Create(uint32_t width, uint32_t height, uint32_t type) override
    {
        m_width = width;
        m_height = height;
        m_type = type;
        ++m_configures;
        return true;
    }
    void Release() override {}
    bool CopyFrame() override { return Capture(); }
    bool CopyFrameToStaging(bool alpha) override
    {
        m_lastAlpha = alpha;
        return Capture();
    }
    bool CopyFrameToBuffers() override { return Capture(); }
    bool WriteFrame(bool, bool swap) override
    {
        if (m_pending.empty()) return false;
        const Rgb c = CaptureColour(m_pending.front());
        m_pending.pop_front();
        m_frame.resize(size_t(m_width) * m_height * 4);
        for (size_t i = 0; i < m_frame.size(); i += 4) {
            m_frame[i] = uint8_t(swap ? c.b : c.r);
            m_frame[i + 1] = uint8_t(c.g);
            m_frame[i + 2] = uint8_t(swap ? c.r : c.b);
            m_frame[i + 3] = 255;
        }
        return true;
    }
    bool WriteCompressedFrame(bool) override
    {
        if (m_pending.empty()) return false;
        const Rgb c = CaptureColour(m_pending.front());
        m_pending.pop_front();
        const uint16_t colour = uint16_t((c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3));
        const bool bc3 = m_type == 2 || m_type == 3;
        const size_t blocks = size_t((m_width + 3) / 4) * ((m_height + 3) / 4);
        m_compressed.assign(blocks * (bc3 ? 16 : 8), 0);
        for (size_t i = 0; i < blocks; ++i) {
            uint8_t* block = m_compressed.data() + i * (bc3 ? 16 : 8);
            if (bc3) {
                block[0] = block[1] = 255; // both alpha ends opaque
                block += 8;
            }
            std::memcpy(block, &colour, 2);
            std::memcpy(block + 2, &colour, 2);
        }
        return true;
    }
    bool ReadCompressedFrame(uint32_t& size, bool wait) override
    {
        if (!WriteCompressedFrame(wait)) return false;
        if (m_streamSize) m_compressed.resize(m_streamSize, 0x5A);
        size = uint32_t(m_compressed.size());
        return true;
    }
    bool SaveFrame(const char*, bool, int32_t) override { return false; }
    const uint8_t* GetFrameData() override { return m_frame.empty() ? nullptr : m_frame.data(); }
    const uint8_t* GetCompressedData() override { return m_compressed.empty() ? nullptr : m_compressed.data(); }
    bool ReservedSave(const char* path, uint32_t, uint32_t) override
    {
        m_encoderPath = path ? path : "";
        return false;
    }
    bool ReservedCheck(uint32_t, uint32_t, uint32_t) override { return false; }
    void ReservedHook() override {}

    uint32_t m_width = 0, m_height = 0, m_type = ~0u;
    int m_configures = 0;
    int m_captures = 0;
    bool m_lastAlpha = false;
    uint32_t m_streamSize = 0; // a stream read reports this size when set
    std::string m_encoderPath;

private:
    bool Capture()
    {
        if (m_pending.size() == 4) m_pending.pop_front();
        m_pending.push_back(m_captures++);
        return true;
    }

    std::deque<int> m_pending;
    std::vector<uint8_t> m_frame;
    std::vector<uint8_t> m_compressed;
};

} // namespace TessTest
