/*
 * Carries the document's properties over to the run-time node. The constructor adds the material
 * group to the properties the rows declare; each apply runs the base step first, then resolves the
 * two shader resources and lets the group write through a target wrapped round the node. Property
 * requests go to the group before the base.
 */
#include "fwdfx/geometry/FwdBoxifyGeometryNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/geometry/GeometryPropertyNames.h"
#include "fwdfx/geometry/ShapeMaterialTarget.h"
#include "fwdfx/resources/FwdUberShaderResource.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/shading/FwdGlobalMaterialNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/PropertyNumber.h"

namespace Tessarine::FwdFX {

FwdBoxifyGeometryNode::FwdBoxifyGeometryNode()
{
    m_material.AddProperties(this, "Material", nullptr, nullptr);
    // When no property has this name, or it is no PropertyNumber, the cast gives null and the
    // limits of 1 to 8 are skipped.
    if (auto* blockSize = dynamic_cast<FXBase::PropertyNumber*>(FindProperty(GeometryNames::kAttributes, kBlockSize))) {
        blockSize->SetMinValue(1.0f);
        blockSize->SetMaxValue(8.0f);
    }
}

void FwdBoxifyGeometryNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::BoxifyGeometryNode& node = FXBase::ApplyTargetOf<Fwd::BoxifyGeometryNode>(target, m_node);
    node.SetRenderShader(UberShaderResource::GetShaderOf(m_shader));
    // None: the node's own compute effect.
    node.SetGeneratorShader(ShaderResource::GetShaderOf(m_generatorShader));
    ShapeMaterialTarget<Fwd::BoxifyGeometryNode> material(node);
    m_material.UpdateEnvelopes(this, &material);
}

bool FwdBoxifyGeometryNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (m_material.DescribeProperty(request)) return true;
    return FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
