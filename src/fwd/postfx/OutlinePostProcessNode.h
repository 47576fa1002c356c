#pragma once
// "3D Object Outline": lines drawn into the layer's image wherever its
// G-buffer changes sharply between neighbouring pixels, by object index,
// material index, surface normal or linear depth. "Affected Objects"
// limits the lines to the pixels of chosen objects through the object mask.
// The common blend does not apply: "Blend Amount" and the blend modes have
// no influence. Every instance shares the effect "OutlineShader".
//
// Multisampled layers are read sample by sample (technique "Outline");
// single-sampled layers through plain loads ("OutlineSingleSample"), since
// a single-sampled texture has no multisample view.

#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/familybase/BasePostProcessNode.h"

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class OutlinePostProcessNode : public Scenegraph::WithParameters<OutlinePostProcessNode, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "OutlineShader.fx";
    static constexpr const char* kTechnique = "Outline";
    static constexpr const char* kSingleSampleTechnique = "OutlineSingleSample";

    OutlinePostProcessNode();
    ~OutlinePostProcessNode() override;

    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;

    // The G-buffer the lines are found in: its colour target (object index
    // in alpha), normal target (material index in alpha) and depth.
    struct GBuffer {
        D3D11::Texture* m_colour = nullptr;
        D3D11::Texture* m_normal = nullptr;
        D3D11::Texture* m_depth = nullptr;
    };
    // Draws the lines over the colour buffer (replaced by a new target from
    // the cache) with the object mask and the number of side-by-side views;
    // false (buffer unchanged) without an effect, the technique or a target.
    bool DrawOutline(D3D11::RenderTarget*& colourBuffer, const GBuffer& gbuffer, uint32_t objectMask, int32_t viewports,
                     RenderContext* context);
    // LINEWIDTH: the "Line Width" envelope, at least 1, truncated.
    int32_t GetLineWidth() const;

    BaseShader* GetOwnEffect() const { return m_ownEffect; }

    ObjectNodeInput m_affectedObjects{"Affected Objects", 1000};
    Scenegraph::Envelope m_colourR, m_colourG, m_colourB, m_colourA, m_lineWidth, m_materialAmount, m_objectAmount,
            m_normalAmount, m_normalThreshold, m_depthAmount, m_depthThreshold;

private:
    BaseShader* AcquireOwnEffect();

    BaseShader* m_ownEffect = nullptr; // one reference on the shared effect
};

using OutlinePostProcessNodeParameter = Scenegraph::Parameter<OutlinePostProcessNode>;
inline constexpr OutlinePostProcessNodeParameter kOutlinePostProcessNodeParameters[] = {
        {&OutlinePostProcessNode::m_lineWidth, "Line Width", "1"},
        OutlinePostProcessNodeParameter{&OutlinePostProcessNode::m_materialAmount, "Material Amount", "1"}.Feeds(
                "MATERIALAMOUNT"),
        OutlinePostProcessNodeParameter{&OutlinePostProcessNode::m_objectAmount, "Object Amount", "1"}.Feeds(
                "OBJECTAMOUNT"),
        OutlinePostProcessNodeParameter{&OutlinePostProcessNode::m_normalAmount, "Normal Amount", "1"}.Feeds(
                "NORMALAMOUNT"),
        OutlinePostProcessNodeParameter{&OutlinePostProcessNode::m_normalThreshold, "Normal Threshold", "0.2"}.Feeds(
                "NORMALTHRESHOLD"),
        OutlinePostProcessNodeParameter{&OutlinePostProcessNode::m_depthAmount, "Depth Amount", "1"}.Feeds(
                "DEPTHAMOUNT"),
        OutlinePostProcessNodeParameter{&OutlinePostProcessNode::m_depthThreshold, "Depth Threshold", "1"}.Feeds(
                "DEPTHTHRESHOLD"),
        {&OutlinePostProcessNode::m_colourR, "Colour R"},
        {&OutlinePostProcessNode::m_colourG, "Colour G"},
        {&OutlinePostProcessNode::m_colourB, "Colour B"},
        {&OutlinePostProcessNode::m_colourA, "Colour A"},
};
constexpr const auto& ParametersOf(const OutlinePostProcessNode*) { return kOutlinePostProcessNodeParameters; }

} // namespace Tessarine::Fwd
