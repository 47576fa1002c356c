// The OBJ writer and the writer helpers it shares with the 3DS and DXF writers: 8.3 names and texture copies,
// blend-shape and skin baking, then whole OBJ/MTL files: numbering, materials, texture vertices, the MTL name,
// the caller's scene left alone, failed writes, a read-back through our reader, a golden file that Blender and
// assimp read back when the fixtures are made, and a quick assimp read-back.
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/obj/FbxFileReaderObj.h"
#include "sdk/fbx/obj/FbxFileWriterObj.h"
#include "sdk/fbx/obj/FbxWriterHelpers.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxUserNotification.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxSurfaceLambert.h"
#include "sdk/fbx/shading/FbxSurfacePhong.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ObjWriterCases {

using namespace Tessarine::fbx;

// Opened in binary so the bytes come back unchanged and golden files compare byte for byte. A file
// that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The match is anchored at column 0, because rfind with position 0 tries no later one. The blank
// in a prefix matters: "v " picks vertex lines and leaves out "vt " and "vn ". Lines come back in
// file order without their newline.
std::vector<std::string> LinesStarting(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

// Each test gets its own manager, scene and temporary folder. Tests build geometry with AddQuads
// and AddNode, call Write, then read the files back as text. Messages shows what was reported to
// the user along the way.
class ObjWriter : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        report = std::make_unique<FbxUserNotification>(manager, FbxText(), FbxText());
        report->Initialize();
        manager->SetNotificationTarget(report.get());
        scene = FbxScene::Create(manager, "Scene");
    }
    // The order matters: the manager must let go of the report before the report is freed, and the
    // report was built on the manager, so the manager goes last.
    void TearDown() override
    {
        manager->SetNotificationTarget(nullptr);
        report.reset();
        manager->Destroy();
    }
    // Collects the texts held under entry 7 of the report. A null entry ends the loop before its
    // first pass and gives an empty list; null details are skipped.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out;
        const FbxNotificationEntry* entry = report->GetEntryById(7);
        for (int32_t i = 0; entry != nullptr && i < entry->GetDetailCount(); ++i)
            if (const FbxText* text = entry->GetDetail(i)) out.emplace_back(text->GetChars());
        return out;
    }
    // A null parent means the scene's root node, and a null attribute leaves a bare node, which is
    // how the tests make bones and pivots.
    FbxNode* AddNode(const char* name, FbxNodeAttribute* attribute, FbxNode* parent = nullptr)
    {
        FbxNode* node = FbxNode::CreateIn(scene, name);
        (parent != nullptr ? parent : scene->GetRootNode())->AddChild(node);
        if (attribute != nullptr) node->SetNodeAttribute(attribute);
        return node;
    }
    // A unit quad in the XY plane (one polygon), or a fan of `polygons` quads side by side.
    FbxMesh* AddQuads(const char* name, int polygons = 1, FbxNode** nodeOut = nullptr)
    {
        FbxMesh* mesh = FbxMesh::CreateIn(scene, (std::string(name) + "Shape").c_str());
        // Neighbouring quads share an edge: column i holds point 2i at y = 0 and point 2i + 1 at y
        // = 1. Two quads therefore need 6 points, not 8, and the vertex counts expected in the
        // tests rest on this.
        mesh->InitControlPoints(2 * (polygons + 1));
        for (int i = 0; i <= polygons; ++i) {
            mesh->SetControlPointAt(FbxVec4d(i, 0, 0), 2 * i);
            mesh->SetControlPointAt(FbxVec4d(i, 1, 0), 2 * i + 1);
        }
        for (int i = 0; i < polygons; ++i) {
            mesh->BeginPolygon(-1, -1, -1, false);
            // Goes round the quad counter-clockwise seen from +Z. For i = 1 that is points 2, 4,
            // 5, 3, at (1,0), (2,0), (2,1), (1,1).
            for (int32_t p : {2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1}) mesh->AddPolygon(p);
            mesh->EndPolygon();
        }
        // Tests store UVs and normals through GetLayer(0), so layer 0 has to exist by the time the
        // mesh is returned.
        if (mesh->GetLayerCount() == 0) mesh->CreateLayer();
        FbxNode* node = AddNode(name, mesh);
        if (nodeOut != nullptr) *nodeOut = node;
        return mesh;
    }
    // Writes the scene through the writer; false (with the status message kept) when any step fails.
    bool Write(const std::string& path)
    {
        FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot");
        FbxFileWriterObj writer(*manager, 0);
        writer.SetOptionsObject(settings);
        // The && keeps WriteDocument from running when the file could not be opened, so the status
        // then describes the open and not a later step.
        const bool ok = writer.OpenFile(path.c_str()) && writer.WriteDocument(scene);
        // Copied into the fixture's string before the file is closed, since the writer is local
        // and is gone once this method returns.
        status = writer.GetStatus().GetMessage();
        writer.CloseFile();
        settings->Destroy();
        return ok;
    }

    FbxManager* manager = nullptr;
    std::unique_ptr<FbxUserNotification> report;
    FbxScene* scene = nullptr;
    // Message of the latest Write call. ASSERT_TRUE(Write(path)) << status prints the right text
    // because the condition is evaluated before the message is streamed.
    std::string status;
    TessTest::TempFolder folder;
};

TEST_F(ObjWriter, DosNamesAndTextureCopiesGiveEveryTextureItsOwnFile)
{
    struct Name {
        const char* in;
        const char* out;
        bool kept;
    };
    // The last column is the expected return value. "LongTextureName.tga" has its base cut to
    // eight characters and keeps its extension. The "a.b.longname.png" row shows that false does
    // not imply a changed text: the name comes back as it was and the answer is still false.
    for (const Name& n : std::vector<Name>{{"ABCDEFGH.TGA", "ABCDEFGH.TGA", true},
                                           {"LongTextureName.tga", "LongText.tga", false},
                                           {"ABCDEFGHIJKLM", "ABCDEFGH", false},
                                           {"a.b.longname.png", "a.b.longname.png", false},
                                           {"short.png", "short.png", true}}) {
        FbxText name(n.in);
        EXPECT_EQ(ShortenToDosFileName(name), n.kept) << n.in;
        EXPECT_STREQ(name.GetChars(), n.out) << n.in;
    }

    // Sources: two long names that shorten alike, one name in two folders, one missing file.
    std::filesystem::create_directories(folder.Disk("a"));
    std::filesystem::create_directories(folder.Disk("b"));
    std::filesystem::create_directories(folder.Disk("out"));
    // Every source has its own content, so reading a copy back tells which source it came from,
    // even where names clash.
    std::ofstream(folder.Disk("a/LongTextureNameOne.tga")) << "one";
    std::ofstream(folder.Disk("a/LongTextureNameTwo.tga")) << "two";
    std::ofstream(folder.Disk("a/wood.png")) << "wood a";
    std::ofstream(folder.Disk("b/wood.png")) << "wood b";
    std::ofstream(folder.Disk("out/kept.png")) << "already there";

    struct Copy {
        bool shortNames;
        const char* source;
        bool ok;
        const char* name;
        const char* content; // what the destination holds afterwards
    };
    // The rows run in order and depend on one another, since a copier remembers what it has
    // copied. Row two finds "LongText.tga" taken by row one, and a short name must stay within
    // eight characters, so two letters give way to "~1": "LongTe~1". Long names have no such
    // limit, so "wood" simply grows to "wood~1".
    const std::vector<Copy> copies = {
            {true, "a/LongTextureNameOne.tga", true, "LongText.tga", "one"},
            {true, "a/LongTextureNameTwo.tga", true, "LongTe~1.tga", "two"},
            {true, "a/LongTextureNameOne.tga", true, "LongText.tga", "one"}, // the same source: the same file
            {false, "a/wood.png", true, "wood.png", "wood a"},
            {false, "b/wood.png", true, "wood~1.png", "wood b"},
            {false, "missing/kept.png", true, "kept.png", "already there"}, // never overwritten, even unreadable
            {false, "missing/gone.png", false, "gone.png", nullptr},
    };
    // Both copiers target the "out" folder, taken from the path of the scene file they are given.
    // That scene file itself is never created here.
    FbxTextureFileCopier dos(manager, folder.Disk("out/scene.3ds").c_str(), true);
    FbxTextureFileCopier plain(manager, folder.Disk("out/scene.obj").c_str(), false);
    for (const Copy& c : copies) {
        FbxText name;
        const std::string source = folder.Disk(c.source);
        EXPECT_EQ((c.shortNames ? dos : plain).CopyTextureFile(source.c_str(), &name), c.ok) << c.source;
        EXPECT_STREQ(name.GetChars(), c.name) << c.source;
        // A null content marks the row whose copy fails, where there is no destination file to
        // compare.
        if (c.content) {
            EXPECT_EQ(ReadFile(folder.Disk(std::string("out/") + c.name)), c.content) << c.source;
        }
    }
    // Only the source that is missing and has no file of its name in "out" is reported.
    // "missing/kept.png" is just as absent, but the existing "kept.png" answers for it without a
    // message.
    const std::vector<std::string> messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Unable to locate texture file \"" + folder.Disk("missing/gone.png") + "\".\n");
}

class BakeFixture : public ObjWriter {
protected:
    // A mesh of one point at the origin with a blend-shape channel whose targets move it to x = 1, 2, ...
    FbxMesh* PointWithShapes(const std::vector<double>& fullWeights, double weight)
    {
        // fullWeights[i] is the percentage at which target i applies completely, and weight is the
        // channel's current percentage. The base point lies at the origin, so a target's position
        // and its offset from the base are the same number.
        FbxMesh* mesh = FbxMesh::CreateIn(scene, "");
        mesh->InitControlPoints(1);
        mesh->SetControlPointAt(FbxVec4d(0, 0, 0), 0);
        FbxBlendShape* blendShape = FbxBlendShape::CreateIn(scene, "");
        mesh->AttachDeformer(blendShape);
        FbxBlendShapeChannel* channel = FbxBlendShapeChannel::CreateIn(scene, "");
        blendShape->AddBlendShapeChannel(channel);
        for (size_t i = 0; i < fullWeights.size(); ++i) {
            FbxShape* shape = FbxShape::CreateIn(scene, "");
            shape->InitControlPoints(1);
            shape->SetControlPointAt(FbxVec4d(double(i + 1), 0, 0), 0);
            channel->AddTargetShape(shape, fullWeights[i]);
        }
        channel->DeformPercent.Set(weight);
        return mesh;
    }
};

TEST_F(BakeFixture, BlendShapesBlendBetweenTheirInBetweenTargets)
{
    struct Case {
        std::vector<double> full;
        double weight;
        double x;
    };
    // Between two targets the result is linear: weight 75 lies (75 - 50) / (100 - 50) = 0.5 of the
    // way from x = 1 to x = 2, giving 1.5. Weights beyond the last target are not clamped: at 120
    // the same line gives 1 + 70 / 50 = 2.4.
    for (const Case& c : std::vector<Case>{{{100}, 30, 0.3},
                                           {{100}, 100, 1.0}, // full weight: the whole shape
                                           {{100}, 0, 0.0},
                                           {{50, 100}, 25, 0.5},  // halfway to the first target
                                           {{50, 100}, 50, 1.0},  // the first target exactly
                                           {{50, 100}, 75, 1.5},  // halfway between the targets
                                           {{50, 100}, 100, 2.0}, // the second target, once
                                           {{50, 100}, 120, 2.4}}) {
        FbxMesh* mesh = PointWithShapes(c.full, c.weight);
        FbxVec4d point(0, 0, 0);
        BakeBlendShapesIntoPoints(mesh, &point, 1);
        EXPECT_NEAR(point.x, c.x, 1e-12) << c.weight << " of " << ::testing::PrintToString(c.full);
    }
    // A target holding fewer points than the geometry moves only the points it holds.
    FbxMesh* mesh = PointWithShapes({100}, 100);
    // The bake is told of three points while the target shape holds one, so the count passed in
    // must not be used to index the shape.
    FbxVec4d points[3] = {FbxVec4d(0, 0, 0), FbxVec4d(5, 5, 5), FbxVec4d(7, 7, 7)};
    BakeBlendShapesIntoPoints(mesh, points, 3);
    EXPECT_EQ(points[0].x, 1.0);
    EXPECT_EQ(points[1], FbxVec4d(5, 5, 5));
}

TEST_F(BakeFixture, SkinsMovePointsByTheirLinkModeAndSkipIndicesPastThePoints)
{
    struct Case {
        int32_t mode;
        double weight;
        double x; // the point at x = 1, its bone moved by 10 along x
    };
    // The bone carries the point from 1 to 11. Normalize divides by the total weight: 0.5 * 11 /
    // 0.5 = 11. Total-one leaves the missing weight with the original position: 0.5 * 11 + 0.5 * 1
    // = 6. Additive adds the weighted movement: 1 + 0.5 * 10 = 6.
    for (const Case& c : std::vector<Case>{{FbxCluster::eNormalize, 0.5, 11.0},
                                           {FbxCluster::eTotalOne, 0.5, 6.0},
                                           {FbxCluster::eAdditive, 0.5, 6.0},
                                           {FbxCluster::eNormalize, 1.0, 11.0}}) {
        FbxMesh* mesh = FbxMesh::CreateIn(scene, "");
        mesh->InitControlPoints(1);
        FbxNode* bone = AddNode("Bone", nullptr);
        const double moved[3] = {10, 0, 0};
        bone->LclTranslation.Set(moved);
        FbxSkin* skin = FbxSkin::CreateIn(scene, "");
        mesh->AttachDeformer(skin);
        FbxCluster* cluster = FbxCluster::CreateIn(scene, "");
        cluster->SetLink(bone);
        cluster->SetLinkMode(c.mode);
        // With both bind matrices at identity, the bone's whole current translation counts as
        // movement since binding, which keeps the expected values simple.
        cluster->StoreMeshBindMatrix(FbxAffineMatrix());
        cluster->StoreLinkBindMatrix(FbxAffineMatrix());
        cluster->AddControlPointIndex(0, c.weight);
        // The target below is a single point, so using index 7 or -2 would write outside it. Their
        // weight of 1.0 must not reach point 0 either, or the 0.5 cases would change.
        cluster->AddControlPointIndex(7, 1.0);  // past the points
        cluster->AddControlPointIndex(-2, 1.0); // before them
        skin->AddCluster(cluster);
        // The bone has only a local translation and no animation, so reading its properties and
        // evaluating its transform must agree.
        for (const FbxSkinMatrixSource source : {FbxSkinMatrixSource::LclProperties, FbxSkinMatrixSource::EvaluatedTransform}) {
            // The bake moves the positions handed to it. The mesh's own control point is never set
            // here, yet the result starts from (1, 2, 3).
            FbxVec4d point(1, 2, 3);
            BakeSkinIntoPoints(FbxAffineMatrix(), mesh, &point, 1, source);
            EXPECT_NEAR(point.x, c.x, 1e-9) << "mode " << c.mode << " weight " << c.weight;
            EXPECT_NEAR(point.y, 2.0, 1e-9);
        }
    }
    // Matrix element helpers.
    FbxAffineMatrix m;
    // The steps build on each other: the diagonal goes 1, 2, 3, 4 through scaling by 2, adding 1
    // and adding an identity, while elements off the diagonal stay 0.
    ScaleMatrixElements(m, 2.0);
    AddToMatrixDiagonal(m, 1.0);
    AddMatrixElements(m, FbxAffineMatrix());
    EXPECT_EQ(m.GetDataConst()[0], 4.0);
    EXPECT_EQ(m.GetDataConst()[1], 0.0);
    // Global matrices from the Lcl properties multiply down the hierarchy.
    FbxNode* parent = AddNode("Parent", nullptr);
    FbxNode* child = AddNode("Child", nullptr, parent);
    // The parent's scale has to act on the child's translation: 2 * (1, 2, 3) = (2, 4, 6).
    // Multiplied in the opposite order, the origin would land on (1, 2, 3).
    const double t[3] = {1, 2, 3}, s[3] = {2, 2, 2};
    parent->LclScaling.Set(s);
    child->LclTranslation.Set(t);
    FbxAffineMatrix global;
    GlobalMatrixFromLcl(global, child);
    EXPECT_EQ(global.TransformPoint(FbxVec4d(0, 0, 0)), FbxVec4d(2, 4, 6, 1));
}

TEST_F(ObjWriter, MeshesAreTriangulatedInWorldSpaceOnACopyWithContinuingNumbers)
{
    FbxNode* first = nullptr;
    AddQuads("First", 1, &first);
    const double moved[3] = {10, 0, 0};
    first->LclTranslation.Set(moved);
    FbxNode* second = nullptr;
    AddQuads("Second", 2, &second);
    // The path lies in a subfolder that this test does not create beforehand.
    const std::string path = folder.Disk("sub/quads.obj");
    ASSERT_TRUE(Write(path)) << status;
    const std::string text = ReadFile(path);

    EXPECT_EQ(LinesStarting(text, "g "), (std::vector<std::string>{"g First", "g Second"}));
    EXPECT_TRUE(LinesStarting(text, "mtllib").empty());
    const std::vector<std::string> vertices = LinesStarting(text, "v ");
    // One quad has 4 points and two joined quads have 6, so 10 vertices. Triangulation adds none,
    // but it doubles the polygons: 2 + 4 = 6 faces.
    ASSERT_EQ(vertices.size(), 10u);
    EXPECT_EQ(vertices[0], "v 10.000000 0.000000 0.000000");
    const std::vector<std::string> faces = LinesStarting(text, "f ");
    ASSERT_EQ(faces.size(), 6u);
    // The first two faces belong to the first mesh and may name only vertices 1 to 4. Reading
    // corners as plain integers works because these meshes have no UVs or normals; a slash would
    // stop the extraction after one number and fail the count of 3.
    for (int i = 0; i < 2; ++i) {
        std::istringstream corners(faces[i].substr(2));
        int n = 0, number = 0;
        while (corners >> number) {
            EXPECT_GE(number, 1);
            EXPECT_LE(number, 4);
            ++n;
        }
        EXPECT_EQ(n, 3);
    }
    // OBJ vertex numbers run through the whole file and start at 1, so the second mesh starts at 4
    // + 1 = 5. The next check would catch numbering that restarted at 1.
    EXPECT_NE(faces[2].find('5'), std::string::npos) << "the second mesh numbers on after the first";
    EXPECT_EQ(faces[2].find(' ' + std::string("1 ")), std::string::npos);

    // The caller's scene is untouched: its quads are still quads.
    EXPECT_EQ(static_cast<FbxMesh*>(first->GetNodeAttribute())->PolygonSize(0), 4);
    EXPECT_EQ(static_cast<FbxMesh*>(second->GetNodeAttribute())->GetPolygonCount(), 2);

    // Read back through our reader: the same world-space positions.
    FbxScene* back = FbxScene::Create(manager, "Back");
    FbxFileReaderObj reader(*manager, 0);
    ASSERT_TRUE(reader.OpenFile(path.c_str()));
    ASSERT_TRUE(reader.Read(back));
    ASSERT_EQ(reader.GetVertices().size(), 10u);
    // Reader index 3 is the first quad's corner (1, 1, 0) after its node's move of 10 along x.
    EXPECT_EQ(reader.GetVertices()[3], FbxVec4d(11, 1, 0, 1));
}

TEST_F(ObjWriter, MaterialsGoToAnMtlFileBesideTheObjWithItsBaseName)
{
    // "Red Paint" used with two different textures from two folders that share a file name, by polygon.
    std::filesystem::create_directories(folder.Disk("a"));
    std::filesystem::create_directories(folder.Disk("b"));
    std::ofstream(folder.Disk("a/paint.png")) << "a";
    std::ofstream(folder.Disk("b/paint.png")) << "b";
    FbxNode* node = nullptr;
    FbxMesh* mesh = AddQuads("Wall", 2, &node);
    FbxSurfaceLambert* red = FbxSurfaceLambert::CreateIn(scene, "Red Paint");
    const double white[3] = {1, 1, 1};
    // With a white transparent colour the factor alone sets the transparency, so the MTL is
    // expected to hold Tr 0.25 and d 1 - 0.25 = 0.75.
    red->TransparentColor.Set(white);
    red->TransparencyFactor.Set(0.25);
    node->AttachMaterial(red);
    mesh->InitMaterialIndices(FbxLayerChannel::eAllSame);
    // The texture index array must be set up before TextureIndexArray can hand it out. The loop
    // below then gives polygon 0 the first texture and polygon 1 the second.
    mesh->InitTextureIndices(FbxLayerChannel::eByPolygon, kFbxLayerTextureDiffuse);
    FbxLayerChannelArray* textureIndices = nullptr;
    ASSERT_TRUE(mesh->TextureIndexArray(textureIndices));
    int32_t polygon = 0;
    for (const char* file : {"a/paint.png", "b/paint.png"}) {
        FbxFileTexture* texture = FbxFileTexture::CreateIn(scene, file);
        texture->SetFileName(folder.Disk(file).c_str());
        const int32_t index = mesh->AddTextureToLayer(texture, 0, kFbxLayerTextureDiffuse);
        textureIndices->SetAt(polygon++, &index, kFbxInt32Type);
    }
    // UVs with one index past the values: that polygon names no texture vertex.
    FbxUVChannel* uvs = FbxUVChannel::Create(mesh, "map");
    uvs->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
    uvs->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    for (double u : {0.0, 1.0}) {
        const FbxVec2d uv(u, u);
        uvs->GetDirectArray()->Add(&uv, kFbxDouble2Type);
    }
    // Four indices for each quad: 0, 1, 1, 0 for the first and 0, 1, 9, 0 for the second. Only two
    // UV values exist, so the 9 names nothing.
    for (int32_t k : {0, 1, 1, 0, 0, 1, 9, 0}) uvs->GetIndexArray()->Add(&k, kFbxInt32Type);
    mesh->GetLayer(0)->StoreUVElement(uvs);

    const std::string path = folder.Disk("Scene.OBJ");
    ASSERT_TRUE(Write(path)) << status;
    // The base name keeps its capitals while the extension is replaced. This check needs a file
    // system that tells case apart; elsewhere "scene.mtl" would find "Scene.mtl".
    EXPECT_FALSE(std::filesystem::exists(folder.Disk("scene.mtl")));
    ASSERT_TRUE(std::filesystem::exists(folder.Disk("Scene.mtl")));
    const std::string obj = ReadFile(path);
    const std::string mtl = ReadFile(folder.Disk("Scene.mtl"));
    EXPECT_EQ(LinesStarting(obj, "mtllib"), std::vector<std::string>{"mtllib Scene.mtl"});
    // One material with two textures becomes two MTL entries, because an entry names a single
    // diffuse map. The blank turns into an underscore, as blanks separate words in these files,
    // and the second entry gets a number. The usemtl and newmtl names must agree.
    EXPECT_EQ(LinesStarting(obj, "usemtl"), (std::vector<std::string>{"usemtl Red_Paint", "usemtl Red_Paint1"}));
    EXPECT_EQ(LinesStarting(mtl, "newmtl"), (std::vector<std::string>{"newmtl Red_Paint", "newmtl Red_Paint1"}));
    EXPECT_EQ(LinesStarting(mtl, "map_Kd"), (std::vector<std::string>{"map_Kd paint.png", "map_Kd paint~1.png"}));
    EXPECT_EQ(ReadFile(folder.Disk("paint~1.png")), "b");
    EXPECT_EQ(LinesStarting(mtl, "Tr"), (std::vector<std::string>{"Tr 0.250000", "Tr 0.250000"}));
    EXPECT_EQ(LinesStarting(mtl, "d "), (std::vector<std::string>{"d 0.750000", "d 0.750000"}));
    EXPECT_EQ(LinesStarting(mtl, "illum"), (std::vector<std::string>{"illum 1", "illum 1"}));

    const std::vector<std::string> texVertices = LinesStarting(obj, "vt ");
    EXPECT_EQ(texVertices.size(), 2u);
    for (const std::string& face : LinesStarting(obj, "f ")) {
        std::istringstream corners(face.substr(2));
        std::string corner;
        while (corners >> corner) {
            const size_t slash = corner.find('/');
            if (slash == std::string::npos) continue;
            // Reads the number after the first slash and stops at the next non-digit. An empty
            // slot such as "5//2" would read as 0 and fail the range check.
            const int vt = std::atoi(corner.c_str() + slash + 1);
            EXPECT_TRUE(vt >= 1 && vt <= 2) << face << ": only written texture vertices are named";
        }
    }
    EXPECT_EQ(LinesStarting(obj, "f ").size(), 4u);
    // The last triangle comes from the second quad. One bad index drops the texture numbers for
    // the whole polygon, including the corners whose own index was good.
    EXPECT_EQ(LinesStarting(obj, "f ").back().find('/'), std::string::npos) << "the polygon with the bad UV index";
}

TEST_F(ObjWriter, FailedWritesAreReportedAndLeaveTheExistingFileAsItWas)
{
    AddQuads("Quad");
    FbxNode* node = scene->GetRootNode()->GetChild(0);
    // Without a material no MTL would be written, and the directory placed in its way below would
    // have no effect.
    node->AttachMaterial(FbxSurfacePhong::CreateIn(scene, "Shiny"));
    const std::string path = folder.Disk("model.obj");
    std::ofstream(path) << "old";
    std::filesystem::create_directories(folder.Disk("model.mtl")); // the MTL cannot take its place
    // The MTL failure must surface before the OBJ is replaced, otherwise a new OBJ would stand
    // beside a material file that was never written.
    EXPECT_FALSE(Write(path));
    EXPECT_EQ(status, "Could not write file");
    EXPECT_EQ(ReadFile(path), "old");
    std::filesystem::remove(folder.Disk("model.mtl"));
    ASSERT_TRUE(Write(path)) << status;
    EXPECT_NE(ReadFile(path), "old");
    for (const auto& entry : std::filesystem::directory_iterator(folder.Disk()))
        EXPECT_EQ(entry.path().extension() != ".tmp", true) << entry.path() << ": no temporary file stays";

    FbxFileWriterObj writer(*manager, 0);
    EXPECT_FALSE(writer.WriteDocument(scene));
    // "model.obj" is a regular file by now, so no path can exist beneath it and the open has to
    // fail.
    EXPECT_FALSE(writer.OpenFile((folder.Disk("model.obj") + "/cannot/be").c_str()));
    EXPECT_EQ(std::string(writer.GetStatus().GetMessage()), "File not opened");
    EXPECT_STREQ(FbxFileWriterObj::MaterialFileName("/x/Scene.OBJ").GetChars(), "/x/Scene.mtl");
    // Only a dot in the last path component starts an extension. The one in the folder name
    // "x.obj" is left alone and ".mtl" is appended.
    EXPECT_STREQ(FbxFileWriterObj::MaterialFileName("/x.obj/noext").GetChars(), "/x.obj/noext.mtl");
}

TEST_F(ObjWriter, GoldenSceneMatchesTheFileThePeersReadBack)
{
    // One textured Phong box by polygon materials, normals per control point, a blend shape at full weight
    // baked in, and an untextured plane under a rotated parent.
    FbxNode* box = nullptr;
    FbxMesh* mesh = AddQuads("Box", 2, &box);
    FbxSurfacePhong* gold = FbxSurfacePhong::CreateIn(scene, "Gold");
    const double yellow[3] = {1, 0.8, 0.1};
    gold->Diffuse.Set(yellow);
    gold->Shininess.Set(20.0);
    box->AttachMaterial(gold);
    box->AttachMaterial(FbxSurfaceLambert::CreateIn(scene, "Clay"));
    mesh->InitMaterialIndices(FbxLayerChannel::eByPolygon);
    FbxLayerChannelArray* materialIndices = nullptr;
    ASSERT_TRUE(mesh->MaterialIndexArray(materialIndices));
    // The value serves as both polygon and material index: polygon 0 takes Gold and polygon 1
    // takes Clay, in the order they were attached to the node.
    for (int32_t m : {0, 1}) materialIndices->SetAt(m, &m, kFbxInt32Type);
    FbxVec4dChannel* normals = CreateNormalChannel(mesh, "");
    normals->SetMappingMode(FbxLayerChannel::eByVertice);
    normals->SetReferenceMode(FbxLayerChannel::eDirect);
    for (int32_t i = 0; i < mesh->GetControlPointsCount(); ++i) {
        // The length is 2 on purpose of the comparison: the golden file then also fixes how a
        // normal that is not of unit length is written.
        const FbxVec4d n(0, 0, 2, 0);
        normals->GetDirectArray()->Add(&n, kFbxDouble4Type);
    }
    mesh->GetLayer(0)->StoreNormalElement(normals);
    FbxBlendShape* blendShape = FbxBlendShape::CreateIn(scene, "");
    mesh->AttachDeformer(blendShape);
    FbxBlendShapeChannel* channel = FbxBlendShapeChannel::CreateIn(scene, "");
    blendShape->AddBlendShapeChannel(channel);
    FbxShape* raised = FbxShape::CreateIn(scene, "");
    raised->InitControlPoints(mesh->GetControlPointsCount());
    for (int32_t i = 0; i < mesh->GetControlPointsCount(); ++i) {
        // The shape holds complete positions, not offsets, so x and y are copied from the mesh and
        // only z changes. At full weight the box is written at z = 0.5.
        FbxVec4d p = mesh->GetControlPoints()[i];
        p.z = 0.5;
        raised->SetControlPointAt(p, i);
    }
    channel->AddTargetShape(raised, 100.0);
    channel->DeformPercent.Set(100.0);

    FbxNode* parent = AddNode("Pivot", nullptr);
    const double turn[3] = {0, 0, 90};
    // A quarter turn about Z takes (x, y) to (-y, x), so the plane's points (1,0), (2,0) and (1,1)
    // belong at (0,1), (0,2) and (-1,1) in world space.
    parent->LclRotation.Set(turn);
    FbxMesh* plane = FbxMesh::CreateIn(scene, "");
    plane->InitControlPoints(3);
    plane->SetControlPointAt(FbxVec4d(1, 0, 0), 0);
    plane->SetControlPointAt(FbxVec4d(2, 0, 0), 1);
    plane->SetControlPointAt(FbxVec4d(1, 1, 0), 2);
    plane->BeginPolygon();
    for (int32_t p : {0, 1, 2}) plane->AddPolygon(p);
    plane->EndPolygon();
    AddNode("Plane", plane, parent);

    const std::string path = folder.Disk("writer_scene.obj");
    ASSERT_TRUE(Write(path)) << status;
    const std::string data = TessTest::SourceDir() + "/tests/data/obj/";
    // Setting this variable replaces the stored files before they are compared, so the two
    // comparisons below then match by construction. The read-back text is not regenerated here and
    // has to be brought up to date separately.
    if (std::getenv("TESS_REWRITE_OBJ_GOLDEN") != nullptr) {
        std::filesystem::copy_file(path, data + "writer_scene.obj", std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(folder.Disk("writer_scene.mtl"), data + "writer_scene.mtl",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    EXPECT_EQ(ReadFile(path), ReadFile(data + "writer_scene.obj"));
    EXPECT_EQ(ReadFile(folder.Disk("writer_scene.mtl")), ReadFile(data + "writer_scene.mtl"));
    const std::string readback = ReadFile(data + "writer_scene.readback.txt");
    // This looks at the stored read-back text, not at this run's output. Two joined quads give 6
    // vertices and 4 triangles.
    EXPECT_NE(readback.find("READBACK Box vertices=6 polygons=4 materials=Gold,Clay"), std::string::npos) << readback;
    EXPECT_NE(readback.find("READBACK Plane vertices=3 polygons=1"), std::string::npos) << readback;

    // A quick assimp read-back of this run's file.
    if (std::system("command -v assimp >/dev/null 2>&1") != 0) GTEST_SKIP() << "assimp is not installed";
    const std::string info = TessTest::ShellOutput("assimp info '" + path + "' 2>&1");
    EXPECT_NE(info.find("Meshes:"), std::string::npos) << info;
    const std::vector<std::string> faces = LinesStarting(info, "Faces:");
    ASSERT_EQ(faces.size(), 1u) << info;
    // Skips the six characters of "Faces:", and atoi passes over the blanks that follow. The box's
    // 4 triangles and the plane's 1 make 5.
    EXPECT_EQ(std::atoi(faces[0].c_str() + 6), 5) << info;
}

} // namespace ObjWriterCases
