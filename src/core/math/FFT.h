#pragma once
// Fourier transforms on the CPU for signals too small or too frequent for the
// GPU transform. Two independent forms:
//  - FFT and its direct twin DFT over separate real and imaginary float
//    arrays (the form in use): direction 1 is forward and scaled by 1/n,
//    any other direction is the unscaled inverse;
//  - FFTComplex (strided, one-dimensional) and FFTComplex2D over Complex
//    values: sign −1 forward, +1 inverse, neither scaled.
// Every transform works in place on arrays its caller owns.

#include <cstdint>

namespace Tessarine::Core {

struct Complex;

// The lowest `bits` bits of value in reverse order.
uint32_t BitReverse(uint32_t value, uint32_t bits);
// Swaps elements i and BitReverse(i, m) of 2^m elements at the stride.
void BitReversePermute(Complex* data, uint32_t m, uint32_t stride);

void FFTComplex(Complex* data, uint32_t m, int sign, uint32_t stride);
// 2^mRows rows of 2^mCols elements stored row by row: rows first, then columns.
void FFTComplex2D(Complex* data, uint32_t mRows, uint32_t mCols, int sign);

// In place over 2^m points; m from 0 to 30.
bool FFT(int dir, int m, float* x, float* y);
// The forward FFT of 2^m real samples in x (m from 0 to 30) through a
// complex transform of half the size: the same spectrum in x and y as
// FFT(1, m, x, y) with y all zero, whatever y holds on entry.
bool FFTReal(int m, float* x, float* y);
// false limits FFT and FFTReal to the instructions every x86-64 has; true
// (the default) lets them use the AVX and AVX2 the processor offers. For
// comparing the two forms.
void FFTAllowWideVectors(bool allow);
// The direct O(n²) transform of n points (any n), same conventions as FFT.
bool DFT(int dir, int n, float* x, float* y);

} // namespace Tessarine::Core
