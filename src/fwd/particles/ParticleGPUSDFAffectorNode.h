#pragma once
// Object distance field affector: turns the first object linked to
// "Object Nodes" that yields an instance into a signed distance volume
// each time it runs (placed by the "Animated SDF Bounding Box" node's world
// matrix when one is linked, else fitted to the object) and uses it to
// pull particles onto the object's surface (attractor, mode 0), push them
// away (repel, 1), stream them around it (follow contours, 4), all in stage
// 1, or stop them passing through it (collision, modes 2 and 3, in the
// collision stage). "Invert Space" flips which side counts as outside. No
// object, an empty object, no effect or a failed volume build: nothing
// happens, silently.

#include "core/math/Matrix44.h"
#include "fwd/fields/SDFMeshGenerator.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/particles/ParticleAffectorSharedEffect.h"
#include "fwd/particles/ParticleGPUAffectorNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

namespace Tessarine::Fwd {

class ParticleGPUSDFAffectorNode
    : public Scenegraph::WithParameters<ParticleGPUSDFAffectorNode, ParticleGPUAffectorNode> {
public:
    static constexpr const char* kEffectName = "ParticleSDFAffectorShader.fx";
    enum Mode : int32_t { kAttractor = 0, kRepel = 1, kCollision = 2, kCollisionToo = 3, kFollowContours = 4 };
    static constexpr int32_t kSDFAffectorOrder = 20000;

    ParticleGPUSDFAffectorNode();
    ~ParticleGPUSDFAffectorNode() override;

    // "Object Nodes", "Animated SDF Bounding Box", then the affector's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    void ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    void ApplyAffectorPostPass(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    void ApplyCollision(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    int32_t GetAffectorOrder() override { return kSDFAffectorOrder; }
    // Stage 1 for modes 0, 1 and 4; stage 3 for modes 2 and 3.
    bool RunsInStage(int32_t stage) override;
    bool NeedsPostPass() override { return m_useColours != 0; }

    // The volume sides, each within 16-256, else 64 with a record.
    void SetVolumeSize(int32_t width, int32_t height, int32_t depth);
    BaseShader* GetEffect() { return m_effect.Get(m_activeShader); }

    ObjectNodeInput m_objectNodes{"Object Nodes", 1000};
    Scenegraph::NodeInput m_boundingBox{"Animated SDF Bounding Box", 1};
    Scenegraph::Envelope m_velocityScale;
    Scenegraph::Envelope m_weight;
    Scenegraph::Envelope m_radius;
    Scenegraph::Envelope m_colourWeight;
    Scenegraph::Envelope m_collisionVelocityScale;
    Scenegraph::Envelope m_isInsideThreshold;
    Scenegraph::Envelope m_surfaceDistanceTarget;
    Scenegraph::Envelope m_onSurfaceVelocityScale;
    Scenegraph::Envelope m_collisionEventLikeliness;
    int32_t m_useColours = 0;
    int32_t m_mode = kCollision;
    int32_t m_invert = 0;
    int32_t m_allowAnimation = 0;
    BaseShader* m_activeShader = nullptr; // the document's replacement; not owned
    int32_t m_volumeWidth = 64, m_volumeHeight = 64, m_volumeDepth = 64;

private:
    // Builds the volume, binds everything and runs the technique over
    // every slot (through the affector's dispatch unless `direct`).
    void Run(RenderContext* context, ParticleGPUBufferSet* buffers, const char* technique, float weight, bool direct);

    ParticleAffectorSharedEffect m_effect;
    SDFMeshGenerator m_generator;
    Core::Matrix44 m_previousWorldToVolume;
};

using ParticleGPUSDFAffectorNodeParameter = Scenegraph::Parameter<ParticleGPUSDFAffectorNode>;
inline constexpr ParticleGPUSDFAffectorNodeParameter kParticleGPUSDFAffectorNodeParameters[] = {
        ParticleGPUSDFAffectorNodeParameter{&ParticleGPUSDFAffectorNode::m_velocityScale, "Velocity Scale", "1"},
        ParticleGPUSDFAffectorNodeParameter{&ParticleGPUSDFAffectorNode::m_weight, "Weight", "1"},
        ParticleGPUSDFAffectorNodeParameter{&ParticleGPUSDFAffectorNode::m_colourWeight, "Colour Weight", "1.0"},
        ParticleGPUSDFAffectorNodeParameter{&ParticleGPUSDFAffectorNode::m_radius, "Radius", "10.0"},
        ParticleGPUSDFAffectorNodeParameter{&ParticleGPUSDFAffectorNode::m_collisionVelocityScale,
                                            "Collision Velocity Scale", "1.0"},
        ParticleGPUSDFAffectorNodeParameter{&ParticleGPUSDFAffectorNode::m_isInsideThreshold, "Is Inside Threshold",
                                            "0.05"},
        ParticleGPUSDFAffectorNodeParameter{&ParticleGPUSDFAffectorNode::m_surfaceDistanceTarget,
                                            "Surface Distance Target"},
        ParticleGPUSDFAffectorNodeParameter{&ParticleGPUSDFAffectorNode::m_onSurfaceVelocityScale,
                                            "On Surface Velocity Scale", "0.2"},
        ParticleGPUSDFAffectorNodeParameter{&ParticleGPUSDFAffectorNode::m_collisionEventLikeliness,
                                            "Collision Event Likeliness", "1"},
};
constexpr const auto& ParametersOf(const ParticleGPUSDFAffectorNode*) { return kParticleGPUSDFAffectorNodeParameters; }

} // namespace Tessarine::Fwd
