// Property tables: the storage under every property of every object, class
// template and data type.
//
// A table holds a tree of properties addressed by a small integer index (0 is
// the root). Each property has a definition (name, label, basic type or data
// type, limits, enum values), a value block, an optional connection endpoint
// and a flag set. A table may instantiate a reference table: every property
// of the reference shows through the instance, and each aspect is read from
// the nearest table of the chain that holds it. Writing an aspect through an
// instance copies it into the instance first; reverting drops the local copy.
// All tables of one family (a root and everything instantiating it, directly
// or not) draw indexes from one shared counter.
#pragma once

#include "sdk/fbx/core/FbxConnectionEndpoint.h"
#include "sdk/fbx/core/FbxNameSymbol.h"
#include "sdk/fbx/core/FbxPropertyFlagSet.h"
#include "sdk/fbx/core/FbxPropertyValueBlock.h"
#include "sdk/fbx/core/FbxStringList.h"

#include <cstdint>

namespace Tessarine::fbx {

class FbxObject;
class FbxPropertyTable;

// The definition of a property, shared (and counted) by every entry that
// points at it. Cloning copies the name and the basic type or data type only.
struct FbxPropertyDefinition {
    int32_t refCount = 0;
    // Interned: equal names share one text. Never empty once made; the pool
    // lives as long as any table (each holds a reference on it).
    FbxNameSymbol name;
    const char* label = nullptr; // owned copy or null
    // Basic type code; 0 when dataType is set (the type is then that of the
    // data type's root property, followed through its chain).
    int32_t basicType = 0;
    FbxPropertyTable* dataType = nullptr;
    int32_t userTag = 0;
    void* limits[4] = {};  // minimum, soft minimum, maximum, soft maximum
    int32_t limitType = 0; // the basic type the limits are stored in
    void* userData = nullptr;
    FbxStringList enumValues; // of types 17 and -17

    // A new definition from the SDK heap (count 0); null when it cannot be made.
    static FbxPropertyDefinition* Create(const char* name, int32_t basicType, FbxPropertyTable* dataType);
    FbxPropertyDefinition* Clone() const;
    void AddRef() { ++refCount; }
    // Count - 1; at 0 the definition and what it owns are freed.
    void Release();
    // The basic type, through the data-type chain when there is one.
    int32_t GetBasicType() const;
};

// The connection endpoint of one property: counted, and naming the table and
// index of the property it belongs to (its owner data is itself).
class FbxPropertyEndpoint final : public FbxConnectionEndpoint {
public:
    FbxPropertyEndpoint(FbxPropertyTable* table, int32_t index);
    // Disconnects while the endpoint still answers for its property, so that
    // the filters of the other ends' views recognise it.
    ~FbxPropertyEndpoint() override;
    static FbxPropertyEndpoint* Create(FbxPropertyTable* table, int32_t index);
    void AddRef() { ++m_refCount; }
    // Count - 1; at 0 the endpoint is disconnected (or, while tables are
    // released in bulk, unlinked from the other ends without events) and freed.
    void Release();
    int32_t GetRefCount() const { return m_refCount; }
    FbxPropertyTable* GetTable() const { return m_table; }
    int32_t GetIndex() const { return m_index; }

private:
    int32_t m_refCount = 0;
    FbxPropertyTable* m_table;
    int32_t m_index;
};

// One property's local record in one table. A null pointer means that aspect
// comes from the reference chain. The entry holds one count on each pointer.
struct FbxPropertyEntry {
    FbxPropertyDefinition* definition = nullptr;
    FbxPropertyValueBlock* value = nullptr;
    FbxPropertyEndpoint* endpoint = nullptr;
    int32_t parent = -1;
    FbxPropertyFlagSet flags;
};

// A property: a table and an index. The invalid reference is {null, -1}.
// Every operation answers neutrally on a null table: the invalid reference,
// false, 0, -1 for enum indexes, the empty text for names.
class FbxPropertyRef {
public:
    FbxPropertyRef() = default;
    FbxPropertyRef(FbxPropertyTable* table, int32_t index) : m_table(table), m_index(index) {}

    FbxPropertyTable* GetTable() const { return m_table; }
    int32_t GetIndex() const { return m_index; }
    bool IsValid() const { return m_table != nullptr && m_index != -1; }
    friend bool operator==(const FbxPropertyRef& a, const FbxPropertyRef& b)
    {
        return a.m_table == b.m_table && a.m_index == b.m_index;
    }
    friend bool operator<(const FbxPropertyRef& a, const FbxPropertyRef& b);
    friend bool operator>(const FbxPropertyRef& a, const FbxPropertyRef& b) { return b < a; }

    // Creation: a root table by name and basic type, or by name and data type
    // (the table of another reference); an instance of another reference's
    // table (a fresh root when that table is null). Invalid on failure.
    static FbxPropertyRef CreateRoot(const char* name, int32_t basicType);
    static FbxPropertyRef CreateRootOfType(const char* name, const FbxPropertyRef& dataType);
    static FbxPropertyRef CreateInstance(const FbxPropertyRef& reference);
    // Index 0 destroys the whole table; other indexes remove the property.
    // The reference becomes invalid on success.
    bool Destroy();

    const char* GetName() const;
    const char* GetLabel() const;
    bool SetLabel(const char* label);
    int32_t GetBasicType() const;
    // {data-type table, 0}, or a reference with a null table.
    FbxPropertyRef GetDataTypeTable() const;
    uint32_t GetEffectiveFlags() const;
    int32_t GetFlagInheritType(uint32_t bits, bool deep) const;
    bool SetFlag(uint32_t bits, bool state);
    bool SetFlagInheritType(uint32_t bits, int32_t state);
    int32_t GetUserTag() const;
    bool SetUserTag(int32_t tag);
    void* GetUserData() const;
    bool SetUserData(void* data);

    int32_t AddEnumValue(const char* name);
    int32_t InsertEnumValue(int32_t at, const char* name);
    int32_t SetEnumValue(int32_t at, const char* name);
    bool RemoveEnumValue(int32_t at);
    int32_t GetEnumCount() const;
    const char* GetEnumValue(int32_t at) const;

    bool IsChildOf(const FbxPropertyRef& parent) const;
    bool IsDescendantOf(const FbxPropertyRef& ancestor) const;
    FbxPropertyRef CreateChild(const char* name, const FbxPropertyRef& dataType);
    FbxPropertyRef GetParent() const;
    FbxPropertyRef GetFirstChild() const;
    FbxPropertyRef GetNextSibling() const;
    FbxPropertyRef GetFirstDescendant() const;
    FbxPropertyRef GetNextDescendant(const FbxPropertyRef& previous) const;
    FbxPropertyRef FindChild(const char* name, const FbxPropertyRef& dataType, bool caseSensitive) const;
    FbxPropertyRef FindByPath(const char* path, const FbxPropertyRef& dataType, bool caseSensitive,
                              const char* separators) const;

    // This property as the source of the destination.
    bool ConnectDestination(const FbxPropertyRef& destination, int32_t connectionType);
    bool DisconnectDestination(const FbxPropertyRef& destination);
    bool IsConnectedDestination(const FbxPropertyRef& destination) const;
    int32_t GetSourceCount(FbxConnectionFilter* filter) const;
    int32_t GetDestinationCount(FbxConnectionFilter* filter) const;
    FbxPropertyRef GetSource(FbxConnectionFilter* filter, int32_t at) const;
    FbxPropertyRef GetDestination(FbxConnectionFilter* filter, int32_t at) const;
    void ClearConnectionCache();

    bool HasLimit(int32_t slot) const;
    bool GetLimit(int32_t slot, void* out, int32_t type) const;
    bool SetLimit(int32_t slot, const void* value, int32_t type);
    bool GetValueInheritType(bool deep) const;
    bool SetValueInheritType(int32_t state);
    bool GetReferenceValue(void* out, int32_t type) const;
    bool GetValue(void* out, int32_t type) const;
    bool SetValue(const void* value, int32_t type, bool checkEqual);
    bool SetOwner(FbxObject* owner);
    FbxObject* GetOwner() const;
    // Only for index 0.
    bool PromoteToReference();
    bool BeginNameCache();
    bool EndNameCache();

private:
    FbxPropertyTable* m_table = nullptr;
    int32_t m_index = -1;
};

class FbxPropertyTable {
public:
    // Aspect access modes.
    static constexpr int kAccessOverride = 0; // local copy for writing
    static constexpr int kAccessInherit = 1;  // revert, when the reference chain holds the aspect
    static constexpr int kAccessRevert = 2;   // revert

    // A root table (new index counter) whose property 0 has the name, an empty
    // label and a default value of the type. Null when it cannot be made.
    static FbxPropertyTable* ConstructRoot(const char* name, int32_t basicType);
    // A root table whose property 0 is of the data type (its children expanded).
    static FbxPropertyTable* ConstructRootOfType(const char* name, FbxPropertyTable* dataType);
    // An empty table instantiating the reference; with null, a root table
    // whose property 0 has an empty name and basic type 0.
    static FbxPropertyTable* ConstructInstance(FbxPropertyTable* reference);
    // Makes every instance independent (local copies of what it saw), drops
    // every entry and frees the table.
    void Destroy();

    // While set, endpoints released by the tables drop their connections
    // without events (for when the manager or a document destroys all its
    // objects): the other ends lose their entries silently, so that those
    // which live on hold nothing of what went. Module-wide.
    static void SetBulkRelease(bool on);
    static bool IsBulkRelease();
    // The property behind an endpoint made by a table (invalid for any other).
    static FbxPropertyRef PropertyOfEndpoint(const FbxConnectionEndpoint* endpoint);

    FbxPropertyTable* GetReferenceTable() const { return m_reference; }
    int32_t GetInstanceCount() const { return m_instanceCount; }
    FbxPropertyTable* GetInstance(int32_t at) const;
    FbxObject* GetOwner() const { return m_owner; }
    void SetOwner(FbxObject* owner)
    {
        FbxKernelGeneration::Advance();
        m_owner = owner;
    }
    // Brackets of bulk property creation. Exact name look-ups use the name
    // index at all times; the brackets are counted and change no answer.
    bool IsNameCacheActive() const { return m_nameCacheUsers > 0; }

    // Lookup along the chain; the out table (may be null) receives the table
    // where the answer was found (null when none).
    FbxPropertyEntry* FindEntry(int32_t index, FbxPropertyTable** holder = nullptr);
    FbxPropertyDefinition* GetDefinition(int32_t index, FbxPropertyTable** holder = nullptr);
    FbxPropertyValueBlock* GetValueBlock(int32_t index, FbxPropertyTable** holder = nullptr);
    FbxPropertyEndpoint* GetEndpoint(int32_t index, FbxPropertyTable** holder = nullptr);
    FbxPropertyFlagSet* GetFlagSet(int32_t index, FbxPropertyTable** holder = nullptr);

    // Adds a property below the parent with a new index from the shared
    // counter; with expand, the children of the definition's data type are
    // added below it. The value block (and endpoint) may be null. -1 when it
    // cannot be added.
    int32_t AddProperty(int32_t parent, FbxPropertyDefinition* definition, FbxPropertyValueBlock* value,
                        FbxPropertyEndpoint* endpoint, bool expand);
    int32_t AddPropertyOfType(int32_t parent, const char* name, FbxPropertyTable* dataType);
    // A property with a basic type and a default value (no data type).
    int32_t AddPropertyOfBasicType(int32_t parent, const char* name, int32_t basicType);
    // Index 0 destroys the table. Otherwise the property is erased from this
    // table and the reference becomes invalid. A property the table's
    // reference chain holds (one every object of a class shares) is refused:
    // it stays with the class and with every instance (false).
    static bool RemoveProperty(FbxPropertyRef& property);
    // Whether RemoveProperty would remove the property.
    bool CanRemoveProperty(int32_t index);

    FbxPropertyDefinition* AccessDefinition(int32_t index, int mode);
    FbxPropertyValueBlock* AccessValue(int32_t index, int mode);
    FbxPropertyFlagSet* AccessFlags(int32_t index, int mode);

    int32_t FindChild(int32_t parent, const char* name, FbxPropertyTable* dataType, bool caseSensitive);
    int32_t FindByPath(int32_t parent, const char* path, FbxPropertyTable* dataType, bool caseSensitive,
                       const char* separators);
    int32_t GetParent(int32_t index);
    // Smallest index above the given one (above 0 for -1) in the chain; never 0.
    int32_t GetNextIndex(int32_t index, FbxPropertyEntry** entry = nullptr);
    int32_t GetIndexEnd() const;
    int32_t GetFirstChild(int32_t parent);
    int32_t GetNextSibling(int32_t index);
    int32_t GetFirstDescendant(int32_t index);
    int32_t GetNextDescendant(int32_t ancestor, int32_t previous);
    bool IsDescendant(int32_t index, int32_t ancestor);

    int32_t GetBasicType(int32_t index);
    // The data-type table of the definition, null when none.
    FbxPropertyTable* GetDataType(int32_t index);
    const char* GetName(int32_t index);
    const char* GetLabel(int32_t index);
    // On the definition found along the chain (no copy on write).
    bool SetLabel(int32_t index, const char* label);
    int32_t GetUserTag(int32_t index);
    bool SetUserTag(int32_t index, int32_t tag);
    void* GetUserData(int32_t index);
    bool SetUserData(int32_t index, void* data);

    uint32_t GetEffectiveFlags(int32_t index);
    bool SetFlag(int32_t index, uint32_t bits, bool state, bool checkInheritance);
    // 1 inherited, 0 overridden.
    int32_t GetFlagInheritType(int32_t index, uint32_t bits, bool deep);
    bool SetFlagInheritType(int32_t index, uint32_t bits, int32_t state);

    bool GetValue(int32_t index, void* out, int32_t type);
    bool SetValue(int32_t index, const void* value, int32_t type, bool checkEqual);
    bool GetValueInheritType(int32_t index, bool deep);
    bool SetValueInheritType(int32_t index, int32_t state);
    bool GetReferenceValue(int32_t index, void* out, int32_t type);
    // True when copying the source table's value at sourceIndex onto this table's value at index (read as type,
    // then set with checkEqual) would change nothing: both show the same block, which this table does not hold
    // itself, of that type and equal to itself.
    bool ShowsSameValue(int32_t index, FbxPropertyTable* source, int32_t sourceIndex, int32_t type);

    bool SetLimit(int32_t index, int32_t slot, const void* value, int32_t type);
    bool GetLimit(int32_t index, int32_t slot, void* out, int32_t type);
    bool HasLimit(int32_t index, int32_t slot);

    int32_t AddEnumValue(int32_t index, const char* name);
    int32_t InsertEnumValue(int32_t index, int32_t at, const char* name);
    int32_t SetEnumValue(int32_t index, int32_t at, const char* name);
    bool RemoveEnumValue(int32_t index, int32_t at);
    int32_t GetEnumCount(int32_t index);
    // Null when the index is out of range, the type is no enum or there is no
    // list; the empty text when the property has no definition.
    const char* GetEnumValue(int32_t index, int32_t at);

    // This table's property `sourceIndex` as the source of the other's.
    bool Connect(int32_t sourceIndex, FbxPropertyTable* destination, int32_t destinationIndex, int32_t type);
    bool Disconnect(int32_t sourceIndex, FbxPropertyTable* destination, int32_t destinationIndex);
    bool IsConnected(int32_t sourceIndex, FbxPropertyTable* destination, int32_t destinationIndex);
    // Counts and entries of the property's own endpoint (0 or invalid when
    // the endpoint is not this table's), optionally through a filtered view.
    int32_t GetSourceCount(int32_t index, FbxConnectionFilter* filter);
    int32_t GetDestinationCount(int32_t index, FbxConnectionFilter* filter);
    FbxPropertyRef GetSource(int32_t index, FbxConnectionFilter* filter, int32_t at);
    FbxPropertyRef GetDestination(int32_t index, FbxConnectionFilter* filter, int32_t at);
    // Moves a source (in the filtered view when a filter is given) so that it
    // ends at `to`.
    bool MoveSourceToIndex(int32_t index, FbxConnectionFilter* filter, int32_t from, int32_t to);
    // Drops the filtered views of the endpoint found along the chain.
    void ClearConnectionCache(int32_t index);

    void BeginNameCache();
    void EndNameCache();
    // Moves every property seen from this table into its reference table,
    // which then holds the class's properties and defaults; this table keeps
    // only what else is local. False without a reference table.
    bool PromoteToReference();

    // The basic type of a definition, through its data type when it has one.
    static int32_t DefinitionBasicType(const FbxPropertyDefinition* definition);

private:
    struct EntrySlot {
        int32_t index;
        FbxPropertyEntry* entry;
    };
    struct NameSlot {
        int32_t parent;
        uint32_t hash;    // of the name, compared before the name's bytes
        const char* name; // the interned text of the definition
        int32_t index;
    };
    struct IndexCounter {
        int32_t users;
        int32_t next;
    };
    // A remembered exact name look-up below a parent: the caller's text pointer, the interned name found and
    // its index, valid while the table's names stay as they were (m_nameVersion).
    struct NameMemo {
        const char* key;
        const char* interned;
        int32_t parent;
        int32_t index;
        uint32_t version;
    };
    static constexpr int32_t kNameMemoSize = 256;

    FbxPropertyTable() = default;
    ~FbxPropertyTable() = default;
    static FbxPropertyTable* Allocate();
    static void Free(FbxPropertyTable* table);

    FbxPropertyEntry* LocalEntry(int32_t index) const;
    int32_t LocalSlot(int32_t index, bool* found) const;
    FbxPropertyEntry* InsertLocalEntry(int32_t index, int32_t parent);
    // Notes that a local entry has this parent (InsertLocalEntry); false from MayHaveChildren means that no table
    // of the chain has ever held an entry below the index, so GetFirstChild need not look through the indices
    // after it (a leaf's look-up would otherwise pass every later property of the object).
    void NoteParent(int32_t parent);
    bool MayHaveChildren(int32_t index) const;
    void EraseLocalEntry(int32_t index);
    // A local (empty) entry, made from the entry found along the chain when needed.
    FbxPropertyEntry* MakeLocalEntry(int32_t index);
    void DropEmptyLocalEntry(int32_t index);
    static void ReleaseEntry(FbxPropertyEntry* entry);
    static uint32_t NameHash(const char* name);
    int32_t NameSlotPosition(int32_t parent, uint32_t hash, const char* name, int32_t index) const;
    bool AddNameSlot(int32_t parent, const char* name, int32_t index);
    void RemoveNameSlot(int32_t parent, const char* name, int32_t index);
    // FindChild (exact, any data type) on a root table, remembering found answers by the caller's text
    // pointer: declarations of a class's properties ask the same names from the same texts for every object.
    int32_t FindChildRemembered(int32_t parent, const char* name);
    // The smallest index listed under (parent, name), -1 when none.
    int32_t FindNameSlot(int32_t parent, uint32_t hash, const char* name) const;
    // Gives a local entry its definition (or none), keeping the name index.
    void SetLocalDefinition(FbxPropertyEntry* entry, int32_t index, FbxPropertyDefinition* definition);
    FbxPropertyEndpoint* OwnEndpoint(int32_t index);
    FbxConnectionEndpoint* View(int32_t index, FbxConnectionFilter* filter);
    bool AppendInstance(FbxPropertyTable* instance);
    void RemoveInstance(FbxPropertyTable* instance);
    void Detach(FbxPropertyTable* instance);

    EntrySlot* m_entries = nullptr;
    int32_t m_entryCount = 0;
    int32_t m_entryCapacity = 0;
    // Nonzero at the indices some local entry has had as its parent (NoteParent); all may have children once
    // memory ran out for it.
    uint8_t* m_parented = nullptr;
    int32_t m_parentedCapacity = 0;
    bool m_parentsUnknown = false;
    FbxPropertyTable* m_reference = nullptr;
    FbxPropertyTable** m_instances = nullptr;
    int32_t m_instanceCount = 0;
    int32_t m_instanceCapacity = 0;
    int32_t m_instanceSlot = -1; // this table's place in its reference table's instance list
    FbxObject* m_owner = nullptr;
    int32_t m_nameCacheUsers = 0;
    bool m_nameIndexComplete = true;
    // Advances whenever the name index changes (a slot added or removed, or the index found incomplete).
    uint32_t m_nameVersion = 0;
    NameMemo* m_nameMemo = nullptr; // made on first use
    NameSlot* m_names = nullptr;
    int32_t m_nameCount = 0;
    int32_t m_nameCapacity = 0;
    IndexCounter* m_counter = nullptr;
};

} // namespace Tessarine::fbx
