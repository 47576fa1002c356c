/*
 * Keeps names and counts in two parallel arrays, where entry i of one belongs to entry i of the
 * other. The names are separately allocated texts, so a copy goes through AddItem, which builds a
 * new text for each pair.
 */
#include "sdk/fbx/io/FbxObjectStatistics.h"

#include "sdk/fbx/core/FbxMemory.h"

#include <new>

namespace Tessarine::fbx {

FbxObjectStatistics::FbxObjectStatistics(const FbxObjectStatistics& other) { CopyFrom(other); }

FbxObjectStatistics& FbxObjectStatistics::operator=(const FbxObjectStatistics& other)
{
    CopyFrom(other);
    return *this;
}

FbxObjectStatistics::~FbxObjectStatistics() { Clear(); }

void FbxObjectStatistics::Clear()
{
    mNames.DeleteAll();
    mCounts.Free();
}

bool FbxObjectStatistics::GetItem(int index, FbxText& name, int& count) const
{
    if (index < 0 || index >= mNames.GetCount()) return false;
    name = *mNames[index];
    count = mCounts[index];
    return true;
}

bool FbxObjectStatistics::AddItem(const char* name, int count)
{
    void* block = MemAllocate(sizeof(FbxText));
    if (!block) return false;
    FbxText* text = ::new (block) FbxText(name ? name : "");
    if (mNames.Add(text) < 0) {
        text->~FbxText();
        MemRelease(block);
        return false;
    }
    if (mCounts.Add(count) < 0) {
        // The name is already in its list here. Taking it out again keeps both lists equally long,
        // so that an index valid for one is valid for the other.
        mNames.RemoveAt(mNames.GetCount() - 1);
        text->~FbxText();
        MemRelease(block);
        return false;
    }
    return true;
}

bool FbxObjectStatistics::CopyFrom(const FbxObjectStatistics& other)
{
    // Clear would otherwise empty the very list that is about to be read.
    if (&other == this) return true;
    Clear();
    for (int i = 0; i < other.GetCount(); ++i) {
        if (!AddItem(other.mNames[i]->GetChars(), other.mCounts[i])) {
            Clear();
            return false;
        }
    }
    return true;
}

} // namespace Tessarine::fbx
