// "Marching Cubes Meshing" in played documents: a sphere of radius 0.35
// smooth-united with a box of half-size 0.15 repeated three times along x
// (spacing 0.6), meshed on the GPU (marching cubes, surface nets and
// surface nets over the sparse octree) and lit by a directional light in the
// deferred renderer, over a magenta background; the root's camera looks 4
// units down z (zoom 3.2). The drawn silhouette must match a CPU ray cast
// of the same field to within the grid's resolution, and the inner pixels
// carry the material's orange, lit. A second document asks for a grid
// width of 100000 (used as 256) and adds a child whose custom CSG code does
// not compile: the compile error is logged, the root draws nothing, a box
// beside it is still drawn, and the player exits cleanly. A deformer child
// pushes the mesh out along its normals. A still field's frames are the
// same byte for byte, its field is not sampled again while it stands (the
// log's records), and a radius that moves is meshed anew. A still layer
// keeps its G-buffer and its lit result, frames byte for byte those drawn
// and lit afresh, until a move of what each is made from.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr float kMcZoom = 3.2f, kMcDistance = 4.0f;

float McClamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

// The document's field, as the generated shader composes it.
float McField(float x, float y, float z, float radius)
{
    const float sphere = std::sqrt(x * x + y * y + z * z) - radius;
    // Limited repetition along x: copies at -0.6, 0 and 0.6.
    const float size = 0.6f, half = size * 0.5f, count = 1.0f;
    const float cnt = std::floor((x + half) / size);
    float px = (x + half) - size * std::floor((x + half) / size) - half;
    if (cnt > count) px += size * (cnt - count);
    else if (cnt < -count) px += size * (cnt + count);
    const float box = std::max({std::fabs(px) - 0.15f, std::fabs(y) - 0.15f, std::fabs(z) - 0.15f});
    // Smooth union, blend weight 0.5.
    const float b = 0.5f * 0.2f;
    const float h = McClamp01(0.5f + 0.5f * (box - sphere) / b);
    return box + (sphere - box) * h - b * h * (1.0f - h);
}

// Whether the ray through the pixel centre meets the surface.
bool McRayHits(int px, int py, int width, int height, float radius = 0.35f)
{
    const float aspect = float(width) / float(height);
    const float nx = (float(px) + 0.5f) / float(width) * 2.0f - 1.0f;
    const float ny = 1.0f - (float(py) + 0.5f) / float(height) * 2.0f;
    float dx = nx * aspect / kMcZoom, dy = ny / kMcZoom, dz = 1.0f;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    dx /= length, dy /= length, dz /= length;
    float t = kMcDistance - 1.5f;
    for (int i = 0; i < 600 && t < kMcDistance + 1.5f; ++i) {
        const float d = McField(dx * t, dy * t, -kMcDistance + dz * t, radius);
        if (d < 1e-4f) return true;
        t += std::max(d * 0.9f, 2e-4f);
    }
    return false;
}

bool McCovered(const Rgb& c) { return !RgbNear(c, Rgb{255, 0, 255}, 24); }

// Pixels whose drawn coverage differs from the ray cast: (count, count away
// from the ray cast's silhouette edge).
std::pair<int, int> McSilhouetteMismatch(const PlayedFrame& frame, float radius = 0.35f)
{
    auto hit = [&](int x, int y) { return McRayHits(x, y, frame.width, frame.height, radius); };
    int mismatched = 0, inner = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const bool expected = hit(x, y);
            if (McCovered(frame.At(x, y)) == expected) continue;
            ++mismatched;
            bool edge = false;
            for (int oy = -1; oy <= 1; ++oy)
                for (int ox = -1; ox <= 1; ++ox) edge = edge || hit(x + ox, y + oy) != expected;
            if (!edge) ++inner;
        }
    return {mismatched, inner};
}

std::string McDocument(const std::string& width, const std::string& heightDepth, const std::string& extraChild,
                       const std::string& extraNode)
{
    std::string document = ReadPlayerData("meshing/marching-cubes.script");
    document = ReplaceAll(document, "@GRIDWIDTH@", width);
    document = ReplaceAll(document, "@GRIDHD@", heightDepth);
    document = ReplaceAll(document, "@EXTRACHILD@", extraChild);
    return ReplaceAll(document, "@EXTRANODE@", extraNode);
}

// A third child whose custom CSG code does not compile, and a plain box
// beside the meshing root (at x = 1.2, half-size 0.25).
const char* const kMcBrokenChildLink = R"(<ChildLink guid="3e5c0000-0000-4000-8000-000000000011" subNodeId=""/>)";
const char* const kMcBrokenChildAndBox = R"(
			<Effect classId="A09C00B7-A12F-46a4-8DD6-E14C74197E7B" name="Broken Sphere" guid="3e5c0000-0000-4000-8000-000000000011" rect="0 120 130 142">
				<Time><Segment start="0" end="1000"/></Time>
				<PropertyManager>
					<GRP name="Attributes">
						<PRP name="Primitive Type" propertyType="1" numChannels="1" value="2"/>
						<PRP name="Sphere Radius" propertyType="1" numChannels="1" value="0.2"/>
						<PRP name="CSG Mode" propertyType="1" numChannels="1" value="6"/>
						<PRP name="Custom CSG Code" propertyType="0" numChannels="1" value="sdfValue = min(sdfValue, dist) +;"/>
					</GRP>
				</PropertyManager>
			</Effect>
			<Effect classId="5C4F85F2-C5EE-491A-94C6-2403EC4F6297" name="Box" guid="3e5c0000-0000-4000-8000-000000000012" rect="0 160 130 182">
				<Time><Segment start="0" end="1000"/></Time>
				<PropertyManager>
					<GRP name="Transform">
						<PRP name="Position X" propertyType="1" numChannels="1" value="1.2"/>
					</GRP>
					<GRP name="Attributes">
						<PRP name="Shape Type" propertyType="1" numChannels="1" value="1"/>
						<PRP name="Size X" propertyType="1" numChannels="1" value="0.5"/>
						<PRP name="Size Y" propertyType="1" numChannels="1" value="0.5"/>
						<PRP name="Size Z" propertyType="1" numChannels="1" value="0.5"/>
					</GRP>
					<GRP name="Material">
						<PRP name="Colour" propertyType="1" numChannels="4" value="0,1,0,1"/>
					</GRP>
				</PropertyManager>
			</Effect>)";

// The root node's link to the box.
std::string McWithBox(std::string document)
{
    return Replace(document, R"(<ChildLink guid="3e5c0000-0000-4000-8000-000000000003" subNodeId=""/>)",
                   R"(<ChildLink guid="3e5c0000-0000-4000-8000-000000000003" subNodeId=""/>)"
                   R"(<ChildLink guid="3e5c0000-0000-4000-8000-000000000012" subNodeId=""/>)");
}

TEST(PlayerMarchingCubesGpuTest, TheMeshMatchesARayCastOfTheFieldAndIsLit)
{
    NoDisplay noDisplay;
    TempFolder folder;
    // Marching cubes, surface nets, and surface nets over the sparse octree.
    for (const char* method : {"0", "1", "2"}) {
        SCOPED_TRACE(method);
        std::string output;
        const std::string document = ReplaceAll(McDocument("64", "64", "", ""), "@METHOD@", method);
        const std::string png = PlayToFrame(folder, std::string("mesh") + method, document, 3, output);
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        EXPECT_EQ(output.find("unable to create effect"), std::string::npos) << output;
        const PlayedFrame frame = ReadPlayedFrame(png);
        ASSERT_GT(frame.width, 0);

        const auto [mismatched, inner] = McSilhouetteMismatch(frame);
        EXPECT_EQ(inner, 0);
        EXPECT_LE(mismatched, 12);

        // The sphere's centre and the outer boxes' centres: lit orange.
        const float aspect = float(frame.width) / float(frame.height);
        const int cy = frame.height / 2;
        for (float x : {0.0f, -0.6f, 0.6f}) {
            SCOPED_TRACE(x);
            const int px = int((x * kMcZoom / ((kMcDistance - 0.15f) * aspect) + 1.0f) * 0.5f * float(frame.width));
            const Rgb c = frame.At(px, cy);
            EXPECT_TRUE(McCovered(c)) << c;
            EXPECT_GT(c.r, 40) << c;
            EXPECT_GT(c.r, c.g) << c;
            EXPECT_GT(c.g, c.b) << c;
        }
    }
}

TEST(PlayerMarchingCubesGpuTest, AStillFieldDrawsTheSameFramesAndAMovedRadiusIsMeshedAnew)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    // The sphere's radius stands at 0.35 to 0.1 s (frame 3), grows to 0.45
    // by 0.2 s (frame 6) and stands there.
    const char* const keyed =
            R"(<PRP name="Sphere Radius" propertyType="1" numChannels="1" value="0.35"><Keyframe pre="1" post="1">)"
            R"(<Key time="0" value="0.35" interp="3"/><Key time="10" value="0.35" interp="3"/>)"
            R"(<Key time="20" value="0.45" interp="3"/></Keyframe></PRP>)";
    const std::string document =
            Replace(ReplaceAll(McDocument("64", "64", "", ""), "@METHOD@", "0"),
                    R"(<PRP name="Sphere Radius" propertyType="1" numChannels="1" value="0.35"/>)", keyed);
    const std::string log = folder.Disk("still.log");
    const std::string last = PlayFilesToFrame(
            folder, "still", {{"Tessarine.script", document}}, 9, output,
            " +automatedtestingalso 1 +automatedtestingalso 2 +automatedtestingalso 8 +logfile " + ShellQuote(log));
    ASSERT_FALSE(last.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    const auto saved = [&](int frame) { return folder.Disk("out-still/still-" + std::to_string(frame) + ".png"); };
    EXPECT_EQ(DifferingPixels(ReadFramePixels(saved(1)), ReadFramePixels(saved(2))), 0);
    EXPECT_EQ(DifferingPixels(ReadFramePixels(saved(8)), ReadFramePixels(last)), 0);
    // The played frames' records, in order: frame 0 meshes (the field's
    // second meshing: the warm-up's repeats, which rasterize nothing, do not
    // mesh again the field it let go), frames 1 and 2 (at least) keep that
    // mesh in one run of one record, the moving radius ends the run (the
    // field is sampled and meshed again on each frame while it grows), and
    // from frame 7 the grown sphere's mesh is kept. A field sampled on a
    // still frame would end a run early or record two.
    const std::string text = ReadFile(log);
    const size_t played = text.find("Warm-up took");
    ASSERT_NE(played, std::string::npos) << text;
    std::vector<std::string> records;
    for (size_t at = text.find("the field ", played); at != std::string::npos; at = text.find("the field ", at + 1))
        records.push_back(text.substr(at, text.find_first_of("\r\n", at) - at));
    ASSERT_EQ(records.size(), 3u) << text.substr(played);
    EXPECT_EQ(records[0], "the field stands: mesh 2 kept");
    int kept = 0;
    EXPECT_EQ(std::sscanf(records[1].c_str(), "the field changed after %d frames kept: sampled and meshed again", &kept),
              1)
            << records[1];
    EXPECT_GE(kept, 2) << records[1];
    EXPECT_EQ(records[2].rfind("the field stands: mesh ", 0), 0u) << records[2];
    // Each still frame shows the field of its own radius: a kept mesh of
    // the old radius would miss the grown sphere's rim.
    for (const auto& [png, radius] : {std::pair{saved(2), 0.35f}, std::pair{last, 0.45f}}) {
        SCOPED_TRACE(radius);
        const PlayedFrame frame = ReadPlayedFrame(png);
        ASSERT_GT(frame.width, 0);
        const auto [mismatched, inner] = McSilhouetteMismatch(frame, radius);
        EXPECT_EQ(inner, 0);
        EXPECT_LE(mismatched, 12);
    }
}

// A value keyed to stand, move between two keys (times in hundredths of a
// second) and stand again.
std::string McKeyed(const std::string& name, float from, float to, int start, int end)
{
    const auto number = [](float v) {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", v);
        return std::string(text);
    };
    return R"(<PRP name=")" + name + R"(" propertyType="1" numChannels="1" value=")" + number(from) +
           R"("><Keyframe pre="1" post="1"><Key time=")" + std::to_string(start) + R"(" value=")" + number(from) +
           R"(" interp="3"/><Key time=")" + std::to_string(end) + R"(" value=")" + number(to) +
           R"(" interp="3"/></Keyframe></PRP>)";
}

TEST(PlayerMarchingCubesGpuTest, AStillLayerKeepsItsGBufferAndEachChangeDrawsItAfresh)
{
    NoDisplay noDisplay;
    TempFolder folder;
    // At 30 frames a second the frames stand but for six moves of two
    // frames each: the camera (frames 4 to 6), the meshed object (10 to 12),
    // its material's brightness (16 to 18), the field's sphere, meshed
    // again (22 to 24), the light's brightness (28 to 30) and its heading
    // (34 to 36). The light's moves leave the G-buffer standing.
    std::string document = ReplaceAll(McDocument("32", "32", "", ""), "@METHOD@", "0");
    document = Replace(document, R"(<PRP name="Brightness" propertyType="1" numChannels="1" value="1"/>)",
                       McKeyed("Brightness", 1.0f, 0.7f, 93, 100));
    document = Replace(document, R"(<PRP name="Rotation Heading" propertyType="1" numChannels="1" value="-45"/>)",
                       McKeyed("Rotation Heading", -45.0f, -30.0f, 113, 120));
    document = Replace(document, R"(<PRP name="Perspective Camera Position Z" propertyType="1" numChannels="1" value="-4"/>)",
                       McKeyed("Perspective Camera Position Z", -4.0f, -4.4f, 13, 20));
    document = Replace(document, R"(<PRP name="Colour" propertyType="1" numChannels="4" value="1,0.5,0,1"/>)",
                       R"(<PRP name="Colour" propertyType="1" numChannels="4" value="1,0.5,0,1"/>)" +
                               McKeyed("Brightness", 1.0f, 0.6f, 53, 60) + "</GRP><GRP name=\"Transform\">" +
                               McKeyed("Position X", 0.0f, 0.1f, 33, 40));
    document = Replace(document, R"(<PRP name="Sphere Radius" propertyType="1" numChannels="1" value="0.35"/>)",
                       McKeyed("Sphere Radius", 0.35f, 0.4f, 73, 80));
    // The frames three after each move's end lie in runs of kept lit
    // results (a lit result is kept from the second frame its inputs stand).
    const int written[] = {3, 5, 9, 11, 15, 17, 21, 23, 27, 29, 33, 35, 39};
    constexpr int kMoves = 6;
    std::string options;
    for (int frame : written) options += " +automatedtestingalso " + std::to_string(frame);
    const auto play = [&](const std::string& name, const char* drawAlways) {
        ScopedEnv draw("TESS_TEST_DRAW_GBUFFERS", drawAlways);
        std::string output;
        const std::string last = PlayFilesToFrame(folder, name, {{"Tessarine.script", document}}, 40, output,
                                                  options + " +logfile " + ShellQuote(folder.Disk(name + ".log")));
        EXPECT_FALSE(last.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        const std::string log = ReadFile(folder.Disk(name + ".log"));
        const size_t played = log.find("Warm-up took");
        EXPECT_NE(played, std::string::npos) << log;
        return played == std::string::npos ? std::string() : log.substr(played);
    };
    const std::string keptLog = play("kept", "0");
    const std::string drawnLog = play("drawn", "1");
    const auto frame = [&](const std::string& name, int at) {
        return ReadFile(folder.Disk("out-" + name + "/" + name + "-" + std::to_string(at) + ".png"));
    };
    // Frames byte for byte those drawn and lit afresh, and each move shows
    // (the frames before and after it differ).
    for (int at : written) {
        SCOPED_TRACE(at);
        ASSERT_FALSE(frame("drawn", at).empty());
        EXPECT_TRUE(frame("kept", at) == frame("drawn", at));
    }
    EXPECT_TRUE(ReadFile(folder.Disk("out-kept/kept.png")) == ReadFile(folder.Disk("out-drawn/drawn.png")));
    for (int move = 0; move < kMoves; ++move) {
        SCOPED_TRACE(move);
        EXPECT_GT(DifferingPixels(ReadFramePixels(folder.Disk("out-drawn/drawn-" + std::to_string(written[2 * move]) + ".png")),
                                  ReadFramePixels(folder.Disk("out-drawn/drawn-" + std::to_string(written[2 * move + 2]) + ".png"))),
                  0);
    }
    // The G-buffer: five runs of kept frames, each of the four moves before
    // the light's ending one. The lit result: seven runs, each of the six
    // moves ending one. Nothing kept when keeping is off.
    const auto count = [](const std::string& text, const std::string& record) {
        int n = 0;
        for (size_t at = text.find(record); at != std::string::npos; at = text.find(record, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count(keptLog, "the G-buffer stands: kept"), 5) << keptLog;
    EXPECT_EQ(count(keptLog, "the G-buffer's inputs changed after "), 4) << keptLog;
    EXPECT_EQ(count(keptLog, "the lit layer stands: kept"), kMoves + 1) << keptLog;
    EXPECT_EQ(count(keptLog, "the lit layer's inputs changed after "), kMoves) << keptLog;
    EXPECT_EQ(count(drawnLog, "the G-buffer"), 0) << drawnLog;
    EXPECT_EQ(count(drawnLog, "the lit layer"), 0) << drawnLog;
}

TEST(PlayerMarchingCubesGpuTest, AHugeGridAndBrokenCustomCodeLogAndTheRestDraws)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string document = ReplaceAll(
            McWithBox(McDocument("100000", "32", kMcBrokenChildLink, kMcBrokenChildAndBox)), "@METHOD@", "0");
    const std::string png = PlayToFrame(folder, "broken", document, 2, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_NE(output.find("exit=0"), std::string::npos) << output;
    EXPECT_NE(output.find("GeneratedMarchingCubesShader"), std::string::npos) << output;
    EXPECT_NE(output.find("error"), std::string::npos) << output;
    const PlayedFrame frame = ReadPlayedFrame(png);
    ASSERT_GT(frame.width, 0);
    // The root draws nothing; the box beside it is drawn, green.
    const float aspect = float(frame.width) / float(frame.height);
    const int boxX = int((1.2f * kMcZoom / ((kMcDistance - 0.25f) * aspect) + 1.0f) * 0.5f * float(frame.width));
    const Rgb box = frame.At(boxX, frame.height / 2);
    EXPECT_GT(box.g, box.r) << box;
    EXPECT_GT(box.g, box.b) << box;
    EXPECT_FALSE(McCovered(frame.At(frame.width / 2, frame.height / 2))) << frame.At(frame.width / 2, frame.height / 2);
}

TEST(PlayerMarchingCubesGpuTest, ADeformerChildPushesTheMeshOut)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    // A constant push along the normals (the fractal term at scale 0 and
    // threshold -1 is 1 everywhere) of 0.05 grid units, about 0.1 in the
    // world.
    const char* const push = R"(
			<Effect classId="77389B50-F424-4cb6-A80B-AC8A17246723" name="Push" guid="3e5c0000-0000-4000-8000-000000000020" rect="0 120 130 142">
				<Time><Segment start="0" end="1000"/></Time>
				<PropertyManager>
					<GRP name="Attributes">
						<PRP name="Displacement Amount" propertyType="1" numChannels="1" value="0.05"/>
						<PRP name="Fractal Noise Amount" propertyType="1" numChannels="1" value="1"/>
						<PRP name="Fractal Noise Scale" propertyType="1" numChannels="1" value="0"/>
						<PRP name="Fractal Noise Threshold" propertyType="1" numChannels="1" value="-1"/>
					</GRP>
				</PropertyManager>
			</Effect>)";
    const std::string document = ReplaceAll(
            McDocument("64", "64", R"(<ChildLink guid="3e5c0000-0000-4000-8000-000000000020" subNodeId=""/>)", push),
            "@METHOD@", "0");
    const std::string png = PlayToFrame(folder, "pushed", document, 3, output);
    ASSERT_FALSE(png.empty()) << output;
    const PlayedFrame frame = ReadPlayedFrame(png);
    ASSERT_GT(frame.width, 0);
    int drawn = 0, cast = 0, castUncovered = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const bool covered = McCovered(frame.At(x, y));
            const bool hit = McRayHits(x, y, frame.width, frame.height);
            drawn += covered ? 1 : 0;
            cast += hit ? 1 : 0;
            castUncovered += hit && !covered ? 1 : 0;
        }
    ASSERT_GT(cast, 50);
    EXPECT_LE(castUncovered, 2);
    EXPECT_GT(double(drawn) / double(cast), 1.15) << drawn << " against " << cast;
}

} // namespace
