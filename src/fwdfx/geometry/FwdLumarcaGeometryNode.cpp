/*
 * Joins the line display's run-time node to its document rows, its depths text and its material
 * group. The constructor keeps a pointer to the depths table, and each apply reads the text back
 * through it after the base step. The material's envelopes follow last, on the same node.
 */
#include "fwdfx/geometry/FwdLumarcaGeometryNode.h"

#include "fwdfx/geometry/GeometryPropertyNames.h"
#include "fwdfx/resources/CompiledShaderExport.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

// The initialiser adds the depths row before the body runs, which puts it ahead of "Visible" and
// the material group. Moving it into the body below them would change that order.
FwdLumarcaGeometryNode::FwdLumarcaGeometryNode() : m_lineDepths(&FXBase::AddPropertyRows(*this, kDepths, m_node))
{
    FXBase::AddPropertyRows(*this, kVisible, m_node);
    m_material.AddProperties(this, "Material", nullptr, nullptr);
}

void FwdLumarcaGeometryNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::LumarcaGeneratorNode& node = FXBase::ApplyTargetOf<Fwd::LumarcaGeneratorNode>(target, m_node);
    // Index 0 holds because kDepths has this one row; a row put before it would shift the text.
    node.m_lineDepths = m_lineDepths->Values().m_texts[0];
    MaterialParametersTarget material(node.m_material);
    m_material.UpdateEnvelopes(this, &material);
}

bool FwdLumarcaGeometryNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (m_material.DescribeProperty(request)) return true;
    // Other questions about the line thickness still go to the base.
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
