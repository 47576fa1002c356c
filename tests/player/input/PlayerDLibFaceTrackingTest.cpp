// A "Face Tracker" played by the program on a cut of the astronaut portrait
// of scikit-image's sample data, with dlib's 68-landmark model as its
// training database: the faces and landmarks of the dlib face-tracking
// handler reach the node's own facial tracking geometry, whose face mask
// the node outputs over the frame, and a "Facial Tracking Geometry" linked
// to the tracker, which draws the landmarks' outline in red over it.
// Skipped, saying so, without the model.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>

using namespace TessTest;

namespace {

// The frame's colours, row by row, read with one ImageMagick call; empty
// when the frame is unreadable.
std::vector<Rgb> FaceFrameColours(const std::string& png, int& width, int& height)
{
    std::istringstream in(ShellOutput("convert " + ShellQuote(png) + " -depth 8 -compress none ppm:-"));
    std::string magic;
    int maximum = 0;
    width = height = 0;
    in >> magic >> width >> height >> maximum;
    std::vector<Rgb> colours;
    Rgb c;
    while (in >> c.r >> c.g >> c.b) colours.push_back(c);
    if (magic != "P3" || colours.size() != size_t(width) * size_t(height)) colours.clear();
    return colours;
}

TEST(PlayerDLibFaceTrackingPeerGpuTest, TheFaceMaskCoversThePortraitsFace)
{
    const char* const model = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";
    const char* const portrait = "/usr/lib/python3/dist-packages/skimage/data/astronaut.png";
    struct stat info {};
    if (::stat(model, &info) != 0) GTEST_SKIP() << "face tracking not available: no " << model;
    if (::stat(portrait, &info) != 0) GTEST_SKIP() << "no portrait at " << portrait;
    NoDisplay noDisplay;
    TempFolder folder;
    // 320 x 240 around the face (its box about x 97-192, y 66-161).
    const std::string picture = folder.Disk("portrait.png");
    ASSERT_EQ(RunCommand("convert " + std::string(portrait) + " -crop 320x240+80+0 +repage PNG32:" +
                         ShellQuote(picture)),
              0);
    std::string document = ReadPlayerData("input/face-tracker-portrait.script");
    document = Replace(document, "FACE_MODEL_PATH", model);
    document = Replace(document, "PICTURE_PATH", picture);
    document = Replace(document, "OUTPUT_MODE", "1");

    std::string output;
    const std::string frame = PlayToFrame(folder, "faces", document, 6, output);
    ASSERT_FALSE(frame.empty()) << output;
    EXPECT_EQ(output.find("Face tracking: not available"), std::string::npos) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    // The trackers' geometry gives its GPU objects back before the device goes.
    EXPECT_EQ(output.find("of its objects are alive"), std::string::npos) << output;
    // The 320 x 240 picture fills the 64 x 36 frame: the face's box (about
    // x 19-38, y 10-24 there) holds the mask of its landmarks, brows to
    // chin; the rest is the mask's black.
    const FrameBounds mask = TrimBounds(frame);
    ASSERT_GT(mask.width, 8) << "no face mask in the frame";
    EXPECT_GE(mask.x, 16);
    EXPECT_LE(mask.x + mask.width, 42);
    EXPECT_GE(mask.y, 8);
    EXPECT_LE(mask.y + mask.height, 30);
    EXPECT_GT(mask.height, 8);
    int width = 0, height = 0;
    const std::vector<int> greys = PngGreys(frame, width, height);
    ASSERT_EQ(width, 64);
    ASSERT_FALSE(greys.empty());
    // Most of the face's box is the mask's white (the outline lies over it).
    int white = 0;
    for (int y = mask.y; y < mask.y + mask.height; ++y)
        for (int x = mask.x; x < mask.x + mask.width; ++x) white += greys[size_t(y) * 64 + size_t(x)] > 128;
    EXPECT_GT(white, mask.width * mask.height / 2);
    for (const auto& [x, y] : {std::pair{2, 2}, {61, 2}, {2, height - 3}, {61, height - 3}})
        EXPECT_LT(greys[size_t(y) * 64 + size_t(x)], 10) << x << "," << y;

    // The outline's red lines (jaw, brows, eyes, nose, lips) lie on the mask.
    const std::vector<Rgb> colours = FaceFrameColours(frame, width, height);
    ASSERT_EQ(colours.size(), greys.size());
    int red = 0, redOutside = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 64; ++x) {
            const Rgb& c = colours[size_t(y) * 64 + size_t(x)];
            if (c.r < 150 || c.g > 100 || c.b > 100) continue;
            const bool inside = x >= mask.x && x < mask.x + mask.width && y >= mask.y && y < mask.y + mask.height;
            ++(inside ? red : redOutside);
        }
    EXPECT_GT(red, 20) << "no landmark outline";
    EXPECT_EQ(redOutside, 0);
}

} // namespace
