/*
 * Exposes a particle event's cause, kind and amounts as document properties of an embedded
 * run-time node. The constructor binds that node and registers the rows, which copy the two
 * choices and drive the float envelopes. Only the shader needs code of its own, in
 * ApplyProperties.
 */
#include "fwdfx/particles/FwdParticleGPUEventNode.h"

#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using EventNode = Fwd::ParticleGPUEventNode;
using EventRow = FXBase::PropertyRow<EventNode, FwdParticleGPUEventNode>;
// The stored number is not the position in the list: "Emit New Particles And Kill" stands fourth
// but stores 4, and "Light Hit Triangles" stands last but stores 3. Keep each number with its
// label when reordering.
constexpr FXBase::PropertyChoice kEventTypes[] = {{0, "<None>"},
                                                  {1, "Change Emitter Material"},
                                                  {2, "Emit New Particles"},
                                                  {4, "Emit New Particles And Kill"},
                                                  {3, "Light Hit Triangles"}};
// Here too the numbers follow their own order, and 3 is not among them; "Event Node Time" stores 5
// and comes before "Layer Time", which stores 4.
constexpr FXBase::PropertyChoice kCauseTypes[] = {{0, "Collision"},       {1, "Particle Life"}, {2, "Particle Time"},
                                                  {5, "Event Node Time"}, {4, "Layer Time"},    {6, "Velocity"},
                                                  {7, "Trigger Value"}};

} // namespace

FwdParticleGPUEventNode::FwdParticleGPUEventNode() : FwdBaseNode("Particle Event")
{
    BindSceneNode(&m_node);
    SetColour(kNodeColour);
    // The defaults pair cause 0, "Collision", with event 1, "Change Emitter Material", so a new
    // node does not start at "<None>".
    static const EventRow kRows[] = {
            EventRow{kAttributes, "Cause Type", "0"}.Copies(&EventNode::m_cause).NumberedChoices(kCauseTypes),
            EventRow{kAttributes, "Event Type", "1"}.Copies(&EventNode::m_eventKind).NumberedChoices(kEventTypes),
            EventRow::Of(kAttributes, Fwd::kParticleGPUEventNodeParameters, &EventNode::m_particleUseAmount)
                    .Default("1"),
            EventRow::Of(kAttributes, Fwd::kParticleGPUEventNodeParameters, &EventNode::m_timeValue).Default("1"),
            EventRow::Of(kAttributes, Fwd::kParticleGPUEventNodeParameters, &EventNode::m_particleLifeValue)
                    .Default("0.5"),
            EventRow::Of(kAttributes, Fwd::kParticleGPUEventNodeParameters, &EventNode::m_numNewParticles).Default("1"),
            EventRow::Of(kAttributes, Fwd::kParticleGPUEventNodeParameters, &EventNode::m_triggerValue),
            ShaderRow<EventRow>(),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

// Takes back the address handed over in the constructor before m_node goes away.
FwdParticleGPUEventNode::~FwdParticleGPUEventNode() { BindSceneNode(nullptr); }

void FwdParticleGPUEventNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    FXBase::ApplyTargetOf<EventNode>(target, m_node).m_currentShader = GetShader();
}

} // namespace Tessarine::FwdFX
