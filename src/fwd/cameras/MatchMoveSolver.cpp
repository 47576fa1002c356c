/*
 * Estimates how a plane moved between two sets of matched points and turns a homography into a
 * camera pose. EstimateHomography draws samples with PickSpreadSample, normalises both sides,
 * solves, undoes the normalisation and keeps the result with the fewest outliers. RegionHomography
 * uses the same solver on a fixed square, without normalising. Functions report failure by their
 * return value, and a caller has to test it before using the output.
 */
#include "fwd/cameras/MatchMoveSolver.h"

#include <newmat/newmatap.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Tessarine::Fwd::MatchMove {

namespace {

// The thresholds tried are 0.4, 0.28, 0.196, 0.137, 0.096 and 0.067; the next, 0.047, is below the
// last spread and ends the search.
constexpr float kFirstSpread = 0.4f;
constexpr float kSpreadShrink = 0.7f;
constexpr float kLastSpread = 0.05f;
// Attempt k starts its sample at k mod kAttempts; a step of 9 (prime to
// 100) visits every start once.
constexpr int32_t kAttemptStep = 9;

float Distance(const Core::Vector2& a, const Core::Vector2& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The inverse by cofactors; false for a singular matrix.
bool Invert(const Homography& m, Homography& out)
{
    // Cofactors of the first row, which give the determinant and also the first column of the
    // inverse. Products are taken in double because the differences can cancel most of a float's
    // digits.
    const double c0 = double(m[4]) * m[8] - double(m[5]) * m[7];
    const double c1 = double(m[5]) * m[6] - double(m[3]) * m[8];
    const double c2 = double(m[3]) * m[7] - double(m[4]) * m[6];
    const double det = m[0] * c0 + m[1] * c1 + m[2] * c2;
    if (det == 0.0 || !std::isfinite(det)) return false;
    const double f = 1.0 / det;
    out = {float(c0 * f),
           float((double(m[2]) * m[7] - double(m[1]) * m[8]) * f),
           float((double(m[1]) * m[5] - double(m[2]) * m[4]) * f),
           float(c1 * f),
           float((double(m[0]) * m[8] - double(m[2]) * m[6]) * f),
           float((double(m[2]) * m[3] - double(m[0]) * m[5]) * f),
           float(c2 * f),
           float((double(m[1]) * m[6] - double(m[0]) * m[7]) * f),
           float((double(m[0]) * m[4] - double(m[1]) * m[3]) * f)};
    return true;
}

// h / h8; false when h8 is zero or the result is not finite.
bool ScaleToUnitH8(Homography& h)
{
    const float h8 = h[8];
    if (h8 == 0.0f || !std::isfinite(h8)) return false;
    // On failure h may be left partly divided, so the caller must drop it, as EstimateHomography
    // does.
    for (float& e : h) {
        e /= h8;
        if (!std::isfinite(e)) return false;
    }
    return true;
}

Core::Vector3 Normalised(const Core::Vector3& v)
{
    const float length = v.Length();
    // A zero vector comes back unchanged instead of being divided by zero.
    return length != 0.0f ? v * (1.0f / length) : v;
}

} // namespace

bool Apply(const Homography& h, const Core::Vector2& p, Core::Vector2& out)
{
    const float w = h[6] * p.x + h[7] * p.y + h[8];
    if (w == 0.0f) return false;
    out = Core::Vector2((h[0] * p.x + h[1] * p.y + h[2]) / w, (h[3] * p.x + h[4] * p.y + h[5]) / w);
    return std::isfinite(out.x) && std::isfinite(out.y);
}

Homography Multiply(const Homography& a, const Homography& b)
{
    Homography r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i * 3 + j] = float(double(a[i * 3]) * b[j] + double(a[i * 3 + 1]) * b[3 + j]
                                 + double(a[i * 3 + 2]) * b[6 + j]);
    return r;
}

bool PickSpreadSample(int32_t indices[4], const Core::Vector2* points, int32_t count, int32_t start)
{
    if (!points || count < 2) return false;
    // The second modulo brings a negative start into range: -1 with 10 points gives 9.
    const int32_t first = ((start % count) + count) % count;
    indices[0] = first;
    int32_t chosen = 1;
    float spread = kFirstSpread;
    while (spread > kLastSpread && chosen < 4) {
        bool added = false;
        for (int32_t j = 1; j < count && chosen < 4; ++j) {
            const int32_t candidate = (first + j) % count;
            float nearest = FLT_MAX;
            // An index already chosen counts as distance 0, so it can never exceed the spread and
            // be picked twice.
            for (int32_t c = 0; c < chosen; ++c)
                nearest = std::min(nearest, indices[c] == candidate ? 0.0f : Distance(points[candidate], points[indices[c]]));
            if (nearest > spread) {
                indices[chosen++] = candidate;
                added = true;
                j = 0; // the next scan starts again after the first index
            }
        }
        if (!added) spread *= kSpreadShrink;
    }
    return chosen == 4;
}

bool NormalisingTransform(const Core::Vector2 points[4], Homography& out)
{
    float cx = 0.0f, cy = 0.0f;
    for (int i = 0; i < 4; ++i) {
        cx += points[i].x;
        cy += points[i].y;
    }
    cx *= 0.25f;
    cy *= 0.25f;
    float mean = 0.0f;
    for (int i = 0; i < 4; ++i) mean += Distance(points[i], Core::Vector2(cx, cy));
    mean *= 0.25f;
    // Written as a negation so that a NaN mean fails as well.
    if (!(mean > 0.0f)) return false;
    const float s = std::sqrt(2.0f) / mean;
    if (!std::isfinite(s)) return false;
    // Scales by s after moving the centroid to the origin. For (0, 0), (2, 0), (2, 2), (0, 2) the
    // centroid is (1, 1) and the mean distance sqrt 2, so s is 1 and the translation (-1, -1).
    out = {s, 0.0f, -s * cx, 0.0f, s, -s * cy, 0.0f, 0.0f, 1.0f};
    return true;
}

bool SolveHomography(const Core::Vector2* source, const Core::Vector2* target, int32_t n, Homography& out)
{
    if (!source || !target || n <= 0) return false;
    // The decomposition needs at least as many rows as columns. Four points give only 8 rows, so a
    // ninth is added and stays zero, which does not alter the solution.
    const int rows = std::max(2 * n, 9);
    try {
        NEWMAT::Matrix a(rows, 9);
        a = 0.0;
        for (int32_t i = 0; i < n; ++i) {
            const double x = source[i].x, y = source[i].y, u = target[i].x, v = target[i].y;
            const int r = 2 * i + 1; // newmat counts from 1
            // Each point gives two equations, linear in h: u (h6 x + h7 y + h8) = h0 x + h1 y +
            // h2, and the same for v with h3 to h5, all moved to one side.
            const double first[9] = {x, y, 1, 0, 0, 0, -u * x, -u * y, -u};
            const double second[9] = {0, 0, 0, x, y, 1, -v * x, -v * y, -v};
            for (int c = 0; c < 9; ++c) {
                a(r, c + 1) = first[c];
                a(r + 1, c + 1) = second[c];
            }
        }
        NEWMAT::DiagonalMatrix d;
        NEWMAT::Matrix u, v;
        NEWMAT::SVD(a, d, u, v);
        // Searches for the smallest singular value rather than relying on their order; the
        // matching column of v is the unit vector h that makes a times h shortest.
        int smallest = 1;
        for (int i = 2; i <= 9; ++i)
            if (d(i) < d(smallest)) smallest = i;
        double length = 0.0;
        for (int i = 1; i <= 9; ++i) length += v(i, smallest) * v(i, smallest);
        length = std::sqrt(length);
        if (!(length > 0.0) || !std::isfinite(length)) return false;
        for (int i = 0; i < 9; ++i) out[i] = float(v(i + 1, smallest) / length);
    } catch (...) {
        // The decomposition did not converge (non-finite input).
        return false;
    }
    return true;
}

int32_t CountOutliers(const Core::Vector2* P, const Core::Vector2* C, int32_t n, const Homography& h)
{
    int32_t outliers = 0;
    for (int32_t i = 0; i < n; ++i) {
        Core::Vector2 mapped;
        // The negated comparison counts a NaN distance as an outlier, like a point that maps to
        // infinity.
        if (!Apply(h, P[i], mapped) || !(Distance(mapped, C[i]) <= kOutlierDistance)) ++outliers;
    }
    return outliers;
}

bool RegionHomography(const Core::Vector2* points, int32_t count, Homography& out)
{
    // The ground-plane square (-1, 0, -1), (-1, 0, 1), (1, 0, 1), (1, 0, -1)
    // and its centre, turned a quarter about x into the image plane.
    static const Core::Vector2 kCanonical[5] = {{-1, 1}, {-1, -1}, {1, -1}, {1, 1}, {0, 0}};
    if (!points || count < 4) return false;
    return SolveHomography(kCanonical, points, std::min(count, 5), out);
}

bool EstimateHomography(const Core::Vector2* previous, const Core::Vector2* current, int32_t n, Homography& out)
{
    float bestOutliers = FLT_MAX;
    bool found = false;
    for (int32_t k = 0; k < kAttempts * kAttemptStep; k += kAttemptStep) {
        int32_t sample[4];
        // The spread is judged on the current points only, and the same indices are then read from
        // the previous ones, so entry i must be the same feature in both arrays. With fewer than
        // 100 points starts repeat: for 40 points, 0, 40 and 80 give the same sample.
        if (!PickSpreadSample(sample, current, n, k % kAttempts)) continue;
        Core::Vector2 p[4], c[4];
        for (int i = 0; i < 4; ++i) {
            p[i] = previous[sample[i]];
            c[i] = current[sample[i]];
        }
        Homography tp, tc, tcInverse, hn;
        if (!NormalisingTransform(p, tp) || !NormalisingTransform(c, tc) || !Invert(tc, tcInverse)) continue;
        Core::Vector2 pn[4], cn[4];
        for (int i = 0; i < 4; ++i) {
            Apply(tp, p[i], pn[i]);
            Apply(tc, c[i], cn[i]);
        }
        if (!SolveHomography(pn, cn, 4, hn)) continue;
        // Undoes the normalisation: tp takes a previous point into normalised space, hn maps it
        // there, and the inverse of tc brings it back to image coordinates.
        Homography h = Multiply(Multiply(tcInverse, hn), tp);
        if (!ScaleToUnitH8(h)) continue;
        const float outliers = float(CountOutliers(previous, current, n, h));
        // On a tie the earlier sample stays. The first usable sample is always accepted, however
        // many outliers it has, so a true result alone does not mean a good fit.
        if (outliers < bestOutliers) {
            bestOutliers = outliers;
            out = h;
            found = true;
        }
    }
    return found;
}

bool HomographyToPose(const Homography& g, float fx, float fy, Core::Matrix44& out)
{
    if (fx == 0.0f || fy == 0.0f || !std::isfinite(fx) || !std::isfinite(fy)) return false;
    // A homography is known only up to its sign; this picks the one that keeps the pose's z
    // translation from being negative.
    const float c = g[8] < 0.0f ? -1.0f : 1.0f;
    const Core::Vector3 a1(c * g[0] / fx, c * g[3] / fy, c * g[6]);
    const Core::Vector3 a2(c * g[1] / fx, c * g[4] / fy, c * g[7]);
    const float l1 = a1.Length(), l2 = a2.Length();
    // The first two columns should be equally long, so their mean length is taken as the scale.
    // With both focal lengths 1, a diagonal of 2, 2, 4 gives s = 2, an identity rotation and t =
    // (0, 0, 2).
    const float s = std::fabs((l1 + l2) * 0.5f);
    if (!(s > 0.0f) || !std::isfinite(s)) return false;
    const Core::Vector3 r1 = Normalised(a1);
    Core::Vector3 r2 = Normalised(a2);
    // Measured columns are rarely quite perpendicular. r1 keeps its direction, r3 is set at right
    // angles to both, and r2 is then rebuilt from r3 and r1.
    Core::Vector3 r3 = Normalised(Core::Cross(r1, r2));
    r2 = Normalised(Core::Cross(r3, r1));
    r3 = Normalised(Core::Cross(r1, r2));
    const Core::Vector3 t(c * (g[2] / fx / s), c * (g[5] / fy / s), c * (g[8] / s));
    Core::Matrix44 pose;
    pose.SetRows(r1.x, r1.y, r1.z, 0, r2.x, r2.y, r2.z, 0, r3.x, r3.y, r3.z, 0, t.x, t.y, t.z, 1);
    // The pose is checked before it is copied, so a non-finite result does not reach out.
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(pose.Element(i))) return false;
    out = pose;
    return true;
}

} // namespace Tessarine::Fwd::MatchMove
