/*
 * Computes one step of a grid fluid cell by cell: advection, vorticity forcing, diffusion and
 * pressure projection, each as a free function over Grid. A pass takes its inputs by const
 * reference and returns a new Grid, so passes can be chained in whatever order a test needs.
 * Velocity sits in channels 0 to 2 (0 and 1 in 2D), in grid widths per unit of step where it is
 * advected. Scalars such as divergence, pressure and 2D curl fill all four channels and are read
 * back from channel 0. The 2D passes use slice z = 0 only.
 */
#pragma once
// CPU references of the grid-fluid passes: 3D volumes and 2D targets of
// RGBA cells, integer reads (clamped onto the border or 0 outside, as each
// pass reads), and texture sampling as the GPU does it (texel centres at
// (i + 0.5) / size, bilinear or trilinear between them, clamp or wrap).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace TessTest::FluidReference {

using Cell = std::array<float, 4>;

// Cells are stored with x fastest, then y, then z, and d = 1 makes a 2D target. A grid built with
// sizes starts as zeros.
struct Grid {
    int w = 0, h = 0, d = 1;
    std::vector<Cell> cells;

    Grid() = default;
    Grid(int width, int height, int depth) : w(width), h(height), d(depth), cells(size_t(width) * height * depth) {}

    bool Inside(int x, int y, int z) const { return x >= 0 && y >= 0 && z >= 0 && x < w && y < h && z < d; }
    // No range check: the indices must satisfy Inside. Neighbour reads that may leave the grid go
    // through Zero or Clamped instead.
    Cell& At(int x, int y, int z = 0) { return cells[(size_t(z) * h + y) * w + x]; }
    const Cell& At(int x, int y, int z = 0) const { return cells[(size_t(z) * h + y) * w + x]; }
    Cell Zero(int x, int y, int z = 0) const { return Inside(x, y, z) ? At(x, y, z) : Cell{0, 0, 0, 0}; }
    Cell Clamped(int x, int y, int z = 0) const
    {
        return At(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1), std::clamp(z, 0, d - 1));
    }
    // Linear filtering at normalised coordinates; wrap or clamp addressing.
    Cell Sample(float u, float v, float s = 0.5f, bool wrap = false) const
    {
        // Shifts to texel-centre space: with w = 4, u = 0.5 gives 1.5, halfway between cells 1 and
        // 2. With d = 1 the default s = 0.5 gives exactly 0, so the second slice has weight 0 and
        // 2D sampling stays bilinear.
        const float t[3] = {u * w - 0.5f, v * h - 0.5f, s * d - 0.5f};
        const int size[3] = {w, h, d};
        int i0[3], i1[3];
        float f[3];
        for (int a = 0; a < 3; ++a) {
            const float fl = std::floor(t[a]);
            f[a] = t[a] - fl;
            i0[a] = int(fl);
            i1[a] = i0[a] + 1;
            auto address = [&](int i) {
                // The remainder of a negative index is negative in C++, hence the added size: -1
                // of 4 gives -1, then 3.
                if (wrap) return ((i % size[a]) + size[a]) % size[a];
                return std::clamp(i, 0, size[a] - 1);
            };
            i0[a] = address(i0[a]);
            i1[a] = address(i1[a]);
        }
        Cell out{0, 0, 0, 0};
        // The bits of k choose the lower or upper neighbour on x, y and z; the eight weights sum
        // to 1.
        for (int k = 0; k < 8; ++k) {
            const int x = (k & 1) ? i1[0] : i0[0], y = (k & 2) ? i1[1] : i0[1], z = (k & 4) ? i1[2] : i0[2];
            const float weight =
                    ((k & 1) ? f[0] : 1 - f[0]) * ((k & 2) ? f[1] : 1 - f[1]) * ((k & 4) ? f[2] : 1 - f[2]);
            for (int c = 0; c < 4; ++c) out[c] += weight * At(x, y, z)[c];
        }
        return out;
    }
    // Nearest-cell read without filtering; coordinates off the grid take the border cell.
    Cell Point(float u, float v, float s) const
    {
        return At(std::clamp(int(std::floor(u * w)), 0, w - 1), std::clamp(int(std::floor(v * h)), 0, h - 1),
                  std::clamp(int(std::floor(s * d)), 0, d - 1));
    }
    template <class F>
    void ForEach(F f)
    {
        for (int z = 0; z < d; ++z)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) f(x, y, z);
    }
};

// Linear damping: rate 0.5 and step 0.1 give 0.95. The clamp stops a large rate * step from
// flipping the sign of the field.
inline float Factor(float rate, float step) { return std::clamp(1.0f - rate * step, 0.0f, 1.0f); }

// ---- 3D

// Pressure projection: divergence, Jacobi iterations, gradient step.
inline Grid Project3D(const Grid& u, int iterations, bool walls = false)
{
    // Velocity component a is differenced along axis a only. At a border the clamped neighbour is
    // the cell itself, so the difference there becomes one-sided but keeps the factor 0.5.
    const int n[3] = {u.w, u.h, u.d};
    Grid div(u.w, u.h, u.d);
    div.ForEach([&](int x, int y, int z) {
        const int c[3] = {x, y, z};
        float s = 0;
        for (int a = 0; a < 3; ++a) {
            int p[3] = {x, y, z}, m[3] = {x, y, z};
            p[a] = std::clamp(c[a] + 1, 0, n[a] - 1);
            m[a] = std::clamp(c[a] - 1, 0, n[a] - 1);
            float up = u.At(p[0], p[1], p[2])[a], um = u.At(m[0], m[1], m[2])[a];
            if (walls) {
                // With walls, the outermost layer of cells is solid: the velocity component
                // pointing across it counts as 0, whatever the grid stores there.
                if (p[a] == 0 || p[a] == n[a] - 1) up = 0;
                if (m[a] == 0 || m[a] == n[a] - 1) um = 0;
            }
            s += up - um;
        }
        div.At(x, y, z).fill(0.5f * s);
    });
    Grid p = div;
    if (!walls) {
        // The first iterate reads the divergence itself as the start.
    }
    for (int k = 0; k < iterations; ++k) {
        Grid next(u.w, u.h, u.d);
        // Solves (sum of six neighbours) - 6p = div. Reading p while writing next keeps this a
        // Jacobi step; updating in place would make the result depend on the visiting order.
        next.ForEach([&](int x, int y, int z) {
            const float s = p.Clamped(x + 1, y, z)[0] + p.Clamped(x - 1, y, z)[0] + p.Clamped(x, y + 1, z)[0]
                            + p.Clamped(x, y - 1, z)[0] + p.Clamped(x, y, z + 1)[0] + p.Clamped(x, y, z - 1)[0];
            next.At(x, y, z).fill((s - div.At(x, y, z)[0]) / 6.0f);
        });
        p = next;
    }
    Grid out(u.w, u.h, u.d);
    out.ForEach([&](int x, int y, int z) {
        const int c[3] = {x, y, z};
        const float centre = p.At(x, y, z)[0];
        Cell v = u.At(x, y, z);
        for (int a = 0; a < 3; ++a) {
            int pp[3] = {x, y, z}, mm[3] = {x, y, z};
            pp[a] += 1;
            mm[a] -= 1;
            float plus = p.Clamped(pp[0], pp[1], pp[2])[0], minus = p.Clamped(mm[0], mm[1], mm[2])[0];
            // Cells touching the wall layer, 1 and 6 on an axis of 8, get no flow across it. Only
            // that axis's component is zeroed; the others still take the gradient step, and
            // channel 3 is copied from u.
            const bool low = walls && c[a] == 1, high = walls && c[a] == n[a] - 2;
            if (high) plus = centre;
            if (low) minus = centre;
            v[a] = (low || high) ? 0.0f : u.At(x, y, z)[a] - 0.5f * (plus - minus);
        }
        out.At(x, y, z) = v;
    });
    return out;
}

// True within five cells of a face: for a side of 16 the interior is 5 to 10. If a side has 10
// cells or fewer, the whole grid is band.
inline bool InBand3D(const Grid& g, int x, int y, int z)
{
    return x <= 4 || y <= 4 || z <= 4 || x >= g.w - 5 || y >= g.h - 5 || z >= g.d - 5;
}

// Semi-Lagrangian step: each cell takes the value found upstream, at its centre minus velocity *
// step. The velocity is read by cell index, so both grids should have the same size; cells beyond
// the velocity grid count as still.
inline Grid Advect3D(const Grid& target, const Grid& velocity, float step, float dampening)
{
    Grid out(target.w, target.h, target.d);
    const float damping = Factor(dampening, step);
    out.ForEach([&](int x, int y, int z) {
        const Cell v = velocity.Zero(x, y, z);
        const float b[3] = {float(x) / target.w - v[0] * step + 0.5f / target.w,
                            float(y) / target.h - v[1] * step + 0.5f / target.h,
                            float(z) / target.d - v[2] * step + 0.5f / target.d};
        Cell value = target.Sample(b[0], b[1], b[2]);
        // In the band, channels 0 to 2 come from the velocity grid at the same back-traced point,
        // while channel 3 stays the target's. Damping then applies to both alike.
        if (InBand3D(target, x, y, z)) {
            const Cell s = velocity.Sample(b[0], b[1], b[2]);
            for (int c = 0; c < 3; ++c) value[c] = s[c];
        }
        for (float& c : value) c *= damping;
        out.At(x, y, z) = value;
    });
    return out;
}

// Reads velocity by normalised position, so the grids may differ in size. A negative step traces
// the other way, which MacCormack3D uses for its return trip.
inline Grid AdvectSimple3D(const Grid& target, const Grid& velocity, float step)
{
    Grid out(target.w, target.h, target.d);
    out.ForEach([&](int x, int y, int z) {
        const float u[3] = {(x + 0.5f) / target.w, (y + 0.5f) / target.h, (z + 0.5f) / target.d};
        const Cell v = velocity.Sample(u[0], u[1], u[2]);
        out.At(x, y, z) = target.Sample(u[0] - v[0] * step, u[1] - v[1] * step, u[2] - v[2] * step);
    });
    return out;
}

// The corrected value is the forward result at the cell plus half the round
// trip's error, limited to the eight source cells around the back-trace.
inline Grid MacCormack3D(const Grid& target, const Grid& velocity, float step, const float factors[4])
{
    const Grid forward = AdvectSimple3D(target, velocity, step);
    // Carrying the forward result back would reproduce target if advection were exact; the
    // difference measures the error of both trips, hence the half below.
    const Grid reverse = AdvectSimple3D(forward, velocity, -step);
    Grid out(target.w, target.h, target.d);
    out.ForEach([&](int x, int y, int z) {
        const float u[3] = {(x + 0.5f) / target.w, (y + 0.5f) / target.h, (z + 0.5f) / target.d};
        const Cell v = velocity.Sample(u[0], u[1], u[2]);
        const float b[3] = {u[0] - v[0] * step, u[1] - v[1] * step, u[2] - v[2] * step};
        Cell value;
        // Near the faces the correction is skipped and the plain back-traced sample is kept.
        if (InBand3D(target, x, y, z)) {
            value = target.Sample(b[0], b[1], b[2]);
        } else {
            const int size[3] = {target.w, target.h, target.d};
            float centre[3];
            // Rounds the back-trace to the nearest cell corner, so half-cell offsets land on texel
            // centres. With size 10, b = 0.33 gives 0.3, and the offsets reach 0.25 and 0.35,
            // cells 2 and 3: the same pair linear filtering would use.
            for (int a = 0; a < 3; ++a) centre[a] = std::floor(b[a] * size[a] + 0.5f) / size[a];
            Cell lo{1e30f, 1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f, -1e30f};
            for (int k = 0; k < 8; ++k) {
                const Cell s = target.Point(centre[0] + ((k & 1) - 0.5f) / size[0],
                                            centre[1] + (((k >> 1) & 1) - 0.5f) / size[1],
                                            centre[2] + (((k >> 2) & 1) - 0.5f) / size[2]);
                for (int c = 0; c < 4; ++c) {
                    lo[c] = std::min(lo[c], s[c]);
                    hi[c] = std::max(hi[c], s[c]);
                }
            }
            // Without these limits the correction could overshoot and create values that none of
            // the source cells hold.
            for (int c = 0; c < 4; ++c)
                value[c] = std::clamp(forward.At(x, y, z)[c] + 0.5f * (target.At(x, y, z)[c] - reverse.At(x, y, z)[c]),
                                      lo[c], hi[c]);
        }
        for (int c = 0; c < 4; ++c) value[c] *= factors[c];
        out.At(x, y, z) = value;
    });
    return out;
}

// Vorticity confinement: takes the curl w, then the normalised gradient eta of its length, and
// adds eta x w * step * scale to the velocity. Outside reads as 0, so even a uniform flow of (1,
// 0, 0) has curl z = -0.5 on the y = 0 face, away from the edges.
inline Grid Vorticity3D(const Grid& u, float step, float scale)
{
    Grid w(u.w, u.h, u.d);
    w.ForEach([&](int x, int y, int z) {
        const Cell xp = u.Zero(x + 1, y, z), xm = u.Zero(x - 1, y, z), yp = u.Zero(x, y + 1, z),
                   ym = u.Zero(x, y - 1, z), zp = u.Zero(x, y, z + 1), zm = u.Zero(x, y, z - 1);
        w.At(x, y, z) = {0.5f * ((yp[2] - ym[2]) - (zp[1] - zm[1])), 0.5f * ((zp[0] - zm[0]) - (xp[2] - xm[2])),
                         0.5f * ((xp[1] - xm[1]) - (yp[0] - ym[0])), 0.0f};
    });
    auto length = [](const Cell& c) { return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]); };
    Grid out = u;
    out.ForEach([&](int x, int y, int z) {
        float eta[3] = {0.5f * (length(w.Zero(x + 1, y, z)) - length(w.Zero(x - 1, y, z))),
                        0.5f * (length(w.Zero(x, y + 1, z)) - length(w.Zero(x, y - 1, z))),
                        0.5f * (length(w.Zero(x, y, z + 1)) - length(w.Zero(x, y, z - 1)))};
        const float size = std::sqrt(eta[0] * eta[0] + eta[1] * eta[1] + eta[2] * eta[2]);
        // Where the curl's length is flat there is no direction to normalise; the threshold avoids
        // dividing by zero and leaves a negligible push.
        if (size > 0.00001f)
            for (float& e : eta) e /= size;
        const Cell& c = w.At(x, y, z);
        const float k = step * scale;
        out.At(x, y, z)[0] += (eta[1] * c[2] - eta[2] * c[1]) * k;
        out.At(x, y, z)[1] += (eta[2] * c[0] - eta[0] * c[2]) * k;
        out.At(x, y, z)[2] += (eta[0] * c[1] - eta[1] * c[0]) * k;
    });
    return out;
}

// Jacobi iterations of implicit diffusion; neighbours outside read 0.
inline Grid Diffuse(const Grid& density, float a, float inverseC, int iterations)
{
    // The source term stays the original density in each iteration; only the neighbour sum uses
    // the previous iterate. With zero iterations the density comes back unchanged.
    Grid previous = density;
    for (int k = 0; k < iterations; ++k) {
        Grid next(density.w, density.h, density.d);
        next.ForEach([&](int x, int y, int z) {
            Cell s = {0, 0, 0, 0};
            const int offsets[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
            for (const auto& o : offsets) {
                const Cell n = previous.Zero(x + o[0], y + o[1], z + o[2]);
                for (int c = 0; c < 4; ++c) s[c] += n[c];
            }
            // With a = 1 and inverseC = 1/7, a uniform 7 stays 7 inside a volume, (7 + 42) / 7,
            // but a corner with three neighbours drops to 4 in the first iteration.
            for (int c = 0; c < 4; ++c) next.At(x, y, z)[c] = (density.At(x, y, z)[c] + a * s[c]) * inverseC;
        });
        previous = next;
    }
    return previous;
}

// ---- 2D (d = 1; outside cells read 0 everywhere)

inline Grid Project2D(const Grid& u, int iterations)
{
    Grid div(u.w, u.h, 1);
    div.ForEach([&](int x, int y, int) {
        div.At(x, y).fill(
                0.5f * ((u.Zero(x + 1, y)[0] - u.Zero(x - 1, y)[0]) + (u.Zero(x, y + 1)[1] - u.Zero(x, y - 1)[1])));
    });
    Grid p = div;
    for (int k = 0; k < iterations; ++k) {
        Grid next(u.w, u.h, 1);
        next.ForEach([&](int x, int y, int) {
            // Same scheme as Project3D with four neighbours, but pressure outside is 0 rather than
            // the border cell's own value.
            next.At(x, y).fill(0.25f
                               * (p.Zero(x + 1, y)[0] + p.Zero(x - 1, y)[0] + p.Zero(x, y + 1)[0] + p.Zero(x, y - 1)[0]
                                  - div.At(x, y)[0]));
        });
        p = next;
    }
    Grid out(u.w, u.h, 1);
    out.ForEach([&](int x, int y, int) {
        const Cell& v = u.At(x, y);
        // Channel 2 is not projected but cut to a tenth on each call; channel 3 passes through.
        out.At(x, y) = {v[0] - 0.5f * (p.Zero(x + 1, y)[0] - p.Zero(x - 1, y)[0]),
                        v[1] - 0.5f * (p.Zero(x, y + 1)[0] - p.Zero(x, y - 1)[0]), 0.1f * v[2], v[3]};
    });
    return out;
}

// Two-stage back-trace: the cell's own velocity leads to an upstream point, and the velocity
// sampled there moves the lookup, starting again from the cell itself.
inline Grid Advect2D(const Grid& target, const Grid& velocity, float step, float rate, bool wrapped)
{
    Grid out(target.w, target.h, 1);
    const float damping = Factor(rate, step);
    out.ForEach([&](int x, int y, int) {
        const float cx = float(x) / target.w, cy = float(y) / target.h;
        const Cell a = velocity.Zero(x, y);
        const float bx = cx - a[0] * step, by = cy - a[1] * step;
        // This lookup wraps even when wrapped is false. On a width of 8, column 0 with velocity 1
        // and step 0.125 reads its velocity from column 7, while an unwrapped target lookup clamps
        // to column 0.
        const Cell w = velocity.Sample(bx + 0.5f / target.w, by + 0.5f / target.h, 0.5f, true);
        Cell value =
                target.Sample(cx - w[0] * step + 0.5f / target.w, cy - w[1] * step + 0.5f / target.h, 0.5f, wrapped);
        for (float& c : value) c *= damping;
        out.At(x, y) = value;
    });
    return out;
}

inline Grid Vorticity2D(const Grid& u, float step, float scale)
{
    Grid w(u.w, u.h, 1);
    w.ForEach([&](int x, int y, int) {
        // The curl is left without the factor 0.5 used in 3D; its scale does not matter much
        // below, since the gradient is normalised.
        w.At(x, y).fill((u.Zero(x + 1, y)[1] - u.Zero(x - 1, y)[1]) - (u.Zero(x, y + 1)[0] - u.Zero(x, y - 1)[0]));
    });
    Grid out = u;
    out.ForEach([&](int x, int y, int) {
        // gx is the difference along y and gy the one along x, so (gx, -gy) is perpendicular to
        // the gradient of the curl's magnitude. Once normalised, the push has length step * scale
        // however strong the curl is.
        float gx = std::fabs(w.Zero(x, y + 1)[0]) - std::fabs(w.Zero(x, y - 1)[0]);
        float gy = std::fabs(w.Zero(x + 1, y)[0]) - std::fabs(w.Zero(x - 1, y)[0]);
        const float size = std::sqrt(gx * gx + gy * gy);
        if (size > 0.00001f) {
            gx /= size;
            gy /= size;
        }
        out.At(x, y)[0] += gx * step * scale;
        out.At(x, y)[1] += -gy * step * scale;
    });
    return out;
}

} // namespace TessTest::FluidReference
