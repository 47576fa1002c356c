// The zip reader on archives made by tests/tools/zip_cases.py: the first readable file is chosen and imported,
// unsafe or oversized archives are refused before anything is written, and nothing is left on disk afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/zip/FbxFileReaderZip.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "support/FbxMemoryStream.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

using namespace Tessarine::fbx;

namespace {

// The length test must come first: the sizes are unsigned, so for a tail longer than the text the
// subtraction would wrap and compare would throw std::out_of_range.
bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Everything below the folder, recursively.
std::vector<std::string> ZipLeftovers(const std::string& folder)
{
    std::vector<std::string> found;
    // Folders are listed as well as files, so even an empty folder left behind counts as a
    // leftover. The iterator throws if the folder itself is missing, so callers pass one that
    // exists.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) found.push_back(entry.path());
    return found;
}

// The archives are made once for the whole suite, while each test gets its own temporary folder
// and manager. TearDown then applies the same checks after every test: working folder unchanged
// and nothing left behind.
class FbxZipReaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sCases = std::make_unique<TessTest::TempFolder>();
        const std::string script = TessTest::SourceDir() + "/tests/tools/zip_cases.py";
        // The exit status is only remembered here; SetUp turns a failure into a skip of each test.
        // Both paths are quoted because the command goes through a shell.
        sMade = TessTest::ShellStatus("python3 " + TessTest::ShellQuote(script) + " "
                                      + TessTest::ShellQuote(sCases->Disk()))
                == 0;
    }
    static void TearDownTestSuite() { sCases.reset(); }

    void SetUp() override
    {
        if (!sMade) GTEST_SKIP() << "python3 could not make the archives";
        mTemp.MakeFolder("tmp");
        // Extraction is directed into this test's own folder, so whatever remains in it must come
        // from this test.
        ASSERT_TRUE(FbxPathTools::SetTempFolder(mTemp.Disk("tmp").c_str()));
        mManager = FbxManager::Create();
        mStartFolder = std::filesystem::current_path();
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after SetUp has skipped, and then no manager was created
        // and there is nothing to check.
        if (!mManager) return;
        mManager->Destroy();
        // The setting is made through a static call and not through the manager, so destroying the
        // manager is not relied on to undo it.
        FbxPathTools::SetTempFolder(nullptr);
        EXPECT_EQ(std::filesystem::current_path(), mStartFolder);
        EXPECT_TRUE(ZipLeftovers(mTemp.Disk("tmp")).empty());
        // This path lies beside tmp, outside what ZipLeftovers walks, so a file written there
        // needs a check of its own.
        EXPECT_FALSE(mTemp.Exists("x.obj"));
    }

    static std::string Case(const char* name) { return sCases->Disk(name); }

    static std::unique_ptr<TessTest::TempFolder> sCases;
    static bool sMade;
    TessTest::TempFolder mTemp;
    FbxManager* mManager = nullptr;
    std::filesystem::path mStartFolder;
};

std::unique_ptr<TessTest::TempFolder> FbxZipReaderTest::sCases;
bool FbxZipReaderTest::sMade = false;

TEST_F(FbxZipReaderTest, ImportsTheFirstReadableFileThroughTheImporter)
{
    struct Row {
        const char* archive;
        bool opens;
        // Compared only when opens is true; the refused row leaves it empty.
        const char* chosenTail;
    } rows[] = {
        {"chosen.zip", true, "/files/models/tri.obj"},
        {"nested.zip", true, "/files/inner.zip"},
        {"nested3.zip", false, ""}, // a third level of archives is refused
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.archive);
        FbxImporter* importer = FbxImporter::Create(mManager, "");
        ASSERT_EQ(importer->OpenFile(Case(row.archive).c_str()), row.opens);
        if (row.opens) {
            // The cast also proves that the importer picked the zip reader for this archive.
            auto* reader = dynamic_cast<FbxFileReaderZip*>(importer->Reader());
            ASSERT_NE(reader, nullptr);
            EXPECT_TRUE(EndsWith(reader->GetChosenEntry(), row.chosenTail)) << reader->GetChosenEntry();
            // Searching backwards from position 0 can match only at position 0, so this tests for
            // a prefix; the rest of the folder's name is left open.
            EXPECT_EQ(reader->GetExtractionFolder().rfind(mTemp.Disk("tmp/fbxzip-"), 0), 0u);
            FbxScene* scene = FbxScene::Create(mManager, "scene");
            ASSERT_TRUE(importer->ImportInto(scene)) << importer->GetStatus().GetMessage();
            ASSERT_EQ(scene->GetRootNode()->GetChildCount(), 1);
        }
        importer->Destroy();
        // Checked after Destroy and for the refused archive too, so a failed open has to clean up
        // just as a finished import does.
        EXPECT_TRUE(ZipLeftovers(mTemp.Disk("tmp")).empty());
    }

    // The library's temporary folder in its own form (C:\...\tmp\, as it gives it by default) leads to the same
    // disk folder.
    ASSERT_TRUE(FbxPathTools::SetTempFolder(FbxPathTools::FromSystemPath(mTemp.Disk("tmp").c_str()).GetChars()));
    {
        FbxImporter* importer = FbxImporter::Create(mManager, "");
        EXPECT_TRUE(importer->OpenFile(Case("chosen.zip").c_str())) << importer->GetStatus().GetMessage();
        // A plain condition instead of an assertion, so the importer is still destroyed when the
        // open has failed.
        if (auto* reader = dynamic_cast<FbxFileReaderZip*>(importer->Reader())) {
            EXPECT_EQ(reader->GetExtractionFolder().rfind(mTemp.Disk("tmp/fbxzip-"), 0), 0u);
        }
        importer->Destroy();
    }

    // The same archive from memory; the entry folders and the text file are extracted as well.
    const std::vector<uint8_t> bytes = TessTest::ReadBytes(Case("chosen.zip"));
    FbxFileReaderZip reader(*mManager, 0);
    // The vector is declared before the reader and therefore outlives it, even when an assertion
    // leaves the test early.
    ASSERT_TRUE(reader.OpenMemory(bytes.data(), bytes.size()));
    ASSERT_EQ(reader.GetExtractedFiles().size(), 2u);
    EXPECT_TRUE(EndsWith(reader.GetExtractedFiles()[0], "/files/readme.txt"));
    // readme.txt comes first in the list and yet tri.obj is chosen, so position alone does not
    // decide.
    EXPECT_TRUE(EndsWith(reader.GetChosenEntry(), "/files/models/tri.obj"));
    // The bytes are read where they lie: the private folder holds the extracted entries and no copy of the archive.
    std::vector<std::string> top;
    for (const auto& entry : std::filesystem::directory_iterator(reader.GetExtractionFolder()))
        top.push_back(entry.path().filename().string());
    EXPECT_EQ(top, std::vector<std::string>{"files"});
    FbxScene* scene = FbxScene::Create(mManager, "memory");
    EXPECT_TRUE(reader.Read(scene)) << reader.GetStatus().GetMessage();
    EXPECT_TRUE(reader.CloseFile());
    EXPECT_FALSE(reader.HasOpenFile());

    // Through the importer from a stream, as the engine hands a model over.
    TessTest::FbxMemoryStream stream(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    FbxImporter* importer = FbxImporter::Create(mManager, "");
    // The stream is passed without a file name, so the reader is selected explicitly by its index
    // in the registry.
    const int zipReader = mManager->GetFormatRegistry()->FindReaderByExtension("zip");
    ASSERT_TRUE(importer->OpenStream(&stream, nullptr, zipReader, nullptr)) << importer->GetStatus().GetMessage();
    FbxScene* streamed = FbxScene::Create(mManager, "stream");
    ASSERT_TRUE(importer->ImportInto(streamed)) << importer->GetStatus().GetMessage();
    EXPECT_EQ(streamed->GetRootNode()->GetChildCount(), 1);
    importer->Destroy();
}

TEST_F(FbxZipReaderTest, RefusesUnsafeOrOversizedArchivesAndLeavesNothing)
{
    struct Row {
        const char* archive;
        uint64_t sizeLimit;
        bool opens;
        const char* readMessage; // after the open
    } rows[] = {
        {"dotdot.zip", FbxFileReaderZip::kDefaultSizeLimit, false, kZipNoContent},
        {"backdots.zip", FbxFileReaderZip::kDefaultSizeLimit, false, kZipNoContent},
        {"absolute.zip", FbxFileReaderZip::kDefaultSizeLimit, false, kZipNoContent},
        {"drive.zip", FbxFileReaderZip::kDefaultSizeLimit, false, kZipNoContent},
        {"big.zip", FbxFileReaderZip::kDefaultSizeLimit, false, kZipNoContent},
        {"declared.zip", FbxFileReaderZip::kDefaultSizeLimit, false, kZipNoContent},
        {"twokib.zip", 1024, false, kZipNoContent},
        {"twokib.zip", 4096, true, ""},
        {"badcrc.zip", FbxFileReaderZip::kDefaultSizeLimit, false, kZipNoContent},
        {"folders.zip", FbxFileReaderZip::kDefaultSizeLimit, false, kZipUnsupportedContent},
        {"text.zip", FbxFileReaderZip::kDefaultSizeLimit, false, kZipUnsupportedContent},
        {"empty.zip", FbxFileReaderZip::kDefaultSizeLimit, true, kZipUnsupportedContent},
    };
    for (const Row& row : rows) {
        // The limit is part of the trace because twokib.zip appears twice: refused at 1024, opened
        // at 4096.
        SCOPED_TRACE(std::string(row.archive) + " " + std::to_string(row.sizeLimit));
        {
            FbxErrorState status;
            FbxFileReaderZip reader(*mManager, 0, &status);
            // The limit has to be set before the open, since that is where an oversized archive is
            // refused.
            reader.SetSizeLimit(row.sizeLimit);
            EXPECT_EQ(reader.OpenFileName(Case(row.archive).c_str()), row.opens);
            // An archive that does not open says so.
            EXPECT_EQ(status.GetCode() == FbxErrorState::Success, row.opens) << status.GetMessage();
            FbxScene* scene = FbxScene::Create(mManager, "scene");
            // Read is called even after a refused open and must then fail with the row's message.
            // An empty message stands for success, which only twokib.zip at 4096 expects;
            // empty.zip opens but still cannot be read.
            EXPECT_EQ(reader.Read(scene), *row.readMessage == '\0');
            EXPECT_STREQ(status.GetMessage(), row.readMessage);
        }
        // The reader's block has ended, so its destructor has run; no row calls CloseFile, not
        // even the one that was read.
        EXPECT_TRUE(ZipLeftovers(mTemp.Disk("tmp")).empty());
    }

    FbxErrorState status;
    FbxFileReaderZip reader(*mManager, 0, &status);
    // This reader never opened anything, yet the missing scene is what gets reported, not the
    // missing content.
    EXPECT_FALSE(reader.Read(nullptr));
    EXPECT_STREQ(status.GetMessage(), kZipInvalidDocument);
    // A parent step is refused wherever it stands: a/../b.obj would still end inside the folder
    // but is rejected too. Backslashes separate names just as slashes do.
    for (const char* name : {"a/../../b", "a/../b.obj", "/etc/passwd", "\\x", "C:x", "a\\..\\..", ".."})
        EXPECT_FALSE(FbxFileReaderZip::IsConfinedName(name)) << name;
    // Two dots inside a longer name, as in dots..obj, are no parent step, so whole path components
    // must be compared, not substrings.
    for (const char* name : {"a/b.obj", "./a.obj", "a\\b.obj", "dots..obj"})
        EXPECT_TRUE(FbxFileReaderZip::IsConfinedName(name)) << name;
}

} // namespace
