#include "fwdfx/particles/FwdParticleGPUVortexAffectorNode.h"

#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {
using VortexRow = FXBase::PropertyRow<Fwd::ParticleGPUVortexAffectorNode, FwdParticleGPUVortexAffectorNode>;
} // namespace

FwdParticleGPUVortexAffectorNode::FwdParticleGPUVortexAffectorNode() : FwdBaseNode("Vortex Affector")
{
    BindSceneNode(&m_node);
    SetColour(kNodeColour);
    using N = Fwd::ParticleGPUVortexAffectorNode;
    static const VortexRow kRows[] = {
            VortexRow{kAttributes, "Velocity Scale", "1.0"}.Drives(&N::m_velocityAmount),
            VortexRow{kAttributes, "Spread Angle", "0"}.Drives(&N::m_spreadAngle),
            VortexRow{kAttributes, "Vortex Angle Scale", "1"}.Drives(&N::m_vortexAngleScale),
            VortexRow{kAttributes, "Outward Velocity Amount / Blend", "1"}.Drives(&N::m_outwardVelocityBlend),
            VortexRow{kAttributes, "Radius", "10.0"}.Drives(&N::m_radius),
            VortexRow{kAttributes, "Randomness", "0"}.Drives(&N::m_randomness),
            LifeEffectRow<VortexRow>(),
            ShaderRow<VortexRow>(),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdParticleGPUVortexAffectorNode::~FwdParticleGPUVortexAffectorNode() { BindSceneNode(nullptr); }

void FwdParticleGPUVortexAffectorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    CopyLifeEffect(m_node);
}

void FwdParticleGPUVortexAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    FXBase::ApplyTargetOf<Fwd::ParticleGPUVortexAffectorNode>(target, m_node).m_currentShader = GetShader();
}

bool FwdParticleGPUVortexAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return Describe(request, {}) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
