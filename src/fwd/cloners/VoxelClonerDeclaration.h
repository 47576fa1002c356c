#pragma once
// What the declarations of the two voxel cloners ("Clone To Volume", "Clone
// To Procedurals") give beside their identity: their rows as
// kVoxelClonerRows, first the ones they share (VoxelClonerLeadRows: the
// grid size, their switches and the clone scale, in that order), then their
// own, the "Shader" last (a resource row whose value the document side
// keeps, handing its effect to the cloner).

#include "fwd/cloners/ClonerBaseNode.h"
#include "scenegraph/NodeTypeDeclaration.h"

#include <array>
#include <cstddef>

namespace Tessarine::Fwd {

inline constexpr const char* kVoxelClonerAttributes = "Attributes";

template <class N, size_t K>
constexpr std::array<Scenegraph::PropertyRow<N>, 7> VoxelClonerLeadRows(const Scenegraph::Parameter<N> (&table)[K])
{
    using Row = Scenegraph::PropertyRow<N>;
    const char* const group = kVoxelClonerAttributes;
    return {
            Row::Of(group, table, &N::m_numVoxelsX).Default("32"),
            Row::Of(group, table, &N::m_numVoxelsY).Default("32"),
            Row::Of(group, table, &N::m_numVoxelsZ).Default("32"),
            Row{group, "Node Spawn Mode", "1"}.Copies(&N::m_spawnMode).NumberedChoices(kSpawnModes),
            Row{group, "Rotate Clones By Normals", "0"}
                    .Copies(&N::m_rotationAffectsClones)
                    .Widget(Scenegraph::PropertyWidgets::WIDGET_CHECKBOX),
            Row{group, "Scale Clones By Voxel Size", "1"}
                    .Copies(&N::m_scaleAffectsClones)
                    .Widget(Scenegraph::PropertyWidgets::WIDGET_CHECKBOX),
            Row::Of(group, table, &N::m_cloneScale).Default("1"),
    };
}
// The shader resource ("0": the cloner's own effect).
template <class N>
constexpr Scenegraph::PropertyRow<N> VoxelClonerShaderRow()
{
    return Scenegraph::PropertyRow<N>{kVoxelClonerAttributes, "Shader", "0"}.Kind(Scenegraph::kRowResource);
}

} // namespace Tessarine::Fwd
