#pragma once
// "Line Distortion": the layer's image turned into short coloured strokes.
// A compute pass picks a sparse random subset of the bright pixels on a
// 4-pixel grid and appends one line record each (start, signed length,
// hue-shifted colour); the records are drawn as soft quads, their count
// reaching the draw through an indirect argument buffer, onto a cleared
// target that replaces the image. "Blend Amount" has no effect.

#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/postfx/PostFxShape.h"
#include "fwd/postfxbase/ClassEffectHolder.h"
#include "scenegraph/NodeTypeDeclaration.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
}

namespace Tessarine::Fwd {

class LineDistortPostProcess : public Scenegraph::WithParameters<LineDistortPostProcess, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "LineDistortShader.fx";
    // Bytes of one line record: x, y, length, packed colour.
    static constexpr uint32_t kLineRecordBytes = 16;

    LineDistortPostProcess();
    ~LineDistortPostProcess() override;

    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // The draw arguments of the last frame (their vertex count is its line
    // count); null when they could not be made.
    D3D11::DrawIndirectArgumentBuffer* GetDrawArguments() const { return m_drawArguments; }
    BaseShader* GetOwnEffect() const { return m_ownEffect.Get(); }

    Scenegraph::Envelope m_amount, m_rotation, m_threshold, m_sparseness, m_lineWaveAmount, m_lineWidth;

private:
    ClassEffectHolder m_ownEffect;
    D3D11::DrawIndirectArgumentBuffer* m_drawArguments = nullptr; // one reference
};

using LineDistortPostProcessParameter = Scenegraph::Parameter<LineDistortPostProcess>;
inline constexpr LineDistortPostProcessParameter kLineDistortPostProcessParameters[] = {
        LineDistortPostProcessParameter{&LineDistortPostProcess::m_amount, "Amount"}.Feeds("AMOUNT"),
        LineDistortPostProcessParameter{&LineDistortPostProcess::m_rotation, "Rotation"}.Feeds("LINEROTATION"),
        LineDistortPostProcessParameter{&LineDistortPostProcess::m_threshold, "Threshold"}.Feeds("BRIGHTNESSTHRESHOLD"),
        LineDistortPostProcessParameter{&LineDistortPostProcess::m_sparseness, "Sparseness"}.Feeds("SPARSENESS"),
        LineDistortPostProcessParameter{&LineDistortPostProcess::m_lineWaveAmount, "Line Wave Amount"}.Feeds(
                "LINEWAVEAMOUNT"),
        // Bound by the document's "Line Width"; it has no name of its own.
        LineDistortPostProcessParameter{&LineDistortPostProcess::m_lineWidth, ""}.Feeds("LINEWIDTH"),
};
constexpr const auto& ParametersOf(const LineDistortPostProcess*) { return kLineDistortPostProcessParameters; }

// "Amount", "Rotation", "Sparseness", "Threshold", "Line Wave Amount" and
// "Line Width" drive the run-time envelopes; no active switch or blend
// properties (the run-time node keeps its own).
struct LineDistortPostProcessType : Scenegraph::NodeTypeDeclaration<LineDistortPostProcess> {
    using N = LineDistortPostProcess;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"86B5E9CA-E2C2-4CB5-A22E-122B97BF0262",
                                                            "Line Distortion",
                                                            "Line Distortion Node",
                                                            "Post-FX::Distortion",
                                                            0x808080,
                                                            "FwdLineDistortion"};
    static constexpr int32_t kGraphShape = kPostEffectGraphCategory;
    static constexpr Row kRows[] = {
            Row{"Attributes", "Amount", "1"}.Drives(&N::m_amount),
            Row{"Attributes", "Rotation", "0"}.Drives(&N::m_rotation),
            Row{"Attributes", "Sparseness", "1"}.Drives(&N::m_sparseness),
            Row{"Attributes", "Threshold", "0"}.Drives(&N::m_threshold),
            Row{"Attributes", "Line Wave Amount", "1"}.Drives(&N::m_lineWaveAmount),
            Row{"Attributes", "Line Width", "1"}.Drives(&N::m_lineWidth),
    };
};

} // namespace Tessarine::Fwd
