/*
 * Groups objects by connecting them as sources of the collection's root property; that connection
 * is the whole membership, and no separate list exists to keep in step. Counting, lookup and
 * removal therefore all query the property. An object made with CreateIn on a collection is a
 * member at once, without passing through AddMember. The exclusive variant adds a check before
 * connecting.
 */
#include "sdk/fbx/scene/FbxCollection.h"

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxCollection, Collection);
FBX_IMPLEMENT_CLASS(FbxCollectionExclusive, CollectionExclusive);

// ---------------------------------------------------------------------------------------------
// FbxCollection

FbxCollection::FbxCollection(FbxManager* manager, const char* name) : FbxObject(manager, name) {}
FbxCollection::~FbxCollection() = default;

bool FbxCollection::Clear() { return RootProperty().DisconnectAllSrcObject(); }

bool FbxCollection::AddMember(FbxObject* object)
{
    if (object == nullptr) return false;
    return RootProperty().ConnectSrcObject(object, 0);
}

bool FbxCollection::RemoveMember(FbxObject* object)
{
    // Tested first so that removing a non-member answers false without a disconnect being
    // attempted.
    if (object == nullptr || !RootProperty().IsConnectedSrcObject(object)) return false;
    return RootProperty().DisconnectSrcObject(object);
}

bool FbxCollection::IsMember(const FbxObject* object) const
{
    return object != nullptr && RootProperty().IsConnectedSrcObject(object);
}

void FbxCollection::SetMembersUserFlag(bool flag)
{
    // The count is taken once, so setting a flag must not change the membership during the loop.
    const int32_t count = GetMemberCount();
    for (int32_t i = 0; i < count; ++i) {
        if (FbxObject* member = GetMember(i)) member->SetUserFlag(flag);
    }
}

int32_t FbxCollection::GetMemberCount() const { return RootProperty().GetSrcObjectCount(); }

int32_t FbxCollection::GetMemberCount(const FbxObjectQuery& criteria) const
{
    return RootProperty().GetSrcObjectCountMatching(criteria);
}

FbxObject* FbxCollection::GetMember(int32_t index) const
{
    // Only negative indices are stopped here; the upper end is left to the property's lookup.
    return index < 0 ? nullptr : RootProperty().GetSrcObject(index);
}

FbxObject* FbxCollection::GetMember(const FbxObjectQuery& criteria, int32_t index) const
{
    return index < 0 ? nullptr : RootProperty().GetSrcObjectMatching(criteria, index);
}

// ---------------------------------------------------------------------------------------------
// FbxCollectionExclusive

FbxCollectionExclusive::FbxCollectionExclusive(FbxManager* manager, const char* name) : FbxCollection(manager, name) {}
FbxCollectionExclusive::~FbxCollectionExclusive() = default;

bool FbxCollectionExclusive::AddMember(FbxObject* object)
{
    if (object == nullptr) return false;
    // Destinations of the object's root property of this collection's class (derived classes included).
    FbxObjectQuery sameClass;
    // GetClassId is virtual, so a derived exclusive collection looks only for its own class and
    // classes below it. Plain FbxCollection memberships do not count.
    FbxObjectQuery::ObjectType(sameClass, GetClassId());
    // This collection matches the query too, so adding the same object a second time answers
    // false.
    if (object->RootProperty().GetDstObjectCountMatching(sameClass) != 0) return false;
    return RootProperty().ConnectSrcObject(object, 0);
}

} // namespace Tessarine::fbx
