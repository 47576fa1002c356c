#pragma once
// "Sine Deformer" (group "Fields::Deformers"): the document side of the
// field post affector that ripples a field's output with a sine wave. The
// wave's scales, amount, range and rate drive envelopes; the direction
// mode, the clock mode and the "Shader" effect are copied. Declared beside
// its run-time class.

#include "fwd/fields/FieldSineDeformerNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/fields/FieldTypeOf.h"

namespace Tessarine::FwdFX {

using FwdFieldSineDeformerNode = DeclaredNodeType<Fwd::FieldSineDeformerNodeType, FieldAffectorTypeOf>;

} // namespace Tessarine::FwdFX
