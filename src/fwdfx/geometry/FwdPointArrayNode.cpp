#include "fwdfx/geometry/FwdPointArrayNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

#include <vector>

namespace Tessarine::FwdFX {

namespace {

const char* const kPointArrayAttributes = "Attributes";

const std::vector<PropertyAnswer>& PointArrayAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Low Latency (Slower)", FXBase::PropertyRequest::WIDGET_CHECKBOX, {}, {}},
    };
    return answers;
}

} // namespace

FwdPointArrayNode::FwdPointArrayNode() : FwdBaseNode("Transform Array")
{
    BindSceneNode(&m_node);
    AddFloatProperty(kPointArrayAttributes, "Max Element Count", "10", &m_maxElementCount);
    AddIntProperty(kPointArrayAttributes, "Low Latency (Slower)", "0", &m_lowLatency);
    SetColour(0x7DAA78);
    SetName("Transform Array");
}

FwdPointArrayNode::~FwdPointArrayNode()
{
    BindSceneNode(nullptr);
}

void FwdPointArrayNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto* node = dynamic_cast<Fwd::PointArrayNode*>(FXBase::SceneNodeOf(target ? target : GetSceneNode()));
    if (!node) node = &m_node;
    BindEnvelope(kPointArrayAttributes, "Max Element Count", 0, &node->m_maxElementCount);
    node->m_lowLatency = m_lowLatency;
}

bool FwdPointArrayNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    const FXBase::PropertyGroup* group = request.m_property ? request.m_property->GetParentGroup() : nullptr;
    if (group && group->GetName() == kPointArrayAttributes && AnswerFromTable(request, PointArrayAnswers())) return true;
    return FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
