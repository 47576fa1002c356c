#pragma once
// The two-image source node types of the video family: "Colour And Depth
// Source", "Geometry Image Source" and "Video Realsense Stream Source".
// Float properties drive the run-time envelopes; integers are copied.

#include "fwd/video/VideoDepthSourceNodes.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

namespace Tessarine::FwdFX {

// "Colour Image Offset X" and "Y" (depth pixels, -10 to 10, default 0) in
// "Attributes", held in values[0] and values[1].
void AddColourOffsetProperties(FXBase::Node& node, float* values);

class FwdVideoColourAndDepthSourceNode : public FwdVideoFilterNode<Fwd::VideoColourAndDepthSourceNode> {
public:
    FwdVideoColourAndDepthSourceNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

private:
    float m_values[5] = {0.0f, 1.0f, 1.0f, 0.0f, 0.0f};
    int32_t m_outputDepth = 0;
};

class FwdVideoGeometryImageSourceNode : public FwdVideoFilterNode<Fwd::VideoGeometryImageSourceNode> {
public:
    FwdVideoGeometryImageSourceNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;

private:
    float m_values[2] = {-5000.0f, 5000.0f};
};

class FwdVideoRealsenseStreamSourceNode : public FwdVideoFilterNode<Fwd::VideoRealsenseStreamSourceNode> {
public:
    FwdVideoRealsenseStreamSourceNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // The RealSense streamer exists and is connected.
    bool IsSourceAvailable() const override;

private:
    float m_values[5] = {0.0f, 1.0f, 1.0f, 0.2f, 1.0f};
    int32_t m_outputDepth = 0;
    int32_t m_streamPort = 0;
    int32_t m_holeFillIterations = 0;
};

} // namespace Tessarine::FwdFX
