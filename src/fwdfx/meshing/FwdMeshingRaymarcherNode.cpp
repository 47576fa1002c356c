#include "fwdfx/meshing/FwdMeshingRaymarcherNode.h"

#include "fwdfx/meshing/FwdMeshingRootNode.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"

#include <vector>

namespace Tessarine::FwdFX {

namespace {

using RaymarcherRequest = FXBase::PropertyRequest;
const char* const kRaymarcherAttributes = "Attributes";
const char* const kRaymarcherMaterial = "Material";

const std::vector<PropertyAnswer>& RaymarcherAnswers()
{
    static const std::vector<PropertyChoice> grid = {{64, "64"}, {128, "128"}, {256, "256"}};
    static const std::vector<PropertyAnswer> answers = {
            {"Shader", 0, {}, {kShaderResourceType}},
            {"Marching Cubes Shader", 0, {}, {kShaderResourceType}},
            {"Lighting Shader", 0, {}, {kShaderResourceType}},
            {"Grid Width", RaymarcherRequest::WIDGET_DROPDOWN, grid, {}},
            {"Grid Height", RaymarcherRequest::WIDGET_DROPDOWN, grid, {}},
            {"Grid Depth", RaymarcherRequest::WIDGET_DROPDOWN, grid, {}},
            {"Colours Enabled", RaymarcherRequest::WIDGET_DROPDOWN, {{0, "No"}, {1, "Yes"}}, {}},
    };
    return answers;
}

} // namespace

FwdMeshingRaymarcherNode::FwdMeshingRaymarcherNode()
{
    AddResourceProperty(kRaymarcherAttributes, "Shader", "0", &m_shader);
    AddResourceProperty(kRaymarcherAttributes, "Marching Cubes Shader", "0", &m_marchingCubesShader);
    AddResourceProperty(kRaymarcherAttributes, "Lighting Shader", "0", &m_lightingShader);
    AddIntProperty(kRaymarcherAttributes, "Grid Width", "128", &m_gridWidth);
    AddIntProperty(kRaymarcherAttributes, "Grid Height", "128", &m_gridHeight);
    AddIntProperty(kRaymarcherAttributes, "Grid Depth", "128", &m_gridDepth);
    AddFloatProperty(kRaymarcherAttributes, "Previous Frame Feedback", "0", &m_previousFrameFeedback);
    AddFloatProperty(kRaymarcherAttributes, "Visible", "1.0", &m_visible);
    m_material.AddProperties(this, kRaymarcherMaterial, nullptr, nullptr);
    AddIntProperty(kRaymarcherMaterial, "Colours Enabled", "0", &m_coloursEnabled);
    NameAfterType();
}

void FwdMeshingRaymarcherNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::MeshingRaymarcherNode& node = ApplyTarget(target);
    // A shader resource whose shader failed to load leaves the class shader.
    node.SetDocumentShader(ShaderResource::GetShaderOf(m_shader));
    node.SetMarchingCubesShader(ShaderResource::GetShaderOf(m_marchingCubesShader));
    node.SetLightingShader(ShaderResource::GetShaderOf(m_lightingShader));
    MaterialParametersTarget material(node.m_material);
    m_material.UpdateEnvelopes(this, &material);
    BindEnvelope(kRaymarcherAttributes, "Previous Frame Feedback", 0, &node.m_previousFrameFeedback);
    BindEnvelope(kRaymarcherAttributes, "Visible", 0, &node.m_visible);
    node.m_coloursEnabled = m_coloursEnabled;
    // The modelling nodes allocate their volumes at the grid's size.
    static const char* const kGridNames[3] = {"Grid Width", "Grid Height", "Grid Depth"};
    const MeshingGridSides grid = MeshingGrid(*this, kGridNames, {m_gridWidth, m_gridHeight, m_gridDepth});
    node.m_gridWidth = grid.m_width;
    node.m_gridHeight = grid.m_height;
    node.m_gridDepth = grid.m_depth;
}

bool FwdMeshingRaymarcherNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (m_material.DescribeProperty(request)) return true;
    return AnswerFromTable(request, RaymarcherAnswers()) || FwdBaseNode::DescribeProperty(request);
}

int FwdMeshingRaymarcherNode::OnPropertyChanged(FXBase::Property* property)
{
    m_material.OnPropertyChanged(property);
    return FwdBaseNode::OnPropertyChanged(property);
}

void FwdMeshingRaymarcherNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE) m_node.ReleaseFrameResources();
    FwdBaseNode::OnEvent(event);
}

} // namespace Tessarine::FwdFX
