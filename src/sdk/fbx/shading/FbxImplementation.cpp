#include "sdk/fbx/shading/FbxImplementation.h"

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/scene/FbxSceneServices.h"
#include "sdk/fbx/shading/FbxBindingOperator.h"
#include "sdk/fbx/shading/FbxBindingTable.h"

#include <atomic>
#include <cstring>

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxImplementation, Implementation);

namespace {

// Program-wide numbers that keep the names of new tables and operators apart. Two imports may run at once on
// different threads, so each number is taken atomically.
std::atomic<int32_t> gBindTableCounter{1};
std::atomic<int32_t> gBindOperatorCounter{1};

FbxText BindNumberedName(const char* targetName, int32_t number)
{
    FbxText name(targetName);
    name += " ";
    name += FbxText(static_cast<int>(number));
    return name;
}

template <typename T>
T* BindSourceOfClass(const FbxObject* owner, int index)
{
    return static_cast<T*>(FbxSceneObjectAt(*owner, T::StaticClassId(), index));
}

template <typename T>
int BindSourceCount(const FbxObject* owner)
{
    return FbxSceneObjectCount(*owner, T::StaticClassId());
}

// The first source of class T whose text property equals the text byte for byte.
template <typename T>
T* BindSourceWithText(const FbxObject* owner, FbxTextProperty T::*member, const char* text)
{
    if (text == nullptr) return nullptr;
    for (int i = 0;; ++i) {
        T* source = BindSourceOfClass<T>(owner, i);
        if (source == nullptr) return nullptr;
        FbxText value;
        if ((source->*member).Get(value) && std::strcmp(value.GetChars(), text) == 0) return source;
    }
}

} // namespace

FbxImplementation::FbxImplementation(FbxManager* manager, const char* name) : FbxObject(manager, name) {}

int32_t FbxImplementation::TakeTableNumber() { return gBindTableCounter.fetch_add(1, std::memory_order_relaxed); }

int32_t FbxImplementation::TakeOperatorNumber() { return gBindOperatorCounter.fetch_add(1, std::memory_order_relaxed); }

FbxImplementation::~FbxImplementation() = default;

void FbxImplementation::InitPropertyValues(bool force)
{
    FbxObject::InitPropertyValues(force);
    const FbxValueType& text = FbxDataTypeHandle(FbxDataTypeIndex::KString);
    const FbxText empty;
    const FbxText mentalRaySL("MentalRaySL");
    const FbxText mentalRay("MentalRay");
    Language.StaticInit(this, "ShaderLanguage", text, &mentalRaySL, force);
    LanguageVersion.StaticInit(this, "ShaderLanguageVersion", text, &empty, force);
    RenderAPI.StaticInit(this, "RenderAPI", text, &mentalRay, force);
    RenderAPIVersion.StaticInit(this, "RenderAPIVersion", text, &empty, force);
    RootBindingName.StaticInit(this, "RootBindingName", text, &empty, force);
    FbxObjectProperty::Create(this, FbxDataTypeHandle(FbxDataTypeIndex::Compound), "Constants", "", true);
}

FbxObjectProperty FbxImplementation::GetConstants() const { return RootProperty().FindChild("Constants"); }

FbxBindingTable* FbxImplementation::AddNewTable(const char* targetName, const char* targetType)
{
    const int32_t number = TakeTableNumber();
    const FbxText name = BindNumberedName(targetName, number);
    FbxObject* document = GetDocument();
    FbxBindingTable* table = document != nullptr ? FbxBindingTable::CreateIn(document, name.GetChars())
                                                 : FbxBindingTable::Create(GetManager(), name.GetChars());
    if (table == nullptr) return nullptr;
    table->TargetName.Set(FbxText(targetName));
    table->TargetType.Set(FbxText(targetType));
    RootProperty().ConnectSrcObject(table);
    return table;
}

FbxBindingOperator* FbxImplementation::AddNewBindingOperator(const char* targetName, const char* functionName)
{
    const int32_t number = TakeOperatorNumber();
    const FbxText name = BindNumberedName(targetName, number);
    FbxBindingOperator* op = FbxBindingOperator::Create(GetManager(), name.GetChars());
    if (op == nullptr) return nullptr;
    op->FunctionName.Set(FbxText(functionName));
    op->TargetName.Set(FbxText(targetName));
    RootProperty().ConnectSrcObject(op);
    return op;
}

const FbxBindingTable* FbxImplementation::GetRootTable() const
{
    FbxText root;
    RootBindingName.Get(root);
    return BindSourceWithText<FbxBindingTable>(this, &FbxBindingTable::TargetName, root.GetChars());
}

FbxBindingTable* FbxImplementation::GetRootTable()
{
    return const_cast<FbxBindingTable*>(static_cast<const FbxImplementation*>(this)->GetRootTable());
}

int FbxImplementation::GetTableCount() const { return BindSourceCount<FbxBindingTable>(this); }

const FbxBindingTable* FbxImplementation::GetTable(int index) const
{
    return BindSourceOfClass<FbxBindingTable>(this, index);
}

FbxBindingTable* FbxImplementation::GetTable(int index) { return BindSourceOfClass<FbxBindingTable>(this, index); }

const FbxBindingTable* FbxImplementation::GetTableByTargetName(const char* name) const
{
    return BindSourceWithText<FbxBindingTable>(this, &FbxBindingTable::TargetName, name);
}

FbxBindingTable* FbxImplementation::GetTableByTargetName(const char* name)
{
    return BindSourceWithText<FbxBindingTable>(this, &FbxBindingTable::TargetName, name);
}

const FbxBindingTable* FbxImplementation::GetTableByTargetType(const char* type) const
{
    return BindSourceWithText<FbxBindingTable>(this, &FbxBindingTable::TargetType, type);
}

FbxBindingTable* FbxImplementation::GetTableByTargetType(const char* type)
{
    return BindSourceWithText<FbxBindingTable>(this, &FbxBindingTable::TargetType, type);
}

int FbxImplementation::GetBindingOperatorCount() const { return BindSourceCount<FbxBindingOperator>(this); }

FbxBindingOperator* FbxImplementation::GetOperatorByTargetName(const char* name) const
{
    return BindSourceWithText<FbxBindingOperator>(this, &FbxBindingOperator::TargetName, name);
}

} // namespace Tessarine::fbx
