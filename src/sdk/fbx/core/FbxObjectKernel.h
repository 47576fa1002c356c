#pragma once
// The object layer's one door into the property tables: every table operation that objects and
// property handles use goes through these functions, so that the handles, the connection protocol
// and the object base never depend on how a table stores its entries.

#include <cstdint>

#include "sdk/fbx/core/FbxObjectProperty.h"

namespace Tessarine::fbx {

class FbxConnectionEndpoint;
class FbxConnectionFilter;
class FbxObject;
class FbxObjectQuery;
class FbxPropertyTable;

namespace ObjectKernel {

// --- tables ---
FbxPropertyTable* NewTemplate(const char* className);
FbxPropertyTable* NewInstance(FbxPropertyTable* reference);
void DestroyTable(FbxPropertyTable* table);
FbxPropertyTable* ReferenceOf(FbxPropertyTable* table);
int32_t InstanceCount(FbxPropertyTable* table);
FbxPropertyTable* InstanceAt(FbxPropertyTable* table, int32_t index);
FbxObject* OwnerOf(FbxPropertyTable* table);
void SetOwner(FbxPropertyTable* table, FbxObject* owner);
void BeginNameCache(FbxPropertyTable* table);
void EndNameCache(FbxPropertyTable* table);
bool PromoteToReference(FbxPropertyTable* table);

// --- structure ---
int32_t Parent(FbxPropertyTable* table, int32_t index);
int32_t FirstChild(FbxPropertyTable* table, int32_t parent);
int32_t NextSibling(FbxPropertyTable* table, int32_t index);
// The properties below an ancestor in increasing index order: the first one, and the one after previous; -1 at
// the end. Below the root property this is every property of the table.
int32_t FirstDescendant(FbxPropertyTable* table, int32_t ancestor);
int32_t NextDescendant(FbxPropertyTable* table, int32_t ancestor, int32_t previous);
int32_t FindChild(FbxPropertyTable* table, int32_t parent, const char* name, bool caseSensitive);
int32_t FindChildOfType(FbxPropertyTable* table, int32_t parent, const char* name, const FbxValueType& type,
                        bool caseSensitive);
int32_t FindByPath(FbxPropertyTable* table, int32_t parent, const char* path, bool caseSensitive);
int32_t AddChild(FbxPropertyTable* table, int32_t parent, const char* name, const FbxValueType& type);
// A new child of the source property's data type (or basic type).
int32_t AddChildLike(FbxPropertyTable* table, int32_t parent, const char* name, const FbxObjectProperty& source);
bool Remove(FbxPropertyTable* table, int32_t index);

// --- definition ---
const char* Name(FbxPropertyTable* table, int32_t index);
const char* Label(FbxPropertyTable* table, int32_t index);
bool SetLabel(FbxPropertyTable* table, int32_t index, const char* label);
int32_t BasicType(FbxPropertyTable* table, int32_t index);
void DataType(FbxPropertyTable* table, int32_t index, FbxValueType& out);
bool SetUserTag(FbxPropertyTable* table, int32_t index, int32_t tag);
int32_t UserTag(FbxPropertyTable* table, int32_t index);
bool SetUserData(FbxPropertyTable* table, int32_t index, void* data);
void* UserData(FbxPropertyTable* table, int32_t index);
bool SetLimit(FbxPropertyTable* table, int32_t index, int32_t slot, double value);
bool HasLimit(FbxPropertyTable* table, int32_t index, int32_t slot);
double Limit(FbxPropertyTable* table, int32_t index, int32_t slot);
int32_t EnumAdd(FbxPropertyTable* table, int32_t index, const char* name);
int32_t EnumInsert(FbxPropertyTable* table, int32_t index, int32_t at, const char* name);
int32_t EnumSet(FbxPropertyTable* table, int32_t index, int32_t at, const char* name);
bool EnumRemove(FbxPropertyTable* table, int32_t index, int32_t at);
int32_t EnumCount(FbxPropertyTable* table, int32_t index);
const char* EnumGet(FbxPropertyTable* table, int32_t index, int32_t at);

// --- values and flags ---
bool GetValue(FbxPropertyTable* table, int32_t index, void* out, int32_t type);
bool SetValue(FbxPropertyTable* table, int32_t index, const void* value, int32_t type, bool checkEqual);
bool IsValueInherited(FbxPropertyTable* table, int32_t index, bool deep);
// True when table's value at index already is the source's at sourceIndex, read as type: a copy would change nothing.
bool ShowsSameValue(FbxPropertyTable* table, int32_t index, FbxPropertyTable* source, int32_t sourceIndex,
                    int32_t type);
bool SetValueInheritType(FbxPropertyTable* table, int32_t index, int32_t state);
uint32_t Flags(FbxPropertyTable* table, int32_t index);
bool SetFlag(FbxPropertyTable* table, int32_t index, uint32_t bits, bool state);
int32_t FlagInheritType(FbxPropertyTable* table, int32_t index, uint32_t bits, bool deep);
bool SetFlagInheritType(FbxPropertyTable* table, int32_t index, uint32_t bits, int32_t state);

// --- connections (raw: no owner notification) ---
bool Connect(const FbxObjectProperty& source, const FbxObjectProperty& destination, int32_t type);
bool Disconnect(const FbxObjectProperty& source, const FbxObjectProperty& destination);
bool IsConnected(const FbxObjectProperty& source, const FbxObjectProperty& destination);
// The property a connection endpoint stands for; the invalid handle for a null endpoint or any other kind.
FbxObjectProperty PropertyOf(const FbxConnectionEndpoint* endpoint);
// A null filter counts every entry.
int32_t SourceCount(const FbxObjectProperty& property, FbxConnectionFilter* filter);
int32_t DestinationCount(const FbxObjectProperty& property, FbxConnectionFilter* filter);
FbxObjectProperty SourceAt(const FbxObjectProperty& property, int32_t index, FbxConnectionFilter* filter);
FbxObjectProperty DestinationAt(const FbxObjectProperty& property, int32_t index, FbxConnectionFilter* filter);
void ClearConnectionCache(const FbxObjectProperty& property);

// --- queries ---
// The connection filter a query hands to the tables; null when the query is empty.
FbxConnectionFilter* FilterOf(const FbxObjectQuery& query);
// A root property of a table that an object owns.
bool IsObjectEntry(const FbxObjectProperty& entry);
// Whether a query matches one connection entry; false for an empty query.
bool Matches(const FbxObjectQuery& query, const FbxObjectProperty& entry);

} // namespace ObjectKernel
} // namespace Tessarine::fbx
