#include "fwdfx/meshing/FwdMeshingVolumeNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/NodeGeneratedResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"

#include <algorithm>
#include <type_traits>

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

template <class Runtime>
void FwdMeshingVolumeRootType<Runtime>::AddVolumeRootProperties(bool voxel)
{
    this->AddResourceProperty(kVolumeAttributes, "Shader", "0", &m_shader);
    this->AddFloatProperty(kVolumeAttributes, "Colour", "1,1,1,1", m_colour);
    this->AddFloatProperty(kVolumeLighting, "Hemisphere Colour 0", "0.5,0.5,0.5,1", m_hemisphereColour0);
    this->AddFloatProperty(kVolumeLighting, "Hemisphere Colour 1", "0.4,0.4,0.4,1", m_hemisphereColour1);
    this->AddFloatProperty(kVolumeLighting, "Shadow Absorb", "1", &m_shadowAbsorb);
    this->AddFloatProperty(kVolumeLighting, "Ambient Occlusion Distance", "0.6", &m_ambientOcclusionDistance);
    this->AddFloatProperty(kVolumeLighting, "Ambient Occlusion Amount", "0.7", &m_ambientOcclusionAmount);
    this->AddFloatProperty(kVolumeLighting, "Lighting Brightness", "1", &m_lightingBrightness);
    this->AddFloatProperty(kVolumeAttributes, "Visible", "1.0", &m_visible);
    this->AddFloatProperty(kVolumeAttributes, "Distance Alpha Scale", "0.1", &m_distanceAlphaScale);
    this->AddIntProperty(kVolumeAttributes, "Sort Key Bias", "0", &m_sortKeyBias);
    this->AddIntProperty(kVolumeAttributes, "Render To Screen", "1", &m_renderToScreen);
    this->AddIntProperty(kVolumeAttributes, "Render Shadows", "1", &m_renderShadows);
    this->AddIntProperty(kVolumeAttributes, "Render Ambient Occlusion", "1", &m_renderAmbientOcclusion);
    if (voxel) {
        this->AddIntProperty(kVolumeAttributes, "Apply Baked Shadows", "0", &m_applyBakedShadows);
        this->AddIntProperty(kVolumeAttributes, "Half Size Render", "0", &m_halfSizeRender);
    }
    this->AddIntProperty(kVolumeFieldGeneration, "Grid Width", "128", &m_gridWidth);
    this->AddIntProperty(kVolumeFieldGeneration, "Grid Height", "128", &m_gridHeight);
    this->AddIntProperty(kVolumeFieldGeneration, "Grid Depth", "128", &m_gridDepth);
    this->AddFloatProperty(kVolumeFieldGeneration, "Previous Frame Feedback", "0", &m_previousFrameFeedback);
    m_bakedShader.AddProperty();
    this->AddGroupAlias(kVolumeFieldGeneration, kVolumeAttributes);
    this->AddGroupAlias(kVolumeLighting, kVolumeAttributes);
}

template <class Runtime>
void FwdMeshingVolumeRootType<Runtime>::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Runtime& node = this->ApplyTarget(target);
    node.SetDocumentShader(ShaderResource::GetShaderOf(m_shader));
    this->BindEnvelope(kVolumeFieldGeneration, "Previous Frame Feedback", 0, &node.m_previousFrameFeedback);
    this->BindEnvelope(kVolumeLighting, "Shadow Absorb", 0, &node.m_shadowAbsorb);
    this->BindEnvelope(kVolumeLighting, "Ambient Occlusion Distance", 0, &node.m_ambientOcclusionDistance);
    this->BindEnvelope(kVolumeLighting, "Ambient Occlusion Amount", 0, &node.m_ambientOcclusionAmount);
    this->BindEnvelope(kVolumeLighting, "Lighting Brightness", 0, &node.m_lightingBrightness);
    this->BindEnvelope(kVolumeAttributes, "Distance Alpha Scale", 0, &node.m_distanceAlphaScale);
    this->BindEnvelope(kVolumeAttributes, "Visible", 0, &node.m_visible);
    // The grid is allocated at the size given: a document's value outside
    // the list is brought within 16..256.
    static const char* const kGridNames[3] = {"Grid Width", "Grid Height", "Grid Depth"};
    const MeshingGridSides grid = MeshingGrid(*this, kGridNames, {this->m_gridWidth, this->m_gridHeight, this->m_gridDepth});
    node.m_gridWidth = grid.m_width;
    node.m_gridHeight = grid.m_height;
    node.m_gridDepth = grid.m_depth;
    std::copy(m_hemisphereColour0, m_hemisphereColour0 + 4, node.m_hemisphereColour0);
    std::copy(m_hemisphereColour1, m_hemisphereColour1 + 4, node.m_hemisphereColour1);
    std::copy(m_colour, m_colour + 4, node.m_voxelColour);
    node.m_renderToScreen = m_renderToScreen != 0 ? 1 : 0;
    node.m_renderShadows = m_renderShadows != 0 ? 1 : 0;
    node.m_renderAmbientOcclusion = m_renderAmbientOcclusion != 0 ? 1 : 0;
    if constexpr (std::is_same_v<Runtime, Fwd::MeshingVoxelNode>) {
        node.m_applyBakedShadows = m_applyBakedShadows != 0 ? 1 : 0;
        node.m_halfSizeRender = m_halfSizeRender != 0 ? 1 : 0;
    }
    node.m_sortKeyBias = m_sortKeyBias;
}

template <class Runtime>
bool FwdMeshingVolumeRootType<Runtime>::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, MeshingVolumeRootAnswers()) || FwdBaseNode::DescribeProperty(request);
}

template <class Runtime>
void FwdMeshingVolumeRootType<Runtime>::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_bakedShader.Update(this->m_node.GetGenerator());
}

template <class Runtime>
int FwdMeshingVolumeRootType<Runtime>::OnPropertyChanged(FXBase::Property* property)
{
    m_bakedShader.OnPropertyChanged(property, this->m_node.GetGenerator());
    return FwdBaseNode::OnPropertyChanged(property);
}

template <class Runtime>
void FwdMeshingVolumeRootType<Runtime>::OnEvent(FXBase::Event& event)
{
    this->EvaluateProperties(0.0f, 0.0f);
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE) this->m_node.ReleaseFrameResources();
    FwdBaseNode::OnEvent(event);
}

template class FwdMeshingVolumeRootType<Fwd::MeshingVolumeNode>;
template class FwdMeshingVolumeRootType<Fwd::MeshingVoxelNode>;

FwdMeshingVolumeNode::FwdMeshingVolumeNode()
{
    AddVolumeRootProperties(false);
    NameAfterType("Volume Root");
}

FwdMeshingVoxelNode::FwdMeshingVoxelNode()
{
    AddVolumeRootProperties(true);
    NameAfterType();
}

} // namespace Tessarine::FwdFX
