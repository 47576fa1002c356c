/*
 * Stores, copies, compares and serialises link lists, value lists, point key tags and double
 * arrays, and wraps each kind in a CustomDataType descriptor. An object is made through the
 * descriptor's create, then filled by Read, CopyTo or an append method; the descriptor's lambdas
 * cast the void pointer back to the class and turn its bool into an int32. Read and Write of a
 * kind share one field order, so they must change together, and level decides how much Read
 * expects. Entry counts taken from a file pass CmCountFits before room is made for them.
 */
#include "sdk/c4dfile/CustomMembers.h"

#include "sdk/c4dfile/CustomDataType.h"
#include "sdk/c4dfile/Element.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/Tags.h"
#include "sdk/c4dfile/ValueSupport.h"

#include <cstring>
#include <new>

namespace Tessarine::c4dfile
{

namespace
{

// Each stored entry takes at least this many bytes of a file; counts read
// from a file are checked against the bytes left before anything is made.
constexpr int64_t kCmEntryBytes = 5;

// The product is taken in 64 bits, so a huge count cannot wrap round to a small size. With 10
// bytes per entry and 500 bytes left, 50 entries pass and 51 fail. An error the file already
// carries is kept; otherwise a count that is negative or too large marks the file as bad data.
bool CmCountFits(HyperFile& file, int32_t count, int64_t bytesEach)
{
    if (count >= 0 && int64_t(count) * bytesEach <= file.GetBytesLeft()) return true;
    if (file.GetError() == 0) file.SetError(C4D_FILE_BAD_DATA);
    return false;
}

// Reads a selection written in its chunk form.
bool CmReadSelection(HyperFile& file, BaseSelect& selection)
{
    int32_t id = 0;
    int32_t level = 0;
    // The start tag and header are consumed here because the selection's Read takes the id and
    // level as arguments.
    if (!file.ExpectValueTag(HF_TAG_CHUNK_START) || !file.ReadChunkHeader(id, level)) return false;
    if (selection.Read(&file, id, level)) return true;
    // A selection that fails without setting an error still has to leave the file marked as bad.
    if (file.GetError() == 0) file.SetError(C4D_FILE_BAD_DATA);
    return false;
}

// Links compare by the object they resolve to. A null link and a link that resolves to nothing
// both yield null here, so they count as the same target.
bool CmSameTargets(const GeAliasLink* a, const GeAliasLink* b)
{
    const BaseList2D* x = a != nullptr ? a->GetLink() : nullptr;
    const BaseList2D* y = b != nullptr ? b->GetLink() : nullptr;
    return x == y;
}

// -1, 0 or 1 for two tags' arrays: counts first, then the bytes.
template <typename Tag> int32_t CmCompareTags(const Tag* a, const Tag* b)
{
    if (a == nullptr && b == nullptr) return 0;
    // A tag missing on one side gives 1 whichever side it is, so in that case the result tells
    // equal from different but is no sort order.
    if (a == nullptr || b == nullptr) return 1;
    if (a->GetCount() != b->GetCount()) return a->GetCount() < b->GetCount() ? -1 : 1;
    if (a->GetCount() == 0 || a->GetElements() == nullptr || b->GetElements() == nullptr)
        return a->GetElements() == b->GetElements() ? 0 : 1;
    // The size is computed in 64 bits before the cast. memcmp orders raw bytes, so the sign does
    // not say which side holds the larger numbers.
    const int result =
        std::memcmp(a->GetElements(), b->GetElements(), size_t(int64_t(a->GetCount()) * Tag::kElementSize));
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

// Both tags must exist already: a missing destination is not created, the copy fails instead.
template <typename Tag> bool CmCopyTag(const Tag* source, Tag* destination, TransArray* table)
{
    if (source == nullptr || destination == nullptr) return false;
    return const_cast<Tag*>(source)->CopyTo(destination, 0, table);
}

// The tag's own data becomes the body of a chunk whose id is the stored type and whose level is 0,
// so the start and end calls must enclose tag->Write.
template <typename Tag> bool CmWriteTag(HyperFile& file, Tag* tag)
{
    if (tag == nullptr || !file.WriteChunkStart(tag->GetStoredType(), 0)) return false;
    tag->Write(&file);
    return file.WriteChunkEnd();
}

} // namespace

// ---------------------------------------------------------------- link list

void LinkListData::Free()
{
    delete[] m_entries;
    m_entries = nullptr;
    m_count = 0;
}

// The old entries are freed first, so they are lost even when the allocation fails, and the list
// is then empty. A negative count also empties the list but returns false.
bool LinkListData::Resize(int32_t count)
{
    Free();
    if (count <= 0) return count == 0;
    m_entries = new (std::nothrow) LinkListEntry[size_t(count)];
    if (m_entries == nullptr) return false;
    m_count = count;
    return true;
}

// The larger array is swapped in only once it is filled, so a failed allocation leaves the list as
// it was. Pointers obtained from GetEntry before a successful call dangle afterwards. Each call
// copies all earlier entries, so Resize is cheaper when the count is known.
bool LinkListData::Append(BaseList2D* element, int32_t flags)
{
    auto* entries = new (std::nothrow) LinkListEntry[size_t(m_count) + 1];
    if (entries == nullptr) return false;
    for (int32_t i = 0; i < m_count; ++i) {
        m_entries[i].link.CopyTo(entries[i].link, nullptr);
        entries[i].settings = m_entries[i].settings;
        entries[i].flags = m_entries[i].flags;
        entries[i].extra = m_entries[i].extra;
    }
    entries[m_count].link.SetLink(element);
    entries[m_count].flags = flags;
    delete[] m_entries;
    m_entries = entries;
    ++m_count;
    return true;
}

BaseList2D* LinkListData::GetObject(BaseDocument*, int32_t index) const
{
    const LinkListEntry* entry = GetEntry(index);
    return entry != nullptr ? entry->link.GetLink() : nullptr;
}

bool LinkListData::CopyTo(LinkListData& destination, TransArray* table) const
{
    // Copying a list onto itself must stop here, since Resize would free the entries before they
    // are read.
    if (&destination == this) return true;
    if (!destination.Resize(m_count)) return false;
    for (int32_t i = 0; i < m_count; ++i) {
        LinkListEntry& target = destination.m_entries[i];
        target.flags = m_entries[i].flags;
        m_entries[i].link.CopyTo(target.link, table);
        m_entries[i].settings.CopyTo(target.settings, 0, table);
        target.extra = m_entries[i].extra;
    }
    return true;
}

// Two null lists are unequal here. Entries are compared pairwise by index, so order matters, and
// two unresolved links match if flags, settings and extra agree.
bool LinkListData::IsEqual(const LinkListData* a, const LinkListData* b)
{
    if (a == nullptr || b == nullptr || a->m_count != b->m_count) return false;
    for (int32_t i = 0; i < a->m_count; ++i) {
        const LinkListEntry& x = a->m_entries[i];
        const LinkListEntry& y = b->m_entries[i];
        if (x.flags != y.flags || !CmSameTargets(&x.link, &y.link) || !x.settings.IsEqual(y.settings) ||
            x.extra != y.extra)
            return false;
    }
    return true;
}

bool LinkListData::Write(HyperFile& file) const
{
    // The count leads the record, so resolved links are counted before anything is written, and
    // both later loops must skip by the same test. With three entries of which the middle one is
    // unresolved, the output is 2, flags and link of entries 0 and 2, then settings of entries 0
    // and 2. Reading it back gives two entries, so the last one moves from index 2 to 1.
    int32_t resolved = 0;
    for (int32_t i = 0; i < m_count; ++i)
        if (m_entries[i].link.GetLink() != nullptr) ++resolved;
    if (!file.WriteInt32(resolved)) return false;
    for (int32_t i = 0; i < m_count; ++i) {
        if (m_entries[i].link.GetLink() == nullptr) continue;
        if (!file.WriteInt32(m_entries[i].flags) || !m_entries[i].link.WriteRecord(file)) return false;
    }
    for (int32_t i = 0; i < m_count; ++i) {
        if (m_entries[i].link.GetLink() == nullptr) continue;
        if (!file.WriteContainer(m_entries[i].settings)) return false;
    }
    return true;
}

bool LinkListData::Read(HyperFile& file, int32_t level)
{
    int32_t count = 0;
    // Flags and link are the least an entry stores, hence 2 * 5 = 10 bytes each; settings are not
    // counted because records below level 2 have none. A failure further down returns false with
    // the list already resized and perhaps partly filled.
    if (!file.ReadInt32(count) || !CmCountFits(file, count, 2 * kCmEntryBytes) || !Resize(count)) return false;
    for (int32_t i = 0; i < count; ++i)
        if (!file.ReadInt32(m_entries[i].flags) || !m_entries[i].link.ReadRecord(file)) return false;
    // Settings form a block of their own after all flags and links. Below level 2 the entries keep
    // the containers they were constructed with.
    if (level >= 2)
        for (int32_t i = 0; i < count; ++i)
            if (!file.ReadContainer(m_entries[i].settings, true)) return false;
    return true;
}

// ---------------------------------------------------------------- value lists

ValueListData::~ValueListData()
{
    FreeEntries();
    delete m_selection;
    delete m_link;
}

// Only absent parts are created, so repeated calls keep what is there; CopyTo and Read rely on
// that. If one allocation fails, the other part stays with the object and the destructor deletes
// it. Plain lists keep both pointers null.
bool ValueListData::Init()
{
    if (!m_withSelection) return true;
    if (m_selection == nullptr) m_selection = new (std::nothrow) BaseSelect;
    if (m_link == nullptr) m_link = new (std::nothrow) GeAliasLink;
    return m_selection != nullptr && m_link != nullptr;
}

void ValueListData::FreeEntries()
{
    delete[] m_entries;
    m_entries = nullptr;
    m_count = 0;
}

// Only the entries are replaced; first, second, the selection, the settings and the link stay as
// they are.
bool ValueListData::Resize(int32_t count)
{
    FreeEntries();
    if (count <= 0) return count == 0;
    m_entries = new (std::nothrow) ValueListEntry[size_t(count)];
    if (m_entries == nullptr) return false;
    m_count = count;
    return true;
}

// The returned pointer holds until the entry array is next replaced or freed, for instance by
// another Append. On null the list is unchanged.
ValueListEntry* ValueListData::Append(int32_t id, const GeString& name, const GeValue& value)
{
    auto* entries = new (std::nothrow) ValueListEntry[size_t(m_count) + 1];
    if (entries == nullptr) return nullptr;
    for (int32_t i = 0; i < m_count; ++i) entries[i] = m_entries[i];
    ValueListEntry& entry = entries[m_count];
    entry.id = id;
    // Name and value are assigned before the old array is deleted, so the arguments may refer to
    // an entry of this same list.
    entry.name = name;
    entry.value = value;
    delete[] m_entries;
    m_entries = entries;
    return &m_entries[m_count++];
}

bool ValueListData::CopyTo(ValueListData& destination, TransArray* table) const
{
    if (&destination == this) return true;
    destination.FreeEntries();
    // A plain list without entries only empties the destination, which keeps its own first and
    // second. A selection list passes them on even when it has no entries.
    if (m_count > 0 || m_withSelection) {
        destination.first = first;
        destination.second = second;
        if (!destination.Resize(m_count)) return false;
        for (int32_t i = 0; i < m_count; ++i) {
            ValueListEntry& target = destination.m_entries[i];
            target.id = m_entries[i].id;
            target.extra = m_entries[i].extra;
            target.name = m_entries[i].name;
            if (!m_entries[i].value.CopyTo(target.value, table)) return false;
        }
    }
    // Between a plain list and a selection list only the shared part is copied, and that counts as
    // success.
    if (!m_withSelection || !destination.m_withSelection) return true;
    // The destination's link and selection are dereferenced below, so Init first makes whichever
    // is missing.
    if (!destination.Init()) return false;
    for (int32_t i = 0; i < 4; ++i) destination.values[i] = values[i];
    m_settings.CopyTo(destination.m_settings, 0, table);
    if (m_link != nullptr) m_link->CopyTo(*destination.m_link, table);
    return m_selection == nullptr || m_selection->CopyTo(*destination.m_selection);
}

bool ValueListData::IsEqual(const ValueListData* a, const ValueListData* b)
{
    // A null operand counts as equal, the opposite of LinkListData::IsEqual.
    if (a == nullptr || b == nullptr) return true;
    if (a->m_count != b->m_count || a->first != b->first || a->second != b->second ||
        (a->m_entries == nullptr) != (b->m_entries == nullptr))
        return false;
    for (int32_t i = 0; i < a->m_count; ++i) {
        const ValueListEntry& x = a->m_entries[i];
        const ValueListEntry& y = b->m_entries[i];
        if (x.id != y.id || !x.value.IsEqual(y.value) || x.name.Differs(y.name)) return false;
        // The kind of a decides whether extra and the selection parts below are compared; for
        // plain lists extra is neither compared nor stored.
        if (a->m_withSelection && x.extra != y.extra) return false;
    }
    if (!a->m_withSelection) return true;
    for (int32_t i = 0; i < 4; ++i)
        if (a->values[i] != b->values[i]) return false;
    return BaseSelect::IsEqual(a->m_selection, b->m_selection) && a->m_settings.IsEqual(b->m_settings) &&
           CmSameTargets(a->m_link, b->m_link);
}

bool ValueListData::Write(HyperFile& file) const
{
    if (m_count > 0 && m_entries == nullptr) return false;
    // second goes out ahead of first, and Read takes them back in that order.
    if (!file.WriteInt32(m_count) || !file.WriteInt32(second) || !file.WriteInt32(first)) return false;
    if (m_withSelection && (m_selection == nullptr || !m_selection->Write(&file))) return false;
    for (int32_t i = 0; i < m_count; ++i) {
        // The value is stored through a container that holds it under id 0; Read fetches it from
        // the same id.
        GeContainer holder;
        holder.SetValue(0, m_entries[i].value);
        if (!file.WriteContainer(holder) || !file.WriteString(m_entries[i].name) || !file.WriteInt32(m_entries[i].id))
            return false;
        if (m_withSelection && !file.WriteInt32(m_entries[i].extra)) return false;
    }
    if (!m_withSelection) return true;
    // Link, settings and the four numbers form the tail of a selection record, which Read takes
    // only from level 1 on.
    if (m_link == nullptr || !m_link->WriteRecord(file) || !file.WriteContainer(m_settings)) return false;
    for (int32_t value : values)
        if (!file.WriteInt32(value)) return false;
    return true;
}

bool ValueListData::Read(HyperFile& file, int32_t level)
{
    int32_t count = 0;
    // Container, name and id are the least an entry stores, hence 3 * 5 = 15 bytes: 100 entries
    // need 1500 bytes left. The extra number of selection lists is left out, so the check is a
    // lower bound for both kinds.
    if (!file.ReadInt32(count) || !CmCountFits(file, count, 3 * kCmEntryBytes) || !Resize(count) ||
        !file.ReadInt32(second) || !file.ReadInt32(first))
        return false;
    // Init has to come first, because the selection here and the link further down are used
    // without a null check.
    if (m_withSelection && (!Init() || !CmReadSelection(file, *m_selection))) return false;
    for (int32_t i = 0; i < count; ++i) {
        GeContainer holder;
        ValueListEntry& entry = m_entries[i];
        if (!file.ReadContainer(holder, true) || !file.ReadString(entry.name) || !file.ReadInt32(entry.id))
            return false;
        if (m_withSelection && !file.ReadInt32(entry.extra)) return false;
        entry.value = holder.GetValue(0);
    }
    // A selection record of level 0 ends here, and link, settings and values keep what the object
    // held before.
    if (!m_withSelection || level < 1) return true;
    if (!m_link->ReadRecord(file) || !file.ReadContainer(m_settings, true)) return false;
    for (int32_t& value : values)
        if (!file.ReadInt32(value)) return false;
    return true;
}

// ---------------------------------------------------------------- point key data

PointKeyData::~PointKeyData()
{
    delete m_points;
    delete m_tangents;
    delete m_segments;
}

// Segments are made only for the extended kind. After a failure the tags already made stay owned
// by the object, so deleting it frees them.
bool PointKeyData::Init()
{
    if (m_points == nullptr) m_points = new (std::nothrow) PointTag;
    if (m_tangents == nullptr) m_tangents = new (std::nothrow) TangentTag;
    if (m_extended && m_segments == nullptr) m_segments = new (std::nothrow) SegmentTag;
    return m_points != nullptr && m_tangents != nullptr && (!m_extended || m_segments != nullptr);
}

bool PointKeyData::CopyTo(PointKeyData& destination, TransArray* table) const
{
    if (&destination == this) return true;
    // The destination's tags must already have been made by Init. An extended source needs an
    // extended destination: with a plain one the null segment tag turns the result false after
    // points and tangents have been copied.
    if (!CmCopyTag(m_points, destination.m_points, table) || !CmCopyTag(m_tangents, destination.m_tangents, table))
        return false;
    return !m_extended || CmCopyTag(m_segments, destination.m_segments, table);
}

int32_t PointKeyData::Compare(const PointKeyData* a, const PointKeyData* b)
{
    if (a == nullptr || b == nullptr) return 0;
    // The first tag that differs decides. When only one side is extended and has its segment tag,
    // the other side's is null, so such a pair never compares as 0.
    if (const int32_t points = CmCompareTags(a->m_points, b->m_points); points != 0) return points;
    if (const int32_t tangents = CmCompareTags(a->m_tangents, b->m_tangents); tangents != 0) return tangents;
    if (a->m_extended || b->m_extended) return CmCompareTags(a->m_segments, b->m_segments);
    return 0;
}

bool PointKeyData::Write(HyperFile& file) const
{
    if (!CmWriteTag(file, m_points) || !CmWriteTag(file, m_tangents)) return false;
    return !m_extended || CmWriteTag(file, m_segments);
}

bool PointKeyData::Read(HyperFile& file, int32_t level)
{
    // A negative level succeeds without reading, and the tags stay unchanged. Otherwise the tags
    // are read in the order Write uses: points, tangents, segments.
    if (level < 0) return true;
    if (m_points != nullptr) m_points->ReadObject(&file, true);
    if (m_tangents != nullptr) m_tangents->ReadObject(&file, true);
    if (m_extended && m_segments != nullptr) m_segments->ReadObject(&file, true);
    return true;
}

// ---------------------------------------------------------------- float64 arrays

bool IsEqualFloat64Array(const Float64Array* a, const Float64Array* b)
{
    // This test precedes the pointer test, so null is unequal even to null.
    if (a == nullptr || b == nullptr) return false;
    if (a == b) return true;
    if (a->GetCount() != b->GetCount()) return false;
    // Bytes are compared, not numbers: 0.0 and -0.0 differ, while two NaNs with the same bits are
    // equal.
    return a->GetCount() == 0 ||
           std::memcmp(a->GetData(), b->GetData(), size_t(a->GetCount()) * sizeof(double)) == 0;
}

bool SetFloat64Array(Float64Array& array, const double* values, int32_t count)
{
    // Bad arguments are refused before the old contents are touched.
    if (count < 0 || (count > 0 && values == nullptr)) return false;
    // Setting an array to its own contents must return here, because Free would release the source
    // before memcpy reads it.
    if (array.GetData() == values && array.GetCount() == count) return true;
    array.Free();
    if (count == 0) return true;
    if (!array.MakeRoom(count, false)) return false;
    std::memcpy(array.GetData(), values, size_t(count) * sizeof(double));
    return array.SetCount(count);
}

// ---------------------------------------------------------------- data types

namespace
{

// Counterpart of NewValueObject in the create functions. T must be the type the object was created
// as, since a void pointer carries no type to check.
template <typename T> void CmRelease(void* object)
{
    detail::DeleteValueObject(static_cast<T*>(object));
}

void* CmCreateLinkList() { return detail::NewValueObject<LinkListData>(); }

void* CmCreateValueList(bool withSelection)
{
    auto* list = detail::NewValueObject<ValueListData>(withSelection);
    // A list whose Init fails is deleted at once, so a non-null result of the selection kind owns
    // both its selection and its link.
    if (list != nullptr && !list->Init()) {
        detail::DeleteValueObject(list);
        return nullptr;
    }
    return list;
}

void* CmCreatePointKeys(bool extended)
{
    auto* keys = detail::NewValueObject<PointKeyData>(extended);
    // As with value lists, a half-built object is never returned, which gives PointKeyData::CopyTo
    // the tags it needs on both sides.
    if (keys != nullptr && !keys->Init()) {
        detail::DeleteValueObject(keys);
        return nullptr;
    }
    return keys;
}

void* CmCreateFloat64Array() { return detail::NewValueObject<Float64Array>(); }

} // namespace

// The lambdas capture nothing, so they convert to the descriptor's plain function pointers. copy,
// read and write check for null before they dereference; compare hands null on, because IsEqual
// deals with it.
CustomDataType LinkListDataType()
{
    CustomDataType type;
    type.id = kLinkListDataId;
    type.create = CmCreateLinkList;
    type.release = CmRelease<LinkListData>;
    type.copy = [](const void* source, void* destination, TransArray* table) -> int32_t {
        if (source == nullptr || destination == nullptr) return 0;
        return static_cast<const LinkListData*>(source)->CopyTo(*static_cast<LinkListData*>(destination), table);
    };
    type.compare = [](const void* a, const void* b) -> int32_t {
        return LinkListData::IsEqual(static_cast<const LinkListData*>(a), static_cast<const LinkListData*>(b));
    };
    type.read = [](void* object, HyperFile& file, int32_t level) -> int32_t {
        return object != nullptr && static_cast<LinkListData*>(object)->Read(file, level);
    };
    type.write = [](const void* object, HyperFile& file) -> int32_t {
        return object != nullptr && static_cast<const LinkListData*>(object)->Write(file);
    };
    return type;
}

namespace
{

// Both value list kinds share these operations, since ValueListData branches on its own flag; only
// id and create differ.
CustomDataType CmValueListType(int32_t id, void* (*create)())
{
    CustomDataType type;
    type.id = id;
    type.create = create;
    type.release = CmRelease<ValueListData>;
    type.copy = [](const void* source, void* destination, TransArray* table) -> int32_t {
        if (source == nullptr || destination == nullptr) return 0;
        return static_cast<const ValueListData*>(source)->CopyTo(*static_cast<ValueListData*>(destination), table);
    };
    type.compare = [](const void* a, const void* b) -> int32_t {
        return ValueListData::IsEqual(static_cast<const ValueListData*>(a), static_cast<const ValueListData*>(b));
    };
    type.read = [](void* object, HyperFile& file, int32_t level) -> int32_t {
        return object != nullptr && static_cast<ValueListData*>(object)->Read(file, level);
    };
    type.write = [](const void* object, HyperFile& file) -> int32_t {
        return object != nullptr && static_cast<const ValueListData*>(object)->Write(file);
    };
    return type;
}

CustomDataType CmPointKeyType(int32_t id, void* (*create)())
{
    CustomDataType type;
    type.id = id;
    type.create = create;
    type.release = CmRelease<PointKeyData>;
    type.copy = [](const void* source, void* destination, TransArray* table) -> int32_t {
        if (source == nullptr || destination == nullptr) return 0;
        return static_cast<const PointKeyData*>(source)->CopyTo(*static_cast<PointKeyData*>(destination), table);
    };
    type.compare = [](const void* a, const void* b) -> int32_t {
        // Compare gives 0 for equal data while the descriptor wants non-zero for equal, hence the
        // test: 0 becomes 1, and -1 or 1 becomes 0.
        return PointKeyData::Compare(static_cast<const PointKeyData*>(a), static_cast<const PointKeyData*>(b)) == 0;
    };
    type.read = [](void* object, HyperFile& file, int32_t level) -> int32_t {
        return object != nullptr && static_cast<PointKeyData*>(object)->Read(file, level);
    };
    type.write = [](const void* object, HyperFile& file) -> int32_t {
        return object != nullptr && static_cast<const PointKeyData*>(object)->Write(file);
    };
    return type;
}

} // namespace

CustomDataType NamedValueListDataType()
{
    // create takes no arguments, so the kind is fixed inside the lambda.
    return CmValueListType(kNamedValueListDataId, [] { return CmCreateValueList(false); });
}

CustomDataType SelectionValueListDataType()
{
    return CmValueListType(kSelectionValueListDataId, [] { return CmCreateValueList(true); });
}

CustomDataType PointKeyDataType()
{
    return CmPointKeyType(kPointKeyDataId, [] { return CmCreatePointKeys(false); });
}

CustomDataType PointKeyDataExType()
{
    return CmPointKeyType(kPointKeyDataExId, [] { return CmCreatePointKeys(true); });
}

CustomDataType Float64ArrayDataType()
{
    CustomDataType type;
    type.id = kFloat64ArrayDataId;
    type.create = CmCreateFloat64Array;
    type.release = CmRelease<Float64Array>;
    type.copy = [](const void* source, void* destination, TransArray*) -> int32_t {
        if (source == nullptr || destination == nullptr) return 0;
        const auto* from = static_cast<const Float64Array*>(source);
        return SetFloat64Array(*static_cast<Float64Array*>(destination), from->GetData(), from->GetCount());
    };
    // By content: two arrays of the same values are equal.
    type.compare = [](const void* a, const void* b) -> int32_t {
        return IsEqualFloat64Array(static_cast<const Float64Array*>(a), static_cast<const Float64Array*>(b));
    };
    type.read = [](void* object, HyperFile& file, int32_t level) -> int32_t {
        auto* array = static_cast<Float64Array*>(object);
        if (array == nullptr) return 0;
        // Emptied first, so old values do not survive a record that is empty, has a bad count or
        // has another level. Levels other than 1 count as a successful read of an empty array.
        array->SetCount(0);
        if (level != 1) return 1;
        int32_t count = 0;
        // An element takes 8 bytes, so 1000 elements need 8000 bytes left before room is made.
        if (!file.ReadInt32(count) || !CmCountFits(file, count, int64_t(sizeof(double)))) return 0;
        if (count == 0) return 1;
        if (!array->MakeRoom(count, false) ||
            !file.ReadArray(array->GetData(), HF_ARRAY_DOUBLE, int32_t(sizeof(double)), count))
            return 0;
        return array->SetCount(count);
    };
    type.write = [](const void* object, HyperFile& file) -> int32_t {
        const auto* array = static_cast<const Float64Array*>(object);
        if (array == nullptr || !file.WriteInt32(array->GetCount())) return 0;
        // WriteArray is called for an empty array too, and kNone gives it a valid address to go
        // with the count of 0.
        static const double kNone = 0.0;
        const double* values = array->GetCount() > 0 ? array->GetData() : &kNone;
        return file.WriteArray(values, HF_ARRAY_DOUBLE, int32_t(sizeof(double)), array->GetCount());
    };
    return type;
}

} // namespace Tessarine::c4dfile
