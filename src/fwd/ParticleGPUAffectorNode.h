#pragma once
// The base of every GPU particle affector: a node anywhere below a particle
// system that changes the system's particles on the GPU once per update.
// The system gathers it, asks in which stages of the update it runs
// (0 after emission, 1 before integration, 2 after it, 3 collisions),
// orders a stage's affectors by GetAffectorOrder and calls them; the
// affector binds the system's buffers to its own compute effect.

#include "fwd/ParticleGPUTypes.h"
#include "scenegraph/Node.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class RenderTarget;
class StructuredBuffer;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class ParticleGPUBufferSet;
class ParticleGPUEmitterNode;
class ParticleGPUNode;
class RenderContext;

class ParticleGPUAffectorNode : public Scenegraph::Node {
public:
    static constexpr uint32_t kPrime = ParticleGPUKind::kAffector;
    static constexpr uint32_t kTypeId = Scenegraph::Node::kTypeId * kPrime;
    static constexpr int32_t kDefaultOrder = 1000;

    ParticleGPUAffectorNode();
    ~ParticleGPUAffectorNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }

    // ---- the operations through which the system drives the affector
    // Stages 1 and 2.
    virtual void ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers) = 0;
    // Stage 1, after every ApplyAffector, when some affector of the stage
    // answers NeedsPostPass.
    virtual void ApplyAffectorPostPass(RenderContext* context, ParticleGPUBufferSet* buffers);
    // Stage 3, in place of ApplyAffector.
    virtual void ApplyCollision(RenderContext* context, ParticleGPUBufferSet* buffers);
    // Stage 0, after the emitters have emitted.
    virtual void ApplyToEmittedParticles(RenderContext* context, ParticleGPUBufferSet* buffers);
    // Smallest first within a stage.
    virtual int32_t GetAffectorOrder();
    virtual bool RunsInStage(int32_t stage);
    virtual bool NeedsPostPass();
    virtual void BeginAffectorPass(RenderContext* context, ParticleGPUBufferSet* buffers);
    virtual void EndAffectorPass(RenderContext* context, ParticleGPUBufferSet* buffers);
    virtual bool IsAffectorActive(RenderContext* context);
    // Hosts outside the system: trail renderers and velocity fields.
    virtual void ApplyToTrails(RenderContext* context, D3D11::StructuredBuffer* trailPositions,
                               D3D11::StructuredBuffer* trails);
    virtual void ApplyToField2D(RenderContext* context, D3D11::RenderTarget* velocity);
    virtual void ApplyToField3D(RenderContext* context, D3D11::VolumeTexture* velocity);

    // Set by the system's gathering walk: the nearest emitter above the
    // affector (or null) and the system.
    void SetCollected(ParticleGPUNode* system, ParticleGPUEmitterNode* ownerEmitter)
    {
        m_system = system;
        m_ownerEmitter = ownerEmitter;
    }
    ParticleGPUEmitterNode* GetOwnerEmitter() const { return m_ownerEmitter; }
    ParticleGPUNode* GetSystem() const { return m_system; }

protected:
    ParticleGPUEmitterNode* m_ownerEmitter = nullptr;
    ParticleGPUNode* m_system = nullptr;
};

} // namespace Tessarine::Fwd
