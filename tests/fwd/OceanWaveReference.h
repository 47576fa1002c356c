#pragma once
// CPU reference of the ocean surface: the Phillips tables drawn from the
// engine's Mersenne Twister (seed 4357, Gaussian draws, real then
// imaginary part), the spectrum at a time with the zero frequency moved to
// element 0, and the maps made from its inverse transform (which the
// caller computes).

#include "core/math/MersenneTwister.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace TessTest::OceanReference {

constexpr int kN = 128;
constexpr int kTable = kN + 1;

struct Tables {
    std::vector<std::complex<float>> h0;  // kTable x kTable
    std::vector<float> omega, inverseK;   // kTable x kTable, last row and column 0
};

// Wind angle pi / 2, speed 16, amplitude 256, exponent 2, small waves 0.00005.
inline Tables Phillips()
{
    const double g = 9.81, V = 16.0, A = 256.0, theta = 1.5707963267948966;
    const double L = V * V / g, l = L * 0.00005;
    Tables t;
    t.h0.assign(kTable * kTable, {0.0f, 0.0f});
    t.omega.assign(kTable * kTable, 0.0f);
    t.inverseK.assign(kTable * kTable, 0.0f);
    Tessarine::Core::MersenneTwister random(4357);
    auto k = [](int i, int j) {
        const double kx = 2.0 * M_PI * j, ky = 2.0 * M_PI * i;
        return std::max(std::sqrt(kx * kx + ky * ky), 1e-8);
    };
    for (int i = -kN / 2; i <= kN / 2; ++i)
        for (int j = -kN / 2; j <= kN / 2; ++j) {
            const float re = random.NextGaussian(0.0f, 1.0f), im = random.NextGaussian(0.0f, 1.0f);
            const double kk = k(i, j);
            const double along = (std::cos(theta) * 2.0 * M_PI * j + std::sin(theta) * 2.0 * M_PI * i) / kk;
            const double p = A * std::exp(-1.0 / (kk * kk * L * L) - kk * kk * l * l) * along * along / (kk * kk * kk * kk);
            const double s = std::sqrt(p) * std::sqrt(0.5);
            t.h0[size_t(i + kN / 2) * kTable + size_t(j + kN / 2)] = {float(s * re), float(s * im)};
        }
    for (int i = -kN / 2; i < kN / 2; ++i)
        for (int j = -kN / 2; j < kN / 2; ++j) {
            const size_t at = size_t(i + kN / 2) * kTable + size_t(j + kN / 2);
            t.omega[at] = float(std::sqrt(k(i, j) * g));
            t.inverseK[at] = float(1.0 / k(i, j));
        }
    return t;
}

// The spectrum at time t (already scaled by 0.1), kN x kN, zero frequency
// at element 0.
inline std::vector<std::complex<double>> SpectrumAt(const Tables& t, double time)
{
    std::vector<std::complex<double>> h(kN * kN);
    for (int y = 0; y < kN; ++y)
        for (int x = 0; x < kN; ++x) {
            const std::complex<double> a = t.h0[size_t(y) * kTable + x];
            const std::complex<double> b = t.h0[size_t(kN - y) * kTable + (kN - x)];
            const double w = t.omega[size_t(y) * kTable + x];
            const double c = std::cos(w * time), s = std::sin(w * time);
            const double re = (a.real() + b.real()) * c - (a.imag() + b.imag()) * s;
            const double im = (a.real() - b.real()) * s - (a.imag() + b.imag()) * c;
            const int row = (y - kN / 2) & (kN - 1), column = (x - kN / 2) & (kN - 1);
            h[size_t(row) * kN + column] = {re, im};
        }
    return h;
}

} // namespace TessTest::OceanReference
