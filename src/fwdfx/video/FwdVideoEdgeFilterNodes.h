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
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

private:
    int32_t m_mode = 0;
    float m_threshold = 0.05f;
    float m_scale = 10.0f;
    int32_t m_width = 1;
};

class FwdVideoCalculateEdgeDensityNode : public FwdVideoFilterNode<Fwd::VideoCalculateEdgeDensityNode> {
public:
    FwdVideoCalculateEdgeDensityNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;

private:
    float m_values[3] = {0.05f, 10.0f, 1.0f};
};

class FwdVideoExtractDetailNode : public FwdVideoFilterNode<Fwd::VideoExtractDetailNode> {
public:
    FwdVideoExtractDetailNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;

private:
    int32_t m_blurLevels = 1;
    float m_differenceScale = 1.0f;
};

class FwdVideoFloodFillNode : public FwdVideoFilterNode<Fwd::VideoFloodFillNode> {
public:
    FwdVideoFloodFillNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // "Area" as the run-time node takes it: 0 to 200.
    static int32_t ClampArea(int32_t area);

private:
    float m_edgeThreshold = 0.05f;
    int32_t m_area = 30;
};

class FwdVideoRaycastFillNode : public FwdVideoFilterNode<Fwd::VideoRaycastFillNode> {
public:
    FwdVideoRaycastFillNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;

private:
    float m_values[3] = {0.1f, 0.5f, 0.5f};
};

class FwdVideoRaycastLightingNode : public FwdVideoFilterNode<Fwd::VideoRaymarchLightingNode> {
public:
    FwdVideoRaycastLightingNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;

private:
    float m_values[6] = {0.1f, 0.5f, 0.5f, 1.0f, 1.0f, 1.0f};
};

class FwdVideoGenerateNormalMapNode : public FwdVideoFilterNode<Fwd::VideoGenerateNormalMapNode> {
public:
    FwdVideoGenerateNormalMapNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;

private:
    float m_depthScale = 0.05f;
};

} // namespace Tessarine::FwdFX
