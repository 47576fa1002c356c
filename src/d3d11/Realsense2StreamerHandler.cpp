/*
 * Brings depth frames received by network streams into GPU textures, one slot per stream.
 * UpdateAll walks the streams within the limit; Update copies a new frame into staging memory
 * under the stream's lock and then, outside it, into the texture that GetDepthTexture returns. The
 * library is loaded once, in the constructor, and the result decides whether ReportIfUnavailable
 * says anything.
 */
#include "d3d11/Realsense2StreamerHandler.h"

#include "core/system/NotAvailableNotice.h"
#include "core/system/Realsense2Streamer.h"
#include "core/system/Thread.h"
#include "d3d11/FrameRows.h"
#include "d3d11/Texture.h"

#include <algorithm>

namespace Tessarine::D3D11 {

namespace {
constexpr const char* kSource = "Realsense2StreamerHandler";
constexpr auto kDepthFormat = Platform::Gpu::FORMAT_R16_UINT;

// Runs before the handler registers with the device.
bool LoadStreaming()
{
    Core::Realsense2Streamer* streamer = Core::Realsense2Streamer::m_instance;
    return streamer && streamer->LoadStreamingLibrary();
}
} // namespace

// Bases are constructed before members, so LoadStreaming runs after the constructor of
// SingleDeviceHandler has finished.
Realsense2StreamerHandler::Realsense2StreamerHandler() : SingleDeviceHandler(kSource), m_available(LoadStreaming())
{}

void Realsense2StreamerHandler::ReportIfUnavailable()
{
    if (!m_available) Core::SayNotAvailableOnce(Core::NotAvailable::RealsenseStreams);
}

Texture* Realsense2StreamerHandler::GetDepthTexture(uint32_t index) const
{
    return index < kMaxStreams ? m_streams[index].m_depth.GetTexture() : nullptr;
}

bool Realsense2StreamerHandler::IsActive(uint32_t index) const
{
    return index < kMaxStreams && m_streams[index].m_active;
}

uint32_t Realsense2StreamerHandler::GetRingIndex(uint32_t index) const
{
    return index < kMaxStreams ? m_streams[index].m_depth.GetRingIndex() : 0;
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

    // The lock covers only the reading of the stream's size and pixels. The GPU copy waits until
    // it is released, so it does not hold up the stream's thread.
    stream->m_thread->Lock();
    StagedTexture& depth = textures.m_depth;
    if (!depth.Exists()) {
        TESS_ASSERT(depth.Create(stream->m_width, stream->m_height, kDepthFormat, kRingSize), kSource);
    }
    // A stream whose size changed keeps its first textures: copy what fits.
    void* data = nullptr;
    uint32_t pitch = 0;
    const bool mapped = depth.Exists() && depth.Map(&data, &pitch);
    if (mapped) {
        // Two bytes per depth value: with a 640 x 480 texture and a stream grown to 1280 x 720,
        // 480 rows of 2,560 bytes are offered, not 720.
        const uint32_t height = std::min(stream->m_height, depth.GetTexture()->GetHeight());
        CopyFrameRows(data, pitch, stream->m_depth, stream->m_width * 2, height,
                      uint64_t(stream->m_width) * 2 * height);
        depth.Unmap();
    }
    stream->m_thread->Unlock();

    if (mapped) depth.CopyToTexture();
    depth.Advance();
    stream->m_newFrame = false;
}

} // namespace Tessarine::D3D11
