#pragma once
// Shockwave affector: repeating spherical waves travel out from the
// affector's centre, each pushing particles outward and then pulling them
// back as it passes, so rings of motion run through the particles. "Wave
// Size" sets the wave's spatial frequency and strength, "Wave Delay" the
// rest between waves, "Travel Speed" the phase advance per second, "Wave
// Offset" the phase offset; "Simulation Speed" scales the affector's own
// clock and step. Particles beyond "Radius" (and every particle for a
// radius of 0) are left alone.

#include "fwd/particles/ParticleAffectorDeclaration.h"
#include "fwd/particles/ParticleAffectorSharedEffect.h"
#include "fwd/particles/ParticleGPUAffectorNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

namespace Tessarine::Fwd {

class ParticleGPUShockwaveAffectorNode
    : public Scenegraph::WithParameters<ParticleGPUShockwaveAffectorNode, ParticleGPUAffectorNode> {
public:
    static constexpr const char* kEffectName = "ParticleShockwaveAffectorShader.fx";
    ParticleGPUShockwaveAffectorNode();
    ~ParticleGPUShockwaveAffectorNode() override;

    // "Mask Node", then the affector's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void DrawInViewport(Scenegraph::RenderContext* context) override;

    void ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers) override;

    BaseShader* GetEffect() { return m_effect.Get(m_activeShader); }

    Scenegraph::NodeInput m_maskNode{"Mask Node", 1};
    Scenegraph::Envelope m_simulationSpeed;
    Scenegraph::Envelope m_radius;
    Scenegraph::Envelope m_waveSize;
    Scenegraph::Envelope m_waveDelay;
    Scenegraph::Envelope m_travelSpeed;
    Scenegraph::Envelope m_waveOffset;
    // Set by the node type from its "Shader" resource; not owned.
    BaseShader* m_activeShader = nullptr;

private:
    ParticleAffectorSharedEffect m_effect;
};

using ParticleGPUShockwaveAffectorNodeParameter = Scenegraph::Parameter<ParticleGPUShockwaveAffectorNode>;
inline constexpr ParticleGPUShockwaveAffectorNodeParameter kParticleGPUShockwaveAffectorNodeParameters[] = {
        ParticleGPUShockwaveAffectorNodeParameter{&ParticleGPUShockwaveAffectorNode::m_simulationSpeed,
                                                  "Simulation Speed", "1"},
        ParticleGPUShockwaveAffectorNodeParameter{&ParticleGPUShockwaveAffectorNode::m_radius, "Radius", "10.0"}.Feeds(
                "AFFECTORRADIUS"),
        ParticleGPUShockwaveAffectorNodeParameter{&ParticleGPUShockwaveAffectorNode::m_waveSize, "Wave Size", "1.0"}
                .Feeds("WAVESIZE"),
        ParticleGPUShockwaveAffectorNodeParameter{&ParticleGPUShockwaveAffectorNode::m_waveDelay, "Wave Delay", "2.0"}
                .Feeds("WAVEDELAY"),
        ParticleGPUShockwaveAffectorNodeParameter{&ParticleGPUShockwaveAffectorNode::m_travelSpeed, "Travel Speed",
                                                  "1.0"}
                .Feeds("TRAVELSPEED"),
        ParticleGPUShockwaveAffectorNodeParameter{&ParticleGPUShockwaveAffectorNode::m_waveOffset, "Wave Offset", "1.0"}
                .Feeds("WAVEOFFSET"),
};
constexpr const auto& ParametersOf(const ParticleGPUShockwaveAffectorNode*)
{
    return kParticleGPUShockwaveAffectorNodeParameters;
}

struct ParticleGPUShockwaveAffectorNodeType : Scenegraph::NodeTypeDeclaration<ParticleGPUShockwaveAffectorNode> {
    using N = ParticleGPUShockwaveAffectorNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"4FDE6A7D-6680-4AA7-BA72-AB7DDE52F94C",
                                                            "Shockwave",
                                                            "Particle GPU Shockwave Affector",
                                                            "Particles::Affectors",
                                                            0x535FFF,
                                                            "FwdParticleGPUShockwaveAffectorNode"};
    static constexpr const char* kTypeName = "Shockwave Affector";
    static constexpr ParticleAffectorShape kShape{.m_lifeEveryFrame = true, .m_sharedAnswers = true};
    static constexpr auto kShaderSlot = &N::m_activeShader;
    static constexpr Row kAffectorRows[] = {
            Row::Of(kAffectorAttributes, kParticleGPUShockwaveAffectorNodeParameters, &N::m_simulationSpeed),
            Row::Of(kAffectorAttributes, kParticleGPUShockwaveAffectorNodeParameters, &N::m_waveSize),
            Row::Of(kAffectorAttributes, kParticleGPUShockwaveAffectorNodeParameters, &N::m_waveDelay),
            Row::Of(kAffectorAttributes, kParticleGPUShockwaveAffectorNodeParameters, &N::m_travelSpeed),
            Row::Of(kAffectorAttributes, kParticleGPUShockwaveAffectorNodeParameters, &N::m_waveOffset),
            Row::Of(kAffectorAttributes, kParticleGPUShockwaveAffectorNodeParameters, &N::m_radius),
            AffectorLifeEffectRow<N>(),
            AffectorShaderRow<N>(),
    };
};

} // namespace Tessarine::Fwd
