#pragma once
// Frees large blocks on a thread of its own. Giving tens of megabytes back to
// the system costs the kernel milliseconds per block (the pages are unmapped
// and returned one by one); the thread that drops such a block (a load in
// the middle of its work) need not wait for it. Nothing may touch a block
// once it is handed over: only the moment of the free changes. At exit the
// thread frees what is left; a block handed over after that is freed at
// once.

#include <cstddef>

namespace Tessarine::Platform {

// Blocks at least this large are worth the hand-over.
constexpr size_t kDeferredReleaseSize = size_t{4} << 20;

// Calls release(block) on the releasing thread (or here when no thread can
// be had). Safe from any thread.
void ReleaseLater(void* block, void (*release)(void*));

} // namespace Tessarine::Platform
