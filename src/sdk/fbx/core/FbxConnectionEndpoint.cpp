/*
 * Keeps a graph of directed connections between endpoints, with both ends holding an ordered list
 * of typed entries. A connect or disconnect climbs from filtered views (sub-endpoints) to the
 * top-level endpoints, changes their lists there, and then updates every view that takes part,
 * with events before and after the change. A one-way connection appears in the destination's
 * sources, while the source records it only in m_oneWayTargets, so that it can still be unlinked.
 * Long lists also carry a hash index of how often each endpoint occurs, which is dropped when
 * memory runs out.
 */
#include "sdk/fbx/core/FbxConnectionEndpoint.h"

#include "sdk/fbx/core/FbxKernelMemory.h"

#include <climits>
#include <cstring>
#include <new>

namespace Tessarine::fbx {

namespace {

// Grows a capacity by doubling; false past what an int count can address.
bool GrowCapacity(int current, int needed, int* result)
{
    // A negative count is refused. Otherwise doubling starts from the current capacity, or from 4
    // for an empty array: 4 with 9 needed goes to 8 and then 16. The sum is done in long long so
    // that the doubling itself cannot overflow an int.
    if (needed < 0) return false;
    long long capacity = current > 0 ? current : 4;
    while (capacity < needed) capacity *= 2;
    // Above half of INT_MAX the exact need is taken instead of the doubled value, which keeps the
    // result within int.
    if (capacity > INT_MAX / 2) capacity = needed;
    *result = int(capacity);
    return true;
}

// The caller's pointer and capacity are written only after the reallocation has succeeded, so a
// false return leaves both as they were.
template <typename T>
bool GrowArray(T** items, int* capacity, int needed)
{
    if (needed <= *capacity) return true;
    int grown = 0;
    if (!GrowCapacity(*capacity, needed, &grown)) return false;
    // Guards the byte count, which could wrap where size_t is 32 bits even though the element
    // count fits an int.
    if (size_t(grown) > SIZE_MAX / sizeof(T)) return false;
    void* memory = KernelReallocate(*items, size_t(grown) * sizeof(T));
    if (memory == nullptr) return false;
    *items = static_cast<T*>(memory);
    *capacity = grown;
    return true;
}

// Marks kept per sub-endpoint during a connect or disconnect: a few inline,
// more on the heap. Growth failures are reported, never written through.
class EndpointMarks {
public:
    EndpointMarks() = default;
    ~EndpointMarks()
    {
        if (m_items != m_inline) KernelRelease(m_items);
    }
    // Not copyable, because m_items may point at the object's own inline array and a copy would
    // then point into the other object.
    EndpointMarks(const EndpointMarks&) = delete;
    EndpointMarks& operator=(const EndpointMarks&) = delete;

    // Sets every mark to -1, which means that the view at that index takes no part; earlier marks
    // are not kept. The old buffer is released only once the new one exists, and a failed call
    // changes nothing.
    bool Resize(int count)
    {
        if (count > m_capacity) {
            if (size_t(count) > SIZE_MAX / sizeof(int)) return false;
            int* memory = static_cast<int*>(KernelReallocate(nullptr, size_t(count) * sizeof(int)));
            if (memory == nullptr) return false;
            if (m_items != m_inline) KernelRelease(m_items);
            m_items = memory;
            m_capacity = count;
        }
        for (int i = 0; i < count; ++i) m_items[i] = -1;
        m_count = count;
        return true;
    }
    int& operator[](int index) { return m_items[index]; }
    int Count() const { return m_count; }

private:
    int m_inline[16] = {};
    int* m_items = m_inline;
    int m_capacity = 16;
    int m_count = 0;
};

} // namespace

// ---------------------------------------------------------------------------
// Filters

FbxConnectionFilter::~FbxConnectionFilter() = default;
// The base filter keeps no count. SetFilter stores whatever Retain returns and later calls Release
// on that, so a counted subclass has to override both together.
FbxConnectionFilter* FbxConnectionFilter::Retain() { return this; }
void FbxConnectionFilter::Release() {}
int FbxConnectionFilter::GetKind() const { return 0; }
// The base filter accepts nothing, so a subclass that overrides neither this nor AcceptsConnection
// blocks every connection on its endpoint.
bool FbxConnectionFilter::Accepts(FbxConnectionEndpoint*) { return false; }
// By default the connection type is ignored; a filter that tells types apart overrides this one.
bool FbxConnectionFilter::AcceptsConnection(FbxConnectionEndpoint* endpoint, int) { return Accepts(endpoint); }
// With this default an existing view is never recognised by FindSubEndpoint, so a filter used with
// GetSubEndpoint needs its own comparison, or each call makes another view.
bool FbxConnectionFilter::IsSame(FbxConnectionFilter*) { return false; }

// ---------------------------------------------------------------------------
// Lists

FbxConnectionList::~FbxConnectionList() { Clear(); }

namespace {

// Lists shorter than this have no index: they are searched from the front.
constexpr int kIndexedLength = 32;

// Picks the first slot to probe. The multiplication spreads the address bits, since aligned
// addresses differ little in their low bits, and the upper half of the product is used. The mask
// works as a modulo only while capacity is a power of two.
size_t CountHome(const FbxConnectionEndpoint* endpoint, int capacity)
{
    const uint64_t bits = uint64_t(reinterpret_cast<uintptr_t>(endpoint)) * 0x9E3779B97F4A7C15ull;
    return size_t(bits >> 32) & size_t(capacity - 1);
}

} // namespace

// An index outside the list gives null, and GetType gives 0. Callers rely on this: a failed search
// result of -1 can be passed straight in, and a null neighbour means "append".
FbxConnectionEndpoint* FbxConnectionList::GetEndpoint(int index) const
{
    return index >= 0 && index < m_count ? m_entries[m_start + index].endpoint : nullptr;
}

int FbxConnectionList::GetType(int index) const
{
    return index >= 0 && index < m_count ? m_entries[m_start + index].type : 0;
}

// Losing the index costs only speed: Occurrences then answers -1 and the searches scan the
// entries.
void FbxConnectionList::DropIndex()
{
    KernelRelease(m_counts);
    m_counts = nullptr;
    m_countCapacity = 0;
    m_countUsed = 0;
}

// Rehashes into twice the slots; without memory the index is dropped (the
// look-ups then search from the front).
bool FbxConnectionList::GrowIndex()
{
    // Starts at 64 and doubles, so the capacity stays the power of two that the probing mask
    // needs.
    const int capacity = m_countCapacity > 0 ? m_countCapacity * 2 : 64;
    if (capacity <= 0 || size_t(capacity) > SIZE_MAX / sizeof(CountSlot)) {
        DropIndex();
        return false;
    }
    auto* slots = static_cast<CountSlot*>(KernelAllocate(size_t(capacity) * sizeof(CountSlot)));
    if (slots == nullptr) {
        DropIndex();
        return false;
    }
    for (int i = 0; i < capacity; ++i) slots[i] = CountSlot{nullptr, 0};
    for (int i = 0; i < m_countCapacity; ++i) {
        if (m_counts[i].endpoint == nullptr) continue;
        // The home slot depends on the capacity, so each used slot is placed anew. The endpoints
        // are distinct already, so the probe looks only for a free slot and need not compare.
        size_t at = CountHome(m_counts[i].endpoint, capacity);
        while (slots[at].endpoint != nullptr) at = (at + 1) & size_t(capacity - 1);
        slots[at] = m_counts[i];
    }
    KernelRelease(m_counts);
    m_counts = slots;
    m_countCapacity = capacity;
    return true;
}

void FbxConnectionList::CountAdded(const FbxConnectionEndpoint* endpoint)
{
    if (m_counts == nullptr || endpoint == nullptr) return;
    // Keeps the table at most half full: with 64 slots and 32 used, 33 * 2 = 66 exceeds 64 and the
    // table grows to 128. There is therefore always a free slot to end a probe. If it cannot grow,
    // the index is gone and there is nothing left to count in.
    if ((m_countUsed + 1) * 2 > m_countCapacity && !GrowIndex()) return;
    const size_t mask = size_t(m_countCapacity - 1);
    size_t at = CountHome(endpoint, m_countCapacity);
    while (m_counts[at].endpoint != nullptr && m_counts[at].endpoint != endpoint) at = (at + 1) & mask;
    if (m_counts[at].endpoint == nullptr) {
        m_counts[at] = CountSlot{endpoint, 0};
        ++m_countUsed;
    }
    ++m_counts[at].count;
}

void FbxConnectionList::CountRemoved(const FbxConnectionEndpoint* endpoint)
{
    if (m_counts == nullptr || endpoint == nullptr) return;
    const size_t mask = size_t(m_countCapacity - 1);
    size_t at = CountHome(endpoint, m_countCapacity);
    while (m_counts[at].endpoint != nullptr && m_counts[at].endpoint != endpoint) at = (at + 1) & mask;
    // An endpoint not in the index needs no work, and one that still has other entries in the list
    // keeps its slot with the lowered count.
    if (m_counts[at].endpoint == nullptr || --m_counts[at].count > 0) return;
    // Free the slot and pull back the slots after it that may no longer be
    // reached from their home through a free slot.
    size_t hole = at;
    // Clearing the slot alone would cut the probe chain, and endpoints that were pushed past it
    // could no longer be found. The walk ends at the first free slot, where the chain ends too.
    for (size_t next = (hole + 1) & mask; m_counts[next].endpoint != nullptr; next = (next + 1) & mask) {
        const size_t home = CountHome(m_counts[next].endpoint, m_countCapacity);
        // True when the entry's home lies cyclically after the hole and up to its present slot, so
        // the hole is not on its probe path and it may stay. With the hole at 5 and an entry at 6,
        // home 6 stays and home 5 moves back. The second form covers the wrap: hole 63, entry at
        // 0, home 63 moves, home 0 stays.
        const bool between = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (!between) {
            m_counts[hole] = m_counts[next];
            hole = next;
        }
    }
    m_counts[hole] = CountSlot{nullptr, 0};
    --m_countUsed;
}

// Makes the index from the present entries in a table of at least twice their number, so 32
// entries fit the smallest size of 64.
bool FbxConnectionList::BuildIndex()
{
    if (m_counts != nullptr) return true;
    int capacity = 64;
    while (capacity < m_count * 2 && capacity <= INT_MAX / 4) capacity *= 2;
    if (size_t(capacity) > SIZE_MAX / sizeof(CountSlot)) return false;
    auto* slots = static_cast<CountSlot*>(KernelAllocate(size_t(capacity) * sizeof(CountSlot)));
    if (slots == nullptr) return false;
    for (int i = 0; i < capacity; ++i) slots[i] = CountSlot{nullptr, 0};
    m_counts = slots;
    m_countCapacity = capacity;
    m_countUsed = 0;
    // CountAdded may drop the index when it needs to grow and cannot, so the loop checks m_counts
    // on each turn and the result reports whether it survived.
    for (int i = 0; i < m_count && m_counts != nullptr; ++i) CountAdded(m_entries[m_start + i].endpoint);
    return m_counts != nullptr;
}

// Counts the entries of an endpoint over all types. 0 means surely absent, while -1 means that the
// count is unknown because there is no index or the endpoint is null, and the caller has to scan.
int FbxConnectionList::Occurrences(const FbxConnectionEndpoint* endpoint) const
{
    if (m_counts == nullptr || endpoint == nullptr) return -1;
    const size_t mask = size_t(m_countCapacity - 1);
    size_t at = CountHome(endpoint, m_countCapacity);
    while (m_counts[at].endpoint != nullptr) {
        if (m_counts[at].endpoint == endpoint) return m_counts[at].count;
        at = (at + 1) & mask;
    }
    return 0;
}

// A null type matches any type. The occurrence is counted down only on a match, so in [A, B, A]
// with equal types, occurrence 1 skips index 0 and returns 2.
int FbxConnectionList::ScanForward(const FbxConnectionEndpoint* endpoint, const int* type, int occurrence) const
{
    const Entry* entries = m_entries + m_start;
    for (int i = 0; i < m_count; ++i)
        if (entries[i].endpoint == endpoint && (type == nullptr || entries[i].type == *type) && occurrence-- == 0)
            return i;
    return -1;
}

// Tests the back and the front in turn until the two meet, which finds entries near either end
// quickly. With duplicates it could return a later one, so it is used only when the index reports
// exactly one entry.
int FbxConnectionList::ScanBothEnds(const FbxConnectionEndpoint* endpoint) const
{
    const Entry* entries = m_entries + m_start;
    for (int lo = 0, hi = m_count - 1; lo <= hi; ++lo, --hi) {
        if (entries[hi].endpoint == endpoint) return hi;
        if (entries[lo].endpoint == endpoint) return lo;
    }
    return -1;
}

// Gives the first entry of the endpoint. The index settles the absent case without a scan; several
// entries, or an unknown count, need the forward scan so that the lowest position is returned.
int FbxConnectionList::Find(const FbxConnectionEndpoint* endpoint) const
{
    const int occurrences = Occurrences(endpoint);
    if (occurrences == 0) return -1;
    if (occurrences == 1) return ScanBothEnds(endpoint);
    return ScanForward(endpoint, nullptr, 0);
}

int FbxConnectionList::FindEntry(const FbxConnectionEndpoint* endpoint, int type, int occurrence) const
{
    const int occurrences = Occurrences(endpoint);
    // The index counts all types together, so it is an upper limit for one type: asking for
    // occurrence 2 of an endpoint that has 2 entries must fail.
    if (occurrences == 0 || (occurrences > 0 && occurrence >= occurrences)) return -1;
    if (occurrences == 1) {
        const int at = ScanBothEnds(endpoint);
        return at >= 0 && m_entries[m_start + at].type == type ? at : -1;
    }
    return ScanForward(endpoint, &type, occurrence);
}

bool FbxConnectionList::Reserve(int extra)
{
    // Rejects a negative request and one whose total would overflow an int.
    if (extra < 0 || m_count > INT_MAX - extra) return false;
    const int needed = m_count + extra;
    // Entries sit at m_start, so free room is measured behind them; the gap in front does not help
    // an append.
    if (m_start + needed <= m_capacity) return true;
    // Reuse the room before the entries when it is a good part of the
    // storage; otherwise grow. Either way the entries move to the front.
    if (needed <= m_capacity && m_start >= m_capacity / 4) {
        std::memmove(m_entries, m_entries + m_start, size_t(m_count) * sizeof(Entry));
        m_start = 0;
        return true;
    }
    Entry* entries = m_entries;
    int capacity = m_capacity;
    // Asking for m_capacity + 1 forces growth when the total would fit but the gap in front is
    // small. With capacity 16, start 2 and 14 entries, one more needs slot 17, and 2 is below a
    // quarter of 16, so the storage grows to 32. Sliding for such a small gain could mean moving
    // all entries again after a few appends.
    if (!GrowArray(&entries, &capacity, needed > m_capacity ? needed : m_capacity + 1)) return false;
    m_entries = entries;
    m_capacity = capacity;
    std::memmove(m_entries, m_entries + m_start, size_t(m_count) * sizeof(Entry));
    m_start = 0;
    return true;
}

// Returns the position really used, or -1 when there is no memory. An index outside the list
// appends. Only the shorter part in front is moved when a gap there allows it.
int FbxConnectionList::Insert(int index, FbxConnectionEndpoint* endpoint, int type)
{
    if (index < 0 || index > m_count) index = m_count;
    if (m_start > 0 && index < m_count / 2) {
        // Room before the entries: the front part moves one back.
        --m_start;
        std::memmove(m_entries + m_start, m_entries + m_start + 1, size_t(index) * sizeof(Entry));
    } else {
        if (!Reserve(1)) return -1;
        // Computed after Reserve, which may replace the storage or reset m_start.
        Entry* at = m_entries + m_start + index;
        std::memmove(at + 1, at, size_t(m_count - index) * sizeof(Entry));
    }
    m_entries[m_start + index] = Entry{endpoint, type};
    ++m_count;
    // Insert, RemoveAt and Clear each advance the kernel generation; Reserve, which leaves the
    // order and content alone, does not.
    FbxKernelGeneration::Advance();
    CountAdded(endpoint);
    // The index is made once the list is long (tried again at each doubling
    // when there was no memory for it).
    if (m_counts == nullptr && m_count >= kIndexedLength && (m_count & (m_count - 1)) == 0) BuildIndex();
    return index;
}

// An index outside the list is ignored, so the result of a failed Find can be passed without a
// check.
void FbxConnectionList::RemoveAt(int index)
{
    if (index < 0 || index >= m_count) return;
    FbxKernelGeneration::Advance();
    // Has to come before the memmove, which overwrites the entry whose endpoint is being counted
    // out.
    CountRemoved(m_entries[m_start + index].endpoint);
    // Moves whichever side is shorter. Removing index 1 of 10 shifts one entry up and advances
    // m_start, leaving a gap in front that Insert and Reserve can use again.
    if (index < m_count / 2) {
        std::memmove(m_entries + m_start + 1, m_entries + m_start, size_t(index) * sizeof(Entry));
        ++m_start;
    } else {
        Entry* at = m_entries + m_start + index;
        std::memmove(at, at + 1, size_t(m_count - index - 1) * sizeof(Entry));
    }
    // An empty list has nothing to keep in place, so the whole storage becomes available behind
    // the start again.
    if (--m_count == 0) m_start = 0;
}

void FbxConnectionList::Clear()
{
    FbxKernelGeneration::Advance();
    KernelRelease(m_entries);
    m_entries = nullptr;
    m_start = 0;
    m_count = 0;
    m_capacity = 0;
    DropIndex();
}

// ---------------------------------------------------------------------------
// Life cycle

FbxConnectionEndpoint::FbxConnectionEndpoint(void* ownerData)
    : m_ownerData(ownerData)
    , m_flags(HoldsSources | HoldsDestinations)
    , m_parent(nullptr)
    , m_subs(nullptr)
    , m_subCount(0)
    , m_subCapacity(0)
    , m_filter(nullptr)
{
}

// A top-level endpoint first disconnects with events, then unlinks silently what is left. A view
// skips this, because its entries are copies of its parent's and the connections themselves
// remain. While the destructor runs, events on this object reach this class's own hooks and not a
// subclass's override.
FbxConnectionEndpoint::~FbxConnectionEndpoint()
{
    if (!(m_flags & SubEndpoint)) {
        DisconnectAllSources();
        DisconnectAllDestinations();
        // Needed because Disconnect can refuse a pair, and because the one-way targets are not in
        // the destination list that was just walked. Anything left would keep a pointer to this
        // endpoint after it is gone.
        UnlinkRemaining();
    }
    DestroySubEndpoints();
    // A view that is not owned by its parent may go first: it leaves the list.
    if (m_parent != nullptr) {
        if (m_flags & SubEndpoint) m_parent->RemoveSubEndpoint(this);
        m_parent = nullptr;
    }
    if (m_filter != nullptr) m_filter->Release();
    m_filter = nullptr;
    KernelRelease(m_subs);
    m_lists.Clear();
    m_oneWayTargets.Clear();
}

namespace {

// Removes the entries of all types, searching afresh each time because a removal shifts the later
// positions.
void RemoveEvery(FbxConnectionList& list, const FbxConnectionEndpoint* endpoint)
{
    for (int i = list.Find(endpoint); i >= 0; i = list.Find(endpoint)) list.RemoveAt(i);
}

} // namespace

// Takes this endpoint out of its neighbours' lists and their views without events and without
// asking filters. The own lists are only read until the end, so the loops can go by index.
void FbxConnectionEndpoint::UnlinkRemaining()
{
    for (int i = 0; i < GetSourceCount(); ++i) {
        FbxConnectionEndpoint* source = GetSource(i);
        // The source of a one-way entry does not list this endpoint among its destinations, only
        // in its one-way targets.
        if (GetSourceType(i) & kOneWayType) {
            RemoveEvery(source->m_oneWayTargets, this);
            continue;
        }
        RemoveEvery(source->m_lists.destinations, this);
        for (int k = 0; k < source->m_subCount; ++k) RemoveEvery(source->m_subs[k]->m_lists.destinations, this);
    }
    for (int i = 0; i < GetDestinationCount(); ++i) {
        FbxConnectionEndpoint* destination = GetDestination(i);
        RemoveEvery(destination->m_lists.sources, this);
        for (int k = 0; k < destination->m_subCount; ++k) RemoveEvery(destination->m_subs[k]->m_lists.sources, this);
    }
    // The mirror case: the destinations of one-way connections do list this endpoint as an
    // ordinary source.
    for (int i = 0; i < m_oneWayTargets.GetCount(); ++i) {
        FbxConnectionEndpoint* destination = m_oneWayTargets.GetEndpoint(i);
        RemoveEvery(destination->m_lists.sources, this);
        for (int k = 0; k < destination->m_subCount; ++k) RemoveEvery(destination->m_subs[k]->m_lists.sources, this);
    }
    m_lists.Clear();
    m_oneWayTargets.Clear();
}

// Gives null when there is no memory. The block comes from the kernel allocator, so such an
// endpoint has to be ended through Destroy and not with delete.
FbxConnectionEndpoint* FbxConnectionEndpoint::Create(void* ownerData)
{
    void* memory = KernelAllocate(sizeof(FbxConnectionEndpoint));
    return memory != nullptr ? new (memory) FbxConnectionEndpoint(ownerData) : nullptr;
}

void FbxConnectionEndpoint::Destroy(FbxConnectionEndpoint* endpoint)
{
    if (endpoint == nullptr) return;
    endpoint->~FbxConnectionEndpoint();
    KernelRelease(endpoint);
}

// Goes through Disconnect, so events are sent and a pair that Disconnect refuses stays connected.
// On a view the connections are left alone and only its own views are dropped.
void FbxConnectionEndpoint::ClearConnections()
{
    if (!(m_flags & SubEndpoint)) {
        DisconnectAllSources();
        DisconnectAllDestinations();
    }
    DestroySubEndpoints();
}

void FbxConnectionEndpoint::DiscardConnections()
{
    // The silent counterpart of ClearConnections: no events, and no filter can keep a connection.
    UnlinkRemaining();
    DestroySubEndpoints();
}

void FbxConnectionEndpoint::DestroySubEndpoints()
{
    for (int i = m_subCount - 1; i >= 0; --i) {
        // Disconnect events sent further down may remove views as well, so an index that has
        // fallen off the end is skipped.
        if (i >= m_subCount) continue;
        FbxConnectionEndpoint* sub = m_subs[i];
        RemoveSubEndpoint(sub);
        // Cleared before Destroy, so that the view's destructor does not try to leave this list a
        // second time. A view that is not owned is only detached and lives on without a parent.
        if (sub->m_parent == this) sub->m_parent = nullptr;
        if (sub->m_flags & OwnedByParent) {
            if (!(sub->m_flags & SubEndpoint)) {
                sub->DisconnectAllSources();
                sub->DisconnectAllDestinations();
            }
            Destroy(sub);
        }
    }
}

// ---------------------------------------------------------------------------
// Virtual hooks

bool FbxConnectionEndpoint::DefersConnectionsSettled(FbxConnectionEndpoint* destination, FbxConnectionEndpoint* source)
{
    // The question climbs the parents until an override answers it; without one the answer is
    // false and Disconnect reports the settled state at once.
    return m_parent != nullptr && m_parent->DefersConnectionsSettled(destination, source);
}

bool FbxConnectionEndpoint::NotifyConnectionEvent(int event, FbxConnectionEndpoint* endpoint, int index,
                                                  FbxConnectionEndpoint* other, int connectionType,
                                                  FbxConnectionEndpoint* extra)
{
    // An owned view does not forward: its parent is notified directly by the same connect or
    // disconnect and would otherwise get the event twice. The result counts only for the request
    // events, where false refuses the connection.
    if (m_parent == nullptr || (m_flags & OwnedByParent)) return true;
    return m_parent->NotifyConnectionEvent(event, endpoint, index, other, connectionType, extra);
}

void FbxConnectionEndpoint::OnConnectionsSettled(FbxConnectionEndpoint* endpoint)
{
    if (m_parent != nullptr) m_parent->OnConnectionsSettled(endpoint);
}

bool FbxConnectionEndpoint::SetParent(FbxConnectionEndpoint* parent)
{
    // Setting the present parent again, or null when there is none, reports false and changes
    // nothing.
    if (parent == m_parent) return false;
    if (parent != nullptr) {
        // No cycles and no chains deeper than the events may be forwarded.
        int depth = 0;
        // Checked before the old parent is left, so a refusal for a cycle or for depth keeps the
        // present parent.
        for (FbxConnectionEndpoint* up = parent; up != nullptr; up = up->m_parent) {
            if (up == this || ++depth >= kMaxParentDepth) return false;
        }
        SetParent(nullptr);
        m_parent = parent;
        // Only a view is listed by its parent; other children just keep the pointer. If listing
        // fails, the endpoint ends up without a parent and does not return to the old one.
        if ((m_flags & SubEndpoint) && !parent->AddSubEndpoint(this)) {
            m_parent = nullptr;
            return false;
        }
        return true;
    }
    if ((m_flags & SubEndpoint) && m_parent != nullptr) m_parent->RemoveSubEndpoint(this);
    m_parent = nullptr;
    return true;
}

// ---------------------------------------------------------------------------
// Acceptance

bool FbxConnectionEndpoint::CanHoldSource(FbxConnectionEndpoint* endpoint)
{
    // Without a filter everything is accepted, provided that the direction flag is set. This form
    // is not told the connection type; Disconnect uses it, while the connect path uses the typed
    // one.
    return (m_flags & HoldsSources) && (m_filter == nullptr || m_filter->Accepts(endpoint));
}

bool FbxConnectionEndpoint::CanHoldDestination(FbxConnectionEndpoint* endpoint)
{
    return (m_flags & HoldsDestinations) && (m_filter == nullptr || m_filter->Accepts(endpoint));
}

bool FbxConnectionEndpoint::CanHoldSourceOfType(FbxConnectionEndpoint* endpoint, int connectionType)
{
    return (m_flags & HoldsSources) && (m_filter == nullptr || m_filter->AcceptsConnection(endpoint, connectionType));
}

bool FbxConnectionEndpoint::CanHoldDestinationOfType(FbxConnectionEndpoint* endpoint, int connectionType)
{
    return (m_flags & HoldsDestinations)
           && (m_filter == nullptr || m_filter->AcceptsConnection(endpoint, connectionType));
}

bool FbxConnectionEndpoint::RequestSource(FbxConnectionEndpoint* endpoint, int connectionType)
{
    // The cheap test of flag and filter comes first, so a handler is asked only about connections
    // that the filter already allows. The index is -1 because no position has been chosen yet.
    return CanHoldSourceOfType(endpoint, connectionType)
           && NotifyConnectionEvent(SourceRequest, this, -1, endpoint, connectionType, nullptr);
}

bool FbxConnectionEndpoint::RequestDestination(FbxConnectionEndpoint* endpoint, int connectionType)
{
    return CanHoldDestinationOfType(endpoint, connectionType)
           && NotifyConnectionEvent(DestinationRequest, this, -1, endpoint, connectionType, nullptr);
}

// ---------------------------------------------------------------------------
// Connect

bool FbxConnectionEndpoint::ConnectSource(FbxConnectionEndpoint* source, int connectionType)
{
    return ConnectPositioned(source, nullptr, this, nullptr, connectionType);
}

bool FbxConnectionEndpoint::ConnectDestination(FbxConnectionEndpoint* destination, int connectionType)
{
    return ConnectPositioned(this, nullptr, destination, nullptr, connectionType);
}

bool FbxConnectionEndpoint::InsertSource(int index, FbxConnectionEndpoint* source, int connectionType)
{
    // The position travels as the endpoint now at that index, because the connect may climb from a
    // view to its parent, where the same neighbour has another index. Past the end the neighbour
    // is null and the new entry is appended.
    return ConnectPositioned(source, nullptr, this, GetSource(index), connectionType);
}

bool FbxConnectionEndpoint::InsertDestination(int index, FbxConnectionEndpoint* destination, int connectionType)
{
    return ConnectPositioned(this, GetDestination(index), destination, nullptr, connectionType);
}

bool FbxConnectionEndpoint::Connect(FbxConnectionEndpoint* source, FbxConnectionEndpoint* destination,
                                    int connectionType)
{
    return ConnectPositioned(source, nullptr, destination, nullptr, connectionType);
}

bool FbxConnectionEndpoint::ConnectAt(FbxConnectionEndpoint* source, int destinationIndex,
                                      FbxConnectionEndpoint* destination, int sourceIndex, int connectionType)
{
    // Each index is looked up in the list of the opposite end: destinationIndex in the source's
    // destinations and sourceIndex in the destination's sources. A null end is passed on and
    // refused by ConnectPositioned.
    FbxConnectionEndpoint* destinationBefore = source != nullptr ? source->GetDestination(destinationIndex) : nullptr;
    FbxConnectionEndpoint* sourceBefore = destination != nullptr ? destination->GetSource(sourceIndex) : nullptr;
    return ConnectPositioned(source, destinationBefore, destination, sourceBefore, connectionType);
}

bool FbxConnectionEndpoint::ConnectPositioned(FbxConnectionEndpoint* source, FbxConnectionEndpoint* destinationBefore,
                                              FbxConnectionEndpoint* destination, FbxConnectionEndpoint* sourceBefore,
                                              int connectionType)
{
    FbxConnectionEndpoint* s = source;
    FbxConnectionEndpoint* d = destination;
    // The checks run at every level from the views up to the top-level endpoints.
    for (int level = 0;; ++level) {
        // Tested on every level, so connecting a view to its own parent fails too: the first level
        // sees two different endpoints, the second sees the parent twice.
        if (s == nullptr || d == nullptr || s == d) return false;
        FbxConnectionEndpoint* sourceParent = (s->m_flags & SubEndpoint) ? s->m_parent : nullptr;
        FbxConnectionEndpoint* destinationParent = (d->m_flags & SubEndpoint) ? d->m_parent : nullptr;
        // One one-way destination on any level marks the whole connection, and the mark stays for
        // the levels above and for the entries stored later.
        if (d->m_flags & OneWay) connectionType |= kOneWayType;
        // The destination side is asked first. The source side is not asked for a one-way
        // connection, since it gets no destination entry.
        if (!d->RequestSource(s, connectionType)) return false;
        if (!(connectionType & kOneWayType) && !s->RequestDestination(d, connectionType)) return false;
        // When one side is already at the top it stays there and is asked again about the other
        // side's next level. For a view V of S connected to a plain D, the pairs are V to D and
        // then S to D, and the link is made between S and D.
        if (sourceParent == nullptr && destinationParent == nullptr) break;
        if (level > 2 * kMaxParentDepth) return false;
        if (sourceParent != nullptr) s = sourceParent;
        if (destinationParent != nullptr) d = destinationParent;
    }
    return LinkPositioned(s, destinationBefore, d, sourceBefore, connectionType);
}

bool FbxConnectionEndpoint::LinkPositioned(FbxConnectionEndpoint* s, FbxConnectionEndpoint* destinationBefore,
                                           FbxConnectionEndpoint* d, FbxConnectionEndpoint* sourceBefore, int type)
{
    const bool twoWay = !(type & kOneWayType);

    // A neighbour that is null or not in the list leads to an append. For a one-way link i stays
    // -1, since the source's destination list is not touched.
    int j = sourceBefore != nullptr ? d->m_lists.sources.Find(sourceBefore) : -1;
    if (j < 0) j = d->GetSourceCount();
    int i = -1;
    if (twoWay) {
        i = destinationBefore != nullptr ? s->m_lists.destinations.Find(destinationBefore) : -1;
        if (i < 0) i = s->GetDestinationCount();
    }

    // Which views take the new entries, and where.
    EndpointMarks destinationMarks;
    // Stays empty for a one-way link, so every loop over the source's views below runs zero times.
    EndpointMarks sourceMarks;
    if (!destinationMarks.Resize(d->m_subCount)) return false;
    if (twoWay && !sourceMarks.Resize(s->m_subCount)) return false;
    // The position in each view is worked out while the parent list is still unchanged, because
    // SubSourcePosition compares the two. A view that refuses keeps -1 and is passed over from
    // here on.
    for (int k = 0; k < d->m_subCount; ++k) {
        FbxConnectionEndpoint* sub = d->m_subs[k];
        if (sub->CanHoldSourceOfType(s, type) && sub->NotifyConnectionEvent(SourceRequest, sub, -1, s, type, nullptr))
            destinationMarks[k] = sub->SubSourcePosition(d, j);
    }
    if (twoWay) {
        for (int k = 0; k < s->m_subCount; ++k) {
            FbxConnectionEndpoint* sub = s->m_subs[k];
            if (sub->CanHoldDestinationOfType(d, type)
                && sub->NotifyConnectionEvent(DestinationRequest, sub, -1, d, type, nullptr))
                sourceMarks[k] = sub->SubDestinationPosition(s, i);
        }
    }

    // Room in every list first, so that a list that cannot grow fails the
    // connect with both ends and their views unchanged.
    if (!d->m_lists.sources.Reserve(1)) return false;
    if (twoWay && !s->m_lists.destinations.Reserve(1)) return false;
    if (!twoWay && !s->m_oneWayTargets.Reserve(1)) return false;
    for (int k = 0; k < destinationMarks.Count(); ++k)
        if (destinationMarks[k] >= 0 && !d->m_subs[k]->m_lists.sources.Reserve(1)) return false;
    for (int k = 0; k < sourceMarks.Count(); ++k)
        if (sourceMarks[k] >= 0 && !s->m_subs[k]->m_lists.destinations.Reserve(1)) return false;

    // Results are ignored from here on, as the time to refuse ended with the requests. The events
    // go to both main endpoints before their views.
    d->NotifyConnectionEvent(SourceConnecting, d, -1, s, type, nullptr);
    if (twoWay) s->NotifyConnectionEvent(DestinationConnecting, s, -1, d, type, nullptr);
    for (int k = 0; k < destinationMarks.Count(); ++k)
        if (destinationMarks[k] >= 0)
            d->m_subs[k]->NotifyConnectionEvent(SourceConnecting, d->m_subs[k], -1, s, type, nullptr);
    for (int k = 0; k < sourceMarks.Count(); ++k)
        if (sourceMarks[k] >= 0)
            s->m_subs[k]->NotifyConnectionEvent(DestinationConnecting, s->m_subs[k], -1, d, type, nullptr);

    // The entry storage was reserved above. Both ends and their views are updated before any
    // Connected event goes out, so a handler sees a consistent graph.
    d->m_lists.sources.Insert(j, s, type);
    if (twoWay) s->m_lists.destinations.Insert(i, d, type);
    else s->m_oneWayTargets.Append(d, type);
    for (int k = 0; k < destinationMarks.Count(); ++k)
        if (destinationMarks[k] >= 0) d->m_subs[k]->m_lists.sources.Insert(destinationMarks[k], s, type);
    for (int k = 0; k < sourceMarks.Count(); ++k)
        if (sourceMarks[k] >= 0) s->m_subs[k]->m_lists.destinations.Insert(sourceMarks[k], d, type);

    d->NotifyConnectionEvent(SourceConnected, d, j, s, type, nullptr);
    if (twoWay) s->NotifyConnectionEvent(DestinationConnected, s, i, d, type, nullptr);
    // A Connected handler may have removed views, so the present count is checked again as well.
    // Unlike Disconnect, a connect makes no OnConnectionsSettled call.
    for (int k = 0; k < destinationMarks.Count() && k < d->m_subCount; ++k)
        if (destinationMarks[k] >= 0)
            d->m_subs[k]->NotifyConnectionEvent(SourceConnected, d->m_subs[k], destinationMarks[k], s, type, nullptr);
    for (int k = 0; k < sourceMarks.Count() && k < s->m_subCount; ++k)
        if (sourceMarks[k] >= 0)
            s->m_subs[k]->NotifyConnectionEvent(DestinationConnected, s->m_subs[k], sourceMarks[k], d, type, nullptr);
    return true;
}

int FbxConnectionEndpoint::SubPosition(const FbxConnectionList& sub, const FbxConnectionList& parent, int position)
{
    // A negative position passes through as "not placed", and one at or past the parent's end
    // becomes an append in the view.
    if (position < 0) return -1;
    const int count = sub.GetCount();
    if (position >= parent.GetCount()) return count;
    if (count == 0) return 0;
    // Each view entry is matched to the next parent entry of the same endpoint
    // and type: an endpoint listed twice with types the view tells apart has
    // its entries matched to the right ones.
    int cursor = 0;
    // With parent [A, B, C, D], view [B, D] and position 2, B matches at 1 and is before the
    // place, D matches at 3 and is not, so the result is 1: between B and D, as in the parent.
    for (int k = 0; k < count; ++k) {
        FbxConnectionEndpoint* endpoint = sub.GetEndpoint(k);
        const int type = sub.GetType(k);
        while (cursor < parent.GetCount() && (parent.GetEndpoint(cursor) != endpoint || parent.GetType(cursor) != type))
            ++cursor;
        if (cursor >= position) return k;
        ++cursor;
    }
    return count;
}

int FbxConnectionEndpoint::SubSourcePosition(const FbxConnectionEndpoint* parent, int position) const
{
    return parent != nullptr ? SubPosition(m_lists.sources, parent->m_lists.sources, position) : -1;
}

int FbxConnectionEndpoint::SubDestinationPosition(const FbxConnectionEndpoint* parent, int position) const
{
    return parent != nullptr ? SubPosition(m_lists.destinations, parent->m_lists.destinations, position) : -1;
}

// ---------------------------------------------------------------------------
// Disconnect

bool FbxConnectionEndpoint::DisconnectSourceAt(int index)
{
    FbxConnectionEndpoint* source = GetSource(index);
    return source != nullptr && Disconnect(source, this);
}

bool FbxConnectionEndpoint::DisconnectDestinationAt(int index)
{
    FbxConnectionEndpoint* destination = GetDestination(index);
    return destination != nullptr && Disconnect(this, destination);
}

bool FbxConnectionEndpoint::Disconnect(FbxConnectionEndpoint* s, FbxConnectionEndpoint* d)
{
    // Entries of a view exist only as copies of the parent's, so both ends are first raised to
    // their top-level endpoints.
    for (int level = 0; s != nullptr && (s->m_flags & SubEndpoint) && s->m_parent != nullptr; ++level) {
        if (level > kMaxParentDepth) return false;
        s = s->m_parent;
    }
    for (int level = 0; d != nullptr && (d->m_flags & SubEndpoint) && d->m_parent != nullptr; ++level) {
        if (level > kMaxParentDepth) return false;
        d = d->m_parent;
    }
    if (s == nullptr || d == nullptr) return false;
    // Both ends have to accept each other still; otherwise the connection stays and the callers
    // that walk a list have to step past it.
    if (!d->CanHoldSource(s) || !s->CanHoldDestination(d)) return false;

    const int c = d->m_lists.sources.Find(s);
    const int e = s->m_lists.destinations.Find(d);
    // One missing side is normal: for a one-way connection the source has no destination entry, so
    // e is -1. Only when both are missing was there no connection.
    if (c < 0 && e < 0) return false;
    // With an index of -1 the type reads as 0, which does no harm since everything about that side
    // is skipped below.
    const int sourceType = d->m_lists.sources.GetType(c);
    const int destinationType = s->m_lists.destinations.GetType(e);

    EndpointMarks destinationMarks;
    EndpointMarks sourceMarks;
    if (!destinationMarks.Resize(c >= 0 ? d->m_subCount : 0)) return false;
    if (!sourceMarks.Resize(e >= 0 ? s->m_subCount : 0)) return false;
    // In this first pass the marks only say which views are told that the entry is about to go;
    // they carry no positions yet, so the events pass -1.
    for (int k = 0; k < destinationMarks.Count(); ++k) destinationMarks[k] = d->m_subs[k]->CanHoldSource(s) ? 1 : -1;
    for (int k = 0; k < sourceMarks.Count(); ++k) sourceMarks[k] = s->m_subs[k]->CanHoldDestination(d) ? 1 : -1;

    if (c >= 0) d->NotifyConnectionEvent(SourceDisconnecting, d, c, s, 0, nullptr);
    if (e >= 0) s->NotifyConnectionEvent(DestinationDisconnecting, s, e, d, 0, nullptr);
    for (int k = 0; k < destinationMarks.Count() && k < d->m_subCount; ++k)
        if (destinationMarks[k] >= 0)
            d->m_subs[k]->NotifyConnectionEvent(SourceDisconnecting, d->m_subs[k], -1, s, 0, nullptr);
    for (int k = 0; k < sourceMarks.Count() && k < s->m_subCount; ++k)
        if (sourceMarks[k] >= 0)
            s->m_subs[k]->NotifyConnectionEvent(DestinationDisconnecting, s->m_subs[k], -1, d, 0, nullptr);

    // The views lose the entry that matches the removed one: same endpoint and
    // same type, so that a view that refused one of two entries of a pair
    // keeps the one it holds.
    const int destinationViews = c >= 0 ? d->m_subCount : 0;
    const int sourceViews = e >= 0 ? s->m_subCount : 0;
    // Sized again because the handlers just called may have added or removed views; this also
    // resets the marks, which now hold positions.
    if (!destinationMarks.Resize(destinationViews) || !sourceMarks.Resize(sourceViews)) return false;
    for (int k = 0; k < destinationViews; ++k)
        destinationMarks[k] = d->m_subs[k]->m_lists.sources.FindEntry(s, sourceType);
    for (int k = 0; k < sourceViews; ++k)
        sourceMarks[k] = s->m_subs[k]->m_lists.destinations.FindEntry(d, destinationType);

    if (c >= 0) {
        d->m_lists.sources.RemoveAt(c);
        // A one-way link has its other record in the source's target list, which must go along
        // with the entry.
        if (sourceType & kOneWayType) s->m_oneWayTargets.RemoveAt(s->m_oneWayTargets.Find(d));
    }
    if (e >= 0) s->m_lists.destinations.RemoveAt(e);
    for (int k = 0; k < destinationViews; ++k)
        if (destinationMarks[k] >= 0) d->m_subs[k]->m_lists.sources.RemoveAt(destinationMarks[k]);
    for (int k = 0; k < sourceViews; ++k)
        if (sourceMarks[k] >= 0) s->m_subs[k]->m_lists.destinations.RemoveAt(sourceMarks[k]);

    // Sent once all lists are updated; the index is the one that the entry had before its removal.
    if (c >= 0) d->NotifyConnectionEvent(SourceDisconnected, d, c, s, 0, nullptr);
    if (e >= 0) s->NotifyConnectionEvent(DestinationDisconnected, s, e, d, 0, nullptr);
    for (int k = 0; k < destinationViews && k < d->m_subCount; ++k)
        if (destinationMarks[k] >= 0)
            d->m_subs[k]->NotifyConnectionEvent(SourceDisconnected, d->m_subs[k], destinationMarks[k], s, 0, nullptr);
    for (int k = 0; k < sourceViews && k < s->m_subCount; ++k)
        if (sourceMarks[k] >= 0)
            s->m_subs[k]->NotifyConnectionEvent(DestinationDisconnected, s->m_subs[k], sourceMarks[k], d, 0, nullptr);

    // Only the source is asked. If it defers, neither end is told here; otherwise the destination
    // is told before the source.
    if (!s->DefersConnectionsSettled(d, s)) {
        d->OnConnectionsSettled(d);
        s->OnConnectionsSettled(s);
    }
    return true;
}

void FbxConnectionEndpoint::DisconnectAllSources()
{
    int i = GetSourceCount() - 1;
    while (i >= 0) {
        if (i < GetSourceCount() && GetSource(i) != nullptr) Disconnect(GetSource(i), this);
        const int count = GetSourceCount();
        // Walks backwards. With 5 entries and i at 4, a plain removal leaves 4 and the walk goes
        // on at 3; a refused one leaves 5 and also goes on at 3. If handlers removed more and only
        // 2 remain, it jumps to 1. The index falls on each turn, so the loop ends even when
        // nothing can be disconnected.
        i = count < i ? count - 1 : i - 1;
    }
}

void FbxConnectionEndpoint::DisconnectAllDestinations()
{
    int i = GetDestinationCount() - 1;
    while (i >= 0) {
        if (i < GetDestinationCount() && GetDestination(i) != nullptr) Disconnect(this, GetDestination(i));
        const int count = GetDestinationCount();
        i = count < i ? count - 1 : i - 1;
    }
}

// ---------------------------------------------------------------------------
// Replace

// Both main endpoints first, then the views of each with their main
// endpoint's event and the main endpoint as the endpoint argument.
void FbxConnectionEndpoint::SendReplaceEvents(FbxConnectionEndpoint* destinationSide, int destinationEvent,
                                              FbxConnectionEndpoint* sourceSide, int sourceEvent,
                                              FbxConnectionEndpoint* extra)
{
    // The last argument carries the new endpoint, which may be null, so that a handler can tell a
    // replacement from a plain disconnect.
    destinationSide->NotifyConnectionEvent(destinationEvent, destinationSide, -1, sourceSide, 0, extra);
    sourceSide->NotifyConnectionEvent(sourceEvent, sourceSide, -1, destinationSide, 0, extra);
    for (int k = 0; k < destinationSide->m_subCount; ++k)
        destinationSide->m_subs[k]->NotifyConnectionEvent(destinationEvent, destinationSide, -1, sourceSide, 0, extra);
    for (int k = 0; k < sourceSide->m_subCount; ++k)
        sourceSide->m_subs[k]->NotifyConnectionEvent(sourceEvent, sourceSide, -1, destinationSide, 0, extra);
}

bool FbxConnectionEndpoint::ReplaceDestination(FbxConnectionEndpoint* oldDestination,
                                               FbxConnectionEndpoint* newDestination, int indexInNew)
{
    const int i = oldDestination != nullptr ? m_lists.destinations.Find(oldDestination) : -1;
    if (i < 0) return false;
    // The begin and end events enclose the ordinary disconnect and connect events. The end events
    // are sent whether or not the new connection came about.
    SendReplaceEvents(oldDestination, ReplaceBeginAtDestination, this, ReplaceBeginAtSource, newDestination);
    bool result = false;
    if (Disconnect(this, oldDestination)) {
        FbxConnectionEndpoint* sourceBefore =
                newDestination != nullptr ? newDestination->GetSource(indexInNew) : nullptr;
        // After the removal, index i names the entry that followed the old one. Replacing B in [A,
        // B, C] leaves [A, C], index 1 is C, and the new endpoint goes before it. If the connect
        // is refused, the result is false and the old connection remains gone.
        result = ConnectPositioned(this, GetDestination(i), newDestination, sourceBefore, 0);
    }
    SendReplaceEvents(oldDestination, ReplaceEndAtDestination, this, ReplaceEndAtSource, newDestination);
    OnConnectionsSettled(this);
    oldDestination->OnConnectionsSettled(oldDestination);
    return result;
}

bool FbxConnectionEndpoint::ReplaceSource(FbxConnectionEndpoint* oldSource, FbxConnectionEndpoint* newSource,
                                          int indexInNew)
{
    const int i = oldSource != nullptr ? m_lists.sources.Find(oldSource) : -1;
    if (i < 0) return false;
    // The mirror of ReplaceDestination: this endpoint is now the destination side. In both methods
    // the source side is told last that things have settled only in Disconnect; at the end here it
    // comes first.
    SendReplaceEvents(this, ReplaceBeginAtDestination, oldSource, ReplaceBeginAtSource, newSource);
    bool result = false;
    if (Disconnect(oldSource, this)) {
        FbxConnectionEndpoint* destinationBefore =
                newSource != nullptr ? newSource->GetDestination(indexInNew) : nullptr;
        result = ConnectPositioned(newSource, destinationBefore, this, GetSource(i), 0);
    }
    SendReplaceEvents(this, ReplaceEndAtDestination, oldSource, ReplaceEndAtSource, newSource);
    oldSource->OnConnectionsSettled(oldSource);
    OnConnectionsSettled(this);
    return result;
}

bool FbxConnectionEndpoint::ReplaceDestinationAt(int index, FbxConnectionEndpoint* newDestination)
{
    // An index at or past the end simply connects and appends. A negative one finds no old
    // destination, so ReplaceDestination returns false.
    if (index >= GetDestinationCount()) return ConnectPositioned(this, nullptr, newDestination, nullptr, 0);
    return ReplaceDestination(GetDestination(index), newDestination, -1);
}

bool FbxConnectionEndpoint::ReplaceSourceAt(int index, FbxConnectionEndpoint* newSource)
{
    if (index >= GetSourceCount()) return ConnectPositioned(newSource, nullptr, this, nullptr, 0);
    return ReplaceSource(GetSource(index), newSource, -1);
}

// ---------------------------------------------------------------------------
// Order

bool FbxConnectionEndpoint::MoveSource(int from, int before)
{
    const int count = GetSourceCount();
    // The place is given as "before this index", so count means the end. Moving an entry before
    // itself or before its successor would change nothing and is reported as false.
    if (from < 0 || from >= count || before < 0 || before > count || before == from || before == from + 1) return false;
    const FbxConnectionList::Entry entry{GetSource(from), GetSourceType(from)};
    // The entry's place among the entries equal to it, so that a view moves
    // the same one of a pair connected twice.
    int occurrence = 0;
    for (int k = 0; k < from; ++k)
        if (GetSource(k) == entry.endpoint && GetSourceType(k) == entry.type) ++occurrence;
    // The views go first, because SubSourcePosition matches them against this list in its old
    // order. A view in which the entry does not change place just returns false.
    for (int k = 0; k < m_subCount; ++k) {
        FbxConnectionEndpoint* sub = m_subs[k];
        const int j = sub->m_lists.sources.FindEntry(entry.endpoint, entry.type, occurrence);
        if (j >= 0) sub->MoveSource(j, sub->SubSourcePosition(this, before));
    }
    NotifyConnectionEvent(SourceMoving, this, from, entry.endpoint, entry.type, nullptr);
    m_lists.sources.RemoveAt(from);
    // The removal shifts later positions down by one. Moving index 0 of [A, B, C, D] before 3
    // leaves [B, C, D], and inserting at 2 gives [B, C, A, D].
    const int to = before > from ? before - 1 : before;
    m_lists.sources.Insert(to, entry.endpoint, entry.type);
    NotifyConnectionEvent(SourceMoved, this, to, entry.endpoint, entry.type, nullptr);
    return true;
}

bool FbxConnectionEndpoint::MoveSourceToIndex(int from, int to)
{
    const int count = GetSourceCount();
    if (from < 0 || from >= count || to < 0 || to >= count || from == to) return false;
    // A view does not reorder itself: its parent makes the move, and MoveSource there brings the
    // views along, so the two orders keep agreeing.
    if ((m_flags & SubEndpoint) && m_parent != nullptr)
        return m_parent->MoveSourceToIndexOf(GetSource(from), GetSource(to));
    // Here the target is the final index. Moving 0 to 2 means "before 3" in the old numbering,
    // since the entry's own slot closes up; moving towards the front needs no correction.
    return MoveSource(from, to > from ? to + 1 : to);
}

bool FbxConnectionEndpoint::MoveSourceToIndexOf(FbxConnectionEndpoint* endpoint, FbxConnectionEndpoint* other)
{
    // An endpoint that is not found has no valid index, and the range check of MoveSourceToIndex
    // refuses the move.
    return MoveSourceToIndex(FindSourceIndex(endpoint), FindSourceIndex(other));
}

bool FbxConnectionEndpoint::SwapSources(int a, int b)
{
    const int lo = a < b ? a : b;
    const int hi = a < b ? b : a;
    // Two moves make the swap of two different positions. For 1 and 3 in [A, B, C, D] the first
    // gives [A, D, B, C], which puts B at lo + 1, and the second gives [A, D, C, B].
    MoveSourceToIndex(hi, lo);
    MoveSourceToIndex(lo + 1, hi);
    return true;
}

// Works on this list alone: no events are sent, and the views and a two-way source's destination
// list are not touched. Only the source's one-way record is removed with the entry.
bool FbxConnectionEndpoint::RemoveSourceEntry(int index)
{
    if (index < 0 || index >= GetSourceCount()) return false;
    FbxConnectionEndpoint* source = GetSource(index);
    if (GetSourceType(index) & kOneWayType) source->m_oneWayTargets.RemoveAt(source->m_oneWayTargets.Find(this));
    m_lists.sources.RemoveAt(index);
    return true;
}

// ---------------------------------------------------------------------------
// Views

FbxConnectionEndpoint* FbxConnectionEndpoint::GetSubEndpointAt(int index) const
{
    return index >= 0 && index < m_subCount ? m_subs[index] : nullptr;
}

FbxConnectionEndpoint* FbxConnectionEndpoint::FindSubEndpoint(FbxConnectionFilter* filter)
{
    // No filter means the unfiltered set, which is the endpoint itself. Otherwise the view added
    // last is tried first.
    if (filter == nullptr) return this;
    for (int k = m_subCount - 1; k >= 0; --k)
        if (m_subs[k]->m_filter != nullptr && m_subs[k]->m_filter->IsSame(filter)) return m_subs[k];
    return nullptr;
}

FbxConnectionEndpoint* FbxConnectionEndpoint::GetSubEndpoint(FbxConnectionFilter* filter)
{
    FbxConnectionEndpoint* sub = FindSubEndpoint(filter);
    if (sub != nullptr) return sub;
    sub = Create(nullptr);
    if (sub == nullptr) return nullptr;
    // At SetParent the new endpoint is not a view yet, so it is not listed. SetFilter then stores
    // the filter before it sets the flag and has the parent list it, so the filling already goes
    // through the filter.
    if (!sub->SetParent(this) || !sub->SetFilter(filter, SubEndpoint) || sub->m_parent != this) {
        Destroy(sub);
        return nullptr;
    }
    // Marks the view for destruction by DestroySubEndpoints and stops its default hook from
    // forwarding events to the parent. Callers therefore must not destroy it themselves.
    sub->m_flags |= OwnedByParent;
    return sub;
}

bool FbxConnectionEndpoint::AppendSub(FbxConnectionEndpoint* sub)
{
    if (!GrowArray(&m_subs, &m_subCapacity, m_subCount + 1)) return false;
    m_subs[m_subCount++] = sub;
    return true;
}

bool FbxConnectionEndpoint::AddSubEndpoint(FbxConnectionEndpoint* sub)
{
    if (sub == nullptr || sub == this || !AppendSub(sub)) return false;
    // A view that could not be filled would show only part of the connections, so it is taken off
    // the list again.
    if (!FillSubEndpoint(sub)) {
        RemoveSubEndpoint(sub);
        return false;
    }
    return true;
}

bool FbxConnectionEndpoint::RemoveSubEndpoint(FbxConnectionEndpoint* sub)
{
    for (int k = 0; k < m_subCount; ++k) {
        if (m_subs[k] == sub) {
            // Closes the gap and keeps the order of the remaining views; the view itself is
            // neither destroyed nor told.
            std::memmove(m_subs + k, m_subs + k + 1, size_t(m_subCount - k - 1) * sizeof(*m_subs));
            --m_subCount;
            return true;
        }
    }
    return false;
}

bool FbxConnectionEndpoint::FillSubEndpoint(FbxConnectionEndpoint* sub)
{
    if (sub == nullptr || sub == this) return false;
    FbxConnectionFilter* filter = sub->m_filter;
    if (sub->m_flags & HoldsSources) {
        // Reserves for the case that every entry is accepted, so a lack of memory shows up before
        // the first append and not halfway through.
        if (!sub->m_lists.sources.Reserve(GetSourceCount())) return false;
        for (int k = 0; k < GetSourceCount(); ++k)
            if (filter == nullptr || filter->AcceptsConnection(GetSource(k), GetSourceType(k)))
                sub->m_lists.sources.Append(GetSource(k), GetSourceType(k));
    }
    if (sub->m_flags & HoldsDestinations) {
        // Only the ordinary destinations are copied; one-way targets are never visible in a view.
        // No events are sent for the copied entries.
        if (!sub->m_lists.destinations.Reserve(GetDestinationCount())) return false;
        for (int k = 0; k < GetDestinationCount(); ++k)
            if (filter == nullptr || filter->AcceptsConnection(GetDestination(k), GetDestinationType(k)))
                sub->m_lists.destinations.Append(GetDestination(k), GetDestinationType(k));
    }
    return true;
}

bool FbxConnectionEndpoint::SetFilter(FbxConnectionFilter* filter, int subEndpointFlag)
{
    FbxConnectionFilter* previous = m_filter;
    // The new filter is retained before the previous one is released at the end, so setting the
    // same counted filter again cannot end it in between.
    m_filter = filter != nullptr ? filter->Retain() : nullptr;
    bool result = true;
    // The parent lists and fills the view only when the flag is newly set. Changing the filter of
    // an existing view leaves the entries it already holds.
    if ((m_flags & SubEndpoint) != (subEndpointFlag & SubEndpoint)) {
        m_flags = (m_flags & ~SubEndpoint) | (subEndpointFlag & SubEndpoint);
        if ((m_flags & SubEndpoint) && m_parent != nullptr && !m_parent->AddSubEndpoint(this)) {
            // Not listed: it cannot be a view of the parent.
            m_flags &= ~SubEndpoint;
            result = false;
        }
    }
    if (previous != nullptr) previous->Release();
    return result;
}

bool FbxConnectionEndpoint::AttachChild(FbxConnectionEndpoint* child)
{
    // Returns false for a child that is already attached here; a child of another parent is moved
    // over by SetParent.
    if (child == nullptr || child->m_parent == this) return false;
    return child->SetParent(this);
}

bool FbxConnectionEndpoint::DetachChild(FbxConnectionEndpoint* child)
{
    // Only this endpoint's own child can be detached, so a wrong call cannot cut a link to some
    // other parent.
    if (child == nullptr || child->m_parent != this) return false;
    child->SetParent(nullptr);
    return true;
}

} // namespace Tessarine::fbx
