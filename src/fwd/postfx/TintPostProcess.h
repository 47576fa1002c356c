#pragma once
// "Tint": a constant colour laid over the layer by the common blend (the
// document type defaults to "Multiply"). The colour envelope "Colour"
// drives the four channel envelopes "Colour R" to "Colour A".

#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/postfxbase/ClassEffectHolder.h"
#include "scenegraph/ColourEnvelope.h"
#include "scenegraph/NodeTypeDeclaration.h"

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

// "Colour", its channels bound to the run-time "Colour R" to "Colour A";
// the colour blend mode defaults to "Multiply".
struct TintPostProcessType : Scenegraph::NodeTypeDeclaration<TintPostProcess> {
    using N = TintPostProcess;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{
            "B575CA0F-EED6-4E95-B4D0-659C41B85713", "Tint",   "Tint Post Process Node",
            "Post-FX::Colour Processing",           0x808080, "FwdTintPostProcess"};
    static constexpr int32_t kMultiply = 4;
    static constexpr Scenegraph::PropertyChannels<N> kChannels{
            {&N::m_colourR, &N::m_colourG, &N::m_colourB, &N::m_colourA}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Active", "1"}.Drives(&N::m_active),
            Row{"Attributes", "Colour", "1,1,1,1"}.Drives(kChannels).Widget(Scenegraph::PropertyWidgets::WIDGET_COLOUR),
    };
    static constexpr int32_t kColourBlendMode = kMultiply;
};

} // namespace Tessarine::Fwd
