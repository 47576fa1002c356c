#pragma once
// A node that holds the frames before this one (the post effects' frame
// delay), which the video's frame-delay source shows.

#include <cstdint>

namespace Tessarine::D3D11 {
class RenderTarget;
}

namespace Tessarine::Fwd {

class RenderContext;

class DelayedFrames {
public:
    virtual ~DelayedFrames() = default;
    // A copy of the frame held at the index; null past the frames it holds.
    virtual D3D11::RenderTarget* CopyOfDelayedFrame(uint32_t index, RenderContext* context) = 0;
};

} // namespace Tessarine::Fwd
