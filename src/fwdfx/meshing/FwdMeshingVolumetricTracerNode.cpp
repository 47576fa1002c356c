#include "fwdfx/meshing/FwdMeshingVolumetricTracerNode.h"

#include "fwdfx/meshing/FwdMeshingRootNode.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kTracerAttributes = "Attributes";

} // namespace

FwdMeshingVolumetricTracerNode::FwdMeshingVolumetricTracerNode()
{
    using N = Fwd::MeshingVolumetricRendererNode;
    using T = FwdMeshingVolumetricTracerNode;
    using Row = FXBase::PropertyRow<N, T>;
    constexpr const char* a = kTracerAttributes;
    constexpr int32_t kColourWidget = FXBase::PropertyRequest::WIDGET_COLOUR;
    static const Row kRows[] = {
            Row{a, "Visible", "1.0"}.Drives(&N::m_visible),
            Row{a, "Colour", "1,1,1,1"}.Keeps(&T::m_colour).Widget(kColourWidget),
            Row{a, "Depth Alpha Scale", "3.0"}.Drives(&N::m_depthAlphaScale),
            Row{a, "Max Depth", "10.0"}.Drives(&N::m_maxDepth),
            Row{a, "Num Slices", "64"}.Copies(&N::m_numSlices),
            Row{a, "Error Tolerance", "0"}.Drives(&N::m_errorTolerance),
            Row{a, "Coarse Alpha Threshold", "4"}.Drives(&N::m_coarseAlphaThreshold),
            Row{a, "Fine Alpha Threshold", "2"}.Drives(&N::m_fineAlphaThreshold),
            Row{a, "Shadow Area", "1.0"}.Drives(&N::m_shadowArea),
            Row{a, "Shadow Max Distance", "10.0"}.Drives(&N::m_shadowMaxDistance),
            Row{a, "Shadow Absorb", "4.0"}.Drives(&N::m_shadowAbsorb),
            Row{a, "Shadow Scatter", "0.3"}.Drives(&N::m_shadowScatter),
            Row{a, "Shadow Tint Colour", "0.5,0.5,0.5,1"}.Keeps(&T::m_shadowTintColour).Widget(kColourWidget),
            Row{a, "Shadow Map Size", "512"}.Keeps(&T::m_shadowMapSize),
            Row{a, "Shadow Map Slices", "256"}.Keeps(&T::m_shadowMapSlices),
            Row{a, "Ambient Tint Colour", "0.5,0.5,0.5,1"}.Keeps(&T::m_ambientTintColour).Widget(kColourWidget),
            Row{a, "Ambient Absorb", "0.2"}.Drives(&N::m_ambientAbsorb),
            Row{a, "Ambient Intensity", "0.2"}.Drives(&N::m_ambientIntensity),
            Row{a, "Static Shadows", "0"}.Copies(&N::m_staticShadows).Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row{a, "Generator Shader", "0"}.Keeps(&T::m_generatorShader).Accepts(kShaderResourceTypes),
            Row{a, "Render Shader", "0"}.Keeps(&T::m_renderShader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    m_bakedShader.AddProperty();
    SetNodeShape(kMeshingRootNodeShape);
    // The type's constructor names it as the volume generator does.
    NameAfterType("Procedural Volume Generator");
}

void FwdMeshingVolumetricTracerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::MeshingVolumetricRendererNode& node = ApplyTarget(target);
    node.SetDocumentShader(ShaderResource::GetShaderOf(m_generatorShader));
    node.SetRenderShader(ShaderResource::GetShaderOf(m_renderShader));
    std::copy(m_shadowTintColour, m_shadowTintColour + 4, node.m_shadowTintColour);
    std::copy(m_colour, m_colour + 4, node.m_colour);
    std::copy(m_ambientTintColour, m_ambientTintColour + 4, node.m_ambientTintColour);
    node.m_shadowMapSize = std::clamp(m_shadowMapSize, 64, 1024);
    node.m_shadowMapSlices = std::clamp(m_shadowMapSlices, 32, 512);
}

void FwdMeshingVolumetricTracerNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_bakedShader.Update(m_node.GetGenerator());
}

int FwdMeshingVolumetricTracerNode::OnPropertyChanged(FXBase::Property* property)
{
    m_bakedShader.OnPropertyChanged(property, m_node.GetGenerator());
    return FwdBaseNode::OnPropertyChanged(property);
}

void FwdMeshingVolumetricTracerNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE) m_node.ReleaseFrameResources();
    FwdBaseNode::OnEvent(event);
}

} // namespace Tessarine::FwdFX
