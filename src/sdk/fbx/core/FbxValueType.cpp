// Data-type handle operations over the data type's property table.
#include "sdk/fbx/core/FbxValueType.h"

#include "sdk/fbx/core/FbxPropertyTable.h"
#include "sdk/fbx/core/FbxText.h"

namespace Tessarine::fbx {

FbxValueType FbxValueType::CreateDefinition(const char* name, int32_t basicType)
{
    FbxPropertyTable* table = FbxPropertyTable::ConstructRoot(name, basicType);
    return table ? FbxValueType(table, 0) : FbxValueType();
}

FbxValueType FbxValueType::CreateDerivedDefinition(const char* name, const FbxValueType& parent)
{
    if (!parent.IsValid()) return FbxValueType();
    FbxPropertyTable* table = FbxPropertyTable::ConstructRootOfType(name, parent.table_);
    return table ? FbxValueType(table, 0) : FbxValueType();
}

bool FbxValueType::DestroyDefinition()
{
    if (table_) {
        FbxPropertyRef root(table_, 0);
        FbxPropertyTable::RemoveProperty(root);
    }
    *this = FbxValueType();
    return true;
}

int32_t FbxValueType::GetType() const { return table_ ? table_->GetBasicType(index_) : 0; }

const char* FbxValueType::GetName() const
{
    const char* name = table_ ? table_->GetName(index_) : nullptr;
    return name ? name : "";
}

FbxText FbxValueType::TypeNameText() const { return FbxText(GetName()); }

} // namespace Tessarine::fbx
