#pragma once
// "Field Lighting": the document side of the post affector that lights a 3D
// field with the lights linked to "Lights".

#include "fwd/fields/FieldLightingNode.h"
#include "fwd/fields/FieldNodeTypeDeclaration.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/fields/FieldTypeOf.h"

namespace Tessarine::FwdFX {

// The mixing modes of the field lighting post affectors ("Replace" ...
// "Multiply").
inline constexpr const auto& kFieldPostBlendModes = Fwd::kFieldPostBlendModes;

using FwdFieldLightingNode = DeclaredNodeType<Fwd::FieldLightingNodeType, FieldModifierTypeOf>;

} // namespace Tessarine::FwdFX
