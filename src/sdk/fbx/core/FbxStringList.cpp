/*
 * Stores an ordered list of heap-allocated items behind an array of pointers, so a path that drops
 * a pointer must also destroy its item. Additions all end in InsertAt; removal, clearing and
 * failed insertion all end in DestroyItem. Assignment and text parsing empty the list first and
 * then add item by item, so a failure leaves the items added up to then.
 */
#include "sdk/fbx/core/FbxStringList.h"

#include <cstring>
#include <new>

namespace Tessarine::fbx {

template <class Item>
FbxStringListT<Item>::FbxStringListT(const FbxStringListT& other)
{
    *this = other;
}

template <class Item>
FbxStringListT<Item>& FbxStringListT<Item>::operator=(const FbxStringListT& other)
{
    // Clear would destroy the items about to be copied if both were the same list.
    if (this == &other) return *this;
    Clear();
    for (int32_t i = 0; i < other.GetCount(); ++i) {
        const Item* item = other.m_items[i];
        if (Add(item->text.GetChars(), item->reference) < 0) break;
    }
    return *this;
}

template <class Item>
FbxStringListT<Item>::~FbxStringListT()
{
    Clear();
}

template <class Item>
void FbxStringListT<Item>::DestroyItem(Item* item)
{
    if (!item) return;
    // The item was built by placement new on MemAllocate memory, so its destructor runs by hand
    // before the block is released.
    item->~Item();
    MemRelease(item);
}

template <class Item>
bool FbxStringListT<Item>::SetStringAt(int32_t index, const char* chars)
{
    if (!IsValid(index)) return false;
    m_items[index]->text = chars;
    return true;
}

template <class Item>
int32_t FbxStringListT<Item>::InsertAt(int32_t index, const char* chars, intptr_t reference)
{
    if (index < 0) return -1;
    Item* item = ::new (MemAllocate(sizeof(Item))) Item(chars, reference);
    const int32_t position = m_items.InsertAt(index, item);
    // The array did not take the pointer, so the item is still owned here and would otherwise
    // leak.
    if (position < 0) DestroyItem(item);
    return position;
}

template <class Item>
bool FbxStringListT<Item>::RemoveAt(int32_t index)
{
    if (!IsValid(index)) return false;
    Item* item = m_items[index];
    m_items.RemoveAt(index);
    DestroyItem(item);
    return true;
}

template <class Item>
void FbxStringListT<Item>::Clear()
{
    for (Item* item : m_items) DestroyItem(item);
    m_items.Free();
}

template <class Item>
void FbxStringListT<Item>::WriteToText(FbxText& out) const
{
    for (int32_t i = 0; i < m_items.GetCount(); ++i) {
        if (i > 0) out += '~';
        out += m_items[i]->text;
    }
}

template <class Item>
int32_t FbxStringListT<Item>::ReadFromText(const char* chars)
{
    Clear();
    if (!chars) return 0;
    int32_t result = 0;
    const char* piece = chars;
    for (;;) {
        const char* separator = std::strchr(piece, '~');
        if (!separator) {
            // "a~~b~" gives the items "a", "" and "b" and the result 2; the empty piece after the
            // last separator is dropped.
            if (*piece) result = Add(piece);
            return result;
        }
        const FbxText text(piece, static_cast<int>(separator - piece));
        result = Add(text.GetChars());
        if (result < 0) return result;
        piece = separator + 1;
    }
}

template <class Item>
bool FbxStringListT<Item>::SetReferenceAt(int32_t index, intptr_t reference)
{
    if (!IsValid(index)) return false;
    m_items[index]->reference = reference;
    return true;
}

template <class Item>
int32_t FbxStringListT<Item>::FindString(const char* chars) const
{
    if (!chars) return -1;
    for (int32_t i = 0; i < m_items.GetCount(); ++i) {
        if (std::strcmp(m_items[i]->text.GetChars(), chars) == 0) return i;
    }
    return -1;
}

// The member definitions live in this source file, so another item type needs its own
// instantiation here.
template class FbxStringListT<FbxStringListItem>;

} // namespace Tessarine::fbx
