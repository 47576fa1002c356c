#pragma once
// Particle event: watches the live particles of the affected emitters for a
// cause (a normalised age or an age in seconds reached, the layer's or the
// node's own time passing a value, a speed above a value, a trigger value
// held high) and answers with an event on the particles that meet it: they
// are handed to the target emitter, or the target emitter emits new
// particles at them (and the originals may die). The particle system calls
// ApplyEvent once per step, at the end of its collision stage; collision
// affectors raise collision events through the same node.

#include "core/system/Ref.h"
#include "fwd/familybase/ParticleGPUTypes.h"
#include "fwd/particles/ParticleAffectorDeclaration.h"
#include "fwd/familybase/ParticleGPUTypes.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class RawBuffer;
class StructuredBuffer;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class ParticleGPUBufferSet;
class ParticleGPUEmitterNode;
class RenderContext;

class ParticleGPUEventNode : public Scenegraph::WithParameters<ParticleGPUEventNode, Scenegraph::Node> {
public:
    static constexpr const char* kEffectName = "ParticleEventShader.fx";
    static constexpr uint32_t kPrime = ParticleGPUKind::kEvent;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    enum EventKind : int32_t {
        kNoEvent = 0,
        kChangeEmitter = 1,
        kEmitNew = 2,
        kLightHitTriangles = 3,
        kEmitNewAndKill = 4,
    };
    enum Cause : int32_t {
        kCollision = 0,
        kParticleLife = 1,
        kParticleTime = 2,
        kNodeTimeReached = 3,
        kLayerTime = 4,
        kEventNodeTime = 5,
        kVelocity = 6,
        kTriggerValue = 7,
        kEveryParticle = 255, // the kernel's cause once a time cause has fired
    };
    // Entries of the emit list: one per four particle slots.
    static constexpr uint32_t kEmitListDivisor = 4;

    ParticleGPUEventNode();
    ~ParticleGPUEventNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // "Target Emitter", "Affected Emitters", then the node's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // One step of the event on the system's particles (see the header).
    virtual void ApplyEvent(RenderContext* context, ParticleGPUBufferSet* buffers);
    // The event kind when it can take effect, else 0: kind 1 needs a target
    // emitter, kinds 2 and 4 one that emits from particle lists.
    int32_t GetEventKind();
    // The first "Target Emitter" link when it is an emitter, else the first
    // child that is one, else null.
    ParticleGPUEmitterNode* GetTargetEmitter();
    // The dispatch words of the emission from the list's counter.
    void DispatchEventEmission(RenderContext* context, D3D11::StructuredBuffer* emitList);
    // An emit list for kinds 2 and 4 (raised here or by a collision
    // affector): capacity / 4 entries of (free slot, source particle),
    // borrowed, its counter reset and every entry cleared to none; the
    // target emitter's counter made ready. Null without a target or cache.
    D3D11::StructuredBuffer* BeginEmitList(ParticleGPUBufferSet* buffers);
    // In a "Deterministic" system BeginEmitList also borrows the ask list:
    // one word a particle, cleared, which the kernel that raises the event
    // binds as "RWPARTICLEASKBUFFER" to note how many slots each particle
    // asks for instead of taking them; null otherwise.
    D3D11::StructuredBuffer* GetAskList() const { return m_askList; }
    // The target emitter emits from the list's entries; the list goes back
    // to the cache (the pointer is cleared). Asks noted first get the free
    // slots and entries in particle order.
    void EmitFromList(RenderContext* context, ParticleGPUBufferSet* buffers, D3D11::StructuredBuffer*& emitList);

    // The nearest emitter above, set by the system's gathering walk.
    void SetParentEmitter(ParticleGPUEmitterNode* emitter) { m_parentEmitter = emitter; }
    ParticleGPUEmitterNode* GetParentEmitter() const { return m_parentEmitter; }
    // The emitters whose particles take part (all ones when none is set).
    uint32_t GetEmitterMask();
    // Whether a time cause lets this call fire, moving the previous time on
    // (causes 4 and 5); the other causes always go on.
    bool PassesTimeCause(float nodeTime, float layerTime);
    // The shader the event runs: the override, else the class's own.
    BaseShader* GetEffect();

    Scenegraph::NodeInput m_affectedEmitters{"Affected Emitters", 1000};
    Scenegraph::NodeInput m_targetEmitter{"Target Emitter", 1000};
    int32_t m_eventKind = kNoEvent;
    int32_t m_cause = kCollision;
    Scenegraph::Envelope m_particleUseAmount;
    Scenegraph::Envelope m_timeValue;
    Scenegraph::Envelope m_particleLifeValue;
    Scenegraph::Envelope m_numNewParticles;
    Scenegraph::Envelope m_triggerValue;
    // Set by the node type from its "Shader" resource; not owned.
    BaseShader* m_currentShader = nullptr;
    float m_previousTime = 0.0f;

private:
    ParticleGPUEmitterNode* m_parentEmitter = nullptr;
    BaseShader* m_classEffect = nullptr; // one reference on the shared one
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_arguments;
    Core::Ref<D3D11::RawBuffer> m_emitCount;
    D3D11::StructuredBuffer* m_askList = nullptr; // borrowed between BeginEmitList and EmitFromList

    // The noted asks ranked in particle order into the emit list.
    void RankAsks(RenderContext* context, ParticleGPUBufferSet* buffers, D3D11::StructuredBuffer* emitList);
    void GiveBackAskList();
};

using ParticleGPUEventNodeParameter = Scenegraph::Parameter<ParticleGPUEventNode>;
inline constexpr ParticleGPUEventNodeParameter kParticleGPUEventNodeParameters[] = {
        ParticleGPUEventNodeParameter{&ParticleGPUEventNode::m_triggerValue, "Trigger Value"}.Feeds("TRIGGERVALUE"),
        ParticleGPUEventNodeParameter{&ParticleGPUEventNode::m_particleUseAmount, "Particle Use Amount", "1"}.Feeds(
                "PROBABILITY"),
        ParticleGPUEventNodeParameter{&ParticleGPUEventNode::m_timeValue, "Time Value", "1"}.Feeds("TIMEVALUE"),
        ParticleGPUEventNodeParameter{&ParticleGPUEventNode::m_particleLifeValue, "Particle Life Value", "0.5"}.Feeds(
                "PARTICLELIFEVALUE"),
        ParticleGPUEventNodeParameter{&ParticleGPUEventNode::m_numNewParticles, "Num New Particles", "1"},
};
constexpr const auto& ParametersOf(const ParticleGPUEventNode*) { return kParticleGPUEventNodeParameters; }

struct ParticleGPUEventNodeType : Scenegraph::NodeTypeDeclaration<ParticleGPUEventNode> {
    using N = ParticleGPUEventNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"34D30C4C-B9A9-4762-8A51-22994D2F9D46",
                                                            "Particle Event",
                                                            "Particle Event Node",
                                                            "Particles",
                                                            0x466CFF,
                                                            "FwdParticleGPUEventNode"};
    static constexpr Scenegraph::PropertyChoice kEventTypes[] = {{0, "<None>"},
                                                                 {1, "Change Emitter Material"},
                                                                 {2, "Emit New Particles"},
                                                                 {4, "Emit New Particles And Kill"},
                                                                 {3, "Light Hit Triangles"}};
    static constexpr Scenegraph::PropertyChoice kCauseTypes[] = {
            {0, "Collision"},  {1, "Particle Life"}, {2, "Particle Time"}, {5, "Event Node Time"},
            {4, "Layer Time"}, {6, "Velocity"},      {7, "Trigger Value"}};
    static constexpr Row kAffectorRows[] = {
            Row{kAffectorAttributes, "Cause Type", "0"}.Copies(&N::m_cause).NumberedChoices(kCauseTypes),
            Row{kAffectorAttributes, "Event Type", "1"}.Copies(&N::m_eventKind).NumberedChoices(kEventTypes),
            Row::Of(kAffectorAttributes, kParticleGPUEventNodeParameters, &N::m_particleUseAmount),
            Row::Of(kAffectorAttributes, kParticleGPUEventNodeParameters, &N::m_timeValue),
            Row::Of(kAffectorAttributes, kParticleGPUEventNodeParameters, &N::m_particleLifeValue),
            Row::Of(kAffectorAttributes, kParticleGPUEventNodeParameters, &N::m_numNewParticles),
            Row::Of(kAffectorAttributes, kParticleGPUEventNodeParameters, &N::m_triggerValue),
            AffectorShaderRow<N>(),
    };
};

} // namespace Tessarine::Fwd
