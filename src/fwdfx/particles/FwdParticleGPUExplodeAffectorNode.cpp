/*
 * Gives the explode affector its document properties and carries them to the embedded run-time
 * node. The rows registered in the constructor drive the float envelopes and copy the mode and
 * shape numbers. ApplyProperties adds the shader once the base step is done, and the binding made
 * at construction lasts until the destructor.
 */
#include "fwdfx/particles/FwdParticleGPUExplodeAffectorNode.h"

#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

// The mode number goes into m_explodeMode as listed, so "From Null Position" stores 1; the default
// "0" is "From Emission Position".
constexpr FXBase::PropertyChoice kExplodeModes[] = {
        {0, "From Emission Position"}, {1, "From Null Position"}, {2, "Eurovision Splines (dont ask)"}};
constexpr FXBase::PropertyChoice kExplodeShapes[] = {
        {0, "Sphere"}, {1, "Cylinder"}, {2, "Disc"}, {3, "Rippled Sphere"}};
using ExplodeRow = FXBase::PropertyRow<Fwd::ParticleGPUExplodeAffectorNode, FwdParticleGPUExplodeAffectorNode>;

} // namespace

FwdParticleGPUExplodeAffectorNode::FwdParticleGPUExplodeAffectorNode() : FwdBaseNode("Explode Affector")
{
    BindSceneNode(&m_node);
    SetColour(kNodeColour);
    using N = Fwd::ParticleGPUExplodeAffectorNode;
    // Defaults are given as text, whatever the type of the member. The affected particle amount
    // names none here, so its row keeps what Of sets up from the parameter table.
    static const ExplodeRow kRows[] = {
            ExplodeRow::Of(kAttributes, Fwd::kParticleGPUExplodeAffectorNodeParameters, &N::m_velocityScale)
                    .Default("1.0"),
            ExplodeRow::Of(kAttributes, Fwd::kParticleGPUExplodeAffectorNodeParameters, &N::m_spreadAngle)
                    .Default("1.0"),
            ExplodeRow::Of(kAttributes, Fwd::kParticleGPUExplodeAffectorNodeParameters, &N::m_randomness)
                    .Default("0.0"),
            ExplodeRow::Of(kAttributes, Fwd::kParticleGPUExplodeAffectorNodeParameters, &N::m_affectedRadius)
                    .Default("10"),
            ExplodeRow{kAttributes, "Explode Mode", "0"}.Copies(&N::m_explodeMode).NumberedChoices(kExplodeModes),
            ExplodeRow{kAttributes, "Explode Shape", "0"}.Copies(&N::m_explodeShape).NumberedChoices(kExplodeShapes),
            ExplodeRow::Of(kAttributes, Fwd::kParticleGPUExplodeAffectorNodeParameters, &N::m_affectedParticleAmount),
            ShaderRow<ExplodeRow>(),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

// Unbinds first, so that the base, which is destroyed after this class, is not left pointing at a
// dead m_node.
FwdParticleGPUExplodeAffectorNode::~FwdParticleGPUExplodeAffectorNode() { BindSceneNode(nullptr); }

void FwdParticleGPUExplodeAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    // The shader goes to the node ApplyTargetOf returns, which need not be m_node.
    FXBase::ApplyTargetOf<Fwd::ParticleGPUExplodeAffectorNode>(target, m_node).m_currentShader = GetShader();
}

} // namespace Tessarine::FwdFX
