#pragma once
// "Clip Box": a transformable box that cuts geometry; the node type
// supplies nothing but the box's transform. Declared beside its run-time
// class.

#include "fwd/rigs/ClipBoxNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/rigs/RigTypeOf.h"

namespace Tessarine::FwdFX {

using FwdClipBoxNode = DeclaredNodeType<Fwd::ClipBoxNodeType, RigTypeOf>;

} // namespace Tessarine::FwdFX
