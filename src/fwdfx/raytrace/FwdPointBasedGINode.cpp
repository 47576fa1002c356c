#include "fwdfx/raytrace/FwdPointBasedGINode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kPointBasedGIAttributes = "Attributes";
using PointBasedGIRow = FXBase::PropertyRow<Fwd::PointBasedGINode, FwdPointBasedGINode>;

} // namespace

FwdPointBasedGINode::FwdPointBasedGINode() : FwdBaseModifier("Point Based GI")
{
    BindSceneNode(&m_node);
    using N = Fwd::PointBasedGINode;
    constexpr const char* g = kPointBasedGIAttributes;
    static const PointBasedGIRow kRows[] = {
            PointBasedGIRow{g, "Shader", "0"}.Keeps(&FwdPointBasedGINode::m_shader).Accepts(kShaderResourceTypes),
            PointBasedGIRow{g, "Debug Render Level", "0"}.Copies(&N::m_debugRenderLevel),
            PointBasedGIRow{g, "Show Debug", "0"}
                    .Copies(&N::m_showDebug)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            PointBasedGIRow{g, "Tile Size", "32"}.Copies(&N::m_tileSize),
            PointBasedGIRow::Of(g, Fwd::kPointBasedGINodeParameters, &N::m_maxSampleDistance),
            PointBasedGIRow::Of(g, Fwd::kPointBasedGINodeParameters, &N::m_pointDensity),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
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
}

} // namespace Tessarine::FwdFX
