#include "core/system/SizeClampRecord.h"

#include "core/system/LogMessage.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <tuple>

namespace Tessarine::Core {

namespace {

const char* const kSizeClampRecordSource = "System\\SizeClampRecord";

std::string ValueText(double value)
{
    char text[64];
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(value));
    else
        std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

} // namespace

void RecordSizeClamp(const void* owner, const std::string& nodeName, const std::string& property, double value,
                     const std::string& why, const std::string& result)
{
    // Keyed by the node's address and name: a node made later at a freed
    // one's address is told apart unless it also bears its name (then a
    // clamp already told for that property is not told again).
    using Key = std::tuple<const void*, std::string, std::string>;
    static std::mutex lock;
    static std::map<Key, std::string> told;
    {
        std::lock_guard<std::mutex> guard(lock);
        std::string& last = told[Key(owner, nodeName, property)];
        if (last == result) return;
        last = result;
    }
    TESS_LOG(LogLevel::Warning, kSizeClampRecordSource, "size within the node's limits")
            << "node \"" << nodeName << "\": \"" << property << "\" " << ValueText(value) << " " << why
            << "; clamped to " << result;
}

} // namespace Tessarine::Core
