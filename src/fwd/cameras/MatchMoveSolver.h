#pragma once
// The mathematics of the match-move camera: how the filmed plane moved
// between two frames of tracked feature points (a robust plane-to-plane
// homography), the homography of a marked region, and the camera pose a
// homography stands for.
//
// A homography h0 ... h8 (row-major 3x3) maps (x, y) to
// ((h0 x + h1 y + h2) / w, (h3 x + h4 y + h5) / w) with w = h6 x + h7 y + h8.
// Points are normalised image coordinates.

#include "core/math/Matrix44.h"
#include "core/math/Vector2.h"

#include <array>
#include <cstdint>

namespace Tessarine::Fwd::MatchMove {

using Homography = std::array<float, 9>;

inline constexpr Homography kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
// A tracked point further than this from where a homography puts it is an
// outlier of that homography.
inline constexpr float kOutlierDistance = 0.0025f;
// Robust estimation tries this many four-point samples per frame.
inline constexpr int32_t kAttempts = 100;

// The homography applied to a point; false when the point maps to infinity.
bool Apply(const Homography& h, const Core::Vector2& p, Core::Vector2& out);
// a x b (b applied first, then a).
Homography Multiply(const Homography& a, const Homography& b);

// Four indices of points that lie apart, the first start mod count: the
// next candidates after it are added while their distance to every chosen
// point exceeds a threshold that starts at 0.4 and shrinks by 0.7 after a
// scan that adds nothing, down to the last one above 0.05. False when four
// are not found (always with fewer than two points).
bool PickSpreadSample(int32_t indices[4], const Core::Vector2* points, int32_t count, int32_t start);

// The similarity that moves the four points' centroid to the origin and
// their mean distance from it to sqrt 2; false for four coincident points.
bool NormalisingTransform(const Core::Vector2 points[4], Homography& out);

// The homography that takes n source points to n target points in the
// least-squares sense (the right singular vector of the smallest singular
// value), at unit length; false when the decomposition fails.
bool SolveHomography(const Core::Vector2* source, const Core::Vector2* target, int32_t n, Homography& out);

// How many of the n points of P the homography puts further than
// kOutlierDistance from the same points of C.
int32_t CountOutliers(const Core::Vector2* P, const Core::Vector2* C, int32_t n, const Homography& h);

// The homography from the canonical square (-1, 1), (-1, -1), (1, -1),
// (1, 1) (and its centre as a fifth point) to the first min(count, 5)
// region points; false with fewer than four points.
bool RegionHomography(const Core::Vector2* points, int32_t count, Homography& out);

// The homography of frame "previous" to frame "current" most of the n
// points agree with, from up to kAttempts spread four-point samples, scaled
// so that h8 is 1. Samples whose points coincide or whose homography has
// h8 = 0 are skipped; false when no sample gave one.
bool EstimateHomography(const Core::Vector2* previous, const Core::Vector2* current, int32_t n, Homography& out);

// The camera pose (rotation rows r1, r2, r3 and translation t in the last
// row) of a plane homography G = K [r1 r2 t] for the focal lengths fx, fy.
// False, leaving out unchanged, when the homography has no scale (both
// first columns zero) or a focal length is zero.
bool HomographyToPose(const Homography& g, float fx, float fy, Core::Matrix44& out);

} // namespace Tessarine::Fwd::MatchMove
