/*
 * Copies two eye descriptions into the first two entries of a multi-view block, with the viewports
 * side by side. Fields it does not set, such as m_cullingInflate, keep the caller's values.
 */
#include "fwd/cameras/EyePairViews.h"

#include "fwd/render/MultiViewState.h"

namespace Tessarine::Fwd {

void SetEyePairViews(MultiViewState& block, const EyeView eyes[2], float width, float height, float nearPlane,
                     float farPlane, uint32_t targetWidth, uint32_t targetHeight)
{
    for (int32_t i = 0; i < 2; ++i) {
        const EyeView& eye = eyes[i];
        block.m_viewTransforms[i] = eye.m_offset;
        block.m_inverseViewTransforms[i] = eye.m_inverseOffset;
        block.m_projections[i] = eye.m_projection;
        block.m_fourthTransforms[i] = eye.m_previousProjection;
        // The eye offset serves for both frames; only the projection brings a previous value of
        // its own.
        block.m_previousViewTransforms[i] = eye.m_offset;
        block.m_viewProjections[i] = eye.m_offset * eye.m_projection;
        // With a width of 960 the first eye starts at x = 0 and the second at x = 960.
        block.m_viewports[i] = {float(i) * width, 0.0f, width, height, 0.0f, 1.0f};
        block.m_eyePositions[i][0] = eye.m_position.x;
        block.m_eyePositions[i][1] = eye.m_position.y;
        block.m_eyePositions[i][2] = eye.m_position.z;
        block.m_eyePositions[i][3] = 1.0f;
        block.m_eyeIndices[i] = i;
        block.m_nearPlanes[i] = nearPlane;
        block.m_farPlanes[i] = farPlane;
    }
    block.m_viewCount = 2;
    block.m_viewWidth = targetWidth;
    block.m_viewHeight = targetHeight;
}

} // namespace Tessarine::Fwd
