#pragma once

// Three custom data values with nested structure: the link tree, the linked
// bitmap record and the grouped item record. The library stores, copies and
// compares their fields; what the numbers mean is up to their users.

#include "sdk/c4dfile/BaseSelect.h"
#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/GeString.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/GeVector.h"
#include "sdk/c4dfile/ValueSupport.h"

#include <cstdint>

namespace Tessarine::c4dfile
{

class BaseBitmap;
class GeAliasLink;
class HyperFile;
class TransArray;
struct CustomDataType;

constexpr int32_t kLinkTreeDataId = 1024869;
constexpr int32_t kLinkedBitmapDataId = 1011153;
constexpr int32_t kGroupedItemDataId = 1019660;

// ---- Link tree -------------------------------------------------------------

class LinkTreeNode
{
public:
    LinkTreeNode() = default;
    // Destroys the children and the link (not the siblings).
    virtual ~LinkTreeNode();
    LinkTreeNode(const LinkTreeNode&) = delete;
    LinkTreeNode& operator=(const LinkTreeNode&) = delete;

    // The node's link, made when missing (null when memory runs out).
    GeAliasLink* MakeLink();
    // Appends a new node as the last child; null when memory runs out.
    LinkTreeNode* AppendChild();
    LinkTreeNode* GetLastChild() const;
    void FreeChildren();

    int64_t id = 0;
    int32_t value32 = 0;
    uint32_t valueU32 = 0;
    GeString name;
    GeValue value;
    GeAliasLink* link = nullptr;
    LinkTreeNode* next = nullptr;
    LinkTreeNode* previous = nullptr;
    LinkTreeNode* parent = nullptr;
    LinkTreeNode* firstChild = nullptr;
};

class LinkTreeData : public LinkTreeNode
{
public:
    LinkTreeData() = default;
    ~LinkTreeData() override;

    // With its root link; null when memory runs out.
    static LinkTreeData* Alloc();
    static void Free(LinkTreeData* tree);

    bool CopyTo(LinkTreeData& destination, TransArray* table) const;
    static bool IsEqual(const LinkTreeData* a, const LinkTreeData* b);
    bool Read(HyperFile& file, int32_t level);
    bool Write(HyperFile& file) const;

    GeContainer settings;
    GeAliasLink* rootLink = nullptr;
    int32_t values[4] = {-1, -1, -1, -1};
};

// ---- Linked bitmap record --------------------------------------------------

class LinkedBitmapData
{
public:
    LinkedBitmapData() = default;
    ~LinkedBitmapData();
    LinkedBitmapData(const LinkedBitmapData&) = delete;
    LinkedBitmapData& operator=(const LinkedBitmapData&) = delete;

    static LinkedBitmapData* Alloc();
    static void Free(LinkedBitmapData* record);

    bool CopyTo(LinkedBitmapData& destination, TransArray* table) const;
    static bool IsEqual(const LinkedBitmapData* a, const LinkedBitmapData* b);
    bool Read(HyperFile& file, int32_t level);
    bool Write(HyperFile& file) const;

    GeAliasLink* link = nullptr;
    BaseBitmap* preview = nullptr;
    int32_t unstored = -1;
    int32_t firstFlag = 0;
    int32_t mode = 999;
    int32_t setting = 2000;
    GeMatrix placement;
    int32_t secondFlag = 0;
    GeString name;
    double scale = 1.0;
    double offset = 0.0;
    GeVector vector{1.0, 1.0, 1.0};
    // Stored in the order 0, 1, 3, 2.
    double ranges[4] = {0.0, 0.0, 1.0, 1.0};
    int32_t thirdFlag = 0;
    // Kept in memory only.
    double extra = 0.0;
    int32_t marker = 0;
    int32_t extraInt = -1;
    int32_t extraInts[4] = {0, 0, 0, 0};
};

// ---- Grouped item record ---------------------------------------------------

// A growable array of default-made entries, each in a block of its own so
// that growing moves only pointers; the pointer table doubles from 8
// entries. Memory comes from the value allocator.
template <class T> class GrowArray
{
public:
    GrowArray() = default;
    ~GrowArray() { Clear(); }
    GrowArray(const GrowArray&) = delete;
    GrowArray& operator=(const GrowArray&) = delete;

    int32_t GetCount() const { return m_count; }
    T& operator[](int32_t i) { return *m_data[i]; }
    const T& operator[](int32_t i) const { return *m_data[i]; }
    // A new default entry at the end; null when memory runs out.
    T* Append();
    // Drops entries beyond n or appends default ones; false when memory
    // runs out (the entries appended so far stay).
    bool Resize(int32_t n);
    void Clear();

private:
    T** m_data = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
};

template <class T> T* GrowArray<T>::Append()
{
    if (m_count == m_capacity) {
        if (m_capacity > (1 << 29)) return nullptr;
        const int32_t capacity = m_capacity == 0 ? 8 : m_capacity * 2;
        auto** grown = static_cast<T**>(detail::ValueAllocClear(int64_t(capacity) * int64_t(sizeof(T*))));
        if (!grown) return nullptr;
        for (int32_t i = 0; i < m_count; ++i) grown[i] = m_data[i];
        detail::ValueFreeVar(m_data);
        m_data = grown;
        m_capacity = capacity;
    }
    T* entry = detail::NewValueObject<T>();
    if (!entry) return nullptr;
    m_data[m_count++] = entry;
    return entry;
}

template <class T> bool GrowArray<T>::Resize(int32_t n)
{
    while (m_count > n && m_count > 0) detail::DeleteValueObject(m_data[--m_count]);
    while (m_count < n)
        if (!Append()) return false;
    return true;
}

template <class T> void GrowArray<T>::Clear()
{
    Resize(0);
    detail::ValueFreeVar(m_data);
    m_capacity = 0;
}

struct GroupedItem
{
    int32_t first = 0;
    GeValue value;
    int32_t second = 0;
    GeVector vectors[2];
    int32_t last[2] = {-1, -1};
};

struct GroupedItemGroup
{
    int32_t first = 0;
    int32_t second = 0;
    GeValue value;
    GeVector vectors[2];
    int32_t last[2] = {-1, -1};
    GrowArray<GroupedItem> items;
};

struct GroupedItemPair
{
    int32_t first = -1;
    int32_t second = 0;
};

// The first of the two leading int32 values is kept in memory only; the
// record stores the group count in its place.
class GroupedItemData
{
public:
    GroupedItemData() = default;
    ~GroupedItemData();
    GroupedItemData(const GroupedItemData&) = delete;
    GroupedItemData& operator=(const GroupedItemData&) = delete;

    // With its link; null when memory runs out.
    static GroupedItemData* Alloc();
    static void Free(GroupedItemData* record);

    bool CopyTo(GroupedItemData& destination, TransArray* table) const;
    static bool IsEqual(const GroupedItemData* a, const GroupedItemData* b);
    bool Read(HyperFile& file, int32_t level);
    bool Write(HyperFile& file) const;

    GrowArray<GroupedItemGroup> groups;
    GrowArray<GroupedItemPair> pairs[2];
    int32_t ints[2] = {0, 0};
    GeVector vectors[3];
    int32_t moreInts[7] = {-1, -1, -1, -1, -1, -1, -1};
    BaseSelect selections[2];
    GeContainer settings;
    GeAliasLink* link = nullptr;
    int32_t closing[4] = {-1, -1, -1, -1};
};

// The custom data operations of the three (installed by the registry).
CustomDataType LinkTreeDataType();
CustomDataType LinkedBitmapDataType();
CustomDataType GroupedItemDataType();

} // namespace Tessarine::c4dfile
