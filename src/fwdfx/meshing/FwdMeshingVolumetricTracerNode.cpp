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
            Row::Of(a, Fwd::kMeshingVolumetricRendererNodeParameters, &N::m_visible),
            Row{a, "Colour", "1,1,1,1"}.Keeps(&T::m_colour).Widget(kColourWidget),
            Row::Of(a, Fwd::kMeshingVolumetricRendererNodeParameters, &N::m_depthAlphaScale).Default("3.0"),
            Row::Of(a, Fwd::kMeshingVolumetricRendererNodeParameters, &N::m_maxDepth),
            Row{a, "Num Slices", "64"}.Copies(&N::m_numSlices),
            Row::Of(a, Fwd::kMeshingVolumetricRendererNodeParameters, &N::m_errorTolerance),
            Row::Of(a, Fwd::kMeshingVolumetricRendererNodeParameters, &N::m_coarseAlphaThreshold),
            Row::Of(a, Fwd::kMeshingVolumetricRendererNodeParameters, &N::m_fineAlphaThreshold),
            Row::Of(a, Fwd::kMeshingVolumetricRendererNodeParameters, &N::m_shadowArea).Default("1.0"),
            Row::Of(a, Fwd::kMeshingVolumetricRendererNodeParameters, &N::m_shadowMaxDistance),
            Row::Of(a, Fwd::kMeshingVolumetricRendererNodeParameters, &N::m_shadowAbsorb).Default("4.0"),
            Row::Of(a, Fwd::kMeshingVolumetricRendererNodeParameters, &N::m_shadowScatter).Default("0.3"),
            Row{a, "Shadow Tint Colour", "0.5,0.5,0.5,1"}.Keeps(&T::m_shadowTintColour).Widget(kColourWidget),
            Row{a, "Shadow Map Size", "512"}.Keeps(&T::m_shadowMapSize),
            Row{a, "Shadow Map Slices", "256"}.Keeps(&T::m_shadowMapSlices),
            Row{a, "Ambient Tint Colour", "0.5,0.5,0.5,1"}.Keeps(&T::m_ambientTintColour).Widget(kColourWidget),
            Row::Of(a, Fwd::kMeshingVolumetricRendererNodeParameters, &N::m_ambientAbsorb),
            Row::Of(a, Fwd::kMeshingVolumetricRendererNodeParameters, &N::m_ambientIntensity),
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
