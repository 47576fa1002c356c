#pragma once
// "Screen Warp": a radial lens warp of the layer image. Points near the
// centre are pushed out (or pulled in) by "Amount", fully inside "Inner
// Radius" and fading out towards "Outer Radius"; the warped image's border
// fades to black. Drawn over a 512-row plane grid with the class-shared
// effect "ScreenWarpShader"; the output keeps the input's sample count.

#include "fwd/postfx/BasePostProcessNode.h"

namespace Tessarine::Fwd {

class ScreenWarpPostProcess : public BasePostProcessNode {
public:
    static constexpr const char* kEffectName = "ScreenWarpShader.fx";
    static constexpr const char* kTechnique = "ApplyDistort";
    // The grid: one column, this many rows.
    static constexpr uint32_t kGridRows = 512;

    ScreenWarpPostProcess();
    ~ScreenWarpPostProcess() override;

    // Registers only while enabled.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // "Active", "Blend Amount", "Amount", "Inner Radius", "Outer Radius".
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    BaseShader* GetOwnEffect() const { return m_ownEffect; }
    BaseGeometry* GetGrid() const { return m_grid; }

    Scenegraph::Envelope m_amount{"Amount", 0.0f};
    Scenegraph::Envelope m_innerRadius{"Inner Radius", 0.0f};
    Scenegraph::Envelope m_outerRadius{"Outer Radius", 0.0f};

private:
    BaseShader* EffectInUse();

    BaseShader* m_ownEffect = nullptr; // one reference on the shared effect
    BaseGeometry* m_grid = nullptr;    // owned, made on first use
};

} // namespace Tessarine::Fwd
