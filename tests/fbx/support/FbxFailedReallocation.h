#pragma once
// The library's n-th reallocation from now on fails (returns null), as it does when memory runs out; the default
// handler is back when the guard ends. Reallocate() counts them, so a test can learn how many a call makes and then
// fail each of them in turn.
#include "sdk/fbx/core/FbxMemory.h"

#include <cstdint>
#include <cstdlib>

namespace TessTest {

class FbxFailedReallocation {
public:
    // failing: the n-th from 1 fails; 0: none (the calls are only counted).
    explicit FbxFailedReallocation(int64_t failing)
    {
        Failing() = failing;
        Count() = 0;
        Tessarine::fbx::MemSetReallocateHandler(&Reallocate);
    }
    ~FbxFailedReallocation()
    {
        Tessarine::fbx::MemSetReallocateHandler(Tessarine::fbx::MemGetDefaultReallocateHandler());
    }
    FbxFailedReallocation(const FbxFailedReallocation&) = delete;
    FbxFailedReallocation& operator=(const FbxFailedReallocation&) = delete;

    // Reallocations so far.
    static int64_t Made() { return Count(); }

private:
    static int64_t& Failing()
    {
        static int64_t failing = 0;
        return failing;
    }
    static int64_t& Count()
    {
        static int64_t count = 0;
        return count;
    }
    static void* Reallocate(void* block, size_t size)
    {
        if (++Count() == Failing()) return nullptr;
        return Tessarine::fbx::MemGetDefaultReallocateHandler()(block, size);
    }
};

} // namespace TessTest
