/*
 * Runs the node's generator when the job executes, testing the pointer each time because the
 * node's destructor can clear it.
 */
#include "fwd/postfx/Voronoi2DOperation.h"

#include "core/system/LogMessage.h"
#include "fwd/postfx/Voronoi2DNode.h"

namespace Tessarine::Fwd {

void Voronoi2DOperation::Execute(RenderContext* context, RenderManager*)
{
    TESS_GUARD_VOID(m_node, Error, "Voronoi2DNode", "m_postProcess", "Voronoi2DOperation has no node");
    m_node->GenerateDelaunay(context);
}

} // namespace Tessarine::Fwd
