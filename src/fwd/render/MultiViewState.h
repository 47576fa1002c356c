#pragma once
// The views of a multi-view or stereo camera: up to 12 views, each with its
// matrices, viewport, eye position and planes. A view count of 0 means a
// single ordinary view.

#include "core/math/Matrix44.h"

#include <cstdint>

namespace Tessarine::Fwd {

struct MultiViewState {
    static constexpr int32_t kMaxViews = 12;

    struct Viewport {
        float m_x = 0, m_y = 0, m_width = 0, m_height = 0, m_minDepth = 0, m_maxDepth = 1;
    };

    MultiViewState() { Reset(); }
    // Matrices identity (the inverse views are left as they are), eye
    // positions (0, 0, 0, 1), planes 0.01 and 200, counts and flags 0.
    void Reset();

    Core::Matrix44 m_viewTransforms[kMaxViews];
    Core::Matrix44 m_inverseViewTransforms[kMaxViews];
    Core::Matrix44 m_projections[kMaxViews];
    // The views' projections of the frame before, and their own transforms
    // of the frame before (a view's velocity reprojects through both).
    Core::Matrix44 m_fourthTransforms[kMaxViews];
    Core::Matrix44 m_previousViewTransforms[kMaxViews];
    Core::Matrix44 m_viewProjections[kMaxViews];
    Viewport m_viewports[kMaxViews];
    float m_eyePositions[kMaxViews][4];
    int32_t m_eyeIndices[kMaxViews];
    float m_nearPlanes[kMaxViews];
    float m_farPlanes[kMaxViews];
    int32_t m_viewCount = 0;
    int32_t m_cullingInflate = 0;
    float m_cullingInflateAmount = 0.0f;
    int32_t m_values[2] = {0, 0};
    // Per-view size of the views' targets (0 when not set).
    uint32_t m_viewWidth = 0;
    uint32_t m_viewHeight = 0;
};

} // namespace Tessarine::Fwd
