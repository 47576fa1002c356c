#include "fwdfx/meshing/FwdMeshingVolumeNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/NodeGeneratedResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using VolumeRequest = FXBase::PropertyRequest;
const char* const kVolumeAttributes = "Attributes";
const char* const kVolumeLighting = "Lighting";
const char* const kVolumeFieldGeneration = "Field Generation";

} // namespace

const std::vector<PropertyAnswer>& MeshingVolumeRootAnswers()
{
    static const std::vector<PropertyChoice> grid = {{64, "64"}, {128, "128"}, {256, "256"}};
    static const std::vector<PropertyAnswer> answers = {
            {"Shader", 0, {}, {kShaderResourceType}},
            {"Baked Shader", 0, {}, {FXBase::NodeGeneratedResource::kTypeId}},
            {"Colour", VolumeRequest::WIDGET_COLOUR, {}, {}},
            {"Hemisphere Colour 0", VolumeRequest::WIDGET_COLOUR, {}, {}},
            {"Hemisphere Colour 1", VolumeRequest::WIDGET_COLOUR, {}, {}},
            {"Render To Screen", VolumeRequest::WIDGET_CHECKBOX, {}, {}},
            {"Render Shadows", VolumeRequest::WIDGET_CHECKBOX, {}, {}},
            {"Render Ambient Occlusion", VolumeRequest::WIDGET_CHECKBOX, {}, {}},
            {"Apply Baked Shadows", VolumeRequest::WIDGET_CHECKBOX, {}, {}},
            {"Half Size Render", VolumeRequest::WIDGET_CHECKBOX, {}, {}},
            {"Grid Width", VolumeRequest::WIDGET_DROPDOWN, grid, {}},
            {"Grid Height", VolumeRequest::WIDGET_DROPDOWN, grid, {}},
            {"Grid Depth", VolumeRequest::WIDGET_DROPDOWN, grid, {}},
    };
    return answers;
}

FwdMeshingVolumeNode::FwdMeshingVolumeNode()
{
    AddResourceProperty(kVolumeAttributes, "Shader", "0", &m_shader);
    AddFloatProperty(kVolumeAttributes, "Colour", "1,1,1,1", m_colour);
    AddFloatProperty(kVolumeLighting, "Hemisphere Colour 0", "0.5,0.5,0.5,1", m_hemisphereColour0);
    AddFloatProperty(kVolumeLighting, "Hemisphere Colour 1", "0.4,0.4,0.4,1", m_hemisphereColour1);
    AddFloatProperty(kVolumeLighting, "Shadow Absorb", "1", &m_shadowAbsorb);
    AddFloatProperty(kVolumeLighting, "Ambient Occlusion Distance", "0.6", &m_ambientOcclusionDistance);
    AddFloatProperty(kVolumeLighting, "Ambient Occlusion Amount", "0.7", &m_ambientOcclusionAmount);
    AddFloatProperty(kVolumeLighting, "Lighting Brightness", "1", &m_lightingBrightness);
    AddFloatProperty(kVolumeAttributes, "Visible", "1.0", &m_visible);
    AddFloatProperty(kVolumeAttributes, "Distance Alpha Scale", "0.1", &m_distanceAlphaScale);
    AddIntProperty(kVolumeAttributes, "Sort Key Bias", "0", &m_sortKeyBias);
    AddIntProperty(kVolumeAttributes, "Render To Screen", "1", &m_renderToScreen);
    AddIntProperty(kVolumeAttributes, "Render Shadows", "1", &m_renderShadows);
    AddIntProperty(kVolumeAttributes, "Render Ambient Occlusion", "1", &m_renderAmbientOcclusion);
    AddIntProperty(kVolumeFieldGeneration, "Grid Width", "128", &m_gridWidth);
    AddIntProperty(kVolumeFieldGeneration, "Grid Height", "128", &m_gridHeight);
    AddIntProperty(kVolumeFieldGeneration, "Grid Depth", "128", &m_gridDepth);
    AddFloatProperty(kVolumeFieldGeneration, "Previous Frame Feedback", "0", &m_previousFrameFeedback);
    m_bakedShader.AddProperty();
    AddGroupAlias(kVolumeFieldGeneration, kVolumeAttributes);
    AddGroupAlias(kVolumeLighting, kVolumeAttributes);
    NameAfterType("Volume Root");
}

void FwdMeshingVolumeNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::MeshingVolumeNode& node = ApplyTarget(target);
    node.SetDocumentShader(ShaderResource::GetShaderOf(m_shader));
    BindEnvelope(kVolumeFieldGeneration, "Previous Frame Feedback", 0, &node.m_previousFrameFeedback);
    BindEnvelope(kVolumeLighting, "Shadow Absorb", 0, &node.m_shadowAbsorb);
    BindEnvelope(kVolumeLighting, "Ambient Occlusion Distance", 0, &node.m_ambientOcclusionDistance);
    BindEnvelope(kVolumeLighting, "Ambient Occlusion Amount", 0, &node.m_ambientOcclusionAmount);
    BindEnvelope(kVolumeLighting, "Lighting Brightness", 0, &node.m_lightingBrightness);
    BindEnvelope(kVolumeAttributes, "Distance Alpha Scale", 0, &node.m_distanceAlphaScale);
    BindEnvelope(kVolumeAttributes, "Visible", 0, &node.m_visible);
    // The grid is allocated at the size given: a document's value outside
    // the list is brought within 16..256.
    node.m_gridWidth = uint32_t(MeshingGridSize(m_gridWidth));
    node.m_gridHeight = uint32_t(MeshingGridSize(m_gridHeight));
    node.m_gridDepth = uint32_t(MeshingGridSize(m_gridDepth));
    std::copy(m_hemisphereColour0, m_hemisphereColour0 + 4, node.m_hemisphereColour0);
    std::copy(m_hemisphereColour1, m_hemisphereColour1 + 4, node.m_hemisphereColour1);
    std::copy(m_colour, m_colour + 4, node.m_voxelColour);
    node.m_renderToScreen = m_renderToScreen != 0 ? 1 : 0;
    node.m_renderShadows = m_renderShadows != 0 ? 1 : 0;
    node.m_renderAmbientOcclusion = m_renderAmbientOcclusion != 0 ? 1 : 0;
    node.m_sortKeyBias = m_sortKeyBias;
}

bool FwdMeshingVolumeNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, MeshingVolumeRootAnswers()) || FwdBaseNode::DescribeProperty(request);
}

void FwdMeshingVolumeNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_bakedShader.Update(m_node.GetGenerator());
}

int FwdMeshingVolumeNode::OnPropertyChanged(FXBase::Property* property)
{
    m_bakedShader.OnPropertyChanged(property, m_node.GetGenerator());
    return FwdBaseNode::OnPropertyChanged(property);
}

void FwdMeshingVolumeNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE) m_node.ReleaseFrameResources();
    FwdBaseNode::OnEvent(event);
}

} // namespace Tessarine::FwdFX
