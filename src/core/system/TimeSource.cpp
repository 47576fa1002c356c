#include "core/system/TimeSource.h"

#include <chrono>

namespace Tessarine::Core {

namespace {

class SystemTimeSource final : public TimeSource {
public:
    int64_t GetCounter() override
    {
        using namespace std::chrono;
        return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
    }
    int64_t GetFrequency() override { return 1000000000; }
};

} // namespace

TimeSource* TimeSource::GetSystem()
{
    static SystemTimeSource s_source;
    return &s_source;
}

} // namespace Tessarine::Core
