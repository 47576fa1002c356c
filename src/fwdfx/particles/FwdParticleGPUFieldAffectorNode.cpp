/*
 * Links the field affector's document properties to its embedded run-time node. Rows registered at
 * construction cover the envelopes and the apply mode; the life effect follows in Update and the
 * shader in ApplyProperties, each after the base's own step.
 */
#include "fwdfx/particles/FwdParticleGPUFieldAffectorNode.h"

#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {
constexpr FXBase::PropertyChoice kApplyModes[] = {{0, "Velocities"}, {1, "Forces"}};
using FieldAffectorRow = FXBase::PropertyRow<Fwd::ParticleGPUFieldAffectorNode, FwdParticleGPUFieldAffectorNode>;
} // namespace

FwdParticleGPUFieldAffectorNode::FwdParticleGPUFieldAffectorNode() : FwdBaseNode("Field Affector")
{
    BindSceneNode(&m_node);
    SetColour(kNodeColour);
    using N = Fwd::ParticleGPUFieldAffectorNode;
    // Named replaces the label for m_velocityAmount, so this property is found as "Velocity Scale"
    // and not under the table's name. "Apply Mode" starts at 0, "Velocities"; choosing "Forces"
    // stores 1.
    static const FieldAffectorRow kRows[] = {
            FieldAffectorRow::Of(kAttributes, Fwd::kParticleGPUFieldAffectorNodeParameters, &N::m_velocityAmount)
                    .Named("Velocity Scale")
                    .Default("1.0"),
            FieldAffectorRow::Of(kAttributes, Fwd::kParticleGPUFieldAffectorNodeParameters, &N::m_randomness),
            LifeEffectRow<FieldAffectorRow>(),
            FieldAffectorRow{kAttributes, "Apply Mode", "0"}.Copies(&N::m_applyMode).NumberedChoices(kApplyModes),
            ShaderRow<FieldAffectorRow>(),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdParticleGPUFieldAffectorNode::~FwdParticleGPUFieldAffectorNode() { BindSceneNode(nullptr); }

void FwdParticleGPUFieldAffectorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    // Copied at each update and not only on apply, so m_node follows the life setting between
    // applies.
    CopyLifeEffect(m_node);
}

void FwdParticleGPUFieldAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    FXBase::ApplyTargetOf<Fwd::ParticleGPUFieldAffectorNode>(target, m_node).m_currentShader = GetShader();
}

bool FwdParticleGPUFieldAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // A true result from Describe ends the search, so the shared answer wins over the base's.
    return Describe(request, {}) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
