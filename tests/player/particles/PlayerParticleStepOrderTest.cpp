// What a particle system's frame reads of itself and of other systems, in
// one played document (tests/data/player/particle-step-order.script; the
// camera 10 units back, zoom 3.2, each system of one particle drawn as a
// white dot):
// - "Pulled" (first in the scene) holds a particle at the origin and a
//   "Point Affector" whose source is the particle of "Source", born again
//   every step where its emitter stands: out of reach until 0.48 s, then
//   two units right. The source steps first, so the pull starts in the very
//   frame that shows the source's dot.
// - "Lifted" steps at 10 Hz in "Interpolate" mode; an "Image Displacement"
//   of an all-white ramp lifts its particle one unit deeper, and the
//   interpolation adds to that offset rather than replacing it.
// - "Dying" holds one particle that lives 0.2 s and is never born again; a
//   "Parent To Vertex" node placed two units down follows its particle 0
//   with a green box. A dead particle is no point: the box stands at the
//   node's own place, not where the particle died.
// Frames 10 to 19 are saved on the way to frame 20; ImageMagick reads them.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr int kOrderWidth = 128, kOrderHeight = 72; // the player's 16:9 frame of a 128-wide request
constexpr int kOrderFirstFrame = 10, kOrderLastFrame = 20;

// Where a point lands in the frame, in pixels.
void OrderProject(float x, float y, float z, float& px, float& py)
{
    const float aspect = float(kOrderWidth) / float(kOrderHeight), depth = 10.0f + z;
    px = (x * 3.2f / (depth * aspect) + 1.0f) * 0.5f * float(kOrderWidth);
    py = (1.0f - y * 3.2f / depth) * 0.5f * float(kOrderHeight);
}

struct OrderSpot {
    int count = 0;
    float x = 0, y = 0; // centre of the pixels
};

// The centre of the white (or green) pixels inside the rectangle.
OrderSpot OrderFind(const std::string& png, bool green, float left, float right, float top, float bottom)
{
    // Each frame is read once: the facts look at the same frames many times.
    static std::map<std::string, std::vector<FramePixel>> read;
    auto it = read.find(png);
    if (it == read.end()) it = read.emplace(png, ReadFramePixels(png)).first;
    OrderSpot s;
    for (const FramePixel& p : it->second) {
        if (RgbNear(p.colour, {255, 0, 255}, 8)) continue;
        const bool isGreen = p.colour.g > p.colour.r + 40 && p.colour.g > p.colour.b + 40;
        if (isGreen != green || p.x < left || p.x > right || p.y < top || p.y > bottom) continue;
        ++s.count;
        s.x += float(p.x) + 0.5f;
        s.y += float(p.y) + 0.5f;
    }
    if (s.count) {
        s.x /= float(s.count);
        s.y /= float(s.count);
    }
    return s;
}

class PlayerParticleStepOrderPeerGpuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_noDisplay = new NoDisplay;
        s_folder = new TempFolder;
        std::string also;
        for (int f = kOrderFirstFrame; f < kOrderLastFrame; ++f) also += " +automatedtestingalso " + std::to_string(f);
        s_output = new std::string;
        const std::string last =
                PlayFilesToFrame(*s_folder, "order", {{"Tessarine.script", ReadPlayerData("particle-step-order.script")}},
                                 kOrderLastFrame, *s_output,
                                 " +width " + std::to_string(kOrderWidth) + " +height " + std::to_string(kOrderWidth) + also);
        s_frames = new std::map<int, std::string>;
        if (last.empty()) return;
        (*s_frames)[kOrderLastFrame] = last;
        for (int f = kOrderFirstFrame; f < kOrderLastFrame; ++f)
            if (s_folder->Exists("out-order/order-" + std::to_string(f) + ".png"))
                (*s_frames)[f] = s_folder->Disk("out-order/order-" + std::to_string(f) + ".png");
    }

    static void TearDownTestSuite()
    {
        delete s_frames;
        delete s_output;
        delete s_folder;
        delete s_noDisplay;
    }

    void SetUp() override
    {
        ASSERT_EQ(s_frames->size(), size_t(kOrderLastFrame - kOrderFirstFrame + 1)) << *s_output;
        EXPECT_EQ(s_output->find("ERROR"), std::string::npos) << *s_output;
    }

    static NoDisplay* s_noDisplay;
    static TempFolder* s_folder;
    static std::string* s_output;
    static std::map<int, std::string>* s_frames;
};

NoDisplay* PlayerParticleStepOrderPeerGpuTest::s_noDisplay = nullptr;
TempFolder* PlayerParticleStepOrderPeerGpuTest::s_folder = nullptr;
std::string* PlayerParticleStepOrderPeerGpuTest::s_output = nullptr;
std::map<int, std::string>* PlayerParticleStepOrderPeerGpuTest::s_frames = nullptr;

TEST_F(PlayerParticleStepOrderPeerGpuTest, APointAffectorPullsInTheFrameItsSourceSystemStepsTo)
{
    float sourceX = 0, centreX = 0, centreY = 0, unused = 0;
    OrderProject(2.0f, 0.0f, 0.0f, sourceX, unused);
    OrderProject(0.0f, 0.0f, 0.0f, centreX, centreY);
    int arrived = -1; // the first frame that shows the source's dot
    for (int f = kOrderFirstFrame; f <= kOrderLastFrame && arrived < 0; ++f)
        if (OrderFind(s_frames->at(f), false, sourceX - 3, sourceX + 3, centreY - 3, centreY + 3).count > 0) arrived = f;
    ASSERT_GT(arrived, kOrderFirstFrame) << "the source arrives between the saved frames";
    const OrderSpot before = OrderFind(s_frames->at(arrived - 1), false, centreX - 12, sourceX - 4, centreY - 3, centreY + 3);
    const OrderSpot pulled = OrderFind(s_frames->at(arrived), false, centreX - 12, sourceX - 4, centreY - 3, centreY + 3);
    ASSERT_GT(before.count, 0);
    ASSERT_GT(pulled.count, 0);
    EXPECT_NEAR(before.x, centreX, 1.5f) << "nothing pulls before the source arrives";
    EXPECT_GT(pulled.x, centreX + 3.0f) << "pulled towards the source in the frame it arrives";
}

TEST_F(PlayerParticleStepOrderPeerGpuTest, InterpolatedFixedUpdatesKeepTheDisplacementNodesOffsets)
{
    float liftedX = 0, liftedY = 0, flatX = 0, flatY = 0;
    OrderProject(-4.0f, -1.5f, 1.0f, liftedX, liftedY);
    OrderProject(-4.0f, -1.5f, 0.0f, flatX, flatY);
    for (int f : {kOrderLastFrame - 1, kOrderLastFrame}) {
        SCOPED_TRACE(f);
        const OrderSpot dot = OrderFind(s_frames->at(f), false, flatX - 6, liftedX + 6, liftedY - 6, flatY + 6);
        ASSERT_GT(dot.count, 0);
        EXPECT_NEAR(dot.x, liftedX, 1.0f) << "the image displacement's unit of depth stays";
        EXPECT_NEAR(dot.y, liftedY, 1.0f);
    }
}

TEST_F(PlayerParticleStepOrderPeerGpuTest, AFollowerOfADeadParticleStandsAtItsOwnPlace)
{
    float ownX = 0, ownY = 0, diedX = 0, diedY = 0;
    OrderProject(0.0f, -2.0f, 0.0f, ownX, ownY);
    OrderProject(-3.0f, -0.5f, 0.0f, diedX, diedY);
    const OrderSpot box = OrderFind(s_frames->at(kOrderLastFrame), true, 0, kOrderWidth, 0, kOrderHeight);
    ASSERT_GT(box.count, 2) << "the green box is drawn";
    EXPECT_NEAR(box.x, ownX, 1.5f) << "not where the particle died (" << diedX << ", " << diedY << ")";
    EXPECT_NEAR(box.y, ownY, 1.5f);
}

} // namespace
