#include "fwdfx/meshing/FwdMeshingMeshGeneratorNode.h"

#include "fwdfx/meshing/FwdMeshingRootNode.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kMgAttributes = "Attributes";
constexpr const char* kMgMaterial = "Material";

} // namespace

FwdMeshingMeshGeneratorNode::FwdMeshingMeshGeneratorNode()
{
    using N = Fwd::MeshingMeshGeneratorNode;
    using T = FwdMeshingMeshGeneratorNode;
    using Row = FXBase::PropertyRow<N, T>;
    constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static constexpr PropertyChoice kGridSizes[] = {{64, "64"},   {128, "128"}, {160, "160"}, {192, "192"},
                                                    {224, "224"}, {256, "256"}, {320, "320"}, {384, "384"},
                                                    {448, "448"}, {512, "512"}};
    static const Row kRows[] = {
            Row{kMgAttributes, "Generator Shader", "0"}.Keeps(&T::m_generatorShader).Accepts(kShaderResourceTypes),
            Row{kMgAttributes, "Grid Width", "256"}.Keeps(&T::m_gridWidth).NumberedChoices(kGridSizes),
            Row{kMgAttributes, "Grid Height", "256"}.Keeps(&T::m_gridHeight).NumberedChoices(kGridSizes),
            Row{kMgAttributes, "Grid Depth", "256"}.Keeps(&T::m_gridDepth).NumberedChoices(kGridSizes),
            Row::Of(kMgAttributes, Fwd::kMeshingMeshGeneratorNodeParameters, &N::m_errorTolerance),
            Row::Of(kMgAttributes, Fwd::kMeshingMeshGeneratorNodeParameters, &N::m_smoothingIterations),
            Row{kMgAttributes, "HQ Smoothing", "0"}.Copies(&N::m_hqSmoothing).Widget(kCheckBox),
            Row{kMgAttributes, "Distance Field Normals", "0"}.Copies(&N::m_distanceFieldNormals).Widget(kCheckBox),
            Row{kMgAttributes, "Seal Boundaries", "0"}.Copies(&N::m_sealBoundaries).Widget(kCheckBox),
            Row{kMgAttributes, "Generate Colours", "0"}.Copies(&N::m_generateColours).Widget(kCheckBox),
            Row{kMgAttributes, "Generate UVs", "0"}.Copies(&N::m_generateUVs).Widget(kCheckBox),
            Row::Of(kMgAttributes, Fwd::kMeshingMeshGeneratorNodeParameters, &N::m_visible),
            Row{kMgAttributes, "Tessellation Enabled", "0"}.Copies(&N::m_tessellationEnabled).Widget(kCheckBox),
            Row::Of(kMgAttributes, Fwd::kMeshingMeshGeneratorNodeParameters, &N::m_maxTessellationFactor),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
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
    node.m_gridWidth = Fwd::MeshingMeshGeneratorNode::BlocksForResolution(m_gridWidth);
    node.m_gridHeight = Fwd::MeshingMeshGeneratorNode::BlocksForResolution(m_gridHeight);
    node.m_gridDepth = Fwd::MeshingMeshGeneratorNode::BlocksForResolution(m_gridDepth);
}

void FwdMeshingMeshGeneratorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_bakedShader.Update(m_node.GetGenerator());
}

bool FwdMeshingMeshGeneratorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_material.DescribeProperty(request) || FwdBaseNode::DescribeProperty(request);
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
