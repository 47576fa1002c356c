#include "fwdfx/raytrace/FwdPointCacheNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/Event.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kPointCacheAttributes = "Attributes";

const std::vector<PropertyAnswer>& PointCacheAnswers()
{
    using R = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
        {"Shader", 0, {}, {kShaderResourceType}},
        {"Show Debug", R::WIDGET_CHECKBOX, {}, {}},
        {"Apply Lighting", R::WIDGET_CHECKBOX, {}, {}},
    };
    return answers;
}

} // namespace

FwdPointCacheNode::FwdPointCacheNode() : FwdBaseModifier("Point Cache")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kPointCacheAttributes, "Shader", "0", &m_shader);
    AddIntProperty(kPointCacheAttributes, "Debug Render Level", "0", &m_debugRenderLevel);
    AddIntProperty(kPointCacheAttributes, "Show Debug", "0", &m_showDebug);
    AddIntProperty(kPointCacheAttributes, "Apply Lighting", "0", &m_applyLighting);
    AddFloatProperty(kPointCacheAttributes, "Point Density", "1", &m_pointDensity);
    SetName("Point Cache");
}

FwdPointCacheNode::~FwdPointCacheNode()
{
    BindSceneNode(nullptr);
}

void FwdPointCacheNode::OnEvent(FXBase::Event& event)
{
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE || event.GetType() == FXBase::EVENT_RESETSTATE)
        FXBase::ApplyTargetOf<Fwd::PointCacheNode>(GetSceneNode(), m_node).ReleaseFrameResources();
    FwdBaseModifier::OnEvent(event);
}

void FwdPointCacheNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::PointCacheNode& node = FXBase::ApplyTargetOf<Fwd::PointCacheNode>(target, m_node);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
    node.m_debugRenderLevel = m_debugRenderLevel;
    node.m_showDebug = m_showDebug != 0;
    node.m_applyLighting = m_applyLighting != 0;
    BindEnvelope(kPointCacheAttributes, "Point Density", 0, &node.m_pointDensity);
}

bool FwdPointCacheNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, PointCacheAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
