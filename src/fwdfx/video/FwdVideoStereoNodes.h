#pragma once
// "Depth From Stereo Pair" and "Stereo Image Rectification": the document
// types of the stereo video nodes (side-by-side input, left eye left).
#include "fwd/video/VideoStereoNodes.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdVideoDepthFromStereoNode : public FwdVideoFilterNode<Fwd::VideoDepthFromStereoNode> {
public:
    FwdVideoDepthFromStereoNode();

    void ApplyProperties(FXBase::RuntimeNode* target) override;

    int32_t m_numDisparityLevels = 16;
    int32_t m_numBlurIterations = 15;
    FXBase::Resource* m_shaderResource = nullptr;
};

class FwdVideoStereoRectificationNode : public FwdVideoFilterNode<Fwd::VideoStereoRectificationNode> {
public:
    FwdVideoStereoRectificationNode();

    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

} // namespace Tessarine::FwdFX
