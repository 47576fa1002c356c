#pragma once
// Test helper: the points of an OBJ file that an authoring program wrote of a
// scene (its "twin"), and the distances that compare them with a reader's
// points: the box extent of a set, and how far the farthest point of one set
// lies from its nearest point of another.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace TessTest {

using TwinPoint = std::array<double, 3>;

// The points the OBJ's faces use (every point when it has no face), in the
// file's order.
inline std::vector<TwinPoint> ObjFacePoints(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<TwinPoint> points;
    std::vector<bool> used;
    bool faces = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("v ", 0) == 0) {
            TwinPoint p{};
            std::istringstream values(line.substr(2));
            values >> p[0] >> p[1] >> p[2];
            points.push_back(p);
            used.push_back(false);
        } else if (line.rfind("f ", 0) == 0) {
            faces = true;
            std::istringstream corners(line.substr(2));
            for (std::string corner; corners >> corner;) {
                long index = std::strtol(corner.c_str(), nullptr, 10);
                if (index < 0) index += long(points.size()) + 1;
                if (index >= 1 && size_t(index) <= used.size()) used[size_t(index) - 1] = true;
            }
        }
    }
    std::vector<TwinPoint> out;
    for (size_t i = 0; i < points.size(); ++i)
        if (used[i] || !faces) out.push_back(points[i]);
    return out;
}

// The largest side of the points' box (0 without points).
inline double PointsExtent(const std::vector<TwinPoint>& points)
{
    if (points.empty()) return 0.0;
    TwinPoint lo = points[0], hi = points[0];
    for (const TwinPoint& p : points)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    return std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
}

// The farthest any point of `from` lies from its nearest point of `to`
// (infinite when `to` is empty), through a grid of cells of the given size: a
// point with no neighbour within a cell counts as two cells away.
inline double FarthestFromNearest(const std::vector<TwinPoint>& from, const std::vector<TwinPoint>& to, double cell)
{
    if (from.empty()) return 0.0;
    if (to.empty()) return INFINITY;
    auto key = [cell](const TwinPoint& p, int dx, int dy, int dz) {
        const int64_t x = int64_t(std::floor(p[0] / cell)) + dx, y = int64_t(std::floor(p[1] / cell)) + dy,
                      z = int64_t(std::floor(p[2] / cell)) + dz;
        return (x * 73856093) ^ (y * 19349663) ^ (z * 83492791);
    };
    std::unordered_multimap<int64_t, size_t> grid;
    for (size_t i = 0; i < to.size(); ++i) grid.emplace(key(to[i], 0, 0, 0), i);
    double farthest = 0.0;
    for (const TwinPoint& p : from) {
        double nearest = INFINITY;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    const auto range = grid.equal_range(key(p, dx, dy, dz));
                    for (auto it = range.first; it != range.second; ++it) {
                        const TwinPoint& q = to[it->second];
                        nearest = std::min(nearest, std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]));
                    }
                }
        if (!std::isfinite(nearest)) nearest = 2 * cell;
        farthest = std::max(farthest, nearest);
    }
    return farthest;
}

} // namespace TessTest
