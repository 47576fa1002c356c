#include "fwdfx/deformers/FwdPointDeformerNode.h"

#include "fwdfx/resources/ShaderResource.h"

#include <algorithm>

namespace Tessarine::FwdFX {

void FwdPointDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    DeformerTypeOf::ApplyProperties(target);
    N& node = FXBase::ApplyTargetOf<N>(target, m_node, kApplyTypeId);
    // Null returns the grid to its class effect.
    node.GetGrid().SetEffect(ShaderResource::GetShaderOf(m_findShader));
    std::copy(V::m_colour, V::m_colour + 4, node.m_pointColour);
}

} // namespace Tessarine::FwdFX
