// The node-type classes of this folder's family: the video-processing node
// types (sources, outputs and filters).
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/video/FwdVideoRefineMaskSegmentationNode.h"
#include "fwdfx/video/FwdVideoBackgroundSubtractNode.h"
#include "fwdfx/video/FwdVideoBlobTrackerNode.h"
#include "fwdfx/video/FwdVideoBlurNode.h"
#include "fwdfx/video/FwdVideoDXTCompressNode.h"
#include "fwdfx/video/FwdVideoDilateNode.h"
#include "fwdfx/video/FwdVideoErodeNode.h"
#include "fwdfx/video/FwdVideoFrequencyFilterNode.h"
#include "fwdfx/video/FwdVideoMedianFilterNode.h"
#include "fwdfx/video/FwdVideoMirrorNode.h"
#include "fwdfx/video/FwdVideoTemporalNodes.h"
#include "fwdfx/video/FwdVideoStereoNodes.h"
#include "fwdfx/video/FwdVideoSegmentationNodes.h"
#include "fwdfx/video/FwdVideoKinectNodes.h"
#include "fwdfx/video/FwdVideoDepthSourceNodes.h"
#include "fwdfx/video/FwdVideoFrameDelayFrameNode.h"
#include "fwdfx/video/FwdVideoMatchMoveNode.h"
#include "fwdfx/video/FwdVideoMultiplexSourceNode.h"
#include "fwdfx/video/FwdVideoInSourceNode.h"
#include "fwdfx/video/FwdVideoFrameBufferNode.h"
#include "fwdfx/video/FwdVideoFindFeaturesNode.h"
#include "fwdfx/video/FwdVideoNullNode.h"
#include "fwdfx/video/FwdVideoContourRegionNodes.h"
#include "fwdfx/video/FwdVideoColourFilterNodes.h"
#include "fwdfx/video/FwdVideoEdgeFilterNodes.h"
#include "fwdfx/video/FwdVideoTrackFeaturesNode.h"
#include "fwdfx/video/FwdVideoUpsampleNode.h"

namespace Tessarine::FwdFX {

// The types whose sources hold their factories (each source instantiates
// CreateNodeOf for its own types): this list names them alone, so that the
// code of some sixty node types is not all compiled in this one source.
class FwdVideoTransformNode;
// A declaration like this one gives only an incomplete type. That is enough to name the class in a
// template argument and to take the address of its factory, but not to create a node, ask its size
// or read its members. So each type declared in this list has a written-out row in kClasses, with
// its name as a string beside CreateNodeOf, while the types that come from the included headers go
// through DeclaredClass.
class FwdVideoResizeNode;
class FwdVideoCompositeNode;
class FwdVideoSourceNode;
class FwdVideoRenderSourceNode;
class FwdVideoRenderOutputNode;
// The one type in kClasses whose name does not begin with FwdVideo; a search or rename by that
// prefix passes over its declaration, its extern line and its row.
class FwdImageFileLoaderNode;
class FwdVideoNDISourceNode;
class FwdVideoDownsampleNode;
class FwdVideoSwizzleNode;
class FwdVideoRangeRemapNode;
class FwdVideoColourKeyNode;
class FwdVideoKeyColourMaskNode;
class FwdVideoRecolourNode;
class FwdVideoFloodFillNode;
// Related types can be split between the two forms. The Kinect source and saver are declared here,
// while the Kinect colour-key, luminance-depth and surface-mask types are not, so they have to
// come from an included header, and their rows use DeclaredClass.
class FwdVideoKinectSourceNode;
class FwdVideoKinectSaverNode;
class FwdVideoColourAndDepthSourceNode;
class FwdVideoRealsenseStreamSourceNode;
class FwdVideoOpticalFlowNode;
class FwdVideoDepthFromStereoNode;
class FwdVideoFrameDifferenceNode;
class FwdVideoFaceTrackerNode;
class FwdVideoSegmentationNode;
class FwdVideoFitToColourBoundsNode;
class FwdVideoTrackPointsNode;
class FwdVideoRegionMaskNode;
// The namespace is part of each type's identity: moved out of Tessarine::FwdFX, a declaration
// would name a different class, and the factory asked for below would no longer be the one its
// source instantiates. The word class counts too, as the Microsoft compiler encodes class and
// struct differently in the names it links by.
class FwdVideoForegroundMaskNode;
// An extern template line stops the compiler from instantiating the factory implicitly when the
// table takes its address; the address is left for the linker to fill in from the source that
// instantiates it explicitly. Without the line, the factory's body could be compiled here against
// a class that is only declared. The lines have to stand before the table, since that is where the
// factories are first used. A type whose source lacks the matching instantiation compiles here and
// fails at link time with an unresolved symbol.
extern template FXBase::Node* CreateNodeOf<FwdVideoTransformNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoResizeNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoCompositeNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoSourceNode>();
// This class is not in the list of declarations above, so it comes from its header and its row
// uses DeclaredClass. An extern line therefore does not imply a written-out row: it says only
// where the factory is instantiated, not how the row is made.
extern template FXBase::Node* CreateNodeOf<FwdVideoInSourceNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoRenderSourceNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoRenderOutputNode>();
extern template FXBase::Node* CreateNodeOf<FwdImageFileLoaderNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoNDISourceNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoMultiplexSourceNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoFrameBufferNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoFrameDelayFrameNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoNullNode>();
// The extern lines keep the order of the table but leave gaps. Nine types have a row and no line
// here: FwdVideoMirrorNode, FwdVideoErodeNode, FwdVideoDilateNode, FwdVideoBlurNode,
// FwdVideoMedianFilterNode, FwdVideoUpsampleNode, FwdVideoFrequencyFilterNode,
// FwdVideoDXTCompressNode and FwdVideoRefineMaskSegmentationNode. An extern line added for one of
// them would also need an explicit instantiation in another source.
extern template FXBase::Node* CreateNodeOf<FwdVideoDownsampleNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoLuminanceNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoBitCrushNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoSwizzleNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoRangeRemapNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoThresholdNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoColourKeyNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoKeyColourMaskNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoHistogramNormaliseNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoRecolourNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoEdgeDetectNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoCalculateEdgeDensityNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoExtractDetailNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoFloodFillNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoRaycastFillNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoRaycastLightingNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoGenerateNormalMapNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoKinectSourceNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoKinectSaverNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoKinectColourKeyNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoKinectLuminanceDepthNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoKinectSurfaceMaskNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoColourAndDepthSourceNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoGeometryImageSourceNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoRealsenseStreamSourceNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoOpticalFlowNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoDepthFromStereoNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoStereoRectificationNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoFrameDifferenceNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoTemporalFilterNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoRetimeNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoMotionBlurNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoFaceTrackerNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoBackgroundSubtractNode>();
// In the table FwdVideoRefineMaskSegmentationNode stands between the background subtraction and
// this type; it is the last of the rows without an extern line.
extern template FXBase::Node* CreateNodeOf<FwdVideoBlobTrackerNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoSegmentationNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoFitToColourBoundsNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoAggregateBySegmentNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoMatchMoveNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoTrackPointsNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoFindFeaturesNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoTrackFeaturesNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoFindContourEdgesNode>();
extern template FXBase::Node* CreateNodeOf<FwdVideoRegionMaskNode>();
// The counts can be checked against each other: 58 extern lines and the nine types without one
// make the 67 rows of kClasses, and 28 of those rows are written out, one for each class declared
// above. A new type without a header here needs a class declaration, an extern line, a row, and an
// explicit instantiation in its own source. A row left out gives no compile error; the type is
// just absent from the list.
extern template FXBase::Node* CreateNodeOf<FwdVideoForegroundMaskNode>();

// Builds the family's list from a single table, so a type is in it only by having a row. In the
// written-out rows nothing ties the string to the class: after renaming a class, the compiler
// accepts a row that still carries the old string, or one that pairs a name with another type's
// factory. Keep the three parts of such a row in step by hand.
BuiltClassList RegisterVideoTypes()
{
    // One row per type; new types go at the end.
    static const BuiltClass kClasses[] = {
        {"FwdVideoTransformNode", &CreateNodeOf<FwdVideoTransformNode>},
        DeclaredClass<FwdVideoMirrorNode>(),
        {"FwdVideoResizeNode", &CreateNodeOf<FwdVideoResizeNode>},
        {"FwdVideoCompositeNode", &CreateNodeOf<FwdVideoCompositeNode>},
        {"FwdVideoSourceNode", &CreateNodeOf<FwdVideoSourceNode>},
        DeclaredClass<FwdVideoInSourceNode>(),
        {"FwdVideoRenderSourceNode", &CreateNodeOf<FwdVideoRenderSourceNode>},
        {"FwdVideoRenderOutputNode", &CreateNodeOf<FwdVideoRenderOutputNode>},
        {"FwdImageFileLoaderNode", &CreateNodeOf<FwdImageFileLoaderNode>},
        {"FwdVideoNDISourceNode", &CreateNodeOf<FwdVideoNDISourceNode>},
        DeclaredClass<FwdVideoMultiplexSourceNode>(),
        DeclaredClass<FwdVideoFrameBufferNode>(),
        DeclaredClass<FwdVideoFrameDelayFrameNode>(),
        DeclaredClass<FwdVideoNullNode>(),
        DeclaredClass<FwdVideoErodeNode>(),
        DeclaredClass<FwdVideoDilateNode>(),
        DeclaredClass<FwdVideoBlurNode>(),
        DeclaredClass<FwdVideoMedianFilterNode>(),
        {"FwdVideoDownsampleNode", &CreateNodeOf<FwdVideoDownsampleNode>},
        DeclaredClass<FwdVideoUpsampleNode>(),
        DeclaredClass<FwdVideoFrequencyFilterNode>(),
        DeclaredClass<FwdVideoDXTCompressNode>(),
        DeclaredClass<FwdVideoLuminanceNode>(),
        DeclaredClass<FwdVideoBitCrushNode>(),
        {"FwdVideoSwizzleNode", &CreateNodeOf<FwdVideoSwizzleNode>},
        {"FwdVideoRangeRemapNode", &CreateNodeOf<FwdVideoRangeRemapNode>},
        DeclaredClass<FwdVideoThresholdNode>(),
        {"FwdVideoColourKeyNode", &CreateNodeOf<FwdVideoColourKeyNode>},
        {"FwdVideoKeyColourMaskNode", &CreateNodeOf<FwdVideoKeyColourMaskNode>},
        DeclaredClass<FwdVideoHistogramNormaliseNode>(),
        {"FwdVideoRecolourNode", &CreateNodeOf<FwdVideoRecolourNode>},
        DeclaredClass<FwdVideoEdgeDetectNode>(),
        DeclaredClass<FwdVideoCalculateEdgeDensityNode>(),
        DeclaredClass<FwdVideoExtractDetailNode>(),
        {"FwdVideoFloodFillNode", &CreateNodeOf<FwdVideoFloodFillNode>},
        DeclaredClass<FwdVideoRaycastFillNode>(),
        DeclaredClass<FwdVideoRaycastLightingNode>(),
        DeclaredClass<FwdVideoGenerateNormalMapNode>(),
        {"FwdVideoKinectSourceNode", &CreateNodeOf<FwdVideoKinectSourceNode>},
        {"FwdVideoKinectSaverNode", &CreateNodeOf<FwdVideoKinectSaverNode>},
        DeclaredClass<FwdVideoKinectColourKeyNode>(),
        DeclaredClass<FwdVideoKinectLuminanceDepthNode>(),
        DeclaredClass<FwdVideoKinectSurfaceMaskNode>(),
        {"FwdVideoColourAndDepthSourceNode", &CreateNodeOf<FwdVideoColourAndDepthSourceNode>},
        DeclaredClass<FwdVideoGeometryImageSourceNode>(),
        {"FwdVideoRealsenseStreamSourceNode", &CreateNodeOf<FwdVideoRealsenseStreamSourceNode>},
        {"FwdVideoOpticalFlowNode", &CreateNodeOf<FwdVideoOpticalFlowNode>},
        {"FwdVideoDepthFromStereoNode", &CreateNodeOf<FwdVideoDepthFromStereoNode>},
        DeclaredClass<FwdVideoStereoRectificationNode>(),
        {"FwdVideoFrameDifferenceNode", &CreateNodeOf<FwdVideoFrameDifferenceNode>},
        DeclaredClass<FwdVideoTemporalFilterNode>(),
        DeclaredClass<FwdVideoRetimeNode>(),
        DeclaredClass<FwdVideoMotionBlurNode>(),
        {"FwdVideoFaceTrackerNode", &CreateNodeOf<FwdVideoFaceTrackerNode>},
        DeclaredClass<FwdVideoBackgroundSubtractNode>(),
        DeclaredClass<FwdVideoRefineMaskSegmentationNode>(),
        DeclaredClass<FwdVideoBlobTrackerNode>(),
        {"FwdVideoSegmentationNode", &CreateNodeOf<FwdVideoSegmentationNode>},
        {"FwdVideoFitToColourBoundsNode", &CreateNodeOf<FwdVideoFitToColourBoundsNode>},
        DeclaredClass<FwdVideoAggregateBySegmentNode>(),
        DeclaredClass<FwdVideoMatchMoveNode>(),
        {"FwdVideoTrackPointsNode", &CreateNodeOf<FwdVideoTrackPointsNode>},
        DeclaredClass<FwdVideoFindFeaturesNode>(),
        DeclaredClass<FwdVideoTrackFeaturesNode>(),
        DeclaredClass<FwdVideoFindContourEdgesNode>(),
        {"FwdVideoRegionMaskNode", &CreateNodeOf<FwdVideoRegionMaskNode>},
        {"FwdVideoForegroundMaskNode", &CreateNodeOf<FwdVideoForegroundMaskNode>},
    };
    // The table is a function-local static, so its rows outlive this call and are set up once,
    // however often the function is called. Made an ordinary local, it would be gone by the time
    // the caller used any pointer into it. The array goes in without a count, so adding a row
    // needs no second edit.
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX
