#include "fwdfx/rigs/FwdTimeStretchNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";

const std::vector<PropertyAnswer>& Answers()
{
    static const std::vector<PropertyAnswer> table = {
        {"Time Modification Mode", FXBase::PropertyRequest::WIDGET_DROPDOWN, {{0, "Speed"}, {1, "Absolute Time"}}, {}},
        {"Affects LWS Only", FXBase::PropertyRequest::WIDGET_DROPDOWN, {{0, "No"}, {1, "Yes"}}, {}},
    };
    return table;
}

} // namespace

FwdTimeStretchNode::FwdTimeStretchNode() : FwdBaseModifier("Time Stretch")
{
    BindSceneNode(&m_node);
    AddIntProperty(kAttributes, "Time Modification Mode", "0", &m_timeMode);
    AddIntProperty(kAttributes, "Affects LWS Only", "0", &m_affectsLWSOnly);
    AddFloatProperty(kAttributes, "Time", "0", &m_time);
    AddFloatProperty(kAttributes, "Speed", "1", &m_speed);
    AddFloatProperty(kAttributes, "Time Offset", "0", &m_timeOffset);
    AddFloatProperty(kAttributes, "Time Stretch Enabled", "1", &m_stretchEnabled);
    AddFloatProperty(kAttributes, "Previous Time Offset", "0", &m_previousTimeOffset);
    SetName("Time Stretch");
}

FwdTimeStretchNode::~FwdTimeStretchNode()
{
    BindSceneNode(nullptr);
}

void FwdTimeStretchNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    m_node.m_stretchActive = true;
}

void FwdTimeStretchNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    BindEnvelope(kAttributes, "Time", 0, &m_node.m_timeEnvelope);
    BindEnvelope(kAttributes, "Speed", 0, &m_node.m_speed);
    BindEnvelope(kAttributes, "Time Offset", 0, &m_node.m_timeOffset);
    BindEnvelope(kAttributes, "Time Stretch Enabled", 0, &m_node.m_stretchEnabled);
    BindEnvelope(kAttributes, "Previous Time Offset", 0, &m_node.m_previousTimeOffset);
    m_node.m_timeMode = m_timeMode;
    m_node.m_remapsChildTime = 1;
    m_node.m_affectsLWSOnly = m_affectsLWSOnly != 0;
}

bool FwdTimeStretchNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, Answers()) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
