/*
 * Brings sizes from a document into the range a node type and the device allow, and records each
 * value that had to change together with the reason. Single values are clamped on their own; grids
 * are clamped side by side and then shrunk as a whole until their cell count fits.
 */
#include "fwdfx/base/DocumentSizeLimits.h"

#include "core/system/SizeClampRecord.h"
#include "fxbase/application/Node.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Tessarine::FwdFX {

void RecordSizeClamp(const FXBase::Node& node, const char* property, double value, const std::string& why,
                     const std::string& result)
{
    Core::RecordSizeClamp(&node, node.GetName(), property, value, why, result);
}

int32_t ClampDocumentSize(const FXBase::Node& node, const char* property, double value, int32_t least, int32_t most)
{
    // Not a number is handled first, because clamp would pass it through and its conversion to an
    // integer is undefined.
    const double clamped = std::isnan(value) ? double(least) : std::clamp(value, double(least), double(most));
    const int32_t result = int32_t(clamped);
    // Comparing as doubles also catches a lost fraction: with limits 1 to 64, 7.9 becomes 7 and is
    // recorded. Not a number differs from everything, so it is recorded too.
    if (double(result) != value)
        RecordSizeClamp(node, property, value,
                        "is outside " + std::to_string(least) + ".." + std::to_string(most), std::to_string(result));
    return result;
}

int32_t RecordListedSize(const FXBase::Node& node, const char* property, double value, int32_t listed,
                         const char* list)
{
    if (double(listed) != value)
        RecordSizeClamp(node, property, value, std::string("is not ") + list, std::to_string(listed));
    return listed;
}

void ClampDocumentGrid(const FXBase::Node& node, std::initializer_list<const char*> properties, int32_t* sides,
                       int32_t least, int32_t most, uint64_t bytesPerCell, uint64_t budget, uint64_t widestElement)
{
    const size_t count = properties.size();
    // The wanted sides are kept so that the end of the function can tell which ones moved and why.
    std::vector<int32_t> wanted(sides, sides + count);
    for (size_t i = 0; i < count; ++i) sides[i] = std::clamp(sides[i], least, most);
    const auto cells = [&] {
        uint64_t total = 1;
        for (size_t i = 0; i < count; ++i) total *= uint64_t(sides[i]);
        return total;
    };
    const D3D11::ItemLimit limit = D3D11::MostItemsOnDevice(std::max<uint64_t>(bytesPerCell, 1), widestElement, budget);
    // Counted after the range clamp, so it is the grid within the side limits that is measured
    // against the device.
    const uint64_t asked = cells();
    // Halving the largest side evens the grid out. With a limit of 200000 cells, 1000 by 600
    // becomes 500 by 600 (300000), then 500 by 300 (150000), and stops. It also stops when the
    // largest side is down to the least, even if the cells still exceed the limit.
    while (cells() > limit.m_most) {
        int32_t* largest = std::max_element(sides, sides + count);
        if (*largest <= least) break;
        *largest = std::max(least, *largest / 2);
    }
    const bool beyond = asked > limit.m_most;
    // What the grid asked for, in the limit's terms.
    const std::string need = limit.m_bound == D3D11::ItemLimit::kView
                                     ? std::to_string(asked * widestElement) + " bytes in one buffer"
                                     : std::to_string(asked * std::max<uint64_t>(bytesPerCell, 1) >> 20) + " MB";
    size_t i = 0;
    for (const char* property : properties) {
        if (sides[i] != wanted[i]) {
            std::string why = "is outside " + std::to_string(least) + ".." + std::to_string(most);
            // A side that was in range can only have moved through the halving, so the memory
            // reason stands alone; a side out of range gets both reasons when the grid was also
            // too large.
            if (beyond && wanted[i] >= least && wanted[i] <= most)
                why = "asks for " + need + ", beyond " + limit.Describe();
            else if (beyond)
                why += " and " + need + " is beyond " + limit.Describe();
            RecordSizeClamp(node, property, wanted[i], why, std::to_string(sides[i]));
        }
        ++i;
    }
}

} // namespace Tessarine::FwdFX
