#pragma once
// FbxCollection: an object that groups others. A member is an object whose root property is a source of the
// collection's root property; membership is nothing but that connection, so one object may belong to several
// collections. FbxCollectionExclusive refuses an object that already belongs to a collection of its own class.

#include <cstdint>

#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/core/FbxObjectQuery.h"

namespace Tessarine::fbx {

class FbxCollection : public FbxObject {
public:
    FBX_DECLARE_CLASS(FbxCollection);

    // Disconnects every object source of the root property.
    virtual bool Clear();
    // Connects the object's root property as a source (type 0); false for null or a refused connection.
    virtual bool AddMember(FbxObject* object);
    // False when the object was not a member.
    virtual bool RemoveMember(FbxObject* object);
    virtual bool IsMember(const FbxObject* object) const;
    // Sets the user flag of every member.
    virtual void SetMembersUserFlag(bool flag);

    // The members (object sources of the root property) in connection order.
    int32_t GetMemberCount() const;
    int32_t GetMemberCount(const FbxObjectQuery& criteria) const;
    FbxObject* GetMember(int32_t index = 0) const;
    FbxObject* GetMember(const FbxObjectQuery& criteria, int32_t index = 0) const;

    FbxCollection(FbxManager* manager, const char* name);
    ~FbxCollection() override;
};

class FbxCollectionExclusive : public FbxCollection {
public:
    FBX_DECLARE_CLASS(FbxCollectionExclusive);

    // Refused (false) while the object belongs to a collection of this collection's class or a derived one.
    bool AddMember(FbxObject* object) override;

    FbxCollectionExclusive(FbxManager* manager, const char* name);
    ~FbxCollectionExclusive() override;
};

} // namespace Tessarine::fbx
