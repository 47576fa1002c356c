#pragma once
// "Image Effector": colours clones from the image of the node linked to the
// run-time effector's "Image Node" (mapped through the node linked to
// "Mapping") and moves, turns and scales them by its brightness.
// "Colour Blend Amount" says how much of the image's colour they take.
// Declared beside its run-time effector.

#include "fwd/cloners/ImageMoEffectorNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/cloners/FwdBaseMoEffectorNode.h"

namespace Tessarine::FwdFX {

using FwdImageMoEffectorNode = DeclaredNodeType<Fwd::ImageMoEffectorNodeType, EffectorTypeOf>;

} // namespace Tessarine::FwdFX
