#pragma once
// "Field Upsample": the document side of the post affector that doubles a
// field's output. "Turbulence Amount" drives the detail envelope and
// "Shader" replaces the affector's own effect.

#include "fwd/fields/FieldUpsampleNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/fields/FieldTypeOf.h"

namespace Tessarine::FwdFX {

using FwdFieldUpsampleNode = DeclaredNodeType<Fwd::FieldUpsampleNodeType, FieldModifierTypeOf>;

} // namespace Tessarine::FwdFX
