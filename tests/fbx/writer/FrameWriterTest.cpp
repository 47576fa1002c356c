// The FBX 7 writer as a whole: through the exporter into files of every version and mode, read back by the FBX 7
// reader; identifiers of one write; the failures it reports; its registry entries and options; property records.
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/io/FbxProgressTracker.h"
#include "sdk/fbx/scene/FbxDocument.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/writer/fbx7/FbxFileWriter7.h"
#include "support/Command.h"
#include "support/Shell.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// Formats 0, 1, 2 of the registry: binary, ASCII, encrypted.
constexpr int kBinary = 0;
constexpr int kAscii = 1;
constexpr int kEncrypted = 2;

// Each test gets its own manager, settings object and temporary folder. Scenes, exporters and
// importers are created from the manager, and the tests leave most scenes to the manager's Destroy
// instead of freeing them one by one.
class FrameWriter : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The manager comes first because the settings object, like later objects, is created from
        // it.
        mManager = FbxManager::Create();
        mSettings = FbxIOSettings::Create(mManager, "IOSRoot");
    }
    // TearDown runs before the fixture's destructor, so the manager goes while mFolder still
    // exists.
    void TearDown() override { mManager->Destroy(); }

    // Root -> Body (translated, rotated, scaled; a user property) -> Arm.
    FbxScene* MakeScene()
    {
        FbxScene* scene = FbxScene::Create(mManager, "Frame");
        FbxNode* body = FbxNode::CreateIn(scene, "Body");
        FbxNode* arm = FbxNode::CreateIn(scene, "Arm");
        scene->GetRootNode()->AddChild(body);
        body->AddChild(arm);
        // The translations, the scalings and the weight 0.625 (5/8) are exact in binary floating
        // point, and the rotations are whole numbers. A difference after reading back therefore
        // comes from the writer or reader, not from rounding in these literals.
        const double t[3] = {1.5, -2.0, 3.25};
        const double r[3] = {10.0, 20.0, 30.0};
        const double s[3] = {2.0, 2.0, 0.5};
        body->LclTranslation.Set(t);
        body->LclRotation.Set(r);
        body->LclScaling.Set(s);
        const double armT[3] = {0.0, 4.0, 0.0};
        arm->LclTranslation.Set(armT);
        FbxObjectProperty weight =
                FbxObjectProperty::Create(body, FbxDataTypeHandle(FbxDataTypeIndex::Number), "Weight");
        weight.ModifyFlag(2 | 16, true); // animatable, user-defined
        weight.SetDouble(0.625);
        return scene;
    }

    // Writes the scene with the exporter: true when the whole export succeeded (status message out).
    bool Export(FbxScene* scene, const std::string& path, int format, const char* version, std::string* message,
                bool fixedStamp = true)
    {
        // A new exporter serves each write, so no status or open file carries over from one export
        // to the next. The version and the time stamp are set before OpenFile is called.
        FbxExporter* exporter = FbxExporter::Create(mManager, "");
        exporter->SetFileExportVersion(version);
        // The stamp is fixed by default so that the header does not depend on the moment of the
        // write; the byte comparison of two files in IdentifiersAreDeterministicAndWritesRepeat
        // relies on it. Just year to hour are set here.
        if (fixedStamp) {
            FbxFileHeaderRecord* header = exporter->GetFileHeaderRecord();
            header->creationTimeStampValid = true;
            header->year = 2026;
            header->month = 12;
            header->day = 17;
            header->hour = 20;
        }
        // When opening fails, the && skips Export, so the message fetched next still describes the
        // failed open.
        bool ok = exporter->OpenFile(path.c_str(), format, mSettings) && exporter->Export(scene);
        // The text is copied into the caller's string before the exporter that owns the status is
        // destroyed.
        if (message) *message = exporter->GetStatus().GetMessage();
        exporter->Destroy();
        return ok;
    }

    // Reads a file into a new scene and returns it, or null when opening or importing fails. On
    // failure the partly filled scene is not destroyed here but stays with the manager.
    FbxScene* Import(const std::string& path, std::string* message)
    {
        FbxImporter* importer = FbxImporter::Create(mManager, "");
        FbxScene* scene = FbxScene::Create(mManager, "Read");
        // The format argument is -1 instead of a registry index; the same call reads both the
        // binary and the ASCII files, so tests need not say which one they wrote.
        const bool ok = importer->OpenFile(path.c_str(), -1, mSettings) && importer->ImportInto(scene);
        if (message) *message = importer->GetStatus().GetMessage();
        importer->Destroy();
        return ok ? scene : nullptr;
    }

    FbxManager* mManager = nullptr;
    // Export and Import hand over this same object, so an option changed on it would affect later
    // writes and reads of the same test.
    FbxIOSettings* mSettings = nullptr;
    TessTest::TempFolder mFolder;
};

// The records of a written file (section 0), read by the container (which holds their bytes).
struct FileRecords {
    // The version must be that of the file being read: 7500 and up selects 1, lower versions 0, so
    // 7400 and the 6100 of the FBX 6 test both give 0. Binary FBX widened its record header fields
    // from 32 to 64 bits at 7500.
    FileRecords(const std::string& path, int version) : file(version >= 7500 ? 1 : 0, &status)
    {
        // If the file does not open or has no sections, records stays null, which is why callers
        // assert on it before using it.
        if (file.OpenFile(path.c_str(), nullptr, nullptr) && !file.Sections().empty()) {
            records = &file.Sections()[0].records;
        }
    }
    // Declared before file because members are initialised in this order and file is given the
    // address of status.
    FbxErrorState status;
    FbxFieldFile file;
    // Points into file, so it is valid only as long as this object lives and file keeps its
    // sections.
    const std::vector<FbxFieldRecord>* records = nullptr;
};

// Finds a direct child by name, passing over the first skip matches; deeper levels are not
// searched. The result points into the given vector and is null when there are too few matches.
const FbxFieldRecord* Child(const std::vector<FbxFieldRecord>& records, const char* name, int skip = 0)
{
    for (const FbxFieldRecord& record : records) {
        // skip is lowered only on a name match, because && stops earlier otherwise. With skip 1
        // and two "Document" records, the first match sees 1 and leaves 0, and the second sees 0
        // and is returned.
        if (record.name == name && skip-- == 0) return &record;
    }
    return nullptr;
}

// The array reference lets callers pass a braced list of three numbers. The null check here comes
// too late for a caller that writes body->LclTranslation as the argument, so callers assert the
// node first.
void ExpectDouble3(FbxNode* node, const FbxObjectProperty& property, const double (&expected)[3])
{
    // A failed ASSERT leaves just this helper; the calling test goes on with its next line.
    ASSERT_NE(node, nullptr);
    double value[3] = {};
    property.GetDouble3(value);
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(value[i], expected[i]) << node->GetName() << " " << i;
}

} // namespace

// Every version identifier in binary and ASCII: the file carries the version, and our reader gets the nodes back
// with their hierarchy, transforms and user property.
TEST_F(FrameWriter, EveryVersionAndModeReadsBack)
{
    struct Row {
        const char* version;
        int fileVersion;
    };
    // Two version names share file version 7500, so the six rows cover five file versions. With
    // two formats each, twelve files are written from one scene.
    const Row rows[] = {{"FBX201800", 7500}, {"FBX201600", 7500}, {"FBX201400", 7400},
                        {"FBX201300", 7300}, {"FBX201200", 7200}, {"FBX201100", 7100}};
    FbxScene* scene = MakeScene();
    for (const Row& row : rows) {
        for (int format : {kBinary, kAscii}) {
            SCOPED_TRACE(std::string(row.version) + (format == kAscii ? " ascii" : " binary"));
            // Version and format both go into the name, so no round overwrites another's file:
            // "FBX201800" in binary becomes "FBX2018000.fbx".
            const std::string path = mFolder.Disk(std::string(row.version) + std::to_string(format) + ".fbx");
            std::string message;
            ASSERT_TRUE(Export(scene, path, format, row.version, &message)) << message;

            // The raw records are checked before the scene is imported, so a wrong header or a
            // missing section shows up as such and not as a vague import failure.
            FileRecords read7(path, row.fileVersion);
            ASSERT_NE(read7.records, nullptr);
            const std::vector<FbxFieldRecord>& records = *read7.records;
            const FbxFieldRecord* header = Child(records, "FBXHeaderExtension");
            ASSERT_NE(header, nullptr);
            const FbxFieldRecord* version = Child(header->children, "FBXVersion");
            ASSERT_NE(version, nullptr);
            // at() throws on an empty value list, which the test framework reports as a failure
            // instead of reading past the end.
            EXPECT_EQ(version->values.at(0).AsInt64(), row.fileVersion);
            for (const char* section : {"Documents", "References", "Definitions", "Objects", "Connections"}) {
                EXPECT_NE(Child(records, section), nullptr) << section;
            }

            FbxScene* read = Import(path, &message);
            ASSERT_NE(read, nullptr) << message;
            // The cast keeps a null result null, so a missing node is caught by the assertions
            // below before anything is dereferenced.
            auto* body = static_cast<FbxNode*>(read->FindNodeByName("Body"));
            auto* arm = static_cast<FbxNode*>(read->FindNodeByName("Arm"));
            ASSERT_NE(body, nullptr);
            ASSERT_NE(arm, nullptr);
            EXPECT_EQ(body->GetParent(), read->GetRootNode());
            EXPECT_EQ(arm->GetParent(), body);
            ExpectDouble3(body, body->LclTranslation, {1.5, -2.0, 3.25});
            ExpectDouble3(body, body->LclRotation, {10.0, 20.0, 30.0});
            ExpectDouble3(body, body->LclScaling, {2.0, 2.0, 0.5});
            ExpectDouble3(arm, arm->LclTranslation, {0.0, 4.0, 0.0});
            const FbxObjectProperty weight = body->FindProperty("Weight");
            ASSERT_TRUE(weight.IsValid());
            EXPECT_DOUBLE_EQ(weight.GetDouble(), 0.625);
            // 16 is the user-defined flag that MakeScene set, so the flag has to survive the file
            // along with the value.
            EXPECT_TRUE(weight.GetFlag(16));
            // Each scene read is released at once, so the twelve rounds do not pile up scenes in
            // the manager.
            read->Destroy();
        }
    }
}

// Identifiers are numbers of the write: the root node is 0, the others count from 1; two writes of one scene (with
// the same time stamp) are byte-identical, and the scene's connections point at the written ids.
TEST_F(FrameWriter, IdentifiersAreDeterministicAndWritesRepeat)
{
    // One scene serves four writes, two per format, so a write that left changes behind in the
    // scene could show up as a difference in the next file.
    FbxScene* scene = MakeScene();
    for (int format : {kBinary, kAscii}) {
        SCOPED_TRACE(format);
        const std::string first = mFolder.Disk("first" + std::to_string(format) + ".fbx");
        const std::string second = mFolder.Disk("second" + std::to_string(format) + ".fbx");
        std::string message;
        // The write leaves the process's numeric locale alone.
        const std::string locale = std::setlocale(LC_NUMERIC, nullptr);
        // The string above is a copy because setlocale returns a pointer to storage that a later
        // call may overwrite.
        ASSERT_TRUE(Export(scene, first, format, "FBX201400", &message)) << message;
        ASSERT_TRUE(Export(scene, second, format, "FBX201400", &message)) << message;
        EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), locale);
        EXPECT_EQ(TessTest::ReadBytes(first), TessTest::ReadBytes(second));

        FileRecords read7(first, 7400);
        ASSERT_NE(read7.records, nullptr);
        const std::vector<FbxFieldRecord>& records = *read7.records;
        const FbxFieldRecord* documents = Child(records, "Documents");
        ASSERT_NE(documents, nullptr);
        const FbxFieldRecord* document = Child(documents->children, "Document");
        ASSERT_NE(document, nullptr);
        const FbxFieldRecord* rootNode = Child(document->children, "RootNode");
        ASSERT_NE(rootNode, nullptr);
        EXPECT_EQ(rootNode->values.at(0).AsInt64(), 0);

        // Model ids are small counters; Body's parent is 0 and Arm's parent is Body.
        const FbxFieldRecord* objects = Child(records, "Objects");
        ASSERT_NE(objects, nullptr);
        // -1 cannot be a written id here, so a model that is not found fails the assertions after
        // the loop instead of matching a connection by chance.
        int64_t bodyId = -1;
        int64_t armId = -1;
        for (const FbxFieldRecord& record : objects->children) {
            if (record.name != "Model") continue;
            const int64_t id = record.values.at(0).AsInt64();
            // 0 is taken by the root node, so a model must be above it. The upper limit of 100
            // rules out ids made from addresses or random numbers; this scene has just a handful
            // of objects.
            EXPECT_GT(id, 0);
            EXPECT_LT(id, 100);
            const std::string_view name = record.values.at(1).Text();
            // A search is used instead of equality because FBX stores the class beside the object
            // name in this value.
            if (name.find("Body") != std::string_view::npos) bodyId = id;
            if (name.find("Arm") != std::string_view::npos) armId = id;
            const FbxFieldRecord* shading = Child(record.children, "Shading");
            ASSERT_NE(shading, nullptr);
            // 'C' is the one-byte boolean type code of binary FBX. ASCII text carries no type
            // codes, so the check is limited to the binary file.
            if (format == kBinary) {
                EXPECT_EQ(shading->values.at(0).type, 'C');
            }
        }
        ASSERT_GT(bodyId, 0);
        ASSERT_GT(armId, 0);
        const FbxFieldRecord* connections = Child(records, "Connections");
        ASSERT_NE(connections, nullptr);
        bool bodyToRoot = false;
        bool armToBody = false;
        for (const FbxFieldRecord& c : connections->children) {
            // A connection holds its kind, the source id and the destination id; "OO" links object
            // to object. The size test comes before the indexing and drops records that have an
            // extra value.
            if (c.name != "C" || c.values.size() != 3 || c.values[0].Text() != "OO") continue;
            // The child is the source and the parent the destination, so Body under the root is
            // its id followed by 0. The |= keeps a match found in an earlier record.
            bodyToRoot |= c.values[1].AsInt64() == bodyId && c.values[2].AsInt64() == 0;
            armToBody |= c.values[1].AsInt64() == armId && c.values[2].AsInt64() == bodyId;
        }
        EXPECT_TRUE(bodyToRoot);
        EXPECT_TRUE(armToBody);
    }
}

// The failures of opening, writing and closing, each with its status message.
TEST_F(FrameWriter, FailuresAreReported)
{
    FbxScene* scene = MakeScene();
    {
        FbxErrorState status;
        // No OpenFile follows, so each call below meets a writer without a file.
        FbxFileWriter7 writer(*mManager, nullptr, 1, 0, &status);
        EXPECT_FALSE(writer.HasOpenFile());
        EXPECT_FALSE(writer.CloseFile());
        EXPECT_STREQ(status.GetMessage(), "File not opened");
        // The status is cleared between checks so that each message belongs to the call just made;
        // a status that still holds an error also stops a write, as the next block shows.
        status.Clear();
        EXPECT_FALSE(writer.WriteBody(scene));
        EXPECT_STREQ(status.GetMessage(), "File not created");
        status.Clear();
        // No file is open here either, yet the message is about the document, so the null document
        // is what gets reported.
        EXPECT_FALSE(writer.WriteDocument(nullptr));
        EXPECT_STREQ(status.GetMessage(), "Invalid document handle");
    }
    {
        // A status already holding an error: nothing is written, not even the header.
        FbxErrorState status;
        FbxFileWriter7 writer(*mManager, nullptr, 0, 0, &status);
        const std::string path = mFolder.Disk("stale.fbx");
        ASSERT_TRUE(writer.OpenFile(path.c_str()));
        // The error is set after OpenFile has succeeded, so the refusal below can come only from
        // WriteDocument looking at the status.
        status.SetError(FbxErrorState::UnknownError, "earlier");
        EXPECT_FALSE(writer.WriteDocument(scene));
        EXPECT_STREQ(status.GetMessage(), "earlier");
        // Cleared before closing, so that the result of CloseFile speaks for the close and not for
        // the earlier error.
        status.Clear();
        EXPECT_TRUE(writer.CloseFile());
        EXPECT_EQ(TessTest::ReadBytes(path).size(), 0u);
    }
    {
        // No cipher is known for encrypted files: the export fails plainly and leaves no file claiming success.
        std::string message;
        EXPECT_FALSE(Export(scene, mFolder.Disk("secret.fbx"), kEncrypted, "FBX201800", &message));
        EXPECT_NE(message.find("Encrypted"), std::string::npos) << message;
    }
    {
        // A folder that does not exist.
        std::string message;
        EXPECT_FALSE(Export(scene, mFolder.Disk("missing/x.fbx"), kBinary, "FBX201800", &message));
        EXPECT_FALSE(message.empty());
    }
}

// The registry's FBX 7 entries, the version table and the options the writer reads.
TEST_F(FrameWriter, RegistryVersionsAndOptions)
{
    const FbxFormatRegistry* registry = mManager->GetFormatRegistry();
    ASSERT_NE(registry, nullptr);
    const char* descriptions[] = {"FBX binary (*.fbx)", "FBX ascii (*.fbx)", "FBX encrypted (*.fbx)",
                                  "FBX 6.0 binary (*.fbx)", "FBX 6.0 ascii (*.fbx)", "FBX 6.0 encrypted (*.fbx)"};
    // Entries 0 to 2 write FBX 7 and 3 to 5 write FBX 6, each group in the order binary, ASCII,
    // encrypted. Tests pass these indices as formats, so a new order in the registry would change
    // which files they write.
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(registry->WriterDescription(i), descriptions[i]);
        EXPECT_STREQ(registry->WriterExtension(i), "fbx");
        EXPECT_TRUE(registry->WriterIsFbx(i));
    }
    EXPECT_EQ(registry->NativeWriter(), 0);
    EXPECT_STREQ(registry->WriterVersions(0)[0], "FBX201800");
    EXPECT_STREQ(registry->WriterVersions(2)[5], "FBX201100");
    // The version list ends with a null pointer: six names at 0 to 5, then null at 6. Code that
    // walks the list depends on this end mark.
    EXPECT_EQ(registry->WriterVersions(2)[6], nullptr);
    for (int i = 0; i < 3; ++i) {
        // The caller owns the writer it gets from CreateWriter, hence the unique_ptr.
        std::unique_ptr<FbxFileWriter> writer(registry->CreateWriter(mManager, nullptr, i));
        ASSERT_NE(writer, nullptr);
        auto* seven = dynamic_cast<FbxFileWriter7*>(writer.get());
        ASSERT_NE(seven, nullptr);
        // Write modes are numbered differently from registry formats: binary is format 0 but mode
        // 1, ASCII is format 1 but mode 0, and encrypted is 2 in both.
        const int modes[] = {1, 0, 2};
        EXPECT_EQ(seven->GetWriteMode(), modes[i]);
        EXPECT_TRUE(seven->AcceptsStreams());
    }

    struct VersionRow {
        const char* text;
        int fileVersion;
    };
    // The first element names its type so that the compiler can deduce the list's type; the bare
    // braces after it are converted to that type. The last three texts have no version of their
    // own and give 7500.
    for (const VersionRow& row : {VersionRow{"FBX201800", 7500}, {"FBX201600", 7500}, {"FBX201400", 7400},
                                  {"FBX201300", 7300}, {"FBX201200", 7200}, {"FBX201100", 7100},
                                  {"FBX201000", 7500}, {"", 7500}, {"nonsense", 7500}}) {
        EXPECT_EQ(FbxWriter7FileVersion(row.text), row.fileVersion) << row.text;
    }
    // The digits after "FBX" are taken up to the underscore, so the "75" of "_MB75" plays no part.
    // The short form "60" gives 6000, and a null text gives -1.
    EXPECT_EQ(FileVersionStrToInt("FBX200602_MB75"), 200602);
    EXPECT_EQ(FileVersionStrToInt("FBX60_MB60"), 6000);
    EXPECT_EQ(FileVersionStrToInt(nullptr), -1);

    // An unknown version text writes 7500 and becomes "FBX201800"; a known older one keeps its text.
    for (const char* text : {"", "FBX201000"}) {
        FbxErrorState status;
        FbxFileWriter7 writer(*mManager, nullptr, 1, 0, &status);
        writer.SetFileVersion(text);
        const std::string path = mFolder.Disk(std::string("v") + text + ".fbx");
        ASSERT_TRUE(writer.OpenFile(path.c_str()));
        // *text is the terminating zero for the empty string, so "" expects "FBX201800" while
        // "FBX201000" expects itself. The text is already settled once OpenFile has returned,
        // before any document is written.
        EXPECT_STREQ(writer.FileVersion().GetChars(), *text ? text : "FBX201800");
        ASSERT_TRUE(writer.WriteDocument(MakeScene())) << status.GetMessage();
        ASSERT_TRUE(writer.CloseFile());
        FileRecords read7(path, 7500);
        ASSERT_NE(read7.records, nullptr);
        const std::vector<FbxFieldRecord>& records = *read7.records;
        ASSERT_NE(Child(records, "FBXHeaderExtension"), nullptr);
        EXPECT_EQ(Child(Child(records, "FBXHeaderExtension")->children, "FBXVersion")->values.at(0).AsInt64(), 7500);
    }

    // The defaults: three switches on and exactly three skipped-property names, however often they are applied.
    {
        // A settings object of its own keeps the defaults applied here away from mSettings, which
        // the other exports use.
        FbxIOSettings* defaults = FbxIOSettings::Create(mManager, "IOSRoot");
        FbxErrorState status;
        FbxFileWriter7 writer(*mManager, nullptr, 1, 0, &status);
        writer.SetOptionsObject(defaults);
        writer.ApplyDefaultOptions();
        // The second call must not add entries to the skipped-property list again; the exact
        // comparison at the end of this block would show six names instead of three.
        writer.ApplyDefaultOptions();
        for (const char* path : {"Export|AdvOptGrp|Fbx|EMBEDDED", "Export|AdvOptGrp|Fbx|COLLAPSE EXTERNALS",
                                 "Export|AdvOptGrp|Fbx|Compress_Arrays"}) {
            // The fallback passed is false, so a true result can come only from an option that
            // exists and is switched on.
            EXPECT_TRUE(defaults->GetBoolOption(path, false)) << path;
        }
        const FbxObjectProperty list = defaults->FindOption("Export|AdvOptGrp|Fbx|Embedded_Skipped_Properties");
        ASSERT_TRUE(list.IsValid());
        std::vector<std::string> names;
        for (FbxObjectProperty child = list.GetChild(); child.IsValid(); child = child.GetSibling()) {
            names.push_back(child.GetName().GetChars() + std::string("=") + child.GetString().GetChars());
        }
        // Comparing whole vectors checks the count, the order and the numbering "#0" to "#2"
        // together.
        EXPECT_EQ(names, (std::vector<std::string>{"#0=thumbnail", "#1=DescAbsoluteURL", "#2=DescRelativeURL"}));
    }

    // Compression numbers out of range are held to zlib's levels and to sizes of at least 0.
    FbxIOSettings* settings = FbxIOSettings::Create(mManager, "IOSRoot");
    FbxObjectProperty fbx = settings->FindOption("Export|AdvOptGrp|Fbx");
    // The group is created only if the settings do not have it yet, since the two options below
    // need a parent.
    if (!fbx.IsValid()) {
        fbx = settings->AddGroup(settings->FindOption("Export|AdvOptGrp"), "Fbx",
                                 FbxDataTypeHandle(FbxDataTypeIndex::Compound));
    }
    ASSERT_TRUE(fbx.IsValid());
    const int level = 42;
    const int minimum = -5;
    settings->AddOption(fbx, "Compress_Level", FbxDataTypeHandle(FbxDataTypeIndex::Integer), nullptr, &level);
    settings->AddOption(fbx, "Compress_Minsize", FbxDataTypeHandle(FbxDataTypeIndex::Integer), nullptr, &minimum);
    settings->SetIntOption("Export|AdvOptGrp|Fbx|Compress_Level", level);
    settings->SetIntOption("Export|AdvOptGrp|Fbx|Compress_Minsize", minimum);
    // The settings themselves keep 42 unchanged, so holding the number to a valid level (zlib's
    // highest is 9) is the writer's work.
    ASSERT_EQ(settings->GetIntOption("Export|AdvOptGrp|Fbx|Compress_Level", 0), 42);
    FbxErrorState status;
    FbxFileWriter7 writer(*mManager, nullptr, 1, 0, &status);
    writer.SetOptionsObject(settings);
    const std::string path = mFolder.Disk("levels.fbx");
    ASSERT_TRUE(writer.OpenFile(path.c_str()));
    ASSERT_TRUE(writer.WriteDocument(MakeScene())) << status.GetMessage();
    ASSERT_TRUE(writer.CloseFile());
    // No particular level is checked; the test shows that writing succeeds with these numbers and
    // that the result reads back complete.
    FbxScene* read = Import(path, nullptr);
    ASSERT_NE(read, nullptr);
    EXPECT_NE(read->FindNodeByName("Arm"), nullptr);
}

// "P" records: type words, labels, flag letters, values and bounds, as the container holds them.
TEST_F(FrameWriter, PropertyRecords)
{
    FbxScene* scene = FbxScene::Create(mManager, "P");
    FbxNode* node = FbxNode::CreateIn(scene, "N");
    // Creates a property on the node and switches on all bits of flags in one call; 0 switches on
    // nothing.
    auto make = [&](FbxDataTypeIndex type, const char* name, uint32_t flags) {
        FbxObjectProperty p = FbxObjectProperty::Create(node, FbxDataTypeHandle(type), name);
        p.ModifyFlag(flags, true);
        return p;
    };
    FbxObjectProperty index = make(FbxDataTypeIndex::Integer, "Index", 0);
    index.SetInt(-1);
    FbxObjectProperty moving = make(FbxDataTypeIndex::Number, "Moving", 2 | 4 | 16);
    moving.SetDouble(2.5);
    // Bits 0x80 to 0x400 form a four-bit lock mask written as one hex digit after "L": 0x180 >> 7
    // is 3, giving "L3", and 0x500 >> 7 is 10, giving "La". With all four set (0x780) the digit is
    // dropped and "L" stands alone; the 32 beside it gives the "H" of "HL".
    FbxObjectProperty locked = make(FbxDataTypeIndex::Bool, "Locked", 0x180);
    FbxObjectProperty all = make(FbxDataTypeIndex::Bool, "All", 0x780 | 32);
    FbxObjectProperty la = make(FbxDataTypeIndex::Bool, "La", 0x500);
    FbxObjectProperty choice = make(FbxDataTypeIndex::Enum, "Choice", 16);
    choice.AddEnumValue("a");
    choice.AddEnumValue("b");
    choice.AddEnumValue("c");
    // The index counts from 0, so 2 selects "c".
    choice.SetInt(2);
    FbxObjectProperty bounded = make(FbxDataTypeIndex::Integer, "Bounded", 2 | 16);
    bounded.SetInt(7);
    // Both bounds are chosen because neither can be converted to an integer directly: -1e300 is
    // far below the range and NaN has no integer value. C++ leaves such conversions undefined.
    bounded.SetBounds(-1e300, std::nan(""));
    // Flag 64 marks a property that is not saved, so eight properties go into the loop below and
    // seven records come out.
    FbxObjectProperty hidden = make(FbxDataTypeIndex::Number, "Skipped", 64);

    FbxErrorState status;
    FbxFileWriter7 writer(*mManager, nullptr, 1, 0, &status);
    const std::string path = mFolder.Disk("p.fbx");
    ASSERT_TRUE(writer.OpenFile(path.c_str()));
    // Going through Impl lets the test write single property records without a whole document
    // around them.
    FbxFileWriter7Impl& impl = writer.Impl();
    // The record is begun before its block and ended after it; the "P" records written in between
    // become its children.
    impl.fieldFile->FieldWriteBegin("Block");
    impl.fieldFile->FieldWriteBlockBegin();
    for (const FbxObjectProperty& p : {index, moving, locked, all, la, choice, bounded, hidden}) {
        impl.WritePropertyRecord(p);
    }
    impl.fieldFile->FieldWriteBlockEnd();
    impl.fieldFile->FieldWriteEnd();
    // The records are read from the container in memory while the file is still open. block refers
    // into that container, so the writer is closed only after the last check.
    const std::vector<FbxFieldRecord>& block = impl.fieldFile->Sections().at(0).records.back().children;
    ASSERT_EQ(block.size(), 7u); // the not-saved property is left out

    struct Row {
        const char* name;
        const char* type;
        const char* label;
        const char* flags;
        size_t values;
    };
    // The first four values are name, type, label and flags, and the rest is data. A plain value
    // makes 5, an enum adds its list of names for 6, and the two number properties with flags 2
    // and 16 add a lower and an upper bound for 7.
    const Row rows[] = {{"Index", "int", "Integer", "", 5},   {"Moving", "Number", "", "A+U", 7},
                        {"Locked", "bool", "", "L3", 5},      {"All", "bool", "", "HL", 5},
                        {"La", "bool", "", "La", 5},      {"Choice", "enum", "", "U", 6},
                        {"Bounded", "Integer", "", "AU", 7}};
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(rows[i].name);
        const FbxFieldRecord& p = block[i];
        EXPECT_EQ(p.name, "P");
        // This has to be an ASSERT, because the lines below index the values directly; the
        // smallest expected count, 5, covers indices 0 to 3 here and 4 further down.
        ASSERT_EQ(p.values.size(), rows[i].values);
        EXPECT_EQ(p.values[0].Text(), rows[i].name);
        EXPECT_EQ(p.values[1].Text(), rows[i].type);
        EXPECT_EQ(p.values[2].Text(), rows[i].label);
        EXPECT_EQ(p.values[3].Text(), rows[i].flags);
    }
    EXPECT_EQ(block[0].values[4].AsInt64(), -1);
    // Without bounds, both are the value; the property keeps having none.
    EXPECT_DOUBLE_EQ(block[1].values[5].AsDouble(), 2.5);
    EXPECT_DOUBLE_EQ(block[1].values[6].AsDouble(), 2.5);
    EXPECT_FALSE(moving.HasLowerBound());
    // The names are joined with "~" in the order they were added; the chosen index is a separate
    // value before them.
    EXPECT_EQ(block[5].values[5].Text(), "a~b~c");
    // Bounds beyond the integer range are held at its limits and a NaN bound is 0 (no undefined conversion).
    EXPECT_EQ(block[6].values[5].AsInt64(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(block[6].values[6].AsInt64(), 0);
    EXPECT_TRUE(writer.CloseFile());
}

// FBX 6 connection records: ends by written name, the root node as "Model::Scene" during the section only, and the
// writer's own format entries.
TEST_F(FrameWriter, Fbx6ConnectionsNameTheirEnds)
{
    FbxScene* scene = MakeScene();
    FbxNode* root = scene->GetRootNode();
    // Kept as a copy, so that the comparison after each export would notice if the root's name for
    // the Connections section were not put back.
    const std::string rootName = root->GetName();
    // Formats 3 and 4 are the registry's FBX 6 binary and ASCII entries.
    for (int format : {3, 4}) {
        SCOPED_TRACE(format);
        const std::string path = mFolder.Disk("six" + std::to_string(format) + ".fbx");
        std::string message;
        ASSERT_TRUE(Export(scene, path, format, "FBX201000", &message)) << message;
        EXPECT_EQ(root->GetName(), rootName);
        FileRecords read6(path, 6100);
        ASSERT_NE(read6.records, nullptr);
        const FbxFieldRecord* connections = Child(*read6.records, "Connections");
        ASSERT_NE(connections, nullptr);
        std::vector<std::string> links;
        for (const FbxFieldRecord& c : connections->children) {
            if (c.name != "Connect") continue;
            std::string link;
            // Every value is followed by "|", the last one too, so the expected texts below end
            // with it. FBX 6 links objects by name, child before parent, where FBX 7 uses ids.
            for (const FbxFieldValue& v : c.values) link += std::string(v.Text()) + "|";
            links.push_back(link);
        }
        EXPECT_NE(std::find(links.begin(), links.end(), "OO|Model::Body|Model::Scene|"), links.end());
        EXPECT_NE(std::find(links.begin(), links.end(), "OO|Model::Arm|Model::Body|"), links.end());
    }
}

// assimp reads our binary and ASCII files: the node hierarchy arrives (its own FBX reader, as a black box).
TEST_F(FrameWriter, AssimpReadsTheNodeTree)
{
    if (TessTest::ShellStatus("assimp version >/dev/null 2>&1") != 0) GTEST_SKIP() << "assimp-utils is not installed";
    FbxScene* scene = MakeScene();
    struct Row {
        const char* version;
        int format;
    };
    // The rows take the lowest and the highest file version in binary, 7100 and 7500, and 7400 in
    // ASCII.
    for (const Row& row : {Row{"FBX201100", kBinary}, Row{"FBX201800", kBinary}, Row{"FBX201400", kAscii}}) {
        SCOPED_TRACE(std::string(row.version) + std::to_string(row.format));
        const std::string path = mFolder.Disk(std::string("peer") + row.version + std::to_string(row.format) + ".fbx");
        std::string message;
        ASSERT_TRUE(Export(scene, path, row.format, row.version, &message)) << message;
        // Error output is merged in, so a complaint from assimp appears in the failure text of the
        // assertions below.
        const std::string info = TessTest::Capture("assimp info '" + path + "' 2>&1");
        const size_t body = info.find("Body");
        const size_t arm = info.find("Arm");
        ASSERT_NE(body, std::string::npos) << info;
        ASSERT_NE(arm, std::string::npos) << info;
        // If "RootNode" is missing, find returns npos, the largest size_t, and the comparison
        // fails as it should without an assertion of its own.
        EXPECT_LT(info.find("RootNode"), body);
        EXPECT_LT(body, arm);
    }
}

// A progress tracker that cancels stops the write between object kinds: the result is false, the file still ends
// properly, and it has objects but no connections.
TEST_F(FrameWriter, CancelStopsBeforeConnections)
{
    FbxScene* scene = MakeScene();
    FbxProgressTracker tracker;
    // The callback returns false each time, which asks for cancelling at the first report of
    // progress.
    tracker.SetCallback([](void*, float, const char*) { return false; });
    // The exporter is built here because the Export helper has no way to attach a tracker.
    FbxExporter* exporter = FbxExporter::Create(mManager, "");
    exporter->SetProgressTracker(&tracker);
    const std::string path = mFolder.Disk("cancelled.fbx");
    ASSERT_TRUE(exporter->OpenFile(path.c_str(), kBinary, mSettings));
    EXPECT_FALSE(exporter->Export(scene));
    // The exporter goes before the file is read back, and before the tracker on this stack frame
    // that it was given.
    exporter->Destroy();
    FileRecords read(path, 7500);
    ASSERT_NE(read.records, nullptr);
    EXPECT_NE(Child(*read.records, "Objects"), nullptr);
    EXPECT_EQ(Child(*read.records, "Connections"), nullptr);
}

// A sub-document: listed once in "Documents" (also when reachable twice), its objects carry "Doc" and its id, and it
// is connected to the scene; the scene's own objects have no "Doc".
TEST_F(FrameWriter, SubDocumentsAreListedAndNamed)
{
    FbxScene* scene = MakeScene();
    // The sub-document is created inside the scene, and that alone makes the export include it;
    // Shelf is then created in the sub-document and not in the scene.
    FbxDocument* sub = FbxDocument::CreateIn(scene, "Library");
    FbxNode* shelf = FbxNode::CreateIn(sub, "Shelf");
    ASSERT_NE(shelf, nullptr);
    const std::string path = mFolder.Disk("sub.fbx");
    std::string message;
    ASSERT_TRUE(Export(scene, path, kAscii, "FBX201800", &message)) << message;
    FileRecords read(path, 7500);
    ASSERT_NE(read.records, nullptr);
    const FbxFieldRecord* documents = Child(*read.records, "Documents");
    ASSERT_NE(documents, nullptr);
    // 2 stands for the scene itself and "Library".
    EXPECT_EQ(Child(documents->children, "Count")->values.at(0).AsInt64(), 2);
    const FbxFieldRecord* first = Child(documents->children, "Document");
    const FbxFieldRecord* second = Child(documents->children, "Document", 1);
    // A second match implies a first one, so this check covers both pointers.
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->values.at(1).Text(), "Library");
    EXPECT_EQ(Child(second->children, "RootNode"), nullptr);
    const int64_t sceneId = first->values.at(0).AsInt64();
    const int64_t subId = second->values.at(0).AsInt64();
    EXPECT_NE(sceneId, subId);

    const FbxFieldRecord* objects = Child(*read.records, "Objects");
    ASSERT_NE(objects, nullptr);
    int shelves = 0;
    for (const FbxFieldRecord& record : objects->children) {
        if (record.name != "Model") continue;
        if (record.values.at(1).Text().find("Shelf") != std::string_view::npos) {
            ++shelves;
            // Id, name and subtype are the three usual values; an object of a sub-document adds
            // the word "Doc" and that document's id, making five.
            ASSERT_EQ(record.values.size(), 5u);
            EXPECT_EQ(record.values[3].Text(), "Doc");
            EXPECT_EQ(record.values[4].AsInt64(), subId);
        } else {
            EXPECT_EQ(record.values.size(), 3u);
        }
    }
    // Exactly one, so the object is neither lost nor written once for each document that reaches
    // it.
    EXPECT_EQ(shelves, 1);
    bool linked = false;
    for (const FbxFieldRecord& c : Child(*read.records, "Connections")->children) {
        linked |= c.name == "C" && c.values.size() == 3 && c.values[0].Text() == "OO" &&
                  c.values[1].AsInt64() == subId && c.values[2].AsInt64() == sceneId;
    }
    EXPECT_TRUE(linked);
}

// The id table keys whole pointers: two addresses that share their low 32 bits are two objects.
TEST(FrameWriterIds, WholePointersAreKeys)
{
    if (sizeof(void*) < 8) GTEST_SKIP();
    FbxObjectIdTable ids;
    // These addresses hold no objects, so the table may use them as keys but must not look behind
    // them.
    const auto* root = reinterpret_cast<const FbxObject*>(uintptr_t{0x10});
    const auto* low = reinterpret_cast<const FbxObject*>(uintptr_t{0x0000000012345678});
    // Exactly 2^32 above low, so a key cut to 32 bits would give both the same id.
    const auto* high = reinterpret_cast<const FbxObject*>(uintptr_t{0x0000000112345678});
    ids.Reset(root);
    EXPECT_EQ(ids.IdOf(root), 0);
    // The first request for an unknown object hands out the next number; asking again returns the
    // same one, as the repeated call for low shows.
    EXPECT_EQ(ids.IdOf(low), 1);
    EXPECT_EQ(ids.IdOf(high), 2);
    EXPECT_EQ(ids.IdOf(low), 1);
    EXPECT_EQ(ids.Find(high), 2);
    // Null gives 0, the same id as the root, and uses up no number.
    EXPECT_EQ(ids.IdOf(nullptr), 0);
    ids.Reset(nullptr);
    // After Reset the earlier ids are gone, and Find answers -1 for an object it does not know.
    EXPECT_EQ(ids.Find(low), -1);
}

// A write into a caller's container leaves the writer's own file alone (no file of its own is needed).
TEST_F(FrameWriter, WriteBodyIntoACallersContainer)
{
    FbxScene* scene = MakeScene();
    FbxErrorState status;
    FbxFileWriter7 writer(*mManager, nullptr, 0, 0, &status);
    // The 1 goes with the version 7500 given to OpenForWrite, as in FileRecords.
    FbxFieldFile other(1, &status);
    const std::string path = mFolder.Disk("callers.fbx");
    ASSERT_TRUE(other.OpenForWrite(path.c_str(), &writer, 7500, false, false));
    EXPECT_TRUE(writer.WriteBody(scene, &other)) << status.GetMessage();
    EXPECT_FALSE(writer.HasOpenFile());
    EXPECT_EQ(writer.Impl().fieldFile, nullptr);
    // Whoever opened the container closes it; WriteBody leaves it open.
    ASSERT_TRUE(other.CloseFile());
    FbxScene* read = Import(path, nullptr);
    ASSERT_NE(read, nullptr);
    EXPECT_NE(read->FindNodeByName("Arm"), nullptr);
}

// The objects of a kind are gathered with instances after their sources whatever order the document lists them
// in; objects of one depth keep the document's order, also when chains share their sources.
TEST_F(FrameWriter, GatheringOrdersByInstanceDepth)
{
    FbxScene* scene = FbxScene::Create(mManager, "Depths");
    FbxObject* a = FbxNode::CreateIn(scene, "A");
    // A clone made with 1 here has its original as its instance source, as the check of c below
    // confirms. Depth counts the steps back to an object without a source: a and e are 0, b and f
    // are 1, c and d are 2.
    FbxObject* b = a->Clone(1, scene);
    FbxObject* c = b->Clone(1, scene);
    FbxObject* d = b->Clone(1, scene); // shares b and a with c
    FbxObject* e = FbxNode::CreateIn(scene, "E");
    FbxObject* f = e->Clone(1, scene);
    ASSERT_TRUE(b && c && d && f);
    ASSERT_EQ(c->GetInstanceSource(), b);
    // The document lists the deepest first, the sources last: c d f b a e.
    for (FbxObject* moved : {b, a, e}) {
        // Disconnecting and connecting again moves an object to the end. From a b c d e f, moving
        // b, then a, then e gives c d f b a e.
        scene->RootProperty().DisconnectSrcObject(moved);
        scene->RootProperty().ConnectSrcObject(moved);
    }
    FbxErrorState status;
    FbxFileWriter7 writer(*mManager, nullptr, 1, 0, &status);
    ASSERT_TRUE(writer.OpenFile(mFolder.Disk("depths.fbx").c_str()));
    std::vector<FbxObject*> list;
    // The root node is passed as the last argument and does not appear in the result, although it
    // is a node of the scene as well.
    writer.Impl().CollectObjectsOfClass(scene, FbxNode::StaticClassId(), list, scene->GetRootNode());
    // Depth 0 gives a, e; depth 1 gives f, b; depth 2 gives c, d. Inside each group the order is
    // that of the document, so f comes before b although b was created first.
    EXPECT_EQ(list, (std::vector<FbxObject*>{a, e, f, b, c, d}));
    writer.CloseFile();
}
