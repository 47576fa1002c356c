/*
 * Typed views read and write the text at one end of a binding entry, and the end's kind text
 * decides whether a named view may touch it: a mismatch reads as empty and ignores writes.
 */
#include "sdk/fbx/shading/FbxBindingEntryAccessor.h"

#include <cstring>

namespace Tessarine::fbx {

bool FbxBindingEntryAccessor::IsOfType() const
{
    return mEntry != nullptr && std::strcmp(mEntry->GetSideType(mSourceSide), GetKindName()) == 0;
}

FbxBindingEntryAccessor::FbxBindingEntryAccessor(FbxBindingEntry* entry, bool sourceSide, bool stamp)
    : mEntry(entry), mSourceSide(sourceSide)
{
    // A base constructor cannot reach a derived GetKindName, so the base kind is written directly.
    // The named accessors leave this flag off and call StampWhenAsked from their own constructor
    // bodies, where their override is in force.
    if (stamp && mEntry != nullptr) mEntry->SetSideType(mSourceSide, FbxBindingEntry::kUnknownEntryType);
}

bool FbxBindingEntryAccessor::Stamp()
{
    if (mEntry == nullptr) return false;
    mEntry->SetSideType(mSourceSide, GetKindName());
    return true;
}

void FbxNamedEntryAccessor::StampWhenAsked(bool stamp)
{
    // An end already of this kind is not written again.
    if (stamp && mEntry != nullptr && !IsOfType()) Stamp();
}

FbxText FbxNamedEntryAccessor::GetName() const
{
    if (!IsOfType()) return FbxText();
    return FbxText(mSourceSide ? mEntry->GetSource() : mEntry->GetDestination());
}

void FbxNamedEntryAccessor::SetName(const char* name)
{
    if (!IsOfType()) return;
    if (mSourceSide) {
        mEntry->SetSourceText(name);
    } else {
        mEntry->SetDestinationText(name);
    }
}

FbxPropertyEntryAccessor::FbxPropertyEntryAccessor(FbxBindingEntry* entry, bool sourceSide, bool stamp)
    : FbxNamedEntryAccessor(entry, sourceSide)
{
    StampWhenAsked(stamp);
}

FbxConstantEntryAccessor::FbxConstantEntryAccessor(FbxBindingEntry* entry, bool sourceSide, bool stamp)
    : FbxNamedEntryAccessor(entry, sourceSide)
{
    StampWhenAsked(stamp);
}

FbxOperatorEntryAccessor::FbxOperatorEntryAccessor(FbxBindingEntry* entry, bool sourceSide, bool stamp)
    : FbxNamedEntryAccessor(entry, sourceSide)
{
    StampWhenAsked(stamp);
}

} // namespace Tessarine::fbx
