// The 3DS chunk database: loading from memory and from a path with every chunk length checked, saving (also over
// the file being read), the file table, the name indexes with copy and delete, and lib3ds's view of the same files.

#include "sdk/fbx/3ds/ChunkIo3ds.h"
#include "sdk/fbx/3ds/ChunkNames3ds.h"
#include "sdk/fbx/3ds/ChunkTree3ds.h"
#include "sdk/fbx/3ds/Database3ds.h"
#include "sdk/fbx/3ds/KeyframerData3ds.h"
#include "sdk/fbx/3ds/Release3ds.h"
#include "sdk/fbx/3ds/Toolkit3ds.h"

#include "fbx/3ds/Toolkit3dsTestBytes.h"
#include "support/Shell.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace Tessarine::fbx;
using namespace TessTest;

namespace {

// One line per chunk: depth, tag name and length, in file order.
void ListTree(const ChunkNode3ds* node, int depth, std::vector<std::string>& lines)
{
    // Siblings are walked in the loop and only children recurse, so the call depth follows the
    // nesting of the tree and not the number of chunks. A null node ends the walk at once, which
    // covers both an empty tree and a leaf.
    for (; node; node = node->next.get()) {
        lines.push_back(std::to_string(depth) + " " + ChunkTagName3ds(node->tag) + " " + std::to_string(node->length));
        ListTree(node->children.get(), depth + 1, lines);
    }
}

// Flattens the tree into lines that tests can compare as a whole. The root is listed at depth 0,
// and a database without a root gives an empty list.
std::vector<std::string> TreeLines(const Ftk3dsDatabase& database)
{
    std::vector<std::string> lines;
    ListTree(database.root.get(), 0, lines);
    return lines;
}

// The toolkit is declared first, so the database is destroyed before it. Keep this order: the
// chunks of a database read their data through files that the toolkit holds.
struct Loaded3ds {
    Toolkit3ds tk;
    std::unique_ptr<Ftk3dsDatabase> database;
};

// Loads bytes from memory into a fresh toolkit.
std::unique_ptr<Loaded3ds> LoadBytes3ds(const std::string& bytes)
{
    // The pair lives on the heap, so the toolkit's address stays the same when the result is
    // handed to the caller.
    auto loaded = std::make_unique<Loaded3ds>();
    Ftk3dsFile* file = Ftk3dsOpenMemory(loaded->tk, bytes.data(), bytes.size(), "memory.3ds");
    Ftk3dsInitDatabase(loaded->tk, &loaded->database);
    // No error is checked here. The tests with broken bytes use the same helper, so each caller
    // looks at the toolkit's error state itself.
    Ftk3dsLoadDatabase(loaded->tk, file, loaded->database.get());
    return loaded;
}

// Looks through the whole recorded list, since mLastError shows just one code while a failed load
// records its cause as well. An entry with code 0 ends the list before the array is full.
bool ListHas(const Toolkit3ds& tk, int32_t code)
{
    for (int i = 0; i < kRecordedErrors3ds && tk.mErrors[i].code != 0; ++i) {
        if (tk.mErrors[i].code == code) return true;
    }
    return false;
}

// The name comes first inside the chunk and the child chunks follow it, so a reader has to find
// the end of the text before it can reach the first child.
std::string NamedObject(const std::string& name, const std::string& content)
{
    return Chunk3ds(Tag3ds::NAMED_OBJECT, Text3ds(name) + content);
}

// Builds a keyframer node whose first child is the header with the name. For "Box" the header is 6
// + 4 + 6 = 16 bytes: chunk header, text with its end mark, and three 16-bit fields. The node
// around it is then 22 bytes, plus whatever is passed in more.
std::string NodeChunk(uint16_t tag, const std::string& name, const std::string& more = "")
{
    return Chunk3ds(tag, Chunk3ds(Tag3ds::NODE_HDR, Text3ds(name) + Le16(0) + Le16(0) + Le16(0xFFFF)) + more);
}

// A mesh file with three objects (a mesh, a spotlight, an omni light), two materials and keyframer nodes.
std::string SceneBytes()
{
    using namespace Tag3ds;
    // The count of 1 matches the 12 bytes after it, one point of three floats. The count and the
    // chunk length have to agree, because loading checks array counts against their chunk.
    const std::string mesh = Chunk3ds(N_TRI_OBJECT, Chunk3ds(POINT_ARRAY, Le16(1) + std::string(12, '\0')));
    // A spotlight is an N_DIRECT_LIGHT with a DL_SPOTLIGHT child. The omni light below has the
    // same outer tag without that child, and the counts by kind rely on this difference.
    const std::string spot =
        Chunk3ds(N_DIRECT_LIGHT, std::string(12, '\0') + Chunk3ds(DL_SPOTLIGHT, std::string(20, '\0')));
    const std::string omni = Chunk3ds(N_DIRECT_LIGHT, std::string(12, '\0'));
    const std::string materials = Chunk3ds(MAT_ENTRY, Chunk3ds(MAT_NAME, Text3ds("Red"))) +
                                  Chunk3ds(MAT_ENTRY, Chunk3ds(MAT_NAME, Text3ds("Blue")));
    // The last object repeats the name "Box" but holds a light. The name tests use it to see which
    // of two equal names is found, and what is found once the first is deleted. The lights are
    // thus Spot, Omni and the second Box, in that order.
    const std::string mdata = Chunk3ds(MDATA, Chunk3ds(MESH_VERSION, Le32(3)) + materials + NamedObject("Box", mesh) +
                                                  NamedObject("Spot", spot) + NamedObject("Omni", omni) +
                                                  NamedObject("Box", omni));
    // Two object nodes are named "Box" and just the first has an instance name, so composed names
    // can tell them apart. The camera and its target share the name "Cam" and differ by tag. The
    // light node is empty and is the one light node here, so the save test can clear it and then
    // expect none.
    const std::string kfdata =
        Chunk3ds(KFDATA, Chunk3ds(KFHDR, Le16(5) + Text3ds("") + Le32(30)) + NodeChunk(OBJECT_NODE_TAG, "Box", Chunk3ds(INSTANCE_NAME, Text3ds("inst"))) +
                             NodeChunk(CAMERA_NODE_TAG, "Cam") + NodeChunk(TARGET_NODE_TAG, "Cam") +
                             NodeChunk(OBJECT_NODE_TAG, "Box") + Chunk3ds(LIGHT_NODE_TAG, ""));
    return Chunk3ds(M3DMAGIC, Chunk3ds(M3D_VERSION, Le32(3)) + mdata + kfdata);
}

std::string StructureDump(const std::string& path)
{
    // 3dsdump's chunk lines: indentation, name, tag and size.
    std::istringstream in(ShellOutput("3dsdump -s " + ShellQuote(path)));
    std::string structure;
    for (std::string line; std::getline(in, line);) {
        // Asking for both marks drops the other text that the tool prints, so two dumps can be
        // compared as plain strings.
        if (line.find("(0x") != std::string::npos && line.find("size=") != std::string::npos) structure += line + "\n";
    }
    return structure;
}

// A model from this list that is not installed is skipped by the test, so a name that matches no
// file lowers the coverage without a failure.
const char* const kPeerModels[] = {"RotatingCube.3DS", "TargetCameraAnim.3ds", "CameraRollAnimWithChildObject.3ds",
                                   "cubes_with_alpha.3DS", "fels.3ds", "test1.3ds"};
const std::string kPeerModelFolder = "/usr/share/assimp/models/3DS/";

} // namespace

TEST(Toolkit3dsDatabase, LoadsHeadersFromMemoryAndPath)
{
    const std::string bytes = SceneBytes();
    // The bytes stay in a named variable because their size is compared with the root's length
    // below.
    auto loaded = LoadBytes3ds(bytes);
    EXPECT_EQ(loaded->tk.mErrorPending, 0) << Ftk3dsLastErrorText(loaded->tk);
    EXPECT_EQ(Ftk3dsDatabaseType(loaded->database.get()), kDatabaseMesh3ds);
    const std::vector<std::string> lines = TreeLines(*loaded->database);
    ASSERT_GE(lines.size(), 6u);
    // The root's length counts its own 6-byte header and everything inside it, so it equals the
    // size of the whole file.
    EXPECT_EQ(lines[0], "0 M3DMAGIC " + std::to_string(bytes.size()));
    // 6 bytes of header and a 4-byte value make 10.
    EXPECT_EQ(lines[1], "1 M3D_VERSION 10");
    EXPECT_EQ(lines[2].substr(0, 8), "1 MDATA ");
    // Headers only: nothing is decoded by loading.
    EXPECT_EQ(loaded->database->root->children->data, nullptr);

    TempFolder folder;
    folder.Write("scene.3ds", bytes);
    Toolkit3ds tk;
    Ftk3dsFile* file = Ftk3dsOpenFile(tk, folder.Disk("scene.3ds").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::unique_ptr<Ftk3dsDatabase> database;
    Ftk3dsInitDatabase(tk, &database);
    Ftk3dsLoadDatabase(tk, file, database.get());
    // The same bytes have to give the same tree whether they come from memory or from disk.
    EXPECT_EQ(TreeLines(*database), lines);

    // Another root tag: no error, no children, kind 0.
    auto other = LoadBytes3ds(Chunk3ds(0x1234, Chunk3ds(Tag3ds::MDATA, "")));
    EXPECT_EQ(other->tk.mErrorPending, 0);
    EXPECT_EQ(Ftk3dsDatabaseType(other->database.get()), kDatabaseNone3ds);
    EXPECT_EQ(other->database->root->children, nullptr);
    // The temporary result lives until the end of the full statement, so the database is still
    // there while its kind is read.
    EXPECT_EQ(Ftk3dsDatabaseType(LoadBytes3ds(Chunk3ds(Tag3ds::CMAGIC, ""))->database.get()), kDatabaseProject3ds);
    EXPECT_EQ(Ftk3dsDatabaseType(LoadBytes3ds(Chunk3ds(Tag3ds::MLIBMAGIC, ""))->database.get()),
              kDatabaseMaterials3ds);

    // A missing file.
    Toolkit3ds missing;
    EXPECT_EQ(Ftk3dsOpenFile(missing, folder.Disk("none.3ds").c_str(), "r"), nullptr);
    EXPECT_EQ(missing.mLastError, ERR_OPENING_FILE);
}

TEST(Toolkit3dsDatabase, BrokenChunkLengthsAreRefusedBeforeUse)
{
    using namespace Tag3ds;
    // One small chunk wrapped a hundred times. Each length in it is right, so nothing but the
    // nesting itself can be the reason for the refusal.
    std::string deep = Chunk3ds(MESH_VERSION, Le32(3));
    for (int i = 0; i < 100; ++i) deep = Chunk3ds(MDATA, deep);
    // Each row breaks one rule and leaves the rest in order, so that the intended check is the one
    // that answers. In "child past its parent" the inner chunk starts at byte 12 and claims 40
    // bytes, up to byte 52. The 40 zero bytes after the root make the file 62 bytes long, so the
    // claim fits the file but not its parent, which ends at byte 22.
    const struct {
        const char* what;
        // Some rows have correct chunk lengths and lie in the content instead: 60000 faces of 8
        // bytes would need 480000 bytes where 4 are left, and the node header has 2 of the 6 bytes
        // due after its name. The last row shows that a root with an unknown tag, otherwise
        // accepted, still has its length checked.
        std::string bytes;
    } rows[] = {
        {"child length 0", Chunk3ds(M3DMAGIC, ChunkWithLength3ds(MDATA, 0, "") + Chunk3ds(MESH_VERSION, Le32(3)))},
        {"child length 5", Chunk3ds(M3DMAGIC, ChunkWithLength3ds(MDATA, 5, "") + Chunk3ds(MESH_VERSION, Le32(3)))},
        {"child past its parent",
         Chunk3ds(M3DMAGIC, Chunk3ds(MDATA, ChunkWithLength3ds(MESH_VERSION, 40, Le32(3)))) + std::string(40, '\0')},
        {"root past the file", ChunkWithLength3ds(M3DMAGIC, 4000, Chunk3ds(MDATA, ""))},
        {"root shorter than its header", ChunkWithLength3ds(M3DMAGIC, 2, "")},
        {"bytes left that hold no header", Chunk3ds(M3DMAGIC, Chunk3ds(MDATA, "") + "\1\2\3")},
        {"face count past its chunk",
         Chunk3ds(M3DMAGIC, Chunk3ds(MDATA, NamedObject("Box", Chunk3ds(N_TRI_OBJECT,
                                                                        Chunk3ds(FACE_ARRAY, Le16(60000) + Le32(0))))))},
        {"object name past its chunk",
         Chunk3ds(M3DMAGIC, Chunk3ds(MDATA, ChunkWithLength3ds(NAMED_OBJECT, 9, "abc") + Chunk3ds(MESH_VERSION, "")))},
        {"node header fields past its chunk",
         Chunk3ds(M3DMAGIC, Chunk3ds(KFDATA, Chunk3ds(OBJECT_NODE_TAG, Chunk3ds(NODE_HDR, Text3ds("Box") + "ab"))))},
        {"nesting a hundred deep", Chunk3ds(M3DMAGIC, deep)},
        {"a file cut inside a header", Chunk3ds(M3DMAGIC, Chunk3ds(MDATA, "")).substr(0, 9)},
        {"another root past the file", ChunkWithLength3ds(0x1234, 0xFFFFFFFF, "")},
    };
    for (const auto& row : rows) {
        auto loaded = LoadBytes3ds(row.bytes);
        // The last error is the outer one, that no database could be made. The cause was recorded
        // earlier, so the next check searches the list for it.
        EXPECT_EQ(loaded->tk.mLastError, ERR_CREATING_DATABASE) << row.what;
        EXPECT_TRUE(ListHas(loaded->tk, ERR_INVALID_CHUNK) || ListHas(loaded->tk, ERR_READING_FILE)) << row.what;
        // What was read stays in the database and is released with it.
        EXPECT_NE(loaded->database->root, nullptr) << row.what;
    }
    // The depth bound leaves room for the format's own nesting.
    std::string allowed = Chunk3ds(MESH_VERSION, Le32(3));
    // With the root at depth 0, the MDATA chunks fill depths 1 to kMaxChunkDepth3ds - 1 and the
    // version chunk sits exactly at kMaxChunkDepth3ds, the deepest level that is accepted.
    for (int i = 0; i < kMaxChunkDepth3ds - 1; ++i) allowed = Chunk3ds(MDATA, allowed);
    EXPECT_EQ(LoadBytes3ds(Chunk3ds(M3DMAGIC, allowed))->tk.mErrorPending, 0);
}

TEST(Toolkit3dsDatabase, ExtensionEntriesKeepOnlyExtensionChunks)
{
    using namespace Tag3ds;
    // In the file this entry is 6 + 10 + 10 + 10 + 8 = 44 bytes. The chunk 0x8010 is no extension
    // chunk. The short after it is not expected in the tree either, so what follows a foreign
    // chunk is not sure to be kept.
    const std::string entry = Chunk3ds(XDATA_APPNAME, Text3ds("app")) + Chunk3ds(XDATA_LONG, Le32(7)) +
                              Chunk3ds(0x8010, Le32(1)) + Chunk3ds(XDATA_SHORT, Le16(2));
    // The string claims 200 bytes where 14 are left in the entry. It is dropped without an error,
    // unlike an overlong chunk elsewhere, and the short behind its header is still read.
    const std::string runsPast = Chunk3ds(XDATA_APPNAME, Text3ds("app")) +
                                 ChunkWithLength3ds(XDATA_STRING, 200, "") + Chunk3ds(XDATA_SHORT, Le16(2));
    const std::string bytes = Chunk3ds(
        M3DMAGIC, Chunk3ds(MDATA, NamedObject("Box", Chunk3ds(XDATA_SECTION, Chunk3ds(XDATA_ENTRY, entry) +
                                                                                  Chunk3ds(XDATA_ENTRY, runsPast)))));
    auto loaded = LoadBytes3ds(bytes);
    EXPECT_EQ(loaded->tk.mErrorPending, 0) << Ftk3dsLastErrorText(loaded->tk);
    const std::vector<std::string> lines = TreeLines(*loaded->database);
    std::vector<std::string> xdata;
    for (const std::string& line : lines) {
        // The section's own line is left out because its length changes with the entries. A kept
        // foreign chunk might not show in this filter, but it would show in the entry lengths
        // after saving.
        if (line.find("XDATA_") != std::string::npos && line.find("XDATA_SECTION") == std::string::npos) {
            xdata.push_back(line);
        }
    }
    // Straight after loading, an entry still has its length from the file, 44 and 30, although
    // fewer chunks hang below it. Depth 4 comes from root, mesh section, named object and
    // extension section.
    EXPECT_EQ(xdata, (std::vector<std::string>{"4 XDATA_ENTRY 44", "5 XDATA_APPNAME 10", "5 XDATA_LONG 10",
                                                "4 XDATA_ENTRY 30", "5 XDATA_APPNAME 10", "5 XDATA_SHORT 8"}));

    // Saved, the entries hold what was kept, once.
    TempFolder folder;
    Ftk3dsFile* out = Ftk3dsOpenFile(loaded->tk, folder.Disk("x.3ds").c_str(), "w");
    Ftk3dsSaveDatabase(loaded->tk, out, loaded->database.get());
    // Closing is what puts the finished file at its path, so it has to come before the file is
    // read back.
    Ftk3dsCloseAllFiles(loaded->tk);
    ASSERT_EQ(loaded->tk.mErrorPending, 0) << Ftk3dsLastErrorText(loaded->tk);
    auto reloaded = LoadBytes3ds(folder.Read("x.3ds"));
    EXPECT_EQ(reloaded->tk.mErrorPending, 0);
    std::vector<std::string> saved;
    for (const std::string& line : TreeLines(*reloaded->database)) {
        if (line.find("XDATA_") != std::string::npos && line.find("XDATA_SECTION") == std::string::npos) {
            saved.push_back(line);
        }
    }
    // Saving computes the lengths anew from the kept chunks: 6 + 10 + 10 = 26 and 6 + 10 + 8 = 24.
    // Any further chunk written into an entry would make these larger.
    EXPECT_EQ(saved, (std::vector<std::string>{"4 XDATA_ENTRY 26", "5 XDATA_APPNAME 10", "5 XDATA_LONG 10",
                                                "4 XDATA_ENTRY 24", "5 XDATA_APPNAME 10", "5 XDATA_SHORT 8"}));
}

TEST(Toolkit3dsDatabase, SavesTreesAndPatchesLengths)
{
    using namespace Tag3ds;
    TempFolder folder;
    // An engine path (drive, backslashes) as documents give them.
    const std::string path = folder.Engine("saved.3ds");
    std::string original;
    {
        auto loaded = LoadBytes3ds(SceneBytes());
        Toolkit3ds& tk = loaded->tk;
        Ftk3dsDatabase* database = loaded->database.get();
        // A cleared chunk never reaches the file; a grown chunk gets its length rewritten.
        ChunkNode3ds* light = nullptr;
        // The search has to come before the reset, since clearing the chunk also removes the tag
        // it is found by.
        SearchChunk3ds(tk, database->root.get(), LIGHT_NODE_TAG, &light);
        ResetChunk3ds(tk, light);
        ChunkNode3ds* section = nullptr;
        SearchChunk3ds(tk, database->root.get(), MDATA, &section);
        // The new chunk has no data, so it adds just its 6-byte header to the file, and the
        // lengths of the mesh section and the root have to grow with it.
        Ftk3dsAddChild(tk, USE_BIT_MAP, section);
        Ftk3dsFile* out = Ftk3dsOpenFile(tk, path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        Ftk3dsSaveDatabase(tk, out, database);
        EXPECT_EQ(tk.mErrorPending, 0) << Ftk3dsLastErrorText(tk);
        // Nothing reaches the path before the file is closed.
        EXPECT_FALSE(folder.Exists("saved.3ds"));
        Ftk3dsCloseAllFiles(tk);
        EXPECT_EQ(tk.mErrorPending, 0);
        original = folder.Read("saved.3ds");
    }
    auto reloaded = LoadBytes3ds(original);
    EXPECT_EQ(reloaded->tk.mErrorPending, 0);
    const std::vector<std::string> lines = TreeLines(*reloaded->database);
    // The root's length is written before its content is known, so a match with the file size
    // shows that it was patched after the children.
    EXPECT_EQ(lines[0], "0 M3DMAGIC " + std::to_string(original.size()));
    bool hasScale = false;
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("LIGHT_NODE_TAG"), std::string::npos);
        EXPECT_EQ(line.find("NULL_CHUNK"), std::string::npos);
        hasScale = hasScale || line == "2 USE_BIT_MAP 6";
    }
    EXPECT_TRUE(hasScale);
    // Only the finished file is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Disk()), {}), 1);
}

TEST(Toolkit3dsDatabase, SavingOverTheFileBeingReadKeepsItUntilTheEnd)
{
    TempFolder folder;
    const std::string path = folder.Disk("scene.3ds");
    const std::string before = SceneBytes();
    folder.Write("scene.3ds", before);
    {
        Toolkit3ds tk;
        Ftk3dsFile* in = Ftk3dsOpenFile(tk, path.c_str(), "rb");
        std::unique_ptr<Ftk3dsDatabase> database;
        Ftk3dsInitDatabase(tk, &database);
        Ftk3dsLoadDatabase(tk, in, database.get());
        Ftk3dsFile* out = Ftk3dsOpenFile(tk, path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        // Opening the same path twice for reading gives one shared entry, but a writer needs its
        // own. Otherwise the save would write into the file that its chunk data still comes from.
        ASSERT_NE(out, in);
        ChunkNode3ds* section = nullptr;
        SearchChunk3ds(tk, database->root.get(), Tag3ds::MDATA, &section);
        Ftk3dsAddChild(tk, Tag3ds::USE_BIT_MAP, section);
        // Loading read just the headers, so the save fetches the chunk data from the old file
        // while it writes. The input has to stay open up to this point.
        Ftk3dsSaveDatabase(tk, out, database.get());
        EXPECT_EQ(tk.mErrorPending, 0) << Ftk3dsLastErrorText(tk);
        // The user's file is untouched (and still the one being read) until the save is closed.
        EXPECT_EQ(folder.Read("scene.3ds"), before);
        Ftk3dsCloseFile(tk, out);
        // The added chunk is a bare header, hence 6 bytes more and no other change in size.
        EXPECT_EQ(folder.Read("scene.3ds").size(), before.size() + 6);
        // The saved database no longer needs its former file.
        Ftk3dsCloseAllFiles(tk);
        // Reads all chunk data with no file open. An error here would mean that some chunk still
        // points at a closed file.
        Ftk3dsReadWholeDatabase(tk, database.get());
        EXPECT_EQ(tk.mErrorPending, 0);
    }
    {
        // A save that fails (its data can no longer be read) leaves the former file as it was, and no temporary.
        const std::string current = folder.Read("scene.3ds");
        Toolkit3ds tk;
        Ftk3dsFile* in = Ftk3dsOpenFile(tk, path.c_str(), "rb");
        std::unique_ptr<Ftk3dsDatabase> database;
        Ftk3dsInitDatabase(tk, &database);
        Ftk3dsLoadDatabase(tk, in, database.get());
        // Closing the input right after the load leaves a tree of headers whose data was not read
        // yet, which is what makes the save below fail.
        Ftk3dsCloseFile(tk, in);
        Ftk3dsFile* out = Ftk3dsOpenFile(tk, path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        Ftk3dsSaveDatabase(tk, out, database.get());
        EXPECT_EQ(tk.mLastError, ERR_WRITING_DATABASE);
        // The close ends a failed save too. The error still pending from the save must not keep
        // the files from being closed, and the unfinished output is dropped instead of replacing
        // the old file.
        Ftk3dsCloseAllFiles(tk);
        EXPECT_EQ(folder.Read("scene.3ds"), current);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Disk()), {}), 1);
    }
}

TEST(Toolkit3dsDatabase, FileTable)
{
    TempFolder folder;
    folder.Write("a.3ds", SceneBytes());
    Toolkit3ds tk;
    Ftk3dsFile* first = Ftk3dsOpenFile(tk, folder.Disk("a.3ds").c_str(), "rb");
    // "r" and "rb" count as the same kind of access, so the second call returns the existing entry
    // and the table does not grow.
    EXPECT_EQ(Ftk3dsOpenFile(tk, folder.Disk("a.3ds").c_str(), "r"), first);
    EXPECT_EQ(tk.mFileCount, 1);
    EXPECT_EQ(Ftk3dsFindOpenFile(tk, folder.Disk("a.3ds").c_str()), first);

    // The second mode is 32 characters long and is refused for its length, with a code of its own,
    // although it contains an "r".
    const struct {
        const char* mode;
        int32_t code;
    } modes[] = {{"x", ERR_INIT_FAILED}, {"0123456789012345678901234567890r", ERR_STRING_TOO_LONG}};
    for (const auto& row : modes) {
        // Without this the error of the row before would still be pending, and the open would fail
        // for that reason with ERR_INIT_FAILED whatever the mode.
        Ftk3dsClearErrors(tk);
        EXPECT_EQ(Ftk3dsOpenFile(tk, folder.Disk("a.3ds").c_str(), row.mode), nullptr);
        EXPECT_EQ(tk.mLastError, row.code) << row.mode;
    }
    // A pending error must be cleared before a file opens.
    EXPECT_EQ(Ftk3dsOpenFile(tk, folder.Disk("a.3ds").c_str(), "w"), nullptr);
    EXPECT_EQ(tk.mLastError, ERR_INIT_FAILED);
    Ftk3dsClearErrors(tk);

    // Slots freed by closing are reused; past 252 files: code 19.
    Ftk3dsCloseFile(tk, first);
    const std::string bytes = Chunk3ds(Tag3ds::M3DMAGIC, "");
    // The loop fills the table exactly. It reaches the full count only if the slot of the file
    // closed above is used again.
    for (int i = 0; i < kMaxFiles3ds; ++i) ASSERT_NE(Ftk3dsOpenMemory(tk, bytes.data(), bytes.size()), nullptr) << i;
    EXPECT_EQ(tk.mFileCount, kMaxFiles3ds);
    EXPECT_EQ(Ftk3dsOpenMemory(tk, bytes.data(), bytes.size()), nullptr);
    EXPECT_EQ(tk.mLastError, ERR_TOO_MANY_FILES);
    Ftk3dsCloseAllFiles(tk);
    // The failed open has left an error pending, and closing still has to empty the table.
    EXPECT_EQ(tk.mFileCount, 0);
}

TEST(Toolkit3dsDatabase, NameIndexesCopyAndDelete)
{
    using namespace Tag3ds;
    auto loaded = LoadBytes3ds(SceneBytes());
    Toolkit3ds& tk = loaded->tk;
    Ftk3dsDatabase* database = loaded->database.get();

    // Two objects named "Box": the first in file order is found.
    ChunkNode3ds* box = nullptr;
    Ftk3dsFindNamedObject(tk, database, "Box", &box);
    ASSERT_NE(box, nullptr);
    // The name alone cannot tell the two boxes apart, so the first child is checked: the mesh
    // comes first in the file, the light last.
    EXPECT_EQ(box->children->tag, N_TRI_OBJECT);
    ChunkNode3ds* none = nullptr;
    // Names are compared with case, and a miss returns null without recording an error, as the
    // check of the pending error further down confirms.
    EXPECT_EQ(Ftk3dsFindNamedObject(tk, database, "box", &none), nullptr);

    // Kinds: every light counts for N_DIRECT_LIGHT, spotlights only for DL_SPOTLIGHT.
    const struct {
        uint32_t tag;
        uint32_t count;
    } kinds[] = {{N_TRI_OBJECT, 1}, {N_DIRECT_LIGHT, 3}, {DL_SPOTLIGHT, 1}, {N_CAMERA, 0}};
    for (const auto& row : kinds) EXPECT_EQ(Ftk3dsCountObjectsOfKind(tk, database, row.tag), row.count) << row.tag;
    // The index counts from 0 among the objects of the kind: Spot is 0, Omni is 1 and the second
    // Box is 2.
    ChunkNode3ds* omni = Ftk3dsFindNthObjectOfKind(tk, database, N_DIRECT_LIGHT, 1);
    ChunkNode3ds* omniByName = nullptr;
    EXPECT_EQ(omni, Ftk3dsFindNamedObject(tk, database, "Omni", &omniByName));
    // An index past the last object of a kind gives null and no error, so callers can step upward
    // until nothing is returned.
    EXPECT_EQ(Ftk3dsFindNthObjectOfKind(tk, database, DL_SPOTLIGHT, 1), nullptr);

    ChunkNode3ds* material = nullptr;
    Ftk3dsFindMaterial(tk, database, "Blue", &material);
    EXPECT_EQ(material, Ftk3dsMaterialByIndex(tk, database, 1));
    EXPECT_EQ(Ftk3dsMaterialByIndex(tk, database, 2), nullptr);

    // Keyframer nodes: object nodes with an instance name are found by the composed name.
    EXPECT_NE(Ftk3dsFindNode(tk, database, "Box.inst", OBJECT_NODE_TAG), nullptr);
    // The first node is known as "Box.inst", so the plain name skips it and finds the second
    // object node, index 1.
    EXPECT_EQ(Ftk3dsFindNode(tk, database, "Box", OBJECT_NODE_TAG), Ftk3dsNthNode(tk, database, 1, OBJECT_NODE_TAG));
    // The name exists, but on a camera and a target. A node has to match in both name and tag.
    EXPECT_EQ(Ftk3dsFindNode(tk, database, "Cam", OBJECT_NODE_TAG), nullptr);
    EXPECT_EQ(tk.mErrorPending, 0) << Ftk3dsLastErrorText(tk);

    // Copying an object into another database replaces the target's object of that name.
    Toolkit3ds& other = tk;
    std::unique_ptr<Ftk3dsDatabase> target;
    Ftk3dsInitDatabase(other, &target);
    Ftk3dsCreateDatabase(other, target.get(), kDatabaseMesh3ds);
    Ftk3dsCopyObjectByName(other, target.get(), database, "Spot");
    // The repeat is the point: if a copy did not replace the earlier one, two spotlights would be
    // counted below.
    Ftk3dsCopyObjectByName(other, target.get(), database, "Spot");
    Ftk3dsCopyObjectByIndex(other, target.get(), database, N_TRI_OBJECT, 0);
    EXPECT_EQ(Ftk3dsCountObjectsOfKind(other, target.get(), DL_SPOTLIGHT), 1u);
    EXPECT_EQ(Ftk3dsCountObjectsOfKind(other, target.get(), N_TRI_OBJECT), 1u);
    Ftk3dsCopyNodeByName(other, target.get(), database, "Cam", CAMERA_NODE_TAG);
    // Just the camera node was asked for. Its target of the same name has to come along, or the
    // copied camera would have nothing to aim at.
    EXPECT_NE(Ftk3dsFindNode(other, target.get(), "Cam", TARGET_NODE_TAG), nullptr);
    EXPECT_EQ(other.mErrorPending, 0) << Ftk3dsLastErrorText(other);

    // Copying into a material library is refused.
    std::unique_ptr<Ftk3dsDatabase> library;
    Ftk3dsInitDatabase(tk, &library);
    Ftk3dsCreateDatabase(tk, library.get(), kDatabaseMaterials3ds);
    Ftk3dsCopyObjectByName(tk, library.get(), database, "Spot");
    EXPECT_EQ(tk.mLastError, ERR_WRONG_DATABASE);
    // The refused copy leaves an error pending. It is cleared so that the last check of this test
    // speaks for the deletions alone.
    Ftk3dsClearErrors(tk);

    // Deleting a camera node takes its target node; deleting an object clears it in place.
    Ftk3dsDeleteNodeByName(tk, database, "Cam", CAMERA_NODE_TAG);
    EXPECT_EQ(Ftk3dsFindNode(tk, database, "Cam", CAMERA_NODE_TAG), nullptr);
    EXPECT_EQ(Ftk3dsFindNode(tk, database, "Cam", TARGET_NODE_TAG), nullptr);
    Ftk3dsDeleteObjectByName(tk, database, "Box");
    // The old pointer may still be read because the node stays in the tree with the null tag. Code
    // that walks the children therefore has to expect such cleared nodes.
    EXPECT_EQ(box->tag, NULL_CHUNK);
    Ftk3dsFindNamedObject(tk, database, "Box", &box);
    ASSERT_NE(box, nullptr);
    // After the deletion the same name leads to the second box, so the name index must not keep
    // its old answer.
    EXPECT_EQ(box->children->tag, N_DIRECT_LIGHT);
    Ftk3dsDeleteObjectByIndex(tk, database, DL_SPOTLIGHT, 0);
    EXPECT_EQ(Ftk3dsCountObjectsOfKind(tk, database, DL_SPOTLIGHT), 0u);
    EXPECT_EQ(tk.mErrorPending, 0) << Ftk3dsLastErrorText(tk);
}

TEST(Toolkit3dsDatabase, Lib3dsSeesTheSameChunks)
{
    if (ShellStatus("command -v 3dsdump") != 0) GTEST_SKIP() << "3dsdump (lib3ds) is not installed";
    if (!std::filesystem::exists(kPeerModelFolder)) GTEST_SKIP() << "assimp's test models are not installed";
    TempFolder folder;
    for (const char* model : kPeerModels) {
        const std::string source = kPeerModelFolder + model;
        if (!std::filesystem::exists(source)) continue;
        // Our tree, in 3dsdump's words, holds every chunk lib3ds lists, at the same depth with the same size.
        Toolkit3ds tk;
        Ftk3dsFile* in = Ftk3dsOpenFile(tk, source.c_str(), "rb");
        std::unique_ptr<Ftk3dsDatabase> database;
        Ftk3dsInitDatabase(tk, &database);
        Ftk3dsLoadDatabase(tk, in, database.get());
        ASSERT_EQ(tk.mErrorPending, 0) << model << ": " << Ftk3dsLastErrorText(tk);
        std::vector<std::string> ours;
        // A std::function is used because the lambda has to call itself by name.
        std::function<void(const ChunkNode3ds*, int)> list = [&](const ChunkNode3ds* node, int depth) {
            for (; node; node = node->next.get()) {
                std::ostringstream line;
                // The number base stays set on a stream, so it is turned back to decimal before
                // the length is written.
                line << depth << " " << std::hex << node->tag << " " << std::dec << node->length;
                ours.push_back(line.str());
                list(node->children.get(), depth + 1);
            }
        };
        // The list starts below the root at depth 1, which matches the dump's two spaces for each
        // level.
        list(database->root->children.get(), 1);
        std::vector<std::string> theirs;
        std::istringstream dump(StructureDump(source));
        for (std::string line; std::getline(dump, line);) {
            const size_t indent = line.find_first_not_of(' ');
            const size_t tagStart = line.find("(0x") + 3;
            const std::string tag = line.substr(tagStart, line.find(')', tagStart) - tagStart);
            const std::string size = line.substr(line.find("size=") + 5);
            std::string lower;
            // Our tags are written in lower case and the dump has capitals. The cast matters
            // because std::tolower is undefined for negative char values.
            for (char c : tag) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // For example, "  LIB3DS_KFDATA (0xB000) size=19" becomes "1 b000 19": indentation 2 /
            // 2, the tag in lower case, and the size.
            theirs.push_back(std::to_string(indent / 2) + " " + lower + " " + size);
        }
        // With no lines from the tool, the comparison below would be 0 against 0 and pass without
        // having tested anything.
        ASSERT_FALSE(theirs.empty()) << model;
        size_t matched = 0;
        for (const std::string& line : theirs) {
            // This looks one way only: each line of the dump has to occur in our tree. Order and
            // repeats are not compared here, and chunks that just our tree lists are allowed.
            if (std::find(ours.begin(), ours.end(), line) != ours.end()) ++matched;
        }
        EXPECT_EQ(matched, theirs.size()) << model;

        // Written back through the toolkit, lib3ds reads the same structure.
        const std::string copy = folder.Disk(std::string("copy_") + model);
        Ftk3dsFile* out = Ftk3dsOpenFile(tk, copy.c_str(), "wb");
        Ftk3dsSaveDatabase(tk, out, database.get());
        Ftk3dsCloseAllFiles(tk);
        ASSERT_EQ(tk.mErrorPending, 0) << model << ": " << Ftk3dsLastErrorText(tk);
        // Saving stamps the release: a file without a keyframer section gains an empty one.
        std::string expected = StructureDump(source);
        if (expected.find("(0xB000)") == std::string::npos) {
            // The added header is 6 + 2 + 1 + 4 = 13 bytes: chunk header, revision, empty name and
            // length. The section around it is 6 + 13 = 19. The lines go at the end because the
            // new section is written last.
            expected += "  LIB3DS_KFDATA (0xB000) size=19\n    LIB3DS_KFHDR (0xB00A) size=13\n";
        }
        // fels.3ds holds more vertex flags than its count says; the count wins and the rest is not written.
        if (std::string(model) != "fels.3ds") {
            EXPECT_EQ(StructureDump(copy), expected) << model;
        }
        // This compares the tool's view of the content rather than the chunk sizes, so it also
        // runs for the model excepted above.
        EXPECT_EQ(ShellOutput("3dsdump -m -t " + ShellQuote(copy)), ShellOutput("3dsdump -m -t " + ShellQuote(source)))
            << model;
    }
}

TEST(Toolkit3dsDatabase, ReleaseStampsAndNodeQueries)
{
    using namespace Tag3ds;
    Toolkit3ds tk;
    std::unique_ptr<Ftk3dsDatabase> mesh;
    Ftk3dsInitDatabase(tk, &mesh);
    Ftk3dsCreateDatabase(tk, mesh.get(), kDatabaseMesh3ds);
    ASSERT_EQ(tk.mErrorPending, 0) << Ftk3dsLastErrorText(tk);
    // Creating stamps release 2 everywhere, making the sections it needs.
    EXPECT_EQ(TreeLines(*mesh), (std::vector<std::string>{"0 M3DMAGIC 0", "1 M3D_VERSION 0", "1 MDATA 0",
                                                           "2 MESH_VERSION 0", "1 KFDATA 0", "2 KFHDR 0"}));
    EXPECT_EQ(GetDatabaseRelease3ds(tk, mesh.get()), 2);
    EXPECT_EQ(GetMeshRelease3ds(tk, mesh.get()), 2);
    EXPECT_EQ(GetKfRelease3ds(tk, mesh.get()), 2);
    ChunkNode3ds* header = nullptr;
    SearchChunk3ds(tk, mesh->root.get(), KFHDR, &header);
    // The record is there without any file to read, since stamping the release created it. If the
    // data were null the cast would give null too, and the next line stops the test.
    const auto* kfhdr = dynamic_cast<const KfHdrData3ds*>(header->data.get());
    ASSERT_NE(kfhdr, nullptr);
    EXPECT_EQ(kfhdr->revision, 5);
    EXPECT_EQ(kfhdr->animLength, 30);

    // Stored values read back as releases; anything unknown is release 3.
    const struct {
        int32_t version;
        int16_t revision;
        int32_t release;
        int32_t kfRelease;
    } rows[] = {{1, 1, 0, 0}, {2, 2, 1, 1}, {3, 5, 2, 2}, {4, 6, 3, 3}, {7, 4, 3, 3}, {0, 3, 3, 3}};
    for (const auto& row : rows) {
        const std::string bytes = Chunk3ds(
            M3DMAGIC, Chunk3ds(M3D_VERSION, Le32(row.version)) +
                          Chunk3ds(MDATA, Chunk3ds(MESH_VERSION, Le32(row.version))) +
                          Chunk3ds(KFDATA, Chunk3ds(KFHDR, Le16(static_cast<uint16_t>(row.revision)) + Text3ds("x") +
                                                                 Le32(100))));
        auto loaded = LoadBytes3ds(bytes);
        EXPECT_EQ(GetDatabaseRelease3ds(loaded->tk, loaded->database.get()), row.release) << row.version;
        EXPECT_EQ(GetMeshRelease3ds(loaded->tk, loaded->database.get()), row.release) << row.version;
        EXPECT_EQ(GetKfRelease3ds(loaded->tk, loaded->database.get()), row.kfRelease) << row.revision;
        // Stamping keeps the keyframer header's other fields.
        SetDatabaseRelease3ds(loaded->tk, loaded->database.get(), 1);
        EXPECT_EQ(GetKfRelease3ds(loaded->tk, loaded->database.get()), 1);
        ChunkNode3ds* stamped = nullptr;
        SearchChunk3ds(loaded->tk, loaded->database->root.get(), KFHDR, &stamped);
        const auto* record = dynamic_cast<const KfHdrData3ds*>(stamped->data.get());
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->animLength, 100);
        EXPECT_EQ(record->filename, "x");
        EXPECT_EQ(loaded->tk.mErrorPending, 0);
    }

    // A material library is release 2 and takes no stamps; a release outside 0 to 3 is refused.
    std::unique_ptr<Ftk3dsDatabase> library;
    Ftk3dsInitDatabase(tk, &library);
    Ftk3dsCreateDatabase(tk, library.get(), kDatabaseMaterials3ds);
    EXPECT_EQ(library->root->children, nullptr);
    EXPECT_EQ(GetDatabaseRelease3ds(tk, library.get()), 2);
    SetDatabaseRelease3ds(tk, library.get(), 1);
    // The call is ignored without adding a version chunk. The release of a library is thus a fixed
    // answer and not read from its tree.
    EXPECT_EQ(library->root->children, nullptr);
    SetM3dRelease3ds(tk, mesh.get(), 9);
    EXPECT_EQ(tk.mLastError, ERR_INVALID_ARG);
    // The refused value must leave the former stamp in place, so the argument has to be checked
    // before anything is written.
    EXPECT_EQ(GetM3dRelease3ds(tk, mesh.get()), 2);
    Ftk3dsClearErrors(tk);
    // Without a database the getters answer 3, the same value as for an unknown version, so the
    // result alone does not tell the two cases apart.
    EXPECT_EQ(GetDatabaseRelease3ds(tk, nullptr), 3);
    EXPECT_EQ(GetM3dRelease3ds(tk, nullptr), 3);
    EXPECT_EQ(tk.mLastError, ERR_INVALID_ARG);
    Ftk3dsClearErrors(tk);

    // Keyframer node queries count entries by tag and list their (composed) names.
    auto scene = LoadBytes3ds(SceneBytes());
    // Both nodes named "Box" are counted, since the query goes by tag and does not merge equal
    // names.
    EXPECT_EQ(CountNamedObjects3ds(scene->tk, scene->database.get(), OBJECT_NODE_TAG), 2u);
    std::unique_ptr<TextList3ds> names;
    ListNamedObjects3ds(scene->tk, scene->database.get(), OBJECT_NODE_TAG, &names);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->count, 2u);
    EXPECT_EQ(names->texts[0], "Box.inst");
    EXPECT_EQ(names->texts[1], "Box");
    // The list from the call before is passed in again and has to come back empty. The scene has a
    // light node but no spotlight node, and these are separate tags.
    ListNamedObjects3ds(scene->tk, scene->database.get(), SPOTLIGHT_NODE_TAG, &names);
    EXPECT_EQ(names->count, 0u);
    // An empty result is still a list with room for 5 names, not null, so callers can read its
    // count without a check.
    EXPECT_EQ(names->capacity, 5u);
    EXPECT_EQ(scene->tk.mErrorPending, 0) << Ftk3dsLastErrorText(scene->tk);
}
