#pragma once
// "Distortion": the row wobble, pixel noise, tearing wave, frame roll and
// jumps of the run-time DistortPostProcess.

#include "fwd/postfx/DistortPostProcess.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

using FwdDistortion = DeclaredNodeType<Fwd::DistortPostProcessType, PostFxTypeOf>;

} // namespace Tessarine::FwdFX
