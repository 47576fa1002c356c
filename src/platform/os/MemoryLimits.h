#pragma once
// How much memory this process may take: the least of the machine's physical
// memory, its control group's limit (cgroup v2 "memory.max", or v1
// "memory.limit_in_bytes") and its resource limits on data and address space.
// A budget made from the physical memory alone lets a process under a
// container's or a shell's cap die at the cap instead of refusing its input.

#include <cstdint>
#include <string_view>

namespace Tessarine::Platform::Os {

// The bytes this process may use; 0 when nothing is known.
uint64_t UsableMemoryBytes();

// The limit a cgroup file states ("max", a number of bytes, or v1's huge
// "no limit" value); 0 for none or for text that is not a limit.
uint64_t ParseCgroupMemoryLimit(std::string_view text);

} // namespace Tessarine::Platform::Os
