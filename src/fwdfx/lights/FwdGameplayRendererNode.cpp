#include "fwdfx/lights/FwdGameplayRendererNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

namespace {
const std::vector<PropertyAnswer>& GameplayRendererAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Debug Rendering", FXBase::PropertyRequest::WIDGET_CHECKBOX, {}, {}},
    };
    return answers;
}
} // namespace

FwdGameplayRendererNode::FwdGameplayRendererNode() : FwdBaseModifier("Gameplay Renderer")
{
    BindSceneNode(&m_node);
    SetName("Gameplay Renderer");
    SetColour(0xF5F5F5);
    AddIntProperty("Attributes", "Debug Rendering", "1", &m_debugRendering);
}

FwdGameplayRendererNode::~FwdGameplayRendererNode()
{
    BindSceneNode(nullptr);
}

void FwdGameplayRendererNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    m_node.m_debugRendering = m_debugRendering != 0;
}

} // namespace Tessarine::FwdFX

namespace Tessarine::FwdFX {

bool FwdGameplayRendererNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, GameplayRendererAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
