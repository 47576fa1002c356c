/*
 * Neutral behaviour for headsets without session handling or an overlay, and a head position
 * average kept as three sums and a count.
 */
#include "core/renderer/BaseHMD.h"

namespace Tessarine::Core {

BaseHMD::~BaseHMD()
{
    if (m_object) m_object->Release();
    m_object = nullptr;
}

bool BaseHMD::UpdateSessionStatus() { return true; }

void BaseHMD::SetTrackingOrigin(int32_t) {}

void BaseHMD::ClearOverlay() {}

void BaseHMD::CommitOverlay() {}

void BaseHMD::DrawOverlayTexture(BaseTexture*, const Vector2&, const Vector2&, const Colour&, float) {}

void BaseHMD::DrawOverlayQuad(const Vector2&, const Vector2&, const Colour&) {}

void BaseHMD::DrawOverlayRect(const Vector2&, const Vector2&, const Colour&) {}

void BaseHMD::GetAverageHeadPosition(float& x, float& y, float& z) const
{
    // A divisor of 1 avoids dividing by zero before the first sample.
    const float n = m_headPositionCount ? float(m_headPositionCount) : 1.0f;
    x = m_headPositionSumX / n;
    y = m_headPositionSumY / n;
    z = m_headPositionSumZ / n;
}

void BaseHMD::ResetHeadPositionAverage()
{
    if (m_headPositionCount == 0) return;
    // The sums are input and output at once, each overwritten by its own quotient. A sum of 6 over
    // 3 samples becomes 2 with count 1.
    GetAverageHeadPosition(m_headPositionSumX, m_headPositionSumY, m_headPositionSumZ);
    m_headPositionCount = 1;
}

} // namespace Tessarine::Core
