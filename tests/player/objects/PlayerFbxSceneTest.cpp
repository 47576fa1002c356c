// FBX scenes played through the real program. The project carries Blender's
// skinned, textured, keyed box (tests/data/fbx/skinned_box_74.fbx: the rig
// slides one unit along X over one second while the upper bone bends the
// box's top) and a document whose "Imported 3D Scene" shows it with "Scene
// Scale" 0.01 before the document's camera, lit by a document light.
// Frames 0 and 15 (half a second) against golden images, the box moved
// right, and a clean log; in the same run the document then shows the box's
// twin, Blender's OBJ exports of the posed box at frames 0 and 15 as "3D
// Object"s with the same camera, light and material, and each FBX frame
// covers what its twin covers in about the same colours. A broken .fbx still
// plays and names the file it could not load, and as a "3D Object" it and a
// broken OBJ are named with their readers; an "FBX Scene" naming an
// Alembic, a COLLADA or a 3DS file reads it through that format's reader of
// the FBX library (frames 0 and 15 against golden images, the Alembic cube
// moved right); in the same run a zip archive holding an OBJ in a folder
// shows that OBJ above the others and a BVH skeleton loads cleanly; a
// truncated Alembic archive is named while the other scenes play. An FBX scene whose vertex caches and cached effect name PC2
// and Maya caches plays, and the log names each cache read (with the channel
// type the cache file gave) and each one missing or broken. COLLADA files of
// assimp-testmodels: the triangle-strip cube plays and its log says the
// strips were not read; the file written with decimal commas is refused, and
// the log names the number, its element and its line. assimp's binary and
// ASCII exports of one keyed, skinned box show the same frame, and the log
// says once that the binary file leaves its blocks unclosed. Blender's
// COLLADA skin under a placed, turned rig and its nodes keyed by whole
// matrices show what Blender's own OBJ exports of the posed scenes show.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"
#include "support/TestPaths.h"
#include "support/gpu/GoldenImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

std::string Data(const std::string& path)
{
    return ReadFile(TessTest::TestDataDir() + "/" + path);
}

// What no clean play of an FBX scene says.
const char* const kFaults[] = {"unable to load", "Object layer not found", "newNode", "importProperties",
                               "unable to copy scene node", "a scene node refers to a node outside",
                               "no reader of"};

class PlayerFbxSceneGpuTest : public ::testing::Test {
protected:
    // Plays the project to the frame, saving frame 0 too; the two frames'
    // paths ("" when the program wrote none).
    // With a document, that text plays instead of the script's.
    std::pair<std::string, std::string> Play(const std::string& name, const std::string& script, const Files& scenes,
                                             int frame, bool runInFolder = false, const std::string& document = "")
    {
        const std::vector<std::string> frames = PlayFrames(name, script, scenes, {0, frame}, runInFolder, document);
        return {frames[0], frames[1]};
    }

    // Plays the project to the last of the frames (in rising order),
    // saving the others on the way; each frame's path ("" when the program
    // wrote none).
    std::vector<std::string> PlayFrames(const std::string& name, const std::string& script, const Files& scenes,
                                        const std::vector<int>& frames, bool runInFolder = false,
                                        const std::string& document = "")
    {
        Files files = {{"Tessarine.script", document.empty() ? ReadPlayerData("objects/" + script) : document}};
        files.insert(files.end(), scenes.begin(), scenes.end());
        std::string also;
        for (size_t i = 0; i + 1 < frames.size(); ++i) also += " +automatedtestingalso " + std::to_string(frames[i]);
        const std::string last = PlayFilesToFrame(m_folder, name, files, frames.back(), m_output, also, runInFolder);
        std::vector<std::string> paths(frames.size());
        if (last.empty()) return paths;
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

// The files of the box document: the FBX scene and its twin, Blender's OBJ
// exports of the posed box at frames 0 and 15 (one texture for both).
Files BoxFiles(const std::string& scene)
{
    return {{"scenes/box.fbx", scene},
            {"scenes/box_texture.png", Data("fbx/box_texture.png")},
            {"scenes/skinned_box_frame00.obj", Data("fbx/skinned_box_frame00.obj")},
            {"scenes/skinned_box_frame00.mtl", Data("fbx/skinned_box_frame00.mtl")},
            {"scenes/skinned_box_frame15.obj", Data("fbx/skinned_box_frame15.obj")},
            {"scenes/skinned_box_frame15.mtl", Data("fbx/skinned_box_frame15.mtl")}};
}

// OBJ comment lines of about `bytes` printable characters that deflate
// keeps nearly as large: an entry padded with them is one of megabytes in
// the project archive too.
std::string PaddingComments(size_t bytes)
{
    std::string text;
    text.reserve(bytes + 100);
    uint32_t state = 2027u;
    while (text.size() < bytes) {
        text += "# ";
        for (int i = 0; i < 78; ++i) {
            state = state * 1664525u + 1013904223u;
            text += char('!' + (state >> 24) % 94u);
        }
        text += '\n';
    }
    return text;
}

// The files of the formats document, with the Alembic archive given: an
// Alembic cube, a COLLADA box, a 3DS box, a zip archive that Python's zipfile
// made of tests/data/player/objects/zipped_box (a green box's OBJ and MTL in
// a folder) and Blender's BVH walk (a three-joint skeleton).
Files FormatFiles(const TempFolder& folder, const std::string& alembic)
{
    const std::string made = folder.Disk("box.zip");
    const int status = ShellStatus("python3 -m zipfile -c " + ShellQuote(made) + " "
                                   + ShellQuote(TessTest::TestDataDir() + "/player/objects/zipped_box"));
    EXPECT_EQ(status, 0) << "python3 could not make the archive";
    return {{"scenes/cube.abc", alembic},
            {"scenes/box.dae", Data("collada/assimp_box.dae")},
            {"scenes/checker.png", Data("collada/checker.png")},
            {"scenes/box.3ds", Data("3ds/assimp_box.3ds")},
            {"scenes/box.zip", ReadFile(made)},
            {"scenes/walk.bvh", Data("motion/blender_walk.bvh")}};
}

// The frame's covered pixels by region: the upper band (the 8 rows above the
// others, where the zipped box stands; with the count of those that are
// mostly green) and the thirds below it (Alembic, COLLADA, 3DS from the
// left).
struct FormatRegions {
    int above = 0;
    int aboveGreen = 0;
    int thirds[3] = {0, 0, 0};
};

FormatRegions CoveredRegions(const std::string& png)
{
    FormatRegions regions;
    for (const FramePixel& p : ReadFramePixels(png)) {
        if (p.x < 0 || p.y < 0 || p.x >= 64 || RgbNear(p.colour, {255, 0, 255}, 0)) continue;
        if (p.y < 8) {
            ++regions.above;
            regions.aboveGreen += p.colour.g > p.colour.r + 60 && p.colour.g > p.colour.b + 60;
        } else {
            ++regions.thirds[std::min(2, p.x * 3 / 64)];
        }
    }
    return regions;
}

// How a frame compares with its twin: the share of the covered pixels both
// cover (of those either covers) and the mean colour of each one's covered
// pixels.
struct TwinMatch {
    float overlap = 0.0f;
    Rgb mean, twinMean;
};

TwinMatch MatchTwin(const std::string& png, const std::string& twin)
{
    const auto coverage = [](const std::string& path, Rgb& mean) {
        std::vector<bool> covered(64 * 64, false);
        long sum[3] = {0, 0, 0};
        int count = 0;
        for (const FramePixel& p : ReadFramePixels(path)) {
            if (p.x < 0 || p.y < 0 || p.x >= 64 || p.y >= 64 || RgbNear(p.colour, {255, 0, 255}, 0)) continue;
            covered[size_t(p.y * 64 + p.x)] = true;
            sum[0] += p.colour.r;
            sum[1] += p.colour.g;
            sum[2] += p.colour.b;
            ++count;
        }
        if (count > 0) mean = {int(sum[0] / count), int(sum[1] / count), int(sum[2] / count)};
        return covered;
    };
    TwinMatch match;
    const std::vector<bool> a = coverage(png, match.mean);
    const std::vector<bool> b = coverage(twin, match.twinMean);
    int both = 0, either = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    match.overlap = either > 0 ? float(both) / float(either) : 0.0f;
    return match;
}

// The document shows the FBX scene for its first second, then its twin:
// Blender's OBJ of the box posed at frame 0 (from frame 30) and at frame 15
// (from frame 60), with the same camera, light and material (the texture,
// untinted: the box's base colour is linked to it, and Blender draws the
// texture alone).
TEST_F(PlayerFbxSceneGpuTest, TheSkinnedBoxPlaysAsTheGoldenFramesAndItsObjTwinShow)
{
    // The frame-0 twin carries megabytes of comments behind its box: an
    // entry that large is read from the archive and inflated in parts, and
    // its box shows as ever.
    Files files = BoxFiles(Data("fbx/skinned_box_74.fbx"));
    ASSERT_EQ(files[2].first, "scenes/skinned_box_frame00.obj");
    files[2].second += PaddingComments(size_t(6) << 20);
    const std::vector<std::string> frames = PlayFrames("box", "fbx-box.script", files, {0, 15, 45, 75});
    for (const std::string& frame : frames) ASSERT_FALSE(frame.empty()) << m_output;
    const std::string& first = frames[0];
    const std::string& last = frames[1];
    EXPECT_TRUE(PngMatchesGolden("golden/player-fbx-box-0", first, {.tolerance = 2, .allowedPixels = 0}));
    EXPECT_TRUE(PngMatchesGolden("golden/player-fbx-box-15", last, {.tolerance = 2, .allowedPixels = 0}));
    // The rig slid half a unit right: the covered pixels' centre moved
    // right.
    const CoveredArea before = CoveredCentre(first);
    const CoveredArea after = CoveredCentre(last);
    ASSERT_GT(before.count, 0) << m_output;
    ASSERT_GT(after.count, 0) << m_output;
    EXPECT_GT(after.x, before.x + 1.0f) << m_output;
    // Each frame covers what its twin covers and shows its colours: at
    // least 85% of the pixels either covers are covered by both (0.95 at
    // frame 0, 0.88 at frame 15: the bent top's edge pixels differ), and the
    // covered pixels' mean colours lie within 12 levels a channel (the
    // scene's box darkens towards its right edge, the OBJ's flat normals do
    // not: 8 levels of red apart).
    for (int pose = 0; pose < 2; ++pose) {
        const TwinMatch match = MatchTwin(frames[size_t(pose)], frames[size_t(pose) + 2]);
        SCOPED_TRACE(pose == 0 ? "frame 0" : "frame 15");
        EXPECT_GE(match.overlap, 0.85f) << m_output;
        ExpectRgbNear(match.mean, match.twinMean, 12, "mean colour");
    }
    for (const char* fault : kFaults) EXPECT_EQ(m_output.find(fault), std::string::npos) << fault << "\n" << m_output;
}

// The box document with the scene shown throughout (its twins off stage):
// frame 29, the take's last before it loops, shows the rig's last key
// (Blender's frame 30, 100 file units along), its foot, which only the rig
// moves, twice as far right as at half a second; a take baked without its
// last key showed the start there.
TEST_F(PlayerFbxSceneGpuTest, TheTakesLastFrameShowsItsLastKey)
{
    std::string document = ReadPlayerData("objects/fbx-box.script");
    const std::string boxTime = "rect=\"0 120 130 22\">\n\t\t\t\t<Time>\n\t\t\t\t\t<Segment start=\"0\" end=\"100\"/>";
    const size_t box = document.find(boxTime);
    ASSERT_NE(box, std::string::npos);
    document.replace(box + boxTime.size() - 6, 3, "1000");
    for (const char* twin : {"<Segment start=\"100\" end=\"200\"/>", "<Segment start=\"200\" end=\"300\"/>"}) {
        const size_t t = document.find(twin);
        ASSERT_NE(t, std::string::npos);
        document.replace(t, std::strlen(twin), "<Segment start=\"900\" end=\"1000\"/>");
    }
    const std::vector<std::string> frames =
            PlayFrames("end", "", BoxFiles(Data("fbx/skinned_box_74.fbx")), {0, 15, 29}, false, document);
    for (const std::string& frame : frames) ASSERT_FALSE(frame.empty()) << m_output;
    // The mean column of the lowest covered row.
    const auto foot = [](const std::string& png) {
        int bottom = -1, sum = 0, count = 0;
        const std::vector<FramePixel> pixels = ReadFramePixels(png);
        const auto covered = [](const FramePixel& p) {
            return p.x >= 0 && p.y >= 0 && p.x < 64 && !RgbNear(p.colour, {255, 0, 255}, 0);
        };
        for (const FramePixel& p : pixels)
            if (covered(p)) bottom = std::max(bottom, p.y);
        for (const FramePixel& p : pixels)
            if (covered(p) && p.y == bottom) {
                sum += p.x;
                ++count;
            }
        return count > 0 ? float(sum) / float(count) : -1.0f;
    };
    const float start = foot(frames[0]), half = foot(frames[1]), end = foot(frames[2]);
    ASSERT_GT(half - start, 2.0f) << m_output;
    EXPECT_NEAR(end - start, 2.0f * (half - start), 1.5f) << "the take's last frame shows its last key";
    for (const char* fault : kFaults) EXPECT_EQ(m_output.find(fault), std::string::npos) << fault << "\n" << m_output;
}

// tests/data/fbx/blender_camera_light_74.fbx and its COLLADA twin
// (tests/data/fbx/make_camera_light_scene.py): a box, a camera that looks at
// it along none of its node's axes, a sun shining onto the box's -Y face and
// a plane the camera sees from behind; blender_camera_light.txt holds
// Blender's projection through that camera with the player's lens. The
// document plays the file through its own camera without and with its
// lights (frames 15 and 45), the COLLADA file with both (frame 75) and the
// file again with the plane's material group set double sided (frame 105). The engine
// takes the file's right-handed numbers as its own left-handed space (as
// for every mesh it reads), so its frame is Blender's mirrored left to
// right: u becomes 1 - u.
TEST_F(PlayerFbxSceneGpuTest, AFilesCameraAndSunSeeAndLightTheSceneAsTheFilePutsThem)
{
    std::multimap<std::string, std::pair<float, float>> projected;
    std::istringstream text(Data("fbx/blender_camera_light.txt"));
    for (std::string line; std::getline(text, line);) {
        std::istringstream fields(line);
        std::string name;
        float u = 0, v = 0;
        if (line.empty() || line[0] == '#' || !(fields >> name >> u >> v)) continue;
        projected.emplace(name, std::make_pair((1.0f - u) * 64.0f, (1.0f - v) * 36.0f)); // pixels
    }
    ASSERT_EQ(projected.count("corner"), 8u);
    ASSERT_EQ(projected.count("plane"), 4u);
    const auto bounds = [&](const char* name) {
        float b[4] = {1e9f, 1e9f, -1e9f, -1e9f};
        for (auto [at, end] = projected.equal_range(name); at != end; ++at) {
            b[0] = std::min(b[0], at->second.first);
            b[1] = std::min(b[1], at->second.second);
            b[2] = std::max(b[2], at->second.first);
            b[3] = std::max(b[3], at->second.second);
        }
        return std::vector<float>(b, b + 4);
    };
    const std::vector<float> boxBounds = bounds("corner");
    const std::vector<float> planeBounds = bounds("plane");

    const std::vector<std::string> frames =
        PlayFrames("eye", "fbx-camera-light.script",
                   {{"scenes/eye.fbx", Data("fbx/blender_camera_light_74.fbx")},
                    {"scenes/eye.dae", Data("collada/blender_camera_light.dae")}},
                   {15, 45, 75, 105});
    for (const std::string& frame : frames) ASSERT_FALSE(frame.empty()) << m_output;
    // The covered pixels' bounds, within 1.5 pixels of the given ones.
    const auto expectBounds = [&](const std::vector<std::pair<int, int>>& pixels, const std::vector<float>& want,
                                  const std::string& what) {
        ASSERT_FALSE(pixels.empty()) << what << "\n" << m_output;
        float seen[4] = {1e9f, 1e9f, -1e9f, -1e9f};
        for (const auto& [x, y] : pixels) {
            seen[0] = std::min(seen[0], float(x));
            seen[1] = std::min(seen[1], float(y));
            seen[2] = std::max(seen[2], float(x + 1));
            seen[3] = std::max(seen[3], float(y + 1));
        }
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(seen[k], want[size_t(k)], 1.5f) << what << " bound " << k;
    };
    // Through the file's camera the box covers what Blender's projection
    // gives, from the FBX and from the COLLADA file; the plane, seen from
    // behind, shows where Blender puts it: the file's materials are double
    // sided, and the material groups keep the facing a model was loaded
    // with (also where the document's group says so, frame 105).
    for (size_t f : {0u, 2u, 3u}) {
        std::vector<std::pair<int, int>> box, plane;
        for (const auto& pixel : CoveredPixels(frames[f]))
            (float(pixel.second) > boxBounds[3] ? plane : box).push_back(pixel);
        expectBounds(box, boxBounds, "box, " + frames[f]);
        expectBounds(plane, planeBounds, "plane, " + frames[f]);
    }

    // The file's sun lights the face it shines on: without lights the frame
    // is another, and with them the -Y face is bright where the +X face,
    // edge-on to the sun, stays dark; the COLLADA sun does the same.
    const auto faceGrey = [&](const std::string& png, const char* face) {
        const auto at = projected.find(face)->second;
        const Rgb c = PixelRgb(png, int(at.first), int(at.second));
        return (c.r + c.g + c.b) / 3;
    };
    const std::vector<FramePixel> unlit = ReadFramePixels(frames[0]), lit = ReadFramePixels(frames[1]);
    ASSERT_EQ(unlit.size(), lit.size());
    int differing = 0;
    for (size_t i = 0; i < lit.size(); ++i) differing += !RgbNear(lit[i].colour, unlit[i].colour, 8);
    EXPECT_GT(differing, 100) << m_output;
    for (size_t f : {1u, 2u}) {
        SCOPED_TRACE(frames[f]);
        EXPECT_GT(faceGrey(frames[f], "face_-y"), 120);
        EXPECT_LT(faceGrey(frames[f], "face_+x"), 40);
    }
    for (const char* fault : kFaults) EXPECT_EQ(m_output.find(fault), std::string::npos) << fault << "\n" << m_output;
}

// In the same run the "3D Object"s read that broken FBX and an OBJ of no
// vertex (the texture's bytes): each record names the reader that failed.
TEST_F(PlayerFbxSceneGpuTest, ABrokenFbxFileStillPlaysAndIsNamed)
{
    std::string scene = Data("fbx/skinned_box_74.fbx");
    ASSERT_GT(scene.size(), 64u);
    scene.resize(scene.size() / 3); // cut off in the middle of the objects
    Files files = BoxFiles(scene);
    for (auto& [name, bytes] : files)
        if (name == "scenes/skinned_box_frame15.obj") bytes = Data("fbx/box_texture.png");
    const std::string document = ReplaceAll(ReadPlayerData("objects/fbx-box.script"),
                                            "scenes\\skinned_box_frame00.obj", "scenes\\box.fbx");
    const auto [first, last] = Play("broken", "fbx-box.script", files, 1, false, document);
    EXPECT_FALSE(last.empty()) << m_output;
    // The file it could not load, then the reader's reason, on one line.
    EXPECT_NE(m_output.find("unable to load FBX file: scenes\\box.fbx: error "), std::string::npos) << m_output;
    EXPECT_NE(m_output.find("unable to load FBX object: scenes\\box.fbx"), std::string::npos) << m_output;
    EXPECT_NE(m_output.find("unable to load OBJ object: scenes\\skinned_box_frame15.obj"), std::string::npos)
        << m_output;
    EXPECT_EQ(m_output.find("Lightwave"), std::string::npos) << m_output;
}

// Blender's dense sphere (tests/data/fbx/dense_sphere_74.fbx, made by
// tests/tools/fbx_dense_sphere.py) in the box's place: its points and normals
// are compressed arrays large enough to be inflated ahead of their reads. It
// plays cleanly, a round patch in the middle of the frame; the same file with
// its normals' stream damaged is named as a file that could not load.
TEST_F(PlayerFbxSceneGpuTest, ADenseSpherePlaysAndOneWithADamagedArrayIsNamed)
{
    const std::string sphere = Data("fbx/dense_sphere_74.fbx");
    const auto [first, last] = Play("sphere", "fbx-box.script", BoxFiles(sphere), 1);
    ASSERT_FALSE(last.empty()) << m_output;
    const CoveredArea area = CoveredCentre(last);
    EXPECT_GT(area.count, 100) << m_output;
    EXPECT_NEAR(area.x, 32.0f, 6.0f) << m_output;
    EXPECT_NEAR(area.y, 32.0f, 6.0f) << m_output;
    for (const char* fault : kFaults) EXPECT_EQ(m_output.find(fault), std::string::npos) << fault << "\n" << m_output;

    // The normals record: its name, then a 'd' array's count, encoding and
    // stored size before the stream; a byte in the middle of the stream flipped.
    std::string damaged = sphere;
    const size_t name = damaged.find("\x07Normalsd");
    ASSERT_NE(name, std::string::npos);
    uint32_t stored = 0;
    std::memcpy(&stored, damaged.data() + name + 9 + 8, 4);
    ASSERT_GT(stored, 1000u);
    damaged[name + 9 + 12 + stored / 2] ^= 0x5A;
    const auto [brokenFirst, brokenLast] = Play("damaged", "fbx-box.script", BoxFiles(damaged), 1);
    EXPECT_FALSE(brokenLast.empty()) << m_output;
    // The file, then the reader's reason (the damaged stream, status 7).
    EXPECT_NE(m_output.find("unable to load FBX file: scenes\\box.fbx: error 7: File is corrupted: record "),
              std::string::npos)
            << m_output;
}

TEST_F(PlayerFbxSceneGpuTest, AlembicColladaAnd3dsFilesPlayThroughTheFbxScene)
{
    const auto [first, last] =
            Play("formats", "fbx-formats.script", FormatFiles(m_folder, Data("alembic/cube_moving.abc")), 15);
    ASSERT_FALSE(first.empty()) << m_output;
    ASSERT_FALSE(last.empty()) << m_output;
    EXPECT_TRUE(PngMatchesGolden("golden/player-fbx-formats-0", first, {.tolerance = 2, .allowedPixels = 0}));
    EXPECT_TRUE(PngMatchesGolden("golden/player-fbx-formats-15", last, {.tolerance = 2, .allowedPixels = 0}));
    // Each scene stands in its own region of the frame: the zipped box
    // above (its material's green on the lit faces, at least two thirds of
    // the band's cover: the camera sees its unlit underside too), then
    // Alembic, COLLADA and 3DS in the thirds from the left; each region
    // shows some of it, in both frames.
    for (const std::string& frame : {first, last}) {
        const FormatRegions regions = CoveredRegions(frame);
        EXPECT_GT(regions.above, 0) << frame << "\n" << m_output;
        EXPECT_GE(regions.aboveGreen * 3, regions.above * 2) << frame << "\n" << m_output;
        for (int third = 0; third < 3; ++third) EXPECT_GT(regions.thirds[third], 0) << third << "\n" << m_output;
    }
    // The Alembic cube's transform moves 2 units along X in one second: at
    // frame 15 (half a second) the left third's cover has moved right.
    const auto leftCentre = [](const std::string& png) {
        float sum = 0.0f;
        int count = 0;
        for (const auto& [x, y] : CoveredPixels(png))
            if (int(y) >= 8 && int(x) * 3 / 64 == 0) {
                sum += float(x);
                ++count;
            }
        return count > 0 ? sum / float(count) : -1.0f;
    };
    const float before = leftCentre(first);
    ASSERT_GE(before, 0.0f) << m_output;
    EXPECT_GT(leftCentre(last), before + 1.0f) << m_output;
    // The archive and the skeleton were loaded (the log names every
    // resource it loads), and no load said anything wrong (a node the
    // bridge cannot make for a joint is logged as "newNode").
    for (const char* loaded : {"Resource scenes\\box.zip load", "Resource scenes\\walk.bvh load"})
        EXPECT_NE(m_output.find(loaded), std::string::npos) << loaded << "\n" << m_output;
    for (const char* fault : kFaults) EXPECT_EQ(m_output.find(fault), std::string::npos) << fault << "\n" << m_output;
}

TEST_F(PlayerFbxSceneGpuTest, ATruncatedAlembicArchiveStillPlaysAndIsNamed)
{
    std::string archive = Data("alembic/cube_moving.abc");
    ASSERT_GT(archive.size(), 64u);
    archive.resize(archive.size() / 2);
    const auto [first, last] = Play("truncated", "fbx-formats.script", FormatFiles(m_folder, archive), 1);
    EXPECT_FALSE(last.empty()) << m_output;
    EXPECT_NE(m_output.find("unable to load Alembic ABC file: scenes\\cube.abc"), std::string::npos) << m_output;
    // The other scenes still play.
    const FormatRegions regions = CoveredRegions(last);
    EXPECT_GT(regions.above, 0) << m_output;
    EXPECT_GT(regions.thirds[1], 0) << m_output;
    EXPECT_GT(regions.thirds[2], 0) << m_output;
}

// tests/data/fbx/cached_quads.fbx (tests/tools/make_fbx_cache_fixtures.py):
// three quads whose vertex caches name caches\wave.pc2, caches\wave_mcc.xml
// (one "mcc" file) and caches\wave_mcx.xml (one "mcx" file per frame), the
// Maya ones stored as "UserDefined" while their cache says "positions", and a
// cached effect naming the "mcx" cache; missing_caches.fbx: one quad whose
// caches name caches\missing.pc2 (not there) and caches\broken.pc2 (cut
// after two of its five samples). The library opens caches as plain files,
// never inside the project archive: they lie in the folder the player runs
// in, where the relative names lead. The engine plays no point cache: the
// quads show as the files store them.
TEST_F(PlayerFbxSceneGpuTest, PointCachesNamedByTheFileAreReadAndTheBadOnesNamed)
{
    for (const char* cache :
         {"wave.pc2", "broken.pc2", "wave_mcc.xml", "wave_mcc.mc", "wave_mcx.xml", "wave_mcxFrame1.mcx",
          "wave_mcxFrame2.mcx", "wave_mcxFrame3.mcx", "wave_mcxFrame4.mcx", "wave_mcxFrame5.mcx"})
        m_folder.Write(std::string("caches/") + cache, Data(std::string("fbx/caches/") + cache));
    const auto [first, last] = Play("caches", "fbx-caches.script",
                                    {{"cached_quads.fbx", Data("fbx/cached_quads.fbx")},
                                     {"missing_caches.fbx", Data("fbx/missing_caches.fbx")}},
                                    1, true);
    ASSERT_FALSE(last.empty()) << m_output;
    EXPECT_TRUE(PngMatchesGolden("golden/player-fbx-caches", last, {.tolerance = 2, .allowedPixels = 0}));
    // The three cached quads in the upper half (left, middle, right third),
    // the quad of the bad caches in the lower half (of the 64x36 frame).
    int above[3] = {0, 0, 0};
    int below = 0;
    for (const auto& [x, y] : CoveredPixels(last)) {
        if (y < 18) ++above[std::min(2, int(x) * 3 / 64)];
        else ++below;
    }
    for (int third = 0; third < 3; ++third) EXPECT_GT(above[third], 0) << third << "\n" << m_output;
    EXPECT_GT(below, 0) << m_output;

    const char* const records[] = {
            "point cache caches\\wave.pc2 read for \"quad_pc2_cache0\": channel \"wave\", Positions, 12 values",
            "point cache caches\\wave_mcc.xml read for \"quad_mcc_cache0\": channel \"wave\", Positions, 12 values",
            "point cache caches\\wave_mcx.xml read for \"quad_mcx_cache0\": channel \"wave\", Positions, 12 values",
            "point cache caches\\wave_mcx.xml read for \"drops\"",
            "unable to open point cache caches\\missing.pc2 for \"quad_lost_cache0\": Cache file not found: ",
            "unable to read point cache caches\\broken.pc2 for \"quad_lost_cache1\""};
    for (const char* record : records)
        EXPECT_NE(m_output.find(record), std::string::npos) << record << "\n" << m_output;
    for (const char* fault : kFaults) EXPECT_EQ(m_output.find(fault), std::string::npos) << fault << "\n" << m_output;
}

// assimp-testmodels' cube_tristrips.dae (six <tristrips>, nothing else) and
// earthCylindrical.DAE (decimal commas) as two "FBX Scene"s of one document,
// read where the package installed them. The cube's points are read and its
// strips are not: it draws nothing and the log says once what was left out.
// The earth is refused as the reader refuses it, and the log leads to the
// number it could not read.
TEST_F(PlayerFbxSceneGpuTest, ColladaLossesAndUnreadableNumbersAreNamedInTheLog)
{
    const std::string models = "/usr/share/assimp/models/Collada/";
    const std::string cube = ReadFile(models + "cube_tristrips.dae");
    const std::string earth = ReadFile(models + "earthCylindrical.DAE");
    ASSERT_FALSE(cube.empty());
    ASSERT_FALSE(earth.empty());
    const auto [first, last] = Play("losses", "fbx-collada-losses.script",
                                    {{"scenes/cube.dae", cube}, {"scenes/earth.dae", earth}}, 1);
    ASSERT_FALSE(last.empty()) << m_output;
    EXPECT_TRUE(CoveredPixels(last).empty()) << m_output;

    const std::string strips = "COLLADA: 1 <tristrips> primitive of geometry \"BlueSG\" not read: only <polygons>, "
                               "<polylist> and <triangles> are";
    const size_t said = m_output.find(strips);
    EXPECT_NE(said, std::string::npos) << m_output;
    EXPECT_EQ(m_output.find(strips, said + 1), std::string::npos) << "said twice\n" << m_output;
    EXPECT_EQ(m_output.find("unable to load Collada DAE file: scenes\\cube.dae"), std::string::npos) << m_output;

    EXPECT_NE(m_output.find("\"0,000000\" in <float_array> \"Sphere01-lib-Position-array\" at line 78 is not a "
                            "number"),
              std::string::npos)
            << m_output;
    EXPECT_NE(m_output.find("unable to load Collada DAE file: scenes\\earth.dae: error 1: Corrupted data structure: "),
              std::string::npos)
            << m_output;
}

// assimp's binary and ASCII exports of one keyed, skinned box
// (tests/data/fbx/assimp_nested_anim_75*.fbx): the document shows the
// binary file for its first second, then the ASCII one. The binary file
// closes none of its nested blocks with a null record; read the same way,
// both place the box by the bone's curves, so frame 15 (the binary file,
// half a second in) and frame 45 (the ASCII file, half a second in) are the
// same picture, and the log says once that the binary file's blocks are
// not closed.
TEST_F(PlayerFbxSceneGpuTest, BinaryAndAsciiExportsOfOneSceneShowTheSameFrame)
{
    const std::vector<std::string> frames =
            PlayFrames("containers", "fbx-containers.script",
                       {{"scenes/nested_binary.fbx", Data("fbx/assimp_nested_anim_75.fbx")},
                        {"scenes/nested_ascii.fbx", Data("fbx/assimp_nested_anim_75_ascii.fbx")}},
                       {15, 45});
    ASSERT_FALSE(frames[0].empty()) << m_output;
    ASSERT_FALSE(frames[1].empty()) << m_output;
    const CoveredArea binary = CoveredCentre(frames[0]);
    const CoveredArea ascii = CoveredCentre(frames[1]);
    EXPECT_GT(binary.count, 100) << m_output;
    EXPECT_EQ(binary.count, ascii.count);
    EXPECT_EQ(DifferingPixels(ReadFramePixels(frames[0]), ReadFramePixels(frames[1])), 0);
    const std::string notice = "its nested blocks end without the null record that closes them";
    const size_t said = m_output.find(notice);
    EXPECT_NE(said, std::string::npos) << m_output;
    EXPECT_EQ(m_output.find(notice, said + 1), std::string::npos) << "said once\n" << m_output;
    for (const char* fault : kFaults) EXPECT_EQ(m_output.find(fault), std::string::npos) << fault << "\n" << m_output;
}

// Blender's tube skinned to a chain of four bones under its turned, placed
// rig (tests/data/collada/blender_skinned_tube*: COLLADA, FBX 7.4, and
// Blender's OBJ of the tube posed at its frame 20) and its boxes keyed by
// sampled matrices, the hand bar turning across half a turn between two keys
// (blender_matrix_keys*, with Blender's OBJ at take frame 13). The document
// shows the FBX export for its first second, then the COLLADA export (turned
// -90 degrees in pitch: the file is Z up), the tube's OBJ twin, the keyed
// boxes (turned likewise) and their OBJ twin, one second each; frames 18 and
// 48 show the tube at Blender's frame 20 and frame 105 the boxes at take
// frame 13. Each covers what its twin covers (all three pixel for pixel):
// the COLLADA tube, its mesh bind matrix without the rig's place, stood 1.67
// units off and shared no pixel with its twin, and the hand bar flipped to
// the other side of its pivot between the two keys (0.80 of the pixels
// either covers covered by both).
TEST_F(PlayerFbxSceneGpuTest, BlenderColladaSkinsAndMatrixKeysShowWhatBlendersObjExportsShow)
{
    const std::vector<std::string> frames =
            PlayFrames("daeskins", "fbx-collada-skins.script",
                       {{"scenes/tube.dae", Data("collada/blender_skinned_tube.dae")},
                        {"scenes/tube.fbx", Data("collada/blender_skinned_tube_74.fbx")},
                        {"scenes/tube_20.obj", Data("collada/blender_skinned_tube_20.obj")},
                        {"scenes/keys.dae", Data("collada/blender_matrix_keys.dae")},
                        {"scenes/keys_13.obj", Data("collada/blender_matrix_keys_13.obj")}},
                       {18, 48, 78, 105, 135});
    for (const std::string& frame : frames) ASSERT_FALSE(frame.empty()) << m_output;
    const struct {
        const char* what;
        size_t frame, twin;
    } pairs[] = {{"the FBX tube", 0, 2}, {"the COLLADA tube", 1, 2}, {"the keyed boxes", 3, 4}};
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.what);
        EXPECT_GT(CoveredCentre(frames[pair.frame]).count, 40) << m_output;
        const TwinMatch match = MatchTwin(frames[pair.frame], frames[pair.twin]);
        EXPECT_GE(match.overlap, 0.95f) << m_output;
        ExpectRgbNear(match.mean, match.twinMean, 12, "mean colour");
    }
    EXPECT_EQ(m_output.find("is skewed"), std::string::npos) << m_output;
    for (const char* fault : kFaults) EXPECT_EQ(m_output.find(fault), std::string::npos) << fault << "\n" << m_output;
}

// Blender 2.80's Collada/box_nested_animation.dae (assimp-testmodels), whose
// bind is the one Blender 3.4 writes for a cube standing on its bone
// (FBXBridgeColladaPeer.AnOlderBlenderFileSharesTheBindBlender34WritesForItsRig),
// at its first frame, beside the peers' reading of it: the OBJ of what
// Blender 3.4's COLLADA importer makes of it at that frame (assimp's bind
// reads alike), as it stands and moved by the rig's place that reading
// leaves out, (1, -1, 0) through the bone's pose and inverse bind rotation:
// (0.577, -1.155, 0.577) in the file's Z-up space, (0.577, 0.577, 1.155) in
// the OBJ's Y-up one. Then Blender 3.4's export of the same rig made again
// (tests/data/collada/blender_box_on_bone.dae) at Blender's frame 10 and
// Blender's OBJ of it. The document shows them one second each (the COLLADA
// files turned -90 degrees in pitch: they are Z up); frames 0, 45, 75, 108
// and 135 (a scene plays its take from the document's start and loops it:
// the 3.4 export's take of 20 frames is at its frame 9, Blender's 10, in
// frame 108). The 2.80 box covers what the moved peers' box covers (and not
// what it covers unmoved: the file's animation, Blender 2.80's action of the
// armature object written as its bone's channel, takes the bone from the
// box's diagonal on every reader, and the peers' box stands the rig's place
// from it); the 3.4 box covers what Blender's OBJ covers.
TEST_F(PlayerFbxSceneGpuTest, AnOlderBlenderSkinStandsWhereItsBindPutsItBesideThePeersReading)
{
    const std::string older = ReadFile("/usr/share/assimp/models/Collada/box_nested_animation.dae");
    if (older.empty()) GTEST_SKIP() << "assimp-testmodels is not installed";
    const std::string peers = Data("collada/box_nested_animation_blender_import_1.obj");
    ASSERT_FALSE(peers.empty());
    // The peers' points moved by the rig's place.
    std::istringstream in(peers);
    std::string moved;
    for (std::string line; std::getline(in, line);) {
        double x = 0, y = 0, z = 0;
        if (std::sscanf(line.c_str(), "v %lf %lf %lf", &x, &y, &z) == 3) {
            char text[96];
            std::snprintf(text, sizeof text, "v %.6f %.6f %.6f", x + 0.577350, y + 0.577350, z + 1.154701);
            line = text;
        }
        moved += line + "\n";
    }
    const std::vector<std::string> frames =
            PlayFrames("daebind", "fbx-collada-bind.script",
                       {{"scenes/box_nested.dae", older},
                        {"scenes/box_nested_peers_moved.obj", moved},
                        {"scenes/box_nested_peers.obj", peers},
                        {"scenes/box_on_bone.dae", Data("collada/blender_box_on_bone.dae")},
                        {"scenes/box_on_bone_10.obj", Data("collada/blender_box_on_bone_10.obj")}},
                       {0, 45, 75, 108, 135});
    for (const std::string& frame : frames) ASSERT_FALSE(frame.empty()) << m_output;
    for (const std::string& frame : frames) EXPECT_GT(CoveredCentre(frame).count, 40) << frame << "\n" << m_output;
    // Where each stands (their shading is not the fact here: the OBJ's faces are flat).
    EXPECT_GE(MatchTwin(frames[0], frames[1]).overlap, 0.95f) << m_output;
    EXPECT_LT(MatchTwin(frames[0], frames[2]).overlap, 0.5f) << m_output;
    EXPECT_GE(MatchTwin(frames[3], frames[4]).overlap, 0.95f) << m_output;
    for (const char* fault : kFaults) EXPECT_EQ(m_output.find(fault), std::string::npos) << fault << "\n" << m_output;
}

} // namespace
