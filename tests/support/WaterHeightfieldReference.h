#pragma once
// CPU reference of the height-field water surface: cells (height,
// vertical velocity, peak, 0), cone forces, steps of two velocity updates
// with the nine-point Laplacian, and the normal map.

#include "support/FluidSolverReference.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace TessTest::WaterReference {

using FluidReference::Cell;
using FluidReference::Grid;

inline bool Border(const Grid& g, int x, int y) { return x <= 0 || y <= 0 || x >= g.w - 1 || y >= g.h - 1; }

// The cone of `strength` around (cx, cy) in grid space, radius r.
inline void AddForcePosition(Grid& g, float cx, float cy, float radius, float strength)
{
    const float inverse = 1.0f / std::clamp(radius, 0.00001f, 10000.0f);
    g.ForEach([&](int x, int y, int) {
        if (Border(g, x, y)) {
            g.At(x, y) = {0, 0, 0, 0};
            return;
        }
        const float px = 2.0f * x / g.w - 1.0f - cx, py = 2.0f * y / g.h - 1.0f - cy;
        g.At(x, y)[0] += strength * (1.0f - std::clamp(std::sqrt(px * px + py * py) * inverse, 0.0f, 1.0f));
    });
}

// One step: two velocity updates of dt with dt c^2 / h^2 and the damping
// factor; cells for which `blocked` answers true are set to 0.
inline void Step(Grid& g, float dt, float dtc2h2, float damping,
                 const std::function<bool(int, int)>& blocked = nullptr)
{
    for (int iteration = 0; iteration < 2; ++iteration) {
        const Grid s = g;
        g.ForEach([&](int x, int y, int) {
            if (Border(g, x, y) || (blocked && blocked(x, y))) {
                g.At(x, y) = {0, 0, 0, 0};
                return;
            }
            auto h = [&](int dx, int dy) { return s.Clamped(x + dx, y + dy)[0]; };
            const float laplacian = h(1, 0) + h(-1, 0) + h(0, 1) + h(0, -1)
                                    + 0.5f * (h(1, 1) + h(-1, 1) + h(1, -1) + h(-1, -1)) - 6.0f * h(0, 0);
            const Cell c = s.At(x, y);
            const float v = c[1] + laplacian * dtc2h2;
            const float height = (c[0] + v * dt) * damping;
            g.At(x, y) = {height, v, std::max(c[2] * 0.9995f, std::fabs(height)), 0.0f};
        });
    }
}

inline Grid NormalMap(const Grid& g, float zScale)
{
    Grid n(g.w, g.h, 1);
    n.ForEach([&](int x, int y, int) {
        const float dx = g.Clamped(x + 1, y)[0] - g.Clamped(x - 1, y)[0];
        const float dy = g.Clamped(x, y + 1)[0] - g.Clamped(x, y - 1)[0];
        float v[3] = {-dx * zScale, -dy * zScale, 1.0f};
        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        n.At(x, y) = {v[0] / length * 0.5f + 0.5f, v[1] / length * 0.5f + 0.5f, v[2] / length * 0.5f + 0.5f,
                      g.At(x, y)[0]};
    });
    return n;
}

} // namespace TessTest::WaterReference
