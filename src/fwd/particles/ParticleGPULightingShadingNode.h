#pragma once
// Lighting shading: lights particles with the frame's forward lights (the
// render manager's light record and spot shadow array): ambient,
// directional, point, spot (with their shadow maps) and area lights are
// summed per particle and the sum multiplies, is added to, subtracted from
// or blended into the shading colour by "Blend Amount". "Facing Direction
// Amount" weighs how much the particle's normal matters (0: not at all).
// The pass lights with every forward light of the frame; "Affecting
// Lights" and "Facing Angle Range" are kept for the document.

#include "fwd/particles/ParticleAffectorDeclaration.h"
#include "fwd/particles/ParticleGPUShadingNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::Fwd {

class ParticleGPULightingShadingNode
    : public Scenegraph::WithParameters<ParticleGPULightingShadingNode, ParticleGPUShadingNode> {
public:
    static constexpr const char* kEffectName = "ParticleLightingShadingShader.fx";
    ParticleGPULightingShadingNode();
    ~ParticleGPULightingShadingNode() override;

    // "Affecting Lights", "Affected Emitters", then the node's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Nothing without the frame's render manager (no light record).
    void Apply(RenderContext* context, ParticleGPUBufferSet* buffers, int32_t pass) override;
    BaseShader* GetEffect();

    Scenegraph::NodeInput m_affectingLights{"Affecting Lights", 1000};
    Scenegraph::Envelope m_blendAmount;
    Scenegraph::Envelope m_facingDirectionAmount;
    Scenegraph::Envelope m_facingAngleRange;
    int32_t m_colourBlendMode = 0;
    BaseShader* m_overrideShader = nullptr; // not owned

private:
    BaseShader* m_shader = nullptr; // one reference on the shared effect
};

using ParticleGPULightingShadingNodeParameter = Scenegraph::Parameter<ParticleGPULightingShadingNode>;
inline constexpr ParticleGPULightingShadingNodeParameter kParticleGPULightingShadingNodeParameters[] = {
        ParticleGPULightingShadingNodeParameter{&ParticleGPULightingShadingNode::m_blendAmount, "Blend Amount", "1"}
                .Feeds("COLOURBLENDAMOUNT"),
        ParticleGPULightingShadingNodeParameter{&ParticleGPULightingShadingNode::m_facingDirectionAmount,
                                                "Facing Direction Amount"}
                .Feeds("USENORMALAMOUNT"),
        ParticleGPULightingShadingNodeParameter{&ParticleGPULightingShadingNode::m_facingAngleRange,
                                                "Facing Angle Range", "1"},
};
constexpr const auto& ParametersOf(const ParticleGPULightingShadingNode*)
{
    return kParticleGPULightingShadingNodeParameters;
}

struct ParticleGPULightingShadingNodeType : Scenegraph::NodeTypeDeclaration<ParticleGPULightingShadingNode> {
    using N = ParticleGPULightingShadingNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{
            "D013A0FA-0E32-4EA4-9330-964E5EF5A782", "Lighting", "Lighting Shading Node", "Particles::Shading", 0x509AFF,
            "FwdParticleGPULightingShadingNode"};
    static constexpr Row kShadingRows[] = {
            Row::Of(kAffectorAttributes, kParticleGPULightingShadingNodeParameters, &N::m_facingDirectionAmount),
            Row::Of(kAffectorAttributes, kParticleGPULightingShadingNodeParameters, &N::m_facingAngleRange),
            Row{kAffectorAttributes, "Blend Mode", "0"}
                    .Copies(&N::m_colourBlendMode)
                    .NumberedChoices(kParticleShadingBlendModes),
            Row::Of(kAffectorAttributes, kParticleGPULightingShadingNodeParameters, &N::m_blendAmount),
            AffectorShaderRow<N>(),
    };
};

} // namespace Tessarine::Fwd
