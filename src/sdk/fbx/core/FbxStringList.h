#pragma once

// The string list: an ordered list of texts, each with a pointer-sized
// reference value that the list's owner uses freely (a pointer, an index or
// 0). Items are allocated on the library's heap and owned by the list. The
// text form joins the item texts with '~'.

#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxText.h"

#include <cstddef>
#include <cstdint>

namespace Tessarine::fbx {

struct FbxStringListItem {
    FbxStringListItem() = default;
    FbxStringListItem(const char* chars, intptr_t ref) : text(chars), reference(ref) {}

    FbxText text;
    intptr_t reference = 0;
};

template <class Item>
class FbxStringListT {
public:
    FbxStringListT() = default;
    // Copies every item (text and reference).
    FbxStringListT(const FbxStringListT& other);
    FbxStringListT& operator=(const FbxStringListT& other);
    virtual ~FbxStringListT();

    static void* operator new(std::size_t size) { return MemAllocate(size); }
    static void operator delete(void* block) { MemRelease(block); }

    // Replaces the text of item `index`; false for an index outside the list.
    virtual bool SetStringAt(int32_t index, const char* chars);
    // Inserts a new item at `index` (past the end appends); its position, or
    // -1 for a negative index or when the list cannot grow.
    virtual int32_t InsertAt(int32_t index, const char* chars, intptr_t reference = 0);
    // Removes and destroys item `index`; false for an index outside the list.
    virtual bool RemoveAt(int32_t index);
    // Destroys every item and releases the storage.
    virtual void Clear();
    // Appends the item texts to `out`, separated by '~'.
    virtual void WriteToText(FbxText& out) const;
    // Replaces the items with the '~'-separated pieces of `chars` (reference
    // 0): pieces between two separators are kept even when empty, the piece
    // after the last separator only when it is not empty. The position of the
    // last item inserted, 0 when none was, -1 when the list could not grow.
    virtual int32_t ReadFromText(const char* chars);

    int32_t Add(const char* chars, intptr_t reference = 0) { return InsertAt(m_items.GetCount(), chars, reference); }
    int32_t GetCount() const { return m_items.GetCount(); }
    // Null for an index outside the list.
    Item* GetItemAt(int32_t index) const { return IsValid(index) ? m_items[index] : nullptr; }
    const char* GetStringAt(int32_t index) const { return IsValid(index) ? m_items[index]->text.GetChars() : nullptr; }
    intptr_t GetReferenceAt(int32_t index) const { return IsValid(index) ? m_items[index]->reference : 0; }
    bool SetReferenceAt(int32_t index, intptr_t reference);
    // Position of the first item whose text equals `chars`, or -1.
    int32_t FindString(const char* chars) const;

private:
    bool IsValid(int32_t index) const { return index >= 0 && index < m_items.GetCount(); }
    static void DestroyItem(Item* item);

    FbxDynArray<Item*> m_items;
};

using FbxStringList = FbxStringListT<FbxStringListItem>;

} // namespace Tessarine::fbx
