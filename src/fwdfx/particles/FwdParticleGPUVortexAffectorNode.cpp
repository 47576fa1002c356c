/*
 * Sets up the vortex affector's property rows against an embedded run-time node and forwards
 * updates, applies and property questions between that node and the base class. The constructor
 * binds m_node and registers the rows, and the destructor unbinds it again. Update and
 * ApplyProperties both run the base step first, then add what the rows don't carry: the life
 * effect and the shader.
 */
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
    // Built once and shared by every instance: the rows hold member pointers, not addresses inside
    // one node, so AddPropertyRows needs this instance and its m_node as well.
    static const VortexRow kRows[] = {
            VortexRow::Of(kAttributes, Fwd::kParticleGPUVortexAffectorNodeParameters, &N::m_velocityAmount)
                    .Named("Velocity Scale")
                    .Default("1.0"),
            VortexRow::Of(kAttributes, Fwd::kParticleGPUVortexAffectorNodeParameters, &N::m_spreadAngle).Default("0"),
            VortexRow::Of(kAttributes, Fwd::kParticleGPUVortexAffectorNodeParameters, &N::m_vortexAngleScale),
            VortexRow::Of(kAttributes, Fwd::kParticleGPUVortexAffectorNodeParameters, &N::m_outwardVelocityBlend)
                    .Named("Outward Velocity Amount / Blend")
                    .Default("1"),
            VortexRow::Of(kAttributes, Fwd::kParticleGPUVortexAffectorNodeParameters, &N::m_radius).Default("10.0"),
            VortexRow::Of(kAttributes, Fwd::kParticleGPUVortexAffectorNodeParameters, &N::m_randomness),
            LifeEffectRow<VortexRow>(),
            ShaderRow<VortexRow>(),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

// The body runs before the members are destroyed, so the binding is cleared while m_node still
// exists.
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
    // The base is asked only when Describe returns false, so an answer given here is never
    // overwritten by the base.
    return Describe(request, {}) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
