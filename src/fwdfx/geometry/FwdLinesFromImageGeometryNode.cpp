/*
 * Hands the run-time contour node its generator shader and its material. An apply goes through the
 * base step, then the shader, then the material group's envelopes. Questions and property changes
 * pass the material group before they reach the base.
 */
#include "fwdfx/geometry/FwdLinesFromImageGeometryNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/CompiledShaderExport.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

FwdLinesFromImageGeometryNode::FwdLinesFromImageGeometryNode()
{
    m_material.AddProperties(this, "Material", nullptr, nullptr);
}

void FwdLinesFromImageGeometryNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::LinesFromImageGeometryNode& node = FXBase::ApplyTargetOf<Fwd::LinesFromImageGeometryNode>(target, m_node);
    // The row only keeps this resource on the document side, so the node gets its shader from this
    // call and not from a copying row.
    node.SetGeneratorShader(ShaderResource::GetShaderOf(m_generatorShaderResource));
    MaterialParametersTarget material(node.m_ownMaterial);
    m_material.UpdateEnvelopes(this, &material);
}

bool FwdLinesFromImageGeometryNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (m_material.DescribeProperty(request)) return true;
    return FwdBaseNode::DescribeProperty(request);
}

int FwdLinesFromImageGeometryNode::OnPropertyChanged(FXBase::Property* property)
{
    EvaluateProperties(0.0f, 0.0f);
    // The group's result is dropped here; the caller gets the base's.
    m_material.OnPropertyChanged(property);
    return FwdBaseNode::OnPropertyChanged(property);
}

void FwdLinesFromImageGeometryNode::ExportCompiledShader(std::vector<FXBase::Resource*>& exportResources,
                                                         const std::string& folder) const
{
    ExportCompiledShaderResource(m_node.GetUberShader(), exportResources, folder);
}

} // namespace Tessarine::FwdFX
