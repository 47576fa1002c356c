#pragma once
// "Stretch": the document side of the line smear. Its float properties
// drive the run-time envelopes of the same names; the profile image is a
// run-time input the document links.

#include "fwd/postfx/StretchPostProcessNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

using FwdStretchPostProcessNode = DeclaredNodeType<Fwd::StretchPostProcessNodeType, PostFxTypeOf>;

} // namespace Tessarine::FwdFX
