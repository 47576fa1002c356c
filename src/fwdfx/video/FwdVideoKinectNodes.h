#pragma once
// The depth-camera node types of the video family: "Kinect Source" (plays
// a ".kinect" recording or a running depth camera, and rewrites a loaded
// recording in optimised form), "Kinect Stream Exporter" (records its
// chain's colour and depth into a ".kinect" file by stepping its layer),
// and the depth-assisted keys "Kinect Colour Key", "Luminance From Depth"
// and "Kinect Surface Mask". Float properties drive the run-time envelopes;
// integers and the stream are copied when the properties apply. The write
// actions ask the file dialog in use for the path.

#include "fwd/video/VideoDepthKeyNodes.h"
#include "fwd/video/VideoKinectSaverNode.h"
#include "fwd/video/VideoKinectSourceNode.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

#include <string>
#include <vector>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdVideoKinectSourceNode : public FwdVideoFilterNode<Fwd::VideoKinectSourceNode> {
public:
    static constexpr const char* kOptimise = "Optimise Kinect Sequence";
    static constexpr const char* kOptimiseHalfRate = "Optimise Kinect Sequence (Half FPS)";

    FwdVideoKinectSourceNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    void ListActions(std::vector<FXBase::NodeAction>& actions) override;
    // Either optimise action, with a loaded stream: WriteOptimised into the
    // chosen file at 30 or 15 frames a second.
    void RunAction(const std::string& name, void* ownerWindow) override;

    // The loaded stream of the "Kinect Stream" resource, or null.
    Fwd::KinectStream* GetStream() const;

private:
    float m_nearClip = 0.0f;
    float m_farClip = 1.0f;
    FXBase::Resource* m_streamResource = nullptr;
    int32_t m_streamStart = 0;
    int32_t m_streamEnd = 1000;
};

class FwdVideoKinectSaverNode : public FwdVideoFilterNode<Fwd::VideoKinectSaverNode> {
public:
    static constexpr int32_t kMinFramerate = 1;
    static constexpr int32_t kMaxFramerate = 60;

    FwdVideoKinectSaverNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    void ListActions(std::vector<FXBase::NodeAction>& actions) override;
    void RunAction(const std::string& name, void* ownerWindow) override;
    // Steps the node's layer through the node's time span at "Framerate"
    // and writes the copied images of each step; nothing without copies.
    // False (logged) when nothing or not everything could be written.
    bool ExportStream(const std::string& path);

private:
    int32_t m_exportColour = 0;
    int32_t m_framerate = 30;
};

class FwdVideoKinectColourKeyNode : public FwdVideoFilterNode<Fwd::VideoKinectColourKeyNode> {
public:
    FwdVideoKinectColourKeyNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

class FwdVideoKinectLuminanceDepthNode : public FwdVideoFilterNode<Fwd::VideoKinectLuminanceDepthNode> {
public:
    FwdVideoKinectLuminanceDepthNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

class FwdVideoKinectSurfaceMaskNode : public FwdVideoFilterNode<Fwd::VideoKinectSurfaceMaskNode> {
public:
    FwdVideoKinectSurfaceMaskNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

} // namespace Tessarine::FwdFX
