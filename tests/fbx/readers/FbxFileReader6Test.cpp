// The FBX 6 reader: a scene of models, a mesh, a material and a take written as FBX 6 (binary and ASCII) reads to
// the same scene as its FBX 7 form; the header pre-reads (statistics, global settings, take list); the result rules,
// events and bad input; the post-read scene fix-ups. Files are written from the trees in tests/data/fbx/reader6/
// by tests/tools/fbx_container.py (one Python run for the suite).

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxMemoryFile.h"
#include "sdk/fbx/core/FbxTakeRecord.h"
#include "sdk/fbx/animation/FbxConstraintKinds.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/scene/FbxCameraSwitcher.h"
#include "sdk/fbx/geometry/FbxSubDiv.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/io/FbxObjectStatistics.h"
#include "sdk/fbx/readers/FbxFileReader6.h"
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSceneSettings.h"
#include "sdk/fbx/shading/FbxSurfaceLambert.h"

#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace Tessarine::fbx;

namespace {

// A readable account of the parts of a scene both file forms carry.
std::string Reader6Describe(FbxScene* scene)
{
    // The whole account is compared as one string, so a value printed here is a value both readers
    // must agree on. Doubles print with the stream's default six significant digits, so a smaller
    // difference does not show.
    std::ostringstream out;
    out << "root children " << scene->GetRootNode()->GetChildCount() << "\n";
    auto* root = static_cast<FbxNode*>(scene->FindNodeByName("Root"));
    auto* tri = static_cast<FbxNode*>(scene->FindNodeByName("Tri"));
    // Both nodes are dereferenced below, so a scene lacking either gives a short text that cannot
    // equal a full account.
    if (root == nullptr || tri == nullptr) return out.str() + "missing nodes";
    double t[3] = {0, 0, 0};
    root->LclTranslation.GetDouble3(t);
    double s[3] = {0, 0, 0};
    tri->LclScaling.GetDouble3(s);
    out << "Root T " << t[0] << "," << t[1] << "," << t[2] << " parent " << (root->GetParent() == scene->GetRootNode())
        << "\n";
    out << "Tri S " << s[0] << "," << s[1] << "," << s[2] << " parent " << tri->GetParent()->GetName() << "\n";
    FbxMesh* mesh = tri->GetMesh();
    // A node without a mesh prints -1 for both counts, which tells it apart from a mesh that is
    // there but empty, printed as 0.
    out << "mesh " << (mesh ? mesh->GetControlPointsCount() : -1) << " points " << (mesh ? mesh->GetPolygonCount() : -1)
        << " polygons\n";
    out << "materials " << tri->GetMaterialCount();
    if (tri->GetMaterialCount() > 0) {
        FbxObject* material = tri->GetMaterial(0);
        out << " " << material->GetName();
        // Diffuse belongs to the Lambert class, so the cast below is valid only after this check;
        // a material of another kind is described by its name alone.
        if (material->Is(FbxSurfaceLambert::StaticClassId())) {
            double d[3] = {0, 0, 0};
            static_cast<FbxSurfaceLambert*>(material)->Diffuse.GetDouble3(d);
            out << " diffuse " << d[0] << "," << d[1] << "," << d[2];
        }
    }
    out << "\n";
    FbxAnimStack* walk = nullptr;
    // The loop has no break: if two stacks were named "Walk", the later one would be described.
    for (int32_t i = 0; i < scene->GetAnimStackCount(); ++i) {
        auto* stack = static_cast<FbxAnimStack*>(scene->GetAnimStack(i));
        if (std::string(stack->GetName()) == "Walk") walk = stack;
    }
    out << "walk " << (walk != nullptr);
    if (walk != nullptr && walk->GetLayerCount() > 0) {
        // Only curve 0 of Root's translation in the stack's first layer is described. Keys of the
        // other channels, other nodes or later layers are not compared, so a check on those needs
        // its own output here.
        auto* node = static_cast<FbxAnimCurveNode*>(root->LclTranslation.GetCurveNodeInLayer(walk->GetLayer(0), false));
        FbxAnimCurve* curve = node != nullptr ? node->GetCurve(0) : nullptr;
        if (curve != nullptr) {
            // Each key prints as time=value, so keys of value 1 at time 0 and value 5 at time
            // 46186158000 give " 0=1 46186158000=5".
            for (int32_t k = 0; k < curve->KeyGetCount(); ++k)
                out << " " << curve->KeyGetTime(k).Get() << "=" << curve->KeyGetValue(k);
        }
    }
    out << "\n";
    return out.str();
}

// Counts the import events and keeps the numeric locale the read runs under.
class Reader6Events : public FbxObjectEventHandler {
public:
    // The event type comes from the caller, so one class serves as the handler for the pre-import
    // event and for the post-import event.
    explicit Reader6Events(int type) : mType(type) {}
    int32_t GetHandlerEventType() const override { return mType; }
    void ReceiveEvent(const FbxEventBase&) override
    {
        ++count;
        // A null second argument makes setlocale a query that changes nothing. The answer is
        // copied into a string because a later setlocale call may overwrite the buffer it points
        // to.
        const char* locale = std::setlocale(LC_NUMERIC, nullptr);
        localeSeen = locale ? locale : "";
    }
    int count = 0;
    std::string localeSeen;

private:
    int mType;
};

// The test files are written once and shared by the suite through the static members, while each
// test gets a new manager, settings object and importer. Options set by one test therefore do not
// reach the next.
class Reader6Files : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sFolder = new TessTest::TempFolder();
        const std::string tool = TessTest::SourceDir() + "/tests/tools";
        const std::string data = TessTest::SourceDir() + "/tests/data/fbx/reader6/";
        const std::string out = sFolder->Disk("");
        // Each tuple is source tree, output name, binary flag and version number. "s6b" and "s6a"
        // are one tree in two encodings; "s7as6" is the FBX 7 tree written as text but stamped
        // 6100, so its contents and its stated version disagree on purpose.
        const std::string script =
                "import sys; sys.path.insert(0, '" + tool
                + "'); import fbx_container as f\n"
                  "for src, name, binary, version in [('scene6', 's6b', True, 6100), ('scene6', 's6a', False, 6100),"
                  " ('scene7', 's7b', True, 7400), ('scene7', 's7as6', False, 6100)]:\n"
                  "    t = f.parse_tree(open('"
                + data
                + "' + src + '.tree').read(), binary)\n"
                  "    f.set_version(t, version)\n"
                  "    open('"
                + out + "/' + name + '.fbx', 'wb').write(f.write_doc(t, binary))\n";
        // The script travels as one quoted shell word, line breaks included. Only its exit status
        // is kept, and SetUp turns a failed run into a failure of each test.
        sMade = TessTest::ShellStatus("/usr/bin/python3 -c " + TessTest::ShellQuote(script)) == 0;
    }
    static void TearDownTestSuite()
    {
        delete sFolder;
        sFolder = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(sMade);
        manager = FbxManager::Create();
        settings = FbxIOSettings::Create(manager, "IOSRoot");
        importer = FbxImporter::Create(manager, "");
        // The readers are built on this importer and the tests set and read options through the
        // settings object, so both must be tied together before a reader is made.
        importer->SetIOSettings(settings);
    }
    // The scenes, settings and importer were created through the manager and go with it, so the
    // tests do not destroy them one by one.
    void TearDown() override { manager->Destroy(); }

    // A file has two names here: the Engine form is what the readers are given, the Disk form is
    // for standard streams, filesystem calls and FbxFieldFile.
    static std::string Engine(const char* name) { return sFolder->Engine(std::string(name) + ".fbx"); }
    static std::string Disk(const char* name) { return sFolder->Disk(std::string(name) + ".fbx"); }

    static inline TessTest::TempFolder* sFolder = nullptr;
    static inline bool sMade = false;
    FbxManager* manager = nullptr;
    FbxIOSettings* settings = nullptr;
    FbxImporter* importer = nullptr;
};

TEST_F(Reader6Files, SceneReadsLikeItsFbx7Form)
{
    // The FBX 7 reader's account of the same scene is the reference. It is taken in an inner block
    // so that this reader is gone before the FBX 6 readers start.
    std::string expected;
    {
        FbxErrorState status;
        FbxFileReader7 reader(*manager, importer, 0, &status);
        ASSERT_TRUE(reader.OpenFileName(Engine("s7b").c_str())) << status.GetMessage();
        ASSERT_TRUE(reader.GetReadOptions(true));
        FbxScene* scene = FbxScene::Create(manager, "Seven");
        ASSERT_TRUE(reader.Read(scene)) << status.GetMessage();
        expected = Reader6Describe(scene);
    }
    // These two checks on the reference keep the later comparison meaningful: without them two
    // accounts that both lacked the material or the animation would compare equal.
    EXPECT_NE(expected.find("materials 1 Red diffuse 1,0,0"), std::string::npos) << expected;
    EXPECT_NE(expected.find("walk 1 0=1 46186158000=5"), std::string::npos) << expected;
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because the reads below may call setlocale and change the text behind the
    // returned pointer.
    const std::string localeBefore = before ? before : "";
    for (const char* name : {"s6b", "s6a"}) {
        SCOPED_TRACE(name);
        FbxErrorState status;
        FbxFileReader6 reader(*manager, importer, 0, &status);
        ASSERT_TRUE(reader.OpenFileName(Engine(name).c_str())) << status.GetMessage();
        int major = 0, minor = 0, revision = 0;
        // The files are stamped 6100, which comes back as major 6 and minor 1.
        reader.QueryFileVersion(major, minor, revision);
        EXPECT_EQ(major, 6);
        EXPECT_EQ(minor, 1);
        ASSERT_TRUE(reader.GetReadOptions(true));
        Reader6Events pre(FbxEventPreImport::StaticTypeId());
        Reader6Events post(FbxEventPostImport::StaticTypeId());
        // The handlers live on this loop's stack, so they must be removed again before the
        // iteration ends.
        manager->AddEventHandler(&pre);
        manager->AddEventHandler(&post);
        FbxScene* scene = FbxScene::Create(manager, name);
        // This is an EXPECT and not an ASSERT: an early return here would skip the two removals
        // below and leave the manager with pointers to dead handlers.
        EXPECT_TRUE(reader.Read(scene)) << status.GetMessage();
        manager->RemoveEventHandler(&pre);
        manager->RemoveEventHandler(&post);
        EXPECT_EQ(pre.count, 1);
        EXPECT_EQ(post.count, 1);
        // The handlers must run under the caller's numeric locale, even if the reader switches it
        // for its own number parsing.
        EXPECT_EQ(pre.localeSeen, localeBefore);
        EXPECT_EQ(post.localeSeen, localeBefore);
        EXPECT_EQ(Reader6Describe(scene), expected);
        // "Model::Scene" names the root node; the read leaves the process locale alone.
        EXPECT_EQ(FindObjectByFullName(reader.Context(), "Model::Scene"), scene->GetRootNode());
        const char* after = std::setlocale(LC_NUMERIC, nullptr);
        EXPECT_EQ(localeBefore, after ? after : "");
        EXPECT_TRUE(reader.CloseFile());
        EXPECT_FALSE(reader.HasOpenFile());
    }
}

// The FBX 7 form of the scene in a file that says it is version 6100: its objects (numbered) are not read, and the
// read fails naming the file and the first such record.
// The player test's arm whose skin is three "Link" fields inside its geometry record: each cluster finds the bone
// its field names ("Model::Bone1" ...) once the file is read, as the FBX 5 links do; and the arm written with
// deformer objects keeps the bones its connections give.
TEST_F(Reader6Files, EmbeddedLinkFieldsFindTheirBonesByName)
{
    for (const char* name : {"arm_embedded_links_6100_ascii.fbx", "arm_limbs_6100_ascii.fbx"}) {
        SCOPED_TRACE(name);
        // These two files lie ready in the source tree, so their path is handed to the reader
        // directly and not through the temporary folder.
        const std::string path = TessTest::SourceDir() + "/tests/data/fbx/legacy/" + name;
        FbxErrorState status;
        FbxFileReader6 reader(*manager, importer, 0, &status);
        ASSERT_TRUE(reader.OpenFileName(path.c_str())) << status.GetMessage();
        ASSERT_TRUE(reader.GetReadOptions(true));
        FbxScene* scene = FbxScene::Create(manager, "Arm");
        ASSERT_TRUE(reader.Read(scene)) << status.GetMessage();
        FbxNode* tube = scene->GetRootNode()->FindChildByName("Tube", true);
        ASSERT_NE(tube, nullptr);
        ASSERT_EQ(tube->GetGeometry()->GetDeformerCount(FbxDeformer::eSkin), 1);
        auto* skin = FbxDeformCast<FbxSkin>(tube->GetGeometry()->GetDeformer(0, FbxDeformer::eSkin));
        ASSERT_EQ(skin->GetClusterCount(), 3);
        // Cluster order is checked along with the links: cluster 0 must hold "Bone1", cluster 1
        // "Bone2" and cluster 2 "Bone3".
        for (int32_t c = 0; c < 3; ++c) {
            const std::string bone = "Bone" + std::to_string(c + 1);
            EXPECT_EQ(skin->GetCluster(c)->GetLink(), scene->GetRootNode()->FindChildByName(bone.c_str(), true))
                    << bone;
            // The comparison above would also pass if the bone were missing from the scene and the
            // link were null, since both sides would then be null. This check closes that gap.
            EXPECT_NE(skin->GetCluster(c)->GetLink(), nullptr) << bone;
        }
    }
}

// Opening succeeds because the header says 6100; the mismatch comes out only when the objects are
// read. So the open and the option read are asserted to work and the scene read to fail.
TEST_F(Reader6Files, ObjectsOfTheFbx7FormAreRefused)
{
    FbxErrorState status;
    FbxFileReader6 reader(*manager, importer, 0, &status);
    ASSERT_TRUE(reader.OpenFileName(Engine("s7as6").c_str())) << status.GetMessage();
    ASSERT_TRUE(reader.GetReadOptions(true));
    FbxScene* scene = FbxScene::Create(manager, "Mislabelled");
    EXPECT_FALSE(reader.Read(scene));
    EXPECT_EQ(status.GetCode(), FbxErrorState::InvalidFile);
    const std::string message = status.GetMessage();
    // rfind with position 0 gives 0 only if the message starts with this text. The record's own
    // name stands between this part and the next one and is left unchecked.
    EXPECT_EQ(message.rfind("File is corrupted s7as6.fbx: record \"Objects\"/\"", 0), 0u) << message;
    EXPECT_NE(message.find("\": an object of the FBX 7 form (a number before its name) in a file read as FBX 6"),
              std::string::npos)
            << message;
}

TEST_F(Reader6Files, OpensFileObjectsAndRelativeNames)
{
    std::string expected;
    {
        FbxErrorState status;
        FbxFileReader6 reader(*manager, importer, 0, &status);
        ASSERT_TRUE(reader.OpenFileName(Engine("s6b").c_str()));
        FbxScene* scene = FbxScene::Create(manager, "ByName");
        ASSERT_TRUE(reader.GetReadOptions(true));
        ASSERT_TRUE(reader.Read(scene));
        expected = Reader6Describe(scene);
    }
    // The same bytes through a file object in memory.
    std::ifstream in(Disk("s6a"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    FbxMemoryFileAccess access;
    ASSERT_TRUE(access.Attach(bytes.data(), bytes.size()));
    {
        FbxErrorState status;
        FbxFileReader6 reader(*manager, importer, 0, &status);
        // The expected account came from the binary file by name, while these bytes are the text
        // form, so equality covers the file object and the encoding together.
        ASSERT_TRUE(reader.OpenFileObject(&access)) << status.GetMessage();
        ASSERT_TRUE(reader.GetReadOptions(true));
        FbxScene* scene = FbxScene::Create(manager, "ByObject");
        ASSERT_TRUE(reader.Read(scene)) << status.GetMessage();
        EXPECT_EQ(Reader6Describe(scene), expected);
    }
    // A relative name is taken from the current folder.
    const std::string previous = std::filesystem::current_path().string();
    // The current folder belongs to the whole process. It is put back right after the open and
    // before the result is checked, so a failure cannot leave later tests in the wrong folder.
    std::filesystem::current_path(sFolder->Disk(""));
    FbxErrorState status;
    FbxFileReader6 reader(*manager, importer, 0, &status);
    const bool opened = reader.OpenFileName("s6b.fbx");
    std::filesystem::current_path(previous);
    EXPECT_TRUE(opened) << status.GetMessage();
}

TEST_F(Reader6Files, HeaderPreReadsGiveStatisticsSettingsAndTakes)
{
    FbxErrorState status;
    FbxFileReader6 reader(*manager, importer, 0, &status);
    int32_t timeMode = 0;
    // With no file open there is no time mode to give, so the query reports false.
    EXPECT_FALSE(reader.QueryTimeMode(timeMode));
    FbxFileAxisConvention axes;
    FbxFileUnitScale unit;
    // Both output pointers are required: a null one gives false, while the same call with both
    // succeeds even before a file is open.
    EXPECT_FALSE(reader.QueryAxisAndUnit(nullptr, &unit));
    ASSERT_TRUE(reader.QueryAxisAndUnit(&axes, &unit));

    ASSERT_TRUE(reader.OpenFileWithOptions(Engine("s6b").c_str(), 3)) << status.GetMessage();
    ASSERT_TRUE(reader.QueryTimeMode(timeMode));
    EXPECT_EQ(timeMode, 6);
    ASSERT_TRUE(reader.QueryAxisAndUnit(&axes, &unit));
    EXPECT_EQ(unit.centimetres, 100.0);
    EXPECT_EQ(axes.upAxis, 2);

    // No summary section: only the "Definitions" counts.
    FbxObjectStatistics statistics;
    ASSERT_TRUE(reader.QueryStatistics(&statistics));
    ASSERT_EQ(statistics.GetCount(), 3);
    FbxText name;
    int count = 0;
    statistics.GetItem(0, name, count);
    EXPECT_EQ(name, "Model");
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(reader.PreReadStatistics());

    // Without the parse flag nothing is read; with it the header scan gives the take list.
    EXPECT_FALSE(reader.GetReadOptions(false));
    ASSERT_TRUE(reader.GetReadOptions(true));
    FbxDynArray<FbxTakeRecord*>* takes = reader.HeaderTakeList();
    ASSERT_EQ(takes->GetCount(), 2);
    EXPECT_EQ((*takes)[0]->name, "Idle");
    EXPECT_EQ((*takes)[1]->name, "Walk");
    EXPECT_EQ((*takes)[1]->description, "slow");
    // The stop lies at twice the time of the second "Walk" key in the shared scene: 2 x
    // 46186158000 = 92372316000.
    EXPECT_EQ((*takes)[1]->localTimeSpan.GetStop().Get(), 92372316000);
    // "Walk" is second in the list, so this shows the file's own current take being kept and not
    // simply the first entry being taken.
    EXPECT_EQ(settings->GetTextOption("Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name", "?"), "Walk");
    EXPECT_EQ(reader.HeaderSceneInfo(), nullptr);
}

TEST_F(Reader6Files, SummarySectionGivesCountsOptionsAndTakes)
{
    const std::string path = sFolder->Disk("summary.fbx");
    {
        FbxFieldFile writer(0, nullptr);
        ASSERT_TRUE(writer.OpenForWrite(path.c_str(), nullptr, 6100, true, false));
        // Calls must nest: a field is begun, its values written, then its block opened, filled and
        // closed, and only then is the field ended. The closing calls below run in the reverse
        // order of the opening ones.
        writer.FieldWriteBegin("Definitions");
        writer.FieldWriteBlockBegin();
        writer.FieldWriteBegin("ObjectType");
        writer.FieldWriteString("Model");
        writer.FieldWriteBlockBegin();
        writer.FieldWriteIntField("Count", 2);
        writer.FieldWriteBlockEnd();
        writer.FieldWriteEnd();
        writer.FieldWriteBlockEnd();
        writer.FieldWriteEnd();
        writer.CloseProject();
        // Closing and reopening the project puts the summary into a second project of the same
        // file, apart from the one that holds "Definitions".
        ASSERT_TRUE(writer.OpenProject());
        writer.FieldWriteBegin("Summary");
        writer.FieldWriteBlockBegin();
        writer.FieldWriteIntField("Version", 100);
        writer.FieldWriteBoolField("Template", true);
        writer.FieldWriteBegin("ContentCount");
        writer.FieldWriteBlockBegin();
        // The count is 3 here but 2 in "Definitions", so the checks below can tell which of the
        // two sources a result came from.
        writer.FieldWriteIntField("Model", 3);
        writer.FieldWriteIntField("Device", 1);
        writer.FieldWriteIntField("Media", 2);
        writer.FieldWriteBlockEnd();
        writer.FieldWriteEnd();
        writer.FieldWriteBegin("Takes");
        writer.FieldWriteBlockBegin();
        // Neither of the takes written below has this name, which sets up the fallback to the
        // first take.
        writer.FieldWriteStringField("Current", "Missing");
        for (const char* take : {"A", "B"}) {
            writer.FieldWriteBegin("Take");
            writer.FieldWriteString(take);
            writer.FieldWriteBlockBegin();
            // The comment repeats the take's name, so a description can be matched to its take
            // when the list is read back.
            writer.FieldWriteStringField("Comments", take);
            writer.FieldWriteBlockEnd();
            writer.FieldWriteEnd();
        }
        writer.FieldWriteBlockEnd();
        writer.FieldWriteEnd();
        writer.FieldWriteBlockEnd();
        writer.FieldWriteEnd();
        writer.CloseProject();
        ASSERT_TRUE(writer.CloseFile());
    }
    FbxErrorState status;
    FbxFileReader6 reader(*manager, importer, 0, &status);
    ASSERT_TRUE(reader.OpenFileWithOptions(sFolder->Engine("summary.fbx").c_str(), 2)) << status.GetMessage();
    // "Model" is counted by "Definitions" already; "Device" and "Media" come from the summary.
    FbxObjectStatistics statistics;
    ASSERT_TRUE(reader.QueryStatistics(&statistics));
    std::string items;
    for (int i = 0; i < statistics.GetCount(); ++i) {
        FbxText name;
        int count = 0;
        statistics.GetItem(i, name, count);
        items += std::string(name.GetChars()) + "=" + std::to_string(count) + " ";
    }
    // The items from "Definitions" come first, then those the summary adds in its own order;
    // "Model" appears once and keeps 2.
    EXPECT_EQ(items, "Model=2 Device=1 Media=2 ");
    EXPECT_TRUE(settings->GetBoolOption("Import|AdvOptGrp|FileFormat|Fbx|Template", false));
    // The option holds the summary's own count, so it says 3 although the statistics say 2 for the
    // same type.
    EXPECT_EQ(settings->GetIntOption("Import|AdvOptGrp|FileFormat|Fbx|Model_Count", 0), 3);
    // The options come from the summary even without the parse flag; a current take the list lacks becomes the
    // first one.
    ASSERT_TRUE(reader.GetReadOptions(false));
    FbxDynArray<FbxTakeRecord*>* takes = reader.HeaderTakeList();
    ASSERT_EQ(takes->GetCount(), 2);
    EXPECT_EQ((*takes)[1]->description, "B");
    EXPECT_EQ(settings->GetTextOption("Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name", "?"), "A");
}

TEST_F(Reader6Files, ResultRulesAndPasswords)
{
    FbxErrorState status;
    FbxFileReader6 reader(*manager, importer, 0, &status);
    // First case: no document at all. It has its own message, distinct from that of a valid scene
    // given to a reader with no open file.
    EXPECT_FALSE(reader.Read(static_cast<FbxObject*>(nullptr)));
    EXPECT_EQ(status.GetCode(), 1);
    EXPECT_STREQ(status.GetMessage(), "Invalid document handle");
    FbxScene* scene = FbxScene::Create(manager, "S");
    EXPECT_FALSE(reader.Read(scene));
    EXPECT_STREQ(status.GetMessage(), "File not opened");
    // Closing and reading options both need an open file and return false without one.
    EXPECT_FALSE(reader.CloseFile());
    EXPECT_FALSE(reader.GetReadOptions(true));

    // An unprotected file reads whatever password the options give.
    ASSERT_TRUE(reader.OpenFileName(Engine("s6b").c_str()));
    settings->SetTextOption("Import|AdvOptGrp|FileFormat|Fbx|Password", "anything");
    EXPECT_TRUE(reader.CheckPassword("anything"));
    EXPECT_TRUE(reader.Read(scene)) << status.GetMessage();
    // A second read of the open file gives the same scene.
    const std::string first = Reader6Describe(scene);
    EXPECT_TRUE(reader.Read(scene));
    // The account begins with the number of root children, so a second read that added to the old
    // content instead of replacing it would show here.
    EXPECT_EQ(Reader6Describe(scene), first);

    // With a caller's container the reader's own stays untouched.
    FbxErrorState otherStatus;
    FbxFieldFile other(0, &otherStatus);
    FbxFileHeaderRecord header;
    // The other container holds the text form while the reader has the binary one open, so the two
    // sources are distinct but describe the same scene.
    ASSERT_TRUE(other.OpenFile(Disk("s6a").c_str(), nullptr, &header));
    FbxFieldFile* own = reader.Container();
    FbxScene* second = FbxScene::Create(manager, "Second");
    EXPECT_TRUE(reader.Read(second, &other)) << status.GetMessage();
    EXPECT_EQ(reader.Container(), own);
    EXPECT_EQ(Reader6Describe(second), first);
    // The reader did not open this container, so the test closes it.
    other.Close();

    // A protected file and a wrong password: false, status 5, and the scene emptied although an empty scene passes
    // the scene check. The right password reads it.
    reader.Container()->ProtectWithPassword("secret");
    EXPECT_FALSE(reader.Read(scene));
    EXPECT_EQ(status.GetCode(), FbxErrorState::InvalidPassword);
    EXPECT_STREQ(status.GetMessage(), "Wrong password");
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);
    settings->SetTextOption("Import|AdvOptGrp|FileFormat|Fbx|Password", "secret");
    // Cleared so that a message printed by the next check belongs to that read and not to the
    // refused one.
    status.Clear();
    EXPECT_TRUE(reader.Read(scene)) << status.GetMessage();
    EXPECT_EQ(Reader6Describe(scene), first);
}

TEST_F(Reader6Files, TruncatedFilesGiveAStatus)
{
    std::ifstream in(Disk("s6b"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // With more than 400 bytes the cuts are distinct and rising: half is over 200, and the size
    // less 40 is over 360 and above half.
    ASSERT_GT(bytes.size(), 400u);
    for (size_t length : {size_t(10), size_t(27), size_t(100), bytes.size() / 2, bytes.size() - 40, bytes.size() - 1}) {
        SCOPED_TRACE(length);
        const std::string path = sFolder->Disk("cut.fbx");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the reader opens it. Each round overwrites the same file.
        std::ofstream(path, std::ios::binary) << bytes.substr(0, length);
        FbxErrorState status;
        FbxFileReader6 reader(*manager, importer, 0, &status);
        if (!reader.OpenFileName(sFolder->Engine("cut.fbx").c_str())) {
            // A cut file need not fail at any given step, as some lengths may still open or even
            // read. The rule tested is only that a false result comes with a nonzero status code.
            EXPECT_NE(status.GetCode(), 0);
            continue;
        }
        reader.GetReadOptions(true);
        FbxScene* scene = FbxScene::Create(manager, "Cut");
        if (!reader.Read(scene)) {
            EXPECT_NE(status.GetCode(), 0);
        }
    }
}

// ---- Fix-ups on scenes made in memory ----

class Reader6FixUps : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        scene = FbxScene::Create(manager, "S");
    }
    void TearDown() override { manager->Destroy(); }

    // Makes a node in the scene and hangs it under the root. The attribute may be null, which
    // gives a plain node.
    FbxNode* AddNode(const char* name, FbxNodeAttribute* attribute)
    {
        FbxNode* node = FbxNode::CreateIn(scene, name);
        if (attribute != nullptr) node->SetNodeAttribute(attribute);
        scene->GetRootNode()->AddChild(node);
        return node;
    }

    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
};

TEST_F(Reader6FixUps, ProducerCamerasLightsAndSubdivisions)
{
    FbxErrorState status;
    // The context is filled by hand in place of a file read. The model table and the full-name map
    // are set here because the checks below expect the fix-ups to update both.
    FbxReaderContext6 context(*manager, status);
    // Any model of the table named after a producer camera goes into the scene's camera settings, even below
    // another node.
    FbxNode* parent = AddNode("Parent", nullptr);
    FbxCamera* topCamera = FbxCamera::CreateIn(scene, "TopCam");
    const double focal = 77.0;
    topCamera->FindProperty("FocalLength").SetValue(&focal, 12, true);
    // Built without AddNode so that it sits under "Parent" and not under the root.
    FbxNode* top = FbxNode::CreateIn(scene, "Producer Top");
    top->SetNodeAttribute(topCamera);
    parent->AddChild(top);
    // A camera with an ordinary name, also in the table: it must come through the fix-ups
    // unchanged, so removal is shown to depend on the name and not on the camera attribute.
    FbxNode* other = AddNode("Camera1", FbxCamera::CreateIn(scene, "C1"));
    context.modelTable.Add("Producer Top", top);
    context.modelTable.Add("Camera1", other);
    MapObject(context, "Model::Producer Top", top);

    // "HotSpot" wins over an "InnerAngle" of the light's own.
    FbxLight* light = FbxLight::CreateIn(scene, "L");
    AddNode("Lamp", light);
    // The two angles differ, 10 here and 33 in "HotSpot", so the final value shows which one was
    // used.
    light->InnerAngle.Set(10.0);
    const FbxValueType& number = *FbxManager::GetDataTypeFromName("double");
    bool found = false;
    FbxObjectProperty hotSpot = FbxObjectProperty::Create(light, number, "HotSpot", "", false, &found);
    const double hot = 33.0;
    hotSpot.SetValue(&hot, 12, true);

    // A subdivision whose node has two attributes gets a base mesh and no finest mesh.
    FbxSubDiv* subdivision = FbxSubDiv::CreateIn(scene, "Sub");
    ASSERT_TRUE(subdivision->InitSubdivLevel(3));
    FbxNode* subNode = AddNode("SubNode", subdivision);
    FbxMesh* base = FbxMesh::CreateIn(scene, "Base");
    // The node now has the subdivision as its first attribute and the mesh as its second, which is
    // the case the base mesh is taken from.
    subNode->AddNodeAttribute(base);

    ApplyReader6FixUps(context, scene);

    // Two models went in and only "Camera1" stays; the producer camera must leave the table, the
    // name map and its parent's children alike.
    EXPECT_EQ(context.modelTable.GetCount(), 1);
    EXPECT_EQ(FindObjectByFullName(context, "Model::Producer Top"), nullptr);
    EXPECT_EQ(parent->GetChildCount(), 0);
    double copied = 0;
    // The camera's settings are carried over, not just its node removed: the 77 set on "TopCam"
    // must be found on the scene's own top producer camera.
    scene->GetCameraSettings()->ProducerTop()->FindProperty("FocalLength").GetValue(&copied, 12);
    EXPECT_EQ(copied, 77.0);
    EXPECT_EQ(scene->FindNodeByName("Camera1"), other);
    double inner = 0;
    light->InnerAngle.Get(inner);
    EXPECT_EQ(inner, 33.0);
    EXPECT_EQ(subdivision->GetBaseMesh(), base);
    EXPECT_EQ(subdivision->GetFinestMesh(), nullptr);
}

TEST_F(Reader6FixUps, SwitchersBlendWeightsAndConstraints)
{
    FbxErrorState status;
    FbxReaderContext6 context(*manager, status);
    // Two models with camera switchers: the second one's becomes the scene's, the first one's node goes.
    FbxNode* first = AddNode("Switch1", FbxCameraSwitcher::CreateIn(scene, "S1"));
    FbxNode* second = AddNode("Switch2", FbxCameraSwitcher::CreateIn(scene, "S2"));
    // Table order decides the outcome: "Switch1" is added before "Switch2", and the switcher of
    // the later entry is the one the scene keeps.
    context.modelTable.Add("Switch1", first);
    context.modelTable.Add("Switch2", second);
    MapObject(context, "Model::Switch1", first);

    // A property named like the target shape on the geometry is the channel's weight.
    FbxMesh* mesh = FbxMesh::CreateIn(scene, "Body");
    AddNode("BodyNode", mesh);
    FbxBlendShape* blend = FbxBlendShape::CreateIn(scene, "blend");
    blend->SetGeometry(mesh);
    FbxBlendShapeChannel* channel = FbxBlendShapeChannel::CreateIn(scene, "channel");
    blend->AddBlendShapeChannel(channel);
    // The shape's name is the key that ties this channel to the property of the same name made on
    // the mesh below.
    channel->AddTargetShape(FbxShape::CreateIn(scene, "Smile"));
    const FbxValueType& number = *FbxManager::GetDataTypeFromName("double");
    bool found = false;
    FbxObjectProperty weight = FbxObjectProperty::Create(mesh, number, "Smile", "", false, &found);
    const double percent = 42.0;
    weight.SetValue(&percent, 12, true);

    // A position constraint names its constrained object as the property's destination.
    FbxConstraintPosition* constraint = FbxConstraintPosition::CreateIn(scene, "constraint");
    FbxNode* target = AddNode("constrained", nullptr);
    FbxObjectProperty constrained = constraint->FindProperty("Constrained Object");
    ASSERT_TRUE(constrained.IsValid());
    // The property is connected as a source of the node, the reverse of what a constraint needs.
    // The fix-up must turn the link round so that the node becomes a source of the property.
    ASSERT_TRUE(target->RootProperty().ConnectSrcProperty(constrained));

    ApplyReader6FixUps(context, scene);

    EXPECT_EQ(scene->GetCameraSettings()->GetCameraSwitcher(), second->GetCameraSwitcher());
    EXPECT_EQ(FindObjectByFullName(context, "Model::Switch1"), nullptr);
    EXPECT_EQ(scene->FindNodeByName("Switch1"), nullptr);
    double deform = 0;
    channel->DeformPercent.Get(deform);
    EXPECT_EQ(deform, 42.0);
    // The property only carried the weight: once 42 is in the channel's DeformPercent, it is
    // removed from the mesh.
    EXPECT_FALSE(mesh->FindProperty("Smile").IsValid());
    // After the turn the node is the property's one source, and the old link, in which the node
    // was the destination, is gone.
    EXPECT_EQ(constrained.GetSrcObjectCount(), 1);
    EXPECT_EQ(constrained.GetSrcObject(0), target);
    EXPECT_EQ(constrained.GetDstObject(0), nullptr);
}

} // namespace
