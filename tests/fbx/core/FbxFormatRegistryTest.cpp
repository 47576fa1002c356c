// The reader and writer registry: the built-in formats in their fixed order, look-ups by extension, description
// and file name, per-index answers out of range, plug-ins registered with and without replacement, the creation
// callback's sub-index, and plug-ins loaded from a shared library.

#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/io/FbxIOSettings.h"

#include "FbxTestPlugin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Tessarine::fbx;

namespace {

// One expected entry of a built-in table. The index is written out so that a row names the
// registry slot it checks. The description is also the look-up key and the failure label, so two
// rows of one table must not share it, not even in a different case.
struct FormatRow {
    int index;
    const char* extension;
    const char* description;
    bool isFbx;
};

// Adding or moving a built-in reader shifts more than this table: the count of 15, the look-ups
// that expect 14 for "zip", and the plug-in tests, whose first free index is 15, all follow from
// it.
const FormatRow kFormatReaders[] = {
        {0, "fbx", "FBX (*.fbx)", true},
        {1, "dxf", "AutoCAD DXF (*.dxf)", false},
        {2, "obj", "Alias OBJ (*.obj)", false},
        {3, "3ds", "3D Studio 3DS (*.3ds)", false},
        {4, "dae", "Collada DAE (*.dae)", false},
        {5, "abc", "Alembic ABC (*.abc)", false},
        {6, "bvh", "Biovision BVH (*.bvh)", false},
        {7, "htr", "Motion Analysis HTR (*.htr)", false},
        {8, "trc", "Motion Analysis TRC (*.trc)", false},
        {9, "asf", "Acclaim ASF (*.asf)", false},
        {10, "amc", "Acclaim AMC (*.amc)", false},
        {11, "c3d", "Vicon C3D (*.c3d)", false},
        {12, "aoa", "Adaptive Optics AOA (*.aoa)", false},
        {13, "mcd", "Superfluo MCD (*.mcd)", false},
        {14, "zip", "(*.zip)", false},
};

// Six writers share the extension "fbx", so a look-up by extension reaches only the first and the
// others need their description. The list also has no "abc" and no "zip", so reader and writer
// indices differ: "obj" is reader 2 but writer 7.
const FormatRow kFormatWriters[] = {
        {0, "fbx", "FBX binary (*.fbx)", true},
        {1, "fbx", "FBX ascii (*.fbx)", true},
        {2, "fbx", "FBX encrypted (*.fbx)", true},
        {3, "fbx", "FBX 6.0 binary (*.fbx)", true},
        {4, "fbx", "FBX 6.0 ascii (*.fbx)", true},
        {5, "fbx", "FBX 6.0 encrypted (*.fbx)", true},
        {6, "dxf", "AutoCAD DXF (*.dxf)", false},
        {7, "obj", "Alias OBJ (*.obj)", false},
        {8, "3ds", "3D Studio 3DS (*.3ds)", false},
        {9, "dae", "Collada DAE (*.dae)", false},
        {10, "bvh", "Biovision BVH (*.bvh)", false},
        {11, "htr", "Motion Analysis HTR (*.htr)", false},
        {12, "trc", "Motion Analysis TRC (*.trc)", false},
        {13, "asf", "Acclaim ASF (*.asf)", false},
        {14, "amc", "Acclaim AMC (*.amc)", false},
        {15, "c3d", "Vicon C3D (*.c3d)", false},
        {16, "aoa", "Adaptive Optics AOA (*.aoa)", false},
        {17, "mcd", "Superfluo MCD (*.mcd)", false},
};

// A plug-in of two formats whose creation callback reports the indices it was given.
int gFormatLastSub = -99;
// The start value -99 is no valid index, so a callback that was not reached shows up in the
// comparison.
int gFormatLastIndex = -99;
// Lives at namespace scope because the info callback hands out its address, which must stay valid
// after the call returns.
uint8_t gFormatFbxByte = 1;

// The result is a non-null token, the address of an int and not a reader object. Tests may compare
// it with nullptr but must not call through it or delete it.
FbxFileReader* FormatCreateReader(FbxManager*, FbxImporter*, int subIndex, int formatIndex)
{
    gFormatLastSub = subIndex;
    gFormatLastIndex = formatIndex;
    return reinterpret_cast<FbxFileReader*>(&gFormatLastSub);
}

// Answers with null-terminated lists that run in parallel: position 0 is "OBJ", position 1 is
// "xyz". The arrays are static so that the returned pointers outlive the call. Any other request,
// such as the one for the FBX byte, gets nullptr, and the formats then count as non-FBX.
void* FormatObjInfo(int request, int)
{
    static const char* const extensions[] = {"OBJ", "xyz", nullptr};
    static const char* const descriptions[] = {"My OBJ (*.obj)", "XYZ points (*.xyz)", nullptr};
    if (request == FbxInfoExtensions) return const_cast<char**>(extensions);
    if (request == FbxInfoDescriptions) return const_cast<char**>(descriptions);
    return nullptr;
}

// The counterpart that names an extension and an FBX byte but answers nullptr for descriptions.
void* FormatNoDescriptionInfo(int request, int)
{
    static const char* const extensions[] = {"nd", nullptr};
    if (request == FbxInfoExtensions) return const_cast<char**>(extensions);
    if (request == FbxInfoIsFbx) return &gFormatFbxByte;
    return nullptr;
}

int gFormatFillCalls = 0;
void FormatFill(FbxIOSettings&) { ++gFormatFillCalls; }

TEST(FbxFormatRegistry, BuiltInTablesInOrder)
{
    const FbxFormatRegistry registry;
    // The counts are asserted first because the row loops cannot notice a surplus entry at the end
    // of the registry.
    ASSERT_EQ(registry.ReaderCount(), 15);
    ASSERT_EQ(registry.WriterCount(), 18);
    for (const FormatRow& row : kFormatReaders) {
        SCOPED_TRACE(row.description);
        EXPECT_STREQ(registry.ReaderExtension(row.index), row.extension);
        EXPECT_STREQ(registry.ReaderDescription(row.index), row.description);
        EXPECT_EQ(registry.ReaderIsFbx(row.index), row.isFbx);
        EXPECT_TRUE(registry.ReaderIsBuiltIn(row.index));
        // Closes the circle: the text the registry reports for a slot must lead back to that same
        // slot.
        EXPECT_EQ(registry.FindReaderByDescription(row.description), row.index);
    }
    for (const FormatRow& row : kFormatWriters) {
        SCOPED_TRACE(row.description);
        EXPECT_STREQ(registry.WriterExtension(row.index), row.extension);
        EXPECT_STREQ(registry.WriterDescription(row.index), row.description);
        EXPECT_EQ(registry.WriterIsFbx(row.index), row.isFbx);
        EXPECT_TRUE(registry.WriterIsBuiltIn(row.index));
        EXPECT_EQ(registry.FindWriterByDescription(row.description), row.index);
    }
    EXPECT_EQ(registry.NativeReader(), 0);
    EXPECT_EQ(registry.NativeWriter(), 0);

    // Version lists end with a null pointer, so callers walk them without a count. Writer 0 has
    // six entries, 0 to 5, and the terminator at 6.
    const char* const* current = registry.WriterVersions(0);
    ASSERT_NE(current, nullptr);
    EXPECT_STREQ(current[0], "FBX201800");
    EXPECT_STREQ(current[5], "FBX201100");
    EXPECT_EQ(current[6], nullptr);
    // Compares addresses, not texts: writers 0 and 2 must hand out the very same array.
    EXPECT_EQ(registry.WriterVersions(2), current);
    const char* const* six = registry.WriterVersions(5);
    ASSERT_NE(six, nullptr);
    EXPECT_STREQ(six[0], "FBX201000");
    EXPECT_STREQ(six[2], "FBX200611");
    EXPECT_EQ(six[3], nullptr);
    // The first non-FBX writer answers nullptr rather than an empty list, so callers must test the
    // pointer before walking it.
    EXPECT_EQ(registry.WriterVersions(6), nullptr);
}

TEST(FbxFormatRegistry, LookUpsIgnoreCaseAndTakeTheFirstMatch)
{
    const FbxFormatRegistry registry;
    EXPECT_EQ(registry.FindReaderByExtension("FBX"), 0);
    EXPECT_EQ(registry.FindWriterByExtension("fbx"), 0);
    EXPECT_EQ(registry.FindReaderByExtension("Zip"), 14);
    EXPECT_EQ(registry.FindWriterByExtension("3ds"), 8);
    EXPECT_EQ(registry.FindReaderByExtension(nullptr), -1);
    // That text names writer 0, no reader.
    EXPECT_EQ(registry.FindReaderByDescription("FBX binary (*.fbx)"), -1);
    EXPECT_EQ(registry.FindReaderByDescription("fbx (*.FBX)"), 0);
    EXPECT_EQ(registry.FindWriterByDescription("fbx 6.0 ASCII (*.fbx)"), 4);
    EXPECT_EQ(registry.FindWriterByDescription(nullptr), -1);

    // The value 77 tells two failures apart. A name that is null or has no dot leaves the index
    // untouched, while a name with a dot but no known extension sets it to -1. Callers should
    // therefore go by the returned bool.
    int index = 77;
    // The extension starts after the last dot: "scene.tar.3DS" gives "3DS", which is reader 3.
    EXPECT_TRUE(registry.DetectReaderFormat("scene.tar.3DS", index));
    EXPECT_EQ(index, 3);
    index = 77;
    EXPECT_FALSE(registry.DetectReaderFormat("no_dot_here", index));
    EXPECT_EQ(index, 77);
    EXPECT_FALSE(registry.DetectReaderFormat(nullptr, index));
    EXPECT_EQ(index, 77);
    EXPECT_FALSE(registry.DetectReaderFormat("scene.unknown", index));
    EXPECT_EQ(index, -1);
    EXPECT_FALSE(registry.DetectReaderFormat("trailing.", index));
    EXPECT_EQ(index, -1);
    // The dot in the folder name is passed over in favour of the last one. "DAE" is writer 9 here,
    // though it is reader 4.
    EXPECT_TRUE(registry.DetectWriterFormat("/a.b/c.DAE", index));
    EXPECT_EQ(index, 9);
}

TEST(FbxFormatRegistry, IndicesOutOfRangeAnswerNeutrally)
{
    const FbxFormatRegistry registry;
    // Covers one below the range, the first index past the end and one far beyond it.
    for (int index : {-1, registry.ReaderCount(), 1 << 30}) {
        EXPECT_EQ(registry.ReaderExtension(index), nullptr);
        EXPECT_EQ(registry.ReaderDescription(index), nullptr);
        EXPECT_FALSE(registry.ReaderIsFbx(index));
        EXPECT_FALSE(registry.ReaderIsBuiltIn(index));
        EXPECT_EQ(registry.CreateReader(nullptr, nullptr, index), nullptr);
    }
    for (int index : {-1, registry.WriterCount()}) {
        EXPECT_EQ(registry.WriterExtension(index), nullptr);
        EXPECT_EQ(registry.WriterVersions(index), nullptr);
        EXPECT_FALSE(registry.WriterIsFbx(index));
        EXPECT_EQ(registry.CreateWriter(nullptr, nullptr, index), nullptr);
    }
    // Built-in entries have no creation callback until their readers exist.
    EXPECT_EQ(registry.CreateReader(nullptr, nullptr, 0), nullptr);
}

// The steps build on one registry, so their order matters: readers grow from 15 to 16 and then to
// 18, while the writers grow separately from 18 to 19.
TEST(FbxFormatRegistry, PluginsAppendOrReplace)
{
    FbxFormatRegistry registry;
    // Starting at -5 proves that a refused registration writes both outputs, -1 and 0, instead of
    // leaving them alone.
    int first = -5;
    int count = -5;
    EXPECT_FALSE(registry.RegisterReaders(FormatCreateReader, nullptr, first, count, nullptr, false));
    EXPECT_EQ(first, -1);
    EXPECT_EQ(count, 0);

    // "OBJ" replaces reader 2; "xyz" is new and appended.
    ASSERT_TRUE(registry.RegisterReaders(FormatCreateReader, FormatObjInfo, first, count, FormatFill, true));
    // The first index is the slot of the plug-in's first format, even when that slot was replaced,
    // and the count covers replaced and appended formats alike. Here the two formats sit at 2 and
    // 15, so first and count do not always describe a contiguous range.
    EXPECT_EQ(first, 2);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(registry.ReaderCount(), 16);
    EXPECT_STREQ(registry.ReaderDescription(2), "My OBJ (*.obj)");
    EXPECT_STREQ(registry.ReaderExtension(15), "xyz");
    EXPECT_FALSE(registry.ReaderIsBuiltIn(2));
    EXPECT_FALSE(registry.ReaderIsFbx(15));

    // The creation callback gets the format's position in its plug-in, also for a replaced entry.
    EXPECT_NE(registry.CreateReader(nullptr, nullptr, 2), nullptr);
    EXPECT_EQ(gFormatLastSub, 0);
    EXPECT_EQ(gFormatLastIndex, 2);
    EXPECT_NE(registry.CreateReader(nullptr, nullptr, 15), nullptr);
    EXPECT_EQ(gFormatLastSub, 1);
    EXPECT_EQ(gFormatLastIndex, 15);

    // Without replace the same plug-in appends both.
    ASSERT_TRUE(registry.RegisterReaders(FormatCreateReader, FormatObjInfo, first, count, nullptr, false));
    EXPECT_EQ(first, 16);
    EXPECT_EQ(count, 2);
    // Duplicate extensions may coexist. The new "OBJ" sits at 16, but the look-up still stops at
    // slot 2.
    EXPECT_EQ(registry.FindReaderByExtension("obj"), 2);

    // A plug-in without descriptions registers under empty ones; its FBX byte is kept.
    ASSERT_TRUE(registry.RegisterWriters(nullptr, FormatNoDescriptionInfo, first, count, FormatFill, false));
    // Writers are numbered apart from readers, so the first free slot is 18 whatever was
    // registered above. The null creation callback does not prevent the registration.
    EXPECT_EQ(first, 18);
    EXPECT_STREQ(registry.WriterDescription(18), "");
    EXPECT_TRUE(registry.WriterIsFbx(18));
    // Being marked as FBX does not bring a version list: a plug-in writer has none.
    EXPECT_EQ(registry.WriterVersions(18), nullptr);

    // The built-in motion formats fill settings too, so the fills run on a real settings tree.
    FbxManager* manager = FbxManager::Create();
    FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot");
    // Reset here so that the expected numbers count just the two fill calls below.
    gFormatFillCalls = 0;
    registry.FillReaderSettings(*settings);
    // The fill callback runs once per format, not once per plug-in: the first registration gave it
    // to slots 2 and 15, and the second one passed none. The single plug-in writer then brings the
    // total to 3.
    EXPECT_EQ(gFormatFillCalls, 2);
    registry.FillWriterSettings(*settings);
    EXPECT_EQ(gFormatFillCalls, 3);
    manager->Destroy();
}

// A tiny plug-in library, compiled for the test; skipped when no C compiler is at hand.
const char kFormatPluginSource[] = R"src(
static const char* extensions[] = {"tp1", "tp2", 0};
static const char* descriptions[] = {"Test one (*.tp1)", "Test two (*.tp2)", 0};
static int last[2];
void* GetInfoReader(int request, int position)
{
    (void)position;
    if (request == 0) return extensions;
    if (request == 1) return descriptions;
    return 0;
}
void* CreateReader(void* manager, void* importer, int sub, int index)
{
    (void)manager; (void)importer;
    last[0] = sub;
    last[1] = index;
    return last;
}
void* GetInfoWriter(int request, int position) { return GetInfoReader(request, position); }
)src";

TEST(FbxFormatRegistry, PluginLibraries)
{
    // Declared before the registry, so it is destroyed after it: the folder holding the library
    // outlives the registry that loaded from it.
    const TessTest::TempFolder folder;
    const std::string library = TessTest::BuildFbxTestPlugin(folder, kFormatPluginSource);
    if (library.empty()) GTEST_SKIP() << "no C compiler for the test plug-in";
    FbxFormatRegistry registry;
    int first = 0;
    int count = 0;
    ASSERT_TRUE(registry.RegisterReadersFromLibrary(library.c_str(), first, count, false));
    EXPECT_EQ(first, 15);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(registry.FindReaderByExtension("TP2"), 16);
    EXPECT_STREQ(registry.ReaderDescription(16), "Test two (*.tp2)");
    // The library's creation function returns its own static pair of ints, sub-index and format
    // index, in place of a reader. The cast back to int reads that pair; "tp2" is position 1 in
    // the library and slot 16 in the registry.
    const auto* last = reinterpret_cast<const int*>(registry.CreateReader(nullptr, nullptr, 16));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last[0], 1);
    EXPECT_EQ(last[1], 16);

    // The library has no "CreateWriter": it registers no writer.
    EXPECT_FALSE(registry.RegisterWritersFromLibrary(library.c_str(), first, count, false));
    // The failure overwrites the 15 and 2 left by the successful registration, so stale values
    // cannot pass for a result.
    EXPECT_EQ(first, -1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(registry.WriterCount(), 18);
    // Missing and empty paths load nothing.
    EXPECT_FALSE(registry.RegisterReadersFromLibrary(folder.Disk("missing.so").c_str(), first, count, false));
    EXPECT_FALSE(registry.RegisterReadersFromLibrary("", first, count, false));
    EXPECT_FALSE(registry.RegisterReadersFromLibrary(nullptr, first, count, false));
    // The built-in 15 plus the two from the library: none of the failed loads left an entry
    // behind.
    EXPECT_EQ(registry.ReaderCount(), 17);
}

} // namespace
