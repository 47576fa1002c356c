#pragma once
// The "Layer Index" choices of the node types that show one layer of an
// object resource, and the descriptions their material groups are made from.

#include <memory>
#include <vector>

namespace Tessarine::FXBase {
struct MaterialDescription;
struct PropertyListEntry;
}
namespace Tessarine::TessarineResource {
class Object;
}

namespace Tessarine::FwdFX {

// One entry per layer of the object, "N : name" (or "N : <unnamed>") with
// the value N (its position plus one), sorted by value; without an object or
// layers, 1 to 64 "<unnamed>". Then 0 "<none>".
void ListObjectLayers(std::vector<FXBase::PropertyListEntry>& entries, const TessarineResource::Object* object);

// One description per material of the object, in material order, named by
// its first sub-material ("Material N" when that has no name).
std::vector<std::unique_ptr<FXBase::MaterialDescription>> DescribeObjectMaterials(
    const TessarineResource::Object* object);

} // namespace Tessarine::FwdFX
