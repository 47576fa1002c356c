#include "core/math/FFT.h"

#include "core/math/Complex.h"
#include "core/system/LogMessage.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace Tessarine::Core {

namespace {

const int kMaxLevels = 31;

// Twiddle factors of one butterfly level of half-size l1: cos and sin of
// π·j / l1 for j < l1, computed once per level and shared by every size.
struct LevelTwiddles {
    std::vector<float> cosines;
    std::vector<float> sines;
};

const LevelTwiddles& GetLevelTwiddles(int level)
{
    static LevelTwiddles s_levels[kMaxLevels];
    static std::once_flag s_once[kMaxLevels];
    static std::atomic<bool> s_ready[kMaxLevels];
    if (s_ready[level].load(std::memory_order_acquire))
        return s_levels[level];
    std::call_once(s_once[level], [level] {
        LevelTwiddles& t = s_levels[level];
        const size_t l1 = size_t(1) << level;
        t.cosines.resize(l1);
        t.sines.resize(l1);
        for (size_t j = 0; j < l1; ++j) {
            // Quarter turns exactly, the rest to double precision.
            if (2 * j == l1) {
                t.cosines[j] = 0.0f;
                t.sines[j] = 1.0f;
                continue;
            }
            const double angle = M_PI * double(j) / double(l1);
            t.cosines[j] = float(std::cos(angle));
            t.sines[j] = float(std::sin(angle));
        }
    });
    s_ready[level].store(true, std::memory_order_release);
    return s_levels[level];
}

// Everything a transform runs is inlined into it, so that the transform
// compiled for wider processors (below) takes all of it along.
#define TESS_FFT_INLINE inline __attribute__((always_inline))

// The eight-lane helpers are always inlined, so no eight-lane value ever
// crosses a call whose convention would depend on the target.
#pragma GCC diagnostic ignored "-Wpsabi"

typedef float Vec4 __attribute__((vector_size(16)));
// Eight lanes: one register where the processor has 256-bit vectors, two
// otherwise.
typedef float Vec8 __attribute__((vector_size(32)));

template <typename V = Vec4>
TESS_FFT_INLINE V Load(const float* p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename V>
TESS_FFT_INLINE void Store(float* p, V v)
{
    std::memcpy(p, &v, sizeof v);
}

TESS_FFT_INLINE Vec4 Splat(float f) { return Vec4{f, f, f, f}; }

TESS_FFT_INLINE Vec4 Reverse(Vec4 v) { return __builtin_shufflevector(v, v, 3, 2, 1, 0); }

TESS_FFT_INLINE void Transpose(Vec4& a, Vec4& b, Vec4& c, Vec4& d)
{
    const Vec4 t0 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    const Vec4 t1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const Vec4 t2 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    const Vec4 t3 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    a = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    b = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    c = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    d = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// One butterfly: t = u × (x1, y1) with u = (c, ∓s) (forward takes −s);
// (x1, y1) = (x0, y0) − t; (x0, y0) += t.
template <bool Forward, typename T>
TESS_FFT_INLINE void Butterfly(T& x0, T& y0, T& x1, T& y1, T c, T s)
{
    const T t1 = Forward ? c * x1 + s * y1 : c * x1 - s * y1;
    const T t2 = Forward ? c * y1 - s * x1 : c * y1 + s * x1;
    x1 = x0 - t1;
    y1 = y0 - t2;
    x0 = x0 + t1;
    y0 = y0 + t2;
}

// Bit reversal by counter, for small sizes.
TESS_FFT_INLINE void BitReverseByCounter(size_t n, float* x, float* y)
{
    size_t j = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        if (i < j) {
            std::swap(x[i], x[j]);
            std::swap(y[i], y[j]);
        }
        size_t k = n / 2;
        while (k <= j) {
            j -= k;
            k /= 2;
        }
        j += k;
    }
}

// A butterfly of the pair (x0, y0), (x1, y1) inside a group of 16 points
// held as vectors (one group per lane): twiddle 1 (kind 0), a quarter turn
// (kind 1) or the given one (kind 2).
template <bool Forward, int Kind, typename V>
TESS_FFT_INLINE void GroupButterfly(V& x0, V& y0, V& x1, V& y1, V c, V s)
{
    if (Kind == 2) {
        Butterfly<Forward>(x0, y0, x1, y1, c, s);
        return;
    }
    // A quarter turn takes (y1, −x1) forward, (−y1, x1) inverse.
    const V tx = Kind == 0 ? x1 : (Forward ? y1 : -y1);
    const V ty = Kind == 0 ? y1 : (Forward ? -x1 : x1);
    x1 = x0 - tx, y1 = y0 - ty, x0 = x0 + tx, y0 = y0 + ty;
}

// Levels 0 to 3 across the rows of a 16 × 16 tile whose row r holds, in
// every column, point kReverse4[r] of that column's group of 16: each
// butterfly pairs two whole rows, four rows at a time (levels 0 and 1 on
// the points 4a to 4a + 3, then levels 2 and 3 on the points j, j + 4,
// j + 8, j + 12).
template <bool Forward>
TESS_FFT_INLINE void TileFirstFourLevels(float* tx, float* ty, const Vec8* c21s21c23s23, const Vec8* c3, const Vec8* s3)
{
    static const uint8_t kRowOf[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
    const Vec8 none{};
    for (size_t a = 0; a < 16; a += 4) {
        float* rx[4] = {tx + kRowOf[a] * 16, tx + kRowOf[a + 1] * 16, tx + kRowOf[a + 2] * 16, tx + kRowOf[a + 3] * 16};
        float* ry[4] = {ty + kRowOf[a] * 16, ty + kRowOf[a + 1] * 16, ty + kRowOf[a + 2] * 16, ty + kRowOf[a + 3] * 16};
        for (size_t k = 0; k < 16; k += 8) {
            Vec8 x0 = Load<Vec8>(rx[0] + k), x1 = Load<Vec8>(rx[1] + k), x2 = Load<Vec8>(rx[2] + k), x3 = Load<Vec8>(rx[3] + k);
            Vec8 y0 = Load<Vec8>(ry[0] + k), y1 = Load<Vec8>(ry[1] + k), y2 = Load<Vec8>(ry[2] + k), y3 = Load<Vec8>(ry[3] + k);
            GroupButterfly<Forward, 0>(x0, y0, x1, y1, none, none);
            GroupButterfly<Forward, 0>(x2, y2, x3, y3, none, none);
            GroupButterfly<Forward, 0>(x0, y0, x2, y2, none, none);
            GroupButterfly<Forward, 1>(x1, y1, x3, y3, none, none);
            Store(rx[0] + k, x0), Store(rx[1] + k, x1), Store(rx[2] + k, x2), Store(rx[3] + k, x3);
            Store(ry[0] + k, y0), Store(ry[1] + k, y1), Store(ry[2] + k, y2), Store(ry[3] + k, y3);
        }
    }
    for (size_t j = 0; j < 4; ++j) {
        float* rx[4] = {tx + kRowOf[j] * 16, tx + kRowOf[j + 4] * 16, tx + kRowOf[j + 8] * 16, tx + kRowOf[j + 12] * 16};
        float* ry[4] = {ty + kRowOf[j] * 16, ty + kRowOf[j + 4] * 16, ty + kRowOf[j + 8] * 16, ty + kRowOf[j + 12] * 16};
        for (size_t k = 0; k < 16; k += 8) {
            Vec8 x0 = Load<Vec8>(rx[0] + k), x1 = Load<Vec8>(rx[1] + k), x2 = Load<Vec8>(rx[2] + k), x3 = Load<Vec8>(rx[3] + k);
            Vec8 y0 = Load<Vec8>(ry[0] + k), y1 = Load<Vec8>(ry[1] + k), y2 = Load<Vec8>(ry[2] + k), y3 = Load<Vec8>(ry[3] + k);
            // Level 2: twiddle j of a quarter-size run.
            if (j == 0) {
                GroupButterfly<Forward, 0>(x0, y0, x1, y1, none, none);
                GroupButterfly<Forward, 0>(x2, y2, x3, y3, none, none);
            } else if (j == 2) {
                GroupButterfly<Forward, 1>(x0, y0, x1, y1, none, none);
                GroupButterfly<Forward, 1>(x2, y2, x3, y3, none, none);
            } else {
                const Vec8 c = c21s21c23s23[j == 1 ? 0 : 2], sn = c21s21c23s23[j == 1 ? 1 : 3];
                GroupButterfly<Forward, 2>(x0, y0, x1, y1, c, sn);
                GroupButterfly<Forward, 2>(x2, y2, x3, y3, c, sn);
            }
            // Level 3: twiddles j and j + 4 of a half-size run.
            if (j == 0) {
                GroupButterfly<Forward, 0>(x0, y0, x2, y2, none, none);
                GroupButterfly<Forward, 1>(x1, y1, x3, y3, none, none);
            } else {
                GroupButterfly<Forward, 2>(x0, y0, x2, y2, c3[j], s3[j]);
                GroupButterfly<Forward, 2>(x1, y1, x3, y3, c3[j + 4], s3[j + 4]);
            }
            Store(rx[0] + k, x0), Store(rx[1] + k, x1), Store(rx[2] + k, x2), Store(rx[3] + k, x3);
            Store(ry[0] + k, y0), Store(ry[1] + k, y1), Store(ry[2] + k, y2), Store(ry[3] + k, y3);
        }
    }
}

// The bit reversal and levels 0 to 3 in one pass (m >= 8). An index is
// split into high, middle and low parts of 4, m − 8 and 4 bits; reversal
// maps the tile of one middle part (16 rows of 16 consecutive elements)
// onto the tile of the reversed middle part. Both tiles are read whole into
// small buffers and written back permuted, so that every cache line is read
// once and written once (touching the elements one by one at power-of-two
// strides would keep evicting lines that share a cache set). In the buffer
// every column holds one group of 16 outputs, so the first four levels run
// on whole rows there before the tile is written.
template <bool Forward>
TESS_FFT_INLINE void BitReverseFirstFourLevels(int m, float* x, float* y)
{
    static const uint8_t kReverse4[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
    const int midBits = m - 8;
    const int highShift = m - 4;
    const LevelTwiddles& level2 = GetLevelTwiddles(2);
    const LevelTwiddles& level3 = GetLevelTwiddles(3);
    auto splat = [](float f) __attribute__((always_inline)) { return Vec8{f, f, f, f, f, f, f, f}; };
    const Vec8 twiddles2[4] = {splat(level2.cosines[1]), splat(level2.sines[1]), splat(level2.cosines[3]),
                               splat(level2.sines[3])};
    Vec8 c3[8], s3[8];
    for (size_t j = 0; j < 8; ++j)
        c3[j] = splat(level3.cosines[j]), s3[j] = splat(level3.sines[j]);

    float tileX[256], tileY[256], mirrorX[256], mirrorY[256];
    auto load = [&](float* bufferX, float* bufferY, size_t mid) __attribute__((always_inline)) {
        for (size_t hi = 0; hi < 16; ++hi) {
            const size_t at = (hi << highShift) | (mid << 4);
            std::memcpy(bufferX + hi * 16, x + at, 16 * sizeof(float));
            std::memcpy(bufferY + hi * 16, y + at, 16 * sizeof(float));
        }
        TileFirstFourLevels<Forward>(bufferX, bufferY, twiddles2, c3, s3);
    };
    // Element (hi, mid, lo) of the target takes element (rev lo, rev hi) of
    // the source tile: the tile transposed, then rows and columns reversed.
    // Within a row, reversing the four-bit column index is a 4 × 4
    // transpose whose rows and columns are taken in the order 0, 2, 1, 3.
    float transposed[256];
    auto storeOne = [&](const float* buffer, float* data, size_t mid) __attribute__((always_inline)) {
        for (size_t bi = 0; bi < 16; bi += 4) {
            for (size_t bj = 0; bj < 16; bj += 4) {
                Vec4 r0 = Load(buffer + bi * 16 + bj), r1 = Load(buffer + (bi + 1) * 16 + bj);
                Vec4 r2 = Load(buffer + (bi + 2) * 16 + bj), r3 = Load(buffer + (bi + 3) * 16 + bj);
                Transpose(r0, r1, r2, r3);
                Store(transposed + bj * 16 + bi, r0), Store(transposed + (bj + 1) * 16 + bi, r1);
                Store(transposed + (bj + 2) * 16 + bi, r2), Store(transposed + (bj + 3) * 16 + bi, r3);
            }
        }
        for (size_t hi = 0; hi < 16; ++hi) {
            const float* source = transposed + kReverse4[hi] * 16;
            Vec4 c0 = Load(source), c1 = Load(source + 8), c2 = Load(source + 4), cc3 = Load(source + 12);
            Transpose(c0, c1, c2, cc3); // now columns 0 to 3
            float* row = data + ((hi << highShift) | (mid << 4));
            Store(row, c0), Store(row + 4, c2), Store(row + 8, c1), Store(row + 12, cc3);
        }
    };
    auto store = [&](const float* bufferX, const float* bufferY, size_t mid) __attribute__((always_inline)) {
        storeOne(bufferX, x, mid);
        storeOne(bufferY, y, mid);
    };
    for (size_t mid = 0; mid < (size_t(1) << midBits); ++mid) {
        const size_t rmid = BitReverse(uint32_t(mid), uint32_t(midBits));
        if (rmid < mid) continue; // done from the other side
        load(tileX, tileY, mid);
        if (rmid == mid) {
            store(tileX, tileY, mid);
            continue;
        }
        load(mirrorX, mirrorY, rmid);
        store(tileX, tileY, rmid);
        store(mirrorX, mirrorY, mid);
    }
}

// Every level on scalars, for sizes below 16.
template <bool Forward>
TESS_FFT_INLINE void RunSmall(int m, float* x, float* y, float scale)
{
    const size_t n = size_t(1) << m;
    for (int level = 0; level < m; ++level) {
        const LevelTwiddles& tw = GetLevelTwiddles(level);
        const size_t l1 = size_t(1) << level;
        for (size_t g = 0; g < n; g += 2 * l1)
            for (size_t j = 0; j < l1; ++j)
                Butterfly<Forward>(x[g + j], y[g + j], x[g + j + l1], y[g + j + l1], tw.cosines[j],
                                   tw.sines[j]);
    }
    for (size_t i = 0; i < n; ++i) {
        x[i] *= scale;
        y[i] *= scale;
    }
}

// Levels 0 and 1 at once, whose twiddles are 1 and a quarter turn, four
// groups of four points per step (n >= 16; at least two levels follow).
template <bool Forward>
TESS_FFT_INLINE void RunFirstTwoLevels(size_t n, float* x, float* y)
{
    for (size_t g = 0; g < n; g += 16) {
        Vec4 x0 = Load(x + g), x1 = Load(x + g + 4), x2 = Load(x + g + 8), x3 = Load(x + g + 12);
        Vec4 y0 = Load(y + g), y1 = Load(y + g + 4), y2 = Load(y + g + 8), y3 = Load(y + g + 12);
        Transpose(x0, x1, x2, x3);
        Transpose(y0, y1, y2, y3);
        // Level 0: pairs (0, 1) and (2, 3), twiddle 1.
        const Vec4 bx0 = x0 + x1, bx1 = x0 - x1, bx2 = x2 + x3, bx3 = x2 - x3;
        const Vec4 by0 = y0 + y1, by1 = y0 - y1, by2 = y2 + y3, by3 = y2 - y3;
        // Level 1: pair (0, 2) twiddle 1, pair (1, 3) a quarter turn.
        x0 = bx0 + bx2;
        y0 = by0 + by2;
        x2 = bx0 - bx2;
        y2 = by0 - by2;
        if (Forward) {
            x1 = bx1 + by3;
            y1 = by1 - bx3;
            x3 = bx1 - by3;
            y3 = by1 + bx3;
        } else {
            x1 = bx1 - by3;
            y1 = by1 + bx3;
            x3 = bx1 + by3;
            y3 = by1 - bx3;
        }
        Transpose(x0, x1, x2, x3);
        Transpose(y0, y1, y2, y3);
        Store(x + g, x0), Store(x + g + 4, x1), Store(x + g + 8, x2), Store(x + g + 12, x3);
        Store(y + g, y0), Store(y + g + 4, y1), Store(y + g + 8, y2), Store(y + g + 12, y3);
    }
}

// One level of half-size l1 >= 4.
template <bool Forward, bool Scaled>
TESS_FFT_INLINE void RunLevel(int level, size_t n, float* x, float* y, float scale)
{
    const LevelTwiddles& tw = GetLevelTwiddles(level);
    const size_t l1 = size_t(1) << level;
    const Vec4 vscale = Splat(scale);
    for (size_t g = 0; g < n; g += 2 * l1) {
        float* xa = x + g;
        float* ya = y + g;
        float* xb = xa + l1;
        float* yb = ya + l1;
        for (size_t j = 0; j < l1; j += 4) {
            Vec4 ax = Load(xa + j), ay = Load(ya + j), bx = Load(xb + j), by = Load(yb + j);
            Butterfly<Forward>(ax, ay, bx, by, Load(&tw.cosines[j]), Load(&tw.sines[j]));
            if (Scaled) ax *= vscale, ay *= vscale, bx *= vscale, by *= vscale;
            Store(xa + j, ax), Store(ya + j, ay), Store(xb + j, bx), Store(yb + j, by);
        }
    }
}

// Twiddles of one radix-4 sweep over the levels of half-sizes l1 and 2·l1:
// with w the turn by π·j / (2·l1), the factors w², w and w³ applied to the
// second, third and fourth quarter of a group, stored per run of
// RunWidth(l1) j as cos and sin of each, in the order the sweeps read them.
size_t RunWidth(size_t l1) { return l1 < 8 ? l1 : 8; }

const std::vector<float>& GetRadix4Twiddles(int level)
{
    static std::vector<float> s_tables[kMaxLevels];
    static std::once_flag s_once[kMaxLevels];
    static std::atomic<bool> s_ready[kMaxLevels];
    if (s_ready[level].load(std::memory_order_acquire))
        return s_tables[level];
    std::call_once(s_once[level], [level] {
        const LevelTwiddles& single = GetLevelTwiddles(level);
        const LevelTwiddles& twice = GetLevelTwiddles(level + 1);
        const size_t l1 = size_t(1) << level;
        std::vector<float>& t = s_tables[level];
        t.resize(6 * l1);
        for (size_t j = 0; j < l1; ++j) {
            const size_t w = RunWidth(l1);
            float* block = t.data() + (j / w) * 6 * w + j % w;
            const double angle3 = 3.0 * M_PI * double(j) / double(2 * l1);
            block[0 * w] = single.cosines[j];
            block[1 * w] = single.sines[j];
            block[2 * w] = twice.cosines[j];
            block[3 * w] = twice.sines[j];
            block[4 * w] = float(std::cos(angle3));
            block[5 * w] = float(std::sin(angle3));
        }
    });
    s_ready[level].store(true, std::memory_order_release);
    return s_tables[level];
}

// (x, y) turned by the twiddle (c, s): backwards for the forward transform.
template <bool Forward, typename T>
TESS_FFT_INLINE void Turn(T& x, T& y, T c, T s)
{
    const T tx = Forward ? c * x + s * y : c * x - s * y;
    const T ty = Forward ? c * y - s * x : c * y + s * x;
    x = tx;
    y = ty;
}

// Two levels (half-sizes l1 >= 4 and 2·l1) in one radix-4 sweep: each group
// of four quarters a, b, c, d takes b·w², c·w and d·w³, then sums and
// differences, where the two radix-2 levels would turn four times.
template <bool Forward, bool Scaled>
TESS_FFT_INLINE void RunTwoLevels(int level, size_t n, float* x, float* y, float scale)
{
    const float* tw = GetRadix4Twiddles(level).data();
    const size_t l1 = size_t(1) << level;
    const Vec4 vscale = Splat(scale);
    for (size_t g = 0; g < n; g += 4 * l1) {
        float* xa = x + g;
        float* ya = y + g;
        float* xb = xa + l1;
        float* yb = ya + l1;
        float* xc = xb + l1;
        float* yc = yb + l1;
        float* xd = xc + l1;
        float* yd = yc + l1;
        const size_t w = RunWidth(l1);
        for (size_t j = 0; j < l1; j += 4) {
            const float* t = tw + (j / w) * 6 * w + j % w;
            const Vec4 ax = Load(xa + j), ay = Load(ya + j);
            Vec4 bx = Load(xb + j), by = Load(yb + j);
            Vec4 cx = Load(xc + j), cy = Load(yc + j);
            Vec4 dx = Load(xd + j), dy = Load(yd + j);
            Turn<Forward>(bx, by, Load(t), Load(t + w));
            Turn<Forward>(cx, cy, Load(t + 2 * w), Load(t + 3 * w));
            Turn<Forward>(dx, dy, Load(t + 4 * w), Load(t + 5 * w));
            const Vec4 s0x = ax + bx, s0y = ay + by, s1x = ax - bx, s1y = ay - by;
            const Vec4 s2x = cx + dx, s2y = cy + dy, s3x = cx - dx, s3y = cy - dy;
            // The fourth quarter's difference takes a further quarter turn
            // (−i forward, +i inverse).
            Vec4 oax = s0x + s2x, oay = s0y + s2y, ocx = s0x - s2x, ocy = s0y - s2y;
            Vec4 obx, oby, odx, ody;
            if (Forward) {
                obx = s1x + s3y, oby = s1y - s3x, odx = s1x - s3y, ody = s1y + s3x;
            } else {
                obx = s1x - s3y, oby = s1y + s3x, odx = s1x + s3y, ody = s1y - s3x;
            }
            if (Scaled) {
                oax *= vscale, oay *= vscale, obx *= vscale, oby *= vscale;
                ocx *= vscale, ocy *= vscale, odx *= vscale, ody *= vscale;
            }
            Store(xa + j, oax), Store(ya + j, oay), Store(xb + j, obx), Store(yb + j, oby);
            Store(xc + j, ocx), Store(yc + j, ocy), Store(xd + j, odx), Store(yd + j, ody);
        }
    }
}

// The same sweep eight lanes wide (l1 >= 8), for processors with 256-bit
// vectors; its adds and multiplies are the same operations lane by lane, so
// the results are the same to the bit. Written out in one body so that
// nothing of it is compiled for the narrower target.
template <bool Forward, bool Scaled>
__attribute__((target("avx"))) void RunTwoLevelsWide(const float* tw, size_t l1, size_t n, float* x, float* y,
                                                     float scale)
{
#define TESS_FFT_LOAD8(v, p) std::memcpy(&(v), (p), sizeof(Vec8))
#define TESS_FFT_STORE8(p, v) std::memcpy((p), &(v), sizeof(Vec8))
#define TESS_FFT_TURN8(vx, vy, c, s)                                                                        \
    {                                                                                                        \
        const Vec8 tx = Forward ? (c) * (vx) + (s) * (vy) : (c) * (vx) - (s) * (vy);                         \
        const Vec8 ty = Forward ? (c) * (vy) - (s) * (vx) : (c) * (vy) + (s) * (vx);                         \
        vx = tx;                                                                                             \
        vy = ty;                                                                                             \
    }
    const Vec8 vscale = {scale, scale, scale, scale, scale, scale, scale, scale};
    for (size_t g = 0; g < n; g += 4 * l1) {
        float* xa = x + g;
        float* ya = y + g;
        float* xb = xa + l1;
        float* yb = ya + l1;
        float* xc = xb + l1;
        float* yc = yb + l1;
        float* xd = xc + l1;
        float* yd = yc + l1;
        for (size_t j = 0; j < l1; j += 8) {
            const float* t = tw + j * 6;
            Vec8 ax, ay, bx, by, cx, cy, dx, dy, c1, s1, c2, s2, c3, s3;
            TESS_FFT_LOAD8(ax, xa + j), TESS_FFT_LOAD8(ay, ya + j), TESS_FFT_LOAD8(bx, xb + j);
            TESS_FFT_LOAD8(by, yb + j), TESS_FFT_LOAD8(cx, xc + j), TESS_FFT_LOAD8(cy, yc + j);
            TESS_FFT_LOAD8(dx, xd + j), TESS_FFT_LOAD8(dy, yd + j);
            TESS_FFT_LOAD8(c1, t), TESS_FFT_LOAD8(s1, t + 8), TESS_FFT_LOAD8(c2, t + 16);
            TESS_FFT_LOAD8(s2, t + 24), TESS_FFT_LOAD8(c3, t + 32), TESS_FFT_LOAD8(s3, t + 40);
            TESS_FFT_TURN8(bx, by, c1, s1);
            TESS_FFT_TURN8(cx, cy, c2, s2);
            TESS_FFT_TURN8(dx, dy, c3, s3);
            const Vec8 s0x = ax + bx, s0y = ay + by, s1x = ax - bx, s1y = ay - by;
            const Vec8 s2x = cx + dx, s2y = cy + dy, s3x = cx - dx, s3y = cy - dy;
            Vec8 oax = s0x + s2x, oay = s0y + s2y, ocx = s0x - s2x, ocy = s0y - s2y;
            Vec8 obx, oby, odx, ody;
            if (Forward) {
                obx = s1x + s3y, oby = s1y - s3x, odx = s1x - s3y, ody = s1y + s3x;
            } else {
                obx = s1x - s3y, oby = s1y + s3x, odx = s1x + s3y, ody = s1y - s3x;
            }
            if (Scaled) {
                oax *= vscale, oay *= vscale, obx *= vscale, oby *= vscale;
                ocx *= vscale, ocy *= vscale, odx *= vscale, ody *= vscale;
            }
            TESS_FFT_STORE8(xa + j, oax), TESS_FFT_STORE8(ya + j, oay), TESS_FFT_STORE8(xb + j, obx);
            TESS_FFT_STORE8(yb + j, oby), TESS_FFT_STORE8(xc + j, ocx), TESS_FFT_STORE8(yc + j, ocy);
            TESS_FFT_STORE8(xd + j, odx), TESS_FFT_STORE8(yd + j, ody);
        }
    }
#undef TESS_FFT_LOAD8
#undef TESS_FFT_STORE8
#undef TESS_FFT_TURN8
}

std::atomic<bool> s_allowWide{true};

bool HasWideVectors()
{
    static const bool s_wide = __builtin_cpu_supports("avx");
    return s_wide && s_allowWide.load(std::memory_order_relaxed);
}

// The levels from the given one up: one single level when their number is
// odd, then pairs of levels; the scaling rides on the last sweep.
template <bool Forward>
TESS_FFT_INLINE void RunLevelsFrom(int level, int m, float* x, float* y, float scale)
{
    const size_t n = size_t(1) << m;
    const bool scaled = scale != 1.0f;
    const bool wide = HasWideVectors();
    if ((m - level) % 2 == 1) {
        const bool last = level + 1 == m;
        last && scaled ? RunLevel<Forward, true>(level, n, x, y, scale)
                       : RunLevel<Forward, false>(level, n, x, y, scale);
        ++level;
    }
    for (; level < m; level += 2) {
        const bool last = level + 2 == m;
        if (level >= 3 && wide) {
            const float* tw = GetRadix4Twiddles(level).data();
            const size_t l1 = size_t(1) << level;
            last && scaled ? RunTwoLevelsWide<Forward, true>(tw, l1, n, x, y, scale)
                           : RunTwoLevelsWide<Forward, false>(tw, l1, n, x, y, scale);
        } else
            last && scaled ? RunTwoLevels<Forward, true>(level, n, x, y, scale)
                           : RunTwoLevels<Forward, false>(level, n, x, y, scale);
    }
}

// Bit reversal, then every level; the scale rides on the last sweep. From
// 256 points the reversal carries the first four levels with it.
template <bool Forward>
TESS_FFT_INLINE void Transform(int m, float* x, float* y, float scale)
{
    if (m >= 8) {
        BitReverseFirstFourLevels<Forward>(m, x, y);
        RunLevelsFrom<Forward>(4, m, x, y, scale);
        return;
    }
    BitReverseByCounter(size_t(1) << m, x, y);
    if (m < 4) {
        RunSmall<Forward>(m, x, y, scale);
        return;
    }
    RunFirstTwoLevels<Forward>(size_t(1) << m, x, y);
    RunLevelsFrom<Forward>(2, m, x, y, scale);
}

// The forward transform of 2^m real samples (m >= 1) through a complex
// transform of half the size.
TESS_FFT_INLINE void RealTransform(int m, float* x, float* y)
{
    // The even samples as the real parts and the odd ones as the imaginary
    // parts of half as many points, transformed unscaled.
    const size_t n = size_t(1) << m;
    const size_t half = n / 2;
    // Four at a time: the writes stay behind the reads.
    size_t k = 0;
    for (; k + 4 <= half; k += 4) {
        const Vec4 lo = Load(x + 2 * k), hi = Load(x + 2 * k + 4);
        Store(y + k, __builtin_shufflevector(lo, hi, 1, 3, 5, 7));
        Store(x + k, __builtin_shufflevector(lo, hi, 0, 2, 4, 6));
    }
    for (; k < half; ++k) {
        y[k] = x[2 * k + 1];
        x[k] = x[2 * k];
    }
    Transform<true>(m - 1, x, y, 1.0f);

    // Z[k] and conj Z[half − k] give the spectra of the even and the odd
    // samples at k; X[k] = even + turn(k) · odd, with the turn by π·k / half
    // backwards, and X[half − k] likewise from the same pair. The halving
    // and the 1/n scaling are one factor.
    const float scale = 0.5f / float(n);
    const LevelTwiddles& tw = GetLevelTwiddles(m - 1);
    // The real and imaginary arrays are separate arrays.
    float* __restrict xs = x;
    float* __restrict ys = y;
    // Four pairs at a time while the four mirrors lie past the four k; the
    // upper half takes the conjugates on the way.
    k = 1;
    const Vec4 vscale = Splat(scale);
    for (; 2 * (k + 3) < half; k += 4) {
        const size_t q = half - k - 3;
        const Vec4 zr = Load(xs + k), zi = Load(ys + k);
        const Vec4 wr = Reverse(Load(xs + q)), wi = Reverse(Load(ys + q));
        const Vec4 c = Load(&tw.cosines[k]), s = Load(&tw.sines[k]);
        const Vec4 er = zr + wr, ei = zi - wi, orr = zi + wi, oi = wr - zr;
        const Vec4 kx = (er + c * orr + s * oi) * vscale;
        const Vec4 ky = (ei + c * oi - s * orr) * vscale;
        const Vec4 qx = (er - c * orr - s * oi) * vscale;
        const Vec4 qy = (-ei + c * oi - s * orr) * vscale;
        Store(xs + k, kx), Store(ys + k, ky);
        Store(xs + q, Reverse(qx)), Store(ys + q, Reverse(qy));
        Store(xs + n - k - 3, Reverse(kx)), Store(ys + n - k - 3, Reverse(-ky));
        Store(xs + half + k, qx), Store(ys + half + k, -qy);
    }
    for (; 2 * k <= half; ++k) {
        const size_t q = half - k;
        const float zr = xs[k], zi = ys[k], wr = xs[q], wi = ys[q];
        const float c = tw.cosines[k], s = tw.sines[k];
        // Pair k: even (zr + wr, zi − wi), odd (zi + wi, wr − zr).
        const float er = zr + wr, ei = zi - wi, orr = zi + wi, oi = wr - zr;
        xs[k] = (er + c * orr + s * oi) * scale;
        ys[k] = (ei + c * oi - s * orr) * scale;
        xs[n - k] = xs[k];
        ys[n - k] = -ys[k];
        if (q != k) {
            // Pair half − k: even (er, −ei), odd (orr, −oi), turn (−c, s).
            xs[q] = (er - c * orr - s * oi) * scale;
            ys[q] = (-ei + c * oi - s * orr) * scale;
            xs[n - q] = xs[q];
            ys[n - q] = -ys[q];
        }
    }
    const float z0r = xs[0], z0i = ys[0];
    const float unit = 1.0f / float(n);
    xs[0] = (z0r + z0i) * unit;
    ys[0] = 0.0f;
    xs[half] = (z0r - z0i) * unit;
    ys[half] = 0.0f;
}

// The transforms compiled for processors with AVX2 and FMA: the same steps,
// with fused multiply-adds and three-operand instructions.
__attribute__((target("avx2,fma"))) void TransformForwardWide(int m, float* x, float* y, float scale)
{
    Transform<true>(m, x, y, scale);
}

__attribute__((target("avx2,fma"))) void TransformInverseWide(int m, float* x, float* y, float scale)
{
    Transform<false>(m, x, y, scale);
}

__attribute__((target("avx2,fma"))) void RealTransformWide(int m, float* x, float* y) { RealTransform(m, x, y); }

bool HasAvx2Fma()
{
    static const bool s_avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return s_avx2 && s_allowWide.load(std::memory_order_relaxed);
}

} // namespace

void FFTAllowWideVectors(bool allow) { s_allowWide.store(allow, std::memory_order_relaxed); }

uint32_t BitReverse(uint32_t value, uint32_t bits)
{
    uint32_t result = 0;
    for (uint32_t b = 0; b < bits; ++b) {
        result = (result << 1) | (value & 1u);
        value >>= 1;
    }
    return result;
}

void BitReversePermute(Complex* data, uint32_t m, uint32_t stride)
{
    if (m == 0) return;
    const uint32_t n = 1u << m;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t j = BitReverse(i, m);
        if (i < j) std::swap(data[size_t(i) * stride], data[size_t(j) * stride]);
    }
}

void FFTComplex(Complex* data, uint32_t m, int sign, uint32_t stride)
{
    BitReversePermute(data, m, stride);
    const uint32_t n = 1u << m;
    for (uint32_t s = 0; s < m; ++s) {
        const uint32_t half = 1u << s;
        const uint32_t step = n >> (s + 1);
        for (uint32_t g = 0; g < n; g += 2 * half) {
            for (uint32_t j = 0; j < half; ++j) {
                Complex w;
                w.SetTwiddle((j * uint32_t(sign) * step) & (n - 1), n);
                Complex& a = data[size_t(g + j) * stride];
                Complex& b = data[size_t(g + j + half) * stride];
                Complex t;
                w.Multiply(t, b);
                a.Subtract(b, t);
                a.re += t.re;
                a.im += t.im;
            }
        }
    }
}

void FFTComplex2D(Complex* data, uint32_t mRows, uint32_t mCols, int sign)
{
    const uint32_t rows = 1u << mRows;
    const uint32_t cols = 1u << mCols;
    for (uint32_t r = 0; r < rows; ++r) FFTComplex(data + size_t(r) * cols, mCols, sign, 1);
    for (uint32_t c = 0; c < cols; ++c) FFTComplex(data + c, mRows, sign, cols);
}

bool FFT(int dir, int m, float* x, float* y)
{
    if (m < 0 || m >= kMaxLevels) {
        TESS_LOG(2, "Math\\FFT", "m >= 0 && m < 31") << "FFT size out of range: 2^" << m;
        return false;
    }
    // The forward scaling by 1/n (a power of two, so exact) rides on the
    // last sweep.
    const bool wide = HasAvx2Fma();
    if (dir == 1) {
        const float scale = 1.0f / float(size_t(1) << m);
        wide ? TransformForwardWide(m, x, y, scale) : Transform<true>(m, x, y, scale);
    } else {
        wide ? TransformInverseWide(m, x, y, 1.0f) : Transform<false>(m, x, y, 1.0f);
    }
    return true;
}

bool FFTReal(int m, float* x, float* y)
{
    if (m < 0 || m >= kMaxLevels) {
        TESS_LOG(2, "Math\\FFT", "m >= 0 && m < 31") << "FFT size out of range: 2^" << m;
        return false;
    }
    if (m == 0) {
        y[0] = 0.0f;
        return true;
    }
    if (HasAvx2Fma())
        RealTransformWide(m, x, y);
    else
        RealTransform(m, x, y);
    return true;
}

bool DFT(int dir, int n, float* x, float* y)
{
    const float c = float(dir) * -2.0f * 3.1415927f;
    std::vector<float> outX(size_t(n > 0 ? n : 0), 0.0f);
    std::vector<float> outY(outX.size(), 0.0f);
    for (int i = 0; i < n; ++i) {
        const float arg = c * float(i) / float(n);
        for (int k = 0; k < n; ++k) {
            const float a = float(k) * arg;
            const float ca = std::cos(a);
            const float sa = std::sin(a);
            outX[i] += x[k] * ca - y[k] * sa;
            outY[i] += x[k] * sa + y[k] * ca;
        }
    }
    for (int i = 0; i < n; ++i) {
        x[i] = dir == 1 ? outX[i] / float(n) : outX[i];
        y[i] = dir == 1 ? outY[i] / float(n) : outY[i];
    }
    return true;
}

} // namespace Tessarine::Core
