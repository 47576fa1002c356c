#include "fwdfx/lights/FwdLightingTestNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kLightingTestAttributes = "Attributes";

const std::vector<PropertyAnswer>& LightingTestAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Shader", 0, {}, {kShaderResourceType}},
        {"Gradient Test", FXBase::PropertyRequest::WIDGET_GRADIENT, {}, {}},
    };
    return answers;
}

} // namespace

FwdLightingTestNode::FwdLightingTestNode() : FwdBaseModifier("Lighting Test")
{
    BindSceneNode(&m_node);
    SetName("Lighting Test");
    SetColour(0xAAEEEE);
    AddResourceProperty(kLightingTestAttributes, "Shader", "0", &m_shader);
    // Kept as written; nothing reads it.
    AddFloatProperty(kLightingTestAttributes, "Gradient Test", "0,0, 0.5,0.2, 1,0.8", nullptr);
}

FwdLightingTestNode::~FwdLightingTestNode()
{
    BindSceneNode(nullptr);
}

void FwdLightingTestNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::LightingTestNode& node = FXBase::ApplyTargetOf<Fwd::LightingTestNode>(target, m_node);
    node.m_shader = ShaderResource::GetShaderOf(m_shader);
}

void FwdLightingTestNode::OnEvent(FXBase::Event& event)
{
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE || event.GetType() == FXBase::EVENT_RESETSTATE)
        m_node.ReleaseFrameResources();
    FwdBaseModifier::OnEvent(event);
}

bool FwdLightingTestNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, LightingTestAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
