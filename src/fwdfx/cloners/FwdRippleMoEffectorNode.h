#pragma once
// "Ripple Effector": rings of waves run out from the effector through the
// clones, along a line, around its z axis or from its centre ("Direction"),
// scaling the effector transform applied to each clone. Declared beside
// its run-time class.

#include "fwd/cloners/RippleMoEffectorNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/cloners/FwdBaseMoEffectorNode.h"

namespace Tessarine::FwdFX {

using FwdRippleMoEffectorNode = DeclaredNodeType<Fwd::RippleMoEffectorNodeType, EffectorTypeOf>;

} // namespace Tessarine::FwdFX
