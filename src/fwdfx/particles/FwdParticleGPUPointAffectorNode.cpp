/*
 * Connects the point affector's document properties to an embedded run-time node. The rows added
 * in the constructor cover the plain values, while ApplyProperties carries over the life effect
 * and the shader after the base class has applied its part.
 */
#include "fwdfx/particles/FwdParticleGPUPointAffectorNode.h"

#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {
using PointRow = FXBase::PropertyRow<Fwd::ParticleGPUPointAffectorNode, FwdParticleGPUPointAffectorNode>;
} // namespace

FwdParticleGPUPointAffectorNode::FwdParticleGPUPointAffectorNode() : FwdBaseNode("Point Affector")
{
    BindSceneNode(&m_node);
    SetColour(kNodeColour);
    using N = Fwd::ParticleGPUPointAffectorNode;
    // The defaults given here are the document's own; the randomness row names none and relies on
    // its parameter table.
    static const PointRow kRows[] = {
            PointRow::Of(kAttributes, Fwd::kParticleGPUPointAffectorNodeParameters, &N::m_velocityAmount)
                    .Named("Velocity Scale")
                    .Default("1.0"),
            PointRow::Of(kAttributes, Fwd::kParticleGPUPointAffectorNodeParameters, &N::m_pointFalloffDistance)
                    .Default("0.5"),
            PointRow::Of(kAttributes, Fwd::kParticleGPUPointAffectorNodeParameters, &N::m_pointFalloffPower)
                    .Default("2"),
            PointRow::Of(kAttributes, Fwd::kParticleGPUPointAffectorNodeParameters, &N::m_radius).Default("10.0"),
            PointRow::Of(kAttributes, Fwd::kParticleGPUPointAffectorNodeParameters, &N::m_randomness),
            LifeEffectRow<PointRow>(),
            ShaderRow<PointRow>(),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

// Unbinds while the embedded node still exists, since members go before the base class does.
FwdParticleGPUPointAffectorNode::~FwdParticleGPUPointAffectorNode() { BindSceneNode(nullptr); }

void FwdParticleGPUPointAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::ParticleGPUPointAffectorNode& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUPointAffectorNode>(target, m_node);
    // The life effect and shader are held by this class, so both need an explicit copy into the
    // node chosen above.
    CopyLifeEffect(node);
    node.m_currentShader = GetShader();
}

bool FwdParticleGPUPointAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The base class is asked only when the shared affector answers decline the request.
    return Describe(request, {}) || FwdBaseNode::DescribeProperty(request);
}

bool FwdParticleGPUPointAffectorNode::IsSourceAvailable() const { return m_node.HasSource(); }

} // namespace Tessarine::FwdFX
