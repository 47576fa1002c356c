#pragma once
// "Cross Hatch": the layer redrawn as pen hatching. Each pixel's darkness,
// roughened by animated value noise, picks two neighbouring tiles of a
// strip of six hatch patterns (lightest first) and mixes them; a second
// noise turns the pattern per area. The hatching is blended with the input.
// Every instance shares the effect "CrossHatchShader".

#include "fwd/familybase/BasePostProcessNode.h"

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class CrossHatchPostProcess : public Scenegraph::WithParameters<CrossHatchPostProcess, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "CrossHatchShader.fx";
    // Tiles side by side in the hatch texture.
    static constexpr int32_t kHatchTileCount = 6;

    CrossHatchPostProcess();
    ~CrossHatchPostProcess() override;

    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // The pattern's offset at time t for the animation rate: a new
    // pseudo-random value in (-1, 1) whenever the time changes, 0 when
    // the rate or the time is 0.
    static float PatternOffset(float time, float rate);

    // The strip of hatch tiles (not owned; none hatches to black).
    void SetHatchTexture(D3D11::Texture* texture) { m_hatchTexture = texture; }
    D3D11::Texture* GetHatchTexture() const { return m_hatchTexture; }
    BaseShader* GetOwnEffect() const { return m_ownEffect; }

    // "Amount" and "Intensity" are handed to the effect, whose hatching
    // does not use them.
    Scenegraph::Envelope m_amount, m_hatchTextureScale, m_intensity, m_animationRate;

private:
    BaseShader* AcquireOwnEffect();

    D3D11::Texture* m_hatchTexture = nullptr;
    BaseShader* m_ownEffect = nullptr; // one reference on the shared effect
};

using CrossHatchPostProcessParameter = Scenegraph::Parameter<CrossHatchPostProcess>;
inline constexpr CrossHatchPostProcessParameter kCrossHatchParameters[] = {
        {&CrossHatchPostProcess::m_amount, "Amount", "1"},
        CrossHatchPostProcessParameter{&CrossHatchPostProcess::m_hatchTextureScale, "Hatch Texture Scale", "10"}.Feeds(
                "HATCHTEXTURESCALE"),
        {&CrossHatchPostProcess::m_intensity, "Intensity", "1.5"},
        CrossHatchPostProcessParameter{&CrossHatchPostProcess::m_animationRate, "Animation Rate", "1"}.Feeds(
                "ANIMATIONRATE"),
};
constexpr const auto& ParametersOf(const CrossHatchPostProcess*) { return kCrossHatchParameters; }

} // namespace Tessarine::Fwd
