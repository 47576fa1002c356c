#pragma once

// Custom data values of the generic value: link lists, named and selection
// value lists, point key data (the frames of point-level animation) and
// float64 arrays. The library stores, copies, compares, reads and writes
// them; the meaning of their plain numbers is up to their users.

#include "sdk/c4dfile/AliasLink.h"
#include "sdk/c4dfile/BaseSelect.h"
#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/GeString.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/ObjectArrays.h"

#include <cstdint>

namespace Tessarine::c4dfile
{

class BaseDocument;
class BaseList2D;
class HyperFile;
class PointTag;
class SegmentTag;
class TangentTag;
class TransArray;
struct CustomDataType;

constexpr int32_t kLinkListDataId = 1009290;
constexpr int32_t kNamedValueListDataId = 1018397;
constexpr int32_t kSelectionValueListDataId = 1019655;
constexpr int32_t kPointKeyDataExId = 1029123;
constexpr int32_t kPointKeyDataId = 100004811;
constexpr int32_t kFloat64ArrayDataId = 180000104;

// ---- Link list ---------------------------------------------------------------

struct LinkListEntry
{
    GeAliasLink link;
    GeContainer settings;
    int32_t flags = 0;
    // Copied and compared, not stored in files.
    int32_t extra = 0;
};

class LinkListData
{
public:
    LinkListData() = default;
    ~LinkListData() { Free(); }
    LinkListData(const LinkListData&) = delete;
    LinkListData& operator=(const LinkListData&) = delete;

    void Free();
    // count fresh entries in place of the old ones (0 empties the list).
    bool Resize(int32_t count);
    // Appends an entry linking to the element; false when memory runs out.
    bool Append(BaseList2D* element, int32_t flags = 0);

    int32_t GetCount() const { return m_count; }
    LinkListEntry* GetEntry(int32_t index) const { return index >= 0 && index < m_count ? &m_entries[index] : nullptr; }
    // The target of an entry's link; null outside 0..count-1.
    BaseList2D* GetObject(BaseDocument* document, int32_t index) const;

    bool CopyTo(LinkListData& destination, TransArray* table) const;
    static bool IsEqual(const LinkListData* a, const LinkListData* b);
    // Entries whose links do not resolve are left out.
    bool Write(HyperFile& file) const;
    // Settings only from level 2 on.
    bool Read(HyperFile& file, int32_t level);

private:
    LinkListEntry* m_entries = nullptr;
    int32_t m_count = 0;
};

// ---- Value lists -----------------------------------------------------------

struct ValueListEntry
{
    int32_t id = 0;
    // Selection value lists only.
    int32_t extra = 0;
    GeString name;
    GeValue value;
};

// The named value list; the selection value list adds a selection, a
// settings container, a link, four int32 values and a further int32 per
// entry.
class ValueListData
{
public:
    explicit ValueListData(bool withSelection) : m_withSelection(withSelection) {}
    ~ValueListData();
    ValueListData(const ValueListData&) = delete;
    ValueListData& operator=(const ValueListData&) = delete;

    // Selection lists make their selection and link (false when memory
    // runs out).
    bool Init();
    void FreeEntries();
    bool Resize(int32_t count);
    // Appends an entry; null when memory runs out.
    ValueListEntry* Append(int32_t id, const GeString& name, const GeValue& value);

    int32_t GetCount() const { return m_count; }
    ValueListEntry* GetEntry(int32_t index) const { return index >= 0 && index < m_count ? &m_entries[index] : nullptr; }
    bool HasSelection() const { return m_withSelection; }
    BaseSelect* GetSelection() const { return m_selection; }
    GeAliasLink* GetLink() const { return m_link; }
    GeContainer& GetSettings() { return m_settings; }

    bool CopyTo(ValueListData& destination, TransArray* table) const;
    static bool IsEqual(const ValueListData* a, const ValueListData* b);
    bool Write(HyperFile& file) const;
    bool Read(HyperFile& file, int32_t level);

    int32_t first = 0;
    int32_t second = -1;
    int32_t values[4] = {-1, -1, -1, -1};

private:
    bool m_withSelection = false;
    ValueListEntry* m_entries = nullptr;
    int32_t m_count = 0;
    BaseSelect* m_selection = nullptr;
    GeContainer m_settings;
    GeAliasLink* m_link = nullptr;
};

// ---- Point key data ----------------------------------------------------------

// The points (and tangents, and with the extended kind segments) of one
// key of a point-level animation track.
class PointKeyData
{
public:
    explicit PointKeyData(bool extended) : m_extended(extended) {}
    ~PointKeyData();
    PointKeyData(const PointKeyData&) = delete;
    PointKeyData& operator=(const PointKeyData&) = delete;

    // Makes the tags; false when memory runs out.
    bool Init();

    bool IsExtended() const { return m_extended; }
    PointTag* GetPointTag() const { return m_points; }
    TangentTag* GetTangentTag() const { return m_tangents; }
    SegmentTag* GetSegmentTag() const { return m_segments; }

    bool CopyTo(PointKeyData& destination, TransArray* table) const;
    // -1, 0 or 1: point counts order first, then the bytes; a missing tag
    // on one side only differs (1); a null operand counts as equal.
    static int32_t Compare(const PointKeyData* a, const PointKeyData* b);
    bool Write(HyperFile& file) const;
    // Succeeds whatever the tags' reads gave (a failing read leaves the
    // file's error set).
    bool Read(HyperFile& file, int32_t level);

private:
    bool m_extended = false;
    PointTag* m_points = nullptr;
    TangentTag* m_tangents = nullptr;
    SegmentTag* m_segments = nullptr;
};

// ---- Float64 array -----------------------------------------------------------

using Float64Array = CDynArray<double>;

// Equal counts and equal values.
bool IsEqualFloat64Array(const Float64Array* a, const Float64Array* b);
// Replaces the array's contents with count values; false when memory runs
// out.
bool SetFloat64Array(Float64Array& array, const double* values, int32_t count);

// The data types' operations (for the custom type registry).
CustomDataType LinkListDataType();
CustomDataType NamedValueListDataType();
CustomDataType SelectionValueListDataType();
CustomDataType PointKeyDataType();
CustomDataType PointKeyDataExType();
CustomDataType Float64ArrayDataType();

} // namespace Tessarine::c4dfile
