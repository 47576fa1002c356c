// The node-type classes of this folder's family: the video-processing node
// types (sources, outputs and filters).
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/video/FwdVideoCompositeNode.h"
#include "fwdfx/video/FwdVideoMirrorNode.h"
#include "fwdfx/video/FwdVideoResizeNode.h"
#include "fwdfx/video/FwdVideoTransformNode.h"

namespace Tessarine::FwdFX {

BuiltClassList RegisterVideoTypes()
{
    // One row per type; new types go at the end.
    static const BuiltClass kClasses[] = {
        {"FwdVideoTransformNode", &CreateNodeOf<FwdVideoTransformNode>},
        {"FwdVideoMirrorNode", &CreateNodeOf<FwdVideoMirrorNode>},
        {"FwdVideoResizeNode", &CreateNodeOf<FwdVideoResizeNode>},
        {"FwdVideoCompositeNode", &CreateNodeOf<FwdVideoCompositeNode>},
    };
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX
