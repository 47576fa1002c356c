/*
 * Computes plasma, tile, cell and reaction-diffusion values on the CPU. Plasma2D, Tiles2D and
 * Cells2D follow one path: texel index to uv, uv to coordinates that start at -1 (-10 for plasma),
 * those through the inverse world matrix, and the resulting point into a function that evaluates
 * the pattern there. CellsAt3D takes its point directly. RdStep instead works on a whole state and
 * returns a new one, so several steps are run by passing each result back in. Nothing is kept
 * between calls.
 */
#pragma once
// CPU references of the pattern generators (plasma, tiles, cells,
// reaction-diffusion), in float with the effects' order of operations, for
// the pixel at the centre of texel (x, y) of a w x h target (row 0 at the
// top; uv = ((x + 0.5) / w, (y + 0.5) / h)). Points map through a matrix as
// row vectors: p' = p M.

#include "core/math/Matrix44.h"
#include "core/renderer/ExrDecoder.h"
#include "core/renderer/ExrWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace TessTest::ProceduralGeneratorReference {

using Tessarine::Core::Matrix44;

struct Point3 {
    float x, y, z;
};

// Affine only: the fourth column is ignored and there is no divide by w. The translation sits in
// row 3.
inline Point3 Transform(const Matrix44& m, float x, float y, float z)
{
    return {x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0],
            x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1],
            x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2]};
}

inline uint32_t HashBits(int32_t value)
{
    // Unsigned arithmetic makes the overflow below wrap modulo 2^32; on int32_t it would be
    // undefined. The final mask clears the top bit, so an input of 0 gives 1376312589.
    uint32_t n = uint32_t(value);
    n = (n << 13) ^ n;
    return (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

inline float Hash(int32_t value)
{
    // The range includes 1: float cannot hold the largest 31-bit values, so they round up to 2^31.
    // Hash(0) is about 0.6409.
    return float(HashBits(value)) / 2147483648.0f;
}

inline float Saturate(float v)
{
    // A NaN passes through, because both comparisons are false and each call then returns its
    // first argument.
    return std::min(std::max(v, 0.0f), 1.0f);
}

inline float Half(float v)
{
    return Tessarine::Core::HalfToFloat(Tessarine::Core::FloatToHalf(v));
}

// The 2D aspect of a w x h target.
inline void Aspect(uint32_t w, uint32_t h, float aspect[2])
{
    // The longer side keeps 1 and the shorter gets the ratio: 16 x 8 gives {1, 0.5}.
    aspect[0] = w < h ? float(w) / float(h) : 1.0f;
    aspect[1] = w > h ? float(h) / float(w) : 1.0f;
}

// ---- plasma

struct PlasmaSettings {
    int mode;
    // Their role depends on the mode: param0 is a frequency over distance in modes 1 to 4, a phase
    // in 5 and 6, and an amplitude in 7. Mode 0 reads neither.
    float param0, param1;
};

inline float PlasmaValue(const PlasmaSettings& s, const Matrix44& worldInverse, float qx, float qy, float qz)
{
    const Point3 p = Transform(worldInverse, qx, qy, qz);
    const float x = p.x, y = p.y, z = p.z;
    const float sx = 0.5f * std::sin(x) + 0.5f, sy = 0.5f * std::sin(y) + 0.5f;
    const float d = std::sqrt(x * x + y * y + z * z);
    const float r = 0.5f * std::sin(d * s.param0 + 10.0f * s.param1) + 0.5f;
    float value = 0.0f;
    switch (s.mode) {
    case 0: value = 0.4f * (sx + sy + 0.5f * std::sin(z) + 0.5f); break;
    case 1: value = r; break;
    case 2: value = (sx + r) / 2.0f; break;
    case 3: value = (r * sy + sx) / 2.0f; break;
    case 4: value = 0.5f * std::sin(d * s.param0 + x + 10.0f * s.param1) + 0.5f; break;
    // The divisor stays between 0.6 and 1, so it cannot reach zero.
    case 5: value = 0.5f * std::cos(x / (0.2f * std::sin(y) + 0.8f) + s.param0) + 0.5f; break;
    case 6:
        value = 0.5f * std::cos(x / (0.2f * std::sin(y / 2.0f) + 0.8f) + s.param0) * std::sin(x + s.param1) + 0.5f;
        break;
    case 7: value = 0.5f * std::sin(std::sin(y) * s.param0 + x) + 0.5f; break;
    default: break;
    }
    // Mode 0 can reach 0.4 * 3 = 1.2, hence the upper clamp. An unknown mode yields 0.
    return std::min(value, 1.0f);
}

inline float Plasma2D(const PlasmaSettings& s, const Matrix44& worldInverse, uint32_t w, uint32_t h, uint32_t x,
                      uint32_t y)
{
    float aspect[2];
    Aspect(w, h, aspect);
    const float u = (float(x) + 0.5f) / float(w), v = (float(y) + 0.5f) / float(h);
    // The aspect scales uv before the shift by -1, so the shorter axis is not centred: on 16 x 8,
    // x runs from -10 to 10 but y from -10 to 0.
    return PlasmaValue(s, worldInverse, 10.0f * (2.0f * (u * aspect[0]) - 1.0f), 10.0f * (2.0f * (v * aspect[1]) - 1.0f),
                       0.0f);
}

// ---- tiles

struct TilesSettings {
    // In pixels; both must be positive, as FloorDivide's rounding relies on it.
    int32_t tileSize[2];
    int32_t wholeTiles; // tiles across that fit whole
    float gap;
    int shadingMode;
    float animationSpeed, time;
};

inline int32_t FloorDivide(int32_t a, int32_t b)
{
    // Plain division truncates towards zero, which would make the tile at the origin twice as
    // wide. With b = 4, -1 and -4 give -1, and -5 gives -2.
    return a >= 0 ? a / b : -((b - 1 - a) / b);
}

// The tile value (gap x shade) at output pixel (px, py) as the node's
// transform places it.
inline float TilesValueAtPixel(const TilesSettings& s, int32_t px, int32_t py)
{
    const int32_t tx = FloorDivide(px, s.tileSize[0]), ty = FloorDivide(py, s.tileSize[1]);
    const int32_t lx = px - tx * s.tileSize[0], ly = py - ty * s.tileSize[1];
    float shade = 1.0f;
    // The seed is the tile index times 100 plus the truncated animation step, so at step 100 a
    // tile has the shade its right neighbour had at step 0. Modes other than 0 and 1 keep a shade
    // of 1.
    if (s.shadingMode == 0)
        shade = Hash(int32_t(uint32_t(ty * s.wholeTiles + tx) * 100u +
                             uint32_t(int32_t(s.animationSpeed * s.time * 100.0f))));
    else if (s.shadingMode == 1)
        shade = float((tx ^ ty) & 1);
    // The gap lies along the low x and y sides of each tile. A gap of 2.5 gives 0, 0, 0.5, 1 for
    // local pixels 0 to 3.
    const float edge = std::min(Saturate(float(lx) + 1.0f - s.gap), Saturate(float(ly) + 1.0f - s.gap));
    return edge * shade;
}

inline float Tiles2D(const TilesSettings& s, const Matrix44& worldInverse, uint32_t w, uint32_t h, uint32_t x,
                     uint32_t y)
{
    const float u = (float(x) + 0.5f) / float(w), v = (float(y) + 0.5f) / float(h);
    const Point3 p = Transform(worldInverse, 2.0f * u - 1.0f, 2.0f * v - 1.0f, 0.0f);
    // Under an identity matrix this returns x + 0.5 before the floor, hence pixel x. The floor
    // must precede the cast, which would send -0.5 to 0 instead of -1.
    return TilesValueAtPixel(s, int32_t(std::floor((0.5f * p.x + 0.5f) * float(w))),
                             int32_t(std::floor((0.5f * p.y + 0.5f) * float(h))));
}

// ---- cells

struct CellsSettings {
    float scale[2];
    float hardness; // the effect's k
    bool wrap;
};

inline float WrapCell(float cell, float c)
{
    // Also catches NaN, and avoids dividing by zero.
    if (!(c > 0.0f)) return cell;
    // Wraps with period 2c into -c - 1 to c - 2 for whole c: with c = 2, cell 2 becomes -2 and
    // cell 1 becomes -3. The extra half keeps the value being floored away from whole numbers,
    // where rounding could pick the wrong cell.
    const float t = (cell + c + 1.5f) / (2.0f * c);
    return std::floor((t - std::floor(t)) * 2.0f * c) - c - 1.0f;
}

inline float CellsAt(const CellsSettings& s, float px, float py)
{
    const float sx = px * s.scale[0], sy = py * s.scale[1];
    const float cx = std::floor(sx), cy = std::floor(sy);
    const float fx = sx - cx, fy = sy - cy;
    float distances[25];
    float nearest = 1e30f;
    for (int i = -2; i <= 2; ++i)
        for (int j = -2; j <= 2; ++j) {
            float nx = cx + float(j), ny = cy + float(i);
            // Only the hash input wraps; the distance below still uses the unwrapped offset, so
            // opposite edges meet without moving the neighbour.
            if (s.wrap) {
                nx = WrapCell(nx, s.scale[0]);
                ny = WrapCell(ny, s.scale[1]);
            }
            // Cells can be negative, and converting a negative float straight to unsigned is
            // undefined, so the cast goes through int32_t.
            const int32_t ix = int32_t(nx), iy = int32_t(ny);
            const float h1 = Hash(int32_t(133791u * uint32_t(iy) + 8257u * uint32_t(ix)));
            const float h2 = Hash(int32_t(2139121u * uint32_t(iy) + 98133u * uint32_t(ix)));
            const float dx = fx - (float(j) + h1), dy = fy - (float(i) + h2);
            const float d = std::sqrt(dx * dx + dy * dy);
            distances[(i + 2) * 5 + j + 2] = d;
            nearest = std::min(nearest, d);
        }
    float sum = 0.0f;
    // A smooth minimum. Subtracting the nearest distance makes the largest term exactly 1, so the
    // sum cannot underflow to zero and break the logarithm when hardness is large.
    for (float d : distances) sum += std::exp(-s.hardness * (d - nearest));
    // Never above the nearest distance, given positive hardness: two distances of 0.5 at hardness
    // 10, with the rest far away, give 0.5 - ln(2) / 10, about 0.431.
    return nearest - std::log(sum) / s.hardness;
}

// The 3D pattern at p (3 x 3 x 3 cells around it), with C = scale.
inline float CellsAt3D(const float scale[3], float hardness, bool wrap, float px, float py, float pz)
{
    const float sv[3] = {px * scale[0], py * scale[1], pz * scale[2]};
    float c[3], f[3];
    for (int a = 0; a < 3; ++a) {
        c[a] = std::floor(sv[a]);
        f[a] = sv[a] - c[a];
    }
    float distances[27];
    float nearest = 1e30f;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            for (int l = -1; l <= 1; ++l) {
                // The loops run z, y, x from outermost to innermost, so l offsets x and i offsets
                // z.
                float cell[3] = {c[0] + float(l), c[1] + float(j), c[2] + float(i)};
                if (wrap)
                    for (int a = 0; a < 3; ++a) cell[a] = WrapCell(cell[a], scale[a]);
                const uint32_t nx = uint32_t(int32_t(cell[0])), ny = uint32_t(int32_t(cell[1])),
                               nz = uint32_t(int32_t(cell[2]));
                const float h1 = Hash(int32_t(1312381u * nz + 133791u * ny + 8257u * nx));
                const float h2 = Hash(int32_t(776123u * nz + 2139121u * ny + 98133u * nx));
                const float h3 = Hash(int32_t(12385u * nz + 139117u * ny + 14137u * nx));
                const float dx = f[0] - (float(l) + h1), dy = f[1] - (float(j) + h2), dz = f[2] - (float(i) + h3);
                const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
                distances[(i + 1) * 9 + (j + 1) * 3 + l + 1] = d;
                nearest = std::min(nearest, d);
            }
    float sum = 0.0f;
    for (float d : distances) sum += std::exp(-hardness * (d - nearest));
    return nearest - std::log(sum) / hardness;
}

inline float Cells2D(const CellsSettings& s, const Matrix44& worldInverse, uint32_t w, uint32_t h, uint32_t x,
                     uint32_t y)
{
    float aspect[2];
    Aspect(w, h, aspect);
    const float u = (float(x) + 0.5f) / float(w), v = (float(y) + 0.5f) / float(h);
    const Point3 p = Transform(worldInverse, 2.0f * (u * aspect[0]) - 1.0f, 2.0f * (v * aspect[1]) - 1.0f, 0.0f);
    return CellsAt(s, p.x, p.y);
}

// ---- reaction-diffusion

// A state of w x h texels of (A, B), row by row.
struct RdState {
    uint32_t w = 0, h = 0;
    std::vector<float> a, b;
    // No bounds check: coordinates must already be wrapped into the state.
    float A(int32_t x, int32_t y) const { return a[size_t(y) * w + size_t(x)]; }
    float B(int32_t x, int32_t y) const { return b[size_t(y) * w + size_t(x)]; }
};

// The seed's sine at texel (x, y): A = fract(2^21 s), B = fract(2^18 s).
inline float RdSeedSine(uint32_t w, uint32_t h, uint32_t x, uint32_t y)
{
    const float u = (float(x) + 0.5f) / float(w), v = (float(y) + 0.5f) / float(h);
    // Tiny errors here matter: for s between 0.5 and 1 adjacent floats differ by 2^-24, which
    // moves A by 1/8 and B by 1/64.
    return std::sin(41.0f * u + 289.0f * v);
}

inline float Fract(float v)
{
    // Negative input also maps upwards: -0.25 gives 0.75.
    return v - std::floor(v);
}

// One update step, neighbours wrapped modulo the size, each texel rounded
// to half floats as the state target stores it.
inline RdState RdStep(const RdState& in)
{
    // The copy supplies the size; all reads stay on the input, so no texel sees a neighbour that
    // was already updated.
    RdState out = in;
    const int32_t w = int32_t(in.w), h = int32_t(in.h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            auto at = [&](int32_t dx, int32_t dy, bool second) {
                // Adding the size first keeps the remainder non-negative: at x = 0 of 8, the left
                // neighbour is (0 - 1 + 8) % 8 = 7.
                const int32_t nx = (x + dx + w) % w, ny = (y + dy + h) % h;
                return second ? in.B(nx, ny) : in.A(nx, ny);
            };
            float laplacian[2];
            for (int c = 0; c < 2; ++c) {
                const bool second = c == 1;
                const float diagonal = at(-1, -1, second) + at(1, -1, second) + at(-1, 1, second) + at(1, 1, second);
                const float edge = at(0, -1, second) + at(-1, 0, second) + at(1, 0, second) + at(0, 1, second);
                // The weights sum to zero (4 * 0.5 + 4 - 6), so a uniform state does not diffuse.
                laplacian[c] = 0.5f * diagonal + edge - 6.0f * at(0, 0, second);
            }
            const float u = (float(x) + 0.5f) / float(w), v = (float(y) + 0.5f) / float(h);
            const float a = in.A(x, y), b = in.B(x, y);
            // Feed grows down the rows and kill grows across the columns, so one state covers a
            // range of both rates.
            const float feed = 0.05f * v, kill = 0.025f + 0.05f * u;
            const float reaction = a * b * b;
            const float da = 0.07f * laplacian[0] - reaction + feed * (1.0f - a);
            const float db = 0.035f * laplacian[1] + reaction - (feed + kill) * b;
            // The time step is 2. Clamping comes before the half rounding, and the next step
            // starts from the rounded value. A uniform state of A = 1, B = 0 stays unchanged.
            out.a[size_t(y) * in.w + size_t(x)] = Half(Saturate(a + 2.0f * da));
            out.b[size_t(y) * in.w + size_t(x)] = Half(Saturate(b + 2.0f * db));
        }
    return out;
}

} // namespace TessTest::ProceduralGeneratorReference
