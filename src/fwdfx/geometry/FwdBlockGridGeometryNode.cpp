#include "fwdfx/geometry/FwdBlockGridGeometryNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/geometry/GeometryPropertyNames.h"
#include "fwdfx/resources/CompiledShaderExport.h"
#include "fwdfx/resources/FwdUberShaderResource.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>
#include <vector>

namespace Tessarine::FwdFX {

namespace {

using BlockGridRow = FXBase::PropertyRow<Fwd::BlockGridGeometryNode, FwdBlockGridGeometryNode>;

} // namespace

FwdBlockGridGeometryNode::FwdBlockGridGeometryNode() : FwdBaseNode("Block Grid Geometry")
{
    BindSceneNode(&m_node);
    using N = Fwd::BlockGridGeometryNode;
    using T = FwdBlockGridGeometryNode;
    static const BlockGridRow kRows[] = {
            BlockGridRow{GeometryNames::kRendering, "Show Lines", "1"}
                    .Copies(&N::m_showLines)
                    .Widget(GeometryNames::kCheckBox),
            BlockGridRow{GeometryNames::kRendering, "Show Polygons", "1"}
                    .Copies(&N::m_showPolygons)
                    .Widget(GeometryNames::kCheckBox),
            BlockGridRow{GeometryNames::kRendering, "Line Colour", "1,1,1,1"}.Keeps(&T::m_lineColour),
            BlockGridRow::Of(GeometryNames::kRendering, Fwd::kBlockGridGeometryNodeParameters, &N::m_visible),
            BlockGridRow{GeometryNames::kRendering, "Generator Shader", "0"}
                    .Keeps(&T::m_generatorShader)
                    .Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    m_material.AddProperties(this, "Material", nullptr, nullptr);
    SetColour(0xCCAA99);
    SetName("Block Grid Geometry");
}

FwdBlockGridGeometryNode::~FwdBlockGridGeometryNode() { BindSceneNode(nullptr); }

void FwdBlockGridGeometryNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::BlockGridGeometryNode& node = FXBase::ApplyTargetOf<Fwd::BlockGridGeometryNode>(target, m_node);
    std::copy(m_lineColour, m_lineColour + 4, node.m_lineColour);
    node.SetGeneratorShader(UberShaderResource::GetShaderOf(m_generatorShader));
    MaterialParametersTarget material(node.m_material);
    m_material.UpdateEnvelopes(this, &material);
}

bool FwdBlockGridGeometryNode::DescribeProperty(FXBase::PropertyRequest& request)
{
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
