#pragma once
// What the feed nodes read of a linked clock: the clock-time modifier shows
// a date and a time of day, runs in one of its time modes and, in its
// looping mode, at a clock-rate factor. The clock-time modifier class
// implements this interface; the feed nodes accept only nodes of its type
// id and read them through it.

#include <cstdint>

namespace Tessarine::Scenegraph {

class BaseNode;

struct FeedClock {
    int32_t monthIndex = 0; // 0-11
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t timeMode = 0;  // 2 runs at the clock-rate factor
    float clockRate = 1.0f;

    int32_t DateKey() const { return monthIndex * 31 + day; }
    int32_t MinuteOfDay() const { return hour * 60 + minute; }
};

class FeedClockSource {
public:
    // The clock-time modifier's type id (modifier 13 x 1583).
    static constexpr uint32_t kClockTypeId = 13u * 1583u;

    virtual ~FeedClockSource() = default;
    virtual FeedClock GetFeedClock() const = 0;

    // The clock of a node of the clock type that offers one; false for no
    // node or any other node.
    static bool Read(BaseNode* node, FeedClock& out);
};

} // namespace Tessarine::Scenegraph
