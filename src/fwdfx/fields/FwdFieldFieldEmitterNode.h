#pragma once
// "Field Emitter": the node type of the field-to-field emitter. The output
// switches, blend amount, velocity scale, blend mode and emit once go into
// its run-time emitter, with the colour and the "Shader" (its effect).

#include "fwd/fields/FieldFieldEmitterNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/fields/FieldEmitterAnswers.h"
#include "fwdfx/fields/FieldTypeOf.h"

namespace Tessarine::FwdFX {

using FwdFieldFieldEmitterNode = DeclaredNodeType<Fwd::FieldFieldEmitterNodeType, FieldEmitterTypeOf>;

} // namespace Tessarine::FwdFX
