#pragma once
// What a field node type's declaration gives beside its identity: its rows
// as kFieldRows, in the order the type shows them, the "Shader" (a shader
// resource replacing the run-time node's effect) and an emitter's "Colour"
// written where the type lists them (FieldShaderRow, FieldColourRow). The
// document side keeps those two values itself and hands them over when it
// applies (into the node's kShaderSlot, m_shaderInUse unless the
// declaration names another, and its m_colour).

#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Fwd {

// The field emitters' blend modes 0 to 3 by their document names.
inline constexpr Scenegraph::PropertyChoice kFieldEmitterBlendModes[] = {
        {0, "Solid"}, {1, "Linear"}, {2, "Additive"}, {3, "Subtractive"}};
// The mixing modes of the field lighting post affectors ("Replace" ...
// "Multiply").
inline constexpr Scenegraph::PropertyChoice kFieldPostBlendModes[] = {
        {0, "Replace"}, {1, "Linear Blend"}, {2, "Additive"}, {3, "Subtractive"}, {4, "Multiply"}};

template <class N>
constexpr Scenegraph::PropertyRow<N> FieldShaderRow(const char* group)
{
    return Scenegraph::PropertyRow<N>{group, "Shader", "0"}.Kind(Scenegraph::kRowResource);
}
// White, a colour widget.
template <class N>
constexpr Scenegraph::PropertyRow<N> FieldColourRow(const char* group)
{
    return Scenegraph::PropertyRow<N>{group, "Colour", "1,1,1,1"}
            .Kind(Scenegraph::kRowFloat)
            .Widget(Scenegraph::PropertyWidgets::WIDGET_COLOUR);
}

} // namespace Tessarine::Fwd
