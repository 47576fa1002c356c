#pragma once
// Asks the memory for the line that holds an address, ahead of its use.
// Changes nothing the program can observe.
//
// A bare prefetch builtin is not enough in a small helper: the compiler's
// analysis of what a function reads and writes sees no effect in it, and a
// call whose only work is prefetching is then dropped whole before it is
// inlined (GCC 12 does, for a helper template or an inline member called
// from another function). The empty asm that takes the address is an effect
// it keeps, at no cost: it emits nothing and touches no memory.

namespace Tessarine::Platform {

inline void Prefetch(const void* address)
{
    __builtin_prefetch(address);
    asm volatile("" : : "r"(address));
}

// The same for a line about to be written.
inline void PrefetchForWrite(const void* address)
{
    __builtin_prefetch(address, 1);
    asm volatile("" : : "r"(address));
}

} // namespace Tessarine::Platform
