/*
 * Passes captured video frames to the GPU through a ring of staging textures, with log lines
 * around the first frame. UpdateTexture runs on the capture thread and writes under the ring's
 * lock, while Upload runs on the render thread and publishes what was written. CreateTextures has
 * to succeed before either has any effect.
 */
#include "d3d11/MediaFoundationCaptureTexture.h"

#include "core/system/LogMessage.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdio>

namespace Tessarine::D3D11 {

namespace {
constexpr const char* kMediaFoundationCaptureTextureSource = "MediaFoundationHandler";
} // namespace

MediaFoundationCaptureTexture::~MediaFoundationCaptureTexture() { m_ring.Release(); }

bool MediaFoundationCaptureTexture::CreateTextures(uint32_t width, uint32_t height)
{
    TESS_LOG(Core::LogLevel::Info, kMediaFoundationCaptureTextureSource, "") << "Creating Media Foundation textures : " << width << " x "
                                               << height << ", " << uint32_t(Platform::Gpu::FORMAT_B8G8R8X8_UNORM);
    if (!m_ring.Create(width, height)) return false;
    TESS_LOG(Core::LogLevel::Info, kMediaFoundationCaptureTextureSource, "") << "Created Media Foundation textures.";
    return true;
}

bool MediaFoundationCaptureTexture::UpdateTexture(const void* pixels, uint32_t byteCount)
{
    Core::CriticalSection& lock = m_ring.GetLock();
    lock.Enter();
    // Decided once before the write, so the lines before and after it belong to the same frame.
    const bool trace = m_traceUpdate && pixels && byteCount && m_ring.GetMappedData();
    if (trace) {
        char line[160];
        std::snprintf(line, sizeof(line), "%p %p %d %d %d, %d %d", pixels, m_ring.GetMappedData(),
                      int(m_ring.GetWidth()), int(m_ring.GetHeight()), int(m_ring.GetMappedPitch()), int(byteCount),
                      int(m_ring.GetWidth() * m_ring.GetHeight() * 4));
        TESS_LOG(Core::LogLevel::Info, kMediaFoundationCaptureTextureSource, "") << "UpdateTexture ";
        TESS_LOG(Core::LogLevel::Info, kMediaFoundationCaptureTextureSource, "") << line;
    }
    if (m_ring.Write(pixels, byteCount) && trace) {
        TESS_LOG(Core::LogLevel::Info, kMediaFoundationCaptureTextureSource, "") << "UpdateTexture done";
        // Cleared only after a successful write; if the ring refuses the frame, the next one is
        // traced again.
        m_traceUpdate = false;
    }
    lock.Leave();
    // True even when the ring took nothing, so the result does not tell a caller whether the frame
    // was kept.
    return true;
}

void MediaFoundationCaptureTexture::Upload()
{
    if (!m_ring.GetTexture()) return;
    // Read before Publish, so that both log lines go by the same answer.
    const bool first = m_ring.GetFramesAsked() == 0;
    if (first) TESS_LOG(Core::LogLevel::Info, kMediaFoundationCaptureTextureSource, "") << "Requesting first capture frame.";
    m_ring.Publish(kMediaFoundationCaptureTextureSource, "Sending first capture frame.");
    if (first) TESS_LOG(Core::LogLevel::Info, kMediaFoundationCaptureTextureSource, "") << "Done requesting first capture frame.";
}

} // namespace Tessarine::D3D11
