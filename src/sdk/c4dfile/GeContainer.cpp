/*
 * Implements an id-keyed value list as a singly linked chain with head and tail pointers. Typed
 * setters wrap their argument in a GeValue and go through SetValue, which updates the first
 * matching entry or appends one; typed getters go through FindEntry. Edits advance a change
 * counter through Touch, and path access descends from a container into nested ones. The chain
 * owns its entries, so pointers and references to stored values hold only until the entry is
 * removed or the container is cleared.
 */
#include "sdk/c4dfile/GeContainer.h"

#include "sdk/c4dfile/ValueSupport.h"

#include <cstring>
#include <new>
#include <utility>

namespace Tessarine::c4dfile {

namespace {

constexpr std::int32_t kSiteSameContainer = 5282;

// Doubles whose bit patterns, read as signed 64-bit integers, are at most
// 7 apart count as unchanged.
bool IsNear(double a, double b)
{
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    // Two 64-bit patterns of opposite sign can differ by more than 64 bits hold, hence the wider
    // type. 1.0 and the next larger double differ by 1 and count as near; 0.0 and -0.0 are 2^63
    // apart and do not.
    const __int128 difference = static_cast<__int128>(x) - static_cast<__int128>(y);
    return difference >= -7 && difference <= 7;
}

bool IsNear(const GeVector& a, const GeVector& b) { return IsNear(a.x, b.x) && IsNear(a.y, b.y) && IsNear(a.z, b.z); }

// The vector component a path level names: 1000 x, 1001 y, 1002 z.
double* Component(GeVector& v, std::int32_t id)
{
    switch (id) {
    case 1000:
        return &v.x;
    case 1001:
        return &v.y;
    case 1002:
        return &v.z;
    default:
        return nullptr;
    }
}

} // namespace

void* GeContainer::operator new(std::size_t size)
{
    // This form must throw, since a plain new expression would run the constructor on whatever it
    // returns. With the nothrow form below, null makes the constructor be skipped.
    if (void* block = detail::ValueAlloc(static_cast<std::int64_t>(size))) return block;
    throw std::bad_alloc();
}

void* GeContainer::operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return detail::ValueAlloc(static_cast<std::int64_t>(size));
}

void GeContainer::operator delete(void* block) noexcept { detail::ValueFree(block); }

// The member initializers have already made this an empty list, which CopyTo needs because it
// first deletes the destination's entries. The change count starts at 0 and is not taken from the
// source.
GeContainer::GeContainer(const GeContainer& source) { source.CopyTo(*this, 0, nullptr); }

void GeContainer::FreeAll()
{
    GeContainerEntry* entry = head;
    while (entry) {
        GeContainerEntry* next = entry->next;
        detail::DeleteValueObject(entry);
        // Counted once per entry: clearing three entries advances the counter by 3, and clearing
        // an empty list leaves it alone.
        Touch();
        entry = next;
    }
    head = nullptr;
    tail = nullptr;
}

GeContainerEntry* GeContainer::AppendEntry(std::int32_t entryId, const GeValue& value, TransArray* table)
{
    auto* entry = detail::NewValueObject<GeContainerEntry>();
    if (!entry) return nullptr;
    entry->id = entryId < 0 ? -1 : entryId;
    // A false result from CopyTo is accepted when the source's stored type is ValueEmpty, so empty
    // values can be entries too. Otherwise the entry is discarded before it is linked, which
    // leaves the list and its counter as they were.
    if (!value.CopyTo(entry->value, table) && value.GetStoredType() != ValueEmpty) {
        detail::DeleteValueObject(entry);
        return nullptr;
    }
    if (tail) tail->next = entry;
    else head = entry;
    tail = entry;
    Touch();
    return entry;
}

void GeContainer::CopyTo(GeContainer& destination, std::int32_t, TransArray* table) const
{
    // Without this test a self-copy would delete the entries it is about to read. For the same
    // reason the source must not be held by one of the destination's entries.
    if (&destination == this) return;
    destination.id = id;
    GeContainerEntry* entry = destination.head;
    while (entry) {
        GeContainerEntry* next = entry->next;
        detail::DeleteValueObject(entry);
        entry = next;
    }
    destination.head = nullptr;
    destination.tail = nullptr;
    for (const GeContainerEntry* from = head; from; from = from->next)
        destination.AppendEntry(from->id, from->value, table);
    // AppendEntry has counted each new entry; this extra step makes even a copy of an empty list
    // register. Copying two entries advances the destination's counter by 3.
    destination.Touch();
}

void GeContainer::Assign(const GeContainer& source) { source.CopyTo(*this, 0, nullptr); }

GeContainer* GeContainer::Clone(TransArray* table) const
{
    auto* copy = new (std::nothrow) GeContainer(id);
    if (!copy) return nullptr;
    CopyTo(*copy, 0, table);
    return copy;
}

GeContainerEntry* GeContainer::FindEntry(std::int32_t entryId) const
{
    // The first match wins, so later entries with the same id stay hidden. Negative ids are stored
    // as -1, so a search for -5 finds nothing.
    for (GeContainerEntry* entry = head; entry; entry = entry->next)
        if (entry->id == entryId) return entry;
    return nullptr;
}

const GeValue& GeContainer::GetValue(std::int32_t entryId) const
{
    const GeContainerEntry* entry = FindEntry(entryId);
    return entry ? entry->value : EmptyValue();
}

void* GeContainer::GetCustomData(std::int32_t entryId, std::int32_t type) const
{
    return GetValue(entryId).GetCustomData(type);
}

std::int32_t GeContainer::GetIndex(std::int32_t entryId) const
{
    std::int32_t index = 0;
    for (const GeContainerEntry* entry = head; entry; entry = entry->next, ++index)
        if (entry->id == entryId) return index;
    return -1;
}

std::int32_t GeContainer::GetIdAt(std::int32_t index) const
{
    if (index < 0) return -1;
    const GeContainerEntry* entry = head;
    while (entry && index > 0) {
        entry = entry->next;
        --index;
    }
    // An entry added under a negative id has the real id -1, so -1 does not prove that the index
    // is past the end.
    return entry ? entry->id : -1;
}

std::int32_t GeContainer::GetCount() const
{
    std::int32_t count = 0;
    for (const GeContainerEntry* entry = head; entry; entry = entry->next) ++count;
    return count;
}

GeContainer* GeContainer::GetContainerInstance(std::int32_t entryId) const
{
    const GeContainerEntry* entry = FindEntry(entryId);
    return entry ? entry->value.GetContainer() : nullptr;
}

std::int32_t GeContainer::GetInt32(std::int32_t entryId, std::int32_t fallback) const
{
    const GeContainerEntry* entry = FindEntry(entryId);
    // The fallback covers only a missing id. An entry of another type is still asked for an int32
    // and its answer is returned. The other getters with a fallback follow the same rule.
    return entry ? entry->value.GetInt32() : fallback;
}

bool GeContainer::GetBool(std::int32_t entryId, bool fallback) const
{
    const GeContainerEntry* entry = FindEntry(entryId);
    return entry ? entry->value.GetInt32() != 0 : fallback;
}

double GeContainer::GetFloat(std::int32_t entryId, double fallback) const
{
    const GeContainerEntry* entry = FindEntry(entryId);
    return entry ? entry->value.GetFloat() : fallback;
}

std::int64_t GeContainer::GetInt64(std::int32_t entryId, std::int64_t fallback) const
{
    const GeContainerEntry* entry = FindEntry(entryId);
    return entry ? entry->value.GetInt64() : fallback;
}

GeVector GeContainer::GetVector(std::int32_t entryId, const GeVector& fallback) const
{
    const GeContainerEntry* entry = FindEntry(entryId);
    return entry ? entry->value.GetVector() : fallback;
}

GeString GeContainer::GetString(std::int32_t entryId, const GeString& fallback) const
{
    const GeContainerEntry* entry = FindEntry(entryId);
    return entry ? entry->value.GetString() : fallback;
}

GeFilename GeContainer::GetFilename(std::int32_t entryId, const GeFilename& fallback) const
{
    const GeContainerEntry* entry = FindEntry(entryId);
    return entry ? entry->value.GetFilename() : fallback;
}

BaseList2D* GeContainer::GetLinkedElement(std::int32_t entryId) const
{
    const GeContainerEntry* entry = FindEntry(entryId);
    return entry ? entry->value.GetLinkedElement() : nullptr;
}

GeValue* GeContainer::InsertValue(std::int32_t entryId, const GeValue& value)
{
    // Appends without a look-up, so an id already present gets a second entry that look-ups do not
    // reach while the first one exists.
    GeContainerEntry* entry = AppendEntry(entryId, value, nullptr);
    return entry ? &entry->value : nullptr;
}

GeValue* GeContainer::SetValue(std::int32_t entryId, const GeValue& value)
{
    GeContainerEntry* entry = FindEntry(entryId);
    if (!entry) return InsertValue(entryId, value);
    GeValue& stored = entry->value;
    const std::int32_t storedType = stored.GetType();
    const std::int32_t newType = value.GetType();
    if (storedType == newType) {
        bool changed = true;
        if (storedType == ValueFloat) {
            changed = !IsNear(stored.GetFloat(), value.GetFloat());
        } else if (storedType == ValueVector) {
            changed = !IsNear(stored.GetVector(), value.GetVector());
        } else if (storedType == ValueContainer) {
            // The value offered holds the very container stored here, so there is nothing to copy.
            // The case is reported, the entry stays as it is, and the result is still non-null.
            if (stored.GetContainer() && stored.GetContainer() == value.GetContainer()) {
                detail::ReportValueFailure(kSiteSameContainer, detail::kValueSource);
                return &stored;
            }
            changed = !value.IsEqual(stored);
        } else {
            changed = !value.IsEqual(stored);
        }
        // The copy below runs even when nothing counts as changed, so a float that moves by a few
        // last-place units is stored without advancing the counter.
        if (changed) Touch();
        value.CopyTo(stored, nullptr);
        return &stored;
    }
    Touch();
    // An int32 or float entry keeps its type when the other of the two arrives: int32 3 written to
    // a float entry is stored as 3.0, and a float written to an int32 entry goes through
    // TruncateToInt32. Other mismatches copy the new value over the old one.
    if (storedType == ValueFloat && newType == ValueInt32) {
        stored = GeValue(static_cast<double>(value.GetInt32()));
    } else if (storedType == ValueInt32 && newType == ValueFloat) {
        stored = GeValue(detail::TruncateToInt32(value.GetFloat()));
    } else {
        value.CopyTo(stored, nullptr);
    }
    return &stored;
}

bool GeContainer::RemoveValue(std::int32_t entryId)
{
    GeContainerEntry* previous = nullptr;
    for (GeContainerEntry* entry = head; entry; previous = entry, entry = entry->next) {
        if (entry->id != entryId) continue;
        if (previous) previous->next = entry->next;
        else head = entry->next;
        // tail steps back, or becomes null if this was the only entry; otherwise the next append
        // would write to a deleted entry.
        if (tail == entry) tail = previous;
        detail::DeleteValueObject(entry);
        Touch();
        // Only the first match goes: removing 5 from ids 5, 7, 5 leaves 7, 5, and the later
        // duplicate then answers look-ups.
        return true;
    }
    return false;
}

GeContainer* GeContainer::InsertContainer(std::int32_t entryId, const GeContainer& value)
{
    GeValue wrapped(value);
    // Checked before an entry is made, so a container that could not be wrapped leaves the list
    // unchanged.
    if (wrapped.GetStoredType() != ValueContainer) return nullptr;
    auto* entry = detail::NewValueObject<GeContainerEntry>();
    if (!entry) return nullptr;
    entry->id = entryId < 0 ? -1 : entryId;
    entry->value = std::move(wrapped);
    if (tail) tail->next = entry;
    else head = entry;
    tail = entry;
    Touch();
    return entry->value.GetContainer();
}

GeValue* GeContainer::MergeFrom(const GeContainer* source)
{
    if (!source || source == this) return nullptr;
    GeValue* last = nullptr;
    // Through SetValue, entries that only this list has are kept, and int32 or float entries hold
    // on to their type. If the source has id 4 twice, its second value overwrites the first here.
    // An empty source gives null.
    for (const GeContainerEntry* entry = source->head; entry; entry = entry->next)
        last = SetValue(entry->id, entry->value);
    return last;
}

GeValue* GeContainer::SetInt32(std::int32_t entryId, std::int32_t value) { return SetValue(entryId, GeValue(value)); }

GeValue* GeContainer::SetFloat(std::int32_t entryId, double value) { return SetValue(entryId, GeValue(value)); }

GeValue* GeContainer::SetInt64(std::int32_t entryId, std::int32_t low, std::int32_t high)
{
    // low passes through uint32 so that a negative value does not spread sign bits into the upper
    // half: low -1 with high 0 gives 4294967295, and low 0 with high 1 gives 4294967296.
    const std::uint64_t bits =
            (static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32) | static_cast<std::uint32_t>(low);
    return SetValue(entryId, GeValue(static_cast<std::int64_t>(bits)));
}

GeValue* GeContainer::SetTime(std::int32_t entryId, const GeTime& value) { return SetValue(entryId, GeValue(value)); }

GeValue* GeContainer::SetVector(std::int32_t entryId, const GeVector& value)
{
    return SetValue(entryId, GeValue(value));
}

GeValue* GeContainer::SetMatrix(std::int32_t entryId, const GeMatrix& value)
{
    return SetValue(entryId, GeValue(value));
}

GeValue* GeContainer::SetString(std::int32_t entryId, const GeString& value)
{
    return SetValue(entryId, GeValue(value));
}

GeValue* GeContainer::SetFilename(std::int32_t entryId, const GeFilename& value)
{
    return SetValue(entryId, GeValue(value));
}

GeValue* GeContainer::SetContainer(std::int32_t entryId, const GeContainer& value)
{
    return SetValue(entryId, GeValue(value));
}

GeValue* GeContainer::SetLink(std::int32_t entryId, BaseList2D* element)
{
    const AliasLinkOps* ops = detail::UsableAliasLinkOps();
    if (!ops || !ops->alloc || !ops->setLink || !ops->destroy) return nullptr;
    GeAliasLink* link = ops->alloc();
    if (!link) return nullptr;
    ops->setLink(*link, element);
    GeValue value(*link);
    // The link is only needed to build the value. Destroying it before the type check releases it
    // on both outcomes.
    ops->destroy(link);
    if (value.GetStoredType() != ValueLink) return nullptr;
    return SetValue(entryId, value);
}

bool GeContainer::IsEqual(const GeContainer& other) const
{
    if (id != other.id) return false;
    const GeContainerEntry* a = head;
    const GeContainerEntry* b = other.head;
    // Entries are compared pairwise in list order, so the same entries in another order are
    // unequal. The change counters play no part.
    for (; a && b; a = a->next, b = b->next) {
        if (a->id != b->id || a->value.GetType() != b->value.GetType() || !a->value.IsEqual(b->value)) return false;
    }
    // Both chains must end together; an entry left over on either side means different lengths.
    return a == nullptr && b == nullptr;
}

bool GeContainer::GetPathValue(const ContainerPathStep* steps, std::int32_t count, GeValue& out) const
{
    if (count <= 1) {
        out = GetValue(count == 1 ? steps[0].id : 0);
        return true;
    }
    const GeContainer* current = this;
    for (std::int32_t i = 0; i + 1 < count; ++i) {
        switch (steps[i].dtype) {
        case 1:
            break;
        case 5:
            current = current->GetContainerInstance(steps[i].id);
            // A missing nested container empties `out` and still returns true.
            if (!current) {
                out.Free();
                return true;
            }
            break;
        case ValueVector: {
            GeVector v = GetValue(steps[i].id).GetVector();
            if (double* component = Component(v, steps[i + 1].id)) out = GeValue(*component);
            return true;
        }
        default:
            return true;
        }
    }
    out = current->GetValue(steps[count - 1].id);
    return true;
}

bool GeContainer::SetPathValue(const ContainerPathStep* steps, std::int32_t count, const GeValue& value)
{
    if (count <= 1) {
        SetValue(count == 1 ? steps[0].id : 0, value);
        return true;
    }
    // Counted even if the value written turns out to be the same. The nested containers on the way
    // are counted too, so a change deep down shows at the levels above it.
    Touch();
    GeContainer* current = this;
    for (std::int32_t i = 0; i + 1 < count; ++i) {
        switch (steps[i].dtype) {
        case 5: {
            GeContainer* sub = current->GetContainerInstance(steps[i].id);
            if (!sub) {
                // An entry that holds something other than a container has to go first:
                // InsertContainer appends, and look-ups would still find the old entry. The new
                // container lands at the end of the list.
                current->RemoveValue(steps[i].id);
                sub = current->InsertContainer(steps[i].id, GeContainer());
                if (!sub) return false;
            }
            sub->Touch();
            current = sub;
            break;
        }
        case ValueVector: {
            GeVector v = GetValue(steps[i].id).GetVector();
            if (double* component = Component(v, steps[i + 1].id)) *component = value.GetFloat();
            SetVector(steps[i].id, v);
            return true;
        }
        default:
            return true;
        }
    }
    current->SetValue(steps[count - 1].id, value);
    return true;
}

bool GeContainerIterator::GetNext(std::int32_t* entryId, GeValue** value)
{
    if (!container || !current) return false;
    if (entryId) *entryId = current->id;
    if (value) *value = &current->value;
    // Stepping on before returning lets the caller remove the entry just handed out. Removing the
    // one after it would leave `current` dangling.
    current = current->next;
    return true;
}

} // namespace Tessarine::c4dfile
