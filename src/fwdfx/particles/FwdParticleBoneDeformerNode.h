#pragma once
// "Particle Bone Deformer": a particle simulation drives the bones (or the
// rigid chunks) of the object it hangs below, one particle per bone, and
// moves the vertices rigidly with them. The node type registers the
// simulation and deformation settings, drives the simulation's time from
// the document's events and pushes the values into the run-time node.

#include "fwd/particles/ParticleBoneDeformerNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/particles/FwdParticleDeformerTypeOf.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct ParticleBoneDeformerValues {
    FXBase::Resource* m_shader = nullptr;
};

// A class of its own: its own apply step for the values it keeps.
class FwdParticleBoneDeformerNode
    : public ParticleDeformerTypeOf<FwdParticleBoneDeformerNode, Fwd::ParticleBoneDeformerNode,
                                    ParticleBoneDeformerValues> {
public:
    using N = Fwd::ParticleBoneDeformerNode;
    using V = ParticleBoneDeformerValues;
    static constexpr const char* kClassId = "76E1DE5F-9990-40BD-BCA5-DCBDBE247EA7";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr FXBase::PropertyChoice kSourceModes[] = {{0, "Mesh Bones"}, {1, "Mesh Chunks"}};
    static constexpr const auto& kOwn = Fwd::kParticleBoneDeformerNodeParameters;
    // The shader comes first in "Attributes", the simulation rows after these.
    static constexpr Row kDeformerRows[] = {
            Row{"Attributes", "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row::Of(kDeformer, kOwn, &N::m_deformerAmount),
            Row::Of(kDeformer, kOwn, &N::m_deformerVelocityAmount),
            Row::Of(kDeformer, kOwn, &N::m_rotationVelocityAmount),
            Row::Of(kDeformer, kOwn, &N::m_rotationRandomness).Named("Rotation Randomness"),
            Row::Of(kDeformer, kOwn, &N::m_subBoneSeparationStart),
            Row::Of(kDeformer, kOwn, &N::m_subBoneSeparationRandomness),
            Row{kDeformer, "Source Mode", "0"}.Copies(&N::m_sourceMode).NumberedChoices(kSourceModes),
    };

    // The rows' values, then the shader.
    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        FwdBaseModifier::ApplyProperties(target);
        FXBase::ApplyTargetOf<N>(target, m_node).SetActiveShader(ShaderResource::GetShaderOf(m_shader));
    }
};

} // namespace Tessarine::FwdFX
