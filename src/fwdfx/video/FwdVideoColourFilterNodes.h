#pragma once
// The colour, key and threshold filter node types of the video family.
// Float properties drive the run-time node's envelopes of the same
// meaning; integers and colours are copied when the properties apply.

#include "fwd/video/VideoColourFilterNodes.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdVideoLuminanceNode : public FwdVideoFilterNode<Fwd::VideoLuminanceNode> {
public:
    FwdVideoLuminanceNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

class FwdVideoBitCrushNode : public FwdVideoFilterNode<Fwd::VideoBitCrushNode> {
public:
    FwdVideoBitCrushNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;

private:
    float m_levelCount = 8.0f;
};

class FwdVideoSwizzleNode : public FwdVideoFilterNode<Fwd::VideoSwizzleNode> {
public:
    FwdVideoSwizzleNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

private:
    int32_t m_sources[4] = {0, 1, 2, 3};
};

class FwdVideoRangeRemapNode : public FwdVideoFilterNode<Fwd::VideoRangeRemapNode> {
public:
    FwdVideoRangeRemapNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

private:
    float m_range[4] = {0, 1, 0, 1};
    int32_t m_clamp = 0;
};

class FwdVideoThresholdNode : public FwdVideoFilterNode<Fwd::VideoThresholdNode> {
public:
    FwdVideoThresholdNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

private:
    float m_values[3] = {0.5f, 0.1f, 2.0f};
    int32_t m_mode = 0;
    int32_t m_outputMode = 0;
};

class FwdVideoColourKeyNode : public FwdVideoFilterNode<Fwd::VideoColourKeyNode> {
public:
    FwdVideoColourKeyNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

private:
    float m_colour[4] = {0, 0, 0, 1};
    float m_replaceColour[4] = {0, 0, 0, 0};
    float m_threshold = 0.05f;
    float m_falloff = 10.0f;
    int32_t m_maskOnly = 0;
};

class FwdVideoKeyColourMaskNode : public FwdVideoFilterNode<Fwd::VideoKeyColourMaskNode> {
public:
    FwdVideoKeyColourMaskNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

private:
    int32_t m_maskOnly = 0;
    int32_t m_invert = 0;
    int32_t m_blendMode = 0;
    float m_colourDifference = 0.0f;
    float m_hardness = 1.0f;
    float m_keyColour[4] = {0, 0, 0, 0};
};

class FwdVideoHistogramNormaliseNode : public FwdVideoFilterNode<Fwd::VideoHistogramNormaliseNode> {
public:
    FwdVideoHistogramNormaliseNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;

private:
    float m_levels[2] = {0, 1};
};

class FwdVideoRecolourNode : public FwdVideoFilterNode<Fwd::VideoRecolourNode> {
public:
    FwdVideoRecolourNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

private:
    FXBase::Resource* m_colourImage = nullptr;
    float m_inputScale = 1.0f;
    float m_inputOffset = 0.0f;
};

} // namespace Tessarine::FwdFX
