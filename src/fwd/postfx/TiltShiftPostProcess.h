#pragma once
// "Tilt Shift": blurs the image by a screen-space gradient instead of by
// depth. The blur amount of a pixel is the mean of a gradient colour: a
// linked "Gradient 2D" node's, a linked image's, or the default gradient
// (sharp along the horizontal centre line, fully blurred at the top and
// bottom edges). Mode 0 gathers 64 taps of a jittered disc rotated by a
// per-pixel hash; mode 1 splats the image as soft (or textured) point
// sprites sized by the blur over three resolutions; mode 2 shows the
// gradient itself.

#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/familybase/BasePostProcessNode.h"

#include <array>
#include <cstdint>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class TiltShiftPostProcess : public Scenegraph::WithParameters<TiltShiftPostProcess, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "TiltShiftShader.fx";
    enum Mode : int32_t { kBlur = 0, kSprites = 1, kGradientOnly = 2 };
    static constexpr int32_t kSampleCount = 64;
    using SampleTable = std::array<std::array<float, 4>, kSampleCount>;

    TiltShiftPostProcess();
    ~TiltShiftPostProcess() override;

    // Registers while enabled, unless the camera is orthographic.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // The 64 jittered grid points of the disc, shuffled, as the effect's
    // sample table holds them: (x, y, |(x, y)|, |(x, y)| / sqrt(1.8)).
    static const SampleTable& GetSampleTable();
    // The per-pixel rotation of the sample disc (radians).
    static float PixelAngle(int32_t x, int32_t y, int32_t viewportWidth);

    BaseShader* GetOwnEffect() const { return m_ownEffect; }

    ImageNodeInput m_gradientNode{"Gradient Node", 1};
    Scenegraph::Envelope m_blurSize, m_maxSpriteSize, m_colourDifferenceThreshold;
    int32_t m_mode = kBlur;
    D3D11::Texture* m_spriteTexture = nullptr; // not owned

private:
    // The gradient of the linked node, the linked image or the default one.
    void BindGradientSource(BaseShader* effect, RenderContext* context);
    // Mode 1: the sprite pyramid and its composite.
    void RenderSprites(BaseShader* effect, D3D11::RenderTarget*& colourBuffer, RenderContext* context);

    BaseShader* m_ownEffect = nullptr; // one reference on the shared effect
};

inline constexpr Scenegraph::Parameter<TiltShiftPostProcess> kTiltShiftPostProcessParameters[] = {
        {&TiltShiftPostProcess::m_blurSize, "Blur Size", "1"},
        {&TiltShiftPostProcess::m_maxSpriteSize, "Max Sprite Size", "1"},
        {&TiltShiftPostProcess::m_colourDifferenceThreshold, "Colour Difference Threshold", "0.03"},
};
constexpr const auto& ParametersOf(const TiltShiftPostProcess*) { return kTiltShiftPostProcessParameters; }

} // namespace Tessarine::Fwd
