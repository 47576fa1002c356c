/*
 * Presents the spline attractor as a document node around an embedded run-time affector, m_node.
 * Properties reach m_node through the rows registered at construction, the life effect follows on
 * each update, and the shader is set when properties are applied. The node also reports whether
 * its source is available by asking m_node about its spline.
 */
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
    // Velocity Scale is a name given here with Named: the row still drives m_velocityAmount, so
    // the panel's label and the member's name differ on purpose of the table. The other rows built
    // with Of keep the names from the parameter table.
    static const SplineAffectorRow kRows[] = {
            SplineAffectorRow::Of(kAttributes, Fwd::kParticleGPUSplineAffectorNodeParameters, &N::m_velocityAmount)
                    .Named("Velocity Scale")
                    .Default("1.0"),
            SplineAffectorRow::Of(kAttributes, Fwd::kParticleGPUSplineAffectorNodeParameters, &N::m_radius)
                    .Default("10.0"),
            SplineAffectorRow::Of(kAttributes, Fwd::kParticleGPUSplineAffectorNodeParameters, &N::m_randomness)
                    .Default("0.2"),
            SplineAffectorRow::Of(kAttributes, Fwd::kParticleGPUSplineAffectorNodeParameters, &N::m_splineRate)
                    .Default("0.1"),
            SplineAffectorRow::Of(kAttributes, Fwd::kParticleGPUSplineAffectorNodeParameters, &N::m_splineTimeMin),
            SplineAffectorRow::Of(kAttributes, Fwd::kParticleGPUSplineAffectorNodeParameters, &N::m_splineTimeMax)
                    .Default("5"),
            LifeEffectRow<SplineAffectorRow>(),
            ShaderRow<SplineAffectorRow>(),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

// Clears the binding while m_node is still alive, since members are destroyed only after this body
// has finished.
FwdParticleGPUSplineAffectorNode::~FwdParticleGPUSplineAffectorNode() { BindSceneNode(nullptr); }

void FwdParticleGPUSplineAffectorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    CopyLifeEffect(m_node);
}

void FwdParticleGPUSplineAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    // The shader is written to the object ApplyTargetOf returns for this target, which need not be
    // assumed to be m_node.
    FXBase::ApplyTargetOf<Fwd::ParticleGPUSplineAffectorNode>(target, m_node).m_currentShader = GetShader();
}

bool FwdParticleGPUSplineAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The affector's shared answers come first; the base is asked only if they leave the request
    // unanswered, because || stops at the first true.
    return Describe(request, {}) || FwdBaseNode::DescribeProperty(request);
}

bool FwdParticleGPUSplineAffectorNode::IsSourceAvailable() const { return m_node.HasActiveSpline(); }

} // namespace Tessarine::FwdFX
