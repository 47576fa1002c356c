// Closed surfaces drawn without the faces behind them. One document is
// played twice at 96 x 64: with closed boxes, and with each box opened by
// one more triangle of no area (it covers no pixel, but two of its edges
// are met only one way, so nothing of that box may be left out). Before the
// camera stand three turned cubes, flat-shaded by their own normals: a plain
// one, one mirrored by its node's scale and one wound inside out; round the
// camera stands a room whose every face is turned away from it. The two
// frames must be the same pixels: leaving out the wrong faces shows a cube's
// inside, and leaving out the room's (the camera is inside its bounds) the
// background. The closed document's log says hidden faces were left out; the
// open one's does not.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

// A box from lo to hi: its eight corners and six faces wound out (or in),
// each face's corners naming its own outward (or inward) normal. An open box
// has one more triangle, of no area, on the edge from its first corner to
// its second: it covers no pixel, but its edges are met only one way.
std::string BoxObj(const std::array<float, 3>& lo, const std::array<float, 3>& hi, bool inward, bool open)
{
    std::ostringstream obj;
    for (int corner = 0; corner < 8; ++corner)
        obj << "v " << ((corner & 1) ? hi[0] : lo[0]) << ' ' << ((corner & 2) ? hi[1] : lo[1]) << ' '
            << ((corner & 4) ? hi[2] : lo[2]) << '\n';
    obj << "v " << (lo[0] + hi[0]) / 2 << ' ' << lo[1] << ' ' << lo[2] << '\n';
    // -x, +x, -y, +y, -z, +z: corners counterclockwise seen from outside.
    const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    const char* const normals[2][6] = {{"-1 0 0", "1 0 0", "0 -1 0", "0 1 0", "0 0 -1", "0 0 1"},
                                       {"1 0 0", "-1 0 0", "0 1 0", "0 -1 0", "0 0 1", "0 0 -1"}};
    for (int f = 0; f < 6; ++f) obj << "vn " << normals[inward][f] << '\n';
    for (int f = 0; f < 6; ++f) {
        obj << 'f';
        for (int k = 0; k < 4; ++k) obj << ' ' << faces[f][inward ? 3 - k : k] + 1 << "//" << f + 1;
        obj << '\n';
    }
    if (open) obj << "f 1//3 9//3 2//3\n";
    return obj.str();
}

std::string ObjectResource(int id, const std::string& file)
{
    return "<Resource id=\"" + std::to_string(id) +
           "\" classId=\"00AE5BFB-9B31-4550-97E5-8A257EAB9B74\"><PropertyManager><GRP name=\"\" expand=\"1\">"
           "<PRP name=\"Filename\" propertyType=\"0\" numChannels=\"1\" value=\"scenes\\" +
           file +
           "\"/><PRP name=\"Retain Vertex Data\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>"
           "<PRP name=\"Unweld Vertices\" propertyType=\"1\" numChannels=\"1\" value=\"0\"/>"
           "<PRP name=\"Triangulate\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>"
           "<PRP name=\"Scene Scale\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>"
           "</GRP></PropertyManager></Resource>\n";
}

std::string Number(const char* name, const std::string& value)
{
    return "<PRP name=\"" + std::string(name) + "\" propertyType=\"1\" numChannels=\"" +
           std::to_string(1 + std::count(value.begin(), value.end(), ',')) + "\" value=\"" + value + "\"/>";
}

std::string Guid(int node)
{
    return "6e2f0b31-4b5c-4d6e-8f70-81b2c3d4e5" + std::to_string(10 + node);
}

// A node with its transform's and attributes' properties (and any other
// groups and children, written as they stand).
std::string Node(const char* classId, const std::string& name, int node, const std::string& transform,
                 const std::string& attributes, const std::string& more = "")
{
    return "<Effect classId=\"" + std::string(classId) + "\" name=\"" + name + "\" guid=\"" + Guid(node) +
           "\" rect=\"0 0 130 22\"><Time><Segment start=\"0\" end=\"1000\"/></Time><PropertyManager>"
           "<GRP name=\"Transform\">" +
           transform + "</GRP><GRP name=\"Attributes\">" + attributes + "</GRP>" + more + "</Effect>\n";
}

std::string ObjectNode(int node, const std::string& name, int resource, const std::string& transform)
{
    return Node("CEE5226F-0FCB-4DB0-B20F-5C8D4759B7C1", name, node, transform,
                "<PRP name=\"Object\" propertyType=\"2\" numChannels=\"1\" value=\"" + std::to_string(resource) +
                    "\"/>" + Number("Layer Index", "1") + Number("Culling Enabled", "0"),
                "</PropertyManager>");
}

std::string Document()
{
    std::string children = "<CLS>";
    for (int node = 1; node <= 5; ++node) children += "<ChildLink guid=\"" + Guid(node) + "\" subNodeId=\"\"/>";
    children += "</CLS>";
    const std::string turned = Number("Rotation Heading", "35") + Number("Rotation Pitch", "25");
    const std::string nodes =
        Node("D8716FA9-188C-4B31-BF77-BD48D6BF39B0", "Root Node", 0, "",
             Number("Background Colour", "1,0,1,1") + Number("Clear Screen Enabled", "1") +
                 Number("Deferred Rendering", "0") + Number("Current Camera", "0"),
             "<GRP name=\"Perspective Camera\">" + Number("Perspective Camera Position Z", "-10") +
                 Number("Perspective Camera Zoom", "3.2") + "</GRP></PropertyManager>" + children) +
        Node("EF1B8544-7F83-4076-AF2E-30A21CDF6608", "Sun", 1, Number("Rotation Heading", "30") +
             Number("Rotation Pitch", "40"), Number("Colour", "1,1,1,1") + Number("Brightness", "1"),
             "</PropertyManager>") +
        ObjectNode(2, "Plain", 1, Number("Position X", "-1.3") + turned) +
        ObjectNode(3, "Mirrored", 1, turned + Number("Scale X", "-1")) +
        ObjectNode(4, "Inside Out", 2, Number("Position X", "1.3") + turned) + ObjectNode(5, "Room", 3, "");
    return "<Tessarine version=\"1\" isCompiledProject=\"1\">\n<Settings><EndBehavior value=\"0\"/></Settings>\n"
           "<ResourceManager numResources=\"3\">\n" +
           ObjectResource(1, "cube.obj") + ObjectResource(2, "inside-out.obj") + ObjectResource(3, "room.obj") +
           "</ResourceManager>\n<Scene name=\"Scene\" progress=\"0\" id=\"1\"><Layer name=\"Cubes\" expanded=\"1\" "
           "visible=\"1\" solo=\"0\" guid=\"6e2f0b31-4b5c-4d6e-8f70-81b2c3d4e500\" colour=\"255\"><Time><Segment "
           "start=\"0\" end=\"1000\" localOffset=\"0\" anchors=\"0\"/></Time>\n" +
           nodes + "</Layer></Scene>\n</Tessarine>\n";
}

} // namespace

TEST(PlayerClosedSurfaceGpuTest, ClosedSurfacesDrawTheSamePixelsWithoutTheirHiddenFaces)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string document = Document();
    const std::array<float, 3> lo{-0.5f, -0.5f, -0.5f}, hi{0.5f, 0.5f, 0.5f};
    const std::array<float, 3> roomLo{-12, -12, -20}, roomHi{12, 12, 8};
    std::string outputs[2], frames[2];
    for (int open = 0; open < 2; ++open) {
        frames[open] = PlayFilesToFrame(folder, open ? "open" : "closed",
                                        {{"Tessarine.script", document},
                                         {"scenes/cube.obj", BoxObj(lo, hi, false, open)},
                                         {"scenes/inside-out.obj", BoxObj(lo, hi, true, open)},
                                         {"scenes/room.obj", BoxObj(roomLo, roomHi, false, open)}},
                                        0, outputs[open], " +width 96 +height 64");
        ASSERT_FALSE(frames[open].empty()) << outputs[open];
    }
    const std::string note = "draws of closed surfaces seen from outside leave out the faces behind them";
    EXPECT_NE(outputs[0].find(note), std::string::npos) << outputs[0];
    EXPECT_EQ(outputs[1].find(note), std::string::npos) << outputs[1];
    const std::vector<FramePixel> closed = ReadFramePixels(frames[0]), open = ReadFramePixels(frames[1]);
    ASSERT_EQ(closed.size(), open.size());
    // The room's far walls cover the whole frame (no background shows).
    EXPECT_EQ(CoveredPixels(frames[0]).size(), closed.size()) << outputs[0];
    int differing = 0;
    for (size_t i = 0; i < closed.size(); ++i) differing += !RgbNear(closed[i].colour, open[i].colour, 1);
    EXPECT_EQ(differing, 0) << frames[0] << " against " << frames[1];
}
