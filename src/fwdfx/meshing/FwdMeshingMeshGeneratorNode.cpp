#include "fwdfx/meshing/FwdMeshingMeshGeneratorNode.h"

#include "fwdfx/meshing/FwdMeshingRootNode.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"

#include <vector>

namespace Tessarine::FwdFX {

namespace {

const char* const kMgAttributes = "Attributes";
const char* const kMgMaterial = "Material";

const std::vector<PropertyAnswer>& MeshGeneratorAnswers()
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyChoice> grid = {{64, "64"},   {128, "128"}, {160, "160"}, {192, "192"},
                                                     {224, "224"}, {256, "256"}, {320, "320"}, {384, "384"},
                                                     {448, "448"}, {512, "512"}};
    static const std::vector<PropertyAnswer> answers = {
            {"Generator Shader", 0, {}, {kShaderResourceType}},
            {"Grid Width", Request::WIDGET_DROPDOWN, grid, {}},
            {"Grid Height", Request::WIDGET_DROPDOWN, grid, {}},
            {"Grid Depth", Request::WIDGET_DROPDOWN, grid, {}},
            {"Tessellation Enabled", Request::WIDGET_CHECKBOX, {}, {}},
            {"Seal Boundaries", Request::WIDGET_CHECKBOX, {}, {}},
            {"HQ Smoothing", Request::WIDGET_CHECKBOX, {}, {}},
            {"Distance Field Normals", Request::WIDGET_CHECKBOX, {}, {}},
            {"Generate Colours", Request::WIDGET_CHECKBOX, {}, {}},
            {"Generate UVs", Request::WIDGET_CHECKBOX, {}, {}},
    };
    return answers;
}

} // namespace

FwdMeshingMeshGeneratorNode::FwdMeshingMeshGeneratorNode()
{
    AddResourceProperty(kMgAttributes, "Generator Shader", "0", &m_generatorShader);
    AddIntProperty(kMgAttributes, "Grid Width", "256", &m_gridWidth);
    AddIntProperty(kMgAttributes, "Grid Height", "256", &m_gridHeight);
    AddIntProperty(kMgAttributes, "Grid Depth", "256", &m_gridDepth);
    AddFloatProperty(kMgAttributes, "Error Tolerance", "0", &m_errorTolerance);
    AddFloatProperty(kMgAttributes, "Smoothing Iterations", "0", &m_smoothingIterations);
    AddIntProperty(kMgAttributes, "HQ Smoothing", "0", &m_hqSmoothing);
    AddIntProperty(kMgAttributes, "Distance Field Normals", "0", &m_distanceFieldNormals);
    AddIntProperty(kMgAttributes, "Seal Boundaries", "0", &m_sealBoundaries);
    AddIntProperty(kMgAttributes, "Generate Colours", "0", &m_generateColours);
    AddIntProperty(kMgAttributes, "Generate UVs", "0", &m_generateUVs);
    AddFloatProperty(kMgAttributes, "Visible", "1.0", &m_visible);
    AddIntProperty(kMgAttributes, "Tessellation Enabled", "0", &m_tessellationEnabled);
    AddFloatProperty(kMgAttributes, "Max Tessellation Factor", "1", &m_maxTessellationFactor);
    m_material.AddProperties(this, kMgMaterial, nullptr, nullptr);
    m_bakedShader.AddProperty();
    SetNodeShape(kMeshingRootNodeShape);
    NameAfterType();
}

void FwdMeshingMeshGeneratorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::MeshingMeshGeneratorNode& node = ApplyTarget(target);
    // A shader resource whose shader failed to load leaves the class shader.
    node.SetDocumentShader(ShaderResource::GetShaderOf(m_generatorShader));
    MaterialParametersTarget material(node.m_material);
    m_material.UpdateEnvelopes(this, &material);
    BindEnvelope(kMgAttributes, "Smoothing Iterations", 0, &node.m_smoothingIterations);
    BindEnvelope(kMgAttributes, "Error Tolerance", 0, &node.m_errorTolerance);
    BindEnvelope(kMgAttributes, "Visible", 0, &node.m_visible);
    BindEnvelope(kMgAttributes, "Max Tessellation Factor", 0, &node.m_maxTessellationFactor);
    node.m_generateColours = m_generateColours;
    node.m_generateUVs = m_generateUVs;
    node.m_gridWidth = Fwd::MeshingMeshGeneratorNode::BlocksForResolution(m_gridWidth);
    node.m_gridHeight = Fwd::MeshingMeshGeneratorNode::BlocksForResolution(m_gridHeight);
    node.m_gridDepth = Fwd::MeshingMeshGeneratorNode::BlocksForResolution(m_gridDepth);
    node.m_distanceFieldNormals = m_distanceFieldNormals;
    node.m_sealBoundaries = m_sealBoundaries;
    node.m_tessellationEnabled = m_tessellationEnabled;
    node.m_hqSmoothing = m_hqSmoothing;
}

void FwdMeshingMeshGeneratorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_bakedShader.Update(m_node.GetGenerator());
}

bool FwdMeshingMeshGeneratorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (m_material.DescribeProperty(request)) return true;
    return AnswerFromTable(request, MeshGeneratorAnswers()) || FwdBaseNode::DescribeProperty(request);
}

int FwdMeshingMeshGeneratorNode::OnPropertyChanged(FXBase::Property* property)
{
    m_bakedShader.OnPropertyChanged(property, m_node.GetGenerator());
    m_material.OnPropertyChanged(property);
    return FwdBaseNode::OnPropertyChanged(property);
}

void FwdMeshingMeshGeneratorNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE) m_node.ReleaseFrameResources();
    FwdBaseNode::OnEvent(event);
}

} // namespace Tessarine::FwdFX
