// Object deformers below a lit sphere ("Shape 3D", radius 1, 32 x 32
// segments), played by the program at 64 x 64 (deformer-sphere.script:
// the test puts the deformer's class and properties in).
//   - "Displacement Deformer": a constant push (the fractal term at scale 0
//     and threshold -1 is 1 everywhere) of 0.5 along the normals grows the
//     silhouette as a sphere of radius 1.5 would be; the per-point noise
//     roughens it into the golden frame, the same at two frames; below a
//     particle system (particle-screen-renderers.script) the same push lifts
//     the particles drawn.
//   - "Sine Deformer" locked to the timecode with its axis scales at 0: the
//     whole sphere rises at frame 3 (sin 1.5) and sinks at frame 9 (sin 4.5).
//   - "Displacement Map" with a black picture leaves the sphere as built, with
//     a white one pushes it out by its amount.
//   - "Ripple", "Turbulence" and "Distortion Deformer" reshape the sphere;
//     a ripple given a "Shader" runs that effect (shaders/lift-points.fx).
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"
#include "support/gpu/GoldenImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {

// Builds scene documents by filling text templates, plays them to a chosen frame and measures the
// resulting PNG by its covered width, centre, pixel counts or difference from another frame. A
// property list goes through ObjectDeformersDocument into a document, which the fixture's Play
// runs and turns into a picture. Most checks are relative: a run with a neutral setting gives the
// reference, and the run under test must be wider, higher or different by a stated margin. The
// documents are edited by plain text replacement, so the tabs, attribute order and guids in the
// fragments have to agree with the text they are matched against.
constexpr const char* kObjectDeformersDisplacement = "77389B50-F424-4cb6-A80B-AC8A17246723";
const Rgb kObjectDeformersBackground{51, 102, 204};

// One PRP element of the document. The value is pasted in as it stands, which is how "nan", "1e30"
// and a placeholder such as "@AMOUNT@" can be passed through.
struct ObjectDeformersProperty {
    const char* group;
    const char* name;
    std::string value;
    const char* type = "1"; // "2" for a resource
};

// The sphere document with the deformer's class and properties.
std::string ObjectDeformersDocument(const char* classId, const std::vector<ObjectDeformersProperty>& properties)
{
    std::string groups;
    std::string open;
    // A GRP is opened whenever the group name changes, so properties of one group must stand next
    // to each other or the group is written twice. Two "Falloff" entries followed by three
    // "Attributes" entries give two GRP elements. An empty `open` means that no group is open yet,
    // so group names must not be empty.
    for (const ObjectDeformersProperty& p : properties) {
        if (open != p.group) {
            if (!open.empty()) groups += "\t\t\t\t\t</GRP>\n";
            groups += std::string("\t\t\t\t\t<GRP name=\"") + p.group + "\">\n";
            open = p.group;
        }
        // The running part of the sine test searches for this attribute text letter for letter, so
        // a change of order or spacing here has to be made there too.
        groups += std::string("\t\t\t\t\t\t<PRP name=\"") + p.name + "\" propertyType=\"" + p.type +
                  "\" numChannels=\"1\" value=\"" + p.value + "\"/>\n";
    }
    if (!open.empty()) groups += "\t\t\t\t\t</GRP>\n";
    const std::string document = ReadPlayerData("deformer-sphere.script");
    // The class goes in first and the properties last. A placeholder inside a property value is
    // therefore still in the returned document, and the falloff test fills in its "@AMOUNT@"
    // afterwards.
    return ReplaceAll(ReplaceAll(document, "@CLASS@", classId), "@PROPERTIES@", groups);
}

// The displacement deformer with every term but the given ones at 0.
std::vector<ObjectDeformersProperty> ObjectDeformersDisplacement(std::vector<ObjectDeformersProperty> own)
{
    std::vector<ObjectDeformersProperty> all = {{"Attributes", "Noise Amount", "0"},
                                                {"Attributes", "Fractal Noise Amount", "0"}};
    // The caller's entries follow the zeros instead of replacing them, so a name given again
    // appears twice in the document, as "Fractal Noise Amount" does with 0 and then 1. The growth
    // test relies on the later value taking effect.
    all.insert(all.end(), own.begin(), own.end());
    return all;
}

// GoogleTest makes a new fixture object for each test, so the folder and the output text are not
// carried from one test to the next. Runs within one test do share the folder, which is why each
// is given its own name.
class PlayerObjectDeformersPeerGpuTest : public ::testing::Test {
protected:
    // Plays the document, with any further files beside it, and returns the PNG. The checks are
    // EXPECT and not ASSERT because ASSERT needs a function returning void, so a failed run still
    // returns to its caller. Only "ERROR" in the output fails a run; a warning passes, which the
    // test of bad settings needs.
    std::string Play(const std::string& name, const std::string& document, int frame = 3,
                     std::vector<std::pair<std::string, std::string>> files = {})
    {
        files.insert(files.begin(), {"Tessarine.script", document});
        const std::string png = PlayFilesToFrame(m_folder, name, files, frame, m_output);
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        EXPECT_FALSE(png.empty()) << m_output;
        return png;
    }
    // The width of the part of the frame that is not the background.
    static int CoveredWidth(const std::string& png)
    {
        // The starting values lie outside the 64 columns on either side, so the first covered
        // pixel sets both. If nothing is covered, `hi` stays below `lo` and the width is 0.
        int lo = 1000, hi = -1;
        for (const auto& [x, y] : CoveredPixels(png, kObjectDeformersBackground, 2)) {
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        // Both end columns count: columns 24 to 39 give 39 - 24 + 1 = 16. Gaps between them are
        // not subtracted.
        return hi >= lo ? hi - lo + 1 : 0;
    }

    // How many pixels of two frames differ by more than the tolerance.
    static int DifferingPixels(const std::string& a, const std::string& b, int tolerance = 8)
    {
        const std::vector<FramePixel> pa = ReadFramePixels(a), pb = ReadFramePixels(b);
        int n = 0;
        // Pixels are paired by their position in the two lists, and the loop ends with the shorter
        // one, so the count is meaningful for frames of equal size. Each comparison adds 0 or 1.
        for (size_t i = 0; i < pa.size() && i < pb.size(); ++i) n += !RgbNear(pa[i].colour, pb[i].colour, tolerance);
        return n;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerObjectDeformersPeerGpuTest, DisplacementGrowsAndRoughensTheSphere)
{
    // The same deformer with an amount of 0 serves as the reference, so the two runs differ in the
    // deformer's settings and not in the scene around it.
    const std::string still = Play(
        "displacement-none",
        ObjectDeformersDocument(kObjectDeformersDisplacement,
                                ObjectDeformersDisplacement({{"Attributes", "Displacement Amount", "0"}})));
    const std::string grown = Play(
        "displacement-grown",
        ObjectDeformersDocument(kObjectDeformersDisplacement,
                                ObjectDeformersDisplacement({{"Attributes", "Displacement Amount", "0.5"},
                                                             {"Attributes", "Fractal Noise Amount", "1"},
                                                             {"Attributes", "Fractal Noise Scale", "0"},
                                                             {"Attributes", "Fractal Noise Threshold", "-1"}})));
    // Taking the ratio of two widths cancels the camera's field of view. At roughly 8 pixels to
    // the unit the sphere is about 16 pixels wide, so one pixel more or less in `after` shifts the
    // ratio by about 0.06, and the tolerance of 0.12 allows for about two.
    const int before = CoveredWidth(still), after = CoveredWidth(grown);
    ASSERT_GT(before, 10) << m_output;
    // Seen from 6 units away, radius 1.5 against 1: tan(asin(1.5 / 6)) /
    // tan(asin(1 / 6)) = 1.53.
    EXPECT_NEAR(double(after) / double(before), 1.53, 0.12) << before << " -> " << after;

    // The noise term: every point pushed by its own fixed random amount.
    const std::string document =
        ObjectDeformersDocument(kObjectDeformersDisplacement,
                                ObjectDeformersDisplacement({{"Attributes", "Displacement Amount", "0.4"},
                                                             {"Attributes", "Noise Amount", "1"}}));
    const std::string rough = Play("displacement-rough", document);
    EXPECT_TRUE(PngMatchesGolden("golden/player-displaced-sphere", rough, {.tolerance = 3, .allowedPixels = 12}))
        << m_output;
    // The later frame is held to the same golden picture, so noise that was drawn anew for each
    // frame would fail here even if frame 3 matched.
    const std::string later = Play("displacement-rough-later", document, 9);
    EXPECT_TRUE(PngMatchesGolden("golden/player-displaced-sphere", later, {.tolerance = 3, .allowedPixels = 12}))
        << "the noise does not change from frame to frame";
}

TEST_F(PlayerObjectDeformersPeerGpuTest, SinePulsesTheSphereUpAndDown)
{
    // With both axis scales at 0 the phase is the same at every vertex, so the sphere moves as one
    // piece. The two frames lie close to the crest and the trough: 0.5 x sin 1.5 = 0.499 and 0.5 x
    // sin 4.5 = -0.489.
    const std::string document = ObjectDeformersDocument(
        "33EC9267-E2E2-4B21-9CB5-E7E7BABD2003", {{"Attributes", "Update Time Mode", "0"},
                                                 {"Attributes", "Sine Scale Major Axis", "0"},
                                                 {"Attributes", "Sine Scale Minor Axis", "0"},
                                                 {"Attributes", "Displacement Amount", "0.5"},
                                                 {"Attributes", "Animation Rate", "15"}});
    const CoveredArea up = CoveredCentre(Play("sine-up", document, 3), kObjectDeformersBackground);
    const CoveredArea down = CoveredCentre(Play("sine-down", document, 9), kObjectDeformersBackground);
    // This sets every value="0.5" in the document to 0, not just the amount, so another property
    // given 0.5 in this test would be zeroed as well.
    const CoveredArea still = CoveredCentre(
        Play("sine-still", ReplaceAll(document, "value=\"0.5\"", "value=\"0\""), 3), kObjectDeformersBackground);
    ASSERT_GT(still.count, 100);
    // Rows are counted from the top of the frame, so the risen sphere has the smaller y and the
    // sunk one the larger.
    EXPECT_NEAR(still.y, 18.0f, 1.5f) << "the centre of the 64 x 36 frame";
    // Half a unit at 6 units away is about 4 pixels of the 64.
    EXPECT_LT(up.y, still.y - 2.5f) << "risen at frame 3";
    EXPECT_GT(down.y, still.y + 2.5f) << "sunk at frame 9";
    EXPECT_NEAR(up.count, still.count, still.count / 8) << "moved, not reshaped";
    // Running: the clock adds 15 x each frame's step, so by frame 3 it has
    // left 0 and the sphere has left its place.
    const CoveredArea running = CoveredCentre(
        Play("sine-running", Replace(document, "name=\"Update Time Mode\" propertyType=\"1\" numChannels=\"1\" value=\"0\"",
                                     "name=\"Update Time Mode\" propertyType=\"1\" numChannels=\"1\" value=\"1\""),
             3),
        kObjectDeformersBackground);
    // Only the distance is checked, not the direction, because the phase reached depends on the
    // sum of the frame steps.
    EXPECT_GT(std::fabs(running.y - still.y), 1.0f) << "the running clock moved the wave";
}

TEST_F(PlayerObjectDeformersPeerGpuTest, ADisplacementMapPushesByTheGreyOfItsPicture)
{
    // The "Image" property below has type "2" and value "1", which refers to this resource's id.
    // The document writes the path with a backslash, while the file handed to Play is named with a
    // forward slash.
    const std::string resource = "<ResourceManager numResources=\"1\">\n\t\t<Resource id=\"1\" "
                                 "classId=\"8EF34C74-3114-42db-B535-9D071B2EC65E\"><PropertyManager><GRP name=\"\" "
                                 "expand=\"0\"><PRP name=\"Filename\" propertyType=\"0\" numChannels=\"1\" "
                                 "value=\"images\\picture.png\"/></GRP></PropertyManager></Resource>\n\t</ResourceManager>\n";
    // The resource block is inserted just before the Scene element, and the replacement repeats
    // the matched text so that the element itself is kept.
    const std::string document = Replace(
        ObjectDeformersDocument("4DFA7963-7934-4647-B78A-C1E1AD33EF87",
                                {{"Displacement", "Image", "1", "2"}, {"Displacement", "Displacement Amount", "0.5"}}),
        "\t<Scene ", "\t" + resource + "\t<Scene ");
    // A picture of a single colour gives each point the same grey wherever its texture coordinates
    // fall, so the push is even and the silhouette stays round.
    const auto width = [&](const char* name, const char* colour) {
        const std::string picture = MagickPicture(m_folder, name, std::string("-size 8x8 xc:") + colour);
        return CoveredWidth(Play(name, document, 3, {{"images/picture.png", picture}}));
    };
    const int black = width("map-black", "black"), white = width("map-white", "white");
    ASSERT_GT(black, 10) << m_output;
    // Black reads 0: the sphere as built; white reads 1: radius 1.5.
    EXPECT_NEAR(double(white) / double(black), 1.53, 0.12) << black << " -> " << white;
}

TEST_F(PlayerObjectDeformersPeerGpuTest, RippleTurbulenceAndDistortionReshapeTheSphere)
{
    // An amount of 0 leaves the sphere as built, which makes this frame the common reference for
    // the three cases below.
    const std::string plain = Play(
        "reshape-none",
        ObjectDeformersDocument(kObjectDeformersDisplacement,
                                ObjectDeformersDisplacement({{"Attributes", "Displacement Amount", "0"}})));
    const struct {
        const char* name;
        const char* classId;
        std::vector<ObjectDeformersProperty> properties;
    } cases[] = {
        {"ripple", "B78E8022-A2C3-453a-BADD-F2EDB36ED324",
         {{"Attributes", "Displacement Amount", "0.3"}, {"Attributes", "Ripple Scale", "0.2"}}},
        {"turbulence", "7F637A1D-5025-43ED-B422-936B3E661D4D", {{"Attributes", "Displacement Amount", "0.1"}}},
        {"distortion", "F858C8F9-A7C9-47B6-97A3-D94821477E59", {{"Attributes", "Displacement Amount", "0.5"}}},
    };
    for (const auto& c : cases) {
        const std::string png = Play(c.name, ObjectDeformersDocument(c.classId, c.properties), 9);
        // A sphere that had vanished would also differ from the plain one in many pixels, so the
        // next check asks for more than 100 covered pixels as well.
        EXPECT_GT(DifferingPixels(plain, png), 20) << c.name;
        EXPECT_GT(CoveredPixels(png, kObjectDeformersBackground, 2).size(), 100u) << c.name << ": still drawn";
    }
}

TEST_F(PlayerObjectDeformersPeerGpuTest, AFalloffNodeLimitsThePushToItsSide)
{
    // A null 1.5 units to the right of the sphere linked to "Falloff Node":
    // the push fades out 1.2 units from it, so only the right side swells.
    std::string document = ObjectDeformersDocument(
        kObjectDeformersDisplacement, {{"Falloff", "Falloff Enabled", "1"},
                                       {"Falloff", "Falloff Range", "1.2"},
                                       {"Attributes", "Noise Amount", "0"},
                                       {"Attributes", "Displacement Amount", "@AMOUNT@"},
                                       {"Attributes", "Fractal Noise Amount", "1"},
                                       {"Attributes", "Fractal Noise Scale", "0"},
                                       {"Attributes", "Fractal Noise Threshold", "-1"}});
    // These closing tags mark the end of the deformer's effect and of its layer. The new link must
    // go inside that effect and the new node after it, so the test stops here if the text is not
    // found.
    const std::string end = "\t\t\t\t</PropertyManager>\n\t\t\t</Effect>\n\t\t</Layer>";
    ASSERT_NE(document.find(end), std::string::npos);
    // The guid ending in 195 ties three places together: the deformer's input link, the null node
    // itself and the child link added below. They have to be changed together.
    document = Replace(
        document, end,
        "\t\t\t\t</PropertyManager>\n\t\t\t\t<InputLinks><InputLink guid=\"7e3a1b5c-9f4d-4a83-bc2a-3d4e5f607195\" "
        "nodeInputName=\"Out\" inputName=\"Falloff Node\"/></InputLinks>\n\t\t\t</Effect>\n"
        "\t\t\t<Effect classId=\"7EA4164D-A7A7-4724-9179-75CDB318A845\" name=\"Centre\" "
        "guid=\"7e3a1b5c-9f4d-4a83-bc2a-3d4e5f607195\" rect=\"200 40 130 22\"><Time><Segment start=\"0\" "
        "end=\"1000\"/></Time><PropertyManager><GRP name=\"Transform\"><PRP name=\"Position X\" propertyType=\"1\" "
        "numChannels=\"1\" value=\"1.5\"/></GRP></PropertyManager></Effect>\n\t\t</Layer>");
    const std::string root = "<ChildLink guid=\"7e3a1b5c-9f4d-4a83-bc2a-3d4e5f607185\"/>";
    document = Replace(document, root, root + "\n\t\t\t\t<ChildLink guid=\"7e3a1b5c-9f4d-4a83-bc2a-3d4e5f607195\"/>");
    // Counts the covered pixels left and right of the middle of the 64 pixel wide frame. Both runs
    // keep the falloff node and its settings and differ in the amount alone.
    const auto halves = [&](const char* name, const char* amount) {
        std::pair<int, int> n{0, 0};
        for (const auto& [x, y] : CoveredPixels(Play(name, ReplaceAll(document, "@AMOUNT@", amount)),
                                                kObjectDeformersBackground, 2))
            (x < 32 ? n.first : n.second)++;
        return n;
    };
    const auto still = halves("falloff-still", "0"), pushed = halves("falloff-pushed", "0.5");
    ASSERT_GT(still.first, 50) << m_output;
    // A point of the sphere at x lies at a squared distance of 3.25 - 3x from the node at 1.5.
    // That is below 1.2 squared, 1.44, for x above about 0.6, so the push stays well inside the
    // right half and the left count may change by no more than 2 pixels.
    EXPECT_GT(pushed.second - still.second, 30) << "the side towards the falloff node swells";
    EXPECT_LE(std::abs(pushed.first - still.first), 2) << "the far side stays";
}

TEST_F(PlayerObjectDeformersPeerGpuTest, ARippleDeformerRunsTheEffectOfItsShader)
{
    const std::string resource = "<ResourceManager numResources=\"1\">\n\t\t<Resource id=\"1\" "
                                 "classId=\"CB0D815D-6F29-48da-94B3-19DB42635E55\"><PropertyManager><GRP name=\"\" "
                                 "expand=\"0\"><PRP name=\"Filename\" propertyType=\"0\" numChannels=\"1\" "
                                 "value=\"shaders\\lift-points.fx\"/></GRP></PropertyManager></Resource>\n\t</ResourceManager>\n";
    // The amount is 0 in both runs, so the ripple's own displacement moves nothing and a lift can
    // come only from the effect. Shader "0" matches no resource id, as the document's one resource
    // has id 1. The effect file is supplied both times, which leaves the property as the sole
    // difference.
    const auto play = [&](const char* name, const char* shader) {
        const std::string document = Replace(
            ObjectDeformersDocument("B78E8022-A2C3-453a-BADD-F2EDB36ED324",
                                    {{"Attributes", "Shader", shader, "2"}, {"Attributes", "Displacement Amount", "0"}}),
            "\t<Scene ", "\t" + resource + "\t<Scene ");
        return CoveredCentre(Play(name, document, 3, {{"shaders/lift-points.fx", ReadPlayerData("shaders/lift-points.fx")}}),
                             kObjectDeformersBackground);
    };
    const CoveredArea own = play("ripple-own", "0"), lifted = play("ripple-shader", "1");
    ASSERT_GT(own.count, 100) << m_output;
    EXPECT_LT(lifted.y, own.y - 2.5f) << "the document's effect lifted the points";
}

TEST_F(PlayerObjectDeformersPeerGpuTest, BadSettingsLeaveTheSphereOrStayWithinTheirLimit)
{
    const std::string plain = Play(
        "bad-none",
        ObjectDeformersDocument(kObjectDeformersDisplacement,
                                ObjectDeformersDisplacement({{"Attributes", "Displacement Amount", "0"}})));
    // An amount that is not a number: one warning, the sphere as built.
    const std::string nan = Play(
        "bad-nan", ObjectDeformersDocument(kObjectDeformersDisplacement,
                                           ObjectDeformersDisplacement({{"Attributes", "Displacement Amount", "nan"},
                                                                        {"Attributes", "Noise Amount", "1"}})));
    // "Noise Amount" is 1 in this run so that an amount that got through would show on the
    // surface; with the helper's 0 the sphere would look untouched in either case.
    EXPECT_EQ(DifferingPixels(plain, nan), 0);
    // The warning belongs to the run just made, so it is looked for before the next Play hands the
    // same string on.
    EXPECT_NE(m_output.find("is not a number"), std::string::npos) << m_output;
    // A huge amount within "Max Displacement" 0.5, the falloff's ranges both
    // 0 and switched off: the constant push as far as the limit.
    const std::string huge = Play(
        "bad-huge",
        ObjectDeformersDocument(kObjectDeformersDisplacement,
                                {{"Falloff", "Falloff Range", "0"},
                                 {"Falloff", "Falloff Inner Range", "0"},
                                 {"Attributes", "Noise Amount", "0"},
                                 {"Attributes", "Displacement Amount", "1e30"},
                                 {"Attributes", "Max Displacement", "0.5"},
                                 {"Attributes", "Fractal Noise Amount", "1"},
                                 {"Attributes", "Fractal Noise Scale", "0"},
                                 {"Attributes", "Fractal Noise Threshold", "-1"}}));
    // A limit of 0.5 turns the push of 1e30 into radius 1 + 0.5 = 1.5, hence the same ratio as in
    // the growth test. The fractal term is 1 at each point, so the whole sphere reaches the limit
    // and stays round.
    EXPECT_NEAR(double(CoveredWidth(huge)) / double(CoveredWidth(plain)), 1.53, 0.12);
}

TEST_F(PlayerObjectDeformersPeerGpuTest, ADisplacementDeformerLiftsParticles)
{
    // Fills the particle template, puts the deformer in at "@SURFACE@" and returns the centre of
    // the bright pixels at frame 12. The two calls differ in the displacement amount alone.
    const auto play = [&](const char* name, const char* amount) {
        std::string document = ReadPlayerData("particle-screen-renderers.script");
        const std::string deformer =
            std::string("<Effect classId=\"") + kObjectDeformersDisplacement +
            "\" name=\"Lift\" guid=\"6c1d2e3f-4a5b-4c6d-8e7f-809112233460\" rect=\"160 40 130 22\"><Time><Segment "
            "start=\"0\" end=\"1000\"/></Time><PropertyManager><GRP name=\"Attributes\">"
            "<PRP name=\"Noise Amount\" propertyType=\"1\" numChannels=\"1\" value=\"0\"/>"
            "<PRP name=\"Fractal Noise Amount\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>"
            "<PRP name=\"Fractal Noise Scale\" propertyType=\"1\" numChannels=\"1\" value=\"0\"/>"
            "<PRP name=\"Fractal Noise Threshold\" propertyType=\"1\" numChannels=\"1\" value=\"-1\"/>"
            "<PRP name=\"Displacement Amount\" propertyType=\"1\" numChannels=\"1\" value=\"" +
            amount + "\"/></GRP></PropertyManager></Effect>";
        document = ReplaceAll(document, "@RENDERERCLASS@", "93090BF7-E035-4205-921A-A3B84BD8B827");
        document = ReplaceAll(document, "@RENDERERPROPERTIES@",
                              "<GRP name=\"Attributes\"><PRP name=\"Particle Size\" propertyType=\"1\" "
                              "numChannels=\"1\" value=\"20\"/></GRP>");
        document = ReplaceAll(document, "@DEFERRED@", "0");
        document = ReplaceAll(document, "@EMITTERTYPE@", "4");
        document = ReplaceAll(document, "@ZOOM@", "3.2");
        document = ReplaceAll(document, "@SURFACELINK@", "");
        document = ReplaceAll(document, "@RENDERERLINKS@", "");
        document = ReplaceAll(document, "@SURFACE@", deformer);
        // The deformer also needs a child link to hang in the scene. It is added right after an
        // existing one, under the same parent, and its guid must equal the one in the effect text
        // above.
        const std::string child = "<ChildLink guid=\"6c1d2e3f-4a5b-4c6d-8e7f-809112233444\" subNodeId=\"\"/>";
        document = Replace(document, child,
                           child + "<ChildLink guid=\"6c1d2e3f-4a5b-4c6d-8e7f-809112233460\" subNodeId=\"\"/>");
        CoveredArea lit;
        // A pixel counts as lit once one channel exceeds 60, so this measure needs a backdrop that
        // stays at or below 60 in all three. The added 0.5 takes each pixel at its centre.
        for (const FramePixel& p : ReadFramePixels(Play(name, document, 12)))
            if (p.colour.r > 60 || p.colour.g > 60 || p.colour.b > 60) {
                ++lit.count;
                lit.x += float(p.x) + 0.5f;
                lit.y += float(p.y) + 0.5f;
            }
        // The sums become averages only if something was lit, which avoids a division by zero on a
        // dark frame.
        if (lit.count) lit.x /= float(lit.count), lit.y /= float(lit.count);
        return lit;
    };
    const CoveredArea still = play("particles-still", "0");
    const CoveredArea lifted = play("particles-lifted", "0.5");
    ASSERT_GT(still.count, 9) << m_output;
    EXPECT_LT(lifted.y, still.y - 1.0f) << "drawn higher up the frame";
    // The sideways position has to hold as well, so particles that scattered or drifted do not
    // pass for lifted ones.
    EXPECT_NEAR(lifted.x, still.x, 0.75f);
}

} // namespace
