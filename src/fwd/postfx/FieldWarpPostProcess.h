#pragma once
// "Field Warp": the layer image bent by a simulated 2D field. The first
// linked field that is enabled, in its time range and has a texture gives a
// two-component offset per pixel: along the direction from the image
// centre (a field's own texture) or directly as a velocity (a flow field's
// flow, or a field's velocities when "Use Velocities" is set). Content
// drawn in from outside the image fades to black over the outer 2 %.
// "Inner Radius" and "Outer Radius" are kept but do not change the image.
// The output keeps the input's sample count.

#include "fwd/postfx/ImageWarpNode.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class FieldWarpPostProcess : public Scenegraph::WithParameters<FieldWarpPostProcess, ImageWarpNode> {
public:
    static constexpr const char* kEffectName = "FieldWarpShader.fx";
    static constexpr const char* kTechnique = "ApplyDistort";
    static constexpr const char* kVelocityTechnique = "ApplyDistortAsVelocity";

    FieldWarpPostProcess();
    ~FieldWarpPostProcess() override;

    // "Source Field", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;
    // The field has no volume form.
    void ApplyToVolume(RenderContext*, D3D11::VolumeTexture**, D3D11::VolumeTexture**) override {}

    // The texture the warp reads (null: none), and whether it is a velocity.
    D3D11::Texture* FindSourceTexture(const RenderContext* context, bool& velocity) const;

    Scenegraph::NodeInput m_sourceField{"Source Field", Scenegraph::NodeInput::kMaxLinks};
    Scenegraph::Envelope m_amount, m_innerRadius, m_outerRadius;
    bool m_useVelocities = false;

protected:
    void BindWarpParameters(BaseShader* effect, RenderContext* context, bool volume) override;

private:
    D3D11::Texture* m_source = nullptr; // the pass's field texture, not owned
};

using FieldWarpPostProcessParameter = Scenegraph::Parameter<FieldWarpPostProcess>;
inline constexpr FieldWarpPostProcessParameter kFieldWarpPostProcessParameters[] = {
        FieldWarpPostProcessParameter{&FieldWarpPostProcess::m_amount, "Amount", "1"}.Feeds("AMOUNT"),
        {&FieldWarpPostProcess::m_innerRadius, "Inner Radius"},
        {&FieldWarpPostProcess::m_outerRadius, "Outer Radius", "1"},
};
constexpr const auto& ParametersOf(const FieldWarpPostProcess*) { return kFieldWarpPostProcessParameters; }

struct FieldWarpPostProcessType : Scenegraph::NodeTypeDeclaration<FieldWarpPostProcess> {
    using N = FieldWarpPostProcess;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"0ECA55CA-BE90-4916-BE87-01DBC6D96355",
                                                            "Field Warp",
                                                            "Field Warp Post Process",
                                                            "Post-FX::Warping",
                                                            0x808080,
                                                            "FwdFieldWarpPostProcess"};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kFieldWarpPostProcessParameters, &N::m_amount),
            Row::Of("Attributes", kFieldWarpPostProcessParameters, &N::m_innerRadius),
            Row::Of("Attributes", kFieldWarpPostProcessParameters, &N::m_outerRadius),
            Row{"Attributes", "Use Velocities", "0"}
                    .Copies(&N::m_useVelocities)
                    .Widget(Scenegraph::PropertyWidgets::WIDGET_CHECKBOX),
    };
};

} // namespace Tessarine::Fwd
