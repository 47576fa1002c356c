// The importer over a stand-in reader registered in code and over one loaded from a plug-in library: opening by
// extension, by stream and on a file object, what the reader reports, the version check, the failures and their
// messages, takes, reuse of the open reader by later imports, non-blocking imports polled to their end, and the
// importer's own IO settings.

#include "sdk/fbx/core/FbxFileAccess.h"
#include "sdk/fbx/io/FbxFileReader.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxStream.h"
#include "sdk/fbx/core/FbxTakeRecord.h"

#include "FbxTestPlugin.h"
#include "support/FbxMemoryStream.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// What the stand-in readers did, over all readers of a test.
struct ImpLog {
    // Counted in Parse, so a reader whose file cannot be opened adds nothing here although its
    // destructor still adds to destroyed. The three counters are atomic because a non-blocking
    // import runs the reader on another thread.
    std::atomic<int> opens{0};
    std::atomic<int> reads{0};
    std::atomic<int> destroyed{0};
    // The remaining fields are plain, not atomic. Read appends to documents on whichever thread
    // runs it, so a test may look at that list only once no import is running.
    int lastFlags = -1;
    int lastSubIndex = -1;
    void* lastStreamData = nullptr;
    std::vector<FbxObject*> documents;
};

// Points at the running fixture's log. It is set before the manager exists and cleared after the
// manager is destroyed, because reader destructors write through it.
ImpLog* gImpLog = nullptr;

// A reader of small text files: "version M m r", "take NAME", "delay MS", "fail-read", "creator TEXT".
class ImpReader : public FbxFileReader {
public:
    // The sub-index is only logged, so a test can tell which position of a registration was asked
    // for. The stream ability is fixed here for the reader's lifetime.
    ImpReader(FbxManager& manager, int readerId, int subIndex, bool streams)
        : FbxFileReader(manager, readerId), mStreams(streams)
    {
        if (gImpLog) gImpLog->lastSubIndex = subIndex;
    }
    ~ImpReader() override
    {
        // The records were allocated by GetReadOptions and belong to this reader, so they have to
        // go before the list does.
        mTakes.DeleteAll();
        if (gImpLog) ++gImpLog->destroyed;
    }

    // Hands out what Parse found. All three numbers stay 0 when the content has no "version" word.
    void QueryFileVersion(int& major, int& minor, int& revision) override
    {
        major = mMajor;
        minor = mMinor;
        revision = mRevision;
    }
    bool OpenFileObject(FbxFileAccess* file) override
    {
        // This open, like the one on a stream, collects the whole input in pieces of up to 256
        // bytes until a read returns 0. The pieces are appended by length, so they need no
        // terminator.
        std::string content;
        char buffer[256];
        size_t n;
        while ((n = file->Read(buffer, sizeof(buffer))) > 0) content.append(buffer, n);
        return Parse(content);
    }
    bool OpenFileWithOptions(const char* fileName, int flags) override
    {
        // Logged before the file is touched, so the flags are visible even when the open fails.
        if (gImpLog) gImpLog->lastFlags = flags;
        std::ifstream in(fileName, std::ios::binary);
        if (!in) {
            // The error goes into the reader's own status. The importer has to copy it, since the
            // reader is gone once the open has failed.
            GetStatus().SetError(FbxErrorState::InvalidFile, "cannot open %s", fileName);
            return false;
        }
        std::stringstream content;
        content << in.rdbuf();
        return Parse(content.str());
    }
    bool OpenStream(FbxStream* stream, void* streamData) override
    {
        // The caller's pointer is recorded and never dereferenced, so a test may pass the address
        // of anything.
        if (gImpLog) gImpLog->lastStreamData = streamData;
        std::string content;
        char buffer[256];
        size_t n;
        while ((n = stream->Read(buffer, sizeof(buffer))) > 0) content.append(buffer, n);
        return Parse(content);
    }
    // Turns the names gathered by Parse into take records. Names and records are kept apart so
    // that this can run again on an open reader.
    bool GetReadOptions(bool) override
    {
        // Without this a second call would append to the first call's records: a file with two
        // takes would then list four.
        mTakes.DeleteAll();
        for (const std::string& name : mTakeNames) {
            // Each record is built by placement new in a block from MemAllocate. The list holds
            // plain pointers, so it is DeleteAll, here or in the destructor, that ends them.
            void* block = MemAllocate(sizeof(FbxTakeRecord));
            auto* take = ::new (block) FbxTakeRecord();
            take->name = name.c_str();
            mTakes.Add(take);
        }
        return true;
    }
    bool Read(FbxObject* document) override
    {
        // The wait comes before the count, so reads goes up only after the delay has passed. The
        // destroy test relies on this to prove that the worker was waited for.
        if (mDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(mDelayMs));
        if (gImpLog) {
            ++gImpLog->reads;
            gImpLog->documents.push_back(document);
        }
        // Tested after the log entry, so a failing read still counts as a read and still records
        // its document.
        if (mFailRead) {
            GetStatus().SetError(FbxErrorState::MalformedScene, "bad scene");
            return false;
        }
        return true;
    }
    bool QueryAxisAndUnit(FbxFileAxisConvention* axes, FbxFileUnitScale* unit) override
    {
        // Both outputs are required. With either one null nothing is written, not even to the
        // other.
        if (!axes || !unit) return false;
        *axes = FbxFileAxisConvention{2, 1, 1, -1, 0, 1};
        *unit = FbxFileUnitScale{2.54, 1.0};
        return true;
    }
    bool QueryStatistics(FbxObjectStatistics* statistics) override
    {
        // Clearing first makes the result independent of what the caller's object held. The order
        // of adding matters: "Mesh" is expected at index 1.
        statistics->Clear();
        statistics->AddItem("Model", 3);
        statistics->AddItem("Mesh", 2);
        return true;
    }
    bool QueryTimeMode(int32_t& timeMode) override
    {
        timeMode = 6;
        return true;
    }
    // Gives out the reader's own list, which GetReadOptions empties and refills. Pointers taken
    // from it do not outlast that call or the reader.
    FbxDynArray<FbxTakeRecord*>* HeaderTakeList() override { return &mTakes; }
    bool QueryHeaderFields(FbxText& text1, FbxText& text2, uint64_t& value1, uint64_t& value2) override
    {
        // A file without a "creator" word has no header fields, and the four outputs are left as
        // they were.
        if (mCreator.empty()) return false;
        text1 = mCreator.c_str();
        text2 = "mode";
        value1 = 640;
        value2 = 480;
        return true;
    }
    bool AcceptsStreams() const override { return mStreams; }

    FbxDynArray<FbxTakeRecord*>& Takes() { return mTakes; }

private:
    // Reads the content as words split at white space, so line breaks mean nothing and unknown
    // words are skipped. "version 7 5 0 take Walk take Run" gives version 7.5.0 and two names. It
    // never reports failure; a "version" not followed by numbers merely ends the loop.
    bool Parse(const std::string& content)
    {
        if (gImpLog) ++gImpLog->opens;
        std::istringstream lines(content);
        std::string word;
        while (lines >> word) {
            if (word == "version") {
                lines >> mMajor >> mMinor >> mRevision;
            } else if (word == "take") {
                std::string name;
                lines >> name;
                // Names are appended and never cleared, which relies on a reader being opened once
                // only.
                mTakeNames.push_back(name);
            } else if (word == "delay") {
                lines >> mDelayMs;
            } else if (word == "fail-read") {
                mFailRead = true;
            } else if (word == "creator") {
                // Takes a single word, so a creator name containing a space would lose everything
                // after its first word.
                lines >> mCreator;
            }
        }
        return true;
    }

    bool mStreams;
    int mMajor = 0;
    int mMinor = 0;
    int mRevision = 0;
    // Milliseconds that Read sleeps, used to keep an import running long enough to be polled.
    int mDelayMs = 0;
    bool mFailRead = false;
    std::string mCreator;
    // The names as parsed. mTakes holds the records made from them and stays empty until
    // GetReadOptions has run.
    std::vector<std::string> mTakeNames;
    FbxDynArray<FbxTakeRecord*> mTakes;
};

// The two numbers differ: subIndex is the position within one registration, while formatIndex is
// the place in the registry and becomes the reader's id. For "impns" the tests see position 1 and
// registry index impIndex + 1.
FbxFileReader* ImpCreateReader(FbxManager* manager, FbxImporter*, int subIndex, int formatIndex)
{
    // Position 1 of the plug-in reads no streams.
    return new ImpReader(*manager, formatIndex, subIndex, subIndex != 1);
}

// Its address is the "yes" to the question whether a format is FBX, and a null pointer is the
// "no". It is not const because the answer travels as a plain void pointer.
uint8_t gImpFbxByte = 1;

// Three formats: "imp" and "impns" are FBX formats, "impraw" is not.
void* ImpReaderInfo(int request, int position)
{
    // Both lists are static because their addresses are returned, and each ends with a null entry.
    // They run in parallel: a description has to stand at the same position as its extension.
    static const char* const extensions[] = {"imp", "impns", "impraw", nullptr};
    static const char* const descriptions[] = {"Stand-in (*.imp)", "Stand-in without streams (*.impns)",
                                               "Stand-in raw (*.impraw)", nullptr};
    if (request == FbxInfoExtensions) return const_cast<char**>(extensions);
    if (request == FbxInfoDescriptions) return const_cast<char**>(descriptions);
    // Positions 0 and 1 answer yes and position 2, "impraw", answers no. That is what lets a
    // version 8 "impraw" file open where an "imp" file is refused.
    if (request == FbxInfoIsFbx) return position < 2 ? &gImpFbxByte : nullptr;
    return nullptr;
}

// Adds a current-take option under the Fbx import group, with "Run" as its default.
void ImpFillOptions(FbxIOSettings& settings)
{
    const FbxValueType& text = *FbxManager::GetDataTypeFromName("KString");
    FbxObjectProperty fbx = settings.FindOption("Import|AdvOptGrp|FileFormat|Fbx");
    // The group is created only when the settings do not have it yet; otherwise the option joins
    // the existing one.
    if (!fbx.IsValid()) fbx = settings.AddGroup(settings.FindOption("Import|AdvOptGrp|FileFormat"), "Fbx", text);
    const FbxText take("Run");
    settings.AddOption(fbx, "Current_Take_Name", text, "Current take", &take);
}

class ImpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to precede the creation of readers, which log from their constructor on.
        gImpLog = &log;
        manager = FbxManager::Create();
        ASSERT_NE(manager, nullptr);
        int count = 0;
        ASSERT_TRUE(manager->GetFormatRegistry()->RegisterReaders(ImpCreateReader, ImpReaderInfo, impIndex, count,
                                                                  ImpFillOptions, false));
        ASSERT_EQ(count, 3);
        importer = FbxImporter::Create(manager, "");
        ASSERT_NE(importer, nullptr);
        scene = FbxObject::Create(manager, "scene");
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override
    {
        // The order matters: readers that end with the manager still count themselves in the log,
        // so the pointer is cleared afterwards.
        manager->Destroy();
        gImpLog = nullptr;
    }

    // Writes the file and returns its path on disk, so a call can stand directly as the argument
    // of an open.
    std::string File(const std::string& name, const std::string& content) const
    {
        folder.Write(name, content);
        return folder.Disk(name);
    }

    ImpLog log;
    TessTest::TempFolder folder;
    FbxManager* manager = nullptr;
    FbxImporter* importer = nullptr;
    FbxObject* scene = nullptr;
    // Registry index of "imp"; "impns" and "impraw" follow at the next two.
    int impIndex = -1;
};

TEST_F(ImpTest, OpensByExtensionAndKeepsWhatTheReaderReports)
{
    // The upper-case extension is deliberate: it must still find the format registered as "imp".
    const std::string path = File("walk.IMP", "version 7 5 0 creator Tess");
    ASSERT_TRUE(importer->OpenFile(path.c_str()));
    EXPECT_EQ(importer->GetStatus().GetCode(), 0);
    EXPECT_EQ(importer->FormatIndex(), impIndex);
    EXPECT_TRUE(importer->ReadsFbxFormat());
    EXPECT_FALSE(importer->HasNativeExtension());
    EXPECT_STREQ(importer->FileName().GetChars(), path.c_str());
    // The open flags are two bits. Untouched, bit 0 is off and bit 1 is on, which gives 2; the
    // switches set further down reverse both and give 1.
    EXPECT_EQ(log.lastFlags, 2);
    EXPECT_EQ(log.lastSubIndex, 0);
    ASSERT_NE(importer->Reader(), nullptr);
    EXPECT_EQ(importer->Reader()->GetReaderId(), impIndex);

    int major = 0, minor = 0, revision = 0;
    importer->FileVersion(major, minor, revision);
    EXPECT_EQ(major * 100 + minor * 10 + revision, 750);
    FbxFileAxisConvention axes;
    FbxFileUnitScale unit;
    // One missing output makes the whole query fail, although the other pointer is good.
    EXPECT_FALSE(importer->AxisAndUnits(&axes, nullptr));
    ASSERT_TRUE(importer->AxisAndUnits(&axes, &unit));
    EXPECT_EQ(axes, (FbxFileAxisConvention{2, 1, 1, -1, 0, 1}));
    EXPECT_DOUBLE_EQ(unit.centimetres, 2.54);
    int32_t timeMode = 0;
    ASSERT_TRUE(importer->FrameRate(timeMode));
    EXPECT_EQ(timeMode, 6);
    FbxObjectStatistics statistics;
    ASSERT_TRUE(importer->ObjectStatistics(&statistics));
    FbxText item;
    int count = 0;
    ASSERT_EQ(statistics.GetCount(), 2);
    ASSERT_TRUE(statistics.GetItem(1, item, count));
    EXPECT_STREQ(item.GetChars(), "Mesh");
    EXPECT_EQ(count, 2);
    FbxText creator;
    uint64_t width = 0;
    // Unlike the axis query, the header query accepts null for outputs the caller does not want.
    ASSERT_TRUE(importer->HeaderInfo(&creator, nullptr, &width, nullptr));
    EXPECT_STREQ(creator.GetChars(), "Tess");
    EXPECT_EQ(width, 640u);

    // The open switches make the mode; a reset forgets everything the reader reported.
    importer->SetReaderOpenBit0(true);
    importer->SetReaderOpenBit1(false);
    ASSERT_TRUE(importer->OpenFile(path.c_str(), impIndex));
    EXPECT_EQ(log.lastFlags, 1);
    importer->Reset();
    EXPECT_EQ(importer->Reader(), nullptr);
    EXPECT_FALSE(importer->FrameRate(timeMode));
    EXPECT_FALSE(importer->HeaderInfo(&creator, nullptr, nullptr, nullptr));
    EXPECT_TRUE(importer->FileName().IsEmpty());
    // Two opens made two readers: the second open ended the first reader, and the reset ended the
    // second.
    EXPECT_EQ(log.destroyed.load(), 2);
}

struct ImpOpenCase {
    const char* name; // file name in the folder; "" opens the empty name
    // May be null only beside an empty name, where no file is written.
    const char* content;
    bool ok;
    int code;
    const char* message;
    // Not always the number in the file: a file that says 3 is reported as 5. A refused version 8
    // is still reported as 8, although its reader is gone.
    int reportedMajor; // FileVersion's major after the open
};

TEST_F(ImpTest, OpenOutcomesAndVersionCheck)
{
    // One importer runs through all rows, so their order adds to the test. The row expecting major
    // 0 after the version 8 "impraw" file shows that a new open drops the previous version.
    const ImpOpenCase cases[] = {
            {"v7.imp", "version 7 1 0", true, 0, "", 7},
            {"v8.imp", "version 8 0 0", false, 6, "FBX File version 8 is not supported in this product", 8},
            {"v3.imp", "version 3 0 0", true, 0, "", 5},
            // Not an FBX format: any version opens.
            {"v8.impraw", "version 8 0 0", true, 0, "", 8},
            // Unknown extensions and the native one go to the built-in FBX reader, which finds no FBX file: its
            // status is copied.
            {"none.zzz", "version 7 0 0", false, 7,
             "File is corrupted none.zzz: line 1 (byte 0): a value outside a field", 0},
            {"scene.FBX", "version 7 0 0", false, 7,
             "File is corrupted scene.FBX: line 1 (byte 0): a value outside a field", 0},
            {"noextension", "version 7 0 0", false, 7,
             "File is corrupted noextension: line 1 (byte 0): a value outside a field", 0},
            {"", nullptr, false, 1, "Uninitialized filename", 0},
    };
    for (const ImpOpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty name skips the write, which also keeps the null content from being turned into
        // a string.
        const std::string path = *c.name ? File(c.name, c.content) : std::string();
        EXPECT_EQ(importer->OpenFile(path.c_str()), c.ok);
        EXPECT_EQ(importer->GetStatus().GetCode(), c.code);
        EXPECT_STREQ(importer->GetStatus().GetMessage(), c.message);
        EXPECT_EQ(importer->Reader() != nullptr, c.ok);
        int major = 0, minor = 0, revision = 0;
        importer->FileVersion(major, minor, revision);
        EXPECT_EQ(major, c.reportedMajor);
    }
    // The result is ignored on purpose: the file is empty, and only the extension, matched
    // regardless of case, matters to the next check.
    importer->OpenFile(File("scene.FBX", "").c_str());
    EXPECT_TRUE(importer->HasNativeExtension());

    // The reader's own failure is copied.
    EXPECT_FALSE(importer->OpenFile(folder.Disk("missing.imp").c_str()));
    EXPECT_EQ(importer->GetStatus().GetCode(), FbxErrorState::InvalidFile);
    EXPECT_EQ(std::string(importer->GetStatus().GetMessage()), "cannot open " + folder.Disk("missing.imp"));
    EXPECT_EQ(importer->Reader(), nullptr);
    // Four rows reached Parse, so opens is 4. Their four readers and the one made for the missing
    // file, which never got to Parse, have all ended, so destroyed is 5.
    EXPECT_EQ(log.destroyed.load(), log.opens.load() + 1);
}

TEST_F(ImpTest, OpensStreams)
{
    int data = 0;
    TessTest::FbxMemoryStream stream("version 7 0 0 take Walk");
    // The id carried by the stream selects the reader, since the open below passes no format
    // index.
    stream.SetReaderId(impIndex);
    ASSERT_TRUE(importer->OpenStream(&stream, &data));
    EXPECT_EQ(log.lastStreamData, &data);
    EXPECT_EQ(importer->Stream(), &stream);
    EXPECT_EQ(importer->StreamData(), &data);
    EXPECT_EQ(importer->TakeCount(), 1);
    ASSERT_TRUE(importer->ImportInto(scene));

    // Here the format index argument has to do the selecting. The version check applies to streams
    // as well, and a refused stream is not kept.
    TessTest::FbxMemoryStream newer("version 8 0 0"); // no reader id
    EXPECT_FALSE(importer->OpenStream(&newer, nullptr, impIndex));
    EXPECT_EQ(importer->GetStatus().GetCode(), 6);
    EXPECT_EQ(importer->Stream(), nullptr);

    // With neither an id on the stream nor an index argument there is nothing to choose a reader
    // by.
    EXPECT_FALSE(importer->OpenStream(&newer, nullptr));
    EXPECT_STREQ(importer->GetStatus().GetMessage(), "Unexpected file type");
    EXPECT_FALSE(importer->OpenStream(nullptr, nullptr, impIndex));
    EXPECT_STREQ(importer->GetStatus().GetMessage(), "Uninitialized filename");
    // A reader without stream support is kept, unopened.
    EXPECT_FALSE(importer->OpenStream(&stream, nullptr, impIndex + 1));
    EXPECT_STREQ(importer->GetStatus().GetMessage(), "Reader doesn't support streams");
    // This differs from a refused version or a failed file open, after which no reader is left.
    EXPECT_NE(importer->Reader(), nullptr);
}

TEST_F(ImpTest, TakesAreCopiedFromTheReader)
{
    // Without an input the take getters answer empty.
    EXPECT_EQ(importer->TakeCount(), 0);
    EXPECT_STREQ(importer->GetStatus().GetMessage(), "Uninitialized filename");
    EXPECT_EQ(importer->TakeAt(0), nullptr);

    ASSERT_TRUE(importer->OpenFile(File("takes.imp", "version 7 5 0 take Walk take Run").c_str()));
    ASSERT_EQ(importer->TakeCount(), 2);
    ASSERT_NE(importer->TakeAt(1), nullptr);
    EXPECT_STREQ(importer->TakeAt(1)->name.GetChars(), "Run");
    // An index equal to the count and a negative one both give null, so callers may probe without
    // checking the range first.
    EXPECT_EQ(importer->TakeAt(2), nullptr);
    EXPECT_EQ(importer->TakeAt(-1), nullptr);
    // The cast holds because ImpCreateReader made this reader. It gives access to the reader's own
    // list, to show that the importer's records are separate objects.
    auto* reader = static_cast<ImpReader*>(importer->Reader());
    EXPECT_NE(importer->TakeAt(0), reader->Takes()[0]);
    FbxText current;
    importer->CurrentTakeName(current);
    // "Run" is the second take in the file and also the default set by ImpFillOptions, so an
    // answer that just picked the first take would fail.
    EXPECT_STREQ(current.GetChars(), "Run");
    EXPECT_EQ(importer->SceneInfo(), nullptr);
    EXPECT_TRUE(importer->PrepareReadOptions(false));
    // Preparing the options again must not double the list.
    EXPECT_EQ(importer->TakeCount(), 2);

    importer->Reset();
    // Starts non-empty so that the check proves the call clears the text rather than leaving it
    // alone.
    FbxText after("x");
    importer->CurrentTakeName(after);
    EXPECT_TRUE(after.IsEmpty());
}

TEST_F(ImpTest, ImportsReuseTheOpenReader)
{
    ASSERT_TRUE(importer->OpenFile(File("two.imp", "version 7 5 0").c_str()));
    FbxObject* second = FbxObject::Create(manager, "second");
    ASSERT_TRUE(importer->ImportInto(scene));
    ASSERT_TRUE(importer->ImportInto(second));
    // Two imports but one parse: the second import went to the reader that was already open.
    EXPECT_EQ(log.opens.load(), 1);
    EXPECT_EQ(log.reads.load(), 2);
    EXPECT_EQ(log.documents, (std::vector<FbxObject*>{scene, second}));

    // A failed read copies the reader's status; the reader stays open.
    ASSERT_TRUE(importer->OpenFile(File("bad.imp", "version 7 5 0 fail-read").c_str()));
    EXPECT_FALSE(importer->ImportInto(scene));
    EXPECT_EQ(importer->GetStatus().GetCode(), FbxErrorState::MalformedScene);
    EXPECT_STREQ(importer->GetStatus().GetMessage(), "bad scene");
    EXPECT_NE(importer->Reader(), nullptr);

    // Importing without an open reader opens it from the file name kept by the last open.
    importer->CloseReader();
    ASSERT_TRUE(importer->OpenFile(File("later.imp", "version 7 5 0").c_str()));
    importer->CloseReader();
    EXPECT_TRUE(importer->ImportInto(scene));
    // The parses are two.imp, bad.imp, later.imp, and later.imp once more when the import found no
    // open reader.
    EXPECT_EQ(log.opens.load(), 4);
}

TEST_F(ImpTest, NonBlockingImportPolledToItsEnd)
{
    // The 40 ms sleep in the reader, against a poll every 2 ms, leaves time to see the import
    // still running.
    ASSERT_TRUE(importer->OpenFile(File("slow.imp", "version 7 5 0 delay 40").c_str()));
    ASSERT_TRUE(importer->ImportInto(scene, true));
    bool result = false;
    EXPECT_TRUE(importer->PollImportThread(result));
    // Nothing else starts while the worker runs.
    EXPECT_FALSE(importer->ImportInto(scene, true));
    int polls = 0;
    while (importer->PollImportThread(result)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ++polls;
    }
    EXPECT_GT(polls, 0);
    EXPECT_TRUE(result);
    // Still 1, so the import refused above never reached the reader.
    EXPECT_EQ(log.reads.load(), 1);
    EXPECT_EQ(importer->GetStatus().GetCode(), 0);
    // Polled once more: no worker, the result untouched.
    result = false;
    EXPECT_FALSE(importer->PollImportThread(result));
    EXPECT_FALSE(result);

    // A failing worker's outcome.
    ASSERT_TRUE(importer->OpenFile(File("slowbad.imp", "version 7 5 0 delay 5 fail-read").c_str()));
    ASSERT_TRUE(importer->ImportInto(scene, true));
    // Set to the opposite of the expected outcome, so the false has to come from the finished
    // worker.
    result = true;
    while (importer->PollImportThread(result)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(result);
    EXPECT_EQ(importer->GetStatus().GetCode(), FbxErrorState::MalformedScene);

    // Destroying the importer during an import waits for the worker before the reader goes.
    ASSERT_TRUE(importer->OpenFile(File("slow2.imp", "version 7 5 0 delay 20").c_str()));
    ASSERT_TRUE(importer->ImportInto(scene, true));
    importer->Destroy();
    importer = nullptr;
    // The three reads are slow, slowbad and slow2. The last is counted only after its 20 ms sleep,
    // so 3 is reached here only if Destroy waited.
    EXPECT_EQ(log.reads.load(), 3);
    EXPECT_EQ(log.destroyed.load(), 3);
}

TEST_F(ImpTest, OwnSettingsGoWithTheImporterTheCallersStay)
{
    const std::string path = File("opt.imp", "version 7 5 0");
    ASSERT_TRUE(importer->OpenFile(path.c_str()));
    // Nobody supplied settings, so the importer has made its own, and they are not marked
    // external.
    FbxIOSettings* own = importer->IOSettingsObject();
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(importer->IOSettingsAreExternal());
    EXPECT_STREQ(own->GetName(), "IOSRoot");
    ASSERT_NE(importer->Reader(), nullptr);
    EXPECT_EQ(importer->Reader()->IOSettingsObject(), own); // the reader reads with the importer's settings
    // A second open keeps the importer's own settings.
    ASSERT_TRUE(importer->OpenFile(path.c_str()));
    EXPECT_EQ(importer->IOSettingsObject(), own);
    const int withOwn = manager->ObjectCount();
    importer->Destroy();
    // The importer and its own settings go together, which makes two objects.
    EXPECT_EQ(manager->ObjectCount(), withOwn - 2);

    FbxIOSettings* mine = FbxIOSettings::Create(manager, "mine");
    FbxImporter* second = FbxImporter::Create(manager, "second");
    ASSERT_TRUE(second->OpenFile(path.c_str(), -1, mine));
    EXPECT_EQ(second->IOSettingsObject(), mine);
    EXPECT_EQ(second->Reader()->IOSettingsObject(), mine);
    EXPECT_TRUE(second->IOSettingsAreExternal());
    // Forgetting the caller's settings, then keeping none: the open reader follows.
    second->SetIOSettings(nullptr, true);
    // Passing true with a null pointer means staying without settings: asking for them does not
    // create any. Passing false, as below, lets the importer make new ones.
    EXPECT_EQ(second->IOSettingsObject(), nullptr);
    EXPECT_EQ(second->Reader()->IOSettingsObject(), nullptr);
    second->SetIOSettings(nullptr, false);
    FbxIOSettings* made = second->IOSettingsObject();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(second->Reader()->IOSettingsObject(), made);
    const int withMade = manager->ObjectCount();
    second->SetIOSettings(nullptr, true);
    EXPECT_EQ(second->IOSettingsObject(), nullptr);
    // The settings the importer made itself end when it is told to forget them, whereas the
    // caller's object was only let go.
    EXPECT_EQ(manager->ObjectCount(), withMade - 1);
    second->AdoptIOSettings(mine);
    // The caller's settings outlive the importer even after AdoptIOSettings, so the reads of mine
    // below are valid.
    second->Destroy();
    EXPECT_STREQ(mine->GetName(), "mine");
    EXPECT_TRUE(mine->FindOption("Import|IncludeGrp|Animation").GetBool());

    // Own settings destroyed from outside are forgotten; destroying everything in any order ends each object once.
    FbxImporter* third = FbxImporter::Create(manager, "third");
    ASSERT_TRUE(third->OpenFile(path.c_str()));
    third->IOSettingsObject()->Destroy();
    EXPECT_EQ(third->IOSettingsObject(), nullptr);
    // The open reader held the same pointer as the importer, so it must forget the destroyed
    // settings too.
    EXPECT_EQ(third->Reader()->IOSettingsObject(), nullptr);
    third->SetIOSettings(nullptr);
    // Leaving out the second argument behaves like false: settings are made again.
    ASSERT_NE(third->IOSettingsObject(), nullptr);
    // This also ends mine and the fixture's scene, so their pointers must not be used from here
    // on; TearDown touches only the manager.
    manager->DestroyAllExceptSystem();
    EXPECT_EQ(manager->ObjectCount(), 0);
}

TEST_F(ImpTest, OpensFileObjectsWithTheFirstReader)
{
    // A reader for "fbx" that takes the place of the built-in entry at index 0.
    static const auto info = [](int request, int position) -> void* {
        // Static for the same reason as in ImpReaderInfo: the registry receives their addresses.
        // The lambda captures nothing, so it converts to the plain function pointer that
        // registration takes.
        static const char* const extensions[] = {"fbx", nullptr};
        static const char* const descriptions[] = {"FBX (*.fbx)", nullptr};
        if (request == FbxInfoExtensions) return const_cast<char**>(extensions);
        if (request == FbxInfoDescriptions) return const_cast<char**>(descriptions);
        if (request == FbxInfoIsFbx) return &gImpFbxByte;
        (void)position;
        return nullptr;
    };
    int first = -1;
    int count = 0;
    // The last argument, true here and false in SetUp, puts the new reader at the front, hence
    // index 0.
    ASSERT_TRUE(manager->GetFormatRegistry()->RegisterReaders(ImpCreateReader, info, first, count, nullptr, true));
    ASSERT_EQ(first, 0);

    const std::string path = File("object.fbx", "version 7 4 0 take Idle");
    auto* file = new FbxFileAccess();
    ASSERT_TRUE(file->OpenPath(path.c_str(), FbxFileAccess::ModeRead));
    ASSERT_TRUE(importer->OpenFileObject(file));
    EXPECT_EQ(importer->FileObject(), file);
    EXPECT_EQ(importer->FormatIndex(), 0);
    EXPECT_TRUE(importer->HasNativeExtension());
    EXPECT_EQ(importer->TakeCount(), 1);
    EXPECT_TRUE(importer->ImportInto(scene));
    importer->Reset();
    EXPECT_EQ(importer->FileObject(), nullptr);

    // A null file is refused with a message of its own, even though the scene is valid.
    EXPECT_FALSE(importer->ImportFbx5Into(scene, nullptr));
    EXPECT_STREQ(importer->GetStatus().GetMessage(), "File not created");
}

// A plug-in whose creation entry point hands the request to a factory the test installs.
const char kImpPluginSource[] = R"src(
typedef void* (*Factory)(void*, void*, int, int);
static Factory factory;
static const char* extensions[] = {"impso", 0};
static const char* descriptions[] = {"Plug-in stand-in (*.impso)", 0};
static unsigned char isFbx = 1;
void SetImpFactory(Factory f) { factory = f; }
void* GetInfoReader(int request, int position)
{
    (void)position;
    if (request == 0) return extensions;
    if (request == 1) return descriptions;
    if (request == 0xFBFB) return &isFbx;
    return 0;
}
void* CreateReader(void* manager, void* importer, int sub, int index)
{
    return factory ? factory(manager, importer, sub + 2, index) : 0;
}
)src";

// The library is plain C and knows the manager and importer only as void pointers, so their types
// are restored here. The sub-index arrives already raised by 2, which avoids position 1, the one
// without stream support.
void* ImpPluginFactory(void* manager, void* importer, int subIndex, int formatIndex)
{
    return ImpCreateReader(static_cast<FbxManager*>(manager), static_cast<FbxImporter*>(importer), subIndex,
                           formatIndex);
}

TEST_F(ImpTest, ReadersFromAPluginLibrary)
{
    const std::string library = TessTest::BuildFbxTestPlugin(folder, kImpPluginSource, "libimp.so");
    // An empty path means the library could not be built, and the test is skipped rather than
    // failed.
    if (library.empty()) GTEST_SKIP() << "no C compiler for the test plug-in";
    int first = -1;
    int count = 0;
    ASSERT_TRUE(manager->GetFormatRegistry()->RegisterReadersFromLibrary(library.c_str(), first, count, false));
    // RTLD_NOLOAD only returns a handle to a library that is already loaded. The factory is
    // therefore set in the very copy the registry calls, and closing this handle gives back just
    // this extra reference.
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    using SetFactory = void (*)(void* (*)(void*, void*, int, int));
    // dlsym returns an untyped pointer; the type named here has to match SetImpFactory in the
    // plug-in source.
    auto setFactory = reinterpret_cast<SetFactory>(::dlsym(handle, "SetImpFactory"));
    ::dlclose(handle);
    ASSERT_NE(setFactory, nullptr);

    // Without a factory the plug-in makes no reader.
    setFactory(nullptr);
    EXPECT_FALSE(importer->OpenFile(File("plug.impso", "version 7 0 0 take A").c_str()));
    EXPECT_STREQ(importer->GetStatus().GetMessage(), "Unexpected file type");

    setFactory(&ImpPluginFactory);
    // The file written for the failed attempt is opened again; only the factory has changed.
    ASSERT_TRUE(importer->OpenFile(folder.Disk("plug.impso").c_str()));
    EXPECT_EQ(importer->FormatIndex(), first);
    EXPECT_EQ(importer->Reader()->GetReaderId(), first);
    // The plug-in has one format, at position 0, and adds 2 before calling the factory. Seeing 2
    // proves that the reader came through the plug-in's entry point.
    EXPECT_EQ(log.lastSubIndex, 2);
    EXPECT_EQ(importer->TakeCount(), 1);
    EXPECT_TRUE(importer->ImportInto(scene));

    TessTest::FbxMemoryStream newer("version 8 2 0");
    newer.SetReaderId(first);
    // Version 8 is refused for a plug-in format too, because the plug-in answers the FBX question
    // with yes.
    EXPECT_FALSE(importer->OpenStream(&newer, nullptr));
    EXPECT_EQ(importer->GetStatus().GetCode(), 6);
    // The pointer lives in a static of the library, so it is taken back before the test ends and
    // its log goes away.
    setFactory(nullptr);
}

} // namespace
