#include "fwdfx/particles/FwdParticleGPUFlockAffectorNode.h"

#include "fwdfx/base/DocumentSizeLimits.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <cstdlib>

namespace Tessarine::FwdFX {

namespace {

const char* const kFlockAttributes = "Attributes";

struct FlockFloatProperty {
    const char* name; // also the run-time envelope's name
    const char* defaultText;
};

// In registration order.
constexpr FlockFloatProperty kFlockFloats[19] = {
    {"Cell Size", "0.2"},
    {"Weight", "1.0"},
    {"Goal Seeking", "5.0"},
    {"Min Goal Seek Threshold", "0.0"},
    {"Max Goal Seek Threshold", "20.0"},
    {"Avoidance", "4.0"},
    {"Cohesion", "1.0"},
    {"Alignment", "2.0"},
    {"Cohesion Radius", "1.0"},
    {"Avoidance Radius", "0.1"},
    {"Visibility Angle", "180.0"},
    {"Rotation Limit", "500.0"},
    {"Max Speed", "1.0"},
    {"Min Speed", "0.1"},
    {"Slowdown At Goal Distance", "0.2"},
    {"Goal Movement Weight", "0.4"},
    {"Kinect Motion Threshold", "1.0"},
    {"Mesh Goal Seeking", "1.0"},
    {"Null Goal Seeking", "1.0"},
};

const std::vector<PropertyAnswer>& FlockAnswers()
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
        {"Grid Resolution", Request::WIDGET_DROPDOWN, {{32, "32"}, {64, "64"}, {128, "128"}, {256, "256"}}, {}},
        {"Limit to 2D", Request::WIDGET_CHECKBOX, {}, {}},
        {"Particle Goal Allocation Mode", Request::WIDGET_DROPDOWN, {{0, "Random"}, {1, "Per Emitter"}}, {}},
    };
    return answers;
}

} // namespace

FwdParticleGPUFlockAffectorNode::FwdParticleGPUFlockAffectorNode() : FwdBaseNode("Flock Affector")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    for (int i = 0; i < 19; ++i) {
        m_values[i] = float(std::atof(kFlockFloats[i].defaultText));
        AddFloatProperty(kFlockAttributes, kFlockFloats[i].name, kFlockFloats[i].defaultText, &m_values[i]);
    }
    m_settings.AddLifeEffectProperty(*this);
    m_settings.AddShaderProperty(*this);
    AddIntProperty(kFlockAttributes, "Grid Resolution", "64", &m_gridResolution);
    AddIntProperty(kFlockAttributes, "Limit to 2D", "0", &m_limitTo2D);
    AddIntProperty(kFlockAttributes, "Particle Goal Allocation Mode", "0", &m_goalAllocationMode);
}

FwdParticleGPUFlockAffectorNode::~FwdParticleGPUFlockAffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUFlockAffectorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_settings.CopyLifeEffect(m_node);
    m_node.SetGridResolution(m_gridResolution);
}

void FwdParticleGPUFlockAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUFlockAffectorNode>(target, m_node);
    Scenegraph::Envelope* envelopes[19] = {
        &node.m_cellSize,         &node.m_weight,          &node.m_goalSeeking,        &node.m_minGoalSeek,
        &node.m_maxGoalSeek,      &node.m_avoidance,       &node.m_cohesion,           &node.m_alignment,
        &node.m_cohesionRadius,   &node.m_avoidanceRadius, &node.m_visibilityAngle,    &node.m_rotationLimit,
        &node.m_maxSpeed,         &node.m_minSpeed,        &node.m_slowdownDistance,   &node.m_goalMovementWeight,
        &node.m_kinectMotionThreshold, &node.m_meshGoalSeeking, &node.m_nullGoalSeeking};
    for (int i = 0; i < 19; ++i) BindEnvelope(kFlockAttributes, kFlockFloats[i].name, 0, envelopes[i]);
    node.m_currentShader = m_settings.GetShader();
    node.m_2D = m_limitTo2D != 0;
    node.m_goalAllocationMode = m_goalAllocationMode == 1 ? 1u : 0u;
    RecordListedSize(*this, "Grid Resolution", m_gridResolution, Fwd::ParticleGPUFlockAffectorNode::RoundGridResolution(m_gridResolution),
                     "a power of two from 32 to 256");
    node.SetGridResolution(m_gridResolution);
    m_settings.CopyLifeEffect(node);
}

bool FwdParticleGPUFlockAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_settings.Describe(request, FlockAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
