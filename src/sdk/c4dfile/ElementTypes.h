#pragma once

// Element type ids: their display names and the factories that create
// objects and materials from them.

#include <cstdint>

namespace Tessarine::c4dfile
{

class BaseMaterial;
class BaseObject;
class NodeData;

// The display name of a type id ("Unknown Type" for ids without one); for
// ids 0 to 10 the kinds of blend layers. The text is static.
const char* GetTypeName(int32_t type);

// The object factory: the object class and its class data by type; null
// when memory runs out or the class data refuses its Init.
BaseObject* AllocObject(int32_t type);
// The material factory: 5703 a standard material, 5705 a plug-in material
// without plug-in id, any other id a plug-in material of that id.
BaseMaterial* AllocMaterial(int32_t type);

// The default host's factories: the object list's element for a member id
// (5101 and 5137 splines, 1001091 polygon objects, else AllocObject), and
// the library's class data of an object kind (`known` 0 for kinds it does
// not know).
BaseObject* DefaultObjectAllocation(int32_t type);
NodeData* DefaultNodeData(int32_t type, int32_t& known);

} // namespace Tessarine::c4dfile
