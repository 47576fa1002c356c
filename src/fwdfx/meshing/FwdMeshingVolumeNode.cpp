#include "fwdfx/meshing/FwdMeshingVolumeNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/NodeGeneratedResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/property/Property.h"

#include <algorithm>
#include <type_traits>

namespace Tessarine::FwdFX {

namespace {

using VolumeRequest = FXBase::PropertyRequest;
constexpr const char* kVolumeAttributes = "Attributes";
constexpr const char* kVolumeLighting = "Lighting";
constexpr const char* kVolumeFieldGeneration = "Field Generation";
constexpr const char* kVolumeGridNames[3] = {"Grid Width", "Grid Height", "Grid Depth"};
constexpr PropertyChoice kVolumeGridSizes[] = {{64, "64"}, {128, "128"}, {256, "256"}};
constexpr int32_t kCheckBox = VolumeRequest::WIDGET_CHECKBOX;
constexpr int32_t kVolumeColourWidget = VolumeRequest::WIDGET_COLOUR;

} // namespace

template <class Runtime>
void FwdMeshingVolumeRootType<Runtime>::AddVolumeRootProperties()
{
    using N = Runtime;
    using T = FwdMeshingVolumeRootType<Runtime>;
    using Row = FXBase::PropertyRow<N, T>;
    static const Row kRows[] = {
            Row{kVolumeAttributes, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
            Row{kVolumeAttributes, "Colour", "1,1,1,1"}.Keeps(&T::m_colour).Widget(kVolumeColourWidget),
            Row{kVolumeLighting, "Hemisphere Colour 0", "0.5,0.5,0.5,1"}
                    .Keeps(&T::m_hemisphereColour0)
                    .Widget(kVolumeColourWidget),
            Row{kVolumeLighting, "Hemisphere Colour 1", "0.4,0.4,0.4,1"}
                    .Keeps(&T::m_hemisphereColour1)
                    .Widget(kVolumeColourWidget),
            Row{kVolumeLighting, "Shadow Absorb", "1"}.Drives(&N::m_shadowAbsorb),
            Row{kVolumeLighting, "Ambient Occlusion Distance", "0.6"}.Drives(&N::m_ambientOcclusionDistance),
            Row{kVolumeLighting, "Ambient Occlusion Amount", "0.7"}.Drives(&N::m_ambientOcclusionAmount),
            Row{kVolumeLighting, "Lighting Brightness", "1"}.Drives(&N::m_lightingBrightness),
            Row{kVolumeAttributes, "Visible", "1.0"}.Drives(&N::m_visible),
            Row{kVolumeAttributes, "Distance Alpha Scale", "0.1"}.Drives(&N::m_distanceAlphaScale),
            Row{kVolumeAttributes, "Sort Key Bias", "0"}.Copies(&N::m_sortKeyBias),
            Row{kVolumeAttributes, "Render To Screen", "1"}.Copies(&N::m_renderToScreen).Widget(kCheckBox),
            Row{kVolumeAttributes, "Render Shadows", "1"}.Copies(&N::m_renderShadows).Widget(kCheckBox),
            Row{kVolumeAttributes, "Render Ambient Occlusion", "1"}
                    .Copies(&N::m_renderAmbientOcclusion)
                    .Widget(kCheckBox),
    };
    static const Row kGridRows[] = {
            Row{kVolumeFieldGeneration, kVolumeGridNames[0], "128"}.Keeps(&T::m_gridWidth).NumberedChoices(kVolumeGridSizes),
            Row{kVolumeFieldGeneration, kVolumeGridNames[1], "128"}
                    .Keeps(&T::m_gridHeight)
                    .NumberedChoices(kVolumeGridSizes),
            Row{kVolumeFieldGeneration, kVolumeGridNames[2], "128"}.Keeps(&T::m_gridDepth).NumberedChoices(kVolumeGridSizes),
            Row{kVolumeFieldGeneration, "Previous Frame Feedback", "0"}.Drives(&N::m_previousFrameFeedback),
    };
    FXBase::AddPropertyRows(*this, kRows, this->m_node);
    if constexpr (std::is_same_v<Runtime, Fwd::MeshingVoxelNode>) {
        static constexpr FXBase::PropertyRow<N> kVoxelRows[] = {
                FXBase::PropertyRow<N>{kVolumeAttributes, "Apply Baked Shadows", "0"}
                        .Copies(&N::m_applyBakedShadows)
                        .Widget(kCheckBox),
                FXBase::PropertyRow<N>{kVolumeAttributes, "Half Size Render", "0"}
                        .Copies(&N::m_halfSizeRender)
                        .Widget(kCheckBox),
        };
        FXBase::AddPropertyRows(*this, kVoxelRows, this->m_node);
    }
    FXBase::AddPropertyRows(*this, kGridRows, this->m_node);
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
    // The grid is allocated at the size given: a document's value outside
    // the list is brought within 16..256.
    const MeshingGridSides grid = MeshingGrid(*this, kVolumeGridNames, {m_gridWidth, m_gridHeight, m_gridDepth});
    node.m_gridWidth = grid.m_width;
    node.m_gridHeight = grid.m_height;
    node.m_gridDepth = grid.m_depth;
    std::copy(m_hemisphereColour0, m_hemisphereColour0 + 4, node.m_hemisphereColour0);
    std::copy(m_hemisphereColour1, m_hemisphereColour1 + 4, node.m_hemisphereColour1);
    std::copy(m_colour, m_colour + 4, node.m_voxelColour);
}

template <class Runtime>
bool FwdMeshingVolumeRootType<Runtime>::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> kBakedShaderAnswer = {
            {MeshingBakedShader::kProperty, 0, {}, {FXBase::NodeGeneratedResource::kTypeId}},
    };
    return AnswerFromTable(request, kBakedShaderAnswer) || FwdBaseNode::DescribeProperty(request);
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
    AddVolumeRootProperties();
    NameAfterType("Volume Root");
}

FwdMeshingVoxelNode::FwdMeshingVoxelNode()
{
    AddVolumeRootProperties();
    NameAfterType();
}

} // namespace Tessarine::FwdFX
