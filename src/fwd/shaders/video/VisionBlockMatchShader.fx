// The block-match effect of the vision operations: it will hold the
// feature-point tracking kernels (BlockMatchFeaturePoints,
// EstimatePointPositions, FinalisePointPositions, GeneratePointLookup,
// FindNearestTargetPoints). Until the tracking operations come it carries
// only the shared declarations.

#include "VisionProcessingCommon.fxh"
