#pragma once
// The field-to-field emitter ("Field Emitter"): feeds a field from another
// one. The first link of "Field" is the source: a field root gives its
// current colour (tinted by the colour or mapped through the colour ramp,
// scaled by "Blend Amount", blended with the blend mode) and its velocity;
// a flow field gives its velocity only. The velocity, scaled by "Velocity
// Scale", is added to the emitting field's velocity. Sources of another
// size are resampled linearly.

#include "fwd/fields/FieldEmitterNode.h"
#include "fwd/fields/FieldNodeTypeDeclaration.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

namespace Tessarine::Fwd {

class FieldFieldEmitterNode : public Scenegraph::WithParameters<FieldFieldEmitterNode, FieldEmitterNode> {
public:
    static constexpr const char* kEffectName = "FieldFieldEmitterShader.fx";
    FieldFieldEmitterNode();
    ~FieldFieldEmitterNode() override;

    void Emit2D(RenderContext* context, D3D11::RenderTarget** target, D3D11::RenderTarget** second) override;
    void Emit3D(RenderContext* context, D3D11::VolumeTexture** target, D3D11::VolumeTexture** second) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    Scenegraph::NodeInput m_field{"Field", Scenegraph::NodeInput::kMaxLinks};
    Scenegraph::NodeInput m_colourRamp{"Colour Ramp", Scenegraph::NodeInput::kMaxLinks};
    Scenegraph::Envelope m_blendAmount;
    Scenegraph::Envelope m_velocityScale;
    float m_colour[4] = {1, 1, 1, 1};
    int32_t m_blendMode = 1;
    int32_t m_outputColours = 1;
    int32_t m_outputVelocities = 1;
    // The document's "Shader", or null for the class's own effect.
    BaseShader* m_effectInUse = nullptr;

private:
    // The source's resources for a 2D or 3D emit; false when the emit
    // stops before drawing (no source, inactive, missing techniques).
    template <class Resource>
    void Emit(RenderContext* context, Resource* colour, Resource* velocity, bool volume);

    BaseShader* m_defaultEffect = nullptr; // one reference on the class effect
};

using FieldFieldEmitterParameter = Scenegraph::Parameter<FieldFieldEmitterNode>;
inline constexpr FieldFieldEmitterParameter kFieldFieldEmitterParameters[] = {
        FieldFieldEmitterParameter{&FieldFieldEmitterNode::m_blendAmount, "Blend Amount", "1"}.Feeds("BLENDAMOUNT"),
        FieldFieldEmitterParameter{&FieldFieldEmitterNode::m_velocityScale, "Velocity Scale", "1"}.Feeds(
                "VELOCITYSCALE"),
};
constexpr const auto& ParametersOf(const FieldFieldEmitterNode*) { return kFieldFieldEmitterParameters; }

struct FieldFieldEmitterNodeType : Scenegraph::NodeTypeDeclaration<FieldFieldEmitterNode> {
    using N = FieldFieldEmitterNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"4F625777-70DD-4285-A658-92E90F0B52C8",
                                                            "Field Emitter",
                                                            "Field Emitter",
                                                            "Fields::Emitters",
                                                            0x7733AA,
                                                            "FwdFieldFieldEmitterNode"};
    static constexpr auto kShaderSlot = &N::m_effectInUse;
    static constexpr int32_t kCheckBox = Scenegraph::PropertyWidgets::WIDGET_CHECKBOX;
    static constexpr Row kFieldRows[] = {
            Row{"Attributes", "Output Colours", "1"}.Copies(&N::m_outputColours).Widget(kCheckBox),
            Row{"Attributes", "Output Velocities", "1"}.Copies(&N::m_outputVelocities).Widget(kCheckBox),
            FieldColourRow<N>("Attributes"),
            Row::Of("Attributes", kFieldFieldEmitterParameters, &N::m_blendAmount),
            Row::Of("Attributes", kFieldFieldEmitterParameters, &N::m_velocityScale),
            Row{"Attributes", "Blend Mode", "1"}.Copies(&N::m_blendMode).NumberedChoices(kFieldEmitterBlendModes),
            Row{"Attributes", "Emit Once", "0"}.Copies(&N::m_emitOnce).Widget(kCheckBox),
            FieldShaderRow<N>("Attributes"),
    };
};

} // namespace Tessarine::Fwd
