#include "sdk/fbx/core/FbxBindingEntry.h"

namespace Tessarine::fbx {

FbxBindingEntry::FbxBindingEntry()
{
    SetSideType(true, kUnknownEntryType);
    SetSideType(false, kUnknownEntryType);
}

void FbxBindingEntry::SetSideType(bool sourceSide, const char* typeName)
{
    (sourceSide ? mSourceType : mDestinationType) = typeName;
}

const char* FbxBindingEntry::GetSideType(bool sourceSide) const
{
    return (sourceSide ? mSourceType : mDestinationType).GetChars();
}

} // namespace Tessarine::fbx
