#pragma once
// The edge, fill and lighting filter node types of the video family.
// Float properties drive the run-time node's envelopes; mode, width, blur
// level count and area are copied when the properties apply.

#include "fwd/video/VideoEdgeFilterNodes.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

namespace Tessarine::FwdFX {

class FwdVideoEdgeDetectNode : public FwdVideoFilterNode<Fwd::VideoEdgeDetectNode> {
public:
    FwdVideoEdgeDetectNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

class FwdVideoCalculateEdgeDensityNode : public FwdVideoFilterNode<Fwd::VideoCalculateEdgeDensityNode> {
public:
    FwdVideoCalculateEdgeDensityNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

class FwdVideoExtractDetailNode : public FwdVideoFilterNode<Fwd::VideoExtractDetailNode> {
public:
    FwdVideoExtractDetailNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

class FwdVideoFloodFillNode : public FwdVideoFilterNode<Fwd::VideoFloodFillNode> {
public:
    FwdVideoFloodFillNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // "Area" as the run-time node takes it: 0 to 200.
    static int32_t ClampArea(int32_t area);

private:
    int32_t m_area = 30;
};

class FwdVideoRaycastFillNode : public FwdVideoFilterNode<Fwd::VideoRaycastFillNode> {
public:
    FwdVideoRaycastFillNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

class FwdVideoRaycastLightingNode : public FwdVideoFilterNode<Fwd::VideoRaymarchLightingNode> {
public:
    FwdVideoRaycastLightingNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

class FwdVideoGenerateNormalMapNode : public FwdVideoFilterNode<Fwd::VideoGenerateNormalMapNode> {
public:
    FwdVideoGenerateNormalMapNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

} // namespace Tessarine::FwdFX
