#pragma once
// Creation of the objects of FBX 7 and FBX 6 object records: typed creation with the record's reference object
// cloned and the class's property template applied, creation by a class found at run time, and the class look-up
// (with run-time registration) for record types that no reader handles.

#include "sdk/fbx/core/FbxClassHandle.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/readers/FbxReaderDefinitions.h"

namespace Tessarine::fbx {

// Creates an object of the class (or clones the reference object), then applies the template. See
// CreateOrCloneObject.
FbxObject* CreateOrCloneObjectOfClass(FbxManager* manager, const FbxClassHandle& classId, const char* name,
                                      FbxObject* reference, const FbxPropertyTemplateMap* templates,
                                      const char* className);

// A T for an object record: a clone of the reference object when that is a T (the reference itself when its
// content cannot be loaded), else an object of the class named className when given and registered (null when
// that class is no T), else a new T; the template of the result's class is applied. Null when nothing results.
template <typename T>
T* CreateOrCloneObject(FbxManager* manager, const char* name, FbxObject* reference,
                       const FbxPropertyTemplateMap* templates, const char* className = "")
{
    return static_cast<T*>(
            CreateOrCloneObjectOfClass(manager, T::StaticClassId(), name, reference, templates, className));
}

// Creation by a run-time class: a clone of the reference object (any class) when given, else an object of the
// class made by the manager (which holds it); the template applied. Null without class and clone.
FbxObject* CreateObjectOfClass(FbxManager* manager, const char* name, FbxObject* reference,
                               const FbxClassHandle& classId, const FbxPropertyTemplateMap* templates);

// The class of a record type and subtype: the old type names, then the class registered for the file type and
// subtype, then the class named like the subtype, then like the type; otherwise a new class "<type>_<subtype>"
// (parent FbxNodeAttribute) is registered. Null only when that registration fails.
FbxClassHandle FindOrRegisterObjectClass(const char* type, const char* subtype, FbxManager* manager);
// The same look-up without the registration: null when no class fits.
FbxClassHandle FindObjectClass(const char* type, const char* subtype, FbxManager* manager);

} // namespace Tessarine::fbx
