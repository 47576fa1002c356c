// Plug-in libraries: a folder the application names is loaded (its plug-ins of the right extension, their formats
// registered and their extension plug-ins found by name and version), while other folders, its sub-folders and
// libraries that are no plug-ins are not; single files; and the hooks reaching the library.

#include "sdk/fbx/core/FbxPluginLoader.h"

#include "sdk/fbx/core/FbxDynamicLibrary.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"

#include "../FbxTestPlugin.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessarine::fbx;

namespace {

// A plug-in with an extension plug-in named NAME and a reader of extension EXT; its hooks count their calls.
std::string LoaderPluginSource(const char* name, const char* ext)
{
    // The C source is spliced from three raw strings, with name and ext dropped between the
    // quotes. GetPluginDescriptor hands out the name, the version and six hooks, all set to Count.
    // GetInfoReader answers request 0 with the extensions and request 1 with the descriptions,
    // both ended by a null pointer. CreateReader returns null, so the format can be registered but
    // yields no reader.
    return std::string(R"(
struct Descriptor { const char* name; const char* version; void (*hooks[6])(void*); };
static int calls;
int LoaderCalls(void) { return calls; }
static void Count(void* object) { (void)object; ++calls; }
static const struct Descriptor descriptor = {")")
           + name + R"(", "1.0", {Count, Count, Count, Count, Count, Count}};
const struct Descriptor* GetPluginDescriptor(void) { return &descriptor; }
static const char* extensions[] = {")"
           + ext + R"(", 0};
static const char* descriptions[] = {"Loader test", 0};
void* GetInfoReader(int request, int position) {
    (void)position;
    if (request == 0) return extensions;
    if (request == 1) return descriptions;
    return 0;
}
void* CreateReader(void* manager, void* importer, int sub, int index) {
    (void)manager; (void)importer; (void)sub; (void)index;
    return 0;
}
)";
}

// Compiles to a loadable library that exports none of the plug-in functions, so a loader has to
// open it before it can turn it down.
const char* const kLoaderNotAPlugin = "int Nothing(void) { return 1; }\n";

// Lays out a folder tree in which a single library is a plug-in directly in "named" with the
// default extension. The others differ from it in one respect: a sub-folder, another folder,
// another extension, or no entry points. Plug-in names and format extensions are unique per
// library, so a lookup tells exactly which file was loaded.
class LoaderTest : public ::testing::Test {
protected:
    // The libraries are built once for the suite; each test has its own registry.
    static void SetUpTestSuite()
    {
        sFolder = new TessTest::TempFolder();
        const TessTest::TempFolder& folder = *sFolder;
        folder.MakeFolder("named/sub");
        folder.MakeFolder("other");
        // Builds in a scratch folder of its own and copies the result out before that folder goes
        // out of scope. An empty path from the build helper means there is no library, and is
        // passed on as false.
        const auto build = [&](const std::string& where, const std::string& source) {
            TessTest::TempFolder scratch;
            const std::string built = TessTest::BuildFbxTestPlugin(scratch, source.c_str());
            if (built.empty()) return false;
            std::filesystem::copy_file(built, folder.Disk(where));
            return true;
        };
        // The chain stops at the first failed build, and the tests are then skipped. The library
        // in alpha.plugin calls itself "delta", so finding it under that name shows that names
        // come from the descriptor and not from the file.
        sBuilt = build("named/libalpha.so", LoaderPluginSource("alpha", "plga"))
                 && build("named/sub/libgamma.so", LoaderPluginSource("gamma", "plgc"))
                 && build("other/libbeta.so", LoaderPluginSource("beta", "plgb"))
                 && build("named/alpha.plugin", LoaderPluginSource("delta", "plgd"))
                 && build("named/libnone.so", kLoaderNotAPlugin);
        // Has neither the content nor the extension of a library; a later test opens it by its
        // full path to reach the failure in loading.
        folder.Write("named/readme.txt", "not a library");
    }
    static void TearDownTestSuite()
    {
        delete sFolder;
        sFolder = nullptr;
    }
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running, so the tests may take the libraries
        // for granted.
        if (!sBuilt) GTEST_SKIP() << "no C compiler";
    }

    // Static, because the tests of the suite share the folder while gtest makes a new fixture
    // object for each of them.
    static TessTest::TempFolder* sFolder;
    static bool sBuilt;
    // Bound when a fixture object is made, which gtest does after SetUpTestSuite, so the pointer
    // is already set. It would be a null dereference if the folder were created in SetUp.
    const TessTest::TempFolder& folder = *sFolder;
    FbxFormatRegistry registry;
};

TessTest::TempFolder* LoaderTest::sFolder = nullptr;
bool LoaderTest::sBuilt = false;

TEST_F(LoaderTest, OnlyTheNamedFolderIsLoaded)
{
    // No extension is given, so the loader uses its default, which here matches ".so" files.
    FbxPluginLoader* loader = FbxPluginLoader::CreateForFolder(&registry, folder.Disk("named").c_str());
    ASSERT_NE(loader, nullptr);
    ASSERT_EQ(loader->Load(), FbxPluginLoader::Loaded);
    EXPECT_EQ(loader->PluginCount(), 1);
    ASSERT_NE(loader->FindPlugin("alpha", "1.0"), nullptr);
    // The version takes part in the lookup: the right name with another version finds nothing.
    EXPECT_EQ(loader->FindPlugin("alpha", "2.0"), nullptr);
    EXPECT_EQ(loader->FindPlugin("beta", "1.0"), nullptr);  // another folder
    EXPECT_EQ(loader->FindPlugin("gamma", "1.0"), nullptr); // a sub-folder
    EXPECT_EQ(loader->FindPlugin("delta", "1.0"), nullptr); // another extension
    EXPECT_EQ(loader->LibraryCount(), 1);                   // the library without entry points is released
    EXPECT_EQ(loader->ReaderFormatCount(), 1);
    // The registry answers with an index, so zero is a valid find and a negative number means
    // none.
    EXPECT_GE(registry.FindReaderByExtension("plga"), 0);
    EXPECT_LT(registry.FindReaderByExtension("plgb"), 0);
    EXPECT_LT(registry.FindReaderByExtension("plgc"), 0);
    // A repeated Load reports the same state and leaves the format count at 1; registering again
    // would raise it.
    EXPECT_EQ(loader->Load(), FbxPluginLoader::Loaded); // nothing loaded twice
    EXPECT_EQ(loader->ReaderFormatCount(), 1);

    // The hooks reach the library.
    void* module = FbxLoadModule(folder.Disk("named/libalpha.so").c_str());
    ASSERT_NE(module, nullptr);
    // The counter is a static variable inside the library. Reading it through this second handle
    // works only because opening the same file again gives the image the loader already holds.
    auto calls = reinterpret_cast<int (*)()>(FbxGetModuleSymbol(module, "LoaderCalls"));
    ASSERT_NE(calls, nullptr);
    FbxPlugin* alpha = loader->FindPlugin("alpha", "1.0");
    // Count ignores its argument, so null will do. Three different hooks are called and the total
    // must be exactly 3, which also shows that loading ran none of them.
    alpha->ReadBegin(nullptr);
    alpha->ReadEnd(nullptr);
    alpha->WriteParameters(nullptr);
    EXPECT_EQ(calls(), 3);
    FbxFreeModule(module);

    // A chosen extension picks the other file.
    FbxPluginLoader* plugins = FbxPluginLoader::CreateForFolder(nullptr, folder.Disk("named").c_str(), "PLUGIN");
    // The extension was passed as "PLUGIN" while the file ends in ".plugin", so the comparison
    // ignores case. The registry is null here: plug-ins can be loaded without registering formats.
    ASSERT_EQ(plugins->Load(), FbxPluginLoader::Loaded);
    EXPECT_NE(plugins->FindPlugin("delta", "1.0"), nullptr);
    EXPECT_EQ(plugins->PluginCount(), 1);
    FbxPluginLoader::Destroy(plugins);
    FbxPluginLoader::Destroy(loader);
}

TEST_F(LoaderTest, FoldersAndFilesThatAreNoPlugins)
{
    // One way to make a loader, with the state Load must return and the number of plug-ins found
    // after it.
    struct LoaderRow {
        const char* what;
        FbxPluginLoader* loader;
        FbxPluginLoader::State state;
        int plugins;
    };
    const std::string beta = folder.Disk("other/libbeta.so");
    // The loaders are created while the table is filled, before any is loaded. Creation succeeds
    // even for a null, empty or missing path; the failure shows only in Load.
    const LoaderRow rows[] = {
            {"no folder named", FbxPluginLoader::CreateForFolder(&registry, nullptr), FbxPluginLoader::Failed, 0},
            {"empty folder name", FbxPluginLoader::CreateForFolder(&registry, ""), FbxPluginLoader::Failed, 0},
            {"missing folder", FbxPluginLoader::CreateForFolder(&registry, folder.Disk("absent").c_str()),
             FbxPluginLoader::Failed, 0},
            {"a file as folder", FbxPluginLoader::CreateForFolder(&registry, beta.c_str()), FbxPluginLoader::Failed, 0},
            {"library without entry points",
             FbxPluginLoader::CreateForFile(&registry, folder.Disk("named/libnone.so").c_str()),
             FbxPluginLoader::Failed, 0},
            {"not a library", FbxPluginLoader::CreateForFile(&registry, folder.Disk("named/readme.txt").c_str()),
             FbxPluginLoader::Failed, 0},
            {"one plug-in file", FbxPluginLoader::CreateForFile(&registry, beta.c_str()), FbxPluginLoader::Loaded, 1},
    };
    for (const LoaderRow& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_NE(row.loader, nullptr);
        EXPECT_EQ(row.loader->Load(), row.state);
        EXPECT_EQ(row.loader->PluginCount(), row.plugins);
        // Unload is called after failed loads as well and must bring the plug-in count to 0 in
        // both cases.
        row.loader->Unload();
        EXPECT_EQ(row.loader->PluginCount(), 0);
        FbxPluginLoader::Destroy(row.loader);
    }
    // Only the last row registers "plgb", and its loader has been unloaded and destroyed by now.
    EXPECT_GE(registry.FindReaderByExtension("plgb"), 0); // formats stay registered after the unload
}

TEST_F(LoaderTest, SetKeepsEveryNamedFolderAndFile)
{
    FbxPluginSet set(&registry);
    EXPECT_TRUE(set.LoadFolder(folder.Disk("named").c_str()));
    // The failed folder still takes up a loader, which is why three are counted below while only
    // two plug-ins exist.
    EXPECT_FALSE(set.LoadFolder(folder.Disk("absent").c_str())); // kept, but reported
    EXPECT_TRUE(set.LoadFile(folder.Disk("other/libbeta.so").c_str()));
    EXPECT_EQ(set.LoaderCount(), 3);
    // An assertion, not an expectation, as plugins[0] and plugins[1] are read below. The plug-ins
    // come in the order their folder and file were loaded.
    ASSERT_EQ(set.PluginCount(), 2);
    FbxDynArray<FbxPlugin*> plugins;
    ASSERT_EQ(set.CollectPlugins(plugins), 2);
    EXPECT_STREQ(plugins[0]->Name(), "alpha");
    EXPECT_STREQ(plugins[1]->Name(), "beta");
    // The lookup across loaders gives the same object as the collection, not a second one of that
    // name.
    EXPECT_EQ(set.FindPlugin("beta", "1.0"), plugins[1]);
    EXPECT_EQ(set.FindPlugin("gamma", "1.0"), nullptr);
    set.UnloadAll();
    EXPECT_EQ(set.PluginCount(), 0);
    EXPECT_EQ(set.FindPlugin("beta", "1.0"), nullptr);
}

} // namespace
