/*
 * Connects the turbulence affector's panel to its embedded run-time node. A single row table feeds
 * two users: the constructor adds the properties from it, and OwnAnswers derives the drop-down
 * answers from it. After the base class has run, Update passes on the life effect and
 * ApplyProperties the shader.
 */
#include "fwdfx/particles/FwdParticleGPUTurbulenceAffectorNode.h"

#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using N = Fwd::ParticleGPUTurbulenceAffectorNode;
using TurbulenceRow = FXBase::PropertyRow<N, FwdParticleGPUTurbulenceAffectorNode>;
constexpr const char* kVelocityAmount = "Velocity Amount";
// Each number is the value copied into m_velocityMode and the text is its label, so the row's
// default of "3" shows as Turbulent. Renumbering an entry would give a stored number another
// meaning.
constexpr FXBase::PropertyChoice kTurbulenceModes[] = {
        {0, "Directional Velocity"}, {1, "Repel"}, {2, "Attract"}, {3, "Turbulent"}};

// Kept outside the constructor because OwnAnswers reads it too; a choice list changed here changes
// for both.
const TurbulenceRow kTurbulenceRows[] = {
        TurbulenceRow::Of("Attributes", Fwd::kParticleGPUTurbulenceAffectorNodeParameters, &N::m_velocityAmount)
                .Default("1.0"),
        TurbulenceRow::Of("Attributes", Fwd::kParticleGPUTurbulenceAffectorNodeParameters, &N::m_spreadAngle)
                .Default("0"),
        TurbulenceRow::Of("Attributes", Fwd::kParticleGPUTurbulenceAffectorNodeParameters, &N::m_radius)
                .Default("10.0"),
        TurbulenceRow::Of("Attributes", Fwd::kParticleGPUTurbulenceAffectorNodeParameters, &N::m_innerRadius),
        TurbulenceRow::Of("Attributes", Fwd::kParticleGPUTurbulenceAffectorNodeParameters, &N::m_randomness),
        TurbulenceRow::Of("Attributes", Fwd::kParticleGPUTurbulenceAffectorNodeParameters, &N::m_noiseScale)
                .Default("1"),
        TurbulenceRow::Of("Attributes", Fwd::kParticleGPUTurbulenceAffectorNodeParameters, &N::m_noiseThreshold),
        TurbulenceRow{"Attributes", "Mode", "3"}.Copies(&N::m_velocityMode).NumberedChoices(kTurbulenceModes),
        TurbulenceRow{"Attributes", "Falloff Shape", "0"}.Copies(&N::m_falloffShape).NumberedChoices(kFalloffShapes),
        FwdParticleAffectorSettings::LifeEffectRow<TurbulenceRow>(),
        FwdParticleAffectorSettings::ShaderRow<TurbulenceRow>(),
};

} // namespace

const std::vector<PropertyAnswer>& FwdParticleGPUTurbulenceAffectorNode::OwnAnswers()
{
    // Built on the first call and shared by all nodes of this type, so the returned reference
    // stays valid after the call.
    static const std::vector<PropertyAnswer> answers = DropDownsOf(kTurbulenceRows);
    return answers;
}

FwdParticleGPUTurbulenceAffectorNode::FwdParticleGPUTurbulenceAffectorNode() : FwdBaseNode("Turbulence Affector")
{
    BindSceneNode(&m_node);
    SetColour(kNodeColour);
    FXBase::AddPropertyRows(*this, kTurbulenceRows, m_node);
    AddPropertyAlias(kAttributes, kVelocityAmount, "Velocity Scale");
}

FwdParticleGPUTurbulenceAffectorNode::~FwdParticleGPUTurbulenceAffectorNode() { BindSceneNode(nullptr); }

void FwdParticleGPUTurbulenceAffectorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    // Writes to the embedded node, and after the base update, so values changed by that update are
    // the ones copied.
    CopyLifeEffect(m_node);
}

void FwdParticleGPUTurbulenceAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    FXBase::ApplyTargetOf<N>(target, m_node).m_currentShader = GetShader();
}

bool FwdParticleGPUTurbulenceAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // Describe has the first say; the base class only gets requests for which it returns false.
    return Describe(request, {}) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
