#include "fwdfx/particles/FwdParticleGPUSPHAffectorNode.h"

#include "fwdfx/base/DocumentSizeLimits.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kGridResolution = "Grid Resolution";
constexpr FXBase::PropertyChoice kSPHModes[] = {{0, "SPH"}, {2, "Position-Based"}, {3, "Inter-Particle Force"}};
constexpr FXBase::PropertyChoice kDimensions[] = {{0, "3D"}, {1, "2D"}};
using SPHRow = FXBase::PropertyRow<Fwd::ParticleGPUSPHAffectorNode, FwdParticleGPUSPHAffectorNode>;

} // namespace

FwdParticleGPUSPHAffectorNode::FwdParticleGPUSPHAffectorNode() : FwdBaseNode("SPH Affector")
{
    BindSceneNode(&m_node);
    SetColour(kNodeColour);
    using N = Fwd::ParticleGPUSPHAffectorNode;
    using T = FwdParticleGPUSPHAffectorNode;
    static const SPHRow kRows[] = {
            SPHRow::Of(kAttributes, Fwd::kParticleGPUSPHAffectorNodeParameters, &N::m_weight),
            SPHRow::Of(kAttributes, Fwd::kParticleGPUSPHAffectorNodeParameters, &N::m_cellSize).Default("0.1"),
            SPHRow::Of(kAttributes, Fwd::kParticleGPUSPHAffectorNodeParameters, &N::m_viscosity).Default("1.0"),
            SPHRow::Of(kAttributes, Fwd::kParticleGPUSPHAffectorNodeParameters, &N::m_gravity).Default("1.0"),
            SPHRow::Of(kAttributes, Fwd::kParticleGPUSPHAffectorNodeParameters, &N::m_pressureScale).Default("15.0"),
            SPHRow::Of(kAttributes, Fwd::kParticleGPUSPHAffectorNodeParameters, &N::m_restDensity),
            SPHRow::Of(kAttributes, Fwd::kParticleGPUSPHAffectorNodeParameters, &N::m_surfaceTension),
            SPHRow::Of(kAttributes, Fwd::kParticleGPUSPHAffectorNodeParameters, &N::m_maxForce),
            SPHRow::Of(kAttributes, Fwd::kParticleGPUSPHAffectorNodeParameters, &N::m_dampening),
            SPHRow::Of(kAttributes, Fwd::kParticleGPUSPHAffectorNodeParameters, &N::m_areaScale),
            SPHRow{kAttributes, "Mode", "0"}.Copies(&N::m_mode).NumberedChoices(kSPHModes),
            SPHRow{kAttributes, "Dimension", "0"}.Copies(&N::m_2D).NumberedChoices(kDimensions),
            LifeEffectRow<SPHRow>(),
            ShaderRow<SPHRow>(),
            SPHRow{kAttributes, kGridResolution, "64"}
                    .Keeps(&T::m_gridResolution)
                    .NumberedChoices(kAffectorGridResolutions),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdParticleGPUSPHAffectorNode::~FwdParticleGPUSPHAffectorNode() { BindSceneNode(nullptr); }

void FwdParticleGPUSPHAffectorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    CopyLifeEffect(m_node);
    m_node.SetGridResolution(m_gridResolution);
}

void FwdParticleGPUSPHAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUSPHAffectorNode>(target, m_node);
    node.m_currentShader = GetShader();
    RecordListedSize(*this, kGridResolution, m_gridResolution,
                     Fwd::ParticleGPUSPHAffectorNode::RoundGridResolution(m_gridResolution),
                     "a power of two from 32 to 256");
    node.SetGridResolution(m_gridResolution);
    CopyLifeEffect(node);
}

bool FwdParticleGPUSPHAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return Describe(request, {}) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
