// The exporter with a stand-in writer registered in code: the writer chosen by extension or index, what it is
// handed (options, version text, the exporter's status), a document exported and the file closed, and the errors
// of opening and exporting. Beside it, the writer base's own answers.

#include "sdk/fbx/writer/FbxExporter.h"

#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxStream.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxFileWriter.h"
#include "sdk/fbx/core/FbxPluginLoader.h"
#include "sdk/fbx/io/FbxProgressTracker.h"
#include "support/FbxMemoryStream.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace Tessarine::fbx;

namespace {

struct ExpWriterLog {
    int created = 0;
    int destroyed = 0;
    int closed = 0;
    int subIndex = -1;
    std::string version;
    FbxIOSettings* options = nullptr;
    FbxProgressTracker* progress = nullptr;
};
ExpWriterLog* gExpLog = nullptr;

// Writes the document's name into the file; position 1 of the plug-in writes no streams.
class ExpWriter : public FbxFileWriter {
public:
    ExpWriter(FbxManager& manager, FbxExporter* exporter, int subIndex, int writerId)
        : FbxFileWriter(manager, writerId, &exporter->GetStatus()), mSubIndex(subIndex)
    {
        ++gExpLog->created;
        gExpLog->subIndex = subIndex;
    }
    ~ExpWriter() override
    {
        if (mFile) std::fclose(mFile);
        ++gExpLog->destroyed;
    }
    bool OpenStream(FbxStream*, void*) override
    {
        mStreamOpen = true;
        return true;
    }
    bool OpenFile(const char* fileName) override
    {
        gExpLog->version = FileVersion().GetChars();
        gExpLog->options = OptionsObject();
        mFile = std::fopen(fileName, "wb");
        if (!mFile) GetStatus().SetError(FbxErrorState::UnknownError, "Unable to create file %s", fileName);
        return mFile != nullptr;
    }
    bool CloseFile() override
    {
        ++gExpLog->closed;
        if (mFile) std::fclose(mFile);
        mFile = nullptr;
        mStreamOpen = false;
        return true;
    }
    bool HasOpenFile() const override { return mFile != nullptr || mStreamOpen; }
    void ApplyDefaultOptions() override {}
    bool WriteDocument(FbxObject* document) override
    {
        if (!document) {
            GetStatus().SetError(FbxErrorState::UnknownError, "Invalid document handle");
            return false;
        }
        if (mFile) std::fputs(document->GetName(), mFile);
        return true;
    }
    bool PrepareScene(FbxObject*) override { return true; }
    bool RestoreScene(FbxObject*) override { return true; }
    bool AcceptsStreams() const override { return mSubIndex == 0; }
    void SetProgressTracker(FbxProgressTracker* tracker) override { gExpLog->progress = tracker; }

private:
    int mSubIndex;
    FILE* mFile = nullptr;
    bool mStreamOpen = false;
};

FbxFileWriter* ExpCreateWriter(FbxManager* manager, FbxExporter* exporter, int subIndex, int formatIndex)
{
    return new ExpWriter(*manager, exporter, subIndex, formatIndex);
}

void* ExpWriterInfo(int request, int position)
{
    static const char* const extensions[] = {"stw", "stwns", nullptr};
    static const char* const descriptions[] = {"Stand-in (*.stw)", "Stand-in without streams (*.stwns)", nullptr};
    static const char* const versions[] = {"STW2", "STW1", nullptr};
    if (request == FbxInfoExtensions) return const_cast<char**>(extensions);
    if (request == FbxInfoDescriptions) return const_cast<char**>(descriptions);
    if (request == FbxInfoVersions) return position == 0 ? const_cast<char**>(versions) : nullptr;
    return nullptr;
}

class ExpExporterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gExpLog = &log;
        manager = FbxManager::Create();
        ASSERT_NE(manager, nullptr);
        int count = 0;
        ASSERT_TRUE(manager->GetFormatRegistry()->RegisterWriters(ExpCreateWriter, ExpWriterInfo, stwIndex, count,
                                                                  nullptr, false));
        ASSERT_EQ(count, 2);
        exporter = FbxExporter::Create(manager, "");
        ASSERT_NE(exporter, nullptr);
        scene = FbxObject::Create(manager, "Cube scene");
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override
    {
        manager->Destroy();
        gExpLog = nullptr;
    }

    ExpWriterLog log;
    TessTest::TempFolder folder;
    FbxManager* manager = nullptr;
    FbxExporter* exporter = nullptr;
    FbxObject* scene = nullptr;
    int stwIndex = -1;
};

TEST_F(ExpExporterTest, OpensByExtensionExportsAndCloses)
{
    EXPECT_EQ(exporter->OptionsObject(), nullptr); // none until given
    FbxIOSettings* settings = FbxIOSettings::Create(manager, FbxIOSettings::kRootName);
    exporter->UseOptions(settings);

    const std::string path = folder.Disk("out.STW"); // extensions match in any letter case
    ASSERT_TRUE(exporter->OpenFile(path.c_str()));
    EXPECT_EQ(exporter->FormatIndex(), stwIndex);
    EXPECT_EQ(log.subIndex, 0);
    EXPECT_EQ(log.version, "STW2"); // the format's first version by default
    EXPECT_EQ(log.options, settings);
    ASSERT_NE(exporter->Writer(), nullptr);
    EXPECT_EQ(exporter->Writer()->GetWriterId(), stwIndex);

    FbxProgressTracker tracker;
    exporter->SetProgressTracker(&tracker);
    ASSERT_TRUE(exporter->Export(scene));
    EXPECT_EQ(log.progress, &tracker);
    EXPECT_EQ(exporter->GetStatus().GetCode(), FbxErrorState::Success);
    EXPECT_EQ(folder.Read("out.STW"), "Cube scene");
    EXPECT_EQ(log.closed, 1);
    EXPECT_EQ(log.destroyed, 1);
    EXPECT_EQ(exporter->Writer(), nullptr);
    EXPECT_NE(exporter->GetFileHeaderRecord(), nullptr);

    // A chosen version and a format index given explicitly.
    exporter->SetFileExportVersion("STW1");
    ASSERT_TRUE(exporter->OpenFile(folder.Disk("second.bin").c_str(), stwIndex));
    EXPECT_EQ(log.version, "STW1");
    ASSERT_TRUE(exporter->Export(scene));
}

TEST_F(ExpExporterTest, ErrorsOfOpeningAndExporting)
{
    struct OpenRow {
        const char* name;
        int formatIndex;
        const char* message;
    };
    const OpenRow rows[] = {
            {"", -1, "Uninitialized filename"},
            {"scene.stw", 999, "Unexpected file type"},
            {"missing-folder/x.stw", -1, "Unable to create file"},
    };
    for (const OpenRow& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = *row.name ? folder.Disk(row.name) : "";
        EXPECT_FALSE(exporter->OpenFile(path.c_str(), row.formatIndex));
        EXPECT_EQ(exporter->GetStatus().GetCode(), FbxErrorState::UnknownError);
        EXPECT_EQ(std::string(exporter->GetStatus().GetMessage()).rfind(row.message, 0), 0u)
                << exporter->GetStatus().GetMessage();
        EXPECT_EQ(exporter->Writer(), nullptr);
    }
    EXPECT_EQ(log.created, log.destroyed);

    // Export without an open file.
    EXPECT_FALSE(exporter->Export(scene));
    EXPECT_STREQ(exporter->GetStatus().GetMessage(), "File not opened");

    // A failed write still closes the file and drops the writer; the writer's reason stays.
    ASSERT_TRUE(exporter->OpenFile(folder.Disk("null.stw").c_str()));
    EXPECT_FALSE(exporter->Export(nullptr));
    EXPECT_STREQ(exporter->GetStatus().GetMessage(), "Invalid document handle");
    EXPECT_EQ(exporter->Writer(), nullptr);
    EXPECT_EQ(log.created, log.destroyed);

    // The nested FBX 5 write needs a container to write into.
    EXPECT_FALSE(exporter->WriteNestedFbx5(scene, nullptr));
    EXPECT_STREQ(exporter->GetStatus().GetMessage(), "File not created");
}

TEST_F(ExpExporterTest, StreamsOnlyForWritersThatWriteThem)
{
    TessTest::FbxMemoryStream own;
    own.SetWriterId(stwIndex);
    ASSERT_TRUE(exporter->OpenStream(&own, nullptr)); // the stream's own writer id
    EXPECT_EQ(exporter->FormatIndex(), stwIndex);
    EXPECT_TRUE(exporter->Export(scene));

    TessTest::FbxMemoryStream refused;
    refused.SetWriterId(stwIndex + 1);
    EXPECT_FALSE(exporter->OpenStream(&refused, nullptr));
    EXPECT_STREQ(exporter->GetStatus().GetMessage(), "Writer doesn't support streams");
    EXPECT_EQ(exporter->Writer(), nullptr);

    EXPECT_FALSE(exporter->OpenStream(nullptr, nullptr, stwIndex));
    EXPECT_STREQ(exporter->GetStatus().GetMessage(), "Uninitialized filename");
}

TEST_F(ExpExporterTest, WriterBaseAnswers)
{
    ExpWriter writer(*manager, exporter, 1, 5);
    FbxText names("kept");
    EXPECT_TRUE(writer.FileVersion().IsEmpty());
    EXPECT_EQ(writer.ResamplingRate(), 0.0);
    EXPECT_EQ(writer.FindSkeletonRoot(scene), nullptr);
    EXPECT_TRUE(writer.CheckNodeNames(scene, names));
    EXPECT_EQ(names, "kept");
    EXPECT_TRUE(writer.WriteObjectProperties(scene));
    EXPECT_EQ(writer.OptionsObject(), nullptr);
    // Without plug-ins in the manager nothing is handed over and no parameter object is left.
    const int objects = manager->ObjectCount();
    writer.NotifyPluginsBegin(scene);
    EXPECT_EQ(writer.WritePluginParameters(nullptr, true), 0);
    writer.NotifyPluginsEnd(scene);
    EXPECT_EQ(manager->ObjectCount(), objects);
    // The status is the exporter's.
    writer.GetStatus().SetCode(FbxErrorState::InvalidFile);
    EXPECT_EQ(exporter->GetStatus().GetCode(), FbxErrorState::InvalidFile);
}

TEST(ExpNameChecks, NamesWithBlanksAreListed)
{
    const char* const names[] = {"Hip", "Left Knee", "Foot\tL", "Toe\n", nullptr, "", "Spine_1"};
    FbxText out;
    EXPECT_FALSE(FbxFileWriter::AppendNamesWithBlanks(names, 7, out));
    EXPECT_EQ(out, "\n    Left Knee\n    Foot\tL\n    Toe\n");
    FbxText clean("kept");
    EXPECT_TRUE(FbxFileWriter::AppendNamesWithBlanks(names, 1, clean));
    EXPECT_EQ(clean, "kept");
}

// Writes its object's name as a "P" field of the container it is given.
class ExpRecordWriter : public ExpWriter {
public:
    ExpRecordWriter(FbxManager& manager, FbxExporter* exporter, FbxFieldFile& container)
        : ExpWriter(manager, exporter, 0, 0), mContainer(container)
    {
    }
    bool WriteObjectProperties(FbxObject* object) override
    {
        mContainer.FieldWriteStringField("P", object ? object->GetName() : "none");
        return true;
    }

private:
    FbxFieldFile& mContainer;
};

TEST_F(ExpExporterTest, PluginParameterRecordsReadBack)
{
    const FbxPluginDescriptor descriptor{"alpha", "1.0", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    const FbxPlugin plugin(descriptor);
    FbxObject* parameters = FbxObject::Create(manager, "alpha Parameters");
    ASSERT_NE(parameters, nullptr);
    struct RecordRow {
        bool binary;
        bool withId;
    };
    for (const RecordRow row : {RecordRow{true, true}, RecordRow{true, false}, RecordRow{false, true}}) {
        SCOPED_TRACE(testing::Message() << "binary " << row.binary << " id " << row.withId);
        const std::string path = folder.Disk("plugin.fbx");
        {
            FbxFieldFile container(0, nullptr);
            ASSERT_TRUE(container.OpenForWrite(path.c_str(), nullptr, 7400, row.binary, false));
            ExpRecordWriter writer(*manager, exporter, container);
            writer.WritePluginParameterRecord(container, plugin, parameters, row.withId);
            EXPECT_EQ(writer.WritePluginParameters(&container, row.withId), 0); // the manager holds none
            ASSERT_TRUE(container.CloseFile());
        }
        FbxFieldFile reader(0, nullptr);
        ASSERT_TRUE(reader.OpenFile(path.c_str(), nullptr, nullptr));
        ASSERT_TRUE(reader.OpenProject());
        ASSERT_TRUE(reader.FieldReadBegin("PluginParameters"));
        if (row.withId) {
            EXPECT_EQ(uint64_t(reader.FieldReadInt64()), parameters->GetUniqueId());
        }
        EXPECT_STREQ(reader.FieldReadText(), "PluginParameters::alpha");
        EXPECT_STREQ(reader.FieldReadText(), "1.0");
        ASSERT_TRUE(reader.FieldReadBlockBegin());
        EXPECT_STREQ(reader.FieldReadTextField("P", ""), "alpha Parameters");
        reader.FieldReadBlockEnd();
        reader.FieldReadEnd();
        EXPECT_FALSE(reader.FieldReadBegin("PluginParameters"));
    }
}

} // namespace
