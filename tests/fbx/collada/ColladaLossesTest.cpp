// What the COLLADA reader leaves out is said: one warning a kind and file, naming the count, the owners and what is
// read instead (<tristrips>, <trifans>, polygons with holes, <instance_node> of nodes outside <library_nodes>).
// A number the reader cannot read names itself, its element and its line (assimp-testmodels' earthCylindrical.DAE
// writes decimal commas); the file is still refused as corrupted.
#include "ColladaNodeReading.h"

#include "sdk/fbx/geometry/FbxMesh.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ColladaLossesTesting {

using namespace Tessarine::fbx;
using ColladaNodeReading::Document;
using ColladaNodeReading::Fixture;

class ColladaLossesTest : public Fixture {
protected:
    // How many messages of the last Load hold the text.
    int Count(const std::string& text) const
    {
        const std::vector<std::string> all = Messages();
        int count = 0;
        for (size_t i = firstMessage; i < all.size(); ++i) count += all[i].find(text) != std::string::npos;
        return count;
    }
    // The mesh on the node, or null.
    FbxMesh* MeshOf(const char* node) const
    {
        FbxNode* found = scene->GetRootNode()->FindChildByName(node, true);
        FbxNodeAttribute* attribute = found != nullptr ? found->GetNodeAttribute() : nullptr;
        return attribute != nullptr && attribute->Is(FbxMesh::StaticClassId()) ? static_cast<FbxMesh*>(attribute)
                                                                               : nullptr;
    }
};

const std::string kFourPoints = "<source id=\"P\"><float_array id=\"PA\" count=\"12\">0 0 0 1 0 0 0 1 0 1 1 0"
                                "</float_array><technique_common><accessor source=\"#PA\" count=\"4\" stride=\"3\"/>"
                                "</technique_common></source><vertices id=\"V\"><input semantic=\"POSITION\" "
                                "source=\"#P\"/></vertices>";

// A <geometry> of the four points and the primitives.
std::string Geometry(const std::string& id, const std::string& primitives, const std::string& name = "")
{
    return "<geometry id=\"" + id + "\"" + (name.empty() ? "" : " name=\"" + name + "\"") + "><mesh>" + kFourPoints
           + primitives + "</mesh></geometry>";
}

const std::string kTriangle = "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#V\" offset=\"0\"/>"
                              "<p>0 1 2</p></triangles>";
const std::string kStrip = "<tristrips count=\"2\"><input semantic=\"VERTEX\" source=\"#V\" offset=\"0\"/>"
                           "<p>0 1 2 3</p></tristrips>";
const std::string kFan = "<trifans count=\"2\"><input semantic=\"VERTEX\" source=\"#V\" offset=\"0\"/>"
                         "<p>0 1 3 2</p></trifans>";
const std::string kHoledSquare = "<polygons count=\"2\"><input semantic=\"VERTEX\" source=\"#V\" offset=\"0\"/>"
                                 "<p>0 1 3 2</p><ph><p>0 1 3 2</p><h>0 1 2</h></ph><ph><p>0 1 2</p><h>0 1 2</h></ph>"
                                 "</polygons>";

std::string Instance(const std::string& node, const std::string& geometry)
{
    return "<node id=\"" + node + "\"><instance_geometry url=\"#" + geometry + "\"/></node>";
}

// Each kind the reader leaves out is one warning over the whole file, whatever the number of elements and
// geometries; the primitives it reads are still read.
TEST_F(ColladaLossesTest, PrimitivesLeftOutAreSaidOnceAKind)
{
    struct Case {
        const char* what;
        std::string geometries;
        std::string nodes;
        std::vector<std::string> records;
        int polygons; // of node "A"
    };
    const Case cases[] = {
            {"one strip beside a triangle",
             Geometry("G", kStrip + kTriangle, "Cube"),
             Instance("A", "G"),
             {"Warning: COLLADA: 1 <tristrips> primitive of geometry \"Cube\" not read: only <polygons>, <polylist> "
              "and <triangles> are"},
             1},
            {"strips and fans of three geometries, one instanced twice",
             Geometry("G1", kStrip + kStrip + kFan + kTriangle) + Geometry("G2", kStrip) + Geometry("G3", kFan),
             Instance("A", "G1") + Instance("B", "G2") + Instance("C", "G3") + Instance("D", "G2"),
             {"Warning: COLLADA: 3 <tristrips> primitives of geometries \"G1\", \"G2\" not read: only <polygons>, "
              "<polylist> and <triangles> are",
              "Warning: COLLADA: 2 <trifans> primitives of geometries \"G1\", \"G3\" not read: only <polygons>, "
              "<polylist> and <triangles> are"},
             1},
            {"polygons with holes",
             Geometry("G", kHoledSquare),
             Instance("A", "G"),
             {"Warning: COLLADA: 2 <ph> polygons with holes of geometry \"G\" not read: only polygons without holes "
              "(<p>) are"},
             1},
            {"strips of five geometries: three are named",
             Geometry("G1", kStrip) + Geometry("G2", kStrip) + Geometry("G3", kStrip) + Geometry("G4", kStrip)
                     + Geometry("G5", kStrip + kTriangle),
             Instance("A", "G5") + Instance("B", "G1") + Instance("C", "G2") + Instance("D", "G3")
                     + Instance("E", "G4"),
             {"Warning: COLLADA: 5 <tristrips> primitives of geometries \"G5\", \"G1\", \"G2\" and 2 more not read: "
              "only <polygons>, <polylist> and <triangles> are"},
             1},
            {"nothing left out", Geometry("G", kTriangle), Instance("A", "G"), {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Load(
                ColladaNodeReading::Document(c.nodes, "<library_geometries>" + c.geometries + "</library_geometries>")))
                << AllMessages();
        for (const std::string& record : c.records) EXPECT_EQ(Count(record), 1) << record << "\n" << AllMessages();
        EXPECT_EQ(Count("COLLADA: "), int(c.records.size())) << AllMessages();
        ASSERT_NE(MeshOf("A"), nullptr);
        EXPECT_EQ(MeshOf("A")->GetPolygonCount(), c.polygons);
    }
}

// Only nodes of <library_nodes> are copied: an <instance_node> of a visual-scene node or of a node in another
// document is said (once for the file, naming the urls); one naming no node at all stays the unresolved reference
// it is, and one of a library node is copied without a word.
TEST_F(ColladaLossesTest, InstanceNodesOutsideTheLibraryAreSaid)
{
    const std::string library = "<library_nodes><node id=\"Part\"/></library_nodes>";
    ASSERT_TRUE(Load(ColladaNodeReading::Document(
            "<node id=\"Shown\"/>"
            "<node id=\"A\"><instance_node url=\"#Shown\"/><instance_node url=\"#Part\"/></node>"
            "<node id=\"B\"><instance_node url=\"#Shown\"/>"
            "<instance_node url=\"parts.dae#Wheel\"/><instance_node url=\"#Nowhere\"/></node>",
            library)))
            << AllMessages();
    EXPECT_EQ(Count("Warning: COLLADA: 3 <instance_node> elements naming \"#Shown\", \"parts.dae#Wheel\" not read: "
                    "only nodes of <library_nodes> are instanced"),
              1)
            << AllMessages();
    EXPECT_EQ(Count("COLLADA: "), 1) << AllMessages();
    EXPECT_EQ(Count("ERROR: No <node> element with ID \"Nowhere\" exists."), 1) << AllMessages();
    // A keeps its library copy only, B nothing.
    ASSERT_NE(Node("A"), nullptr);
    ASSERT_EQ(Node("A")->GetChildCount(), 1);
    EXPECT_STREQ(Node("A")->GetChild(0)->GetName(), "Part");
    ASSERT_NE(Node("B"), nullptr);
    EXPECT_EQ(Node("B")->GetChildCount(), 0);

    ASSERT_TRUE(Load(ColladaNodeReading::Document("<node id=\"A\"><instance_node url=\"#Part\"/></node>", library)))
            << AllMessages();
    EXPECT_EQ(Count("COLLADA: "), 0) << AllMessages();
}

std::string PeerModel(const char* name)
{
    std::ifstream in(std::string("/usr/share/assimp/models/Collada/") + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// assimp-testmodels' cube of six triangle strips: the cube's points are read, none of its strips, and the
// warning says so.
TEST_F(ColladaLossesTest, ThePeersTristripCubeSaysWhatIsLeftOut)
{
    const std::string cube = PeerModel("cube_tristrips.dae");
    ASSERT_FALSE(cube.empty());
    ASSERT_TRUE(Load(cube)) << AllMessages();
    EXPECT_EQ(Count("Warning: COLLADA: 1 <tristrips> primitive of geometry \"BlueSG\" not read: only <polygons>, "
                    "<polylist> and <triangles> are"),
              1)
            << AllMessages();
    FbxMesh* mesh = MeshOf("Box");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetControlPointsCount(), 24);
    EXPECT_EQ(mesh->GetPolygonCount(), 0);
}

// A token that is no number makes the file corrupted as before, and the error names the token, its element (with
// the element's id) and the line the token stands on, also past the first line of the element's text and past
// comments inside it. An array short of the values its accessor addresses is corrupted and names no token.
TEST_F(ColladaLossesTest, ANumberThatIsNoNumberNamesItsElementAndLine)
{
    struct Case {
        const char* what;
        std::string geometry;
        std::string record; // empty: no "is not a number" record at all
    };
    const std::string head = "<geometry id=\"G\"><mesh>\n";
    const std::string points = "<source id=\"P\"><float_array id=\"PA\" count=\"12\">0 0 0 1 0 0 0 1 0 1 1 0"
                               "</float_array><technique_common><accessor source=\"#PA\" count=\"4\" stride=\"3\"/>"
                               "</technique_common></source>\n";
    const std::string vertices = "<vertices id=\"V\"><input semantic=\"POSITION\" source=\"#P\"/></vertices>\n";
    const std::string tail = "</mesh></geometry>";
    const std::string vertex = "<input semantic=\"VERTEX\" source=\"#V\" offset=\"0\"/>";
    auto pointsOf = [&](const std::string& array) {
        return "<source id=\"P\"><float_array id=\"PA\" count=\"12\">" + array
               + "</float_array><technique_common><accessor source=\"#PA\" count=\"4\" stride=\"3\"/>"
                 "</technique_common></source>\n";
    };
    const std::string triangle = "<triangles count=\"1\">" + vertex + "<p>0 1 2</p></triangles>";
    const Case cases[] = {
            // Document() puts the libraries on the document's first line: the geometry's lines are 2, 3, ...
            {"a decimal comma in a float array, on its third line",
             head
                     + "<source id=\"P\"><float_array id=\"PA\" count=\"12\">0 0 0\n1 0 0\n0 1,5 0 1 1 0</float_array>"
                       "<technique_common><accessor source=\"#PA\" count=\"4\" stride=\"3\"/></technique_common>"
                       "</source>\n"
                     + vertices + "<triangles count=\"1\">" + vertex + "<p>0 1 2</p></triangles>" + tail,
             "ERROR: \"1,5\" in <float_array> \"PA\" at line 4 is not a number"},
            {"a word in a <p>",
             head + points + vertices + "<triangles count=\"1\">" + vertex + "\n<p>0\n1 two</p></triangles>" + tail,
             "ERROR: \"two\" in <p> at line 6 is not a number"},
            {"a fraction in a <vcount>",
             head + points + vertices + "<polylist count=\"1\">" + vertex
                     + "<vcount>3.5</vcount><p>0 1 2</p>"
                       "</polylist>"
                     + tail,
             "ERROR: \"3.5\" in <vcount> at line 4 is not a number"},
            // Texts split by comments read as one text; a <p>'s lines count the comment's line feeds too.
            {"a word in a <p> after a comment of two lines",
             head + points + vertices + "<triangles count=\"1\">" + vertex
                     + "\n<p>0 1<!-- one\ntwo -->\n2 x</p></triangles>" + tail,
             "ERROR: \"x\" in <p> at line 7 is not a number"},
            {"a decimal comma in a float array split by a comment",
             head + pointsOf("0 0 0<!-- c\n -->\n1 0 0\n0 1,5 0 1 1 0") + vertices + triangle + tail,
             "ERROR: \"1,5\" in <float_array> \"PA\" at line 4 is not a number"},
            // An array holding fewer values than its accessor addresses is corrupted without naming a token.
            {"a decimal comma in a float array one value short",
             head + pointsOf("0 0 0 1 0 0 0 1,5 0 1 1") + vertices + triangle + tail, ""},
            {"a float array one value short", head + pointsOf("0 0 0 1 0 0 0 1 0 1 1") + vertices + triangle + tail,
             ""},
            {"two numbers run together in a float array one token short",
             head + pointsOf("0 0 0 1 0 0 0 1 0 1 1-0") + vertices + triangle + tail, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Load(ColladaNodeReading::Document("<node id=\"A\"><instance_geometry url=\"#G\"/></node>",
                                                       "<library_geometries>" + c.geometry + "</library_geometries>")));
        EXPECT_EQ(status.GetCode(), 1);
        EXPECT_EQ(std::string(status.GetMessage())
                          .rfind("Corrupted data structure: /COLLADA/library_geometries/geometry \"G\"/mesh/", 0),
                  0u)
                << status.GetMessage();
        if (c.record.empty()) EXPECT_EQ(AllMessages().find("is not a number"), std::string::npos) << AllMessages();
        else EXPECT_EQ(Count(c.record), 1) << AllMessages();
    }
}

// The peer file written with decimal commas: refused as corrupted, and the error leads to its first comma.
TEST_F(ColladaLossesTest, ThePeersDecimalCommaFileNamesTheBadNumber)
{
    const std::string earth = PeerModel("earthCylindrical.DAE");
    ASSERT_FALSE(earth.empty());
    EXPECT_FALSE(Load(earth));
    EXPECT_EQ(status.GetCode(), 1);
    EXPECT_STREQ(status.GetMessage(),
                 "Corrupted data structure: /COLLADA/library_geometries/geometry \"Sphere01-lib\"/mesh/"
                 "source \"Sphere01-lib-Position\" at line 76: the positions do not hold 3 numbers each");
    EXPECT_EQ(Count("ERROR: \"0,000000\" in <float_array> \"Sphere01-lib-Position-array\" at line 78 is not a number"),
              1)
            << AllMessages();
    // Line 78 is the array's first line of numbers.
    std::istringstream lines(earth);
    std::string line;
    for (int i = 0; i < 78; ++i) std::getline(lines, line);
    EXPECT_EQ(line.rfind("0,000000 ", 0), 0u) << line;
}

} // namespace ColladaLossesTesting
