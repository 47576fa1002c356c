/*
 * Applies the base properties, then hands the octree node its shader, ambient colour and metrics
 * switch.
 */
#include "fwdfx/raytrace/FwdTriangleOctreeNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

void FwdTriangleOctreeNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::TriangleOctreeNode& node = FXBase::ApplyTargetOf<Fwd::TriangleOctreeNode>(target, m_node);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
    for (int i = 0; i < 4; ++i) node.m_ambientColour[i] = m_ambientColour[i];
    node.m_showMetrics = m_showMetrics != 0;
    // The node and its octree hold separate metrics flags, so both are set from the same test to
    // stay in agreement.
    node.GetOctree().m_metricsEnabled = m_showMetrics != 0;
}

} // namespace Tessarine::FwdFX
