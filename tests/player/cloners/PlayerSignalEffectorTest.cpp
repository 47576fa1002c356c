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
#include "support/SoundToneBand.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    std::string rootChildren;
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
        document = ReplaceAll(document, "@ROOTCHILDREN@", d.rootChildren);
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

// A picture of a green and a white texel mapped straight onto the clones
// (falloff everywhere): the left clone reads green, the right one white;
// each rises by the texel's brightness (a third, and 0.999). The picture's
// plane stands behind the camera.
TEST_F(PlayerSignalEffectorPeerGpuTest, ImageColoursAndLiftsTheClonesFromAPicture)
{
    const std::string picture = MagickPicture(m_folder, "picture", "-size 2x1 xc:white -fill lime -draw 'point 0,0'");
    ASSERT_FALSE(picture.empty());
    SignalDocument d;
    d.effectorClass = "3BD93074-CA3B-49F6-B620-BF7380BFDBB6";
    d.properties = SignalGroup("Falloff", SignalProperty("Falloff Mode", "0")) +
                   SignalGroup("Effector Transform", SignalProperty("Position Y", "1"));
    d.links = "<InputLinks><InputLink guid=\"6d2e3f40-5a6b-4c7d-8e9f-a0b1c2d3e508\" nodeInputName=\"Out\" "
              "inputName=\"Image Node\"/></InputLinks>";
    d.resources = "<ResourceManager numResources=\"1\"><Resource id=\"1\" "
                  "classId=\"8EF34C74-3114-42db-B535-9D071B2EC65E\"><PropertyManager><GRP name=\"\">"
                  "<PRP name=\"Filename\" propertyType=\"0\" numChannels=\"1\" value=\"picture.png\"/>"
                  "</GRP></PropertyManager></Resource></ResourceManager>";
    d.extra = "<Effect classId=\"240B6939-D204-40EF-83EF-DAC9AAFE79C5\" name=\"Picture\" "
              "guid=\"6d2e3f40-5a6b-4c7d-8e9f-a0b1c2d3e508\" rect=\"200 120 130 62\"><Time><Segment start=\"0\" "
              "end=\"1000\"/></Time><PropertyManager>" +
              SignalGroup("Transform", SignalProperty("Position Z", "-20")) +
              SignalGroup("Attributes", "<PRP name=\"Image\" propertyType=\"2\" numChannels=\"1\" value=\"1\"/>") +
              "</PropertyManager></Effect>";
    d.rootChildren = "<ChildLink guid=\"6d2e3f40-5a6b-4c7d-8e9f-a0b1c2d3e508\"/>";
    d.boxColour = "1,1,1,1";
    d.files = {{"picture.png", picture}};
    const auto clones = Play("image", d, 3);
    for (int i = 0; i < 3; ++i) ASSERT_GT(clones[size_t(i)].count, 10) << "clone " << i;
    const SignalClone& green = clones[0];
    const SignalClone& white = clones[2];
    EXPECT_GT(green.g, 2 * std::max(green.r, green.b) + 6) << green.r << "," << green.g << "," << green.b;
    EXPECT_NEAR(white.r, white.g, 12.0);
    EXPECT_NEAR(white.g, white.b, 12.0);
    EXPECT_GT(white.r, 40.0);
    EXPECT_NEAR(green.y, kSignalNearScale * 0.333, 0.3);
    EXPECT_NEAR(white.y, kSignalNearScale * 0.999, 0.3);
    EXPECT_GT(clones[1].y, green.y + 0.1) << "the middle clone reads a mix";
    EXPECT_LT(clones[1].y, white.y - 0.1) << "the middle clone reads a mix";
}

// A 1 kHz tone made by sox as the "Sound": the lookup's x picks the bands,
// so with the effector placed for the left clone to read the tone's band
// (newest row) that clone rises while the right one, eight bands away,
// stays down.
TEST_F(PlayerSignalEffectorPeerGpuTest, FFTLiftsTheCloneOnTheBandOfASoxTone)
{
    const int32_t band = SoxToneBand(m_folder, "tone", 1000, 3);
    ASSERT_GE(band, 0);

    // u = (x - effector x) / 12: one clone spacing is four bands.
    const double scale = 1.0 / 12.0;
    const double effectorX = -3.0 - (band + 0.5) / 16.0 / scale;
    const double effectorZ = -(0.5 / 32.0) / scale;
    SignalDocument d;
    d.effectorClass = "36401632-9344-4691-B076-DE9A8E08F705";
    d.properties = SignalGroup("Transform", SignalProperty("Position X", std::to_string(effectorX)) +
                                                SignalProperty("Position Z", std::to_string(effectorZ))) +
                   SignalGroup("Falloff", SignalProperty("Falloff Mode", "0")) +
                   SignalGroup("Attributes", "<PRP name=\"Sound\" propertyType=\"2\" value=\"1\"/>" +
                                                 SignalProperty("FFT Sample Scale", std::to_string(scale))) +
                   SignalGroup("Effector Transform", SignalProperty("Position Y", "1"));
    d.resources = SoundResourceList("tone.wav");
    d.files = {{"tone.wav", m_folder.Read("tone.wav")}};
    const auto clones = Play("fft", d, 20);
    for (int i = 0; i < 3; ++i) ASSERT_GT(clones[size_t(i)].count, 10) << "clone " << i;
    EXPECT_GT(clones[0].y, 0.3) << "band " << band;
    // A clone at rest: its centre within half a pixel (a sixth of a unit),
    // for the box's faces turned from the light are black and left out.
    EXPECT_LE(std::fabs(clones[2].y), 1.0 / 6.0 + 1e-6) << "band " << band + 8;
}

// Out-of-range settings play to the end and write the frame: a
// turbulence of more octaves than allowed at a huge noise scale, and an
// FFT effector without a sound at a huge lookup scale.
TEST_F(PlayerSignalEffectorPeerGpuTest, OutOfRangeSettingsStillWriteTheFrame)
{
    SignalDocument turbulence;
    turbulence.effectorClass = "17455FB8-CFF8-4791-B4F8-C0E442ABE014";
    turbulence.properties = SignalGroup("Attributes", SignalProperty("Num Octaves", "1000") +
                                                          SignalProperty("Noise Scale", "1e30") +
                                                          SignalProperty("Lacunarity", "-5"));
    SignalDocument fft;
    fft.effectorClass = "36401632-9344-4691-B076-DE9A8E08F705";
    fft.properties = SignalGroup("Attributes", SignalProperty("FFT Sample Scale", "1e30") +
                                                   SignalProperty("Min Value", "2") + SignalProperty("Max Value", "2"));
    for (const auto& [name, d] : {std::pair<const char*, const SignalDocument&>{"turbulence-huge", turbulence},
                                  {"fft-huge", fft}}) {
        SCOPED_TRACE(name);
        Play(name, d, 3);
    }
}

} // namespace
