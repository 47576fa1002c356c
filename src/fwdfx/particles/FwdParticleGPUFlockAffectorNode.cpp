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
            FlockRow{kAttributes, "Cell Size", "0.2"}.Drives(&N::m_cellSize),
            FlockRow{kAttributes, "Weight", "1.0"}.Drives(&N::m_weight),
            FlockRow{kAttributes, "Goal Seeking", "5.0"}.Drives(&N::m_goalSeeking),
            FlockRow{kAttributes, "Min Goal Seek Threshold", "0.0"}.Drives(&N::m_minGoalSeek),
            FlockRow{kAttributes, "Max Goal Seek Threshold", "20.0"}.Drives(&N::m_maxGoalSeek),
            FlockRow{kAttributes, "Avoidance", "4.0"}.Drives(&N::m_avoidance),
            FlockRow{kAttributes, "Cohesion", "1.0"}.Drives(&N::m_cohesion),
            FlockRow{kAttributes, "Alignment", "2.0"}.Drives(&N::m_alignment),
            FlockRow{kAttributes, "Cohesion Radius", "1.0"}.Drives(&N::m_cohesionRadius),
            FlockRow{kAttributes, "Avoidance Radius", "0.1"}.Drives(&N::m_avoidanceRadius),
            FlockRow{kAttributes, "Visibility Angle", "180.0"}.Drives(&N::m_visibilityAngle),
            FlockRow{kAttributes, "Rotation Limit", "500.0"}.Drives(&N::m_rotationLimit),
            FlockRow{kAttributes, "Max Speed", "1.0"}.Drives(&N::m_maxSpeed),
            FlockRow{kAttributes, "Min Speed", "0.1"}.Drives(&N::m_minSpeed),
            FlockRow{kAttributes, "Slowdown At Goal Distance", "0.2"}.Drives(&N::m_slowdownDistance),
            FlockRow{kAttributes, "Goal Movement Weight", "0.4"}.Drives(&N::m_goalMovementWeight),
            FlockRow{kAttributes, "Kinect Motion Threshold", "1.0"}.Drives(&N::m_kinectMotionThreshold),
            FlockRow{kAttributes, "Mesh Goal Seeking", "1.0"}.Drives(&N::m_meshGoalSeeking),
            FlockRow{kAttributes, "Null Goal Seeking", "1.0"}.Drives(&N::m_nullGoalSeeking),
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
