#pragma once
// Work over the ranges of a large array on a few threads.

#include "platform/os/NativeThread.h"

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

namespace Tessarine::fbx {

// The most parts FbxForEachRange splits an array into.
constexpr int32_t kFbxMostRanges = 4;

// Runs work(part, first, last) over the parts of [0, count) that split it into up to four ranges of at least
// `minimum` items each, and no more ranges than the processors the process may use (its affinity, as `taskset`
// sets it): at most that many are in flight at once. In order (part 0 holds the first items), the first on the
// calling thread and the others beside it (on the calling thread too when no thread can be had); returns when every
// part is done. The parts must touch disjoint data. Answers the number of parts. Two calls of one count and minimum
// split it alike, and there is more than one part only where the count holds at least two minimums.
template <typename Work>
int32_t FbxForEachRange(int64_t count, int64_t minimum, const Work& work)
{
    const int64_t cores = Platform::ProcessProcessors();
    const int64_t parts =
            std::clamp<int64_t>(count / std::max<int64_t>(minimum, 1), 1, std::min<int64_t>(kFbxMostRanges, cores));
    const auto range = [&](int64_t part) { work(int32_t(part), count * part / parts, count * (part + 1) / parts); };
    std::vector<std::thread> helpers;
    for (int64_t part = 1; part < parts; ++part) {
        try {
            helpers.emplace_back(range, part);
        } catch (const std::system_error&) {
            range(part);
        }
    }
    if (count > 0) range(0);
    for (std::thread& helper : helpers) helper.join();
    return int32_t(parts);
}

} // namespace Tessarine::fbx
