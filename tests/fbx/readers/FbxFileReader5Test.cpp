// The FBX 5 reader: both layouts read into scenes (models, camera, light, mesh, hierarchy), the header pre-read,
// the takes switch, shape deltas with indices outside the mesh, and damaged files. Each file is written as ASCII
// here and converted to binary once per run by the container peer tests/tools/fbx_container.py.
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/character/FbxCharacter.h"
#include "sdk/fbx/character/FbxCharacterPose.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxTakeRecord.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxPatch.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/readers/FbxFileReader5.h"
#include "sdk/fbx/readers/FbxReaderModels.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSceneSettings.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxLayeredTexture.h"
#include "support/Shell.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

using namespace Tessarine::fbx;

std::string Reader5Header(int version)
{
    return "; FBX " + std::to_string(version / 1000) + "." + std::to_string(version / 100 % 10)
           + ".0 project file\nFBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: "
           + std::to_string(version) + "\n}\n";
}

// A legacy scene: a mesh with a shape (one delta outside its points), a camera below it, a hidden light, two takes.
const char* const kReader5LegacyBody =
        "Model: \"Model::Cube\" {\n"
        "\tVersion: 232\n"
        "\tVertices: 0,0,0,1,0,0,0,1,0,1,1,0\n"
        "\tPolygonVertexIndex: 0,1,-3,1,3,-3\n"
        "\tChildren: \"Model::Cam\"\n"
        "\tChannel: \"Transform\" {\n\t\tChannel: \"T\" {\n"
        "\t\t\tChannel: \"X\" {\n\t\t\t\tDefault: 5\n\t\t\t}\n"
        "\t\t\tChannel: \"Y\" {\n\t\t\t\tDefault: 6\n\t\t\t}\n"
        "\t\t\tChannel: \"Z\" {\n\t\t\t\tDefault: 7\n\t\t\t}\n\t\t}\n\t}\n"
        "\tShape: \"Bump\" {\n\t\tIndexes: 1,7,2147483647\n\t\tVertices: 0,0,2,0,0,5,0,0,9\n\t}\n"
        "}\n"
        "Model: \"Model::Cam\" {\n"
        "\tType: \"Camera\"\n\tVersion: 210\n\tPosition: 1,2,3\n\tFocalLength: 50\n\tNearPlane: 2\n"
        "}\n"
        "Model: \"Model::Lamp\" {\n"
        "\tType: \"Light\"\n\tHidden: \"TRUE\"\n\tLightTypeVersion: 202\n\tIntensity: 75\n\tLightType: 1\n"
        "}\n"
        "Takes: {\n\tCurrent: \"Missing\"\n"
        "\tTake: \"First\" {\n\t\tComments: \"one\"\n\t}\n"
        "\tTake: \"Second\" {\n\t}\n"
        "}\n";

// A current-layout scene: a mesh model, a producer camera and a material that "Definitions" does not list.
const char* const kReader5CurrentBody =
        "Definitions: {\n\tObjectType: \"Model\" {\n\t\tCount: 3\n\t}\n}\n"
        "Objects: {\n"
        "\tModel: \"Model::Box\", \"Mesh\" {\n"
        "\t\tVertices: 0,0,0,1,0,0,0,1,0\n\t\tPolygonVertexIndex: 0,1,-3\n\t}\n"
        "\tModel: \"Model::Producer Top\", \"Camera\" {\n\t\tType: \"Camera\"\n\t\tPosition: 0,9,0\n\t}\n"
        "\tModel: \"Model::producer top\", \"Camera\" {\n\t\tType: \"Camera\"\n\t}\n"
        "\tMaterial: \"Material::M\", \"\" {\n\t}\n"
        "}\n"
        "Connections: {\n"
        "\tConnect: \"OO\", \"Model::Box\", \"Model::Scene\"\n"
        "\tConnect: \"OO\", \"Model::producer top\", \"Model::Box\"\n"
        "}\n";

struct Reader5Files {
    std::string folder;
    std::string legacyAscii, legacyBinary, current580Binary, legacy580Binary, current581Ascii;
};

class Reader5Test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        files = new Reader5Files;
        char pattern[] = "/tmp/reader5_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        files->folder = made != nullptr ? made : ::testing::TempDir();
        const auto write = [](const std::string& name, const std::string& text) {
            const std::string path = files->folder + "/" + name;
            std::ofstream(path, std::ios::binary) << text;
            return path;
        };
        files->legacyAscii = write("legacy_5000.fbx", Reader5Header(5000) + kReader5LegacyBody);
        const std::string current = write("current_5800.fbx", Reader5Header(5800) + kReader5CurrentBody);
        const std::string legacy580 = write("legacy_5800.fbx", Reader5Header(5800) + kReader5LegacyBody);
        files->current581Ascii = write("current_5810.fbx", Reader5Header(5810) + kReader5CurrentBody);
        files->legacyBinary = files->folder + "/legacy_5000_bin.fbx";
        files->current580Binary = files->folder + "/current_5800_bin.fbx";
        files->legacy580Binary = files->folder + "/legacy_5800_bin.fbx";
        // One Python process converts every file to binary.
        const std::string script = "import sys; sys.path.insert(0, sys.argv[1]); import fbx_container as f\n"
                                   "a = sys.argv[2:]\n"
                                   "for i in range(0, len(a), 3):\n"
                                   "    t = f.retarget(f.read_file(a[i]), {'binary': True, 'version': int(a[i + 2])})\n"
                                   "    open(a[i + 1], 'wb').write(f.write_doc(t, True))\n";
        const std::string command =
                "python3 -c " + TessTest::ShellQuote(script) + " "
                + TessTest::ShellQuote(TessTest::SourceDir() + "/tests/tools") + " "
                + TessTest::ShellQuote(files->legacyAscii) + " " + TessTest::ShellQuote(files->legacyBinary) + " 5000 "
                + TessTest::ShellQuote(current) + " " + TessTest::ShellQuote(files->current580Binary) + " 5800 "
                + TessTest::ShellQuote(legacy580) + " " + TessTest::ShellQuote(files->legacy580Binary) + " 5800";
        converted = TessTest::ShellStatus(command) == 0;
    }
    static void TearDownTestSuite()
    {
        TessTest::ShellStatus("rm -rf " + TessTest::ShellQuote(files->folder));
        delete files;
        files = nullptr;
    }

    void SetUp() override
    {
        manager = FbxManager::Create();
        settings = FbxIOSettings::Create(manager, "IOSRoot");
        importer = FbxImporter::Create(manager, "");
        importer->SetIOSettings(settings);
        scene = FbxScene::Create(manager, "scene");
        reader = std::make_unique<FbxFileReader5>(*manager, importer, 0, &status);
    }
    void TearDown() override
    {
        reader.reset();
        manager->Destroy();
    }

    // An ASCII FBX 5 file of the body in the suite's folder.
    static std::string WriteText(const std::string& name, int version, const std::string& body)
    {
        const std::string path = files->folder + "/" + name;
        std::ofstream(path, std::ios::binary) << Reader5Header(version) + body;
        return path;
    }
    bool OpenAndRead(const std::string& path)
    {
        if (!reader->OpenFileName(path.c_str())) return false;
        reader->GetReadOptions(true);
        return reader->Read(scene);
    }
    FbxNode* Node(const char* name) { return scene->GetRootNode()->FindChildByName(name, true); }
    int32_t CountOf(FbxClassHandle classId)
    {
        return scene->RootProperty().GetSrcObjectCountMatching(FbxObjectQuery::ObjectType(classId));
    }

    static Reader5Files* files;
    static bool converted;
    FbxManager* manager = nullptr;
    FbxIOSettings* settings = nullptr;
    FbxImporter* importer = nullptr;
    FbxScene* scene = nullptr;
    FbxErrorState status;
    std::unique_ptr<FbxFileReader5> reader;
};

Reader5Files* Reader5Test::files = nullptr;
bool Reader5Test::converted = false;

TEST(Reader5Layout, VersionAndDefinitionsDecideTheLayout)
{
    const struct {
        int major, minor, revision;
        bool definitions, legacy;
    } rows[] = {{4, 9, 0, true, true},  {5, 0, 0, true, true},   {5, 7, 9, true, true},   {5, 8, 0, false, true},
                {5, 8, 0, true, false}, {5, 8, 1, false, false}, {5, 9, 0, false, false}, {6, 0, 0, false, false}};
    for (const auto& row : rows) {
        EXPECT_EQ(IsLegacyFbx5Layout(row.major, row.minor, row.revision, row.definitions), row.legacy)
                << row.major << "." << row.minor << "." << row.revision << " definitions " << row.definitions;
    }
}

// The FBX 5 text tables: "ByEdge" and unknown blend texts give 0, unlike FBX 6.
TEST(Reader5Layout, LayerElementTextTables)
{
    const struct {
        const char* text;
        int32_t mapping, blend;
    } rows[] = {{"ByVertice", 1, 0}, {"ByPolygonVertex", 2, 0}, {"ByPolygon", 3, 0}, {"AllSame", 5, 0},
                {"ByEdge", 0, 0},    {"byvertice", 0, 0},       {"Add", 0, 1},       {"Modulate2", 0, 3},
                {"Over", 0, 4},      {"MaxBlend", 0, 31},       {"Screen\t", 0, 0},  {"", 0, 0}};
    for (const auto& row : rows) {
        EXPECT_EQ(MappingModeFromText5(row.text), row.mapping) << row.text;
        EXPECT_EQ(BlendModeFromText5(row.text), row.blend) << row.text;
    }
}

// The legacy scene, from the ASCII file and from its binary conversion: the same models, attributes and tree.
TEST_F(Reader5Test, LegacyLayoutReadsModelsCameraLightMeshAndHierarchy)
{
    ASSERT_TRUE(converted);
    for (const std::string* path : {&files->legacyAscii, &files->legacyBinary}) {
        SCOPED_TRACE(*path);
        TearDown();
        SetUp();
        const std::string localeBefore = std::setlocale(LC_NUMERIC, nullptr);
        ASSERT_TRUE(OpenAndRead(*path)) << status.GetMessage();
        EXPECT_EQ(localeBefore, std::setlocale(LC_NUMERIC, nullptr));
        EXPECT_TRUE(reader->Container()->IsLegacyLayout());

        FbxNode* cube = Node("Cube");
        ASSERT_NE(cube, nullptr);
        EXPECT_EQ(cube->GetParent(), scene->GetRootNode());
        double translation[3] = {};
        cube->FindProperty("Lcl Translation").GetDouble3(translation);
        EXPECT_DOUBLE_EQ(translation[0], 5.0);
        EXPECT_DOUBLE_EQ(translation[2], 7.0);
        auto* mesh = static_cast<FbxMesh*>(cube->GetNodeAttribute());
        ASSERT_NE(mesh, nullptr);
        ASSERT_TRUE(mesh->Is(FbxMesh::StaticClassId()));
        EXPECT_EQ(mesh->GetControlPointsCount(), 4);
        EXPECT_EQ(mesh->GetPolygonCount(), 2);
        EXPECT_EQ(mesh->GetPolygonVertexCount(), 6);

        FbxNode* cam = Node("Cam");
        ASSERT_NE(cam, nullptr);
        EXPECT_EQ(cam->GetParent(), cube);
        ASSERT_NE(cam->GetCamera(), nullptr);
        double position[3] = {};
        cam->GetCamera()->FindProperty("Position").GetDouble3(position);
        EXPECT_DOUBLE_EQ(position[1], 2.0);
        EXPECT_DOUBLE_EQ(cam->GetCamera()->FindProperty("FocalLength").GetDouble(), 50.0);

        FbxNode* lamp = Node("Lamp");
        ASSERT_NE(lamp, nullptr);
        ASSERT_NE(lamp->GetLight(), nullptr);
        EXPECT_DOUBLE_EQ(lamp->GetLight()->FindProperty("Intensity").GetDouble(), 75.0);
        EXPECT_EQ(lamp->GetLight()->FindProperty("LightType").GetInt(), 1);
        bool shown = true;
        lamp->Show.Get(shown);
        EXPECT_FALSE(shown);
    }
}

// Shape deltas land at their index; indices outside the mesh (7, 2^31 - 1) are skipped with code 3.
TEST_F(Reader5Test, ShapeDeltasOutsideTheMeshAreSkippedWithCode3)
{
    ASSERT_TRUE(OpenAndRead(files->legacyAscii)) << status.GetMessage();
    EXPECT_EQ(status.GetCode(), FbxErrorState::InvalidParameter);
    auto* mesh = static_cast<FbxMesh*>(Node("Cube")->GetNodeAttribute());
    ASSERT_NE(mesh, nullptr);
    auto* blend = static_cast<FbxBlendShape*>(mesh->GetDeformer(0, FbxDeformer::eBlendShape));
    ASSERT_NE(blend, nullptr);
    ASSERT_EQ(blend->GetBlendShapeChannelCount(), 1);
    FbxShape* shape = blend->GetBlendShapeChannel(0)->GetTargetShape(0);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->GetControlPointsCount(), 4);
    EXPECT_DOUBLE_EQ(shape->GetControlPoints()[1].z, 2.0);
    EXPECT_DOUBLE_EQ(shape->GetControlPoints()[3].z, 0.0);
}

// 5.8.0 with "Definitions": the current layout (types it does not list are not read, producer cameras leave the
// node tree); the same body without it at 5.8.0 is legacy; 5.8.1 is always current.
TEST_F(Reader5Test, CurrentLayoutObjectsConnectionsAndProducerCameras)
{
    ASSERT_TRUE(converted);
    for (const std::string* path : {&files->current580Binary, &files->current581Ascii}) {
        SCOPED_TRACE(*path);
        TearDown();
        SetUp();
        ASSERT_TRUE(OpenAndRead(*path)) << status.GetMessage();
        EXPECT_FALSE(reader->Container()->IsLegacyLayout());
        FbxNode* box = Node("Box");
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->GetNodeAttribute(), nullptr);
        EXPECT_TRUE(box->GetNodeAttribute()->Is(FbxMesh::StaticClassId()));
        EXPECT_EQ(static_cast<FbxMesh*>(box->GetNodeAttribute())->GetPolygonCount(), 1);
        EXPECT_EQ(Node("Producer Top"), nullptr);
        double position[3] = {};
        scene->GetCameraSettings()->ProducerTop()->FindProperty("Position").GetDouble3(position);
        EXPECT_DOUBLE_EQ(position[1], 9.0);
        FbxNode* lower = Node("producer top");
        ASSERT_NE(lower, nullptr);
        EXPECT_EQ(lower->GetParent(), box);
        EXPECT_EQ(scene->GetMaterialCount(), 0);
    }
    TearDown();
    SetUp();
    ASSERT_TRUE(OpenAndRead(files->legacy580Binary)) << status.GetMessage();
    EXPECT_TRUE(reader->Container()->IsLegacyLayout());
    EXPECT_NE(Node("Cube"), nullptr);
}

// The pre-read scans the main section: counts, the take list and the current take corrected to the first take.
TEST_F(Reader5Test, HeaderPreReadCountsAndTakes)
{
    ASSERT_TRUE(reader->OpenFileName(files->legacyAscii.c_str())) << status.GetMessage();
    EXPECT_FALSE(reader->GetReadOptions(false));
    ASSERT_TRUE(reader->GetReadOptions(true));
    EXPECT_EQ(settings->GetIntOption("Import|AdvOptGrp|FileFormat|Fbx|Model_Count"), 3);
    EXPECT_STREQ(settings->GetTextOption("Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name").GetChars(), "First");
    for (int pass = 0; pass < 2; ++pass) {
        FbxDynArray<FbxTakeRecord*>* takes = reader->HeaderTakeList();
        ASSERT_EQ(takes->GetCount(), 2);
        EXPECT_STREQ((*takes)[0]->name.GetChars(), "First");
        EXPECT_STREQ((*takes)[0]->description.GetChars(), "one");
        EXPECT_STREQ((*takes)[1]->importName.GetChars(), "Second");
        ASSERT_TRUE(reader->GetReadOptions(true));
    }
}

// FBX 5 takes follow "Import|IncludeGrp|Animation", not the FBX format's animation switch.
TEST_F(Reader5Test, TakesFollowTheIncludeGroupAnimationOption)
{
    const struct {
        bool include, format;
        int32_t stacks;
    } rows[] = {{true, false, 2}, {false, true, 0}};
    for (const auto& row : rows) {
        TearDown();
        SetUp();
        settings->SetBoolOption("Import|IncludeGrp|Animation", row.include);
        settings->SetBoolOption("Import|AdvOptGrp|FileFormat|Fbx|Animation", row.format);
        ASSERT_TRUE(OpenAndRead(files->legacyAscii)) << status.GetMessage();
        EXPECT_EQ(CountOf(FbxAnimStack::StaticClassId()), row.stacks) << row.include;
    }
}

// A take's channel without keys plays its value: the model below turns by its keyed rotation and stands where
// its take's translation and scaling channels put it (its model record gives it none) (the take's curve nodes hold those values; without them a
// played frame put every unkeyed channel at 0, as 3ds Max's FBX 5.8 files showed).
TEST_F(Reader5Test, AChannelWithoutKeysPlaysItsValueInTheTake)
{
    const auto axes = [](const char* x, const char* y, const char* z) {
        return std::string("\t\t\t\t\tChannel: \"X\" {\n\t\t\t\t\t\tDefault: ") + x + "\n\t\t\t\t\t}\n"
               + "\t\t\t\t\tChannel: \"Y\" {\n\t\t\t\t\t\tDefault: " + y + "\n\t\t\t\t\t}\n"
               + "\t\t\t\t\tChannel: \"Z\" {\n\t\t\t\t\t\tDefault: " + z + "\n" + "\t\t\t\t\t}\n";
    };
    const std::string path = WriteText(
            "take.fbx", 5800,
            "Model: \"Model::Box\" {\n\tVertices: 0,0,0,1,0,0,0,1,0\n\tPolygonVertexIndex: 0,1,-3\n}\n"
            "Takes: {\n\tCurrent: \"Turn\"\n\tTake: \"Turn\" {\n"
            "\t\tLocalTime: 0,46186158000\n\t\tReferenceTime: 0,46186158000\n"
            "\t\tModel: \"Model::Box\" {\n\t\t\tVersion: 1.1\n\t\t\tChannel: \"Transform\" {\n"
            // The rotation first, as 3ds Max writes it: its Z keyed from 0 to 90 degrees over the second.
            "\t\t\t\tChannel: \"R\" {\n"
            "\t\t\t\t\tChannel: \"X\" {\n\t\t\t\t\t\tDefault: 0\n\t\t\t\t\t}\n"
            "\t\t\t\t\tChannel: \"Y\" {\n\t\t\t\t\t\tDefault: 0\n\t\t\t\t\t}\n"
            "\t\t\t\t\tChannel: \"Z\" {\n\t\t\t\t\t\tDefault: 0\n\t\t\t\t\t\tKeyVer: 4005\n"
            "\t\t\t\t\t\tKeyCount: 2\n\t\t\t\t\t\tKey: 0,0,L,46186158000,90,L\n\t\t\t\t\t}\n"
            "\t\t\t\t\tLayerType: 2\n\t\t\t\t}\n"
            "\t\t\t\tChannel: \"T\" {\n" + axes("5", "6", "7") + "\t\t\t\t\tLayerType: 1\n\t\t\t\t}\n"
            "\t\t\t\tChannel: \"S\" {\n" + axes("2", "2", "2") + "\t\t\t\t\tLayerType: 3\n\t\t\t\t}\n"
            "\t\t\t}\n\t\t}\n\t}\n}\n");
    ASSERT_TRUE(OpenAndRead(path)) << status.GetMessage();
    ASSERT_EQ(CountOf(FbxAnimStack::StaticClassId()), 1);
    FbxNode* box = Node("Box");
    ASSERT_NE(box, nullptr);
    scene->SelectAnimStack(static_cast<FbxAnimStack*>(
            scene->RootProperty().GetSrcObjectMatching(FbxObjectQuery::ObjectType(FbxAnimStack::StaticClassId()), 0)));
    FbxTickTime half;
    half.SetSecondsDouble(0.5);
    const FbxAffineMatrix global = box->EvaluateGlobalTransform(half);
    const FbxVec4d t = global.GetTranslation();
    const FbxVec4d r = global.GetRotationEuler();
    const FbxVec4d s = global.GetScaling();
    EXPECT_NEAR(t[0], 5.0, 1e-9);
    EXPECT_NEAR(t[1], 6.0, 1e-9);
    EXPECT_NEAR(t[2], 7.0, 1e-9);
    EXPECT_NEAR(r[2], 45.0, 1e-6);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(s[k], 2.0, 1e-9) << k;
}

// Damaged input answers with a status, never a crash: no document, no file, and every truncation of the binary.
TEST_F(Reader5Test, BadInputGivesAClearStatus)
{
    EXPECT_FALSE(reader->Read(static_cast<FbxObject*>(nullptr)));
    EXPECT_STREQ(status.GetMessage(), "Invalid document handle");
    EXPECT_FALSE(reader->Read(scene, nullptr));
    EXPECT_STREQ(status.GetMessage(), "File not opened");
    EXPECT_FALSE(reader->CloseFile());

    ASSERT_TRUE(converted);
    std::ifstream in(files->legacyBinary, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 200u);
    const std::string cut = files->folder + "/cut.fbx";
    for (size_t length = 0; length < whole.size(); length += whole.size() / 23 + 1) {
        SCOPED_TRACE(length);
        std::ofstream(cut, std::ios::binary | std::ios::trunc) << whole.substr(0, length);
        TearDown();
        SetUp();
        const bool read = OpenAndRead(cut);
        if (!read) {
            EXPECT_NE(status.GetCode(), FbxErrorState::Success);
        }
    }
}

// A pose scene read nested on the outer container: no password check, the layout flag and the container left as
// they were.
TEST_F(Reader5Test, EmbeddedReadUsesTheOuterContainer)
{
    ASSERT_TRUE(reader->OpenFileName(files->current581Ascii.c_str())) << status.GetMessage();
    FbxFieldFile* outer = reader->Container();
    ASSERT_TRUE(outer->OpenProject());
    outer->SetLegacyLayout(false);
    FbxScene* poseScene = FbxScene::Create(manager, "pose");
    ASSERT_TRUE(ReadEmbeddedFbx5Scene(*manager, settings, *outer, *poseScene, status)) << status.GetMessage();
    EXPECT_NE(poseScene->GetRootNode()->FindChildByName("Box", true), nullptr);
    EXPECT_FALSE(outer->IsLegacyLayout());
    EXPECT_EQ(reader->Container(), outer);
}

// Legacy mesh fields: normals by control point, polygon groups, the model's textures named by "TextureId" and UVs
// by polygon vertex (ids and UV indices outside their arrays skipped with code 3), and a patch whose "Dimensions" ask for 2^40 points.
TEST_F(Reader5Test, LegacyMeshLayersTextureIdsAndPatchDimensions)
{
    const std::string path = WriteText("mesh.fbx", 5000,
                                       "Model: \"Model::Tri\" {\n"
                                       "\tVertices: 0,0,0,1,0,0,0,1,0,1,1,0\n"
                                       "\tPolygonVertexIndex: 0,1,-3,1,3,-3,0,2,-4\n"
                                       "\tNormals: 0,0,1,0,0,1,0,0,1,0,0,1\n"
                                       "\tPolygonGroup: 4,5,6\n"
                                       "\tVertexColorInfo: {\n\t\tMappingInformationType: \"ByVertice\"\n"
                                       "\t\tColors: 1,0,0,1,0,1,0,1,0,0,1,1,1,1,1,1\n\t}\n"
                                       "\tTexture: \"A\" {\n\t}\n\tTexture: \"B\" {\n\t}\n"
                                       "\tTextureId: 1,5,-1\n"
                                       "\tGeometryUVInfo: {\n\t\tMappingInformationType: \"ByPolygon\"\n"
                                       "\t\tTextureUV: 0,0,1,0,0,1\n"
                                       "\t\tTextureVertexIndex: 0,1,2,1,9,0,0,2,1\n\t}\n"
                                       "}\n"
                                       "Model: \"Model::Sheet\" {\n\tType: \"Patch\"\n"
                                       "\tDimensions: 1048576,1048576\n\tPoints: 0,0,0,1,0,0,0,1,0,1,1,0\n}\n");
    reader->OpenFileName(path.c_str());
    ASSERT_TRUE(reader->Read(scene)) << status.GetMessage();
    EXPECT_EQ(status.GetCode(), FbxErrorState::InvalidParameter);
    auto* mesh = static_cast<FbxMesh*>(Node("Tri")->GetNodeAttribute());
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetPolygonCount(), 3);
    const FbxGeometryLayer* layer = mesh->GetLayer(0);
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->GetNormals(), nullptr);
    EXPECT_EQ(layer->GetNormals()->GetMappingMode(), FbxLayerChannel::eByVertice);
    EXPECT_EQ(layer->GetNormals()->GetDirectArray()->GetCount(), 4);
    ASSERT_NE(layer->VertexColorElement(), nullptr);
    EXPECT_EQ(layer->VertexColorElement()->GetDirectArray()->GetCount(), 4);
    ASSERT_NE(layer->PolygonGroupElement(), nullptr);
    EXPECT_EQ(layer->PolygonGroupElement()->GetIndexArray()->GetIntAt(2), 6);
    // The two textures keep their names from their fields, so neither is merged into the other.
    ASSERT_EQ(scene->GetTextureCount(), 2);
    EXPECT_STREQ(scene->GetTexture(0)->GetName(), "A");
    EXPECT_STREQ(scene->GetTexture(1)->GetName(), "B");
    EXPECT_EQ(reader->ModelTextures().size(), 0u);
    const FbxUVChannel* uvs = layer->GetUVs(kFbxLayerTextureDiffuse);
    ASSERT_NE(uvs, nullptr);
    EXPECT_EQ(uvs->GetMappingMode(), FbxLayerChannel::eByPolygonVertex);
    EXPECT_EQ(uvs->GetDirectArray()->GetCount(), 3);
    EXPECT_EQ(uvs->GetIndexArray()->GetCount(), 8);

    FbxNode* sheet = Node("Sheet");
    ASSERT_NE(sheet, nullptr);
    auto* patch = static_cast<FbxPatch*>(sheet->GetNodeAttribute());
    ASSERT_NE(patch, nullptr);
    EXPECT_LE(patch->GetControlPointsCount(), 4);

    // A texture id past the model's textures alone.
    TearDown();
    SetUp();
    const std::string ids =
            WriteText("ids.fbx", 5000,
                      "Model: \"Model::T\" {\n\tVertices: 0,0,0,1,0,0,0,1,0\n"
                      "\tPolygonVertexIndex: 0,1,-3\n\tTexture: \"A\" {\n\t}\n"
                      "\tTextureId: 3\n\tVertexColorInfo: {\n\t\tMappingInformationType: \"ByVertice\"\n"
                      "\t\tColors: 1,0,0,1,0,1,0,1,0,0,1,1,1,1,1,1\n\t}\n}\n");
    reader->OpenFileName(ids.c_str());
    ASSERT_TRUE(reader->Read(scene)) << status.GetMessage();
    EXPECT_EQ(status.GetCode(), FbxErrorState::InvalidParameter);
    EXPECT_NE(std::string(status.GetMessage()).find("TextureId"), std::string::npos) << status.GetMessage();
    // Four colours by control point on three points: both arrays emptied.
    const FbxGeometryLayer* idsLayer = static_cast<FbxMesh*>(Node("T")->GetNodeAttribute())->GetLayer(0);
    ASSERT_NE(idsLayer, nullptr);
    ASSERT_NE(idsLayer->VertexColorElement(), nullptr);
    EXPECT_EQ(idsLayer->VertexColorElement()->GetDirectArray()->GetCount(), 0);
}

// "GeometryLayer" records add textured layers after the mesh's own layer 0, each with its textures picked from the
// model's list and its UVs; "TextureMode" maps layer 0's texture ids. The writer's clash number comes off the
// model's name, and a character of the file gets the roll upgrade of the older format.
TEST_F(Reader5Test, LegacyGeometryLayersTextureModeNamesAndCharacters)
{
    const std::string path = WriteText(
            "layers.fbx", 5000,
            "Model: \"Model::Quad_ncl1_1\" {\n"
            "\tVertices: 0,0,0,1,0,0,0,1,0,1,1,0\n"
            "\tPolygonVertexIndex: 0,1,-3,1,3,-3\n"
            "\tTexture: \"A\" {\n\t\tFileName: \"a.png\"\n\t}\n\tTexture: \"B\" {\n\t\tFileName: \"b.png\"\n\t}\n"
            "\tGeometryLayer: {\n\t\tLayerIndex: 0\n\t\tLayerTextureInfo: {\n"
            "\t\t\tTextureBlendMode: 1\n\t\t\tTextureMode: 6\n\t\t\tTextureIdCount: 2\n\t\t\tTextureId: 1,1\n"
            "\t\t\tUVMode: 8\n\t\t\tUVCount: 2\n\t\t\tUV: 0,0,1,1\n\t\t\tUVIdCount: 6\n\t\t\tUVId: 0,1,0,1,5,-1\n"
            "\t\t}\n\t}\n"
            "\tGeometryLayer: {\n\t\tLayerTextureInfo: {\n\t\t\tTextureMode: 2\n\t\t\tUVMode: 7\n\t\t}\n\t}\n"
            "\tGeometryLayer: {\n\t\tLayerTextureInfo: {\n\t\t\tTextureMode: 9\n\t\t\tTextureId: 1\n\t\t}\n\t}\n"
            "\tGeometryLayer: {\n\t}\n"
            "\tTextureMode: \"ByPolygon\"\n"
            "\tTextureId: 1,0\n"
            "}\n"
            "CHARACTER:  {\n\tINPUTOUTPUTTYPE: 2\n}\n");
    ASSERT_TRUE(OpenAndRead(path)) << status.GetMessage();
    ASSERT_EQ(Node("Quad_ncl1_1"), nullptr);
    FbxNode* quad = Node("Quad");
    ASSERT_NE(quad, nullptr);
    auto* mesh = static_cast<FbxMesh*>(quad->GetNodeAttribute());
    ASSERT_NE(mesh, nullptr);
    // Layer 0 and one layer per record with a texture info; the empty record adds none.
    ASSERT_EQ(mesh->GetLayerCount(), 4);
    struct LayerRow {
        int32_t mapping;
        std::vector<const char*> textures;
        std::vector<int32_t> indices;
    };
    const LayerRow rows[] = {
            {FbxLayerChannel::eByPolygon, {"B", "A"}, {0, 1}},
            {FbxLayerChannel::eByPolygon, {"B"}, {0, 0}},
            {FbxLayerChannel::eAllSame, {"A"}, {0}},
            // A mode that does not exist leaves the layer unmapped; its one id still picks the texture.
            {FbxLayerChannel::eNoMappingInformation, {"B"}, {0}},
    };
    for (int32_t l = 0; l < 4; ++l) {
        SCOPED_TRACE(l);
        const FbxTextureChannel* textures = mesh->GetLayer(l)->GetTextures(kFbxLayerTextureDiffuse);
        ASSERT_NE(textures, nullptr);
        EXPECT_EQ(textures->GetMappingMode(), rows[l].mapping);
        EXPECT_EQ(textures->GetReferenceMode(), FbxLayerChannel::eIndexToDirect);
        const FbxLayerChannelArray* direct = textures->GetDirectArray();
        ASSERT_EQ(direct->GetCount(), static_cast<int32_t>(rows[l].textures.size()));
        for (int32_t i = 0; i < direct->GetCount(); ++i)
            EXPECT_STREQ(static_cast<FbxObject*>(direct->GetReferenceAt(i))->GetName(), rows[l].textures[i]) << i;
        const FbxLayerChannelArray* indices = textures->GetIndexArray();
        ASSERT_EQ(indices->GetCount(), static_cast<int32_t>(rows[l].indices.size()));
        for (int32_t i = 0; i < indices->GetCount(); ++i) EXPECT_EQ(indices->GetIntAt(i), rows[l].indices[i]) << i;
    }
    EXPECT_EQ(mesh->GetLayer(1)->GetTextures(kFbxLayerTextureDiffuse)->GetBlendMode(), 1);
    EXPECT_EQ(mesh->GetLayer(2)->GetTextures(kFbxLayerTextureDiffuse)->GetBlendMode(), 2);
    // Layer 1's UVs by polygon vertex through indices; the indices outside the two UVs become 0.
    const FbxUVChannel* uvs = mesh->GetLayer(1)->GetUVs(kFbxLayerTextureDiffuse);
    ASSERT_NE(uvs, nullptr);
    EXPECT_EQ(uvs->GetMappingMode(), FbxLayerChannel::eByPolygonVertex);
    EXPECT_EQ(uvs->GetReferenceMode(), FbxLayerChannel::eIndexToDirect);
    EXPECT_EQ(uvs->GetDirectArray()->GetCount(), 2);
    ASSERT_EQ(uvs->GetIndexArray()->GetCount(), 6);
    const int32_t uvIndices[] = {0, 1, 0, 1, 0, 0};
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(uvs->GetIndexArray()->GetIntAt(i), uvIndices[i]) << i;
    // Layer 2's UVs are mapped but hold none (no "UVCount").
    const FbxUVChannel* emptyUvs = mesh->GetLayer(2)->GetUVs(kFbxLayerTextureDiffuse);
    ASSERT_NE(emptyUvs, nullptr);
    EXPECT_EQ(emptyUvs->GetMappingMode(), FbxLayerChannel::eByPolygonVertex);
    EXPECT_EQ(emptyUvs->GetDirectArray()->GetCount(), 0);

    // The character of an FBX 5 file is upgraded: its rolls turned over, the current version stamped.
    ASSERT_EQ(scene->GetCharacterCount(), 1);
    auto* character = static_cast<FbxCharacter*>(scene->GetCharacter(0));
    FbxCharacter* fresh = FbxCharacter::Create(manager, "fresh");
    EXPECT_EQ(character->GetVersion(), FbxCharacter::kCurrentVersion);
    double rolls[4] = {};
    character->LeftLegRoll.Get(rolls[0]);
    fresh->LeftLegRoll.Get(rolls[1]);
    character->RightForeArmRoll.Get(rolls[2]);
    fresh->RightForeArmRoll.Get(rolls[3]);
    EXPECT_DOUBLE_EQ(rolls[0], 100.0 - rolls[1]);
    EXPECT_DOUBLE_EQ(rolls[2], 100.0 - rolls[3]);
}

// Equal materials of a legacy model are merged into the first: every element of the layer's material array that
// named a merged one names the kept one, and so do the node's materials. Two of three merged at once: the array's elements are all
// replaced before the node takes them again (one at a time, the node took a destroyed material while the other
// element still named it; the address checker of `make test SAN=1` saw it in 3ds Max 2009's files).
TEST_F(Reader5Test, EqualMaterialsAreMergedIntoTheFirst)
{
    const std::string material = "\t\tShadingModel: \"phong\"\n\t\tDiffuse: 0.5,0.5,0.5\n\t\tAlpha: 1\n\t}\n";
    const std::string path = WriteText("materials.fbx", 5800,
                                       "Model: \"Model::Box\" {\n"
                                       "\tMaterial: \"Material::Red\" {\n\t\tShadingModel: \"phong\"\n"
                                       "\t\tDiffuse: 1,0,0\n\t\tAlpha: 1\n\t}\n"
                                       "\tMaterial: \"Material::Grey\" {\n" + material +
                                       "\tMaterial: \"Material::Grey 2\" {\n" + material +
                                       "\tMaterial: \"Material::Grey 3\" {\n" + material +
                                       "\tVertices: 0,0,0,1,0,0,0,1,0,1,1,0\n"
                                       "\tPolygonVertexIndex: 0,1,-3,1,3,-3,0,2,-4,0,3,-2\n"
                                       "\tMaterialAssignation: \"ByPolygon\"\n"
                                       "\tMaterials: 0,1,2,3\n"
                                       "}\n");
    ASSERT_TRUE(OpenAndRead(path)) << status.GetMessage();
    ASSERT_EQ(scene->GetMaterialCount(), 2);
    FbxNode* box = Node("Box");
    ASSERT_NE(box, nullptr);
    // The node's materials follow the layer's array, one for each of its four elements.
    ASSERT_EQ(box->GetMaterialCount(), 4);
    EXPECT_EQ(box->GetMaterial(0), scene->GetMaterial(0));
    for (int32_t i = 1; i < box->GetMaterialCount(); ++i) EXPECT_EQ(box->GetMaterial(i), scene->GetMaterial(1)) << i;
    const FbxGeometryLayer* layer = static_cast<FbxMesh*>(box->GetNodeAttribute())->GetLayer(0);
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->GetMaterials(), nullptr);
    const FbxLayerChannelArray* direct = layer->GetMaterials()->GetDirectArray();
    ASSERT_NE(direct, nullptr);
    ASSERT_EQ(direct->GetCount(), 4);
    for (int32_t i = 0; i < direct->GetCount(); ++i)
        EXPECT_EQ(direct->GetReferenceAt(i), static_cast<void*>(scene->GetMaterial(i == 0 ? 0 : 1))) << i;
}

// The hand-written panel the player test plays: its writer's clash number comes off the name, its whole-model
// texture ("TextureMode" "ByModel") and the texture of its "GeometryLayer" record reach the model's material as
// the two layers of one layered texture, and the record's layer keeps its indexed UVs.
TEST_F(Reader5Test, TexturedPanelOfThePlayerTest)
{
    const std::string path = TessTest::SourceDir() + "/tests/data/fbx/fbx5_textured_panel.fbx";
    ASSERT_TRUE(OpenAndRead(path)) << status.GetMessage();
    FbxNode* panel = Node("Panel");
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->GetMaterialCount(), 1);
    const FbxObjectProperty diffuse = panel->GetMaterial(0)->FindProperty("DiffuseColor");
    ASSERT_EQ(diffuse.GetSrcObjectCount(), 1);
    // Two textured layers: the diffuse colour takes a layered texture of both, each the panel's one texture.
    FbxObject* layered = diffuse.GetSrcObject(0);
    ASSERT_TRUE(layered->Is(FbxLayeredTexture::StaticClassId()));
    ASSERT_EQ(layered->RootProperty().GetSrcObjectCount(), 2);
    const auto* blue = static_cast<FbxFileTexture*>(layered->RootProperty().GetSrcObject(0));
    EXPECT_STREQ(blue->GetName(), "Blue");
    EXPECT_STREQ(blue->GetRelativeFileName(), "box_texture.png");
    const auto* mesh = static_cast<FbxMesh*>(panel->GetNodeAttribute());
    ASSERT_EQ(mesh->GetLayerCount(), 2);
    // The second layer keeps its indexed UVs (its textures went to the material above).
    const FbxUVChannel* uvs = mesh->GetLayer(1)->GetUVs(kFbxLayerTextureDiffuse);
    ASSERT_NE(uvs, nullptr);
    EXPECT_EQ(uvs->GetMappingMode(), FbxLayerChannel::eByPolygonVertex);
    EXPECT_EQ(uvs->GetIndexArray()->GetCount(), 8);
}

// A protected file read with a wrong password gives false, status 5 and an empty scene; the right one reads it.
TEST_F(Reader5Test, WrongPasswordReadsNothing)
{
    ASSERT_TRUE(reader->OpenFileName(files->legacyAscii.c_str())) << status.GetMessage();
    reader->GetReadOptions(true);
    reader->Container()->ProtectWithPassword("secret");
    EXPECT_FALSE(reader->Read(scene));
    EXPECT_EQ(status.GetCode(), FbxErrorState::InvalidPassword);
    EXPECT_STREQ(status.GetMessage(), "Wrong password");
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);
    settings->SetTextOption("Import|AdvOptGrp|FileFormat|Fbx|Password", "secret");
    status.Clear();
    EXPECT_TRUE(reader->Read(scene)) << status.GetMessage();
    EXPECT_NE(Node("Cube"), nullptr);
}

// Camera fields of legacy files by version and the format tables; "Hidden" compares its text ignoring case.
TEST_F(Reader5Test, LegacyCameraFieldsAndHiddenModels)
{
    const std::string path = WriteText("cameras.fbx", 5000,
                                       "Model: \"Model::C1\" {\n\tType: \"Camera\"\n\tVersion: 209\n\tAperture: 40\n"
                                       "\tFocalLength: 99\n\tFormatName: \"NTSC\"\n\tApertureFormat: \"Model::Imax\"\n"
                                       "\tHidden: \"true\"\n\tCameraAndLens: {\n\t\tUseOverSamplingTime: 0\n\t}\n}\n"
                                       "Model: \"Model::C2\" {\n\tType: \"Camera\"\n\tVersion: 210\n\tFocalLength: 99\n"
                                       "\tFormatName: \"ntsc\"\n\tApertureFormat: \"imax\"\n\tHidden: \"Yes\"\n}\n"
                                       "Model: \"Model::C3\" {\n\tType: \"Camera\"\n\tFormatName: \"D1 NTSC\"\n"
                                       "\tApertureFormat: \"\"\n}\n");
    reader->OpenFileName(path.c_str());
    ASSERT_TRUE(reader->Read(scene)) << status.GetMessage();
    const struct {
        const char* name;
        int32_t format, aperture;
        bool shown;
    } rows[] = {{"C1", 2, 11, false}, {"C2", 0, 0, true}, {"C3", 1, 4, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FbxNode* node = Node(row.name);
        ASSERT_NE(node, nullptr);
        FbxCamera* camera = node->GetCamera();
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->ReadFormat(), row.format);
        EXPECT_EQ(camera->ReadApertureFormat(), row.aperture);
        bool shown = !row.shown;
        node->Show.Get(shown);
        EXPECT_EQ(shown, row.shown);
    }
    EXPECT_DOUBLE_EQ(Node("C1")->GetCamera()->FindProperty("FieldOfView").GetDouble(), 40.0);
    EXPECT_DOUBLE_EQ(Node("C2")->GetCamera()->FindProperty("FocalLength").GetDouble(), 99.0);
    EXPECT_TRUE(Node("C1")->GetCamera()->FindProperty("UseRealTimeDOFAndAA").GetBool());
    // "DisplayMode" absent is 6: centred, ratio kept.
    EXPECT_TRUE(Node("C2")->GetCamera()->FindProperty("BackPlateCenter").GetBool());
    EXPECT_FALSE(Node("C2")->GetCamera()->FindProperty("BackPlateFitImage").GetBool());
}

// Legacy limits and pivots: "xAuto" 0 activates a limit record, "RType" 0 is order 6, and the "Package" pivots come
// after the limits so their pre-rotation wins; a current-layout model reads neither.
TEST_F(Reader5Test, LegacyLimitsAndPivots)
{
    const std::string body = "Model: \"Model::N\" {\n\tType: \"Null\"\n"
                             "\tLimits: {\n\t\tTAuto: 0\n\t\tTEnable: 1\n\t\tTXDefault: 4\n"
                             "\t\tRXDefault: 10\n\t\tRType: 0\n\t\tRXAxis: 3\n\t}\n"
                             "\tPivots: {\n\t\tVersion: 1\n\t\tPackage: {\n\t\t\tPreRotation: 0,20,0\n"
                             "\t\t}\n\t\tFile: {\n\t\t\tRotationPivot: 1,2,3\n\t\t}\n\t}\n}\n"
                             "Model: \"Model::Plain\" {\n\tType: \"Null\"\n\tLimits: {\n\t\tRType: 0\n\t}\n}\n";
    const std::string path = WriteText("limits.fbx", 5000, body);
    reader->OpenFileName(path.c_str());
    ASSERT_TRUE(reader->Read(scene)) << status.GetMessage();
    FbxNode* node = Node("N");
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->GetTranslationLimits().IsActive());
    EXPECT_TRUE(node->GetTranslationLimits().GetMinEnabled(1));
    EXPECT_DOUBLE_EQ(node->GetTranslationLimits().MinVector().x, 4.0);
    EXPECT_FALSE(node->GetRotationLimits().IsActive());
    int32_t order = -1;
    node->PivotRotationOrder(0, order);
    EXPECT_EQ(order, 6);
    EXPECT_DOUBLE_EQ(node->PivotPreRotation(0).x, 0.0);
    EXPECT_DOUBLE_EQ(node->PivotPreRotation(0).y, 20.0);
    Node("Plain")->PivotRotationOrder(0, order);
    EXPECT_EQ(order, 6);
}

// Character poses carry FBX 5 pose scenes, read nested on the same container. Two levels read; twenty levels stop
// past depth 8 with code 7 instead of recursing without bound.
TEST_F(Reader5Test, NestedPoseScenesStopPastDepthEight)
{
    const auto nested = [](int depth) {
        std::string body = "Model: \"Model::Deep\" {\n\tType: \"Null\"\n}\n";
        for (int level = 0; level < depth; ++level) {
            body = "Model: \"Model::Level" + std::to_string(level) + "\" {\n\tType: \"Null\"\n}\n"
                   + "SceneGenericPersistence: {\n\tPose: \"Pose::P\" {\n\t\tType: \"CharacterPose\"\n"
                   + "\t\tPoseScene: {\n" + body + "\t\t}\n\t}\n}\n";
        }
        return body;
    };
    const std::string shallow = WriteText("pose2.fbx", 5000, nested(2));
    reader->OpenFileName(shallow.c_str());
    ASSERT_TRUE(reader->Read(scene)) << status.GetMessage();
    ASSERT_EQ(CountOf(FbxCharacterPose::StaticClassId()), 1);
    auto* pose = static_cast<FbxCharacterPose*>(scene->RootProperty().GetSrcObjectMatching(
            FbxObjectQuery::ObjectType(FbxCharacterPose::StaticClassId()), 0));
    ASSERT_NE(pose->GetPoseScene(), nullptr);
    EXPECT_NE(pose->GetPoseScene()->GetRootNode()->FindChildByName("Level0", true), nullptr);

    TearDown();
    SetUp();
    const std::string deep = WriteText("pose20.fbx", 5000, nested(20));
    reader->OpenFileName(deep.c_str());
    EXPECT_FALSE(reader->Read(scene));
    EXPECT_EQ(status.GetCode(), FbxErrorState::InvalidFile);
}

// The importer picks the FBX 5 reader for FBX 5 files and imports through it: options, takes and the read.
TEST_F(Reader5Test, ImporterReadsFbx5FilesThroughThisReader)
{
    ASSERT_TRUE(converted);
    const struct {
        const std::string* path;
        int32_t rootChildren;
    } rows[] = {{&files->legacyBinary, 2}, {&files->current581Ascii, 1}};
    for (const auto& row : rows) {
        const std::string* path = row.path;
        SCOPED_TRACE(*path);
        ASSERT_TRUE(importer->OpenFile(path->c_str())) << importer->GetStatus().GetMessage();
        EXPECT_NE(dynamic_cast<FbxFileReader5*>(importer->Reader()), nullptr);
        FbxScene* imported = FbxScene::Create(manager, "imported");
        EXPECT_TRUE(importer->ImportInto(imported)) << importer->GetStatus().GetMessage();
        EXPECT_EQ(imported->GetRootNode()->GetChildCount(), row.rootChildren);
        importer->CloseReader();
    }
}

// The hand-written arm of the player test: the tube's three "Link" records make one skin whose clusters find
// their bones by name once the models are read (with the link option off they keep only the names), each with the
// full product of its "Transform" and "TransformLink" as the mesh bind matrix; and the shape option gives the mesh
// an empty blend shape, as the file holds no "Shape".
TEST_F(Reader5Test, LinkRecordsFindTheirBonesByName)
{
    const std::string path = TessTest::SourceDir() + "/tests/data/fbx/legacy/arm_links_5000_ascii.fbx";
    for (bool links : {true, false}) {
        SCOPED_TRACE(links ? "links read" : "link option off");
        TearDown();
        SetUp();
        settings->SetBoolOption("Import|AdvOptGrp|FileFormat|Fbx|Link", links);
        ASSERT_TRUE(OpenAndRead(path)) << status.GetMessage();
        FbxNode* tube = Node("Tube");
        ASSERT_NE(tube, nullptr);
        FbxGeometry* geometry = tube->GetGeometry();
        ASSERT_NE(geometry, nullptr);
        EXPECT_EQ(geometry->GetDeformerCount(FbxDeformer::eBlendShape), 1);
        if (!links) {
            EXPECT_EQ(geometry->GetDeformerCount(FbxDeformer::eSkin), 0);
            continue;
        }
        ASSERT_EQ(geometry->GetDeformerCount(FbxDeformer::eSkin), 1);
        auto* skin = FbxDeformCast<FbxSkin>(geometry->GetDeformer(0, FbxDeformer::eSkin));
        ASSERT_NE(skin, nullptr);
        ASSERT_EQ(skin->GetClusterCount(), 3);
        for (int32_t c = 0; c < 3; ++c) {
            const FbxCluster* cluster = skin->GetCluster(c);
            const std::string bone = "Bone" + std::to_string(c + 1);
            EXPECT_STREQ(cluster->GetLinkName().GetChars(), bone.c_str());
            ASSERT_NE(cluster->GetLink(), nullptr) << bone;
            EXPECT_EQ(cluster->GetLink(), Node(bone.c_str()));
            EXPECT_EQ(cluster->GetControlPointIndicesCount(), 8);
            // The tube at the origin; the bone c units up.
            FbxAffineMatrix mesh, link;
            cluster->GetTransformMatrix(mesh);
            cluster->GetTransformLinkMatrix(link);
            EXPECT_DOUBLE_EQ(mesh.GetDataConst()[13], 0.0);
            EXPECT_DOUBLE_EQ(link.GetDataConst()[13], double(c));
        }
    }
}

// Takes kept in ".tak" files beside the file give their summary from there; a missing take file in a file with a
// version header falls back to the take's own block.
TEST_F(Reader5Test, PreReadTakesFromTakeFiles)
{
    WriteText("kept.tak", 5000, "Comments: \"from the take file\"\nLocalTime: 0,46186158000\n");
    const std::string path = WriteText("takefiles.fbx", 5000,
                                       "Takes: {\n\tCurrent: \"Kept\"\n"
                                       "\tTake: \"Kept\" {\n\t\tFileName: \"kept.tak\"\n"
                                       "\t\tComments: \"ignored\"\n\t}\n"
                                       "\tTake: \"Lost\" {\n\t\tFileName: \"lost.tak\"\n"
                                       "\t\tComments: \"own block\"\n\t}\n}\n");
    ASSERT_TRUE(reader->OpenFileName(path.c_str())) << status.GetMessage();
    ASSERT_TRUE(reader->GetReadOptions(true));
    FbxDynArray<FbxTakeRecord*>* takes = reader->HeaderTakeList();
    ASSERT_EQ(takes->GetCount(), 2);
    EXPECT_STREQ((*takes)[0]->description.GetChars(), "from the take file");
    EXPECT_EQ((*takes)[0]->localTimeSpan.GetStop().Get(), 46186158000);
    EXPECT_STREQ((*takes)[1]->description.GetChars(), "own block");
    EXPECT_STREQ(settings->GetTextOption("Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name").GetChars(), "Kept");
}

// 5.8-layout layers follow the FBX 5 tables: "ByEdge" gives no mapping, a blend text FBX 5 lacks gives 0.
TEST_F(Reader5Test, CurrentLayoutLayersUseTheFbx5Tables)
{
    const std::string path =
            WriteText("layers.fbx", 5810,
                      "Definitions: {\n\tObjectType: \"Model\" {\n\t}\n}\n"
                      "Objects: {\n\tModel: \"Model::Box\", \"Mesh\" {\n"
                      "\t\tVertices: 0,0,0,1,0,0,0,1,0\n\t\tPolygonVertexIndex: 0,1,-3\n"
                      "\t\tLayerElementNormal: 0 {\n\t\t\tVersion: 101\n\t\t\tName: \"\"\n"
                      "\t\t\tMappingInformationType: \"ByEdge\"\n\t\t\tReferenceInformationType: \"Direct\"\n"
                      "\t\t\tNormals: 0,0,1,0,0,1,0,0,1\n\t\t}\n"
                      "\t\tLayerElementTexture: 0 {\n\t\t\tVersion: 101\n\t\t\tName: \"\"\n"
                      "\t\t\tMappingInformationType: \"AllSame\"\n\t\t\tReferenceInformationType: \"IndexToDirect\"\n"
                      "\t\t\tBlendMode: \"Normal\"\n\t\t\tTextureAlpha: 1\n\t\t\tTextureId: 0\n\t\t}\n"
                      "\t\tLayer: 0 {\n\t\t\tVersion: 100\n"
                      "\t\t\tLayerElement: {\n\t\t\t\tType: \"LayerElementNormal\"\n\t\t\t\tTypedIndex: 0\n\t\t\t}\n"
                      "\t\t\tLayerElement: {\n\t\t\t\tType: \"LayerElementTexture\"\n\t\t\t\tTypedIndex: 0\n\t\t\t}\n"
                      "\t\t}\n\t}\n}\n"
                      "Connections: {\n\tConnect: \"OO\", \"Model::Box\", \"Model::Scene\"\n}\n");
    reader->OpenFileName(path.c_str());
    ASSERT_TRUE(reader->Read(scene)) << status.GetMessage();
    auto* mesh = static_cast<FbxMesh*>(Node("Box")->GetNodeAttribute());
    ASSERT_NE(mesh, nullptr);
    const FbxGeometryLayer* layer = mesh->GetLayer(0);
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->GetNormals(), nullptr);
    EXPECT_EQ(layer->GetNormals()->GetMappingMode(), FbxLayerChannel::eNoMappingInformation);
    ASSERT_NE(layer->GetTextures(kFbxLayerTextureDiffuse), nullptr);
    EXPECT_EQ(layer->GetTextures(kFbxLayerTextureDiffuse)->GetBlendMode(), 0);
}

} // namespace
