#pragma once
// "Mesh Attractor": the document side of the mesh attractor: six float
// "Attributes" as envelopes, "Spawn Mode" and "Use Colours" as drop-downs,
// the life curve (copied every frame), the shader that replaces the
// class's, and "Blend Mode" in "Blending". The source counts as available
// while "Object Nodes" has links.

#include "fwd/particles/ParticleGPUMeshAttractorNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"

namespace Tessarine::FwdFX {

// A class of its own: it answers whether an object is linked (IsSourceAvailable).
class FwdParticleGPUMeshAttractorNode
    : public ParticleAffectorTypeOf<FwdParticleGPUMeshAttractorNode, Fwd::ParticleGPUMeshAttractorNode> {
public:
    using N = Fwd::ParticleGPUMeshAttractorNode;
    static constexpr const char* kClassId = "665D77E6-FCC6-4E60-8E3E-F18639F880D9";
    static constexpr ParticleAffectorShape kShape{
            .m_lifeEveryFrame = true, .m_lifeOnApply = true, .m_sharedAnswers = true};
    static constexpr auto kShaderSlot = &N::m_activeShader;
    static constexpr FXBase::PropertyChoice kAttractorSpawnModes[] = {{0, "Vertices"}, {1, "Polygons"}};
    static constexpr FXBase::PropertyChoice kAttractorBlendModes[] = {{0, "Add"}, {1, "Blend"}, {2, "Max"}};
    static constexpr Row kRows[] = {
            Row{kAttributes, "Spawn Mode", "1"}.Copies(&N::m_spawnMode).NumberedChoices(kAttractorSpawnModes),
            Row{kAttributes, "Use Colours", "1"}.Copies(&N::m_useColours).NumberedChoices(kNoYesChoices),
            Row::Of(kAttributes, Fwd::kParticleGPUMeshAttractorNodeParameters, &N::m_radius).Default("10.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUMeshAttractorNodeParameters, &N::m_randomness),
            Row::Of(kAttributes, Fwd::kParticleGPUMeshAttractorNodeParameters, &N::m_velocityScale),
            Row::Of(kAttributes, Fwd::kParticleGPUMeshAttractorNodeParameters, &N::m_weight),
            Row::Of(kAttributes, Fwd::kParticleGPUMeshAttractorNodeParameters, &N::m_colourWeight),
            Row::Of(kAttributes, Fwd::kParticleGPUMeshAttractorNodeParameters, &N::m_stickiness),
            LifeEffectRow<Row>(),
            ShaderRow<Row>(),
            Row{"Blending", "Blend Mode", "0"}.Copies(&N::m_blendMode).NumberedChoices(kAttractorBlendModes),
    };

    bool IsSourceAvailable() const override { return m_node.m_objectNodes.GetNumLinks() > 0; }
};

} // namespace Tessarine::FwdFX
