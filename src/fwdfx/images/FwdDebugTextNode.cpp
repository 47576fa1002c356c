#include "fwdfx/images/FwdDebugTextNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";

const std::vector<PropertyAnswer>& Answers()
{
    static const std::vector<PropertyAnswer> table = {
        {"Log Mode",
         FXBase::PropertyRequest::WIDGET_DROPDOWN,
         {{0, "Log (History of important messages)"}, {1, "Debug (Per-frame messages)"}, {2, "Device Info"}},
         {}},
    };
    return table;
}

} // namespace

FwdDebugTextNode::FwdDebugTextNode() : FwdBaseNode("Debug Log")
{
    BindSceneNode(&m_node);
    AddIntProperty(kAttributes, "Log Mode", "0", &m_logMode);
    SetName("Debug Log");
}

FwdDebugTextNode::~FwdDebugTextNode() { BindSceneNode(nullptr); }

void FwdDebugTextNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    FXBase::ApplyTargetOf<Fwd::DebugTextNode>(target, m_node).m_logMode = m_logMode;
}

bool FwdDebugTextNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (AnswerFromTable(request, Answers())) return true;
    return FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
