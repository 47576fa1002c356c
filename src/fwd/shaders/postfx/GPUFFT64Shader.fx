// The GPU FFT for lines of 64 values.
#define FFT_LENGTH 64
#include "GPUFFTShader.fxh"
