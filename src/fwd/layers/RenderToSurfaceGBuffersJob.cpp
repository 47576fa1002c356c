/*
 * Runs the node's G-buffer merge on layer 0 between saving and restoring the camera state.
 */
#include "fwd/layers/RenderToSurfaceGBuffersJob.h"

#include "fwd/layers/RenderToSurfacesNode.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"

namespace Tessarine::Fwd {

void RenderToSurfaceGBuffersJob::Execute(RenderContext* context, RenderManager* manager)
{
    // The node clears m_node in its destructor, so a job that is still queued then does nothing.
    if (!m_node || !context || !manager) return;
    Scenegraph::CameraState saved;
    context->GetCameraState(saved);
    if (manager->GetRenderLayerCount() > 0) m_node->ApplyGBuffersToLayer(context, manager->GetRenderLayer(0));
    context->SetCameraState(saved);
    context->UpdateViewMatrices();
}

} // namespace Tessarine::Fwd
