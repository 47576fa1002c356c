#include "fwdfx/lights/FwdSkyLightNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

const char* const kSkyAttributes = "Attributes";
using SkyRow = FXBase::PropertyRow<Fwd::SkyLightNode, FwdSkyLightNode>;

} // namespace

FwdSkyLightNode::FwdSkyLightNode() : FwdBaseNode("Sky Light")
{
    BindSceneNode(&m_node);
    SetName("Sky Light");
    SetColour(0xAAEEEE);
    using N = Fwd::SkyLightNode;
    using T = FwdSkyLightNode;
    static const SkyRow kRows[] = {
            SkyRow{kSkyAttributes, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
            SkyRow{kSkyAttributes, "Omnidirectional", "0"}
                    .Copies(&N::m_omnidirectional)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            SkyRow::Of(kSkyAttributes, Fwd::kSkyLightNodeParameters, &N::m_brightness),
            SkyRow::Of(kSkyAttributes, Fwd::kSkyLightNodeParameters, &N::m_skyDomeRadius).Default("25"),
            SkyRow::Of(kSkyAttributes, Fwd::kSkyLightNodeParameters, &N::m_domeVerticalWeight),
            SkyRow{kSkyAttributes, "Num Sample Directions", "256"}.Keeps(&T::m_numSampleDirections),
            SkyRow{kSkyAttributes, "Shadow Map Size", "512"}.Keeps(&T::m_shadowMapSize),
            SkyRow{kSkyAttributes, "Num Sample Direction Renders Per Frame", "256"}.Keeps(&T::m_rendersPerFrame),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdSkyLightNode::~FwdSkyLightNode()
{
    BindSceneNode(nullptr);
}

void FwdSkyLightNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::SkyLightNode& node = FXBase::ApplyTargetOf<Fwd::SkyLightNode>(target, m_node);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
    node.SetNumDirections(uint32_t(std::clamp(m_numSampleDirections, 16, 1024)));
    node.m_shadowMapSize = uint32_t(std::clamp(m_shadowMapSize, 128, 1024));
    node.m_rendersPerFrame = uint32_t(std::max(m_rendersPerFrame, 0));
}

void FwdSkyLightNode::OnEvent(FXBase::Event& event)
{
    // Leaving the time bar or a reset starts the shadow maps over.
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE || event.GetType() == FXBase::EVENT_RESETSTATE)
        m_node.ReleaseFrameResources();
    FwdBaseNode::OnEvent(event);
}

} // namespace Tessarine::FwdFX
