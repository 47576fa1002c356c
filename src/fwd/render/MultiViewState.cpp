/*
 * Puts a block of camera views into its neutral state, for the constructor and for the start of a
 * frame.
 */
#include "fwd/render/MultiViewState.h"

namespace Tessarine::Fwd {

void MultiViewState::Reset()
{
    for (int32_t i = 0; i < kMaxViews; ++i) {
        m_viewTransforms[i].SetIdentity();
        m_projections[i].SetIdentity();
        m_fourthTransforms[i].SetIdentity();
        m_previousViewTransforms[i].SetIdentity();
        m_viewProjections[i].SetIdentity();
        m_eyePositions[i][0] = m_eyePositions[i][1] = m_eyePositions[i][2] = 0.0f;
        // A fourth component of 1 makes the eye position a point rather than a direction.
        m_eyePositions[i][3] = 1.0f;
        m_eyeIndices[i] = 0;
        m_nearPlanes[i] = 0.01f;
        m_farPlanes[i] = 200.0f;
        m_viewports[i] = Viewport();
    }
    // With no views set, ForEachView draws once with the context as it stands.
    m_viewCount = 0;
    m_cullingInflate = 0;
    m_cullingInflateAmount = 0.0f;
    m_values[0] = m_values[1] = 0;
}

} // namespace Tessarine::Fwd
