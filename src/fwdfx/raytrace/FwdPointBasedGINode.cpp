#include "fwdfx/raytrace/FwdPointBasedGINode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kPointBasedGIAttributes = "Attributes";

const std::vector<PropertyAnswer>& PointBasedGIAnswers()
{
    using R = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
        {"Shader", 0, {}, {kShaderResourceType}},
        {"Show Debug", R::WIDGET_CHECKBOX, {}, {}},
    };
    return answers;
}

} // namespace

FwdPointBasedGINode::FwdPointBasedGINode() : FwdBaseModifier("Point Based GI")
{
    BindSceneNode(&m_node);
    const char* g = kPointBasedGIAttributes;
    AddResourceProperty(g, "Shader", "0", &m_shader);
    AddIntProperty(g, "Debug Render Level", "0", &m_debugRenderLevel);
    AddIntProperty(g, "Show Debug", "0", &m_showDebug);
    AddIntProperty(g, "Tile Size", "32", &m_tileSize);
    AddFloatProperty(g, "Max Sample Distance", "1", &m_maxSampleDistance);
    AddFloatProperty(g, "Point Density", "1", &m_pointDensity);
    SetName("Point Based GI");
}

FwdPointBasedGINode::~FwdPointBasedGINode()
{
    BindSceneNode(nullptr);
}

void FwdPointBasedGINode::OnEvent(FXBase::Event& event)
{
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE || event.GetType() == FXBase::EVENT_RESETSTATE)
        FXBase::ApplyTargetOf<Fwd::PointBasedGINode>(GetSceneNode(), m_node).ReleaseFrameResources();
    FwdBaseModifier::OnEvent(event);
}

void FwdPointBasedGINode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::PointBasedGINode& node = FXBase::ApplyTargetOf<Fwd::PointBasedGINode>(target, m_node);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
    node.m_debugRenderLevel = m_debugRenderLevel;
    node.m_showDebug = m_showDebug != 0;
    node.m_tileSize = m_tileSize;
    BindEnvelope(kPointBasedGIAttributes, "Max Sample Distance", 0, &node.m_maxSampleDistance);
    BindEnvelope(kPointBasedGIAttributes, "Point Density", 0, &node.m_pointDensity);
}

bool FwdPointBasedGINode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, PointBasedGIAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
