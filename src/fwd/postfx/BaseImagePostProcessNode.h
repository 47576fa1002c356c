#pragma once
// The base of the image post effects that work on a layer's finished colour
// image through the GPU image operations: each node owns one
// VisionProcessingUtils (its own instance, holding references on the shared
// vision effects) and applies itself by handing the layer's colour buffer
// to ProcessColourBuffer, which every member overrides.
//
// The contract of ProcessColourBuffer on top of BasePostProcessNode's: the
// buffer is a render target the layer holds; a member either leaves it
// untouched or borrows a new target from the render-target cache, draws
// into it, gives the input back and stores the new target in the buffer.
// Every temporary goes back before the call returns; an operation that
// yields no target leaves the buffer as it was.
//
// Vision operations lack the blend with the input that ends every effect
// shader; members whose operation yields a plain result finish with the
// two-step composite (CompositeResult): the result is drawn over the input
// under the render device's blend state for the colour blend mode, and that
// is laid over an untouched copy of the input with "Blend Amount" as alpha.
// Main (render) thread only.

#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/familybase/VisionProcessingUtils.h"

#include <cstdint>

namespace Tessarine::Fwd {

class BaseImagePostProcessNode : public BasePostProcessNode {
public:
    // The blend state the composite's second step lays the result with
    // (source alpha over the destination, the destination's alpha kept).
    static constexpr int32_t kCompositeBlendState = 10;
    // Passes of the repeated filters stop here whatever the count asks.
    static constexpr int32_t kMaxPasses = 10000;

    BaseImagePostProcessNode();
    ~BaseImagePostProcessNode() override;

    // The layer's colour buffer through ProcessColourBuffer; the context's
    // post-process targets are not bound.
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;

    VisionProcessingUtils& GetVision() { return m_vision; }

    // Where the composite's outcome is known without drawing it: the input
    // itself, or the result's colour with the input's alpha.
    enum class Shortcut { None, KeepInput, TakeResultColour };
    static Shortcut CompositeShortcut(int32_t colourMode, float amount);

    // The number of passes a float count asks for: its integer part when
    // positive, else 0, at most kMaxPasses.
    static int32_t PassCount(float value);

protected:
    // The two-step composite of the result over the colour buffer (the
    // result goes back to the cache, the buffer is replaced by the blended
    // copy). A null result leaves the buffer as it was; so does a missing
    // copy target, the result then going back unused. Where
    // CompositeShortcut knows the outcome the draws are skipped: the
    // input's alpha is written into the result, which takes the buffer's
    // place, or the buffer is kept.
    void CompositeResult(D3D11::RenderTarget*& colourBuffer, D3D11::RenderTarget* result, RenderContext* context);
    // Gives the buffer back and puts the result in its place; a null result
    // leaves the buffer.
    static void ReplaceWith(D3D11::RenderTarget*& colourBuffer, D3D11::RenderTarget* result);
    // Gives a borrowed target back to the render-target cache (null is ignored).
    static void GiveBackTarget(D3D11::RenderTarget* target);

    VisionProcessingUtils m_vision;
};

} // namespace Tessarine::Fwd
