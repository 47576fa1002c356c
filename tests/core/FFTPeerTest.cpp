// The CPU transforms against FFTW (double precision) on random signals.

#include "core/math/Complex.h"
#include "core/math/FFT.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace Tessarine::Core;

namespace {

// Holds the spectrum in double precision, so the error measured against it is essentially the
// rounding of the float transforms under test.
struct Reference {
    std::vector<double> re, im;
};

// FFTW's transform (sign −1 forward, +1 inverse; unscaled).
Reference RunFFTW(const std::vector<float>& re, const std::vector<float>& im, int sign)
{
    const int n = int(re.size());
    fftw_complex* in = fftw_alloc_complex(n);
    fftw_complex* out = fftw_alloc_complex(n);
    // The plan is bound to these two buffers, so it must be made after they are allocated and
    // destroyed before they are freed. Filling the input only after planning keeps it intact under
    // any planner flag, since some flags overwrite the arrays while they measure.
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
    // Both sums run over the whole spectrum, so a bin whose true value is near zero cannot blow up
    // the ratio as a per-bin comparison would. The reference must not be all zeros: the division
    // would then give NaN or infinity, and the EXPECT_LT of the callers would fail.
    double diff = 0.0, norm = 0.0;
    for (size_t i = 0; i < re.size(); ++i) {
        const double dr = re[i] * scale - ref.re[i], di = im[i] * scale - ref.im[i];
        diff += dr * dr + di * di;
        norm += ref.re[i] * ref.re[i] + ref.im[i] * ref.im[i];
    }
    return std::sqrt(diff / norm);
}

// The parameter is the base-2 logarithm of the length: 4 gives 16 samples. The seed depends on it
// alone, so each size gets the same signal on each run, and the tests work on copies of it.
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
        // The direction numbers run opposite to FFTW's: 1 here is the forward transform, whose
        // exponent sign in FFTW is -1. FFT divides the forward result by n while FFTW does not,
        // hence the factor n below for that direction and 1 for the inverse.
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
        // Here the argument is the exponent sign itself, as in FFTW, and neither direction is
        // scaled, so the comparison uses a factor of 1. The last argument is the stride; 1 means
        // the samples lie side by side.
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

// Real input: the half-size form against FFTW and against the complex
// transform of the same samples, on random noise and on signals whose
// spectra sit on the bins the half-size form treats apart (0, n/4, n/2).
TEST_P(FFTPeerTest, RealInputMatchesFFTWAndTheComplexForm)
{
    const int m = GetParam();
    const size_t n = size_t(1) << m;
    struct Signal {
        const char* name;
        std::vector<float> samples;
    };
    std::vector<Signal> signals = {{"noise", re}, {"constant", std::vector<float>(n, 0.75f)},
                                   {"alternating", std::vector<float>(n)}, {"quarter", std::vector<float>(n)},
                                   {"impulse at 1", std::vector<float>(n, 0.0f)}};
    // The entries are filled by their position in the list above, so its order matters. The
    // constant signal lands in bin 0, the alternating one in bin n/2, and the quarter one, with a
    // period of four samples, in bins n/4 and 3n/4; for n = 16 those are 4 and 12.
    for (size_t i = 0; i < n; ++i) {
        signals[2].samples[i] = i % 2 ? -1.0f : 1.0f;
        signals[3].samples[i] = float(std::cos(M_PI * double(i) / 2.0) + 0.25 * std::sin(M_PI * double(i) / 2.0));
    }
    // With a single sample there is no index 1, so the impulse moves to index 0.
    signals[4].samples[n > 1 ? 1 : 0] = 1.0f;
    for (const Signal& signal : signals) {
        SCOPED_TRACE(signal.name);
        std::vector<float> x = signal.samples, y(n, 12345.0f); // y's content must not matter
        ASSERT_TRUE(FFTReal(m, x.data(), y.data()));
        std::vector<float> cx = signal.samples, cy(n, 0.0f);
        ASSERT_TRUE(FFT(1, m, cx.data(), cy.data()));
        const Reference ref = RunFFTW(signal.samples, std::vector<float>(n, 0.0f), FFTW_FORWARD);
        EXPECT_LT(RelativeError(x, y, double(n), ref), 1e-5);
        double worst = 0.0;
        for (size_t i = 0; i < n; ++i)
            worst = std::max({worst, std::fabs(double(x[i]) - cx[i]), std::fabs(double(y[i]) - cy[i])});
        EXPECT_LT(worst, 1e-6) << "largest difference from the complex transform";
        // A real signal's spectrum is conjugate-symmetric, DC and Nyquist real.
        EXPECT_EQ(y[0], 0.0f);
        // For n = 1 this is y[0] again, and for n = 2 it is the last bin.
        EXPECT_EQ(y[n / 2], 0.0f);
        // Equality is exact, without tolerance: the upper half has to be a mirror of the lower
        // one, not a separately rounded result. For n = 8 the pairs are 7 and 1, 6 and 2, 5 and 3;
        // for n = 1 and n = 2 there are none.
        for (size_t k = 1; k < n / 2; ++k) {
            EXPECT_EQ(x[n - k], x[k]) << k;
            EXPECT_EQ(y[n - k], -y[k]) << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, FFTPeerTest, ::testing::Values(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16));

// The forms for processors with and without AVX2 give the same spectra
// within rounding, and each matches FFTW, at every size up to 2^16.
TEST(FFTFormsTest, PlainAndWideInstructionsAgree)
{
    // The switch outlives the test, and a failing ASSERT returns early, so a destructor puts wide
    // vectors back on for the tests that run afterwards.
    struct Restore {
        ~Restore() { FFTAllowWideVectors(true); }
    } restore;
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (int m = 0; m <= 16; ++m) {
        const size_t n = size_t(1) << m;
        std::vector<float> re(n), im(n);
        for (size_t i = 0; i < n; ++i)
            re[i] = dist(rng), im[i] = dist(rng);
        for (int form = 0; form < 3; ++form) {
            SCOPED_TRACE(std::string(form == 0 ? "forward" : form == 1 ? "inverse" : "real input") + ", 2^"
                         + std::to_string(m));
            // Real input has only a forward form, so it shares direction 1, and with it the scale
            // n, with the first form.
            const int dir = form == 1 ? -1 : 1;
            const std::vector<float> imaginary = form == 2 ? std::vector<float>(n, 0.0f) : im;
            std::vector<float> x[2], y[2];
            for (int wide = 0; wide < 2; ++wide) {
                // Set before each run, because the previous pass of the loop left the switch in
                // the other state.
                FFTAllowWideVectors(wide == 1);
                x[wide] = re;
                y[wide] = imaginary;
                ASSERT_TRUE(form == 2 ? FFTReal(m, x[wide].data(), y[wide].data())
                                      : FFT(dir, m, x[wide].data(), y[wide].data()));
            }
            const Reference ref = RunFFTW(re, imaginary, dir == 1 ? FFTW_FORWARD : FFTW_BACKWARD);
            const double scale = dir == 1 ? double(n) : 1.0;
            for (int wide = 0; wide < 2; ++wide)
                EXPECT_LT(RelativeError(x[wide], y[wide], scale, ref), 1e-5) << "wide " << wide;
            double worst = 0.0, largest = 0.0;
            for (size_t i = 0; i < n; ++i) {
                worst = std::max({worst, std::fabs(double(x[0][i]) - x[1][i]), std::fabs(double(y[0][i]) - y[1][i])});
                largest = std::max({largest, std::fabs(double(x[0][i])), std::fabs(double(y[0][i]))});
            }
            // The limit follows the largest value of the spectrum, because forward results shrink
            // by 1/n while inverse ones grow with n; a fixed limit would be too loose for one or
            // too strict for the other.
            EXPECT_LE(worst, 1e-5 * largest) << "largest difference between the forms";
        }
    }
}

} // namespace
