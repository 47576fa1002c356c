#pragma once
// Accumulates the sub-frames of a motion-blurred frame into a 16-bit float
// target and resolves their mean into the bound target
// (MotionBlurAccumulation.fx). The effect is made on first use; a failed
// compile is reported once and the frame then shows nothing blurred.

#include "core/system/Ref.h"
#include "fwd/render/BaseShader.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class RenderTarget;
}

namespace Tessarine::Fwd {

class MotionBlurAccumulator {
public:
    // Adds the sub-frame's colour into the accumulation target; the first
    // sub-frame replaces its content.
    void Accumulate(D3D11::RenderTarget* subFrame, D3D11::RenderTarget* accumulation, bool first);
    // Draws accumulation / count into the target bound now.
    void Resolve(D3D11::RenderTarget* accumulation, int32_t count);

    // Sub-pixel jitter (in clip units) of sub-frame n, for a back buffer of
    // the given size: within +-0.8 / extent on each axis.
    static void SubFrameJitter(uint32_t n, float width, float height, float out[2]);

private:
    bool EnsureEffect();

    Core::Ref<BaseShader> m_effect;
    bool m_failed = false;
};

} // namespace Tessarine::Fwd
