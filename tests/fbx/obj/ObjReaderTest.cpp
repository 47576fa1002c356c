// The OBJ reader: index resolution and face tokens, groups and their meshes, materials from MTL libraries,
// NURBS surfaces, bad input, and files written by Blender 3.4 and assimp read through the importer by extension.
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxStream.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxNurbs.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/obj/FbxFileReaderObj.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxUserNotification.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxSurfaceLambert.h"
#include "sdk/fbx/shading/FbxSurfacePhong.h"
#include "sdk/fbx/shading/FbxTexture.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace ObjReaderCases {

using namespace Tessarine::fbx;

// Feeds OBJ text to FbxFileReaderObj and compares the scene it builds with values worked out by
// hand from that text. ReadText runs one complete read into the shared scene and keeps the status
// message, then the lookup helpers find nodes, meshes, corners and reported messages for the test
// to check. SetUp and TearDown give each test its own manager, report and scene. A test that reads
// more than once destroys the scene and creates another first, so that nodes of an earlier read
// can't be mistaken for those of the next. The tests on disk files go through FbxImporter instead,
// and the stream test drives the reader directly.
class ObjReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        report = std::make_unique<FbxUserNotification>(manager, FbxText(), FbxText());
        report->Initialize();
        // The report becomes the target before any read starts, because Messages can only return
        // what reached this object.
        manager->SetNotificationTarget(report.get());
        scene = FbxScene::Create(manager, "Scene");
    }
    void TearDown() override
    {
        // The manager holds a raw pointer to the report, so it is detached before the report is
        // freed. The manager goes last because the report was built on it.
        manager->SetNotificationTarget(nullptr);
        report.reset();
        manager->Destroy();
    }

    // Reads the text (no reference node unless asked); the reader's answer.
    bool ReadText(const std::string& text, const char* fileName = "/nowhere/model.obj", bool referenceNode = false,
                  const std::map<std::string, std::string>& libraries = {})
    {
        FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot");
        // The reader's own settings are filled in first, so that the caller's choice about the
        // reference node is the last value written and can't be overridden by them.
        FillObjReaderSettings(*settings);
        EXPECT_TRUE(settings->SetBoolOption(kObjReferenceNodeOption, referenceNode));
        FbxFileReaderObj reader(*manager, 0);
        reader.SetIOSettingsObject(settings);
        // Libraries are handed over under the name an "mtllib" line uses, and before Read, since
        // that line is resolved while the text is being read.
        for (const auto& [name, bytes] : libraries) reader.AddMaterialLibraryMemory(name.c_str(), bytes.data(), bytes.size());
        // The size is passed along with the pointer, so text holding a zero byte reaches the
        // reader whole. The file name need not exist; it supplies the folder for relative paths
        // and the name of the reference node.
        EXPECT_TRUE(reader.OpenMemory(text.data(), text.size(), fileName));
        const bool ok = reader.Read(scene);
        // The message is copied into the fixture because the reader is a local and is gone when
        // this method returns. It is taken before CloseFile so that it belongs to the read.
        error = reader.GetStatus().GetMessage();
        reader.CloseFile();
        return ok;
    }
    // Looks at direct children of the root and compares names exactly, including case. With the
    // reference node switched on, the groups lie one level deeper and are not found here.
    FbxNode* Child(const char* name) const
    {
        FbxNode* root = scene->GetRootNode();
        for (int32_t i = 0; i < root->GetChildCount(); ++i)
            if (std::string(root->GetChild(i)->GetName()) == name) return root->GetChild(i);
        return nullptr;
    }
    // A missing node and a node without an attribute both give null. The cast is unchecked, so the
    // name must belong to a group made of faces, not to a NURBS surface.
    FbxMesh* MeshOf(const char* name) const
    {
        FbxNode* node = Child(name);
        return node ? static_cast<FbxMesh*>(node->GetNodeAttribute()) : nullptr;
    }
    std::vector<std::string> ChildNames() const
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < scene->GetRootNode()->GetChildCount(); ++i)
            out.emplace_back(scene->GetRootNode()->GetChild(i)->GetName());
        return out;
    }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out;
        // Without such an entry the loop never starts and the result is an empty list. Details
        // that are null are passed over.
        const FbxNotificationEntry* entry = report->GetEntryById(7);
        for (int32_t i = 0; entry != nullptr && i < entry->GetDetailCount(); ++i)
            if (const FbxText* text = entry->GetDetail(i)) out.emplace_back(text->GetChars());
        return out;
    }
    // The control points of each polygon corner, in mesh order.
    static std::vector<FbxVec4d> Corners(const FbxMesh* mesh)
    {
        // Each corner goes through its polygon vertex index to a position, so a control point
        // shared by two polygons appears twice. The result doesn't depend on how the reader
        // numbers its control points, which lets tests compare it with the file's faces.
        std::vector<FbxVec4d> out;
        for (int32_t p = 0; p < mesh->GetPolygonCount(); ++p)
            for (int32_t c = 0; c < mesh->PolygonSize(p); ++c)
                out.push_back(mesh->GetControlPoints()[mesh->GetPolygonVertex(p, c)]);
        return out;
    }

    FbxManager* manager = nullptr;
    std::unique_ptr<FbxUserNotification> report;
    // Tests replace this pointer between reads. Node, mesh and material pointers fetched from the
    // earlier scene must not be used after that.
    FbxScene* scene = nullptr;
    // Holds the status message of the latest ReadText call, for use in failure output.
    std::string error;
};

// Checks the two static helpers on their own first, then a small file that depends on both of
// them.
TEST_F(ObjReader, IndicesAndFaceTokensResolveAgainstTheListsAsReadSoFar)
{
    struct Case {
        int64_t index;
        int32_t count;
        int32_t expected;
    };
    // Indices count from 1, and negative ones count back from the end of the list: with 3 entries,
    // -1 gives 2 and -3 gives 0. Zero, anything beyond either end and any index into an empty list
    // give -1. The index is 64 bits wide, so a huge number has to be refused and not cut down to a
    // valid one.
    for (const Case& c : std::vector<Case>{{1, 3, 0}, {3, 3, 2}, {4, 3, -1}, {0, 3, -1}, {-1, 3, 2}, {-3, 3, 0},
                                           {-4, 3, -1}, {1, 0, -1}, {int64_t(1) << 40, 3, -1}})
        EXPECT_EQ(FbxFileReaderObj::ResolveIndex(c.index, c.count), c.expected) << c.index << " of " << c.count;

    struct Token {
        const char* text;
        int64_t v, vt, vn;
    };
    // A field that is absent, not a number or too large comes out as 0, which ResolveIndex then
    // rejects. A bad field doesn't disturb its neighbours: "x/1/1" still gives 1 for the other
    // two.
    for (const Token& t : std::vector<Token>{{"7", 7, 0, 0},
                                             {"7/8", 7, 8, 0},
                                             {"7/8/9", 7, 8, 9},
                                             {"7//9", 7, 0, 9},
                                             {"-1/-2/-3", -1, -2, -3},
                                             {"x/1/1", 0, 1, 1},
                                             {"99999999999/1", 0, 1, 0},
                                             {"3/", 3, 0, 0}}) {
        // Left without initial values, so the parser has to write all three fields even when the
        // token names just one.
        int64_t fields[3];
        FbxFileReaderObj::ParseFaceVertex(t.text, t.text + std::strlen(t.text), fields);
        EXPECT_EQ(fields[0], t.v) << t.text;
        EXPECT_EQ(fields[1], t.vt) << t.text;
        EXPECT_EQ(fields[2], t.vn) << t.text;
    }

    // Positive and negative references name the same triangle; texture vertex with only u gives (u, 0).
    ASSERT_TRUE(ReadText("v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.25\nvn 0 0 1\nvn 1 0 0\n"
                         "f 1/1/2 2/1/1 3/1/1\nf -3/-1/-1 -2/-1/-1 -1/-1/-1\n"));
    FbxMesh* mesh = MeshOf("default");
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetPolygonCount(), 2);
    const std::vector<FbxVec4d> corners = Corners(mesh);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(corners[c], corners[c + 3]);
    FbxLayerChannelArray* uvs = nullptr;
    ASSERT_TRUE(mesh->UVDirectArray(uvs) && uvs != nullptr);
    // Starts at -1 so that the 0 expected for the second coordinate must have been written by
    // GetAt.
    double uv[2] = {-1, -1};
    uvs->GetAt(0, uv, kFbxDouble2Type);
    EXPECT_EQ(uv[0], 0.25);
    EXPECT_EQ(uv[1], 0.0);
    EXPECT_EQ(mesh->GetLayer(0)->GetNormals()->GetMappingMode(), FbxLayerChannel::eByPolygonVertex);
    std::vector<double> normalX;
    // Two triangles make six corners. The first face names normals 2, 1, 1, whose x values are 1,
    // 0, 0; the second uses -1 three times, which is the last of two normals, with x 1. File
    // vertex 2 thus has a different normal in each face, which a mapping by control point couldn't
    // hold.
    for (int32_t i = 0; i < 6; ++i) {
        FbxVec4d n;
        mesh->GetLayer(0)->GetNormals()->GetDirectArray()->GetAt(i, &n, kFbxDouble4Type);
        normalX.push_back(n.x);
    }
    EXPECT_EQ(normalX, (std::vector<double>{1, 0, 0, 1, 1, 1})) << "each corner keeps its own normal";
}

TEST_F(ObjReader, GroupsNameNodesAndHoldOnlyTheVerticesTheirFacesUse)
{
    std::string text;
    // Each vertex has its own number as x, so the x of a control point tells which file vertex it
    // came from.
    for (int i = 1; i <= 100; ++i) text += "v " + std::to_string(i) + " 0 0\n";
    text += "f 1 2 3\n"                     // before any "g": the group "default"
            "g left arm\nf 10 11 12\n"       // vertices 10 to 12 only
            "g Wide\nf 1 100 50\n"           // vertices 1, 50 and 100, not the 98 between
            "g wide\nf 2 3 4\n"              // the same group in other letters
            "g Broken\nf 1 0 2\nf 1 2\n";    // vertex number 0 and too few corners: no polygon, no node
    ASSERT_TRUE(ReadText(text));
    // A space in a group name turns into an underscore, "wide" joins "Wide" under the first
    // spelling, and "Broken" gets no node because neither of its faces yields a polygon.
    EXPECT_EQ(ChildNames(), (std::vector<std::string>{"default", "left_arm", "Wide"}));

    FbxMesh* arm = MeshOf("left_arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->GetControlPointsCount(), 3);
    EXPECT_EQ(arm->GetControlPoints()[0].x, 10.0);
    FbxMesh* wide = MeshOf("Wide");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->GetControlPointsCount(), 6); // 1, 2, 3, 4, 50, 100
    EXPECT_EQ(wide->GetPolygonCount(), 2);
    std::vector<double> xs;
    // Control points are reduced to the ones in use, but the corners must still follow the order
    // of the faces: 1 100 50, then 2 3 4.
    for (const FbxVec4d& p : Corners(wide)) xs.push_back(p.x);
    EXPECT_EQ(xs, (std::vector<double>{1, 100, 50, 2, 3, 4}));
    // No "mtllib": one material for everything.
    EXPECT_EQ(wide->GetLayer(0)->GetMaterials()->GetMappingMode(), FbxLayerChannel::eAllSame);

    // With the reference node, the groups hang under "<file name>_root".
    scene->Destroy(true);
    scene = FbxScene::Create(manager, "Scene2");
    ASSERT_TRUE(ReadText("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "/x/Thing.obj", true));
    // The folder and the extension are dropped from "/x/Thing.obj". The reference node is the sole
    // child of the root, and the group is found beneath it.
    ASSERT_EQ(ChildNames(), std::vector<std::string>{"Thing_root"});
    EXPECT_EQ(scene->GetRootNode()->GetChild(0)->GetChildCount(), 1);
}

// Polygons are stored in ascending order of smoothing group, not in file order, so per-polygon
// data has to be read in that same order.
TEST_F(ObjReader, SmoothingGroupsOrderPolygonsAndFillTheSmoothingElement)
{
    ASSERT_TRUE(ReadText("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n"
                         "s 2\nf 1 2 3\ns off\nf 2 4 3\ns 1\nf 1 2 4\ns bogus\nf 1 3 4\n"));
    FbxMesh* mesh = MeshOf("default");
    ASSERT_NE(mesh, nullptr);
    const FbxIntChannel* smoothing = mesh->GetLayer(0)->SmoothingElement();
    ASSERT_NE(smoothing, nullptr);
    std::vector<int32_t> groups;
    for (int32_t i = 0; i < smoothing->GetDirectArray()->GetCount(); ++i) {
        int32_t value = -1;
        smoothing->GetDirectArray()->GetAt(i, &value, kFbxInt32Type);
        groups.push_back(value);
    }
    // "s off" means group 0, and "s bogus" leaves the current group 1 in force. In file order the
    // faces have groups 2, 0, 1, 1, which sort to 0, 1, 1, 2.
    EXPECT_EQ(groups, (std::vector<int32_t>{0, 1, 1, 2}));
    EXPECT_EQ(Corners(mesh)[0], FbxVec4d(1, 0, 0, 1)); // "f 2 4 3" came first
}

TEST_F(ObjReader, MaterialsComeFromTheLibrariesWithTheirTransparencyAndTexture)
{
    // Opacity and transparency run in opposite directions: "d 0.25" must give a transparency
    // factor of 0.75, while "Tr 0.25" is taken as it is. "illum 2" makes a Phong material and
    // "illum 1" a plain Lambert one. Decal has a black Kd together with a texture.
    const std::string mtl = "newmtl Glass\nKd 0.1 0.2 0.3\nKs 1 1 1\nNs 40\nillum 2\nd 0.25\n"
                            "newmtl Matte\nillum 1\nKa 0.5 0.5 0.5\nTr 0.25\n"
                            "newmtl Decal\nKd 0 0 0\nmap_Kd textures/decal.png\n"
                            "newmtl Glass\nKd 9 9 9\n"; // a second definition: the first one counts
    const std::string obj = "mtllib lib.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n"
                            "usemtl Glass\nf 1 2 3\nusemtl Matte\nf 2 4 3\nusemtl Decal\nf 1 2 4\n"
                            "usemtl Missing\nf 1 3 4\nusemtl glass\nf 1 2 3\n";
    ASSERT_TRUE(ReadText(obj, "/models/scene.obj", false, {{"lib.mtl", mtl}}));
    FbxNode* node = Child("default");
    ASSERT_NE(node, nullptr);

    // Finds a material by exact name among those attached to the node, and returns null if there
    // is none. The Lambert type serves for both kinds, since Phong derives from it.
    auto material = [&](const char* name) -> FbxSurfaceLambert* {
        for (int32_t i = 0; i < node->GetMaterialCount(); ++i)
            if (std::string(node->GetMaterial(i)->GetName()) == name)
                return static_cast<FbxSurfaceLambert*>(node->GetMaterial(i));
        return nullptr;
    };
    FbxSurfaceLambert* glass = material("Glass");
    FbxSurfaceLambert* matte = material("Matte");
    FbxSurfaceLambert* decal = material("Decal");
    ASSERT_TRUE(glass && matte && decal);
    EXPECT_TRUE(glass->Is(FbxSurfacePhong::StaticClassId()));
    EXPECT_FALSE(matte->Is(FbxSurfacePhong::StaticClassId()));
    struct Expect {
        FbxSurfaceLambert* material;
        double transparency;
        double diffuse0;
    };
    // Decal's diffuse is expected to be 1 although its Kd is 0, because a black colour would
    // otherwise go with the texture. Matte has no Kd line, so its diffuse value here is a filler
    // and is skipped below.
    for (const Expect& e : {Expect{glass, 0.75, 0.1}, Expect{matte, 0.25, 0.0}, Expect{decal, 0.0, 1.0}}) {
        double diffuse[3];
        e.material->Diffuse.Get(diffuse);
        double transparency = -1.0;
        e.material->TransparencyFactor.Get(transparency);
        EXPECT_NEAR(transparency, e.transparency, 1e-12) << e.material->GetName();
        if (e.material != matte) {
            EXPECT_NEAR(diffuse[0], e.diffuse0, 1e-12) << e.material->GetName();
        }
    }
    double shininess = 0.0;
    static_cast<FbxSurfacePhong*>(glass)->Shininess.Get(shininess);
    EXPECT_EQ(shininess, 40.0);

    // The texture's path is joined to the OBJ's folder; the mesh maps materials and textures by polygon.
    FbxMesh* mesh = static_cast<FbxMesh*>(node->GetNodeAttribute());
    // Faces of one group use different materials, so the mapping is by polygon, unlike the single
    // mapping of a file without a library.
    EXPECT_EQ(mesh->GetLayer(0)->GetMaterials()->GetMappingMode(), FbxLayerChannel::eByPolygon);
    const std::vector<std::string> messages = Messages();
    // A "usemtl" name that no library defines doesn't fail the read; it is reported as a message.
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Unable to read material \"Missing\" in .mtl file\n"),
              messages.end());
    bool textureFound = false;
    for (int32_t i = 0; i < scene->GetTextureCount(); ++i) {
        // The texture carries the name of its material, not of its image file, hence the search
        // for "Decal". Class and name are both checked before the cast.
        FbxObject* object = scene->GetTexture(i);
        if (object->Is(FbxFileTexture::StaticClassId()) && std::string(object->GetName()) == "Decal") {
            textureFound = true;
            // Just the folder and file parts are looked for, so the check doesn't depend on how
            // the joined path is written.
            EXPECT_NE(std::string(static_cast<FbxFileTexture*>(object)->GetFileName()).find("models"), std::string::npos);
            EXPECT_NE(std::string(static_cast<FbxFileTexture*>(object)->GetFileName()).find("decal.png"),
                      std::string::npos);
        }
    }
    EXPECT_TRUE(textureFound);
}

TEST_F(ObjReader, MaterialLibrariesAreLookedUpBesideTheObjFileBeforeTheCurrentFolder)
{
    TessTest::TempFolder files;
    TessTest::TempFolder elsewhere;
    // Both folders hold a library of the same name with the same material, green beside the OBJ
    // file and red in the folder made current. The colour that arrives tells which one was read.
    // Each stream is a temporary, so its file is closed before the import starts.
    std::ofstream(files.Disk("lib.mtl")) << "newmtl Paint\nKd 0 1 0\n";
    std::ofstream(elsewhere.Disk("lib.mtl")) << "newmtl Paint\nKd 1 0 0\n";
    std::ofstream(files.Disk("model.obj")) << "mtllib lib.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl Paint\nf 1 2 3\n";
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(chdir(elsewhere.Disk().c_str()), 0);

    FbxImporter* importer = FbxImporter::Create(manager, "");
    FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot");
    // The results are kept in variables and not asserted at once, because a failed assertion would
    // leave the test before the working folder is put back.
    const bool opened = importer->OpenFile(files.Disk("model.obj").c_str(), -1, settings);
    const bool imported = opened && importer->ImportInto(scene);
    // The working folder belongs to the whole process, so it is restored before the import result
    // is asserted. Otherwise a failure here would carry over into later tests.
    ASSERT_EQ(chdir(previous), 0);
    ASSERT_TRUE(imported) << importer->GetStatus().GetMessage();

    // This test doesn't turn the reference node off, so the group is reached through "model_root".
    FbxNode* root = Child("model_root");
    ASSERT_NE(root, nullptr);
    FbxNode* node = root->GetChild(0);
    ASSERT_EQ(node->GetMaterialCount(), 1);
    double diffuse[3];
    static_cast<FbxSurfaceLambert*>(node->GetMaterial(0))->Diffuse.Get(diffuse);
    EXPECT_EQ(diffuse[1], 1.0) << "the library beside the OBJ file wins";
}

// A stream over text in memory that knows some files beside its own, as a project's file system does.
class NeighbourStream : public FbxStream {
public:
    NeighbourStream(std::string text, std::map<std::string, std::string> neighbours)
        : mText(std::move(text)), mNeighbours(std::move(neighbours))
    {
    }
    int GetState() const override { return StateOpen; }
    bool Open(void*) override { return Reset(); }
    bool Close() override { return true; }
    bool Reset() override
    {
        mPosition = 0;
        return true;
    }
    size_t Write(const void*, size_t) override { return 0; }
    // Copies at most what is left and returns 0 at the end of the text. The position must not lie
    // past the end, since the remaining size is an unsigned subtraction.
    size_t Read(void* buffer, size_t size) override
    {
        const size_t n = std::min(size, mText.size() - mPosition);
        std::memcpy(buffer, mText.data() + mPosition, n);
        mPosition += n;
        return n;
    }
    int GetReaderId() const override { return -1; }
    int GetWriterId() const override { return -1; }
    // The offset is taken from the start of the text; the second argument is not looked at.
    int Seek(int64_t offset, int) override
    {
        mPosition = size_t(offset);
        return 0;
    }
    int64_t GetPosition() const override { return int64_t(mPosition); }
    void SetPosition(int64_t position) override { mPosition = size_t(position); }
    int GetError() const override { return 0; }
    void ClearError() override {}
    bool ReadNeighbour(const char* name, std::string& bytes) override
    {
        // The name is noted before the lookup, so requests that find nothing are recorded too. In
        // that case the caller's bytes stay untouched.
        asked.emplace_back(name);
        const auto found = mNeighbours.find(name);
        if (found == mNeighbours.end()) return false;
        bytes = found->second;
        return true;
    }
    // Names requested so far, in order and with repeats, which lets a test see exactly what the
    // reader asked for.
    std::vector<std::string> asked;

private:
    std::string mText;
    std::map<std::string, std::string> mNeighbours;
    size_t mPosition = 0;
};

// Read from a stream, the reader has no folder: each "mtllib" is asked of the stream, and a library of the same
// name in the current folder is never read, whether the stream has one or not. A library's texture is its
// material's diffuse colour as well as the mesh's texture.
TEST_F(ObjReader, AStreamsMaterialLibrariesComeThroughTheStreamAlone)
{
    TessTest::TempFolder here;
    // Both files in the current folder are blue and the stream's own library is red, so a blue
    // channel of 1 can only mean that the wrong file was read.
    std::ofstream(here.Disk("lib.mtl")) << "newmtl Paint\nKd 0 0 1\n";
    std::ofstream(here.Disk("other.mtl")) << "newmtl Paint\nKd 0 0 1\n";
    const std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nusemtl Paint\nf 1/1 2/2 3/3\n";
    // Declared after the temporary folder and therefore destroyed before it, while the folder
    // still exists.
    TessTest::CurrentFolder inFolder(here.Disk());
    struct Case {
        const char* what;
        const char* library;
        double red; // of the material's diffuse colour; -1: the plain material of a missing library
        bool textured;
    };
    // The order matters: the report is not reset inside the loop, so the case that expects no
    // failure message has to run before the one that expects one.
    const Case cases[] = {{"the stream's library", "lib.mtl", 1.0, true},
                          {"a library only the current folder holds", "other.mtl", -1.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene->Destroy(true);
        scene = FbxScene::Create(manager, "Scene");
        NeighbourStream stream("mtllib " + std::string(c.library) + "\n" + obj,
                               {{"lib.mtl", "newmtl Paint\nKd 1 0 0\nmap_Kd maps\\red.png\n"}});
        FbxFileReaderObj reader(*manager, 0);
        ASSERT_TRUE(reader.OpenStream(&stream, nullptr));
        ASSERT_TRUE(reader.Read(scene));
        reader.CloseFile();
        // Exactly one request, under the name as written in the "mtllib" line, whether or not the
        // stream can answer it.
        EXPECT_EQ(stream.asked, std::vector<std::string>{c.library});
        const std::vector<std::string> messages = Messages();
        EXPECT_EQ(std::count(messages.begin(), messages.end(), "Unable to load material library\n"),
                  c.textured ? 0 : 1);
        // No settings object is given to this reader, so the search goes down the whole tree and
        // finds the group with or without a reference node above it.
        FbxNode* node = scene->GetRootNode()->FindChildByName("default", true);
        ASSERT_NE(node, nullptr);
        // Even when the library can't be loaded the node has one material, so the lookup below is
        // valid in both cases.
        ASSERT_EQ(node->GetMaterialCount(), 1);
        auto* material = static_cast<FbxSurfaceLambert*>(node->GetMaterial(0));
        double diffuse[3] = {-1, -1, -1};
        material->Diffuse.Get(diffuse);
        if (c.red >= 0) {
            EXPECT_EQ(diffuse[0], c.red);
        }
        EXPECT_NE(diffuse[2], 1.0) << "the current folder's library was read";
        // The texture must be connected to the diffuse property itself, not merely present in the
        // scene.
        const FbxObjectProperty colour = material->FindProperty(FbxSurfaceMaterial::sDiffuse);
        ASSERT_EQ(FbxGetSrcTextureCount(colour), c.textured ? 1 : 0);
        if (c.textured) {
            const auto* texture = static_cast<const FbxFileTexture*>(FbxGetSrcTexture(colour, 0));
            ASSERT_TRUE(texture->Is(FbxFileTexture::StaticClassId()));
            // With no folder to join, the file name is the library's path with forward slashes,
            // while the relative name keeps the backslash as it was written.
            EXPECT_STREQ(texture->GetFileName(), "maps/red.png");
            EXPECT_STREQ(texture->GetRelativeFileName(), "maps\\red.png");
        }
    }
}

TEST_F(ObjReader, RationalBSplineSurfacesBecomeNurbsAndShortKnotListsAreRefused)
{
    std::string points;
    // A 4 by 4 grid with x running fastest: file vertex 1 is (0, 0), vertex 2 is (1, 0) and vertex
    // 5 is (0, 1). The fourth number is the weight.
    for (int i = 0; i < 16; ++i) points += "v " + std::to_string(i % 4) + " " + std::to_string(i / 4) + " 0 1\n";
    // Degree 3 means order 4, and 8 knots minus that order leave the 4 control points in each
    // direction that the 16 references provide.
    const std::string knots = "parm u 0 0 0 0 1 1 1 1\nparm v 0 0 0 0 1 1 1 1\nend\n";
    std::string refs;
    for (int i = 1; i <= 16; ++i) refs += " " + std::to_string(i);
    // "cstype" and "deg" are given once and stay in force for the groups that follow, so "Short"
    // differs from "Patch" in its knots alone, and "Plain" in not being rational. The read as a
    // whole succeeds although two surfaces are refused.
    ASSERT_TRUE(ReadText(points + "cstype rat bspline\ndeg 3 3\ng Patch\nsurf 0 1 0 1" + refs + "\n" + knots
                         + "g Short\nsurf 0 1 0 1" + refs + "\nparm u 0 1\nparm v 0 1\nend\n"
                         + "g Plain\ncstype bspline\nsurf 0 1 0 1" + refs + "\n" + knots));
    FbxNode* patch = Child("Patch");
    ASSERT_NE(patch, nullptr);
    auto* nurbs = static_cast<FbxNurbs*>(patch->GetNodeAttribute());
    ASSERT_TRUE(nurbs != nullptr && nurbs->Is(FbxNurbs::StaticClassId()));
    EXPECT_EQ(nurbs->GetUCount(), 4);
    EXPECT_EQ(nurbs->GetVCount(), 4);
    // The order is the degree plus one.
    EXPECT_EQ(nurbs->GetUOrder(), 4);
    // Control point (i / 4) + (i mod 4) * 4 is the i-th reference: file vertex 2 (x 1, y 0) lands at 4.
    EXPECT_EQ(nurbs->GetControlPoints()[4].x, 1.0);
    EXPECT_EQ(nurbs->GetControlPoints()[4].y, 0.0);
    EXPECT_EQ(Child("Short"), nullptr) << "knot lists shorter than the degree give no surface";
    EXPECT_EQ(Child("Plain"), nullptr) << "only rational B-splines become surfaces";
}

// Separates input that stops the read from input that is passed over. Coordinates that can't be
// read are refused, while bad references, unknown keywords, an absent library and an unfinished
// surface still give success.
TEST_F(ObjReader, BadInputIsRefusedOrSkippedWithoutCrashing)
{
    struct Case {
        const char* name;
        std::string text;
        bool ok;
    };
    // The text with a zero byte is built with an explicit length of 23, since a plain literal
    // would end at that byte: 7 characters, the zero, 7 of "garbage", the line end and 7 for the
    // face.
    const std::vector<Case> cases = {
            {"short vertex", "v 1 2\n", false},
            {"normal without numbers", "vn x\n", false},
            {"texture vertex without numbers", "vt\n", false},
            {"huge and wild indices", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 99999999999\nf -5 1 2\nf 1/7/7 2/-9/8 3//1\n", true},
            {"continued lines", "v 0 0 \\\n 0\nv 1 0 0\nv 0 1 0\nf 1 \\\n2 3\n", true},
            {"end of a surface never comes", "cstype rat bspline\ndeg 1 1\nv 0 0 0\nsurf 0 1 0 1 1 1 1 1\nparm u 0 0 1 1\n", true},
            {"zero bytes and no line end", std::string("v 0 0 0\0garbage\nf 1 1 1", 23), true},
            {"mtllib that is not there", "mtllib /no/such.mtl\nusemtl A\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", true},
            {"unknown keywords", "frobnicate 1 2\nv 0 0 0\n", true},
    };
    for (const Case& c : cases) {
        scene->Destroy(true);
        scene = FbxScene::Create(manager, "Scene");
        EXPECT_EQ(ReadText(c.text), c.ok) << c.name << ": " << error;
    }
    // The wild indices leave one valid polygon with all three corners, the last one without normals.
    scene->Destroy(true);
    scene = FbxScene::Create(manager, "Scene");
    // Picks the wild indices by position in the list, so a case inserted before it would change
    // which text is read here.
    ASSERT_TRUE(ReadText(cases[3].text));
    FbxMesh* mesh = MeshOf("default");
    ASSERT_NE(mesh, nullptr);
    // The first two faces each keep two valid corners and are dropped. The third has positions 1,
    // 2 and 3 and survives, although its texture and normal references lead nowhere.
    EXPECT_EQ(mesh->GetPolygonCount(), 1) << "corners past the lists are left out, short polygons dropped";
    EXPECT_EQ(mesh->GetLayer(0)->GetNormals(), nullptr);
}

TEST_F(ObjReader, FilesWrittenByBlenderAndAssimpReadThroughTheImporter)
{
    struct Case {
        const char* file;
        // Keys are the beginnings of node names and not full names, paired with the polygon count
        // expected of that node.
        std::map<std::string, int> polygonsByNode;
        int materials;
    };
    const std::vector<Case> cases = {
            {"blender_scene.obj", {{"Box_Cube", 6}, {"Plane_Left_Plane", 1}}, 3},
            {"assimp_box.obj", {{"Box_1", 6}}, 1},
    };
    for (const Case& c : cases) {
        scene->Destroy(true);
        scene = FbxScene::Create(manager, "Scene");
        const std::string path = TessTest::SourceDir() + "/tests/data/obj/" + c.file;
        FbxImporter* importer = FbxImporter::Create(manager, "");
        FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot");
        FillObjReaderSettings(*settings);
        // Without the reference node the objects are direct children of the root, where the search
        // below looks for them.
        EXPECT_TRUE(settings->SetBoolOption(kObjReferenceNodeOption, false));
        ASSERT_TRUE(importer->OpenFile(path.c_str(), -1, settings)) << importer->GetStatus().GetMessage();
        ASSERT_TRUE(importer->ImportInto(scene)) << importer->GetStatus().GetMessage();
        int materials = 0;
        for (const auto& [name, polygons] : c.polygonsByNode) {
            FbxNode* node = nullptr;
            // A node matches when its name starts with the key, so any suffix is allowed. The loop
            // doesn't stop at a match, so the last one would be taken.
            for (int32_t i = 0; i < scene->GetRootNode()->GetChildCount(); ++i)
                if (std::string(scene->GetRootNode()->GetChild(i)->GetName()).rfind(name, 0) == 0)
                    node = scene->GetRootNode()->GetChild(i);
            ASSERT_NE(node, nullptr) << c.file << " " << name << " in " << ::testing::PrintToString(ChildNames());
            auto* mesh = static_cast<FbxMesh*>(node->GetNodeAttribute());
            EXPECT_EQ(mesh->GetPolygonCount(), polygons) << c.file << " " << name;
            // Materials are added up node by node, so one shared by two nodes counts twice in the
            // expected total.
            materials += node->GetMaterialCount();
        }
        EXPECT_EQ(materials, c.materials) << c.file;
    }
}

} // namespace ObjReaderCases
