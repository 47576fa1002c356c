#pragma once

// The class data of a skin object, the deformer that binds point objects to
// joints. It keeps one binding per deformed object: a link to the object
// and the object's points as they were when it was bound (the bind pose).
// The weights live in the objects' weight tags (WeightTagData.h).
//
// LinkEntryArray is the growable array of link entries that the skin's
// bindings and the weight tag's joints and link lists share: entries are
// held by value in host memory, a new entry is default-constructed and
// releasing one runs its destructor (which frees its payload and deletes
// its link).

#include "sdk/c4dfile/AliasLink.h"
#include "sdk/c4dfile/Element.h"
#include "sdk/c4dfile/GeVector.h"
#include "sdk/c4dfile/Host.h"

#include <cstdint>
#include <new>
#include <utility>

namespace Tessarine::c4dfile
{

class BaseObject;

constexpr int32_t kTypeSkin = 1019363;
constexpr int32_t kTypeWeightTag = 1019365;

// Skin parameter ids.
enum : int32_t {
    kSkinStored2000 = 2000,
    kSkinStored2001 = 2001,
    kSkinStored2002 = 2002,
    kSkinObjectList = 2004,
    kSkinBindState = 2005,
    kSkinBindTrigger = 2006,
    kSkinStored2007 = 2007,
    kSkinStored2008 = 2008,
    kSkinFlagPair = 2009,
};

// Bits of SkinObjectData::GetFlags.
enum : int32_t {
    kSkinFlagCopied = 0x1,
    kSkinFlagRead = 0x2,
};

// The id of an entry that was made or copied here.
constexpr uint32_t kLinkEntryNewId = 0xFFFFFFFFu;

template <typename T> class LinkEntryArray
{
public:
    LinkEntryArray() = default;
    ~LinkEntryArray() { Free(); }
    LinkEntryArray(const LinkEntryArray&) = delete;
    LinkEntryArray& operator=(const LinkEntryArray&) = delete;
    LinkEntryArray(LinkEntryArray&& source) noexcept
        : m_items(source.m_items), m_capacity(source.m_capacity), m_count(source.m_count)
    {
        source.m_items = nullptr;
        source.m_capacity = 0;
        source.m_count = 0;
    }

    // Appends a new entry; when the array is full the capacity doubles (8
    // from 0). False when memory runs out (the array unchanged).
    bool Append()
    {
        if (m_count == m_capacity && !Relocate(m_capacity == 0 ? 8 : m_capacity * 2, -1)) return false;
        new (&m_items[m_count]) T();
        ++m_count;
        return true;
    }
    // Releases entry i; the storage halves when it is at least twice as
    // large as needed and above 8 entries. False for an index outside the
    // array or when the smaller storage cannot be had (nothing changed).
    bool RemoveAt(int32_t index)
    {
        if (index < 0 || index >= m_count) return false;
        if (m_capacity / 2 >= m_count && m_capacity > 8) return Relocate(m_capacity / 2, index);
        m_items[index].~T();
        for (int32_t i = index; i + 1 < m_count; ++i) {
            new (&m_items[i]) T(std::move(m_items[i + 1]));
            m_items[i + 1].~T();
        }
        --m_count;
        return true;
    }
    // Releases every entry; the storage stays.
    void Clear()
    {
        for (int32_t i = 0; i < m_count; ++i) m_items[i].~T();
        m_count = 0;
    }
    void Free()
    {
        Clear();
        HostFree(m_items);
        m_capacity = 0;
    }
    // Exactly n entries: the capacity becomes n when smaller, entries beyond
    // n are released, missing ones appended new. False when memory runs out.
    bool SetCount(int32_t n)
    {
        if (n < 0) return false;
        if (m_capacity < n && !Relocate(n, -1)) return false;
        while (m_count > n) m_items[--m_count].~T();
        while (m_count < n) {
            new (&m_items[m_count]) T();
            ++m_count;
        }
        return true;
    }

    int32_t GetCount() const { return m_count; }
    int32_t GetCapacity() const { return m_capacity; }
    T* Get(int32_t index) { return (index >= 0 && index < m_count) ? &m_items[index] : nullptr; }
    const T* Get(int32_t index) const { return (index >= 0 && index < m_count) ? &m_items[index] : nullptr; }
    T& operator[](int32_t index) { return m_items[index]; }
    const T& operator[](int32_t index) const { return m_items[index]; }

private:
    // New storage of `capacity` entries holding the entries, entry `skip`
    // released instead of moved (-1: none); the count becomes the number
    // moved. False when memory runs out (nothing changed).
    bool Relocate(int32_t capacity, int32_t skip)
    {
        auto* items = static_cast<T*>(HostAllocClear(int64_t(capacity) * int64_t(sizeof(T))));
        if (items == nullptr) return false;
        int32_t to = 0;
        for (int32_t i = 0; i < m_count; ++i) {
            if (i != skip) new (&items[to++]) T(std::move(m_items[i]));
            m_items[i].~T();
        }
        HostFree(m_items);
        m_items = items;
        m_capacity = capacity;
        m_count = to;
        return true;
    }

    T* m_items = nullptr;
    int32_t m_capacity = 0;
    int32_t m_count = 0;
};

// Gives dest a link when src has one, copies the link target through the
// link's CopyTo with the table (or clears dest's target when src has no
// link), then copies the id. False when dest's link cannot be made (its id
// then becomes new).
template <typename Entry> bool CopyLinkEntry(Entry& dest, const Entry& src, TransArray* table)
{
    if (src.link != nullptr && dest.link == nullptr) {
        dest.link = GeAliasLink::Alloc();
        if (dest.link == nullptr) {
            dest.id = kLinkEntryNewId;
            return false;
        }
    }
    if (src.link != nullptr) src.link->CopyTo(*dest.link, table);
    else if (dest.link != nullptr) dest.link->Clear();
    dest.id = src.id;
    return true;
}

// One bound object of a skin.
struct SkinBinding
{
    SkinBinding() = default;
    SkinBinding(SkinBinding&& source) noexcept;
    SkinBinding& operator=(SkinBinding&&) = delete;
    ~SkinBinding();

    GeAliasLink* link = nullptr; // owned
    uint32_t id = kLinkEntryNewId;
    GeVector* points = nullptr; // owned (host memory)
    int32_t pointCount = 0;

    void FreePoints();
};

class SkinObjectData : public NodeData
{
public:
    SkinObjectData() = default;
    ~SkinObjectData() override;
    SkinObjectData(const SkinObjectData&) = delete;
    SkinObjectData& operator=(const SkinObjectData&) = delete;

    void Write(HyperFile* file) override;
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;
    // Rebinds for ids 2005 and 2006 (see Rebind); false for every id, so
    // that the owner stores the value.
    bool SetParameter(const ParameterId& id, const GeValue& value) override;
    int32_t GetStoredLevel() const override { return 1; }
    bool Init() override;
    bool ReadData(HyperFile* file, int32_t chunkId, int32_t level) override;
    bool Execute() override { return false; }

    int32_t GetFlags() const { return m_flags; }
    LinkEntryArray<SkinBinding>& GetBindings() { return m_bindings; }
    const LinkEntryArray<SkinBinding>& GetBindings() const { return m_bindings; }
    // A new binding of `object` with a copy of its current points; false
    // when memory runs out.
    bool AddBinding(BaseObject* object);

    // The rebinding: keeps the bindings whose object is still listed (by a
    // weight tag in the object list 2004) with an unchanged point count,
    // binds the listed objects that have none, and puts every bound object
    // back into its bind pose. Runs only while the owner holds 2005 = 0 and
    // a 2006 that is not 0; answers whether it ran to its end.
    bool Rebind();

private:
    int32_t m_flags = 0;
    LinkEntryArray<SkinBinding> m_bindings;
};

// The points of a point object (5100, 5101, 5156), null and 0 otherwise.
GeVector* PointsOfObject(BaseObject* object, int32_t& count);

} // namespace Tessarine::c4dfile
