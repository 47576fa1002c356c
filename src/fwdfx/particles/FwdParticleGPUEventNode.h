#pragma once
// "Particle Event": the document side of the particle event node. "Cause
// Type" and "Event Type" pick what triggers the event and what it does;
// the five float "Attributes" drive the run-time node's envelopes, and
// "Shader" replaces its effect (handed over as the affectors' is).

#include "fwd/particles/ParticleGPUEventNode.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUEventNode : public ParticleAffectorTypeOf<FwdParticleGPUEventNode, Fwd::ParticleGPUEventNode> {
public:
    using N = Fwd::ParticleGPUEventNode;
    static constexpr const char* kClassId = "34D30C4C-B9A9-4762-8A51-22994D2F9D46";
    static constexpr FXBase::PropertyChoice kEventTypes[] = {{0, "<None>"},
                                                             {1, "Change Emitter Material"},
                                                             {2, "Emit New Particles"},
                                                             {4, "Emit New Particles And Kill"},
                                                             {3, "Light Hit Triangles"}};
    static constexpr FXBase::PropertyChoice kCauseTypes[] = {
            {0, "Collision"},  {1, "Particle Life"}, {2, "Particle Time"}, {5, "Event Node Time"},
            {4, "Layer Time"}, {6, "Velocity"},      {7, "Trigger Value"}};
    static constexpr Row kRows[] = {
            Row{kAttributes, "Cause Type", "0"}.Copies(&N::m_cause).NumberedChoices(kCauseTypes),
            Row{kAttributes, "Event Type", "1"}.Copies(&N::m_eventKind).NumberedChoices(kEventTypes),
            Row::Of(kAttributes, Fwd::kParticleGPUEventNodeParameters, &N::m_particleUseAmount).Default("1"),
            Row::Of(kAttributes, Fwd::kParticleGPUEventNodeParameters, &N::m_timeValue).Default("1"),
            Row::Of(kAttributes, Fwd::kParticleGPUEventNodeParameters, &N::m_particleLifeValue).Default("0.5"),
            Row::Of(kAttributes, Fwd::kParticleGPUEventNodeParameters, &N::m_numNewParticles).Default("1"),
            Row::Of(kAttributes, Fwd::kParticleGPUEventNodeParameters, &N::m_triggerValue),
            ShaderRow<Row>(),
    };

    N& GetEventNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
