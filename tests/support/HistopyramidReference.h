#pragma once
// CPU reference of a triangle grid sorted with a histopyramid: the cells a
// triangle's grid-space box covers, per-cell counts, the pyramid of sums
// (finest level first, x fastest) and every cell's first slot (a cell starts
// where its parent starts, after its earlier siblings in x, y, z bit order).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace TessTest::Histopyramid {

struct Grid {
    uint32_t resolution = 32;
    float scale[3] = {1, 1, 1}, offset[3] = {0, 0, 0}; // grid = p * scale + offset
    std::vector<std::vector<uint32_t>> cellTriangles;  // per finest cell, ascending
    std::vector<uint32_t> pyramid, offsets;            // every level, finest first
};

inline uint32_t LevelStart(uint32_t resolution, uint32_t level)
{
    uint32_t start = 0;
    for (uint32_t l = 0; l < level; ++l) start += (resolution >> l) * (resolution >> l) * (resolution >> l);
    return start;
}

// Corners as 9 floats per triangle.
inline Grid Build(const std::vector<float>& corners, const float lo[3], const float hi[3], float margin, uint32_t resolution)
{
    Grid g;
    g.resolution = resolution;
    for (int a = 0; a < 3; ++a) {
        const float low = lo[a] - margin, size = hi[a] - lo[a] + 2 * margin;
        g.scale[a] = 1.0f / size;
        g.offset[a] = -low / size;
    }
    const uint32_t r = resolution, cells = r * r * r;
    g.cellTriangles.assign(cells, {});
    for (uint32_t t = 0; t < corners.size() / 9; ++t) {
        float bmin[3], bmax[3];
        for (int a = 0; a < 3; ++a) {
            float c[3];
            for (int j = 0; j < 3; ++j) c[j] = (corners[t * 9 + j * 3 + a] * g.scale[a] + g.offset[a]) * float(r);
            bmin[a] = std::min({c[0], c[1], c[2]});
            bmax[a] = std::max({c[0], c[1], c[2]});
        }
        uint32_t l[3], h[3];
        for (int a = 0; a < 3; ++a) {
            l[a] = uint32_t(std::clamp(std::floor(bmin[a]), 0.0f, float(r - 1)));
            h[a] = uint32_t(std::clamp(std::floor(bmax[a]), 0.0f, float(r - 1)));
        }
        for (uint32_t z = l[2]; z <= h[2]; ++z)
            for (uint32_t y = l[1]; y <= h[1]; ++y)
                for (uint32_t x = l[0]; x <= h[0]; ++x) g.cellTriangles[x + r * (y + r * z)].push_back(t);
    }
    uint32_t levels = 0;
    while ((r >> levels) >= 1) ++levels;
    g.pyramid.assign(LevelStart(r, levels), 0);
    g.offsets.assign(g.pyramid.size(), 0);
    for (uint32_t c = 0; c < cells; ++c) g.pyramid[c] = uint32_t(g.cellTriangles[c].size());
    for (uint32_t level = 1; level < levels; ++level) {
        const uint32_t s = r >> level, fine = s * 2;
        for (uint32_t c = 0; c < s * s * s; ++c) {
            const uint32_t x = c % s, y = (c / s) % s, z = c / (s * s);
            uint32_t sum = 0;
            for (uint32_t k = 0; k < 8; ++k)
                sum += g.pyramid[LevelStart(r, level - 1) + (2 * x + (k & 1)) + fine * ((2 * y + ((k >> 1) & 1)) + fine * (2 * z + (k >> 2)))];
            g.pyramid[LevelStart(r, level) + c] = sum;
        }
    }
    for (uint32_t level = levels - 1; level-- > 0;) {
        const uint32_t s = r >> level, p = s / 2;
        for (uint32_t c = 0; c < s * s * s; ++c) {
            const uint32_t x = c % s, y = (c / s) % s, z = c / (s * s);
            uint32_t offset = g.offsets[LevelStart(r, level + 1) + x / 2 + p * (y / 2 + p * (z / 2))];
            const uint32_t mine = (x & 1) + 2 * (y & 1) + 4 * (z & 1);
            for (uint32_t k = 0; k < mine; ++k)
                offset += g.pyramid[LevelStart(r, level) + ((x & ~1u) + (k & 1)) + s * (((y & ~1u) + ((k >> 1) & 1)) + s * ((z & ~1u) + (k >> 2)))];
            g.offsets[LevelStart(r, level) + c] = offset;
        }
    }
    return g;
}

} // namespace TessTest::Histopyramid
