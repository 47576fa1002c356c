#pragma once
// "Layer Precomp": renders another layer of the document (its source
// layer) into an off-screen image at a time of its own choosing, and hands
// the image to its run-time node, a video source for the image-processing
// nodes of its own layer. The settings and the copy of the source layer
// are the document base's; this type maps the time, takes the target and
// renders the copy into it.

#include "fwd/video/LayerPrecompSourceNode.h"
#include "fxbase/effect/LayerPrecompNode.h"

#include <cstdint>
#include <string>

namespace Tessarine::FwdFX {

// Written by hand: its properties are the document base's (not rows), and
// its own steps render another layer at a mapped time.
class FwdLayerPrecompNode : public FXBase::LayerPrecompNode {
public:
    // What the time mapping reads. Times in hundredths of a second.
    struct TimeInput {
        int32_t m_mode = TIME_NODE_RELATIVE;
        double m_localTime = 0.0;  // the frame's two layer-local times
        double m_localTime2 = 0.0;
        int32_t m_nodeStart = 0;   // start of the node's time bar
        double m_sourceTime = 0.0; // the document's times in the source layer's own time
        double m_sourceTime2 = 0.0;
        double m_runningTime = 0.0;
        double m_speed = 1.0;
        double m_offset = 0.0;
        bool m_looping = false;
        int32_t m_loopStart = 0;
        int32_t m_length = 0;      // of the source layer's time bar
    };
    struct Times {
        double m_time = 0.0;
        double m_time2 = 0.0;
    };

    FwdLayerPrecompNode();
    ~FwdLayerPrecompNode() override;

    void Render(FXBase::FrameRenderInfo& info) override;
    void PostRender(FXBase::FrameRenderInfo&) override {}
    FXBase::RuntimeNode* GetSceneNode() override { return Effect::GetSceneNode(); }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    std::string GetDescription() const override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // As the video-processing node types: which run-time kinds may feed
    // it, and the thumbnail of its image in the node graph.
    bool AcceptsInputType(uint32_t runtimeTypeId) const override;
    bool RequestThumbnail();
    bool DrawThumbnail(const int32_t rect[4]);
    virtual const char* GetTypeName() const { return "Layer Precomp"; }

    Fwd::LayerPrecompSourceNode& GetSourceNode() { return m_node; }

    // The source layer's times for a frame, by time mode, offset and loop.
    static Times MapTime(const TimeInput& input);
    // A side of the off-screen image: the setting when above 0 (at most
    // 16384), else the viewport's side; at least 4.
    static uint32_t TargetSide(int32_t setting, float viewport);

private:
    Fwd::LayerPrecompSourceNode m_node;
};

} // namespace Tessarine::FwdFX
