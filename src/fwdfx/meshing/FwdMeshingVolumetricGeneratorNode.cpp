#include "fwdfx/meshing/FwdMeshingVolumetricGeneratorNode.h"

#include "fwdfx/meshing/FwdMeshingRootNode.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"

#include <algorithm>
#include <vector>

namespace Tessarine::FwdFX {

namespace {

using VolumetricRequest = FXBase::PropertyRequest;
const char* const kVolumetricAttributes = "Attributes";

const std::vector<PropertyAnswer>& VolumetricGeneratorAnswers()
{
    static const std::vector<PropertyChoice> grid = {{64, "64"},     {128, "128"},   {192, "192"},  {256, "256"},
                                                     {384, "384"},   {448, "448"},   {512, "512"},  {768, "768"},
                                                     {1024, "1024"}, {1536, "1536"}, {2048, "2048"}};
    static const std::vector<PropertyAnswer> answers = {
            {"Grid Width", VolumetricRequest::WIDGET_DROPDOWN, grid, {}},
            {"Grid Height", VolumetricRequest::WIDGET_DROPDOWN, grid, {}},
            {"Grid Depth", VolumetricRequest::WIDGET_DROPDOWN, grid, {}},
            {"Colour", VolumetricRequest::WIDGET_COLOUR, {}, {}},
            {"Shadow Tint Colour", VolumetricRequest::WIDGET_COLOUR, {}, {}},
            {"Generator Shader", 0, {}, {kShaderResourceType}},
            {"Render Shader", 0, {}, {kShaderResourceType}},
    };
    return answers;
}

} // namespace

int32_t FwdMeshingVolumetricGeneratorNode::BlocksOf(int32_t voxels)
{
    const uint32_t blocks = uint32_t(voxels) / 16;
    return int32_t(std::min(blocks > 4 ? blocks : 4u, 256u));
}

FwdMeshingVolumetricGeneratorNode::FwdMeshingVolumetricGeneratorNode()
{
    AddIntProperty(kVolumetricAttributes, "Grid Width", "256", &m_gridWidth);
    AddIntProperty(kVolumetricAttributes, "Grid Height", "256", &m_gridHeight);
    AddIntProperty(kVolumetricAttributes, "Grid Depth", "256", &m_gridDepth);
    AddFloatProperty(kVolumetricAttributes, "Visible", "1.0", &m_visible);
    AddFloatProperty(kVolumetricAttributes, "Colour", "1,1,1,1", m_colour);
    AddFloatProperty(kVolumetricAttributes, "Depth Alpha Scale", "3.0", &m_depthAlphaScale);
    AddFloatProperty(kVolumetricAttributes, "Shadow Absorb", "4.0", &m_shadowAbsorb);
    AddFloatProperty(kVolumetricAttributes, "Shadow Scatter", "0.3", &m_shadowScatter);
    AddFloatProperty(kVolumetricAttributes, "Shadow Area Scale", "1.0", &m_shadowAreaScale);
    AddFloatProperty(kVolumetricAttributes, "Shadow Tint Colour", "0.5,0.5,0.5,1", m_shadowTintColour);
    AddResourceProperty(kVolumetricAttributes, "Generator Shader", "0", &m_generatorShader);
    AddResourceProperty(kVolumetricAttributes, "Render Shader", "0", &m_renderShader);
    SetNodeShape(kMeshingRootNodeShape);
    NameAfterType();
}

void FwdMeshingVolumetricGeneratorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::MeshingVolumetricGeneratorNode& node = ApplyTarget(target);
    node.SetDocumentShader(ShaderResource::GetShaderOf(m_generatorShader));
    node.SetRenderShader(ShaderResource::GetShaderOf(m_renderShader));
    BindEnvelope(kVolumetricAttributes, "Visible", 0, &node.m_visible);
    BindEnvelope(kVolumetricAttributes, "Depth Alpha Scale", 0, &node.m_depthAlphaScale);
    BindEnvelope(kVolumetricAttributes, "Shadow Absorb", 0, &node.m_shadowAbsorb);
    BindEnvelope(kVolumetricAttributes, "Shadow Scatter", 0, &node.m_shadowScatter);
    BindEnvelope(kVolumetricAttributes, "Shadow Area Scale", 0, &node.m_shadowAreaScale);
    std::copy(m_shadowTintColour, m_shadowTintColour + 4, node.m_shadowTintColour);
    std::copy(m_colour, m_colour + 4, node.m_colour);
    node.m_gridWidth = BlocksOf(m_gridWidth);
    node.m_gridHeight = BlocksOf(m_gridHeight);
    node.m_gridDepth = BlocksOf(m_gridDepth);
}

bool FwdMeshingVolumetricGeneratorNode::DescribeVolumeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, VolumetricGeneratorAnswers());
}

bool FwdMeshingVolumetricGeneratorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeVolumeProperty(request) || FwdBaseNode::DescribeProperty(request);
}

void FwdMeshingVolumetricGeneratorNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE) m_node.ReleaseFrameResources();
    FwdBaseNode::OnEvent(event);
}

} // namespace Tessarine::FwdFX
