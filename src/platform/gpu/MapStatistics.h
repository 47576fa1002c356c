#pragma once
// How often resources were mapped for CPU access, counted over every
// context: tests use it to show that a stage keeps its data on the GPU.

#include <cstdint>

namespace Tessarine::Platform::Gpu {

// Successful Map calls since the program started.
uint64_t GetMapCallCount();

} // namespace Tessarine::Platform::Gpu
