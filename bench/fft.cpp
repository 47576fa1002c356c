// The CPU transform in use (split real and imaginary arrays) against FFTW in
// single precision, interleaved and split, with plans measured beforehand;
// the transform as it was before (Reference) and the real-input form against
// FFTW's real-to-complex plan. Compare runs of one program only.

#include "core/math/FFT.h"
#include "fft_reference.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// A fixed seed gives the same samples on every call. BM_Tessarine and BM_Reference both use seeds
// 1 and 2, so they start from equal data.
std::vector<float> Noise(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float& f : v) f = dist(rng);
    return v;
}

void BM_Tessarine(benchmark::State& state)
{
    const int m = int(state.range(0));
    const size_t n = size_t(1) << m;
    std::vector<float> x = Noise(n, 1), y = Noise(n, 2);
    for (auto _ : state) {
        Tessarine::Core::FFT(1, m, x.data(), y.data());
        // Together with the clobber, this makes the compiler treat the results as read, so it
        // cannot drop the transform.
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
    // Counts points, not transforms, so rates can be compared between sizes: 1,024 for each pass
    // at m = 10.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}

void BM_Reference(benchmark::State& state)
{
    const int m = int(state.range(0));
    const size_t n = size_t(1) << m;
    std::vector<float> x = Noise(n, 1), y = Noise(n, 2);
    for (auto _ : state) {
        // Direction 1 is the forward transform, which also scales by 1/n in its last sweep; FFTW's
        // plans leave their results unscaled.
        FFTReference::FFT(1, m, x.data(), y.data());
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}

// Real input: the samples are copied in each time, as the transform
// overwrites them (the FFTW plan below keeps its input, but copies too).
void BM_TessarineReal(benchmark::State& state)
{
    const int m = int(state.range(0));
    const size_t n = size_t(1) << m;
    const std::vector<float> samples = Noise(n, 6);
    std::vector<float> x(n), y(n);
    for (auto _ : state) {
        std::copy(samples.begin(), samples.end(), x.begin());
        Tessarine::Core::FFTReal(m, x.data(), y.data());
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}

void BM_FFTW_Real(benchmark::State& state)
{
    const int n = 1 << state.range(0);
    float* in = fftwf_alloc_real(n);
    // Real input gives a conjugate-symmetric spectrum, so n / 2 + 1 values describe it: 513 for n
    // = 1,024.
    fftwf_complex* out = fftwf_alloc_complex(n / 2 + 1);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    // Planning with FFTW_MEASURE overwrites the arrays, so input may be written only after the
    // plan exists.
    const std::vector<float> samples = Noise(size_t(n), 6);
    for (auto _ : state) {
        std::copy(samples.begin(), samples.end(), in);
        fftwf_execute(plan);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
}

void BM_FFTW_Interleaved(benchmark::State& state)
{
    const int n = 1 << state.range(0);
    fftwf_complex* data = fftwf_alloc_complex(n);
    // Passing the same array twice makes the transform in place. Filling it has to wait until
    // after this call, as measuring destroys the contents.
    fftwf_plan plan = fftwf_plan_dft_1d(n, data, data, FFTW_FORWARD, FFTW_MEASURE);
    const std::vector<float> noise = Noise(2 * size_t(n), 3);
    for (int i = 0; i < n; ++i) {
        data[i][0] = noise[2 * i];
        data[i][1] = noise[2 * i + 1];
    }
    for (auto _ : state) {
        fftwf_execute(plan);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    fftwf_destroy_plan(plan);
    fftwf_free(data);
}

void BM_FFTW_Split(benchmark::State& state)
{
    const int n = 1 << state.range(0);
    float* re = fftwf_alloc_real(n);
    float* im = fftwf_alloc_real(n);
    fftwf_iodim dim = {n, 1, 1};
    // One dimension of n points with stride 1 both ways, and no batch dimensions (rank 0). This
    // interface takes no sign and always runs forward; swapping the real and imaginary pointers
    // would give the backward transform.
    fftwf_plan plan = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, re, im, re, im, FFTW_MEASURE);
    const std::vector<float> x = Noise(size_t(n), 4), y = Noise(size_t(n), 5);
    std::copy(x.begin(), x.end(), re);
    std::copy(y.begin(), y.end(), im);
    for (auto _ : state) {
        fftwf_execute(plan);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    fftwf_destroy_plan(plan);
    fftwf_free(re);
    fftwf_free(im);
}

} // namespace

// The argument is the exponent: 10 means 1,024 points and 16 means 65,536.
BENCHMARK(BM_Tessarine)->Arg(10)->Arg(16);
BENCHMARK(BM_Reference)->Arg(10)->Arg(16);
BENCHMARK(BM_FFTW_Interleaved)->Arg(10)->Arg(16);
BENCHMARK(BM_FFTW_Split)->Arg(10)->Arg(16);
// The real forms also run at 11, an odd exponent, with 2,048 samples.
BENCHMARK(BM_TessarineReal)->Arg(10)->Arg(11)->Arg(16);
BENCHMARK(BM_FFTW_Real)->Arg(10)->Arg(11)->Arg(16);

BENCHMARK_MAIN();
