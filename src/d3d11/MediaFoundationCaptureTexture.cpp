#include "d3d11/MediaFoundationCaptureTexture.h"

#include "core/system/LogMessage.h"
#include "d3d11/DeviceAccess.h"
#include "d3d11/FrameRows.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <cstdio>

namespace Tessarine::D3D11 {

namespace {
constexpr const char* kSource = "MediaFoundationHandler";
constexpr auto kFormat = Platform::Gpu::FORMAT_B8G8R8X8_UNORM;
} // namespace

MediaFoundationCaptureTexture::~MediaFoundationCaptureTexture()
{
    ReleaseTextures();
}

void MediaFoundationCaptureTexture::ReleaseTextures()
{
    m_lock.Enter();
    if (m_mappedData && m_staging[m_ringIndex]) m_staging[m_ringIndex]->Unlock(0);
    m_mappedData = nullptr;
    m_mappedPitch = 0;
    for (Texture*& staging : m_staging) {
        if (staging) staging->Release();
        staging = nullptr;
    }
    if (m_gpuTexture) m_gpuTexture->Release();
    m_gpuTexture = nullptr;
    m_lock.Leave();
}

bool MediaFoundationCaptureTexture::CreateTextures(uint32_t width, uint32_t height)
{
    TESS_LOG(Core::LogLevel::Info, kSource, "") << "Creating Media Foundation textures : " << width << " x "
                                               << height << ", " << uint32_t(kFormat);
    ReleaseTextures();
    m_lock.Enter();
    m_gpuTexture = new Texture();
    bool created = m_gpuTexture->Create(width, height, 1, kFormat, false, nullptr, 0, Platform::Gpu::FORMAT_UNKNOWN,
                                        false, Platform::Gpu::FORMAT_UNKNOWN);
    for (uint32_t i = 0; i < kRingSize && created; ++i) {
        m_staging[i] = new Texture();
        created = m_staging[i]->CreateStaging(width, height, kFormat);
    }
    m_width = width;
    m_height = height;
    m_ringIndex = 0;
    m_newFrame = false;
    if (created) created = m_staging[0]->Lock(0, &m_mappedData, &m_mappedPitch);
    m_lock.Leave();
    if (!created) {
        ReleaseTextures();
        return false;
    }
    TESS_LOG(Core::LogLevel::Info, kSource, "") << "Created Media Foundation textures.";
    return true;
}

bool MediaFoundationCaptureTexture::UpdateTexture(const void* pixels, uint32_t byteCount)
{
    m_lock.Enter();
    if (m_gpuTexture && m_mappedData && m_mappedPitch && pixels && byteCount) {
        if (m_traceUpdate) {
            char line[160];
            std::snprintf(line, sizeof(line), "%p %p %d %d %d, %d %d", pixels, m_mappedData, int(m_width),
                          int(m_height), int(m_mappedPitch), int(byteCount), int(m_width * m_height * 4));
            TESS_LOG(Core::LogLevel::Info, kSource, "") << "UpdateTexture ";
            TESS_LOG(Core::LogLevel::Info, kSource, "") << line;
        }
        CopyFrameRows(m_mappedData, m_mappedPitch, pixels, m_width * 4, m_height, byteCount);
        ++m_framesCaptured;
        m_newFrame = true;
        if (m_traceUpdate) TESS_LOG(Core::LogLevel::Info, kSource, "") << "UpdateTexture done";
        m_traceUpdate = false;
    }
    m_lock.Leave();
    return true;
}

void MediaFoundationCaptureTexture::Upload()
{
    if (!m_gpuTexture) return;
    const bool first = m_framesAsked == 0;
    if (first) TESS_LOG(Core::LogLevel::Info, kSource, "") << "Requesting first capture frame.";
    Texture* finished = nullptr;
    m_lock.Enter();
    if (m_newFrame) {
        if (m_framesSent == 0) TESS_LOG(Core::LogLevel::Info, kSource, "") << "Sending first capture frame.";
        finished = m_staging[m_ringIndex];
        finished->Unlock(0);
        m_ringIndex = (m_ringIndex + 1) % kRingSize;
        if (!m_staging[m_ringIndex]->Lock(0, &m_mappedData, &m_mappedPitch)) {
            m_mappedData = nullptr; // no more frames are taken until the next publish
            m_mappedPitch = 0;
        }
        m_newFrame = false;
    }
    m_lock.Leave();
    if (finished) {
        if (Platform::Gpu::Context* context = GetGpuContext())
            context->CopyResource(m_gpuTexture->GetTexture(), finished->GetTexture());
        ++m_framesSent;
    }
    ++m_framesAsked;
    if (first) TESS_LOG(Core::LogLevel::Info, kSource, "") << "Done requesting first capture frame.";
}

} // namespace Tessarine::D3D11
