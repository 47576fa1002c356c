#pragma once
// One knot of a scene-graph spline, as importers hand it in and as the
// spline stores it: the segment from this knot to the next as a cubic
// Hermite curve (P0, P1, T0, T1), Kochanek-Bartels tension, continuity and
// bias for the interpolated scale and up vectors with their tangents, and
// the segment's spline times and normalised arc lengths. 212 bytes.

#include "core/math/Matrix44.h"
#include "core/math/Vector3.h"

namespace Tessarine::Scenegraph {

struct SplineKnot {
    Core::Matrix44 transform; // supplied by importers; unused by evaluation
    Core::Vector3 position;
    Core::Vector3 nextPosition;
    Core::Vector3 scale;
    Core::Vector3 tcb; // tension, continuity, bias
    Core::Vector3 up;
    Core::Vector3 tangent;
    Core::Vector3 nextTangent;
    Core::Vector3 scaleOutTangent;
    Core::Vector3 scaleInTangent;
    Core::Vector3 upOutTangent;
    Core::Vector3 upInTangent;
    float startTime = 0.0f;
    float endTime = 0.0f;
    float startLength = 0.0f;
    float endLength = 0.0f;
};

static_assert(sizeof(SplineKnot) == 212, "the knot record is 212 bytes");

} // namespace Tessarine::Scenegraph
