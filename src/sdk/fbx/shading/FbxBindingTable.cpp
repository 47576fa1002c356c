#include "sdk/fbx/shading/FbxBindingTable.h"

#include "sdk/fbx/core/FbxDataTypes.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxBindingTable, BindingTable);

FbxBindingTable::FbxBindingTable(FbxManager* manager, const char* name) : FbxBindingTableBase(manager, name) {}

FbxBindingTable::~FbxBindingTable() = default;

void FbxBindingTable::InitPropertyValues(bool force)
{
    FbxBindingTableBase::InitPropertyValues(force);
    const FbxValueType& text = FbxDataTypeHandle(FbxDataTypeIndex::KString);
    const FbxValueType& url = FbxDataTypeHandle(FbxDataTypeIndex::XRefUrl);
    const FbxText empty;
    const FbxText shader("shader");
    TargetName.StaticInit(this, "TargetName", text, &empty, force);
    TargetType.StaticInit(this, "TargetType", text, &empty, force);
    CodeAbsoluteURL.StaticInit(this, "CodeAbsoluteURL", url, &empty, force);
    CodeRelativeURL.StaticInit(this, "CodeRelativeURL", url, &empty, force);
    CodeTAG.StaticInit(this, "CodeTAG", text, &shader, force);
    DescAbsoluteURL.StaticInit(this, "DescAbsoluteURL", url, &empty, force);
    DescRelativeURL.StaticInit(this, "DescRelativeURL", url, &empty, force);
    DescTAG.StaticInit(this, "DescTAG", text, &shader, force);
}

} // namespace Tessarine::fbx
