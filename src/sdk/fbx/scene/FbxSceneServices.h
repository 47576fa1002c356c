#pragma once
// Typed views of the objects a scene (or any container) holds: its source objects of a class or of a class derived
// from it, in connection order.

#include <cstdint>

#include "sdk/fbx/core/FbxClassHandle.h"
#include "sdk/fbx/core/FbxDynArray.h"

namespace Tessarine::fbx {

class FbxObject;

int32_t FbxSceneObjectCount(const FbxObject& container, const FbxClassHandle& classId);
// Null for an index without an object.
FbxObject* FbxSceneObjectAt(const FbxObject& container, const FbxClassHandle& classId, int32_t index);
// The first object of the class whose name equals the text exactly; null when none.
FbxObject* FbxSceneFindObject(const FbxObject& container, const FbxClassHandle& classId, const char* name);
// Connects the object as a source of the container; false for a null object or a refused connection.
bool FbxSceneAddObject(FbxObject& container, FbxObject* object);
bool FbxSceneRemoveObject(FbxObject& container, FbxObject* object);
// Releases the array's storage, then stores the container's objects of the class in order.
bool FbxSceneFillObjectArray(const FbxObject& container, const FbxClassHandle& classId, FbxDynArray<FbxObject*>& out);

} // namespace Tessarine::fbx
