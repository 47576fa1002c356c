// The face-tracking handler's hand-over, its coordinate conversions and its
// refusals, with a detector double that reports where it was called.

#include "core/system/DLibDetectorThread.h"
#include "core/system/DLibFaceDetector.h"
#include "core/system/DLibHandler.h"
#include "core/system/Ref.h"

#include "support/LogCapture.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Tessarine::Core;

namespace {

// Finds one face in the left half of every image, and fits landmarks only
// when told to (the first pixel's red then gives every landmark's x).
class HalfDetector : public DLibBaseDetector {
public:
    bool Load() override { return loads; }
    void Detect(const DLibImage& image, std::vector<DLibFaceRecord>& faces) override
    {
        while (hold.load()) {}
        // Every image handed over is of one value: a mixed one was torn.
        for (size_t i = 3; i < image.m_rgb.size(); ++i)
            if (image.m_rgb[i] != image.m_rgb[i % 3]) {
                ++torn;
                break;
            }
        const int32_t box[4] = {0, 0, image.m_width / 2, image.m_height};
        faces.push_back(DLibFaceFromPixels(box, image.m_width, image.m_height));
        ++detections;
    }
    void Track(const DLibImage& image, DLibFaceRecord& face) override
    {
        int32_t box[4];
        DLibFaceToPixels(face, image.m_width, image.m_height, box);
        std::vector<float> points;
        if (fits) points.assign(68 * 2, float(image.m_rgb[0]));
        DLibStoreLandmarks(points, image.m_width, image.m_height, face);
        trackedRight = box[2];
    }
    bool loads = true;
    bool fits = true;
    std::atomic<bool> hold{false};
    std::atomic<int> detections{0};
    std::atomic<int> torn{0};
    std::atomic<int32_t> trackedRight{-1};
};

std::vector<uint32_t> Pixels(int32_t width, int32_t height, uint32_t value)
{
    return std::vector<uint32_t>(size_t(width) * size_t(height), value);
}

} // namespace

TEST(DLibHandlerTest, BoxesNormaliseToTheImageAndBack)
{
    // The left half of 640 x 480.
    const int32_t left[4] = {0, 0, 320, 480};
    const DLibFaceRecord face = DLibFaceFromPixels(left, 640, 480);
    EXPECT_FLOAT_EQ(face.m_rect[0], -1.0f);
    EXPECT_FLOAT_EQ(face.m_rect[1], 1.0f);
    EXPECT_FLOAT_EQ(face.m_rect[2], 0.0f);
    EXPECT_FLOAT_EQ(face.m_rect[3], -1.0f);
    EXPECT_EQ(face.m_valid, 1);
    EXPECT_EQ(face.m_pixelRect[2], 320);
    // Back to pixels of an image twice the size.
    int32_t box[4];
    DLibFaceToPixels(face, 1280, 960, box);
    EXPECT_EQ(box[0], 0);
    EXPECT_EQ(box[1], 0);
    EXPECT_EQ(box[2], 640);
    EXPECT_EQ(box[3], 960);

    DLibFaceRecord fitted = face;
    DLibStoreLandmarks({160.0f, 120.0f, 640.0f, 480.0f}, 640, 480, fitted);
    EXPECT_EQ(fitted.m_valid, 1);
    EXPECT_FLOAT_EQ(fitted.m_landmarks[0][0], -0.5f);
    EXPECT_FLOAT_EQ(fitted.m_landmarks[0][1], 0.5f);
    EXPECT_FLOAT_EQ(fitted.m_landmarks[1][0], 1.0f);
    EXPECT_FLOAT_EQ(fitted.m_landmarks[1][1], -1.0f);
    EXPECT_FLOAT_EQ(fitted.m_landmarks[2][0], 0.0f) << "points not fitted are cleared";
    // More than 68 points keep the first 68.
    DLibStoreLandmarks(std::vector<float>(200, 320.0f), 640, 480, fitted);
    EXPECT_EQ(fitted.m_valid, 1);
    // No points: not valid.
    DLibStoreLandmarks({}, 640, 480, fitted);
    EXPECT_EQ(fitted.m_valid, 0);
}

TEST(DLibHandlerTest, ImagesAreConvertedToRgbAndBadOnesRefused)
{
    // An R8G8B8A8 image as the face tracker reads it back: two rows of two
    // pixels (pure red, pure green; pure blue, a mixed one), rows 12 bytes
    // apart (4 bytes of padding). The detector sees each pixel's colour.
    const uint8_t pixels[24] = {0xFF, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xDE, 0xAD, 0xBE, 0xEF,
                                0x00, 0x00, 0xFF, 0xFF, 0x10, 0x20, 0x30, 0x80, 0xDE, 0xAD, 0xBE, 0xEF};
    DLibImage image;
    ASSERT_TRUE(image.Assign(2, 2, 12, pixels));
    EXPECT_EQ(image.m_width, 2);
    EXPECT_EQ(image.m_height, 2);
    const std::vector<uint8_t> expected = {0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00,
                                           0x00, 0x00, 0xFF, 0x10, 0x20, 0x30};
    EXPECT_EQ(image.m_rgb, expected);

    struct Case {
        const char* name;
        int32_t width, height;
        uint32_t pitch;
        const void* pixels;
    } refused[] = {
            {"pitch below width x 4", 2, 2, 7, pixels},
            {"null pixels", 2, 2, 8, nullptr},
            {"zero width", 0, 2, 8, pixels},
            {"zero height", 2, 0, 8, pixels},
            {"negative width", -2, 2, 8, pixels},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(image.Assign(c.width, c.height, c.pitch, c.pixels)) << c.name;
        EXPECT_EQ(image.m_width, 2) << c.name << ": the image is kept";
    }

    auto handler = Ref<DLibHandler>(new DLibHandler());
    ASSERT_TRUE(handler->StartWith(std::make_unique<HalfDetector>()));
    for (const Case& c : refused) {
        EXPECT_FALSE(handler->SubmitDetectionImage(c.width, c.height, c.pitch, c.pixels)) << c.name;
        EXPECT_FALSE(handler->Track(c.width, c.height, c.pitch, c.pixels, DLibFaceRecord())) << c.name;
    }
    EXPECT_TRUE(handler->GetFaces(true));
    EXPECT_TRUE(handler->GetFaceList().empty()) << "a refused image never reached the detector";
}

TEST(DLibHandlerTest, WithoutADetectorNothingIsTakenOrCollected)
{
    auto handler = Ref<DLibHandler>(new DLibHandler());
    EXPECT_FALSE(handler->Start({"/nonexistent/shape_predictor.dat"}));
    auto failing = std::make_unique<HalfDetector>();
    failing->loads = false;
    EXPECT_FALSE(handler->StartWith(std::move(failing)));
    EXPECT_FALSE(handler->IsStarted());
    const std::vector<uint32_t> image = Pixels(8, 8, 0xFFFFFFFF);
    EXPECT_FALSE(handler->SubmitDetectionImage(8, 8, 32, image.data()));
    EXPECT_FALSE(handler->GetFaces(true));
    EXPECT_FALSE(handler->Track(8, 8, 32, image.data(), DLibFaceRecord()));
    handler->GetTrackedFace();
    EXPECT_EQ(handler->GetTrackedFaceRecord().m_valid, 0);
    // A later start still works; a third does nothing.
    auto detector = std::make_unique<HalfDetector>();
    HalfDetector* first = detector.get();
    EXPECT_TRUE(handler->StartWith(std::move(detector)));
    EXPECT_TRUE(handler->StartWith(std::make_unique<HalfDetector>()));
    ASSERT_TRUE(handler->SubmitDetectionImage(8, 8, 32, image.data()));
    ASSERT_TRUE(handler->GetFaces(true));
    EXPECT_EQ(first->detections.load(), 1);
}

TEST(DLibHandlerTest, DetectionAndTrackingRunOnTheirThreads)
{
    auto handler = Ref<DLibHandler>(new DLibHandler());
    auto owned = std::make_unique<HalfDetector>();
    HalfDetector* detector = owned.get();
    ASSERT_TRUE(handler->StartWith(std::move(owned)));

    // Not waiting while the detector works: nothing is copied.
    detector->hold = true;
    const std::vector<uint32_t> image = Pixels(640, 480, 0xFF400000);
    ASSERT_TRUE(handler->SubmitDetectionImage(640, 480, 640 * 4, image.data()));
    EXPECT_FALSE(handler->GetFaces(false));
    EXPECT_TRUE(handler->GetFaceList().empty());
    detector->hold = false;
    ASSERT_TRUE(handler->GetFaces(true));
    ASSERT_EQ(handler->GetFaceList().size(), 1u);
    const DLibFaceRecord face = handler->GetFaceList()[0];
    EXPECT_FLOAT_EQ(face.m_rect[0], -1.0f);
    EXPECT_FLOAT_EQ(face.m_rect[2], 0.0f);

    // The face found at 640 x 480 is fitted in an image of another size:
    // its box is taken to that image's pixels. (Red 0xA0 is the pixels'
    // first byte, the low one.)
    const std::vector<uint32_t> large = Pixels(320, 240, 0xFF0000A0);
    ASSERT_TRUE(handler->Track(320, 240, 320 * 4, large.data(), face));
    handler->GetTrackedFace();
    const DLibFaceRecord& tracked = handler->GetTrackedFaceRecord();
    EXPECT_EQ(tracked.m_valid, 1);
    EXPECT_EQ(detector->trackedRight.load(), 160);
    EXPECT_FLOAT_EQ(tracked.m_landmarks[67][0], 0xA0 / 320.0f * 2.0f - 1.0f);

    // A fit that yields no points leaves the face invalid.
    detector->fits = false;
    ASSERT_TRUE(handler->Track(320, 240, 320 * 4, large.data(), face));
    handler->GetTrackedFace();
    EXPECT_EQ(handler->GetTrackedFaceRecord().m_valid, 0);
}

TEST(DLibHandlerTest, TheHandOverNeverWritesTheSlotTheWorkerReads)
{
    // Many images of changing sizes and values while the worker reads: the
    // worker must only ever see whole images.
    HalfDetector detector;
    DLibDetectorThread thread(&detector);
    ASSERT_TRUE(thread.Start());
    std::vector<DLibFaceRecord> faces;
    for (int i = 0; i < 300; ++i) {
        const int32_t width = 64 + (i % 5) * 32;
        const std::vector<uint32_t> image = Pixels(width, 64, 0xFF000000u | uint32_t(i % 256) * 0x010101u);
        ASSERT_TRUE(thread.SubmitImage(width, 64, uint32_t(width) * 4, image.data()));
        thread.CopyResults(faces);
        for (const DLibFaceRecord& f : faces) EXPECT_FLOAT_EQ(f.m_rect[2], 0.0f);
    }
    EXPECT_TRUE(thread.WaitIdle(true));
    thread.CopyResults(faces);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].m_pixelRect[2], (64 + (299 % 5) * 32) / 2) << "the last image is the last one worked on";
    EXPECT_GE(detector.detections.load(), 1);
    EXPECT_EQ(detector.torn.load(), 0);
}

namespace {

// What a process of its own finds when dlib's module cannot be loaded:
// empty when every detector fails to load, one record names the file tried
// and why, and a detector that never loaded finds nothing; else the faults.
std::string DLibMissingModuleFaults()
{
    TessTest::ScopedEnv module("TESSARINE_DLIB_MODULE", "/nonexistent/libtessarine-dlib.so");
    TessTest::LogCapture log;
    DLibFaceDetector first("/usr/share/dlib/shape_predictor_68_face_landmarks.dat");
    DLibFaceDetector second("/usr/share/dlib/shape_predictor_68_face_landmarks.dat");
    std::string faults;
    if (first.Load()) faults += "the first detector loaded; ";
    if (second.Load()) faults += "the second detector loaded; ";
    int said = 0;
    for (const TessTest::LogRecord& record : log.Records())
        if (record.message.find("face tracking (dlib) not available") != std::string::npos) {
            ++said;
            if (record.message.find("/nonexistent/libtessarine-dlib.so: no such file") == std::string::npos)
                faults += "the record names no file: " + record.message + "; ";
        }
    if (said != 1) faults += "records saying so: " + std::to_string(said) + "; ";
    DLibImage image;
    const std::vector<uint32_t> pixels = Pixels(8, 8, 0x808080u);
    if (!image.Assign(8, 8, 32, pixels.data())) faults += "the image was refused; ";
    std::vector<DLibFaceRecord> faces;
    first.Detect(image, faces);
    if (!faces.empty()) faults += "a detector that never loaded found faces; ";
    return faults;
}

} // namespace

TEST(DLibHandlerTest, WithoutItsModuleADetectorDoesNotLoadAndSaysWhyOnce)
{
    // dlib is reached through a module loaded with the first model, looked
    // for once per process: the check runs in a process started afresh (not
    // forked), so that whatever an earlier test loaded does not count.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
            {
                const std::string faults = DLibMissingModuleFaults();
                std::fputs(faults.c_str(), stderr);
                std::exit(faults.empty() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
}
