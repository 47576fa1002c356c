#pragma once
// A node's property named by a path of group names and the property name
// joined by "." ("Transform.Position", "A.B.C"). Each group token is looked
// up below the running group, or among the top-level groups when there is
// none (so a failed lookup in the middle starts again at the top: "X.A.C"
// with no group X finds C in the top-level group A). The first lookup is
// made with the empty name, so a top-level group named "" holds the
// properties of one-token paths. Names match exactly; null when nothing does.

#include <string>

namespace Tessarine::FXBase {
class Property;
class PropertyManager;
} // namespace Tessarine::FXBase

namespace Tessarine::V8 {

FXBase::Property* FindPropertyByPath(const FXBase::PropertyManager& manager, const std::string& path);

} // namespace Tessarine::V8
