#pragma once
// One point of a NURBS curve of any degree: the knot-span search, the
// non-zero B-spline basis functions of a span and the weighted sum of the
// control points, with the wrap-around of closed and periodic curves.
//
// The routines keep no state. Every index they would read is checked first
// against the knot and control-point counts: a request that cannot be
// evaluated gives the span -1, false, or a point marked -1.

#include "sdk/fbx/core/FbxVector.h"

namespace Tessarine::fbx {

// Curve forms: the knot counts their callers hand in are count + order,
// count + order + 1 and count + 2 order - 1.
constexpr int kFbxNurbsOpen = 0;
constexpr int kFbxNurbsClosed = 1;
constexpr int kFbxNurbsPeriodic = 2;

// The span i with U[i] <= u < U[i + 1], searched between p and n (U[n + 1]
// ends the parameter range and maps to n). -1 when p < 0, n < p, or the knot
// vector is shorter than n + p + 2 knots (the basis functions of span n read
// U[n + p]).
int FbxNurbsFindSpan(int n, int p, double u, const double* knots, int knotCount);

// Fills basis[0..p] with the basis functions of span i at u (Cox-de Boor;
// a zero-length knot interval contributes 0). For the open and closed forms
// the end of the range, u = U[n + 1], gives (0, ..., 0, 1). False, basis untouched, when i lies
// outside [p, n] or the knots U[i - p + 1 .. i + p] are not all there.
bool FbxNurbsBasisFunctions(int n, int form, int p, int i, double u, const double* knots, int knotCount, double* basis);

// The point (x, y, z, marker) at u from `count` control points (x, y, z, w):
// the basis-weighted sums of x, y, z divided by the weighted sum of w. The
// coordinates enter as stored (not premultiplied by w). Control indices from
// count on wrap to count - 1 (open), 0 (closed) or index - count (periodic).
// The marker is 1 for a point, -1 when none could be formed: weights summing
// to 0 (the raw sums are then answered), a non-finite u, an unknown form, or
// any span, knot or control index out of range (the point is then 0, 0, 0).
// Answers whether the marker is 1.
bool FbxNurbsCurvePoint(int n, int count, int form, int p, double u, const double* knots, int knotCount,
                        const FbxVec4d* controlPoints, FbxVec4d& point);

} // namespace Tessarine::fbx
