// The CPU transform as it was before the radix-4 sweeps and the real-input
// form (radix-2 levels, two fused per sweep), kept so that the benchmark
// times old and new alternately in one run.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace FFTReference {

inline uint32_t BitReverse(uint32_t value, uint32_t bits)
{
    uint32_t result = 0;
    for (uint32_t b = 0; b < bits; ++b) {
        result = (result << 1) | (value & 1u);
        value >>= 1;
    }
    return result;
}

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
    return s_levels[level];
}

typedef float Vec4 __attribute__((vector_size(16)));

inline Vec4 Load(const float* p)
{
    Vec4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void Store(float* p, Vec4 v) { std::memcpy(p, &v, sizeof v); }

inline Vec4 Splat(float f) { return Vec4{f, f, f, f}; }

inline void Transpose(Vec4& a, Vec4& b, Vec4& c, Vec4& d)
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
inline void Butterfly(T& x0, T& y0, T& x1, T& y1, T c, T s)
{
    const T t1 = Forward ? c * x1 + s * y1 : c * x1 - s * y1;
    const T t2 = Forward ? c * y1 - s * x1 : c * y1 + s * x1;
    x1 = x0 - t1;
    y1 = y0 - t2;
    x0 = x0 + t1;
    y0 = y0 + t2;
}

// Bit reversal by counter, for small sizes.
void BitReverseByCounter(size_t n, float* x, float* y)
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

// The same permutation in tiles. An index is split into high, middle and
// low parts of 4, m − 8 and 4 bits; reversal maps the tile of one middle
// part (16 rows of 16 consecutive elements) onto the tile of the reversed
// middle part. Both tiles are read whole into small buffers and written
// back permuted, so that every cache line is read once and written once
// (touching the elements one by one at power-of-two strides would keep
// evicting lines that share a cache set).
void BitReverseTiled(int m, float* data)
{
    static const uint8_t kReverse4[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
    const int midBits = m - 8;
    const int highShift = m - 4;
    float tile[256];
    float mirror[256];
    auto load = [&](float* buffer, size_t mid) {
        for (size_t hi = 0; hi < 16; ++hi)
            std::memcpy(buffer + hi * 16, data + ((hi << highShift) | (mid << 4)), 16 * sizeof(float));
    };
    // Element (hi, mid, lo) of the target takes element (rev lo, rev hi) of
    // the source tile: the tile transposed, then rows and columns reversed.
    // Within a row, reversing the four-bit column index is a 4 × 4
    // transpose whose rows and columns are taken in the order 0, 2, 1, 3.
    float transposed[256];
    auto store = [&](const float* buffer, size_t mid) {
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
            Vec4 c0 = Load(source), c1 = Load(source + 8), c2 = Load(source + 4), c3 = Load(source + 12);
            Transpose(c0, c1, c2, c3); // now columns 0 to 3
            float* row = data + ((hi << highShift) | (mid << 4));
            Store(row, c0), Store(row + 4, c2), Store(row + 8, c1), Store(row + 12, c3);
        }
    };
    for (size_t mid = 0; mid < (size_t(1) << midBits); ++mid) {
        const size_t rmid = BitReverse(uint32_t(mid), uint32_t(midBits));
        if (rmid < mid) continue; // done from the other side
        load(tile, mid);
        if (rmid == mid) {
            store(tile, mid);
            continue;
        }
        load(mirror, rmid);
        store(tile, rmid);
        store(mirror, mid);
    }
}

// Every level on scalars, for sizes below 16.
template <bool Forward>
void RunSmall(int m, float* x, float* y, float scale)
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
void RunFirstTwoLevels(size_t n, float* x, float* y)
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
void RunLevel(int level, size_t n, float* x, float* y, float scale)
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

// Two levels (half-sizes l1 >= 4 and 2·l1) in one sweep over the data: the
// same butterflies in the same order as two single levels.
template <bool Forward, bool Scaled>
void RunTwoLevels(int level, size_t n, float* x, float* y, float scale)
{
    const LevelTwiddles& tw1 = GetLevelTwiddles(level);
    const LevelTwiddles& tw2 = GetLevelTwiddles(level + 1);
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
        for (size_t j = 0; j < l1; j += 4) {
            Vec4 ax = Load(xa + j), ay = Load(ya + j), bx = Load(xb + j), by = Load(yb + j);
            Vec4 cx = Load(xc + j), cy = Load(yc + j), dx = Load(xd + j), dy = Load(yd + j);
            const Vec4 c1 = Load(&tw1.cosines[j]), s1 = Load(&tw1.sines[j]);
            Butterfly<Forward>(ax, ay, bx, by, c1, s1);
            Butterfly<Forward>(cx, cy, dx, dy, c1, s1);
            Butterfly<Forward>(ax, ay, cx, cy, Load(&tw2.cosines[j]), Load(&tw2.sines[j]));
            Butterfly<Forward>(bx, by, dx, dy, Load(&tw2.cosines[j + l1]), Load(&tw2.sines[j + l1]));
            if (Scaled) {
                ax *= vscale, ay *= vscale, bx *= vscale, by *= vscale;
                cx *= vscale, cy *= vscale, dx *= vscale, dy *= vscale;
            }
            Store(xa + j, ax), Store(ya + j, ay), Store(xb + j, bx), Store(yb + j, by);
            Store(xc + j, cx), Store(yc + j, cy), Store(xd + j, dx), Store(yd + j, dy);
        }
    }
}

// Levels 0 and 1 together, then one single level when the rest is odd, then
// pairs of levels; the scaling rides on the last sweep.
template <bool Forward>
void RunLevels(int m, float* x, float* y, float scale)
{
    if (m < 4) {
        RunSmall<Forward>(m, x, y, scale);
        return;
    }
    const size_t n = size_t(1) << m;
    const bool scaled = scale != 1.0f;
    RunFirstTwoLevels<Forward>(n, x, y);
    int level = 2;
    if ((m - level) % 2 == 1) {
        const bool last = level + 1 == m;
        last && scaled ? RunLevel<Forward, true>(level, n, x, y, scale)
                       : RunLevel<Forward, false>(level, n, x, y, scale);
        ++level;
    }
    for (; level < m; level += 2) {
        const bool last = level + 2 == m;
        last && scaled ? RunTwoLevels<Forward, true>(level, n, x, y, scale)
                       : RunTwoLevels<Forward, false>(level, n, x, y, scale);
    }
}

inline bool FFT(int dir, int m, float* x, float* y)
{
    if (m < 0 || m >= kMaxLevels) {
        return false;
    }
    const size_t n = size_t(1) << m;
    if (m >= 8) {
        BitReverseTiled(m, x);
        BitReverseTiled(m, y);
    } else
        BitReverseByCounter(n, x, y);

    // The forward scaling by 1/n (a power of two, so exact) rides on the
    // last sweep.
    if (dir == 1)
        RunLevels<true>(m, x, y, 1.0f / float(n));
    else
        RunLevels<false>(m, x, y, 1.0f);
    return true;
}

} // namespace FFTReference
