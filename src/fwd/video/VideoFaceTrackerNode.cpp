/*
 * Feeds camera images to the shared face-tracking handler and turns its results into envelopes, a
 * landmark buffer and an image with the face drawn over it. Update and ProcessFrame collect
 * finished detections and, in normal mode, refresh the outputs. ProcessImage then shifts the two
 * delay clones, stages the new image, submits the pixels and composes the output. m_parity picks
 * the staging slot to write and the one to read. In low-latency mode the outputs are refreshed
 * within ProcessImage instead, after waiting for that frame's own results.
 */
#include "fwd/video/VideoFaceTrackerNode.h"

#include "core/math/Colour.h"
#include "core/math/Vector2.h"
#include "core/renderer/BaseDrawContext.h"
#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/FaceMaskGeometry.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/familybase/VisionProcessingUtils.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/Node.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

constexpr const char* kSource = "VideoFaceTrackerNode";

// Listed for the checks that walk every table.
[[maybe_unused]] const bool g_videoFaceTrackerNodeParametersListed =
        Scenegraph::ListParameterTable("VideoFaceTrackerNode", kVideoFaceTrackerNodeParameters);

// Paired by index with m_trackingRect, so the order left, top, right, bottom has to stay.
const char* const kTrackingRectNames[4] = {"Tracking Rect Left", "Tracking Rect Top", "Tracking Rect Right",
                                           "Tracking Rect Bottom"};
// In the order of the Output enum, because the constructor names the envelopes by index. A name
// too few would leave a null pointer at the end; one too many does not compile.
const char* const kOutputNames[VideoFaceTrackerNode::kOutputs] = {
    "Face Found",           "Left Eye Open Amount", "Right Eye Open Amount", "Mouth Open Amount",
    "Left Eye Position X",  "Left Eye Position Y",  "Right Eye Position X",  "Right Eye Position Y",
    "Mouth Position X",     "Mouth Position Y",     "Nose Position X",       "Nose Position Y",
    "Chin Position X",      "Chin Position Y",      "Eye Centre Position X", "Eye Centre Position Y",
    "Eye Separation",       "Face Rotation Bank"};

FaceTrackingHandlerFactory g_handlerFactory = nullptr;
// Holds no reference of its own: the nodes own the handler, and ReleaseHandler clears this pointer
// when the last of them lets go.
FaceTrackingHandler* g_sharedHandler = nullptr;
// Keeps the "not available" message to one line instead of one per processed frame; installing a
// factory resets it.
bool g_reportedUnavailable = false;

D3D11::RenderTargetCache* FaceCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

// Clears the caller's pointer in every case, so null is accepted and a second call does nothing.
void GiveBackFaceTarget(D3D11::RenderTarget*& target)
{
    if (D3D11::RenderTargetCache* cache = FaceCache(); cache && target) cache->UnlockRenderTarget(target);
    target = nullptr;
}

// Gives up one reference and clears the pointer, so that a later test for null tells whether the
// object must be made again.
template <class T>
void FaceRelease(T*& object)
{
    if (object) object->Release();
    object = nullptr;
}

struct FacePoint {
    float x = 0.0f, y = 0.0f;
};

FacePoint Landmark(const FaceRecord& r, int i) { return {r.m_landmarks[i][0], r.m_landmarks[i][1]}; }

float Distance(FacePoint a, FacePoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Both ends are included: 36 to 41 sums six landmarks and divides by 6. last must not be below
// first, or the count is zero or negative.
FacePoint Mean(const FaceRecord& r, int first, int last)
{
    FacePoint m;
    for (int i = first; i <= last; ++i) {
        m.x += r.m_landmarks[i][0];
        m.y += r.m_landmarks[i][1];
    }
    const float n = float(last - first + 1);
    return {m.x / n, m.y / n};
}

// The face rectangle (normalised, y up) as four lines over the bound target,
// drawn in normalised device coordinates.
void DrawFaceOutline(const float rect[4], const Core::Colour& colour)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    Core::BaseDrawContext* draw = device ? device->GetDrawContext() : nullptr;
    if (!draw) return;
    // The draw context is shared, so its matrices are saved here and put back after drawing. With
    // identity in both, the rectangle's -1 to 1 coordinates go through unchanged.
    const Core::Matrix44 view = draw->m_view, projection = draw->m_projection;
    draw->m_view.SetIdentity();
    draw->m_projection.SetIdentity();
    const float l = rect[0], t = rect[1], r = rect[2], b = rect[3];
    // Two points make one line, so each corner appears twice and the 4 passed below counts lines,
    // not points.
    const Core::Vector2 points[8] = {{l, t}, {r, t}, {r, t}, {r, b}, {r, b}, {l, b}, {l, b}, {l, t}};
    draw->DrawLines(points, 4, colour);
    draw->m_view = view;
    draw->m_projection = projection;
}

} // namespace

// Affects only handlers made from now on; nodes that already hold the shared one keep it.
void SetFaceTrackingHandlerFactory(FaceTrackingHandlerFactory factory)
{
    g_handlerFactory = factory;
    g_reportedUnavailable = false;
}

VideoFaceTrackerNode::VideoFaceTrackerNode() : m_geometry(FaceMaskGeometry::Create())
{
    for (int i = 0; i < 4; ++i) {
        m_trackingRect[i].SetName(kTrackingRectNames[i]);
        // The first two indices are left and top and start at 0, the others are right and bottom
        // and start at 1.
        m_trackingRect[i].SetDefaultValue(i < 2 ? 0.0f : 1.0f);
        m_trackingRect[i].SetValue(i < 2 ? 0.0f : 1.0f);
    }
    for (int i = 0; i < kOutputs; ++i) m_outputs[i].SetName(kOutputNames[i]);
}

// The two clones are kept between frames, so they are still locked in the target cache and have to
// be given back here along with the node's own resources.
VideoFaceTrackerNode::~VideoFaceTrackerNode()
{
    GiveBackFaceTarget(m_newestClone);
    GiveBackFaceTarget(m_olderClone);
    for (D3D11::Texture*& t : m_fullStaging) FaceRelease(t);
    for (D3D11::Texture*& t : m_downsampledStaging) FaceRelease(t);
    ReleaseHandler();
    FaceRelease(m_landmarkBuffer);
}

// Runs for each image until it succeeds. A node without a database stops before it takes a
// reference or logs anything. A later node joins the existing handler without calling Initialise,
// so the database in use is that of the node that created it.
bool VideoFaceTrackerNode::EnsureHandler()
{
    if (m_handler) return true;
    if (!m_trainingDatabase) return false;
    if (g_sharedHandler) {
        g_sharedHandler->AddRef();
        m_handler = g_sharedHandler;
        return true;
    }
    if (!g_handlerFactory) {
        if (!g_reportedUnavailable)
            TESS_LOG(Core::LogLevel::Info, kSource, "") << "Face tracking: not available (no face-tracking threads)";
        g_reportedUnavailable = true;
        return false;
    }
    FaceTrackingHandler* handler = g_handlerFactory();
    if (!handler) return false;
    if (!handler->Initialise(m_trainingDatabase)) {
        // Tried again on the next processed frame.
        handler->Release();
        return false;
    }
    // Published only after Initialise has succeeded, so other nodes never pick up a handler that
    // is not ready. The reference from the factory becomes this node's own.
    g_sharedHandler = m_handler = handler;
    return true;
}

// Release returns the references left. At 0 the handler is gone, and the shared pointer must be
// cleared or the next EnsureHandler would call AddRef on a destroyed object.
void VideoFaceTrackerNode::ReleaseHandler()
{
    if (!m_handler) return;
    if (m_handler->Release() == 0 && g_sharedHandler == m_handler) g_sharedHandler = nullptr;
    m_handler = nullptr;
}

void VideoFaceTrackerNode::Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                                  Scenegraph::BaseRenderManager* manager)
{
    VideoProcessingBaseNode::Update(parent, context, manager);
    Sync();
    // In low-latency mode this is left to ProcessImage, which submits the current image before it
    // reads the landmarks.
    if (!m_lowLatency) UpdateFaceOutputs();
}

void VideoFaceTrackerNode::ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    VideoProcessingBaseNode::ProcessFrame(context, manager);
    Sync();
    if (!m_lowLatency) UpdateFaceOutputs();
}

// The result of CollectDetections is ignored on purpose of the copy: while the detector is still
// working, GetFaces gives the faces collected last.
void VideoFaceTrackerNode::Sync()
{
    if (!m_handler) return;
    GpuMarker section("FaceTrackingSyncDetector");
    m_handler->CollectDetections(m_lowLatency != 0);
    m_faces = m_handler->GetFaces();
}

// Uses nothing but the record. Without a face each value is 0 except the eye separation, which is
// 1.
void VideoFaceTrackerNode::ComputeMeasures(const FaceRecord& r, float out[kOutputs])
{
    std::fill(out, out + kOutputs, 0.0f);
    out[kEyeSeparation] = 1.0f;
    if (!r.m_valid) return;
    // Limits the scaled distances to 0 to 1: with the factor 8, a distance of 0.1 gives 0.8, and
    // 0.125 or more gives 1.
    const auto clamp01 = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    out[kFaceFound] = 1.0f;
    out[kLeftEyeOpen] = clamp01(8.0f * Distance(Landmark(r, 42), Landmark(r, 38)));
    out[kRightEyeOpen] = clamp01(8.0f * Distance(Landmark(r, 47), Landmark(r, 45)));
    out[kMouthOpen] = clamp01(5.0f * Distance(Landmark(r, 67), Landmark(r, 63)));
    const FacePoint left = Mean(r, 36, 41), right = Mean(r, 42, 47), mouth = Mean(r, 60, 67);
    const FacePoint nose = Mean(r, 30, 34), chin = Mean(r, 7, 9);
    // The order must match the X/Y pairs of the Output enum, since the loop writes by offset: the
    // last point, i = 5, lands at kLeftEyeX + 10, which is kEyeCentreX.
    const FacePoint points[] = {left, right, mouth, nose, chin, {(left.x + right.x) / 2, (left.y + right.y) / 2}};
    for (int i = 0; i < 6; ++i) {
        out[kLeftEyeX + 2 * i] = points[i].x;
        out[kLeftEyeY + 2 * i] = points[i].y;
    }
    const float d = Distance(right, left);
    out[kEyeSeparation] = d;
    // Height difference over distance is the sine of the head's tilt. A rise of 0.2 over a
    // distance of 0.4 gives 0.5, hence 30 degrees. Coinciding eyes have no rise either, so the
    // bank is then 0.
    const float rise = right.y - left.y;
    // asin of a ratio past +-1 (landmarks of a degenerate fit) is kept finite.
    out[kBank] = float(std::asin(std::clamp(d > 0.0f ? rise / d : rise, -1.0f, 1.0f)) * 57.29577951308232);
}

// Without a handler or a valid fit, all outputs are set to the no-face values, while the landmark
// buffer, history and mask keep the last valid landmarks. CollectLandmarks waits for a running
// fit, so this can block in normal mode too.
void VideoFaceTrackerNode::UpdateFaceOutputs()
{
    for (int i : {kFaceFound, kLeftEyeOpen, kRightEyeOpen, kMouthOpen}) m_outputs[i].SetDefaultValue(0.0f);
    bool valid = false;
    if (m_handler) {
        m_handler->CollectLandmarks();
        m_landmarkRecord = m_handler->GetLandmarks();
        valid = m_landmarkRecord.m_valid != 0;
    }
    FaceRecord none;
    const FaceRecord& record = valid ? m_landmarkRecord : none;
    if (valid) {
        if (!m_landmarkBuffer && D3D11::RenderDevice::GetInstance()) {
            m_landmarkBuffer = new D3D11::StructuredBuffer();
            // An element of 16 bytes is the four floats written below: x, y, 0 and 1. If creation
            // fails the pointer returns to null, so the next valid record tries again.
            if (!m_landmarkBuffer->Create(FaceRecord::kLandmarks, 16, true, false, nullptr))
                FaceRelease(m_landmarkBuffer);
        }
        if (m_landmarkBuffer) {
            if (auto* points = static_cast<float*>(m_landmarkBuffer->Lock())) {
                for (int i = 0; i < FaceRecord::kLandmarks; ++i) {
                    points[4 * i] = record.m_landmarks[i][0];
                    points[4 * i + 1] = record.m_landmarks[i][1];
                    points[4 * i + 2] = 0.0f;
                    points[4 * i + 3] = 1.0f;
                }
                m_landmarkBuffer->Unlock();
            }
        }
        // Moves entries 0 to 2 up to 1 to 3, dropping the oldest, and frees slot 0 for the newest.
        // The ranges overlap, so the move has to run from the back.
        std::move_backward(m_history, m_history + kHistory - 1, m_history + kHistory);
        m_history[0] = record;
        if (m_geometry) m_geometry->SetMaskLandmarks(record.m_landmarks);
    }
    float values[kOutputs];
    ComputeMeasures(record, values);
    for (int i = 0; i < kOutputs; ++i) {
        m_outputs[i].SetDefaultValue(values[i]);
        m_outputs[i].SetValue(values[i]);
    }
}

// Reuses the texture while size and format match, because CopyResource requires both to be
// identical. With a null image it returns false and leaves the slot as it was.
bool VideoFaceTrackerNode::CopyToStaging(D3D11::Texture*& staging, D3D11::RenderTarget* image)
{
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (!image || !gpu) return false;
    const uint32_t width = image->GetWidth(), height = image->GetHeight();
    if (staging && (staging->GetWidth() != width || staging->GetHeight() != height ||
                    staging->GetFormat() != image->GetFormat()))
        FaceRelease(staging);
    if (!staging) {
        staging = new D3D11::Texture();
        if (!staging->CreateStaging(width, height, image->GetFormat())) {
            FaceRelease(staging);
            return false;
        }
    }
    // Only queues the copy on the GPU. Reading the slot straight away would wait for it, which is
    // why there are two slots per size.
    gpu->CopyResource(staging->GetTexture(), image->GetTexture()->GetTexture());
    return true;
}

void VideoFaceTrackerNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                        D3D11::RenderTarget* inColour)
{
    if (!inColour) return;
    EnsureHandler();
    const int32_t n = m_frameCounter++;
    // With m_frameSkips at 2, frames 0, 3, 6 and so on are processed; negative values count as 0.
    // On the other frames outColour is left untouched.
    if (!m_handler || n % (std::max(m_frameSkips, 0) + 1) != 0) return;

    VisionProcessingUtils& vision = GetVisionUtils();
    FaceRecord tracked;
    D3D11::RenderTarget* delayed = nullptr;
    {
        GpuMarker section("FaceTracker");
        // The image two processed steps back goes out; this one waits.
        delayed = m_olderClone;
        m_olderClone = m_newestClone;
        m_newestClone = vision.CloneTarget(inColour->GetTexture(), context);

        // The detector and the fit read 8-bit red-first pixels: other
        // formats are converted before they are staged.
        D3D11::RenderTarget* small = vision.CloneTargetRGBA8(inColour->GetTexture(), context);
        // Each step's source is given back once the next level exists. A failed step leaves small
        // null, which ends the loop and makes CopyToStaging do nothing.
        for (int32_t i = 0; small && i < m_downsampleSteps; ++i) {
            D3D11::RenderTarget* next = vision.PyrDownsample(small->GetTexture(), context, 0);
            GiveBackFaceTarget(small);
            small = next;
        }
        const int32_t w = m_parity % 2;
        CopyToStaging(m_downsampledStaging[w], small);
        // Null means no conversion was needed, and the input is then staged directly.
        D3D11::RenderTarget* full = vision.CloneTargetUnlessRGBA8(inColour->GetTexture(), context);
        CopyToStaging(m_fullStaging[w], full ? full : inColour);
        GiveBackFaceTarget(full);
        // With m_parity at 3, slot 1 is written; low-latency mode reads slot 1 at once, normal
        // mode reads slot 0 from the step before. On the first normal step that slot is still null
        // and nothing is submitted.
        const int32_t r = (m_lowLatency ? m_parity : m_parity + 1) % 2;
        ++m_parity;

        void* pixels = nullptr;
        uint32_t pitch = 0;
        // The order of the tests matters: while the detector is busy the first one fails, and no
        // image is locked or submitted.
        if (m_handler->CollectDetections(m_lowLatency != 0) && m_downsampledStaging[r] &&
            m_downsampledStaging[r]->LockRead(0, &pixels, &pitch, true)) {
            m_handler->SubmitDetectionImage(int32_t(m_downsampledStaging[r]->GetWidth()),
                                            int32_t(m_downsampledStaging[r]->GetHeight()), pitch, pixels);
            m_downsampledStaging[r]->Unlock(0);
        }
        m_faces = m_handler->GetFaces();
        if (!m_faces.empty()) {
            // Only the first face goes to the landmark fit. The pixel pointer is valid until
            // Unlock, so the submission has to come before it.
            if (m_fullStaging[r] && m_fullStaging[r]->LockRead(0, &pixels, &pitch, true)) {
                m_handler->SubmitTrackingImage(int32_t(inColour->GetWidth()), int32_t(inColour->GetHeight()), pitch,
                                               pixels, m_faces.front());
                m_fullStaging[r]->Unlock(0);
            }
            if (m_lowLatency) UpdateFaceOutputs();
            tracked = m_faces.front();
        } else if (m_lowLatency) {
            // Changes "Face Found" alone; the other outputs keep their last values.
            m_outputs[kFaceFound].SetValue(0.0f);
        }
        GiveBackFaceTarget(small);
    }
    // Set before composing, so that the plain delayed image remains the output if there is no face
    // or no target to draw into.
    outColour = delayed;
    if (m_faces.empty() || !delayed) return;

    // The delayed image with the face drawn over it.
    D3D11::RenderTargetCache* cache = FaceCache();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTarget* composed =
        cache ? cache->GetRenderTarget(int32_t(inColour->GetWidth()), int32_t(inColour->GetHeight()),
                                       Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 1)
              : nullptr;
    // Testing composed first also covers the device, since a target can only have come from the
    // cache of an existing device.
    if (!composed || !device->PushRenderTargets(&composed, 1, nullptr, false)) {
        GiveBackFaceTarget(composed);
        return;
    }
    // A cached target can hold old pixels, and the two face-mask modes copy no image over them.
    composed->Clear(0.0f, 0.0f, 0.0f, 0.0f);
    if (m_outputMode == kOriginalImage) {
        vision.CopyTarget(composed, delayed->GetTexture(), context, false, false);
    } else if (m_outputMode == kImageWithAlphaMask) {
        const int32_t colourNoAlpha[4] = {0, 1, 2, 6};
        vision.SwizzleToTarget(composed, delayed->GetTexture(), context, colourNoAlpha);
    }
    if (m_outputMode != kOriginalImage && m_geometry)
        m_geometry->DrawMask(context, m_outputMode == kFaceMask ? nullptr : delayed->GetTexture());
    if (m_showBoundingBoxes) {
        // Outlines all faces in white, then the first one again in a reddish colour on top.
        for (const FaceRecord& face : m_faces) DrawFaceOutline(face.m_rect, Core::Colour(1.0f, 1.0f, 1.0f, 0.6f));
        if (tracked.m_valid) DrawFaceOutline(tracked.m_rect, Core::Colour(1.0f, 0.5f, 0.5f, 0.8f));
    }
    device->PopRenderTargets();
    // The delayed image has been drawn by now. outColour still points at it, so it must be
    // replaced straight after the target goes back.
    GiveBackFaceTarget(delayed);
    outColour = composed;
}

} // namespace Tessarine::Fwd
