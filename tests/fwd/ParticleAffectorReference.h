/*
 * Computes, one particle at a time, what an affector does to a velocity, an offset or a size, in
 * plain float arithmetic. On the usual path the particle goes through the inverse of world into
 * the affector's local space, a distance gives a falloff, LifeFactor weights it by the life left,
 * and a direction is turned back with world and scaled. Randomness comes solely from Hash of the
 * particle index, so equal inputs repeat exactly. The structs hold parameters to fill in before a
 * call; their methods are const, keep no state between calls and leave applying the result to the
 * caller.
 */
#pragma once
// CPU evaluations of the GPU affector kernels, written
// from their descriptions, for the GPU tests to compare against. Row
// vectors: a point p maps to p x M.

#include "core/math/Matrix44.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace TessTest::AffectorReference {

using V3 = std::array<float, 3>;
using V4 = std::array<float, 4>;

// The arithmetic relies on unsigned 32-bit wrap-around, so the parameter must stay uint32_t; the
// same products in a signed type would overflow. The mask leaves 31 bits. Index 0 gives
// 1376312589, which Signed turns into about 0.28 and Unit into about 0.64.
inline uint32_t Hash(uint32_t n)
{
    n = (n << 13) ^ n;
    return (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}
// Divides by 2^30 and shifts, so a hash covers -1 to 1. Unit divides by 2^31 instead and covers 0
// to 1. Both ends can be reached, because the largest hashes round up to 2^31 as floats.
inline float Signed(uint32_t h) { return float(h) * (1.0f / 1073741824.0f) - 1.0f; }
inline float Unit(uint32_t h) { return float(h) * (1.0f / 2147483648.0f); }

// Takes the fourth coordinate as 1, so the translation in row 3 is added, and does not divide by a
// resulting w. Use it for positions; directions go through Turn, which leaves the translation out
// but still applies any scale in the matrix.
inline V3 Point(const V3& p, const Tessarine::Core::Matrix44& m)
{
    V3 r;
    for (int c = 0; c < 3; ++c) r[c] = p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + m.m[3][c];
    return r;
}
inline V3 Turn(const V3& v, const Tessarine::Core::Matrix44& m)
{
    V3 r;
    for (int c = 0; c < 3; ++c) r[c] = v[0] * m.m[0][c] + v[1] * m.m[1][c] + v[2] * m.m[2][c];
    return r;
}
inline float Length(const V3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
inline V3 Scaled(const V3& v, float s) { return {v[0] * s, v[1] * s, v[2] * s}; }
// A zero vector comes back as zero instead of dividing by zero. Callers rely on this where a
// particle sits exactly on its target or centre.
inline V3 Normalised(const V3& v)
{
    const float l = Length(v);
    return l > 0.0f ? Scaled(v, 1.0f / l) : V3{0, 0, 0};
}
inline float Saturate(float x) { return std::clamp(x, 0.0f, 1.0f); }

// A cubic Bezier curve over the fraction f of life remaining: coeffs[0] holds at birth, coeffs[3]
// at death. At half life it is (c0 + 3 c1 + 3 c2 + c3) / 8, so four ones give 1 throughout. A zero
// lifespan counts as fully aged and yields coeffs[3].
inline float LifeFactor(const V4& coeffs, float remaining, float lifespan)
{
    const float f = Saturate(lifespan != 0.0f ? remaining / lifespan : 0.0f), s = 1.0f - f;
    return coeffs[0] * f * f * f + coeffs[1] * 3 * s * f * f + coeffs[2] * 3 * f * s * s + coeffs[3] * s * s * s;
}

struct Velocity {
    Tessarine::Core::Matrix44 world; // affector to particle space
    float inner = 0, outer = 1;      // as the kernel receives them
    float spreadRadians = 0, scale = 1, randomness = 0, timeDelta = 1;
    int mode = 0, shape = 0;
    V4 life = {1, 1, 1, 1};

    // Returns a movement in particle space, already multiplied by timeDelta. The radii are
    // compared with distances in local space, so a scale in world enlarges the affected region
    // without lengthening the push, whose direction is normalised after turning.
    V3 Displacement(const V3& position, float remaining, float lifespan, uint32_t index) const
    {
        const V3 q = Point(position, Tessarine::Core::MatrixInverse(nullptr, world));
        float d = Length(q);
        // Shape 1 measures the distance from the local x axis and shape 2 the distance from the
        // local XY plane; any other value keeps the distance from the centre.
        if (shape == 1) d = std::sqrt(q[1] * q[1] + q[2] * q[2]);
        else if (shape == 2) d = std::fabs(q[2]);
        // Full strength up to inner, falling linearly to nothing at outer: with inner 0.5 and
        // outer 1, a distance of 0.75 gives 0.5.
        const float falloff = Saturate(1.0f - (d - inner) / (outer - inner));
        const float s = LifeFactor(life, remaining, lifespan) * falloff;
        // Written as a negated comparison so that a NaN strength, as well as zero or a negative
        // one, ends in no movement.
        if (!(s > 0.0f)) return {0, 0, 0};
        V3 direction{0, 0, 0};
        if (mode == 1 || mode == 2) {
            // At the centre there is no outward direction to normalise, so modes 1 and 2 leave
            // such a particle where it is.
            if (Length(q) <= 0.0001f) return {0, 0, 0};
            direction = Normalised(Turn(Scaled(Normalised(q), mode == 1 ? 1.0f : -1.0f), world));
        } else {
            // The multipliers and offsets give the two angles different hashes from one index.
            // Each angle lies within plus or minus spreadRadians, and with no spread both are 0
            // and the direction is the local +z axis.
            const float p = Signed(Hash(index * 13u + 1337u)) * spreadRadians;
            const float t = Signed(Hash(index * 7u + 19u)) * spreadRadians;
            direction = Normalised(
                Turn({std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)}, world));
        }
        // Unit minus 1 lies between -1 and 0, so for a randomness from 0 to 1 the factor can only
        // weaken the push. Randomness 0.5 with a Unit of 0.25 gives 1 + 0.5 * -0.75 = 0.625.
        const float amount = s * scale * timeDelta * (1.0f + randomness * (Unit(Hash(index)) - 1.0f));
        return Scaled(direction, amount);
    }
};

// The curl noise kernel over a flow table of 256 rows x 4 float4 texels.
struct Curl {
    // Borrowed, not owned: it must point at 256 * 4 * 4 = 4096 floats and stay valid during each
    // call. Potential reads it without a null check.
    const float* flow = nullptr;
    Tessarine::Core::Matrix44 world; // the affector's local matrix
    Tessarine::Core::Matrix44 turn;  // the velocity transform
    float radius = 1, noiseScale = 1, amount = 1, timeDelta = 1, randomness = 0;
    V4 life = {1, 1, 1, 1};

    // Gradient noise: each of the eight cell corners contributes the dot product of its table
    // gradient and the offset from that corner, blended by the fade curve. The column picks one of
    // the four texels in a row, so separate columns act as independent potentials.
    float Potential(const V3& c, int column) const
    {
        float p[3], f[3], u[3];
        uint32_t base = 0;
        for (int a = 0; a < 3; ++a) {
            // The cell wraps every 1024; the fraction is the point's own.
            p[a] = c[a] * noiseScale;
            const float whole = std::floor(p[a]);
            f[a] = p[a] - whole;
            // Taking the floor of the quotient keeps the cell non-negative for points below zero,
            // which the unsigned conversion below needs: cell -1 becomes 1023. As 1024 is a
            // multiple of 256, the wrap does not change which table row is chosen.
            const float cell = whole - 1024.0f * std::floor(whole / 1024.0f);
            // The fade 6f^5 - 15f^4 + 10f^3 has zero slope at both cell faces. CurlAt
            // differentiates the noise, so a plain linear weight would show as jumps in velocity
            // from cell to cell.
            u[a] = f[a] * f[a] * f[a] * (f[a] * (f[a] * 6.0f - 15.0f) + 10.0f);
            base += uint32_t(cell);
        }
        float n[2][2][2];
        for (int dz = 0; dz < 2; ++dz)
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    // The row depends on the sum of the cell coordinates alone, so corners (1, 0,
                    // 0) and (0, 1, 0) share a gradient and differ only by their offsets. The mask
                    // wraps the sum into the 256 rows, and the last factor 4 steps over whole
                    // texels.
                    const float* g = flow + (((base + dx + dy + dz) & 255u) * 4 + column) * 4;
                    n[dz][dy][dx] = (f[0] - dx) * g[0] + (f[1] - dy) * g[1] + (f[2] - dz) * g[2];
                }
        auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
        return lerp(lerp(lerp(n[0][0][0], n[0][0][1], u[0]), lerp(n[0][1][0], n[0][1][1], u[0]), u[1]),
                    lerp(lerp(n[1][0][0], n[1][0][1], u[0]), lerp(n[1][1][0], n[1][1][1], u[0]), u[1]), u[2]);
    }

    // Takes the three potentials in columns 0 to 2 as one vector field and returns its curl, which
    // makes the flow swirl without sources or sinks. The local range -1 to 1 is first mapped to 0
    // to 1, and the slopes are taken in those mapped units.
    V3 CurlAt(const V3& q) const
    {
        const V3 c = {q[0] * 0.5f + 0.5f, q[1] * 0.5f + 0.5f, q[2] * 0.5f + 0.5f};
        auto d = [&](int axis, int column) {
            V3 a = c, b = c;
            a[axis] += 0.0001f;
            b[axis] -= 0.0001f;
            // A central difference over 0.0002, hence the factor 5000. d(axis, column) is the
            // slope of one potential along one axis.
            return (Potential(a, column) - Potential(b, column)) * 5000.0f;
        };
        return {d(1, 2) - d(2, 1), d(2, 0) - d(0, 2), d(0, 1) - d(1, 0)};
    }

    V3 Displacement(const V3& position, float remaining, float lifespan, uint32_t index) const
    {
        V3 q = Point(position, Tessarine::Core::MatrixInverse(nullptr, world));
        const float s = Saturate(1.0f - Length(q) / radius) * LifeFactor(life, remaining, lifespan);
        const float age = 1.0f - Saturate(lifespan != 0.0f ? remaining / lifespan : 0.0f);
        // Besides zero strength, this leaves out particles just born or about to die. A particle
        // with 10 of its 10 seconds left has age 0 and does not move.
        if (!(s > 0.0f) || remaining <= 0.001f || lifespan <= 0.001f || age <= 0.0001f || age >= 0.999f)
            return {0, 0, 0};
        const uint32_t seeds[3] = {index, index * 13u + 1337u, index * 19u + 11983u};
        // The jitter is added after the falloff was taken from the unshifted point, so randomness
        // changes where the noise is sampled but not how strongly it acts. Unit makes each shift
        // run from 0 to 1 times randomness.
        for (int a = 0; a < 3; ++a) q[a] += randomness * Unit(Hash(seeds[a]));
        return Turn(Scaled(CurlAt(q), s * amount * timeDelta), turn);
    }
};} // namespace TessTest::AffectorReference

// ---- Force, spring and cloth affectors: each kernel on the CPU, applied
// to a copy of the particle state as one update would; the point and spline
// attractors' displacements.
#include "fwd/shaders/cloners/CloneSourceRecords.h"

#include <vector>

namespace TessTest::AffectorReference {

// Yields a change of velocity rather than a movement. Values of mode other than 1 (outward) and 2
// (inward) push along the world matrix's z axis.
struct Force {
    Tessarine::Core::Matrix44 world; // affector to particle space
    Tessarine::Core::Matrix44 forceTransform;
    float radius = 1, amount = 1, randomness = 0, timeDelta = 1;
    int mode = 0;
    V4 life = {1, 1, 1, 1};

    // The velocity change of one update.
    V3 Change(const V3& position, float remaining, float lifespan, uint32_t index) const
    {
        const V3 local = Point(position, Tessarine::Core::MatrixInverse(nullptr, world));
        const float r = Length(local);
        const float falloff = radius > 0.0f ? Saturate(1.0f - r / radius) : 0.0f;
        // Floored at zero, so a life curve that dips below zero switches the force off and does
        // not reverse it.
        const float f = std::max(falloff * LifeFactor(life, remaining, lifespan), 0.0f);
        V3 direction = Normalised({world.m[2][0], world.m[2][1], world.m[2][2]});
        // Closer than 1e-4 to the centre the outward direction is undefined, and modes 1 and 2
        // then keep the z axis chosen above.
        if ((mode == 1 || mode == 2) && r > 1e-4f) {
            const V3 outward = Normalised(Turn(Scaled(local, 1.0f / r), world));
            direction = mode == 1 ? outward : Scaled(outward, -1.0f);
        }
        // Not normalised again afterwards: a scale in forceTransform multiplies the force.
        direction = Turn(direction, forceTransform);
        const float rnd = Unit(Hash(index)) - 1.0f;
        return Scaled(direction, f * amount * timeDelta * (1.0f + randomness * rnd));
    }
};

// Pulls a particle back to where it was emitted once it is farther away than length; nearer than
// that only the damping acts.
struct Spring {
    float length = 0, strength = 1, dampening = 0, timeDelta = 1;

    V3 Velocity(V3 velocity, const V3& position, const V3& emitted) const
    {
        const float damp = std::clamp(dampening, 0.0f, 0.9999f);
        // Raising to the power of timeDelta makes damping independent of how time is divided into
        // updates: dampening 0.5 over a step of 2 leaves 0.25, as two steps of 1 would. The limit
        // of 0.9999 keeps the base above zero.
        if (timeDelta > 0.0f) velocity = Scaled(velocity, std::pow(1.0f - damp, timeDelta));
        const V3 d = {position[0] - emitted[0], position[1] - emitted[1], position[2] - emitted[2]};
        const float r = Length(d);
        // The pull grows with the excess over length. At distance 3 with length 1, strength 1 and
        // timeDelta 0.01, the velocity changes by 2 * 0.01 * 100 = 2 towards the emission point.
        if (r > length && r > 0.0f)
            for (int a = 0; a < 3; ++a) velocity[a] -= d[a] / r * (r - length) * strength * timeDelta * 100.0f;
        return velocity;
    }
};

struct Cloth {
    // One end of a link: other indexes the same position arrays, and rest is the distance at which
    // the link pulls nothing. A constraint moves only the particle that lists it, so a link acting
    // on both ends must appear in both lists.
    struct Constraint {
        uint32_t other;
        float rest, weight;
    };
    float stiffness = 1, dampening = 0;
    // Per particle its constraints.
    std::vector<std::vector<Constraint>> constraints;

    // One Jacobi step from x (previous positions prev) into the result.
    std::vector<V3> Step(const std::vector<V3>& x, const std::vector<V3>& prev) const
    {
        // kd is negative for positive dampening, so its term opposes the rate at which the two
        // ends separate; the minus sign on ks is applied where it is used.
        const float ks = stiffness * 0.75f * 10.0f, kd = dampening * -0.25f;
        // Every particle reads x and prev and writes only out, so the order of the loop does not
        // matter. Writing into x would let later particles see moved neighbours. Constraints needs
        // one list per particle, and prev the same length as x.
        std::vector<V3> out = x;
        for (size_t i = 0; i < x.size(); ++i) {
            if (constraints[i].empty()) continue;
            V3 force{0, 0, 0};
            // Starts slightly above zero so that the division after the loop is defined even when
            // every constraint was skipped.
            float total = 1e-4f;
            for (const Constraint& c : constraints[i]) {
                V3 d, du;
                for (int a = 0; a < 3; ++a) {
                    d[a] = x[i][a] - x[c.other][a];
                    du[a] = 10.0f * (x[i][a] - prev[i][a]) - 10.0f * (x[c.other][a] - prev[c.other][a]);
                }
                const float r = Length(d);
                // Coincident ends have no direction, and the damping term divides by the rest
                // length, so both cases are left out of the force and of the total weight.
                if (!(r > 0.0f) || c.rest == 0.0f) continue;
                const float s = -ks * (r - c.rest) + kd * (du[0] * d[0] + du[1] * d[1] + du[2] * d[2]) / c.rest;
                for (int a = 0; a < 3; ++a) force[a] += d[a] / r * s * c.weight;
                total += c.weight;
            }
            // Dividing by the total weight averages the constraints, so a particle with many links
            // does not move proportionally farther. With stiffness 1, no dampening, one link of
            // weight 1, rest 1 and length 2, the force is -7.5 and the move about 0.075 towards
            // the other end.
            for (int a = 0; a < 3; ++a) out[i][a] = x[i][a] + force[a] * 0.01f / total;
        }
        return out;
    }
};


// The explode affector's push after emission (modes 0 and 1), or nothing
// for a slot it does not select; the mask is white.
struct Explode {
    Tessarine::Core::Matrix44 world;
    float scale = 1, randomness = 0, radius = 1, share = 1;
    int mode = 0, shape = 0;
    int emitter = -1; // the one affected emitter, or -1 for all

    // The low 12 bits of the hash act as a lottery from 0 to 4095: share 0.25 admits values below
    // 1024, a quarter of them. The choice depends on the index, so it stays the same at each
    // update. The radius is tested in local space.
    bool Selects(const V3& position, uint32_t index, uint32_t material) const
    {
        const V3 local = Point(position, Tessarine::Core::MatrixInverse(nullptr, world));
        return (emitter < 0 || uint32_t(emitter) == material) && float(Hash(index) & 4095u) < share * 4096.0f &&
               Length(local) < radius;
    }

    // Mode 1 pushes away from the centre and other modes in a hashed direction. The shape then
    // edits that direction while still in local space, because its y component is read as height
    // along the affector's own axis.
    V3 Push(const V3& position, uint32_t index, uint32_t material) const
    {
        if (!Selects(position, index, material)) return {0, 0, 0};
        const V3 local = Point(position, Tessarine::Core::MatrixInverse(nullptr, world));
        const V3 jitter = {Signed(Hash(index + 17u)), Signed(Hash(index + 191u)), Signed(Hash(index + 1337u))};
        V3 d = Normalised(mode == 1 ? local : jitter);
        // Shape 1 flattens the burst almost into the local XZ plane. The other two keep the
        // direction and vary its length: shape 2 runs from 1 at the equator to 0.05 at the poles,
        // and shape 3 makes bands between 0.1 and 1.
        if (shape == 1) d = Normalised({d[0], 0.001f * d[1], d[2]});
        else if (shape == 2) d = Scaled(d, std::pow(Saturate(1.0f - std::fabs(d[1])), 8.0f) * 0.95f + 0.05f);
        else if (shape == 3) d = Scaled(d, std::fabs(std::sin(20.0f * d[1])) * 0.9f + 0.1f);
        for (int a = 0; a < 3; ++a) d[a] += 0.1f * randomness * jitter[a];
        const float size = Length(d);
        // The length found before turning is put back afterwards, so world rotates the push
        // without its scale changing the speed.
        d = Scaled(Normalised(Turn(d, world)), size);
        const float rnd = Unit(Hash(index * 1337u + 13u)) - 1.0f;
        // With randomness above 1 the factor can become negative and reverse the push; the clamp
        // limits that to the original strength.
        return Scaled(d, scale * std::clamp(1.0f + randomness * rnd, -1.0f, 1.0f));
    }
};

// The point affector over a source of at most four points (every cell of
// the closest-point grid then lists them all): the strongest candidate's
// pull inside the affector's sphere.
struct PointPull {
    // Used only to find the particle's place in the affector's sphere. The points themselves are
    // compared with the particle directly, so they must already be in particle space.
    Tessarine::Core::Matrix44 world;
    std::vector<V4> points; // xyz and the attraction weight (alpha)
    float radius = 1, scale = 1, randomness = 0, timeDelta = 1, falloffDistance = 1, falloffPower = 1;
    V4 life = {1, 1, 1, 1};

    V3 Displacement(const V3& position, float remaining, float lifespan, uint32_t index) const
    {
        const V3 q = Point(position, Tessarine::Core::MatrixInverse(nullptr, world));
        const float s = radius > 0.0f ? Saturate(1.0f - Length(q) / radius) * LifeFactor(life, remaining, lifespan)
                                      : 0.0f;
        if (!(s > 0.0f)) return {0, 0, 0};
        const float inverse = 1.0f / std::max(falloffDistance, 0.001f);
        // Both the exponent and the distance above are kept at 0.001 or more, so zero settings
        // cannot cause a division by zero or a flat power of 0.
        const float power = falloffPower > 0.001f ? falloffPower : 0.001f;
        float best = 0.0f;
        V3 pull{0, 0, 0};
        for (const V4& p : points) {
            const V3 d = {p[0] - position[0], p[1] - position[1], p[2] - position[2]};
            const float closeness = 1.0f - Saturate(Length(d) * inverse);
            // With falloffDistance 2, a point 1 away has closeness 0.5; at power 2 and attraction
            // weight 0.5 that becomes 0.25 * 0.5 = 0.125.
            const float w = closeness > 0.0f ? std::pow(closeness, power) * p[3] : 0.0f;
            // The strict comparison starting from 0 means a point with no positive weight never
            // pulls, and of two equal candidates the earlier one wins.
            if (w > best) {
                best = w;
                pull = Scaled(Normalised(d), w);
            }
        }
        return Scaled(pull, s * scale * timeDelta * (1.0f + randomness * (Unit(Hash(index)) - 1.0f)));
    }
};

// The spline attractor over the spline node's point records.
struct SplinePull {
    std::vector<Tessarine::Fwd::SplineStruct> points;
    Tessarine::Core::Matrix44 world;
    bool looping = false;
    float timeMin = 0, timeMax = 1, rate = 0, randomness = 0, radius = 1, scale = 1, timeDelta = 1;
    V4 life = {1, 1, 1, 1};

    // Needs at least one record, since the last one is read unconditionally, and times in
    // ascending order for the search. Each record describes the segment from its own point to the
    // next. The result is in particle space.
    V3 Target(uint32_t index, float age) const
    {
        const size_t n = points.size();
        const float r1 = Unit(Hash(13u * index + 1337u)), r2 = Signed(Hash(index));
        // The index fixes a particle's starting time within timeMin to timeMax and its random
        // shift, and age carries it along the spline at rate.
        float t = age * rate + timeMin + r1 * (timeMax - timeMin) + r2 * randomness;
        const float lastTime = points[n - 1].m_time, endTime = points[n - 1].m_nextTime;
        // A looping spline wraps at the end of the last segment, so that segment is travelled too:
        // with endTime 4, t = 9 gives 2.25 and continues at 1. Without looping, t stops at the
        // last record's start, where u is 0 and the result is the last point.
        if (looping && t >= endTime) {
            const float f = endTime != 0.0f ? t / endTime : 0.0f;
            t = endTime * (f - std::trunc(f));
        } else {
            t = std::min(t, lastTime);
        }
        size_t k = n - 1;
        // Finds the first segment whose successor starts after t: for times 0, 1 and 2, t = 1.5
        // selects record 1. Finding none leaves the last record. A t before the first time selects
        // record 0 with a negative u, which extends the curve backwards.
        for (size_t j = 0; j + 1 < n; ++j)
            if (t < points[j + 1].m_time) {
                k = j;
                break;
            }
        const auto& s = points[k];
        const float span = s.m_nextTime - s.m_time;
        // A segment of no duration yields its start point instead of dividing by zero. The weights
        // below are the cubic Hermite ones: at u = 0.5 they are 0.5, 0.5, 0.125 and -0.125.
        const float u = span != 0.0f ? (t - s.m_time) / span : 0.0f, u2 = u * u, u3 = u2 * u;
        V3 p;
        for (int a = 0; a < 3; ++a)
            p[a] = (2 * u3 - 3 * u2 + 1) * s.m_position[a] + (-2 * u3 + 3 * u2) * s.m_nextPosition[a] +
                   (u3 - 2 * u2 + u) * s.m_outgoingTangent[a] + (u3 - u2) * s.m_incomingTangent[a];
        return Point(p, world);
    }

    // Here radius is measured in particle space from the moving target, not from the centre of
    // world.
    V3 Displacement(const V3& position, float remaining, float lifespan, uint32_t index) const
    {
        const V3 target = Target(index, std::max(lifespan - remaining, 0.0f));
        const V3 v = {target[0] - position[0], target[1] - position[1], target[2] - position[2]};
        const float dist = Length(v);
        const float falloff = radius > 0.0f ? Saturate(1.0f - dist / radius) : 0.0f;
        const float w = LifeFactor(life, remaining, lifespan) * falloff;
        if (!(w > 0.0f)) return {0, 0, 0};
        const V3 direction = dist > 0.00001f ? Scaled(v, 1.0f / dist) : V3{0, 0, 0};
        // Within 0.1 of the target the pull eases off linearly, half strength at 0.05, so that
        // particles settle instead of shooting back and forth across it.
        return Scaled(direction, scale * std::min(10.0f * dist, 1.0f) * w * timeDelta);
    }
};

// The image affector over an image of one filled pixel: every texel's
// nearest filled pixel is that one. colourAt is the image's bilinear
// sample at the pixel's corner (where the kernels read it).
struct ImagePull {
    Tessarine::Core::Matrix44 world;
    uint32_t size = 16, pixelX = 0, pixelY = 0;
    V4 colourAt = {0, 0, 0, 0}, colourUnder = {0, 0, 0, 0}; // the latter for displace
    float scale = 1, inner = 0, radius = 1, randomness = 0, luminanceOffset = 0, blendWeight = 1, timeDelta = 1;
    int mode = 1, blend = 0;

    // Radius is kept above inner by at least 0.001, so the divisor stays positive. With inner 0
    // and radius 2, a distance of 1 gives 0.5.
    float Falloff(float dist) const
    {
        const float i = std::max(inner, 0.0f), r = std::max(radius, i + 0.001f);
        return 1.0f - Saturate((dist - i) / r - i);
    }

    // For a = (1, 0, 0), v = (4, 0, 0) and weight 0.5, blend 1 moves part of the way to v and
    // gives 2.5. Blend 2 keeps the longer of a and the weighted v, here 2, and a on a tie. Other
    // values add and give 3.
    V3 Blend(const V3& a, const V3& v, float weight) const
    {
        if (blend == 1) return {a[0] + weight * (v[0] - a[0]), a[1] + weight * (v[1] - a[1]), a[2] + weight * (v[2] - a[2])};
        const V3 wv = Scaled(v, weight);
        if (blend == 2) return Length(wv) > Length(a) ? wv : a;
        return {a[0] + wv[0], a[1] + wv[1], a[2] + wv[2]};
    }

    // The affector velocity after one update from a.
    V3 Apply(const V3& a, const V3& position, float remaining, float lifespan, uint32_t index, const V4& life) const
    {
        const Tessarine::Core::Matrix44 inverse = Tessarine::Core::MatrixInverse(nullptr, world);
        const V3 l = Point(position, inverse);
        const float L = LifeFactor(life, remaining, lifespan);
        // Displacement keeps the particle's local x and y and aims at a height given by mean
        // colour times alpha times luminanceOffset. A colour of (0.6, 0.3, 0.3) with alpha 1 and
        // offset 2 aims at local z = 0.8.
        if (mode == 3) {
            const V4& c = colourUnder;
            const V3 t = Point({l[0], l[1], (c[0] + c[1] + c[2]) / 3.0f * c[3] * luminanceOffset}, world);
            const V3 d = {t[0] - position[0], t[1] - position[1], t[2] - position[2]};
            const float weight = L * Falloff(Length(d)) * blendWeight;
            if (weight == 0.0f) return a;
            return Blend(a, Scaled(d, timeDelta * scale), weight);
        }
        // The pixel's far corner as a 0 to 1 coordinate: pixel 7 of 16 gives 0.5, which lands on
        // local 0 below. The jitter is added before doubling, so it spans twice randomness in
        // local units.
        const float cx = (float(pixelX) + 1.0f) / float(size), cy = (float(pixelY) + 1.0f) / float(size);
        const float rx = Signed(Hash(index)), ry = Signed(Hash(index + 0x1E1000u)), rz = Signed(Hash(index + 0x4B5C00u));
        const V3 target = {(cx + randomness * rx) * 2.0f - 1.0f, (cy + randomness * ry) * 2.0f - 1.0f,
                           l[2] + randomness * rz + luminanceOffset * (colourAt[0] + colourAt[1] + colourAt[2]) / 3.0f};
        const V3 t = Point(target, world);
        const V3 d = {t[0] - position[0], t[1] - position[1], t[2] - position[2]};
        const float dist = Length(d);
        // The direction keeps full length from a distance of 0.2 and shrinks linearly inside it.
        // The weight on the next line fades as well within 0.04, so the pull dies away smoothly on
        // the target.
        const V3 direction = dist > 0.0001f ? Scaled(d, std::min(5.0f * dist, 1.0f) / dist) : d;
        const float w = L * Falloff(dist) * std::min(25.0f * dist, 1.0f);
        if (!(w > 0.0f)) return a;
        return Blend(a, Scaled(direction, (mode == 0 ? -scale : scale) * timeDelta), w * blendWeight);
    }
};

// ---- vortex, primitive, turbulence, shockwave and scale kernels ----

inline V3 Add(const V3& a, const V3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline V3 Sub(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// Steps a particle along the tangent around the local z axis, then corrects its distance from the
// centre. The returned value is the difference between the corrected and the old position.
struct Vortex {
    Tessarine::Core::Matrix44 world;
    float radius = 1, spreadRadians = 0, scale = 1, angleScale = 1, randomness = 0, outward = 0, timeDelta = 1;
    V4 life = {1, 1, 1, 1};

    V3 Displacement(const V3& position, float remaining, float lifespan, uint32_t index) const
    {
        if (!(radius > 0.0f)) return {0, 0, 0};
        const auto inverse = Tessarine::Core::MatrixInverse(nullptr, world);
        const V3 q = Point(position, inverse);
        const float d = Length(q);
        const float s = Saturate(1.0f - d / radius) * LifeFactor(life, remaining, lifespan);
        const float axial = std::sqrt(q[0] * q[0] + q[1] * q[1]);
        // On the axis there is no tangent, and the division by axial below would be by zero.
        if (!(s > 0.0f) || !(axial > 0.0f)) return {0, 0, 0};
        const float k2 = 1.0f / 2147483648.0f;
        // Without spread this is (0, 1, 0), and the direction becomes (ry, -rx, 0): a particle at
        // local (1, 0, 0) heads for -y. Spread tilts the path differently for each index.
        const V3 b = Normalised({spreadRadians * float(Hash(index * 13u + 1337u)) * k2,
                                 spreadRadians * float(Hash(index * 23u + 31271u)) * k2 + 1.0f,
                                 spreadRadians * float(Hash(index * 7u + 19u)) * k2});
        const float rx = q[0] / axial, ry = q[1] / axial;
        const V3 direction = Normalised(Turn({ry * b[1], -rx * b[1], rx * b[0] - ry * b[2]}, world));
        // Makes speed change with distance from the centre. The floor at zero lets a negative
        // angleScale bring the outer region to rest but not turn it backwards.
        const float k = std::max(1.0f + d * angleScale, 0.0f);
        const float a = s * scale * timeDelta * (1.0f + randomness * (Unit(Hash(index)) - 1.0f));
        const V3 p1 = Add(position, Scaled(direction, a * k));
        const V3 l1 = Point(p1, inverse);
        // A straight tangent step drifts outwards, so o is the new point pulled back to the old
        // distance d. From (1, 0, 0), a step of 0.75 reaches (1, -0.75, 0) and o is (0.8, -0.6,
        // 0). Outward 0 uses o, and 1 keeps the whole step.
        const V3 o = Scaled(Normalised(l1), d);
        const V3 l2 = Add(o, Scaled(Sub(l1, o), outward));
        return Sub(Point(l2, world), position);
    }
};

struct Primitive {
    Tessarine::Core::Matrix44 world;
    float radius = 1, scale = 1, randomness = 0, weight = 1, velocityRandomness = 0, timeDelta = 1;
    int mode = 1, type = 0, blend = 0;
    V4 life = {1, 1, 1, 1};

    // Gives the point, in local space, that a particle at q is drawn to on a shape of unit size.
    // An unknown type aims at the centre.
    V3 Target(const V3& q, uint32_t index) const
    {
        auto clamp1 = [](float v) { return std::clamp(v, -1.0f, 1.0f); };
        switch (type) {
        case 0: return Normalised(q);
        case 1: {
            float faces[3];
            // Distance to the nearer face plane on each axis; the smallest decides which face to
            // snap to, and ties go to the later axis. For (0.5, 0.2, -0.9) they are 0.5, 0.8 and
            // 0.1, so the target is (0.5, 0.2, -1).
            for (int a = 0; a < 3; ++a) faces[a] = std::min(std::fabs(q[a] + 1.0f), std::fabs(1.0f - q[a]));
            int axis = 0;
            if (faces[1] <= faces[0]) axis = 1;
            if (faces[2] <= faces[axis]) axis = 2;
            V3 t = q;
            t[axis] = q[axis] < 0.0f ? -1.0f : 1.0f;
            return {clamp1(t[0]), clamp1(t[1]), clamp1(t[2])};
        }
        case 2: {
            const float l = std::sqrt(q[0] * q[0] + q[2] * q[2]);
            return l > 0.0f ? V3{q[0] / l, clamp1(q[1]), q[2] / l} : V3{0, clamp1(q[1]), 0};
        }
        case 3: return {clamp1(q[0]), clamp1(q[1]), clamp1(std::clamp(q[2], -0.001f, 0.001f))};
        case 4: {
            // Grid lines lie 0.1 apart and truncation picks the one towards zero. Only the
            // coordinate closer to its line snaps: (0.23, 0.58) in x and z becomes (0.2, 0.58).
            const float gx = std::trunc(q[0] * 10.0f) * 0.1f, gz = std::trunc(q[2] * 10.0f) * 0.1f;
            const V3 t = std::fabs(gx - q[0]) < std::fabs(gz - q[2]) ? V3{gx, 0, q[2]} : V3{q[0], 0, gz};
            return {clamp1(t[0]), 0, clamp1(t[2])};
        }
        case 5: {
            V3 g, d;
            for (int a = 0; a < 3; ++a) {
                g[a] = std::trunc(q[a] * 10.0f) * 0.1f;
                d[a] = std::fabs(g[a] - q[a]);
            }
            // A line of the lattice fixes two coordinates and leaves one free. The free one is the
            // axis farthest from its grid value, so distances of 0.03, 0.08 and 0.05 leave y free.
            V3 t = d[1] < d[0] && d[2] < d[0] ? V3{q[0], g[1], g[2]}
                   : d[2] < d[1]              ? V3{g[0], q[1], g[2]}
                                              : V3{g[0], g[1], q[2]};
            return {clamp1(t[0]), clamp1(t[1]), clamp1(t[2])};
        }
        case 6: return {Signed(Hash(index * 971u + 237u)), 0, Signed(Hash(index * 697u + 1391u))};
        case 7: {
            const V3 n = Normalised(q);
            const float pi = 3.14159265358979f;
            float a = std::acos(std::clamp(n[1], -1.0f, 1.0f));
            const float b = std::atan2(n[2], n[0]);
            // Rounds the angle from the +y pole down to a multiple of 9 degrees, so particles
            // gather on rings: 50 degrees becomes 45.
            a = std::floor(a * 20.0f / pi) * pi / 20.0f;
            return {std::sin(a) * std::cos(b), std::cos(a), std::sin(a) * std::sin(b)};
        }
        default: return {0, 0, 0};
        }
    }

    // The strength s and the step D.
    void Step(const V3& position, uint32_t index, float factor, float& s, V3& step) const
    {
        s = 0.0f;
        step = {0, 0, 0};
        V3 q = Point(position, Tessarine::Core::MatrixInverse(nullptr, world));
        const uint32_t seeds[3] = {index * 97u + 37u, index * 197u + 1091u, index * 297u + 98711u};
        for (int a = 0; a < 3; ++a) q[a] += randomness * Signed(Hash(seeds[a]));
        const V3 target = Point(Target(q, index), world);
        const float dist = Length(Sub(target, position));
        if (!(radius > 0.0f)) return;
        s = factor * Saturate(1.0f - dist / radius) * std::clamp(weight, 0.0f, 1.0f);
        if (!(dist > 0.001f) || (mode != 0 && mode != 1)) return;
        V3 direction = Scaled(Sub(position, target), 1.0f / dist);
        if (mode == 1) direction = Scaled(direction, -1.0f);
        const float amount =
            s * scale * timeDelta * (1.0f + velocityRandomness * (Unit(Hash(index)) - 1.0f));
        // The step is limited to the remaining distance, so an attracted particle lands on its
        // target and does not overshoot it.
        step = Scaled(direction, std::min(dist, amount));
    }

    // The affector velocity entry after the kernel, from its entry before.
    V3 Combine(const V3& position, float remaining, float lifespan, uint32_t index, const V3& before) const
    {
        float s = 0.0f;
        V3 step;
        Step(position, index, LifeFactor(life, remaining, lifespan), s, step);
        const V3 d = Scaled(step, s);
        if (blend == 0) return Add(before, d);
        if (blend == 1) return Add(before, Scaled(Sub(step, before), s));
        if (blend == 2) return Length(d) > Length(before) ? d : before;
        return before;
    }
};

// 4D value noise of the turbulence affector.
inline float TurbulenceNoise(const V3& x, float w)
{
    const float p[4] = {x[0], x[1], x[2], w};
    int c[4];
    float u[4];
    for (int a = 0; a < 4; ++a) {
        const float cell = std::floor(p[a]);
        const float f = p[a] - cell;
        c[a] = int(cell);
        u[a] = f * f * (3.0f - 2.0f * f);
    }
    const int n = c[0] + 57 * c[1] + 113 * c[2] + 231 * c[3];
    float sum = 0.0f;
    for (int corner = 0; corner < 16; ++corner) {
        // The four bits of corner select the lower or upper side on each axis, and the hash input
        // uses the same multipliers as n, so neighbouring cells agree on their shared corners. A
        // negative sum converts to uint32_t by wrapping.
        const int o[4] = {corner & 1, (corner >> 1) & 1, (corner >> 2) & 1, (corner >> 3) & 1};
        float weight = 1.0f;
        for (int a = 0; a < 4; ++a) weight *= o[a] ? u[a] : 1.0f - u[a];
        const uint32_t h = Hash(uint32_t(n + o[0] + 57 * o[1] + 113 * o[2] + 231 * o[3]));
        sum += (1.0f - float(h) * (1.0f / 1073741824.0f)) * weight;
    }
    return sum;
}

// Adds three octaves, each at double the frequency and half the weight of the one before. Taking
// absolute values makes the sum run from 0 to 1.75. Time is the fourth noise coordinate, so the
// pattern changes in place.
inline float TurbulenceSum(const V3& p, float rate, float t)
{
    return std::fabs(TurbulenceNoise(p, rate * t)) + std::fabs(0.5f * TurbulenceNoise(Scaled(p, 2.0f), 2.0f * rate * t)) +
           std::fabs(0.25f * TurbulenceNoise(Scaled(p, 4.0f), 4.0f * rate * t));
}

struct Turbulence {
    // Its own mode is ignored: the other modes pass through a copy with this struct's mode set,
    // and mode 3 does not use it.
    Velocity range; // world, radii, spread, scale, randomness, timeDelta, shape, life
    int mode = 3;
    float noiseScale = 1, threshold = 0, time = 0;

    // Opens where the noise exceeds threshold: a sum of 0.9 over a threshold of 0.6 gives 0.3 /
    // 0.4 = 0.75. A threshold of exactly 1 would divide by zero, so it becomes a plain on or off
    // test.
    float Gate(const V3& p) const
    {
        const float sum = TurbulenceSum(p, 0.1f, time);
        const float span = 1.0f - threshold;
        if (span == 0.0f) return sum > threshold ? 1.0f : 0.0f;
        return Saturate(Saturate(sum - threshold) / span);
    }

    V3 Displacement(const V3& position, float remaining, float lifespan, uint32_t index) const
    {
        // These modes keep the ordinary velocity push and only multiply it by the gate. The noise
        // is sampled at the particle-space position, so the pattern does not move with the
        // affector.
        if (mode != 3) {
            Velocity v = range;
            v.mode = mode;
            const V3 p = Scaled(position, noiseScale);
            return Scaled(v.Displacement(position, remaining, lifespan, index), Gate(p));
        }
        const V3 q = Point(position, Tessarine::Core::MatrixInverse(nullptr, range.world));
        float d = Length(q);
        if (range.shape == 1) d = std::sqrt(q[1] * q[1] + q[2] * q[2]);
        else if (range.shape == 2) d = std::fabs(q[2]);
        const float falloff = Saturate(1.0f - (d - range.inner) / (range.outer - range.inner));
        const V3 p = Scaled(position, noiseScale);
        const float s = LifeFactor(range.life, remaining, lifespan) * falloff * Gate(p);
        if (!(s > 0.0f)) return {0, 0, 0};
        // The two angles sample the same noise at different shifts so that they vary separately,
        // and at a fifth of the gate's frequency so that neighbouring particles head in similar
        // directions.
        const float a = 6.21f * TurbulenceSum(Add(Scaled(p, 0.2f), {0.3f, 0.3f, 0.3f}), 0.3f, time);
        const float b = 6.21f * TurbulenceSum(Add(Scaled(p, 0.2f), {0.7f, 0.7f, 0.7f}), 0.3f, time);
        const V3 direction =
            Normalised(Turn({std::sin(a) * std::cos(b), std::sin(a) * std::sin(b), std::cos(a)}, range.world));
        return Scaled(direction,
                      s * range.scale * range.timeDelta * (1.0f + range.randomness * (Unit(Hash(index)) - 1.0f)));
    }
};

struct Shockwave {
    Tessarine::Core::Matrix44 world;
    float radius = 1, waveSize = 1, waveDelay = 2, travelSpeed = 1, waveOffset = 1, time = 0, timeDelta = 1;
    V4 life = {1, 1, 1, 1};

    // Keeps the sign of the input, so -1.25 gives -0.25. In Displacement a negative phase is
    // therefore cut to 0 and causes no motion, where a floor-based fraction would produce a wave.
    static float SignedFraction(float v)
    {
        const float f = std::fabs(v) - std::floor(std::fabs(v));
        return v < 0.0f ? -f : f;
    }

    // Follows the particle through eight substeps of the past update, moving it along its local
    // radius and measuring its distance afresh each time, because the wave's phase depends on that
    // distance. The falloff f stays that of the starting point.
    V3 Displacement(const V3& position, float remaining, float lifespan) const
    {
        if (!(radius > 0.0f)) return {0, 0, 0};
        const V3 start = Point(position, Tessarine::Core::MatrixInverse(nullptr, world));
        const float f = Saturate(1.0f - Length(start) / radius);
        if (!(f > 0.0f)) return {0, 0, 0};
        const float period = waveDelay + 1.0f, dt = timeDelta;
        V3 x = start;
        for (int k = 0; k < 8; ++k) {
            const float s = float(k) / 8.0f, t = time - dt + s * dt, l = Length(x);
            if (!(l > 0.0f)) break;
            // One period is a wave of length 1 followed by waveDelay of rest. With waveDelay 2 the
            // period is 3, so a fraction of 0.2 gives u = 0.6, and fractions from one third
            // upwards saturate at 1.
            const float u =
                Saturate(period * SignedFraction((t * travelSpeed - l * waveSize + waveOffset * period) / period));
            // An envelope that is 0 at both ends of the wave and 1 over its middle third. It also
            // removes motion during the rest, where u is 0 or 1.
            const float e = std::min(3.0f * (0.5f - std::fabs(u - 0.5f)), 1.0f);
            // Puts the life curve at the substep's own moment, not at the end of the update, using
            // the same cubic as LifeFactor.
            const float span = lifespan - (1.0f - s) * dt;
            const float age = 1.0f - Saturate(span > 0.0f ? remaining / span : 0.0f);
            const float g = 1.0f - age;
            const float curve = life[0] * g * g * g + life[1] * 3 * age * g * g + life[2] * 3 * g * age * age +
                                life[3] * age * age * age;
            x = Add(x, Scaled(x, (1.0f / l) * -std::cos(3.0f * 3.14159265358979f * u) * e * waveSize * f * (dt / 8.0f) *
                                     curve));
        }
        return Sub(Point(x, world), position);
    }
};

struct Scale {
    Tessarine::Core::Matrix44 world;
    float inner = 0, outer = 1, amount = 1, randomness = 0, timeDelta = 1;
    int shape = 0, blend = 0;
    V4 life = {1, 1, 1, 1};

    // Returns the new size from the current one, c. With c = 1, target 3, factor 0.5 and timeDelta
    // 1: blend 0 gives 2, blend 1 gives 2.5, and blend 2 gives -0.5, floored to 0. Blend 3 can
    // only enlarge and gives 2; blend 4 can only shrink and leaves 1.
    float NewScale(const V3& position, float remaining, float lifespan, uint32_t index, float c) const
    {
        const float target = std::max(amount * (1.0f + randomness * (Unit(Hash(index)) - 1.0f)), 0.0f);
        const V3 p = Point(position, Tessarine::Core::MatrixInverse(nullptr, world));
        float d = Length(p);
        if (shape == 1) d = std::sqrt(p[1] * p[1] + p[2] * p[2]);
        else if (shape == 2) d = std::fabs(p[2]);
        const float falloff = Saturate(1.0f - (d - inner) / (outer - inner));
        const float factor = Saturate(falloff * LifeFactor(life, remaining, lifespan));
        float w = c;
        switch (blend) {
        case 0: w = c + (target - c) * factor; break;
        case 1: w = c + factor * target * timeDelta; break;
        case 2: w = c - factor * target * timeDelta; break;
        case 3: w = c + (std::max(target, c) - c) * factor; break;
        case 4: w = c + (std::min(target, c) - c) * factor; break;
        default: break;
        }
        return std::max(w, 0.0f);
    }
};

// The field affector through a uniform velocity field v (2D: v.z unused):
// 20 trace steps of v dt 0.05 move uv by v dt, so the offset in the box's
// units is 2 v dt (y negated for a volume).
struct UniformField {
    Tessarine::Core::Matrix44 world; // the field's box in particle space
    V3 velocity = {0, 0, 0};
    bool volume = false;
    float scale = 1, randomness = 0, timeDelta = 1;
    V4 life = {1, 1, 1, 1};

    V3 Displacement(const V3& position, float remaining, float lifespan, uint32_t index) const
    {
        const V3 l = Point(position, Tessarine::Core::MatrixInverse(nullptr, world));
        float e = 1e9f;
        // Finds the smallest distance to a side of the box, negative outside. A flat field ignores
        // z, so depth does not fade it.
        for (int a = 0; a < (volume ? 3 : 2); ++a) {
            const float u = l[a] * 0.5f + 0.5f;
            e = std::min(e, std::min(u, 1.0f - u));
        }
        // Full strength inside the box, fading to nothing 0.05 texture units outside it: e =
        // -0.025 gives 0.5.
        const float fade = 1.0f - Saturate(-20.0f * e);
        V3 d = {2.0f * velocity[0] * timeDelta, 2.0f * velocity[1] * timeDelta * (volume ? -1.0f : 1.0f),
                volume ? 2.0f * velocity[2] * timeDelta : 0.0f};
        const float k = fade * LifeFactor(life, remaining, lifespan) * scale *
                        (1.0f + randomness * (Unit(Hash(index)) - 1.0f));
        // Turned but not normalised, so the size of the box in particle space scales the movement.
        return Scaled(Turn(d, world), k);
    }
};

// ---- particle modulators and displacement nodes

// A modulator's texture coordinate for a source (x, y, z, w) through the
// inverse of its node's world matrix (row vectors): planar XY, planar XZ
// (and any unknown mapping) or spherical, whose divisors are 6.28 and 3.14.
inline std::array<float, 2> ModulatorCoordinate(const V4& source, const Tessarine::Core::Matrix44& inverse,
                                                uint32_t mapping)
{
    // The source's w multiplies the translation row, so a source with w = 1 is shifted by the
    // node's position. ModulatorSource sets it for velocities and ages too, which lets the node
    // slide their range across the image.
    float q[3];
    for (int c = 0; c < 3; ++c)
        q[c] = source[0] * inverse.m[0][c] + source[1] * inverse.m[1][c] + source[2] * inverse.m[2][c] +
               source[3] * inverse.m[3][c];
    const float a = q[0], b = q[1], c = q[2];
    if (mapping == 0) return {a * 0.5f + 0.5f, b * 0.5f + 0.5f};
    if (mapping == 2)
        return {-std::atan2(a, c) * 0.159235671f, std::atan2(b, std::sqrt(a * a + c * c)) * 0.318471342f};
    return {a * 0.5f + 0.5f, c * 0.5f + 0.5f};
}

// The quantity a modulator maps: position, velocity, the fraction of life
// elapsed, or the seconds since birth (any other source).
inline V4 ModulatorSource(uint32_t type, const V3& position, const V3& velocity, float remaining, float lifespan)
{
    if (type == 0) return {position[0], position[1], position[2], 1};
    if (type == 1) return {velocity[0], velocity[1], velocity[2], 1};
    // A scalar source travels in x alone. A lifespan of zero or less counts as fully elapsed.
    if (type == 2) return {1.0f - Saturate(lifespan > 0.0f ? remaining / lifespan : 0.0f), 0, 0, 1};
    return {lifespan - remaining, 0, 0, 1};
}

// Blend 0 gives a factor of 1 whatever the image holds, and blend 1 gives the image value itself.
// Blend 0.5 with image 0.2 gives 0.6.
inline float ModulatorFactor(float blend, float image) { return 1.0f + blend * (image - 1.0f); }

// Image displacement: the offset a colour gives in each colour mode (bump
// XY takes the luminance slopes one texel apart), then its blend into the
// offset already there.
inline V3 ImageDisplacementOffset(int mode, const V4& image, float slopeX, float slopeY)
{
    switch (mode) {
    case 0: return {0, 0, 0.3333f * (image[0] + image[1] + image[2])};
    case 1: return {image[0], image[1], image[2]};
    case 2: return {0, 0, image[3]};
    // Recentres colours so that mid grey, 0.5, means no offset and darker values move the other
    // way.
    case 3: return {image[0] * 2 - 1, image[1] * 2 - 1, image[2] * 2 - 1};
    case 4: return {slopeX, slopeY, 0};
    default: return {0, 0, 0};
    }
}

// With e = 2, d = 6 and amount 0.5, modes 0 to 3 give 12, 5, -1 and 4. Mode 4 also weights by the
// clamped alpha, so alpha 0.5 gives 3. Mode 0 does not use amount, and an unknown mode keeps e.
inline V3 BlendDisplacement(int mode, const V3& e, const V3& d, float imageAlpha, float amount)
{
    V3 r = e;
    for (int c = 0; c < 3; ++c) {
        switch (mode) {
        case 0: r[c] = e[c] * d[c]; break;
        case 1: r[c] = e[c] + d[c] * amount; break;
        case 2: r[c] = e[c] - d[c] * amount; break;
        case 3: r[c] = e[c] + (d[c] - e[c]) * amount; break;
        case 4: r[c] = e[c] + (d[c] - e[c]) * Saturate(imageAlpha) * amount; break;
        default: break;
        }
    }
    return r;
}

// Displace to shape: x and y scaled read as longitude and latitude on the
// unit sphere the world matrix places; the offset moves towards it.
inline V3 MappingDisplacement(const V3& position, const V3& e, float scaleX, float scaleY, float blend,
                              const Tessarine::Core::Matrix44& world)
{
    const float theta = position[0] * scaleX, phi = position[1] * scaleY;
    const V3 p = Point({std::cos(phi) * std::sin(theta), std::sin(phi), std::cos(phi) * std::cos(theta)}, world);
    V3 r;
    // The goal is an offset that carries position onto the sphere, so position is subtracted
    // before blending. From the origin with an identity world, the sphere point is (0, 0, 1), and
    // blend 0.5 without an earlier offset gives (0, 0, 0.5).
    for (int c = 0; c < 3; ++c) r[c] = e[c] + (p[c] - position[c] - e[c]) * blend;
    return r;
}

// ---- end of particle modulators and displacement nodes

// ---- SPH affector: the force model and the pressure-only repulsion.
struct SPH {
    float h = 0.1f;          // the cell size after the area scale
    float area = 1.0f;       // the reciprocal area scale
    float pressure = 15.0f;
    float viscosity = 0.0f;
    float restDensity = 0.1f; // already floored
    float maxForce = 100.0f;
    float gravity = 0.0f;
    float dampening = 0.0f; // already times the step
    float step = 0.25f;

    // The smoothing weight of a pair in the neighbour-list models.
    float Kernel(const V3& a, const V3& b) const
    {
        V3 d{(a[0] - b[0]) * area, (a[1] - b[1]) * area, (a[2] - b[2]) * area};
        // One minus the squared distance over h squared, cut off at zero, then squared: with area
        // 1, a pair at half of h has weight 0.75 * 0.75 = 0.5625.
        const float t = std::max(h * h - (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 0.0f) / (h * h);
        return t * t;
    }
    // The displacement of the inter-particle force over the listed
    // neighbours j of particle i.
    template <class List>
    V3 Repulsion(const V3& xi, const List& neighbours) const
    {
        V3 sum{0, 0, 0};
        int count = 0;
        for (const V3& xj : neighbours) {
            const V3 d{xj[0] - xi[0], xj[1] - xi[1], xj[2] - xi[2]};
            const float r = Length(d);
            // The lower limit drops coincident points, including the particle itself if it is in
            // the list, before the division by r.
            if (r > 0.0005f && r < h) {
                // d points at the neighbour and the factor is negative, so the sum pushes away.
                // With h 0.1, r 0.05 and the other defaults, one neighbour contributes 0.5625, and
                // pressure 15 makes that about 8.44.
                const float w = Kernel(xi, xj) * (-0.1f / restDensity) / r;
                for (int a = 0; a < 3; ++a) sum[a] += d[a] * w;
                ++count;
            }
        }
        return count > 0 ? Scaled(sum, pressure) : V3{0, 0, 0};
    }
    // The force model's new velocity of particle p over every other
    // particle within h (positions x, velocities v), life factor w.
    template <class Points>
    V3 Velocity(size_t p, const Points& x, const Points& v, float w) const
    {
        // Pressure and viscosity both fade linearly to zero at h. Particles at the same place get
        // no pressure, as there is no direction, but viscosity still draws their velocities
        // together.
        V3 force{0, 0, 0};
        for (size_t q = 0; q < x.size(); ++q) {
            if (q == p) continue;
            const V3 d{x[p][0] - x[q][0], x[p][1] - x[q][1], x[p][2] - x[q][2]};
            const float r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            if (r2 >= h * h) continue;
            const float r = std::sqrt(r2);
            for (int a = 0; a < 3; ++a) {
                if (r > 0.0f) force[a] += d[a] / r * (h - r) * pressure;
                force[a] -= (v[p][a] - v[q][a]) * viscosity * (h - r);
            }
        }
        const float m = Length(force);
        // Shortens the particle force to maxForce without turning it. Gravity is added afterwards
        // and is not limited.
        if (m > maxForce) force = Scaled(force, maxForce / m);
        V3 out;
        for (int a = 0; a < 3; ++a) {
            const float g = a == 1 ? -gravity : 0.0f;
            const float target = v[p][a] * (1.0f - dampening) + (force[a] + g) * step;
            // Moves from the old velocity to the computed one by w, so a life factor of 0 leaves
            // the particle unchanged.
            out[a] = v[p][a] + w * (target - v[p][a]);
        }
        return out;
    }
};

// ---- FLIP fluid write-back: a particle's new velocity from a solved grid
// over the affector's box (identity frames), as the PIC and FLIP kernels
// take it. cells holds x, y, z, w per cell, rows of n along x, then y, z.

struct FlipWriteBack {
    int n = 8;
    // Borrowed, and must hold n * n * n cells before Pic or Flip is called; Cell does not test for
    // null.
    const std::vector<V4>* cells = nullptr;
    float velocityAmount = 1.0f;
    float blendWeight = 1.0f;

    V4 Cell(int x, int y, int z) const
    {
        // Corners outside the grid read as empty. Their zero weight makes Pic skip them, while
        // Flip counts them as no change.
        if (x < 0 || y < 0 || z < 0 || x >= n || y >= n || z >= n) return {0, 0, 0, 0};
        return (*cells)[(size_t(z) * n + y) * n + x];
    }
    bool AtBorder(const int b[3]) const
    {
        // Counts any lower corner in the outermost layers as border: with n = 8, only indices 1 to
        // 5 on every axis are interior.
        for (int a = 0; a < 3; ++a)
            if (b[a] <= 0 || b[a] >= n - 2) return true;
        return false;
    }
    // PIC: the grid velocity (cells normalised by their weight), the border
    // and speed-floor rules, blended towards.
    V3 Pic(const V3& position, const V3& old) const { return Apply(position, old, true); }
    // FLIP: the old velocity plus the grid's change, none at the border.
    V3 Flip(const V3& position, const V3& old) const { return Apply(position, old, false); }

private:
    V3 Apply(const V3& position, const V3& old, bool pic) const
    {
        int b[3];
        float f[3];
        for (int a = 0; a < 3; ++a) {
            // Maps the box from -1..1 to 0..n, so with n = 8 a position of 0.1 gives 4.4: lower
            // corner 4 and fraction 0.4.
            const float g = (position[a] * 0.5f + 0.5f) * float(n);
            b[a] = int(std::floor(g));
            f[a] = g - std::floor(g);
        }
        V3 sum{0, 0, 0};
        float weights = 0.0f;
        for (int k = 0; k < 8; ++k) {
            const int o[3] = {k & 1, (k >> 1) & 1, (k >> 2) & 1};
            const V4 c = Cell(b[0] + o[0], b[1] + o[1], b[2] + o[2]);
            float w = 1.0f;
            for (int a = 0; a < 3; ++a) w *= o[a] ? f[a] : 1.0f - f[a];
            // Empty cells are left out of both the sum and the weights, so a particle at the
            // fluid's edge averages filled cells and is not slowed by empty ones. The test also
            // protects the division by c[3].
            if (pic && !(c[3] > 1e-4f)) continue;
            for (int a = 0; a < 3; ++a) sum[a] += (pic ? c[a] / c[3] : c[a]) * w;
            weights += w;
        }
        V3 v;
        // Pic divides by the weight found. The floor of 0.02 lets the result fade when almost
        // nothing was found, instead of magnifying it. For Flip the eight weights add up to 1.
        for (int a = 0; a < 3; ++a) v[a] = sum[a] / std::max(weights, 0.02f) * velocityAmount;
        const bool border = AtBorder(b);
        V3 out = old;
        if (!pic) {
            const float weight = border ? 0.0f : blendWeight;
            for (int a = 0; a < 3; ++a) out[a] += weight * v[a];
            return out;
        }
        // At the border the grid value is replaced by the old velocity, slowed by 5 percent.
        if (border)
            for (int a = 0; a < 3; ++a) v[a] = old[a] * 0.95f;
        auto length = [](const V3& x) { return std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]); };
        // Stops the grid from draining motion: the new speed is at least 0.8 of the old. With an
        // old speed of 10 and a grid speed of 5, the direction comes from the grid and the speed
        // becomes 8. A nearly still grid has no usable direction, so the old velocity is kept.
        const float speed = length(v), s = std::max(0.8f * length(old), speed);
        if (speed < 1e-4f) v = old;
        else if (speed > 1e-5f)
            for (int a = 0; a < 3; ++a) v[a] = v[a] / speed * s;
        for (int a = 0; a < 3; ++a) out[a] += blendWeight * (v[a] - old[a]);
        return out;
    }
};

} // namespace TessTest::AffectorReference
