/*
 * Pushes the generator shader and two embedded groups, lines and material, into the run-time node.
 * Each apply lets the modifier base go first, then sets the shader and has both groups write
 * through short-lived targets built on the node's own material fields.
 */
#include "fwdfx/geometry/FwdCombineGeometryNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/shading/FwdGlobalMaterialNode.h"
#include "fwdfx/shading/LineMaterialTarget.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

FwdCombineGeometryNode::FwdCombineGeometryNode()
{
    m_lines.AddProperties(this, "Lines", nullptr);
    m_material.AddProperties(this, "Material", nullptr, nullptr);
}

void FwdCombineGeometryNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::CombineGeometryNode& node = FXBase::ApplyTargetOf<Fwd::CombineGeometryNode>(target, m_node);
    // A resource without a compiled shader leaves the node's own.
    node.SetGeneratorShader(ShaderResource::GetShaderOf(m_generatorShader));
    MaterialParametersTarget material(node.m_material);
    m_material.UpdateEnvelopes(this, &material);
    LineMaterialTarget lines(node.m_lineMaterial);
    m_lines.UpdateEnvelopes(this, &lines);
}

bool FwdCombineGeometryNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The test stops at the first group that answers, so the lines group is asked once the
    // material group declines, and the base after both.
    if (m_material.DescribeProperty(request) || m_lines.DescribeProperty(request)) return true;
    return FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
