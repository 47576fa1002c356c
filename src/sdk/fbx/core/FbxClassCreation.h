#pragma once
// The creation pattern every registered class of the scene model follows:
//  - Create(manager, name): a new object of the class through the manager, in no container;
//  - CreateIn(container, name): null when the container is null or has no manager, otherwise a new object made
//    by the container's manager, which connects it as a source of the container's root property;
//  - the allocate callback (FbxObject::AllocateObject<T>) filled into the class's registration record by the
//    library's table of classes (FbxInstallSceneClassAllocators and its peers for core and io), before any
//    record is read, so every manager gives the class's objects their own C++ class whichever object files a
//    program links.
//
// A class T declares the pair with FBX_DECLARE_CLASS(T) in its public section and defines it with
// FBX_IMPLEMENT_CLASS(T, Row) at namespace scope in its .cpp (Row names T's row of FbxClassRow); a new class is
// also added to its folder's installation list. T's constructor T(FbxManager*, const char*) must be reachable by
// FbxObject (public, or FbxObject a friend).

#include "sdk/fbx/core/FbxClassHandle.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObject.h"

namespace Tessarine::fbx {

// A new object of class T (T::StaticClassId()) made by the manager; null without a manager or when the class
// has no allocate callback.
template <typename T>
T* FbxCreateObjectOfClass(FbxManager* manager, const char* name)
{
    if (manager == nullptr) return nullptr;
    return static_cast<T*>(manager->CreateObject(T::StaticClassId(), name, nullptr, nullptr));
}

// A new object of class T made by the container's manager and connected as a source of the container.
template <typename T>
T* FbxCreateObjectOfClassIn(FbxObject* container, const char* name)
{
    if (container == nullptr || container->GetManager() == nullptr) return nullptr;
    return static_cast<T*>(container->GetManager()->CreateObject(T::StaticClassId(), name, container, nullptr));
}

// Fills T's allocate callback into the row's slot of a table of callbacks (one slot per FbxClassRow).
template <typename T>
void FbxInstallClassAllocator(FbxAllocateCallback* rows, FbxClassRow row)
{
    rows[static_cast<int>(row)] = &FbxObject::AllocateObject<T>;
}

} // namespace Tessarine::fbx

// In the class body (public): the class id and the creation pair.
#define FBX_DECLARE_CLASS(ClassName)                                                                                   \
    static ::Tessarine::fbx::FbxClassHandle StaticClassId();                                                           \
    ::Tessarine::fbx::FbxClassHandle GetClassId() const override;                                                      \
    static ClassName* Create(::Tessarine::fbx::FbxManager* manager, const char* name);                                 \
    static ClassName* CreateIn(::Tessarine::fbx::FbxObject* container, const char* name)

// In the class's .cpp, at namespace scope inside Tessarine::fbx: the definitions.
#define FBX_IMPLEMENT_CLASS(ClassName, Row)                                                                            \
    FbxClassHandle ClassName::StaticClassId() { return FbxRegisteredClassId(FbxClassRow::Row); }                       \
    FbxClassHandle ClassName::GetClassId() const { return StaticClassId(); }                                           \
    ClassName* ClassName::Create(FbxManager* manager, const char* name)                                                \
    {                                                                                                                  \
        return FbxCreateObjectOfClass<ClassName>(manager, name);                                                       \
    }                                                                                                                  \
    ClassName* ClassName::CreateIn(FbxObject* container, const char* name)                                             \
    {                                                                                                                  \
        return FbxCreateObjectOfClassIn<ClassName>(container, name);                                                   \
    }                                                                                                                  \
    static_assert(true, "")
