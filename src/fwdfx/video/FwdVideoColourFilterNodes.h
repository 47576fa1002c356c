#pragma once
// The colour, key and threshold filter node types of the video family.
// Float properties drive the run-time node's envelopes of the same
// meaning; integers and colours are copied when the properties apply.

#include "fwd/video/VideoColourFilterNodes.h"
#include "fwdfx/video/FwdVideoFilterNode.h"
#include "fxbase/effect/PropertyRows.h"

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
};

class FwdVideoSwizzleNode : public FwdVideoFilterNode<Fwd::VideoSwizzleNode> {
public:
    FwdVideoSwizzleNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;

private:
    // The rows of the four channel sources.
    FXBase::PropertyRowsOf<Fwd::VideoSwizzleNode>* m_rows = nullptr;
};

class FwdVideoRangeRemapNode : public FwdVideoFilterNode<Fwd::VideoRangeRemapNode> {
public:
    FwdVideoRangeRemapNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;

private:
    int32_t m_clamp = 0;
};

class FwdVideoThresholdNode : public FwdVideoFilterNode<Fwd::VideoThresholdNode> {
public:
    FwdVideoThresholdNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

class FwdVideoColourKeyNode : public FwdVideoFilterNode<Fwd::VideoColourKeyNode> {
public:
    FwdVideoColourKeyNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;

private:
    float m_colour[4] = {0, 0, 0, 1};
    float m_replaceColour[4] = {0, 0, 0, 0};
};

class FwdVideoKeyColourMaskNode : public FwdVideoFilterNode<Fwd::VideoKeyColourMaskNode> {
public:
    FwdVideoKeyColourMaskNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;

private:
    float m_keyColour[4] = {0, 0, 0, 0};
};

class FwdVideoHistogramNormaliseNode : public FwdVideoFilterNode<Fwd::VideoHistogramNormaliseNode> {
public:
    FwdVideoHistogramNormaliseNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

class FwdVideoRecolourNode : public FwdVideoFilterNode<Fwd::VideoRecolourNode> {
public:
    FwdVideoRecolourNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;

private:
    FXBase::Resource* m_colourImage = nullptr;
};

} // namespace Tessarine::FwdFX
