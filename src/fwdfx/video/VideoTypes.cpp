// The node-type classes of this folder's family: the video-processing node types.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/video/FwdVideoBlurNode.h"
#include "fwdfx/video/FwdVideoDXTCompressNode.h"
#include "fwdfx/video/FwdVideoDilateNode.h"
#include "fwdfx/video/FwdVideoDownsampleNode.h"
#include "fwdfx/video/FwdVideoErodeNode.h"
#include "fwdfx/video/FwdVideoFrequencyFilterNode.h"
#include "fwdfx/video/FwdVideoMedianFilterNode.h"
#include "fwdfx/video/FwdVideoUpsampleNode.h"

namespace Tessarine::FwdFX {

BuiltClassList RegisterVideoTypes()
{
    static const BuiltClass kClasses[] = {
        {"FwdVideoErodeNode", &CreateNodeOf<FwdVideoErodeNode>},
        {"FwdVideoDilateNode", &CreateNodeOf<FwdVideoDilateNode>},
        {"FwdVideoBlurNode", &CreateNodeOf<FwdVideoBlurNode>},
        {"FwdVideoMedianFilterNode", &CreateNodeOf<FwdVideoMedianFilterNode>},
        {"FwdVideoDownsampleNode", &CreateNodeOf<FwdVideoDownsampleNode>},
        {"FwdVideoUpsampleNode", &CreateNodeOf<FwdVideoUpsampleNode>},
        {"FwdVideoFrequencyFilterNode", &CreateNodeOf<FwdVideoFrequencyFilterNode>},
        {"FwdVideoDXTCompressNode", &CreateNodeOf<FwdVideoDXTCompressNode>},
    };
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX
