// Fuzz target: a particle cache's (".pcache") header and frame table.

#include "MemoryInput.h"

#include "fwd/particles/ParticleCacheStream.h"

// Copies the input into a memory stream, has the cache read its table from there and, only if that
// succeeds, goes through the entries adding up their position and colour sizes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Tessarine::Core::MemStream input;
    OpenCopy(input, data, size);
    Tessarine::Fwd::ParticleCacheStream cache;
    if (!cache.ReadTable(input)) return 0;
    uint64_t total = 0;
    for (const Tessarine::Fwd::ParticleCacheFrameEntry& entry : cache.GetFrameTable())
        total += entry.m_positionSize + entry.m_colourSize;
    (void)total;
    return 0;
}
