// Pictures the right way up on every road. One 8 x 8 picture (red above
// blue) in every image format the README lists, and every TGA kind
// (uncompressed, run-length, colour-mapped, grey; bottom-left and top-left
// origins), made by ImageMagick, with Blender's own OpenEXR and TGAs of it
// (tests/data/player/texture-orientation, whose make-fixtures.sh says how;
// ffmpeg reads every one of them upright). Each is played on an "Image
// Plane", on a "3D Object" OBJ quad whose texture coordinates run up the
// picture as OBJ has them, and on Blender 3.4's FBX export of that quad
// through "3D Object" and "FBX Scene" (its texture name rewritten to each
// picture's). Every frame shows the top colour above and the bottom colour
// below; "Flip UVs" turns the picture over on the model roads. The FBX
// material's base colour (0.9, 0.2, 0.1) is linked to the texture, so
// Blender shows the texture untinted, and so must the FBX roads (the
// magenta and green picture as well as the others). One player run a road:
// the quads follow each other in time, a frame each.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

struct Picture {
    const char* file; // seven characters, as the FBX's texture name
    const char* kind;
    Rgb top, bottom;
};

constexpr Rgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kLight{204, 204, 204}, kDark{51, 51, 51};
const Picture kPictures[] = {
    {"two.png", "PNG", kRed, kBlue},
    {"mag.png", "PNG, magenta above green", {255, 0, 255}, {0, 255, 0}},
    {"two.jpg", "JPEG", kRed, kBlue},
    {"two.bmp", "BMP (rows bottom first)", kRed, kBlue},
    {"two.tif", "TIFF", kRed, kBlue},
    {"two.gif", "GIF", kRed, kBlue},
    {"two.dds", "DDS", kRed, kBlue},
    {"two.hdr", "Radiance HDR", kRed, kBlue},
    {"two.exr", "OpenEXR (Blender)", kRed, kBlue},
    {"pbl.tga", "TGA uncompressed, bottom-left", kRed, kBlue},
    {"ptl.tga", "TGA uncompressed, top-left", kRed, kBlue},
    {"rbl.tga", "TGA run-length, bottom-left", kRed, kBlue},
    {"rtl.tga", "TGA run-length, top-left", kRed, kBlue},
    {"mbl.tga", "TGA colour-mapped, bottom-left", kRed, kBlue},
    {"mrl.tga", "TGA colour-mapped run-length, bottom-left", kRed, kBlue},
    {"gbl.tga", "TGA grey, bottom-left", kLight, kDark},
    {"grl.tga", "TGA grey run-length, top-left", kLight, kDark},
    {"bpl.tga", "Blender's uncompressed TGA", kRed, kBlue},
    {"brl.tga", "Blender's run-length TGA", kRed, kBlue},
};

enum class Road { ImagePlane, ObjectObj, ObjectFbx, FbxScene };

// One quad (or plane) of a road's document: a picture, with "Flip UVs".
struct Shown {
    const Picture* picture;
    bool flip;
};

// The OBJ quad: v runs up the picture.
const char* const kQuadObj = "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                             "g Quad\nusemtl Skin\nf 1/1 2/2 3/3 4/4\n";

std::string Property(const char* name, int type, const std::string& value)
{
    return "<PRP name=\"" + std::string(name) + "\" propertyType=\"" + std::to_string(type) +
           "\" numChannels=\"1\" value=\"" + value + "\"/>";
}

std::string Resource(int id, const char* classId, const std::string& properties)
{
    return "<Resource id=\"" + std::to_string(id) + "\" classId=\"" + classId +
           "\"><PropertyManager><GRP name=\"\">" + properties + "</GRP></PropertyManager></Resource>\n";
}

std::string Guid(size_t n)
{
    char text[40];
    std::snprintf(text, sizeof text, "7c1e5a20-0b1d-4e2f-8a3b-%012zu", n);
    return text;
}

// The frame showing quad i: each is shown a tenth of a second, three frames.
int FrameOf(size_t i) { return int(3 * i + 1); }

// The road's document and the files of its project.
std::string Document(Road road, const std::vector<Shown>& shown, const std::string& fbx,
                     std::vector<std::pair<std::string, std::string>>& files)
{
    const std::string folder = TestDataDir() + "/player/texture-orientation/";
    std::string resources, effects, links;
    int id = 0;
    if (road == Road::ObjectObj) {
        // Models are shared by file name: the flipped one has its own.
        for (const char* flip : {"0", "1"}) {
            const std::string model = *flip == '0' ? "quad.obj" : "flipped.obj";
            files.push_back({model, kQuadObj});
            resources += Resource(++id, "00AE5BFB-9B31-4550-97E5-8A257EAB9B74",
                                  Property("Filename", 0, model) + Property("Flip UVs", 1, flip));
        }
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        const std::string file = shown[i].picture->file, place = std::to_string(i) + "/";
        files.push_back({place + file, ReadFile(folder + file)});
        std::string attributes, materials;
        const char* classId = "CEE5226F-0FCB-4DB0-B20F-5C8D4759B7C1";
        if (road == Road::ImagePlane || road == Road::ObjectObj) {
            resources += Resource(++id, "8EF34C74-3114-42db-B535-9D071B2EC65E", Property("Filename", 0, place + file));
        } else {
            // The FBX names "two.png" beside it: here the picture's name.
            std::string named = fbx;
            for (size_t at = named.find("two.png"); at != std::string::npos; at = named.find("two.png", at + 7))
                named.replace(at, 7, file);
            // Models are shared by file name: each copy has its own.
            const std::string model = place + "quad" + std::to_string(i) + ".fbx";
            files.push_back({model, named});
            const char* kind = road == Road::FbxScene ? "7AA023C0-21D1-4F0A-A756-FEFE7698E4FB"
                                                      : "00AE5BFB-9B31-4550-97E5-8A257EAB9B74";
            resources += Resource(++id, kind,
                                  Property("Filename", 0, model) +
                                      Property("Flip UVs", 1, shown[i].flip ? "1" : "0") +
                                      Property("Scene Scale", 1, "0.01"));
        }
        switch (road) {
        case Road::ImagePlane:
            classId = "240B6939-D204-40EF-83EF-DAC9AAFE79C5";
            attributes = Property("Image", 2, std::to_string(id)) + Property("Blend Mode", 1, "0");
            break;
        case Road::ObjectObj:
            attributes = Property("Object", 2, shown[i].flip ? "2" : "1");
            materials = "<GRP name=\"Materials\"><GRP name=\"Skin\">" + Property("Colour Texture", 2, std::to_string(id)) +
                        "</GRP></GRP>";
            break;
        case Road::ObjectFbx: attributes = Property("Object", 2, std::to_string(id)); break;
        case Road::FbxScene:
            classId = "323A7C44-458B-45A9-B568-61458E37AA3D";
            attributes = Property("Lightwave Scene", 2, std::to_string(id));
            break;
        }
        if (road != Road::ImagePlane && road != Road::FbxScene)
            attributes += Property("Layer Index", 1, "1") + Property("Culling Enabled", 1, "0") + Property("Lit", 1, "0");
        const std::string start = std::to_string(10 * i), end = std::to_string(10 * i + 10);
        links += "<ChildLink guid=\"" + Guid(i + 1) + "\"/>";
        effects += "<Effect classId=\"" + std::string(classId) + "\" name=\"Q" + std::to_string(i) + "\" guid=\"" +
                   Guid(i + 1) + "\"><Time><Segment start=\"" + start + "\" end=\"" + end +
                   "\"/></Time><PropertyManager><GRP name=\"Attributes\">" + attributes + "</GRP>" + materials +
                   "</PropertyManager></Effect>\n";
    }
    const std::string length = std::to_string(10 * shown.size() + 10);
    return "<Tessarine version=\"1\" isCompiledProject=\"1\">\n<Settings><EndBehavior value=\"0\"/></Settings>\n"
           "<ResourceManager numResources=\"" + std::to_string(id) + "\">\n" + resources +
           "</ResourceManager>\n<Scene name=\"Pictures\" progress=\"0\" id=\"1\">\n<Layer name=\"L\" expanded=\"1\" "
           "visible=\"1\" solo=\"0\" guid=\"" + Guid(0) + "\" colour=\"255\"><Time><Segment start=\"0\" end=\"" + length +
           "\" localOffset=\"0\" anchors=\"0\"/></Time>\n<Effect classId=\"D8716FA9-188C-4B31-BF77-BD48D6BF39B0\" "
           "name=\"Root Node\" guid=\"" + Guid(999) + "\"><Time><Segment start=\"0\" end=\"" + length +
           "\"/></Time><PropertyManager><GRP name=\"Attributes\">" +
           Property("Background Colour", 1, "1,0,1,1") + Property("Current Camera", 1, "0") +
           "</GRP><GRP name=\"Perspective Camera\">" + Property("Perspective Camera Position Z", 1, "-10") +
           Property("Perspective Camera Zoom", 1, "3.2") + "</GRP></PropertyManager>" + links + "</Effect>\n" + effects +
           "</Layer>\n</Scene>\n</Tessarine>\n";
}

class PlayerTextureOrientationPeerGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

TEST_F(PlayerTextureOrientationPeerGpuTest, EveryPictureShowsItsTopAboveOnEveryRoad)
{
    const std::string fbx = ReadFile(TestDataDir() + "/player/texture-orientation/quad.fbx");
    ASSERT_NE(fbx.find("two.png"), std::string::npos) << "Blender's quad names its texture";
    const struct {
        Road road;
        const char* name;
    } kRoads[] = {
        {Road::ImagePlane, "image-plane"},
        {Road::ObjectObj, "object-obj"},
        {Road::ObjectFbx, "object-fbx"},
        {Road::FbxScene, "fbx-scene"},
    };
    for (const auto& road : kRoads) {
        SCOPED_TRACE(road.name);
        std::vector<Shown> shown;
        for (const Picture& picture : kPictures) shown.push_back({&picture, false});
        // "Flip UVs" turns the picture over where a model carries it.
        if (road.road != Road::ImagePlane) shown.push_back({&kPictures[0], true});
        std::vector<std::pair<std::string, std::string>> files;
        const std::string document = Document(road.road, shown, fbx, files);
        files.push_back({"Tessarine.script", document});
        std::string options, output;
        for (size_t i = 0; i + 1 < shown.size(); ++i) options += " +automatedtestingalso " + std::to_string(FrameOf(i));
        const std::string last = PlayFilesToFrame(m_folder, road.name, files, FrameOf(shown.size() - 1), output, options);
        ASSERT_FALSE(last.empty()) << output;
        EXPECT_EQ(output.find("unable to"), std::string::npos) << output;
        for (size_t i = 0; i < shown.size(); ++i) {
            const Picture& picture = *shown[i].picture;
            SCOPED_TRACE(std::string(picture.kind) + (shown[i].flip ? ", Flip UVs" : ""));
            const std::string png = i + 1 == shown.size()
                                        ? last
                                        : m_folder.Disk(std::string("out-") + road.name + "/" + road.name + "-" +
                                                        std::to_string(FrameOf(i)) + ".png");
            const PlayedFrame frame = ReadPlayedFrame(png);
            int minY = frame.height, maxY = -1, minX = frame.width, maxX = -1;
            for (const auto& [x, y] : CoveredPixels(png)) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
            ASSERT_GT(maxY - minY, 8) << "the quad is drawn: " << png;
            const int x = (minX + maxX) / 2, quarter = (maxY - minY + 1) / 4;
            const Rgb top = frame.At(x, minY + quarter), bottom = frame.At(x, maxY - quarter);
            const Rgb& wantTop = shown[i].flip ? picture.bottom : picture.top;
            const Rgb& wantBottom = shown[i].flip ? picture.top : picture.bottom;
            EXPECT_TRUE(RgbNear(top, wantTop, 10)) << "top " << top << ", wanted " << wantTop;
            EXPECT_TRUE(RgbNear(bottom, wantBottom, 10)) << "bottom " << bottom << ", wanted " << wantBottom;
        }
    }
}

} // namespace
