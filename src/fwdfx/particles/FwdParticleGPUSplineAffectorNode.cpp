#include "fwdfx/particles/FwdParticleGPUSplineAffectorNode.h"

#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {
using SplineAffectorRow = FXBase::PropertyRow<Fwd::ParticleGPUSplineAffectorNode, FwdParticleGPUSplineAffectorNode>;
} // namespace

FwdParticleGPUSplineAffectorNode::FwdParticleGPUSplineAffectorNode() : FwdBaseNode("Spline Attractor")
{
    BindSceneNode(&m_node);
    SetColour(kNodeColour);
    using N = Fwd::ParticleGPUSplineAffectorNode;
    static const SplineAffectorRow kRows[] = {
            SplineAffectorRow{kAttributes, "Velocity Scale", "1.0"}.Drives(&N::m_velocityAmount),
            SplineAffectorRow{kAttributes, "Radius", "10.0"}.Drives(&N::m_radius),
            SplineAffectorRow{kAttributes, "Randomness", "0.2"}.Drives(&N::m_randomness),
            SplineAffectorRow{kAttributes, "Spline Rate", "0.1"}.Drives(&N::m_splineRate),
            SplineAffectorRow{kAttributes, "Spline Time Min", "0"}.Drives(&N::m_splineTimeMin),
            SplineAffectorRow{kAttributes, "Spline Time Max", "5"}.Drives(&N::m_splineTimeMax),
            LifeEffectRow<SplineAffectorRow>(),
            ShaderRow<SplineAffectorRow>(),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdParticleGPUSplineAffectorNode::~FwdParticleGPUSplineAffectorNode() { BindSceneNode(nullptr); }

void FwdParticleGPUSplineAffectorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    CopyLifeEffect(m_node);
}

void FwdParticleGPUSplineAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    FXBase::ApplyTargetOf<Fwd::ParticleGPUSplineAffectorNode>(target, m_node).m_currentShader = GetShader();
}

bool FwdParticleGPUSplineAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return Describe(request, {}) || FwdBaseNode::DescribeProperty(request);
}

bool FwdParticleGPUSplineAffectorNode::IsSourceAvailable() const { return m_node.HasActiveSpline(); }

} // namespace Tessarine::FwdFX
