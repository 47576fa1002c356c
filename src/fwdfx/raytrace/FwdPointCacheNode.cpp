#include "fwdfx/raytrace/FwdPointCacheNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/application/Event.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kPointCacheAttributes = "Attributes";
using PointCacheRow = FXBase::PropertyRow<Fwd::PointCacheNode, FwdPointCacheNode>;

} // namespace

FwdPointCacheNode::FwdPointCacheNode() : FwdBaseModifier("Point Cache")
{
    BindSceneNode(&m_node);
    using N = Fwd::PointCacheNode;
    constexpr const char* g = kPointCacheAttributes;
    constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static const PointCacheRow kRows[] = {
            PointCacheRow{g, "Shader", "0"}.Keeps(&FwdPointCacheNode::m_shader).Accepts(kShaderResourceTypes),
            PointCacheRow{g, "Debug Render Level", "0"}.Copies(&N::m_debugRenderLevel),
            PointCacheRow{g, "Show Debug", "0"}.Copies(&N::m_showDebug).Widget(kCheckBox),
            PointCacheRow{g, "Apply Lighting", "0"}.Copies(&N::m_applyLighting).Widget(kCheckBox),
            PointCacheRow::Of(g, Fwd::kPointCacheNodeParameters, &N::m_pointDensity),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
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
}

} // namespace Tessarine::FwdFX
