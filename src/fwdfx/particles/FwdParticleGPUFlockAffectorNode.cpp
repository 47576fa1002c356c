#include "fwdfx/particles/FwdParticleGPUFlockAffectorNode.h"

#include "fwdfx/base/DocumentSizeLimits.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kGridResolution = "Grid Resolution";
constexpr FXBase::PropertyChoice kGoalAllocationModes[] = {{0, "Random"}, {1, "Per Emitter"}};
using FlockRow = FXBase::PropertyRow<Fwd::ParticleGPUFlockAffectorNode, FwdParticleGPUFlockAffectorNode>;

} // namespace

FwdParticleGPUFlockAffectorNode::FwdParticleGPUFlockAffectorNode() : FwdBaseNode("Flock Affector")
{
    BindSceneNode(&m_node);
    SetColour(kNodeColour);
    using N = Fwd::ParticleGPUFlockAffectorNode;
    using T = FwdParticleGPUFlockAffectorNode;
    static const FlockRow kRows[] = {
            FlockRow::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_cellSize).Default("0.2"),
            FlockRow::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_weight).Default("1.0"),
            FlockRow::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_goalSeeking).Default("5.0"),
            FlockRow::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_minGoalSeek).Default("0.0"),
            FlockRow::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_maxGoalSeek).Default("20.0"),
            FlockRow::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_avoidance).Default("4.0"),
            FlockRow::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_cohesion).Default("1.0"),
            FlockRow::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_alignment).Default("2.0"),
            FlockRow::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_cohesionRadius)
                    .Default("1.0"),
            FlockRow::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_avoidanceRadius)
                    .Default("0.1"),
            FlockRow::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_visibilityAngle)
                    .Default("180.0"),
            FlockRow::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_rotationLimit)
                    .Default("500.0"),
            FlockRow::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_maxSpeed).Default("1.0"),
            FlockRow::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_minSpeed).Default("0.1"),
            FlockRow::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_slowdownDistance)
                    .Default("0.2"),
            FlockRow::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_goalMovementWeight)
                    .Default("0.4"),
            FlockRow::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_kinectMotionThreshold)
                    .Default("1.0"),
            FlockRow::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_meshGoalSeeking)
                    .Default("1.0"),
            FlockRow::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_nullGoalSeeking)
                    .Default("1.0"),
            LifeEffectRow<FlockRow>(),
            ShaderRow<FlockRow>(),
            FlockRow{kAttributes, kGridResolution, "64"}
                    .Keeps(&T::m_gridResolution)
                    .NumberedChoices(kAffectorGridResolutions),
            FlockRow{kAttributes, "Limit to 2D", "0"}.Copies(&N::m_2D).Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            FlockRow{kAttributes, "Particle Goal Allocation Mode", "0"}
                    .Keeps(&T::m_goalAllocationMode)
                    .NumberedChoices(kGoalAllocationModes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdParticleGPUFlockAffectorNode::~FwdParticleGPUFlockAffectorNode() { BindSceneNode(nullptr); }

void FwdParticleGPUFlockAffectorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    CopyLifeEffect(m_node);
    m_node.SetGridResolution(m_gridResolution);
}

void FwdParticleGPUFlockAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUFlockAffectorNode>(target, m_node);
    node.m_currentShader = GetShader();
    node.m_goalAllocationMode = m_goalAllocationMode == 1 ? 1u : 0u;
    RecordListedSize(*this, kGridResolution, m_gridResolution,
                     Fwd::ParticleGPUFlockAffectorNode::RoundGridResolution(m_gridResolution),
                     "a power of two from 32 to 256");
    node.SetGridResolution(m_gridResolution);
    CopyLifeEffect(node);
}

bool FwdParticleGPUFlockAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return Describe(request, {}) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
