// The node-type classes of this folder's family: the video-processing node
// types (sources, outputs and filters).
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/video/FwdImageFileLoaderNode.h"
#include "fwdfx/video/FwdVideoBackgroundSubtractNode.h"
#include "fwdfx/video/FwdVideoBlobTrackerNode.h"
#include "fwdfx/video/FwdVideoRefineMaskSegmentationNode.h"
#include "fwdfx/video/FwdVideoSegmentationNodes.h"
#include "fwdfx/video/FwdVideoBlurNode.h"
#include "fwdfx/video/FwdVideoColourFilterNodes.h"
#include "fwdfx/video/FwdVideoCompositeNode.h"
#include "fwdfx/video/FwdVideoDXTCompressNode.h"
#include "fwdfx/video/FwdVideoDepthSourceNodes.h"
#include "fwdfx/video/FwdVideoDilateNode.h"
#include "fwdfx/video/FwdVideoDownsampleNode.h"
#include "fwdfx/video/FwdVideoEdgeFilterNodes.h"
#include "fwdfx/video/FwdVideoErodeNode.h"
#include "fwdfx/video/FwdVideoFrameBufferNode.h"
#include "fwdfx/video/FwdVideoFrameDelayFrameNode.h"
#include "fwdfx/video/FwdVideoFrequencyFilterNode.h"
#include "fwdfx/video/FwdVideoInSourceNode.h"
#include "fwdfx/video/FwdVideoKinectNodes.h"
#include "fwdfx/video/FwdVideoMedianFilterNode.h"
#include "fwdfx/video/FwdVideoFindFeaturesNode.h"
#include "fwdfx/video/FwdVideoForegroundMaskNode.h"
#include "fwdfx/video/FwdVideoOpticalFlowNode.h"
#include "fwdfx/video/FwdVideoTrackFeaturesNode.h"
#include "fwdfx/video/FwdVideoTrackPointsNode.h"
#include "fwdfx/video/FwdVideoMirrorNode.h"
#include "fwdfx/video/FwdVideoMultiplexSourceNode.h"
#include "fwdfx/video/FwdVideoNDISourceNode.h"
#include "fwdfx/video/FwdVideoNullNode.h"
#include "fwdfx/video/FwdVideoMatchMoveNode.h"
#include "fwdfx/video/FwdVideoRenderOutputNode.h"
#include "fwdfx/video/FwdVideoRenderSourceNode.h"
#include "fwdfx/video/FwdVideoResizeNode.h"
#include "fwdfx/video/FwdVideoSourceNode.h"
#include "fwdfx/video/FwdVideoFaceTrackerNode.h"
#include "fwdfx/video/FwdVideoStereoNodes.h"
#include "fwdfx/video/FwdVideoTemporalNodes.h"
#include "fwdfx/video/FwdVideoTransformNode.h"
#include "fwdfx/video/FwdVideoUpsampleNode.h"
#include "fwdfx/video/FwdVideoContourRegionNodes.h"

namespace Tessarine::FwdFX {

BuiltClassList RegisterVideoTypes()
{
    // One row per type; new types go at the end.
    static const BuiltClass kClasses[] = {
        {"FwdVideoTransformNode", &CreateNodeOf<FwdVideoTransformNode>},
        {"FwdVideoMirrorNode", &CreateNodeOf<FwdVideoMirrorNode>},
        {"FwdVideoResizeNode", &CreateNodeOf<FwdVideoResizeNode>},
        {"FwdVideoCompositeNode", &CreateNodeOf<FwdVideoCompositeNode>},
        {"FwdVideoSourceNode", &CreateNodeOf<FwdVideoSourceNode>},
        {"FwdVideoInSourceNode", &CreateNodeOf<FwdVideoInSourceNode>},
        {"FwdVideoRenderSourceNode", &CreateNodeOf<FwdVideoRenderSourceNode>},
        {"FwdVideoRenderOutputNode", &CreateNodeOf<FwdVideoRenderOutputNode>},
        {"FwdImageFileLoaderNode", &CreateNodeOf<FwdImageFileLoaderNode>},
        {"FwdVideoNDISourceNode", &CreateNodeOf<FwdVideoNDISourceNode>},
        {"FwdVideoMultiplexSourceNode", &CreateNodeOf<FwdVideoMultiplexSourceNode>},
        {"FwdVideoFrameBufferNode", &CreateNodeOf<FwdVideoFrameBufferNode>},
        {"FwdVideoFrameDelayFrameNode", &CreateNodeOf<FwdVideoFrameDelayFrameNode>},
        {"FwdVideoNullNode", &CreateNodeOf<FwdVideoNullNode>},
        {"FwdVideoErodeNode", &CreateNodeOf<FwdVideoErodeNode>},
        {"FwdVideoDilateNode", &CreateNodeOf<FwdVideoDilateNode>},
        {"FwdVideoBlurNode", &CreateNodeOf<FwdVideoBlurNode>},
        {"FwdVideoMedianFilterNode", &CreateNodeOf<FwdVideoMedianFilterNode>},
        {"FwdVideoDownsampleNode", &CreateNodeOf<FwdVideoDownsampleNode>},
        {"FwdVideoUpsampleNode", &CreateNodeOf<FwdVideoUpsampleNode>},
        {"FwdVideoFrequencyFilterNode", &CreateNodeOf<FwdVideoFrequencyFilterNode>},
        {"FwdVideoDXTCompressNode", &CreateNodeOf<FwdVideoDXTCompressNode>},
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
        {"FwdVideoKinectSourceNode", &CreateNodeOf<FwdVideoKinectSourceNode>},
        {"FwdVideoKinectSaverNode", &CreateNodeOf<FwdVideoKinectSaverNode>},
        {"FwdVideoKinectColourKeyNode", &CreateNodeOf<FwdVideoKinectColourKeyNode>},
        {"FwdVideoKinectLuminanceDepthNode", &CreateNodeOf<FwdVideoKinectLuminanceDepthNode>},
        {"FwdVideoKinectSurfaceMaskNode", &CreateNodeOf<FwdVideoKinectSurfaceMaskNode>},
        {"FwdVideoColourAndDepthSourceNode", &CreateNodeOf<FwdVideoColourAndDepthSourceNode>},
        {"FwdVideoGeometryImageSourceNode", &CreateNodeOf<FwdVideoGeometryImageSourceNode>},
        {"FwdVideoRealsenseStreamSourceNode", &CreateNodeOf<FwdVideoRealsenseStreamSourceNode>},
        {"FwdVideoOpticalFlowNode", &CreateNodeOf<FwdVideoOpticalFlowNode>},
        {"FwdVideoDepthFromStereoNode", &CreateNodeOf<FwdVideoDepthFromStereoNode>},
        {"FwdVideoStereoRectificationNode", &CreateNodeOf<FwdVideoStereoRectificationNode>},
        {"FwdVideoFrameDifferenceNode", &CreateNodeOf<FwdVideoFrameDifferenceNode>},
        {"FwdVideoTemporalFilterNode", &CreateNodeOf<FwdVideoTemporalFilterNode>},
        {"FwdVideoRetimeNode", &CreateNodeOf<FwdVideoRetimeNode>},
        {"FwdVideoMotionBlurNode", &CreateNodeOf<FwdVideoMotionBlurNode>},
        {"FwdVideoFaceTrackerNode", &CreateNodeOf<FwdVideoFaceTrackerNode>},
        {"FwdVideoBackgroundSubtractNode", &CreateNodeOf<FwdVideoBackgroundSubtractNode>},
        {"FwdVideoRefineMaskSegmentationNode", &CreateNodeOf<FwdVideoRefineMaskSegmentationNode>},
        {"FwdVideoBlobTrackerNode", &CreateNodeOf<FwdVideoBlobTrackerNode>},
        {"FwdVideoSegmentationNode", &CreateNodeOf<FwdVideoSegmentationNode>},
        {"FwdVideoFitToColourBoundsNode", &CreateNodeOf<FwdVideoFitToColourBoundsNode>},
        {"FwdVideoAggregateBySegmentNode", &CreateNodeOf<FwdVideoAggregateBySegmentNode>},
        {"FwdVideoMatchMoveNode", &CreateNodeOf<FwdVideoMatchMoveNode>},
        {"FwdVideoTrackPointsNode", &CreateNodeOf<FwdVideoTrackPointsNode>},
        {"FwdVideoFindFeaturesNode", &CreateNodeOf<FwdVideoFindFeaturesNode>},
        {"FwdVideoTrackFeaturesNode", &CreateNodeOf<FwdVideoTrackFeaturesNode>},
        {"FwdVideoFindContourEdgesNode", &CreateNodeOf<FwdVideoFindContourEdgesNode>},
        {"FwdVideoRegionMaskNode", &CreateNodeOf<FwdVideoRegionMaskNode>},
        {"FwdVideoForegroundMaskNode", &CreateNodeOf<FwdVideoForegroundMaskNode>},
    };
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX
