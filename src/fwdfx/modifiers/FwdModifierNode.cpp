/*
 * Holds the choice lists the modifiers share and the scaling that fits preview samples into the
 * editor's graph.
 */
#include "fwdfx/modifiers/FwdModifierNode.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::FwdFX {

const FXBase::PropertyChoice kModifierNoYes[2] = {{0, "No"}, {1, "Yes"}};
const FXBase::PropertyChoice kModifierTimeModes[2] = {{0, "Use Deltas (Continuous/Looping)"},
                                                       {1, "Locked To Timecode"}};

void AnswerPreviewCurve(FXBase::PropertyRequest& request, const std::vector<float>& values, float low, float high)
{
    float minimum = low, maximum = high;
    for (float v : values) {
        minimum = std::min(minimum, v);
        maximum = std::max(maximum, v);
    }
    const float mid = (maximum + minimum) * 0.5f;
    // Rounds the span up to an even whole number: extremes -3 and 2 give 6, so the range is -3.5
    // to 2.5. A flat curve gets 2, which keeps the division below from zero.
    const float span = 2.0f * std::ceil(std::max(maximum - minimum, 1.0f) * 0.5f);
    const float bottom = mid - span * 0.5f;
    for (float v : values) request.m_samples.push_back((v - bottom) / span);
    request.m_rangeMin = bottom;
    request.m_rangeMax = mid + span * 0.5f;
}

} // namespace Tessarine::FwdFX
