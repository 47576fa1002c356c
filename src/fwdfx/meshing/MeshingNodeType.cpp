#include "fwdfx/meshing/MeshingNodeType.h"

#include "fwdfx/base/DocumentSizeLimits.h"

#include <algorithm>
#include <iterator>

namespace Tessarine::FwdFX {

std::vector<PropertyChoice> MeshingCsgModeChoices(std::initializer_list<int32_t> leftOut)
{
    std::vector<PropertyChoice> choices;
    for (const PropertyChoice& mode : kMeshingCsgModes)
        if (std::find(leftOut.begin(), leftOut.end(), mode.m_value) == leftOut.end()) choices.push_back(mode);
    return choices;
}

const std::vector<PropertyChoice>& MeshingFillModeChoices()
{
    static const std::vector<PropertyChoice> choices(std::begin(kMeshingFillModes), std::end(kMeshingFillModes));
    return choices;
}

const std::vector<PropertyChoice>& MeshingGridChoices()
{
    static const std::vector<PropertyChoice> choices(std::begin(kMeshingGridSizes), std::end(kMeshingGridSizes));
    return choices;
}

MeshingGridSides MeshingGrid(const FXBase::Node& node, const char* const (&names)[3], const int32_t (&sides)[3])
{
    int32_t grid[3] = {sides[0], sides[1], sides[2]};
    ClampDocumentGrid(node, {names[0], names[1], names[2]}, grid, kMeshingMinGridSize, kMeshingMaxGridSize,
                      kMeshingBytesPerCell);
    return {uint32_t(grid[0]), uint32_t(grid[1]), uint32_t(grid[2])};
}

std::vector<PropertyChoice> MeshingAxisChoices(bool octants)
{
    std::vector<PropertyChoice> choices = {{0, "X Axis"},  {1, "Y Axis"},  {2, "Z Axis"},  {3, "XY Axis"},
                                           {4, "YZ Axis"}, {5, "XZ Axis"}, {6, "XYZ Axis"}};
    if (octants) choices.insert(choices.end(), {{7, "XY Octant"}, {8, "YZ Octant"}, {9, "XZ Octant"}});
    return choices;
}

} // namespace Tessarine::FwdFX
