#pragma once
// Baked surface nets made in tests: the corner masks of a sphere on a grid
// (bit k set when corner (k & 1, k >> 1 & 1, k >> 2 & 1) of the cell lies
// inside) and a net of such mask grids, packed as the bake packs them.

#include "core/system/Stream.h"
#include "resource/BakedSurfaceNet.h"
#include "support/BakedAnimationFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace TessTest {

// n^3 cells; the sphere's centre and radius in cell units.
inline std::vector<uint8_t> BakedSphereMasks(int32_t n, float cx, float cy, float cz, float radius)
{
    std::vector<uint8_t> masks(size_t(n) * n * n, 0);
    for (int32_t z = 0; z < n; ++z)
        for (int32_t y = 0; y < n; ++y)
            for (int32_t x = 0; x < n; ++x) {
                uint8_t mask = 0;
                for (int k = 0; k < 8; ++k) {
                    const float dx = float(x + (k & 1)) - cx, dy = float(y + ((k >> 1) & 1)) - cy,
                                dz = float(z + ((k >> 2) & 1)) - cz;
                    // Kept off exactly 0 so no corner sits on the surface.
                    if (std::sqrt(dx * dx + dy * dy + dz * dz) - radius + 0.01f < 0.0f) mask |= uint8_t(1u << k);
                }
                masks[size_t(x + n * (y + n * z))] = mask;
            }
    return masks;
}

inline Tessarine::TessarineResource::BakedSurfaceNet BakedNetOfMasks(const std::vector<std::vector<uint8_t>>& frames,
                                                                     int32_t n, int32_t frameRate)
{
    using Tessarine::TessarineResource::BakedSurfaceNet;
    BakedSurfaceNet net;
    for (const std::vector<uint8_t>& masks : frames) {
        const int32_t count = BakedSurfaceNet::CountCells(masks.data(), n, n, n);
        const int32_t first = int32_t(net.m_cells.size());
        net.m_cells.resize(net.m_cells.size() + size_t(count));
        BakedSurfaceNet::PackCells(net.m_cells.data() + first, masks.data(), n, n, n);
        net.m_frames.push_back({first, count});
        net.m_largestFrame = std::max(net.m_largestFrame, count);
    }
    net.m_numFrames = int32_t(frames.size());
    net.m_frameRate = frameRate;
    net.m_gridSize[0] = net.m_gridSize[1] = net.m_gridSize[2] = n;
    net.m_shades.assign(net.m_cells.size(), 255);
    return net;
}

// A net read from file bytes (what SavedBakedAnimation gives).
inline bool BakedNetFromBytes(Tessarine::TessarineResource::BakedSurfaceNet& net, std::string bytes)
{
    Tessarine::Core::MemStream stream;
    stream.Open(bytes.data(), bytes.size(), false);
    return net.Load(stream);
}

} // namespace TessTest
