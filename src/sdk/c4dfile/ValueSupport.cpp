/*
 * Forwards the value classes' allocation, release and failure reports to the host's hooks, so
 * blocks from ValueAlloc must return through ValueFree.
 */
#include "sdk/c4dfile/ValueSupport.h"

#include "sdk/c4dfile/Host.h"

namespace Tessarine::c4dfile::detail {

void* ValueAlloc(std::int64_t size) { return HostAlloc(size); }

void* ValueAllocClear(std::int64_t size) { return HostAllocClear(size); }

void ValueFree(void* block) { HostFree(block); }

void ReportValueFailure(std::int32_t site, const char* source) { ReportFailure(site, source); }

} // namespace Tessarine::c4dfile::detail
