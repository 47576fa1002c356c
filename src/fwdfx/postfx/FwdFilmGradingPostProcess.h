#pragma once
// "Film Grading": radial blur, chromatic aberration, tone curve, vignette
// and grain of the run-time FilmGradingPostProcess.

#include "fwd/postfx/FilmGradingPostProcess.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

using FwdFilmGradingPostProcess = DeclaredNodeType<Fwd::FilmGradingPostProcessType, PostFxTypeOf>;

} // namespace Tessarine::FwdFX
