#pragma once
// What the field emitters' node types answer alike: the blend-mode lists by
// their document names. The image emitter lists the images' own modes
// (kBlendModes, mode 1 "Blend"); the others name mode 1 "Linear".

#include "fwd/fields/FieldNodeTypeDeclaration.h"
#include "fwdfx/base/PropertyAnswers.h"

namespace Tessarine::FwdFX {

// Modes 0 to 3.
inline constexpr const auto& kFieldEmitterBlendModes = Fwd::kFieldEmitterBlendModes;
// Modes 0 to 8, for the object emitter.
inline constexpr PropertyChoice kObjectEmitterBlendModes[] = {{0, "Solid"},       {1, "Linear"},   {2, "Additive"},
                                                              {3, "Subtractive"}, {4, "Multiply"}, {5, "Max"},
                                                              {6, "Min"},         {7, "Screen"},   {8, "Light"}};

} // namespace Tessarine::FwdFX
