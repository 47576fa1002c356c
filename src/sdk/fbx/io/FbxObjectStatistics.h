#pragma once
// FbxObjectStatistics: how many objects of each kind a file holds, as pairs of item name and count in the order a
// reader reported them. The importer keeps the list its reader filled and hands out copies.

#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxText.h"

#include <cstdint>

namespace Tessarine::fbx {

class FbxObjectStatistics {
public:
    FbxObjectStatistics() = default;
    FbxObjectStatistics(const FbxObjectStatistics& other);
    FbxObjectStatistics& operator=(const FbxObjectStatistics& other);
    ~FbxObjectStatistics();

    void Clear();
    int GetCount() const { return mNames.GetCount(); }
    // False outside 0 .. count - 1 (the outs untouched).
    bool GetItem(int index, FbxText& name, int& count) const;
    // Appends a pair (a null name counts as empty); false when the lists cannot grow.
    bool AddItem(const char* name, int count);
    // Replaces the pairs with copies of the other list's. False when the lists could not grow: the list is then
    // left empty rather than holding a part of the other.
    bool CopyFrom(const FbxObjectStatistics& other);

private:
    FbxDynArray<FbxText*> mNames;
    FbxDynArray<int32_t> mCounts;
};

} // namespace Tessarine::fbx
