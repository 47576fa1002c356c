#pragma once
// The "Voronoi Post Process" post-effect type: cells around the screen
// positions of a linked particle system's particles or object's vertices,
// declared beside its run-time class.

#include "fwd/postfx/VoronoiPostProcess.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

using FwdVoronoiPostProcess = DeclaredNodeType<Fwd::VoronoiPostProcessType, PostFxTypeOf>;

} // namespace Tessarine::FwdFX
