// One small whole scene (a skinned, blend-shaped mesh with normals, UVs, two materials and a file texture; a camera; a
// light; one take with a curve) written in every version and mode of the FBX 7 and FBX 6 writers:
//  - golden dumps: each file dumped by tests/tools/fbx_container.py and compared with the dump kept in
//    tests/data/fbx/writer/ (the time stamp is fixed, so writes are byte-identical). After a deliberate change of
//    the files, remake the goldens with
//        TESS_UPDATE_FBX_GOLDENS=1 build/tests/fbx_tests --gtest_filter='FrameWholeFile.GoldenDumps'
//    and read the diff before committing it;
//  - round trips through our own readers, the scene's values compared in one table;
//  - peers: Blender 3.4 imports the binary 7100-7500 files (one Blender run), assimp the binary and ASCII 7500 and
//    the binary 7400 file. Both are skipped where the program is not installed.

#include "resource/AssimpExport.h"
#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSkeleton.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxSurfaceLambert.h"
#include "sdk/fbx/shading/FbxSurfacePhong.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"
#include "writer/Fbx6WriterScene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// Six points, two quads and a triangle.
const double kPoints[6][3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0.5}};
// The polygons have 4 + 4 + 3 = 11 corners in all. Normals and UV indices are stored per corner,
// so their arrays have 11 entries and must be extended along with this table.
const std::vector<std::vector<int32_t>> kPolygons = {{0, 1, 4, 3}, {1, 2, 5, 4}, {3, 4, 5}};

// The files of the tables: a version and a writer (by its registry description).
struct FileCase {
    // The name does more than label the case: the tests look for "_binary", "_ascii" and the
    // version number in it, and pair the two forms of a version by swapping the ending.
    const char* name; // file and golden name
    const char* version;
    const char* writer;
};
// A version added here is written and round-tripped at once, but the goldens, their diffs and the
// Blender check have version lists of their own. Each "_ascii" row needs a "_binary" row of the
// same version, since its dump is compared with that one.
const FileCase kFiles[] = {
        {"whole_7500_binary", "FBX201800", "FBX binary (*.fbx)"},
        {"whole_7500_ascii", "FBX201800", "FBX ascii (*.fbx)"},
        {"whole_7400_binary", "FBX201400", "FBX binary (*.fbx)"},
        {"whole_7400_ascii", "FBX201400", "FBX ascii (*.fbx)"},
        {"whole_7300_binary", "FBX201300", "FBX binary (*.fbx)"},
        {"whole_7300_ascii", "FBX201300", "FBX ascii (*.fbx)"},
        {"whole_7200_binary", "FBX201200", "FBX binary (*.fbx)"},
        {"whole_7200_ascii", "FBX201200", "FBX ascii (*.fbx)"},
        {"whole_7100_binary", "FBX201100", "FBX binary (*.fbx)"},
        {"whole_7100_ascii", "FBX201100", "FBX ascii (*.fbx)"},
        {"whole_6100_binary", "FBX201000", "FBX 6.0 binary (*.fbx)"},
        {"whole_6100_ascii", "FBX201000", "FBX 6.0 ascii (*.fbx)"},
};

// With a null parent the node goes under the scene's root, and with a null attribute it stays
// without one.
FbxNode* AddNode(FbxScene* scene, FbxNode* parent, const char* name, FbxNodeAttribute* attribute)
{
    FbxNode* node = FbxNode::CreateIn(scene, name);
    (parent != nullptr ? parent : scene->GetRootNode())->AddChild(node);
    if (attribute != nullptr) node->SetNodeAttribute(attribute);
    return node;
}

// The property must already exist on the object under exactly this name; the result of the lookup
// is not checked.
void SetDouble3(FbxObject* object, const char* name, double x, double y, double z)
{
    const double v[3] = {x, y, z};
    object->FindProperty(name).SetDouble3(v);
}

// The scene: "Body" (a mesh with normals, UVs, two materials, the first with a file texture; a skin of two
// clusters on the bones "Hip" > "Knee"; a blend shape), "Eye" (a camera), "Sun" (a light), and the take "Walk"
// moving Eye along X with three keys.
FbxScene* BuildScene(FbxManager* manager)
{
    FbxScene* scene = FbxScene::Create(manager, "Whole");
    FbxMesh* mesh = FbxMesh::CreateIn(scene, "BodyMesh");
    FbxNode* body = AddNode(scene, nullptr, "Body", mesh);
    SetDouble3(body, "Lcl Translation", 0.5, 0.25, -1.0);
    SetDouble3(body, "Lcl Rotation", 0.0, 30.0, 0.0);
    SetDouble3(body, "Lcl Scaling", 2.0, 2.0, 2.0);

    // The control points come first, then the polygons that index them, and only then the layer
    // data, whose loops take their length from the finished polygons.
    mesh->InitControlPoints(6);
    for (int32_t i = 0; i < 6; ++i) mesh->SetControlPointAt(FbxVec4d(kPoints[i][0], kPoints[i][1], kPoints[i][2]), i);
    for (const std::vector<int32_t>& polygon : kPolygons) {
        // A polygon is open between BeginPolygon and EndPolygon, and each AddPolygon call in
        // between adds one corner, given as a control point index.
        mesh->BeginPolygon(-1, -1, -1, false);
        for (int32_t point : polygon) mesh->AddPolygon(point);
        mesh->EndPolygon();
    }
    // The layer has to be created before GetLayer(0) can return it; normals, UVs and materials are
    // all stored in this one layer.
    mesh->CreateLayer();
    FbxGeometryLayer* layer = mesh->GetLayer(0);
    FbxVec4dChannel* normals = CreateNormalChannel(mesh, "");
    normals->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
    normals->SetReferenceMode(FbxLayerChannel::eDirect);
    // Normals alternate between (0, 0.6, 0.8) and (0, 0, 1), both of length 1. Two neighbouring
    // corners always differ, so a writer or reader that shifts or drops one corner changes the
    // list.
    for (int32_t k = 0; k < mesh->GetPolygonVertexCount(); ++k) {
        const FbxVec4d n(0.0, k % 2 == 0 ? 0.6 : 0.0, k % 2 == 0 ? 0.8 : 1.0, 0.0);
        normals->GetDirectArray()->Add(&n, kFbxDouble4Type);
    }
    layer->StoreNormalElement(normals);
    FbxUVChannel* uvs = FbxUVChannel::Create(mesh, "map");
    uvs->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
    uvs->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    // One UV per control point, with x halved to fit 0 to 1: point 2 at (2, 0) becomes (1, 0) and
    // point 4 at (1, 1) becomes (0.5, 1).
    for (int32_t i = 0; i < 6; ++i) {
        const FbxVec2d uv(kPoints[i][0] / 2.0, kPoints[i][1]);
        uvs->GetDirectArray()->Add(&uv, kFbxDouble2Type);
    }
    // The UVs are shared through indices: each corner stores the number of its control point,
    // which is also the number of its UV because both were added in the same order.
    for (const std::vector<int32_t>& polygon : kPolygons)
        for (int32_t point : polygon) uvs->GetIndexArray()->Add(&point, kFbxInt32Type);
    layer->StoreUVElement(uvs);
    FbxMaterialChannel* materials = CreateMaterialChannel(mesh, "");
    materials->SetMappingMode(FbxLayerChannel::eByPolygon);
    materials->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    layer->SetMaterials(materials);
    // One index per polygon: the first quad takes material 0, the second quad and the triangle
    // take material 1.
    for (int32_t m : {0, 1, 1}) materials->GetIndexArray()->Add(&m, kFbxInt32Type);

    auto* clay = FbxSurfaceLambert::CreateIn(scene, "Clay");
    SetDouble3(clay, "DiffuseColor", 0.5, 0.25, 0.125);
    auto* gloss = FbxSurfacePhong::CreateIn(scene, "Gloss");
    SetDouble3(gloss, "SpecularColor", 0.2, 0.3, 0.4);
    gloss->FindProperty("ShininessExponent").SetDouble(20.0);
    // The order of these two connections decides what the material indices mean: Clay becomes
    // material 0 and Gloss material 1.
    body->RootProperty().ConnectSrcObject(clay);
    body->RootProperty().ConnectSrcObject(gloss);
    auto* wood = FbxFileTexture::CreateIn(scene, "Wood");
    wood->SetFileName("/textures/wood.png"); // never there: nothing is embedded
    wood->AssignRelativeFileName("textures/wood.png");
    wood->SetUVScaling(FbxVec2d(2.0, 3.0));
    // The texture is connected to the colour property and not to the material as a whole; the
    // "texture" probe looks for it on that same property.
    clay->FindProperty("DiffuseColor").ConnectSrcObject(wood);

    FbxSkeleton* hipAttr = FbxSkeleton::CreateIn(scene, "HipAttr");
    hipAttr->SetKind(0);
    FbxSkeleton* kneeAttr = FbxSkeleton::CreateIn(scene, "KneeAttr");
    kneeAttr->SetKind(2);
    FbxNode* hip = AddNode(scene, nullptr, "Hip", hipAttr);
    FbxNode* knee = AddNode(scene, hip, "Knee", kneeAttr);
    SetDouble3(knee, "Lcl Translation", 1.0, 0.0, 0.0);
    FbxSkin* skin = FbxSkin::CreateIn(scene, "Skin");
    int32_t b = 0;
    // Builds one cluster per bone, hip first, with b as the number of the bone.
    for (FbxNode* bone : {hip, knee}) {
        FbxCluster* cluster = FbxCluster::CreateIn(scene, "");
        cluster->SetLink(bone);
        cluster->SetLinkMode(FbxCluster::eNormalize);
        for (int32_t i = 0; i < 6; ++i) {
            // The weight follows the point's column: 0, 0.5 or 1 for the knee and the rest for the
            // hip. Point 4 has 4 % 3 = 1, so both bones get 0.5; point 5 belongs wholly to the
            // knee. The two weights of a point add up to 1.
            const double w = (i % 3) / 2.0;
            cluster->AddControlPointIndex(i, b == 0 ? 1.0 - w : w);
        }
        FbxAffineMatrix link;
        // The bind position matches the bones as placed above: the hip at the origin and the knee
        // at x = 1, its local translation under an unmoved hip.
        link.SetTranslation(FbxVec4d(b, 0.0, 0.0));
        cluster->StoreLinkBindMatrix(link);
        skin->AddCluster(cluster);
        ++b;
    }
    mesh->RootProperty().ConnectSrcObject(skin);

    FbxBlendShape* blend = FbxBlendShape::CreateIn(scene, "Blend");
    FbxBlendShapeChannel* channel = FbxBlendShapeChannel::CreateIn(scene, "Raise");
    FbxShape* shape = FbxShape::CreateIn(scene, "Raised");
    shape->InitControlPoints(6);
    // A shape holds the full list of points, not just the moved ones. Point 4 is the one that
    // differs from the mesh, raised by 0.75 in z.
    for (int32_t i = 0; i < 6; ++i)
        shape->SetControlPointAt(FbxVec4d(kPoints[i][0], kPoints[i][1], kPoints[i][2] + (i == 4 ? 0.75 : 0.0)), i);
    channel->AddTargetShape(shape);
    blend->AddBlendShapeChannel(channel);
    mesh->RootProperty().ConnectSrcObject(blend);

    FbxCamera* camera = FbxCamera::CreateIn(scene, "EyeAttr");
    camera->FindProperty("FocalLength").SetDouble(50.0);
    FbxNode* eye = AddNode(scene, nullptr, "Eye", camera);
    SetDouble3(eye, "Lcl Translation", 0.0, 2.0, 10.0);
    FbxLight* light = FbxLight::CreateIn(scene, "SunAttr");
    light->FindProperty("Intensity").SetDouble(75.0);
    FbxNode* sun = AddNode(scene, nullptr, "Sun", light);
    SetDouble3(sun, "Lcl Translation", -3.0, 5.0, 1.0);

    FbxAnimStack* stack = FbxAnimStack::CreateIn(scene, "Walk");
    FbxAnimLayer* animLayer = FbxAnimLayer::CreateIn(scene, "Base");
    stack->AddMember(animLayer);
    // Gives the keys 0.5, 1.5 and 4 at 0, 1 and 2 seconds. The property itself keeps the fixed
    // value (0, 2, 10), which the "eye translation" probe reads apart from the curve.
    Fbx6Test::AnimateProperty(eye->FindProperty("Lcl Translation"), animLayer, {0.5f, 1.5f, 4.0f});
    return scene;
}

// All writes of a test share one scene, so a write that changed it would spoil the files written
// after it as well as its own.
class FrameWholeFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The allocators are installed before the manager is made, and the manager before the
        // settings and the scene that are created from it.
        FbxInstallClassAllocators();
        manager = FbxManager::Create();
        settings = FbxIOSettings::Create(manager, "IOSRoot");
        scene = BuildScene(manager);
    }
    void TearDown() override { manager->Destroy(); }

    // Writes the scene as the case says, with a fixed time stamp; the file's path.
    std::string Write(const FileCase& c)
    {
        const std::string path = folder.Disk(std::string(c.name) + ".fbx");
        FbxExporter* exporter = FbxExporter::Create(manager, "");
        // The version and the header record have to be set before OpenFile, and a new exporter is
        // used for each file so that nothing is carried over from the case before.
        exporter->SetFileExportVersion(c.version);
        FbxFileHeaderRecord* header = exporter->GetFileHeaderRecord();
        header->creationTimeStampValid = true;
        header->year = 2026;
        header->month = 12;
        header->day = 17;
        header->hour = 20;
        header->minute = 30;
        const int format = manager->GetFormatRegistry()->FindWriterByDescription(c.writer);
        EXPECT_GE(format, 0) << c.writer;
        // Export is not tried when opening fails. A failure is reported here but the path is
        // returned all the same, so the caller goes on and fails again on the file's content.
        const bool ok = exporter->OpenFile(path.c_str(), format, settings) && exporter->Export(scene);
        EXPECT_TRUE(ok) << c.name << ": " << exporter->GetStatus().GetMessage();
        exporter->Destroy();
        return path;
    }

    // Reads a file into a new scene, which the caller destroys, or returns null after reporting
    // the importer's message. The settings are the same object that the writes use.
    FbxScene* Read(const std::string& path)
    {
        FbxImporter* importer = FbxImporter::Create(manager, "");
        FbxScene* read = FbxScene::Create(manager, "Read");
        // The format is passed as -1 for FBX 6 and FBX 7, binary and ASCII alike, so finding the
        // right reader is left to the importer and is tested along with it.
        const bool ok = importer->OpenFile(path.c_str(), -1, settings) && importer->ImportInto(read);
        EXPECT_TRUE(ok) << path << ": " << importer->GetStatus().GetMessage();
        importer->Destroy();
        return ok ? read : nullptr;
    }

    FbxManager* manager = nullptr;
    FbxIOSettings* settings = nullptr;
    FbxScene* scene = nullptr;
    TessTest::TempFolder folder;
};

// A file that cannot be opened gives an empty text and no error. For a golden that is not there,
// the comparison then reports "<end>" as the expected first line.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The first line where two long texts differ (the line before it names the place), as a test failure.
void ExpectSameLines(const std::string& expected, const std::string& actual, const std::string& what)
{
    if (expected == actual) return;
    std::istringstream a(expected), b(actual);
    std::string lineA, lineB, owner;
    for (int line = 1;; ++line) {
        // Both streams are read in each round, even when one has ended, so the line number stays
        // the same for both and the shorter text is shown as "<end>".
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreB = static_cast<bool>(std::getline(b, lineB));
        if (!moreA && !moreB) break;
        if (!moreA || !moreB || lineA != lineB) {
            ADD_FAILURE() << what << ": line " << line << " after '" << owner << "'\n expected: "
                          << (moreA ? lineA : "<end>") << "\n actual:   " << (moreB ? lineB : "<end>");
            // Stops at the first difference, because one added line would make all the lines after
            // it differ too.
            return;
        }
        // Remembers the last line that the texts had in common and that is indented by six spaces
        // at most. A difference deep inside a record is thus reported with a line near the top of
        // that record; blank lines are passed over.
        if (!lineA.empty() && lineA.find_first_not_of(' ') <= 6) owner = lineA;
    }
}

// A dump with the value codes that only tell binary from ASCII files made alike: every number scalar is "N", a
// bare letter (ASCII) is the number of its character (binary), every array code is "A"; the header's form word and
// the binary-only "EncryptionType" record go.
std::string AsciiForm(const std::string& dump)
{
    // Both dumps of a pair go through this function, the binary one too, so each rule below has to
    // lead the two spellings to the same text and not turn one into the other.
    std::istringstream in(dump);
    std::ostringstream out;
    for (std::string line; std::getline(in, line);) {
        // Cuts the last word off the "#fbx" line and leaves the version and whatever else stands
        // before it to be compared.
        if (line.rfind("#fbx ", 0) == 0) line = line.substr(0, line.rfind(' '));
        const size_t at = line.find_first_not_of(' ');
        if (at == std::string::npos) continue;
        if (line.compare(at, std::string::npos, "EncryptionType:") == 0) {
            // The record's value stands on the next line of the dump and has to be dropped with
            // its name, or it would look like a value of the record before.
            std::getline(in, line); // its value
            continue;
        }
        if (line.compare(at, std::string::npos, "KeyAttrDataFloat:") == 0) {
            // Four 32-bit words per key run, kept bit-exact: binary files (and key version 4007) hold them as floats,
            // later ASCII files as the integers of the same bits.
            out << line << "\n";
            // The value line keeps its indent but is reduced to "A", so these numbers are not
            // compared between the two forms. The binary dumps still carry them into the goldens.
            std::getline(in, line);
            out << line.substr(0, line.find_first_not_of(' ')) << "A\n";
            continue;
        }
        const std::string rest = line.substr(at);
        // A value line starts with a one-letter code and a space, while a record name has no space
        // in second place and passes unchanged.
        if (rest.size() >= 2 && rest[1] == ' ') {
            const char code = rest[0];
            // For example "I 5" and "L 5" both become "N 5", and "W T" becomes "N 84", the code of
            // the letter T. An array such as "d 1 2" becomes "A 1 2". Other codes, such as S for
            // text, stay as they are.
            if (std::string("IYZLFDC").find(code) != std::string::npos) line = line.substr(0, at) + "N" + rest.substr(1);
            else if (code == 'W' && rest.size() == 3) line = line.substr(0, at) + "N " + std::to_string(int(rest[2]));
            else if (std::string("bcilfd").find(code) != std::string::npos) line = line.substr(0, at) + "A" + rest.substr(1);
        }
        out << line << "\n";
    }
    return out.str();
}

// The "Definitions" section's counts of a dump (type -> count, "" -> the section's total) and the number of object
// records of each type in "Objects" (a 7.x "GlobalSettings" stands at the top instead).
struct DefinitionCounts {
    std::map<std::string, int64_t> declared;
    std::map<std::string, int64_t> found;
};

// Walks the dump once and tells records and values apart by their indent: sections at 0, their
// records at 4, and values two spaces further in than their record. A change of the dump tool's
// indent has to be followed here.
DefinitionCounts CountDefinitions(const std::string& dump)
{
    DefinitionCounts out;
    std::istringstream in(dump);
    // The section and type last seen, kept from line to line because each line of the dump stands
    // alone.
    std::string section, type, line;
    bool countNext = false;
    while (std::getline(in, line)) {
        const size_t indent = line.find_first_not_of(' ');
        if (indent == std::string::npos) continue;
        const std::string text = line.substr(indent);
        if (indent == 0) {
            section = text;
            if (text == "GlobalSettings:") ++out.found["GlobalSettings"];
            continue;
        }
        if (section == "Objects:" && indent == 4 && text.back() == ':') ++out.found[text.substr(0, text.size() - 1)];
        if (section != "Definitions:") continue;
        // The "?" means that the type's name is still awaited, and the next text at indent 6
        // supplies it. From S "Model" (9 characters) substr(3, 5) takes Model. With the name set,
        // later texts at that indent are not taken for a type.
        if (indent == 4 && text == "ObjectType:") type = "?";
        else if (indent == 6 && type == "?" && text.rfind("S \"", 0) == 0) type = text.substr(3, text.size() - 4);
        else if ((indent == 4 || indent == 8) && text == "Count:") countNext = true;
        else if (countNext) {
            // "Count:" at indent 4 is the section's total and has its value at 6, stored under the
            // empty name; the one inside a type stands at 8 and its value further in. substr(2)
            // skips the code, so "I 3" gives 3.
            out.declared[indent == 6 ? std::string() : type] = std::stoll(text.substr(2));
            countNext = false;
        }
    }
    return out;
}

} // namespace

// Every version and mode dumped record by record: the binary 7500 and 6100 dumps equal their goldens, the binary
// 7100-7400 dumps differ from the 7500 dump exactly as their golden diffs say, and every ASCII dump is its binary
// dump with the ASCII value codes; every file's definitions count its object records. The caller's scene is the
// same after each write.
TEST_F(FrameWholeFile, GoldenDumps)
{
    // The folder has to exist before the dump tool is run. The tool is started once, after the
    // loop, with the paths of all the files.
    std::filesystem::create_directories(folder.Disk("dumps"));
    std::string command = "/usr/bin/python3 " +
                          TessTest::ShellQuote(TessTest::SourceDir() + "/tests/tools/fbx_container.py") + " dumps " +
                          TessTest::ShellQuote(folder.Disk("dumps"));
    // Taken before the first write and compared after each one, so the failure names the first
    // file whose write changed the scene.
    const std::string before = Fbx6Test::DescribeScene(scene);
    for (const FileCase& c : kFiles) {
        command += " " + TessTest::ShellQuote(Write(c));
        ExpectSameLines(before, Fbx6Test::DescribeScene(scene), std::string("the scene after writing ") + c.name);
    }
    // Without the dumps nothing below can be checked, so a failing tool ends the test here.
    ASSERT_EQ(TessTest::ShellStatus(command), 0) << command;
    auto dumpPath = [&](const std::string& name) { return folder.Disk("dumps/" + name + ".fbx.txt"); };
    std::map<std::string, std::string> dumps;
    for (const FileCase& c : kFiles) {
        std::string dump = ReadText(dumpPath(c.name));
        // The folder of this run is not part of the file's form.
        for (size_t at; (at = dump.find(folder.Disk())) != std::string::npos;)
            dump.replace(at, folder.Disk().size(), "@FOLDER@");
        // The changed dump is also written back, because the diff command below reads the dumps
        // from disk and would otherwise see the temporary path.
        std::ofstream(dumpPath(c.name), std::ios::binary) << dump;
        dumps[c.name] = dump;
    }

    // The goldens: whole dumps of the 7500 and 6100 binary files, diffs of the other FBX 7 versions against 7500.
    std::vector<std::pair<std::string, std::string>> goldens = {{"whole_7500.txt", dumps["whole_7500_binary"]},
                                                                {"whole_6100.txt", dumps["whole_6100_binary"]}};
    for (const char* version : {"7400", "7300", "7200", "7100"}) {
        const std::string name = std::string("whole_") + version + "_binary";
        // The labels replace the file names and times that diff would put in its first lines,
        // which change from run to run. With -U0 no unchanged lines are kept, so a golden diff
        // holds just the differences between the versions.
        goldens.emplace_back(std::string("whole_") + version + ".diff",
                             TessTest::ShellOutput("diff -U0 --label whole_7500 --label whole_" +
                                                   std::string(version) + " " +
                                                   TessTest::ShellQuote(dumpPath("whole_7500_binary")) + " " +
                                                   TessTest::ShellQuote(dumpPath(name))));
    }
    const char* update = std::getenv("TESS_UPDATE_FBX_GOLDENS");
    const std::string folderOfGoldens = TessTest::TestDataDir() + "/fbx/writer";
    for (const auto& [name, text] : goldens) {
        SCOPED_TRACE(name);
        // For a diff, an empty text would mean that the version was written exactly like 7500.
        // This is checked before the update too, so an empty golden is never saved.
        ASSERT_FALSE(text.empty());
        // An empty variable counts as not set. In update mode the texts are saved and not
        // compared, but the checks on counts and on the ASCII dumps below still run.
        if (update != nullptr && *update != '\0') {
            std::filesystem::create_directories(folderOfGoldens);
            std::ofstream(folderOfGoldens + "/" + name, std::ios::binary) << text;
            continue;
        }
        ExpectSameLines(ReadText(folderOfGoldens + "/" + name), text, name);
    }

    // Each file's definitions count the object records it holds, type by type and in all.
    for (const auto& [name, dump] : dumps) {
        SCOPED_TRACE(name);
        DefinitionCounts counts = CountDefinitions(dump);
        EXPECT_GE(counts.declared.size(), 7u); // the total and at least six types
        // Sums the types' counts, leaving out the section's own total, which is stored under the
        // empty name and compared with this sum after the loop.
        int64_t total = 0;
        for (const auto& [type, count] : counts.declared) {
            if (type.empty()) continue;
            total += count;
            // A declared type with no object record is caught here as well: the lookup then makes
            // an entry of 0, which differs from the declared count.
            EXPECT_EQ(counts.found[type], count) << type;
        }
        EXPECT_EQ(counts.declared[""], total);
        // The other direction: a type that has object records but no definition was not visited by
        // the loop above.
        for (const auto& [type, count] : counts.found) EXPECT_TRUE(counts.declared.count(type)) << type;
    }

    for (const FileCase& c : kFiles) {
        const std::string name = c.name;
        if (name.find("_ascii") == std::string::npos) continue;
        SCOPED_TRACE(name);
        // Six characters are cut, the length of "_ascii": "whole_7400_ascii" is compared with
        // "whole_7400_binary".
        const std::string binary = name.substr(0, name.size() - 6) + "_binary";
        ExpectSameLines(AsciiForm(dumps[binary]), AsciiForm(dumps[name]), name + " against " + binary);
    }
}

namespace {

// Returns null when the scene has no "Body", so the probes can give a text such as "<no mesh>"
// instead of crashing on a scene that was read badly.
FbxMesh* BodyMesh(FbxScene* scene)
{
    auto* body = static_cast<FbxNode*>(scene->FindNodeByName("Body"));
    return body != nullptr ? FbxDeformCast<FbxMesh>(body->GetNodeAttribute()) : nullptr;
}

// A missing object or property becomes a text of its own and shows up as a plain mismatch. The
// stream prints six significant digits, so differences beyond these, such as float rounding, do
// not count.
std::string Double3(const FbxObject* object, const char* name)
{
    if (object == nullptr) return "<none>";
    const FbxObjectProperty p = object->FindProperty(name);
    if (!p.IsValid()) return "<no property>";
    double v[3] = {};
    p.GetDouble3(v);
    std::ostringstream out;
    out << v[0] << " " << v[1] << " " << v[2];
    return out.str();
}

std::string Number(const FbxObject* object, const char* name)
{
    if (object == nullptr) return "<none>";
    const FbxObjectProperty p = object->FindProperty(name);
    if (!p.IsValid()) return "<no property>";
    std::ostringstream out;
    out << p.GetDouble();
    return out.str();
}

// What the round trip compares: each probe gives a text of the written scene and of the scene read back.
struct Probe {
    // Shown in the failure message to say which value of the scene was lost.
    const char* what;
    std::function<std::string(FbxScene*)> read;
};

// The same function reads both scenes, so no expected values are spelled out. The helpers return
// lambdas that copy their arguments, since the probes are called long after this function has
// returned.
std::vector<Probe> Probes()
{
    auto node = [](const char* name, const char* property) {
        return [=](FbxScene* scene) { return Double3(scene->FindNodeByName(name), property); };
    };
    auto attribute = [](const char* name, const char* property) {
        return [=](FbxScene* scene) {
            auto* n = static_cast<FbxNode*>(scene->FindNodeByName(name));
            return Number(n != nullptr ? n->GetNodeAttribute() : nullptr, property);
        };
    };
    // Wraps a mesh probe so that the lookup of the mesh, the null case and the stream are written
    // once.
    auto mesh = [](std::function<void(FbxMesh*, std::ostream&)> f) {
        return [=](FbxScene* scene) {
            FbxMesh* m = BodyMesh(scene);
            if (m == nullptr) return std::string("<no mesh>");
            std::ostringstream out;
            f(m, out);
            return out.str();
        };
    };
    return {
            {"points", mesh([](FbxMesh* m, std::ostream& out) {
                 for (int32_t i = 0; i < m->GetControlPointsCount(); ++i) {
                     const FbxVec4d p = m->GetControlPointAt(i);
                     out << p.x << "," << p.y << "," << p.z << " ";
                 }
             })},
            {"polygons", mesh([](FbxMesh* m, std::ostream& out) {
                 // For the scene built above this gives "0 1 4 3 | 1 2 5 4 | 3 4 5 | ". The bar
                 // keeps the sizes visible, as a plain list of corners would be the same for
                 // differently split polygons.
                 for (int32_t p = 0; p < m->GetPolygonCount(); ++p) {
                     for (int32_t k = 0; k < m->PolygonSize(p); ++k) out << m->GetPolygonVertex(p, k) << " ";
                     out << "| ";
                 }
             })},
            {"normals", mesh([](FbxMesh* m, std::ostream& out) {
                 // Asks for the normal corner by corner and not for the raw arrays, so a file may
                 // store them with or without indices as long as each corner gets the same normal.
                 // A corner without one prints "-".
                 for (int32_t p = 0; p < m->GetPolygonCount(); ++p)
                     for (int32_t k = 0; k < m->PolygonSize(p); ++k) {
                         FbxVec4d n;
                         if (m->GetPolygonVertexNormal(p, k, n)) out << n.x << "," << n.y << "," << n.z << " ";
                         else out << "- ";
                     }
             })},
            {"uvs", mesh([](FbxMesh* m, std::ostream& out) {
                 for (int32_t p = 0; p < m->GetPolygonCount(); ++p)
                     for (int32_t k = 0; k < m->PolygonSize(p); ++k) {
                         FbxVec2d uv;
                         bool unmapped = true;
                         // A corner counts as mapped only if the call succeeds and does not flag
                         // it as unmapped. The set is looked up by its name "map", so losing the
                         // name also shows here.
                         if (m->GetPolygonVertexUV(p, k, "map", uv, unmapped) && !unmapped)
                             out << uv.x << "," << uv.y << " ";
                         else out << "- ";
                     }
             })},
            {"materials", [](FbxScene* scene) {
                 auto* body = static_cast<FbxNode*>(scene->FindNodeByName("Body"));
                 FbxMesh* m = BodyMesh(scene);
                 if (body == nullptr || m == nullptr) return std::string("<no body>");
                 std::ostringstream out;
                 // The order of the materials is part of the text, since the polygon indices
                 // printed after them refer to it: Clay, Gloss, then "by polygon 0 1 1".
                 for (int32_t i = 0; i < body->GetMaterialCount(); ++i) {
                     FbxObject* material = body->GetMaterial(i);
                     out << material->GetName() << " diffuse " << Double3(material, "DiffuseColor") << "; ";
                 }
                 const FbxGeometryLayer* layer = m->GetLayer(0);
                 const FbxMaterialChannel* indices = layer != nullptr ? layer->GetMaterials() : nullptr;
                 out << "by polygon";
                 // The null test stands in the loop's condition, so a mesh without a layer or
                 // materials prints "by polygon" with no numbers.
                 for (int32_t i = 0; indices != nullptr && i < indices->GetIndexArray()->GetCount(); ++i)
                     out << " " << indices->GetIndexArray()->GetIntAt(i);
                 return out.str();
             }},
            {"texture", [](FbxScene* scene) {
                 auto* body = static_cast<FbxNode*>(scene->FindNodeByName("Body"));
                 FbxObject* clay = body != nullptr && body->GetMaterialCount() > 0 ? body->GetMaterial(0) : nullptr;
                 if (clay == nullptr) return std::string("<no material>");
                 const FbxObjectProperty diffuse = clay->FindProperty("DiffuseColor");
                 std::string out;
                 // Other kinds of connected objects are passed over by the cast. The text holds
                 // the texture's name and relative file name; the absolute one is not compared.
                 for (int32_t t = 0; t < diffuse.GetSrcObjectCount(); ++t)
                     if (auto* texture = dynamic_cast<FbxFileTexture*>(diffuse.GetSrcObject(t)))
                         out += std::string(texture->GetName()) + " " + texture->GetRelativeFileName();
                 return out;
             }},
            {"body translation", node("Body", "Lcl Translation")},
            {"body rotation", node("Body", "Lcl Rotation")},
            {"body scaling", node("Body", "Lcl Scaling")},
            {"knee translation and parent", [](FbxScene* scene) {
                 auto* knee = static_cast<FbxNode*>(scene->FindNodeByName("Knee"));
                 // The parent is printed by name, so a knee that comes back with the right
                 // translation but under the root, not under "Hip", does not pass.
                 if (knee == nullptr || knee->GetParent() == nullptr) return std::string("<no knee>");
                 return Double3(knee, "Lcl Translation") + " in " + knee->GetParent()->GetName();
             }},
            {"eye translation", node("Eye", "Lcl Translation")},
            {"sun translation", node("Sun", "Lcl Translation")},
            {"focal length", attribute("Eye", "FocalLength")},
            {"light intensity", attribute("Sun", "Intensity")},
            {"clusters", mesh([](FbxMesh* m, std::ostream& out) {
                 // Exactly one skin is asked for, so a skin read twice fails as clearly as a lost
                 // one.
                 const auto* skin = m->GetDeformerCount(FbxDeformer::eSkin) == 1
                                            ? FbxDeformCast<FbxSkin>(m->GetDeformer(0, FbxDeformer::eSkin))
                                            : nullptr;
                 if (skin == nullptr) {
                     out << "<no single skin>";
                     return;
                 }
                 for (int32_t c = 0; c < skin->GetClusterCount(); ++c) {
                     const FbxCluster* cluster = skin->GetCluster(c);
                     out << (cluster->GetLink() != nullptr ? cluster->GetLink()->GetName() : "<unlinked>") << ":";
                     for (int32_t i = 0; i < cluster->GetControlPointIndicesCount(); ++i)
                         out << " " << cluster->GetControlPointIndices()[i] << "@" << cluster->GetControlPointWeights()[i];
                     FbxAffineMatrix link;
                     cluster->GetTransformLinkMatrix(link);
                     out << " link " << link.GetTranslation().x << "; ";
                 }
             })},
            {"shapes", mesh([](FbxMesh* m, std::ostream& out) {
                 out << m->GetShapeCount() << ":";
                 const FbxShape* shape = m->GetShapeCount() > 0 ? m->GetShape(0, 0, 0) : nullptr;
                 // Prints just the z of each point, the one coordinate the shape changes: "1: 0 0
                 // 0 0 0.75 0.5", where the last value is point 5's own height.
                 for (int32_t i = 0; shape != nullptr && i < shape->GetControlPointsCount(); ++i)
                     out << " " << shape->GetControlPointAt(i).z;
             })},
            {"curve keys", [](FbxScene* scene) {
                 FbxAnimStack* walk = nullptr;
                 for (int32_t i = 0; i < scene->RootProperty().GetSrcObjectCount(); ++i) {
                     FbxObject* object = scene->RootProperty().GetSrcObject(i);
                     // The take is searched by class and name together, so another object called
                     // "Walk" is not cast to a stack by mistake.
                     if (object->Is(FbxAnimStack::StaticClassId()) && std::string(object->GetName()) == "Walk")
                         walk = static_cast<FbxAnimStack*>(object);
                 }
                 auto* eye = static_cast<FbxNode*>(scene->FindNodeByName("Eye"));
                 if (walk == nullptr || walk->GetLayer(0) == nullptr || eye == nullptr) return std::string("<no take>");
                 // The last argument is false here and true in AnimateProperty: the probe must
                 // find the curve that was read and not make an empty one.
                 auto* curve = static_cast<FbxAnimCurve*>(
                         eye->LclTranslation.GetChannelCurve(walk->GetLayer(0), nullptr, false));
                 if (curve == nullptr) return std::string("<no curve>");
                 // Prints time and value of each key, the time in raw ticks, so a file that stores
                 // times too coarsely shows up even when the values are right.
                 std::ostringstream out;
                 for (int32_t k = 0; k < curve->KeyGetCount(); ++k)
                     out << curve->KeyGetTime(k).Get() << "=" << curve->KeyGetValue(k) << " ";
                 return out.str();
             }},
    };
}

} // namespace

// Every version and mode read back by our own readers: one table of the scene's values, written against read.
TEST_F(FrameWholeFile, RoundTripsThroughOurReaders)
{
    const std::vector<Probe> probes = Probes();
    std::vector<std::string> expected;
    // Read from the scene before the first write, so all twelve files are held against the same
    // values even if a write should change the scene.
    for (const Probe& probe : probes) expected.push_back(probe.read(scene));
    for (const FileCase& c : kFiles) {
        SCOPED_TRACE(c.name);
        FbxScene* read = Read(Write(c));
        // Ends the test at the first file that cannot be read, since the probes need a scene. A
        // wrong value below does not stop the others from being compared.
        ASSERT_NE(read, nullptr);
        for (size_t i = 0; i < probes.size(); ++i) {
            EXPECT_EQ(probes[i].read(read), expected[i]) << probes[i].what;
        }
        read->Destroy();
    }
}

// Blender 3.4 imports the binary 7100-7500 files (one run for all five): the objects by name, the mesh's vertex
// count, the first material's name and the shape keys (the base and "Raise"; Blender takes no shapes from 7100
// files, whose shapes sit inside their geometry), and the three keys of the take on Eye's location. Blender makes
// the root bone "Hip" the armature object, so only "Knee" becomes a vertex group: shown with a failure, not compared.
TEST_F(FrameWholeFile, BlenderImportsBinaryFbx7)
{
    if (TessTest::ShellStatus("command -v blender") != 0) GTEST_SKIP() << "blender is not installed";
    std::string files;
    for (const FileCase& c : kFiles) {
        const std::string name = c.name;
        // Leaves the five binary FBX 7 files: the ASCII names lack "binary", and 6100 is excluded
        // by its number.
        if (name.find("binary") == std::string::npos || name.find("6100") != std::string::npos) continue;
        files += (files.empty() ? "" : ",") + ("'" + Write(c) + "'");
    }
    // The script empties Blender's data before each import, since a leftover "Body" would make
    // Blender name the next one "Body.001". It then prints one line per file that starts with
    // "PEER"; a count of -1, 0 or a "-" stands for something that was not imported.
    const std::string script =
            "import bpy\n"
            "for f in [" + files + "]:\n"
            "    for data in (bpy.data.objects, bpy.data.meshes, bpy.data.materials, bpy.data.actions,\n"
            "                 bpy.data.armatures, bpy.data.cameras, bpy.data.lights, bpy.data.images):\n"
            "        for x in list(data): data.remove(x)\n"
            "    bpy.ops.import_scene.fbx(filepath=f)\n"
            "    o = bpy.data.objects\n"
            "    b = o.get('Body')\n"
            "    e = o.get('Eye')\n"
            "    keys = -1\n"
            "    if e and e.animation_data and e.animation_data.action:\n"
            "        keys = max(len(c.keyframe_points) for c in e.animation_data.action.fcurves if c.data_path == 'location')\n"
            "    print('PEER', f.rsplit('/', 1)[-1], ' '.join(sorted(x.name for x in o)),\n"
            "          len(b.data.vertices) if b else -1,\n"
            "          b.material_slots[0].name if b and b.material_slots else '-',\n"
            "          len(b.data.shape_keys.key_blocks) if b and b.data.shape_keys else 0,\n"
            "          ','.join(sorted(g.name for g in b.vertex_groups)) if b else '-', keys)\n";
    // The factory start keeps the user's own settings and start-up file out of the result.
    const std::string out =
            TessTest::ShellOutput("blender -b --factory-startup --python-expr " + TessTest::ShellQuote(script));
    std::map<std::string, std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("PEER ", 0) == 0) {
            const size_t space = line.find(' ', 5);
            lines[line.substr(5, space - 5)] = line.substr(space + 1);
        }
    for (const char* version : {"7100", "7200", "7300", "7400", "7500"}) {
        const std::string name = std::string("whole_") + version + "_binary.fbx";
        // The key blocks are the base plus "Raise", hence 2.
        const std::string shapes = std::string(version) == "7100" ? "0" : "2";
        // A file with no line of its own gives an empty string here. Both substr calls below then
        // also give an empty text, as npos + 1 is 0, so the checks fail with Blender's output and
        // do not throw.
        const std::string& line = lines[name];
        // Finds the second space from the end, the one before the vertex groups. In "Body Eye Hip
        // Sun 6 Clay 2 Knee 3" the part before "Knee" is compared and the 3 is checked on its own.
        // With no groups at all two spaces stand side by side and the split still holds.
        const size_t groups = line.rfind(' ', line.rfind(' ') - 1);
        EXPECT_EQ(line.substr(0, groups), "Body Eye Hip Sun 6 Clay " + shapes) << name << "\n" << out;
        EXPECT_EQ(line.substr(line.rfind(' ') + 1), "3") << name << "\n" << out;
    }
}

// assimp reads the whole binary and ASCII 7500 files and the binary 7400 file: points, polygons and materials.
TEST_F(FrameWholeFile, AssimpReadsTheWholeFile)
{
    std::set<TessTest::Triple> ours;
    for (const auto& p : kPoints)
        ours.insert(TessTest::Triple{{static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])}});
    for (const FileCase& c : kFiles) {
        const std::string name = c.name;
        if (name != "whole_7500_binary" && name != "whole_7500_ascii" && name != "whole_7400_binary") continue;
        SCOPED_TRACE(name);
        // The file is written and handed to assimp in one step, so a failed write is reported by
        // Write before the peer is asked.
        const TessTest::AssimpExport peer = TessTest::Export(Write(c), folder);
        if (!peer.loaded) GTEST_SKIP() << "assimp is not available";
        EXPECT_EQ(peer.polygons, 3u);
        // Two quads give two triangles each and the triangle one, 2 + 2 + 1 = 5, while the polygon
        // count stays at 3.
        EXPECT_EQ(peer.triangles, 5u);
        EXPECT_EQ(peer.materials, (std::set<std::string>{"Clay", "Gloss"}));
        // Six positions, one per control point, although the polygons have 11 corners between
        // them.
        EXPECT_EQ(peer.positions.size(), 6u);
    }
}
