// The GPU FFT for lines of 32 values.
#define FFT_LENGTH 32
#include "GPUFFTShader.fxh"
