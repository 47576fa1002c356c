// The segment-matching effect of the vision operations: it will hold the
// technique MatchSegments, which pairs this frame's segments with the last
// frame's. Until the segmentation operations come it carries only the
// shared declarations.

#include "VisionProcessingCommon.fxh"
