#pragma once
// "Halftone": a print screen of the layer. The image is resampled on a
// rotated square grid of dots, one point each, which a geometry shader
// turns into a quad whose area follows the ink coverage of one CMYK
// separation (or the brightness, in greyscale mode); the separations are
// drawn additively as coloured light on the background colour, each on its
// own screen angle. Dots are soft discs or texels of a halftone texture,
// optionally turned at random. Every instance shares "HalftoneShader".

#include "scenegraph/NodeInput.h"
#include "fwd/familybase/BasePostProcessNode.h"

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class HalftonePostProcess : public Scenegraph::WithParameters<HalftonePostProcess, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "HalftoneShader.fx";
    static constexpr int32_t kMinCellSize = 1;
    static constexpr int32_t kMaxCellSize = 10000;
    // CMYKCHANNEL of the greyscale screen.
    static constexpr uint32_t kGreyscaleChannel = 4;

    HalftonePostProcess();
    ~HalftonePostProcess() override;

    // "Colour Controller", then the base's inputs.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // The grid spacing in pixels: "Max Point Size" clamped to 1 to 10000.
    int32_t GetCellSize() const;
    // Dots per grid row for an image of the width (the grid is square and
    // spans twice the screen).
    static uint32_t GridSize(int32_t width, int32_t cellSize);
    // The separation colour of channel 0 to 3 before any ramp replaces it,
    // inverted as the invert flag says.
    static void SeparationColour(uint32_t channel, bool invert, float out[3]);
    // Whether the dot image needs the composite pass with the input.
    bool NeedsComposite() const;
    BaseShader* GetOwnEffect() const { return m_ownEffect; }

    Scenegraph::Envelope m_maxPointSize, m_pointScale, m_rotationRandomness;
    Scenegraph::NodeInput m_colourController{"Colour Controller", 1000};
    int32_t m_invertColour = 0;
    int32_t m_greyscale = 0;
    float m_tintColour[4] = {1, 1, 1, 1};
    float m_backgroundColour[4] = {0, 0, 0, 0};
    D3D11::Texture* m_halftoneTexture = nullptr; // not owned

private:
    BaseShader* AcquireOwnEffect();
    void DrawScreen(BaseShader* effect, const char* technique, RenderContext* context, D3D11::RenderTarget* target,
                    uint32_t channel, float angle, const float colour[3], uint32_t points);

    BaseShader* m_ownEffect = nullptr; // one reference on the shared effect
};

using HalftonePostProcessParameter = Scenegraph::Parameter<HalftonePostProcess>;
inline constexpr HalftonePostProcessParameter kHalftoneParameters[] = {
        {&HalftonePostProcess::m_maxPointSize, "Max Point Size", "8"},
        HalftonePostProcessParameter{&HalftonePostProcess::m_pointScale, "Point Scale", "1"}.Feeds("POINTSCALE"),
        HalftonePostProcessParameter{&HalftonePostProcess::m_rotationRandomness, "Rotation Randomness"}.Feeds(
                "ROTATIONRANDOMNESS"),
};
constexpr const auto& ParametersOf(const HalftonePostProcess*) { return kHalftoneParameters; }

} // namespace Tessarine::Fwd
