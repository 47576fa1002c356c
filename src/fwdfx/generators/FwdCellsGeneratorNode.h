#pragma once
// "Cells": the node type of the cells generator. Adds the point counts,
// "Hardness", "Palette Animation Rate" and "Wrap" to the generator base's
// properties.

#include "fwd/generators/CellsGeneratorNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/generators/FwdBaseGeneratorNode.h"

namespace Tessarine::FwdFX {

using FwdCellsGeneratorNode = DeclaredNodeType<Fwd::CellsGeneratorNodeType, GeneratorTypeOf>;

} // namespace Tessarine::FwdFX
