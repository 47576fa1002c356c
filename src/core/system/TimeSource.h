#pragma once
// Where timers read the time: a monotonic counter and its counts per second.
// The system source reads the monotonic clock; tests give their own source so
// that every lap is exact.

#include <cstdint>

namespace Tessarine::Core {

class TimeSource {
public:
    virtual ~TimeSource() = default;

    virtual int64_t GetCounter() = 0;
    virtual int64_t GetFrequency() = 0;

    // The process-wide monotonic clock (nanosecond counts).
    static TimeSource* GetSystem();
};

} // namespace Tessarine::Core
