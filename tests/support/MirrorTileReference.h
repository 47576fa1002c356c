#pragma once
// CPU references of the mirror and tile effects over float images (row 0
// at the top): the lookup positions of the three mirror modes, and the
// tile shuffle's result per pixel with the GPU's unsigned wrap of source
// tiles.

#include "support/VisionReferenceCopies.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>

namespace TessTest::MirrorTileReference {

struct MirrorSettings {
    int mode = 0;
    double rotation = 0;
    double positionX = 0, positionY = 0; // the envelope values, -1..1
    double mirrors = 1;                  // as the effect receives it
    double time = 0;                     // clock + offset
};

inline void MirrorRotate(double& x, double& y, double a)
{
    const double c = std::cos(a), s = std::sin(a);
    const double rx = x * c - y * s, ry = y * c + x * s;
    x = rx;
    y = ry;
}

// Where the pixel at (u, v) looks the image up; none for a mode that draws
// nothing.
inline std::optional<std::array<double, 2>> MirrorLookup(const MirrorSettings& s, double u, double v)
{
    const double mx = s.positionX * 0.5 + 0.5, my = s.positionY * 0.5 + 0.5, r = s.rotation;
    if (s.mode == 0) {
        // The line's point in -1..1 screen units: the positions themselves.
        const double sx = 2 * mx - 1, sy = 2 * my - 1;
        double qx = 2 * u - 1 - sx, qy = 2 * v - 1 - sy;
        MirrorRotate(qx, qy, r);
        if (qx > 0) qx = -qx;
        MirrorRotate(qx, qy, -r);
        return std::array<double, 2>{0.5 * (qx + sx) + 0.5, 0.5 * (qy + sy) + 0.5};
    }
    double qx = u - mx, qy = v - my;
    MirrorRotate(qx, qy, r);
    qx += mx;
    qy += my;
    if (s.mode == 1) {
        qx = std::fabs(2 * qx - 1) * 0.5 + 0.5 - mx;
        qy = std::fabs(2 * qy - 1) * 0.5 + 0.5 - my;
        MirrorRotate(qx, qy, -r);
        return std::array<double, 2>{qx + mx, qy + my};
    }
    if (s.mode != 2) return std::nullopt;
    const double px = 2 * qx - 1, py = 2 * qy - 1;
    const double radius = std::sqrt(px * px + py * py), a = std::atan2(py, px);
    const double w = 3.14159265358979 / s.mirrors;
    const double k = std::floor(0.5 * w * a);
    double phi = 2 * a - 4 * w * k;
    if (phi > 2 * w) phi = 4 * w - phi;
    phi += 0.1 * s.time;
    const double sx = radius * std::sin(phi) - 0.2 * s.time, sy = radius * std::cos(phi) - 0.2 * s.time;
    double dx = sy - mx, dy = sx - my;
    MirrorRotate(dx, dy, -r);
    return std::array<double, 2>{dx + mx, dy + my};
}

// ---- tiles

struct TileSettings {
    uint32_t tileSizeX = 1, tileSizeY = 1, numTilesX = 1, numTilesY = 1, wholeTilesX = 1, wholeTilesY = 1;
    float rangeX = 0, rangeY = 0, delayRange = 0, gapWidth = 0;
    bool absolute = false, showOffsets = false;
};

// A per-tile image sampled with point filtering, coordinates clamped, at
// t = tile / count; zero without an image.
inline VisionTexel TilePointSample(const VisionImage* image, double tx, double ty)
{
    if (!image) return {0, 0, 0, 0};
    const int x = std::clamp(int(std::floor(tx * image->width)), 0, image->width - 1);
    const int y = std::clamp(int(std::floor(ty * image->height)), 0, image->height - 1);
    return image->at(x, y);
}

struct TileSample {
    VisionTexel offsets; // (rx, ry, d, 1)
    int delay = 0;       // d x delay range, cut
    VisionTexel result;  // the shuffled, gapped colour before the blend
};

// The tile shuffle at pixel (x, y) reading the frame's texels; texels
// outside the frame read 0.
inline TileSample TileAt(const TileSettings& s, const VisionImage& frame, const VisionImage* randomX,
                         const VisionImage* randomY, const VisionImage* delays, uint32_t x, uint32_t y)
{
    TileSample out;
    const uint32_t tileX = x / s.tileSizeX, tileY = y / s.tileSizeY;
    const double tx = double(float(tileX) / float(s.numTilesX)), ty = double(float(tileY) / float(s.numTilesY));
    const float rx = TilePointSample(randomX, tx, ty)[0];
    const float ry = TilePointSample(randomY, tx, ty)[1];
    const float d = TilePointSample(delays, tx, ty)[0];
    out.offsets = {rx, ry, d, 1};
    out.delay = int(d * s.delayRange);
    const uint32_t localX = x - tileX * s.tileSizeX, localY = y - tileY * s.tileSizeY;
    const uint32_t ox = uint32_t(int32_t(rx * s.rangeX)), oy = uint32_t(int32_t(ry * s.rangeY));
    const uint32_t sourceX = (s.absolute ? ox : tileX + ox) % s.wholeTilesX;
    const uint32_t sourceY = (s.absolute ? oy : tileY + oy) % s.wholeTilesY;
    const uint64_t fx = uint64_t(sourceX) * s.tileSizeX + localX, fy = uint64_t(sourceY) * s.tileSizeY + localY;
    const VisionTexel fetched = fx < uint64_t(frame.width) && fy < uint64_t(frame.height)
                                        ? frame.at(int(fx), int(fy))
                                        : VisionTexel{0, 0, 0, 0};
    const float g = std::min(std::clamp(float(localX) + 1.0f - s.gapWidth, 0.0f, 1.0f),
                             std::clamp(float(localY) + 1.0f - s.gapWidth, 0.0f, 1.0f));
    out.result = {g * fetched[0], g * fetched[1], g * fetched[2], fetched[3]};
    return out;
}

} // namespace TessTest::MirrorTileReference
