#include "fwdfx/geometry/FwdNodeTrailNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {
constexpr const char* kNodeTrailAttributes = "Attributes";
using TrailRow = FXBase::PropertyRow<Fwd::NodeTrailNode, FwdNodeTrailNode>;
} // namespace

FwdNodeTrailNode::FwdNodeTrailNode() : FwdBaseNode("Node Trail")
{
    BindSceneNode(&m_node);
    using T = FwdNodeTrailNode;
    static const TrailRow kRows[] = {
            TrailRow{kNodeTrailAttributes, "Update Time Mode", "1"}
                    .Keeps(&T::m_updateTimeMode)
                    .NumberedChoices(kUpdateTimeModes),
            TrailRow{"Visualisation", "Show Spline", "1"}
                    .Keeps(&T::m_showSpline)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            TrailRow{kNodeTrailAttributes, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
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
    Fwd::NodeTrailNode& node = FXBase::ApplyTargetOf<Fwd::NodeTrailNode>(target, m_node);
    node.m_showSpline = m_showSpline != 0 ? 1 : 0;
    node.m_generatorShader = ShaderResource::GetShaderOf(m_shader);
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
