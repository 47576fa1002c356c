#pragma once
// "Clone To Procedurals": the node type of the procedural cloner, declared
// beside its run-time class. It keeps the grid, band, stiffness and scale
// values and the switches of the volume cloner, pushed into its run-time
// node, which draws nothing while the engine has no procedural meshing.

#include "fwd/cloners/CloneToProceduralsNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/cloners/FwdCloneToVoxels.h"

namespace Tessarine::FwdFX {

using FwdCloneToProcedurals = DeclaredNodeType<Fwd::CloneToProceduralsNodeType, VoxelClonerTypeOf>;

} // namespace Tessarine::FwdFX
