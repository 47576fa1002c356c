#include "fwdfx/meshing/FwdMeshingHeightmapGeneratorNode.h"

#include "fwdfx/base/DocumentSizeLimits.h"
#include "fwdfx/meshing/FwdMeshingRootNode.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/NodeGeneratedResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"

#include <algorithm>
#include <vector>

namespace Tessarine::FwdFX {

namespace {

const char* const kHmAttributes = "Attributes";
const char* const kHmMaterial = "Material";
// The height map with its mips and the generated maps beside it.
constexpr uint64_t kHmBytesPerTexel = 32;

const std::vector<PropertyAnswer>& HeightmapGeneratorAnswers()
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyChoice> grid = {{64, "64"},     {128, "128"},   {256, "256"},   {512, "512"},
                                                     {1024, "1024"}, {2048, "2048"}, {4096, "4096"}, {8192, "8192"}};
    static const std::vector<PropertyAnswer> answers = {
            {"Shader", 0, {}, {kShaderResourceType}},
            {"Grid Width", Request::WIDGET_DROPDOWN, grid, {}},
            {"Grid Height", Request::WIDGET_DROPDOWN, grid, {}},
            {"Hemisphere Colour 0", Request::WIDGET_COLOUR, {}, {}},
            {"Hemisphere Colour 1", Request::WIDGET_COLOUR, {}, {}},
            {"Always Regenerate", Request::WIDGET_CHECKBOX, {}, {}},
            {"Baked Shader", 0, {}, {FXBase::NodeGeneratedResource::kTypeId}},
    };
    return answers;
}

} // namespace

FwdMeshingHeightmapGeneratorNode::FwdMeshingHeightmapGeneratorNode()
{
    AddResourceProperty(kHmAttributes, "Shader", "0", &m_shader);
    AddIntProperty(kHmAttributes, "Grid Width", "128", &m_gridWidth);
    AddIntProperty(kHmAttributes, "Grid Height", "128", &m_gridHeight);
    AddFloatProperty(kHmAttributes, "Heightmap Scale", "10.0", &m_heightmapScale);
    AddFloatProperty(kHmAttributes, "Tessellation Distance Scale", "0.25", &m_tessellationDistanceScale);
    AddFloatProperty(kHmAttributes, "Max Tessellation", "16.0", &m_maxTessellation);
    AddFloatProperty(kHmAttributes, "Shader LOD Distance", "2.5", &m_shaderLodDistance);
    AddFloatProperty(kHmAttributes, "Visible", "1", &m_visible);
    AddFloatProperty(kHmAttributes, "Render Contours Blend", "0", &m_renderContoursBlend);
    AddFloatProperty(kHmAttributes, "Contour Spacing", "1", &m_contourSpacing);
    AddFloatProperty(kHmAttributes, "Constant Colour Blend", "0", &m_constantColourBlend);
    AddFloatProperty(kHmAttributes, "Hemisphere Colour 0", "1,1,1,1", m_hemisphereColour0);
    AddFloatProperty(kHmAttributes, "Hemisphere Colour 1", "1,1,1,1", m_hemisphereColour1);
    AddIntProperty(kHmAttributes, "Always Regenerate", "1", &m_alwaysRegenerate);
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
    BindEnvelope(kHmAttributes, "Visible", 0, &node.m_visible);
    BindEnvelope(kHmAttributes, "Heightmap Scale", 0, &node.m_heightmapScale);
    BindEnvelope(kHmAttributes, "Tessellation Distance Scale", 0, &node.m_tessellationDistanceScale);
    BindEnvelope(kHmAttributes, "Max Tessellation", 0, &node.m_maxTessellation);
    BindEnvelope(kHmAttributes, "Shader LOD Distance", 0, &node.m_shaderLodDistance);
    BindEnvelope(kHmAttributes, "Render Contours Blend", 0, &node.m_renderContoursBlend);
    BindEnvelope(kHmAttributes, "Contour Spacing", 0, &node.m_contourSpacing);
    BindEnvelope(kHmAttributes, "Constant Colour Blend", 0, &node.m_constantColourBlend);
    // The maps are borrowed at this size: a document's value outside the
    // list is brought within 16..8192, and the maps within a node's budget.
    using Runtime = Fwd::MeshingHeightmapGeneratorNode;
    int32_t grid[2] = {m_gridWidth, m_gridHeight};
    ClampDocumentGrid(*this, {"Grid Width", "Grid Height"}, grid, int32_t(Runtime::kMinGridSize),
                      int32_t(Runtime::ClampGridSize(Runtime::kMaxGridSize)), kHmBytesPerTexel);
    node.m_gridWidth = uint32_t(grid[0]);
    node.m_gridHeight = uint32_t(grid[1]);
    for (int i = 0; i < 4; ++i) {
        node.m_hemisphereColour0[i] = m_hemisphereColour0[i];
        node.m_hemisphereColour1[i] = m_hemisphereColour1[i];
    }
    node.m_alwaysRegenerate = m_alwaysRegenerate ? 1 : 0;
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
    if (m_material.DescribeProperty(request)) return true;
    return AnswerFromTable(request, HeightmapGeneratorAnswers()) || FwdBaseNode::DescribeProperty(request);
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
