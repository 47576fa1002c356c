#pragma once
// What the particle renderer node types share beyond their base: drop-down
// lists and the report of sprite-sheet frame counts out of range.

#include "fwdfx/base/PropertyAnswers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FwdFX {

// "Blend Mode" of the 2D shape and 2D gradient renderers: "Linear" to
// "Light" (entries 1 to 8 of the shared blend-state table).
extern const std::vector<PropertyChoice> kParticleRendererBlendModes;
// "Blend Mode" of the line, line connection and trail renderers: "Linear"
// to "Screen" (the list above without "Light").
extern const std::vector<PropertyChoice> kParticleLineBlendModes;

// "Num Frames X" / "Num Frames Y" below 1 draw as one frame: reported once
// per pair of values (the last reported pair is kept in `reported`).
void ReportFrameCounts(const char* source, const std::string& nodeName, int32_t framesX, int32_t framesY,
                       int32_t reported[2]);

} // namespace Tessarine::FwdFX
