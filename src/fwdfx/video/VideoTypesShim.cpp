// SHIM (removed before merging the shared framework)
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/video/FwdVideoColourFilterNodes.h"
#include "fwdfx/video/FwdVideoEdgeFilterNodes.h"

namespace Tessarine::FwdFX {

// Has the same name, namespace and parameters as the function in VideoTypes.cpp, so a program can
// link only one of the two sources; with both, the linker finds the function defined twice.
BuiltClassList RegisterVideoTypes()
{
    // Sixteen rows, in the same relative order as in the full table but not at the same positions:
    // FwdVideoLuminanceNode is at index 0 here and at index 22 there, so an index must not be
    // carried from one list to the other.
    static const BuiltClass kClasses[] = {
        {"FwdVideoLuminanceNode", &CreateNodeOf<FwdVideoLuminanceNode>},
        {"FwdVideoBitCrushNode", &CreateNodeOf<FwdVideoBitCrushNode>},
        {"FwdVideoSwizzleNode", &CreateNodeOf<FwdVideoSwizzleNode>},
        {"FwdVideoRangeRemapNode", &CreateNodeOf<FwdVideoRangeRemapNode>},
        {"FwdVideoThresholdNode", &CreateNodeOf<FwdVideoThresholdNode>},
        {"FwdVideoColourKeyNode", &CreateNodeOf<FwdVideoColourKeyNode>},
        {"FwdVideoKeyColourMaskNode", &CreateNodeOf<FwdVideoKeyColourMaskNode>},
        {"FwdVideoHistogramNormaliseNode", &CreateNodeOf<FwdVideoHistogramNormaliseNode>},
        {"FwdVideoRecolourNode", &CreateNodeOf<FwdVideoRecolourNode>},
        {"FwdVideoEdgeDetectNode", &CreateNodeOf<FwdVideoEdgeDetectNode>},
        {"FwdVideoCalculateEdgeDensityNode", &CreateNodeOf<FwdVideoCalculateEdgeDensityNode>},
        {"FwdVideoExtractDetailNode", &CreateNodeOf<FwdVideoExtractDetailNode>},
        {"FwdVideoFloodFillNode", &CreateNodeOf<FwdVideoFloodFillNode>},
        {"FwdVideoRaycastFillNode", &CreateNodeOf<FwdVideoRaycastFillNode>},
        {"FwdVideoRaycastLightingNode", &CreateNodeOf<FwdVideoRaycastLightingNode>},
        {"FwdVideoGenerateNormalMapNode", &CreateNodeOf<FwdVideoGenerateNormalMapNode>},
    };
    // As the array is static, its rows stay valid after the return.
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX
