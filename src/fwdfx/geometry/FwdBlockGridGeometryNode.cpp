#include "fwdfx/geometry/FwdBlockGridGeometryNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/CompiledShaderExport.h"
#include "fwdfx/resources/FwdUberShaderResource.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

#include <algorithm>
#include <vector>

namespace Tessarine::FwdFX {

namespace {

const char* const kBlockGridRendering = "Rendering";
using BlockGridRequest = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& BlockGridAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Show Lines", BlockGridRequest::WIDGET_CHECKBOX, {}, {}},
        {"Show Polygons", BlockGridRequest::WIDGET_CHECKBOX, {}, {}},
        {"Generator Shader", 0, {}, {kShaderResourceType}},
    };
    return answers;
}

} // namespace

FwdBlockGridGeometryNode::FwdBlockGridGeometryNode() : FwdBaseNode("Block Grid Geometry")
{
    BindSceneNode(&m_node);
    AddIntProperty(kBlockGridRendering, "Show Lines", "1", &m_showLines);
    AddIntProperty(kBlockGridRendering, "Show Polygons", "1", &m_showPolygons);
    AddFloatProperty(kBlockGridRendering, "Line Colour", "1,1,1,1", m_lineColour);
    AddFloatProperty(kBlockGridRendering, "Visible", "1", &m_visible);
    AddResourceProperty(kBlockGridRendering, "Generator Shader", "0", &m_generatorShader);
    m_material.AddProperties(this, "Material", nullptr, nullptr);
    SetColour(0xCCAA99);
    SetName("Block Grid Geometry");
}

FwdBlockGridGeometryNode::~FwdBlockGridGeometryNode()
{
    BindSceneNode(nullptr);
}

void FwdBlockGridGeometryNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto* node = dynamic_cast<Fwd::BlockGridGeometryNode*>(FXBase::SceneNodeOf(target ? target : GetSceneNode()));
    if (!node) node = &m_node;
    node->m_showLines = m_showLines;
    node->m_showPolygons = m_showPolygons;
    std::copy(m_lineColour, m_lineColour + 4, node->m_lineColour);
    BindEnvelope(kBlockGridRendering, "Visible", 0, &node->m_visible);
    node->SetGeneratorShader(UberShaderResource::GetShaderOf(m_generatorShader));
    MaterialParametersTarget material(node->m_material);
    m_material.UpdateEnvelopes(this, &material);
}

bool FwdBlockGridGeometryNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    const FXBase::PropertyGroup* group = request.m_property ? request.m_property->GetParentGroup() : nullptr;
    if (group && group->GetName() == kBlockGridRendering && AnswerFromTable(request, BlockGridAnswers())) return true;
    if (m_material.DescribeProperty(request)) return true;
    return FwdBaseNode::DescribeProperty(request);
}

int FwdBlockGridGeometryNode::OnPropertyChanged(FXBase::Property* property)
{
    m_material.OnPropertyChanged(property);
    return FwdBaseNode::OnPropertyChanged(property);
}

void FwdBlockGridGeometryNode::ExportCompiledShader(std::vector<FXBase::Resource*>& exportResources,
                                                    const std::string& folder) const
{
    ExportCompiledShaderResource(m_node.GetUberShader(), exportResources, folder);
}

} // namespace Tessarine::FwdFX
