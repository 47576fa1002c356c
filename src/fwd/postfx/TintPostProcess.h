#pragma once
// "Tint": a constant colour laid over the layer by the common blend (the
// document type defaults to "Multiply"). The colour envelope "Colour"
// drives the four channel envelopes "Colour R" to "Colour A".

#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/familybase/ClassEffectHolder.h"
#include "scenegraph/ColourEnvelope.h"

namespace Tessarine::Fwd {

class TintPostProcess : public Scenegraph::WithParameters<TintPostProcess, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "TintPostProcessShader.fx";
    static constexpr const char* kTechnique = "ApplyTint";

    TintPostProcess();
    ~TintPostProcess() override;

    // Registers only while the node is enabled.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    BaseShader* GetOwnEffect() const { return m_ownEffect.Get(); }

    Scenegraph::Envelope m_colourR, m_colourG, m_colourB, m_colourA;
    // Drives the four channels; listed after the table (a colour is no float row).
    Scenegraph::ColourEnvelope m_colour{"Colour"};

private:
    ClassEffectHolder m_ownEffect;
};

using TintPostProcessParameter = Scenegraph::Parameter<TintPostProcess>;
inline constexpr TintPostProcessParameter kTintPostProcessParameters[] = {
        {&TintPostProcess::m_colourR, "Colour R", "1"},
        {&TintPostProcess::m_colourG, "Colour G", "1"},
        {&TintPostProcess::m_colourB, "Colour B", "1"},
        {&TintPostProcess::m_colourA, "Colour A", "1"},
        Scenegraph::ListedBlock<TintPostProcess, &TintPostProcess::m_colour>(),
};
constexpr const auto& ParametersOf(const TintPostProcess*) { return kTintPostProcessParameters; }

} // namespace Tessarine::Fwd
