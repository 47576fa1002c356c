#include "fwdfx/meshing/FwdMeshingVolumetricTracerNode.h"

#include "fwdfx/meshing/FwdMeshingRootNode.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"

#include <algorithm>
#include <vector>

namespace Tessarine::FwdFX {

namespace {

using TracerRequest = FXBase::PropertyRequest;
const char* const kTracerAttributes = "Attributes";

const std::vector<PropertyAnswer>& VolumetricTracerAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
            {"Colour", TracerRequest::WIDGET_COLOUR, {}, {}},
            {"Shadow Tint Colour", TracerRequest::WIDGET_COLOUR, {}, {}},
            {"Ambient Tint Colour", TracerRequest::WIDGET_COLOUR, {}, {}},
            {"Static Shadows", TracerRequest::WIDGET_CHECKBOX, {}, {}},
            {"Generator Shader", 0, {}, {kShaderResourceType}},
            {"Render Shader", 0, {}, {kShaderResourceType}},
    };
    return answers;
}

} // namespace

FwdMeshingVolumetricTracerNode::FwdMeshingVolumetricTracerNode()
{
    const char* a = kTracerAttributes;
    AddFloatProperty(a, "Visible", "1.0", &m_visible);
    AddFloatProperty(a, "Colour", "1,1,1,1", m_colour);
    AddFloatProperty(a, "Depth Alpha Scale", "3.0", &m_depthAlphaScale);
    AddFloatProperty(a, "Max Depth", "10.0", &m_maxDepth);
    AddIntProperty(a, "Num Slices", "64", &m_numSlices);
    AddFloatProperty(a, "Error Tolerance", "0", &m_errorTolerance);
    AddFloatProperty(a, "Coarse Alpha Threshold", "4", &m_coarseAlphaThreshold);
    AddFloatProperty(a, "Fine Alpha Threshold", "2", &m_fineAlphaThreshold);
    AddFloatProperty(a, "Shadow Area", "1.0", &m_shadowArea);
    AddFloatProperty(a, "Shadow Max Distance", "10.0", &m_shadowMaxDistance);
    AddFloatProperty(a, "Shadow Absorb", "4.0", &m_shadowAbsorb);
    AddFloatProperty(a, "Shadow Scatter", "0.3", &m_shadowScatter);
    AddFloatProperty(a, "Shadow Tint Colour", "0.5,0.5,0.5,1", m_shadowTintColour);
    AddIntProperty(a, "Shadow Map Size", "512", &m_shadowMapSize);
    AddIntProperty(a, "Shadow Map Slices", "256", &m_shadowMapSlices);
    AddFloatProperty(a, "Ambient Tint Colour", "0.5,0.5,0.5,1", m_ambientTintColour);
    AddFloatProperty(a, "Ambient Absorb", "0.2", &m_ambientAbsorb);
    AddFloatProperty(a, "Ambient Intensity", "0.2", &m_ambientIntensity);
    AddIntProperty(a, "Static Shadows", "0", &m_staticShadows);
    AddResourceProperty(a, "Generator Shader", "0", &m_generatorShader);
    AddResourceProperty(a, "Render Shader", "0", &m_renderShader);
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
    const char* a = kTracerAttributes;
    BindEnvelope(a, "Visible", 0, &node.m_visible);
    BindEnvelope(a, "Depth Alpha Scale", 0, &node.m_depthAlphaScale);
    BindEnvelope(a, "Error Tolerance", 0, &node.m_errorTolerance);
    BindEnvelope(a, "Shadow Absorb", 0, &node.m_shadowAbsorb);
    BindEnvelope(a, "Shadow Scatter", 0, &node.m_shadowScatter);
    BindEnvelope(a, "Max Depth", 0, &node.m_maxDepth);
    BindEnvelope(a, "Shadow Area", 0, &node.m_shadowArea);
    BindEnvelope(a, "Shadow Max Distance", 0, &node.m_shadowMaxDistance);
    BindEnvelope(a, "Ambient Absorb", 0, &node.m_ambientAbsorb);
    BindEnvelope(a, "Ambient Intensity", 0, &node.m_ambientIntensity);
    BindEnvelope(a, "Coarse Alpha Threshold", 0, &node.m_coarseAlphaThreshold);
    BindEnvelope(a, "Fine Alpha Threshold", 0, &node.m_fineAlphaThreshold);
    node.m_numSlices = m_numSlices;
    std::copy(m_shadowTintColour, m_shadowTintColour + 4, node.m_shadowTintColour);
    std::copy(m_colour, m_colour + 4, node.m_colour);
    std::copy(m_ambientTintColour, m_ambientTintColour + 4, node.m_ambientTintColour);
    node.m_shadowMapSize = std::clamp(m_shadowMapSize, 64, 1024);
    node.m_shadowMapSlices = std::clamp(m_shadowMapSlices, 32, 512);
    node.m_staticShadows = m_staticShadows;
}

bool FwdMeshingVolumetricTracerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, VolumetricTracerAnswers()) || FwdBaseNode::DescribeProperty(request);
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
