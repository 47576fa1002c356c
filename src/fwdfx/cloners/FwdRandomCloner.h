#pragma once
// "Random Cloner": clones of its children scattered in a box around the
// node with random turns and shrinks (Fwd::RandomClonerNode), the same
// layout in every frame. Declared beside its run-time class.

#include "fwd/cloners/RandomClonerNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/cloners/FwdClonerBaseNode.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

using FwdRandomCloner = DeclaredNodeType<Fwd::RandomClonerNodeType, ClonerTypeOf>;

} // namespace Tessarine::FwdFX
