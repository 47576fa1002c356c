#include "core/math/FFT.h"

#include "core/math/Complex.h"
#include "core/system/LogMessage.h"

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

// One butterfly: t = u × (x1, y1) with u = (c, ∓s) (forward takes −s);
// (x1, y1) = (x0, y0) − t; (x0, y0) += t; both results times scale.
template <bool Forward, typename T>
inline void Butterfly(T& x0, T& y0, T& x1, T& y1, T c, T s, T scale)
{
    const T t1 = Forward ? c * x1 + s * y1 : c * x1 - s * y1;
    const T t2 = Forward ? c * y1 - s * x1 : c * y1 + s * x1;
    x1 = (x0 - t1) * scale;
    y1 = (y0 - t2) * scale;
    x0 = (x0 + t1) * scale;
    y0 = (y0 + t2) * scale;
}

template <bool Forward>
void RunLevels(int m, float* x, float* y, float lastScale)
{
    const size_t n = size_t(1) << m;
    for (int level = 0; level < m; ++level) {
        const LevelTwiddles& tw = GetLevelTwiddles(level);
        const size_t l1 = size_t(1) << level;
        const size_t l2 = l1 * 2;
        const float scale = level == m - 1 ? lastScale : 1.0f;
        if (l1 < 4) {
            for (size_t g = 0; g < n; g += l2)
                for (size_t j = 0; j < l1; ++j)
                    Butterfly<Forward>(x[g + j], y[g + j], x[g + j + l1], y[g + j + l1],
                                       tw.cosines[j], tw.sines[j], scale);
            continue;
        }
        const Vec4 vscale = {scale, scale, scale, scale};
        for (size_t g = 0; g < n; g += l2) {
            float* x0p = x + g;
            float* y0p = y + g;
            float* x1p = x0p + l1;
            float* y1p = y0p + l1;
            for (size_t j = 0; j < l1; j += 4) {
                Vec4 x0 = Load(x0p + j), y0 = Load(y0p + j);
                Vec4 x1 = Load(x1p + j), y1 = Load(y1p + j);
                Butterfly<Forward>(x0, y0, x1, y1, Load(&tw.cosines[j]), Load(&tw.sines[j]), vscale);
                Store(x0p + j, x0);
                Store(y0p + j, y0);
                Store(x1p + j, x1);
                Store(y1p + j, y1);
            }
        }
    }
}

} // namespace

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
    const size_t n = size_t(1) << m;

    // Bit reversal by counter.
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

    // The forward scaling by 1/n (a power of two, so exact) rides on the
    // last level.
    if (dir == 1) {
        if (m == 0) return true;
        RunLevels<true>(m, x, y, 1.0f / float(n));
    } else {
        RunLevels<false>(m, x, y, 1.0f);
    }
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
