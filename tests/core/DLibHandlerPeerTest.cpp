// dlib's face detector and landmark fit on a real portrait (the astronaut
// of scikit-image's sample data), its box checked against OpenCV's Haar
// cascade as the peer. Skipped, saying so, when the 68-landmark model, the
// portrait or the peer is not installed.

#include "core/system/DLibHandler.h"
#include "core/system/Ref.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <utility>

using namespace Tessarine::Core;

namespace {

const char* const kFaceModel = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";
const char* const kPortrait = "/usr/lib/python3/dist-packages/skimage/data/astronaut.png";
const char* const kCascade = "/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml";
// A 320 x 240 cut of the 512 x 512 portrait around the face keeps dlib quick.
constexpr int32_t kWidth = 320, kHeight = 240;

bool FaceFileExists(const char* path)
{
    struct stat info {};
    return ::stat(path, &info) == 0;
}

// The cut at (x, 0) as 32-bit pixels of red, green, blue and alpha bytes,
// as the face tracker reads its images back.
std::string PortraitCut(int x)
{
    return TessTest::ShellOutput("convert " + std::string(kPortrait) + " -crop " + std::to_string(kWidth) + "x" +
                                 std::to_string(kHeight) + "+" + std::to_string(x) + "+0 +repage -depth 8 rgba:-");
}

class DLibHandlerPeerTest : public ::testing::Test {
protected:
    // The model loads once for the suite (about 100 MB).
    static void SetUpTestSuite()
    {
        Ref<DLibHandler> handler(new DLibHandler());
        if (FaceFileExists(kFaceModel) && handler->Start({kFaceModel})) s_handler = std::move(handler);
    }
    static void TearDownTestSuite() { s_handler = Ref<DLibHandler>(); }
    void SetUp() override
    {
        if (!FaceFileExists(kFaceModel)) GTEST_SKIP() << "face tracking not available: no " << kFaceModel;
        if (!FaceFileExists(kPortrait)) GTEST_SKIP() << "no portrait at " << kPortrait;
        ASSERT_NE(s_handler.Get(), nullptr) << "the model did not load";
        m_handler = s_handler;
    }

    // The faces of the cut at x, waiting for the detector.
    const std::vector<DLibFaceRecord>& Detect(const std::string& pixels)
    {
        EXPECT_EQ(pixels.size(), size_t(kWidth) * kHeight * 4);
        EXPECT_TRUE(m_handler->SubmitDetectionImage(kWidth, kHeight, kWidth * 4, pixels.data()));
        EXPECT_TRUE(m_handler->GetFaces(true));
        return m_handler->GetFaceList();
    }

    DLibFaceRecord Track(const std::string& pixels, const DLibFaceRecord& face)
    {
        EXPECT_TRUE(m_handler->Track(kWidth, kHeight, kWidth * 4, pixels.data(), face));
        m_handler->GetTrackedFace();
        return m_handler->GetTrackedFaceRecord();
    }

    static inline Ref<DLibHandler> s_handler;
    DLibHandler* m_handler = nullptr;
};

TEST_F(DLibHandlerPeerTest, FindsThePortraitsFaceWhereTheHaarCascadeDoes)
{
    if (!FaceFileExists(kCascade)) GTEST_SKIP() << "no Haar cascade at " << kCascade;
    const std::string cut = PortraitCut(80);
    const std::vector<DLibFaceRecord> faces = Detect(cut);
    ASSERT_EQ(faces.size(), 1u);
    const DLibFaceRecord& face = faces[0];
    EXPECT_EQ(face.m_valid, 1);

    // The peer's box (x, y, width, height) in the same cut.
    std::istringstream peer(TessTest::ShellOutput(
            "convert " + std::string(kPortrait) + " -crop 320x240+80+0 +repage PNG24:- | /usr/bin/python3 -c \""
            "import sys, numpy, cv2; "
            "g = cv2.imdecode(numpy.frombuffer(sys.stdin.buffer.read(), numpy.uint8), cv2.IMREAD_GRAYSCALE); "
            "c = cv2.CascadeClassifier('" + std::string(kCascade) + "'); "
            "print(*c.detectMultiScale(g, 1.1, 5, minSize=(60, 60))[0])\""));
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(peer >> x >> y >> w >> h) << "the Haar cascade found no face";
    const float peerCentreX = x + w * 0.5f, peerCentreY = y + h * 0.5f;
    const float centreX = (face.m_pixelRect[0] + face.m_pixelRect[2]) * 0.5f;
    const float centreY = (face.m_pixelRect[1] + face.m_pixelRect[3]) * 0.5f;
    const float size = float(face.m_pixelRect[2] - face.m_pixelRect[0]);
    EXPECT_NEAR(centreX, peerCentreX, 0.2f * w);
    EXPECT_NEAR(centreY, peerCentreY, 0.25f * h);
    EXPECT_NEAR(size, float(w), 0.35f * w);
    // The normalised box is the pixel box's.
    EXPECT_NEAR(face.m_rect[0], face.m_pixelRect[0] / float(kWidth) * 2 - 1, 1e-6);
    EXPECT_NEAR(face.m_rect[1], 1 - face.m_pixelRect[1] / float(kHeight) * 2, 1e-6);

    // The 68 landmarks lie on the face: inside its box, grown by a quarter.
    const DLibFaceRecord fitted = Track(cut, face);
    ASSERT_EQ(fitted.m_valid, 1);
    const float margin = 0.25f * (face.m_rect[2] - face.m_rect[0]);
    for (int i = 0; i < DLibFaceRecord::kLandmarks; ++i) {
        EXPECT_GT(fitted.m_landmarks[i][0], face.m_rect[0] - margin) << i;
        EXPECT_LT(fitted.m_landmarks[i][0], face.m_rect[2] + margin) << i;
        EXPECT_LT(fitted.m_landmarks[i][1], face.m_rect[1] + margin) << i;
        EXPECT_GT(fitted.m_landmarks[i][1], face.m_rect[3] - margin) << i;
    }
    // Landmarks 36-41 (one eye) lie left of 42-47 (the other), above the mouth (48-67).
    EXPECT_LT(fitted.m_landmarks[36][0], fitted.m_landmarks[45][0]);
    EXPECT_GT(fitted.m_landmarks[37][1], fitted.m_landmarks[57][1]);
}

TEST_F(DLibHandlerPeerTest, TrackingFollowsThePortraitShiftedByTwentyPixels)
{
    // The cut 20 pixels further left shows the face 20 pixels further right.
    const std::string cut = PortraitCut(80), shifted = PortraitCut(60);
    const std::vector<DLibFaceRecord> faces = Detect(cut);
    ASSERT_EQ(faces.size(), 1u);
    const DLibFaceRecord before = Track(cut, faces[0]);
    const std::vector<DLibFaceRecord> moved = Detect(shifted);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_NEAR(moved[0].m_pixelRect[0] - faces[0].m_pixelRect[0], 20, 6);
    const DLibFaceRecord after = Track(shifted, moved[0]);
    ASSERT_EQ(before.m_valid, 1);
    ASSERT_EQ(after.m_valid, 1);
    // Every landmark moves 20 pixels right (in normalised units of 320) and stays at its height.
    double dx = 0, dy = 0;
    for (int i = 0; i < DLibFaceRecord::kLandmarks; ++i) {
        dx += after.m_landmarks[i][0] - before.m_landmarks[i][0];
        dy += after.m_landmarks[i][1] - before.m_landmarks[i][1];
    }
    EXPECT_NEAR(dx / DLibFaceRecord::kLandmarks * kWidth / 2, 20.0, 2.0);
    EXPECT_NEAR(dy / DLibFaceRecord::kLandmarks * kHeight / 2, 0.0, 2.0);
}

} // namespace
