#include "d3d11/Realsense2StreamerHandler.h"

#include "core/system/LogMessage.h"
#include "core/system/Realsense2Streamer.h"
#include "core/system/Thread.h"
#include "d3d11/DeviceAccess.h"
#include "d3d11/FrameRows.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <algorithm>

namespace Tessarine::D3D11 {

namespace {
constexpr const char* kSource = "Realsense2StreamerHandler";
constexpr auto kDepthFormat = Platform::Gpu::FORMAT_R16_UINT;
} // namespace

Realsense2StreamerHandler* Realsense2StreamerHandler::m_instance = nullptr;

Realsense2StreamerHandler::Realsense2StreamerHandler()
{
    if (Core::Realsense2Streamer::m_instance) Core::Realsense2Streamer::m_instance->LoadStreamingLibrary();
    TESS_ASSERT(m_instance == 0, kSource);
    AddDeviceListener(this);
    m_instance = this;
}

Realsense2StreamerHandler::~Realsense2StreamerHandler()
{
    TESS_ASSERT(m_instance == this, kSource);
    RemoveDeviceListener(this);
    for (StreamTextures& stream : m_streams) {
        if (stream.m_depth) stream.m_depth->Release();
        for (Texture* staging : stream.m_staging)
            if (staging) staging->Release();
    }
    if (m_instance == this) m_instance = nullptr;
}

Texture* Realsense2StreamerHandler::GetDepthTexture(uint32_t index) const
{
    return index < kMaxStreams ? m_streams[index].m_depth : nullptr;
}

bool Realsense2StreamerHandler::IsActive(uint32_t index) const
{
    return index < kMaxStreams && m_streams[index].m_active;
}

uint32_t Realsense2StreamerHandler::GetRingIndex(uint32_t index) const
{
    return index < kMaxStreams ? m_streams[index].m_ringIndex : 0;
}

void Realsense2StreamerHandler::UpdateAll()
{
    Core::Realsense2Streamer* streamer = Core::Realsense2Streamer::m_instance;
    if (!streamer) return;
    for (uint32_t i = 0; i < streamer->GetStreamCount() && i < kMaxStreams; ++i) Update(i);
}

void Realsense2StreamerHandler::Update(uint32_t index)
{
    Core::Realsense2Streamer* streamer = Core::Realsense2Streamer::m_instance;
    if (!streamer || index >= kMaxStreams) return;
    StreamTextures& textures = m_streams[index];
    textures.m_active = false;
    Core::Realsense2Stream* stream = index < streamer->GetStreamCount() ? streamer->GetStream(index) : nullptr;
    if (!stream) return;
    textures.m_active = true;
    if (!stream->m_depth || !stream->m_thread || !stream->m_newFrame || !stream->m_width || !stream->m_height)
        return;

    stream->m_thread->Lock();
    if (!textures.m_depth) {
        textures.m_depth = new Texture();
        bool created = textures.m_depth->Create(stream->m_width, stream->m_height, 1, kDepthFormat, false, nullptr, 0,
                                           Platform::Gpu::FORMAT_UNKNOWN, false, Platform::Gpu::FORMAT_UNKNOWN);
        for (Texture*& staging : textures.m_staging) {
            staging = new Texture();
            created = staging->CreateStaging(stream->m_width, stream->m_height, kDepthFormat) && created;
        }
        TESS_ASSERT(created, kSource);
    }
    // A stream whose size changed keeps its first textures: copy what fits.
    Texture* staging = textures.m_staging[textures.m_ringIndex];
    const uint32_t height = std::min(stream->m_height, staging->GetHeight());
    void* data = nullptr;
    uint32_t pitch = 0;
    bool mapped = staging->GetTexture() && staging->Lock(0, &data, &pitch);
    if (mapped) {
        CopyFrameRows(data, pitch, stream->m_depth, stream->m_width * 2, height,
                      uint64_t(stream->m_width) * 2 * height);
        staging->Unlock(0);
    }
    stream->m_thread->Unlock();

    Platform::Gpu::Context* context = GetGpuContext();
    if (mapped && context && textures.m_depth->GetTexture())
        context->CopyResource(textures.m_depth->GetTexture(), staging->GetTexture());
    textures.m_ringIndex = (textures.m_ringIndex + 1) % kRingSize;
    stream->m_newFrame = false;
}

} // namespace Tessarine::D3D11
