#include "fwd/render/MultiViewDraw.h"

#include "d3d11/RenderDevice.h"
#include "fwd/render/MultiViewState.h"
#include "fwd/render/RenderContext.h"
#include "platform/gpu/Context.h"

#include <algorithm>

namespace Tessarine::Fwd {

void ForEachView(RenderContext* context, const std::function<void()>& draw)
{
    const MultiViewState& views = context->m_activeViewState;
    const int32_t count = std::min(views.m_viewCount, MultiViewState::kMaxViews);
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (count <= 0 || !gpu) {
        draw();
        return;
    }
    const Core::Matrix44 view = context->m_view, projection = context->m_projection;
    const int32_t eye = context->m_currentEyeIndex, index = context->m_currentMultiViewIndex;
    uint32_t savedCount = MultiViewState::kMaxViews;
    Platform::Gpu::Viewport saved[MultiViewState::kMaxViews];
    gpu->RSGetViewports(&savedCount, saved);
    savedCount = std::min(savedCount, uint32_t(MultiViewState::kMaxViews));
    for (int32_t i = 0; i < count; ++i) {
        // A view's own transform goes with its projection, after the camera's.
        context->m_view = view;
        context->m_projection = views.m_viewTransforms[i] * views.m_projections[i];
        context->UpdateViewMatrices();
        context->UpdateWorldProducts();
        context->m_currentEyeIndex = views.m_eyeIndices[i];
        context->m_currentMultiViewIndex = i;
        const MultiViewState::Viewport& v = views.m_viewports[i];
        const Platform::Gpu::Viewport viewport{v.m_x, v.m_y, v.m_width, v.m_height, v.m_minDepth, v.m_maxDepth};
        gpu->RSSetViewports(1, &viewport);
        draw();
    }
    context->m_view = view;
    context->m_projection = projection;
    context->UpdateViewMatrices();
    context->UpdateWorldProducts();
    context->m_currentEyeIndex = eye;
    context->m_currentMultiViewIndex = index;
    if (savedCount > 0) gpu->RSSetViewports(savedCount, saved);
}

} // namespace Tessarine::Fwd
