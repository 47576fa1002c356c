#pragma once
// The geometry kernel of the FBX library: plain value types (points, vectors,
// unit directions, lines, axes, planes, plane frames, 2D boxes, 1D intervals)
// and free functions over them. Points are positions and vectors are
// displacements, with identical layouts but distinct types: point - point is
// a vector, point + vector a point, and only points have barycentric
// operations. A direction is a vector of unit length with a validity flag:
// every way of making one normalises, and a vector too short to normalise
// gives the invalid direction (0, 0, 0).
//
// Points and vectors exist for double and float, in 2D and 3D; directions,
// lines, axes, planes, frames, boxes and intervals are double-precision.
// Nothing allocates or throws.

#include "sdk/fbx/core/FbxVector.h"

#include <cmath>
#include <type_traits>

namespace Tessarine::fbx {

// ---------------------------------------------------------------- tolerances

// Zero length, zero determinant, coincident points; the default tolerance.
inline constexpr double FbxGeomEpsilon = 1e-12;
// Squared-length threshold of normalisation.
inline constexpr double FbxGeomEpsilonSquared = 1e-24;
inline constexpr float FbxGeomEpsilonFloat = 1e-6f;
inline constexpr float FbxGeomEpsilonFloatSquared = 1e-12f;
// Coarse comparisons.
inline constexpr double FbxGeomLooseEpsilon = 1e-5;
// The tiny angle of 1e-5 degree: its sine (squared) tests two lines for
// parallelism through the squared length of their directions' cross product,
// its cosine (squared) two directions through their absolute dot product.
// The series below are exact in double precision for so small an angle, and
// being constants they are ready before any start-up code runs.
inline constexpr double FbxGeomTinyAngle = 1.745329252e-7;
inline constexpr double FbxGeomSinTinyAngle =
        FbxGeomTinyAngle - FbxGeomTinyAngle * FbxGeomTinyAngle * FbxGeomTinyAngle / 6.0;
inline constexpr double FbxGeomSinTinyAngleSquared = FbxGeomSinTinyAngle * FbxGeomSinTinyAngle;
inline constexpr double FbxGeomCosTinyAngle =
        1.0 - FbxGeomTinyAngle * FbxGeomTinyAngle / 2.0
        + FbxGeomTinyAngle * FbxGeomTinyAngle * FbxGeomTinyAngle * FbxGeomTinyAngle / 24.0;
inline constexpr double FbxGeomCosTinyAngleSquared = FbxGeomCosTinyAngle * FbxGeomCosTinyAngle;

// The thresholds of one component type.
template <typename T>
struct FbxGeomTolerance {
    static constexpr T kEpsilon = static_cast<T>(FbxGeomEpsilon);
    static constexpr T kEpsilonSquared = static_cast<T>(FbxGeomEpsilonSquared);
};

template <>
struct FbxGeomTolerance<float> {
    static constexpr float kEpsilon = FbxGeomEpsilonFloat;
    static constexpr float kEpsilonSquared = FbxGeomEpsilonFloatSquared;
};

// ---------------------------------------------------------------- points and vectors

template <typename T>
struct FbxGeomPoint2 {
    T x = 0;
    T y = 0;
    bool operator==(const FbxGeomPoint2&) const = default;
};

template <typename T>
struct FbxGeomVector2 {
    T x = 0;
    T y = 0;
    bool operator==(const FbxGeomVector2&) const = default;
};

template <typename T>
struct FbxGeomPoint3 {
    T x = 0;
    T y = 0;
    T z = 0;
    bool operator==(const FbxGeomPoint3&) const = default;
};

template <typename T>
struct FbxGeomVector3 {
    T x = 0;
    T y = 0;
    T z = 0;
    bool operator==(const FbxGeomVector3&) const = default;
};

using FbxGeomPoint2d = FbxGeomPoint2<double>;
using FbxGeomPoint3d = FbxGeomPoint3<double>;
using FbxGeomPoint2f = FbxGeomPoint2<float>;
using FbxGeomPoint3f = FbxGeomPoint3<float>;
using FbxGeomVector2d = FbxGeomVector2<double>;
using FbxGeomVector3d = FbxGeomVector3<double>;
using FbxGeomVector2f = FbxGeomVector2<float>;
using FbxGeomVector3f = FbxGeomVector3<float>;

// Four-component value with the arithmetic of points (midpoint, weighted
// sums, average). Its component algebra is FbxVec4d's: the operators convert
// and forward, so the two types cannot drift apart.
struct FbxGeomVector4d {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 0.0;

    FbxGeomVector4d() = default;
    FbxGeomVector4d(double vx, double vy, double vz, double vw) : x(vx), y(vy), z(vz), w(vw) {}
    explicit FbxGeomVector4d(const FbxVec4d& v) : x(v.x), y(v.y), z(v.z), w(v.w) {}
    FbxVec4d ToVec4d() const { return {x, y, z, w}; }

    FbxGeomVector4d operator+(const FbxGeomVector4d& o) const { return FbxGeomVector4d(ToVec4d() + o.ToVec4d()); }
    FbxGeomVector4d operator-(const FbxGeomVector4d& o) const { return FbxGeomVector4d(ToVec4d() - o.ToVec4d()); }
    FbxGeomVector4d operator*(double s) const { return FbxGeomVector4d(ToVec4d() * s); }
    FbxGeomVector4d operator/(double s) const { return FbxGeomVector4d(ToVec4d() / s); }
    FbxGeomVector4d operator-() const { return FbxGeomVector4d(ToVec4d().Negated()); }
    bool operator==(const FbxGeomVector4d&) const = default;
};

// 2D arithmetic.
template <typename T>
FbxGeomPoint2<T> operator+(const FbxGeomPoint2<T>& p, const FbxGeomVector2<T>& v)
{
    return {p.x + v.x, p.y + v.y};
}
template <typename T>
FbxGeomPoint2<T> operator-(const FbxGeomPoint2<T>& p, const FbxGeomVector2<T>& v)
{
    return {p.x - v.x, p.y - v.y};
}
template <typename T>
FbxGeomVector2<T> operator-(const FbxGeomPoint2<T>& p, const FbxGeomPoint2<T>& q)
{
    return {p.x - q.x, p.y - q.y};
}
template <typename T>
FbxGeomVector2<T> operator+(const FbxGeomVector2<T>& a, const FbxGeomVector2<T>& b)
{
    return {a.x + b.x, a.y + b.y};
}
template <typename T>
FbxGeomVector2<T> operator-(const FbxGeomVector2<T>& a, const FbxGeomVector2<T>& b)
{
    return {a.x - b.x, a.y - b.y};
}
template <typename T>
FbxGeomVector2<T> operator*(const FbxGeomVector2<T>& v, T s)
{
    return {v.x * s, v.y * s};
}
template <typename T>
FbxGeomVector2<T> operator*(T s, const FbxGeomVector2<T>& v)
{
    return v * s;
}
template <typename T>
FbxGeomVector2<T> operator/(const FbxGeomVector2<T>& v, T s)
{
    return v * (T(1) / s);
}
template <typename T>
FbxGeomVector2<T> operator-(const FbxGeomVector2<T>& v)
{
    return {-v.x, -v.y};
}

// 3D arithmetic.
template <typename T>
FbxGeomPoint3<T> operator+(const FbxGeomPoint3<T>& p, const FbxGeomVector3<T>& v)
{
    return {p.x + v.x, p.y + v.y, p.z + v.z};
}
template <typename T>
FbxGeomPoint3<T> operator-(const FbxGeomPoint3<T>& p, const FbxGeomVector3<T>& v)
{
    return {p.x - v.x, p.y - v.y, p.z - v.z};
}
template <typename T>
FbxGeomVector3<T> operator-(const FbxGeomPoint3<T>& p, const FbxGeomPoint3<T>& q)
{
    return {p.x - q.x, p.y - q.y, p.z - q.z};
}
template <typename T>
FbxGeomVector3<T> operator+(const FbxGeomVector3<T>& a, const FbxGeomVector3<T>& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
template <typename T>
FbxGeomVector3<T> operator-(const FbxGeomVector3<T>& a, const FbxGeomVector3<T>& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
template <typename T>
FbxGeomVector3<T> operator*(const FbxGeomVector3<T>& v, T s)
{
    return {v.x * s, v.y * s, v.z * s};
}
template <typename T>
FbxGeomVector3<T> operator*(T s, const FbxGeomVector3<T>& v)
{
    return v * s;
}
template <typename T>
FbxGeomVector3<T> operator/(const FbxGeomVector3<T>& v, T s)
{
    return v * (T(1) / s);
}
template <typename T>
FbxGeomVector3<T> operator-(const FbxGeomVector3<T>& v)
{
    return {-v.x, -v.y, -v.z};
}

// The x, y and z of a four-component vector.
inline FbxGeomVector3d FbxGeomXyz(const FbxVec4d& v) { return {v.x, v.y, v.z}; }

// Dot products, lengths, distances.
template <typename T>
T FbxGeomDot(const FbxGeomVector2<T>& a, const FbxGeomVector2<T>& b)
{
    return a.x * b.x + a.y * b.y;
}
template <typename T>
T FbxGeomDot(const FbxGeomVector3<T>& a, const FbxGeomVector3<T>& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
template <typename T>
FbxGeomVector3<T> FbxGeomCross(const FbxGeomVector3<T>& a, const FbxGeomVector3<T>& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
template <typename V>
auto FbxGeomLengthSquared(const V& v)
{
    return FbxGeomDot(v, v);
}
template <typename V>
auto FbxGeomLength(const V& v)
{
    return std::sqrt(FbxGeomDot(v, v));
}
template <typename P>
auto FbxGeomDistanceSquared(const P& p, const P& q)
{
    return FbxGeomLengthSquared(p - q);
}
template <typename P>
auto FbxGeomDistance(const P& p, const P& q)
{
    return std::sqrt(FbxGeomDistanceSquared(p, q));
}

// Barycentric operations of points.
template <typename T>
FbxGeomPoint2<T> FbxGeomAffineCombination(T a, const FbxGeomPoint2<T>& p, T b, const FbxGeomPoint2<T>& q)
{
    return {a * p.x + b * q.x, a * p.y + b * q.y};
}
template <typename T>
FbxGeomPoint3<T> FbxGeomAffineCombination(T a, const FbxGeomPoint3<T>& p, T b, const FbxGeomPoint3<T>& q)
{
    return {a * p.x + b * q.x, a * p.y + b * q.y, a * p.z + b * q.z};
}
inline FbxGeomVector4d FbxGeomAffineCombination(double a, const FbxGeomVector4d& p, double b, const FbxGeomVector4d& q)
{
    return p * a + q * b;
}
// (p + q) x 0.5.
template <typename T>
FbxGeomPoint2<T> FbxGeomMidpoint(const FbxGeomPoint2<T>& p, const FbxGeomPoint2<T>& q)
{
    return FbxGeomAffineCombination(T(0.5), p, T(0.5), q);
}
template <typename T>
FbxGeomPoint3<T> FbxGeomMidpoint(const FbxGeomPoint3<T>& p, const FbxGeomPoint3<T>& q)
{
    return FbxGeomAffineCombination(T(0.5), p, T(0.5), q);
}
inline FbxGeomVector4d FbxGeomMidpoint(const FbxGeomVector4d& p, const FbxGeomVector4d& q) { return (p + q) * 0.5; }

// Sum of weights[i] x points[i]; the origin when n < 1 or an array is
// missing.
template <typename P, typename T>
P FbxGeomWeightedSum(int n, const T* weights, const P* points)
{
    if (n < 1 || weights == nullptr || points == nullptr) return P{};
    P sum = FbxGeomAffineCombination(weights[0], points[0], T(0), P{});
    for (int i = 1; i < n; ++i) sum = FbxGeomAffineCombination(T(1), sum, weights[i], points[i]);
    return sum;
}
// Component sums times 1 / n; the origin when n < 1 or the array is missing.
template <typename P>
P FbxGeomCentroid(int n, const P* points)
{
    if (n < 1 || points == nullptr) return P{};
    using T = std::remove_cvref_t<decltype(points[0].x)>;
    P sum = points[0];
    for (int i = 1; i < n; ++i) sum = FbxGeomAffineCombination(T(1), sum, T(1), points[i]);
    return FbxGeomAffineCombination(T(1) / static_cast<T>(n), sum, T(0), P{});
}

// Every component differs by less than tol (strictly).
template <typename T>
bool FbxGeomNearlyEqual(const FbxGeomPoint2<T>& p, const FbxGeomPoint2<T>& q, T tol = FbxGeomTolerance<T>::kEpsilon)
{
    return std::fabs(p.x - q.x) < tol && std::fabs(p.y - q.y) < tol;
}
template <typename T>
bool FbxGeomNearlyEqual(const FbxGeomVector2<T>& p, const FbxGeomVector2<T>& q, T tol = FbxGeomTolerance<T>::kEpsilon)
{
    return std::fabs(p.x - q.x) < tol && std::fabs(p.y - q.y) < tol;
}
template <typename T>
bool FbxGeomNearlyEqual(const FbxGeomPoint3<T>& p, const FbxGeomPoint3<T>& q, T tol = FbxGeomTolerance<T>::kEpsilon)
{
    return std::fabs(p.x - q.x) < tol && std::fabs(p.y - q.y) < tol && std::fabs(p.z - q.z) < tol;
}
template <typename T>
bool FbxGeomNearlyEqual(const FbxGeomVector3<T>& p, const FbxGeomVector3<T>& q, T tol = FbxGeomTolerance<T>::kEpsilon)
{
    return std::fabs(p.x - q.x) < tol && std::fabs(p.y - q.y) < tol && std::fabs(p.z - q.z) < tol;
}

// In place. 2D: a vector shorter than the epsilon is left unchanged and false
// answered. 3D: as a direction is made, a vector whose squared length is at
// most the squared epsilon becomes (0, 0, 0) and false is answered.
template <typename T>
bool FbxGeomNormalise(FbxGeomVector2<T>& v)
{
    const T length = FbxGeomLength(v);
    if (!(length >= FbxGeomTolerance<T>::kEpsilon)) return false;
    v = v * (T(1) / length);
    return true;
}
template <typename T>
bool FbxGeomNormalise(FbxGeomVector3<T>& v)
{
    const T s = FbxGeomLengthSquared(v);
    if (!(s > FbxGeomTolerance<T>::kEpsilonSquared)) {
        v = {};
        return false;
    }
    v = v * (T(1) / std::sqrt(s));
    return true;
}

// (-y, x).
template <typename T>
FbxGeomVector2<T> FbxGeomPerpendicular2d(const FbxGeomVector2<T>& v)
{
    return {-v.y, v.x};
}

// Conversions: 2D to 3D with z = 0, float to double, and a 2D pair between
// its point and vector uses.
template <typename T>
FbxGeomPoint3<T> FbxGeomTo3d(const FbxGeomPoint2<T>& p)
{
    return {p.x, p.y, T(0)};
}
template <typename T>
FbxGeomVector3<T> FbxGeomTo3d(const FbxGeomVector2<T>& v)
{
    return {v.x, v.y, T(0)};
}
inline FbxGeomPoint2d FbxGeomToDouble(const FbxGeomPoint2f& p) { return {p.x, p.y}; }
inline FbxGeomPoint3d FbxGeomToDouble(const FbxGeomPoint3f& p) { return {p.x, p.y, p.z}; }
inline FbxGeomVector2d FbxGeomToDouble(const FbxGeomVector2f& v) { return {v.x, v.y}; }
inline FbxGeomVector3d FbxGeomToDouble(const FbxGeomVector3f& v) { return {v.x, v.y, v.z}; }
template <typename T>
FbxGeomVector2<T> FbxGeomAsVector(const FbxGeomPoint2<T>& p)
{
    return {p.x, p.y};
}
template <typename T>
FbxGeomPoint2<T> FbxGeomAsPoint(const FbxGeomVector2<T>& v)
{
    return {v.x, v.y};
}
template <typename T>
FbxGeomVector3<T> FbxGeomAsVector(const FbxGeomPoint3<T>& p)
{
    return {p.x, p.y, p.z};
}
template <typename T>
FbxGeomPoint3<T> FbxGeomAsPoint(const FbxGeomVector3<T>& v)
{
    return {v.x, v.y, v.z};
}

// (x / w, y / w, z / w).
inline FbxGeomPoint3d FbxGeomFromHomogeneous(double x, double y, double z, double w) { return {x / w, y / w, z / w}; }

// (p . v) / |v|^2, or 0 when |v| is below the epsilon.
template <typename V>
double FbxGeomProjectionParameter(const V& p, const V& v)
{
    const double lengthSquared = FbxGeomLengthSquared(v);
    if (!(std::sqrt(lengthSquared) >= FbxGeomEpsilon)) return 0.0;
    return FbxGeomDot(p, v) / lengthSquared;
}

// ---------------------------------------------------------------- directions

class FbxGeomDirection3d {
public:
    // (0, 0, 0), invalid.
    FbxGeomDirection3d() = default;
    FbxGeomDirection3d(double x, double y, double z) { Assign(x, y, z); }
    explicit FbxGeomDirection3d(const FbxGeomVector3d& v) { Assign(v.x, v.y, v.z); }
    explicit FbxGeomDirection3d(const FbxGeomPoint3d& p) { Assign(p.x, p.y, p.z); }
    FbxGeomDirection3d& operator=(const FbxGeomVector3d& v)
    {
        Assign(v.x, v.y, v.z);
        return *this;
    }

    double X() const { return mX; }
    double Y() const { return mY; }
    double Z() const { return mZ; }
    bool IsValid() const { return mValid; }
    FbxGeomVector3d ToVector() const { return {mX, mY, mZ}; }

    // The negated direction keeps its flag.
    FbxGeomDirection3d operator-() const
    {
        FbxGeomDirection3d d = *this;
        d.mX = -mX;
        d.mY = -mY;
        d.mZ = -mZ;
        return d;
    }
    bool operator==(const FbxGeomDirection3d&) const = default;

private:
    // Normalises (x, y, z) when its squared length exceeds the squared
    // epsilon, else stores (0, 0, 0) and clears the flag.
    void Assign(double x, double y, double z);

    double mX = 0.0;
    double mY = 0.0;
    double mZ = 0.0;
    bool mValid = false;
};

inline FbxGeomVector3d operator*(const FbxGeomDirection3d& d, double s) { return d.ToVector() * s; }
inline FbxGeomVector3d operator*(double s, const FbxGeomDirection3d& d) { return d.ToVector() * s; }

inline double FbxGeomDot(const FbxGeomVector3d& a, const FbxGeomDirection3d& b) { return FbxGeomDot(a, b.ToVector()); }
inline double FbxGeomDot(const FbxGeomDirection3d& a, const FbxGeomVector3d& b) { return FbxGeomDot(a.ToVector(), b); }
inline double FbxGeomDot(const FbxGeomDirection3d& a, const FbxGeomDirection3d& b)
{
    return FbxGeomDot(a.ToVector(), b.ToVector());
}
inline FbxGeomVector3d FbxGeomCross(const FbxGeomVector3d& a, const FbxGeomDirection3d& b)
{
    return FbxGeomCross(a, b.ToVector());
}
inline FbxGeomVector3d FbxGeomCross(const FbxGeomDirection3d& a, const FbxGeomVector3d& b)
{
    return FbxGeomCross(a.ToVector(), b);
}
inline FbxGeomVector3d FbxGeomCross(const FbxGeomDirection3d& a, const FbxGeomDirection3d& b)
{
    return FbxGeomCross(a.ToVector(), b.ToVector());
}

// (v . d) d.
inline FbxGeomVector3d FbxGeomProjectOnDirection(const FbxGeomVector3d& v, const FbxGeomDirection3d& d)
{
    return d * FbxGeomDot(v, d);
}

// acos of the dot product clamped to [-1, 1], radians.
double FbxGeomAngle(const FbxGeomDirection3d& d1, const FbxGeomDirection3d& d2);
// The same; pi / 2 and false when either direction is invalid.
bool FbxGeomAngleChecked(const FbxGeomDirection3d& d1, const FbxGeomDirection3d& d2, double& angle);
// atan2(d . v, d . u), plus 2 pi when wrap is set and the angle is negative;
// 0 for an invalid d.
double FbxGeomAngleInFrame(const FbxGeomDirection3d& d, const FbxGeomVector3d& u, const FbxGeomVector3d& v, bool wrap);
// Both valid and |d1 . d2| >= tol (parallel) or <= tol (perpendicular);
// callers pass FbxGeomCosTinyAngle. An invalid direction is neither.
bool FbxGeomIsParallel(const FbxGeomDirection3d& d1, const FbxGeomDirection3d& d2, double tol);
bool FbxGeomIsPerpendicular(const FbxGeomDirection3d& d1, const FbxGeomDirection3d& d2, double tol);

// p rotated by `radians` about the direction a; p itself when a is invalid.
FbxGeomVector3d FbxGeomRotate(const FbxGeomVector3d& p, const FbxGeomDirection3d& a, double radians);
// From d1 (t = 0) toward d2 (t = 1) on the great circle; d1 when either is
// invalid or when they are parallel.
FbxGeomDirection3d FbxGeomInterpolate(const FbxGeomDirection3d& d1, const FbxGeomDirection3d& d2, double t);
// The directions interpolated as above, scaled to (1 - t) |a| + t |b|.
FbxGeomVector3d FbxGeomInterpolate(const FbxGeomVector3d& a, const FbxGeomVector3d& b, double t);

// ---------------------------------------------------------------- lines, axes, planes

// origin + t x vector; the vector is not normalised, so t = 0 and t = 1 are
// the two defining points.
struct FbxGeomLine3d {
    FbxGeomPoint3d origin;
    FbxGeomVector3d vector;

    FbxGeomPoint3d PointAt(double t) const { return origin + vector * t; }
    // The point of the line nearest p and its parameter (0 and the origin
    // for a vector shorter than the epsilon).
    FbxGeomPoint3d ClosestPoint(const FbxGeomPoint3d& p, double& t) const;
    bool operator==(const FbxGeomLine3d&) const = default;
};

// A line through a point with a unit direction; also a plane through origin
// with that unit normal.
struct FbxGeomAxis3d {
    FbxGeomPoint3d origin;
    FbxGeomDirection3d direction;

    FbxGeomAxis3d() = default;
    FbxGeomAxis3d(const FbxGeomPoint3d& o, const FbxGeomDirection3d& d) : origin(o), direction(d) {}
    // Origin a, direction of b - a.
    FbxGeomAxis3d(const FbxGeomPoint3d& a, const FbxGeomPoint3d& b) : origin(a), direction(b - a) {}
    FbxGeomAxis3d(const FbxGeomPoint3d& o, const FbxGeomVector3d& v) : origin(o), direction(v) {}

    FbxGeomPoint3d PointAt(double t) const { return origin + direction * t; }
    // Nearest point, t = (p - origin) . direction.
    FbxGeomPoint3d ClosestPoint(const FbxGeomPoint3d& p, double& t) const;
    // The reversed direction.
    FbxGeomAxis3d operator-() const { return {origin, -direction}; }
    bool operator==(const FbxGeomAxis3d&) const = default;
};

// Plane through origin with normal n (any length); D = -(n . origin).
struct FbxGeomPlane3d {
    FbxGeomPoint3d origin;
    FbxGeomVector3d normal;

    double Constant() const { return -FbxGeomDot(normal, FbxGeomAsVector(origin)); }
    bool operator==(const FbxGeomPlane3d&) const = default;
};

// A plane with a 2D frame: plane coordinates (a, b) name origin + a u + b v.
struct FbxGeomPlaneFrame3d {
    FbxGeomPoint3d origin;
    FbxGeomDirection3d normal;
    FbxGeomVector3d u;
    FbxGeomVector3d v;

    FbxGeomPlaneFrame3d() = default;
    // Origin p0, normal the direction of (p1 - p0) x (p2 - p0), u = p1 - p0,
    // v the direction of normal x u at the length of u.
    FbxGeomPlaneFrame3d(const FbxGeomPoint3d& p0, const FbxGeomPoint3d& p1, const FbxGeomPoint3d& p2);

    // Keeps origin, normal and u; v becomes its projection on the direction
    // of normal x u, at the length of u when rescale is set.
    void Set(const FbxGeomPoint3d& o, const FbxGeomDirection3d& n, const FbxGeomVector3d& uAxis,
             const FbxGeomVector3d& vAxis, bool rescale);
    // The same with the direction of u x v as the normal.
    void Set(const FbxGeomPoint3d& o, const FbxGeomVector3d& uAxis, const FbxGeomVector3d& vAxis, bool rescale);
    // The recomputation of v on this frame.
    void RecomputeV(bool rescale);

    FbxGeomPoint3d PointAt(double a, double b) const { return origin + u * a + v * b; }
    // ((p - origin) . u / |u|^2, (p - origin) . v / |v|^2), each 0 when its
    // axis is shorter than the epsilon.
    FbxGeomPoint2d Coordinates(const FbxGeomPoint3d& p) const;
    // Normal and u reversed, v unchanged.
    FbxGeomPlaneFrame3d operator-() const;
    bool operator==(const FbxGeomPlaneFrame3d&) const = default;
};

// A line, axis, plane or frame moved by a vector keeps its other members.
inline FbxGeomLine3d operator+(const FbxGeomLine3d& l, const FbxGeomVector3d& t) { return {l.origin + t, l.vector}; }
inline FbxGeomLine3d operator-(const FbxGeomLine3d& l, const FbxGeomVector3d& t) { return {l.origin - t, l.vector}; }
inline FbxGeomAxis3d operator+(const FbxGeomAxis3d& a, const FbxGeomVector3d& t) { return {a.origin + t, a.direction}; }
inline FbxGeomAxis3d operator-(const FbxGeomAxis3d& a, const FbxGeomVector3d& t) { return {a.origin - t, a.direction}; }
inline FbxGeomPlane3d operator+(const FbxGeomPlane3d& p, const FbxGeomVector3d& t) { return {p.origin + t, p.normal}; }
inline FbxGeomPlane3d operator-(const FbxGeomPlane3d& p, const FbxGeomVector3d& t) { return {p.origin - t, p.normal}; }
inline FbxGeomPlaneFrame3d operator+(FbxGeomPlaneFrame3d f, const FbxGeomVector3d& t)
{
    f.origin = f.origin + t;
    return f;
}
inline FbxGeomPlaneFrame3d operator-(FbxGeomPlaneFrame3d f, const FbxGeomVector3d& t)
{
    f.origin = f.origin - t;
    return f;
}

// Normals parallel (FbxGeomCosTinyAngle), origins within the epsilon, u and
// v component-wise within the epsilon.
bool FbxGeomNearlyEqual(const FbxGeomPlaneFrame3d& a, const FbxGeomPlaneFrame3d& b);
// Two planes in axis form coincide: normals parallel and the second origin
// nearer the first plane than the epsilon.
bool FbxGeomSamePlane(const FbxGeomAxis3d& a, const FbxGeomAxis3d& b);

// p - ((p - origin) . n) n; the second form, of a plane through the origin,
// p - (p . n) n.
FbxGeomPoint3d FbxGeomProjectOntoPlane(const FbxGeomPoint3d& p, const FbxGeomAxis3d& plane);
FbxGeomVector3d FbxGeomProjectOntoPlane(const FbxGeomVector3d& p, const FbxGeomDirection3d& normal);
// |(p - origin) . n|.
double FbxGeomDistanceToPlane(const FbxGeomPoint3d& p, const FbxGeomAxis3d& plane);
// (p - origin) . n >= -tol: p on the plane or on its normal's side.
bool FbxGeomIsAbovePlane(const FbxGeomPoint3d& p, const FbxGeomAxis3d& plane, double tol = FbxGeomEpsilon);
// |r - (r . d) d| with r = p - origin.
double FbxGeomDistanceToAxis(const FbxGeomPoint3d& p, const FbxGeomAxis3d& axis);

// The point where the line meets the plane. found = false, and the line's
// origin, when |n . vector| < tol (callers pass FbxGeomEpsilonSquared or
// FbxGeomSinTinyAngleSquared).
FbxGeomPoint3d FbxGeomIntersectLinePlane(const FbxGeomLine3d& line, const FbxGeomPlane3d& plane, bool& found,
                                         double tol);
// The point of the line nearest the axis. found = false, and the axis
// origin, when the squared length of their directions' cross product is
// below tol (callers pass FbxGeomSinTinyAngleSquared).
FbxGeomPoint3d FbxGeomClosestPointOfLines(const FbxGeomAxis3d& axis, const FbxGeomLine3d& line, bool& found,
                                          double tol);
// The line where two planes (axis form) meet; found = false when their
// normals are parallel.
FbxGeomAxis3d FbxGeomIntersectPlanes(const FbxGeomAxis3d& a, const FbxGeomAxis3d& b, bool& found);
// The point where three planes meet; found = false when there is none.
FbxGeomPoint3d FbxGeomIntersectPlanes(const FbxGeomAxis3d& a, const FbxGeomAxis3d& b, const FbxGeomAxis3d& c,
                                      bool& found);

// ---------------------------------------------------------------- intervals and boxes

// Closed interval [lo, hi]; empty when lo > hi (the unset interval is (1, 0)).
struct FbxGeomInterval1d {
    double lo = 1.0;
    double hi = 0.0;

    FbxGeomInterval1d() = default;
    FbxGeomInterval1d(double l, double h) : lo(l), hi(h) {}
    // The 2D pair (lo, hi) as a point and back.
    explicit FbxGeomInterval1d(const FbxGeomPoint2d& pair) : lo(pair.x), hi(pair.y) {}
    FbxGeomPoint2d ToPair() const { return {lo, hi}; }
    bool IsEmpty() const { return !(lo <= hi); }
    bool operator==(const FbxGeomInterval1d&) const = default;
};

// An empty interval gives the other one; overlapping intervals their common
// part; disjoint ones closer than tol the gap [min hi, max lo]; farther ones
// (0, 0).
FbxGeomInterval1d FbxGeomIntersectIntervals(const FbxGeomInterval1d& a, const FbxGeomInterval1d& b, double tol);

// Axis-aligned rectangle. A box with xmin > xmax is the unset box, which
// stands for the unbounded box; the default value is the unset box.
struct FbxGeomBox2d {
    double xmin = 1.0;
    double ymin = 1.0;
    double xmax = 0.0;
    double ymax = 0.0;

    FbxGeomBox2d() = default;
    FbxGeomBox2d(double x0, double y0, double x1, double y1) : xmin(x0), ymin(y0), xmax(x1), ymax(y1) {}
    // (x, y, x, y).
    explicit FbxGeomBox2d(const FbxGeomPoint2d& p) : xmin(p.x), ymin(p.y), xmax(p.x), ymax(p.y) {}
    // The first point extended by the second.
    FbxGeomBox2d(const FbxGeomPoint2d& p, const FbxGeomPoint2d& q);
    // From the minimum and the maximum corner as they stand.
    static FbxGeomBox2d FromCorners(const FbxGeomPoint2d& minimum, const FbxGeomPoint2d& maximum)
    {
        return {minimum.x, minimum.y, maximum.x, maximum.y};
    }

    bool IsUnset() const { return !(xmin <= xmax); }
    FbxGeomPoint2d Center() const { return {(xmin + xmax) / 2.0, (ymin + ymax) / 2.0}; }
    void GetCorners(FbxGeomPoint2d& minimum, FbxGeomPoint2d& maximum) const
    {
        minimum = {xmin, ymin};
        maximum = {xmax, ymax};
    }
    // Grows to take the point or box in; the unset box stays unset, and a
    // box extended by the unset box becomes unset.
    void ExtendBy(const FbxGeomPoint2d& p) { ExtendBy(p.x, p.y); }
    void ExtendBy(double x, double y);
    void ExtendBy(const FbxGeomBox2d& box);
    // The common part. The unset box leaves a box unchanged; the unset box
    // intersected with a box becomes that box. False when the two boxes have
    // nothing in common (the box is then inverted, which reads as unset).
    bool Intersect(const FbxGeomBox2d& box);
    // (xmax - xmin, ymax - ymin), or (-1, -1) for the unset box; the area
    // likewise, or -1.
    FbxGeomVector2d Size() const;
    double Area() const;
    // Against the box grown by margin on every side; always true for the
    // unset box. A box contains only a box that is itself set.
    bool Contains(const FbxGeomPoint2d& p, double margin = 0.0) const;
    bool Contains(const FbxGeomBox2d& box, double margin = 0.0) const;
    // False when the other box lies entirely at or beyond one edge of the
    // grown box; true for an unset box on either side.
    bool Overlaps(const FbxGeomBox2d& box, double margin = 0.0) const;
    bool operator==(const FbxGeomBox2d&) const = default;
};

// Both corners within tol.
bool FbxGeomNearlyEqual(const FbxGeomBox2d& a, const FbxGeomBox2d& b, double tol = FbxGeomEpsilon);
// 0 inside the box (and for the unset box), else the distance to its nearest
// edge or corner; the gap of two boxes likewise from their per-axis gaps.
double FbxGeomDistanceToBox2d(const FbxGeomPoint2d& p, const FbxGeomBox2d& box);
double FbxGeomBoxGap2d(const FbxGeomBox2d& a, const FbxGeomBox2d& b);
// Axis by axis as FbxGeomIntersectIntervals; an unset box gives the other.
FbxGeomBox2d FbxGeomIntersectBoxes2d(const FbxGeomBox2d& a, const FbxGeomBox2d& b, double tol);

// 1 when x < xmin, else 2 when x > xmax; plus 4 when y < ymin, else 8 when
// y > ymax.
int FbxGeomOutcode2d(const FbxGeomBox2d& box, const FbxGeomPoint2d& p);
// 0 entirely outside (both ends beyond one side), 1 entirely inside, 2 one
// end inside, 3 the ends beyond opposite sides of one axis only, 4 undecided.
int FbxGeomClassifySegmentBox2d(const FbxGeomBox2d& box, const FbxGeomPoint2d& p, const FbxGeomPoint2d& q);

// The parameter range of a line inside the axis-aligned box [minimum,
// maximum]; the unset interval when the line meets fewer than two faces
// inside the box.
FbxGeomInterval1d FbxGeomLineInBox3d(const FbxGeomLine3d& line, const FbxGeomPoint3d& minimum,
                                     const FbxGeomPoint3d& maximum);

// ---------------------------------------------------------------- 2D intersections

// Segments a0-a1 and b0-b1 (tol a distance). True when they meet; t is the
// parameter on a of the meeting (the low end of the overlap for collinear
// segments), -1 otherwise. When they meet in one point that point is given
// and the point flag set.
bool FbxGeomIntersectSegments2d(const FbxGeomPoint2d& a0, const FbxGeomPoint2d& a1, const FbxGeomPoint2d& b0,
                                const FbxGeomPoint2d& b1, double& t, FbxGeomPoint2d& point, bool& pointFound,
                                double tol = FbxGeomEpsilon);
// Ray p + t d against segment a-b. True for a hit; parametersSet tells
// whether t and u (the parameter on the segment) were set.
bool FbxGeomIntersectRaySegment2d(const FbxGeomPoint2d& p, const FbxGeomVector2d& d, const FbxGeomPoint2d& a,
                                  const FbxGeomPoint2d& b, double& t, double& u, bool& parametersSet);
// Lines pa + s va and pb + u vb: false (s = u = 0, not within) when parallel;
// otherwise true with within telling whether s and u both lie in [0, 1].
bool FbxGeomSegmentParameters2d(const FbxGeomPoint2d& pa, const FbxGeomVector2d& va, const FbxGeomPoint2d& pb,
                                const FbxGeomVector2d& vb, double& s, double& u, bool& within);
// Slab test: the ray origin + t direction lies inside the box for some t in
// [tmin, tmax]. Always true for the unset box.
bool FbxGeomRayHitsBox2d(const FbxGeomBox2d& box, const FbxGeomPoint2d& origin, const FbxGeomVector2d& direction,
                         double tmin, double tmax);
// Separating-axis test of a triangle and the box centre +- halfSize.
bool FbxGeomTriangleOverlapsBox2f(const FbxGeomPoint2f (&triangle)[3], const FbxGeomPoint2f& center,
                                  const FbxGeomVector2f& halfSize);
// True when two of the points coincide within tol, or the third lies within
// tol (relative to the farthest pair's length) of the line through the other
// two.
bool FbxGeomNearlyCollinear(const FbxGeomPoint3d& a, const FbxGeomPoint3d& b, const FbxGeomPoint3d& c,
                            double tol = FbxGeomEpsilon);
bool FbxGeomNearlyCollinear(const FbxGeomPoint2d& a, const FbxGeomPoint2d& b, const FbxGeomPoint2d& c,
                            double tol = FbxGeomEpsilon);
// Hits of a line with the cylinder of the given radius around an axis: 0, 1
// (the two roots within the epsilon) or 2, parameters in ascending order.
int FbxGeomIntersectLineCylinder(const FbxGeomLine3d& line, const FbxGeomAxis3d& axis, double radius, double (&t)[2]);

// ---------------------------------------------------------------- scalars

inline constexpr double FbxGeomDegreesToRadians(double x) { return x * 0.017453292519943295; }
inline constexpr double FbxGeomRadiansToDegrees(double x) { return x * 57.29577951308232; }

// Real roots of a x^2 + b x + c = 0 in ascending order: 0, 1 or 2.
int FbxGeomSolveQuadratic(double a, double b, double c, double (&roots)[2]);

template <typename T>
T FbxGeomMin(T a, T b, T c)
{
    return a < b ? (a < c ? a : c) : (b < c ? b : c);
}
template <typename T>
T FbxGeomMax(T a, T b, T c)
{
    return a > b ? (a > c ? a : c) : (b > c ? b : c);
}
template <typename T>
T FbxGeomMin(T a, T b, T c, T d)
{
    const T m = FbxGeomMin(a, b, c);
    return m < d ? m : d;
}
template <typename T>
T FbxGeomMax(T a, T b, T c, T d)
{
    const T m = FbxGeomMax(a, b, c);
    return m > d ? m : d;
}

} // namespace Tessarine::fbx
