#include "fwdfx/meshing/FwdMeshingLightPropagationNode.h"

#include "fwdfx/meshing/FwdMeshingRootNode.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kLightPropagationAttributes = "Attributes";

} // namespace

FwdMeshingLightPropagationNode::FwdMeshingLightPropagationNode()
{
    using N = Fwd::MeshingLightPropagationNode;
    using T = FwdMeshingLightPropagationNode;
    using Row = FXBase::PropertyRow<N, T>;
    constexpr const char* kGroup = kLightPropagationAttributes;
    constexpr int32_t kColourWidget = FXBase::PropertyRequest::WIDGET_COLOUR;
    // The root's shadow area scale has no property: its envelope keeps its
    // own value.
    static const Row kRows[] = {
            Row::Of(kGroup, Fwd::kMeshingLightPropagationNodeParameters, &N::m_visible),
            Row{kGroup, "Colour", "1,1,1,1"}.Keeps(&T::m_colour).Widget(kColourWidget),
            Row::Of(kGroup, Fwd::kMeshingLightPropagationNodeParameters, &N::m_brightness),
            Row::Of(kGroup, Fwd::kMeshingLightPropagationNodeParameters, &N::m_depthAlphaScale).Default("3.0"),
            Row::Of(kGroup, Fwd::kMeshingLightPropagationNodeParameters, &N::m_subsurfaceBlend),
            Row::Of(kGroup, Fwd::kMeshingLightPropagationNodeParameters, &N::m_shadowAbsorb).Default("4.0"),
            Row::Of(kGroup, Fwd::kMeshingLightPropagationNodeParameters, &N::m_shadowScatter).Default("0.3"),
            Row{kGroup, "Shadow Tint Colour", "0.5,0.5,0.5,1"}.Keeps(&T::m_shadowTintColour).Widget(kColourWidget),
            Row{kGroup, "Shadow Map Size", "256"}.Keeps(&T::m_shadowMapSize),
            Row{kGroup, "Shadow Map Slices", "256"}.Keeps(&T::m_shadowMapSlices),
            Row{kGroup, "Generator Shader", "0"}.Keeps(&T::m_generatorShader).Accepts(kShaderResourceTypes),
            Row{kGroup, "Render Shader", "0"}.Keeps(&T::m_renderShader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetNodeShape(kMeshingRootNodeShape);
    NameAfterType();
}

void FwdMeshingLightPropagationNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::MeshingLightPropagationNode& node = ApplyTarget(target);
    node.SetDocumentShader(ShaderResource::GetShaderOf(m_generatorShader));
    node.SetRenderShader(ShaderResource::GetShaderOf(m_renderShader));
    std::copy(m_shadowTintColour, m_shadowTintColour + 4, node.m_shadowTintColour);
    std::copy(m_colour, m_colour + 4, node.m_colour);
    node.m_shadowResolution = Fwd::MeshingLightPropagationNode::ClampShadowSize(m_shadowMapSize);
    node.m_shadowDepth = Fwd::MeshingLightPropagationNode::ClampShadowSlices(m_shadowMapSlices);
}

void FwdMeshingLightPropagationNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE) m_node.ReleaseFrameResources();
    FwdBaseNode::OnEvent(event);
}

} // namespace Tessarine::FwdFX
