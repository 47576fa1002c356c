#pragma once
// "Frame Delay": shows the image of up to 2,500 frames ago. Each frame the
// current image goes into a ring (entry 0 the newest) and the entry of n
// frames before comes out, n from "Num Delay Frames". Frames are kept in
// the layer's own format, as 8-bit greyscale or as BC1 blocks (coded by an
// embedded block compressor). The ring is also bounded by a byte budget:
// a delay whose frames would not fit is shortened to the frames that do,
// with one record per change of that limit. Other nodes read the ring (the
// "Frame Delay Frame" video source, the random-tiles effect).

#include "fwd/postfx/BaseImagePostProcessNode.h"
#include "fwd/postfx/DXTCompressionPostProcess.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "fwd/video/DelayedFrames.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class FrameDelayPostProcessNode
    : public Scenegraph::WithParameters<FrameDelayPostProcessNode, BaseImagePostProcessNode>, public DelayedFrames {
public:
    static constexpr uint32_t kPrime = 2503;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BasePostProcessNode::kTypeId, kPrime);
    static constexpr uint32_t kMaxFrames = 2500;
    // Buffer formats.
    static constexpr int32_t kFormatFull = 0;
    static constexpr int32_t kFormatGreyscale = 1;
    static constexpr int32_t kFormatBC1 = 2;
    // Bytes the stored frames may take together unless set otherwise.
    static constexpr uint64_t kDefaultByteBudget = uint64_t(2) << 30;

    // A stored frame: a full-format or greyscale frame has both (the
    // texture is the target's), a compressed frame only the texture. The
    // size is the image's (a compressed texture may be larger).
    struct DelayedFrame {
        D3D11::Texture* m_texture = nullptr;
        D3D11::RenderTarget* m_target = nullptr;
        uint32_t m_width = 0;
        uint32_t m_height = 0;
    };

    FrameDelayPostProcessNode();
    ~FrameDelayPostProcessNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void ReleaseFrameResources() override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // The delay an envelope value asks for: its integer part, negative as
    // 0, at most 2,500.
    static uint32_t DelayFromValue(float value);
    // Bytes one stored frame of the size takes in the buffer format.
    static uint64_t FrameBytes(uint32_t width, uint32_t height, Platform::Gpu::Format format, int32_t bufferFormat);
    // The side of a BC1 frame's texture: the image's rounded up to 4.
    static uint32_t BlockAlignedSize(uint32_t size) { return (size + 3) & ~3u; }

    // ---- what other nodes read
    // The frames held: the delay of the last frame.
    uint32_t GetDelayCount() const { return m_delayCount; }
    // Frame i (0 the newest), null when it is not held.
    const DelayedFrame* GetFrame(uint32_t index) const;
    // The frames are single-channel (greyscale format).
    bool IsSingleChannel() const { return m_bufferFormat == kFormatGreyscale; }
    // Frame i as a new R8G8B8A8_UNORM target of the image's size borrowed
    // from the render-target cache (greyscale frames expanded, compressed
    // ones decoded); null when the frame is not held or nothing could be
    // borrowed.
    D3D11::RenderTarget* CopyOfFrame(uint32_t index, RenderContext* context);
    // CopyOfFrame, for the frames within the delay only.
    D3D11::RenderTarget* CopyOfDelayedFrame(uint32_t index, RenderContext* context) override;

    Scenegraph::Envelope m_numDelayFrames;
    uint32_t m_delayCount = 1;
    int32_t m_bufferFormat = kFormatFull;
    uint64_t m_byteBudget = kDefaultByteBudget;

private:
    // Gives the entry's resources back and empties it.
    void ReleaseEntry(DelayedFrame& entry);
    // The current image stored in the format; an empty entry when that fails.
    DelayedFrame StoreFrame(D3D11::RenderTarget* input, bool keepInput, RenderContext* context);
    // The delay the byte budget allows for frames of the input's kind.
    uint32_t LimitToBudget(uint32_t delay, const D3D11::RenderTarget* input);

    DelayedFrame m_ring[kMaxFrames];
    DXTCompressionPostProcess m_encoder;
    // The limit last recorded, so that each change is recorded once.
    uint32_t m_recordedLimit = kMaxFrames;
};

inline constexpr Scenegraph::Parameter<FrameDelayPostProcessNode> kFrameDelayPostProcessNodeParameters[] = {
        {&FrameDelayPostProcessNode::m_numDelayFrames, "Num Delay Frames"},
};
constexpr const auto& ParametersOf(const FrameDelayPostProcessNode*) { return kFrameDelayPostProcessNodeParameters; }

static_assert(FrameDelayPostProcessNode::kTypeId == kFrameDelayNodeTypeId);

} // namespace Tessarine::Fwd
