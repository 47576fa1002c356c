// The GPU FFT for lines of 256 values.
#define FFT_LENGTH 256
#include "GPUFFTShader.fxh"
