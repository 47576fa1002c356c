/*
 * Repeats a draw for each view of a camera, swapping the context's matrices, eye, view index and
 * the device viewport around each call. ForEachView guards the loop with two scoped objects, so
 * the state comes back even when the callback throws. ViewSelection keeps the camera's matrices
 * from its construction and builds each view from them.
 */
#include "fwd/render/MultiViewDraw.h"

#include "d3d11/RenderDevice.h"
#include "fwd/render/MultiViewState.h"
#include "fwd/render/RenderContext.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/SavedViewports.h"

#include <algorithm>

namespace Tessarine::Fwd {

void ForEachView(RenderContext* context, const std::function<void()>& draw)
{
    const MultiViewState& views = context->m_activeViewState;
    // The clamp keeps i inside the fixed arrays of MultiViewState, whatever count was set.
    const int32_t count = std::min(views.m_viewCount, MultiViewState::kMaxViews);
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (count <= 0 || !gpu) {
        draw();
        return;
    }
    const Platform::Gpu::SavedViewports saved(gpu);
    ViewSelection selection(context);
    for (int32_t i = 0; i < count; ++i) {
        selection.Select(views, i);
        const MultiViewState::Viewport& v = views.m_viewports[i];
        const Platform::Gpu::Viewport viewport{v.m_x, v.m_y, v.m_width, v.m_height, v.m_minDepth, v.m_maxDepth};
        gpu->RSSetViewports(1, &viewport);
        draw();
    }
}

ViewSelection::ViewSelection(RenderContext* context)
    : m_context(context), m_view(context->m_view), m_projection(context->m_projection),
      m_previousProjection(context->m_previousProjection), m_eye(context->m_currentEyeIndex),
      m_index(context->m_currentMultiViewIndex)
{
}

ViewSelection::~ViewSelection()
{
    m_context->m_view = m_view;
    m_context->m_projection = m_projection;
    m_context->m_previousProjection = m_previousProjection;
    // Derived matrices are not saved but rebuilt, view products first, because the world products
    // multiply by m_viewProjection.
    m_context->UpdateViewMatrices();
    m_context->UpdateWorldProducts();
    m_context->m_currentEyeIndex = m_eye;
    m_context->m_currentMultiViewIndex = m_index;
}

void ViewSelection::Select(const MultiViewState& views, int32_t i)
{
    m_context->m_view = m_view;
    // The view's transform goes into the projection, so m_view stays the camera's for all views.
    // Each selection sets the matrices afresh, so nothing carries over from view i - 1.
    m_context->m_projection = views.m_viewTransforms[i] * views.m_projections[i];
    m_context->m_previousProjection = views.m_previousViewTransforms[i] * views.m_fourthTransforms[i];
    m_context->UpdateViewMatrices();
    m_context->UpdateWorldProducts();
    m_context->m_currentEyeIndex = views.m_eyeIndices[i];
    m_context->m_currentMultiViewIndex = i;
}

} // namespace Tessarine::Fwd
