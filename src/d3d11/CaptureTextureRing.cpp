/*
 * Passes frames from the capture thread to the render thread through a ring of staging textures.
 * Write fills the mapped one and raises m_newFrame; Publish swaps in the next and copies the
 * finished one. The lock guards the mapped pointer, its pitch and the flag, which change together.
 */
#include "d3d11/CaptureTextureRing.h"

#include "core/system/LogMessage.h"
#include "d3d11/FrameRows.h"

namespace Tessarine::D3D11 {

namespace {
constexpr auto kFormat = Platform::Gpu::FORMAT_B8G8R8X8_UNORM;
} // namespace

void CaptureTextureRing::Release()
{
    m_lock.Enter();
    if (m_mappedData) m_textures.Unmap();
    m_mappedData = nullptr;
    m_mappedPitch = 0;
    m_textures.Release();
    m_newFrame = false;
    m_lock.Leave();
}

bool CaptureTextureRing::Create(uint32_t width, uint32_t height)
{
    // Runs before the new size is stored, so Write finds no mapped texture until the new ring is
    // mapped.
    Release();
    m_lock.Enter();
    m_width = width;
    m_height = height;
    bool created = m_textures.Create(width, height, kFormat, kRingSize);
    if (created && !m_textures.Map(&m_mappedData, &m_mappedPitch)) {
        m_mappedData = nullptr;
        m_mappedPitch = 0;
        created = false;
    }
    m_lock.Leave();
    if (!created) Release();
    return created;
}

bool CaptureTextureRing::Write(const void* pixels, uint64_t byteCount)
{
    m_lock.Enter();
    const bool taken = m_textures.Exists() && m_mappedData && m_mappedPitch && pixels && byteCount;
    if (taken) {
        // Widened to 64 bits before multiplying; a 1920 x 1080 frame has 8294400 bytes.
        const uint64_t frameBytes = uint64_t(m_width) * 4 * m_height;
        CopyFrameRows(m_mappedData, m_mappedPitch, pixels, m_width * 4, m_height,
                      byteCount == kWholeFrame ? frameBytes : byteCount);
        ++m_framesCaptured;
        m_newFrame = true;
    }
    m_lock.Leave();
    return taken;
}

void CaptureTextureRing::Publish(const char* source, const char* firstSentLine)
{
    bool publish = false;
    uint32_t finished = 0;
    m_lock.Enter();
    if (m_newFrame && m_textures.Exists()) {
        if (firstSentLine && m_framesSent == 0) TESS_LOG(Core::LogLevel::Info, source, "") << firstSentLine;
        // Read before Advance, after which the index names the next texture.
        finished = m_textures.GetRingIndex();
        m_textures.Unmap();
        m_textures.Advance();
        // Still under the lock, so that Write cannot use the old pointer between the unmapping and
        // this new mapping.
        if (!m_textures.Map(&m_mappedData, &m_mappedPitch)) {
            m_mappedData = nullptr; // no frames are taken until the next publish
            m_mappedPitch = 0;
        }
        m_newFrame = false;
        publish = true;
    }
    m_lock.Leave();
    // The capture thread writes into the next texture meanwhile.
    if (publish) {
        m_textures.CopyToTexture(finished);
        ++m_framesSent;
    }
    ++m_framesAsked;
}

} // namespace Tessarine::D3D11
