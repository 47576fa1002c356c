#include "sdk/fbx/core/FbxObjectKernel.h"

#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxPropertyTable.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/core/FbxValueType.h"

#include <typeinfo>

namespace Tessarine::fbx::ObjectKernel {

namespace {

// The list an indexed connection read goes through: the property's own endpoint when this table holds it (an
// endpoint inherited from the reference belongs to the reference's property), or that endpoint's view for the
// filter; null when there is none. The table's GetSource and GetDestination read the same lists; reading them
// here lets the entry become a handle through PropertyOf.
FbxConnectionEndpoint* ViewOf(const FbxObjectProperty& property, FbxConnectionFilter* filter)
{
    FbxPropertyTable* holder = nullptr;
    FbxPropertyEndpoint* endpoint = property.GetTable()->GetEndpoint(property.GetIndex(), &holder);
    if (endpoint == nullptr || holder != property.GetTable()) return nullptr;
    return filter != nullptr ? endpoint->GetSubEndpoint(filter) : endpoint;
}

} // namespace

// --- tables ---

FbxPropertyTable* NewTemplate(const char* className)
{
    return FbxPropertyTable::ConstructRoot(className, kFbxUndefinedType);
}

FbxPropertyTable* NewInstance(FbxPropertyTable* reference) { return FbxPropertyTable::ConstructInstance(reference); }

void DestroyTable(FbxPropertyTable* table)
{
    if (table != nullptr) table->Destroy();
}

FbxPropertyTable* ReferenceOf(FbxPropertyTable* table) { return table ? table->GetReferenceTable() : nullptr; }

int32_t InstanceCount(FbxPropertyTable* table) { return table ? table->GetInstanceCount() : 0; }

FbxPropertyTable* InstanceAt(FbxPropertyTable* table, int32_t index)
{
    return table ? table->GetInstance(index) : nullptr;
}

FbxObject* OwnerOf(FbxPropertyTable* table) { return table ? table->GetOwner() : nullptr; }

void SetOwner(FbxPropertyTable* table, FbxObject* owner)
{
    if (table != nullptr) table->SetOwner(owner);
}

void BeginNameCache(FbxPropertyTable* table)
{
    if (table != nullptr) table->BeginNameCache();
}

void EndNameCache(FbxPropertyTable* table)
{
    if (table != nullptr) table->EndNameCache();
}

bool PromoteToReference(FbxPropertyTable* table) { return table != nullptr && table->PromoteToReference(); }

// --- structure ---

int32_t Parent(FbxPropertyTable* table, int32_t index) { return table->GetParent(index); }

int32_t FirstChild(FbxPropertyTable* table, int32_t parent) { return table->GetFirstChild(parent); }

int32_t NextSibling(FbxPropertyTable* table, int32_t index) { return table->GetNextSibling(index); }

int32_t FirstDescendant(FbxPropertyTable* table, int32_t ancestor) { return table->GetFirstDescendant(ancestor); }

int32_t NextDescendant(FbxPropertyTable* table, int32_t ancestor, int32_t previous)
{
    return table->GetNextDescendant(ancestor, previous);
}

int32_t FindChild(FbxPropertyTable* table, int32_t parent, const char* name, bool caseSensitive)
{
    return table->FindChild(parent, name, nullptr, caseSensitive);
}

int32_t FindChildOfType(FbxPropertyTable* table, int32_t parent, const char* name, const FbxValueType& type,
                        bool caseSensitive)
{
    return table->FindChild(parent, name, type.GetTable(), caseSensitive);
}

int32_t FindByPath(FbxPropertyTable* table, int32_t parent, const char* path, bool caseSensitive)
{
    return table->FindByPath(parent, path, nullptr, caseSensitive, "|");
}

int32_t AddChild(FbxPropertyTable* table, int32_t parent, const char* name, const FbxValueType& type)
{
    return table->AddPropertyOfType(parent, name, type.GetTable());
}

int32_t AddChildLike(FbxPropertyTable* table, int32_t parent, const char* name, const FbxObjectProperty& source)
{
    FbxPropertyTable* dataType = source.GetTable()->GetDataType(source.GetIndex());
    if (dataType != nullptr) return table->AddPropertyOfType(parent, name, dataType);
    return table->AddPropertyOfBasicType(parent, name, source.GetTable()->GetBasicType(source.GetIndex()));
}

bool Remove(FbxPropertyTable* table, int32_t index)
{
    FbxPropertyRef ref(table, index);
    return FbxPropertyTable::RemoveProperty(ref);
}

// --- definition ---

const char* Name(FbxPropertyTable* table, int32_t index)
{
    const char* name = table->GetName(index);
    return name ? name : "";
}

const char* Label(FbxPropertyTable* table, int32_t index)
{
    const char* label = table->GetLabel(index);
    return label ? label : "";
}

bool SetLabel(FbxPropertyTable* table, int32_t index, const char* label) { return table->SetLabel(index, label); }

int32_t BasicType(FbxPropertyTable* table, int32_t index) { return table->GetBasicType(index); }

void DataType(FbxPropertyTable* table, int32_t index, FbxValueType& out)
{
    FbxPropertyTable* dataType = table ? table->GetDataType(index) : nullptr;
    out = dataType ? FbxValueType(dataType, 0) : FbxValueType();
}

bool SetUserTag(FbxPropertyTable* table, int32_t index, int32_t tag) { return table->SetUserTag(index, tag); }

int32_t UserTag(FbxPropertyTable* table, int32_t index) { return table->GetUserTag(index); }

bool SetUserData(FbxPropertyTable* table, int32_t index, void* data) { return table->SetUserData(index, data); }

void* UserData(FbxPropertyTable* table, int32_t index) { return table->GetUserData(index); }

bool SetLimit(FbxPropertyTable* table, int32_t index, int32_t slot, double value)
{
    return table->SetLimit(index, slot, &value, kFbxDoubleType);
}

bool HasLimit(FbxPropertyTable* table, int32_t index, int32_t slot) { return table->HasLimit(index, slot); }

double Limit(FbxPropertyTable* table, int32_t index, int32_t slot)
{
    double value = 0.0;
    if (!table->GetLimit(index, slot, &value, kFbxDoubleType)) return 0.0;
    return value;
}

int32_t EnumAdd(FbxPropertyTable* table, int32_t index, const char* name) { return table->AddEnumValue(index, name); }

int32_t EnumInsert(FbxPropertyTable* table, int32_t index, int32_t at, const char* name)
{
    return table->InsertEnumValue(index, at, name);
}

int32_t EnumSet(FbxPropertyTable* table, int32_t index, int32_t at, const char* name)
{
    return table->SetEnumValue(index, at, name);
}

bool EnumRemove(FbxPropertyTable* table, int32_t index, int32_t at) { return table->RemoveEnumValue(index, at); }

int32_t EnumCount(FbxPropertyTable* table, int32_t index) { return table->GetEnumCount(index); }

const char* EnumGet(FbxPropertyTable* table, int32_t index, int32_t at) { return table->GetEnumValue(index, at); }

// --- values and flags ---

bool GetValue(FbxPropertyTable* table, int32_t index, void* out, int32_t type)
{
    return table->GetValue(index, out, type);
}

bool SetValue(FbxPropertyTable* table, int32_t index, const void* value, int32_t type, bool checkEqual)
{
    return table->SetValue(index, value, type, checkEqual);
}

bool ShowsSameValue(FbxPropertyTable* table, int32_t index, FbxPropertyTable* source, int32_t sourceIndex,
                    int32_t type)
{
    return table->ShowsSameValue(index, source, sourceIndex, type);
}

bool IsValueInherited(FbxPropertyTable* table, int32_t index, bool deep)
{
    return table->GetValueInheritType(index, deep);
}

bool SetValueInheritType(FbxPropertyTable* table, int32_t index, int32_t state)
{
    return table->SetValueInheritType(index, state);
}

uint32_t Flags(FbxPropertyTable* table, int32_t index) { return table->GetEffectiveFlags(index); }

bool SetFlag(FbxPropertyTable* table, int32_t index, uint32_t bits, bool state)
{
    return table->SetFlag(index, bits, state, true);
}

int32_t FlagInheritType(FbxPropertyTable* table, int32_t index, uint32_t bits, bool deep)
{
    return table->GetFlagInheritType(index, bits, deep);
}

bool SetFlagInheritType(FbxPropertyTable* table, int32_t index, uint32_t bits, int32_t state)
{
    return table->SetFlagInheritType(index, bits, state);
}

// --- connections ---

bool Connect(const FbxObjectProperty& source, const FbxObjectProperty& destination, int32_t type)
{
    return source.GetTable()->Connect(source.GetIndex(), destination.GetTable(), destination.GetIndex(), type);
}

bool Disconnect(const FbxObjectProperty& source, const FbxObjectProperty& destination)
{
    return source.GetTable()->Disconnect(source.GetIndex(), destination.GetTable(), destination.GetIndex());
}

bool IsConnected(const FbxObjectProperty& source, const FbxObjectProperty& destination)
{
    return source.GetTable()->IsConnected(source.GetIndex(), destination.GetTable(), destination.GetIndex());
}

int32_t SourceCount(const FbxObjectProperty& property, FbxConnectionFilter* filter)
{
    return property.IsValid() ? property.GetTable()->GetSourceCount(property.GetIndex(), filter) : 0;
}

int32_t DestinationCount(const FbxObjectProperty& property, FbxConnectionFilter* filter)
{
    return property.IsValid() ? property.GetTable()->GetDestinationCount(property.GetIndex(), filter) : 0;
}

// Property endpoints are of one final class, so comparing the dynamic type is the whole test; a read of many
// sources asks this of every entry, and a cast through the type tree would cost more than the rest of the read.
FbxObjectProperty PropertyOf(const FbxConnectionEndpoint* endpoint)
{
    if (endpoint == nullptr || typeid(*endpoint) != typeid(FbxPropertyEndpoint)) return {};
    const auto* property = static_cast<const FbxPropertyEndpoint*>(endpoint);
    return {property->GetTable(), property->GetIndex()};
}

FbxObjectProperty SourceAt(const FbxObjectProperty& property, int32_t index, FbxConnectionFilter* filter)
{
    if (!property.IsValid()) return {};
    FbxConnectionEndpoint* view = ViewOf(property, filter);
    return view != nullptr ? PropertyOf(view->GetSource(index)) : FbxObjectProperty();
}

FbxObjectProperty DestinationAt(const FbxObjectProperty& property, int32_t index, FbxConnectionFilter* filter)
{
    if (!property.IsValid()) return {};
    FbxConnectionEndpoint* view = ViewOf(property, filter);
    return view != nullptr ? PropertyOf(view->GetDestination(index)) : FbxObjectProperty();
}

void ClearConnectionCache(const FbxObjectProperty& property)
{
    if (property.IsValid()) property.GetTable()->ClearConnectionCache(property.GetIndex());
}

// --- queries ---

FbxConnectionFilter* FilterOf(const FbxObjectQuery& query) { return query.GetFilter(); }

bool IsObjectEntry(const FbxObjectProperty& entry) { return entry.IsRoot() && entry.GetTable()->GetOwner() != nullptr; }

bool Matches(const FbxObjectQuery& query, const FbxObjectProperty& entry)
{
    return query.Matches(FbxPropertyRef(entry.GetTable(), entry.GetIndex()));
}

} // namespace Tessarine::fbx::ObjectKernel
