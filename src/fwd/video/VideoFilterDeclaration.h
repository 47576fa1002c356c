#pragma once
// What the video types' declarations share: the block matching's limits
// of the point and feature trackers (kTrackingLimitRows), and what the
// declaration of a video filter whose document side keeps a value of its
// own gives beside its identity: its rows as kFilterRows, in the order the
// type shows them, with the kept row written where the type lists it:
//  - the repeated filters' count (IterationCountRow), which the document
//    side copies into m_iterations when it applies (into the embedded node
//    alone where the declaration says kCountIntoOwnNode);
//  - the "Shader" (VideoShaderRow) of the filters whose passes come from an
//    effect the author may replace, handed to the node as m_customEffect.

#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Fwd {

// The names of the counts: the resampling filters count halvings or
// doublings, the others the size of their effect.
inline constexpr const char* kIterationsName = "Iterations";
inline constexpr const char* kEffectSizeIterationsName = "Iterations (Effect Size)";

// The count, in "Attributes", one pass by default.
template <class N>
constexpr Scenegraph::PropertyRow<N> IterationCountRow(const char* name)
{
    return Scenegraph::PropertyRow<N>{"Attributes", name, "1"}.Kind(Scenegraph::kRowInt);
}

// The shader resource, in "Attributes", none by default.
template <class N>
constexpr Scenegraph::PropertyRow<N> VideoShaderRow()
{
    return Scenegraph::PropertyRow<N>{"Attributes", "Shader", "0"}.Kind(Scenegraph::kRowResource);
}

// The trackers' largest matching error and movement per frame, over the
// tracker's table.
template <class N, const auto& kTable>
inline constexpr Scenegraph::PropertyRow<N> kTrackingLimitRows[2] = {
        Scenegraph::PropertyRow<N>::Of("Attributes", kTable, &N::m_maxError),
        Scenegraph::PropertyRow<N>::Of("Attributes", kTable, &N::m_maxMove).Named("Tracking Max Distance Per Frame"),
};

} // namespace Tessarine::Fwd
