#include "sdk/fbx/shading/FbxBindingTableBase.h"

#include <cstring>
#include <new>

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxBindingTableBase, BindingTableBase);

FbxBindingTableBase::FbxBindingTableBase(FbxManager* manager, const char* name) : FbxObject(manager, name) {}

FbxBindingTableBase::~FbxBindingTableBase()
{
    ClearEntries();
    if (mEntries != nullptr) MemRelease(mEntries);
    mEntries = nullptr;
    mCapacity = 0;
}

void FbxBindingTableBase::ClearEntries()
{
    for (size_t i = 0; i < mCount; ++i) mEntries[i].~FbxBindingEntry();
    mCount = 0;
}

bool FbxBindingTableBase::Reserve(size_t needed)
{
    if (needed <= mCapacity) return true;
    // Grows by half at least, so appends stay amortised.
    size_t capacity = mCapacity + mCapacity / 2;
    if (capacity < needed) capacity = needed;
    if (capacity > SIZE_MAX / sizeof(FbxBindingEntry)) return false;
    auto* storage = static_cast<FbxBindingEntry*>(MemAllocate(capacity * sizeof(FbxBindingEntry)));
    if (storage == nullptr) return false;
    for (size_t i = 0; i < mCount; ++i) {
        new (&storage[i]) FbxBindingEntry(mEntries[i]);
        mEntries[i].~FbxBindingEntry();
    }
    if (mEntries != nullptr) MemRelease(mEntries);
    mEntries = storage;
    mCapacity = capacity;
    return true;
}

FbxBindingEntry* FbxBindingTableBase::AppendEntry()
{
    if (!Reserve(mCount + 1)) return nullptr;
    FbxBindingEntry* entry = new (&mEntries[mCount]) FbxBindingEntry();
    ++mCount;
    return entry;
}

FbxBindingEntry* FbxBindingTableBase::EntryAt(size_t index) { return index < mCount ? &mEntries[index] : nullptr; }

const FbxBindingEntry* FbxBindingTableBase::EntryAt(size_t index) const
{
    return index < mCount ? &mEntries[index] : nullptr;
}

const FbxBindingEntry* FbxBindingTableBase::FindEntryBySource(const char* text) const
{
    if (text == nullptr) return nullptr;
    for (size_t i = 0; i < mCount; ++i) {
        if (std::strcmp(mEntries[i].GetSource(), text) == 0) return &mEntries[i];
    }
    return nullptr;
}

const FbxBindingEntry* FbxBindingTableBase::FindEntryByDestination(const char* text) const
{
    if (text == nullptr) return nullptr;
    for (size_t i = 0; i < mCount; ++i) {
        if (std::strcmp(mEntries[i].GetDestination(), text) == 0) return &mEntries[i];
    }
    return nullptr;
}

FbxObject& FbxBindingTableBase::Copy(const FbxObject& other)
{
    if (!IsSameClass(other) || &other == this) return *this;
    FbxObject::Copy(other);
    const auto& source = static_cast<const FbxBindingTableBase&>(other);
    ClearEntries();
    if (!Reserve(source.mCount)) return *this;
    for (size_t i = 0; i < source.mCount; ++i) {
        FbxBindingEntry* entry = new (&mEntries[i]) FbxBindingEntry(source.mEntries[i]);
        entry->SetUserData(0);
        mCount = i + 1;
    }
    return *this;
}

} // namespace Tessarine::fbx
