// The stereo effect of the vision operations: it will hold the disparity
// and bilateral-solve kernels. Until the stereo operations come it carries
// only the shared declarations.

#include "VisionProcessingCommon.fxh"
