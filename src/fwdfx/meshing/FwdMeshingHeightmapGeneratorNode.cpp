#include "fwdfx/meshing/FwdMeshingHeightmapGeneratorNode.h"

#include "fwdfx/base/DocumentSizeLimits.h"
#include "fwdfx/meshing/FwdMeshingRootNode.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/NodeGeneratedResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/property/Property.h"

#include <vector>

namespace Tessarine::FwdFX {

namespace {

using HeightmapRequest = FXBase::PropertyRequest;
constexpr const char* kHmAttributes = "Attributes";
constexpr const char* kHmMaterial = "Material";
constexpr const char* kHmGridWidth = "Grid Width";
constexpr const char* kHmGridHeight = "Grid Height";
// The height map with its mips and the generated maps beside it.
constexpr uint64_t kHmBytesPerTexel = 32;

} // namespace

FwdMeshingHeightmapGeneratorNode::FwdMeshingHeightmapGeneratorNode()
{
    using N = Fwd::MeshingHeightmapGeneratorNode;
    using T = FwdMeshingHeightmapGeneratorNode;
    using Row = FXBase::PropertyRow<N, T>;
    static constexpr PropertyChoice kGridSizes[] = {{64, "64"},     {128, "128"},   {256, "256"},   {512, "512"},
                                                    {1024, "1024"}, {2048, "2048"}, {4096, "4096"}, {8192, "8192"}};
    static const Row kRows[] = {
            Row{kHmAttributes, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
            Row{kHmAttributes, kHmGridWidth, "128"}.Keeps(&T::m_gridWidth).NumberedChoices(kGridSizes),
            Row{kHmAttributes, kHmGridHeight, "128"}.Keeps(&T::m_gridHeight).NumberedChoices(kGridSizes),
            Row::Of(kHmAttributes, Fwd::kMeshingHeightmapGeneratorNodeParameters, &N::m_heightmapScale).Default("10.0"),
            Row::Of(kHmAttributes, Fwd::kMeshingHeightmapGeneratorNodeParameters, &N::m_tessellationDistanceScale)
                    .Default("0.25"),
            Row::Of(kHmAttributes, Fwd::kMeshingHeightmapGeneratorNodeParameters, &N::m_maxTessellation),
            Row::Of(kHmAttributes, Fwd::kMeshingHeightmapGeneratorNodeParameters, &N::m_shaderLodDistance)
                    .Default("2.5"),
            Row::Of(kHmAttributes, Fwd::kMeshingHeightmapGeneratorNodeParameters, &N::m_visible),
            Row::Of(kHmAttributes, Fwd::kMeshingHeightmapGeneratorNodeParameters, &N::m_renderContoursBlend),
            Row::Of(kHmAttributes, Fwd::kMeshingHeightmapGeneratorNodeParameters, &N::m_contourSpacing),
            Row::Of(kHmAttributes, Fwd::kMeshingHeightmapGeneratorNodeParameters, &N::m_constantColourBlend),
            Row{kHmAttributes, "Hemisphere Colour 0", "1,1,1,1"}
                    .Keeps(&T::m_hemisphereColour0)
                    .Widget(HeightmapRequest::WIDGET_COLOUR),
            Row{kHmAttributes, "Hemisphere Colour 1", "1,1,1,1"}
                    .Keeps(&T::m_hemisphereColour1)
                    .Widget(HeightmapRequest::WIDGET_COLOUR),
            Row{kHmAttributes, "Always Regenerate", "1"}
                    .Copies(&N::m_alwaysRegenerate)
                    .Widget(HeightmapRequest::WIDGET_CHECKBOX),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    m_bakedShader.AddProperty();
    m_material.AddProperties(this, kHmMaterial, nullptr, nullptr);
    SetNodeShape(kMeshingRootNodeShape);
    NameAfterType();
}

void FwdMeshingHeightmapGeneratorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::MeshingHeightmapGeneratorNode& node = ApplyTarget(target);
    // A shader resource whose shader failed to load leaves the class shader.
    node.SetDocumentShader(ShaderResource::GetShaderOf(m_shader));
    // The maps are borrowed at this size: a document's value outside the
    // list is brought within 16..8192, and the maps within a node's budget.
    using Runtime = Fwd::MeshingHeightmapGeneratorNode;
    int32_t grid[2] = {m_gridWidth, m_gridHeight};
    ClampDocumentGrid(*this, {kHmGridWidth, kHmGridHeight}, grid, int32_t(Runtime::kMinGridSize),
                      int32_t(Runtime::ClampGridSize(Runtime::kMaxGridSize)), kHmBytesPerTexel);
    node.m_gridWidth = uint32_t(grid[0]);
    node.m_gridHeight = uint32_t(grid[1]);
    for (int i = 0; i < 4; ++i) {
        node.m_hemisphereColour0[i] = m_hemisphereColour0[i];
        node.m_hemisphereColour1[i] = m_hemisphereColour1[i];
    }
    MaterialParametersTarget material(node.m_material);
    m_material.UpdateEnvelopes(this, &material);
}

void FwdMeshingHeightmapGeneratorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_bakedShader.Update(m_node.GetGenerator());
}

bool FwdMeshingHeightmapGeneratorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> kBakedShaderAnswer = {
            {MeshingBakedShader::kProperty, 0, {}, {FXBase::NodeGeneratedResource::kTypeId}},
    };
    return m_material.DescribeProperty(request) || AnswerFromTable(request, kBakedShaderAnswer) ||
           FwdBaseNode::DescribeProperty(request);
}

int FwdMeshingHeightmapGeneratorNode::OnPropertyChanged(FXBase::Property* property)
{
    m_bakedShader.OnPropertyChanged(property, m_node.GetGenerator());
    m_material.OnPropertyChanged(property);
    return FwdBaseNode::OnPropertyChanged(property);
}

void FwdMeshingHeightmapGeneratorNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE) m_node.ReleaseFrameResources();
    FwdBaseNode::OnEvent(event);
}

} // namespace Tessarine::FwdFX
