// The reader base: what a reader that overrides nothing answers, the default camera resolution, opening through a
// file object (a file on disk by name, other objects through a temporary copy), and the hand-off to the extension
// plug-ins the manager loaded, found or missing.

#include "sdk/fbx/io/FbxFileReader.h"
#include "sdk/fbx/core/FbxPluginLoader.h"

#include "sdk/fbx/core/FbxDynamicLibrary.h"
#include "sdk/fbx/core/FbxFileAccess.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxMemoryFile.h"
#include "sdk/fbx/core/FbxObject.h"
#include "support/TempFolder.h"

#include "../FbxTestPlugin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// A reader that gives only what every reader must; OpenFileName keeps the name and the file's bytes.
class BaseReader : public FbxFileReader {
public:
    // Every reader gets the id 7, which AnswersOfTheBase reads back. A status passed in is where
    // the reader's errors land; without one, errors stay off any caller's state, as the reader
    // "own" shows further down.
    BaseReader(FbxManager& manager, FbxErrorState* status = nullptr) : FbxFileReader(manager, 7, status) {}
    // Stands for a format's real open step. The base calls it with whatever path it settled on, so
    // a test learns from openedName and openedBytes which file the base chose. A null name is kept
    // as an empty string.
    bool OpenFileName(const char* fileName) override
    {
        openedName = fileName ? fileName : "";
        std::ifstream in(openedName, std::ios::binary);
        // Stream-buffer iterators take the raw bytes, white space included. Assigning replaces
        // what an earlier open left, and a file that did not open leaves the text empty.
        openedBytes.assign(std::istreambuf_iterator<char>(in), {});
        return in.is_open();
    }
    bool GetReadOptions(bool) override { return true; }
    bool Read(FbxObject*) override { return true; }

    std::string openedName;
    std::string openedBytes;
};

class BaseReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        ASSERT_NE(manager, nullptr);
    }
    // Runs after the test body, so readers declared as locals there are destroyed while the
    // manager they refer to still exists.
    void TearDown() override { manager->Destroy(); }

    FbxManager* manager = nullptr;
    TessTest::TempFolder folder;
};

// One call reduced to a yes or no. Calls that also write through their arguments fold those checks
// into the same answer, so one table covers them.
struct BaseAnswerRow {
    const char* operation;
    // A std::function rather than a plain function pointer, because some rows capture the axes,
    // unit or statistics locals by reference.
    std::function<bool(BaseReader&)> call;
    bool expected;
};

TEST_F(BaseReaderTest, AnswersOfTheBase)
{
    // One reader serves the whole table, so the rows run in sequence on the same object. That also
    // shows that the refused opens at the top leave HasOpenFile and CloseFile answering false.
    BaseReader reader(*manager);
    FbxFileAxisConvention axes;
    FbxFileUnitScale unit;
    FbxObjectStatistics statistics;
    const BaseAnswerRow rows[] = {
            {"OpenStream", [](BaseReader& r) { return r.OpenStream(nullptr, nullptr); }, false},
            {"AcceptsStreams", [](BaseReader& r) { return r.AcceptsStreams(); }, false},
            {"OpenFileObject(null)", [](BaseReader& r) { return r.OpenFileObject(nullptr); }, false},
            {"QueryAxisAndUnit", [&](BaseReader& r) { return r.QueryAxisAndUnit(&axes, &unit); }, false},
            {"QueryStatistics", [&](BaseReader& r) { return r.QueryStatistics(&statistics); }, false},
            {"HeaderSceneInfo is null", [](BaseReader& r) { return r.HeaderSceneInfo() == nullptr; }, true},
            {"HeaderTakeList is null", [](BaseReader& r) { return r.HeaderTakeList() == nullptr; }, true},
            {"IOSettingsObject is null", [](BaseReader& r) { return r.IOSettingsObject() == nullptr; }, true},
            {"HasOpenFile", [](BaseReader& r) { return r.HasOpenFile(); }, false},
            {"CloseFile", [](BaseReader& r) { return r.CloseFile(); }, false},
            {"ListNameClashes",
             [](BaseReader& r) {
                 // True needs both halves: the reader reports no clash, and the text handed in
                 // still reads "kept".
                 FbxText text("kept");
                 return r.ListNameClashes(nullptr, text) && text == "kept";
             },
             true},
            {"QueryTimeMode writes 0",
             [](BaseReader& r) {
                 // Starts at 42 so that a 0 afterwards can only come from the call. The row yields
                 // false only when the query answers false and has still written 0.
                 int32_t mode = 42;
                 return r.QueryTimeMode(mode) || mode != 0;
             },
             false},
            {"QueryFileVersion is 0.0.0",
             [](BaseReader& r) {
                 // The call returns nothing, so the 9s are the evidence: each must have been
                 // overwritten with 0.
                 int major = 9, minor = 9, revision = 9;
                 r.QueryFileVersion(major, minor, revision);
                 return major == 0 && minor == 0 && revision == 0;
             },
             true},
            {"no camera resolution",
             [](BaseReader& r) {
                 // Unlike the time mode, a header query without a camera record must leave its
                 // outputs alone. A changed name or width turns the row true and fails it.
                 FbxText name("n"), mode("m");
                 uint64_t width = 5, height = 6;
                 return r.QueryHeaderFields(name, mode, width, height) || name != "n" || width != 5;
             },
             false},
    };
    for (const BaseAnswerRow& row : rows) {
        SCOPED_TRACE(row.operation);
        EXPECT_EQ(row.call(reader), row.expected);
    }
    EXPECT_EQ(reader.GetReaderId(), 7);
    // Still the default-constructed convention, so the refused QueryAxisAndUnit row did not write
    // to it.
    EXPECT_EQ(axes, FbxFileAxisConvention());
}

TEST_F(BaseReaderTest, OpenWithOptionsOpensByNameAndStatusIsTheCallers)
{
    // Declared before the reader that reports into it, so it is destroyed after that reader.
    FbxErrorState shared;
    BaseReader reader(*manager, &shared);
    folder.Write("present.fbx", "bytes");
    // The answer is that of the OpenFileName override: true for the file just written, false for
    // the absent one. The number beside the path does not reach the override, which takes only a
    // name.
    EXPECT_TRUE(reader.OpenFileWithOptions(folder.Disk("present.fbx").c_str(), 3));
    EXPECT_EQ(reader.openedName, folder.Disk("present.fbx"));
    EXPECT_FALSE(reader.OpenFileWithOptions(folder.Disk("absent.fbx").c_str(), 0));
    reader.GetStatus().SetError(FbxErrorState::InvalidFile, "File is corrupted %s", "x.fbx");
    EXPECT_EQ(shared.GetCode(), FbxErrorState::InvalidFile);

    BaseReader own(*manager);
    own.GetStatus().SetCode(FbxErrorState::UnknownError);
    // The error set on the second reader must not show here: the first reader's InvalidFile is
    // still in place.
    EXPECT_EQ(shared.GetCode(), FbxErrorState::InvalidFile);
}

TEST_F(BaseReaderTest, CameraResolutionIsKeptOnceAndReportedAsHeaderFields)
{
    BaseReader reader(*manager);
    reader.SetCameraResolution("Producer Perspective", "Fixed Resolution", 640.0, 480.0);
    reader.SetCameraResolution("Other", "Custom", 1.0, 2.0); // a valid record is kept

    FbxText name, mode;
    double width = 0.0, height = 0.0;
    ASSERT_TRUE(reader.QueryCameraResolution(name, mode, width, height));
    EXPECT_EQ(name, "Producer Perspective");
    EXPECT_EQ(mode, "Fixed Resolution");
    EXPECT_EQ(width, 640.0);
    EXPECT_EQ(height, 480.0);

    // The same record read through the header query arrives as whole pixel counts, so 640.0
    // becomes 640.
    uint64_t w = 0, h = 0;
    ASSERT_TRUE(reader.QueryHeaderFields(name, mode, w, h));
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);

    // Sizes that are no pixel counts do not wrap around.
    BaseReader odd(*manager);
    // A plain cast of either value to uint64_t is undefined in C++. The expected results are the
    // nearest ends of the range: -3.0 gives 0, and 1e30, far above 2^64 (about 1.8e19), gives
    // UINT64_MAX.
    odd.SetCameraResolution("c", "m", -3.0, 1e30);
    ASSERT_TRUE(odd.QueryHeaderFields(name, mode, w, h));
    EXPECT_EQ(w, 0u);
    EXPECT_EQ(h, UINT64_MAX);
}

TEST_F(BaseReaderTest, FileObjectOnDiskIsOpenedByItsPath)
{
    folder.Write("scene.fbx", "on disk");
    FbxFileAccess file;
    ASSERT_TRUE(file.OpenPath(folder.Disk("scene.fbx").c_str(), FbxFileAccess::ModeRead));
    BaseReader reader(*manager);
    // The object is already open, yet the reader opens the file a second time by name; the bytes
    // checked next were read by the override from disk, not through the object.
    ASSERT_TRUE(reader.OpenFileObject(&file));
    EXPECT_EQ(reader.openedBytes, "on disk");
    EXPECT_TRUE(file.IsOpen()); // the object stays the caller's
}

TEST_F(BaseReaderTest, FileObjectInMemoryIsCopiedToATemporaryFile)
{
    // More than one copy chunk, so the copy loop runs more than once.
    std::string bytes(70000, 'x');
    // Marks the first and last byte so that a copy that is shifted or cut short differs from the
    // source, which a run of equal letters could hide.
    bytes[0] = 'K';
    bytes[69999] = 'Z';
    FbxMemoryFileAccess file;
    ASSERT_TRUE(file.Attach(bytes.data(), bytes.size()));
    ASSERT_EQ(file.Seek(100), 0); // the copy starts at the object's beginning whatever its position

    // Lives outside the inner block, because the path is needed after the reader is gone to check
    // that its temporary file went too.
    std::string copy;
    {
        BaseReader reader(*manager);
        ASSERT_TRUE(reader.OpenFileObject(&file));
        copy = reader.openedName;
        EXPECT_NE(std::filesystem::path(copy).filename().string().find("kfbxreader"), std::string::npos);
        EXPECT_EQ(reader.openedBytes, bytes);
        EXPECT_TRUE(std::filesystem::exists(copy));
    }
    EXPECT_FALSE(std::filesystem::exists(copy)); // removed with the reader
    file.Close();
    BaseReader closed(*manager);
    // A closed object is refused before any file is named: OpenFileName is not reached, so
    // openedName stays empty.
    EXPECT_FALSE(closed.OpenFileObject(&file));
    EXPECT_TRUE(closed.openedName.empty());
}

TEST_F(BaseReaderTest, MissingExtensionPluginIsSkipped)
{
    BaseReader reader(*manager);
    // Counted after the reader is built, so a difference later can only come from the parameter
    // call.
    const int objects = manager->ObjectCount();
    EXPECT_FALSE(reader.ReadPluginParameters("Ghost", "2.1"));
    EXPECT_EQ(reader.GetStatus().GetCode(), FbxErrorState::Success); // the read goes on
    EXPECT_EQ(manager->ObjectCount(), objects);                      // no parameter object left behind
    EXPECT_FALSE(reader.ReadPluginParameters(nullptr, nullptr));

    EXPECT_EQ(FbxMissingPluginDetail("Ghost", "2.1"),
              "The FBX plug-in cannot locate FBX plug-in extension Ghost version 2.1 that is associated with this "
              "file. The import process will continue without it, which may cause unexpected results.");
    EXPECT_STREQ(kFbxMissingPluginTitle, "Missing FBX Plug-in Extension");
}

// An extension plug-in "Echo" 1.0 that keeps the object its read-parameters hook was given and counts its calls.
const char* const kBaseEchoPlugin = R"(
struct Descriptor { const char* name; const char* version; void (*hooks[6])(void*); };
static void* last;
static int calls;
void* EchoLast(void) { return last; }
int EchoCalls(void) { return calls; }
static void Count(void* object) { (void)object; ++calls; }
static void Keep(void* object) { last = object; ++calls; }
static const struct Descriptor descriptor = {"Echo", "1.0", {Count, Count, 0, 0, Keep, 0}};
const struct Descriptor* GetPluginDescriptor(void) { return &descriptor; }
)";

// A reader that notes the objects it is asked to fill.
class BaseParameterReader : public BaseReader {
public:
    using BaseReader::BaseReader;
    // Called while the temporary parameter object exists. Its name is copied here because the
    // object is gone once ReadPluginParameters returns.
    void ReadObjectProperties(FbxObject* object) override
    {
        filled = object;
        filledName = object ? object->GetName() : "";
    }
    // Good only as an address to compare with the one the plug-in kept; by the time the test looks
    // at it, the object no longer exists.
    FbxObject* filled = nullptr;
    std::string filledName;
};

TEST_F(BaseReaderTest, ManagerLoadsNamedPluginsAndTheReaderHandsThemParameters)
{
    folder.MakeFolder("plugins");
    TessTest::TempFolder scratch;
    // Compiles the C source above into a library. An empty result means that no compiler was
    // found, and the test is then skipped instead of failed.
    const std::string built = TessTest::BuildFbxTestPlugin(scratch, kBaseEchoPlugin, "libecho.so");
    if (built.empty()) GTEST_SKIP() << "no C compiler";
    // Built in a folder of its own and copied over, so "plugins" holds just this one library and
    // the count of 1 below is exact.
    std::filesystem::copy_file(built, folder.Disk("plugins/libecho.so"));

    // The folder's ".so" libraries by default; the plug-ins are the manager's until it unloads them.
    EXPECT_FALSE(manager->LoadPluginFolder(folder.Disk("absent").c_str()));
    EXPECT_FALSE(manager->LoadPluginFile(folder.Disk("plugins/missing.so").c_str()));
    ASSERT_TRUE(manager->LoadPluginFolder(folder.Disk("plugins").c_str()));
    ASSERT_EQ(manager->PluginCount(), 1);
    FbxPlugin* echo = manager->FindPlugin("Echo", "1.0");
    ASSERT_NE(echo, nullptr);
    // The version is part of the look-up: the right name with another version finds nothing.
    EXPECT_EQ(manager->FindPlugin("Echo", "2.0"), nullptr);
    FbxDynArray<FbxPlugin*> plugins;
    ASSERT_EQ(manager->CollectPlugins(plugins), 1);
    EXPECT_EQ(plugins[0], echo);

    // Opens the same library file once more to reach its query functions. These must read the
    // static variables that the manager's plug-in writes, which holds as long as both loads share
    // one module.
    void* module = FbxLoadModule(folder.Disk("plugins/libecho.so").c_str());
    ASSERT_NE(module, nullptr);
    auto last = reinterpret_cast<void* (*)()>(FbxGetModuleSymbol(module, "EchoLast"));
    auto calls = reinterpret_cast<int (*)()>(FbxGetModuleSymbol(module, "EchoCalls"));
    ASSERT_TRUE(last && calls);

    // A found plug-in gets the temporary object the reader filled, which is gone afterwards.
    BaseParameterReader reader(*manager);
    const int objects = manager->ObjectCount();
    EXPECT_TRUE(reader.ReadPluginParameters("Echo", "1.0"));
    EXPECT_EQ(reader.filledName, "Echo Parameters");
    // The hook and the reader must have seen the same object, so the properties the reader fills
    // are the ones the plug-in gets.
    EXPECT_EQ(last(), static_cast<void*>(reader.filled));
    EXPECT_EQ(manager->ObjectCount(), objects);
    reader.NotifyPluginsReadBegin(nullptr);
    reader.NotifyPluginsReadEnd(nullptr);
    // Three calls: Keep once for the parameters, Count once for the read's begin and once for its
    // end.
    EXPECT_EQ(calls(), 3);

    manager->UnloadPlugins();
    EXPECT_EQ(manager->PluginCount(), 0);
    EXPECT_FALSE(reader.ReadPluginParameters("Echo", "1.0"));
    // The test's own handle is released last. The pointers "last" and "calls" lead into the module
    // and must not be used after this.
    FbxFreeModule(module);
}

TEST(BaseNameChecks, ClashesAreReportedOnceWhereTheyFirstOccur)
{
    // The report is the text expected after the text already there, one line of newline, four
    // spaces and name for each clashing name, however often it repeats.
    struct ClashRow {
        std::vector<const char*> names;
        const char* report;
        bool distinct;
    };
    const ClashRow rows[] = {
            {{}, "", true},
            {{"Hip", "Knee", "Foot"}, "", true},
            {{"Knee", "Hip", "Knee", "Foot", "Knee"}, "\n    Knee", false},
            {{"b", "a", "b", "a"}, "\n    b\n    a", false}, // in the order of first occurrence
            {{"Hip", "hip"}, "", true},                      // letter case counts
            {{nullptr, ""}, "\n    ", false},                // no name and the empty name are one name
    };
    for (const ClashRow& row : rows) {
        // Starts non-empty to show that the report is appended: the three "Knee" entries turn "x"
        // into "x\n    Knee", with a single line.
        FbxText out("x");
        EXPECT_EQ(FbxFileReader::AppendNameClashes(row.names.data(), int(row.names.size()), out), row.distinct);
        EXPECT_EQ(out, (std::string("x") + row.report).c_str());
    }
}

} // namespace
