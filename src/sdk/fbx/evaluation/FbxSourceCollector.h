#pragma once
// Gathers the objects reachable from an object through source connections.

#include <cstdint>

#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxTreeMap.h"

namespace Tessarine::fbx {

class FbxObject;

using FbxObjectSet = FbxTreeMap<FbxObject*>;

// Adds to the set every object that is a source of one of the object's properties (its root property first,
// then every property in property order) and matches the criteria, and every object owning a source property
// of one of them that is not yet in the set and whose root property matches the criteria; each newly added
// object is searched the same way with one level less. Depth 1 adds the direct sources only; a null object or
// a depth outside 1 to 255 adds nothing. Answers the number of objects added; each object is added once, however
// many paths lead to it.
int32_t CollectSourceObjects(FbxObjectSet& set, FbxObject* object, const FbxObjectQuery& criteria, int32_t depth);

} // namespace Tessarine::fbx
