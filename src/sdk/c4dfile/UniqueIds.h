#pragma once

// Identity blocks that elements carry for several applications, each keyed
// by an application id and sorted lazily on the first lookup after a
// change.

#include "sdk/c4dfile/DynArray.h"

#include <cstdint>

namespace Tessarine::c4dfile
{

struct UniqueIDEntry
{
    int32_t appId = 0;
    int32_t size = 0;
    uint8_t* bytes = nullptr; // owned, host memory
};

class UniqueIDArray : public GeTempDynSortSearchArray
{
public:
    UniqueIDArray();
    ~UniqueIDArray() override;

    int32_t CompareEntries(const void* a, const void* b) override;
    int32_t CompareKey(const void* key, const void* entry) override;

    // Appends an entry with application id 0 and no bytes; null when memory
    // runs out (the array is then unchanged).
    UniqueIDEntry* NewEntry();
    // Frees every entry and empties the array.
    void Clear();
    // The entry of an application id (sorting first when needed), or null.
    UniqueIDEntry* Find(int32_t appId);
    UniqueIDEntry* GetUniqueEntry(int32_t index) const { return static_cast<UniqueIDEntry*>(GetEntry(index)); }
    // Replaces an entry's bytes with a copy; false when memory runs out.
    static bool SetBytes(UniqueIDEntry& entry, const void* bytes, int32_t size);
};

} // namespace Tessarine::c4dfile
