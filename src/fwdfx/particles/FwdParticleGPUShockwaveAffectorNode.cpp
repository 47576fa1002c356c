#include "fwdfx/particles/FwdParticleGPUShockwaveAffectorNode.h"

#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {
using ShockwaveRow = FXBase::PropertyRow<Fwd::ParticleGPUShockwaveAffectorNode, FwdParticleGPUShockwaveAffectorNode>;
} // namespace

FwdParticleGPUShockwaveAffectorNode::FwdParticleGPUShockwaveAffectorNode() : FwdBaseNode("Shockwave Affector")
{
    BindSceneNode(&m_node);
    SetColour(kNodeColour);
    using N = Fwd::ParticleGPUShockwaveAffectorNode;
    static const ShockwaveRow kRows[] = {
            ShockwaveRow{kAttributes, "Simulation Speed", "1"}.Drives(&N::m_simulationSpeed),
            ShockwaveRow{kAttributes, "Wave Size", "1.0"}.Drives(&N::m_waveSize),
            ShockwaveRow{kAttributes, "Wave Delay", "2.0"}.Drives(&N::m_waveDelay),
            ShockwaveRow{kAttributes, "Travel Speed", "1.0"}.Drives(&N::m_travelSpeed),
            ShockwaveRow{kAttributes, "Wave Offset", "1.0"}.Drives(&N::m_waveOffset),
            ShockwaveRow{kAttributes, "Radius", "10.0"}.Drives(&N::m_radius),
            LifeEffectRow<ShockwaveRow>(),
            ShaderRow<ShockwaveRow>(),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdParticleGPUShockwaveAffectorNode::~FwdParticleGPUShockwaveAffectorNode() { BindSceneNode(nullptr); }

void FwdParticleGPUShockwaveAffectorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    CopyLifeEffect(m_node);
}

void FwdParticleGPUShockwaveAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    FXBase::ApplyTargetOf<Fwd::ParticleGPUShockwaveAffectorNode>(target, m_node).m_activeShader = GetShader();
}

bool FwdParticleGPUShockwaveAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return Describe(request, {}) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
