/*
 * Keeps trees of typed properties in tables, where an entry maps an index to a definition, a
 * value, an endpoint and flags. A table may instantiate another through m_reference: reads walk
 * that chain and take the nearest table that has the wanted part, while value and flag writes
 * first make a local copy. Tables of one family draw indexes from a shared counter, so an index
 * means the same property all along the chain and a parent has a smaller index than its children.
 * Definitions, values and endpoints are counted; a sorted name index per table serves exact
 * searches by name. FbxPropertyRef is a plain pair of table and index whose methods forward to the
 * table and give a neutral answer when there is none.
 */
#include "sdk/fbx/core/FbxPropertyTable.h"

#include "sdk/fbx/core/FbxKernelMemory.h"
#include "sdk/fbx/core/FbxValueConvert.h"

#include <climits>
#include <functional>
#include <cstring>
#include <new>

namespace Tessarine::fbx {

namespace {

// One flag for the whole process, not per table. While it is on, an endpoint that loses its last
// count discards its connections before it is destroyed.
bool gBulkRelease = false;

// Data types nested deeper than this are not expanded further.
constexpr int kMaxExpandDepth = 64;

// Static text handed out by the getters when there is no property, so callers may keep the pointer
// and must not free it.
const char kEmptyText[] = "";

// Null is copied as empty text, so a null result means the allocation failed. The copy includes
// the terminator ("abc" takes 4 bytes) and has to go back through FreeText.
char* CopyText(const char* text)
{
    if (text == nullptr) text = "";
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(KernelAllocate(length + 1));
    if (copy != nullptr) std::memcpy(copy, text, length + 1);
    return copy;
}

void FreeText(const char* text) { KernelRelease(const_cast<char*>(text)); }

// A lower-casing compare in the "C" locale.
int CompareNoCase(const char* a, const char* b)
{
    // Folds ASCII letters alone; other bytes compare by unsigned value. Once the bytes are known
    // to be equal, testing ca for zero covers the end of both texts. "Ab" against "aC" passes the
    // first pair and returns 'b' - 'c', which is -1.
    for (;; ++a, ++b) {
        int ca = static_cast<unsigned char>(*a);
        int cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
        if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
        if (ca != cb || ca == 0) return ca - cb;
    }
}

// Makes room for needed items by doubling from the present capacity, or from 8 when there is none:
// capacity 8 and needed 9 give 16. The items are moved as raw bytes, so T must be a type that
// allows that. The new part is not initialised.
template <typename T>
bool GrowTo(T** items, int32_t* capacity, int32_t needed)
{
    if (needed <= *capacity) return true;
    // The cap keeps the doubling below from overflowing: the last value doubled is under INT32_MAX
    // / 2, so the result still fits in an int32_t.
    if (needed < 0 || needed > INT32_MAX / 2) return false;
    int32_t grown = *capacity > 0 ? *capacity : 8;
    while (grown < needed) grown *= 2;
    if (size_t(grown) > SIZE_MAX / sizeof(T)) return false;
    void* memory = KernelReallocate(*items, size_t(grown) * sizeof(T));
    // The pointer and the capacity are written back only after success, so a caller that gets
    // false still has its old array and count.
    if (memory == nullptr) return false;
    *items = static_cast<T*>(memory);
    *capacity = grown;
    return true;
}

// The chain of data types being expanded, to stop a type that contains itself.
struct ExpandFrame {
    // Frames sit on the call stack of AddPropertyExpanded and link upwards, so up is valid only
    // while the outer calls run. The outermost type has depth 0 and a null up.
    const FbxPropertyTable* type;
    const ExpandFrame* up;
    int depth;
};

// Types are told apart by table address. A type that reaches itself through others is caught as
// well, since the whole chain of frames is searched.
bool IsBeingExpanded(const ExpandFrame* frame, const FbxPropertyTable* type)
{
    for (; frame != nullptr; frame = frame->up)
        if (frame->type == type) return true;
    return false;
}

// Growable list of tables for walking instance trees without recursion.
class TableStack {
public:
    TableStack() = default;
    ~TableStack() { KernelRelease(m_items); }
    TableStack(const TableStack&) = delete;
    TableStack& operator=(const TableStack&) = delete;
    bool Push(FbxPropertyTable* table)
    {
        if (!GrowTo(&m_items, &m_capacity, m_count + 1)) return false;
        m_items[m_count++] = table;
        return true;
    }
    FbxPropertyTable* Pop() { return m_count > 0 ? m_items[--m_count] : nullptr; }

private:
    FbxPropertyTable** m_items = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
};

} // namespace

// ---------------------------------------------------------------------------
// Definitions

FbxPropertyDefinition* FbxPropertyDefinition::Create(const char* name, int32_t basicType, FbxPropertyTable* dataType)
{
    // The new definition is returned without a count taken for the caller. Either
    // SetLocalDefinition takes one when the definition enters a table, or the caller disposes of
    // it with AddRef followed by Release.
    void* memory = KernelAllocate(sizeof(FbxPropertyDefinition));
    if (memory == nullptr) return nullptr;
    auto* definition = new (memory) FbxPropertyDefinition();
    definition->name = name != nullptr ? name : "";
    if (definition->name.IsEmpty()) {
        // No pool: only tables make definitions, and each holds the pool.
        definition->~FbxPropertyDefinition();
        KernelRelease(memory);
        return nullptr;
    }
    // A definition with a data type stores 0 here; its basic type is found through the root of
    // that type's table by DefinitionBasicType.
    definition->basicType = dataType != nullptr ? 0 : basicType;
    definition->dataType = dataType;
    return definition;
}

// Copies the name, the basic type and the data type alone. Label, limits, enum values, user tag
// and user data do not come along, and the clone starts without a count taken for the caller.
FbxPropertyDefinition* FbxPropertyDefinition::Clone() const
{
    return Create(name.GetTextOrEmpty(), basicType, dataType);
}

void FbxPropertyDefinition::Release()
{
    if (--refCount > 0) return;
    // All limits are deleted as values of the one limitType, which is why SetLimit must keep the
    // filled slots in that type.
    for (void*& limit : limits) {
        if (limit != nullptr) DeleteValue(limitType, limit);
        limit = nullptr;
    }
    FreeText(label);
    // The object was built by placement new in kernel memory, so the destructor is called by hand
    // and the memory goes back separately. Nothing may touch the definition after this.
    this->~FbxPropertyDefinition();
    KernelRelease(this);
}

int32_t FbxPropertyDefinition::GetBasicType() const { return FbxPropertyTable::DefinitionBasicType(this); }

// Follows data types until a definition without one is reached and returns its basic type. For a
// property of type A whose root has a plain basic type, the second step answers. A null definition
// gives 0, and the bound on depth makes a ring of types end with 0 as well.
int32_t FbxPropertyTable::DefinitionBasicType(const FbxPropertyDefinition* definition)
{
    for (int depth = 0; definition != nullptr && depth < 10000; ++depth) {
        if (definition->dataType == nullptr) return definition->basicType;
        definition = definition->dataType->GetDefinition(0);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Endpoints of properties

FbxPropertyEndpoint::FbxPropertyEndpoint(FbxPropertyTable* table, int32_t index)
    : FbxConnectionEndpoint(nullptr), m_table(table), m_index(index)
{
    SetOwnerData(this);
}

FbxPropertyEndpoint::~FbxPropertyEndpoint() { ClearConnections(); }

// Returned without a count, so the holder must call AddRef. The endpoint keeps a bare pointer to
// its table and the index, which is how PropertyOfEndpoint finds the way back to the property.
FbxPropertyEndpoint* FbxPropertyEndpoint::Create(FbxPropertyTable* table, int32_t index)
{
    void* memory = KernelAllocate(sizeof(FbxPropertyEndpoint));
    return memory != nullptr ? new (memory) FbxPropertyEndpoint(table, index) : nullptr;
}

void FbxPropertyEndpoint::Release()
{
    // In a bulk release the connections are dropped through DiscardConnections first, ahead of the
    // destruction.
    if (--m_refCount > 0) return;
    if (FbxPropertyTable::IsBulkRelease()) DiscardConnections();
    FbxConnectionEndpoint::Destroy(this);
}

// Stays in force until it is set again, so whoever turns it on has to turn it off when the bulk
// release is over.
void FbxPropertyTable::SetBulkRelease(bool on) { gBulkRelease = on; }

bool FbxPropertyTable::IsBulkRelease() { return gBulkRelease; }

// The cast gives null for a null endpoint and for one that does not belong to a property, and both
// come back as an empty reference.
FbxPropertyRef FbxPropertyTable::PropertyOfEndpoint(const FbxConnectionEndpoint* endpoint)
{
    const auto* own = dynamic_cast<const FbxPropertyEndpoint*>(endpoint);
    return own != nullptr ? FbxPropertyRef(own->GetTable(), own->GetIndex()) : FbxPropertyRef();
}

// ---------------------------------------------------------------------------
// Construction and destruction

// Every table holds a reference on the pool of interned names, so that the
// names of its definitions (which other tables may share) stay valid while
// any table lives, with or without a manager.
FbxPropertyTable* FbxPropertyTable::Allocate()
{
    void* memory = KernelAllocate(sizeof(FbxPropertyTable));
    if (memory == nullptr) return nullptr;
    // Taken only once the memory is there, so each table that exists holds exactly one pool
    // reference, which Free gives back.
    FbxNameSymbol::CreatePool();
    return new (memory) FbxPropertyTable();
}

// Undoes Allocate in reverse: the pool goes last, after the table object that relied on it.
// Entries, arrays and the counter are not handled here; Destroy has to release them first.
void FbxPropertyTable::Free(FbxPropertyTable* table)
{
    table->~FbxPropertyTable();
    KernelRelease(table);
    FbxNameSymbol::DestroyPool();
}

FbxPropertyTable* FbxPropertyTable::ConstructRoot(const char* name, int32_t basicType)
{
    FbxPropertyTable* table = Allocate();
    if (table == nullptr) return nullptr;
    // The counter starts with one user and next index 0, so the property added below gets index 0
    // and becomes the root. If either step fails, Destroy cleans up and copes with a missing
    // counter.
    table->m_counter = static_cast<IndexCounter*>(KernelAllocate(sizeof(IndexCounter)));
    if (table->m_counter != nullptr) *table->m_counter = IndexCounter{1, 0};
    if (table->m_counter == nullptr || table->AddPropertyOfBasicType(-1, name, basicType) != 0) {
        table->Destroy();
        return nullptr;
    }
    return table;
}

FbxPropertyTable* FbxPropertyTable::ConstructRootOfType(const char* name, FbxPropertyTable* dataType)
{
    FbxPropertyTable* table = Allocate();
    if (table == nullptr) return nullptr;
    // As in ConstructRoot, but the root has a data type, so the children of that type are added
    // below it. For a type with two children of basic types the new table holds indexes 0, 1 and
    // 2.
    table->m_counter = static_cast<IndexCounter*>(KernelAllocate(sizeof(IndexCounter)));
    if (table->m_counter != nullptr) *table->m_counter = IndexCounter{1, 0};
    if (table->m_counter == nullptr || table->AddPropertyOfType(-1, name, dataType) != 0) {
        table->Destroy();
        return nullptr;
    }
    return table;
}

FbxPropertyTable* FbxPropertyTable::ConstructInstance(FbxPropertyTable* reference)
{
    // Without a reference the result is an independent root with an empty name and basic type 0.
    if (reference == nullptr) return ConstructRoot("", 0);
    FbxPropertyTable* table = Allocate();
    if (table == nullptr) return nullptr;
    // Registration comes before the table takes a share in anything else, so on failure Free is
    // enough and no counter has to be given back.
    if (!reference->AppendInstance(table)) {
        Free(table);
        return nullptr;
    }
    table->m_reference = reference;
    // The counter is shared rather than copied. An index handed out by the reference or by any of
    // its instances is not handed out again, so additions on either side cannot collide along the
    // chain.
    table->m_counter = reference->m_counter;
    ++table->m_counter->users;
    return table;
}

bool FbxPropertyTable::AppendInstance(FbxPropertyTable* instance)
{
    // Methods that change tables advance the generation up front, so it moves on even when the
    // call then fails or changes nothing.
    FbxKernelGeneration::Advance();
    if (!GrowTo(&m_instances, &m_instanceCapacity, m_instanceCount + 1)) return false;
    instance->m_instanceSlot = m_instanceCount;
    m_instances[m_instanceCount++] = instance;
    return true;
}

// The last instance moves into the place of the removed one; each instance
// knows its place, so removal takes constant time.
void FbxPropertyTable::RemoveInstance(FbxPropertyTable* instance)
{
    FbxKernelGeneration::Advance();
    const int32_t slot = instance->m_instanceSlot;
    // An instance that is not in this list, or whose place does not point back at it, leaves the
    // list as it is.
    if (slot < 0 || slot >= m_instanceCount || m_instances[slot] != instance) return;
    FbxPropertyTable* last = m_instances[--m_instanceCount];
    m_instances[slot] = last;
    // These two lines depend on their order: when the removed instance is itself the last one, the
    // first writes its old place and the second must then overwrite it with -1. With A, B, C and A
    // removed, C moves to place 0.
    last->m_instanceSlot = slot;
    instance->m_instanceSlot = -1;
}

// A place outside the list gives null.
FbxPropertyTable* FbxPropertyTable::GetInstance(int32_t at) const
{
    return at >= 0 && at < m_instanceCount ? m_instances[at] : nullptr;
}

// The instance takes its own copy of everything it sees and stops
// instantiating this table. Definitions are shared (counted) rather than
// cloned, so that labels, limits and enum values survive.
void FbxPropertyTable::Detach(FbxPropertyTable* instance)
{
    // Must run while this table and its own chain are still intact, because the instance reads its
    // state through them. The list of instances is left alone; Destroy shortens it afterwards.
    FbxKernelGeneration::Advance();
    // GetNextIndex looks for indexes above the one given, so index 0 has to be tried on its own
    // first.
    for (int32_t index = instance->FindEntry(0) != nullptr ? 0 : instance->GetNextIndex(0); index != -1;
         index = instance->GetNextIndex(index)) {
        // Flags, definition and value are read as seen through the chain before the local entry is
        // made or filled.
        const uint32_t flags = instance->GetEffectiveFlags(index);
        FbxPropertyDefinition* definition = instance->GetDefinition(index);
        FbxPropertyValueBlock* value = instance->GetValueBlock(index);
        FbxPropertyEntry* local = instance->MakeLocalEntry(index);
        // When memory runs out for one property the loop goes on with the rest.
        if (local == nullptr) continue;
        if (local->definition == nullptr && definition != nullptr)
            instance->SetLocalDefinition(local, index, definition);
        if (local->value == nullptr && value != nullptr) {
            // Values are cloned, not shared, so that a later write through one table does not show
            // in another.
            local->value = value->Clone();
            if (local->value != nullptr) local->value->AddRef();
        }
        // Marks every used bit as set locally, since after this there is no reference left to
        // supply the undecided ones.
        local->flags = FbxPropertyFlagSet(flags, FbxPropertyFlagSet::kUsedBits);
    }
    // The instance keeps its share in the index counter, which therefore outlives this table if
    // needed.
    instance->m_reference = nullptr;
    instance->m_instanceSlot = -1;
}

void FbxPropertyTable::Destroy()
{
    FbxKernelGeneration::Advance();
    // Instances are detached first, while the entries they look at still exist. Going from the end
    // of the list means that each step just lowers the count.
    while (m_instanceCount > 0) {
        FbxPropertyTable* instance = m_instances[m_instanceCount - 1];
        Detach(instance);
        --m_instanceCount;
    }
    // Last first, so that the root (which properties of a type nested in its
    // own table look at) goes last; the map shrinks as entries go.
    m_nameCount = 0;
    while (m_entryCount > 0) ReleaseEntry(m_entries[--m_entryCount].entry);
    // The reference drops this table from its list and lives on; a table does not own its
    // reference.
    if (m_reference != nullptr) m_reference->RemoveInstance(this);
    m_reference = nullptr;
    // The counter belongs to the whole family of tables, and the last one to go frees it.
    if (m_counter != nullptr && --m_counter->users <= 0) KernelRelease(m_counter);
    m_counter = nullptr;
    KernelRelease(m_names);
    KernelRelease(m_nameMemo);
    m_nameMemo = nullptr;
    KernelRelease(m_instances);
    KernelRelease(m_entries);
    KernelRelease(m_parented);
    // Ends the object itself, so no member may be used past this point.
    Free(this);
}

// Gives up the counts the entry holds and frees it, without touching the name index. The caller
// must have taken the name slot out already, as EraseLocalEntry does, or have emptied the index,
// as Destroy does.
void FbxPropertyTable::ReleaseEntry(FbxPropertyEntry* entry)
{
    if (entry == nullptr) return;
    if (entry->definition != nullptr) entry->definition->Release();
    if (entry->value != nullptr) entry->value->Release();
    if (entry->endpoint != nullptr) entry->endpoint->Release();
    entry->~FbxPropertyEntry();
    KernelRelease(entry);
}

// ---------------------------------------------------------------------------
// The local entry map (sorted by index)

int32_t FbxPropertyTable::LocalSlot(int32_t index, bool* found) const
{
    // Entries are sorted and unique by index, so a slot holding its own index is the one; in a table that
    // holds every index from 0 (a class template) every look-up ends here.
    if (index >= 0 && index < m_entryCount && m_entries[index].index == index) {
        *found = true;
        return index;
    }
    // Finds the first slot whose index is not below the one sought, which is also the place to
    // insert it. With entries 0, 3, 7 and index 5: mid 1 holds 3, so lo becomes 2; mid 2 holds 7,
    // so hi becomes 2. The result is slot 2 with found false.
    int32_t lo = 0;
    int32_t hi = m_entryCount;
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (m_entries[mid].index < index) lo = mid + 1;
        else hi = mid;
    }
    *found = lo < m_entryCount && m_entries[lo].index == index;
    return lo;
}

// Looks in this table alone. Null means that nothing is overridden here, not that the property
// does not exist.
FbxPropertyEntry* FbxPropertyTable::LocalEntry(int32_t index) const
{
    bool found = false;
    const int32_t slot = LocalSlot(index, &found);
    return found ? m_entries[slot].entry : nullptr;
}

// Returns the entry for the index, making an empty one if needed; for an entry that exists already
// the parent argument is ignored. Null means out of memory.
FbxPropertyEntry* FbxPropertyTable::InsertLocalEntry(int32_t index, int32_t parent)
{
    FbxKernelGeneration::Advance();
    bool found = false;
    const int32_t slot = LocalSlot(index, &found);
    if (found) return m_entries[slot].entry;
    // Both allocations come before the map is touched, so a failure leaves it sorted and complete.
    if (!GrowTo(&m_entries, &m_entryCapacity, m_entryCount + 1)) return nullptr;
    void* memory = KernelAllocate(sizeof(FbxPropertyEntry));
    if (memory == nullptr) return nullptr;
    auto* entry = new (memory) FbxPropertyEntry();
    entry->parent = parent;
    NoteParent(parent);
    // Opens a gap at the slot so that the order by index is kept: 5 put between 3 and 7 moves 7 up
    // by one.
    std::memmove(m_entries + slot + 1, m_entries + slot, size_t(m_entryCount - slot) * sizeof(EntrySlot));
    m_entries[slot] = EntrySlot{index, entry};
    ++m_entryCount;
    return entry;
}

void FbxPropertyTable::NoteParent(int32_t parent)
{
    // One byte per index records that some entry here named it as parent. A mark is not taken back
    // when the child goes, so it means "may have children". Entries without a parent (-1) are not
    // recorded.
    if (parent < 0 || m_parentsUnknown) return;
    if (parent >= m_parentedCapacity) {
        const int32_t old = m_parentedCapacity;
        // If the array cannot grow, the table gives up on the record for good and MayHaveChildren
        // answers true from then on. That costs a scan but hides no child. The test for INT32_MAX
        // keeps parent + 1 from overflowing.
        if (parent == INT32_MAX || !GrowTo(&m_parented, &m_parentedCapacity, parent + 1)) {
            m_parentsUnknown = true;
            return;
        }
        // The grown part holds arbitrary bytes and must read as "no children". For parent 8 and
        // capacity 8 the array grows to 16 and bytes 8 to 15 are cleared.
        std::memset(m_parented + old, 0, size_t(m_parentedCapacity - old));
    }
    m_parented[parent] = 1;
}

bool FbxPropertyTable::MayHaveChildren(int32_t index) const
{
    // A false answer is definite: no table of the chain has recorded a child for the index. True
    // only means that a scan is needed. The index must not be negative, as it is used directly on
    // the array.
    for (const FbxPropertyTable* table = this; table != nullptr; table = table->m_reference)
        if (table->m_parentsUnknown || (index < table->m_parentedCapacity && table->m_parented[index] != 0))
            return true;
    return false;
}

void FbxPropertyTable::EraseLocalEntry(int32_t index)
{
    FbxKernelGeneration::Advance();
    bool found = false;
    const int32_t slot = LocalSlot(index, &found);
    if (!found) return;
    // The entry is taken out of the map first, then loses its definition through
    // SetLocalDefinition, which needs its parent and name to find the name slot. ReleaseEntry then
    // sees no definition and releases the rest.
    FbxPropertyEntry* entry = m_entries[slot].entry;
    std::memmove(m_entries + slot, m_entries + slot + 1, size_t(m_entryCount - slot - 1) * sizeof(EntrySlot));
    --m_entryCount;
    SetLocalDefinition(entry, index, nullptr);
    ReleaseEntry(entry);
}

// Gives this table an entry of its own for a property it can see. A new entry has no definition,
// value or endpoint, so reads of those still fall through to the reference. The parent is copied
// because GetParent trusts the nearest entry. Null if the property is not visible or memory runs
// out.
FbxPropertyEntry* FbxPropertyTable::MakeLocalEntry(int32_t index)
{
    FbxPropertyEntry* local = LocalEntry(index);
    if (local != nullptr) return local;
    FbxPropertyEntry* seen = FindEntry(index);
    return seen != nullptr ? InsertLocalEntry(index, seen->parent) : nullptr;
}

// An entry that overrides nothing is removed, so that the property is again seen purely through
// the reference. Pointers to the entry or to its flags may be dead after this call.
void FbxPropertyTable::DropEmptyLocalEntry(int32_t index)
{
    FbxPropertyEntry* local = LocalEntry(index);
    if (local != nullptr && local->definition == nullptr && local->value == nullptr && local->endpoint == nullptr
        && local->flags.GetSetMask() == 0)
        EraseLocalEntry(index);
}

// ---------------------------------------------------------------------------
// Lookup along the chain

FbxPropertyEntry* FbxPropertyTable::FindEntry(int32_t index, FbxPropertyTable** holder)
{
    // The nearest entry wins, even an empty one. The holder tells callers whether that entry is
    // this table's own or inherited, and is set to null when there is none.
    for (FbxPropertyTable* table = this; table != nullptr; table = table->m_reference) {
        FbxPropertyEntry* entry = table->LocalEntry(index);
        if (entry != nullptr) {
            if (holder != nullptr) *holder = table;
            return entry;
        }
    }
    if (holder != nullptr) *holder = nullptr;
    return nullptr;
}

FbxPropertyDefinition* FbxPropertyTable::GetDefinition(int32_t index, FbxPropertyTable** holder)
{
    // Entries without a definition are passed over, so parts of one property may come from
    // different tables. If an instance overrides just the value, FindEntry gives the instance's
    // entry while this gives the reference's definition.
    for (FbxPropertyTable* table = this; table != nullptr; table = table->m_reference) {
        FbxPropertyEntry* entry = table->LocalEntry(index);
        if (entry != nullptr && entry->definition != nullptr) {
            if (holder != nullptr) *holder = table;
            return entry->definition;
        }
    }
    if (holder != nullptr) *holder = nullptr;
    return nullptr;
}

FbxPropertyValueBlock* FbxPropertyTable::GetValueBlock(int32_t index, FbxPropertyTable** holder)
{
    // Same walk for the value: the nearest table with a block decides, and the holder shows
    // whether it is inherited.
    for (FbxPropertyTable* table = this; table != nullptr; table = table->m_reference) {
        FbxPropertyEntry* entry = table->LocalEntry(index);
        if (entry != nullptr && entry->value != nullptr) {
            if (holder != nullptr) *holder = table;
            return entry->value;
        }
    }
    if (holder != nullptr) *holder = nullptr;
    return nullptr;
}

FbxPropertyEndpoint* FbxPropertyTable::GetEndpoint(int32_t index, FbxPropertyTable** holder)
{
    // May return an endpoint of a table further down. Callers that deal in connections compare the
    // holder with their own table, since such an endpoint stands for the other table's property.
    for (FbxPropertyTable* table = this; table != nullptr; table = table->m_reference) {
        FbxPropertyEntry* entry = table->LocalEntry(index);
        if (entry != nullptr && entry->endpoint != nullptr) {
            if (holder != nullptr) *holder = table;
            return entry->endpoint;
        }
    }
    if (holder != nullptr) *holder = nullptr;
    return nullptr;
}

// Gives the nearest entry's own set, in which some bits may be undecided. For the merged result of
// the chain use GetEffectiveFlags.
FbxPropertyFlagSet* FbxPropertyTable::GetFlagSet(int32_t index, FbxPropertyTable** holder)
{
    FbxPropertyEntry* entry = FindEntry(index, holder);
    return entry != nullptr ? &entry->flags : nullptr;
}

// ---------------------------------------------------------------------------
// Adding and removing properties

namespace {

// Declared ahead because the two functions call each other: AddProperty hands expansion over to
// this one, which calls it back with expand false for the plain step.
int32_t AddPropertyExpanded(FbxPropertyTable* table, int32_t parent, FbxPropertyDefinition* definition,
                            FbxPropertyValueBlock* value, FbxPropertyEndpoint* endpoint, bool expand,
                            const ExpandFrame* frame);

} // namespace

// Adds a property and returns its index, or -1. On success the table takes its own counts on
// definition, value and endpoint; on -1 none are taken and the caller must dispose of what it
// made.
int32_t FbxPropertyTable::AddProperty(int32_t parent, FbxPropertyDefinition* definition, FbxPropertyValueBlock* value,
                                      FbxPropertyEndpoint* endpoint, bool expand)
{
    FbxKernelGeneration::Advance();
    if (expand) return AddPropertyExpanded(this, parent, definition, value, endpoint, true, nullptr);
    // The parent exists already, so parents always have smaller indexes.
    if (definition == nullptr || m_counter == nullptr || m_counter->next == INT32_MAX) return -1;
    // The parent may be held by any table of the chain, so an instance can add children below an
    // inherited property. A parent of -1 makes a property without one.
    if (parent != -1 && (parent < 0 || FindEntry(parent) == nullptr)) return -1;
    const int32_t index = m_counter->next;
    FbxPropertyEntry* entry = InsertLocalEntry(index, parent);
    if (entry == nullptr) return -1;
    // Moves on only after the entry is in, so a failed insertion does not use up an index.
    ++m_counter->next;
    // Goes through SetLocalDefinition rather than a plain assignment, so that the name index
    // learns of the new property.
    SetLocalDefinition(entry, index, definition);
    if (value != nullptr) value->AddRef();
    entry->value = value;
    if (endpoint != nullptr) endpoint->AddRef();
    entry->endpoint = endpoint;
    // A new property decides all used bits itself, each as off. This makes it the end of the
    // search for GetEffectiveFlags.
    entry->flags = FbxPropertyFlagSet(0, FbxPropertyFlagSet::kUsedBits);
    return index;
}

namespace {

int32_t AddPropertyExpanded(FbxPropertyTable* table, int32_t parent, FbxPropertyDefinition* definition,
                            FbxPropertyValueBlock* value, FbxPropertyEndpoint* endpoint, bool expand,
                            const ExpandFrame* frame)
{
    // The property itself comes first, so that its index exists as parent for the children and is
    // smaller than theirs.
    const int32_t index = table->AddProperty(parent, definition, value, endpoint, false);
    if (index < 0 || !expand || definition == nullptr) return index;
    FbxPropertyTable* type = definition->dataType;
    const int depth = frame != nullptr ? frame->depth + 1 : 0;
    // Each of these cases keeps the property just added and merely leaves out its children. A type
    // that contains itself is thus expanded once and then stops.
    if (type == nullptr || depth >= kMaxExpandDepth || IsBeingExpanded(frame, type)) return index;
    const ExpandFrame here{type, frame, depth};
    // Takes the direct children of the type's root; deeper levels come from the recursion into
    // each child's own data type. If the new property gets index 10 and the type has two children
    // of basic types, they become 11 and 12.
    for (int32_t child = type->GetFirstChild(0); child != -1; child = type->GetNextSibling(child)) {
        FbxPropertyDefinition* childDefinition = type->GetDefinition(child);
        if (childDefinition == nullptr) continue;
        FbxPropertyDefinition* clone = childDefinition->Clone();
        // A child that has no definition or cannot be cloned is left out; its siblings are still
        // added.
        if (clone == nullptr) continue;
        FbxPropertyValueBlock* childValue = type->GetValueBlock(child);
        // The type's value serves as the default. It is cloned so that writes to the new property
        // do not change the type.
        FbxPropertyValueBlock* copy = childValue != nullptr ? childValue->Clone() : nullptr;
        const int32_t added = AddPropertyExpanded(table, index, clone, copy, nullptr, true, &here);
        if (added < 0) {
            // Nothing took a count on them.
            clone->AddRef();
            clone->Release();
            if (copy != nullptr) FbxPropertyValueBlock::Delete(copy);
            continue;
        }
        // A child that has an endpoint in the type gets a new one here, tied to this table and its
        // new index. The connections of the type's endpoint are not carried over.
        if (type->GetEndpoint(child) != nullptr) {
            FbxPropertyEntry* entry = table->FindEntry(added);
            FbxPropertyEndpoint* own = FbxPropertyEndpoint::Create(table, added);
            if (entry != nullptr && own != nullptr) {
                own->AddRef();
                entry->endpoint = own;
            } else if (own != nullptr) {
                // No count was taken on it, so it is destroyed directly rather than released.
                FbxConnectionEndpoint::Destroy(own);
            }
        }
    }
    return index;
}

} // namespace

int32_t FbxPropertyTable::AddPropertyOfType(int32_t parent, const char* name, FbxPropertyTable* dataType)
{
    // The value block needs a concrete type, which is the basic type of the data type's root.
    // Without a data type this is 0.
    const int32_t basicType = dataType != nullptr ? dataType->GetBasicType(0) : 0;
    FbxPropertyDefinition* definition = FbxPropertyDefinition::Create(name, 0, dataType);
    if (definition == nullptr) return -1;
    FbxPropertyValueBlock* value = FbxPropertyValueBlock::Create(nullptr, basicType);
    const int32_t index = AddProperty(parent, definition, value, nullptr, true);
    if (index < 0) {
        // Create left the definition without a count, so taking one and giving it back is what
        // frees it.
        definition->AddRef();
        definition->Release();
        FbxPropertyValueBlock::Delete(value);
    }
    return index;
}

int32_t FbxPropertyTable::AddPropertyOfBasicType(int32_t parent, const char* name, int32_t basicType)
{
    FbxPropertyDefinition* definition = FbxPropertyDefinition::Create(name, basicType, nullptr);
    if (definition == nullptr) return -1;
    FbxPropertyValueBlock* value = FbxPropertyValueBlock::Create(nullptr, basicType);
    // Passing expand true does no harm here: the definition has no data type, so the expansion
    // ends after the plain add.
    const int32_t index = AddProperty(parent, definition, value, nullptr, true);
    if (index < 0) {
        definition->AddRef();
        definition->Release();
        FbxPropertyValueBlock::Delete(value);
    }
    return index;
}

bool FbxPropertyTable::RemoveProperty(FbxPropertyRef& property)
{
    FbxKernelGeneration::Advance();
    FbxPropertyTable* table = property.GetTable();
    const int32_t index = property.GetIndex();
    if (table == nullptr || !table->CanRemoveProperty(index)) return false;
    // Removing the root takes the whole table with it, after detaching its instances. Any other
    // index just loses its entry.
    if (index == 0) table->Destroy();
    else table->EraseLocalEntry(index);
    // Clears the caller's own reference. Other copies of it are not updated and must not be used
    // any more.
    property = FbxPropertyRef();
    return true;
}

bool FbxPropertyTable::CanRemoveProperty(int32_t index)
{
    if (FindEntry(index) == nullptr) return false;
    // Erasing an entry of a table further down the chain would take the property from every object sharing that
    // table, and erasing only a local copy would leave the shared one visible: neither removes it from this object.
    return index == 0 || m_reference == nullptr || m_reference->FindEntry(index) == nullptr;
}

// ---------------------------------------------------------------------------
// Copy on write

FbxPropertyDefinition* FbxPropertyTable::AccessDefinition(int32_t index, int mode)
{
    // Override returns a definition held by this table, cloned from the visible one when needed.
    // The other modes remove the local one and return null, so null is not a sign of failure
    // there.
    FbxKernelGeneration::Advance();
    FbxPropertyEntry* local = LocalEntry(index);
    if (mode == kAccessOverride) {
        if (local != nullptr && local->definition != nullptr) return local->definition;
        FbxPropertyDefinition* seen = GetDefinition(index);
        if (seen == nullptr) return nullptr;
        FbxPropertyDefinition* clone = seen->Clone();
        local = clone != nullptr ? MakeLocalEntry(index) : nullptr;
        if (local == nullptr) {
            if (clone != nullptr) clone->Release();
            return nullptr;
        }
        // The clone counts as owned by the entry from here on, and the name index gets a slot for
        // it in this table too.
        SetLocalDefinition(local, index, clone);
        return clone;
    }
    // Going back to inheriting needs something to inherit. Without a definition further down the
    // local one stays, as the property would otherwise lose its name and type.
    if (mode == kAccessInherit && (m_reference == nullptr || m_reference->GetDefinition(index) == nullptr))
        return nullptr;
    if (local != nullptr && local->definition != nullptr) {
        SetLocalDefinition(local, index, nullptr);
        // May free the entry, so local must not be used after it.
        DropEmptyLocalEntry(index);
    }
    return nullptr;
}

FbxPropertyValueBlock* FbxPropertyTable::AccessValue(int32_t index, int mode)
{
    FbxKernelGeneration::Advance();
    FbxPropertyEntry* local = LocalEntry(index);
    if (mode == kAccessOverride) {
        // A block held here is returned as it is; an inherited one is cloned first, so that the
        // caller can write without changing what other instances see. With no value anywhere in
        // the chain the result is null.
        if (local != nullptr && local->value != nullptr) return local->value;
        FbxPropertyValueBlock* seen = GetValueBlock(index);
        if (seen == nullptr) return nullptr;
        FbxPropertyValueBlock* copy = seen->Clone();
        local = copy != nullptr ? MakeLocalEntry(index) : nullptr;
        if (local == nullptr) {
            FbxPropertyValueBlock::Delete(copy);
            return nullptr;
        }
        // A fresh clone has no count; this one belongs to the entry.
        copy->AddRef();
        local->value = copy;
        return copy;
    }
    // The local value is kept when no table further down could supply one, so the property does
    // not end up without a value.
    if (mode == kAccessInherit && (m_reference == nullptr || m_reference->GetValueBlock(index) == nullptr))
        return nullptr;
    if (local != nullptr && local->value != nullptr) {
        local->value->Release();
        local->value = nullptr;
        DropEmptyLocalEntry(index);
    }
    return nullptr;
}

FbxPropertyFlagSet* FbxPropertyTable::AccessFlags(int32_t index, int mode)
{
    FbxKernelGeneration::Advance();
    FbxPropertyEntry* local = LocalEntry(index);
    if (mode == kAccessOverride) {
        // Any local entry will do, even one made just for a value. Its undecided bits still come
        // from the reference.
        if (local != nullptr) return &local->flags;
        local = MakeLocalEntry(index);
        if (local == nullptr) return nullptr;
        // Starts with no bit decided, so making the entry does not by itself change the effective
        // flags.
        local->flags = FbxPropertyFlagSet();
        return &local->flags;
    }
    // Flags are part of every entry, so an entry further down is enough to inherit from.
    if (mode == kAccessInherit && (m_reference == nullptr || m_reference->FindEntry(index) == nullptr)) return nullptr;
    if (local != nullptr) {
        local->flags.Clear();
        DropEmptyLocalEntry(index);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// The property tree

int32_t FbxPropertyTable::GetParent(int32_t index)
{
    // -1 stands both for a property without a parent and for an index that is not in the chain.
    FbxPropertyEntry* entry = FindEntry(index);
    return entry != nullptr ? entry->parent : -1;
}

int32_t FbxPropertyTable::GetNextIndex(int32_t index, FbxPropertyEntry** entryOut)
{
    // Merges the sorted maps of the chain: each table offers its first index above the given one
    // and the smallest wins. With local entries 0, 4 and reference entries 0, 2, 7, the walk from
    // 0 gives 2, 4, 7 and then -1. A negative index counts as 0, so index 0 itself is not returned
    // by this method.
    const int32_t after = index < 0 ? 0 : index;
    int32_t best = -1;
    // Nothing can lie above this, and after + 1 below would overflow.
    if (after == INT32_MAX) return -1;
    for (FbxPropertyTable* table = this; table != nullptr; table = table->m_reference) {
        bool found = false;
        const int32_t slot = table->LocalSlot(after + 1, &found);
        if (slot < table->m_entryCount && (best == -1 || table->m_entries[slot].index < best))
            best = table->m_entries[slot].index;
    }
    // The nearest table's entry for that index.
    if (entryOut != nullptr) *entryOut = best != -1 ? FindEntry(best) : nullptr;
    return best;
}

int32_t FbxPropertyTable::GetIndexEnd() const
{
    // One past the highest index in the chain, or 0 when all tables are empty. The last slot of
    // each table is its highest, so no scan is needed: last entries 4 and 7 give 8.
    int32_t end = 0;
    for (const FbxPropertyTable* table = this; table != nullptr; table = table->m_reference)
        if (table->m_entryCount > 0 && table->m_entries[table->m_entryCount - 1].index >= end)
            end = table->m_entries[table->m_entryCount - 1].index + 1;
    return end;
}

int32_t FbxPropertyTable::GetFirstChild(int32_t parent)
{
    // -1 is a valid argument and asks for properties without a parent; lower values are not.
    if (parent < -1) return -1;
    // Properties without a parent: the root, and any added without one.
    if (parent == -1 && FindEntry(0) != nullptr && GetParent(0) == -1) return 0;
    // Most of the saving is for leaves, which would otherwise be scanned to the end of the table
    // just to find nothing.
    if (parent >= 0 && !MayHaveChildren(parent)) return -1;
    FbxPropertyEntry* entry = nullptr;
    // The scan can start right after the parent, because children always have larger indexes than
    // their parent.
    for (int32_t index = GetNextIndex(parent, &entry); index != -1; index = GetNextIndex(index, &entry))
        if (entry != nullptr && entry->parent == parent) return index;
    return -1;
}

int32_t FbxPropertyTable::GetNextSibling(int32_t index)
{
    if (index < 0) return -1;
    FbxPropertyEntry* self = FindEntry(index);
    if (self == nullptr) return -1;
    // Siblings come in order of index, which is the order in which they were added. The search
    // covers the whole chain, so inherited and local children are mixed in that order.
    const int32_t parent = self->parent;
    FbxPropertyEntry* entry = nullptr;
    for (int32_t next = GetNextIndex(index, &entry); next != -1; next = GetNextIndex(next, &entry)) {
        if (entry == nullptr) continue;
        if (entry->parent == parent) return next;
    }
    return -1;
}

// Passing the property itself as the previous one starts the walk just above it.
int32_t FbxPropertyTable::GetFirstDescendant(int32_t index) { return GetNextDescendant(index, index); }

// Returns descendants of any depth in rising order of index, not level by level or branch by
// branch. A negative previous starts the walk at the ancestor.
int32_t FbxPropertyTable::GetNextDescendant(int32_t ancestor, int32_t previous)
{
    if (previous < 0 && ancestor >= 0) previous = ancestor;
    for (int32_t next = GetNextIndex(previous); next != -1; next = GetNextIndex(next))
        if (IsDescendant(next, ancestor)) return next;
    return -1;
}

bool FbxPropertyTable::IsDescendant(int32_t index, int32_t ancestor)
{
    // The root and -1 count as ancestors of everything, so the answer is true even for the root
    // itself or an index that does not exist. For a larger ancestor, a property is not its own
    // descendant.
    if (ancestor <= 0) return true;
    // The climb ends because a parent's index is smaller than its child's.
    for (int32_t parent = GetParent(index); parent != -1; parent = GetParent(parent))
        if (parent == ancestor) return true;
    return false;
}

// ---------------------------------------------------------------------------
// Definitions seen through the chain

int32_t FbxPropertyTable::GetBasicType(int32_t index) { return DefinitionBasicType(GetDefinition(index)); }

// Null for a property of a basic type as well as for a missing one.
FbxPropertyTable* FbxPropertyTable::GetDataType(int32_t index)
{
    FbxPropertyDefinition* definition = GetDefinition(index);
    return definition != nullptr ? definition->dataType : nullptr;
}

// The text is the interned one and stays valid while a table holds the name pool.
const char* FbxPropertyTable::GetName(int32_t index)
{
    FbxPropertyDefinition* definition = GetDefinition(index);
    return definition != nullptr ? definition->name.GetTextOrEmpty() : kEmptyText;
}

// The pointer belongs to the definition and is dead after the next SetLabel on it.
const char* FbxPropertyTable::GetLabel(int32_t index)
{
    FbxPropertyDefinition* definition = GetDefinition(index);
    return definition != nullptr && definition->label != nullptr ? definition->label : kEmptyText;
}

bool FbxPropertyTable::SetLabel(int32_t index, const char* label)
{
    FbxKernelGeneration::Advance();
    // Writes to the nearest definition as it is, with no local copy, so every table that sees this
    // definition gets the new label.
    FbxPropertyDefinition* definition = GetDefinition(index);
    if (definition == nullptr) return false;
    // Copied before the old text is freed. A failed allocation then keeps the old label, and the
    // argument may even be the text that GetLabel returned.
    char* copy = CopyText(label);
    if (copy == nullptr) return false;
    FreeText(definition->label);
    definition->label = copy;
    return true;
}

int32_t FbxPropertyTable::GetUserTag(int32_t index)
{
    FbxPropertyDefinition* definition = GetDefinition(index);
    return definition != nullptr ? definition->userTag : 0;
}

// Like the label, the tag sits in the definition and changes for all tables that see it.
bool FbxPropertyTable::SetUserTag(int32_t index, int32_t tag)
{
    FbxKernelGeneration::Advance();
    FbxPropertyDefinition* definition = GetDefinition(index);
    if (definition == nullptr) return false;
    definition->userTag = tag;
    return true;
}

void* FbxPropertyTable::GetUserData(int32_t index)
{
    FbxPropertyDefinition* definition = GetDefinition(index);
    return definition != nullptr ? definition->userData : nullptr;
}

// Stores the bare pointer in the shared definition; the caller has to keep what it points to
// alive.
bool FbxPropertyTable::SetUserData(int32_t index, void* data)
{
    FbxKernelGeneration::Advance();
    FbxPropertyDefinition* definition = GetDefinition(index);
    if (definition == nullptr) return false;
    definition->userData = data;
    return true;
}

// ---------------------------------------------------------------------------
// Flags

uint32_t FbxPropertyTable::GetEffectiveFlags(int32_t index)
{
    // Each table's values count for the bits that no nearer table sets.
    uint32_t flags = 0;
    // Collects the bits already settled by nearer tables, whether on or off. If this table sets
    // bit 01 to off and the reference has 11 on, flags stays 00 with decided 01, then gains 11 &
    // ~01, giving 10: the near "off" wins.
    uint32_t decided = 0;
    for (FbxPropertyTable* table = this; table != nullptr; table = table->m_reference) {
        FbxPropertyEntry* entry = table->LocalEntry(index);
        if (entry == nullptr) continue;
        flags |= entry->flags.GetValues() & ~decided;
        decided |= entry->flags.GetSetMask();
    }
    return flags;
}

// With checkInheritance the bits are stored locally only where they differ from what the chain
// already gives; without it they are always stored here. Returns false if the property is not
// visible or no entry could be made.
bool FbxPropertyTable::SetFlag(int32_t index, uint32_t bits, bool state, bool checkInheritance)
{
    FbxKernelGeneration::Advance();
    FbxPropertyTable* holder = nullptr;
    FbxPropertyFlagSet* flags = GetFlagSet(index, &holder);
    if (!checkInheritance || flags == nullptr) {
        flags = AccessFlags(index, kAccessOverride);
        if (flags == nullptr) return false;
        flags->SetFlag(bits, state);
        return true;
    }
    if (holder == this) {
        flags->SetFlag(bits, state);
        if (m_reference != nullptr && m_reference->FindEntry(index) != nullptr
            && (m_reference->GetEffectiveFlags(index) & bits) == (flags->GetValues() & bits)) {
            // The reference gives the same result for these bits, so the override is not needed.
            // If no bit remains decided here, the next line clears the flags and may drop the
            // entry, after which flags must not be used.
            flags->MarkInherited(bits);
            if (flags->GetSetMask() == 0) AccessFlags(index, kAccessInherit);
        }
        return true;
    }
    // No table before the holder has an entry for the index, so the holder's chain decides every bit.
    if ((holder->GetEffectiveFlags(index) & bits) == (state ? bits : 0u)) return true;
    // The wanted state differs from the inherited one, so an override is made now.
    flags = AccessFlags(index, kAccessOverride);
    if (flags == nullptr) return false;
    flags->SetFlag(bits, state);
    return true;
}

int32_t FbxPropertyTable::GetFlagInheritType(int32_t index, uint32_t bits, bool deep)
{
    // 0 means overridden, 1 means inherited. Without deep only this table's own entry is looked
    // at.
    if (!deep) {
        FbxPropertyEntry* local = LocalEntry(index);
        return local != nullptr && (local->flags.GetSetMask() & bits) ? 0 : 1;
    }
    // With deep, a local setting gives 0, and so do two or more tables further down that set any
    // of the bits. If just one table further down sets them, or none, the answer is 1.
    int setters = 0;
    for (FbxPropertyTable* table = this; table != nullptr; table = table->m_reference) {
        FbxPropertyEntry* entry = table->LocalEntry(index);
        if (entry == nullptr || !(entry->flags.GetSetMask() & bits)) continue;
        if (table == this || ++setters == 2) return 0;
    }
    return 1;
}

bool FbxPropertyTable::SetFlagInheritType(int32_t index, uint32_t bits, int32_t state)
{
    FbxKernelGeneration::Advance();
    if (state == 0) {
        // Overriding must not change what is seen, so the value in force further down is read
        // first and then fixed locally. Without a reference the table's own flags are used.
        const uint32_t inherited =
                m_reference != nullptr ? m_reference->GetEffectiveFlags(index) : GetEffectiveFlags(index);
        FbxPropertyFlagSet* flags = AccessFlags(index, kAccessOverride);
        if (flags == nullptr) return false;
        flags->SetBits(bits, inherited & bits);
        return true;
    }
    if (state != 1) return false;
    FbxPropertyTable* holder = nullptr;
    FbxPropertyFlagSet* flags = GetFlagSet(index, &holder);
    if (flags == nullptr) return false;
    // No local entry means that the bits are inherited already.
    if (holder != this) return true;
    flags->MarkInherited(bits);
    // Once no bit is decided here, the entry goes too unless it still holds a definition, value or
    // endpoint.
    if (flags->GetSetMask() == 0) AccessFlags(index, kAccessInherit);
    return true;
}

// ---------------------------------------------------------------------------
// Values

bool FbxPropertyTable::GetValue(int32_t index, void* out, int32_t type)
{
    // Reads the nearest block, which is asked for the value in the requested type. A property
    // without a value gives false.
    FbxPropertyValueBlock* value = GetValueBlock(index);
    return value != nullptr && value->GetValue(out, type);
}

bool FbxPropertyTable::SetValue(int32_t index, const void* value, int32_t type, bool checkEqual)
{
    FbxKernelGeneration::Advance();
    if (value == nullptr) return false;
    // With checkEqual no override is kept for a value that equals the inherited one. If the
    // reference shows 5 and this table holds 7, setting 5 drops the local block and returns true;
    // setting 5 again finds it inherited already and returns false, as nothing changed.
    if (checkEqual) {
        FbxPropertyTable* holder = nullptr;
        FbxPropertyValueBlock* current = GetValueBlock(index, &holder);
        if (current != nullptr && holder != this) {
            if (current->EqualsValue(value, type)) return false;
        } else if (m_reference != nullptr) {
            FbxPropertyValueBlock* inherited = m_reference->GetValueBlock(index);
            if (inherited != nullptr && inherited->EqualsValue(value, type)) {
                AccessValue(index, kAccessInherit);
                return true;
            }
        }
    }
    // Null when no table of the chain has a value for the property, since there is then nothing to
    // clone.
    FbxPropertyValueBlock* local = AccessValue(index, kAccessOverride);
    return local != nullptr && local->SetValue(value, type);
}

bool FbxPropertyTable::GetValueInheritType(int32_t index, bool deep)
{
    FbxPropertyTable* holder = nullptr;
    GetValueBlock(index, &holder);
    // Without deep, anything not held here counts as inherited, even a property that has no value
    // at all.
    if (!deep) return holder != this;
    if (holder == this) return false;
    // With deep, an inherited value counts only if no table below its holder has one too. If the
    // holder overrides a value from further down, the answer is false.
    if (holder == nullptr || holder->m_reference == nullptr) return true;
    return holder->m_reference->GetValueBlock(index) == nullptr;
}

bool FbxPropertyTable::SetValueInheritType(int32_t index, int32_t state)
{
    FbxKernelGeneration::Advance();
    FbxPropertyTable* holder = nullptr;
    if (state == 0) {
        AccessValue(index, kAccessOverride);
        // The holder is looked up again to report the real outcome, so a copy that could not be
        // made shows as false.
        GetValueBlock(index, &holder);
        return holder == this;
    }
    if (state == 1) {
        AccessValue(index, kAccessInherit);
        // Likewise here: AccessValue keeps a local value when there is nothing further down, and
        // the answer is then false.
        GetValueBlock(index, &holder);
        return holder != this;
    }
    return false;
}

bool FbxPropertyTable::ShowsSameValue(int32_t index, FbxPropertyTable* source, int32_t sourceIndex, int32_t type)
{
    if (source == nullptr) return false;
    FbxPropertyTable* holder = nullptr;
    // The value must be inherited and stored in exactly the given type; a local override ends the
    // test with false.
    FbxPropertyValueBlock* shown = GetValueBlock(index, &holder);
    if (shown == nullptr || holder == this || !shown->HasStorage() || shown->GetType() != type) return false;
    // Compares the blocks by address, not by content: both properties must be looking at the very
    // same shared block.
    if (source->GetValueBlock(sourceIndex) != shown) return false;
    // A value unequal to itself (not a number) is copied in as a local value by the set.
    return ValuesEqual(shown->GetStorage(), shown->GetStorage(), type);
}

bool FbxPropertyTable::GetReferenceValue(int32_t index, void* out, int32_t type)
{
    FbxPropertyTable* holder = nullptr;
    // Goes on past each holder until no table further down has a value, which yields the deepest
    // one. With 7 here, 5 in the reference and 3 in the reference's reference, the result is 3.
    FbxPropertyValueBlock* value = GetValueBlock(index, &holder);
    while (holder != nullptr && holder->m_reference != nullptr) {
        FbxPropertyTable* deeper = nullptr;
        FbxPropertyValueBlock* deeperValue = holder->m_reference->GetValueBlock(index, &deeper);
        if (deeperValue == nullptr) break;
        value = deeperValue;
        holder = deeper;
    }
    return value != nullptr && value->GetValue(out, type);
}

// ---------------------------------------------------------------------------
// Limits

bool FbxPropertyTable::SetLimit(int32_t index, int32_t slot, const void* value, int32_t type)
{
    // Limits live in the definition and are written in place, so they change for every table that
    // sees it. The slots are 0 to 3.
    FbxKernelGeneration::Advance();
    FbxPropertyDefinition* definition = GetDefinition(index);
    if (definition == nullptr || slot < 0 || slot > 3 || value == nullptr) return false;
    const int32_t basicType = DefinitionBasicType(definition);
    // A basic type without a byte size has no storage for a limit.
    if (ValueByteSize(basicType) == 0) return false;
    // A filled slot of another type cannot be reused, because its storage was made for limitType
    // and has to be deleted as that type.
    if (definition->limits[slot] != nullptr && definition->limitType != basicType) return false;
    if (definition->limits[slot] == nullptr) definition->limits[slot] = NewValue(basicType);
    if (definition->limits[slot] == nullptr) return false;
    definition->limitType = basicType;
    // The limit is stored in the property's basic type, whatever type the caller passes in.
    return FbxValueConvert(definition->limits[slot], basicType, value, type);
}

bool FbxPropertyTable::GetLimit(int32_t index, int32_t slot, void* out, int32_t type)
{
    FbxPropertyDefinition* definition = GetDefinition(index);
    if (definition == nullptr || slot < 0 || slot > 3 || definition->limits[slot] == nullptr || out == nullptr)
        return false;
    // Converted from the stored type to the one asked for. An empty slot gives false above and
    // leaves out untouched.
    return FbxValueConvert(out, type, definition->limits[slot], definition->limitType);
}

bool FbxPropertyTable::HasLimit(int32_t index, int32_t slot)
{
    FbxPropertyDefinition* definition = GetDefinition(index);
    return definition != nullptr && slot >= 0 && slot <= 3 && definition->limits[slot] != nullptr;
}

// ---------------------------------------------------------------------------
// Enum values

namespace {

// Both types keep a list of names. The enum type refuses or reuses a name it has already, while
// the string list type accepts duplicates.
bool IsEnumType(int32_t type) { return type == kFbxEnumType || type == kFbxStringListType; }

int32_t FindEnumName(const FbxPropertyDefinition* definition, const char* name)
{
    return definition->enumValues.FindString(name);
}

int32_t InsertEnumName(FbxPropertyDefinition* definition, int32_t at, const char* name)
{
    // A position outside the list means the end. With 3 names, -1, 3 and 5 all append at 3.
    const int32_t count = definition->enumValues.GetCount();
    return definition->enumValues.InsertAt(at < 0 || at > count ? count : at, name);
}

} // namespace

int32_t FbxPropertyTable::AddEnumValue(int32_t index, const char* name)
{
    FbxKernelGeneration::Advance();
    FbxPropertyDefinition* definition = GetDefinition(index);
    if (definition == nullptr || name == nullptr) return -1;
    const int32_t type = DefinitionBasicType(definition);
    // For the enum type a name that exists gives -1 here, whereas InsertEnumValue returns its
    // position.
    if (!IsEnumType(type) || (type == kFbxEnumType && FindEnumName(definition, name) >= 0)) return -1;
    return InsertEnumName(definition, definition->enumValues.GetCount(), name);
}

int32_t FbxPropertyTable::InsertEnumValue(int32_t index, int32_t at, const char* name)
{
    FbxKernelGeneration::Advance();
    FbxPropertyDefinition* definition = GetDefinition(index);
    if (definition == nullptr || name == nullptr) return -1;
    const int32_t type = DefinitionBasicType(definition);
    if (!IsEnumType(type)) return -1;
    if (type == kFbxEnumType) {
        const int32_t existing = FindEnumName(definition, name);
        // The name stays where it is; the requested position is not applied.
        if (existing >= 0) return existing;
    }
    return InsertEnumName(definition, at, name);
}

int32_t FbxPropertyTable::SetEnumValue(int32_t index, int32_t at, const char* name)
{
    FbxKernelGeneration::Advance();
    FbxPropertyDefinition* definition = GetDefinition(index);
    if (definition == nullptr || name == nullptr) return -1;
    const int32_t type = DefinitionBasicType(definition);
    if (!IsEnumType(type)) return -1;
    if (type == kFbxEnumType) {
        const int32_t existing = FindEnumName(definition, name);
        // The name is present already, so nothing is replaced and its position is returned, which
        // may differ from at.
        if (existing >= 0) return existing;
    }
    return definition->enumValues.SetStringAt(at, name) ? at : -1;
}

// Edits the list in the shared definition, as do the other enum setters, so all tables that see
// this definition are affected.
bool FbxPropertyTable::RemoveEnumValue(int32_t index, int32_t at)
{
    FbxKernelGeneration::Advance();
    FbxPropertyDefinition* definition = GetDefinition(index);
    return definition != nullptr && IsEnumType(DefinitionBasicType(definition)) && definition->enumValues.RemoveAt(at);
}

int32_t FbxPropertyTable::GetEnumCount(int32_t index)
{
    FbxPropertyDefinition* definition = GetDefinition(index);
    return definition != nullptr && IsEnumType(DefinitionBasicType(definition)) ? definition->enumValues.GetCount() : 0;
}

const char* FbxPropertyTable::GetEnumValue(int32_t index, int32_t at)
{
    FbxPropertyDefinition* definition = GetDefinition(index);
    // Three kinds of answer: empty text if there is no such property, null if it is not of an enum
    // type, and otherwise what the list returns for the position.
    if (definition == nullptr) return kEmptyText;
    if (!IsEnumType(DefinitionBasicType(definition))) return nullptr;
    return definition->enumValues.GetStringAt(at);
}

// ---------------------------------------------------------------------------
// Finding children by name

int32_t FbxPropertyTable::FindChild(int32_t parent, const char* name, FbxPropertyTable* dataType, bool caseSensitive)
{
    if (name == nullptr) return -1;
    // A table that adds no names of its own (an object's instance of its class template, typically) answers
    // what its root reference answers: the chain's name indexes hold only the reference's slots, and a scan
    // would see the same children.
    if (caseSensitive && dataType == nullptr && m_nameCount == 0 && m_nameIndexComplete && m_reference != nullptr
        && m_reference->m_reference == nullptr)
        return m_reference->FindChildRemembered(parent, name);
    // Exact searches go through the name indexes of the chain; a
    // case-insensitive search scans (an earlier child may match in another
    // case), and so does a match whose data type is not the one asked for.
    if (caseSensitive) {
        // The smallest index that any table lists under the name is the first child, since indexes
        // rise in order of adding. If this table lists it at 9 and the reference at 4, the result
        // is 4.
        int32_t best = -1;
        bool complete = true;
        const uint32_t hash = NameHash(name);
        for (FbxPropertyTable* table = this; table != nullptr; table = table->m_reference) {
            const int32_t found = table->FindNameSlot(parent, hash, name);
            if (found >= 0 && (best < 0 || found < best)) best = found;
            complete = complete && table->m_nameIndexComplete;
        }
        // Not finding the name proves its absence only when every table of the chain has a
        // complete index. If one is incomplete, the scan below decides.
        if (best < 0 && complete) return -1;
        if (best >= 0 && dataType == nullptr) return best;
        if (best >= 0) {
            // Here a data type was asked for and the first child of that name may have another
            // one. A later child of the same name can still match, so the scan takes over.
            FbxPropertyDefinition* definition = GetDefinition(best);
            if (definition != nullptr && (dataType == nullptr || definition->dataType == dataType)) return best;
        }
    }
    // Goes through the children in order of index, so the first match is also the one added first.
    for (int32_t child = GetFirstChild(parent); child != -1; child = GetNextSibling(child)) {
        FbxPropertyDefinition* definition = GetDefinition(child);
        if (definition == nullptr || (dataType != nullptr && definition->dataType != dataType)) continue;
        const bool match = caseSensitive ? std::strcmp(definition->name.GetTextOrEmpty(), name) == 0
                                         : CompareNoCase(definition->name.GetTextOrEmpty(), name) == 0;
        if (match) return child;
    }
    return -1;
}

int32_t FbxPropertyTable::FindByPath(int32_t parent, const char* path, FbxPropertyTable* dataType, bool caseSensitive,
                                     const char* separators)
{
    if (path == nullptr) return -1;
    // Without separators the whole path is taken as one name.
    if (separators == nullptr || separators[0] == '\0') return FindChild(parent, path, dataType, caseSensitive);
    // Walks part by part; only the last part is filtered by type.
    char stackPart[256];
    for (;;) {
        // The separators are a set of characters, any of which ends a part. With "a|b" and "|",
        // "a" is looked up below parent, then "b" below what was found. Each separator ends
        // exactly one part, so "a||b" asks for a child with an empty name in between.
        const size_t length = std::strcspn(path, separators);
        if (path[length] == '\0') return FindChild(parent, path, dataType, caseSensitive);
        // Parts of up to 255 characters fit in the stack buffer with their terminator; longer ones
        // are allocated and released again right after the look-up.
        char* part = length < sizeof(stackPart) ? stackPart : static_cast<char*>(KernelAllocate(length + 1));
        if (part == nullptr) return -1;
        std::memcpy(part, path, length);
        part[length] = '\0';
        const int32_t found = FindChild(parent, part, nullptr, caseSensitive);
        if (part != stackPart) KernelRelease(part);
        if (found < 0) return -1;
        parent = found;
        path += length + 1;
    }
}

// ---------------------------------------------------------------------------
// Name index: (parent, name, index) for every local entry with a definition,
// ordered by parent, then by a hash of the name, then by the name's bytes
// (unsigned), then by index.
// Names and parents never change for an index, so the first child of a
// parent with a name, seen from a table, is the smallest index any table of
// its chain lists under that key. The names are the interned texts of the
// definitions, which live as long as the table (it holds the pool).

namespace {

template <typename Slot>
int CompareNameKey(const Slot& a, int32_t parent, uint32_t hash, const char* name)
{
    // This order must be the one in which m_names is sorted, as the binary search relies on it.
    // The hash comes before the text so that most comparisons need no strcmp.
    if (a.parent != parent) return a.parent < parent ? -1 : 1;
    if (a.hash != hash) return a.hash < hash ? -1 : 1;
    // Interned names are equal exactly when their texts are the same text.
    return a.name == name ? 0 : std::strcmp(a.name, name);
}

} // namespace

int32_t FbxPropertyTable::FindChildRemembered(int32_t parent, const char* name)
{
    // The memo is keyed by the address of the name, which helps callers that pass the same pointer
    // again and again. The mask works only if kNameMemoSize is a power of two. Two keys that share
    // a place overwrite each other.
    const auto slot = int32_t(((reinterpret_cast<uintptr_t>(name) >> 3) ^ uint32_t(parent)) & (kNameMemoSize - 1));
    if (m_nameMemo != nullptr) {
        const NameMemo& memo = m_nameMemo[slot];
        // The text behind the pointer may have changed since: it must still be the name remembered.
        if (memo.key == name && memo.parent == parent && memo.version == m_nameVersion
            && std::strcmp(memo.interned, name) == 0)
            return memo.index;
    }
    // Called on a table without a reference, so FindChild does not redirect back to here.
    const int32_t found = FindChild(parent, name, nullptr, true);
    // A miss is not remembered, and neither is anything found while the index is incomplete.
    if (found < 0 || !m_nameIndexComplete) return found;
    FbxPropertyEntry* entry = LocalEntry(found);
    if (entry == nullptr || entry->definition == nullptr || entry->definition->name.GetText() == nullptr) return found;
    if (m_nameMemo == nullptr) {
        // The memo is made on first use and is optional: without memory for it the answer is still
        // returned.
        m_nameMemo = static_cast<NameMemo*>(KernelAllocate(sizeof(NameMemo) * kNameMemoSize));
        if (m_nameMemo == nullptr) return found;
        // Zeroed places have a null key, which cannot equal the name of a look-up that succeeded.
        std::memset(static_cast<void*>(m_nameMemo), 0, sizeof(NameMemo) * kNameMemoSize);
    }
    // Keeps the interned text rather than the caller's, because the caller's buffer may change.
    // The version ties the place to the present state of the name index, so any added or removed
    // slot makes it stale.
    m_nameMemo[slot] = NameMemo{name, entry->definition->name.GetText(), parent, found, m_nameVersion};
    return found;
}

// The 32-bit FNV-1a hash over the unsigned bytes; the product wraps as unsigned arithmetic does.
// Two names with the same hash are still told apart by their text.
uint32_t FbxPropertyTable::NameHash(const char* name)
{
    uint32_t hash = 2166136261u;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c != 0; ++c)
        hash = (hash ^ *c) * 16777619u;
    return hash;
}

int32_t FbxPropertyTable::NameSlotPosition(int32_t parent, uint32_t hash, const char* name, int32_t index) const
{
    // Finds the first slot not below the full key of parent, hash, name and index. It is the place
    // of an existing slot or the one where a new slot belongs.
    int32_t lo = 0;
    int32_t hi = m_nameCount;
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        int order = CompareNameKey(m_names[mid], parent, hash, name);
        if (order == 0) order = m_names[mid].index < index ? -1 : (m_names[mid].index > index ? 1 : 0);
        if (order < 0) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

int32_t FbxPropertyTable::FindNameSlot(int32_t parent, uint32_t hash, const char* name) const
{
    if (m_nameCount == 0) return -1;
    // INT32_MIN sorts before every real index, so the search lands on the first slot of that name.
    // If the name is listed at 3 and 8, the slot for 3 is found.
    const int32_t at = NameSlotPosition(parent, hash, name, INT32_MIN);
    if (at < m_nameCount && CompareNameKey(m_names[at], parent, hash, name) == 0) return m_names[at].index;
    return -1;
}

bool FbxPropertyTable::AddNameSlot(int32_t parent, const char* name, int32_t index)
{
    // A null name cannot be listed; the caller then marks the index as incomplete.
    if (name == nullptr) return false;
    const uint32_t hash = NameHash(name);
    const int32_t at = NameSlotPosition(parent, hash, name, index);
    // The slot is there already, so neither the list nor the version changes.
    if (at < m_nameCount && m_names[at].index == index && CompareNameKey(m_names[at], parent, hash, name) == 0)
        return true;
    if (!GrowTo(&m_names, &m_nameCapacity, m_nameCount + 1)) return false;
    std::memmove(m_names + at + 1, m_names + at, size_t(m_nameCount - at) * sizeof(NameSlot));
    m_names[at] = NameSlot{parent, hash, name, index};
    ++m_nameCount;
    // Makes the answers in the memo stale, since a new slot may come before the one remembered.
    ++m_nameVersion;
    return true;
}

void FbxPropertyTable::RemoveNameSlot(int32_t parent, const char* name, int32_t index)
{
    if (name == nullptr) return;
    const uint32_t hash = NameHash(name);
    const int32_t at = NameSlotPosition(parent, hash, name, index);
    // Removes a slot only on an exact match. A slot that could not be added earlier is simply not
    // found.
    if (at < m_nameCount && m_names[at].index == index && CompareNameKey(m_names[at], parent, hash, name) == 0) {
        std::memmove(m_names + at, m_names + at + 1, size_t(m_nameCount - at - 1) * sizeof(NameSlot));
        --m_nameCount;
        ++m_nameVersion;
    }
}

void FbxPropertyTable::SetLocalDefinition(FbxPropertyEntry* entry, int32_t index, FbxPropertyDefinition* definition)
{
    // Entries in the map get and lose their definition through here, apart from the final release,
    // so that the name index follows. The new definition is counted before the old one is
    // released, and the old one goes last because its name is needed to find the slot.
    FbxKernelGeneration::Advance();
    FbxPropertyDefinition* previous = entry->definition;
    if (previous == definition) return;
    if (definition != nullptr) definition->AddRef();
    if (previous != nullptr) RemoveNameSlot(entry->parent, previous->name.GetText(), index);
    entry->definition = definition;
    // A slot that cannot be added leaves the index to the scan below.
    if (definition != nullptr && !AddNameSlot(entry->parent, definition->name.GetText(), index)) {
        // From then on FindChild no longer takes a miss in this index as proof and scans instead.
        m_nameIndexComplete = false;
        ++m_nameVersion;
    }
    if (previous != nullptr) previous->Release();
}

void FbxPropertyTable::BeginNameCache() { ++m_nameCacheUsers; }

void FbxPropertyTable::EndNameCache()
{
    if (m_nameCacheUsers > 0) --m_nameCacheUsers;
}

// ---------------------------------------------------------------------------
// Connections

FbxPropertyEndpoint* FbxPropertyTable::OwnEndpoint(int32_t index)
{
    // Connections belong to the table that makes them, so an inherited endpoint is not used; this
    // table gets one of its own.
    FbxPropertyEntry* local = MakeLocalEntry(index);
    if (local == nullptr) return nullptr;
    if (local->endpoint == nullptr) {
        local->endpoint = FbxPropertyEndpoint::Create(this, index);
        if (local->endpoint == nullptr) {
            // Takes back the entry if it was made only for the endpoint.
            DropEmptyLocalEntry(index);
            return nullptr;
        }
        // Create leaves the endpoint without a count; this one belongs to the entry.
        local->endpoint->AddRef();
    }
    return local->endpoint;
}

bool FbxPropertyTable::Connect(int32_t sourceIndex, FbxPropertyTable* destination, int32_t destinationIndex,
                               int32_t type)
{
    if (destination == nullptr) return false;
    // Noted before anything is created, so that a failed connect removes only the endpoints it
    // made itself.
    const bool sourceHad = LocalEntry(sourceIndex) != nullptr && LocalEntry(sourceIndex)->endpoint != nullptr;
    const bool destinationHad = destination->LocalEntry(destinationIndex) != nullptr
                                && destination->LocalEntry(destinationIndex)->endpoint != nullptr;
    FbxPropertyEndpoint* source = OwnEndpoint(sourceIndex);
    FbxPropertyEndpoint* target = source != nullptr ? destination->OwnEndpoint(destinationIndex) : nullptr;
    const bool connected = target != nullptr && FbxConnectionEndpoint::Connect(source, target, type);
    if (!connected) {
        // Nothing made for this connect stays behind.
        auto drop = [](FbxPropertyTable* table, int32_t index, bool had) {
            FbxPropertyEntry* local = table->LocalEntry(index);
            if (had || local == nullptr || local->endpoint == nullptr) return;
            FbxPropertyEndpoint* endpoint = local->endpoint;
            // Cleared before the entry is examined, as DropEmptyLocalEntry keeps an entry that
            // still has an endpoint. If source and destination are the same property, the second
            // call finds no endpoint and returns.
            local->endpoint = nullptr;
            endpoint->Release();
            table->DropEmptyLocalEntry(index);
        };
        drop(this, sourceIndex, sourceHad);
        drop(destination, destinationIndex, destinationHad);
    }
    return connected;
}

bool FbxPropertyTable::Disconnect(int32_t sourceIndex, FbxPropertyTable* destination, int32_t destinationIndex)
{
    if (destination == nullptr) return false;
    FbxPropertyTable* sourceHolder = nullptr;
    FbxPropertyTable* destinationHolder = nullptr;
    FbxPropertyEndpoint* source = GetEndpoint(sourceIndex, &sourceHolder);
    FbxPropertyEndpoint* target = destination->GetEndpoint(destinationIndex, &destinationHolder);
    // Both endpoints must be held by the tables named in the call. An inherited endpoint carries
    // the connections of the other table and must not be cut from here.
    if (source == nullptr || target == nullptr || sourceHolder != this || destinationHolder != destination)
        return false;
    return FbxConnectionEndpoint::Disconnect(source, target);
}

bool FbxPropertyTable::IsConnected(int32_t sourceIndex, FbxPropertyTable* destination, int32_t destinationIndex)
{
    if (destination == nullptr) return false;
    FbxPropertyTable* sourceHolder = nullptr;
    FbxPropertyTable* destinationHolder = nullptr;
    FbxPropertyEndpoint* source = GetEndpoint(sourceIndex, &sourceHolder);
    FbxPropertyEndpoint* target = destination->GetEndpoint(destinationIndex, &destinationHolder);
    if (source == nullptr || target == nullptr || sourceHolder != this || destinationHolder != destination)
        return false;
    // Either side's record of the connection is enough.
    return source->IsConnectedDestination(target) || target->IsConnectedSource(source);
}

// Null stands for "no connections of its own", also when the reference has an endpoint for the
// property. With a filter the result is a narrowed view, so positions passed to the methods below
// count within that view.
FbxConnectionEndpoint* FbxPropertyTable::View(int32_t index, FbxConnectionFilter* filter)
{
    FbxPropertyTable* holder = nullptr;
    FbxPropertyEndpoint* endpoint = GetEndpoint(index, &holder);
    if (endpoint == nullptr || holder != this) return nullptr;
    return filter != nullptr ? endpoint->GetSubEndpoint(filter) : endpoint;
}

int32_t FbxPropertyTable::GetSourceCount(int32_t index, FbxConnectionFilter* filter)
{
    FbxConnectionEndpoint* view = View(index, filter);
    return view != nullptr ? view->GetSourceCount() : 0;
}

int32_t FbxPropertyTable::GetDestinationCount(int32_t index, FbxConnectionFilter* filter)
{
    FbxConnectionEndpoint* view = View(index, filter);
    return view != nullptr ? view->GetDestinationCount() : 0;
}

FbxPropertyRef FbxPropertyTable::GetSource(int32_t index, FbxConnectionFilter* filter, int32_t at)
{
    FbxConnectionEndpoint* view = View(index, filter);
    // If the other end is not a property, the result is an empty reference although the connection
    // counts in GetSourceCount.
    return view != nullptr ? PropertyOfEndpoint(view->GetSource(at)) : FbxPropertyRef();
}

FbxPropertyRef FbxPropertyTable::GetDestination(int32_t index, FbxConnectionFilter* filter, int32_t at)
{
    FbxConnectionEndpoint* view = View(index, filter);
    return view != nullptr ? PropertyOfEndpoint(view->GetDestination(at)) : FbxPropertyRef();
}

bool FbxPropertyTable::MoveSourceToIndex(int32_t index, FbxConnectionFilter* filter, int32_t from, int32_t to)
{
    FbxConnectionEndpoint* view = View(index, filter);
    return view != nullptr && view->MoveSourceToIndex(from, to);
}

void FbxPropertyTable::ClearConnectionCache(int32_t index)
{
    // Takes the nearest endpoint without checking its holder, so for an inherited property the one
    // of the reference is cleared.
    FbxPropertyEndpoint* endpoint = GetEndpoint(index);
    if (endpoint != nullptr) endpoint->DestroySubEndpoints();
}

// ---------------------------------------------------------------------------
// Promotion into the reference table

bool FbxPropertyTable::PromoteToReference()
{
    // Moves what this table shows into its direct reference and then drops the local parts, so the
    // other instances of the reference see it too unless they override it. Running out of memory
    // ends it with false, with the earlier indexes already moved.
    FbxKernelGeneration::Advance();
    FbxPropertyTable* reference = m_reference;
    if (reference == nullptr) return false;
    for (int32_t index = FindEntry(0) != nullptr ? 0 : GetNextIndex(0); index != -1; index = GetNextIndex(index)) {
        FbxPropertyEntry* seen = FindEntry(index);
        if (seen == nullptr) continue;
        FbxPropertyDefinition* definition = GetDefinition(index);
        FbxPropertyValueBlock* value = GetValueBlock(index);
        // Copied out before the reference is changed, since seen may be the very entry that is
        // written below.
        const FbxPropertyFlagSet flags = seen->flags;
        const int32_t parent = seen->parent;
        FbxPropertyEntry* target = reference->LocalEntry(index);
        if (target == nullptr) {
            // If the property comes from further down the chain, its parent there is kept.
            FbxPropertyEntry* deeper = reference->FindEntry(index);
            target = reference->InsertLocalEntry(index, deeper != nullptr ? deeper->parent : parent);
            if (target == nullptr) return false;
        }
        reference->SetLocalDefinition(target, index, definition);
        // Counted before the old value is released: without a local override both may be the same
        // block, which would otherwise be freed while still needed.
        if (value != nullptr) value->AddRef();
        if (target->value != nullptr) target->value->Release();
        target->value = value;
        target->flags = flags;
        // Works only after the reference has the parts, because inherit mode refuses to drop
        // something that nothing further down can supply. Flags come last so that the entry can go
        // once all is cleared; one with an endpoint stays.
        AccessDefinition(index, kAccessInherit);
        AccessValue(index, kAccessInherit);
        AccessFlags(index, kAccessInherit);
    }
    return true;
}

// ---------------------------------------------------------------------------
// References

bool operator<(const FbxPropertyRef& a, const FbxPropertyRef& b)
{
    // std::less gives a total order even for pointers to unrelated objects, which the plain
    // operator does not promise. Within one table the index decides.
    if (a.m_table != b.m_table) return std::less<const FbxPropertyTable*>()(a.m_table, b.m_table);
    return a.m_index < b.m_index;
}

FbxPropertyRef FbxPropertyRef::CreateRoot(const char* name, int32_t basicType)
{
    // The reference points at index 0, the root. Calling Destroy on it ends the table.
    FbxPropertyTable* table = FbxPropertyTable::ConstructRoot(name, basicType);
    return table != nullptr ? FbxPropertyRef(table, 0) : FbxPropertyRef();
}

FbxPropertyRef FbxPropertyRef::CreateRootOfType(const char* name, const FbxPropertyRef& dataType)
{
    // Only the table of dataType counts; its index is ignored, as a type is always taken from the
    // root.
    FbxPropertyTable* table = FbxPropertyTable::ConstructRootOfType(name, dataType.m_table);
    return table != nullptr ? FbxPropertyRef(table, 0) : FbxPropertyRef();
}

// An empty reference as argument gives an independent root with an empty name.
FbxPropertyRef FbxPropertyRef::CreateInstance(const FbxPropertyRef& reference)
{
    FbxPropertyTable* table = FbxPropertyTable::ConstructInstance(reference.m_table);
    return table != nullptr ? FbxPropertyRef(table, 0) : FbxPropertyRef();
}

// On the root this ends the whole table. On success this reference becomes empty; a property that
// comes from the reference table is refused.
bool FbxPropertyRef::Destroy() { return FbxPropertyTable::RemoveProperty(*this); }

const char* FbxPropertyRef::GetName() const { return m_table != nullptr ? m_table->GetName(m_index) : kEmptyText; }

const char* FbxPropertyRef::GetLabel() const { return m_table != nullptr ? m_table->GetLabel(m_index) : kEmptyText; }

bool FbxPropertyRef::SetLabel(const char* label) { return m_table != nullptr && m_table->SetLabel(m_index, label); }

int32_t FbxPropertyRef::GetBasicType() const { return m_table != nullptr ? m_table->GetBasicType(m_index) : 0; }

FbxPropertyRef FbxPropertyRef::GetDataTypeTable() const
{
    FbxPropertyTable* type = m_table != nullptr ? m_table->GetDataType(m_index) : nullptr;
    return type != nullptr ? FbxPropertyRef(type, 0) : FbxPropertyRef();
}

uint32_t FbxPropertyRef::GetEffectiveFlags() const
{
    return m_table != nullptr ? m_table->GetEffectiveFlags(m_index) : 0;
}

int32_t FbxPropertyRef::GetFlagInheritType(uint32_t bits, bool deep) const
{
    // Without a table the answer is 0, the same as for an overridden flag.
    return m_table != nullptr ? m_table->GetFlagInheritType(m_index, bits, deep) : 0;
}

// Goes through the inheritance check, so no override is stored for bits that the chain already
// gives.
bool FbxPropertyRef::SetFlag(uint32_t bits, bool state)
{
    return m_table != nullptr && m_table->SetFlag(m_index, bits, state, true);
}

bool FbxPropertyRef::SetFlagInheritType(uint32_t bits, int32_t state)
{
    return m_table != nullptr && m_table->SetFlagInheritType(m_index, bits, state);
}

int32_t FbxPropertyRef::GetUserTag() const { return m_table != nullptr ? m_table->GetUserTag(m_index) : 0; }

bool FbxPropertyRef::SetUserTag(int32_t tag) { return m_table != nullptr && m_table->SetUserTag(m_index, tag); }

void* FbxPropertyRef::GetUserData() const { return m_table != nullptr ? m_table->GetUserData(m_index) : nullptr; }

bool FbxPropertyRef::SetUserData(void* data) { return m_table != nullptr && m_table->SetUserData(m_index, data); }

int32_t FbxPropertyRef::AddEnumValue(const char* name)
{
    return m_table != nullptr ? m_table->AddEnumValue(m_index, name) : -1;
}

int32_t FbxPropertyRef::InsertEnumValue(int32_t at, const char* name)
{
    return m_table != nullptr ? m_table->InsertEnumValue(m_index, at, name) : -1;
}

int32_t FbxPropertyRef::SetEnumValue(int32_t at, const char* name)
{
    return m_table != nullptr ? m_table->SetEnumValue(m_index, at, name) : -1;
}

bool FbxPropertyRef::RemoveEnumValue(int32_t at) { return m_table != nullptr && m_table->RemoveEnumValue(m_index, at); }

int32_t FbxPropertyRef::GetEnumCount() const { return m_table != nullptr ? m_table->GetEnumCount(m_index) : 0; }

const char* FbxPropertyRef::GetEnumValue(int32_t at) const
{
    return m_table != nullptr ? m_table->GetEnumValue(m_index, at) : kEmptyText;
}

bool FbxPropertyRef::IsChildOf(const FbxPropertyRef& parent) const
{
    // Both must name the same table: a property seen through an instance is not a child of a
    // property seen through its reference.
    return m_table != nullptr && m_table == parent.m_table && m_table->GetParent(m_index) == parent.m_index;
}

bool FbxPropertyRef::IsDescendantOf(const FbxPropertyRef& ancestor) const
{
    // With the root as ancestor this is true for every reference to that table, the root included.
    return m_table != nullptr && m_table == ancestor.m_table && m_table->IsDescendant(m_index, ancestor.m_index);
}

FbxPropertyRef FbxPropertyRef::CreateChild(const char* name, const FbxPropertyRef& dataType)
{
    if (m_table == nullptr) return FbxPropertyRef();
    // The child goes into this very table, so an instance can have children that its reference
    // does not show.
    const int32_t index = m_table->AddPropertyOfType(m_index, name, dataType.m_table);
    return index >= 0 ? FbxPropertyRef(m_table, index) : FbxPropertyRef();
}

namespace {

// Turns the -1 of the index methods into an empty reference.
FbxPropertyRef RefOrInvalid(FbxPropertyTable* table, int32_t index)
{
    return index != -1 ? FbxPropertyRef(table, index) : FbxPropertyRef();
}

} // namespace

FbxPropertyRef FbxPropertyRef::GetParent() const
{
    // The result keeps this table even if the entry lies further down the chain, so writes through
    // it affect the instance rather than the reference. The other navigation methods do the same.
    return m_table != nullptr ? RefOrInvalid(m_table, m_table->GetParent(m_index)) : FbxPropertyRef();
}

FbxPropertyRef FbxPropertyRef::GetFirstChild() const
{
    return m_table != nullptr ? RefOrInvalid(m_table, m_table->GetFirstChild(m_index)) : FbxPropertyRef();
}

FbxPropertyRef FbxPropertyRef::GetNextSibling() const
{
    return m_table != nullptr ? RefOrInvalid(m_table, m_table->GetNextSibling(m_index)) : FbxPropertyRef();
}

FbxPropertyRef FbxPropertyRef::GetFirstDescendant() const
{
    return m_table != nullptr ? RefOrInvalid(m_table, m_table->GetFirstDescendant(m_index)) : FbxPropertyRef();
}

FbxPropertyRef FbxPropertyRef::GetNextDescendant(const FbxPropertyRef& previous) const
{
    // A previous property of another table cannot be placed in this walk and ends it.
    if (m_table == nullptr || previous.m_table != m_table) return FbxPropertyRef();
    return RefOrInvalid(m_table, m_table->GetNextDescendant(m_index, previous.m_index));
}

FbxPropertyRef FbxPropertyRef::FindChild(const char* name, const FbxPropertyRef& dataType, bool caseSensitive) const
{
    if (m_table == nullptr) return FbxPropertyRef();
    // An empty dataType means any type, as its table is null.
    return RefOrInvalid(m_table, m_table->FindChild(m_index, name, dataType.m_table, caseSensitive));
}

FbxPropertyRef FbxPropertyRef::FindByPath(const char* path, const FbxPropertyRef& dataType, bool caseSensitive,
                                          const char* separators) const
{
    if (m_table == nullptr) return FbxPropertyRef();
    return RefOrInvalid(m_table, m_table->FindByPath(m_index, path, dataType.m_table, caseSensitive, separators));
}

bool FbxPropertyRef::ConnectDestination(const FbxPropertyRef& destination, int32_t connectionType)
{
    // This property is the source. An empty destination has a null table and gives false.
    return m_table != nullptr && m_table->Connect(m_index, destination.m_table, destination.m_index, connectionType);
}

bool FbxPropertyRef::DisconnectDestination(const FbxPropertyRef& destination)
{
    return m_table != nullptr && m_table->Disconnect(m_index, destination.m_table, destination.m_index);
}

bool FbxPropertyRef::IsConnectedDestination(const FbxPropertyRef& destination) const
{
    return m_table != nullptr && m_table->IsConnected(m_index, destination.m_table, destination.m_index);
}

int32_t FbxPropertyRef::GetSourceCount(FbxConnectionFilter* filter) const
{
    return m_table != nullptr ? m_table->GetSourceCount(m_index, filter) : 0;
}

int32_t FbxPropertyRef::GetDestinationCount(FbxConnectionFilter* filter) const
{
    return m_table != nullptr ? m_table->GetDestinationCount(m_index, filter) : 0;
}

FbxPropertyRef FbxPropertyRef::GetSource(FbxConnectionFilter* filter, int32_t at) const
{
    return m_table != nullptr ? m_table->GetSource(m_index, filter, at) : FbxPropertyRef();
}

FbxPropertyRef FbxPropertyRef::GetDestination(FbxConnectionFilter* filter, int32_t at) const
{
    return m_table != nullptr ? m_table->GetDestination(m_index, filter, at) : FbxPropertyRef();
}

void FbxPropertyRef::ClearConnectionCache()
{
    if (m_table != nullptr) m_table->ClearConnectionCache(m_index);
}

bool FbxPropertyRef::HasLimit(int32_t slot) const { return m_table != nullptr && m_table->HasLimit(m_index, slot); }

bool FbxPropertyRef::GetLimit(int32_t slot, void* out, int32_t type) const
{
    return m_table != nullptr && m_table->GetLimit(m_index, slot, out, type);
}

bool FbxPropertyRef::SetLimit(int32_t slot, const void* value, int32_t type)
{
    return m_table != nullptr && m_table->SetLimit(m_index, slot, value, type);
}

bool FbxPropertyRef::GetValueInheritType(bool deep) const
{
    return m_table != nullptr && m_table->GetValueInheritType(m_index, deep);
}

bool FbxPropertyRef::SetValueInheritType(int32_t state)
{
    return m_table != nullptr && m_table->SetValueInheritType(m_index, state);
}

bool FbxPropertyRef::GetReferenceValue(void* out, int32_t type) const
{
    return m_table != nullptr && m_table->GetReferenceValue(m_index, out, type);
}

bool FbxPropertyRef::GetValue(void* out, int32_t type) const
{
    return m_table != nullptr && m_table->GetValue(m_index, out, type);
}

bool FbxPropertyRef::SetValue(const void* value, int32_t type, bool checkEqual)
{
    return m_table != nullptr && m_table->SetValue(m_index, value, type, checkEqual);
}

bool FbxPropertyRef::SetOwner(FbxObject* owner)
{
    if (m_table == nullptr) return false;
    // The owner belongs to the table, so it is the same for all properties in it.
    m_table->SetOwner(owner);
    return true;
}

FbxObject* FbxPropertyRef::GetOwner() const { return m_table != nullptr ? m_table->GetOwner() : nullptr; }

bool FbxPropertyRef::PromoteToReference()
{
    // Accepted from the root alone, since it moves the whole table and not a single branch.
    return m_table != nullptr && m_index == 0 && m_table->PromoteToReference();
}

bool FbxPropertyRef::BeginNameCache()
{
    if (m_table == nullptr) return false;
    m_table->BeginNameCache();
    return true;
}

bool FbxPropertyRef::EndNameCache()
{
    if (m_table == nullptr) return false;
    m_table->EndNameCache();
    return true;
}

} // namespace Tessarine::fbx
