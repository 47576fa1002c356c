#pragma once
// "Kill Box Effector": removes the clones inside its falloff (a sphere by
// default). It has only the properties every effector has. Declared beside
// its run-time effector.

#include "fwd/cloners/KillBoxMoEffectorNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/cloners/FwdBaseMoEffectorNode.h"

namespace Tessarine::FwdFX {

using FwdKillBoxMoEffectorNode = DeclaredNodeType<Fwd::KillBoxMoEffectorNodeType, EffectorTypeOf>;

} // namespace Tessarine::FwdFX
