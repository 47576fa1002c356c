#pragma once
// The run-time side of "Optical Flow": compares each frame of the chain
// with the previous one and outputs the velocity image, blended with the
// previous frame's flow for temporal stability. The blended flow of the
// latest frame (GetFlowField, in VisionProcessingUtils::kFlowFormat, before
// output scaling) stays valid until the next processing or
// ReleaseFrameResources; retiming and post effects read it.

#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Envelope.h"

namespace Tessarine::Fwd {

class VideoOpticalFlowNode : public Scenegraph::WithParameters<VideoOpticalFlowNode, VideoProcessingBaseNode> {
public:
    static constexpr uint32_t kPrime = 4273;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(VideoProcessingBaseNode::kTypeId, kPrime);
    static constexpr int32_t kMaxLevels = 5;
    static constexpr int32_t kMaxDilatePasses = 64;
    enum Mode : int32_t { HighQuality = 0, HighSpeed = 1, MotionVectors = 2 };

    VideoOpticalFlowNode();
    ~VideoOpticalFlowNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void ReleaseFrameResources() override;
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    // The published flow field; null before two frames were processed.
    D3D11::RenderTarget* GetFlowField() const { return m_previousFlow; }
    // The velocity image it publishes to image inputs: the flow field.
    const D3D11::RenderTarget* ImageMotionTarget() const override { return m_previousFlow; }
    // "Num Levels" as applied: below 2 gives one level, at most five.
    static int32_t ClampLevels(int32_t levels) { return levels < 2 ? 1 : (levels < kMaxLevels ? levels : kMaxLevels); }
    static int32_t ClampDilatePasses(int32_t passes)
    {
        return passes < 0 ? 0 : (passes < kMaxDilatePasses ? passes : kMaxDilatePasses);
    }

    Scenegraph::Envelope m_flowScale;
    Scenegraph::Envelope m_previousFrameBlend;
    Scenegraph::Envelope m_directionalDependence;
    int32_t m_levels = 3;
    int32_t m_mode = HighQuality;
    uint32_t m_outputMagnitudes = 0;
    int32_t m_dilatePasses = 8;
    uint32_t m_outputAngleMagnitude = 0;

protected:
    // The published field (borrowed from the render-target cache; given
    // back when replaced, released or with the node).
    D3D11::RenderTarget* m_previousFlow = nullptr;

private:
    D3D11::RenderTarget* RawFlow(RenderContext* context, D3D11::Texture* current, D3D11::Texture* previous);

    D3D11::RenderTarget* m_previousFrame = nullptr;
};

inline constexpr Scenegraph::Parameter<VideoOpticalFlowNode> kVideoOpticalFlowNodeParameters[] = {
        {&VideoOpticalFlowNode::m_previousFrameBlend, "Previous Frame Blend", "0.4"},
        {&VideoOpticalFlowNode::m_directionalDependence, "Previous Frame Directional Dependence"},
        {&VideoOpticalFlowNode::m_flowScale, "Optical Flow Scale", "1"},
};
constexpr const auto& ParametersOf(const VideoOpticalFlowNode*) { return kVideoOpticalFlowNodeParameters; }

} // namespace Tessarine::Fwd
