/*
 * Checks the transforms against known answers and against each other, without an outside library.
 * FFT on split arrays serves as the yardstick: it is first tested on an impulse and by a round
 * trip, then the direct DFT and the strided complex form are compared with it. Scaling differs
 * between them: forward FFT and DFT divide by n, while FFTComplex scales in neither direction, so
 * the comparisons multiply by n where needed. The tests that expect refusals or reports read them
 * through a log capture.
 */
#include "core/math/Complex.h"
#include "core/math/FFT.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace Tessarine::Core;

namespace {

// The same seed gives the same signal; callers add the size exponent to the seed and use different
// bases for the real and imaginary parts, so the two are not copies of each other.
std::vector<float> RandomSignal(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float& f : v) f = dist(rng);
    return v;
}

TEST(FFTTest, ImpulseAndRoundTrip)
{
    for (int m : {0, 1, 2, 3, 4, 7, 10, 13}) {
        SCOPED_TRACE(m);
        const size_t n = size_t(1) << m;
        std::vector<float> x(n, 0.0f), y(n, 0.0f);
        // An impulse at index 0 has a flat, purely real spectrum; with the forward division by n
        // each bin is 1/n, for example 0.125 for n = 8.
        x[0] = 1.0f;
        EXPECT_TRUE(FFT(1, m, x.data(), y.data()));
        for (size_t i = 0; i < n; ++i) {
            EXPECT_FLOAT_EQ(x[i], 1.0f / float(n));
            EXPECT_EQ(y[i], 0.0f);
        }
        EXPECT_TRUE(FFT(-1, m, x.data(), y.data()));
        for (size_t i = 0; i < n; ++i) {
            EXPECT_NEAR(x[i], i == 0 ? 1.0f : 0.0f, 1e-6f);
            EXPECT_NEAR(y[i], 0.0f, 1e-6f);
        }

        // Any direction other than 1 is the unscaled inverse.
        const std::vector<float> x0 = RandomSignal(n, 1u + m), y0 = RandomSignal(n, 100u + m);
        x = x0;
        y = y0;
        FFT(1, m, x.data(), y.data());
        FFT(0, m, x.data(), y.data());
        for (size_t i = 0; i < n; ++i) {
            EXPECT_NEAR(x[i], x0[i], 2e-6f);
            EXPECT_NEAR(y[i], y0[i], 2e-6f);
        }
    }
}

TEST(FFTTest, DirectTransformAgreesWithFFT)
{
    for (int dir : {1, -1}) {
        for (int m = 0; m <= 7; ++m) {
            SCOPED_TRACE(testing::Message() << "dir " << dir << " m " << m);
            const int n = 1 << m;
            std::vector<float> fx = RandomSignal(n, 7u + m), fy = RandomSignal(n, 70u + m);
            std::vector<float> dx = fx, dy = fy;
            EXPECT_TRUE(FFT(dir, m, fx.data(), fy.data()));
            EXPECT_TRUE(DFT(dir, n, dx.data(), dy.data()));
            // The inverse is not divided by n, so its values and their rounding errors grow with
            // the length, and the tolerance grows with them.
            const float tolerance = dir == 1 ? 1e-5f : 1e-5f * float(n);
            for (int i = 0; i < n; ++i) {
                EXPECT_NEAR(dx[i], fx[i], tolerance);
                EXPECT_NEAR(dy[i], fy[i], tolerance);
            }
        }
    }

    // Any length: a tone at bin 5 of 12 points.
    const int n = 12;
    std::vector<float> x(n), y(n, 0.0f);
    for (int k = 0; k < n; ++k) x[k] = std::cos(2.0f * 3.1415927f * 5.0f * float(k) / float(n));
    DFT(1, n, x.data(), y.data());
    // A real cosine splits evenly between its bin and the mirrored one, 12 - 5 = 7, so each holds
    // half the amplitude.
    for (int i = 0; i < n; ++i) EXPECT_NEAR(x[i], (i == 5 || i == 7) ? 0.5f : 0.0f, 1e-5f) << i;
}

TEST(FFTTest, BitReverse)
{
    struct Case {
        uint32_t value, bits, expected;
    } cases[] = {{0, 0, 0}, {1, 1, 1}, {1, 3, 4}, {6, 3, 3}, {0b1011, 4, 0b1101}, {0xF0, 4, 0}, {1, 16, 0x8000}};
    for (const Case& c : cases) EXPECT_EQ(BitReverse(c.value, c.bits), c.expected) << c.value << " " << c.bits;
}

TEST(FFTTest, ComplexStridedAgreesWithFFTAndLeavesGapsAlone)
{
    const uint32_t stride = 3;
    for (uint32_t m : {0u, 1u, 3u, 6u, 9u}) {
        SCOPED_TRACE(m);
        const size_t n = size_t(1) << m;
        const std::vector<float> re = RandomSignal(n, 11u + m), im = RandomSignal(n, 22u + m);
        // The filler value marks the two elements after each sample, so a write outside the stride
        // shows up in the check below.
        std::vector<Complex> data(n * stride, Complex{42.0f, -42.0f});
        for (size_t k = 0; k < n; ++k) data[k * stride] = {re[k], im[k]};

        FFTComplex(data.data(), m, -1, stride);
        std::vector<float> x = re, y = im;
        FFT(1, int(m), x.data(), y.data()); // same transform scaled by 1/n
        for (size_t k = 0; k < n; ++k) {
            EXPECT_NEAR(data[k * stride].re, x[k] * float(n), 1e-4f * float(n));
            EXPECT_NEAR(data[k * stride].im, y[k] * float(n), 1e-4f * float(n));
        }
        for (size_t i = 0; i < data.size(); ++i) {
            if (i % stride == 0) continue;
            EXPECT_EQ(data[i].re, 42.0f);
            EXPECT_EQ(data[i].im, -42.0f);
        }

        // Neither direction scales: forward then inverse gives input × n.
        FFTComplex(data.data(), m, 1, stride);
        for (size_t k = 0; k < n; ++k) {
            EXPECT_NEAR(data[k * stride].re, re[k] * float(n), 1e-4f * float(n));
            EXPECT_NEAR(data[k * stride].im, im[k] * float(n), 1e-4f * float(n));
        }
    }
}

TEST(FFTTest, Complex2DOfAnImpulseIsAPlaneWave)
{
    const uint32_t mRows = 3, mCols = 4, rows = 8, cols = 16;
    const uint32_t r0 = 3, c0 = 5;
    std::vector<Complex> grid(rows * cols);
    grid[r0 * cols + c0] = {1.0f, 0.0f};
    FFTComplex2D(grid.data(), mRows, mCols, -1);
    for (uint32_t u = 0; u < rows; ++u) {
        for (uint32_t v = 0; v < cols; ++v) {
            // An impulse at row 3, column 5 turns into a wave of magnitude 1 whose phase depends
            // on both indices: at u = 1, v = 0 the angle is -2π · 3/8. Unequal row and column
            // counts make swapped axes visible.
            const double a = -2.0 * M_PI * (double(u * r0) / rows + double(v * c0) / cols);
            EXPECT_NEAR(grid[u * cols + v].re, std::cos(a), 1e-5) << u << "," << v;
            EXPECT_NEAR(grid[u * cols + v].im, std::sin(a), 1e-5) << u << "," << v;
        }
    }
}

TEST(FFTTest, ComplexHelpersAndTwiddleCheck)
{
    TessTest::LogCapture log(true);
    const Complex a{1.0f, 2.0f}, b{3.0f, -4.0f};
    Complex out;
    // The product goes into the first argument, which is also returned: (1 + 2i)(3 - 4i) = 3 + 8 +
    // (6 - 4)i = 11 + 2i.
    EXPECT_EQ(&a.Multiply(out, b), &out);
    EXPECT_EQ(out.re, 11.0f);
    EXPECT_EQ(out.im, 2.0f);
    a.Subtract(out, b);
    EXPECT_EQ(out.re, -2.0f);
    EXPECT_EQ(out.im, 6.0f);

    Complex w;
    w.SetTwiddle(8, 8);
    EXPECT_NEAR(w.re, 1.0f, 1e-7f);
    EXPECT_NEAR(w.im, 0.0f, 1e-7f);
    // The angle is +2π · p/n, so 2 of 8 is a quarter turn and gives i. The call above shows that p
    // = n, a full turn, is still within range and logs nothing.
    w.SetTwiddle(2, 8);
    EXPECT_NEAR(w.re, 0.0f, 1e-7f);
    EXPECT_NEAR(w.im, 1.0f, 1e-7f);
    EXPECT_TRUE(log.Records().empty());

    w.SetTwiddle(9, 8); // reported, still computed
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].level, 2);
    EXPECT_EQ(log.Records()[0].file, "Math\\Complex");
    EXPECT_EQ(log.Records()[0].condition, "0<=p && p<=n");
    EXPECT_NEAR(w.re, std::cos(2.0 * M_PI * 9 / 8), 1e-6);
}

TEST(FFTTest, SizeOutOfRangeIsRefused)
{
    TessTest::LogCapture log(true);
    float x = 1.0f, y = 2.0f;
    // The exponent is checked before the data is touched: both values stay as they were, and each
    // refused call logs one record of level 2.
    EXPECT_FALSE(FFT(1, -1, &x, &y));
    EXPECT_FALSE(FFT(1, 31, &x, &y));
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 2.0f);
    EXPECT_EQ(log.Count(2), 2u);
}

TEST(FFTTest, RealSizeOutOfRangeIsRefused)
{
    TessTest::LogCapture log(true);
    for (int m : {-1, 31}) {
        float x = 1.0f, y = 2.0f;
        EXPECT_FALSE(FFTReal(m, &x, &y)) << m;
        // FFTReal normally overwrites y whatever it held, so an unchanged y shows that the refusal
        // comes before any output is written.
        EXPECT_EQ(x, 1.0f);
        EXPECT_EQ(y, 2.0f);
    }
    EXPECT_EQ(log.Count(2), 2u);
}

} // namespace
