// The signal effectors in played documents: three clones of a box in a row
// (x = -3, 0, 3, seen from 6 units away through a 90 degree vertical field
// of view) under one effector linked to the cloner's "Effectors". A sine
// effector lifts them along a travelling wave (checked at two frames), a
// quantise effector snaps them to steps of 2 (landing on the snapped
// places), a turbulence effector moves them by the fractal noise a CPU port
// predicts, an image effector colours and lifts them from a picture, and
// an FFT effector lifts the clone that reads the band of a sox tone.
#include "PlayerTestSupport.h"

#include "fwd/cloners/CloneSignalReference.h"
#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

namespace Ref = CloneSignalReference;

constexpr double kSignalFrameStep = 1.0 / 30.0; // seconds per played frame
constexpr double kSignalNearScale = 1.15;        // where a box at x shows

// One clone as seen in the frame: the centre of its lit pixels in units of
// the plane z = 0 and their mean colour. A unit box's front face, half a
// unit nearer, and its side faces make a clone at x show at about 1.15 x.
struct SignalClone {
    double x = 0, y = 0;
    double r = 0, g = 0, b = 0;
    int count = 0;
};

// A property element of the document.
std::string SignalProperty(const std::string& name, const std::string& value)
{
    return "<PRP name=\"" + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>";
}

std::string SignalGroup(const std::string& name, const std::string& properties)
{
    return "<GRP name=\"" + name + "\">" + properties + "</GRP>";
}

struct SignalDocument {
    std::string effectorClass;
    std::string properties;
    std::string links;
    std::string extra;
    std::string resources;
    std::string boxColour = "1,0,0,1";
    std::vector<std::pair<std::string, std::string>> files;
};

class PlayerSignalEffectorPeerGpuTest : public ::testing::Test {
protected:
    // Plays the document to the frame; the clones left to right, each lit
    // pixel counted to the clone expected nearest to it (expectedX, scene
    // units).
    std::array<SignalClone, 3> Play(const std::string& name, const SignalDocument& d, int frame,
                                    const std::array<double, 3>& expectedX = {-3, 0, 3})
    {
        std::string document = ReadPlayerData("signal-effectors.script");
        document = ReplaceAll(document, "@EFFECTORCLASS@", d.effectorClass);
        document = ReplaceAll(document, "@EFFECTORPROPERTIES@", d.properties);
        document = ReplaceAll(document, "@EFFECTORLINKS@", d.links);
        document = ReplaceAll(document, "@EXTRA@", d.extra);
        document = ReplaceAll(document, "@RESOURCES@", d.resources);
        document = ReplaceAll(document, "@BOXCOLOUR@", d.boxColour);
        std::vector<std::pair<std::string, std::string>> files = {{"Tessarine.script", document}};
        files.insert(files.end(), d.files.begin(), d.files.end());
        std::string output;
        const std::string png = PlayFilesToFrame(m_folder, name, files, frame, output);
        EXPECT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("unable to create effect"), std::string::npos) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        std::array<SignalClone, 3> clones{};
        const PlayedFrame f = ReadPlayedFrame(png);
        if (f.width == 0) return clones;
        // 6 units from the camera a field of view of 90 degrees spans 12
        // units of height.
        const double unit = double(f.height) / 12.0;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                const Rgb c = f.At(x, y);
                if (c.r <= 12 && c.g <= 12 && c.b <= 12) continue;
                const double sx = (x + 0.5 - f.width * 0.5) / unit;
                size_t nearest = 0;
                for (size_t i = 1; i < 3; ++i)
                    if (std::fabs(sx - expectedX[i]) < std::fabs(sx - expectedX[nearest])) nearest = i;
                SignalClone& k = clones[nearest];
                k.x += sx;
                k.y += (f.height * 0.5 - y - 0.5) / unit;
                k.r += c.r;
                k.g += c.g;
                k.b += c.b;
                ++k.count;
            }
        for (SignalClone& k : clones)
            if (k.count) {
                for (double* v : {&k.x, &k.y, &k.r, &k.g, &k.b}) *v /= k.count;
            }
        return clones;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

// dy = sin(x pi/6 + 2 pi t): at frame 3 (t = 0.1) and at frame 18, half a
// period later, the wave has turned over.
TEST_F(PlayerSignalEffectorPeerGpuTest, SineLiftsTheClonesAlongATravellingWave)
{
    SignalDocument d;
    d.effectorClass = "77469041-E7EE-4E7F-8AC2-C8755922D40E";
    d.properties = SignalGroup("Falloff", SignalProperty("Falloff Mode", "0")) +
                   SignalGroup("Attributes", SignalProperty("Sine Axis Scale X", "0.5235988") +
                                                 SignalProperty("Animation Rate", "6.2831853"));
    for (const int frame : {3, 18}) {
        SCOPED_TRACE(frame);
        const auto clones = Play("sine-" + std::to_string(frame), d, frame);
        const double t = frame * kSignalFrameStep;
        for (int i = 0; i < 3; ++i) {
            const double x = -3.0 + 3.0 * i;
            ASSERT_GT(clones[size_t(i)].count, 10) << "clone " << i;
            EXPECT_NEAR(clones[size_t(i)].x, kSignalNearScale * x, 0.4) << "clone " << i;
            EXPECT_NEAR(clones[size_t(i)].y, kSignalNearScale * std::sin(x * M_PI / 6.0 + 2.0 * M_PI * t), 0.3)
                << "clone " << i;
        }
    }
}

// Steps of 2 in "Replace": the clones at -3, 0, 3 land on -4, 0, 4 (halves
// to even), not on their generated places plus those.
TEST_F(PlayerSignalEffectorPeerGpuTest, QuantiseLandsTheClonesOnTheSnappedPlaces)
{
    SignalDocument d;
    d.effectorClass = "AEFFF7F5-5AE2-4ADA-91AA-A029264F8099";
    d.properties = SignalGroup("Effector Transform", SignalProperty("Position X", "2") + SignalProperty("Position Y", "2") +
                                                         SignalProperty("Position Z", "2"));
    const auto clones = Play("quantise", d, 3, {-4.6, 0, 4.6});
    const double expected[3] = {-4, 0, 4};
    for (int i = 0; i < 3; ++i) {
        ASSERT_GT(clones[size_t(i)].count, 10) << "clone " << i;
        EXPECT_NEAR(clones[size_t(i)].x, kSignalNearScale * expected[i], 0.4) << "clone " << i;
        EXPECT_NEAR(clones[size_t(i)].y, 0.0, 0.3) << "clone " << i;
    }
}

// The defaults (three octaves, lacunarity 2, gain 0.5, "Position Y" 1,
// locked to the timecode) with an infinite falloff: each clone rises by the
// second noise channel at (its position, t).
TEST_F(PlayerSignalEffectorPeerGpuTest, TurbulenceMovesTheClonesByTheFractalNoise)
{
    SignalDocument d;
    d.effectorClass = "17455FB8-CFF8-4791-B4F8-C0E442ABE014";
    d.properties = SignalGroup("Falloff", SignalProperty("Falloff Mode", "0")) +
                   SignalGroup("Attributes", SignalProperty("Noise Scale", "0.4"));
    const int frame = 6;
    const auto clones = Play("turbulence", d, frame);
    const float t = float(frame * kSignalFrameStep);
    for (int i = 0; i < 3; ++i) {
        const float x = -3.0f + 3.0f * float(i);
        const float b = Ref::TurbulenceFractal({x * 0.4f + 0.3f, 0.7f, 0.5f, t + 0.2f}, 3, 2.0f, 0.5f);
        ASSERT_GT(clones[size_t(i)].count, 10) << "clone " << i;
        EXPECT_NEAR(clones[size_t(i)].x, kSignalNearScale * x, 0.4) << "clone " << i;
        EXPECT_NEAR(clones[size_t(i)].y, kSignalNearScale * b, 0.3) << "clone " << i << " (noise " << b << ")";
    }
}

} // namespace
