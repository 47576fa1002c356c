/*
 * Hands the draw back to the owning node; without one, nothing is drawn.
 */
#include "fwd/images/DebugTextRenderJob.h"

#include "fwd/images/DebugTextNode.h"

namespace Tessarine::Fwd {

void DebugTextRenderJob::Execute(RenderContext* context, RenderManager*)
{
    if (m_node) m_node->DrawText(context);
}

} // namespace Tessarine::Fwd
