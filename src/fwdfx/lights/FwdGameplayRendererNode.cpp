#include "fwdfx/lights/FwdGameplayRendererNode.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {
using RendererRow = FXBase::PropertyRow<Fwd::GameplayRendererNode, FwdGameplayRendererNode>;
} // namespace

FwdGameplayRendererNode::FwdGameplayRendererNode() : FwdBaseModifier("Gameplay Renderer")
{
    BindSceneNode(&m_node);
    SetName("Gameplay Renderer");
    SetColour(0xF5F5F5);
    static const RendererRow kRows[] = {
            RendererRow{"Attributes", "Debug Rendering", "1"}
                    .Keeps(&FwdGameplayRendererNode::m_debugRendering)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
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
