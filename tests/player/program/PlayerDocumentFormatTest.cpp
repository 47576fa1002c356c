// The worked examples of docs/document-format.md, played as a user would
// play them. Each example's document is a file of
// tests/data/player/docs-examples/ that the page shows in full, after a
// marker naming the file: the test first checks that the page's text is the
// file's, then plays the file with the other files its archive holds and
// checks one fact of the frame. A textured model ("3D Object" with its
// picture set on the material by the document) shows both colours of its
// picture; an animated FBX character ("FBX Scene") is posed elsewhere half a
// second in; of two layers, the second's "Invert" turns the second layer's
// box only, the first layer's backdrop and box keep their colours; a
// particle system's eight particles are drawn around the centre and later
// pushed right by its affector; a cloner's grid of red and blue clones
// stands where the grid puts them, lifted by its effector. The page's
// settings and importer tables list what the reader knows.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {

using ArchiveFiles = std::vector<std::pair<std::string, std::string>>;

const char* const kExamples = "tests/data/player/docs-examples/";

std::string TestData(const std::string& path)
{
    return ReadFile(TessTest::TestDataDir() + "/" + path);
}

// The example's document as docs/document-format.md shows it: the XML block
// after "<!-- example: tests/data/player/docs-examples/NAME -->"; "" when
// the page has no such block.
std::string ExampleOnThePage(const std::string& name)
{
    const std::string page = ReadFile(TessTest::SourceDir() + "/docs/document-format.md");
    const std::string marker = "<!-- example: " + std::string(kExamples) + name + " -->\n```xml\n";
    const size_t begin = page.find(marker);
    if (begin == std::string::npos) return "";
    const size_t body = begin + marker.size();
    const size_t end = page.find("```\n", body);
    return end == std::string::npos ? "" : page.substr(body, end - body);
}

class PlayerDocumentFormatPeerGpuTest : public ::testing::Test {
protected:
    // The example's file, after checking that the page shows it as it is.
    std::string Example(const std::string& name)
    {
        const std::string file = TestData("player/docs-examples/" + name);
        EXPECT_FALSE(file.empty()) << name;
        EXPECT_EQ(ExampleOnThePage(name), file) << "docs/document-format.md does not show " << name << " as it is";
        return file;
    }

    // Plays the example with the other files of its archive to the last
    // frame, saving the earlier ones; each frame's path ("" when none was
    // written). The run logs no error and no property it could not place.
    std::vector<std::string> Play(const std::string& name, ArchiveFiles files, const std::vector<int>& frames)
    {
        files.insert(files.begin(), {"Tessarine.script", Example(name + ".script")});
        std::string also;
        for (size_t i = 0; i + 1 < frames.size(); ++i) also += " +automatedtestingalso " + std::to_string(frames[i]);
        const std::string last = PlayFilesToFrame(m_folder, name, files, frames.back(), m_output, also);
        EXPECT_FALSE(last.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        EXPECT_EQ(m_output.find("unable to find property"), std::string::npos) << m_output;
        std::vector<std::string> paths(frames.size());
        for (size_t i = 0; i + 1 < frames.size(); ++i) {
            const std::string path = "out-" + name + "/" + name + "-" + std::to_string(frames[i]) + ".png";
            if (m_folder.Exists(path)) paths[i] = m_folder.Disk(path);
        }
        paths.back() = last;
        return paths;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

// The examples' backdrop, 0.1 grey.
const Rgb kBackdrop{26, 26, 26};

} // namespace

TEST_F(PlayerDocumentFormatPeerGpuTest, TheTexturedModelShowsBothColoursOfItsPicture)
{
    // The picture is a checker of orange (255,128,0) and blue (0,64,255);
    // the material without it would draw the box in one colour.
    const std::vector<std::string> frames =
            Play("textured-model",
                 {{"models/box.obj", TestData("fbx/skinned_box_frame00.obj")},
                  {"models/box_texture.png", TestData("fbx/box_texture.png")}},
                 {1});
    if (frames.back().empty()) return;
    int orange = 0, blue = 0;
    for (const FramePixel& p : ReadFramePixels(frames.back())) {
        if (p.colour.r > p.colour.b + 60 && p.colour.g > p.colour.b) ++orange;
        if (p.colour.b > p.colour.r + 60 && p.colour.b > p.colour.g + 40) ++blue;
    }
    EXPECT_GE(orange, 10) << "no orange square of the picture";
    EXPECT_GE(blue, 10) << "no blue square of the picture";
}

TEST_F(PlayerDocumentFormatPeerGpuTest, TheAnimatedCharacterIsPosedElsewhereHalfASecondIn)
{
    // Blender's rig slides the box one unit along X over its second.
    const std::vector<std::string> frames =
            Play("animated-character",
                 {{"models/character.fbx", TestData("fbx/skinned_box_74.fbx")},
                  {"models/box_texture.png", TestData("fbx/box_texture.png")}},
                 {0, 15});
    if (frames[0].empty() || frames[1].empty()) return;
    const auto centreX = [](const std::string& png) {
        const std::vector<std::pair<int, int>> covered = CoveredPixels(png, kBackdrop, 6);
        double sum = 0;
        for (const auto& [x, y] : covered) sum += x;
        return covered.size() < 20 ? -1.0 : sum / double(covered.size());
    };
    const double first = centreX(frames[0]);
    const double later = centreX(frames[1]);
    ASSERT_GE(first, 0.0) << "the character does not show at frame 0";
    ASSERT_GE(later, 0.0) << "the character does not show at frame 15";
    EXPECT_GT(later - first, 3.0) << "the character has not moved right: " << first << " -> " << later;
    EXPECT_GT(DifferingPixels(ReadFramePixels(frames[0]), ReadFramePixels(frames[1])), 40);
}

TEST_F(PlayerDocumentFormatPeerGpuTest, TheSecondLayersPostEffectTurnsTheSecondLayerOnly)
{
    const std::vector<std::string> frames = Play("two-layers-post-effect", {}, {1});
    if (frames.back().empty()) return;
    const std::string& png = frames.back();
    ExpectRgbNear(PixelRgb(png, 2, 2), {51, 102, 204}, 3, "the first layer's backdrop");
    ExpectRgbNear(PixelRgb(png, 22, 18), {255, 128, 0}, 3, "the first layer's box");
    ExpectRgbNear(PixelRgb(png, 41, 18), {0, 127, 255}, 3, "the second layer's box, inverted");
}

TEST_F(PlayerDocumentFormatPeerGpuTest, TheParticleSystemDrawsItsGridOfParticlesPushedRight)
{
    // Eight single white pixels, one a particle: at first around the
    // frame's centre (the cube's corners about the origin), later as many
    // again, moved right by the affector and not up or down.
    const std::vector<std::string> frames = Play("particle-system", {}, {1, 12});
    if (frames[0].empty() || frames[1].empty()) return;
    const auto dots = [](const std::string& png, double& x, double& y) {
        const std::vector<std::pair<int, int>> lit = CoveredPixels(png, kBackdrop, 6);
        x = y = 0;
        for (const auto& [px, py] : lit) {
            x += px + 0.5;
            y += py + 0.5;
        }
        if (!lit.empty()) x /= double(lit.size()), y /= double(lit.size());
        return lit.size();
    };
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_EQ(dots(frames[0], x0, y0), 8u) << "one dot a particle at frame 1";
    ASSERT_EQ(dots(frames[1], x1, y1), 8u) << "one dot a particle at frame 12";
    const PlayedFrame first = ReadPlayedFrame(frames[0]);
    EXPECT_NEAR(x0, first.width / 2.0, 1.0) << "the grid is centred on the origin";
    EXPECT_NEAR(y0, first.height / 2.0, 1.0) << "the grid is centred on the origin";
    EXPECT_GT(x1 - x0, 4.0) << "the affector has not pushed the particles right";
    EXPECT_NEAR(y1, y0, 1.0) << "the push is along X only";
    for (const FramePixel& p : ReadFramePixels(frames[1]))
        if (!RgbNear(p.colour, kBackdrop, 6)) ExpectRgbNear(p.colour, {255, 255, 255}, 2, "a white dot");
}

TEST_F(PlayerDocumentFormatPeerGpuTest, TheClonerDrawsItsGridLiftedByTheEffector)
{
    const std::vector<std::string> frames = Play("cloner-with-effector", {}, {3});
    if (frames.back().empty()) return;
    const PlayedFrame frame = ReadPlayedFrame(frames.back());
    ASSERT_GT(frame.width, 0);
    // 6 units from the camera a vertical field of view of 90 degrees
    // spans 12 units of height.
    const auto at = [&](float x, float y) {
        const float halfHeight = 6.0f, halfWidth = halfHeight * float(frame.width) / float(frame.height);
        return frame.At(int(float(frame.width) * 0.5f * (1.0f + x / halfWidth)),
                        int(float(frame.height) * 0.5f * (1.0f - y / halfHeight)));
    };
    const auto red = [](const Rgb& c) { return c.r > 2 * std::max(c.g, c.b) + 6; };
    const auto blue = [](const Rgb& c) { return c.b > 2 * std::max(c.g, c.r) + 6; };
    for (int t = 0; t < 9; ++t) {
        const float x = -3.0f + 3.0f * float(t % 3), y = -3.0f + 3.0f * float(t / 3);
        const Rgb lifted = at(x, y + 1.5f);
        EXPECT_TRUE(t % 2 == 0 ? red(lifted) : blue(lifted)) << "clone " << t << " lifted: " << lifted;
        // Half a unit below a clone's unlifted centre is below the lifted box
        // (half a unit wide): the backdrop.
        ExpectRgbNear(at(x, y - 0.5f), kBackdrop, 3, "below clone " + std::to_string(t));
    }
}

// A resource of an importer this program does not have (one of another
// platform's, say) is named in the log and the rest of the project plays.
TEST_F(PlayerDocumentFormatPeerGpuTest, AResourceOfAnUnknownImporterIsNamedAndTheRestPlays)
{
    const std::string document = Replace(
            TestData("player/docs-examples/two-layers-post-effect.script"), "\t<Scene ",
            "\t<ResourceManager numResources=\"1\">\n\t\t<Resource id=\"5\" "
            "classId=\"11111111-2222-3333-4444-555555555555\">\n\t\t\t<PropertyManager>\n\t\t\t\t<GRP name=\"\">"
            "<PRP name=\"Filename\" propertyType=\"0\" numChannels=\"1\" value=\"data/x.bin\"/></GRP>\n"
            "\t\t\t</PropertyManager>\n\t\t</Resource>\n\t</ResourceManager>\n\t<Scene ");
    ASSERT_NE(document.find("11111111-2222"), std::string::npos);
    const std::string png = PlayToFrame(m_folder, "unknown-importer", document, 1, m_output);
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_NE(m_output.find("unable to create resourceImporter: 11111111-2222-3333-4444-555555555555"),
              std::string::npos)
            << m_output;
    ExpectRgbNear(PixelRgb(png, 41, 18), {0, 127, 255}, 3, "the second layer's box, inverted");
}

namespace {

// The first-column names of the page's table that begins with the header.
std::set<std::string> PageTableNames(const std::string& header)
{
    const std::string page = ReadFile(TessTest::SourceDir() + "/docs/document-format.md");
    std::set<std::string> names;
    const size_t start = page.find(header);
    if (start == std::string::npos) return names;
    std::istringstream rows(page.substr(start, page.find("\n\n", start) - start));
    const std::regex first("^\\| `([^`]+)`");
    std::smatch m;
    for (std::string row; std::getline(rows, row);)
        if (std::regex_search(row, m, first)) names.insert(m[1]);
    return names;
}

// Every match of the pattern's first group in the source file's text from
// the marker on.
std::set<std::string> SourceNames(const std::string& file, const std::string& marker, const std::string& pattern)
{
    const std::string text = ReadFile(TessTest::SourceDir() + "/" + file);
    std::set<std::string> names;
    const size_t start = text.find(marker);
    if (start == std::string::npos) return names;
    const std::string rest = text.substr(start);
    const std::regex found(pattern);
    for (std::sregex_iterator m(rest.begin(), rest.end(), found), end; m != end; ++m) names.insert((*m)[1]);
    return names;
}

void ExpectSameNames(const std::set<std::string>& page, const std::set<std::string>& code, const std::string& what)
{
    EXPECT_GE(code.size(), 3u) << what << ": the code's names were not found";
    for (const std::string& name : code) EXPECT_TRUE(page.count(name)) << name << " is read but not in the " << what;
    for (const std::string& name : page) EXPECT_TRUE(code.count(name)) << name << " is in the " << what << " but not read";
}

} // namespace

// The settings table lists every element the settings reader knows (its
// rule table and the elements read by their own code) and the importer
// table every importer of the catalogue and of the base types.
TEST(PlayerDocumentFormatTest, TheSettingsAndImporterTablesListWhatTheReaderKnows)
{
    std::set<std::string> settings = SourceNames("src/fxbase/application/Settings.cpp", "const ElementRule kRules[]",
                                                 "\\{\"(\\w+)\", (?:true|false),");
    for (const char* own : {"PingPong", "ProgRes", "MIDIMapDevice", "GridGuideSettings", "AuthorData",
                            "ExportVideoProfile"})
        settings.insert(own);
    ExpectSameNames(PageTableNames("| element | attributes = default | player | what it sets |"), settings,
                    "settings table");

    const std::string guid = "\"([0-9A-Fa-f-]{32,36})\", \"[^\"]*\", \"[^\"]*\", \"[^\"]*\",\\s*";
    std::set<std::string> importers =
            SourceNames("src/fwdfx/NodeTypeTable.cpp", "const ImporterRow kImporterRows", "\\{" + guid + "\"Load");
    for (const std::string& id :
         SourceNames("src/fxbase/effect/BaseNodeTypes.cpp", "const BaseImporter kImporters", "\\{" + guid))
        importers.insert(id);
    ExpectSameNames(PageTableNames("| class GUID | importer | reads |"), importers, "importer table");
}
