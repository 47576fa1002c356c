// The force, spring, explode and cloth affectors in a played document: a
// "Particle Root" of one particle, emitted by a point "Primitive Emitter"
// at the origin at the first step (a rate of 1000 per second of its
// budget of one) and never dying, with two affectors beside the emitter
// (the first one unit left of the centre); a "Parent To Vertex" node
// follows particle 0 with a small orange box. A force repelling from the
// left accelerates the particle right, attracting pulls it left; a spring
// holding it to its emission point keeps it much nearer; an explosion from
// the left pushes it right once; a cloth affector without constraints
// leaves it where it is, and so does an image affector without an image;
// with a picture of one white dot near its left edge (a 16 x 16 PNG made
// by ImageMagick, the rest transparent) it pulls the particle left, onto
// the dot 1.75 units left of the centre (the image spans the affector's
// -1..1, the affector one unit left).
// With two dots above and below the particle, a fainter one nearer, an
// "Alpha Threshold" keyed to rise past the fainter's alpha once the
// particle has neared it turns the pull to the other: the affector's
// nearest pixels follow the threshold while the picture stays.
// An idle spring fills the second slot otherwise.
// In a second document the affector links to a source: a spline attractor
// pulls the particle towards the end of a spline from (-2, -1) to (2, 1);
// a point affector pulls it towards the one particle of a second system,
// emitted two units right of the centre. Both emitters of that document
// emit at a rate of 1000 per second of budget, so their one particle is
// born at the first step (at a rate of 1 a budget of one particle would
// wait a second for it, longer than the run).
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {

constexpr int kForcesWidth = 128;
constexpr const char* kForceClass = "443A6A3A-EE29-45a6-85F2-3F1720F1B573";
constexpr const char* kSpringClass = "E2986921-416A-464E-85CA-C0D7CE31C836";
constexpr const char* kExplodeClass = "CD897A0F-6C79-4FAF-AC44-BDC5D01C89DA";
constexpr const char* kClothClass = "73A3FB74-24B5-4BC3-8F13-55CE6AC793FA";
constexpr const char* kImageClass = "18F7CCF6-A70B-498E-BBEC-BF0BF3F5C6BE";
constexpr const char* kPointClass = "2E7E6BAE-3547-4211-916C-ABBDB4177A45";
constexpr const char* kSplineAttractorClass = "7A842358-CCCE-4756-8C99-5BBAC3ED50C0";
constexpr const char* kAttractorSourceSystem = "7a3e2f4c-8d5c-4192-ae43-4c5d6e7f80a0";
constexpr const char* kAttractorSpline = "7a3e2f4c-8d5c-4192-ae43-4c5d6e7f80a4";

std::string ForcesProperty(const std::string& name, const std::string& value)
{
    return "\t\t\t\t\t\t<PRP name=\"" + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>\n";
}

const std::string kIdleSpring = ForcesProperty("Spring Strength", "0");
// When the threshold rises (in hundredths of a second: at 0.25 s, of the
// 0.7 s the saved frame shows) and the frame saved.
constexpr int kThresholdRiseStart = 25, kThresholdFrame = 20;

class PlayerParticleForceAffectorsGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const char* first, const std::string& firstProps, const char* second,
                     const std::string& secondProps)
    {
        return PlayDocument(name, "particle-force-affectors.script",
                            {{"@CLASS1@", first}, {"@PROPS1@\n", firstProps}, {"@CLASS2@", second},
                             {"@PROPS2@\n", secondProps}});
    }

    std::string PlayDocument(const std::string& name, const char* file,
                             const std::vector<std::pair<std::string, std::string>>& replacements)
    {
        std::string document = ReadPlayerData(file);
        for (const auto& [key, value] : replacements) document = ReplaceAll(document, key, value);
        return PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}}, 12, m_output,
                                " +width " + std::to_string(kForcesWidth) + " +height " +
                                    std::to_string(kForcesWidth));
    }

    // The centre of the box's pixels relative to the frame's centre (x
    // right, y down); false when the box is not found alone.
    bool BoxOffset(const std::string& png, float& x, float& y)
    {
        int count = 0;
        x = y = 0;
        for (const auto& [px, py] : CoveredPixels(png)) {
            x += float(px) + 0.5f;
            y += float(py) + 0.5f;
            ++count;
        }
        if (count <= 4 || count >= 300) return false;
        x = x / float(count) - 0.5f * float(kForcesWidth);
        y = y / float(count) - 0.5f * float(kForcesWidth * 9 / 16);
        return true;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerParticleForceAffectorsGpuTest, EachAffectorMovesTheParticleItsOwnWay)
{
    const std::string force = ForcesProperty("Amount", "20") + ForcesProperty("Radius", "20");
    struct Case {
        const char* name;
        const char* first;
        std::string firstProps;
        const char* second;
        std::string secondProps;
        int side; // -1 left of the centre, 0 at it, 1 right of it, 2 compared below
    };
    const Case cases[] = {
        {"idle", kSpringClass, kIdleSpring, kSpringClass, kIdleSpring, 0},
        {"repelled", kForceClass, force + ForcesProperty("Mode", "1"), kSpringClass, kIdleSpring, 1},
        {"attracted", kForceClass, force + ForcesProperty("Mode", "2"), kSpringClass, kIdleSpring, -1},
        {"held-by-a-spring", kForceClass, force + ForcesProperty("Mode", "1"), kSpringClass,
         ForcesProperty("Spring Strength", "1") + ForcesProperty("Spring Dampening", "0.9"), 2},
        {"exploded", kExplodeClass,
         ForcesProperty("Explode Mode", "1") + ForcesProperty("Velocity Scale", "3") +
             ForcesProperty("Affected Radius", "5"),
         kSpringClass, kIdleSpring, 1},
        {"cloth-without-constraints", kClothClass, "", kSpringClass, kIdleSpring, 0},
        {"image-without-a-picture", kImageClass, ForcesProperty("Mode", "1") + ForcesProperty("Radius", "20"),
         kSpringClass, kIdleSpring, 0},
    };
    std::map<std::string, float> offsets;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string png = Play(c.name, c.first, c.firstProps, c.second, c.secondProps);
        ASSERT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        float offset = 0, y = 0;
        ASSERT_TRUE(BoxOffset(png, offset, y)) << "only the box is drawn; " << m_output;
        if (c.side == 0) EXPECT_NEAR(offset, 0.0f, 1.5f);
        else if (c.side == 2) EXPECT_GT(offset, -1.5f);
        else EXPECT_GT(offset * float(c.side), 4.0f) << "offset " << offset;
        offsets[c.name] = offset;
    }
    EXPECT_NEAR(offsets["repelled"], -offsets["attracted"], 1.5f) << "the same push, the other way";
    EXPECT_LT(offsets["held-by-a-spring"], 0.5f * offsets["repelled"]) << "the spring holds it back";
}

TEST_F(PlayerParticleForceAffectorsGpuTest, AttractorsPullTheParticleTowardsTheirSources)
{
    struct Case {
        const char* name;
        const char* affector;
        const char* source;
        const char* input;
        std::string props;
        int side; // 0 pulled right only, 1 pulled right and up
    };
    const Case cases[] = {
        {"point", kPointClass, kAttractorSourceSystem, "Point Source Node",
         ForcesProperty("Velocity Scale", "4") + ForcesProperty("Point Falloff Distance", "5") +
             ForcesProperty("Point Falloff Power", "1") + ForcesProperty("Radius", "20"),
         0},
        {"spline", kSplineAttractorClass, kAttractorSpline, "Spline Node",
         ForcesProperty("Velocity Scale", "4") + ForcesProperty("Radius", "20") +
             ForcesProperty("Randomness", "0") + ForcesProperty("Spline Rate", "0") +
             ForcesProperty("Spline Time Min", "100") + ForcesProperty("Spline Time Max", "100"),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string png = PlayDocument(c.name, "particle-attractor-affectors.script",
                                             {{"@CLASS@", c.affector}, {"@SOURCE@", c.source},
                                              {"@INPUT@", c.input}, {"@PROPS@\n", c.props}});
        ASSERT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        float x = 0, y = 0;
        ASSERT_TRUE(BoxOffset(png, x, y)) << "only the box is drawn; " << m_output;
        if (c.side == 0) {
            EXPECT_GT(x, 4.0f) << "pulled right, towards the source particle";
            EXPECT_NEAR(y, 0.0f, 1.5f);
        } else {
            EXPECT_GT(x, 4.0f) << "pulled right";
            EXPECT_LT(y, -2.0f) << "and up";
        }
    }
}

TEST_F(PlayerParticleForceAffectorsGpuTest, AnImageAffectorPullsTheParticleToItsFilledPixel)
{
    const std::string picture = MagickPicture(m_folder, "dot", "-size 16x16 xc:none -fill white -draw 'point 1,8'");
    ASSERT_FALSE(picture.empty());
    std::string document = ReadPlayerData("particle-force-affectors.script");
    document = ReplaceAll(document, "</Settings>",
                          "</Settings>\n<ResourceManager numResources=\"1\">\n"
                          "<Resource id=\"1\" classId=\"8EF34C74-3114-42db-B535-9D071B2EC65E\">\n"
                          "<PropertyManager>\n<GRP name=\"\" expand=\"0\">\n"
                          "<PRP name=\"Filename\" propertyType=\"0\" numChannels=\"1\" "
                          "value=\"images\\dot.png\"/>\n</GRP>\n</PropertyManager>\n</Resource>\n"
                          "</ResourceManager>");
    const std::string props = "<PRP name=\"Image\" propertyType=\"2\" numChannels=\"1\" value=\"1\"/>\n" +
                              ForcesProperty("Mode", "1") + ForcesProperty("Velocity Scale", "4") +
                              ForcesProperty("Radius", "20") + ForcesProperty("Alpha Threshold", "0.5");
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"@CLASS1@", kImageClass}, {"@PROPS1@\n", props}, {"@CLASS2@", kSpringClass}, {"@PROPS2@\n", kIdleSpring}})
        document = ReplaceAll(document, key, value);
    const std::string png =
        PlayFilesToFrame(m_folder, "image", {{"Tessarine.script", document}, {"images/dot.png", picture}}, 12,
                         m_output, " +width " + std::to_string(kForcesWidth) + " +height " + std::to_string(kForcesWidth));
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    float x = 0, y = 0;
    ASSERT_TRUE(BoxOffset(png, x, y)) << "only the box is drawn; " << m_output;
    EXPECT_LT(x, -4.0f) << "pulled left, towards the dot";
}

TEST_F(PlayerParticleForceAffectorsGpuTest, AnImageAffectorFollowsAThresholdThatRisesWhileItPlays)
{
    // Column 15 lies just left of the particle; row 4 (alpha 0.4) is 0.44
    // units from it, row 13 (opaque) 0.69 units the other way.
    const std::string picture =
        MagickPicture(m_folder, "dots",
                      "-size 16x16 xc:none -fill 'rgba(255,255,255,0.4)' -draw 'point 15,4' -fill white "
                      "-draw 'point 15,13'");
    ASSERT_FALSE(picture.empty());
    std::string base = ReadPlayerData("particle-force-affectors.script");
    base = ReplaceAll(base, "</Settings>",
                      "</Settings>\n<ResourceManager numResources=\"1\">\n"
                      "<Resource id=\"1\" classId=\"8EF34C74-3114-42db-B535-9D071B2EC65E\">\n"
                      "<PropertyManager>\n<GRP name=\"\" expand=\"0\">\n"
                      "<PRP name=\"Filename\" propertyType=\"0\" numChannels=\"1\" "
                      "value=\"images\\dots.png\"/>\n</GRP>\n</PropertyManager>\n</Resource>\n"
                      "</ResourceManager>");
    const std::string props = "<PRP name=\"Image\" propertyType=\"2\" numChannels=\"1\" value=\"1\"/>\n" +
                              ForcesProperty("Mode", "1") + ForcesProperty("Velocity Scale", "4") +
                              ForcesProperty("Radius", "20");
    // The rise comes after the particle has gone most of the way to the
    // near dot, while the picture and everything else stay as they are.
    const std::string rising =
        "<PRP name=\"Alpha Threshold\" propertyType=\"1\" numChannels=\"1\" value=\"0.2\"><Keyframe pre=\"1\" "
        "post=\"1\"><Key time=\"" +
        std::to_string(kThresholdRiseStart) + "\" value=\"0.2\" interp=\"3\"/><Key time=\"" +
        std::to_string(kThresholdRiseStart + 1) + "\" value=\"0.6\" interp=\"3\"/></Keyframe></PRP>\n";
    struct Case {
        const char* name;
        std::string threshold;
    };
    const Case cases[] = {
        {"low", ForcesProperty("Alpha Threshold", "0.2")},
        {"high", ForcesProperty("Alpha Threshold", "0.6")},
        {"rising", rising},
    };
    float ys[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(cases[c].name);
        std::string document = base;
        for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
                 {"@CLASS1@", kImageClass},
                 {"@PROPS1@\n", props + cases[c].threshold},
                 {"@CLASS2@", kSpringClass},
                 {"@PROPS2@\n", kIdleSpring}})
            document = ReplaceAll(document, key, value);
        const std::string png = PlayFilesToFrame(
            m_folder, std::string("threshold-") + cases[c].name,
            {{"Tessarine.script", document}, {"images/dots.png", picture}}, kThresholdFrame, m_output,
            " +width " + std::to_string(kForcesWidth) + " +height " + std::to_string(kForcesWidth));
        ASSERT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        float x = 0;
        ASSERT_TRUE(BoxOffset(png, x, ys[c])) << "only the box is drawn; " << m_output;
    }
    EXPECT_LT(ys[0] * ys[1], 0.0f) << "the low threshold pulls to the near dot, the high one to the far one";
    EXPECT_NEAR(ys[2], ys[1], 1.5f) << "after the rise the far dot alone pulls, as with the high threshold throughout";
    EXPECT_LT(ys[2] * ys[0], 0.0f) << "not left at the near dot";
}

} // namespace
