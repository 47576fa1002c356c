#pragma once
// "Strobe": flashes a constant colour (mode 0) or the colour minus the
// image (mode 1, the negative for white) over the layer on alternate
// phases, counted in frames (time mode 0: "Rate" frames a phase) or in
// seconds (time mode 1: "Rate" phases a second). The frame counter advances
// on every processed frame whose time step is not zero, so a paused scene
// holds its phase.

#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/postfxbase/ClassEffectHolder.h"

namespace Tessarine::Fwd {

class StrobePostProcess : public Scenegraph::WithParameters<StrobePostProcess, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "StrobePostProcessShader.fx";
    static constexpr const char* kTechnique = "ApplyStrobe";

    StrobePostProcess();
    ~StrobePostProcess() override;

    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // Whether a frame flashes. Frames: n = the whole part of rate + 0.002
    // (so an animated 1.9999999 counts as 2); the phase (frame / n) odd,
    // never for n below 1. Seconds: the whole part of rate x time odd.
    static bool IsFlashFrame(int32_t timeMode, float rate, uint32_t frame, float time);

    BaseShader* GetOwnEffect() const { return m_ownEffect.Get(); }

    Scenegraph::Envelope m_rate;
    int32_t m_strobeMode = 0; // 0 constant colour, 1 invert
    int32_t m_timeMode = 0;   // 0 frames per phase, 1 phases per second
    float m_strobeColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t m_frameCounter = 0;

private:
    ClassEffectHolder m_ownEffect;
};

inline constexpr Scenegraph::Parameter<StrobePostProcess> kStrobePostProcessParameters[] = {
        {&StrobePostProcess::m_rate, "Rate"},
};
constexpr const auto& ParametersOf(const StrobePostProcess*) { return kStrobePostProcessParameters; }

} // namespace Tessarine::Fwd
