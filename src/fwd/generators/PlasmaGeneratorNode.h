#pragma once
// The plasma generator: classic sine-sum plasma patterns in eight variants
// ("Mode" 0 to 7; higher modes draw value 0), measured in the node's own
// space so that its transform moves, turns and scales them. "Param 0" and
// "Param 1" are the frequency and phase of the radial term. With a colour
// ramp the ramp is read with wrapping and shifted by a palette offset that
// runs at "Palette Animation Rate" turns per second of emitting.

#include "fwd/generators/BaseGeneratorNode.h"

namespace Tessarine::Fwd {

class PlasmaGeneratorNode : public Scenegraph::WithParameters<PlasmaGeneratorNode, BaseGeneratorNode> {
public:
    static constexpr const char* kEffectName = "PlasmaGeneratorShader.fx";

    PlasmaGeneratorNode();
    ~PlasmaGeneratorNode() override;

    void ResetTime() override;
    void Emit2D(RenderContext* context, D3D11::RenderTarget** slot) override;
    void Emit3D(RenderContext* context, D3D11::VolumeTexture** slot) override;
    double GetPaletteTime() const { return m_paletteTime; }

    Scenegraph::Envelope m_param0, m_param1, m_param2, m_paletteAnimationRate;
    int32_t m_mode = 0;

private:
    BaseShader* GetClassEffect();
    void AdvancePaletteTime(RenderContext* context);
    void SetParameters();

    double m_paletteTime = 0.0;
    BaseShader* m_effect = nullptr; // one reference on the class effect
};

using PlasmaParameter = Scenegraph::Parameter<PlasmaGeneratorNode>;
inline constexpr PlasmaParameter kPlasmaParameters[] = {
        PlasmaParameter{&PlasmaGeneratorNode::m_param0, "Param 0", "1"}.Feeds("PARAM0").Shaped(
                &Scenegraph::FiniteOrZero),
        PlasmaParameter{&PlasmaGeneratorNode::m_param1, "Param 1", "1"}.Feeds("PARAM1").Shaped(
                &Scenegraph::FiniteOrZero),
        PlasmaParameter{&PlasmaGeneratorNode::m_param2, "Param 2", "1"}.Feeds("PARAM2").Shaped(
                &Scenegraph::FiniteOrZero),
        {&PlasmaGeneratorNode::m_paletteAnimationRate, "Palette Animation Rate"},
        Scenegraph::Inherited<PlasmaGeneratorNode>(&PlasmaGeneratorNode::m_blendAmount, "BLENDAMOUNT").Range(0, 1),
};
constexpr const auto& ParametersOf(const PlasmaGeneratorNode*) { return kPlasmaParameters; }

} // namespace Tessarine::Fwd
