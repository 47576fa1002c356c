#pragma once
// The face tracker video node. A face detector and a landmark fit run on
// two worker threads behind a FaceTrackingHandler shared by every face
// tracker; the node hands them CPU copies of its input read back through
// staging textures (two per size, alternating, so that normal mode never
// waits for the GPU), collects their results, derives measures of the first
// face (eye and mouth openness, feature positions, eye separation, head
// bank) into 18 output envelopes and publishes the landmarks. Its output is
// the input of two processed steps earlier, so that what it draws over it
// (the face mask, the faces' outlines) lines up with the face data.
//
// The worker threads come from the input-devices layer through
// SetFaceTrackingHandlerFactory; until one is installed (and without a
// training database) the node gives no output and its outputs keep their
// values.

#include "core/system/DLibFaceRecord.h"
#include "core/system/RefCounter.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Tessarine::D3D11 {
class StructuredBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class FaceMaskGeometry;

// A face: 68 landmarks and its rectangle in normalised image coordinates
// (-1 to 1 across the image, y up), its rectangle in pixels of the image it
// was detected in, and whether it holds a face or fitted landmarks: the
// face-tracking threads' own record.
using FaceRecord = Core::DLibFaceRecord;

// What the node needs of the face-tracking threads.
class FaceTrackingHandler : public Core::RefCounter {
public:
    // True when ready (or already initialised) with the database.
    virtual bool Initialise(const void* trainingDatabase) = 0;
    // Copies the detector's latest faces into GetFaces; false while it is
    // still working (waiting for it when asked).
    virtual bool CollectDetections(bool wait) = 0;
    // Waits for a running fit and copies its result into GetLandmarks.
    virtual void CollectLandmarks() = 0;
    // 32-bit pixels of red, green, blue and alpha bytes (R8G8B8A8), rows
    // pitch bytes apart; false when not taken.
    virtual bool SubmitDetectionImage(int32_t width, int32_t height, uint32_t pitch, const void* pixels) = 0;
    virtual bool SubmitTrackingImage(int32_t width, int32_t height, uint32_t pitch, const void* pixels,
                                     const FaceRecord& face) = 0;
    virtual const std::vector<FaceRecord>& GetFaces() const = 0;
    virtual const FaceRecord& GetLandmarks() const = 0;
};

using FaceTrackingHandlerFactory = FaceTrackingHandler* (*)();
// Installs what makes the shared handler (null: none, face tracking is not
// available). Main thread.
void SetFaceTrackingHandlerFactory(FaceTrackingHandlerFactory factory);

class VideoFaceTrackerNode : public Scenegraph::WithParameters<VideoFaceTrackerNode, VideoProcessingBaseNode> {
public:
    static constexpr uint32_t kPrime = 2141;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(VideoProcessingBaseNode::kTypeId, kPrime);
    static constexpr int32_t kOutputs = 18;
    static constexpr int32_t kHistory = 4;
    enum OutputMode : int32_t { kOriginalImage = 0, kFaceMask = 1, kFaceMaskAndImage = 2, kImageWithAlphaMask = 3 };
    enum Output : int32_t {
        kFaceFound, kLeftEyeOpen, kRightEyeOpen, kMouthOpen, kLeftEyeX, kLeftEyeY, kRightEyeX, kRightEyeY,
        kMouthX, kMouthY, kNoseX, kNoseY, kChinX, kChinY, kEyeCentreX, kEyeCentreY, kEyeSeparation, kBank
    };

    VideoFaceTrackerNode();
    ~VideoFaceTrackerNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                Scenegraph::BaseRenderManager* manager) override;
    void ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    // Collects the detector's faces (waiting in low-latency mode).
    void Sync();
    // The measures of the current landmarks into the output envelopes.
    void UpdateFaceOutputs();
    // The measures of a valid landmark record (see UpdateFaceOutputs), in
    // Output order; the no-face values for an invalid one.
    static void ComputeMeasures(const FaceRecord& record, float out[kOutputs]);

    const FaceRecord& GetLandmarkRecord() const { return m_landmarkRecord; }
    D3D11::StructuredBuffer* GetLandmarkBuffer() const { return m_landmarkBuffer; }
    Scenegraph::Envelope& GetOutput(int32_t index) { return m_outputs[index]; }
    FaceTrackingHandler* GetHandler() const { return m_handler; }

    int32_t m_downsampleSteps = 1;
    int32_t m_frameSkips = 0;
    int32_t m_frameCounter = 0;
    int32_t m_lowLatency = 0;
    int32_t m_outputMode = kOriginalImage;
    int32_t m_showBoundingBoxes = 0;
    // Opaque to the node: the handler reads it.
    const void* m_trainingDatabase = nullptr;
    // Arrays read by index: the tracking rectangle (left, top, right,
    // bottom) and the measures in Output order.
    Scenegraph::Envelope m_trackingRect[4];
    Scenegraph::Envelope m_outputs[kOutputs];

private:
    bool EnsureHandler();
    void ReleaseHandler();
    // Copies the image into staging slot `slot` of the pair, (re)made for its size.
    static bool CopyToStaging(D3D11::Texture*& staging, D3D11::RenderTarget* image);

    int32_t m_parity = 0;
    D3D11::Texture* m_fullStaging[2] = {};
    D3D11::Texture* m_downsampledStaging[2] = {};
    D3D11::RenderTarget* m_newestClone = nullptr;
    D3D11::RenderTarget* m_olderClone = nullptr;
    D3D11::StructuredBuffer* m_landmarkBuffer = nullptr;
    std::vector<FaceRecord> m_faces;
    FaceRecord m_landmarkRecord;
    FaceRecord m_history[kHistory];
    FaceTrackingHandler* m_handler = nullptr; // one reference on the shared one
    std::unique_ptr<FaceMaskGeometry> m_geometry; // the face mesh (null: none linked in)
};

inline constexpr Scenegraph::Parameter<VideoFaceTrackerNode> kVideoFaceTrackerNodeParameters[] = {
        Scenegraph::ListedBlock<VideoFaceTrackerNode, &VideoFaceTrackerNode::m_trackingRect>(),
        Scenegraph::ListedBlock<VideoFaceTrackerNode, &VideoFaceTrackerNode::m_outputs>(),
};
constexpr const auto& ParametersOf(const VideoFaceTrackerNode*) { return kVideoFaceTrackerNodeParameters; }

} // namespace Tessarine::Fwd
