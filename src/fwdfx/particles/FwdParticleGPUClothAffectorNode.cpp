/*
 * Connects the cloth affector's stiffness, dampening and shader properties to an embedded run-time
 * node, which stays bound from construction to destruction.
 */
#include "fwdfx/particles/FwdParticleGPUClothAffectorNode.h"

#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {
using ClothRow = FXBase::PropertyRow<Fwd::ParticleGPUClothAffectorNode, FwdParticleGPUClothAffectorNode>;
} // namespace

FwdParticleGPUClothAffectorNode::FwdParticleGPUClothAffectorNode() : FwdBaseNode("Cloth Affector")
{
    BindSceneNode(&m_node);
    SetColour(kNodeColour);
    using N = Fwd::ParticleGPUClothAffectorNode;
    static const ClothRow kRows[] = {
            ShaderRow<ClothRow>(),
            ClothRow::Of(kAttributes, Fwd::kParticleGPUClothAffectorNodeParameters, &N::m_stiffness).Default("1"),
            ClothRow::Of(kAttributes, Fwd::kParticleGPUClothAffectorNodeParameters, &N::m_dampening).Default("0.1"),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

// Clears the base's pointer before m_node goes away, as members are destroyed ahead of base
// classes.
FwdParticleGPUClothAffectorNode::~FwdParticleGPUClothAffectorNode() { BindSceneNode(nullptr); }

void FwdParticleGPUClothAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    // The base applies the row values first, then the shader is set on the given target if it is a
    // cloth affector, else on m_node.
    FXBase::ApplyTargetOf<Fwd::ParticleGPUClothAffectorNode>(target, m_node).m_currentShader = GetShader();
}

} // namespace Tessarine::FwdFX
