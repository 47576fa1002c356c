/*
 * Gives the velocity affector its property panel and keeps its run-time node supplied. The
 * constructor binds m_node, adds the rows and registers the older property name. From then on
 * Update copies the life effect into m_node, and ApplyProperties sets the shader on the node
 * resolved from its argument.
 */
#include "fwdfx/particles/FwdParticleGPUVelocityAffectorNode.h"

#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {
using Affector = Fwd::ParticleGPUVelocityAffectorNode;
using VelocityRow = FXBase::PropertyRow<Affector, FwdParticleGPUVelocityAffectorNode>;
constexpr const char* kVelocityVelocityAmount = "Velocity Amount";
// The row's default "0" selects Directional Velocity. There is no entry 3: the turbulent mode is
// listed only by the turbulence affector.
constexpr FXBase::PropertyChoice kVelocityModes[] = {{0, "Directional Velocity"}, {1, "Repel"}, {2, "Attract"}};
} // namespace

FwdParticleGPUVelocityAffectorNode::FwdParticleGPUVelocityAffectorNode() : FwdBaseNode("Velocity Affector")
{
    BindSceneNode(&m_node);
    SetColour(kNodeColour);
    // Built when the first node is constructed and reused by later ones, so a row must not hold
    // anything that belongs to a single node.
    static const VelocityRow kRows[] = {
            VelocityRow::Of(kAttributes, Fwd::kParticleGPUVelocityAffectorNodeParameters, &Affector::m_velocityAmount)
                    .Default("1.0"),
            VelocityRow::Of(kAttributes, Fwd::kParticleGPUVelocityAffectorNodeParameters, &Affector::m_spreadAngle)
                    .Default("0"),
            VelocityRow::Of(kAttributes, Fwd::kParticleGPUVelocityAffectorNodeParameters, &Affector::m_radius)
                    .Default("10.0"),
            VelocityRow::Of(kAttributes, Fwd::kParticleGPUVelocityAffectorNodeParameters, &Affector::m_innerRadius),
            VelocityRow::Of(kAttributes, Fwd::kParticleGPUVelocityAffectorNodeParameters, &Affector::m_randomness),
            VelocityRow{kAttributes, "Mode", "0"}.Copies(&Affector::m_velocityMode).NumberedChoices(kVelocityModes),
            VelocityRow{kAttributes, "Falloff Shape", "0"}
                    .Copies(&Affector::m_falloffShape)
                    .NumberedChoices(kFalloffShapes),
            LifeEffectRow<VelocityRow>(),
            ShaderRow<VelocityRow>(),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    AddPropertyAlias(kAttributes, kVelocityVelocityAmount, "Velocity Scale");
}

// Undoes the constructor's binding before m_node is destroyed, so no pointer to it is left bound.
FwdParticleGPUVelocityAffectorNode::~FwdParticleGPUVelocityAffectorNode() { BindSceneNode(nullptr); }

void FwdParticleGPUVelocityAffectorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    CopyLifeEffect(m_node);
}

void FwdParticleGPUVelocityAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    // The shader is set on the resolved target, unlike the life effect, which Update copies to
    // m_node.
    FXBase::ApplyTargetOf<Affector>(target, m_node).m_currentShader = GetShader();
}

bool FwdParticleGPUVelocityAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The order matters: an answer from Describe ends the search and hides whatever the base class
    // would have said.
    return Describe(request, {}) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
