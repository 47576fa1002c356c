#include "fwdfx/postfx/FwdSimulatedWarpNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/application/PropertyRequest.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

const char* const kSimulatedWarpAttributes = "Attributes";
constexpr int32_t kMaxSimulationGridSize = 8192;

using WaterProperty = FXBase::PropertyRow<Fwd::WaterRippleImageWarpNode>;
const WaterProperty kWaterProperties[] = {
        {kSimulatedWarpAttributes, "Simulation Speed", "1", &Fwd::WaterRippleImageWarpNode::m_simulationSpeed},
        {kSimulatedWarpAttributes, "Speed", "1", &Fwd::WaterRippleImageWarpNode::m_speed},
        {kSimulatedWarpAttributes, "Length", "1", &Fwd::WaterRippleImageWarpNode::m_length},
        {kSimulatedWarpAttributes, "Displacement Scale", "0.01", &Fwd::WaterRippleImageWarpNode::m_displacementScale},
        {kSimulatedWarpAttributes, "Velocity Dampening", "0", &Fwd::WaterRippleImageWarpNode::m_velocityDampening},
        {kSimulatedWarpAttributes, "Brightness", "0", &Fwd::WaterRippleImageWarpNode::m_brightness},
};

using PositionProperty = FXBase::PropertyRow<Fwd::FieldPositionImageWarpNode>;
const PositionProperty kPositionProperties[] = {
        {kSimulatedWarpAttributes, "Simulation Speed", "1", &Fwd::FieldPositionImageWarpNode::m_simulationSpeed},
        {kSimulatedWarpAttributes, "Velocity Scale", "1", &Fwd::FieldPositionImageWarpNode::m_velocityScale},
        {kSimulatedWarpAttributes, "Displacement Scale", "1", &Fwd::FieldPositionImageWarpNode::m_displacementScale},
        {kSimulatedWarpAttributes, "Velocity Dampening", "0", &Fwd::FieldPositionImageWarpNode::m_velocityDampening},
        {kSimulatedWarpAttributes, "Brightness", "0", &Fwd::FieldPositionImageWarpNode::m_brightness},
};

const std::vector<PropertyAnswer>& SimulatedWarpAnswers()
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
            {"Shader", 0, {}, {kShaderResourceType}},
            {"Trigger Source Channel", Request::WIDGET_DROPDOWN, {{0, "Velocities"}, {1, "Colours"}}, {}},
    };
    return answers;
}

} // namespace

uint32_t ClampSimulationGridSize(int32_t value)
{
    return uint32_t(std::clamp(value, 0, kMaxSimulationGridSize));
}

FwdWaterRippleImageWarpNode::FwdWaterRippleImageWarpNode() : FwdBasePostProcessNode("Water Ripples", true, true)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kWaterProperties, m_node);
    AddIntProperty(kSimulatedWarpAttributes, "Trigger Source Channel", "0", &m_triggerSource);
    AddIntProperty(kSimulatedWarpAttributes, "Simulation Width", "0", &m_simulationWidth);
    AddIntProperty(kSimulatedWarpAttributes, "Simulation Height", "0", &m_simulationHeight);
    AddShaderProperty();
}

FwdWaterRippleImageWarpNode::~FwdWaterRippleImageWarpNode() { BindSceneNode(nullptr); }

void FwdWaterRippleImageWarpNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::WaterRippleImageWarpNode& node = OwnTarget(target, m_node);
    HandOverShader(node);
    node.m_triggerSource = m_triggerSource;
    node.m_simulationWidth = ClampSimulationGridSize(m_simulationWidth);
    node.m_simulationHeight = ClampSimulationGridSize(m_simulationHeight);
}

bool FwdWaterRippleImageWarpNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, SimulatedWarpAnswers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

FwdFieldPositionImageWarpNode::FwdFieldPositionImageWarpNode()
    : FwdBasePostProcessNode("Field Position-Based Warp", true, true)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kPositionProperties, m_node);
    AddIntProperty(kSimulatedWarpAttributes, "Width", "0", &m_width);
    AddIntProperty(kSimulatedWarpAttributes, "Height", "0", &m_height);
    AddShaderProperty();
}

FwdFieldPositionImageWarpNode::~FwdFieldPositionImageWarpNode() { BindSceneNode(nullptr); }

void FwdFieldPositionImageWarpNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::FieldPositionImageWarpNode& node = OwnTarget(target, m_node);
    HandOverShader(node);
    node.m_gridWidth = ClampSimulationGridSize(m_width);
    node.m_gridHeight = ClampSimulationGridSize(m_height);
}

bool FwdFieldPositionImageWarpNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, SimulatedWarpAnswers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
