// The ray tracers' answers to the rooms below them (familybase/FamilyHooks.h).
#include "fwd/familybase/FamilyHooks.h"
#include "fwd/raytrace/PointCacheNode.h"
#include "fwd/raytrace/TriangleOctreeNode.h"

namespace Tessarine::Fwd::FamilyHooks {

uint32_t TriangleOctreeNodeTypeId()
{
    return TriangleOctreeNode::kTypeId;
}

TriangleOctree* TriangleOctreeOf(Scenegraph::BaseNode* node)
{
    // The cast is unchecked, so the caller must already have matched the node against
    // TriangleOctreeNodeTypeId. The pointer is borrowed through the node; no ownership passes.
    return &static_cast<TriangleOctreeNode*>(node)->GetOctree();
}

uint32_t PointCacheNodeTypeId()
{
    return PointCacheNode::kTypeId;
}

void DescribePointCache(Scenegraph::BaseNode* node, PointCacheView& view)
{
    // Unchecked as well: only a PointCacheNode may come here. The five fields below are
    // overwritten, and anything else in the view is left as it was.
    const auto* cache = static_cast<const PointCacheNode*>(node);
    view.pointBuffer = cache->GetPointBuffer();
    view.pointCountBuffer = cache->GetPointCountBuffer();
    view.lightResultBuffer = cache->GetLightResultBuffer();
    view.hierarchyTexture = cache->GetHierarchyTexture();
    view.transform = cache->GetTransform();
}

} // namespace Tessarine::Fwd::FamilyHooks
