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
#include "fwdfx/resources/SensorRecordingResources.h"
#include "fwdfx/video/FwdVideoDepthSourceNodes.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/video/FwdVideoFilterNode.h"
#include "fxbase/application/PropertyRequest.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

inline constexpr int32_t kKinectCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;

// The clip planes and the stream's frame span, kept for the optimise
// actions too, and the stream resource.
struct VideoKinectSourceValues {
    float m_nearClip = 0.0f;
    float m_farClip = 1.0f;
    FXBase::Resource* m_streamResource = nullptr;
    int32_t m_streamStart = 0;
    int32_t m_streamEnd = 1000;
};

// A class: it keeps its recording resource and values, has actions and an apply step of its own.
class FwdVideoKinectSourceNode
    : public VideoTypeOf<FwdVideoKinectSourceNode, Fwd::VideoKinectSourceNode, VideoKinectSourceValues> {
public:
    using N = Fwd::VideoKinectSourceNode;
    using V = VideoKinectSourceValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "E3C168EF-0548-450D-BF2E-1E975B6E143F";
    static constexpr const char* kOptimise = "Optimise Kinect Sequence";
    static constexpr const char* kOptimiseHalfRate = "Optimise Kinect Sequence (Half FPS)";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kVideoKinectSourceNodeParameters, &N::m_nearPlane)
                    .Named("Near Clip Plane")
                    .Keeps(&V::m_nearClip),
            Row::Of("Attributes", Fwd::kVideoKinectSourceNodeParameters, &N::m_farPlane)
                    .Named("Far Clip Plane")
                    .Keeps(&V::m_farClip),
            Row::Of("Attributes", Fwd::kVideoKinectSourceNodeParameters, &N::m_depthClipHardness),
            Row::Of("Attributes", Fwd::kVideoKinectSourceNodeParameters, &N::m_edgeFadeWidth).Default("0.2"),
            Row::Of("Attributes", Fwd::kVideoKinectSourceNodeParameters, &N::m_depthScale),
            kColourOffsetRows<N, Fwd::kVideoKinectSourceNodeParameters, V>[0],
            kColourOffsetRows<N, Fwd::kVideoKinectSourceNodeParameters, V>[1],
    };
    // The stream resource's type is a text of the resource's source, so
    // these rows are made when the program starts.
    static inline const char* const kStreamTypes[] = {FwdKinectStreamResource::kTypeId, nullptr};
    static inline const Row kMoreRows[] = {
            Row{"Attributes", "Output Depth", "0"}.Copies(&N::m_outputDepth).Widget(kKinectCheckBox),
            Row{"Attributes", "Kinect Camera Index", "0"}.Copies(&N::m_cameraIndex),
            Row{"Attributes", "Kinect Stream", "0"}.Keeps(&V::m_streamResource).Accepts(kStreamTypes),
            Row{"Attributes", "Align Colour And Depth", "1"}.Copies(&N::m_alignColourAndDepth).Widget(kKinectCheckBox),
            Row{"Attributes", "Canvas Width", "0"}.Copies(&N::m_canvasWidth),
            Row{"Attributes", "Canvas Height", "0"}.Copies(&N::m_canvasHeight),
            Row{"Attributes", "Auto Offset", "0"}.Copies(&N::m_autoOffset).Widget(kKinectCheckBox),
            Row{"Attributes", "Hole Fill Iterations", "0"}.Copies(&N::m_holeFillIterations),
            Row{"Stream Attributes", "Stream Start Frame", "0"}.Keeps(&V::m_streamStart).Copies(&N::m_streamStartFrame),
            Row{"Stream Attributes", "Stream End Frame", "1000"}.Keeps(&V::m_streamEnd).Copies(&N::m_streamEndFrame),
            Row::Of("Stream Attributes", Fwd::kVideoKinectSourceNodeParameters, &N::m_streamFramerate)
                    .Named("Stream Frame Rate"),
    };

    // The colour offsets limited to their range.
    FwdVideoKinectSourceNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    void ListActions(std::vector<FXBase::NodeAction>& actions) override;
    // Either optimise action, with a loaded stream: WriteOptimised into the
    // chosen file at 30 or 15 frames a second.
    void RunAction(const std::string& name, void* ownerWindow) override;

    // The loaded stream of the "Kinect Stream" resource, or null.
    Fwd::KinectStream* GetStream() const;
};

// What the export reads.
struct VideoKinectSaverValues {
    int32_t m_exportColour = 0;
    int32_t m_framerate = 30;
};

// A class: it keeps its file values and has actions of its own.
class FwdVideoKinectSaverNode
    : public VideoTypeOf<FwdVideoKinectSaverNode, Fwd::VideoKinectSaverNode, VideoKinectSaverValues> {
public:
    using Row = FXBase::PropertyRow<Fwd::VideoKinectSaverNode, VideoKinectSaverValues>;
    static constexpr const char* kClassId = "61CD6FDF-6FD3-48C4-B962-584BC5E6CFEF";
    static constexpr const char* kTypeName = "Kinect Stream Exporter";
    static constexpr int32_t kMinFramerate = 1;
    static constexpr int32_t kMaxFramerate = 60;
    static constexpr Row kRows[] = {
            Row{"Attributes", "Export Colour Stream", "0"}
                    .Keeps(&VideoKinectSaverValues::m_exportColour)
                    .Widget(kKinectCheckBox),
            Row{"Attributes", "Framerate", "30"}.Keeps(&VideoKinectSaverValues::m_framerate),
    };

    void ListActions(std::vector<FXBase::NodeAction>& actions) override;
    void RunAction(const std::string& name, void* ownerWindow) override;
    // Steps the node's layer through the node's time span at "Framerate"
    // and writes the copied images of each step; nothing without copies.
    // False (logged) when nothing or not everything could be written.
    bool ExportStream(const std::string& path);
};

using FwdVideoKinectColourKeyNode = DeclaredNodeType<Fwd::VideoKinectColourKeyNodeType, VideoTypeOf>;
using FwdVideoKinectLuminanceDepthNode = DeclaredNodeType<Fwd::VideoKinectLuminanceDepthNodeType, VideoTypeOf>;
using FwdVideoKinectSurfaceMaskNode = DeclaredNodeType<Fwd::VideoKinectSurfaceMaskNodeType, VideoTypeOf>;

} // namespace Tessarine::FwdFX
