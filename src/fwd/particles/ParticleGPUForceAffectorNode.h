#pragma once
// Force affector: accelerates the particles inside its sphere along its
// local Z axis ("Directional Force"), away from its centre ("Repel") or
// towards it ("Attract"), fading linearly to "Radius" (no radius: no
// particle moves). A linked "Transform Node" lends its world matrix in
// place of the affector's own; a linked "Force Transformer" turns the
// direction by its world matrix.

#include "fwd/particles/ParticleAffectorDeclaration.h"
#include "fwd/particles/ParticleGPUAffectorNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::Fwd {

class BaseShader;

class ParticleGPUForceAffectorNode
    : public Scenegraph::WithParameters<ParticleGPUForceAffectorNode, ParticleGPUAffectorNode> {
public:
    static constexpr const char* kEffectName = "ParticleForceAffectorShader.fx";
    enum Mode : int32_t { kDirectional = 0, kRepel = 1, kAttract = 2 };

    ParticleGPUForceAffectorNode();
    ~ParticleGPUForceAffectorNode() override;

    // "Transform Node", "Force Transformer", then the affector's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void DrawInViewport(Scenegraph::RenderContext* context) override;
    void ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers) override;

    // The current shader, else the class's own (null when it cannot be made).
    BaseShader* GetEffect();

    Scenegraph::NodeInput m_transformNode{"Transform Node", 1};
    Scenegraph::NodeInput m_forceTransformer{"Force Transformer", 1};
    Scenegraph::Envelope m_amount;
    Scenegraph::Envelope m_radius;
    Scenegraph::Envelope m_randomness;
    int32_t m_forceMode = kDirectional;
    // Set by the node type from its "Shader" resource; not owned.
    BaseShader* m_currentShader = nullptr;

private:
    BaseShader* m_classEffect = nullptr; // one reference on the shared one
};

using ParticleGPUForceAffectorNodeParameter = Scenegraph::Parameter<ParticleGPUForceAffectorNode>;
inline constexpr ParticleGPUForceAffectorNodeParameter kParticleGPUForceAffectorNodeParameters[] = {
        ParticleGPUForceAffectorNodeParameter{&ParticleGPUForceAffectorNode::m_amount, "Amount", "1.0"}.Feeds("AMOUNT"),
        ParticleGPUForceAffectorNodeParameter{&ParticleGPUForceAffectorNode::m_radius, "Radius", "10.0"}.Feeds(
                "AFFECTORRADIUS"),
        ParticleGPUForceAffectorNodeParameter{&ParticleGPUForceAffectorNode::m_randomness, "Randomness", "0.0"}.Feeds(
                "RANDOMNESS"),
};
constexpr const auto& ParametersOf(const ParticleGPUForceAffectorNode*)
{
    return kParticleGPUForceAffectorNodeParameters;
}

struct ParticleGPUForceAffectorNodeType : Scenegraph::NodeTypeDeclaration<ParticleGPUForceAffectorNode> {
    using N = ParticleGPUForceAffectorNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"443A6A3A-EE29-45a6-85F2-3F1720F1B573",
                                                            "Force Affector",
                                                            "Particle GPU Force Affector",
                                                            "Particles::Affectors",
                                                            0x535FFF,
                                                            "FwdParticleGPUForceAffectorNode"};
    static constexpr ParticleAffectorShape kShape{.m_lifeEveryFrame = true, .m_sharedAnswers = true};
    static constexpr Scenegraph::PropertyChoice kForceModes[] = {
            {0, "Directional Force"}, {1, "Repel"}, {2, "Attract"}};
    static constexpr Row kAffectorRows[] = {
            Row::Of(kAffectorAttributes, kParticleGPUForceAffectorNodeParameters, &N::m_amount),
            Row::Of(kAffectorAttributes, kParticleGPUForceAffectorNodeParameters, &N::m_radius),
            Row::Of(kAffectorAttributes, kParticleGPUForceAffectorNodeParameters, &N::m_randomness),
            AffectorLifeEffectRow<N>(),
            Row{kAffectorAttributes, "Mode", "0"}.Copies(&N::m_forceMode).NumberedChoices(kForceModes),
            AffectorShaderRow<N>(),
    };
};

} // namespace Tessarine::Fwd
