// The face tracker node with a test double of the face-tracking threads:
// the measures of the landmarks, frame skips, the two-step delay of its
// output, the shared handler, the node without any threads, and the
// 8-bit pixels the threads get whatever the input's format.
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/deformers/FacialTrackingDeformerNode.h"
#include "fwd/geometry/FacialTrackingGeometryNode.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/video/VideoFaceTrackerNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

using namespace TessTest;
using Tessarine::Fwd::FaceRecord;
using Tessarine::Fwd::VideoFaceTrackerNode;

namespace {

// Hands back what the test set; counts what it was given.
class FaceTrackerDouble : public Tessarine::Fwd::FaceTrackingHandler {
public:
    bool Initialise(const void* database) override
    {
        ++m_initialised;
        return database != nullptr && m_initialiseResult;
    }
    bool CollectDetections(bool) override { return true; }
    void CollectLandmarks() override {}
    bool SubmitDetectionImage(int32_t width, int32_t height, uint32_t pitch, const void* pixels) override
    {
        ++m_detections;
        m_detectionWidth = width;
        m_detectionHeight = height;
        m_firstDetectionPixel = pixels ? *static_cast<const uint32_t*>(pixels) : 0;
        if (pixels && width > 0 && height > 0)
            std::memcpy(&m_middleDetectionPixel,
                        static_cast<const uint8_t*>(pixels) + size_t(height / 2) * pitch + size_t(width / 2) * 4, 4);
        return true;
    }
    bool SubmitTrackingImage(int32_t, int32_t, uint32_t, const void* pixels, const FaceRecord&) override
    {
        ++m_trackings;
        m_firstTrackingPixel = pixels ? *static_cast<const uint32_t*>(pixels) : 0;
        return true;
    }
    const std::vector<FaceRecord>& GetFaces() const override { return m_faces; }
    const FaceRecord& GetLandmarks() const override { return m_landmarks; }

    bool m_initialiseResult = true;
    int m_initialised = 0, m_detections = 0, m_trackings = 0;
    int32_t m_detectionWidth = 0, m_detectionHeight = 0;
    uint32_t m_firstDetectionPixel = 0, m_middleDetectionPixel = 0, m_firstTrackingPixel = 0;
    std::vector<FaceRecord> m_faces;
    FaceRecord m_landmarks;
};

FaceTrackerDouble* g_faceTrackerDouble = nullptr;

Tessarine::Fwd::FaceTrackingHandler* MakeFaceTrackerDouble()
{
    g_faceTrackerDouble = new FaceTrackerDouble();
    return g_faceTrackerDouble;
}

// Landmarks of a face: both eyes' six points at their centres, the right
// eye's centre `rise` above the left one and `across` to its right.
FaceRecord FaceTrackerLandmarks(float across, float rise)
{
    FaceRecord r;
    r.m_valid = 1;
    for (int i = 36; i <= 41; ++i) r.m_landmarks[i][0] = -0.2f, r.m_landmarks[i][1] = 0.1f;
    for (int i = 42; i <= 47; ++i) r.m_landmarks[i][0] = -0.2f + across, r.m_landmarks[i][1] = 0.1f + rise;
    for (int i = 60; i <= 67; ++i) r.m_landmarks[i][0] = 0.05f, r.m_landmarks[i][1] = -0.4f;
    r.m_landmarks[67][1] = -0.5f; // the mouth opened by 0.1 (p63 - p67)
    return r;
}

class VideoFaceTrackerGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        Tessarine::Fwd::SetFaceTrackingHandlerFactory(&MakeFaceTrackerDouble);
    }
    void TearDown() override
    {
        Tessarine::Fwd::SetFaceTrackingHandlerFactory(nullptr);
        g_faceTrackerDouble = nullptr;
        FwdGpuFixture::TearDown();
    }
    D3D11::RenderTargetCache& Cache() { return *m_device->GetRenderTargetCache(); }
    D3D11::RenderTarget* Flat(float red)
    {
        D3D11::RenderTarget* target = Cache().GetRenderTarget(16, 8, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        target->Clear(red, 0.5f, 0.0f, 1.0f);
        return target;
    }
    D3D11::RenderTarget* Run(VideoFaceTrackerNode& node, float red)
    {
        D3D11::RenderTarget* input = Flat(red);
        D3D11::RenderTarget* out = nullptr;
        node.ProcessImage(m_context.get(), out, input);
        Cache().UnlockRenderTarget(input);
        return out;
    }

    int m_database = 1; // any non-null database
};

TEST_F(VideoFaceTrackerGpuTest, MeasuresOfTheLandmarksGoIntoTheOutputs)
{
    VideoFaceTrackerNode node;
    node.m_trainingDatabase = &m_database;
    D3D11::RenderTarget* none = Run(node, 0.0f);
    EXPECT_EQ(none, nullptr);
    ASSERT_NE(g_faceTrackerDouble, nullptr);
    struct Case {
        float across, rise;
        float bank, separation;
    };
    // The right eye higher by half the eyes' distance: a bank of 30 degrees.
    const float d = 0.4f;
    const Case cases[] = {{d * std::sqrt(3.0f) / 2, d / 2, 30.0f, d}, {0.3f, 0.0f, 0.0f, 0.3f}, {0.0f, -0.2f, -90.0f, 0.2f}};
    for (const Case& c : cases) {
        g_faceTrackerDouble->m_landmarks = FaceTrackerLandmarks(c.across, c.rise);
        node.UpdateFaceOutputs();
        EXPECT_NEAR(node.GetOutput(VideoFaceTrackerNode::kBank).GetValue(), c.bank, 1e-3f) << c.rise;
        EXPECT_NEAR(node.GetOutput(VideoFaceTrackerNode::kEyeSeparation).GetValue(), c.separation, 1e-5f);
        EXPECT_EQ(node.GetOutput(VideoFaceTrackerNode::kFaceFound).GetValue(), 1.0f);
        EXPECT_EQ(node.GetOutput(VideoFaceTrackerNode::kFaceFound).GetDefaultValue(), 1.0f);
        EXPECT_NEAR(node.GetOutput(VideoFaceTrackerNode::kMouthOpen).GetValue(), 0.5f, 1e-5f);
        EXPECT_NEAR(node.GetOutput(VideoFaceTrackerNode::kEyeCentreY).GetValue(), 0.1f + c.rise / 2, 1e-5f);
        EXPECT_NEAR(node.GetOutput(VideoFaceTrackerNode::kMouthX).GetValue(), 0.05f, 1e-5f);
    }
    EXPECT_NE(node.GetLandmarkBuffer(), nullptr);
    EXPECT_EQ(node.GetLandmarkRecord().m_valid, 1);
    // A facial tracking geometry linked to the tracker takes its landmarks.
    Tessarine::Fwd::FacialTrackingGeometryNode geometry;
    geometry.m_faceTrackerSource.AddLink(&node);
    ASSERT_EQ(geometry.m_faceTrackerSource.GetNumLinks(), 1u);
    geometry.UpdateFromTracker();
    EXPECT_FLOAT_EQ(geometry.GetLandmarks()[42][1], node.GetLandmarkRecord().m_landmarks[42][1]);
    EXPECT_FLOAT_EQ(geometry.GetLandmarks()[67][1], -0.5f);
    // So does a face tracking deformer linked to it: vertex i goes to landmark i.
    Tessarine::Fwd::FacialTrackingDeformerNode deformer;
    deformer.m_faceTracker.AddLink(&node);
    ASSERT_EQ(deformer.m_faceTracker.GetNumLinks(), 1u);
    m_context->BeginFrame();
    const std::vector<std::array<float, 4>> far(FaceRecord::kLandmarks, {9, 9, 9, 1});
    Ref<D3D11::StructuredBuffer> positions(
        Tessarine::Fwd::ObjectCompute::Make(uint32_t(far.size()), 16, far.data(), true));
    Tessarine::Fwd::DeformerBuffers buffers;
    buffers.m_positions = positions;
    deformer.DeformMesh(m_context.get(), buffers);
    const auto moved = ReadStructuredBuffer<std::array<float, 4>>(positions);
    for (int i : {36, 42, 67}) {
        EXPECT_NEAR(moved[i][0], node.GetLandmarkRecord().m_landmarks[i][0], 1e-5f) << i;
        EXPECT_NEAR(moved[i][1], node.GetLandmarkRecord().m_landmarks[i][1], 1e-5f) << i;
    }

    // No face: the positions go to 0 and the separation to 1.
    g_faceTrackerDouble->m_landmarks = FaceRecord();
    node.UpdateFaceOutputs();
    EXPECT_EQ(node.GetOutput(VideoFaceTrackerNode::kFaceFound).GetValue(), 0.0f);
    EXPECT_EQ(node.GetOutput(VideoFaceTrackerNode::kEyeSeparation).GetValue(), 1.0f);
    EXPECT_EQ(node.GetOutput(VideoFaceTrackerNode::kLeftEyeX).GetValue(), 0.0f);
    EXPECT_EQ(node.GetOutput(VideoFaceTrackerNode::kBank).GetValue(), 0.0f);
    Tessarine::Scenegraph::EnvelopeList envelopes;
    EXPECT_EQ(node.GetEnvelopes(envelopes), 24);
    EXPECT_STREQ(envelopes[2]->GetName(), "Tracking Rect Left");
    EXPECT_STREQ(envelopes[23]->GetName(), "Face Rotation Bank");
}

TEST_F(VideoFaceTrackerGpuTest, FrameSkipsThinTheStepsAndTheOutputIsTwoStepsLate)
{
    const int lent = CountLent(Cache());
    {
        VideoFaceTrackerNode node;
        node.m_trainingDatabase = &m_database;
        node.m_frameSkips = 2;
        node.m_downsampleSteps = 2;
        // Frames 0, 3, 6 and 9 are processed; on the others the input passes.
        std::vector<int> processedRed;
        for (int frame = 0; frame < 10; ++frame) {
            const float red = float(frame) / 10.0f;
            D3D11::RenderTarget* out = Run(node, red);
            const bool processed = frame % 3 == 0;
            if (!processed || frame < 6) {
                EXPECT_EQ(out, nullptr) << "frame " << frame;
            } else {
                // The clone of the step two processed steps back.
                ASSERT_NE(out, nullptr) << "frame " << frame;
                EXPECT_NEAR(ReadPixels(out)[0].r, (frame - 6) * 255 / 10, 1) << "frame " << frame;
                Cache().UnlockRenderTarget(out);
            }
        }
        ASSERT_NE(g_faceTrackerDouble, nullptr);
        // Normal mode reads the copy of the previous processed step: the
        // first step has none to hand over.
        EXPECT_EQ(g_faceTrackerDouble->m_detections, 3);
        // The detector sees the image halved twice.
        EXPECT_EQ(g_faceTrackerDouble->m_detectionWidth, 4);
        EXPECT_EQ(g_faceTrackerDouble->m_detectionHeight, 2);
        EXPECT_EQ(g_faceTrackerDouble->m_trackings, 0) << "no face, no landmark fit";

        // With a face the fit gets the full image, and output mode 0 draws
        // the delayed image into a composed target.
        // With bounding boxes, the face's rectangle (the middle half of the
        // image) is outlined in white over it.
        FaceRecord face = FaceTrackerLandmarks(0.3f, 0.0f);
        const float rect[4] = {-0.5f, 0.5f, 0.5f, -0.5f};
        std::copy(rect, rect + 4, face.m_rect);
        g_faceTrackerDouble->m_faces.push_back(face);
        node.m_frameSkips = 0;
        node.m_showBoundingBoxes = 1;
        D3D11::RenderTarget* out = Run(node, 1.0f);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->GetFormat(), Gpu::FORMAT_R8G8B8A8_UNORM);
        const std::vector<Rgba> pixels = ReadPixels(out);
        EXPECT_NEAR(Pixel(pixels, 0, 0, 16).r, 153, 1); // the frame-6 image
        EXPECT_EQ(Pixel(pixels, 8, 4, 16).b, 0) << "inside the outline";
        EXPECT_EQ(Pixel(pixels, 1, 4, 16).b, 0) << "outside the outline";
        EXPECT_GT(std::max(Pixel(pixels, 3, 4, 16).b, Pixel(pixels, 4, 4, 16).b), 100) << "on the left edge";
        EXPECT_EQ(g_faceTrackerDouble->m_trackings, 1);
        Cache().UnlockRenderTarget(out);
    }
    EXPECT_EQ(CountLent(Cache()), lent);
}

TEST_F(VideoFaceTrackerGpuTest, TheThreadsGetEightBitPixelsWhateverTheInputsFormat)
{
    // The detector and the fit read 4 bytes a pixel, red first: a float
    // input reaches them converted. Low latency hands over this step's copy.
    const Gpu::Format formats[] = {Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_R16G16B16A16_FLOAT,
                                   Gpu::FORMAT_R32G32B32A32_FLOAT};
    const int lent = CountLent(Cache());
    for (const Gpu::Format format : formats) {
        VideoFaceTrackerNode node;
        node.m_trainingDatabase = &m_database;
        node.m_lowLatency = 1;
        node.m_downsampleSteps = 1;
        D3D11::RenderTarget* input = Cache().GetRenderTarget(16, 8, format, 1);
        ASSERT_NE(input, nullptr);
        input->Clear(0.8f, 0.2f, 0.4f, 1.0f);
        // The first step makes the handler; with a face the second hands
        // the full image to the fit as well.
        for (int step = 0; step < 2; ++step) {
            D3D11::RenderTarget* out = nullptr;
            node.ProcessImage(m_context.get(), out, input);
            if (out) Cache().UnlockRenderTarget(out);
            ASSERT_NE(g_faceTrackerDouble, nullptr);
            g_faceTrackerDouble->m_faces = {FaceTrackerLandmarks(0.3f, 0.0f)};
        }
        Cache().UnlockRenderTarget(input);
        // 204, 51, 102, 255 as one little-endian word.
        const uint32_t expected = 0xFF6633CCu;
        // (The pyramid's edge pixels blend in their border: the detector's
        // image is read in its middle.)
        for (const uint32_t seen : {g_faceTrackerDouble->m_middleDetectionPixel, g_faceTrackerDouble->m_firstTrackingPixel})
            for (int byte = 0; byte < 4; ++byte)
                EXPECT_NEAR(int(seen >> (8 * byte) & 0xFF), int(expected >> (8 * byte) & 0xFF), 1)
                        << "format " << int(format) << ", byte " << byte;
        EXPECT_EQ(g_faceTrackerDouble->m_trackings, 1);
    }
    EXPECT_EQ(CountLent(Cache()), lent);
}

TEST_F(VideoFaceTrackerGpuTest, HandlerIsSharedAndWithoutThreadsOrDatabaseNothingHappens)
{
    {
        VideoFaceTrackerNode first, second;
        first.m_trainingDatabase = second.m_trainingDatabase = &m_database;
        EXPECT_EQ(Run(first, 0.0f), nullptr);
        EXPECT_EQ(Run(second, 0.0f), nullptr);
        ASSERT_NE(first.GetHandler(), nullptr);
        EXPECT_EQ(first.GetHandler(), second.GetHandler());
        EXPECT_EQ(g_faceTrackerDouble->m_initialised, 1);
    }

    // No database: no handler, no processing.
    VideoFaceTrackerNode without;
    EXPECT_EQ(Run(without, 0.0f), nullptr);
    EXPECT_EQ(without.GetHandler(), nullptr);
    // The last node let go of the shared handler; with no face-tracking
    // threads installed there is none to make: no output.
    Tessarine::Fwd::SetFaceTrackingHandlerFactory(nullptr);
    VideoFaceTrackerNode unavailable;
    int other = 2;
    unavailable.m_trainingDatabase = &other;
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(Run(unavailable, 0.0f), nullptr);
    EXPECT_EQ(unavailable.GetHandler(), nullptr);
}

} // namespace
