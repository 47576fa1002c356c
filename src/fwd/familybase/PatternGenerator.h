#pragma once
// A node that draws a pattern into an image someone else owns (a generator
// child of a video-processing node, or linked to its masks), blended by its
// own mode, and says when its parameters changed. The render core asks for it
// with dynamic_cast; another node draws nothing and never counts as changed.

namespace Tessarine::D3D11 {
class RenderTarget;
}

namespace Tessarine::Fwd {

class RenderContext;

class PatternGenerator {
public:
    // Draws the pattern into the image in the slot (which it may replace).
    virtual void EmitPattern2D(RenderContext* context, D3D11::RenderTarget*& colour) = 0;
    // Whether the parameters changed since they were last cleared; and the
    // clearing.
    virtual bool PatternParametersChanged() const = 0;
    virtual void ClearPatternParametersChanged() = 0;

protected:
    ~PatternGenerator() = default;
};

} // namespace Tessarine::Fwd
