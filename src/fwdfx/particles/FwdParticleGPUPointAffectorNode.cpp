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
    static const PointRow kRows[] = {
            PointRow{kAttributes, "Velocity Scale", "1.0"}.Drives(&N::m_velocityAmount),
            PointRow{kAttributes, "Point Falloff Distance", "0.5"}.Drives(&N::m_pointFalloffDistance),
            PointRow{kAttributes, "Point Falloff Power", "2"}.Drives(&N::m_pointFalloffPower),
            PointRow{kAttributes, "Radius", "10.0"}.Drives(&N::m_radius),
            PointRow{kAttributes, "Randomness", "0"}.Drives(&N::m_randomness),
            LifeEffectRow<PointRow>(),
            ShaderRow<PointRow>(),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdParticleGPUPointAffectorNode::~FwdParticleGPUPointAffectorNode() { BindSceneNode(nullptr); }

void FwdParticleGPUPointAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::ParticleGPUPointAffectorNode& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUPointAffectorNode>(target, m_node);
    CopyLifeEffect(node);
    node.m_currentShader = GetShader();
}

bool FwdParticleGPUPointAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return Describe(request, {}) || FwdBaseNode::DescribeProperty(request);
}

bool FwdParticleGPUPointAffectorNode::IsSourceAvailable() const { return m_node.HasSource(); }

} // namespace Tessarine::FwdFX
