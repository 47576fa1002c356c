#pragma once
// Force affector: accelerates the particles inside its sphere along its
// local Z axis ("Directional Force"), away from its centre ("Repel") or
// towards it ("Attract"), fading linearly to "Radius" (no radius: no
// particle moves). A linked "Transform Node" lends its world matrix in
// place of the affector's own; a linked "Force Transformer" turns the
// direction by its world matrix.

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
        ParticleGPUForceAffectorNodeParameter{&ParticleGPUForceAffectorNode::m_amount, "Amount", "1"}.Feeds("AMOUNT"),
        ParticleGPUForceAffectorNodeParameter{&ParticleGPUForceAffectorNode::m_radius, "Radius"}.Feeds(
                "AFFECTORRADIUS"),
        ParticleGPUForceAffectorNodeParameter{&ParticleGPUForceAffectorNode::m_randomness, "Randomness"}.Feeds(
                "RANDOMNESS"),
};
constexpr const auto& ParametersOf(const ParticleGPUForceAffectorNode*)
{
    return kParticleGPUForceAffectorNodeParameters;
}

} // namespace Tessarine::Fwd
