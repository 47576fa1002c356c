/*
 * Declares the spring affector node, its parameter table and its node type. The table ties each
 * envelope member to a display name and to the shader semantic it feeds. That one table serves the
 * constructor, the feeding of the shader and the attribute rows of the node type, so a new
 * parameter starts there.
 */
#pragma once
// Spring affector: pulls every particle back towards the position where it
// was emitted once it is farther than "Spring Length", with "Spring
// Strength", and damps every velocity by "Spring Dampening" per second
// (held below 1). Without an emission position buffer it does nothing.

#include "fwd/particles/ParticleAffectorDeclaration.h"
#include "fwd/particles/ParticleGPUAffectorNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::Fwd {

class BaseShader;

class ParticleGPUSpringAffectorNode
    : public Scenegraph::WithParameters<ParticleGPUSpringAffectorNode, ParticleGPUAffectorNode> {
public:
    static constexpr const char* kEffectName = "ParticleSpringAffectorShader.fx";
    ParticleGPUSpringAffectorNode();
    ~ParticleGPUSpringAffectorNode() override;

    void ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers) override;

    // Returns m_currentShader when set, otherwise the shared embedded shader. ApplyAffector tests
    // the result for null and does nothing without a shader.
    BaseShader* GetEffect();

    Scenegraph::Envelope m_springLength;
    Scenegraph::Envelope m_springStrength;
    Scenegraph::Envelope m_springDampening;
    BaseShader* m_currentShader = nullptr; // from the node type; not owned

private:
    // Stays null until GetEffect first needs the shared shader, and is given up through
    // ReleaseShared in the destructor, never deleted directly.
    BaseShader* m_classEffect = nullptr;
};

using ParticleGPUSpringAffectorNodeParameter = Scenegraph::Parameter<ParticleGPUSpringAffectorNode>;
// The strings given to Feeds must match the semantics in the shader, since they are the only link
// between a member and its shader value. The dampening range ends at 0.9999 to keep the value
// below 1.
inline constexpr ParticleGPUSpringAffectorNodeParameter kParticleGPUSpringAffectorNodeParameters[] = {
        ParticleGPUSpringAffectorNodeParameter{&ParticleGPUSpringAffectorNode::m_springLength, "Spring Length"}.Feeds(
                "SPRINGLENGTH"),
        ParticleGPUSpringAffectorNodeParameter{&ParticleGPUSpringAffectorNode::m_springStrength, "Spring Strength", "1"}
                .Feeds("SPRINGSTRENGTH"),
        ParticleGPUSpringAffectorNodeParameter{&ParticleGPUSpringAffectorNode::m_springDampening, "Spring Dampening"}
                .Feeds("SPRINGDAMPENING")
                .Range(0, 0.9999f),
};
// The overload is chosen by the pointer's type alone. The pointer is never read, so a null of that
// type will do.
constexpr const auto& ParametersOf(const ParticleGPUSpringAffectorNode*)
{
    return kParticleGPUSpringAffectorNodeParameters;
}

struct ParticleGPUSpringAffectorNodeType : Scenegraph::NodeTypeDeclaration<ParticleGPUSpringAffectorNode> {
    using N = ParticleGPUSpringAffectorNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"E2986921-416A-464E-85CA-C0D7CE31C836",
                                                            "Spring Affector",
                                                            "Particle GPU Spring Affector",
                                                            "Particles::Affectors",
                                                            0x535FFF,
                                                            "FwdParticleGPUSpringAffectorNode"};
    // Each envelope row names the table and a member of it, so a parameter added to the table
    // needs its own row here to be listed with the others.
    static constexpr Row kAffectorRows[] = {
            AffectorShaderRow<N>(),
            Row::Of(kAffectorAttributes, kParticleGPUSpringAffectorNodeParameters, &N::m_springLength),
            Row::Of(kAffectorAttributes, kParticleGPUSpringAffectorNodeParameters, &N::m_springStrength),
            Row::Of(kAffectorAttributes, kParticleGPUSpringAffectorNodeParameters, &N::m_springDampening),
    };
};

} // namespace Tessarine::Fwd
