#include "sdk/c4dfile/ValueSupport.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace Tessarine::c4dfile::detail
{

namespace
{
std::atomic<std::uint64_t> g_failureCount{0};
std::atomic<std::int32_t> g_lastSite{0};
std::atomic<const char*> g_lastSource{nullptr};

// Blocks beyond this size are refused rather than attempted: no value of a
// file needs more, and a length read from a damaged file must not make one.
constexpr std::int64_t kLargestBlock = std::int64_t(1) << 31;
} // namespace

void* ValueAlloc(std::int64_t size)
{
    if (size < 0 || size >= kLargestBlock) return nullptr;
    return std::malloc(size == 0 ? 1 : static_cast<std::size_t>(size));
}

void* ValueAllocClear(std::int64_t size)
{
    if (size < 0 || size >= kLargestBlock) return nullptr;
    return std::calloc(size == 0 ? 1 : static_cast<std::size_t>(size), 1);
}

void ValueFree(void* block) { std::free(block); }

void ReportValueFailure(std::int32_t site, const char* source)
{
    g_lastSite.store(site);
    g_lastSource.store(source);
    g_failureCount.fetch_add(1);
}

std::uint64_t ValueFailureCount() { return g_failureCount.load(); }

ValueFailureRecord LastValueFailure() { return {g_lastSite.load(), g_lastSource.load()}; }

} // namespace Tessarine::c4dfile::detail
