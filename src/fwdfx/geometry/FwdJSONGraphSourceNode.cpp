#include "fwdfx/geometry/FwdJSONGraphSourceNode.h"

#include "fxbase/application/Event.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {
const char* const kAttributes = "Attributes";
}

FwdJSONGraphSourceNode::FwdJSONGraphSourceNode() : FwdBaseModifier("CSV Graph Source")
{
    BindSceneNode(&m_node);
    AddFloatProperty(kAttributes, "Smoothing Amount", "10", &m_smoothingAmount);
    AddFloatProperty(kAttributes, "Duration", "10", &m_duration);
    AddFloatProperty(kAttributes, "Value Range Min", "0", &m_valueRangeMin);
    AddFloatProperty(kAttributes, "Value Range Max", "100", &m_valueRangeMax);
    AddStringProperty(kAttributes, "JSON String", "", &m_sampleText);
    SetColour(0xE6DC8A);
    SetName("CSV Graph Source");
}

FwdJSONGraphSourceNode::~FwdJSONGraphSourceNode()
{
    BindSceneNode(nullptr);
}

void FwdJSONGraphSourceNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    auto* node = dynamic_cast<Fwd::JSONGraphSourceNode*>(FXBase::SceneNodeOf(target ? target : GetSceneNode()));
    if (!node) node = &m_node;
    BindEnvelope(kAttributes, "Smoothing Amount", 0, &node->m_smoothingAmount);
    BindEnvelope(kAttributes, "Value Range Min", 0, &node->m_valueRangeMin);
    BindEnvelope(kAttributes, "Value Range Max", 0, &node->m_valueRangeMax);
    BindEnvelope(kAttributes, "Duration", 0, &node->m_duration);
    node->SetSampleText(m_sampleText);
}

void FwdJSONGraphSourceNode::OnEvent(FXBase::Event& event)
{
    FwdBaseModifier::OnEvent(event);
    if (event.GetType() == FXBase::EVENT_RESETSTATE) m_node.m_playPosition = 0.0f;
    FwdBaseModifier::OnEvent(event);
}

} // namespace Tessarine::FwdFX
