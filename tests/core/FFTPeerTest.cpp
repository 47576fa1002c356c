// The CPU transforms against FFTW (double precision) on random signals.

#include "core/math/Complex.h"
#include "core/math/FFT.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace Tessarine::Core;

namespace {

struct Reference {
    std::vector<double> re, im;
};

// FFTW's transform (sign −1 forward, +1 inverse; unscaled).
Reference RunFFTW(const std::vector<float>& re, const std::vector<float>& im, int sign)
{
    const int n = int(re.size());
    fftw_complex* in = fftw_alloc_complex(n);
    fftw_complex* out = fftw_alloc_complex(n);
    fftw_plan plan = fftw_plan_dft_1d(n, in, out, sign, FFTW_ESTIMATE);
    for (int i = 0; i < n; ++i) {
        in[i][0] = re[i];
        in[i][1] = im[i];
    }
    fftw_execute(plan);
    Reference r{std::vector<double>(n), std::vector<double>(n)};
    for (int i = 0; i < n; ++i) {
        r.re[i] = out[i][0];
        r.im[i] = out[i][1];
    }
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
    return r;
}

// ‖ours × scale − reference‖ / ‖reference‖.
double RelativeError(const std::vector<float>& re, const std::vector<float>& im, double scale,
                     const Reference& ref)
{
    double diff = 0.0, norm = 0.0;
    for (size_t i = 0; i < re.size(); ++i) {
        const double dr = re[i] * scale - ref.re[i], di = im[i] * scale - ref.im[i];
        diff += dr * dr + di * di;
        norm += ref.re[i] * ref.re[i] + ref.im[i] * ref.im[i];
    }
    return std::sqrt(diff / norm);
}

class FFTPeerTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        const size_t n = size_t(1) << GetParam();
        std::mt19937 rng(1234u + GetParam());
        std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
        re.resize(n);
        im.resize(n);
        for (size_t i = 0; i < n; ++i) {
            re[i] = dist(rng);
            im[i] = dist(rng);
        }
    }
    std::vector<float> re, im;
};

TEST_P(FFTPeerTest, SplitArraysMatchFFTW)
{
    const int m = GetParam();
    const double n = double(size_t(1) << m);
    for (int dir : {1, -1}) {
        SCOPED_TRACE(dir);
        std::vector<float> x = re, y = im;
        ASSERT_TRUE(FFT(dir, m, x.data(), y.data()));
        const Reference ref = RunFFTW(re, im, dir == 1 ? FFTW_FORWARD : FFTW_BACKWARD);
        EXPECT_LT(RelativeError(x, y, dir == 1 ? n : 1.0, ref), 1e-5);
    }
}

TEST_P(FFTPeerTest, ComplexArrayMatchesFFTW)
{
    const int m = GetParam();
    for (int sign : {-1, 1}) {
        SCOPED_TRACE(sign);
        std::vector<Complex> data(re.size());
        for (size_t i = 0; i < re.size(); ++i) data[i] = {re[i], im[i]};
        FFTComplex(data.data(), uint32_t(m), sign, 1);
        std::vector<float> x(re.size()), y(re.size());
        for (size_t i = 0; i < re.size(); ++i) {
            x[i] = data[i].re;
            y[i] = data[i].im;
        }
        const Reference ref = RunFFTW(re, im, sign == -1 ? FFTW_FORWARD : FFTW_BACKWARD);
        EXPECT_LT(RelativeError(x, y, 1.0, ref), 1e-5);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, FFTPeerTest, ::testing::Values(1, 2, 3, 5, 8, 10, 11, 12, 14, 16));

} // namespace
