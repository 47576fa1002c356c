#pragma once
// Mesh attractor: pulls particles towards the nearest surface point of the
// objects linked to "Object Nodes" (up to 128), with a pull proportional to
// the distance and fading to nothing at "Radius". The object collision
// database is rebuilt from the objects on every update, so moving and
// deforming objects are followed; "Randomness" jitters each particle's
// query point (spreading the targets over the surface). No objects, no
// triangles, no effect or an object without vertices: nothing happens.

#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/particles/ObjectCollisionDatabase.h"
#include "fwd/particles/ParticleAffectorDeclaration.h"
#include "fwd/particles/ParticleAffectorSharedEffect.h"
#include "fwd/particles/ParticleGPUAffectorNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/SharedPropertyChoices.h"

namespace Tessarine::Fwd {

class ParticleGPUMeshAttractorNode
    : public Scenegraph::WithParameters<ParticleGPUMeshAttractorNode, ParticleGPUAffectorNode> {
public:
    static constexpr const char* kEffectName = "ParticleMeshAttractorShader.fx";
    static constexpr int32_t kMeshAttractorOrder = 9000;
    // The barycentric spread a replacement effect receives.
    static constexpr float kBaryRandomness = 0.96f;

    ParticleGPUMeshAttractorNode();
    ~ParticleGPUMeshAttractorNode() override;

    // "Object Nodes", then the affector's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ReleaseFrameResources() override;

    void ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    int32_t GetAffectorOrder() override { return kMeshAttractorOrder; }
    bool NeedsPostPass() override { return m_useColours != 0; }
    // True while some linked object is inside its time range.
    bool IsAffectorActive(RenderContext* context) override;

    BaseShader* GetEffect() { return m_effect.Get(m_activeShader); }
    ObjectCollisionDatabase& GetDatabase() { return m_database; }

    ObjectNodeInput m_objectNodes{"Object Nodes", 1000};
    Scenegraph::Envelope m_randomness;
    Scenegraph::Envelope m_radius;
    Scenegraph::Envelope m_velocityScale;
    Scenegraph::Envelope m_weight;
    Scenegraph::Envelope m_stickiness;
    Scenegraph::Envelope m_colourWeight;
    int32_t m_spawnMode = 1; // 0 vertices, 1 polygons (for a replacement effect)
    int32_t m_useColours = 0;
    int32_t m_blendMode = 0;              // 0 add, 1 blend, 2 max (for a replacement effect)
    BaseShader* m_activeShader = nullptr; // the document's replacement; not owned

private:
    ParticleAffectorSharedEffect m_effect;
    ObjectCollisionDatabase m_database;
};

using ParticleGPUMeshAttractorNodeParameter = Scenegraph::Parameter<ParticleGPUMeshAttractorNode>;
inline constexpr ParticleGPUMeshAttractorNodeParameter kParticleGPUMeshAttractorNodeParameters[] = {
        ParticleGPUMeshAttractorNodeParameter{&ParticleGPUMeshAttractorNode::m_randomness, "Randomness", "0.0"},
        ParticleGPUMeshAttractorNodeParameter{&ParticleGPUMeshAttractorNode::m_radius, "Radius", "1"},
        ParticleGPUMeshAttractorNodeParameter{&ParticleGPUMeshAttractorNode::m_velocityScale, "Velocity Scale", "1"},
        ParticleGPUMeshAttractorNodeParameter{&ParticleGPUMeshAttractorNode::m_weight, "Weight", "1"},
        ParticleGPUMeshAttractorNodeParameter{&ParticleGPUMeshAttractorNode::m_stickiness, "Stickiness", "1"},
        ParticleGPUMeshAttractorNodeParameter{&ParticleGPUMeshAttractorNode::m_colourWeight, "Colour Weight", "1"},
};
constexpr const auto& ParametersOf(const ParticleGPUMeshAttractorNode*)
{
    return kParticleGPUMeshAttractorNodeParameters;
}

// Its source is there while "Object Nodes" has links; the document's shader
// replaces the class's in m_activeShader.
struct ParticleGPUMeshAttractorNodeType : Scenegraph::NodeTypeDeclaration<ParticleGPUMeshAttractorNode> {
    using N = ParticleGPUMeshAttractorNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"665D77E6-FCC6-4E60-8E3E-F18639F880D9",
                                                            "Mesh Attractor",
                                                            "Particle GPU Mesh Attractor",
                                                            "Particles::Affectors",
                                                            0x535FFF,
                                                            "FwdParticleGPUMeshAttractorNode"};
    static constexpr ParticleAffectorShape kShape{
            .m_lifeEveryFrame = true, .m_lifeOnApply = true, .m_sharedAnswers = true};
    static constexpr auto kShaderSlot = &N::m_activeShader;
    static constexpr Scenegraph::PropertyChoice kSpawnModes[] = {{0, "Vertices"}, {1, "Polygons"}};
    static constexpr Scenegraph::PropertyChoice kBlendModes[] = {{0, "Add"}, {1, "Blend"}, {2, "Max"}};
    static constexpr Row kAffectorRows[] = {
            Row{kAffectorAttributes, "Spawn Mode", "1"}.Copies(&N::m_spawnMode).NumberedChoices(kSpawnModes),
            Row{kAffectorAttributes, "Use Colours", "1"}.Copies(&N::m_useColours).NumberedChoices(
                    Scenegraph::kNoYesChoices),
            Row::Of(kAffectorAttributes, kParticleGPUMeshAttractorNodeParameters, &N::m_radius).Default("10.0"),
            Row::Of(kAffectorAttributes, kParticleGPUMeshAttractorNodeParameters, &N::m_randomness),
            Row::Of(kAffectorAttributes, kParticleGPUMeshAttractorNodeParameters, &N::m_velocityScale),
            Row::Of(kAffectorAttributes, kParticleGPUMeshAttractorNodeParameters, &N::m_weight),
            Row::Of(kAffectorAttributes, kParticleGPUMeshAttractorNodeParameters, &N::m_colourWeight),
            Row::Of(kAffectorAttributes, kParticleGPUMeshAttractorNodeParameters, &N::m_stickiness),
            AffectorLifeEffectRow<N>(),
            AffectorShaderRow<N>(),
            Row{"Blending", "Blend Mode", "0"}.Copies(&N::m_blendMode).NumberedChoices(kBlendModes),
    };
    static constexpr auto kSourceAvailable = [](const N& node) { return node.m_objectNodes.GetNumLinks() > 0; };
};

} // namespace Tessarine::Fwd
