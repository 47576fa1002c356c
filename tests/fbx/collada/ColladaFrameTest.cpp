// The COLLADA reader's frame: opening from a path, memory and file objects, the guarded parse, the asset, version
// and axis handling, the element index, the scene element's errors and the registry entry.
#include "sdk/fbx/collada/FbxColladaFormats.h"
#include "sdk/fbx/collada/FbxFileReaderCollada.h"
#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxMemoryFile.h"
#include "sdk/fbx/core/FbxTakeRecord.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxDocumentInfo.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxUserNotification.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// Wraps a body in an XML declaration and a COLLADA root. The body is pasted in unescaped, so the
// caller supplies well-formed XML. The default version, 1.4.1, raises no version warning, which
// lets tests check that no message was posted.
std::string Dae(const std::string& body, const std::string& version = "1.4.1")
{
    return "<?xml version=\"1.0\"?>\n<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\""
           + version + "\">" + body + "</COLLADA>";
}

// The smallest body that reads without a scene error: the url "#vs" matches the id "vs". Tests
// that expect an empty message list need it, because a document with no <scene> posts an error.
const char* const kScene = "<library_visual_scenes><visual_scene id=\"vs\"/></library_visual_scenes>"
                           "<scene><instance_visual_scene url=\"#vs\"/></scene>";

// Holds one manager with its message report, one status and one reader per test. Table tests call
// TearDown and SetUp by hand for each row, so both must work repeatedly on the same fixture
// object.
class ColladaFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The status is a member and survives a restart from inside a test, so the code and
        // message of the previous row are cleared here.
        status.Clear();
        manager = FbxManager::Create();
        // The reader is given only the manager and the status, so its user messages reach this
        // report through the manager. Messages() reads them back from here.
        report = FbxUserNotification::Create(manager, FbxText(), FbxText());
        // The reader gets the address of the status member and writes its failures there, so tests
        // look at the status after a call returns false.
        reader = std::make_unique<FbxFileReaderCollada>(*manager, 0, &status);
    }
    void TearDown() override
    {
        // The reader was built on the manager and has to go first; destroying the manager earlier
        // would leave the reader's destructor running against a dead one.
        reader.reset();
        manager->Destroy();
    }
    // Passes the length explicitly, so an empty string is handed over as zero bytes rather than as
    // a missing document.
    bool Open(const std::string& text) { return reader->OpenMemory(text.data(), text.size()); }
    // Opens and reads into a new scene.
    bool OpenAndRead(const std::string& text)
    {
        // The scene is made before the open, so it exists even when the open fails. The && below
        // skips the read in that case, and the status then still describes the open. A restart
        // does not reset this pointer, so it must be assigned again before use.
        scene = FbxScene::Create(manager, "scene");
        return Open(text) && reader->Read(scene);
    }
    // Copies the details of the file I/O entry into strings, in the order they are stored. Without
    // such an entry the list is empty, which is what the tests for a quiet read rely on.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out;
        const FbxNotificationEntry* entry = report->GetEntryById(FbxUserNotification::eFileIONotify);
        // The null test sits in the loop condition, so it guards GetDetailCount on the first pass
        // too.
        for (int32_t i = 0; entry && i < entry->GetDetailCount(); ++i) out.emplace_back(entry->GetDetail(i)->GetChars());
        return out;
    }
    // Compares whole messages, not parts of them, so an expected text must include punctuation,
    // double spaces and any trailing newline.
    bool HasMessage(const std::string& text) const
    {
        // The temporary list returned by Messages() lives until the loop ends, so the references
        // into it stay valid.
        for (const std::string& message : Messages())
            if (message == text) return true;
        return false;
    }

    FbxManager* manager = nullptr;
    FbxUserNotification* report = nullptr;
    // Declared ahead of the reader, which keeps its address: members are destroyed in reverse
    // order, so the status outlives the reader.
    FbxErrorState status;
    std::unique_ptr<FbxFileReaderCollada> reader;
    FbxScene* scene = nullptr;
};

} // namespace

TEST_F(ColladaFrame, OpensReadsAndFillsTheSceneSettings)
{
    // The odd spacing is deliberate input: the author has a leading blank and two words, the
    // comment two words, and the axis blanks on both sides. The checks below show that text fields
    // keep their first word and that the axis is trimmed.
    const std::string text = Dae(std::string("<asset><contributor><author> Ann  Lee</author><comments>c1 c2</comments>"
                                             "</contributor><title>T</title><revision>7</revision>"
                                             "<unit meter=\"0.01\"/><up_axis> Z_UP </up_axis></asset>")
                                 + "<library_animation_clips><animation_clip id=\"walk\"><instance_animation "
                                   "url=\"#a1\"/></animation_clip><animation_clip id=\"run\"/>"
                                   "</library_animation_clips>"
                                 + kScene);
    FbxFileAxisConvention axes;
    FbxFileUnitScale unit;
    // Before a document has been read there is no axis or unit to report, so the query returns
    // false.
    EXPECT_FALSE(reader->QueryAxisAndUnit(&axes, &unit));
    ASSERT_TRUE(OpenAndRead(text)) << status.GetCode();
    EXPECT_TRUE(reader->HasOpenFile());
    ASSERT_TRUE(reader->QueryAxisAndUnit(&axes, &unit));
    // Axes are numbered from zero: X is 0, Y is 1 and Z is 2.
    EXPECT_EQ(axes.upAxis, 2);
    // The file gives metres per unit and the reader gives centimetres: 0.01 * 100 = 1.0.
    EXPECT_DOUBLE_EQ(unit.centimetres, 1.0);
    FbxGlobalSettings* global = scene->GetGlobalSettings();
    EXPECT_DOUBLE_EQ(global->GetSystemUnit(), 1.0);
    EXPECT_EQ(global->GetAxisSystem().upAxis, 2);
    EXPECT_EQ(global->ReadAmbientColor().red, 0.0);
    FbxDocumentInfo* info = scene->GetDocumentInfo();
    // Compares pointers: the scene and the reader share one document info object, not two equal
    // copies.
    ASSERT_EQ(info, reader->GetDocumentInfo());
    // " Ann  Lee" loses its leading blank and everything after the first word.
    EXPECT_STREQ(info->mAuthor.GetChars(), "Ann");
    EXPECT_STREQ(info->mComment.GetChars(), "c1");
    EXPECT_STREQ(info->mRevision.GetChars(), "7");
    // One take per clip; the default layer exists.
    FbxDynArray<FbxTakeRecord*>* takes = reader->HeaderTakeList();
    // An ASSERT, because the next line indexes the list and must not run on a short one.
    ASSERT_EQ(takes->GetCount(), 2);
    EXPECT_STREQ((*takes)[0]->name.GetChars(), "walk");
    ASSERT_EQ(reader->GetClips().size(), 2u);
    // The clip stores the animation id without its '#', so "#a1" is found as "a1". No <animation>
    // with that id is in the document, so the reference is recorded without being resolved.
    EXPECT_EQ(reader->GetClips()[0].animations.count(FbxText("a1")), 1u);
    ASSERT_NE(reader->GetDefaultLayer(), nullptr);
    EXPECT_STREQ(reader->GetDefaultLayer()->GetName(), "Layer0");
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(reader->CloseFile());
    EXPECT_FALSE(reader->HasOpenFile());
    // A second close has nothing to close: it returns false and leaves "File not opened" in the
    // status.
    EXPECT_FALSE(reader->CloseFile());
    EXPECT_STREQ(status.GetMessage(), "File not opened");
}

TEST_F(ColladaFrame, UpAxisAndVersionTable)
{
    // One document per row. A null warning means that no message at all may be posted, not just
    // that no particular one is expected.
    struct Row {
        const char* upAxis;
        const char* version;
        int up;
        int upSign;
        const char* warning;
    };
    // Axis names are case-sensitive: "z_up" is unknown, draws a warning and falls back to Y, index
    // 1. Versions 1.4.0 and 1.4.1 are both quiet, while 1.3.0 and 1.5.0 warn but are still read.
    const Row rows[] = {
            {"Y_UP", "1.4.1", 1, 1, nullptr},
            {"X_UP", "1.4.0", 0, 1, nullptr},
            {"z_up", "1.4.1", 1, 1, "Warning: Unrecognized up_axis value: z_up"},
            {"Y_UP", "1.3.0", 1, 1,
             "Warning: Old Collada format (1.3.0). This format is weakly supported and could cause read errors. "
             "There is strong support for Collada format 1.4.*."},
            {"Y_UP", "1.5.0", 1, 1, "Warning: Collada format (1.5.0)  newer than supported format 1.4.*. Might be "
                                    "weakly supported."},
    };
    for (const Row& row : rows) {
        // A restart gives each row an empty report; otherwise a warning from one row would break
        // the check for no messages in a later one. The framework's own TearDown then cleans up
        // after the last row.
        TearDown();
        SetUp();
        ASSERT_TRUE(OpenAndRead(Dae(std::string("<asset><up_axis>") + row.upAxis + "</up_axis></asset>" + kScene,
                                    row.version)));
        EXPECT_EQ(scene->GetGlobalSettings()->GetAxisSystem().upAxis, row.up) << row.upAxis;
        EXPECT_EQ(scene->GetGlobalSettings()->GetAxisSystem().upSign, row.upSign) << row.upAxis;
        // The gtest macro expands to an if/else of its own but is guarded against dangling, so the
        // else on the next line pairs with this if and not with the one inside the macro.
        if (row.warning) EXPECT_TRUE(HasMessage(row.warning)) << row.warning;
        else EXPECT_TRUE(Messages().empty()) << row.version;
    }
    // No version attribute: the old-format warning with empty parentheses.
    TearDown();
    SetUp();
    // Written by hand because Dae() puts a version attribute on the root. The namespace is left
    // out too, and the document is still read.
    const std::string text = "<COLLADA>" + std::string(kScene) + "</COLLADA>";
    ASSERT_TRUE(OpenAndRead(text));
    EXPECT_TRUE(HasMessage("Warning: Old Collada format (). This format is weakly supported and could cause read "
                           "errors. There is strong support for Collada format 1.4.*."));
}

TEST_F(ColladaFrame, RefusedDocuments)
{
    // Each failure is reported twice: message is the text for the user's report, while status is
    // the more detailed text with the position. The row's status is separate from the fixture's
    // member of the same name, which the loop compares it with.
    struct Row {
        const char* name;
        std::string text;
        bool opens;
        const char* message;
        const char* status;
    };
    std::string deep = "<COLLADA version=\"1.4.1\">";
    for (int i = 0; i < 10000; ++i) deep += "<node>";
    for (int i = 0; i < 10000; ++i) deep += "</node>";
    deep += "</COLLADA>";
    // Entity documents are refused for declaring entities at all, not for their size: &b; would
    // grow to only 6 * 10 = 60 characters. In the XML errors the column is one past the last
    // character consumed: "<COLLADA><asset>" has 16 characters and gives column 17, and
    // "<up_axis>Y_UP</asset>" has 21 and gives 22.
    const Row rows[] = {
            {"entity bomb",
             "<?xml version=\"1.0\"?><!DOCTYPE COLLADA [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">"
             "]><COLLADA version=\"1.4.1\"><asset><title>&b;</title></asset></COLLADA>",
             false, "ERROR: The document declares entities; it is not read.",
             "Unable to parse xml/dae file: line 1: the document declares entities"},
            {"external entity",
             "<!DOCTYPE COLLADA [<!ENTITY x SYSTEM \"/etc/passwd\">]><COLLADA><asset><title>&x;</title></asset>"
             "</COLLADA>",
             false, "ERROR: The document declares entities; it is not read.",
             "Unable to parse xml/dae file: line 1: the document declares entities"},
            {"deep nesting", deep, false, "ERROR: The document nests its elements too deeply; it is not read.",
             "Unable to parse xml/dae file: line 1: elements nested deeper than 256 levels"},
            {"not xml", "<COLLADA><asset>", false, "ERROR: Unable to parse xml/dae file\n",
             "Unable to parse xml/dae file: line 1: column 17: Premature end of data in tag asset line 1"},
            {"cut inside its root", "<COLLADA>\n<asset>\n</asset>\n<library_nodes>", false,
             "ERROR: Unable to parse xml/dae file\n",
             "Unable to parse xml/dae file: line 4: column 16: Premature end of data in tag library_nodes line 4"},
            {"unclosed on a later line", "<COLLADA>\n<asset>\n<up_axis>Y_UP</asset>\n</COLLADA>", false,
             "ERROR: Unable to parse xml/dae file\n",
             "Unable to parse xml/dae file: line 3: column 22: Opening and ending tag mismatch: up_axis line 3 and "
             "asset"},
            {"empty", "", false, "ERROR: Unable to parse xml/dae file\n",
             "Unable to parse xml/dae file: line 1: column 1: Document is empty"},
    };
    for (const Row& row : rows) {
        TearDown();
        SetUp();
        EXPECT_EQ(Open(row.text), row.opens) << row.name;
        EXPECT_EQ(status.GetCode(), 1) << row.name;
        // The message goes on to say why, with the line (and column) libxml2 or the guard stopped at.
        EXPECT_STREQ(status.GetMessage(), row.status) << row.name;
        // Two of the user messages name their cause; the general parse error does not and ends in
        // a newline, which the exact comparison needs.
        EXPECT_TRUE(HasMessage(row.message)) << row.name;
        // A failed open leaves nothing to read.
        FbxScene* empty = FbxScene::Create(manager, "s");
        // Runs after the status checks, since a failing read may write its own error over the one
        // from the open.
        EXPECT_FALSE(reader->Read(empty)) << row.name;
    }
    // The nesting bound: the root and 255 levels below it are read, one more level is refused.
    for (int levels : {255, 256}) {
        // The root counts as a level: 1 + 255 = 256 is still within the bound, and 1 + 256 = 257
        // is not.
        TearDown();
        SetUp();
        std::string nested = "<COLLADA version=\"1.4.1\">";
        for (int i = 0; i < levels; ++i) nested += "<extra>";
        for (int i = 0; i < levels; ++i) nested += "</extra>";
        nested += "</COLLADA>";
        EXPECT_EQ(Open(nested), levels == 255) << levels;
    }
    // A root of another name fails the read, after a clean open.
    TearDown();
    SetUp();
    // The root name is compared with its case, so "collada" is not accepted. The message names the
    // element by its path, "/collada", and its line.
    EXPECT_FALSE(OpenAndRead("<collada version=\"1.4.1\"/>"));
    EXPECT_STREQ(status.GetMessage(),
                 "Unable to parse xml/dae file: /collada at line 1: the root element is not <COLLADA>");
    // Non-scene and null documents.
    TearDown();
    SetUp();
    // A good document is opened first, so the two reads below can fail only because of the target
    // they are given.
    ASSERT_TRUE(Open(Dae(kScene)));
    EXPECT_FALSE(reader->Read(nullptr));
    EXPECT_STREQ(status.GetMessage(), "Invalid document handle");
    // Global settings can be passed as a document argument but are not a scene. This must give a
    // different message from a null target.
    FbxGlobalSettings* notScene = FbxGlobalSettings::Create(manager, "g");
    EXPECT_FALSE(reader->Read(notScene));
    EXPECT_STREQ(status.GetMessage(), "Document not supported");
}

TEST_F(ColladaFrame, LargeTextNodesAreKept)
{
    // A float array past libxml2's default 10 MB text limit.
    std::string values;
    // The loop adds 9 bytes at a time and stops at the first length of at least 12,000,000, which
    // is 1,333,334 values or 12,000,006 bytes. The reserve covers that, so the string never has to
    // grow.
    values.reserve(12'500'000);
    while (values.size() < 12'000'000) values += "0.123456 ";
    const std::string text = Dae("<library_geometries><geometry id=\"g\"><mesh><source id=\"s\"><float_array "
                                 "id=\"a\">"
                                 + values + "</float_array></source></mesh></geometry></library_geometries>" + kScene);
    ASSERT_TRUE(OpenAndRead(text)) << status.GetMessage();
}

TEST_F(ColladaFrame, SceneElementErrors)
{
    struct Row {
        std::string body;
        const char* message;
    };
    // The rows follow the lookup one step at a time: no <scene>, then no instance in it, then no
    // library, then a library without the wanted id. Each document gets one step further than the
    // row before.
    const Row rows[] = {
            {"", "ERROR: There is no <scene> element in this COLLADA file."},
            {"<scene/>", "ERROR: There is no <instance_visual_scene> element in the <scene> element."},
            {"<scene><instance_visual_scene url=\"#vs\"/></scene>",
             "ERROR: There is no <library_visual_scene> element in this COLLADA file."},
            {"<library_visual_scenes><visual_scene id=\"other\"/></library_visual_scenes><scene>"
             "<instance_visual_scene url=\"#vs\"/></scene>",
             "ERROR: There is no <visual_scene> element with ID \"vs\"."},
    };
    for (const Row& row : rows) {
        TearDown();
        // The fresh report matters here, because a message left by an earlier row could otherwise
        // satisfy HasMessage.
        SetUp();
        // The read still succeeds, with an empty scene.
        EXPECT_TRUE(OpenAndRead(Dae(row.body))) << row.message;
        EXPECT_TRUE(HasMessage(row.message)) << row.message;
    }
}

TEST_F(ColladaFrame, ElementIndexAndResolution)
{
    // Covers the cases the index must handle: one id used in two libraries, two libraries of the
    // same kind, and ids on nested nodes and animations.
    const std::string text = Dae(std::string("<library_effects><effect id=\"shared\"/><effect id=\"fx\"/>"
                                             "</library_effects>"
                                             "<library_geometries><geometry id=\"g1\"/></library_geometries>"
                                             "<library_geometries><geometry id=\"g2\"/></library_geometries>"
                                             "<library_nodes><node id=\"shared\"><node id=\"inner\"/></node>"
                                             "</library_nodes>"
                                             "<library_animations><animation id=\"a\"><animation id=\"a.b\"/>"
                                             "</animation></library_animations>")
                                 + kScene);
    ASSERT_TRUE(Open(text));
    // Indexing works from the parsed document, so it can follow the open directly, with no scene
    // and no Read.
    reader->IndexLibraries();
    const auto& index = reader->GetElementIndex();
    EXPECT_EQ(index.count(FbxText("g1")), 1u);
    // A second library of a kind is read as the first is.
    EXPECT_EQ(index.count(FbxText("g2")), 1u);
    // Nested elements are indexed as well as the direct children of a library, so a reference can
    // point at an inner node.
    EXPECT_EQ(index.count(FbxText("inner")), 1u);
    EXPECT_EQ(index.count(FbxText("a.b")), 1u);
    // One id namespace: the node indexed later wins over the effect.
    const ColladaIndexEntry* shared = reader->FindIndexEntry("shared");
    ASSERT_NE(shared, nullptr);
    // libxml2 stores names as unsigned characters, hence the cast before comparing them as a C
    // string.
    EXPECT_STREQ(reinterpret_cast<const char*>(shared->element->name), "node");
    // An unknown id gives null and a user message. The element name in that message, <effect>,
    // comes from the library asked for, as there is no element to take it from.
    EXPECT_EQ(reader->ResolveElement(kColladaLibraryEffects, "missing"), nullptr);
    EXPECT_TRUE(HasMessage("ERROR: No <effect> element with ID \"missing\" exists."));
}

TEST_F(ColladaFrame, OpensFromPathAndFileObjectAndRegistry)
{
    TessTest::TempFolder folder;
    const std::string text = Dae(std::string("<asset><up_axis>Z_UP</up_axis></asset>") + kScene);
    // The same file is opened below through the disk path, the engine path and the importer, while
    // the file object gets the same text from memory.
    folder.Write("cube.dae", text);
    ASSERT_TRUE(reader->OpenFile(folder.Disk("cube.dae").c_str()));
    EXPECT_STREQ(reader->GetFileName().GetChars(), folder.Disk("cube.dae").c_str());
    // Opening again closes first.
    ASSERT_TRUE(reader->OpenFileName(folder.Engine("cube.dae").c_str()));
    scene = FbxScene::Create(manager, "s");
    EXPECT_TRUE(reader->Read(scene));
    EXPECT_EQ(scene->GetGlobalSettings()->GetAxisSystem().upAxis, 2);

    // The failed open happens on a reader that already had a file open and must still report its
    // own error.
    EXPECT_FALSE(reader->OpenFile(folder.Disk("missing.dae").c_str()));
    EXPECT_STREQ(status.GetMessage(), "File not opened");

    // The bytes, the access object and the reader are declared in this order so that they are
    // destroyed in reverse: the reader goes before the object it reads from, and that before its
    // buffer.
    std::vector<char> bytes(text.begin(), text.end());
    FbxMemoryFileAccess access;
    ASSERT_TRUE(access.Attach(bytes.data(), bytes.size()));
    // Built without a status, which shows that the argument is optional.
    FbxFileReaderCollada fromObject(*manager, 0);
    ASSERT_TRUE(fromObject.OpenFileObject(&access));
    EXPECT_NE(fromObject.GetRoot(), nullptr);

    // The importer picks the reader by the extension.
    FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot");
    FbxImporter* importer = FbxImporter::Create(manager, "");
    ASSERT_TRUE(importer->OpenFile(folder.Disk("cube.dae").c_str(), -1, settings)) << importer->GetStatus().GetMessage();
    FbxScene* imported = FbxScene::Create(manager, "imported");
    ASSERT_TRUE(importer->ImportInto(imported)) << importer->GetStatus().GetMessage();
    EXPECT_EQ(imported->GetGlobalSettings()->GetAxisSystem().upAxis, 2);

    FbxFormatRegistry registry;
    // Looked up in lower case here and in upper case for the writer below, so matching must not
    // depend on case. A negative index means that no format was found.
    const int readerIndex = registry.FindReaderByExtension("dae");
    ASSERT_GE(readerIndex, 0);
    EXPECT_GE(registry.FindWriterByExtension("DAE"), 0);
    // The creation function hands over ownership, so the pointer is held here and released at the
    // end of the test, before TearDown destroys the manager.
    std::unique_ptr<FbxFileReader> created(CreateColladaReader(manager, nullptr, 0, readerIndex));
    ASSERT_NE(dynamic_cast<FbxFileReaderCollada*>(created.get()), nullptr);
    EXPECT_TRUE(created->GetReadOptions(true));
}

TEST_F(ColladaFrame, NamesUVPaddingAndTranslationOffsets)
{
    // Name from the name, else the id; the id kept in "COLLADA_ID".
    FbxNode* node = FbxNode::Create(manager, "x");
    // An empty name counts as no name, so the id becomes the node's name and is also stored in the
    // property.
    ColladaDom::SetNameAndColladaId(node, "", "Cube-node");
    EXPECT_STREQ(node->GetName(), "Cube-node");
    EXPECT_STREQ(node->FindProperty("COLLADA_ID").GetText().GetChars(), "Cube-node");
    FbxNode* named = FbxNode::Create(manager, "y");
    // With a null id the name is used as it is and no property is added; IsValid below tells a
    // missing property from an empty one.
    ColladaDom::SetNameAndColladaId(named, "Cube", nullptr);
    EXPECT_STREQ(named->GetName(), "Cube");
    EXPECT_FALSE(named->FindProperty("COLLADA_ID").IsValid());

    // A by-polygon-vertex UV element shorter than the polygon vertices is padded with zeros.
    FbxMesh* mesh = FbxMesh::Create(manager, "m");
    // Four control points used by a single quad give four polygon vertices, the number of UV
    // entries the mapping mode calls for.
    mesh->InitControlPoints(4);
    mesh->BeginPolygon();
    for (int i = 0; i < 4; ++i) mesh->AddPolygon(i);
    mesh->EndPolygon();
    const int32_t layerIndex = mesh->CreateLayer();
    ASSERT_GE(layerIndex, 0);
    FbxUVChannel* uv = FbxUVChannel::Create(mesh, "uv");
    ASSERT_NE(uv, nullptr);
    uv->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
    // Leaves one entry where four are needed, so the padding has to add three.
    uv->GetDirectArray()->Resize(1);
    mesh->GetLayer(layerIndex)->StoreUVElement(uv);
    ColladaDom::PadUVElements(mesh);
    EXPECT_EQ(uv->GetDirectArray()->GetCount(), 4);

    // Every key of the translation curves moves by the offset, in every stack and layer.
    scene = FbxScene::Create(manager, "s");
    FbxNode* moved = FbxNode::CreateIn(scene, "moved");
    scene->GetRootNode()->AddChild(moved);
    FbxAnimStack* stack = FbxAnimStack::CreateIn(scene, "take");
    FbxAnimLayer* layer = FbxAnimLayer::CreateIn(stack, "Layer0");
    // The last argument asks for the curve to be created when it is missing. The lookup of X at
    // the end passes false, so the check itself does not create the curve it is looking for.
    auto* curve = static_cast<FbxAnimCurve*>(moved->LclTranslation.GetChannelCurve(layer, "Y", true));
    ASSERT_NE(curve, nullptr);
    curve->KeyModifyBegin();
    const int32_t key = curve->KeyAdd(FbxTickTime());
    curve->KeySetValue(key, 2.0f);
    curve->KeyModifyEnd();
    // The Y curve takes the second component: 2.0 + 0.5 = 2.5. The X component is 10 although
    // there is no X curve, which shows that a nonzero offset alone does not create one.
    ColladaDom::OffsetTranslationCurves(moved, FbxVec4d(10, 0.5, 0));
    EXPECT_FLOAT_EQ(curve->KeyGetValue(key), 2.5f);
    // The missing X curve is not made.
    EXPECT_EQ(moved->LclTranslation.GetChannelCurve(layer, "X", false), nullptr);
}

TEST_F(ColladaFrame, ResolutionBuildsSharedItemsOnceAndLibraryNodesAnew)
{
    const std::string text =
            Dae(std::string("<library_cameras><camera id=\"cam\"><optics><technique_common><perspective>"
                            "<yfov>40</yfov><znear>0.1</znear><zfar>100</zfar></perspective></technique_common>"
                            "</optics></camera></library_cameras>"
                            "<library_nodes><node id=\"part\" name=\"part\"/></library_nodes>")
                + kScene);
    ASSERT_TRUE(Open(text));
    scene = FbxScene::Create(manager, "s");
    // Calls the document step directly with the root, so that elements can then be resolved one by
    // one against a prepared scene.
    ASSERT_TRUE(reader->ReadDocument(scene, reader->GetRoot()));
    FbxObject* camera = reader->ResolveElement(kColladaLibraryCameras, "cam");
    ASSERT_NE(camera, nullptr);
    // The second call returns the same pointer: a camera is built once and shared by its
    // references. The count below confirms that no second object was recorded.
    EXPECT_EQ(reader->ResolveElement(kColladaLibraryCameras, "cam"), camera);
    EXPECT_EQ(reader->FindIndexEntry("cam")->objects.size(), 1u);
    // Library nodes differ from cameras: each resolution builds a new node, so two references to
    // "part" do not end up sharing one.
    FbxObject* first = reader->ResolveElement(kColladaLibraryNodes, "part");
    FbxObject* second = reader->ResolveElement(kColladaLibraryNodes, "part");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // The entry keeps no shared object for a library node; if it did, the next resolution could
    // hand out the same node again.
    EXPECT_EQ(reader->FindIndexEntry("part")->object, nullptr);
    // The library named decides the builder: geometries are never built through resolution.
    EXPECT_EQ(reader->ResolveElement(kColladaLibraryGeometries, "part"), nullptr);
}

TEST_F(ColladaFrame, PeerFilesOpenWithTheirAxes)
{
    // Files written by Blender 3.4, assimp and pycollada.
    struct Row {
        const char* file;
        int upAxis;
    };
    // Expected up axis per file, numbered as above: 1 is Y and 2 is Z.
    const Row rows[] = {{"assimp_box.dae", 1},       {"blender_keys.dae", 2},       {"blender_sampled.dae", 2},
                        {"pycollada_extras.dae", 1}, {"pycollada_prims.dae", 1}, {"pycollada_skin_anim.dae", 1}};
    for (const Row& row : rows) {
        TearDown();
        SetUp();
        const std::string path = TessTest::SourceDir() + "/tests/data/collada/" + row.file;
        // An ASSERT, so a file that cannot be opened stops the test here instead of causing
        // misleading failures in the checks below.
        ASSERT_TRUE(reader->OpenFile(path.c_str())) << row.file;
        scene = FbxScene::Create(manager, "s");
        EXPECT_TRUE(reader->Read(scene)) << row.file << ": " << status.GetMessage();
        EXPECT_EQ(scene->GetGlobalSettings()->GetAxisSystem().upAxis, row.upAxis) << row.file;
        // Centimetres per unit: 100.0 means one unit is a metre, on the same scale where a meter
        // value of 0.01 gives 1.0.
        EXPECT_DOUBLE_EQ(scene->GetGlobalSettings()->GetSystemUnit(), 100.0) << row.file;
    }
}
