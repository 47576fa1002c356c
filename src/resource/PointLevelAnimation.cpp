/*
 * Finds the two frames to blend for a time by a linear search, and holds the first or last frame
 * outside the recorded range.
 */
#include "resource/PointLevelAnimation.h"

namespace Tessarine::TessarineResource {

bool PointLevelAnimation::FindFrames(float time, int32_t& a, int32_t& b, float& factor) const
{
    const int32_t count = int32_t(m_frameTimes.size()) < m_numFrames ? int32_t(m_frameTimes.size()) : m_numFrames;
    if (count <= 0) return false;
    a = b = 0;
    factor = 0.0f;
    if (count == 1 || time <= m_frameTimes[0]) return true;
    for (int32_t i = 1; i < count; ++i) {
        const int32_t next = i < count - 1 ? i : count - 1;
        if (m_frameTimes[i - 1] <= time && time <= m_frameTimes[next]) {
            a = i - 1;
            b = next;
            const float span = m_frameTimes[b] - m_frameTimes[a];
            // Times 0, 0.04, 0.08 and time 0.05 give a = 1, b = 2 and factor 0.25. Equal frame
            // times give 0 instead of a division by zero.
            factor = span != 0.0f ? (time - m_frameTimes[a]) / span : 0.0f;
            return true;
        }
    }
    a = b = count - 1;
    return true;
}

} // namespace Tessarine::TessarineResource
