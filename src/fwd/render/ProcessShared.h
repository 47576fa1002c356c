#pragma once
// Resources that every instance of a class shares: the first instance makes
// the resource and keeps it in a process-wide pointer, every instance holds
// one reference on it, and the release that drops the last reference clears
// the pointer, so a later instance makes it again. Main thread only.

#include <cstdint>

namespace Tessarine::Fwd {

// The shared resource with one more reference, made by make() (which
// returns a new object holding one reference, or null) when there is none.
template <class T, class Make>
T* TakeShared(T*& global, Make&& make)
{
    if (global) {
        global->AddRef();
        return global;
    }
    global = make();
    return global;
}

// Gives back a holder's reference and empties it; the last one clears the
// process-wide pointer.
template <class T>
void ReleaseShared(T*& member, T*& global)
{
    if (!member) return;
    const bool shared = global == member;
    if (member->Release() == 0 && shared) global = nullptr;
    member = nullptr;
}

} // namespace Tessarine::Fwd
