// The DXF writer: the complete text of an empty scene; a scene of meshes (materials by node and by polygon, a
// hidden node, a node without material, a pentagon, a blend shape at half weight, a translated node) written
// through the exporter, read back by our reader, ezdxf and assimp, with the caller's scene left unchanged; write
// failures reported with an existing file kept; and the colour numbers both ways.
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/dxf/FbxFileReaderDxf.h"
#include "sdk/fbx/dxf/FbxFileWriterDxf.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxNurbsSurface.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxUserNotification.h"
#include "sdk/fbx/shading/FbxSurfaceLambert.h"

#include "resource/AssimpExport.h"
#include "support/Command.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace DxfWriterTests {

class DxfWrite : public testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        settings = FbxIOSettings::Create(manager, "IOSRoot");
        scene = FbxScene::Create(manager, "scene");
    }
    void TearDown() override { manager->Destroy(); }

    FbxSurfaceLambert* Material(const char* name, double r, double g, double b)
    {
        FbxSurfaceLambert* material = FbxSurfaceLambert::CreateIn(scene, name);
        const double rgb[3] = {r, g, b};
        material->Diffuse.Set(rgb);
        return material;
    }
    // A node below the root with a mesh of the points and polygons (polygon p uses material index materials[p]
    // when given).
    FbxMesh* AddMesh(const char* name, const std::vector<FbxVec4d>& points,
                     const std::vector<std::vector<int>>& polygons, const std::vector<int>& materials = {})
    {
        FbxNode* node = FbxNode::CreateIn(scene, name);
        scene->GetRootNode()->AddChild(node);
        FbxMesh* mesh = FbxMesh::CreateIn(scene, "");
        node->SetNodeAttribute(mesh);
        mesh->InitControlPoints(int32_t(points.size()));
        for (size_t i = 0; i < points.size(); ++i) mesh->SetControlPointAt(points[i], int32_t(i));
        if (!materials.empty()) mesh->InitMaterialIndices(FbxLayerChannel::eByPolygon);
        for (size_t p = 0; p < polygons.size(); ++p) {
            mesh->BeginPolygon(materials.empty() ? -1 : materials[p]);
            for (int v : polygons[p]) mesh->AddPolygon(v);
            mesh->EndPolygon();
        }
        return mesh;
    }
    FbxNode* NodeOf(FbxMesh* mesh) { return mesh->GetNode(0); }

    // The scene of the round trips.
    void BuildScene()
    {
        quad = AddMesh("Quad", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
        NodeOf(quad)->AttachMaterial(Material("Red", 1, 0, 0));
        const double shift[3] = {10, 0, 0};
        NodeOf(quad)->LclTranslation.Set(shift);
        // A blend shape at half weight lifts point 0 by 1.
        FbxBlendShape* blend = FbxBlendShape::CreateIn(scene, "blend");
        FbxBlendShapeChannel* channel = FbxBlendShapeChannel::CreateIn(scene, "lift");
        FbxShape* target = FbxShape::CreateIn(scene, "up");
        target->InitControlPoints(4);
        target->SetControlPointAt(FbxVec4d(0, 0, 2), 0);
        for (int32_t i = 1; i < 4; ++i) target->SetControlPointAt(quad->GetControlPointAt(i), i);
        ASSERT_TRUE(channel->AddTargetShape(target, 100.0));
        ASSERT_TRUE(blend->AddBlendShapeChannel(channel));
        ASSERT_GE(quad->AttachDeformer(blend), 0);
        channel->DeformPercent.Set(50.0);

        FbxMesh* plain = AddMesh("Plain", {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}}, {{0, 1, 2}});
        NodeOf(plain)->SetVisibility(false);

        pent = AddMesh("Pent", {{0, 0, 7}, {2, 0, 7}, {3, 1, 7}, {1, 2, 7}, {-1, 1, 7}}, {{0, 1, 2, 3, 4}});
        NodeOf(pent)->AttachMaterial(Material("Dark", 0.5, 0, 0));

        FbxMesh* two = AddMesh("Two", {{0, 0, 9}, {1, 0, 9}, {0, 1, 9}, {1, 1, 9}}, {{0, 1, 2}, {1, 3, 2}}, {0, 1});
        NodeOf(two)->AttachMaterial(Material("Red2", 1, 0, 0));
        NodeOf(two)->AttachMaterial(Material("Blue", 0, 0, 1));
    }

    bool Export(const std::string& path, std::string* message = nullptr)
    {
        FbxExporter* exporter = FbxExporter::Create(manager, "");
        const int dxf = manager->GetFormatRegistry()->FindWriterByExtension("dxf");
        bool ok = dxf >= 0 && exporter->OpenFile(path.c_str(), dxf, settings);
        EXPECT_TRUE(ok) << exporter->GetStatus().GetMessage();
        if (ok) {
            EXPECT_NE(dynamic_cast<FbxFileWriterDxf*>(exporter->Writer()), nullptr);
            ok = exporter->Export(scene);
        }
        if (message) *message = exporter->GetStatus().GetMessage();
        exporter->Destroy();
        return ok;
    }

    FbxManager* manager = nullptr;
    FbxIOSettings* settings = nullptr;
    FbxScene* scene = nullptr;
    FbxMesh* quad = nullptr;
    FbxMesh* pent = nullptr;
    TessTest::TempFolder folder;
};

// A scene without nodes still gives a whole drawing: header, LTYPE table, an empty LAYER table, empty BLOCKS and
// ENTITIES sections, "EOF"; lines end in a single line feed.
TEST_F(DxfWrite, EmptySceneText)
{
    ASSERT_TRUE(Export(folder.Disk("empty.dxf")));
    const std::string expected =
            "999\nFBX AutoCAD (*.DXF) exporter\n  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1008\n  9\n$UCSORG\n"
            " 10\n0.0\n 20\n0.0\n 30\n0.0\n  9\n$UCSXDIR\n 10\n1.0\n 20\n0.0\n 30\n0.0\n  9\n$TILEMODE\n 70\n   1\n"
            "  9\n$UCSYDIR\n 10\n0.0\n 20\n1.0\n 30\n0.0\n  0\nENDSEC\n"
            "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLTYPE\n 70\n   1\n  0\nLTYPE\n  2\nCONTINUOUS\n 70\n   64\n"
            "  3\nSolid line\n 72\n   65\n 73\n   0\n 40\n0.0\n  0\nENDTAB\n"
            "  0\nTABLE\n  2\nLAYER\n 70\n   0\n  0\nENDTAB\n  0\nENDSEC\n"
            "  0\nSECTION\n  2\nBLOCKS\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n";
    EXPECT_EQ(folder.Read("empty.dxf"), expected);
    // Nothing else is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Disk()), {}), 1);
}

// The scene's meshes as layers and polyfaces: colours from the materials (by node and by polygon), a hidden
// layer with a negative colour, no colour line without material, global and baked points with six decimals, the
// written file read back by our reader; the caller's scene unchanged.
TEST_F(DxfWrite, MeshesLayersColoursAndReadBack)
{
    BuildScene();
    ASSERT_TRUE(Export(folder.Disk("scene.dxf")));
    const std::string text = folder.Read("scene.dxf");
    struct Expect {
        const char* what;
        const char* text;
    };
    const Expect expects[] = {
            {"four layers", "  0\nTABLE\n  2\nLAYER\n 70\n   4\n"},
            {"red layer", "  0\nLAYER\n  2\nQuad\n 70\n   0\n 62\n   1\n  6\nCONTINUOUS\n"},
            {"hidden layer without material", "  2\nPlain\n 70\n   0\n 62\n   -250\n"},
            {"dark red layer", "  2\nPent\n 70\n   0\n 62\n   14\n"},
            {"last material's colour", "  2\nTwo\n 70\n   0\n 62\n   5\n"},
            {"polyline header", "  0\nPOLYLINE\n  8\nQuad\n 62\n   1\n 66\n   1\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
                                " 70\n   64\n 71\n   4\n 72\n   2\n"},
            {"translated, baked first point",
             "  0\nVERTEX\n  8\nQuad\n 10\n10.000000\n 20\n0.000000\n 30\n1.000000\n 70\n   192\n"},
            {"no colour without material", "  0\nPOLYLINE\n  8\nPlain\n 66\n"},
            {"face without colour", "  0\nVERTEX\n  8\nPlain\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 70\n   128\n 71\n"},
            {"face by polygon, blue", "  0\nVERTEX\n  8\nTwo\n 62\n   5\n 10\n0.0\n"},
            {"face by polygon, red, reversed", "  0\nVERTEX\n  8\nTwo\n 62\n   1\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
                                               " 70\n   128\n 71\n   3\n 72\n   2\n 73\n   1\n"},
    };
    for (const Expect& e : expects) EXPECT_NE(text.find(e.text), std::string::npos) << e.what;

    // The caller's scene: still a quad at its own points and a pentagon, names as they were.
    EXPECT_EQ(quad->GetPolygonCount(), 1);
    EXPECT_EQ(quad->PolygonSize(0), 4);
    EXPECT_EQ(quad->GetControlPointAt(0).z, 0.0);
    EXPECT_EQ(pent->PolygonSize(0), 5);
    EXPECT_STREQ(NodeOf(quad)->GetName(), "Quad");

    // Our reader: one node per layer, the points in the scene's frame turned to the drawing's (x, -z, y) and back.
    FbxFileReaderDxf reader(*manager, 0);
    FbxIOSettings* readSettings = FbxIOSettings::Create(manager, "IOSRoot");
    FillDxfReaderSettings(*readSettings);
    readSettings->SetBoolOption(FbxFileReaderDxf::kOptionReferenceNode, false);
    reader.SetIOSettingsObject(readSettings);
    ASSERT_TRUE(reader.OpenFile(folder.Disk("scene.dxf").c_str()));
    FbxScene* back = FbxScene::Create(manager, "back");
    ASSERT_TRUE(reader.Read(back)) << reader.GetStatus().GetMessage();
    FbxNode* root = back->GetRootNode();
    ASSERT_EQ(root->GetChildCount(false), 4);
    FbxMesh* pentBack = root->FindChildByName("Pent", false)->GetMesh();
    ASSERT_NE(pentBack, nullptr);
    EXPECT_EQ(pentBack->GetPolygonCount(), 3);
    FbxMesh* quadBack = root->FindChildByName("Quad", false)->GetMesh();
    ASSERT_NE(quadBack, nullptr);
    const FbxVec4d first = quadBack->GetControlPointAt(0);
    EXPECT_EQ(first.x, 10.0);
    EXPECT_EQ(first.y, 1.0);
    EXPECT_EQ(first.z, -0.0);
    EXPECT_FALSE(root->FindChildByName("Plain", false)->GetVisibility());
    FbxNode* twoBack = root->FindChildByName("Two", false);
    ASSERT_EQ(twoBack->GetMaterialCount(), 2);

    // Without the deformation option the point stays where the mesh has it.
    ASSERT_TRUE(settings->SetBoolOption(FbxFileWriterDxf::kOptionDeformation, false));
    ASSERT_TRUE(Export(folder.Disk("flat.dxf")));
    EXPECT_NE(folder.Read("flat.dxf").find("  8\nQuad\n 10\n10.000000\n 20\n0.000000\n 30\n0.000000\n"),
              std::string::npos);
}

// Peers read the written file: ezdxf finds the layers and polyfaces (faces and vertices), assimp the positions.
TEST_F(DxfWrite, PeersReadTheFile)
{
    BuildScene();
    ASSERT_TRUE(Export(folder.Disk("peer.dxf")));
    // make_fixtures.sh keeps the file for Blender's DXF importer.
    if (const char* keep = std::getenv("TESS_DXF_WRITTEN")) {
        std::filesystem::copy_file(folder.Disk("peer.dxf"), keep, std::filesystem::copy_options::overwrite_existing);
    }
    // Blender's io_import_dxf read this scene's file when the fixtures were made (blender_import_written.txt: per
    // mesh its vertices, polygons and bounds; its vertices include the face records' dummy origin points). Our
    // reader reads the file written now to the same polygons and upper bounds.
    {
        FbxFileReaderDxf reader(*manager, 0);
        FbxIOSettings* readSettings = FbxIOSettings::Create(manager, "IOSRoot");
        FillDxfReaderSettings(*readSettings);
        readSettings->SetEnumOption(FbxFileReaderDxf::kOptionObjectDerivation, FbxFileReaderDxf::ByEntity);
        reader.SetIOSettingsObject(readSettings);
        ASSERT_TRUE(reader.OpenFile(folder.Disk("peer.dxf").c_str()));
        FbxScene* back = FbxScene::Create(manager, "back");
        ASSERT_TRUE(reader.Read(back));
        std::ostringstream ours;
        FbxNode* top = back->GetRootNode()->GetChild(0);
        for (int32_t i = 0; i < top->GetChildCount(false); ++i) {
            const FbxMesh* mesh = top->GetChild(i)->GetMesh();
            double high[3] = {0, 0, 0};
            for (int32_t v = 0; v < mesh->GetControlPointsCount(); ++v) {
                const FbxVec4d p = mesh->GetControlPointAt(v);
                const double drawing[3] = {p.x, -p.z, p.y};
                for (int k = 0; k < 3; ++k) high[k] = std::max(high[k], drawing[k]);
            }
            ours << mesh->GetPolygonCount() << " [" << high[0] << ", " << high[1] << ", " << high[2] << "]\n";
        }
        std::ifstream in(TessTest::TestDataDir() + "/dxf/blender_import_written.txt");
        std::ostringstream blender;
        std::string kind, name, polygons, rest;
        int vertices = 0;
        while (in >> kind >> name >> vertices >> polygons && std::getline(in, rest)) {
            const size_t high = rest.rfind('[');
            std::string bounds = rest.substr(high);
            for (const char* whole : {".0,", ".0]"}) {
                for (size_t at; (at = bounds.find(whole)) != std::string::npos;) bounds.erase(at, 2);
            }
            blender << polygons << " " << bounds << "\n";
        }
        EXPECT_NE(blender.str(), "");
        EXPECT_EQ(ours.str(), blender.str());
    }

    if (TessTest::RunCommand("/usr/bin/python3 -c 'import ezdxf'") != 0) GTEST_SKIP() << "python3-ezdxf missing";
    const std::string script =
            "import sys, ezdxf\n"
            "doc = ezdxf.readfile(sys.argv[1])\n"
            "print(' '.join(sorted(l.dxf.name + ':' + str(l.dxf.color) + ':' + str(l.is_on()) for l in doc.layers "
            "if l.dxf.name not in ('0', 'Defpoints'))))\n"
            "for e in doc.modelspace().query('POLYLINE'):\n"
            "    print(e.dxf.layer, e.is_poly_face_mesh, len(list(e.faces())), len(e.vertices))\n";
    folder.Write("read.py", script);
    const std::string out =
            TessTest::Capture("/usr/bin/python3 " + folder.Disk("read.py") + " " + folder.Disk("peer.dxf"));
    EXPECT_EQ(out, "Pent:14:True Plain:-250:False Quad:1:True Two:5:True\n"
                   "Quad True 2 6\nPlain True 1 4\nPent True 3 8\nTwo True 2 6\n");

    if (TessTest::RunCommand("which assimp") != 0) GTEST_SKIP() << "assimp missing";
    const TessTest::AssimpExport exported = TessTest::Export(folder.Disk("peer.dxf"), folder);
    ASSERT_TRUE(exported.loaded);
    EXPECT_EQ(exported.triangles, 8u);
    // assimp turns the drawing's Z-up points (x, y, z) into (x, z, -y).
    EXPECT_EQ(exported.positions.count(TessTest::Triple{{10, 1, 0}}), 1u);
    EXPECT_EQ(exported.positions.count(TessTest::Triple{{3, 7, -1}}), 1u);
}

// Write failures are reported, and the file that was at the path stays as it was; a successful write replaces it.
TEST_F(DxfWrite, WriteErrorsAndReplacing)
{
    BuildScene();
    FbxFileWriterDxf writer(*manager, 0);
    EXPECT_FALSE(writer.OpenFile(folder.Disk("missing/x.dxf").c_str()));
    EXPECT_STREQ(writer.GetStatus().GetMessage(), "File not opened");
    EXPECT_FALSE(writer.WriteDocument(scene));
    EXPECT_STREQ(writer.GetStatus().GetMessage(), "File not opened");
    EXPECT_FALSE(writer.WriteDocument(nullptr));
    EXPECT_STREQ(writer.GetStatus().GetMessage(), "Invalid document handle");

    // The target is a folder: the text cannot be moved there.
    folder.MakeFolder("taken.dxf");
    ASSERT_TRUE(writer.OpenFile(folder.Disk("taken.dxf").c_str()));
    EXPECT_FALSE(writer.WriteDocument(NodeOf(quad)));
    EXPECT_STREQ(writer.GetStatus().GetMessage(), "Document not supported");
    EXPECT_FALSE(writer.WriteDocument(scene));
    EXPECT_STREQ(writer.GetStatus().GetMessage(), "Could not write file");
    EXPECT_TRUE(writer.CloseFile());

    // The folder goes away during the write.
    folder.MakeFolder("gone");
    ASSERT_TRUE(writer.OpenFile(folder.Disk("gone/x.dxf").c_str()));
    std::filesystem::remove_all(folder.Disk("gone"));
    EXPECT_FALSE(writer.WriteDocument(scene));
    EXPECT_STREQ(writer.GetStatus().GetMessage(), "Could not write file");
    EXPECT_TRUE(writer.CloseFile());

    // An existing file is replaced only by a whole drawing, and no temporary file stays. A line break in a name
    // would end its value line early: it is written as '_'.
    AddMesh("Line\nBreak", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    // A hexagon beside a polygon that names a point twice: the triangulation drops that one and makes the hexagon
    // its four triangles.
    AddMesh("Fan", {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {2, 2, 0}, {0, 2, 0}, {-1, 1, 0}},
            {{0, 1, 2, 3, 4, 5}, {0, 0, 1}});
    folder.Write("keep.dxf", "old");
    ASSERT_TRUE(writer.OpenFile(folder.Disk("keep.dxf").c_str()));
    EXPECT_EQ(folder.Read("keep.dxf"), "old");
    EXPECT_TRUE(writer.CloseFile());
    EXPECT_EQ(folder.Read("keep.dxf"), "old");
    ASSERT_TRUE(writer.OpenFile(folder.Disk("keep.dxf").c_str()));
    EXPECT_TRUE(writer.WriteDocument(scene));
    EXPECT_TRUE(writer.CloseFile());
    const std::string written = folder.Read("keep.dxf");
    EXPECT_EQ(written.substr(written.size() - 8), "  0\nEOF\n");
    EXPECT_NE(written.find("  0\nLAYER\n  2\nLine_Break\n"), std::string::npos);
    EXPECT_NE(written.find("  0\nPOLYLINE\n  8\nLine_Break\n"), std::string::npos);
    // Six vertices and four faces, each of three corners of its own.
    const size_t fan = written.find("  0\nPOLYLINE\n  8\nFan\n");
    ASSERT_NE(fan, std::string::npos);
    const std::string polyline = written.substr(fan, written.find("SEQEND", fan) - fan);
    EXPECT_NE(polyline.find(" 70\n   64\n 71\n   6\n 72\n   4\n"), std::string::npos) << polyline;
    int faces = 0;
    for (size_t at = polyline.find(" 70\n   128\n"); at != std::string::npos; at = polyline.find(" 70\n   128\n", at + 1)) {
        ++faces;
        int corners[3] = {0, 0, 0};
        ASSERT_EQ(std::sscanf(polyline.c_str() + at, " 70\n   128\n 71\n %d\n 72\n %d\n 73\n %d", &corners[0],
                              &corners[1], &corners[2]),
                  3);
        EXPECT_TRUE(corners[0] != corners[1] && corners[1] != corners[2] && corners[0] != corners[2]);
    }
    EXPECT_EQ(faces, 4);
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Disk()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"keep.dxf", "taken.dxf"}));
}

// A NURBS surface that the triangulation cannot turn into a mesh is left out, and each such node is named once in
// the report's own NURBS entry (9), not among the general file notes (7); what converts is written.
TEST_F(DxfWrite, NurbsLeftOutAreNamedInTheirOwnEntry)
{
    FbxUserNotification report(manager, FbxText(), FbxText());
    report.Initialize();
    manager->SetNotificationTarget(&report);
    AddMesh("Tri", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    // A bilinear surface of 2 x 2 points; one a step too fine to tessellate stays a NURBS surface.
    const struct {
        const char* name;
        int32_t step;
    } surfaces[] = {{"Hull", 1 << 20}, {"Skin", 1}, {"Fin", 1 << 20}};
    for (const auto& entry : surfaces) {
        FbxNurbsSurface* surface = FbxNurbsSurface::CreateIn(scene, "");
        surface->SetOrder(2, 2);
        ASSERT_TRUE(surface->InitControlPoints(2, FbxNurbsSurface::eOpen, 2, FbxNurbsSurface::eOpen));
        const double knots[4] = {0, 0, 1, 1};
        std::copy(knots, knots + 4, surface->UKnotArray());
        std::copy(knots, knots + 4, surface->VKnotArray());
        surface->SetStep(entry.step, entry.step);
        for (int32_t i = 0; i < 4; ++i) surface->SetControlPointAt(FbxVec4d(i % 2, i / 2, 3, 1), i);
        FbxNode* node = FbxNode::CreateIn(scene, entry.name);
        scene->GetRootNode()->AddChild(node);
        node->SetNodeAttribute(surface);
    }
    EXPECT_TRUE(Export(folder.Disk("nurbs.dxf")));
    manager->SetNotificationTarget(nullptr);

    const std::string written = folder.Read("nurbs.dxf");
    EXPECT_NE(written.find("  0\nPOLYLINE\n  8\nTri\n"), std::string::npos);
    EXPECT_NE(written.find("  0\nPOLYLINE\n  8\nSkin\n"), std::string::npos) << "a surface that tessellates is written";
    EXPECT_EQ(written.find("Hull"), std::string::npos);
    EXPECT_EQ(written.find("Fin"), std::string::npos);
    const FbxNotificationEntry* nurbs = report.GetEntryById(9);
    ASSERT_NE(nurbs, nullptr);
    EXPECT_STREQ(nurbs->GetSummary().GetChars(), "Unsupported NURBS");
    EXPECT_STREQ(nurbs->GetDescription().GetChars(),
                 "The FBX plug-in does not support NURBS in DXF format. The following NURBS object(s) will not be "
                 "exported: ");
    EXPECT_EQ(nurbs->GetClass(), FbxNotificationEntry::eWarning);
    ASSERT_EQ(nurbs->GetDetailCount(), 2);
    EXPECT_STREQ(nurbs->GetDetail(0)->GetChars(), "Hull");
    EXPECT_STREQ(nurbs->GetDetail(1)->GetChars(), "Fin");
    EXPECT_EQ(report.GetEntryById(7)->GetDetailCount(), 0);
}

// Colour numbers both ways: every number's RGB gives the number back (the hue numbers equal to a basic colour give
// the basic number), and RGB triples that are no table colour find their nearest number.
TEST(DxfColourNumbers, BothWays)
{
    for (int colour = 1; colour <= 255; ++colour) {
        double rgb[3] = {0, 0, 0};
        FbxFileReaderDxf::ColorIndexToRgb(colour, rgb);
        int expected = colour;
        switch (colour) {
        case 10:
            expected = 1;
            break;
        case 50:
            expected = 2;
            break;
        case 90:
            expected = 3;
            break;
        case 130:
            expected = 4;
            break;
        case 170:
            expected = 5;
            break;
        case 210:
            expected = 6;
            break;
        case 255:
            expected = 7;
            break;
        default:
            break;
        }
        EXPECT_EQ(FbxFileWriterDxf::RgbToColorIndex(rgb[0], rgb[1], rgb[2]), expected) << colour;
    }
    struct Case {
        double r, g, b;
        int colour;
    };
    const Case cases[] = {
            {1, 0, 0, 1},         {0.5, 0, 0, 14},      {1, 0.5, 0.5, 11}, {0.9, 0.9, 0.92, 254}, {0, 0, 0, 250},
            {0.1, 0.1, 0.1, 250}, {0.2, 0.3, 0.9, 161}, {-1, -1, -1, 250}, {2, 0, 0, 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FbxFileWriterDxf::RgbToColorIndex(c.r, c.g, c.b), c.colour) << c.r << " " << c.g << " " << c.b;
    }
}

} // namespace DxfWriterTests
