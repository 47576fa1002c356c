// The GPU FFT for lines of 512 values.
#define FFT_LENGTH 512
#include "GPUFFTShader.fxh"
