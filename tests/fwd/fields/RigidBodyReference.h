/*
 * Advances a set of oriented boxes by one substep on the CPU, giving the tests values to hold the
 * GPU results against. FromBody widens a shared Body into a State; Substep then takes all states
 * through BeginStep, the overlapping pairs through Solve, and all states through TimeStep. Force
 * and torque travel between these phases inside the State: BeginStep overwrites them, Solve adds
 * to them, and TimeStep integrates and resets them, so the order matters. Ground and box contacts
 * both come from points sampled on a box's surface and weighted by their depth.
 */
#pragma once
// A CPU reference of the rigid-body solver's substep: the ground response
// and gravity ("BeginStepRigidBodies"), the contacts with neighbours whose
// bounding spheres overlap ("SolveRigidBodies", neighbours in index order)
// and the integration ("TimeStepRigidBodies"), written from the rules the
// solver follows, in double precision.

#include "fwd/shaders/fields/RigidBodyShared.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace RigidBodyReference {

using Body = Tessarine::Fwd::ShaderShared::RigidBody;
using V3 = std::array<double, 3>;
using Q4 = std::array<double, 4>; // x, y, z, w

template <class F3> V3 Get(const F3& v) { return {v.x, v.y, v.z}; }
// The casts are needed, as braces do not allow narrowing from double to float.
inline void Put(Tessarine::Fwd::ShaderShared::RigidBodyFloat3& v, const V3& a)
{
    v = {float(a[0]), float(a[1]), float(a[2])};
}
inline Q4 GetQ(const Tessarine::Fwd::ShaderShared::RigidBodyFloat4& q) { return {q.x, q.y, q.z, q.w}; }

inline V3 Add(const V3& a, const V3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline V3 Sub(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline V3 Mul(const V3& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
inline double Dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline double Length(const V3& a) { return std::sqrt(Dot(a, a)); }
inline V3 Cross(const V3& a, const V3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// Needs a vector of non-zero length.
inline V3 Normalize(const V3& a) { return Mul(a, 1.0 / Length(a)); }

// Computes v + 2u x (u x v + wv), which is a rotation only for a unit quaternion. A quarter turn
// about z, (0, 0, 0.707, 0.707), takes (1, 0, 0) to (0, 1, 0).
inline V3 Rotate(const Q4& q, const V3& v)
{
    const V3 u = {q[0], q[1], q[2]};
    return Add(v, Mul(Cross(u, Add(Cross(u, v), Mul(v, q[3]))), 2.0));
}
// The conjugate undoes the rotation as long as the quaternion has unit length.
inline V3 RotateBack(const Q4& q, const V3& v) { return Rotate({-q[0], -q[1], -q[2], q[3]}, v); }

// The product turns by b first and then by a.
inline Q4 Multiply(const Q4& a, const Q4& b)
{
    const V3 av = {a[0], a[1], a[2]}, bv = {b[0], b[1], b[2]};
    const V3 v = Add(Add(Mul(bv, a[3]), Mul(av, b[3])), Cross(av, bv));
    return {v[0], v[1], v[2], a[3] * b[3] - Dot(av, bv)};
}

// Unpacks k into a point on the cube from -1 to 1: three bits each for the 8 by 8 grid, bit 6 for
// the side, and the rest for the face's axis. So k = 199 gives a = 7, b = 0, s = -1, f = 1, the
// corner (1, -1, -1).
inline V3 LocalSample(unsigned k)
{
    const double a = k & 7, b = (k >> 3) & 7, s = (k & 64) ? -1.0 : 1.0;
    const unsigned f = k >> 7;
    const double u = -1.0 + 2.0 * a / 7.0, w = -1.0 + 2.0 * b / 7.0;
    return f == 0 ? V3{s, u, w} : f == 1 ? V3{u, s, w} : V3{u, w, s};
}

// Vectors are in world space, except that h holds the half extents along the box's own axes and w
// is the spin in the box's own frame. FromBody fills the members by position, so their order must
// match it.
struct State {
    V3 x, v, w, force, torque, h;
    Q4 q;
    double radius;
    unsigned flags;
};

inline State FromBody(const Body& b)
{
    return {Get(b.m_position), Get(b.m_velocity), Get(b.m_angularVelocity), Get(b.m_force),
            Get(b.m_torque),   Get(b.m_size),     GetQ(b.m_rotQuat),        b.m_radius,
            b.m_flags};
}

inline V3 Sample(const State& s, unsigned k)
{
    const V3 l = LocalSample(k);
    return Add(s.x, Rotate(s.q, {s.h[0] * l[0], s.h[1] * l[1], s.h[2] * l[2]}));
}

inline double BoxDistance(const V3& p, const State& box)
{
    const V3 l = RotateBack(box.q, Sub(p, box.x));
    V3 e;
    for (int a = 0; a < 3; ++a) e[a] = std::fabs(l[a]) - box.h[a];
    const V3 outside = {std::max(e[0], 0.0), std::max(e[1], 0.0), std::max(e[2], 0.0)};
    return Length(outside) + std::min(std::max(e[0], std::max(e[1], e[2])), 0.0);
}

constexpr double kTorqueBias = 0.00001;
constexpr unsigned kInitialState = RIGID_BODY_FLAG_INITIAL_STATE;

inline void BeginStep(State& b, double mass, double gravity, double dt)
{
    // Overwrites whatever force the body came with.
    b.force = {0, -mass * gravity, 0};
    b.torque = {kTorqueBias, kTorqueBias, kTorqueBias};
    V3 sum = {0, 0, 0};
    double weight = 0;
    for (unsigned k = 0; k < RIGID_BODY_SAMPLES; ++k) {
        const V3 p = Sample(b, k);
        if (p[1] <= 0.01) {
            sum = Add(sum, Mul(p, 0.01 - p[1]));
            weight += 0.01 - p[1];
        }
    }
    if (weight <= 0) return;
    const V3 c = Mul(sum, 1.0 / weight);
    // Samples up to 0.01 above the ground carry weight, but the response starts only when their
    // weighted centre is below 0. A box with its underside at 0.005 gets gravity alone.
    if (!(c[1] < 0)) return;
    // With mass 1, a fall of 2, a centre at -0.04 and a step of 1/240 this is 2.02 * 240 = 484.8,
    // half of which is applied below.
    const double F = mass * (std::max(-b.v[1], 0.0) - 0.5 * c[1]) / dt;
    const V3 f = {0, 0.5 * F, 0};
    b.force = {0, -mass * gravity + 0.5 * F, 0};
    b.torque = Add(Mul(Cross(Sub(c, b.x), f), mass), {kTorqueBias, kTorqueBias, kTorqueBias});
    // Damping comes after F has used the undamped velocity, and only for bodies in contact.
    b.v = Mul(b.v, 0.995);
    b.w = Mul(b.w, 0.995);
    b.flags &= ~kInitialState;
}

// Body i against neighbour j as it was at the substep's start.
inline void Solve(State& b, const State& o, double mass, double dt)
{
    double m = 1e8, weight = 0;
    V3 sum = {0, 0, 0};
    for (unsigned k = 0; k < RIGID_BODY_SAMPLES; ++k) {
        const V3 p = Sample(b, k);
        const double d = BoxDistance(p, o);
        m = std::min(m, d);
        if (d < 0) {
            sum = Add(sum, Mul(p, -d));
            weight += -d;
        }
    }
    if (!(m < 0)) return;
    const V3 c = weight > 0 ? Mul(sum, 1.0 / weight) : V3{0, 0, 0};
    const V3 cl = RotateBack(o.q, Sub(c, o.x));
    const V3 il = RotateBack(o.q, Sub(b.x, o.x));
    // The ray from this body's centre through the contact centre, in the neighbour's frame, where
    // its faces line up with the axes.
    const V3 dir = Normalize(Sub(cl, il));
    double t = -1e300;
    // The slab test: the latest entry over the three axes is where the ray meets the neighbour's
    // box.
    for (int a = 0; a < 3; ++a) t = std::max(t, std::min((o.h[a] - il[a]) / dir[a], (-o.h[a] - il[a]) / dir[a]));
    V3 g;
    for (int a = 0; a < 3; ++a) g[a] = std::fabs((il[a] + t * dir[a]) / o.h[a]);
    // Picks the largest component, the face the ray enters through; (1, 0.3, 0.2) gives axis 0.
    int axis = g[1] < g[0] ? (g[2] < g[0] ? 0 : 2) : (g[2] < g[1] ? 1 : 2);
    V3 unit = {0, 0, 0};
    unit[axis] = cl[axis] > 0 ? 1.0 : -1.0;
    const V3 n = Normalize(Rotate(o.q, unit));
    // The normal points away from the neighbour, so s is the closing speed, and zero when they
    // part. Speeds of 3 and -3 meeting head-on give 6, which turns 3 into -3 in one step.
    const double s = std::max(Dot(Sub(o.v, b.v), n), 0.0);
    const V3 f = Mul(n, s * mass / dt);
    b.force = Add(b.force, f);
    b.torque = Add(b.torque, Mul(Cross(Sub(c, b.x), f), mass));
    // m is negative here, so this moves the body outwards by its deepest penetration.
    b.x = Sub(b.x, Mul(n, m));
    b.flags &= ~kInitialState;
}

inline void TimeStep(State& b, double mass, double dt)
{
    const double speed = Length(b.v);
    V3 force = Sub(b.force, Mul(b.v, 0.15 * mass * speed));
    const double qLength = std::sqrt(b.q[0] * b.q[0] + b.q[1] * b.q[1] + b.q[2] * b.q[2] + b.q[3] * b.q[3]);
    const V3 torque = Sub(b.torque, Mul(Rotate(b.q, b.w), 2.0 * qLength));
    V3 v = b.v;
    // The limit comes after the drag, which still uses the full speed.
    if (speed > 130) v = Mul(v, 130 / speed);
    const V3 a = Mul(force, 1.0 / mass);
    // Two half steps of the same acceleration, with the position moved by the velocity between
    // them.
    const V3 half = Add(v, Mul(a, 0.5 * dt));
    b.x = Add(b.x, Mul(half, dt));
    b.v = Add(half, Mul(a, 0.5 * dt));
    // The spin is kept in the body's frame, so the torque is turned into it first.
    const V3 tb = RotateBack(b.q, torque);
    const V3 wHalf = Add(b.w, Mul(tb, 0.05 * dt));
    const V3 turn = Mul(wHalf, dt);
    const double theta = Length(turn);
    Q4 q = b.q;
    // Avoids dividing by a zero angle; the orientation then stays as it was.
    if (theta > 1e-9) {
        const V3 axis = Mul(turn, std::sin(0.5 * theta) / theta);
        // Multiplying on the right applies the turn about the body's own axes.
        q = Multiply(q, {axis[0], axis[1], axis[2], std::cos(0.5 * theta)});
    }
    const double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    b.q = {q[0] / len, q[1] / len, q[2] / len, q[3] / len};
    b.w = Add(wHalf, Mul(tb, 0.05 * dt));
    b.force = {0, 0, 0};
    b.torque = {kTorqueBias, kTorqueBias, kTorqueBias};
}

// One substep of all bodies; every other body whose bounding sphere
// overlaps is a neighbour (in index order, at most 15).
inline void Substep(std::vector<State>& bodies, double mass, double gravity, double dt)
{
    // Neighbours are read from this copy, so a body's result does not depend on which others were
    // already solved.
    const std::vector<State> start = bodies;
    for (State& b : bodies) BeginStep(b, mass, gravity, dt);
    for (size_t i = 0; i < bodies.size(); ++i) {
        int found = 0;
        for (size_t j = 0; j < bodies.size() && found < RIGID_BODY_MAX_NEIGHBOURS; ++j) {
            if (j == i || start[i].radius <= 0.00001 || start[j].radius <= 0.00001) continue;
            // Written as a negation so that an undefined distance is skipped too. Skipped bodies
            // do not count towards the neighbour limit.
            if (!(Length(Sub(start[i].x, start[j].x)) < start[i].radius + start[j].radius)) continue;
            ++found;
            Solve(bodies[i], start[j], mass, dt);
        }
    }
    for (State& b : bodies) TimeStep(b, mass, dt);
}

} // namespace RigidBodyReference
