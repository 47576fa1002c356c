#pragma once
// A node that can tell the clock-time modifier a time of day: the feed node
// gives its current entry's start, the feed text selector the middle of its
// shown entry. The clock asks only nodes of those two kinds (type primes
// 1579 and 1601) and reaches them through this interface.

#include <cstdint>

namespace Tessarine::Scenegraph {

class ClockTimeSource {
public:
    virtual ~ClockTimeSource() = default;
    // False when the node has no time to give now. dateKey is month index
    // x 31 + day.
    virtual bool GetClockSourceTime(int32_t& hour, int32_t& minute, int32_t& dateKey) = 0;
};

} // namespace Tessarine::Scenegraph
