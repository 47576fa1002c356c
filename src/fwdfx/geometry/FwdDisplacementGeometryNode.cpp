/*
 * Feeds the slice node its two shaders and its material values on each apply, after the base step.
 * The material group that the constructor adds is also offered property requests and change
 * notices before the base sees them.
 */
#include "fwdfx/geometry/FwdDisplacementGeometryNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/FwdUberShaderResource.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/shading/FwdGlobalMaterialNode.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

FwdDisplacementGeometryNode::FwdDisplacementGeometryNode()
{
    m_material.AddProperties(this, "Material", nullptr, nullptr);
}

void FwdDisplacementGeometryNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::DisplacementGeometryNode& node = FXBase::ApplyTargetOf<Fwd::DisplacementGeometryNode>(target, m_node);
    node.SetMaterialShader(UberShaderResource::GetShaderOf(m_shader));
    // None: the node's own compute effect.
    node.SetGeneratorShader(ShaderResource::GetShaderOf(m_displacementShader));
    MaterialParametersTarget material(node.m_material);
    m_material.UpdateEnvelopes(this, &material);
}

bool FwdDisplacementGeometryNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (m_material.DescribeProperty(request)) return true;
    return FwdBaseNode::DescribeProperty(request);
}

int FwdDisplacementGeometryNode::OnPropertyChanged(FXBase::Property* property)
{
    // The group hears of whichever property is passed in, not just its own, so it has to recognise
    // its own; the value returned is the base's.
    m_material.OnPropertyChanged(property);
    return FwdBaseNode::OnPropertyChanged(property);
}

} // namespace Tessarine::FwdFX
