#include "fwdfx/lights/FwdLightingTestNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kLightingTestAttributes = "Attributes";

using LightingTestRow = FXBase::PropertyRow<Fwd::LightingTestNode, FwdLightingTestNode>;

} // namespace

FwdLightingTestNode::FwdLightingTestNode() : FwdBaseModifier("Lighting Test")
{
    BindSceneNode(&m_node);
    SetName("Lighting Test");
    SetColour(0xAAEEEE);
    static const LightingTestRow kRows[] = {
            LightingTestRow{kLightingTestAttributes, "Shader", "0"}
                    .Keeps(&FwdLightingTestNode::m_shader)
                    .Accepts(kShaderResourceTypes),
            // Kept as written; nothing reads it.
            LightingTestRow{kLightingTestAttributes, "Gradient Test", "0,0, 0.5,0.2, 1,0.8"}
                    .Kind(FXBase::kRowFloat)
                    .Widget(FXBase::PropertyRequest::WIDGET_GRADIENT),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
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

} // namespace Tessarine::FwdFX
