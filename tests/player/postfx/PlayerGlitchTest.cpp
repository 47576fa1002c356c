// The glitch post-effect types played from a document: the orange box over
// the blue background with one glitch node among the layer's nodes.
// "Pixel Sorting Glitches" above every pixel's brightness and "Bad Digital"
// with an empty span leave the frame as it is; a sort of whole columns
// drops the brighter box to the bottom; "Bad Digital" breaks rows and
// columns exactly as the CPU model does; "Slit Scan" cuts the frame into
// strips with transparent gaps, and without strips passes it on; "Line
// Distortion" redraws the frame as strokes, none above a brightness of 1;
// the block and chroma glitches break blocks up, but not without breakup;
// "Motion Datamosh" without motion holds the still frame as it is; over a
// moving box, without a velocity image, its own flow carries the held box
// after the real one.
#include "PlayerTestSupport.h"

#include "support/LineGlitchReference.h"
#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr const char* kPixelSortingClass = "0D0DC38B-C9E7-44D1-95E2-E61B2B400319";
constexpr const char* kBadDigitalClass = "897B774C-F663-4C87-B848-261C512F9E9D";
constexpr const char* kSlitScanClass = "4C13B8A4-0506-4668-A4FC-03D3E385218F";
constexpr const char* kLineDistortionClass = "86B5E9CA-E2C2-4CB5-A22E-122B97BF0262";
constexpr const char* kMotionDataMoshClass = "0187DB56-F1A9-4DEF-A943-46DEC9D63394";
constexpr const char* kBlockGlitchClass = "0FC62E0C-18D3-40E6-B193-DA9E58245A55";
constexpr const char* kChromaGlitchClass = "4B86F63E-86A1-49D2-9112-BCAF9D68ABA1";
constexpr Rgb kGlitchBackground{51, 102, 204}, kGlitchBox{255, 128, 0};

class PlayerGlitchPeerGpuTest : public ::testing::Test {
protected:
    PlayedFrame Play(const std::string& name, const char* classId, const std::string& settings)
    {
        std::string output;
        PlayedFrame frame = PlayFilterBox(m_folder, name, classId, settings, output);
        EXPECT_EQ(output.find("rror"), std::string::npos) << output;
        EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
        return frame;
    }
    // The frame as it is drawn without any glitch.
    const PlayedFrame& Plain()
    {
        if (m_plain.pixels.empty())
            m_plain = Play("plain", kPixelSortingClass, NumberSetting("Brightness Threshold", "2"));
        return m_plain;
    }
    // Rows (or columns) of a played frame as the CPU model's pixels.
    static std::vector<GlitchPixel> GlitchLineOf(const PlayedFrame& frame, int index, bool columns)
    {
        const int length = columns ? frame.height : frame.width;
        std::vector<GlitchPixel> line;
        for (int p = 0; p < length; ++p) {
            const Rgb c = columns ? frame.At(index, p) : frame.At(p, index);
            line.push_back({float(c.r) / 255.0f, float(c.g) / 255.0f, float(c.b) / 255.0f, 1.0f});
        }
        return line;
    }
    static Rgb GlitchRgbOf(const GlitchPixel& p)
    {
        return Rgb{int(p[0] * 255.0f + 0.5f), int(p[1] * 255.0f + 0.5f), int(p[2] * 255.0f + 0.5f)};
    }
    static int CountDifferences(const PlayedFrame& a, const PlayedFrame& b, int tolerance)
    {
        int differences = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if (!RgbNear(a.At(x, y), b.At(x, y), tolerance)) ++differences;
        return differences;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    PlayedFrame m_plain;
};

TEST_F(PlayerGlitchPeerGpuTest, LineGlitchesWithoutEffectLeaveTheFrame)
{
    const PlayedFrame& plain = Plain();
    ASSERT_EQ(plain.width, 64);
    ASSERT_GT(plain.height, 16);
    ExpectRgbNear(plain.At(2, 2), kGlitchBackground, 2, "background");
    ExpectRgbNear(plain.At(32, plain.height / 2), kGlitchBox, 2, "box");

    const PlayedFrame unbroken = Play("unbroken", kBadDigitalClass,
                                      NumberSetting("Break Pos Min", "0.5") + NumberSetting("Break Pos Max", "0.5") +
                                              NumberSetting("Break Threshold", "0"));
    EXPECT_EQ(CountDifferences(unbroken, plain, 0), 0) << "an empty span breaks nothing";
}

TEST_F(PlayerGlitchPeerGpuTest, PixelSortingDropsTheBrighterBoxDownItsColumns)
{
    const PlayedFrame& plain = Plain();
    int boxBottom = -1;
    for (int y = 0; y < plain.height; ++y)
        if (RgbNear(plain.At(32, y), kGlitchBox, 2)) boxBottom = y;
    ASSERT_GT(boxBottom, plain.height / 2);
    ASSERT_LT(boxBottom, plain.height - 5) << "room below the box";

    const PlayedFrame sorted = Play("sorted", kPixelSortingClass,
                                    NumberSetting("Brightness Threshold", "0") + NumberSetting("Direction", "1"));
    // Every column is one run: the frame's model sorts each column alike.
    for (int x : {2, 32}) {
        SCOPED_TRACE(x);
        const std::vector<GlitchPixel> expected = DataMoshReferenceLine(GlitchLineOf(plain, x, true), 0.0f);
        for (int y = 0; y < plain.height; ++y)
            ExpectRgbNear(sorted.At(x, y), GlitchRgbOf(expected[size_t(y)]), 2,
                          "column " + std::to_string(x) + " row " + std::to_string(y));
    }
    ExpectRgbNear(sorted.At(32, boxBottom), kGlitchBackground, 2, "the box leaves its place");
    ExpectRgbNear(sorted.At(32, plain.height - 3), kGlitchBox, 2, "the box colour sinks to the bottom");
    ExpectRgbNear(sorted.At(2, plain.height - 3), kGlitchBackground, 2, "background columns stay");
}

TEST_F(PlayerGlitchPeerGpuTest, BadDigitalBreaksLinesAsTheModelDoes)
{
    const PlayedFrame& plain = Plain();
    ASSERT_EQ(plain.width, 64);
    for (const bool columns : {false, true}) {
        const std::string direction = columns ? "1" : "0";
        const PlayedFrame broken = Play("broken" + direction, kBadDigitalClass,
                                        NumberSetting("Break Threshold", "0.3") +
                                                NumberSetting("Break Pos Min", "0.25") +
                                                NumberSetting("Break Pos Max", "0.875") +
                                                NumberSetting("Max Repeat Length", "0.25") +
                                                NumberSetting("Direction", direction));
        // The fractions of the line length in whole pixels.
        const int length = columns ? plain.height : plain.width, lines = columns ? plain.width : plain.height;
        const int minPixel = int(float(length) * 0.25f), maxPixel = int(float(length) * 0.875f);
        int changed = 0;
        for (int line = 0; line < lines; ++line) {
            const std::vector<GlitchPixel> expected = BadDigitalReferenceLine(GlitchLineOf(plain, line, columns), line,
                                                                              0.3f, minPixel, maxPixel, minPixel);
            for (int p = 0; p < length; ++p) {
                const Rgb actual = columns ? broken.At(line, p) : broken.At(p, line);
                const Rgb before = columns ? plain.At(line, p) : plain.At(p, line);
                if (!RgbNear(actual, before, 0)) ++changed;
                ExpectRgbNear(actual, GlitchRgbOf(expected[size_t(p)]), 1,
                              "direction " + direction + " line " + std::to_string(line) + " pixel " +
                                      std::to_string(p));
            }
        }
        EXPECT_GT(changed, 20) << "the breaks move the box's edges (direction " << direction << ")";
    }
}

TEST_F(PlayerGlitchPeerGpuTest, SlitScanStripsAndGapsOfAStillFrame)
{
    const PlayedFrame& plain = Plain();
    ASSERT_EQ(plain.width, 64);

    // No strips ("Delay Range" rounds to 0): the frame goes on as it is.
    const PlayedFrame none = Play("slit-none", kSlitScanClass, NumberSetting("Delay Range", "-0.5"));
    EXPECT_EQ(CountDifferences(none, plain, 1), 0);
    // A negative gap acts as none: the still frame in every strip.
    const PlayedFrame whole = Play("slit-whole", kSlitScanClass,
                                   NumberSetting("Delay Range", "5") + NumberSetting("Gap Width", "-1"));
    EXPECT_EQ(CountDifferences(whole, plain, 1), 0);

    // 2.01 rounds up to three strips of 64 / 3 pixels, the second half of
    // each left transparent black (the gap keyed over a stored 0).
    const PlayedFrame gaps = Play("slit-gaps", kSlitScanClass,
                                  NumberSetting("Delay Range", "2.01") + KeyedNumberSetting("Gap Width", "0", "0.5"));
    const Rgb black{0, 0, 0};
    struct Column {
        int x;
        bool gap;
    };
    for (const Column c : {Column{5, false}, Column{15, true}, Column{26, false}, Column{37, true}, Column{48, false},
                           Column{59, true}})
        for (int y : {2, gaps.height / 2, gaps.height - 3})
            ExpectRgbNear(gaps.At(c.x, y), c.gap ? black : plain.At(c.x, y), 1,
                          "column " + std::to_string(c.x) + " row " + std::to_string(y));
}

TEST_F(PlayerGlitchPeerGpuTest, LineDistortionRedrawsTheFrameAsStrokes)
{
    const PlayedFrame& plain = Plain();
    ASSERT_EQ(plain.width, 64);
    const auto lit = [](const PlayedFrame& frame) {
        int count = 0;
        for (const FramePixel& p : frame.pixels) count += p.colour.r + p.colour.g + p.colour.b > 30;
        return count;
    };
    const PlayedFrame strokes = Play("strokes", kLineDistortionClass,
                                     NumberSetting("Amount", "0.3") + NumberSetting("Line Width", "3"));
    ASSERT_EQ(strokes.width, 64);
    EXPECT_GT(lit(strokes), 20) << "strokes are drawn";
    EXPECT_GT(CountDifferences(strokes, plain, 8), 64 * 64 / 4) << "the image itself is not kept";
    const PlayedFrame none = Play("no-strokes", kLineDistortionClass, NumberSetting("Threshold", "1.5"));
    ASSERT_EQ(none.width, 64);
    EXPECT_EQ(lit(none), 0) << "nothing is bright enough: no strokes";
}

TEST_F(PlayerGlitchPeerGpuTest, BlockGlitchesBreakBlocksOnlyWithBreakup)
{
    const PlayedFrame& plain = Plain();
    ASSERT_EQ(plain.width, 64);
    const std::string common = NumberSetting("Block Size", "8") + NumberSetting("Breakup Amount", "1") +
                               NumberSetting("Breakup Size", "0.01") + NumberSetting("Glitch Rate", "0") +
                               NumberSetting("Glitch Duration", "5");
    const std::string strong = common + NumberSetting("Breakup Frame Amount", "1");
    struct Case {
        const char* name;
        const char* classId;
        std::string settings;
        bool changes;
    } cases[] = {
            {"blocks", kBlockGlitchClass, strong, true},
            {"chroma", kChromaGlitchClass, strong + NumberSetting("Displace Amount", "0.3"), true},
            {"chroma-all", kChromaGlitchClass,
             strong + NumberSetting("Displace Amount", "0.3") + NumberSetting("Colour Channel Mode", "2"), true},
            {"no-breakup", kBlockGlitchClass, common + NumberSetting("Breakup Frame Amount", "0"), false},
    };
    for (const Case& c : cases) {
        const PlayedFrame frame = Play(c.name, c.classId, c.settings);
        ASSERT_EQ(frame.width, 64) << c.name;
        const int differences = CountDifferences(frame, plain, 2);
        if (c.changes) {
            EXPECT_GT(differences, 16) << c.name;
        } else {
            EXPECT_EQ(differences, 0) << c.name;
        }
    }
}

TEST_F(PlayerGlitchPeerGpuTest, MotionDatamoshWithoutMotionHoldsTheStillFrame)
{
    const PlayedFrame& plain = Plain();
    ASSERT_EQ(plain.width, 64);
    for (const char* hold : {"0", "10"}) {
        const PlayedFrame frame =
                Play(std::string("mosh-") + hold, kMotionDataMoshClass, NumberSetting("Hold Time", hold));
        ASSERT_EQ(frame.width, 64) << hold;
        EXPECT_EQ(CountDifferences(frame, plain, 1), 0) << "hold " << hold;
    }
}

// The mean column of the box's pixels along the middle row (-1 without).
double GlitchBoxCentre(const PlayedFrame& frame)
{
    double sum = 0.0;
    int count = 0;
    for (int x = 0; x < frame.width; ++x)
        if (RgbNear(frame.At(x, frame.height / 2), kGlitchBox, 40)) {
            sum += x;
            ++count;
        }
    return count ? sum / count : -1.0;
}

TEST_F(PlayerGlitchPeerGpuTest, MotionDatamoshCarriesTheHeldBoxAlongItsOwnFlow)
{
    // The box moves right 6 units a second; the datamosh holds every pixel
    // for 10 seconds and, with no velocity image, moves the held frame by
    // its own flow of the input, recomputed every frame. At frame 20 the
    // held box has left its first place and trails the real one.
    auto play = [&](const std::string& name, const char* active, int frameIndex) {
        const std::string document =
                Replace(ReadPlayerData("datamosh-moving-box.script"), "MOSH_ACTIVE", active);
        std::string output;
        const PlayedFrame frame = ReadPlayedFrame(PlayToFrame(m_folder, name, document, frameIndex, output));
        EXPECT_EQ(output.find("rror"), std::string::npos) << output;
        EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
        return frame;
    };
    const PlayedFrame start = play("moving-start", "0", 0);
    const PlayedFrame now = play("moving-now", "0", 20);
    const PlayedFrame moshed = play("moving-moshed", "1", 20);
    ASSERT_GT(moshed.width, 16);
    const double first = GlitchBoxCentre(start), real = GlitchBoxCentre(now), held = GlitchBoxCentre(moshed);
    ASSERT_GE(first, 0.0);
    ASSERT_GT(real, first + 15.0) << "the box moves";
    EXPECT_GT(held, first + 5.0) << "the held box follows the motion";
    EXPECT_LT(held, real - 1.0) << "and trails the real one";
}

} // namespace
