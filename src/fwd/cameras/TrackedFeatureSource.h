#pragma once
// What the match-move camera reads of a feature tracker: the frames it has
// recorded so far, each a list of tracked points in normalised image
// coordinates (the same features in the same order in every frame), and
// the in-use flag through which a consumer asks it to keep tracking. The
// video feature-tracking node offers it; tests feed points through it.

#include "core/math/Vector2.h"

#include <cstdint>

namespace Tessarine::Fwd {

class TrackedFeatureSource {
public:
    virtual ~TrackedFeatureSource() = default;

    virtual void SetFeaturesInUse(bool inUse) = 0;
    virtual int32_t GetRecordedFrameCount() const = 0;
    // The points of a recorded frame and their count; null (count 0) for a
    // frame outside 0 .. GetRecordedFrameCount() - 1.
    virtual const Core::Vector2* GetFramePoints(int32_t frame, int32_t& count) const = 0;
};

} // namespace Tessarine::Fwd
