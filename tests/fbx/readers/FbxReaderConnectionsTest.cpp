// Connections of every version, embedded media extraction, scene information, thumbnails and small records, read
// from small ASCII files.
#include "sdk/fbx/readers/FbxReaderProperties.h"

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxFileAccess.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/geometry/FbxSubDiv.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/readers/FbxReaderObjects.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxDocumentInfo.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSelectionSet.h"
#include "sdk/fbx/scene/FbxThumbnail.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace Tessarine::fbx {
namespace {

// Tests the FBX reader functions one at a time: each test that reads a scene writes a short ASCII
// text to a temp folder, opens it and calls the function directly on the open file. FBX 7
// functions take their file from the fixture's reader, and FBX 6 and 5 functions take it from a
// context built in the test. Objects that connections or media consumers refer to must be
// registered by id or mapped by full name before the read call. The reader and the files report
// into one shared status, so a test that reads several inputs clears it between them. Results are
// checked on the objects, on the extracted files and on that status.
class FbxReaderConnsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The manager comes first because the reader is built on a reference to it; TearDown goes
        // the opposite way and deletes the reader before destroying the manager.
        manager = FbxManager::Create();
        reader = new FbxFileReader7(*manager, nullptr, 0, &status);
    }
    void TearDown() override
    {
        delete reader;
        manager->Destroy();
    }

    // The text as an ASCII file "scene.fbx" in the temp folder.
    std::string WriteScene(const std::string& text)
    {
        // The same 7.4.0 first line goes in front of every text, also for the FBX 6 and 5 tests:
        // there the version under test is chosen by the function called and by context.version.
        // The fixed file name is why extracted media are looked for in "scene.fbm".
        temp.Write("scene.fbx", "; FBX 7.4.0 project file\n" + text);
        return temp.Disk("scene.fbx");
    }
    // Opens the text by its path as the FBX 7 reader's container, positioned in the main section.
    FbxFieldFile& Open7(const std::string& text)
    {
        // The reader holds the file by plain pointer and this assignment overwrites it, so a test
        // that opens a second file deletes the first one beforehand.
        auto* file = new FbxFieldFile(0, &status);
        reader->Private().container = file;
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and cannot
        // be used in a function that returns a reference.
        EXPECT_TRUE(file->OpenFile(WriteScene(text).c_str(), nullptr, nullptr) && file->OpenProject());
        return *file;
    }
    FbxFieldFile& Open6(FbxReaderContext6& context, const std::string& text)
    {
        // file6 owns the file and the context just borrows it. A second call destroys the earlier
        // file, so a context from an earlier call must not be used afterwards; the version loop
        // below makes a new context each round for that reason.
        file6 = std::make_unique<FbxFieldFile>(0, &status);
        context.container = file6.get();
        EXPECT_TRUE(file6->OpenFile(WriteScene(text).c_str(), nullptr, nullptr) && file6->OpenProject());
        return *file6;
    }

    FbxManager* manager = nullptr;
    // Declared before file6, so it is destroyed after the file that was given its address.
    FbxErrorState status;
    FbxFileReader7* reader = nullptr;
    std::unique_ptr<FbxFieldFile> file6;
    TessTest::TempFolder temp;
};

// In a record the source comes first and the destination second: "OO",1,2 puts a (id 1) under b
// (id 2). A property name follows the id that owns it, so "OP",3,2,"Lcl Translation" connects the
// texture to b's translation, while "PO",1,"Lcl Rotation",3 connects a's rotation to the texture
// itself.
TEST_F(FbxReaderConnsTest, Fbx7KindsByIdAndParentCycles)
{
    Open7(R"(Connections:  {
    C: "OO",1,2
    C: "OD",4,0
    C: "OO",2,1
    C: "OO",1,1
    C: "OP",3,2,"Lcl Translation"
    C: "PO",1,"Lcl Rotation",3
    C: "PP",1,"Lcl Scaling",2,"Lcl Scaling"
    C: "PP",1,"NoSuch",2,"Lcl Scaling"
    C: "EP",2,"Visibility"
    C: "OO",99,2
    C: "XX",4,2
}
)");
    FbxScene* scene = FbxScene::Create(manager, "s");
    FbxNode* a = FbxNode::Create(manager, "a");
    FbxNode* b = FbxNode::Create(manager, "b");
    FbxNode* c = FbxNode::Create(manager, "c");
    FbxFileTexture* texture = FbxFileTexture::Create(manager, "t");
    FbxFileReader7Private& p = reader->Private();
    p.scene = scene;
    // The ids must match the text and be known before the connections are read. 99 is left
    // unregistered on purpose, so the record "OO",99,2 has a source that cannot be found.
    RegisterObject(p, 1, a);
    RegisterObject(p, 2, b);
    RegisterObject(p, 3, texture);
    RegisterObject(p, 4, c);

    // The result is true although the text holds refused cycles, an unknown id, a missing property
    // and an unknown kind: such records are passed over and the ones after them are still read.
    EXPECT_TRUE(ReadConnections(p, scene));
    EXPECT_EQ(a->GetParent(), b);
    EXPECT_EQ(c->GetParent(), scene->GetRootNode()); // "OD" as "OO"; id 0 is the scene's root node
    // "OO",2,1 would make b its own grandparent, "OO",1,1 a its own parent: both refused and recorded.
    EXPECT_EQ(b->GetParent(), nullptr);
    EXPECT_TRUE(p.cycleRefused);
    EXPECT_TRUE(b->LclTranslation.IsConnectedSrcObject(texture));
    EXPECT_TRUE(texture->RootProperty().IsConnectedSrcProperty(a->LclRotation));
    EXPECT_TRUE(b->LclScaling.IsConnectedSrcProperty(a->LclScaling));
    EXPECT_EQ(b->LclScaling.GetSrcPropertyCount(), 1); // the record with a missing property is dropped
    // An "EP" record has no source id; the scene given to the call becomes the source of the named
    // property.
    EXPECT_TRUE(b->FindProperty("Visibility").IsConnectedSrcObject(scene));
    EXPECT_EQ(c->GetParent(), scene->GetRootNode()); // unknown kinds change nothing
    // The reader lives until TearDown but the scene is destroyed just below, so the reader must
    // let go of it first.
    p.scene = nullptr;
    // A braced list in a range-for needs one element type, hence the casts to the common base
    // class.
    for (FbxObject* object : {static_cast<FbxObject*>(a), static_cast<FbxObject*>(b), static_cast<FbxObject*>(c),
                              static_cast<FbxObject*>(texture), static_cast<FbxObject*>(scene)})
        object->Destroy();
}

// Reads one text as FBX 6 and as FBX 5, where records name objects by full name such as "Model::A"
// instead of by id. The last record, B under A, closes a cycle because the first has already put A
// under B; in the other order the other link would be the one refused.
TEST_F(FbxReaderConnsTest, Fbx6And5ByNameWithRedirects)
{
    const std::string text = R"(Connections:  {
    Connect: "OO", "Model::A", "Model::B"
    Connect: "OO", "Deformer::Skin", "Model::Cam"
    Connect: "OO", "Deformer::Skin", "Model::B"
    Connect: "OP", "Texture::T", "Model::A", "Background Texture"
    Connect: "PO", "Model::A", "Cmp|Child", "Model::B"
    Connect: "PP", "Model::A", "Lcl Scaling", "Model::B", "Lcl Scaling"
    Connect: "OO", "Model::B", "Model::A"
}
)";
    for (const int version : {6, 5}) {
        // A new context each round starts with an empty name map, so the names resolve to this
        // round's objects and not to those of the round before, which still exist in the manager
        // under the same names.
        FbxReaderContext6 context(*manager, status);
        context.version = version;
        Open6(context, text);
        FbxNode* a = FbxNode::Create(manager, "A");
        FbxNode* b = FbxNode::Create(manager, "B");
        FbxNode* cam = FbxNode::Create(manager, "Cam");
        FbxCamera* camera = FbxCamera::Create(manager, "Cam");
        // Cam gets an attribute and B gets none, so the two "Deformer::Skin" records tell the FBX
        // 6 cases apart: a skin moved on to the attribute, and a skin dropped for want of one.
        cam->SetNodeAttribute(camera);
        FbxSkin* skin = FbxSkin::Create(manager, "Skin");
        FbxFileTexture* texture = FbxFileTexture::Create(manager, "T");
        // The child is what the path "Cmp|Child" in the text leads to: the part before the bar
        // names the compound, the part after it the property inside.
        FbxObjectProperty compound = FbxObjectProperty::Create(a, FbxDataTypeHandle(FbxDataTypeIndex::Compound), "Cmp");
        FbxObjectProperty::CreateChild(compound, FbxDataTypeHandle(FbxDataTypeIndex::Number), "Child");
        MapObject(context, "Model::A", a);
        MapObject(context, "Model::B", b);
        MapObject(context, "Model::Cam", cam);
        MapObject(context, "Deformer::Skin", skin);
        MapObject(context, "Texture::T", texture);

        EXPECT_TRUE(version == 6 ? ReadConnections6(context, nullptr) : ReadConnections5(context));
        EXPECT_EQ(a->GetParent(), b) << version;
        EXPECT_EQ(b->GetParent(), nullptr) << version; // the cycle is refused in every version
        if (version == 6) {
            EXPECT_TRUE(camera->RootProperty().IsConnectedSrcObject(skin)); // a deformer lands on the attribute
            EXPECT_FALSE(b->RootProperty().IsConnectedSrcObject(skin));     // no attribute: dropped
            EXPECT_TRUE(a->RootProperty().IsConnectedSrcObject(texture));   // no such property: the model itself
            EXPECT_TRUE(b->RootProperty().IsConnectedSrcProperty(a->FindPropertyByPath("Cmp|Child")));
            EXPECT_TRUE(b->LclScaling.IsConnectedSrcProperty(a->LclScaling));
        } else {
            EXPECT_TRUE(cam->RootProperty().IsConnectedSrcObject(skin)); // FBX 5 does not redirect
            EXPECT_FALSE(a->RootProperty().IsConnectedSrcObject(texture));
            EXPECT_EQ(b->RootProperty().GetSrcPropertyCount(), 0);             // no paths in FBX 5
            EXPECT_FALSE(b->LclScaling.IsConnectedSrcProperty(a->LclScaling)); // "PP" is not an FBX 5 kind
        }
        // The manager destroys what is left (a node takes its attribute, and a skin goes with its geometry).
    }
}

// Two media files whose stored names point elsewhere, one by a relative path and one by an
// absolute path with a drive. The consumer line gives an object id, a property of that object and
// an index into the path list the property holds. The literal is raw, so both backslashes of each
// pair reach the file.
const char* const kConnsEmbedding = R"(Embedding:  {
    File:  {
        Filename: "../x.png"
        Content: 5 {
            BinaryData: "aGVsbG8="
        }
        Consumers:  {
            Consumer: 7,"Paths",1
        }
    }
    File:  {
        Filename: "C:\\elsewhere\\y.png"
        Content: 5 {
            BinaryData: "d29ybGQ="
        }
    }
}
)";

// The folders in a stored name are dropped and the last part is kept, for both kinds of slash.
// Taken literally, "../x.png" seen from scene.fbm would land in the temp folder itself, which is
// why x.png is checked to be absent there.
TEST_F(FbxReaderConnsTest, EmbeddedFilesStayInsideTheMediaFolder)
{
    Open7(kConnsEmbedding);
    FbxObject* user = FbxObject::Create(manager, "user");
    FbxObjectProperty paths = FbxObjectProperty::Create(user, FbxDataTypeHandle(FbxDataTypeIndex::KString), "Paths");
    // Empty entries do not count towards the consumer's index: without them the list is a, old, c,
    // so index 1 is "old" and the result is "a|../x.png|c".
    paths.SetText("a||old|c");
    RegisterObject(reader->Private(), 7, user);

    EXPECT_TRUE(ReadEmbeddedFiles(reader->Private(), nullptr)) << status.GetMessage();
    EXPECT_EQ(temp.Read("scene.fbm/x.png"), "hello");
    EXPECT_EQ(temp.Read("scene.fbm/y.png"), "world");
    EXPECT_FALSE(temp.Exists("x.png"));
    // The consumer's entry becomes the name as stored; empty entries go.
    EXPECT_STREQ(paths.GetText().GetChars(), "a|../x.png|c");
    user->Destroy();
}

// A file opened through a file object gives the reader no path from which to derive "scene.fbm".
// Extraction therefore fails until a media folder is set, and nothing is written beside the scene
// in either round.
TEST_F(FbxReaderConnsTest, EmbeddedFilesFromAFileObjectNeedANamedFolder)
{
    const std::string path = WriteScene(kConnsEmbedding);
    for (const bool named : {false, true}) {
        status.Clear();
        auto* file = new FbxFieldFile(0, &status);
        // In the second round this frees the file of the first, which the next line would
        // otherwise leak.
        delete reader->Private().container;
        reader->Private().container = file;
        FbxFileAccess access;
        ASSERT_TRUE(access.OpenPath(path.c_str(), FbxFileAccess::ModeRead, true));
        ASSERT_TRUE(file->OpenFileObject(&access, nullptr, nullptr) && file->OpenProject());
        if (named) file->SetMediaFolder(temp.Disk("chosen").c_str());
        EXPECT_EQ(ReadEmbeddedFiles(reader->Private(), nullptr), named);
        if (named) {
            EXPECT_EQ(temp.Read("chosen/x.png"), "hello");
        } else {
            EXPECT_EQ(status.GetCode(), 1);
            EXPECT_STREQ(status.GetMessage(), "Unable to create .fbm folder to extract embedded files");
        }
        EXPECT_FALSE(temp.Exists("scene.fbm"));
        EXPECT_FALSE(temp.Exists("x.png"));
        // The reader keeps this file beyond the loop body, but access, through which it was
        // opened, ends with the body; closing here keeps the file from using it later.
        file->Close();
    }
}

// Adds the option, with the groups on its path that the settings lack.
void ConnsAddBoolOption(FbxIOSettings& settings, const std::string& path, bool value)
{
    // "IOSRoot" is the parent of the first part and is not itself part of the path, so prefix
    // starts out empty.
    FbxObjectProperty parent = settings.FindOption("IOSRoot");
    std::string prefix;
    // Each round handles one part between bars. For "Import|AdvOptGrp" the first has bar 6 and
    // part "Import", and start becomes 7; then no bar is found, min turns npos into the length 16,
    // the part is "AdvOptGrp", and start becomes 17, which ends the loop.
    for (size_t start = 0; start <= path.size();) {
        const size_t bar = std::min(path.find('|', start), path.size());
        const std::string part = path.substr(start, bar - start);
        prefix += (prefix.empty() ? "" : "|") + part;
        FbxObjectProperty entry = settings.FindOption(prefix.c_str());
        if (!entry.IsValid()) {
            // Reaching the end of the path marks the last part, which becomes the Bool option; the
            // parts before it become compound groups. Entries that exist are kept as they are.
            entry = bar == path.size()
                            ? settings.AddOption(parent, part.c_str(), FbxDataTypeHandle(FbxDataTypeIndex::Bool),
                                                 nullptr, &value)
                            : settings.AddGroup(parent, part.c_str(), FbxDataTypeHandle(FbxDataTypeIndex::Compound));
        }
        parent = entry;
        start = bar + 1;
    }
    // Needed when the option was already there, since the value given to AddOption is used just
    // for a new one.
    settings.SetBoolOption(path.c_str(), value);
}

TEST_F(FbxReaderConnsTest, EmbeddedFileOptions)
{
    FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot");
    reader->Private().settings = settings;
    // The importer's folder option names where a file object's media go.
    ASSERT_TRUE(settings->SetTextOption("Import|IncludeGrp|EmbedTexture|ExtractFolder", temp.Disk("opt").c_str()));
    // The scene is opened by path, so "scene.fbm" could be derived as before; the folder option
    // takes precedence over it.
    Open7(kConnsEmbedding);
    EXPECT_TRUE(ReadEmbeddedFiles(reader->Private(), nullptr)) << status.GetMessage();
    EXPECT_EQ(temp.Read("opt/x.png"), "hello");
    EXPECT_FALSE(temp.Exists("scene.fbm"));

    // Extraction off: nothing is written.
    ConnsAddBoolOption(*settings, "Import|AdvOptGrp|FileFormat|Fbx|ExtractEmbeddedData", false);
    delete reader->Private().container;
    reader->Private().container = nullptr;
    FbxFieldFile& file = Open7(kConnsEmbedding);
    file.SetMediaFolder(temp.Disk("off").c_str());
    // Switched-off extraction counts as success, not as an error.
    EXPECT_TRUE(ReadEmbeddedFiles(reader->Private(), nullptr));
    EXPECT_FALSE(temp.Exists("off"));
    // The second argument is the opposite of the value set, so getting false shows that the option
    // was found and not that the argument was handed back.
    EXPECT_FALSE(settings->GetBoolOption("Import|AdvOptGrp|FileFormat|Fbx|ExtractEmbeddedData", true));
    // Cleared before the settings are destroyed, because the reader outlives them.
    reader->Private().settings = nullptr;
    settings->Destroy();
}

TEST_F(FbxReaderConnsTest, EmbeddedFileFailures)
{
    struct Row {
        const char* record;
        int32_t code;
        const char* message;
    };
    // The first row fails in its data, and its message names the file and the path of records down
    // to the bad field. The second fails on its name: ".." leaves no file name to write to.
    const Row rows[] = {
            {"Filename: \"bad.png\"\nContent: 5 {\nBinaryData: \"\"\n}", 1,
             "Error decoding binary data chunk. The file may be corrupted. (scene.fbx: record "
             "\"Embedding\"/\"File\"/\"Content\"/\"BinaryData\")"},
            {"Filename: \"..\"\nContent: 5 {\nBinaryData: \"aGVsbG8=\"\n}", 3, "Invalid embedded file name .."},
    };
    for (const Row& row : rows) {
        status.Clear();
        delete reader->Private().container;
        reader->Private().container = nullptr;
        // Each row is the inside of one "File" record, wrapped here so that the record path in the
        // expected message holds.
        Open7(std::string("Embedding: {\nFile: {\n") + row.record + "\n}\n}\n");
        EXPECT_FALSE(ReadEmbeddedFiles(reader->Private(), nullptr));
        EXPECT_EQ(status.GetCode(), row.code);
        EXPECT_STREQ(status.GetMessage(), row.message);
        EXPECT_FALSE(temp.Exists("scene.fbm/bad.png")); // the partly written file is removed
    }
}

// The index counts the entries that are not empty: in "a||b" index 1 is b, giving "a|X". An index
// past the end or below zero replaces nothing, but empty entries still go, so "a||b" with index 5
// gives "a|b".
TEST_F(FbxReaderConnsTest, ReplacePathListEntries)
{
    struct Row {
        const char* list;
        int index;
        const char* result;
    };
    const Row rows[] = {{"a|b|c", 1, "a|X|c"}, {"a||b", 1, "a|X"}, {"a||b", 5, "a|b"}, {"", 0, ""}, {"a", -1, "a"}};
    for (const Row& row : rows)
        EXPECT_STREQ(ReplacePathListEntry(row.list, row.index, "X").GetChars(), row.result) << row.list;
}

TEST_F(FbxReaderConnsTest, Fbx7SceneInfoAndThumbnail)
{
    // 100 bytes of 'A' (base64 "QUFB" per three bytes, then "QQ==").
    std::string image;
    for (int i = 0; i < 33; ++i) image += "QUFB";
    image += "QQ==";
    // The type is matched without regard to case: "userdata" is accepted here. Title and author
    // come from the MetaData block, while "Extra" comes from the property block.
    FbxFieldFile& file = Open7(R"(SceneInfo: "SceneInfo::GlobalInfo", "UserData" {
    Type: "userdata"
    Version: 100
    Thumbnail:  {
        Version: 100
        Format: 1
        Size: 64
        ImageEncoding: 0
        ImageData: ")" + image + R"("
    }
    MetaData:  {
        Version: 100
        Title: "T"
        Author: "A"
    }
    Properties70:  {
        P: "Extra", "KString", "", "U", "x"
    }
}
SceneInfo: "SceneInfo::GlobalInfo", "UserData" {
    Type: "Other"
}
)");
    FbxDocumentInfo* info = ReadSceneInfo(reader->Private());
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->mTitle.GetChars(), "T");
    EXPECT_STREQ(info->mAuthor.GetChars(), "A");
    EXPECT_STREQ(info->mComment.GetChars(), "");
    EXPECT_STREQ(info->FindProperty("Extra").GetText().GetChars(), "x");
    auto* thumbnail = dynamic_cast<FbxThumbnail*>(info->SceneThumbnailObject());
    ASSERT_NE(thumbnail, nullptr);
    // 64 x 64 pixels of four bytes each, for format 1. The image holds just 100 bytes, so index 99
    // is the last one filled and the rest of the buffer reads as zero.
    ASSERT_EQ(thumbnail->GetSizeInBytes(), 16384);
    const uint8_t* pixels = thumbnail->GetThumbnailImage();
    EXPECT_EQ(pixels[99], 'A');
    EXPECT_EQ(pixels[100], 0);
    EXPECT_EQ(pixels[16383], 0);
    // Each call goes on from the record after the last one read. The second record is used up even
    // though it yields nothing, so the search that follows finds no third.
    EXPECT_EQ(ReadSceneInfo(reader->Private()), nullptr); // another type gives none
    EXPECT_FALSE(file.FieldReadBegin("SceneInfo"));
    thumbnail->Destroy();
    info->Destroy();
}

TEST_F(FbxReaderConnsTest, Fbx7ThumbnailObjects)
{
    // The objects pass reads the fields at the record's level; the image counts only when "ImageData" is there.
    FbxFieldFile& file = Open7(R"(Thumbnail: "Thumbnail::a", "" {
    Format: 0
    Size: 64
    ImageEncoding: 7
    ImageData: "QUFB"
}
Thumbnail: "Thumbnail::b", "" {
    Size: 128
}
)");
    for (const bool withImage : {true, false}) {
        FbxThumbnail* thumbnail = FbxThumbnail::Create(manager, "t");
        ASSERT_TRUE(file.FieldReadBegin("Thumbnail") && file.FieldReadBlockBegin());
        // Without image data the result is false, but the size is still applied: 128 x 128 x 3
        // gives 49152 zero bytes. The first record gives 64 x 64 x 3 = 12288, and its encoding of
        // 7 does not stop the image from being read here.
        EXPECT_EQ(ReadThumbnailObject7(reader->Private(), *thumbnail), withImage);
        // Block and field are closed in the reverse order of opening; this leaves the record, so
        // that the next round's FieldReadBegin finds the second thumbnail.
        file.FieldReadBlockEnd();
        file.FieldReadEnd();
        ASSERT_EQ(thumbnail->GetSizeInBytes(), withImage ? 12288 : 49152);
        EXPECT_EQ(thumbnail->GetThumbnailImage()[2], withImage ? 'A' : 0);
        EXPECT_EQ(thumbnail->GetThumbnailImage()[3], 0);
        thumbnail->Destroy();
    }
}

TEST_F(FbxReaderConnsTest, Fbx6ThumbnailsAndTheSummaryRoundTrip)
{
    FbxReaderContext6 context(*manager, status);
    Open6(context, R"(Thumbnail:  {
    Format: 2
    Size: 64
    ImageData: 1,258,3
}
Thumbnail:  {
    Size: 100
}
Thumbnail:  {
    Size: 64
    ImageEncoding: 1
}
)");
    // The pixels are stored as a list of integers, one per byte: 1,258,3 becomes 1, 2, 3, as 258
    // is 256 + 2.
    FbxThumbnail* thumbnail = ReadSceneThumbnail6(context);
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->GetDataFormat(), FbxThumbnail::eRGB_24); // format 2 leaves the format
    ASSERT_EQ(thumbnail->GetSizeInBytes(), 12288);
    const uint8_t* pixels = thumbnail->GetThumbnailImage();
    EXPECT_EQ(pixels[1], 2);                          // the low byte
    EXPECT_EQ(pixels[3], 0);                          // missing values read as 0
    EXPECT_EQ(ReadSceneThumbnail6(context), nullptr); // unsupported size
    EXPECT_EQ(ReadSceneThumbnail6(context), nullptr); // unsupported encoding

    // The summary writer's record reads back into the same texts and pixels.
    FbxDocumentInfo* info = FbxDocumentInfo::Create(manager, "");
    info->mSubject = FbxText("S");
    info->mRevision = FbxText("R");
    info->SetSceneThumbnail(thumbnail);
    const std::string path = temp.Disk("summary.fbx");
    {
        // The writer has its own scope so that it is closed and gone before the same path is
        // opened for reading.
        FbxFieldFile writer(0, &status);
        ASSERT_TRUE(writer.OpenForWrite(path.c_str(), nullptr, 6100, false, false));
        WriteSceneInfo(writer, info);
        ASSERT_TRUE(writer.CloseFile());
    }
    FbxFieldFile file(0, &status);
    ASSERT_TRUE(file.OpenFile(path.c_str(), nullptr, nullptr) && file.OpenProject());
    context.container = &file;
    FbxDocumentInfo* back = ReadSceneInfo6(context);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->mSubject.GetChars(), "S");
    EXPECT_STREQ(back->mRevision.GetChars(), "R");
    auto* backThumbnail = dynamic_cast<FbxThumbnail*>(back->SceneThumbnailObject());
    ASSERT_NE(backThumbnail, nullptr);
    EXPECT_EQ(backThumbnail->GetThumbnailImage()[2], 3);
    // file is a local declared after context and so is destroyed first; the context must not be
    // left pointing to it.
    context.container = nullptr;
    for (FbxObject* object : {static_cast<FbxObject*>(backThumbnail), static_cast<FbxObject*>(back),
                              static_cast<FbxObject*>(thumbnail), static_cast<FbxObject*>(info)})
        object->Destroy();
}

// The caller enters and leaves each record itself; the read functions work inside an open block.
// Both spellings of an index array are covered, the plain list and the counted block with "a:".
// The repeated 4 is kept, and the edge array, which the text lacks, stays empty.
TEST_F(FbxReaderConnsTest, SelectionNodesSetsAndSubdivisions)
{
    FbxReaderContext6 context(*manager, status);
    FbxFieldFile& file = Open6(context, R"(SelectionNode: "SelectionNode::s", "" {
    SelectionNode: 100
    Node: "Model::A"
    VertexIndexArray: 4,4,9
    PolygonIndexArray: *2 {
        a: 1,2
    }
}
Collection: "Collection::set", "SelectionSet" {
    Collection: 100
    NbSelectionNodes: 3
    Properties70:  {
        Property: "Tag", "int", "Integer", "U",5
    }
}
Geometry: "Geometry::sub", "Subdiv" {
    LevelCount: 2147483647
    CurrentLevel: 1
    Smoothness: 2
}
)");
    FbxSelectionNode* node = FbxSelectionNode::Create(manager, "s");
    FbxSelectionSet* set = FbxSelectionSet::Create(manager, "set");
    FbxSubDiv* subdiv = FbxSubDiv::Create(manager, "sub");
    FbxObjectRecord record;
    ASSERT_TRUE(file.FieldReadBegin("SelectionNode") && file.FieldReadBlockBegin());
    EXPECT_TRUE(ReadSmallRecord6(context, *node, record));
    file.FieldReadBlockEnd();
    file.FieldReadEnd();
    EXPECT_FALSE(node->mIsTheNodeInSet);
    ASSERT_EQ(node->mVertexIndexArray.GetCount(), 3);
    EXPECT_EQ(node->mVertexIndexArray[1], 4);
    EXPECT_EQ(node->mVertexIndexArray[2], 9);
    EXPECT_EQ(node->mPolygonIndexArray.GetCount(), 2);
    EXPECT_EQ(node->mEdgeIndexArray.GetCount(), 0);

    ASSERT_TRUE(file.FieldReadBegin("Collection") && file.FieldReadBlockBegin());
    EXPECT_TRUE(ReadSmallRecord6(context, *set, record));
    file.FieldReadBlockEnd();
    file.FieldReadEnd();
    EXPECT_EQ(set->FindProperty("Tag").GetInt(), 5);

    // A level count from the file sizes nothing past any real subdivision: data out of range.
    ASSERT_TRUE(file.FieldReadBegin("Geometry") && file.FieldReadBlockBegin());
    // A bad level count is reported through the status while the call still returns true, and the
    // fields after it are read: the level count stays 0 but the smoothness becomes 2.
    EXPECT_TRUE(ReadSubDiv6(context, *subdiv, record));
    EXPECT_EQ(status.GetCode(), 3);
    EXPECT_EQ(subdiv->GetLevelCount(), 0);
    EXPECT_EQ(subdiv->GetSmoothness(), 2);
    for (FbxObject* object :
         {static_cast<FbxObject*>(node), static_cast<FbxObject*>(set), static_cast<FbxObject*>(subdiv)})
        object->Destroy();
}

} // namespace
} // namespace Tessarine::fbx
