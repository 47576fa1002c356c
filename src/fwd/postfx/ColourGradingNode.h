#pragma once
// "Colour Grading": tints for shadows, midtones and highlights shape a
// per-channel curve, offsets lift each tonal range with a soft falloff and
// a global tint and offset finish the grade (0.5 is neutral everywhere).
// The nine colours are plain values the document node copies in; the three
// falloffs are envelopes.

#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/postfxbase/ClassEffectHolder.h"

namespace Tessarine::Fwd {

class ColourGradingNode : public Scenegraph::WithParameters<ColourGradingNode, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "ColourGradingShader.fx";
    static constexpr const char* kTechnique = "ColourCorrect";
    // The grading values in their stored order, with their effect variables.
    enum GradingValue {
        kGlobalTint,
        kGlobalOffset,
        kShadowTint,
        kShadowOffset,
        kMidtoneTint,
        kMidtoneOffset,
        kHighlightTint,
        kHighlightOffset,
        kMidtonePoint,
        kGradingValueCount
    };
    static const char* const kGradingSemantics[kGradingValueCount];

    ColourGradingNode();
    ~ColourGradingNode() override;

    Scenegraph::BaseNode* CreateClone() override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    BaseShader* GetOwnEffect() const { return m_ownEffect.Get(); }

    float m_grading[kGradingValueCount][4];
    Scenegraph::Envelope m_shadowFalloff, m_midtoneFalloff, m_highlightFalloff;

private:
    ClassEffectHolder m_ownEffect;
};

using ColourGradingNodeParameter = Scenegraph::Parameter<ColourGradingNode>;
inline constexpr ColourGradingNodeParameter kColourGradingNodeParameters[] = {
        ColourGradingNodeParameter{&ColourGradingNode::m_shadowFalloff, "Shadow Falloff", "2"}.Feeds(
                "SHADOWTONEFALLOFF"),
        ColourGradingNodeParameter{&ColourGradingNode::m_midtoneFalloff, "Midtone Falloff", "2"}.Feeds(
                "MIDTONEFALLOFF"),
        ColourGradingNodeParameter{&ColourGradingNode::m_highlightFalloff, "Highlight Falloff", "2"}.Feeds(
                "HIGHLIGHTTONEFALLOFF"),
};
constexpr const auto& ParametersOf(const ColourGradingNode*) { return kColourGradingNodeParameters; }

} // namespace Tessarine::Fwd
