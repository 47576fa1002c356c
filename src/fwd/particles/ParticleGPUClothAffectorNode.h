#pragma once
// Cloth affector: after integration, relaxes the distance constraints an
// emitter made between particles (a mass-spring cloth) in twenty Jacobi
// steps, each into a new position buffer borrowed from the cache; the last
// becomes the system's position buffer and the others (the one the system
// held among them) go back. "Stiffness" scales the springs, "Dampening"
// the relative motion along them. Without the three constraint buffers it
// does nothing.

#include "fwd/particles/ParticleAffectorDeclaration.h"
#include "fwd/particles/ParticleGPUAffectorNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::Fwd {

class BaseShader;

class ParticleGPUClothAffectorNode
    : public Scenegraph::WithParameters<ParticleGPUClothAffectorNode, ParticleGPUAffectorNode> {
public:
    static constexpr const char* kEffectName = "ParticleClothAffectorShader.fx";
    static constexpr uint32_t kIterations = 20;

    ParticleGPUClothAffectorNode();
    ~ParticleGPUClothAffectorNode() override;

    bool RunsInStage(int32_t stage) override { return stage == 2; }
    void ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers) override;

    BaseShader* GetEffect();

    Scenegraph::Envelope m_stiffness;
    Scenegraph::Envelope m_dampening;
    BaseShader* m_currentShader = nullptr; // from the node type; not owned

private:
    BaseShader* m_classEffect = nullptr;
};

using ParticleGPUClothAffectorNodeParameter = Scenegraph::Parameter<ParticleGPUClothAffectorNode>;
inline constexpr ParticleGPUClothAffectorNodeParameter kParticleGPUClothAffectorNodeParameters[] = {
        ParticleGPUClothAffectorNodeParameter{&ParticleGPUClothAffectorNode::m_stiffness, "Stiffness", "1"}.Feeds(
                "STIFFNESS"),
        ParticleGPUClothAffectorNodeParameter{&ParticleGPUClothAffectorNode::m_dampening, "Dampening", "0.1"}.Feeds(
                "DAMPENING"),
};
constexpr const auto& ParametersOf(const ParticleGPUClothAffectorNode*)
{
    return kParticleGPUClothAffectorNodeParameters;
}

struct ParticleGPUClothAffectorNodeType : Scenegraph::NodeTypeDeclaration<ParticleGPUClothAffectorNode> {
    using N = ParticleGPUClothAffectorNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"73A3FB74-24B5-4BC3-8F13-55CE6AC793FA",
                                                            "Cloth Affector",
                                                            "Particle GPU Cloth Affector",
                                                            "Particles::Affectors",
                                                            0x535FFF,
                                                            "FwdParticleGPUClothAffectorNode"};
    static constexpr Row kAffectorRows[] = {
            AffectorShaderRow<N>(),
            Row::Of(kAffectorAttributes, kParticleGPUClothAffectorNodeParameters, &N::m_stiffness),
            Row::Of(kAffectorAttributes, kParticleGPUClothAffectorNodeParameters, &N::m_dampening),
    };
};

} // namespace Tessarine::Fwd
