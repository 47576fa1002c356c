#pragma once
// "Primitive Emitter": the node type of the field primitive emitter. The
// shape, its seven envelopes, emit once and blend mode go into its run-time
// emitter, with the colour and the "Shader" (its effect).

#include "fwd/fields/FieldPrimitiveEmitterNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/fields/FieldEmitterAnswers.h"
#include "fwdfx/fields/FieldTypeOf.h"

namespace Tessarine::FwdFX {

using FwdFieldPrimitiveEmitterNode = DeclaredNodeType<Fwd::FieldPrimitiveEmitterNodeType, FieldEmitterTypeOf>;

} // namespace Tessarine::FwdFX
