#pragma once
// "RGB Distortion": the per-channel row wobble of the run-time
// RGBDistortPostProcess.

#include "fwd/postfx/RGBDistortPostProcess.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

using FwdRGBDistortion = DeclaredNodeType<Fwd::RGBDistortPostProcessType, PostFxTypeOf>;

} // namespace Tessarine::FwdFX
