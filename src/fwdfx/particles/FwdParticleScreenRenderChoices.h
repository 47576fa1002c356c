#pragma once
// Drop-down lists the screen-space particle renderer node types share.

#include "fwdfx/base/PropertyAnswers.h"

#include <vector>

namespace Tessarine::FwdFX {

// "Blend Mode" of the 2D shape and 2D gradient renderers: "Linear" to
// "Light" (entries 1 to 8 of the shared blend-state table).
extern const std::vector<PropertyChoice> kParticleRendererBlendModes;

} // namespace Tessarine::FwdFX
