#pragma once
// The creation pattern every registered class of the scene model follows:
//  - Create(manager, name): a new object of the class through the manager, in no container;
//  - CreateIn(container, name): null when the container is null or has no manager, otherwise a new object made
//    by the container's manager, which connects it as a source of the container's root property;
//  - the allocate callback (FbxObject::AllocateObject<T>) installed into the class's registration record once,
//    when the library is loaded, so every manager gives the class's objects their own C++ class.
//
// A class T declares the pair with FBX_DECLARE_CLASS(T) in its public section and defines it, with the
// installation of its allocate callback, with FBX_IMPLEMENT_CLASS(T, Row) at namespace scope in its .cpp
// (Row names T's row of FbxClassRow). T's constructor T(FbxManager*, const char*) must be reachable by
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

// Installs T's allocate callback into the record of the row; answers true so that it can initialise a global.
template <typename T>
bool FbxInstallClassAllocator(FbxClassRow row)
{
    FbxSetRegisteredClassAllocator(row, &FbxObject::AllocateObject<T>);
    return true;
}

} // namespace Tessarine::fbx

// In the class body (public): the class id and the creation pair.
#define FBX_DECLARE_CLASS(ClassName)                                                                                   \
    static ::Tessarine::fbx::FbxClassHandle StaticClassId();                                                           \
    ::Tessarine::fbx::FbxClassHandle GetClassId() const override;                                                      \
    static ClassName* Create(::Tessarine::fbx::FbxManager* manager, const char* name);                                 \
    static ClassName* CreateIn(::Tessarine::fbx::FbxObject* container, const char* name)

// In the class's .cpp, at namespace scope inside Tessarine::fbx: the definitions and the installation.
#define FBX_IMPLEMENT_CLASS(ClassName, Row)                                                                            \
    namespace {                                                                                                        \
    const bool gFbxClassInstalled##ClassName = FbxInstallClassAllocator<ClassName>(FbxClassRow::Row);                  \
    }                                                                                                                  \
    FbxClassHandle ClassName::StaticClassId()                                                                          \
    {                                                                                                                  \
        (void)gFbxClassInstalled##ClassName;                                                                           \
        return FbxRegisteredClassId(FbxClassRow::Row);                                                                 \
    }                                                                                                                  \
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
