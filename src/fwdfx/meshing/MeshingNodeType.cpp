/*
 * Turns a document's three grid sides into the unsigned sides a run-time node allocates, after
 * limiting them by range and memory.
 */
#include "fwdfx/meshing/MeshingNodeType.h"

#include "fwdfx/base/DocumentSizeLimits.h"

namespace Tessarine::FwdFX {

MeshingGridSides MeshingGrid(const FXBase::Node& node, const char* const (&names)[3], const int32_t (&sides)[3])
{
    // A copy, because the limits are applied in place and the caller's sides are const.
    int32_t grid[3] = {sides[0], sides[1], sides[2]};
    ClampDocumentGrid(node, {names[0], names[1], names[2]}, grid, kMeshingMinGridSize, kMeshingMaxGridSize,
                      kMeshingBytesPerCell, kNodeMemoryBudget, kMeshingWidestBytesPerCell);
    return {uint32_t(grid[0]), uint32_t(grid[1]), uint32_t(grid[2])};
}

} // namespace Tessarine::FwdFX
