/*
 * Passes the render manager's questions and draws on to a particle node, which it holds by a plain
 * pointer that may be null. A null node wants no pass and draws nothing. Draw changes the shared
 * render context for the node's benefit, then puts its view and projection back.
 */
#include "fwd/familybase/GPUParticleRenderElement.h"

#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "scenegraph/cameras/BaseCameraNode.h"

#include <algorithm>

namespace Tessarine::Fwd {

bool GPUParticleRenderElement::WantsPass(int32_t passType, RenderContext*)
{
    return m_particles && m_particles->WantsRenderPass(passType);
}

void GPUParticleRenderElement::ComputeSortKey(const Core::Matrix44&)
{
    // Priority 2 at sequence 5 gives 2000 - 50 = 1950. One whole priority step equals 100 sequence
    // steps.
    m_sortKey = m_sortPriority * 1000.0f - float(m_sequence) * 10.0f;
}

uint32_t GPUParticleRenderElement::GetViewMask(RenderContext* context)
{
    if (!context->m_camera) return ~0u;
    // The clamp keeps the shift below 32, the width of the mask, and tests view 0 even when the
    // view count is 0.
    const int32_t views = std::clamp(context->m_activeViewState.m_viewCount, 1, 32);
    uint32_t mask = 0;
    for (int32_t v = 0; v < views; ++v)
        if (context->m_camera->RendersLayer(m_node, v)) mask |= 1u << v;
    return mask;
}

void GPUParticleRenderElement::Draw(RenderContext* context, RenderManager* manager, int32_t passType)
{
    if (!m_particles) return;
    const Core::Matrix44 view = context->m_view, projection = context->m_projection;
    RestoreContext(*context);
    context->UpdateViewMatrices();
    if (passType == -5) {
        float bounds[6];
        DrawCallBatch batch(context->m_materialState);
        // The index is stored in the draw settings even when the node reports no bounds; the
        // record is then simply not widened.
        const int32_t index = manager->FindOrAddDrawCallBatch(batch);
        if (m_particles->GetLightingBounds(bounds)) manager->GetDrawCallBatch(index).GrowBounds(bounds);
        context->m_drawSettings.m_materialIndex = index;
    }
    m_particles->DrawPass(context, passType);
    context->m_view = view;
    context->m_projection = projection;
    // The matrices are refreshed a second time so that what is derived from them matches the
    // restored pair.
    context->UpdateViewMatrices();
}

} // namespace Tessarine::Fwd
