/*
 * Adds the shader hand-over to the base class's apply step; the grid width and depth travel
 * through the rows.
 */
#include "fwdfx/geometry/FwdVoxelGeometryNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

void FwdVoxelGeometryNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    FXBase::ApplyTargetOf<Fwd::VoxelGeometryNode>(target, m_node).m_shader = ShaderResource::GetShaderOf(m_shader);
}

} // namespace Tessarine::FwdFX
