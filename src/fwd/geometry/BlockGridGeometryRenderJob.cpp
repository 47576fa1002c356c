/*
 * Hands the job on to its node's ApplyDisplacement, and does nothing without a node.
 */
#include "fwd/geometry/BlockGridGeometryRenderJob.h"

#include "fwd/geometry/BlockGridGeometryNode.h"

namespace Tessarine::Fwd {

void BlockGridGeometryRenderJob::Execute(RenderContext* context, RenderManager*)
{
    if (m_node) m_node->ApplyDisplacement(context);
}

} // namespace Tessarine::Fwd
