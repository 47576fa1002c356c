#pragma once
// Object collision affector: keeps particles out of linked objects through
// a triangle octree: its own, built from "Object Nodes" (at the first
// collision pass of a frame, every pass while "Dynamic Collision Objects"
// is set), or that of a linked "Triangle Octree Node". In the collision
// stage a particle whose motion of the step comes within its radius of a
// triangle goes back to where it was before the step, lifted off the
// surface to its radius, with the step's velocity reflected off the
// surface (restitution "Collision Velocity Scale"). The octree spans the
// "Bounding Box" node's box, else the linked objects' bounds widened by
// 0.5. The first "Collision Event Nodes" link decides what a hit raises:
// change emitter (1), a new particle from the target emitter (2, 4; the
// particle survives), or "Light Hit Triangles" (3): the particle's colour
// is added to the struck triangle's light-cache entry and halved. No
// octree, no objects or no effect: the stage passes without change.

#include "core/system/Ref.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/particles/ParticleAffectorDeclaration.h"
#include "fwd/particles/ParticleAffectorSharedEffect.h"
#include "fwd/particles/ParticleGPUAffectorNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <memory>

namespace Tessarine::Fwd {

class TriangleOctree;

class ParticleGPUObjectCollisionAffectorNode
    : public Scenegraph::WithParameters<ParticleGPUObjectCollisionAffectorNode, ParticleGPUAffectorNode> {
public:
    static constexpr const char* kEffectName = "ParticleObjectCollisionAffectorShader.fx";
    static constexpr int32_t kObjectCollisionOrder = 20000;

    ParticleGPUObjectCollisionAffectorNode();
    ~ParticleGPUObjectCollisionAffectorNode() override;

    // "Object Nodes", "Triangle Octree Node", "Collision Event Nodes",
    // "Bounding Box", then the affector's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Gives the own octree's buffers back; the next pass builds it again.
    void ReleaseFrameResources() override;

    void ApplyAffector(RenderContext*, ParticleGPUBufferSet*) override {}
    void ApplyCollision(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    int32_t GetAffectorOrder() override { return kObjectCollisionOrder; }
    bool RunsInStage(int32_t stage) override { return stage == 3; }

    // Unit cube to world: the "Bounding Box" node's world matrix, else the
    // box around the linked objects' bounds widened by 0.5 on every side.
    Core::Matrix44 GetBoundsMatrix(RenderContext& context);
    BaseShader* GetEffect() { return m_effect.Get(m_activeShader); }
    TriangleOctree& GetOwnOctree() { return *m_octree; }
    // Per triangle of the octree last used: the "Light Hit Triangles"
    // deposits (red, green, blue x 2048 and 4096 per hit), or null.
    D3D11::StructuredBuffer* GetTriangleLightCache() const { return m_lightCache; }

    ObjectNodeInput m_objectNodes{"Object Nodes", 1000};
    Scenegraph::NodeInput m_octreeNode{"Triangle Octree Node", 1};
    Scenegraph::NodeInput m_collisionEventNodes{"Collision Event Nodes", 1000};
    Scenegraph::NodeInput m_boundingBox{"Bounding Box", 1};
    Scenegraph::Envelope m_collisionVelocityScale;
    Scenegraph::Envelope m_particleCollisionRadius;
    int32_t m_dynamic = 0;
    BaseShader* m_activeShader = nullptr; // the document's replacement; not owned

private:
    ParticleAffectorSharedEffect m_effect;
    std::unique_ptr<TriangleOctree> m_octree;
    bool m_built = false;
    D3D11::StructuredBuffer* m_lightCache = nullptr; // borrowed, kept while its size fits
};

using ParticleGPUObjectCollisionAffectorNodeParameter = Scenegraph::Parameter<ParticleGPUObjectCollisionAffectorNode>;
inline constexpr ParticleGPUObjectCollisionAffectorNodeParameter kParticleGPUObjectCollisionAffectorNodeParameters[] = {
        ParticleGPUObjectCollisionAffectorNodeParameter{
                &ParticleGPUObjectCollisionAffectorNode::m_particleCollisionRadius, "Particle Collision Radius",
                "0.01"},
        ParticleGPUObjectCollisionAffectorNodeParameter{
                &ParticleGPUObjectCollisionAffectorNode::m_collisionVelocityScale, "Collision Velocity Scale", "1.0"},
};
constexpr const auto& ParametersOf(const ParticleGPUObjectCollisionAffectorNode*)
{
    return kParticleGPUObjectCollisionAffectorNodeParameters;
}

struct ParticleGPUObjectCollisionAffectorNodeType
    : Scenegraph::NodeTypeDeclaration<ParticleGPUObjectCollisionAffectorNode> {
    using N = ParticleGPUObjectCollisionAffectorNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"CDD822C3-479B-4cc1-929A-003E4519044B",
                                                            "Object Collision Affector",
                                                            "Particle GPU Object Collision Affector",
                                                            "Test",
                                                            0x535FFF,
                                                            "FwdParticleGPUObjectCollisionAffectorNode"};
    static constexpr auto kShaderSlot = &N::m_activeShader;
    static constexpr Row kAffectorRows[] = {
            Row::Of(kAffectorAttributes, kParticleGPUObjectCollisionAffectorNodeParameters,
                    &N::m_particleCollisionRadius),
            Row::Of(kAffectorAttributes, kParticleGPUObjectCollisionAffectorNodeParameters,
                    &N::m_collisionVelocityScale),
            Row{kAffectorAttributes, "Dynamic Collision Objects", "1"}
                    .Copies(&N::m_dynamic)
                    .Widget(Scenegraph::PropertyWidgets::WIDGET_CHECKBOX),
            AffectorShaderRow<N>(),
    };
};

} // namespace Tessarine::Fwd
