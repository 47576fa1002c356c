#pragma once
// The displacement warps of "Post-FX::Warping": "Screen Warp", "Field
// Warp", "Curl Noise Warp", "Turbulence Warp", "Sine Warp" and "Ripple".
// Each is declared beside its run-time warp (its rows bind every float
// property to the run-time envelope of the same name and copy the integer
// properties, "Use Velocities" and "Update Time Mode", into its fields).

#include "fwd/postfx/CurlNoiseImageWarpNode.h"
#include "fwd/postfx/FieldWarpPostProcess.h"
#include "fwd/postfx/ScreenWarpPostProcess.h"
#include "fwd/postfx/SineRippleImageWarpNodes.h"
#include "fwd/postfx/TurbulenceImageWarpNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

using FwdScreenWarpPostProcess = DeclaredNodeType<Fwd::ScreenWarpPostProcessType, PostFxTypeOf>;

using FwdFieldWarpPostProcess = DeclaredNodeType<Fwd::FieldWarpPostProcessType, PostFxTypeOf>;

using FwdCurlNoiseImageWarpNode = DeclaredNodeType<Fwd::CurlNoiseImageWarpNodeType, PostFxTypeOf>;

using FwdTurbulenceImageWarpNode = DeclaredNodeType<Fwd::TurbulenceImageWarpNodeType, PostFxTypeOf>;

using FwdSineImageWarpNode = DeclaredNodeType<Fwd::SineImageWarpNodeType, PostFxTypeOf>;

using FwdRippleImageWarpNode = DeclaredNodeType<Fwd::RippleImageWarpNodeType, PostFxTypeOf>;

} // namespace Tessarine::FwdFX
