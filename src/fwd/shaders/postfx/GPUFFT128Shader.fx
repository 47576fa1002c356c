// The GPU FFT for lines of 128 values.
#define FFT_LENGTH 128
#include "GPUFFTShader.fxh"
