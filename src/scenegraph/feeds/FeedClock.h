#pragma once
// What the feed nodes read of a linked clock-time modifier: the date and
// time of day it shows, its time mode and its clock-rate factor.

#include <cstdint>

namespace Tessarine::Scenegraph {

class BaseNode;

struct FeedClock {
    int32_t monthIndex = 0; // 0-11
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t timeMode = 0; // 2 runs at the clock-rate factor
    float clockRate = 1.0f;

    int32_t DateKey() const { return monthIndex * 31 + day; }
    int32_t MinuteOfDay() const { return hour * 60 + minute; }

    // The clock of a clock-time modifier; false for no node or any other.
    static bool Read(BaseNode* node, FeedClock& out);
};

} // namespace Tessarine::Scenegraph
