/*
 * Delays the colour buffer by a whole number of frames, holding past frames in a ring of buffers
 * borrowed from the render target cache. Slot 0 is the newest frame and slot delay - 1 the one due
 * for display. Each call of ProcessColourBuffer limits the delay to the memory budget, takes out
 * the due frame, moves the others back one slot, stores the input and swaps the caller's buffer
 * for the due frame. Every borrowed buffer has one owner, the ring or the caller, and the swap
 * passes that ownership between them.
 */
#include "fwd/postfx/FrameDelayPostProcessNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_frameDelayPostProcessNodeParametersListed =
        Scenegraph::ListParameterTable("FrameDelayPostProcessNode", kFrameDelayPostProcessNodeParameters);

constexpr const char* kSource = "PostProcess\\FrameDelayPostProcessNode";

D3D11::RenderTargetCache* DelayCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

} // namespace

FrameDelayPostProcessNode::FrameDelayPostProcessNode()
{
    Scenegraph::NameParameters(*this, kFrameDelayPostProcessNodeParameters);
}

FrameDelayPostProcessNode::~FrameDelayPostProcessNode() { ReleaseFrameResources(); }

// Fractions are dropped, so 2.9 gives 2 and 0.5 gives 0. The negated test also sends NaN to 0, and
// the upper bound comes before the cast because converting a float too large for the integer is
// undefined.
uint32_t FrameDelayPostProcessNode::DelayFromValue(float value)
{
    if (!(value > 0.0f)) return 0;
    if (value >= float(kMaxFrames)) return kMaxFrames;
    return uint32_t(value);
}

// Widened to 64 bits before multiplying so that large frames don't overflow. BC1 takes half a byte
// a pixel over whole 4 x 4 blocks: 1918 x 1078 counts as 1920 x 1080, or 1036800 bytes.
uint64_t FrameDelayPostProcessNode::FrameBytes(uint32_t width, uint32_t height, Platform::Gpu::Format format,
                                               int32_t bufferFormat)
{
    if (bufferFormat == kFormatGreyscale) return uint64_t(width) * height;
    if (bufferFormat == kFormatBC1) return uint64_t(BlockAlignedSize(width)) * BlockAlignedSize(height) / 2;
    const uint64_t texel = std::max<uint32_t>(D3D11::RenderTargetCache::FormatBytesPerPixel(format), 1);
    return uint64_t(width) * height * texel;
}

const FrameDelayPostProcessNode::DelayedFrame* FrameDelayPostProcessNode::GetFrame(uint32_t index) const
{
    if (index >= kMaxFrames || !m_ring[index].m_texture) return nullptr;
    return &m_ring[index];
}

D3D11::RenderTarget* FrameDelayPostProcessNode::CopyOfDelayedFrame(uint32_t index, RenderContext* context)
{
    return index < GetDelayCount() ? CopyOfFrame(index, context) : nullptr;
}

// Expands a stored frame into an 8-bit RGBA target that passes to the caller, while the ring keeps
// its entry. The frame's own format picks the path, not m_bufferFormat, since older entries may
// predate a change of that setting.
D3D11::RenderTarget* FrameDelayPostProcessNode::CopyOfFrame(uint32_t index, RenderContext* context)
{
    const DelayedFrame* frame = GetFrame(index);
    D3D11::RenderTargetCache* cache = DelayCache();
    if (!frame || !cache) return nullptr;
    D3D11::RenderTarget* copy = cache->GetRenderTarget(int32_t(frame->m_width), int32_t(frame->m_height),
                                                       Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    if (!copy) return nullptr;
    if (frame->m_target && frame->m_target->GetFormat() == Platform::Gpu::FORMAT_R8_UNORM) {
        m_vision.CopyTargetFromR8Greyscale(copy, frame->m_texture, context);
    } else if (frame->m_texture->GetWidth() == frame->m_width && frame->m_texture->GetHeight() == frame->m_height) {
        m_vision.CopyTarget(copy, frame->m_texture, context, false, false);
    } else {
        // A compressed frame's blocks may cover more than the image.
        const int32_t area[4] = {0, 0, int32_t(frame->m_width), int32_t(frame->m_height)};
        m_vision.CopyRegion(copy, frame->m_texture, area, area, context);
    }
    return copy;
}

// Where there is a target, m_texture is that target's own texture, so only the target goes back to
// the cache. Compressed frames have no target and return through the texture list.
void FrameDelayPostProcessNode::ReleaseEntry(DelayedFrame& entry)
{
    D3D11::RenderTargetCache* cache = DelayCache();
    if (cache) {
        if (entry.m_target) cache->UnlockRenderTarget(entry.m_target);
        else if (entry.m_texture) cache->UnlockCacheEntry(cache->GetTextureList(), entry.m_texture);
    }
    entry = DelayedFrame{};
}

void FrameDelayPostProcessNode::ReleaseFrameResources()
{
    for (DelayedFrame& entry : m_ring)
        if (entry.m_texture || entry.m_target) ReleaseEntry(entry);
}

// At least one frame is allowed, even if it alone exceeds the budget. With a budget of 100 MiB,
// 1920 x 1080 at 4 bytes a pixel (8294400 bytes) fits 12 times. m_recordedLimit stops the same
// warning from repeating every frame; a delay that fits resets it to kMaxFrames, a limit no delay
// can exceed.
uint32_t FrameDelayPostProcessNode::LimitToBudget(uint32_t delay, const D3D11::RenderTarget* input)
{
    const uint64_t bytes = FrameBytes(input->GetWidth(), input->GetHeight(), input->GetFormat(), m_bufferFormat);
    const uint64_t fitting = std::max<uint64_t>(m_byteBudget / std::max<uint64_t>(bytes, 1), 1);
    const uint32_t limit = uint32_t(std::min<uint64_t>(fitting, kMaxFrames));
    if (delay > limit && limit != m_recordedLimit) {
        TESS_LOG(Core::LogLevel::Warning, kSource, "delay <= limit")
                << "Frame Delay: a delay of " << delay << " frames of " << input->GetWidth() << " x "
                << input->GetHeight() << " needs " << (bytes * delay) / (1024 * 1024) << " MiB, over the budget of "
                << m_byteBudget / (1024 * 1024) << " MiB; delaying by " << limit << " frames";
        m_recordedLimit = limit;
    }
    if (delay <= limit) m_recordedLimit = kMaxFrames;
    return std::min(delay, limit);
}

// Returns an empty entry when a buffer can't be had or compression fails. The ring then has a gap,
// and when that slot falls due the input is shown undelayed. With keepInput the full format stores
// the input target itself instead of a clone.
FrameDelayPostProcessNode::DelayedFrame FrameDelayPostProcessNode::StoreFrame(D3D11::RenderTarget* input,
                                                                               bool keepInput, RenderContext* context)
{
    DelayedFrame entry;
    entry.m_width = input->GetWidth();
    entry.m_height = input->GetHeight();
    D3D11::RenderTargetCache* cache = DelayCache();
    if (!cache) return DelayedFrame{};
    if (m_bufferFormat == kFormatGreyscale) {
        entry.m_target = cache->GetRenderTarget(int32_t(entry.m_width), int32_t(entry.m_height),
                                                Platform::Gpu::FORMAT_R8_UNORM, 1);
        if (entry.m_target) m_vision.GreyscaleToTarget(entry.m_target, input->GetTexture(), context, 1.0f, 0.0f);
    } else if (m_bufferFormat == kFormatBC1) {
        // The blocks cover the image rounded up to 4, the size the
        // compressor codes.
        entry.m_texture = cache->GetTexture(BlockAlignedSize(entry.m_width), BlockAlignedSize(entry.m_height),
                                            Platform::Gpu::FORMAT_BC1_UNORM, Platform::Gpu::FORMAT_BC1_UNORM, 1,
                                            false, Platform::Gpu::FORMAT_UNKNOWN);
        if (entry.m_texture && !m_encoder.CompressDXT1(entry.m_texture, input->GetTexture(), context, false)) {
            cache->UnlockCacheEntry(cache->GetTextureList(), entry.m_texture);
            entry.m_texture = nullptr;
        }
        return entry.m_texture ? entry : DelayedFrame{};
    } else {
        entry.m_target = keepInput ? input : m_vision.CloneTarget(input->GetTexture(), context);
    }
    if (!entry.m_target) return DelayedFrame{};
    entry.m_texture = entry.m_target->GetTexture();
    return entry;
}

void FrameDelayPostProcessNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context) return;
    D3D11::RenderTargetCache* cache = DelayCache();
    if (!cache) return;
    const uint32_t delay = LimitToBudget(DelayFromValue(m_numDelayFrames.GetValue()), colourBuffer);
    m_delayCount = delay;
    if (delay == 0) {
        ReleaseFrameResources();
        return;
    }

    // The frame of `delay` frames ago.
    D3D11::RenderTarget* result = nullptr;
    // With a delay of 3, slot 2 holds the input of three calls ago. It is empty while the ring
    // fills or after the delay was raised, and then result stays null.
    DelayedFrame& due = m_ring[delay - 1];
    // A full frame is handed over itself (a grey one, kept before the
    // format changed, is expanded like the others).
    if (due.m_target && m_bufferFormat == kFormatFull && due.m_target->GetFormat() != Platform::Gpu::FORMAT_R8_UNORM) {
        result = due.m_target;
        // Emptied without unlocking, as the target now belongs to result; the release loop below
        // would otherwise return it to the cache.
        due = DelayedFrame{};
    } else if (due.m_texture) {
        result = CopyOfFrame(delay - 1, context);
        ReleaseEntry(due);
    }

    // Everything from the due entry on goes; the rest moves one frame back.
    for (uint32_t i = delay - 1; i < kMaxFrames; ++i)
        if (m_ring[i].m_texture || m_ring[i].m_target) ReleaseEntry(m_ring[i]);
    // With a delay of 3, slots 0 and 1 move to 1 and 2, back to front so that none is overwritten
    // before it has moved. Slot 0 is then cleared so that two slots never own one frame.
    std::move_backward(m_ring, m_ring + delay - 1, m_ring + delay);
    m_ring[0] = DelayedFrame{};

    // The ring may take over the input only if the caller gets another buffer in exchange. Without
    // a result the caller goes on using the input, so a clone is stored.
    const bool keepInput = result && m_bufferFormat == kFormatFull;
    m_ring[0] = StoreFrame(colourBuffer, keepInput, context);
    const bool inputKept = keepInput && m_ring[0].m_target == colourBuffer;

    if (result) {
        // An input that was copied, or could not be stored, has no owner left once the caller's
        // pointer changes, so it goes back to the cache here.
        if (!inputKept) cache->UnlockRenderTarget(colourBuffer);
        colourBuffer = result;
    } else if (m_bufferFormat == kFormatGreyscale && m_ring[0].m_target) {
        // The greyscale store always shows its 8-bit version.
        D3D11::RenderTarget* grey = cache->GetRenderTarget(int32_t(colourBuffer->GetWidth()),
                                                           int32_t(colourBuffer->GetHeight()),
                                                           Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        if (grey) {
            m_vision.CopyTargetFromR8Greyscale(grey, m_ring[0].m_texture, context);
            cache->UnlockRenderTarget(colourBuffer);
            colourBuffer = grey;
        }
    }
}

} // namespace Tessarine::Fwd
