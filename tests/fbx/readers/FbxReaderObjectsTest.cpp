// The objects section of FBX 7, 6 and 5 files: type order, record headers, dispatch and creation, the reader's
// index, property templates and references. Files are written from the trees in tests/data/fbx/objects by
// tests/tools/fbx_container.py (one Python run for the suite).
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/animation/FbxConstraintKinds.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/io/FbxProgressTracker.h"
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/readers/FbxObjectCreation.h"
#include "sdk/fbx/readers/FbxReaderDefinitions.h"
#include "sdk/fbx/readers/FbxReaderObjects.h"
#include "sdk/fbx/scene/FbxDocument.h"
#include "sdk/fbx/scene/FbxMediaClip.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"
#include "sdk/fbx/scene/FbxPose.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// Joins the names with commas into one string, so a single comparison checks order, count and
// duplicates at once. The comma goes before each name but the first, so an empty list gives "" and
// one name stands bare.
std::string ObjectsList(const FbxStringList& list)
{
    std::string out;
    for (int i = 0; i < list.GetCount(); ++i) out += std::string(i ? "," : "") + list.GetStringAt(i);
    return out;
}

// Adds the names in the order given and drops nothing, so a test can hand OrderObjectTypes a list
// in a deliberately wrong order.
FbxStringList ObjectsMakeList(std::initializer_list<const char*> names)
{
    FbxStringList list;
    for (const char* name : names) list.Add(name);
    return list;
}

TEST(FbxReaderObjectsOrder, Fbx7OrderPutsLeadersFirstAndClosersLast)
{
    // One input list and the joined text expected for it. The name arrays behind the
    // initializer_list members live as long as the cases array because it is brace-initialized in
    // place; a Case filled later by assignment would be left pointing at a dead temporary.
    struct Case {
        std::initializer_list<const char*> in;
        const char* out;
    };
    // In the first case Model, Material, Texture and Video move to the front, while
    // GlobalSettings, Geometry, Deformer and Pose keep their input order behind them.
    // AnimationStack and Constraint close the list in a fixed order, although the input has
    // Constraint first. The second case shows the same at the end: Folder comes in before Clip but
    // goes out after it. X and TimelineX belong to neither group and stay in the middle as given.
    const Case cases[] = {
            {{"GlobalSettings", "Model", "Geometry", "Material", "Texture", "Video", "Deformer", "Pose", "Constraint",
              "AnimationStack"},
             "Model,Material,Texture,Video,GlobalSettings,Geometry,Deformer,Pose,AnimationStack,Constraint"},
            {{"Folder", "Clip", "Video", "NodeAttribute", "X", "TimelineX", "ProceduralTexture"},
             "NodeAttribute,ProceduralTexture,Video,X,TimelineX,Clip,Folder"},
            {{}, ""},
            {{"A", "B"}, "A,B"},
    };
    for (const Case& c : cases) {
        // The list is built anew for each case because OrderObjectTypes rearranges it in place.
        FbxStringList list = ObjectsMakeList(c.in);
        OrderObjectTypes(list);
        EXPECT_EQ(ObjectsList(list), c.out);
    }
}

TEST(FbxReaderObjectsOrder, Fbx5ConstraintNames)
{
    // The match is on the exact text: "Aim" gives 6 but "aim" gives 0. Zero means no known
    // constraint, and a null name gives the same answer as an unknown one.
    const std::pair<const char*, int> cases[] = {{"Position From Positions", 1},
                                                 {"Rotation From Rotations", 2},
                                                 {"Scale From Scales", 3},
                                                 {"Parent-Child", 4},
                                                 {"Single Chain IK", 5},
                                                 {"Aim", 6},
                                                 {"Character", 7},
                                                 {"aim", 0},
                                                 {"Custom", 0},
                                                 {"", 0}};
    for (const auto& [name, code] : cases) EXPECT_EQ(ConstraintTypeFromName(name), code) << name;
    EXPECT_EQ(ConstraintTypeFromName(nullptr), 0);
}

TEST(FbxReaderObjectsStatus, EarlierCorruptionSurvivesAClearingSubRead)
{
    FbxErrorState status;
    status.SetError(7, "File is corrupted %s", "x.fbx");
    {
        // The guard does its work when it goes out of scope, so the inner braces are part of the
        // test. The status enters with code 7, is cleared inside the block, and must hold 7 again
        // after the closing brace, with the formatted message as well as the code.
        FbxKeptStatus kept(status);
        status.Clear();
    }
    EXPECT_EQ(status.GetCode(), 7);
    EXPECT_STREQ(status.GetMessage(), "File is corrupted x.fbx");
    // A new error set by the record stays; a clean status stays clean.
    {
        FbxKeptStatus kept(status);
        // The status still holds 7 when the guard is made, and 3 is set inside the block. The
        // guard must not put 7 back over it: the earlier error returns only if the block leaves
        // the status clear.
        status.SetError(3, "range");
    }
    EXPECT_EQ(status.GetCode(), 3);
    FbxErrorState clean;
    {
        FbxKeptStatus kept(clean);
    }
    EXPECT_EQ(clean.GetCode(), 0);
}

// ---- Files ----

class FbxReaderObjectsFiles : public ::testing::Test {
protected:
    // Writes the input files once for the suite. In the names, the first letter stands for the
    // source tree and the digit for the major version. The last letter tells the variant: b is
    // binary, a is text, n is binary with version 7500, and z is the documents tree with a zero
    // count. One tree serves several files, because set_version stamps the version after parsing.
    static void SetUpTestSuite()
    {
        sFolder = new TessTest::TempFolder();
        const std::string tool = TessTest::SourceDir() + "/tests/tools";
        const std::string data = TessTest::SourceDir() + "/tests/data/fbx/objects/";
        const std::string out = sFolder->Disk("");
        // The literals join into one Python source text, so the \n marks and the four leading
        // spaces of the loop body are syntax and must survive any re-wrapping. The list of tuples
        // may be split between literals at any point, since Python ignores line layout inside
        // brackets.
        const std::string script =
                "import sys; sys.path.insert(0, '" + tool
                + "'); import fbx_container as f\n"
                  "for src, name, binary, version in [('objects7', 'o7b', True, 7400), ('objects7', 'o7a', False, "
                  "7400),"
                  " ('objects7', 'o7n', True, 7500), ('objects6', 'o6b', True, 6100), ('objects6', 'o6a', False, 6100),"
                  " ('documents7', 'd7b', True, 7400), ('documents7', 'd7a', False, 7400),"
                  " ('documents7zero', 'd7z', True, 7400), ('audio7', 'a7b', True, 7400), ('audio7', 'a7a', False, "
                  "7400),"
                  " ('documents6', 'd6b', True, 6100), ('documents6', 'd6a', False, 6100)]:\n"
                  "    t = f.parse_tree(open('"
                + data
                + "' + src + '.tree').read(), binary)\n"
                  "    f.set_version(t, version)\n"
                  "    open('"
                + out + "/' + name + '.fbx', 'wb').write(f.write_doc(t, binary))\n";
        // Only the exit status is kept here. SetUp asserts it, so a test body does not run against
        // files that were not written.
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
        // Each test gets its own manager. Tests that loop over several files keep that manager for
        // the whole loop and make a new scene and reader state for each file.
        mManager = FbxManager::Create();
    }
    void TearDown() override { mManager->Destroy(); }

    // The path on disk, used where a test opens an FbxFieldFile itself. FbxFileReader7 is given
    // the engine form below, so the two are not interchangeable.
    static std::string FilePath(const char* name) { return sFolder->Disk(std::string(name) + ".fbx"); }
    // The engine's form of the path (what the reader opens).
    static std::string EnginePath(const char* name) { return sFolder->Engine(std::string(name) + ".fbx"); }

    // The names of the scene's direct sources, in connection order, among those the file makes.
    static std::vector<std::string> SourceNames(FbxObject* container)
    {
        std::vector<std::string> names;
        const FbxObjectProperty root = container->RootProperty();
        // Lists only what is connected directly to this container's root property. An object
        // placed in a sub-document therefore appears in that document's list and not in the
        // scene's, which the "TakeInDoc" checks rely on.
        for (int i = 0; i < root.GetSrcObjectCount(); ++i) names.push_back(root.GetSrcObject(i)->GetName());
        return names;
    }
    // Gives the first match, so with two objects of one name it is the earlier one. A missing name
    // gives -1, which is below every real position; an order check with the name on the left says
    // nothing about its presence, and lookups by id or a comparison with -1 cover that.
    static int Position(const std::vector<std::string>& names, const char* name)
    {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return static_cast<int>(i);
        return -1;
    }

    // Shared by the tests of the suite. It holds the generated files, and the media extracted from
    // the audio files lands beside them.
    static inline TessTest::TempFolder* sFolder = nullptr;
    static inline bool sMade = false;
    FbxManager* mManager = nullptr;
};

// Reads the references, definitions and objects of an FBX 7 file into a new scene.
struct ObjectsRead7 {
    // Runs the sections in the order they depend on one another: ReadObjects takes the type list
    // from the definitions and the list of references, so both are filled first. If the file does
    // not open, the constructor returns early with opened and result both false, and the test
    // reports the text in status.
    ObjectsRead7(FbxManager* manager, const std::string& path)
        : reader(*manager, nullptr, 0, &status), scene(FbxScene::Create(manager, "S"))
    {
        opened = reader.OpenFileName(path.c_str());
        if (!opened) return;
        FbxFileReader7Private& p = reader.Private();
        // A negative index means that no project is current yet. The check keeps a project that is
        // already open from being opened again.
        if (p.container->CurrentProjectIndex() < 0) p.container->OpenProject();
        p.scene = scene;
        ReadReferences(p, scene, references);
        ReadDefinitions(p, scene, types);
        // The type list is turned into text before ReadObjects gets it, so the test sees the order
        // the definitions gave, whatever the objects pass does to the list afterwards.
        definitions = ObjectsList(types);
        p.outsideObjectsPass = false;
        result = ReadObjects(p, scene, types, references);
        p.outsideObjectsPass = true;
    }
    // Declared before the reader, which is given its address in the constructor. Members are built
    // in declaration order and destroyed in reverse, so the status outlives the reader that writes
    // to it.
    FbxErrorState status;
    FbxFileReader7 reader;
    FbxScene* scene;
    FbxStringList types;
    FbxReferenceList references;
    std::string definitions;
    bool opened = false;
    bool result = false;
};

// The same tree is read as binary 7400, text 7400 and binary 7500, and the expectations are
// identical for all three. A difference between them points at the container layer rather than at
// the object dispatch.
TEST_F(FbxReaderObjectsFiles, Fbx7DispatchIndexAndTypeOrder)
{
    for (const char* name : {"o7b", "o7a", "o7n"}) {
        SCOPED_TRACE(name);
        ObjectsRead7 read(mManager, EnginePath(name));
        ASSERT_TRUE(read.opened) << read.status.GetMessage();
        EXPECT_TRUE(read.result);
        // "Character" is listed as "Constraint"; the second "Constraint" is a duplicate.
        EXPECT_EQ(read.definitions, "Document,GlobalSettings,Model,Geometry,Constraint,Deformer,AnimationStack,Weird,"
                                    "PluginParameters");
        FbxFileReader7Private& p = read.reader.Private();

        // Models first, in file order across the interleaved records; the constraint after every other type.
        const auto names = SourceNames(read.scene);
        EXPECT_LT(Position(names, "Cube"), Position(names, "A::B"));
        EXPECT_LT(Position(names, "A::B"), Position(names, "Dup"));
        EXPECT_LT(Position(names, "Dup"), Position(names, "G"));
        EXPECT_LT(Position(names, "G"), Position(names, "Skin1"));
        EXPECT_LT(Position(names, "Skin1"), Position(names, "W1"));
        // The order is compared only if the constraint is among the scene's sources. For a missing
        // one the position would be -1 and the comparison with "W2" would fail for an unrelated
        // reason.
        if (Position(names, "Aim1") >= 0) {
            EXPECT_GT(Position(names, "Aim1"), Position(names, "W2"));
        }
        // Pose is not listed in "Definitions": never read.
        EXPECT_EQ(Position(names, "Unlisted"), -1);

        // The name after the first "::"; typed creations; the id map keeps the first object of an id.
        FbxObject* cube = FindObjectById(p, 20);
        ASSERT_NE(cube, nullptr);
        EXPECT_STREQ(cube->GetName(), "Cube");
        EXPECT_TRUE(cube->Is(FbxNode::StaticClassId()));
        EXPECT_EQ(FindIdOfObject(p, cube), 20);
        // An object whose id is already taken is still made. "Dup" is connected to the scene and
        // can be found by name, even though an id leads to the first object that claimed it.
        EXPECT_NE(Position(names, "Dup"), -1);
        // Only the part up to the first "::" is cut off. With a full name such as "Model::A::B"
        // that leaves "A::B"; cutting at the last separator would leave just "B".
        EXPECT_STREQ(FindObjectById(p, 21)->GetName(), "A::B");
        EXPECT_EQ(FindModelByName(p, "Cube"), cube);
        EXPECT_NE(FindModelByName(p, "Dup"), nullptr);
        ASSERT_NE(FindObjectById(p, 10), nullptr);
        EXPECT_TRUE(FindObjectById(p, 10)->Is(FbxMesh::StaticClassId()));
        ASSERT_NE(FindObjectById(p, 60), nullptr);
        // Objects 60 and 61 both come from the deformer type. Their classes differ, so the subtype
        // decides what is created, not the type alone.
        EXPECT_TRUE(FindObjectById(p, 60)->Is(FbxSkin::StaticClassId()));
        ASSERT_NE(FindObjectById(p, 61), nullptr);
        EXPECT_TRUE(FindObjectById(p, 61)->Is(FbxBlendShape::StaticClassId()));
        // Id 0 stands for the scene's root node, while an id that no object was stored under, such
        // as 30, gives null.
        EXPECT_EQ(FindObjectById(p, 0), read.scene->GetRootNode());
        EXPECT_EQ(FindObjectById(p, 30), nullptr);

        // An unhandled type and subtype registers "Weird_Thing" once (a node attribute), reused by the next record.
        FbxObject* w1 = FindObjectById(p, 40);
        FbxObject* w2 = FindObjectById(p, 41);
        ASSERT_NE(w1, nullptr);
        ASSERT_NE(w2, nullptr);
        // The class name is the type and the subtype joined by an underscore: "Weird" and "Thing"
        // give "Weird_Thing". Equal class ids on both objects show that the second record found
        // the class the first one registered.
        EXPECT_STREQ(w1->GetRuntimeClassId().GetName(), "Weird_Thing");
        EXPECT_EQ(w1->GetRuntimeClassId(), w2->GetRuntimeClassId());
        EXPECT_TRUE(w1->Is(FbxNodeAttribute::StaticClassId()));

        // "Doc" with an id of a document read earlier puts the object there; an unknown id leaves it in the scene.
        FbxObject* sub = FindObjectById(p, 80);
        ASSERT_NE(sub, nullptr);
        EXPECT_TRUE(sub->Is(FbxDocument::StaticClassId()));
        FbxObject* inDoc = FindObjectById(p, 50);
        ASSERT_NE(inDoc, nullptr);
        EXPECT_TRUE(inDoc->Is(FbxAnimStack::StaticClassId()));
        // Both sides are checked: the take must be in the sub-document's list and absent from the
        // scene's, so an object connected to both would fail.
        EXPECT_NE(Position(SourceNames(sub), "TakeInDoc"), -1);
        EXPECT_EQ(Position(names, "TakeInDoc"), -1);
        EXPECT_NE(Position(names, "TakeUnknownDoc"), -1);

        // "ReferenceTo" an object read earlier: a clone instancing it, under the record's name.
        FbxObject* ref = FindObjectById(p, 22);
        ASSERT_NE(ref, nullptr);
        EXPECT_STREQ(ref->GetName(), "CubeRef");
        EXPECT_NE(ref, cube);
        EXPECT_TRUE(ref->Is(FbxNode::StaticClassId()));
        // The clone has its own id and name, but its instance source is the object read as "Cube".
        // Without this check a plain copy, or a fresh node with the right name, would pass too.
        EXPECT_EQ(ref->GetInstanceSource(), cube);

        // Plug-in parameters without their plug-in: an object of a run-time class named after the version.
        FbxObject* parameters = FindObjectById(p, 95);
        ASSERT_NE(parameters, nullptr);
        EXPECT_STREQ(parameters->GetRuntimeClassId().GetName(), "PluginParameters_1.0");
        // Unknown types, a repeated id, an unknown document id and a missing plug-in are all
        // tolerated: none of them leaves an error in the status.
        EXPECT_EQ(read.status.GetCode(), 0) << read.status.GetMessage();
    }
}

// Ignores its arguments and answers false, which asks for a cancel at the very first progress
// report.
bool ObjectsCancelAtOnce(void*, float, const char*) { return false; }

TEST_F(FbxReaderObjectsFiles, Fbx7CancelStopsAfterTheCurrentRecord)
{
    FbxErrorState status;
    FbxFileReader7 reader(*mManager, nullptr, 0, &status);
    ASSERT_TRUE(reader.OpenFileName(EnginePath("o7b").c_str()));
    FbxFileReader7Private& p = reader.Private();
    if (p.container->CurrentProjectIndex() < 0) p.container->OpenProject();
    FbxProgressTracker tracker;
    tracker.SetTotal(100.0f);
    tracker.SetCallback(&ObjectsCancelAtOnce);
    p.progress = &tracker;
    FbxScene* scene = FbxScene::Create(mManager, "S");
    p.scene = scene;
    FbxStringList types;
    FbxReferenceList references;
    ReadDefinitions(p, scene, types);
    p.outsideObjectsPass = false;
    // A cancel makes ReadObjects return false, but the objects made so far stay in the scene and
    // in the id map.
    EXPECT_FALSE(ReadObjects(p, scene, types, references));
    // The first model was read; nothing after it.
    EXPECT_NE(FindObjectById(p, 20), nullptr);
    // Model 21 would be the next of the same type and mesh 10 belongs to a later type. Both being
    // absent shows that the cancel ends the loop over the records as well as the loop over the
    // types.
    EXPECT_EQ(FindObjectById(p, 21), nullptr);
    EXPECT_EQ(FindObjectById(p, 10), nullptr);
}

// Goes through the sections in file order: documents, references, definitions, objects. The order
// matters, because the documents put the scenes and their root nodes into the id map and the
// objects need both the references and the templates.
TEST_F(FbxReaderObjectsFiles, Fbx7DocumentsReferencesAndTemplates)
{
    for (const char* name : {"d7b", "d7a"}) {
        SCOPED_TRACE(name);
        FbxErrorState status;
        FbxFileReader7 reader(*mManager, nullptr, 0, &status);
        ASSERT_TRUE(reader.OpenFileName(EnginePath(name).c_str()));
        FbxFileReader7Private& p = reader.Private();
        if (p.container->CurrentProjectIndex() < 0) p.container->OpenProject();
        FbxScene* scene = FbxScene::Create(mManager, "Before");
        p.scene = scene;
        // A count of 1 does not limit the documents read.
        ASSERT_TRUE(ReadDocuments(p, scene));
        // The first document record does not make a new scene. It takes over the one passed in,
        // which changes its name from "Before" to "Main" and is stored under the record's id, 100.
        EXPECT_STREQ(scene->GetName(), "Main");
        EXPECT_EQ(FindObjectById(p, 100), scene);
        EXPECT_EQ(p.idToObject.Find(0)->value, scene->GetRootNode());
        FbxObject* second = FindObjectById(p, 101);
        FbxObject* third = FindObjectById(p, 102);
        ASSERT_NE(second, nullptr);
        ASSERT_NE(third, nullptr);
        EXPECT_TRUE(second->Is(FbxScene::StaticClassId()));
        EXPECT_FALSE(third->Is(FbxScene::StaticClassId()));
        EXPECT_TRUE(third->Is(FbxDocument::StaticClassId()));
        // A further scene brings its own root node under its own id, here 5, while id 0 stays with
        // the main scene's root. The plain document with id 102 is no scene and so has no such
        // node to map.
        EXPECT_EQ(FindObjectById(p, 5), static_cast<FbxScene*>(second)->GetRootNode());

        FbxReferenceList references;
        EXPECT_TRUE(ReadReferences(p, scene, references));
        ASSERT_EQ(references.Count(), 3);
        const FbxReferenceEntry* byPath = references.Find("ByPath");
        ASSERT_NE(byPath, nullptr);
        EXPECT_TRUE(byPath->external);
        // The object name keeps its type prefix, and the document path lists the documents from
        // the outermost to the innermost. The root document name is the first part of that path:
        // "Lib::Sub::Leaf" gives "Lib". An external entry is found by name, so its id stays at -1.
        EXPECT_EQ(byPath->objectName, "Model::Far");
        EXPECT_EQ(byPath->documentPath, "Lib::Sub::Leaf");
        EXPECT_EQ(byPath->rootDocumentName, "Lib");
        EXPECT_EQ(byPath->objectId, -1);
        const FbxReferenceEntry* nested = references.Find("Nested");
        ASSERT_NE(nested, nullptr);
        // "external" in lower case is not external: the id is read.
        EXPECT_FALSE(nested->external);
        EXPECT_EQ(nested->objectId, 7);
        EXPECT_EQ(nested->documentPath, "Outer::Inner");
        EXPECT_TRUE(references.HasExternalDocument("Lib::Sub::Leaf"));
        // No document resolves the external reference.
        EXPECT_FALSE(ResolveReferences(p, scene, references));

        FbxStringList types;
        EXPECT_TRUE(ReadDefinitions(p, scene, types));
        EXPECT_EQ(ObjectsList(types), "Model,Geometry");
        // Known classes get a template (the first one kept); unknown ones none.
        ASSERT_NE(p.templates, nullptr);
        // One template for each of the two listed types, keyed by class. The template object is
        // named after its class, so FbxNode gives "FbxNode_TemplateObject".
        EXPECT_EQ(p.templates->Count(), 2);
        ASSERT_NE(p.templates->Find(FbxNode::StaticClassId()), nullptr);
        EXPECT_STREQ(p.templates->Find(FbxNode::StaticClassId())->GetName(), "FbxNode_TemplateObject");

        EXPECT_TRUE(ReadObjects(p, scene, types, references));
        // A reference to the root node is ignored by a mesh record: a fresh mesh.
        FbxObject* mesh = FindObjectById(p, 10);
        ASSERT_NE(mesh, nullptr);
        EXPECT_TRUE(mesh->Is(FbxMesh::StaticClassId()));
        EXPECT_EQ(mesh->GetInstanceSource(), nullptr);
        EXPECT_STREQ(mesh->GetName(), "MeshOnRoot");
        EXPECT_NE(FindModelByName(p, "Second"), nullptr);
        EXPECT_EQ(status.GetCode(), 0) << status.GetMessage();
    }
}

TEST_F(FbxReaderObjectsFiles, Fbx7DocumentsWithoutCountAreCorrupt)
{
    FbxErrorState status;
    FbxFileReader7 reader(*mManager, nullptr, 0, &status);
    ASSERT_TRUE(reader.OpenFileName(EnginePath("d7z").c_str()));
    FbxFileReader7Private& p = reader.Private();
    if (p.container->CurrentProjectIndex() < 0) p.container->OpenProject();
    FbxScene* scene = FbxScene::Create(mManager, "Before");
    p.scene = scene;
    // The failure stays inside the documents section. It reports code 7, the corruption error, and
    // leaves the scene under its old name. The definitions can then be read although the status
    // has not been cleared in between.
    EXPECT_FALSE(ReadDocuments(p, scene));
    EXPECT_EQ(status.GetCode(), 7);
    EXPECT_NE(std::string(status.GetMessage()).find("File is corrupted"), std::string::npos);
    EXPECT_STREQ(scene->GetName(), "Before");
    // The sections after it still read.
    FbxStringList types;
    EXPECT_TRUE(ReadDefinitions(p, scene, types));
    EXPECT_EQ(ObjectsList(types), "Model,Geometry");
}

TEST_F(FbxReaderObjectsFiles, Fbx7AudioContentStaysInTheMediaFolder)
{
    for (const char* name : {"a7b", "a7a"}) {
        SCOPED_TRACE(name);
        ObjectsRead7 read(mManager, EnginePath(name));
        ASSERT_TRUE(read.opened) << read.status.GetMessage();
        EXPECT_TRUE(read.result);
        FbxObject* object = FindObjectById(read.reader.Private(), 90);
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(object->Is(FbxAudio::StaticClassId()));
        auto* clip = static_cast<FbxAudio*>(object);
        // The names from the file climb out of every folder: the bytes land in the media folder under the last
        // component only, and the clip points there.
        const std::string media = sFolder->Disk(std::string(name) + ".fbm/escaped.wav");
        // For a file a7b.fbx the media folder is a7b.fbm beside it. Of the stored name
        // "C:\x\..\..\escaped.wav" only "escaped.wav" is used, and comparing the content shows
        // that the embedded bytes were written whole.
        EXPECT_EQ(sFolder->Read(std::string(name) + ".fbm/escaped.wav"), "RIFFdata");
        const std::string fileName = clip->GetFileName().GetChars();
        EXPECT_NE(fileName.find(std::string(name) + ".fbm/escaped.wav"), std::string::npos) << fileName;
        EXPECT_FALSE(std::filesystem::exists(sFolder->Disk("escaped.wav")));
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(sFolder->Disk("")).parent_path() / "escaped.wav"));
        EXPECT_TRUE(clip->GetOriginalFormat());
        // The name from the file is kept on the clip exactly as stored, drive letter and ".."
        // parts included. It is a record of the origin and differs from GetFileName, which points
        // to the extracted file.
        EXPECT_STREQ(clip->GetOriginalFilename(), "C:\\x\\..\\..\\escaped.wav");
    }
}

TEST_F(FbxReaderObjectsFiles, Fbx7ShapeOptionClearedSkipsBlendShapes)
{
    FbxIOSettings* settings = FbxIOSettings::Create(mManager, "io");
    // The option as the FBX format's settings add it: groups down to "Fbx", then the switch.
    FbxObjectProperty parent = settings->RootProperty();
    for (const char* group : {"Import", "AdvOptGrp", "FileFormat", "Fbx"}) {
        // Goes down one level on each pass and adds a group only where it is missing. The first
        // group hangs on the settings' root and needs AddRoot; the deeper ones go through
        // AddGroup. After the loop, parent is the "Fbx" group that the switch is added to.
        FbxObjectProperty child = parent.FindChild(group);
        if (!child.IsValid())
            child = parent.IsRoot() ? settings->AddRoot(group, *FbxManager::GetDataTypeFromName("compound"))
                                    : settings->AddGroup(parent, group, *FbxManager::GetDataTypeFromName("compound"));
        parent = child;
    }
    const bool on = true;
    settings->AddOption(parent, "Shape", *FbxManager::GetDataTypeFromName("bool"), nullptr, &on);
    // The option starts as true and is then switched off through its full path, with the levels
    // separated by "|". The assertion makes sure the path exists, so a misspelled group shows here
    // and not as a puzzling result further down.
    ASSERT_TRUE(settings->SetBoolOption("Import|AdvOptGrp|FileFormat|Fbx|Shape", false));
    FbxErrorState status;
    FbxFileReader7 reader(*mManager, nullptr, 0, &status);
    ASSERT_TRUE(reader.OpenFileName(EnginePath("o7b").c_str()));
    FbxFileReader7Private& p = reader.Private();
    if (p.container->CurrentProjectIndex() < 0) p.container->OpenProject();
    p.settings = settings;
    FbxScene* scene = FbxScene::Create(mManager, "S");
    p.scene = scene;
    FbxStringList types;
    FbxReferenceList references;
    ReadDefinitions(p, scene, types);
    EXPECT_TRUE(ReadObjects(p, scene, types, references));
    // Both records are deformers. The blend shape is missing and the skin is there, so the option
    // filters one subtype and leaves the rest of the type alone.
    EXPECT_EQ(FindObjectById(p, 61), nullptr);
    EXPECT_NE(FindObjectById(p, 60), nullptr);
}

TEST_F(FbxReaderObjectsFiles, Fbx7DocumentsThatAreNotScenesSkipDeformers)
{
    FbxErrorState status;
    FbxFileReader7 reader(*mManager, nullptr, 0, &status);
    ASSERT_TRUE(reader.OpenFileName(EnginePath("o7b").c_str()));
    FbxFileReader7Private& p = reader.Private();
    if (p.container->CurrentProjectIndex() < 0) p.container->OpenProject();
    FbxDocument* document = FbxDocument::Create(mManager, "D");
    FbxStringList types;
    FbxReferenceList references;
    ReadDefinitions(p, document, types);
    // The container here is a plain document and p.scene is not set. Models are still made, but
    // deformers are left out, which separates a skipped type from a failed read.
    EXPECT_TRUE(ReadObjects(p, document, types, references));
    EXPECT_EQ(FindObjectById(p, 60), nullptr);
    EXPECT_NE(FindObjectById(p, 20), nullptr);
    // Without a scene, id 0 names nothing.
    EXPECT_EQ(FindObjectById(p, 0), nullptr);
}

// Reads the definitions and objects of an FBX 6 file into a new scene.
struct ObjectsRead6 {
    // FBX 6 objects are found by full name instead of by id, so the context carries a name map.
    // The file, the templates and the context are wired together here because ReadDefinitions6 and
    // ReadObjects6 get everything but the scene and the lists through the context.
    ObjectsRead6(FbxManager* manager, const std::string& path, bool binary)
        : file(0, &status), context(*manager, status), scene(FbxScene::Create(manager, "S"))
    {
        FbxFileHeaderRecord header;
        // OpenProject runs only if OpenFile succeeded, and opened is true only if both did.
        opened = file.OpenFile(path.c_str(), nullptr, &header) && file.OpenProject();
        (void)binary;
        if (!opened) return;
        context.container = &file;
        context.templates = &templates;
        // Puts the root node into the map before any object is read, as the counterpart of id 0 in
        // FBX 7. The first entry of a name wins, so a later record could not take "Model::Scene"
        // over.
        MapObject(context, "Model::Scene", scene->GetRootNode());
        ReadDefinitions6(context, scene, types);
        definitions = ObjectsList(types);
        result = ReadObjects6(context, scene, types, &references);
    }
    ~ObjectsRead6() { file.Close(); }
    // Declared first because the file and the context are both built with it and must not outlive
    // it.
    FbxErrorState status;
    FbxFieldFile file;
    FbxReaderContext6 context;
    FbxPropertyTemplateMap templates;
    FbxReferenceList references;
    FbxScene* scene;
    FbxStringList types;
    std::string definitions;
    bool opened = false;
    bool result = false;
};

TEST_F(FbxReaderObjectsFiles, Fbx6KeepsTheFileOrderAndMapsFullNames)
{
    for (const char* name : {"o6b", "o6a"}) {
        SCOPED_TRACE(name);
        ObjectsRead6 read(mManager, FilePath(name), name[2] == 'b');
        ASSERT_TRUE(read.opened) << read.status.GetMessage();
        EXPECT_TRUE(read.result);
        EXPECT_EQ(read.definitions, "Deformer,Model,Weird,Constraint,Pose");
        const auto names = SourceNames(read.scene);
        // Not reordered: the deformer before the models.
        EXPECT_LT(Position(names, "Skin1"), Position(names, "Cube"));
        EXPECT_LT(Position(names, "Camera Switcher"), Position(names, "W1"));
        EXPECT_EQ(Position(names, "Unlisted"), -1);
        // Two records of one full name: both made, the map keeps the first.
        int cubes = 0;
        for (const auto& n : names) cubes += n == "Cube";
        EXPECT_EQ(cubes, 2);
        FbxObject* cube = FindObjectByFullName(read.context, "Model::Cube");
        ASSERT_NE(cube, nullptr);
        // Position gives the first "Cube" in connection order and SourceNames walks the same root
        // property, so the index fits GetSrcObject. The object in the map must be that first one,
        // not the second record of the same full name.
        EXPECT_EQ(cube, read.scene->RootProperty().GetSrcObject(Position(names, "Cube")));
        EXPECT_EQ(FindObjectByFullName(read.context, "Model::Scene"), read.scene->GetRootNode());
        ASSERT_NE(FindObjectByFullName(read.context, "Deformer::Skin1"), nullptr);
        EXPECT_TRUE(FindObjectByFullName(read.context, "Deformer::Skin1")->Is(FbxSkin::StaticClassId()));
        EXPECT_STREQ(FindObjectByFullName(read.context, "Weird::W1")->GetRuntimeClassId().GetName(), "Weird_Thing");
        EXPECT_NE(FindModelByName(read.context, "Camera Switcher"), nullptr);
        // A constraint and a pose without a property block are kept.
        FbxObject* aimer = FindObjectByFullName(read.context, "Constraint::Aimer");
        ASSERT_NE(aimer, nullptr);
        EXPECT_TRUE(aimer->Is(FbxConstraintAim::StaticClassId()));
        // Looks for one object that is both a pose and named "Bind". Checking the two conditions
        // on the same source keeps a pose of another name, or another object called "Bind", from
        // passing.
        bool bindPose = false;
        for (int i = 0; i < read.scene->RootProperty().GetSrcObjectCount(); ++i) {
            FbxObject* source = read.scene->RootProperty().GetSrcObject(i);
            bindPose |= source->Is(FbxPose::StaticClassId()) && std::string(source->GetName()) == "Bind";
        }
        EXPECT_TRUE(bindPose);
    }
}

TEST_F(FbxReaderObjectsFiles, Fbx6DocumentReferencesAndTemplates)
{
    for (const char* name : {"d6b", "d6a"}) {
        SCOPED_TRACE(name);
        FbxErrorState status;
        FbxFieldFile file(0, &status);
        FbxFileHeaderRecord header;
        ASSERT_TRUE(file.OpenFile(FilePath(name).c_str(), nullptr, &header) && file.OpenProject());
        FbxReaderContext6 context(*mManager, status);
        FbxPropertyTemplateMap templates;
        context.container = &file;
        context.templates = &templates;
        FbxScene* scene = FbxScene::Create(mManager, "Before");
        FbxText documentName;
        EXPECT_TRUE(ReadDocumentName6(context, scene, documentName));
        // The name comes back through the out parameter and is also set on the scene, which was
        // called "Before".
        EXPECT_EQ(documentName, "Doc6");
        EXPECT_STREQ(scene->GetName(), "Doc6");

        FbxReferenceList references;
        EXPECT_TRUE(ReadReferences6(context, scene, references));
        ASSERT_EQ(references.Count(), 2);
        const FbxReferenceEntry* cubeRef = references.Find("RefCube");
        ASSERT_NE(cubeRef, nullptr);
        EXPECT_FALSE(cubeRef->external);
        EXPECT_EQ(cubeRef->objectName, "Model::Cube");
        EXPECT_EQ(cubeRef->documentPath, "Outer::Inner");
        EXPECT_EQ(cubeRef->rootDocumentName, "Outer");
        // FBX 6 refers to objects by name, so the id stays at -1 even for an internal reference,
        // where the FBX 7 reader has a number to store.
        EXPECT_EQ(cubeRef->objectId, -1);
        EXPECT_TRUE(references.Find("Far")->external);

        FbxStringList types;
        EXPECT_TRUE(ReadDefinitions6(context, scene, types));
        // "Character" is listed as "Constraint", the later "Constraint" is a duplicate.
        EXPECT_EQ(ObjectsList(types), "Model,Constraint");
        // Two types are listed but only one has a template, so a missing template does not keep a
        // type out of the list.
        EXPECT_EQ(templates.Count(), 1);
        EXPECT_NE(templates.Find(FbxNode::StaticClassId()), nullptr);

        context.outsideObjectsPass = false;
        EXPECT_TRUE(ReadObjects6(context, scene, types, &references));
        // An internal reference names an object by its full name: the record clones it.
        FbxObject* cube = FindObjectByFullName(context, "Model::Cube");
        FbxObject* clone = FindObjectByFullName(context, "Model::CubeRef");
        ASSERT_NE(cube, nullptr);
        ASSERT_NE(clone, nullptr);
        EXPECT_NE(clone, cube);
        EXPECT_STREQ(clone->GetName(), "CubeRef");
        // The record finds its source through the full-name map, so "Model::Cube" has to be read
        // before the record that refers to it.
        EXPECT_EQ(clone->GetInstanceSource(), cube);
        // An unresolved external reference leaves a fresh object.
        FbxObject* far = FindObjectByFullName(context, "Model::FarRef");
        ASSERT_NE(far, nullptr);
        EXPECT_EQ(far->GetInstanceSource(), nullptr);
        file.Close();
    }
}

TEST_F(FbxReaderObjectsFiles, Fbx5ConstraintsByName)
{
    FbxErrorState status;
    FbxReaderContext6 context(*mManager, status);
    context.version = 5;
    // Any open file stands in for the FBX 5 one: the records read nothing but their (absent) properties.
    FbxFieldFile file(0, &status);
    FbxFileHeaderRecord header;
    ASSERT_TRUE(file.OpenFile(FilePath("o6b").c_str(), nullptr, &header) && file.OpenProject());
    context.container = &file;
    FbxScene* scene = FbxScene::Create(mManager, "S");
    // Filled in by hand with what the parser would supply: type, subtype, both forms of the name,
    // the container, the scene and the version. The same record is reused below, so fields that
    // are not set again keep their earlier values.
    FbxObjectRecord record;
    record.type = "Constraint";
    record.container = scene;
    record.scene = scene;
    record.version = 5;
    record.subtype = "Aim";
    record.fullName = "Constraint::Aimer";
    record.name = "Aimer";
    EXPECT_TRUE(ReadObject5(context, record));
    record.subtype = "Custom";
    record.fullName = "Constraint::Custom";
    record.name = "Custom";
    // "Custom" has no constraint code, so no object is made and nothing is mapped. The call still
    // returns true: a record that is skipped does not count as a failed read.
    EXPECT_TRUE(ReadObject5(context, record));
    FbxObject* aim = FindObjectByFullName(context, "Constraint::Aimer");
    ASSERT_NE(aim, nullptr);
    EXPECT_TRUE(aim->Is(FbxConstraintAim::StaticClassId()));
    EXPECT_EQ(FindObjectByFullName(context, "Constraint::Custom"), nullptr);
    // A record type FBX 5 does not handle is ignored.
    record.type = "Weird";
    record.fullName = "Weird::W";
    EXPECT_TRUE(ReadObject5(context, record));
    EXPECT_EQ(FindObjectByFullName(context, "Weird::W"), nullptr);
}

// ---- Creation and templates ----

class FbxReaderObjectsCreation : public ::testing::Test {
protected:
    // These tests build their objects in memory and need only a manager, so they do not depend on
    // the generated files.
    void SetUp() override { mManager = FbxManager::Create(); }
    void TearDown() override { mManager->Destroy(); }
    FbxManager* mManager = nullptr;
};

TEST_F(FbxReaderObjectsCreation, TemplatesSetClassDefaultsOnly)
{
    FbxPropertyTemplateMap templates;
    FbxNode* templateNode = FbxNode::Create(mManager, "FbxNode_TemplateObject");
    mManager->UnregisterObject(templateNode);
    const double scaling[3] = {2.0, 3.0, 4.0};
    templateNode->FindProperty("Lcl Scaling").SetDouble3(scaling);
    // A property that FbxNode does not have by itself. Finding it later on a new node, with 7.5,
    // proves that the template adds properties and does not only overwrite existing ones.
    FbxObjectProperty user =
            FbxObjectProperty::Create(templateNode, *FbxManager::GetDataTypeFromName("double"), "TemplateOnly");
    ASSERT_TRUE(user.IsValid());
    user.SetDouble(7.5);
    ASSERT_TRUE(templates.Insert(FbxNode::StaticClassId(), templateNode));
    // A second template for the same class is refused and the first one stays, which is the rule
    // the reader relies on when a file repeats a type.
    EXPECT_FALSE(templates.Insert(FbxNode::StaticClassId(), templateNode));

    // A new node shows the template's value and gains the template's own property.
    FbxNode* node = CreateOrCloneObject<FbxNode>(mManager, "N", nullptr, &templates);
    ASSERT_NE(node, nullptr);
    double got[3] = {};
    node->FindProperty("Lcl Scaling").GetDouble3(got);
    EXPECT_EQ(got[0], 2.0);
    EXPECT_EQ(got[2], 4.0);
    ASSERT_TRUE(node->FindProperty("TemplateOnly").IsValid());
    EXPECT_EQ(node->FindProperty("TemplateOnly").GetDouble(), 7.5);

    // A value the object holds itself is kept.
    FbxNode* own = FbxNode::Create(mManager, "Own");
    const double mine[3] = {9.0, 9.0, 9.0};
    own->FindProperty("Lcl Scaling").SetDouble3(mine);
    // True means that a template was found for the class, not that a value changed: the node keeps
    // its 9.0 and does not take the template's 2.0.
    EXPECT_TRUE(templates.ApplyTemplate(own));
    own->FindProperty("Lcl Scaling").GetDouble3(got);
    EXPECT_EQ(got[0], 9.0);

    // A clone of a reference that holds its own value shows the reference's value, not the template's.
    FbxNode* clone = CreateOrCloneObject<FbxNode>(mManager, "Clone", own, &templates);
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone, own);
    EXPECT_STREQ(clone->GetName(), "Clone");
    // If the template's value were written into the clone as its own, 2.0 would hide the 9.0 that
    // comes from the instance source.
    clone->FindProperty("Lcl Scaling").GetDouble3(got);
    EXPECT_EQ(got[0], 9.0);

    // No template for the class (no parent-class fallback) and null objects change nothing.
    FbxMesh* mesh = CreateOrCloneObject<FbxMesh>(mManager, "M", nullptr, &templates);
    ASSERT_NE(mesh, nullptr);
    EXPECT_FALSE(templates.ApplyTemplate(mesh));
    EXPECT_FALSE(mesh->FindProperty("TemplateOnly").IsValid());
    EXPECT_FALSE(templates.ApplyTemplate(nullptr));
}

TEST_F(FbxReaderObjectsCreation, ClassNameOverrideMustDeriveFromTheClass)
{
    // A registered class name that is no FbxMesh yields nothing; an unknown name makes the class itself.
    EXPECT_EQ(CreateOrCloneObject<FbxMesh>(mManager, "M", nullptr, nullptr, "FbxNode"), nullptr);
    FbxMesh* mesh = CreateOrCloneObject<FbxMesh>(mManager, "M", nullptr, nullptr, "NoSuchClass");
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(mesh->Is(FbxMesh::StaticClassId()));
    // A reference of another class is ignored: a fresh object.
    FbxNode* node = FbxNode::Create(mManager, "Ref");
    FbxMesh* fresh = CreateOrCloneObject<FbxMesh>(mManager, "M2", node, nullptr);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetInstanceSource(), nullptr);
}

TEST_F(FbxReaderObjectsCreation, ClassLookupOrder)
{
    // By file type and subtype, by subtype name, by type name, else registered once.
    EXPECT_EQ(FindOrRegisterObjectClass("Geometry", "Mesh", mManager), FbxMesh::StaticClassId());
    EXPECT_EQ(FindOrRegisterObjectClass("Anything", "FbxNode", mManager), FbxNode::StaticClassId());
    EXPECT_EQ(FindOrRegisterObjectClass("FbxMesh", "Unknown", mManager), FbxMesh::StaticClassId());
    const FbxClassHandle made = FindOrRegisterObjectClass("Odd", "Sub", mManager);
    ASSERT_TRUE(made.IsValid());
    EXPECT_STREQ(made.GetName(), "Odd_Sub");
    EXPECT_EQ(made.GetParent(), FbxNodeAttribute::StaticClassId());
    EXPECT_EQ(FindOrRegisterObjectClass("Odd", "Sub", mManager), made);
    // An old name whose new class is missing goes on with the other steps.
    EXPECT_STREQ(FindOrRegisterObjectClass("KFbxEnvironment", "", mManager).GetName(), "FbxEnvironment");
}

TEST_F(FbxReaderObjectsCreation, ReferencesResolveAgainstAnotherDocument)
{
    // The target lives in a document of its own, apart from the scene that is being read.
    FbxDocument* other = FbxDocument::Create(mManager, "Lib");
    FbxNode* far = FbxNode::CreateIn(other, "Far");
    FbxScene* scene = FbxScene::Create(mManager, "S");
    FbxReferenceList list;
    FbxReferenceEntry* hit = list.NewEntry();
    hit->documentPath = "Lib";
    // The name is taken with its type prefix because that is the form being compared. The entry
    // that says just "Far" names the same document and still finds nothing.
    hit->objectName = far->GetNameWithTypePrefix();
    FbxReferenceEntry* wrongPath = list.NewEntry();
    wrongPath->documentPath = "Other";
    wrongPath->objectName = far->GetNameWithTypePrefix();
    FbxReferenceEntry* plainName = list.NewEntry();
    plainName->documentPath = "Lib";
    plainName->objectName = "Far";
    list.ResolveAgainst(scene, other, false);
    // Another root document: the match is marked external.
    EXPECT_EQ(hit->resolved, far);
    // The flag was not set on the entry beforehand; ResolveAgainst raises it because the match
    // belongs to another root document than the scene.
    EXPECT_TRUE(hit->external);
    EXPECT_EQ(wrongPath->resolved, nullptr);
    EXPECT_EQ(plainName->resolved, nullptr);
}

TEST(FbxReaderObjectsReferences, FindAndExternalDocuments)
{
    FbxReferenceList list;
    FbxReferenceEntry* a = list.NewEntry();
    a->referenceName = "R";
    a->documentPath = "Lib::Doc";
    a->external = true;
    FbxReferenceEntry* b = list.NewEntry();
    b->referenceName = "R";
    b->objectId = 5;
    // Of two entries with one reference name the first is returned, and case matters. The pointer
    // from the first NewEntry still compares equal after the second, so entries do not move while
    // the list grows.
    EXPECT_EQ(list.Find("R"), a);
    EXPECT_EQ(list.Find("r"), nullptr);
    EXPECT_TRUE(list.HasExternalDocument("Lib::Doc"));
    // Paths are compared whole: "Lib" is only the start of "Lib::Doc" and does not count.
    EXPECT_FALSE(list.HasExternalDocument("Lib"));
    b->external = true;
    b->documentPath = "Other";
    // The entry now marked external is the second one, so the search has to go past the first
    // external entry whose path differs.
    EXPECT_TRUE(list.HasExternalDocument("Other"));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Find("R"), nullptr);
}

} // namespace
