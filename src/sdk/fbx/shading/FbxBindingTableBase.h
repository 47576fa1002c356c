#pragma once

#include "sdk/fbx/core/FbxBindingEntry.h"
#include "sdk/fbx/core/FbxClassCreation.h"

#include <cstddef>

namespace Tessarine::fbx {

// What binding tables and binding operators share: an ordered list of binding entries. The class is abstract:
// its creation pair answers null.
class FbxBindingTableBase : public FbxObject {
public:
    FBX_DECLARE_CLASS(FbxBindingTableBase);

    // Destroys every entry and frees the records.
    ~FbxBindingTableBase() override;
    // Only between objects of the same class: the object copy, then the other's entries (their user values
    // reset to 0).
    FbxObject& Copy(const FbxObject& other) override;

    // A new empty entry at the end of the list (both ends of the unknown kind); null when the list cannot
    // grow. The pointer stays valid until the next append or copy.
    FbxBindingEntry* AppendEntry();
    size_t EntryCount() const { return mCount; }
    // Null outside the list.
    FbxBindingEntry* EntryAt(size_t index);
    const FbxBindingEntry* EntryAt(size_t index) const;
    // The first entry whose source (destination) text equals the text byte for byte; null when none does or
    // for a null text.
    const FbxBindingEntry* FindEntryBySource(const char* text) const;
    const FbxBindingEntry* FindEntryByDestination(const char* text) const;

protected:
    friend class FbxObject;
    FbxBindingTableBase(FbxManager* manager, const char* name);

private:
    // Grows the records to hold at least `needed` entries; false (nothing changed) when memory runs out.
    bool Reserve(size_t needed);
    void ClearEntries();

    FbxBindingEntry* mEntries = nullptr;
    size_t mCapacity = 0;
    size_t mCount = 0;
};

} // namespace Tessarine::fbx
