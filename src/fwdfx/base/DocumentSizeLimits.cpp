#include "fwdfx/base/DocumentSizeLimits.h"

#include "core/system/LogMessage.h"
#include "fxbase/application/Node.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace Tessarine::FwdFX {

namespace {

const char* const kSource = "Base\\DocumentSizeLimits";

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

void RecordSizeClamp(const FXBase::Node& node, const char* property, double value, const std::string& why,
                     const std::string& result)
{
    // Keyed by the node's address and name: a node made later at a freed
    // one's address is told apart unless it also bears its name (then a
    // value already told for that property is not told again).
    using Key = std::tuple<const void*, std::string, std::string>;
    static std::mutex lock;
    static std::map<Key, std::string> recorded;
    const std::string name = node.GetName();
    const std::string valueText = ValueText(value);
    {
        std::lock_guard<std::mutex> guard(lock);
        std::string& last = recorded[Key(&node, name, property)];
        if (last == valueText) return;
        last = valueText;
    }
    TESS_LOG(Core::LogLevel::Warning, kSource, "size within the node's limits")
            << "node \"" << name << "\": \"" << property << "\" " << valueText << " " << why << "; clamped to "
            << result;
}

int32_t ClampDocumentSize(const FXBase::Node& node, const char* property, double value, int32_t least, int32_t most)
{
    const double clamped = std::isnan(value) ? double(least) : std::clamp(value, double(least), double(most));
    const int32_t result = int32_t(clamped);
    if (double(result) != value)
        RecordSizeClamp(node, property, value,
                        "is outside " + std::to_string(least) + ".." + std::to_string(most), std::to_string(result));
    return result;
}

void ClampDocumentGrid(const FXBase::Node& node, std::initializer_list<const char*> properties, int32_t* sides,
                       int32_t least, int32_t most, uint64_t bytesPerCell, uint64_t budget)
{
    const size_t count = properties.size();
    std::vector<int32_t> wanted(sides, sides + count);
    for (size_t i = 0; i < count; ++i) sides[i] = std::clamp(sides[i], least, most);
    const auto bytes = [&] {
        uint64_t total = std::max<uint64_t>(bytesPerCell, 1);
        for (size_t i = 0; i < count; ++i) total *= uint64_t(sides[i]);
        return total;
    };
    const uint64_t asked = bytes();
    while (bytes() > budget) {
        int32_t* largest = std::max_element(sides, sides + count);
        if (*largest <= least) break;
        *largest = std::max(least, *largest / 2);
    }
    const bool overBudget = asked > budget;
    size_t i = 0;
    for (const char* property : properties) {
        if (sides[i] != wanted[i]) {
            std::string why = "is outside " + std::to_string(least) + ".." + std::to_string(most);
            if (overBudget && wanted[i] >= least && wanted[i] <= most)
                why = "asks for " + std::to_string(asked >> 20) + " MB, beyond the " + std::to_string(budget >> 20) +
                      " MB budget";
            else if (overBudget)
                why += " and " + std::to_string(asked >> 20) + " MB is beyond the " + std::to_string(budget >> 20) +
                       " MB budget";
            RecordSizeClamp(node, property, wanted[i], why, std::to_string(sides[i]));
        }
        ++i;
    }
}

} // namespace Tessarine::FwdFX
