#include "fwdfx/geometry/FwdJSONGraphSourceNode.h"

#include "fxbase/application/Event.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {
constexpr const char* kJSONGraphAttributes = "Attributes";
using JSONGraphSourceRow = FXBase::PropertyRow<Fwd::JSONGraphSourceNode>;
} // namespace

FwdJSONGraphSourceNode::FwdJSONGraphSourceNode() : FwdBaseModifier("CSV Graph Source")
{
    BindSceneNode(&m_node);
    using N = Fwd::JSONGraphSourceNode;
    static const JSONGraphSourceRow kRows[] = {
            JSONGraphSourceRow::Of(kJSONGraphAttributes, Fwd::kJSONGraphSourceNodeParameters, &N::m_smoothingAmount)
                    .Default("10"),
            JSONGraphSourceRow::Of(kJSONGraphAttributes, Fwd::kJSONGraphSourceNodeParameters, &N::m_duration)
                    .Default("10"),
            JSONGraphSourceRow::Of(kJSONGraphAttributes, Fwd::kJSONGraphSourceNodeParameters, &N::m_valueRangeMin),
            JSONGraphSourceRow::Of(kJSONGraphAttributes, Fwd::kJSONGraphSourceNodeParameters, &N::m_valueRangeMax)
                    .Default("100"),
    };
    // A table of its own, so the apply step finds its text at row 0.
    static const JSONGraphSourceRow kSample[] = {JSONGraphSourceRow{kJSONGraphAttributes, "JSON String", ""}.Kind(FXBase::kRowText)};
    FXBase::AddPropertyRows(*this, kRows, m_node);
    m_sampleText = &FXBase::AddPropertyRows(*this, kSample, m_node);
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
    FXBase::ApplyTargetOf<Fwd::JSONGraphSourceNode>(target, m_node).SetSampleText(m_sampleText->Values().m_texts[0]);
}

void FwdJSONGraphSourceNode::OnEvent(FXBase::Event& event)
{
    FwdBaseModifier::OnEvent(event);
    if (event.GetType() == FXBase::EVENT_RESETSTATE) m_node.m_playPosition = 0.0f;
    FwdBaseModifier::OnEvent(event);
}

} // namespace Tessarine::FwdFX
