#pragma once
// "Screen Warp": a radial lens warp of the layer image. Points near the
// centre are pushed out (or pulled in) by "Amount", fully inside "Inner
// Radius" and fading out towards "Outer Radius"; the warped image's border
// fades to black. Drawn over a 512-row plane grid with the class-shared
// effect "ScreenWarpShader"; the output keeps the input's sample count.
// No falloff, mask, clock or volume form.

#include "fwd/postfx/ImageWarpNode.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Fwd {

class ScreenWarpPostProcess : public Scenegraph::WithParameters<ScreenWarpPostProcess, ImageWarpNode> {
public:
    static constexpr const char* kEffectName = "ScreenWarpShader.fx";
    static constexpr const char* kTechnique = "ApplyDistort";
    // The grid: one column, this many rows.
    static constexpr uint32_t kGridRows = 512;

    ScreenWarpPostProcess();
    ~ScreenWarpPostProcess() override;

    // Registers only while enabled.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    BaseGeometry* GetGrid() const { return m_grid; }

    Scenegraph::Envelope m_amount, m_innerRadius, m_outerRadius;

protected:
    void BindWarpParameters(BaseShader* effect, RenderContext* context, bool volume) override;

private:
    BaseGeometry* m_grid = nullptr; // owned, made on first use
};

using ScreenWarpPostProcessParameter = Scenegraph::Parameter<ScreenWarpPostProcess>;
inline constexpr ScreenWarpPostProcessParameter kScreenWarpPostProcessParameters[] = {
        ScreenWarpPostProcessParameter{&ScreenWarpPostProcess::m_amount, "Amount", "1"}.Feeds("AMOUNT"),
        ScreenWarpPostProcessParameter{&ScreenWarpPostProcess::m_innerRadius, "Inner Radius"}.Feeds("INNERRADIUS"),
        ScreenWarpPostProcessParameter{&ScreenWarpPostProcess::m_outerRadius, "Outer Radius", "1"}.Feeds("OUTERRADIUS"),
};
constexpr const auto& ParametersOf(const ScreenWarpPostProcess*) { return kScreenWarpPostProcessParameters; }

struct ScreenWarpPostProcessType : Scenegraph::NodeTypeDeclaration<ScreenWarpPostProcess> {
    using N = ScreenWarpPostProcess;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"0A6E9049-D843-42A4-BFD3-9F9D9ACEB12C",
                                                            "Screen Warp",
                                                            "Screen Warp Post Process",
                                                            "Post-FX::Warping",
                                                            0x808080,
                                                            "FwdScreenWarpPostProcess"};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kScreenWarpPostProcessParameters, &N::m_amount),
            Row::Of("Attributes", kScreenWarpPostProcessParameters, &N::m_innerRadius),
            Row::Of("Attributes", kScreenWarpPostProcessParameters, &N::m_outerRadius),
    };
};

} // namespace Tessarine::Fwd
