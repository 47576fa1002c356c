#pragma once
// Ray collision affector: makes particles bounce off the triangles of the
// objects linked to "Object Node" (up to 128). In the collision stage each
// particle's motion of the step is traced again in up to ten sub-steps
// against the object collision database (rebuilt every pass while the
// dynamic flag is set, so triangles carry their objects' velocities); a hit
// puts the particle on the surface, reflects its velocity with "Collision
// Velocity Scale" as restitution and adds the surface's own velocity. The
// first "Collision Event Nodes" link, when it is an enabled event node in
// its time range, decides what a hit raises: the particle changes emitter
// (kind 1), or the event's target emitter starts a particle at it (2), and
// the particle dies too (4). No objects, no triangles or no effect: the
// stage passes without change.

#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/particles/ObjectCollisionDatabase.h"
#include "fwd/particles/ParticleAffectorDeclaration.h"
#include "fwd/particles/ParticleAffectorSharedEffect.h"
#include "fwd/particles/ParticleGPUAffectorNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

namespace Tessarine::Fwd {

class ParticleGPUEventNode;

class ParticleGPUCollisionAffectorNode
    : public Scenegraph::WithParameters<ParticleGPUCollisionAffectorNode, ParticleGPUAffectorNode> {
public:
    static constexpr const char* kEffectName = "ParticleCollisionAffectorShader.fx";
    // Orders past the ordinary affectors (1000).
    static constexpr int32_t kCollisionOrder = 20000;

    ParticleGPUCollisionAffectorNode();
    ~ParticleGPUCollisionAffectorNode() override;

    // "Object Node", "Collision Event Nodes", then the affector's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ReleaseFrameResources() override;

    void ApplyAffector(RenderContext*, ParticleGPUBufferSet*) override {}
    void ApplyCollision(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    int32_t GetAffectorOrder() override { return kCollisionOrder; }
    bool RunsInStage(int32_t stage) override { return stage == 3; }

    // The first "Collision Event Nodes" link when it is an enabled event
    // node inside its time range at `time`, else null.
    static ParticleGPUEventNode* CollisionEventOf(Scenegraph::NodeInput& events, float time);
    // What a hit raises, for both collision affectors: "COLLISIONEVENTTYPE"
    // (the event's kind, 0 without one), "COLLISIONEVENTEMITTER", the emit
    // list (made for kinds 2 and 4, else none) and the step's respawn
    // buffers, bound to the effect. Returns the event, or null; a list
    // made goes to the event's EmitFromList after the pass.
    static ParticleGPUEventNode* BindCollisionEvent(Scenegraph::NodeInput& events, RenderContext& context,
                                                    ParticleGPUBufferSet& buffers, BaseShader* effect,
                                                    D3D11::StructuredBuffer*& emitList);

    BaseShader* GetEffect() { return m_effect.Get(m_activeShader); }
    ObjectCollisionDatabase& GetDatabase() { return m_database; }

    ObjectNodeInput m_objectNode{"Object Node", 1000};
    Scenegraph::NodeInput m_collisionEventNodes{"Collision Event Nodes", 1000};
    Scenegraph::Envelope m_collisionVelocityScale;
    Scenegraph::Envelope m_pointCollisionRadius;
    int32_t m_flipNormals = 0;
    int32_t m_doubleSided = 0;
    int32_t m_dynamic = 1;
    BaseShader* m_activeShader = nullptr; // the document's replacement; not owned

private:
    ParticleAffectorSharedEffect m_effect;
    ObjectCollisionDatabase m_database;
};

using ParticleGPUCollisionAffectorNodeParameter = Scenegraph::Parameter<ParticleGPUCollisionAffectorNode>;
inline constexpr ParticleGPUCollisionAffectorNodeParameter kParticleGPUCollisionAffectorNodeParameters[] = {
        ParticleGPUCollisionAffectorNodeParameter{&ParticleGPUCollisionAffectorNode::m_collisionVelocityScale,
                                                  "Collision Velocity Scale", "0.5"},
        ParticleGPUCollisionAffectorNodeParameter{&ParticleGPUCollisionAffectorNode::m_pointCollisionRadius,
                                                  "Point Collision Radius", "0.05"},
};
constexpr const auto& ParametersOf(const ParticleGPUCollisionAffectorNode*)
{
    return kParticleGPUCollisionAffectorNodeParameters;
}

struct ParticleGPURayCollisionAffectorNodeType : Scenegraph::NodeTypeDeclaration<ParticleGPUCollisionAffectorNode> {
    using N = ParticleGPUCollisionAffectorNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"1DFA28C2-6928-46e0-BE82-D6447FAF6903",
                                                            "Collision Affector",
                                                            "Particle GPU Ray Collision Affector Node",
                                                            "Particles::Affectors",
                                                            0x535FFF,
                                                            "FwdParticleGPURayCollisionAffectorNode"};
    static constexpr const char* kNodeName = "Ray Collision Affector";
    static constexpr auto kShaderSlot = &N::m_activeShader;
    static constexpr int32_t kCheckBox = Scenegraph::PropertyWidgets::WIDGET_CHECKBOX;
    static constexpr Row kAffectorRows[] = {
            Row::Of(kAffectorAttributes, kParticleGPUCollisionAffectorNodeParameters, &N::m_collisionVelocityScale),
            Row::Of(kAffectorAttributes, kParticleGPUCollisionAffectorNodeParameters, &N::m_pointCollisionRadius),
            AffectorShaderRow<N>(),
            Row{kAffectorAttributes, "Flip Normals", "0"}.Copies(&N::m_flipNormals).Widget(kCheckBox),
            Row{kAffectorAttributes, "Double Sided", "0"}.Copies(&N::m_doubleSided).Widget(kCheckBox),
            Row{kAffectorAttributes, "Dynamic Collision Objects", "1"}.Copies(&N::m_dynamic).Widget(kCheckBox),
    };
};

} // namespace Tessarine::Fwd
