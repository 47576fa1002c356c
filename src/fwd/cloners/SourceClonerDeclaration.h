#pragma once
// What a source cloner's node-type declaration gives beside its identity:
// its rows as kClonerRows, in the order the type shows them, the rows every
// source cloner has (the spawn mode, the colour switch and the shader)
// written where the type lists them, each with the type's own default. The
// document side keeps the shader's value itself (it completes the rows
// before it declares them) and hands its effect to the cloner.

#include "fwd/cloners/ClonerBaseNode.h"
#include "fwd/cloners/SourceClonerNode.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Fwd {

inline constexpr const char* kSourceClonerAttributes = "Attributes";

template <class N>
constexpr Scenegraph::PropertyRow<N> SourceClonerSpawnModeRow(const char* defaultText)
{
    return Scenegraph::PropertyRow<N>{kSourceClonerAttributes, "Node Spawn Mode", defaultText}
            .Copies(&SourceClonerNode::m_spawnMode)
            .NumberedChoices(kSpawnModes);
}
template <class N>
constexpr Scenegraph::PropertyRow<N> SourceClonerColourClonesRow(const char* defaultText)
{
    return Scenegraph::PropertyRow<N>{kSourceClonerAttributes, "Colour Clones", defaultText}
            .Copies(&SourceClonerNode::m_colourClones)
            .Widget(Scenegraph::PropertyWidgets::WIDGET_CHECKBOX);
}
// The shader resource ("0": the cloner's own effect).
template <class N>
constexpr Scenegraph::PropertyRow<N> SourceClonerShaderRow()
{
    return Scenegraph::PropertyRow<N>{kSourceClonerAttributes, "Shader", "0"}.Kind(Scenegraph::kRowResource);
}

} // namespace Tessarine::Fwd
