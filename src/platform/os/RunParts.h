#pragma once
// Work split into parts that run beside each other on threads of their own.

#include <cstddef>
#include <future>
#include <vector>

namespace Tessarine::Platform::Os {

// work(i) for every part i of `parts` beside each other, part 0 on the
// calling thread; returns when every part is done. A part whose thread
// cannot be made runs on the calling thread after part 0. The parts must
// touch disjoint data.
template <typename Work>
void RunParts(size_t parts, const Work& work)
{
    std::vector<std::future<void>> others;
    size_t inlineFrom = 1;
    for (size_t other = 1; other < parts; ++other) {
        try {
            others.push_back(std::async(std::launch::async, [&work, other] { work(other); }));
        } catch (...) {
            break; // no thread: the rest is made here
        }
        inlineFrom = other + 1;
    }
    work(size_t(0));
    for (size_t other = inlineFrom; other < parts; ++other) work(other);
    for (std::future<void>& other : others) other.get();
}

} // namespace Tessarine::Platform::Os
