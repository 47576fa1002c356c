#pragma once
// Drop-down lists the rows of several node types share, written where both
// a run-time declaration and the document side can name them: the blend
// modes with which an image is mixed into the one below, how a generated
// image follows the time, and the entries of a yes/no check box that also
// lists its choices.

#include "scenegraph/PropertyRow.h"

namespace Tessarine::Scenegraph {

inline constexpr PropertyChoice kBlendModes[] = {
        {0, "Solid"}, {1, "Blend"}, {2, "Additive"}, {3, "Subtractive"}, {4, "Multiply"},
        {5, "Max"},   {6, "Min"},   {7, "Screen"},   {8, "Light"},       {9, "Pre-Mul Blend"},
};
inline constexpr PropertyChoice kUpdateTimeModes[] = {{0, "Locked To Timecode"}, {1, "Running / Loopable"}};
inline constexpr PropertyChoice kNoYesChoices[] = {{0, "No"}, {1, "Yes"}};

} // namespace Tessarine::Scenegraph
