#pragma once
// Spring affector: pulls every particle back towards the position where it
// was emitted once it is farther than "Spring Length", with "Spring
// Strength", and damps every velocity by "Spring Dampening" per second
// (held below 1). Without an emission position buffer it does nothing.

#include "fwd/particles/ParticleGPUAffectorNode.h"
#include "scenegraph/Envelope.h"

#include <cstdint>

namespace Tessarine::Fwd {

class BaseShader;

class ParticleGPUSpringAffectorNode : public ParticleGPUAffectorNode {
public:
    ParticleGPUSpringAffectorNode();
    ~ParticleGPUSpringAffectorNode() override;

    // The node's nine, then "Spring Length", "Spring Strength", "Spring
    // Dampening".
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    void ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers) override;

    BaseShader* GetEffect();

    Scenegraph::Envelope m_springLength{"Spring Length", 0.0f};
    Scenegraph::Envelope m_springStrength{"Spring Strength", 0.0f};
    Scenegraph::Envelope m_springDampening{"Spring Dampening", 0.0f};
    BaseShader* m_currentShader = nullptr; // from the node type; not owned

private:
    BaseShader* m_classEffect = nullptr;
};

} // namespace Tessarine::Fwd
