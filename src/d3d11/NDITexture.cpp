/*
 * Holds one set of textures for NDI frames and moves pixels through its staging ring in either
 * direction. Receiving takes two steps: UpdateTexture fills the staging texture at the ring index
 * and marks it pending, then Upload copies it to the GPU texture and advances. Sending uses
 * ReadBack alone, which reads one staging texture and queues a copy of the render target into the
 * next. Both directions share the ring index.
 */
#include "d3d11/NDITexture.h"

#include "core/system/LogMessage.h"
#include "d3d11/DeviceAccess.h"
#include "d3d11/FrameRows.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Tessarine::D3D11 {

namespace {
constexpr const char* kSource = "NDIHandler";
}

bool NDITexture::s_traceUpdate = true;

NDITexture::~NDITexture()
{
    ReleaseTextures();
}

void NDITexture::ReleaseTextures()
{
    for (Texture*& staging : m_staging) {
        if (staging) staging->Release();
        // Nulling the pointers lets CreateTextures and the destructor both call this without
        // releasing a texture twice.
        staging = nullptr;
    }
    if (m_gpuTexture) m_gpuTexture->Release();
    m_gpuTexture = nullptr;
}

bool NDITexture::CreateTextures(uint32_t width, uint32_t height, Platform::Gpu::Format format)
{
    TESS_LOG(Core::LogLevel::Info, kSource, "") << "Creating NDI textures : " << width << " x " << height << ", "
                                               << uint32_t(format);
    ReleaseTextures();
    m_gpuTexture = new Texture();
    bool created = m_gpuTexture->Create(width, height, 1, format, false, nullptr, 0, Platform::Gpu::FORMAT_UNKNOWN,
                                        false, Platform::Gpu::FORMAT_UNKNOWN);
    // Stops at the first staging texture that fails; the clean-up below then drops the whole set.
    for (uint32_t i = 0; i < m_ringSize && created; ++i) {
        m_staging[i] = new Texture();
        created = m_staging[i]->CreateStaging(width, height, format);
    }
    if (!created) ReleaseTextures(); // UpdateTexture and Upload then do nothing
    // Stored whether or not creation worked; the handler's pool search compares these fields.
    m_width = width;
    m_height = height;
    m_format = format;
    m_ringIndex = 0;
    TESS_LOG(Core::LogLevel::Info, kSource, "") << "Created NDI textures.";
    return true;
}

bool NDITexture::UpdateTexture(const void* pixels, uint32_t byteCount)
{
    if (!pixels || !byteCount || !m_gpuTexture) return true;
    Texture* staging = m_staging[m_ringIndex];
    if (!staging->Lock(0, &m_mappedData, &m_mappedPitch)) return true;
    const uint32_t rowBytes = m_width * 4;
    if (s_traceUpdate) {
        char line[160];
        std::snprintf(line, sizeof(line), "%p %p %d %d %d, %d %d", pixels, m_mappedData, int(m_width),
                      int(m_height), int(m_mappedPitch), int(byteCount), int(m_width * m_height * 4));
        TESS_LOG(Core::LogLevel::Info, kSource, "") << "NDI: UpdateTexture ";
        TESS_LOG(Core::LogLevel::Info, kSource, "") << line;
    }
    // The source rows are packed at width x 4 bytes, while the mapped rows are a pitch apart,
    // which may be more. A width of 100 gives 400 source bytes per row.
    CopyFrameRows(m_mappedData, m_mappedPitch, pixels, rowBytes, m_height, byteCount);
    staging->Unlock(0);
    m_mappedData = nullptr;
    ++m_framesWritten;
    m_pending = true;
    if (s_traceUpdate) {
        TESS_LOG(Core::LogLevel::Info, kSource, "") << "NDI: UpdateTexture done";
        s_traceUpdate = false;
    }
    return true;
}

void NDITexture::Upload()
{
    const bool first = m_uploadCalls == 0;
    if (first) TESS_LOG(Core::LogLevel::Info, kSource, "") << "Requesting first NDI receiver frame.";
    ++m_uploadCalls;
    Platform::Gpu::Context* context = GetGpuContext();
    if (m_pending && m_gpuTexture && context) {
        // Reads the staging texture that UpdateTexture filled at this same index, so the ring may
        // only advance after the copy.
        context->CopyResource(m_gpuTexture->GetTexture(), m_staging[m_ringIndex]->GetTexture());
        ++m_framesCopied;
        m_pending = false;
    }
    // Advances even when nothing was pending.
    m_ringIndex = (m_ringIndex + 1) % m_ringSize;
    if (first) TESS_LOG(Core::LogLevel::Info, kSource, "") << "Done requesting first NDI receiver frame.";
}

void NDITexture::ReadBack(RenderTarget* target, uint8_t* destination, uint32_t byteCount)
{
    Platform::Gpu::Context* context = GetGpuContext();
    if (!target || !target->GetTexture() || !destination || !m_gpuTexture || !context) return;
    void* data = nullptr;
    uint32_t pitch = 0;
    Texture* staging = m_staging[m_ringIndex];
    if (staging->LockRead(0, &data, &pitch, true)) {
        const uint32_t rowBytes = m_width * 4;
        // Limits the pixels read from a row to what the mapped pitch holds.
        const uint32_t pixels = std::min(rowBytes, pitch) / 4;
        uint64_t written = 0;
        for (uint32_t y = 0; y < m_height && written < byteCount; ++y) {
            const uint8_t* in = static_cast<const uint8_t*>(data) + uint64_t(y) * pitch;
            uint8_t* out = destination + written;
            // The last row may be cut short by the buffer. With width 4 and byteCount 40, rows 0
            // and 1 take 4 pixels each, then row 2 has 8 bytes left and takes 2. The loop
            // condition keeps the subtraction from going below zero.
            const uint32_t count = uint32_t(std::min<uint64_t>(pixels, (byteCount - written) / 4));
            for (uint32_t x = 0; x < count; ++x) {
                out[x * 4 + 0] = in[x * 4 + 2];
                out[x * 4 + 1] = in[x * 4 + 1];
                out[x * 4 + 2] = in[x * 4 + 0];
                out[x * 4 + 3] = in[x * 4 + 3];
            }
            // Counts a full row even if fewer pixels were copied, so destination rows stay width x
            // 4 bytes apart.
            written += rowBytes;
        }
        staging->Unlock(0);
    }
    m_ringIndex = (m_ringIndex + 1) % m_ringSize;
    // The target goes into the staging texture that the next call reads. With a ring of two, one
    // call reads 0 and fills 1, and the next reads 1 and fills 0. CopyResource needs matching
    // sizes and compatible formats, which the handler ensures by asking for a set with the
    // target's own.
    context->CopyResource(m_staging[m_ringIndex]->GetTexture(), target->GetTexture()->GetTexture());
}

} // namespace Tessarine::D3D11
