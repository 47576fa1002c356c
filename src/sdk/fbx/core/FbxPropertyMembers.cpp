// Typed three-double members, property look-ups and walks, and the source and
// destination iterators.
#include "sdk/fbx/core/FbxPropertyMembers.h"

#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxPropertyTable.h"
#include "sdk/fbx/core/FbxValueType.h"

namespace Tessarine::fbx {

FbxDouble3Property& FbxDouble3Property::StaticInit(FbxObject* owner, const char* name, const FbxValueType& dataType,
                                                   const double* defaultValue, bool force, uint32_t flags)
{
    bool found = false;
    static_cast<FbxObjectProperty&>(*this) = FbxObjectProperty::Create(owner, dataType, name, "", true, &found);
    if (!IsValid()) return *this;
    if (!found || force) {
        if (flags) ModifyFlag(flags, true);
        if (defaultValue) SetValue(defaultValue, kBasicType, false);
    }
    ModifyFlag(kFbxPropertyDeclaredFlag, true);
    return *this;
}

void FbxDouble3Property::Get(double out[3]) const
{
    double value[3] = {0, 0, 0};
    if (!GetValue(value, kBasicType)) value[0] = value[1] = value[2] = 0;
    out[0] = value[0];
    out[1] = value[1];
    out[2] = value[2];
}

bool FbxDouble3Property::Set(const double value[3], bool checkEqual) { return SetValue(value, kBasicType, checkEqual); }

FbxText& FbxDouble3Property::GetText(FbxText& out) const
{
    if (!GetValue(&out, kFbxTextType)) out.Clear();
    return out;
}

FbxText FbxPropertyGetString(const FbxObjectProperty& property)
{
    FbxText text;
    if (!property.GetValue(&text, kFbxTextType)) text.Clear();
    return text;
}

FbxObjectProperty FbxPropertyFindBelow(const FbxObjectProperty& property, const char* name,
                                       const FbxValueType& dataType, bool caseSensitive)
{
    FbxPropertyTable* table = property.GetTable();
    if (!table || property.GetIndex() < 0 || !name) return FbxObjectProperty();
    const int32_t index = table->FindChild(property.GetIndex(), name, dataType.GetTable(), caseSensitive);
    return index < 0 ? FbxObjectProperty() : FbxObjectProperty(table, index);
}

FbxObjectProperty FbxPropertyGetFirstBelow(const FbxObjectProperty& property)
{
    FbxPropertyTable* table = property.GetTable();
    if (!table || property.GetIndex() < 0) return FbxObjectProperty();
    const int32_t index = table->GetFirstDescendant(property.GetIndex());
    return index < 0 ? FbxObjectProperty() : FbxObjectProperty(table, index);
}

FbxObjectProperty FbxPropertyGetNextBelow(const FbxObjectProperty& property, const FbxObjectProperty& previous)
{
    FbxPropertyTable* table = property.GetTable();
    if (!table || property.GetIndex() < 0 || previous.GetTable() != table || previous.GetIndex() < 0) {
        return FbxObjectProperty();
    }
    const int32_t index = table->GetNextDescendant(property.GetIndex(), previous.GetIndex());
    return index < 0 ? FbxObjectProperty() : FbxObjectProperty(table, index);
}

void* FbxPropertyGetChannelCurve(const FbxObjectProperty&, FbxObject*, const char*, bool) { return nullptr; }

namespace {

FbxObject* OwnerOf(const FbxPropertyRef& ref)
{
    if (!ref.GetTable() || ref.GetIndex() != 0) return nullptr;
    return ref.GetTable()->GetOwner();
}

} // namespace

FbxObject* FbxObjectGetConnectedObjectOfClass(const FbxObject* object, int32_t index)
{
    if (!object || !object->GetManager() || index < 0) return nullptr;
    const FbxClassHandle layerClass = object->GetManager()->FindClassByName("FbxAnimLayer");
    if (!layerClass.IsValid()) return nullptr;
    const FbxObjectQuery query = FbxObjectQuery::ObjectType(layerClass);
    FbxPropertyTable* table = object->RootProperty().GetTable();
    if (!table || query.IsEmpty()) return nullptr;
    if (index >= table->GetSourceCount(0, query.GetFilter())) return nullptr;
    return OwnerOf(table->GetSource(0, query.GetFilter(), index));
}

// ---- Iterators ------------------------------------------------------------------

FbxObject* FbxSrcObjectIterator::First()
{
    index_ = 0;
    count_ = 0;
    FbxPropertyTable* table = property_.GetTable();
    if (!table || property_.GetIndex() < 0 || !classId_.IsValid()) return nullptr;
    query_ = FbxObjectQuery::ObjectType(classId_);
    if (query_.IsEmpty()) return nullptr;
    count_ = table->GetSourceCount(property_.GetIndex(), query_.GetFilter());
    if (count_ <= 0) return nullptr;
    return OwnerOf(table->GetSource(property_.GetIndex(), query_.GetFilter(), 0));
}

FbxObject* FbxSrcObjectIterator::Next()
{
    if (index_ + 1 >= count_ || query_.IsEmpty()) return nullptr;
    ++index_;
    return OwnerOf(property_.GetTable()->GetSource(property_.GetIndex(), query_.GetFilter(), index_));
}

FbxObject* FbxDstObjectIterator::First()
{
    index_ = 0;
    count_ = 0;
    FbxPropertyTable* table = property_.GetTable();
    if (!table || property_.GetIndex() < 0 || !classId_.IsValid()) return nullptr;
    query_ = FbxObjectQuery::ObjectType(classId_);
    if (query_.IsEmpty()) return nullptr;
    count_ = table->GetDestinationCount(property_.GetIndex(), query_.GetFilter());
    if (count_ <= 0) return nullptr;
    return OwnerOf(table->GetDestination(property_.GetIndex(), query_.GetFilter(), 0));
}

FbxObject* FbxDstObjectIterator::Next()
{
    if (index_ + 1 >= count_ || query_.IsEmpty()) return nullptr;
    ++index_;
    return OwnerOf(property_.GetTable()->GetDestination(property_.GetIndex(), query_.GetFilter(), index_));
}

} // namespace Tessarine::fbx
