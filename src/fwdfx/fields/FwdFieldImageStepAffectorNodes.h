#pragma once
// "Reaction-Diffusion" and "Derivative Feedback": the document sides of the
// two 2D field affectors that rewrite a field layer with an iterated
// image-processing step. Both declare "Amount" (an envelope), "Iterations"
// and "Shader" (a resource that replaces the affector's own effect), one
// table beside their run-time classes.

#include "fwd/fields/FieldImageStepAffectorNodes.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/fields/FieldTypeOf.h"

namespace Tessarine::FwdFX {

using FwdFieldReactionDiffusionAffectorNode =
        DeclaredNodeType<Fwd::FieldReactionDiffusionAffectorNodeType, FieldAffectorTypeOf>;
using FwdFieldDerivativeFeedbackAffectorNode =
        DeclaredNodeType<Fwd::FieldDerivativeFeedbackAffectorNodeType, FieldAffectorTypeOf>;

} // namespace Tessarine::FwdFX
