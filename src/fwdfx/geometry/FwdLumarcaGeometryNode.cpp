#include "fwdfx/geometry/FwdLumarcaGeometryNode.h"

#include "fwdfx/geometry/GeometryPropertyNames.h"
#include "fwdfx/resources/CompiledShaderExport.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

namespace {
constexpr const char* kLineThickness = "Line Thickness";
using LumarcaRow = FXBase::PropertyRow<Fwd::LumarcaGeneratorNode>;
} // namespace

FwdLumarcaGeometryNode::FwdLumarcaGeometryNode() : FwdBaseNode("Lumarca Geometry")
{
    BindSceneNode(&m_node);
    using N = Fwd::LumarcaGeneratorNode;
    static const LumarcaRow kRows[] = {
            LumarcaRow{GeometryNames::kAttributes, "Structure Size X", "16"}
                    .Copies(&N::m_structureSizeX)
                    .Widget(GeometryNames::kNumber),
            LumarcaRow{GeometryNames::kAttributes, "Structure Size Y", "17"}
                    .Copies(&N::m_structureSizeY)
                    .Widget(GeometryNames::kNumber),
            LumarcaRow{GeometryNames::kAttributes, "Deepest Projection", "30"}
                    .Copies(&N::m_deepestProjection)
                    .Widget(GeometryNames::kNumber),
            LumarcaRow{GeometryNames::kAttributes, kLineThickness, "4"}
                    .Copies(&N::m_lineThickness)
                    .Widget(GeometryNames::kNumber),
    };
    // A table of its own, so the apply step finds its text at row 0.
    static const LumarcaRow kDepths[] = {
            LumarcaRow{GeometryNames::kAttributes, "Line Depths", ""}
                    .Kind(FXBase::kRowText)
                    .Widget(FXBase::PropertyRequest::WIDGET_TEXT),
    };
    static const LumarcaRow kVisible[] = {LumarcaRow{"Rendering", "Visible", "1"}.Drives(&N::m_visible)};
    FXBase::AddPropertyRows(*this, kRows, m_node);
    m_lineDepths = &FXBase::AddPropertyRows(*this, kDepths, m_node);
    FXBase::AddPropertyRows(*this, kVisible, m_node);
    m_material.AddProperties(this, "Material", nullptr, nullptr);
    SetColour(0xCCAA99);
    SetName("Lumarca Geometry");
}

FwdLumarcaGeometryNode::~FwdLumarcaGeometryNode() { BindSceneNode(nullptr); }

void FwdLumarcaGeometryNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::LumarcaGeneratorNode& node = FXBase::ApplyTargetOf<Fwd::LumarcaGeneratorNode>(target, m_node);
    node.m_lineDepths = m_lineDepths->Values().m_texts[0];
    MaterialParametersTarget material(node.m_material);
    m_material.UpdateEnvelopes(this, &material);
}

bool FwdLumarcaGeometryNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (m_material.DescribeProperty(request)) return true;
    if (FXBase::PropertyChoices::Asks(request, FXBase::PropertyRequest::REQUEST_ANIMATABLE, kLineThickness)) {
        request.m_animatable = false;
        return true;
    }
    return FwdBaseNode::DescribeProperty(request);
}

int FwdLumarcaGeometryNode::OnPropertyChanged(FXBase::Property* property)
{
    EvaluateProperties(0.0f, 0.0f);
    m_material.OnPropertyChanged(property);
    return FwdBaseNode::OnPropertyChanged(property);
}

void FwdLumarcaGeometryNode::ExportCompiledShader(std::vector<FXBase::Resource*>& exportResources,
                                                  const std::string& folder) const
{
    ExportCompiledShaderResource(m_node.GetUberShader(), exportResources, folder);
}

} // namespace Tessarine::FwdFX
