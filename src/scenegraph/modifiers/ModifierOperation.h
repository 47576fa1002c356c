#pragma once
// How a modifier folds its output into the value it modifies, and the
// drop-down entries that offer the operations, in value order.

#include "scenegraph/PropertyRow.h"

#include <cstdint>

namespace Tessarine::Scenegraph {

enum ModifierOperation : int32_t {
    kModifierAdd = 0,
    kModifierSubtract = 1,
    kModifierMultiply = 2,
    kModifierReplace = 3,
};

inline constexpr PropertyChoice kModifierOperations[] = {
        {kModifierAdd, "Add"}, {kModifierSubtract, "Subtract"}, {kModifierMultiply, "Multiply"}, {kModifierReplace, "Replace"}};

} // namespace Tessarine::Scenegraph
