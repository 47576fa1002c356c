#include "fwdfx/geometry/FwdNodeTrailNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

namespace Tessarine::FwdFX {

namespace {
const char* const kTrailAttributes = "Attributes";
const char* const kTrailVisualisation = "Visualisation";

const std::vector<PropertyAnswer>& NodeTrailAnswers()
{
    using R = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
        {"Update Time Mode", R::WIDGET_DROPDOWN, kUpdateTimeModeChoices, {}},
        {"Show Spline", R::WIDGET_CHECKBOX, {}, {}},
        {"Shader", 0, {}, {kShaderResourceType}},
    };
    return answers;
}
} // namespace

FwdNodeTrailNode::FwdNodeTrailNode() : FwdBaseNode("Node Trail")
{
    BindSceneNode(&m_node);
    AddIntProperty(kTrailAttributes, "Update Time Mode", "1", &m_updateTimeMode);
    AddIntProperty(kTrailVisualisation, "Show Spline", "1", &m_showSpline);
    AddResourceProperty(kTrailAttributes, "Shader", "0", &m_shader);
    SetColour(0x7DAA78);
    SetName("Node Trail");
}

FwdNodeTrailNode::~FwdNodeTrailNode()
{
    BindSceneNode(nullptr);
}

void FwdNodeTrailNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto* node = dynamic_cast<Fwd::NodeTrailNode*>(FXBase::SceneNodeOf(target ? target : GetSceneNode()));
    if (!node) node = &m_node;
    node->m_showSpline = m_showSpline != 0 ? 1 : 0;
    node->m_generatorShader = ShaderResource::GetShaderOf(m_shader);
}

bool FwdNodeTrailNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    const FXBase::PropertyGroup* group = request.m_property ? request.m_property->GetParentGroup() : nullptr;
    if (group && (group->GetName() == kTrailAttributes || group->GetName() == kTrailVisualisation) &&
        AnswerFromTable(request, NodeTrailAnswers()))
        return true;
    return FwdBaseNode::DescribeProperty(request);
}

void FwdNodeTrailNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    const int32_t type = event.GetType();
    if (type == FXBase::EVENT_OUTOFRANGE || type == FXBase::EVENT_RESETSTATE ||
        (type == FXBase::EVENT_TIMELOOPED && m_updateTimeMode == 0))
        m_node.Reset();
    FwdBaseNode::OnEvent(event);
}

} // namespace Tessarine::FwdFX
