// Fuzz target: the booth feed's datagrams into the shared receiver's record
// and run keeping, then its results pages. The input: a little-endian
// 16-bit round count (at most 16384), then datagrams, each a 16-bit length
// and its bytes (at most 64 of them); the datagrams are taken in order, the
// whole list as many rounds as asked, as a sender repeating itself would.

#include "fwd/geometry/EbayGraphSourceThread.h"
#include "fwd/geometry/EbayWebGui.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using Tessarine::Fwd::EbayGraphSourceThread;
    if (size < 2) return 0;
    const int32_t rounds = std::min<int32_t>(data[0] | (data[1] << 8), 16384);
    std::vector<std::pair<const uint8_t*, size_t>> datagrams;
    for (size_t at = 2; at + 2 <= size && datagrams.size() < 64;) {
        const size_t length = std::min<size_t>(size_t(data[at] | (data[at + 1] << 8)), size - at - 2);
        datagrams.emplace_back(data + at + 2, length);
        at += 2 + length;
    }
    EbayGraphSourceThread thread;
    for (int32_t round = 0; round < rounds; ++round)
        for (const auto& [bytes, length] : datagrams) thread.TakeDatagram(bytes, length);

    Tessarine::Fwd::EbayWebGui pages;
    pages.m_thread = &thread;
    volatile size_t total = pages.BuildPage("").size();
    for (int32_t booth = 0; booth < EbayGraphSourceThread::kBoothCount; ++booth) {
        const int32_t last = thread.GetFirstRun(booth) + thread.GetNumRuns(booth) - 1;
        total = total + pages.BuildPage("boothid=" + std::to_string(booth) + "&run=" + std::to_string(last)).size();
    }
    return 0;
}
