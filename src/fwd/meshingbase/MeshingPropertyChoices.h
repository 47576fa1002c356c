#pragma once
// The drop-down lists the meshing node types share and the pair of rows a
// meshing node's own CSG mode and blend weight take, defined once for the
// declarations beside the run-time classes and for the document side.

#include "fwd/meshingbase/MeshingBaseNode.h"
#include "scenegraph/PropertyRow.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace Tessarine::Fwd {

// The CSG modes, from replacing (0) to offsetting (9).
inline constexpr Scenegraph::PropertyChoice kMeshingCsgModes[] = {
        {0, "Replace"},     {1, "Union"},       {2, "Intersection"}, {3, "Subtract"},        {4, "Blend"},
        {5, "Union Blend"}, {6, "Custom Code"}, {7, "Smooth Union"}, {8, "Smooth Subtract"}, {9, "Offset"},
};
// The CSG modes less those left out, for the nodes that cannot combine so.
template <size_t N>
struct MeshingCsgModeList {
    Scenegraph::PropertyChoice m_choices[N];
};
template <size_t N>
constexpr MeshingCsgModeList<N> MeshingCsgModesWithout(std::initializer_list<int32_t> leftOut)
{
    MeshingCsgModeList<N> list{};
    size_t kept = 0;
    for (const Scenegraph::PropertyChoice& mode : kMeshingCsgModes) {
        bool left = false;
        for (int32_t value : leftOut) left = left || value == mode.m_value;
        if (!left && kept < N) list.m_choices[kept++] = mode;
    }
    return list;
}
inline constexpr MeshingCsgModeList<9> kMeshingCsgModesButSmoothSubtract =
        MeshingCsgModesWithout<9>({kCsgSmoothSubtract});

// A meshing node's own CSG mode (from the modes given) and blend weight,
// for a run-time class that combines by its base's.
template <class Runtime, class Owner = Scenegraph::NoOwner, class Resource = void, size_t N>
constexpr std::array<Scenegraph::PropertyRow<Runtime, Owner, Resource>, 2>
MeshingCsgRows(const char* group, const Scenegraph::PropertyChoice (&modes)[N])
{
    using Row = Scenegraph::PropertyRow<Runtime, Owner, Resource>;
    return {
            Row{group, "CSG Mode", "1"}.Copies(&Runtime::m_csgMode).NumberedChoices(modes),
            Row{group, "CSG Blend Weight", "1"}.Drives(&Runtime::m_csgBlendWeight),
    };
}

// The axes and planes a domain node repeats along, and the same with the
// octants a mirror also offers.
inline constexpr Scenegraph::PropertyChoice kMeshingAxes[] = {
        {0, "X Axis"}, {1, "Y Axis"}, {2, "Z Axis"}, {3, "XY Axis"}, {4, "YZ Axis"}, {5, "XZ Axis"}, {6, "XYZ Axis"},
};
inline constexpr Scenegraph::PropertyChoice kMeshingAxesAndOctants[] = {
        {0, "X Axis"},  {1, "Y Axis"},   {2, "Z Axis"},    {3, "XY Axis"},   {4, "YZ Axis"},
        {5, "XZ Axis"}, {6, "XYZ Axis"}, {7, "XY Octant"}, {8, "YZ Octant"}, {9, "XZ Octant"},
};

} // namespace Tessarine::Fwd
