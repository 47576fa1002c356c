// The DXF reader: the ezdxf drawings of tests/data/dxf read by layer, by entity and as one block (layers, colours,
// welding, windings, polyfaces, inserts and their placement), the bounds on block insertion (a self-inserting block,
// doubling inserts), colour numbers above 255, face indices outside their polyface, truncated and odd files, the
// colour table, and the registry entry.
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxMemoryFile.h"
#include "sdk/fbx/dxf/FbxDxfFormats.h"
#include "sdk/fbx/dxf/FbxFileReaderDxf.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxUserNotification.h"
#include "sdk/fbx/shading/FbxSurfaceLambert.h"

#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace DxfReaderTests {

// A drawing from "code value|code value|..." (the value is everything after the first blank).
std::string Drawing(const std::string& pairs, const char* newline = "\n")
{
    std::string out;
    std::istringstream in(pairs);
    std::string pair;
    while (std::getline(in, pair, '|')) {
        const size_t blank = pair.find(' ');
        out += pair.substr(0, blank) + newline + (blank == std::string::npos ? "" : pair.substr(blank + 1)) + newline;
    }
    return out;
}

std::string Fixture(const std::string& name)
{
    std::ifstream in(TessTest::TestDataDir() + "/dxf/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A point as the scene stores it, with the drawing's (x, y, z).
struct P {
    double x, y, z;
};

class DxfRead : public testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        report = std::make_unique<FbxUserNotification>(manager, FbxText(), FbxText());
        report->Initialize();
        manager->SetNotificationTarget(report.get());
        settings = FbxIOSettings::Create(manager, "IOSRoot");
        FillDxfReaderSettings(*settings);
    }
    void TearDown() override
    {
        reader.reset();
        manager->SetNotificationTarget(nullptr);
        report.reset();
        manager->Destroy();
    }

    // Reads the text into a new scene with the options; the Read result.
    bool Load(const std::string& text, int derivation = 0, bool reference = true, bool weld = true, int maxInserts = 0)
    {
        EXPECT_TRUE(settings->SetEnumOption(FbxFileReaderDxf::kOptionObjectDerivation, derivation) || derivation > 2);
        settings->SetBoolOption(FbxFileReaderDxf::kOptionReferenceNode, reference);
        settings->SetBoolOption(FbxFileReaderDxf::kOptionWeldVertices, weld);
        status.Clear();
        // A fresh report: it keeps each text once.
        manager->SetNotificationTarget(nullptr);
        report = std::make_unique<FbxUserNotification>(manager, FbxText(), FbxText());
        report->Initialize();
        manager->SetNotificationTarget(report.get());
        scene = FbxScene::Create(manager, "scene");
        reader = std::make_unique<FbxFileReaderDxf>(*manager, 0, &status);
        reader->SetIOSettingsObject(settings);
        if (maxInserts > 0) reader->SetInsertLimits(maxInserts, int64_t(1) << 30);
        firstMessage = Messages().size();
        EXPECT_TRUE(reader->OpenMemory(text.data(), text.size()));
        return reader->Read(scene);
    }

    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out;
        FbxNotificationEntry* entry = report->GetEntryById(FbxUserNotification::eFileIONotify);
        if (!entry) return out;
        for (int32_t i = 0; i < entry->GetDetailCount(); ++i) out.emplace_back(entry->GetDetail(i)->GetChars());
        return out;
    }
    bool Reported(const std::string& text) const
    {
        const std::vector<std::string> all = Messages();
        for (size_t i = firstMessage; i < all.size(); ++i)
            if (all[i].find(text) != std::string::npos) return true;
        return false;
    }

    FbxNode* Top() const
    {
        FbxNode* root = scene->GetRootNode();
        FbxNode* reference = root->FindChildByName("Fbx_Root", false);
        return reference ? reference : root;
    }
    // The names of the top node's children, in order.
    std::vector<std::string> ChildNames(FbxNode* node = nullptr) const
    {
        if (!node) node = Top();
        std::vector<std::string> out;
        for (int32_t i = 0; i < node->GetChildCount(false); ++i) out.emplace_back(node->GetChild(i)->GetName());
        return out;
    }
    FbxNode* Node(const char* name) const { return scene->GetRootNode()->FindChildByName(name, true); }
    FbxMesh* Mesh(const char* name) const
    {
        FbxNode* node = Node(name);
        return node ? node->GetMesh() : nullptr;
    }
    // The corners of a polygon in the drawing's frame (the scene holds (x, z, -y)).
    static std::vector<std::vector<double>> Polygon(const FbxMesh* mesh, int32_t polygon)
    {
        std::vector<std::vector<double>> out;
        for (int32_t k = 0; k < mesh->PolygonSize(polygon); ++k) {
            const FbxVec4d p = mesh->GetControlPointAt(mesh->GetPolygonVertex(polygon, k));
            out.push_back({p.x, -p.z, p.y});
        }
        return out;
    }
    // The diffuse colour of the material of a polygon.
    static std::vector<double> PolygonColour(FbxNode* node, int32_t polygon)
    {
        const FbxMesh* mesh = node->GetMesh();
        const FbxMaterialChannel* element = mesh->GetLayer(0) ? mesh->GetLayer(0)->GetMaterials() : nullptr;
        if (!element) return {};
        int32_t index = -1;
        element->GetIndexArray()->GetAt(polygon, &index, kFbxInt32Type);
        const FbxObject* material = index >= 0 ? node->GetMaterial(index) : nullptr;
        if (!material) return {};
        double rgb[3];
        material->FindProperty("DiffuseColor").GetDouble3(rgb);
        return {rgb[0], rgb[1], rgb[2]};
    }
    static std::vector<double> Vec(const FbxDouble3Property& property)
    {
        double v[3];
        property.Get(v);
        return {v[0], v[1], v[2]};
    }

    FbxManager* manager = nullptr;
    std::unique_ptr<FbxUserNotification> report;
    FbxIOSettings* settings = nullptr;
    FbxErrorState status;
    FbxScene* scene = nullptr;
    std::unique_ptr<FbxFileReaderDxf> reader;
    size_t firstMessage = 0;
};

using V = std::vector<double>;
using Corners = std::vector<std::vector<double>>;

// ezdxf's layers.dxf, one node per layer: the layer table's colours (one layer off), colours by layer and above
// 255 resolved through the layer, 3DFACE corners welded, triangles from a repeated fourth and a repeated first
// corner, the polyface's face colours, names with blanks kept whole, and the file's winding.
TEST_F(DxfRead, EzdxfLayersByLayer)
{
    ASSERT_TRUE(Load(Fixture("layers.dxf"))) << status.GetMessage();
    EXPECT_EQ(ChildNames(), (std::vector<std::string>{"Glass", "Hidden", "Wall", "Wall A"}));
    const double rotation[3] = {90, 0, 0};
    EXPECT_EQ(Vec(Node("Fbx_Root")->LclRotation), V(rotation, rotation + 3));

    FbxMesh* wall = Mesh("Wall");
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->GetControlPointsCount(), 12);
    ASSERT_EQ(wall->GetPolygonCount(), 4);
    EXPECT_EQ(Polygon(wall, 0), (Corners{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    EXPECT_EQ(Polygon(wall, 1), (Corners{{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}}));
    EXPECT_EQ(Polygon(wall, 2), (Corners{{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}));
    EXPECT_EQ(Polygon(wall, 3), (Corners{{5, 5, 5}, {6, 5, 5}, {6, 6, 5}}));
    // No colour and 256 are the layer's red; 3 is green.
    EXPECT_EQ(PolygonColour(Node("Wall"), 0), (V{1, 0, 0}));
    EXPECT_EQ(PolygonColour(Node("Wall"), 1), (V{0, 1, 0}));
    EXPECT_EQ(PolygonColour(Node("Wall"), 2), (V{1, 0, 0}));

    // Switched off: hidden, and 257 takes the layer's colour 3.
    EXPECT_FALSE(Node("Hidden")->GetVisibility());
    bool shown = true;
    Node("Hidden")->Show.Get(shown);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(Node("Wall")->GetVisibility());
    EXPECT_EQ(PolygonColour(Node("Hidden"), 0), (V{0, 1, 0}));
    EXPECT_EQ(PolygonColour(Node("Wall A"), 0), (V{1, 1, 0}));

    // The polyface: its own vertices, face colours 6 and the layer's 5; the LINE on the layer adds nothing.
    FbxMesh* glass = Mesh("Glass");
    ASSERT_NE(glass, nullptr);
    ASSERT_EQ(glass->GetPolygonCount(), 2);
    EXPECT_EQ(Polygon(glass, 0), (Corners{{0, 0, 3}, {1, 0, 3}, {1, 1, 3}, {0, 1, 3}}));
    EXPECT_EQ(Polygon(glass, 1), (Corners{{1, 0, 3}, {2, 0, 3}, {1, 1, 3}}));
    EXPECT_EQ(PolygonColour(Node("Glass"), 0), (V{1, 0, 1}));
    EXPECT_EQ(PolygonColour(Node("Glass"), 1), (V{0, 0, 1}));
    // One material per colour number for the whole import.
    EXPECT_EQ(Node("Wall")->GetMaterial(1), Node("Hidden")->GetMaterial(0));
}

// The same drawing one node per entity (windings reversed, names numbered) and as one block node, without the
// reference node and without welding.
TEST_F(DxfRead, EzdxfLayersByEntityAndBlock)
{
    ASSERT_TRUE(Load(Fixture("layers.dxf"), FbxFileReaderDxf::ByEntity, false)) << status.GetMessage();
    EXPECT_EQ(Node("Fbx_Root"), nullptr);
    EXPECT_EQ(ChildNames(),
              (std::vector<std::string>{"3DFACE", "3DFACE1", "3DFACE2", "3DFACE3", "3DFACE4", "3DFACE5", "POLYLINE"}));
    EXPECT_EQ(Polygon(Mesh("3DFACE"), 0), (Corners{{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}));
    EXPECT_EQ(Polygon(Mesh("POLYLINE"), 1), (Corners{{1, 1, 3}, {2, 0, 3}, {1, 0, 3}}));
    EXPECT_EQ(PolygonColour(Node("3DFACE1"), 0), (V{0, 1, 0}));

    ASSERT_TRUE(Load(Fixture("layers.dxf"), FbxFileReaderDxf::ByBlock, true, false)) << status.GetMessage();
    EXPECT_EQ(ChildNames(), (std::vector<std::string>{"ENTITIES"}));
    FbxMesh* all = Mesh("ENTITIES");
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->GetPolygonCount(), 8);
    // Without welding every 3DFACE corner is a vertex of its own: 4 + 4 + 3 + 3 + 4 + 4, and the polyface's 5.
    EXPECT_EQ(all->GetControlPointsCount(), 27);
}

// ezdxf's blocks.dxf: inserts placed from the base point, scaled and turned; a block that inserts itself and a
// chain of blocks that each insert the one before twice are bounded and reported; the rest is read.
TEST_F(DxfRead, EzdxfBlocksAndBoundedInserts)
{
    for (int derivation : {FbxFileReaderDxf::ByLayer, FbxFileReaderDxf::ByEntity, FbxFileReaderDxf::ByBlock}) {
        SCOPED_TRACE(derivation);
        EXPECT_FALSE(Load(Fixture("blocks.dxf"), derivation, true, true, 3000));
        // The status names the line of the insertion refused last, and why.
        EXPECT_STREQ(status.GetMessage(),
                     "Corrupted data structure: line 4,247: The drawing's block insertions exceed "
                     "3000 nodes or the text they may read again; block \"D23\" and the "
                     "insertions after it are skipped.");
        EXPECT_TRUE(Reported("Block \"Loop\" inserts itself")) << (Messages().empty() ? "" : Messages().back());
        EXPECT_TRUE(Reported("exceed 3000 nodes"));

        FbxNode* bolt = Node("Bolt");
        ASSERT_NE(bolt, nullptr);
        EXPECT_EQ(Vec(bolt->LclTranslation), (V{4, 0, 0}));
        EXPECT_EQ(Polygon(bolt->GetMesh(), 0), (Corners{{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}}));
        FbxNode* turned = Node("Bolt1");
        ASSERT_NE(turned, nullptr);
        EXPECT_EQ(Vec(turned->LclTranslation), (V{-1, 0, -2}));
        EXPECT_EQ(Vec(turned->LclScaling), (V{2, 4, 3}));
        EXPECT_EQ(Vec(turned->LclRotation), (V{0, 30, 0}));

        // The looping block is read once, without a copy of itself inside.
        FbxNode* loop = Node("Loop");
        ASSERT_NE(loop, nullptr);
        EXPECT_NE(loop->GetMesh(), nullptr);
        EXPECT_EQ(loop->GetChildCount(false), 0);
        EXPECT_EQ(Node("Loop1"), nullptr);

        // The doubling chain stops at the node bound; what follows the inserts is still read.
        FbxNode* chain = Node("D24");
        ASSERT_NE(chain, nullptr);
        EXPECT_LE(chain->GetChildCount(true), 3000);
        EXPECT_GE(chain->GetChildCount(true), 2000);
        if (derivation == FbxFileReaderDxf::ByLayer) {
            EXPECT_NE(Node("After"), nullptr);
        }
    }
}

// Blender 3.4's io_export_dxf: a cube of size 2 at (2, 0, 1) and a plane scaled by 3, as 3DFACEs (triangles, on
// layer "0") and as polyface meshes; both read to the same corners.
TEST_F(DxfRead, BlenderExports)
{
    struct Bounds {
        double low[3] = {1e300, 1e300, 1e300};
        double high[3] = {-1e300, -1e300, -1e300};
        void Add(const FbxMesh* mesh)
        {
            for (int32_t p = 0; p < mesh->GetPolygonCount(); ++p)
                for (const std::vector<double>& c : Polygon(mesh, p))
                    for (int k = 0; k < 3; ++k) {
                        low[k] = std::min(low[k], c[size_t(k)]);
                        high[k] = std::max(high[k], c[size_t(k)]);
                    }
        }
    };
    ASSERT_TRUE(Load(Fixture("blender_3dfaces.dxf"))) << status.GetMessage();
    EXPECT_EQ(ChildNames(), (std::vector<std::string>{"0"}));
    FbxMesh* faces = Mesh("0");
    ASSERT_NE(faces, nullptr);
    EXPECT_EQ(faces->GetPolygonCount(), 14);
    // Welded: the cube's 8 corners and the plane's 4.
    EXPECT_EQ(faces->GetControlPointsCount(), 12);

    ASSERT_TRUE(Load(Fixture("blender_polyface.dxf"), FbxFileReaderDxf::ByEntity)) << status.GetMessage();
    EXPECT_EQ(ChildNames(), (std::vector<std::string>{"POLYLINE", "POLYLINE1"}));
    Bounds cube, plane;
    cube.Add(Mesh("POLYLINE"));
    plane.Add(Mesh("POLYLINE1"));
    EXPECT_EQ(V(cube.low, cube.low + 3), (V{1, -1, 0}));
    EXPECT_EQ(V(cube.high, cube.high + 3), (V{3, 1, 2}));
    EXPECT_EQ(V(plane.low, plane.low + 3), (V{-3, -3, 0}));
    EXPECT_EQ(V(plane.high, plane.high + 3), (V{3, 3, 0}));
    EXPECT_EQ(Mesh("POLYLINE")->GetControlPointsCount(), 8);
}

// Hand-made drawings: each case reads a small file and checks one outcome.
TEST_F(DxfRead, SmallDrawings)
{
    const std::string header = "0 SECTION|2 TABLES|0 TABLE|2 LAYER|0 LAYER|2 L|62 -4|0 ENDTAB|0 ENDSEC|";
    const std::string tri = "0 3DFACE|8 L|10 0|20 0|30 0|11 1|21 0|31 0|12 0|22 1|32 0|13 0|23 1|33 0|";
    // A polyface on layer L: four vertices and two faces, the second naming vertex 9 of 4.
    auto polyface = [](const char* colour, const char* index) {
        return std::string("0 POLYLINE|8 L|66 1|70 64|71 4|72 2|")
               + "0 VERTEX|10 0|20 0|30 0|70 192|0 VERTEX|10 1|20 0|30 0|70 192|"
               + "0 VERTEX|10 1|20 1|30 0|70 192|0 VERTEX|10 0|20 1|30 0|70 192|" + "0 VERTEX|62 " + colour
               + "|70 128|71 1|72 2|73 3|74 4|" + "0 VERTEX|70 128|71 1|72 -3|73 " + index + "|0 SEQEND|";
    };
    struct Case {
        const char* what;
        std::string text;
        int derivation;
        bool result;
        int32_t polygons; // of node "L" (ByLayer) or the first child; -1: no node below the top
        int32_t statusCode;
        // The layer table switches L off (-4): its colour 4 serves faces by layer and numbers outside 1..255.
        bool layerOff = false;
        // The last line ends without a line feed.
        bool noFinalNewline = false;
    };
    const Case cases[] = {
            {"no ENTITIES section, EOF", "0 SECTION|2 HEADER|0 ENDSEC|0 EOF", 0, true, -1, 0},
            {"EOF under any code", "999 comment|5 EOF|0 SECTION|2 ENTITIES|" + tri + "0 ENDSEC|0 EOF", 0, true, -1, 0},
            {"truncated entities", "0 SECTION|2 ENTITIES|" + tri, 0, false, -1, 7},
            {"truncated inside a face", "0 SECTION|2 ENTITIES|0 3DFACE|8 L|10", 1, false, -1, 7},
            {"layer colour for 0 and 256", header + "0 SECTION|2 ENTITIES|" + polyface("256", "4") + "0 ENDSEC|0 EOF",
             0, true, 2, 0, true},
            {"face index outside its polyface",
             header + "0 SECTION|2 ENTITIES|" + polyface("1000", "9") + "0 ENDSEC|0 EOF", 0, true, 1, 4, true},
            {"face index outside, by entity", "0 SECTION|2 ENTITIES|" + polyface("3", "9") + "0 ENDSEC|0 EOF", 1, true,
             1, 4},
            {"face index outside, in a block", "0 SECTION|2 ENTITIES|" + polyface("3", "-9") + "0 ENDSEC|0 EOF", 2,
             true, 1, 4},
            {"huge face index", "0 SECTION|2 ENTITIES|" + polyface("3", "2147483647") + "0 ENDSEC|0 EOF", 1, true, 1,
             4},
            {"no line feed at the end", "0 SECTION|2 ENTITIES|" + tri + "0 ENDSEC|0 EOF", 0, true, 1, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = Drawing(c.text);
        if (c.noFinalNewline) text.pop_back();
        const bool result = Load(text, c.derivation);
        EXPECT_EQ(result, c.result) << status.GetMessage();
        EXPECT_EQ(status.GetCode(), c.statusCode) << status.GetMessage();
        FbxNode* top = Top();
        if (c.polygons < 0) {
            if (std::string(c.what) != "EOF under any code") continue;
            EXPECT_EQ(top->GetChildCount(false), 0);
            continue;
        }
        ASSERT_GE(top->GetChildCount(false), 1);
        FbxNode* node = top->GetChild(0);
        ASSERT_NE(node->GetMesh(), nullptr);
        EXPECT_EQ(node->GetMesh()->GetPolygonCount(), c.polygons);
        if (c.layerOff) {
            EXPECT_EQ(PolygonColour(node, 0), (V{0, 1, 1}));
            EXPECT_FALSE(node->GetVisibility());
        }
    }
    // The messages say where: the polyface whose faces were dropped (its "0 POLYLINE" on line 5), and where a
    // truncated read stopped (the line after the last of 16 pairs). A drawing read from memory has no file name to
    // give.
    ASSERT_TRUE(Load(Drawing("0 SECTION|2 ENTITIES|" + polyface("3", "9") + "0 ENDSEC|0 EOF"), 1));
    EXPECT_STREQ(status.GetMessage(),
                 "Index out of range: line 5: 1 faces of the polyface name a vertex it does not have; dropped");
    EXPECT_FALSE(Load(Drawing("0 SECTION|2 ENTITIES|" + tri), 0));
    EXPECT_STREQ(status.GetMessage(), "Corrupted data structure: line 33");
}

// A group code line that holds no number (a line lost or added, a value where a code should stand) refuses the
// read at that pair: the message names its line and its text, and nothing after it is read. Blanks around a
// code are fine.
TEST_F(DxfRead, GroupCodesThatAreNoNumbersAreRefusedWhereTheyStand)
{
    const std::string tri = "0 3DFACE|8 L|10 0|20 0|30 0|11 1|21 0|31 0|12 0|22 1|32 0|13 0|23 1|33 0|";
    const std::string faces = "0 SECTION|2 ENTITIES|" + tri;
    struct Case {
        const char* what;
        std::string text;
        const char* message; // empty: read
    };
    // The first face ends on line 32.
    const Case cases[] = {
        {"a layer name for a code", faces + "0 3DFACE|L 10|" + tri + "0 ENDSEC|0 EOF",
         "Corrupted data structure: line 35: the group code \"L\" is not a number"},
        {"a coordinate for a code", faces + "0.5 3DFACE|" + tri + "0 ENDSEC|0 EOF",
         "Corrupted data structure: line 33: the group code \"0.5\" is not a number"},
        {"a number with text after it", faces + "10x 0|0 ENDSEC|0 EOF",
         "Corrupted data structure: line 33: the group code \"10x\" is not a number"},
        {"an empty code line", faces + " 0|0 ENDSEC|0 EOF",
         "Corrupted data structure: line 33: the group code \"\" is not a number"},
        {"in the tables", "0 SECTION|2 TABLES|0 TABLE|2 LAYER|O LAYER|0 ENDTAB|0 ENDSEC|" + faces + "0 ENDSEC|0 EOF",
         "Corrupted data structure: line 9: the group code \"O\" is not a number"},
        {"blanks around codes", faces, ""},
    };
    for (int derivation = 0; derivation < 3; ++derivation) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", derivation " + std::to_string(derivation));
            const bool blanks = *c.message == '\0';
            const bool read = Load(Drawing(c.text) + (blanks ? "  0 \nENDSEC\n\t0\t\nEOF\n" : ""), derivation);
            EXPECT_EQ(read, *c.message == '\0');
            EXPECT_STREQ(status.GetMessage(), *c.message == '\0' ? "" : c.message);
            // Said by the refusal alone, not again in the notification report.
            EXPECT_FALSE(Reported("is not a number"));
        }
    }
}

// 3DFACEs that repeat corners: any one pair of equal corners (within 1e-6) leaves the triangle of the other three
// in the file's order, whichever two they are; fewer than three distinct corners drop the face.
TEST_F(DxfRead, RepeatedCornersLeaveTriangles)
{
    const P a{0, 0, 0}, b{1, 0, 0}, c{1, 1, 0}, d{0, 1, 0};
    struct Case {
        const char* what;
        std::vector<P> corners; // three: no fourth corner given
        Corners expected;       // empty: dropped
    };
    const Case cases[] = {
            {"four distinct", {a, b, c, d}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
            {"three given", {a, b, c}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}},
            {"fourth repeats third", {a, b, c, c}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}},
            {"first repeats second", {a, a, c, d}, {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
            {"second repeats third", {a, b, b, d}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
            {"third repeats first", {a, b, a, d}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
            {"fourth repeats first", {a, b, c, a}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}},
            {"fourth repeats second", {a, b, c, b}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}},
            {"within 1e-6", {a, {5e-7, 0, 0}, c, d}, {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
            {"two pairs", {a, a, c, c}, {}},
            {"three equal", {a, a, a, d}, {}},
            {"all equal", {b, b, b, b}, {}},
            {"three given, two equal", {a, b, b}, {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        std::string face = "0 3DFACE|8 L|";
        for (size_t k = 0; k < row.corners.size(); ++k) {
            const P& p = row.corners[k];
            const std::string i = std::to_string(k);
            face += "1" + i + " " + std::to_string(p.x) + "|2" + i + " " + std::to_string(p.y) + "|3" + i + " "
                    + std::to_string(p.z) + "|";
        }
        for (int derivation : {FbxFileReaderDxf::ByLayer, FbxFileReaderDxf::ByEntity}) {
            ASSERT_TRUE(Load(Drawing("0 SECTION|2 ENTITIES|" + face + "0 ENDSEC|0 EOF"), derivation));
            FbxMesh* mesh = Mesh(derivation == FbxFileReaderDxf::ByLayer ? "L" : "3DFACE");
            if (row.expected.empty()) {
                EXPECT_EQ(mesh, nullptr);
                continue;
            }
            ASSERT_NE(mesh, nullptr);
            ASSERT_EQ(mesh->GetPolygonCount(), 1);
            Corners corners = Polygon(mesh, 0);
            // One node per entity holds the corners reversed.
            if (derivation == FbxFileReaderDxf::ByEntity) std::reverse(corners.begin(), corners.end());
            EXPECT_EQ(corners, row.expected) << derivation;
        }
    }
}

// LightWave's egg of assimp's test models: 288 3DFACEs on layer 0, 48 of them the poles' triangles written with the
// first corner repeated. ezdxf 0.18 reads 240 faces of four distinct corners and 48 of three; welded, every edge
// then joins two faces: both caps are closed.
TEST_F(DxfRead, PinkEggFromLightWaveIsClosed)
{
    std::ifstream in("/usr/share/assimp/models/DXF/PinkEggFromLW.dxf", std::ios::binary);
    ASSERT_TRUE(in) << "assimp-testmodels is installed by scripts/install-deps";
    ASSERT_TRUE(Load(std::string(std::istreambuf_iterator<char>(in), {}))) << status.GetMessage();
    FbxMesh* egg = Mesh("0");
    ASSERT_NE(egg, nullptr);
    int sizes[5] = {0, 0, 0, 0, 0};
    std::map<std::pair<int32_t, int32_t>, int> edges;
    for (int32_t p = 0; p < egg->GetPolygonCount(); ++p) {
        const int32_t n = egg->PolygonSize(p);
        ++sizes[std::min(n, 4)];
        for (int32_t k = 0; k < n; ++k) {
            const int32_t from = egg->GetPolygonVertex(p, k), to = egg->GetPolygonVertex(p, (k + 1) % n);
            ++edges[{std::min(from, to), std::max(from, to)}];
        }
    }
    EXPECT_EQ(sizes[4], 240);
    EXPECT_EQ(sizes[3], 48);
    int open = 0;
    for (const auto& [edge, count] : edges) open += count != 2;
    EXPECT_EQ(open, 0);
}

// Line ends: "\r\n", "\r" and "\n" read alike, from memory, from a file object and from a path.
TEST_F(DxfRead, LineEndsAndSources)
{
    const std::string pairs = "0 SECTION|2 ENTITIES|0 3DFACE|8 Wall B|10 0|20 0|30 0|11 1|21 0|31 0|12 0|22 1|"
                              "32 0|0 ENDSEC|0 EOF";
    for (const char* newline : {"\r\n", "\r", "\n"}) {
        ASSERT_TRUE(Load(Drawing(pairs, newline))) << status.GetMessage();
        EXPECT_EQ(ChildNames(), (std::vector<std::string>{"Wall B"}));
    }
    std::string text = Drawing(pairs, "\r\n");
    FbxMemoryFileAccess access;
    ASSERT_TRUE(access.Attach(text.data(), text.size()));
    FbxFileReaderDxf fromObject(*manager, 0, &status);
    ASSERT_TRUE(fromObject.OpenFileObject(&access));
    FbxScene* second = FbxScene::Create(manager, "second");
    EXPECT_TRUE(fromObject.Read(second));
    EXPECT_NE(second->GetRootNode()->FindChildByName("Wall B", true), nullptr);

    TessTest::TempFolder folder;
    folder.Write("a.dxf", text);
    FbxFileReaderDxf fromPath(*manager, 0, &status);
    EXPECT_FALSE(fromPath.OpenFile(folder.Disk("missing.dxf").c_str()));
    EXPECT_STREQ(status.GetMessage(), "File not opened");
    ASSERT_TRUE(fromPath.OpenFile(folder.Disk("a.dxf").c_str()));
    EXPECT_TRUE(fromPath.HasOpenFile());
    EXPECT_FALSE(fromPath.Read(nullptr));
    EXPECT_STREQ(status.GetMessage(), "Invalid document handle");
    EXPECT_FALSE(fromPath.Read(FbxNode::Create(manager, "notAScene")));
    EXPECT_STREQ(status.GetMessage(), "Document not supported");
    EXPECT_TRUE(fromPath.CloseFile());
    EXPECT_FALSE(fromPath.Read(FbxScene::Create(manager, "third")));
    EXPECT_STREQ(status.GetMessage(), "File not opened");

    // The importer finds the reader by the extension.
    FbxFormatRegistry registry;
    const int index = registry.FindReaderByExtension("DXF");
    ASSERT_GE(index, 0);
    std::unique_ptr<FbxFileReader> created(registry.CreateReader(manager, nullptr, index));
    EXPECT_NE(dynamic_cast<FbxFileReaderDxf*>(created.get()), nullptr);
    FbxImporter* importer = FbxImporter::Create(manager, "");
    ASSERT_TRUE(importer->OpenFile(folder.Disk("a.dxf").c_str(), -1, settings)) << importer->GetStatus().GetMessage();
    FbxScene* imported = FbxScene::Create(manager, "imported");
    ASSERT_TRUE(importer->ImportInto(imported)) << importer->GetStatus().GetMessage();
    EXPECT_NE(imported->GetRootNode()->FindChildByName("Wall B", true), nullptr);
}

// The colour table: the basic colours, the hue sectors with their pale and dim variants, the greys, and numbers
// outside 1..255 leaving the triple as it was.
TEST(DxfColours, ColourNumbersToRgb)
{
    struct Case {
        int colour;
        V rgb;
    };
    const Case cases[] = {
            {1, {1, 0, 0}},
            {7, {1, 1, 1}},
            {8, {0.502, 0.502, 0.502}},
            {10, {1, 0, 0}},
            {11, {1, 0.5, 0.5}},
            {14, {0.5, 0, 0}},
            {30, {1, 0.5, 0}},
            {50, {1, 1, 0}},
            {90, {0, 1, 0}},
            {130, {0, 1, 1}},
            {170, {0, 0, 1}},
            {210, {1, 0, 1}},
            {249, {0.15, 0.15 * 0.5, 0.15 * 0.625}},
            {250, {0.33, 0.33, 0.33}},
            {255, {1.0, 1.0, 1.0}},
            {0, {0, 0, 0}},
            {256, {0, 0, 0}},
            {-1, {0, 0, 0}},
            {1000, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        double rgb[3] = {0, 0, 0};
        FbxFileReaderDxf::ColorIndexToRgb(c.colour, rgb);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(rgb[k], c.rgb[size_t(k)], 1e-12);
    }
}

} // namespace DxfReaderTests
