// The 3DS toolkit's foundations: the error list, the value and text codecs, the chunk tree operations and the
// tag names with the dump routines.

#include "sdk/fbx/3ds/ChunkIo3ds.h"
#include "sdk/fbx/3ds/ChunkNames3ds.h"
#include "sdk/fbx/3ds/ChunkTree3ds.h"
#include "sdk/fbx/3ds/Database3ds.h"
#include "sdk/fbx/3ds/Toolkit3ds.h"
#include "sdk/fbx/core/FbxErrorState.h"

#include "fbx/3ds/Toolkit3dsTestBytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace Tessarine::fbx;
using namespace TessTest;

namespace {

// Opens the bytes as the toolkit's current file.
Ftk3dsFile* OpenBytes3ds(Toolkit3ds& tk, const std::string& bytes)
{
    // The Store and Fetch calls take no file argument and work on the toolkit's selected file, so
    // a test has to select the opened bytes before it reads. When the open fails, the selection is
    // left alone and null comes back.
    Ftk3dsFile* file = Ftk3dsOpenMemory(tk, bytes.data(), bytes.size(), "bytes");
    if (file) Ftk3dsSelectFile(tk, file);
    return file;
}

// Runs a dump routine against a stream that grows in memory and returns what was written. The
// string is built from the reported size, so a zero byte in the output would not cut it short.
std::string CapturedDump(const std::function<void(FILE*)>& dump)
{
    char* text = nullptr;
    size_t size = 0;
    FILE* stream = ::open_memstream(&text, &size);
    dump(stream);
    // The stream brings text and size up to date only when it is flushed or closed, so the close
    // has to come before the string is built.
    std::fclose(stream);
    std::string result(text, size);
    // open_memstream allocates the buffer with malloc and leaves it to the caller; closing the
    // stream does not release it.
    std::free(text);
    return result;
}

// Lists the direct children in sibling order, without their subtrees. Each node owns its first
// child and its next sibling, so the walk uses plain pointers and takes nothing over. A parent
// without children gives an empty list.
std::vector<uint32_t> ChildTags(const ChunkNode3ds& parent)
{
    std::vector<uint32_t> tags;
    for (const ChunkNode3ds* child = parent.children.get(); child; child = child->next.get()) tags.push_back(child->tag);
    return tags;
}

} // namespace

TEST(Toolkit3dsErrors, ListOverflowAndTexts)
{
    Toolkit3ds tk;
    FbxErrorState status;
    Ftk3dsSetStatus(tk, &status);
    // Nineteen errors fill slots 0 to 18. The twentieth goes to the overflow record instead of
    // slot 19, whose code stays 0, so a walk over the list still meets a zero code when the list
    // is full.
    for (int i = 0; i < 19; ++i) PushError3ds(tk, ERR_READING_FILE);
    PushError3ds(tk, ERR_INVALID_DATA);
    const Ftk3dsErrorRecord* list = Ftk3dsErrorList(tk);
    EXPECT_EQ(list[18].code, ERR_READING_FILE);
    EXPECT_EQ(list[19].code, 0);
    EXPECT_EQ(tk.mOverflow.code, ERR_INVALID_DATA);
    // One error too many is kept as it is in the overflow record. From the second one on, the
    // record only says that more errors came than could be held, so ERR_INVALID_DATA is lost here.
    PushError3ds(tk, ERR_INVALID_ARG);
    EXPECT_EQ(tk.mOverflow.code, N_ERRORS);
    EXPECT_STREQ(tk.mOverflow.text, "3DS-N_ERRORS: More errors were reported then could be recorded.");
    EXPECT_EQ(status.GetCode(), 1);
    // The attached status carries the text of the newest error even though the list had no room to
    // record it.
    EXPECT_STREQ(status.GetMessage(), ErrorText3ds(ERR_INVALID_ARG));

    // Code 0 resets the last code only; clearing keeps the overflow record.
    PushError3ds(tk, 0);
    EXPECT_EQ(tk.mLastError, 0);
    EXPECT_EQ(tk.mErrorPending, 1);
    Ftk3dsClearErrors(tk);
    EXPECT_EQ(tk.mErrorPending, 0);
    EXPECT_EQ(Ftk3dsErrorList(tk)[0].code, 0);
    EXPECT_EQ(tk.mOverflow.code, N_ERRORS);

    // After the clear, new errors go into the list again. The dump prints the newest first, so
    // ERR_INVALID_CHUNK precedes ERR_OPENING_FILE, and the overflow record still held from above
    // does not appear in it.
    PushError3ds(tk, ERR_OPENING_FILE);
    PushError3ds(tk, ERR_INVALID_CHUNK);
    EXPECT_EQ(CapturedDump([&](FILE* s) { Ftk3dsPrintErrors(tk, s); }),
              std::string(ErrorText3ds(ERR_INVALID_CHUNK)) + "\n" + ErrorText3ds(ERR_OPENING_FILE) + "\n");

    // The rows probe both ends of the code range: 0 and 19 have texts of their own, while 20, 21
    // and -1 must get the fixed fallback text and not index outside a table.
    const struct {
        int32_t code;
        const char* text;
    } texts[] = {
        {0, "3DS-NO_FTK_ERRORS: No errors are pending"},
        {4, "3DS-ERR_INVALID_CHUNK: An invalid chunk structure was encountered while reading the database. Usually "
            "caused by a corrupt database or file"},
        {19, "3DS-ERR_TOO_MANY_FILES: The toolkit has reached its maximum open file limit of 252 files."},
        {20, "Unknown error code was encountered"},
        {21, "Unknown error code was encountered"},
        {-1, "Unknown error code was encountered"},
    };
    for (const auto& row : texts) EXPECT_STREQ(ErrorText3ds(row.code), row.text) << row.code;
}

// A key header takes 6 bytes for frame and flags, then 4 bytes for each of the five low flag bits
// that is set. Flags 0x0005 have two such bits and give 6 + 8 = 14 bytes; 0x001F gives 6 + 20 =
// 26; 0x0020 and 0xFFE0 have only higher bits and stay at 6.
TEST(Toolkit3dsChunkIo, KeyHeadersTakeOneFloatPerFlagBit)
{
    const struct {
        uint16_t flags;
        uint32_t bytes;
    } rows[] = {{0x0000, 6}, {0x0005, 14}, {0x0009, 14}, {0x0020, 6}, {0x001F, 26}, {0xFFE0, 6}};
    for (const auto& row : rows) {
        // Each float gets a value in every row, so only the flags can decide which ones reach the
        // file.
        KeyHeader3ds key;
        key.frame = 10;
        key.flags = row.flags;
        key.tension = 0.5f;
        key.continuity = 0.25f;
        key.bias = -1.0f;
        key.easeTo = 1.0f;
        key.easeFrom = 2.0f;
        const std::string bytes = WrittenBytes3ds([&](Toolkit3ds& tk) { StoreKeyHeader3ds(tk, key); });
        ASSERT_EQ(bytes.size(), row.bytes) << row.flags;
        // The size function has to agree with what the writer really stores, since the two are
        // separate pieces of code.
        EXPECT_EQ(KeyHeaderSize3ds(row.flags), row.bytes);

        Toolkit3ds tk;
        // The four extra bytes are exactly one float long. A fetch that reads one float too many
        // would succeed on them, and the position check below would show it.
        OpenBytes3ds(tk, bytes + "tail");
        KeyHeader3ds read;
        FetchKeyHeader3ds(tk, read);
        EXPECT_EQ(tk.mErrorPending, 0);
        EXPECT_EQ(Ftk3dsTell(tk), row.bytes);
        EXPECT_EQ(read.frame, 10u);
        // The higher bits carry no float but must survive the round trip, as in the 0xFFE0 row.
        EXPECT_EQ(read.flags, row.flags);
        // A float whose bit is clear reads back as 0, not as the value the writer was given.
        EXPECT_EQ(read.tension, (row.flags & 0x01) ? 0.5f : 0.0f);
        EXPECT_EQ(read.continuity, (row.flags & 0x02) ? 0.25f : 0.0f);
        EXPECT_EQ(read.bias, (row.flags & 0x04) ? -1.0f : 0.0f);
        EXPECT_EQ(read.easeTo, (row.flags & 0x08) ? 1.0f : 0.0f);
        EXPECT_EQ(read.easeFrom, (row.flags & 0x10) ? 2.0f : 0.0f);
    }
}

TEST(Toolkit3dsChunkIo, TextsAndFixedFields)
{
    // The width is made up with zero bytes: 8 characters and 56 zeros make 64.
    const std::string padded = WrittenBytes3ds([](Toolkit3ds& tk) { StorePaddedText3ds(tk, "Camera01", 64); });
    ASSERT_EQ(padded.size(), 64u);
    EXPECT_EQ(padded, std::string("Camera01") + std::string(56, '\0'));
    // The width is a minimum. A text longer than the field is written whole, here 8 bytes for a
    // width of 4, and gets no terminator.
    EXPECT_EQ(WrittenBytes3ds([](Toolkit3ds& tk) { StorePaddedText3ds(tk, "ABCDEFGH", 4); }), "ABCDEFGH");

    {
        Toolkit3ds tk;
        // A limit of 63 characters means a field of 64 bytes with the terminator. The position
        // after the fetch must be 64, so the padding behind the text is consumed too and the next
        // field, here the x, is read from its own start.
        OpenBytes3ds(tk, padded + "x");
        std::string text;
        FetchPaddedTextCopy3ds(tk, text, 63);
        EXPECT_EQ(text, "Camera01");
        EXPECT_EQ(Ftk3dsTell(tk), 64);
        EXPECT_EQ(tk.mErrorPending, 0);
    }
    // With a limit of 63, the longest accepted text takes 64 bytes with its terminator; a 64th
    // character is refused. An empty text is a valid one.
    const struct {
        std::string bytes;
        bool accepted;
        std::string text;
    } rows[] = {
        {Text3ds(std::string(63, 'a')), true, std::string(63, 'a')},
        {std::string(64, 'a') + std::string(1, '\0'), false, ""},
        {Text3ds(""), true, ""},
        {"abc", false, ""},  // the file ends before the terminator
    };
    for (const auto& row : rows) {
        Toolkit3ds tk;
        OpenBytes3ds(tk, row.bytes);
        // The preset shows that an accepted empty text really overwrites the result and does not
        // just leave it alone.
        std::string text = "unchanged";
        FetchTextCopy3ds(tk, text, 63);
        EXPECT_EQ(tk.mErrorPending == 0, row.accepted) << row.bytes.size();
        if (row.accepted) {
            EXPECT_EQ(text, row.text);
            // The terminator counts as consumed: the first row ends at 64 and the empty text at 1.
            EXPECT_EQ(Ftk3dsTell(tk), static_cast<int64_t>(row.bytes.size()));
        } else {
            // A text over the limit and one cut off before its terminator report the same code, so
            // a caller cannot tell them apart by it.
            EXPECT_EQ(tk.mLastError, ERR_READING_FILE);
        }
    }

    Toolkit3ds tk;
    // With a limit of 4, five characters still pass and the length is returned; six is the first
    // length refused.
    EXPECT_EQ(CheckTextLength3ds(tk, "12345", 4), 5u);
    EXPECT_EQ(tk.mErrorPending, 0);
    EXPECT_EQ(CheckTextLength3ds(tk, "123456", 4), 0u);
    EXPECT_EQ(tk.mLastError, ERR_STRING_TOO_LONG);
    // Null and a text over the limit both return 0; only the last error code tells them apart.
    EXPECT_EQ(CheckTextLength3ds(tk, nullptr, 4), 0u);
    EXPECT_EQ(tk.mLastError, ERR_INVALID_ARG);
}

TEST(Toolkit3dsChunkIo, ShortReadsAndLengthPatch)
{
    {
        // The file ends inside a u32: 0 while errors stop, the bytes that came while they are ignored.
        Toolkit3ds tk;
        OpenBytes3ds(tk, std::string("\x11\x22", 2));
        EXPECT_EQ(FetchULong3ds(tk), 0u);
        EXPECT_EQ(tk.mLastError, ERR_READING_FILE);
        Toolkit3ds lenient;
        lenient.mIgnoreErrors = 1;
        OpenBytes3ds(lenient, std::string("\x11\x22", 2));
        // Little-endian order makes 0x11 the lowest byte and 0x22 the next. The two bytes that
        // never came count as zero, which gives 0x2211.
        EXPECT_EQ(FetchULong3ds(lenient), 0x2211u);
    }
    {
        // A face cut short keeps its preset fields from the first one that could not be read.
        Toolkit3ds tk;
        // Four bytes are enough for a and b only, so the fetch of c is the first to fail.
        OpenBytes3ds(tk, Le16(7) + Le16(8));
        Face3ds face;
        // The 99 shows that a is overwritten by the read, while c and flags come out as their
        // presets 2 and 0.
        face.a = 99;
        FetchFace3ds(tk, face);
        EXPECT_EQ(face.a, 7);
        EXPECT_EQ(face.b, 8);
        EXPECT_EQ(face.c, 2);
        EXPECT_EQ(face.flags, 0);
    }
    const std::string patched = WrittenBytes3ds([](Toolkit3ds& tk) {
        // The filler differs from the bytes the patch writes, so a patch that starts too early or
        // runs too long shows up in its neighbours at 101 and 106.
        StoreBytes3ds(tk, 150, std::string(150, '\x7F').data());
        // The chunk runs from 100 to 150. Its length of 50 goes to offset 102, behind the two-byte
        // tag, and covers the header as well.
        PatchChunkLength3ds(tk, 100, 150);
        // This byte must land at 150, so the patch has to put the write position back to the end;
        // otherwise the next store would overwrite the chunk's payload.
        StoreUByte3ds(tk, 0x42);
    });
    ASSERT_EQ(patched.size(), 151u);
    EXPECT_EQ(patched.substr(102, 4), Le32(50));
    EXPECT_EQ(patched[101], '\x7F');
    EXPECT_EQ(patched[106], '\x7F');
    EXPECT_EQ(patched[150], '\x42');
}

TEST(Toolkit3dsChunkTree, CanonicalOrderSearchAndReplace)
{
    using namespace Tag3ds;
    // The new child's place follows from its tag and those already there: M3D_VERSION goes in
    // front of MDATA, MASTER_SCALE between the materials and the objects. An equal tag goes behind
    // its equals, and the children already present keep their order.
    const struct {
        std::vector<uint32_t> children;
        uint32_t inserted;
        std::vector<uint32_t> expected;
    } rows[] = {
        {{MESH_VERSION, MAT_ENTRY, NAMED_OBJECT}, MASTER_SCALE, {MESH_VERSION, MAT_ENTRY, MASTER_SCALE, NAMED_OBJECT}},
        {{MESH_VERSION, MAT_ENTRY, MAT_ENTRY, NAMED_OBJECT},
         MAT_ENTRY,
         {MESH_VERSION, MAT_ENTRY, MAT_ENTRY, MAT_ENTRY, NAMED_OBJECT}},
        {{OBJECT_NODE_TAG, AMBIENT_NODE_TAG}, LIGHT_NODE_TAG, {OBJECT_NODE_TAG, AMBIENT_NODE_TAG, LIGHT_NODE_TAG}},
        {{NODE_HDR, POS_TRACK_TAG}, HIDE_TRACK_TAG, {NODE_HDR, POS_TRACK_TAG, HIDE_TRACK_TAG}},
        {{}, MDATA, {MDATA}},
        {{MDATA, KFDATA}, M3D_VERSION, {M3D_VERSION, MDATA, KFDATA}},
        {{N_TRI_OBJECT}, OBJ_HIDDEN, {N_TRI_OBJECT, OBJ_HIDDEN}},
    };
    for (const auto& row : rows) {
        Toolkit3ds tk;
        ChunkNode3ds parent;
        for (uint32_t tag : row.children) {
            std::unique_ptr<ChunkNode3ds> child;
            NewTaggedChunk3ds(tk, &child, tag);
            // The children are appended as listed, without sorting, so the ordered insert below is
            // the only step that chooses a place.
            AppendChild3ds(tk, &parent, std::move(child));
        }
        std::unique_ptr<ChunkNode3ds> child;
        NewTaggedChunk3ds(tk, &child, row.inserted);
        InsertChildInOrder3ds(tk, &parent, std::move(child));
        EXPECT_EQ(ChildTags(parent), row.expected) << ChunkTagName3ds(row.inserted);
    }

    // Depth-first, the root first, each child's subtree in child order.
    Toolkit3ds tk;
    ChunkNode3ds root;
    root.tag = KFDATA;
    ChunkNode3ds* first = Ftk3dsAddChild(tk, OBJECT_NODE_TAG, &root);
    ChunkNode3ds* second = Ftk3dsAddChild(tk, CAMERA_NODE_TAG, &root);
    // At first the only NODE_ID lies under the second child, so the search has to pass through the
    // first subtree and carry on.
    ChunkNode3ds* deep = Ftk3dsAddChild(tk, NODE_ID, second);
    ChunkNode3ds* found = nullptr;
    EXPECT_EQ(SearchChunk3ds(tk, &root, NODE_ID, &found), deep);
    // A second NODE_ID under the first child is now found instead, though it was added later: tree
    // order decides, not the order of creation.
    ChunkNode3ds* shallow = Ftk3dsAddChild(tk, NODE_ID, first);
    EXPECT_EQ(SearchChunk3ds(tk, &root, NODE_ID, &found), shallow);
    EXPECT_EQ(SearchChunk3ds(tk, &root, KFDATA, &found), &root);
    // A search covers the start node and what lies below it, never its siblings; following those
    // takes the sibling search.
    EXPECT_EQ(SearchChunk3ds(tk, first, CAMERA_NODE_TAG, &found), nullptr);
    EXPECT_EQ(SearchSiblings3ds(tk, first, CAMERA_NODE_TAG, &found), second);
    // A result pointer is required even by a caller who only wants the return value. The chunk is
    // there, yet null is answered and an error recorded.
    EXPECT_EQ(SearchChunk3ds(tk, &root, NODE_ID, nullptr), nullptr);
    EXPECT_EQ(tk.mLastError, ERR_INVALID_ARG);

    // Replacing reuses the node in place, its children and data gone.
    Toolkit3ds edit;
    // The edits use a toolkit of their own, as the search with a null result left an error pending
    // in the other one.
    ChunkNode3ds file;
    file.tag = M3DMAGIC;
    ChunkNode3ds* version = Ftk3dsAddChild(edit, M3D_VERSION, &file);
    Ftk3dsAddChild(edit, MDATA, &file);
    Ftk3dsAddChild(edit, NODE_ID, version);
    // The length and the child added above give the replacement something to clear.
    version->length = 10;
    ChunkNode3ds* replaced = nullptr;
    ReplaceOrAddChild3ds(edit, &file, M3D_VERSION, &replaced);
    // The node itself is kept, so pointers to it stay valid and it holds its place before MDATA.
    // Pointers to its former children do not survive.
    EXPECT_EQ(replaced, version);
    EXPECT_EQ(replaced->tag, M3D_VERSION);
    EXPECT_EQ(replaced->length, 0u);
    EXPECT_EQ(replaced->children, nullptr);
    // With no KFDATA child to reuse, the same call adds one and puts it behind MDATA.
    ReplaceOrAddChild3ds(edit, &file, KFDATA, &replaced);
    EXPECT_EQ(ChildTags(file), (std::vector<uint32_t>{M3D_VERSION, MDATA, KFDATA}));
}

TEST(Toolkit3dsChunkTree, CloneListsAndLongChains)
{
    using namespace Tag3ds;
    // Data of a node made in memory is duplicated; data of a node read from an open file moves to the copy.
    Toolkit3ds tk;
    std::unique_ptr<ChunkNode3ds> made;
    NewChunkWithData3ds(tk, &made, MESH_VERSION);
    ASSERT_NE(made->data, nullptr);
    std::unique_ptr<ChunkNode3ds> copy;
    CloneChunk3ds(tk, made.get(), &copy);
    // Both nodes have data at different addresses, so each owns its own block and can be freed
    // without touching the other.
    EXPECT_NE(made->data, nullptr);
    EXPECT_NE(copy->data, nullptr);
    EXPECT_NE(copy->data.get(), made->data.get());

    const std::string bytes = Chunk3ds(M3DMAGIC, Chunk3ds(MESH_VERSION, Le32(3)));
    Ftk3dsFile* file = Ftk3dsOpenMemory(tk, bytes.data(), bytes.size(), "file");
    std::unique_ptr<Ftk3dsDatabase> database;
    Ftk3dsInitDatabase(tk, &database);
    Ftk3dsLoadDatabase(tk, file, database.get());
    ChunkNode3ds* read = database->root->children.get();
    ASSERT_NE(read, nullptr);
    // The sum runs over 16-bit words: the tag 0x3D3E, the length 10 as the words 10 and 0, then
    // the payload 3 as the words 3 and 0.
    EXPECT_EQ(SumChunkWords3ds(tk, read), 0x3D3Eu + 10u + 0u + 3u + 0u);
    LoadTreeData3ds(tk, read);
    // The file index marks the node as read from an open file, which makes the clone below move
    // the data instead of duplicating it.
    read->readFile = file->index;
    ASSERT_NE(read->data, nullptr);
    CloneChunk3ds(tk, read, &copy);
    // After such a clone the source node is without data, so code that still needs it must take it
    // from the copy.
    EXPECT_EQ(read->data, nullptr);
    EXPECT_NE(copy->data, nullptr);
    EXPECT_EQ(copy->readFile, file->index);
    EXPECT_EQ(tk.mErrorPending, 0);

    // A 7-byte chunk sums four words, the last holding the seventh byte.
    const std::string odd = ChunkWithLength3ds(0x1234, 7, "\x05") + "\xFF";
    // The 0xFF lies just behind the chunk. It must stay out of the sum, so the last word is 5 and
    // not 0xFF05.
    Ftk3dsFile* oddFile = Ftk3dsOpenMemory(tk, odd.data(), odd.size(), "odd");
    ChunkNode3ds oddNode;
    oddNode.tag = 0x1234;
    oddNode.length = 7;
    oddNode.readFile = oddFile->index;
    EXPECT_EQ(SumChunkWords3ds(tk, &oddNode), 0x1234u + 7u + 0u + 5u);

    std::unique_ptr<TextList3ds> list;
    // Asking for 0 gives room for five texts, and the sixth append raises the capacity to 10. The
    // append takes the address of the list pointer, as the delete does, which also sets it to
    // null.
    NewTextList3ds(tk, &list, 0);
    EXPECT_EQ(list->capacity, 5u);
    for (int i = 0; i < 6; ++i) AppendTextList3ds(tk, &list, std::to_string(i).c_str());
    EXPECT_EQ(list->count, 6u);
    EXPECT_EQ(list->capacity, 10u);
    EXPECT_EQ(list->texts[5], "5");
    DeleteTextList3ds(tk, &list);
    EXPECT_EQ(list, nullptr);

    // A chain of 300,000 siblings and one of a thousand nested nodes are freed without deep recursion.
    auto chain = std::make_unique<ChunkNode3ds>();
    // Each node owns the next, so letting the pointers free one another would nest a destructor
    // call per node, and 300,000 of those can exhaust the stack.
    ChunkNode3ds* last = chain.get();
    for (int i = 0; i < 300000; ++i) {
        last->next = std::make_unique<ChunkNode3ds>();
        last = last->next.get();
    }
    // The nested nodes hang from the last sibling, so the delete has to cope with long chains in
    // both directions.
    for (int i = 0; i < 1000; ++i) {
        last->children = std::make_unique<ChunkNode3ds>();
        last = last->children.get();
    }
    DeleteChunkChain3ds(tk, &chain);
    EXPECT_EQ(chain, nullptr);
}

TEST(Toolkit3dsChunkNames, NamesAndDumps)
{
    // Names are compared to the letter, including the trailing space of C_DXFNAME_SRC. Tags
    // without an entry, such as 0x0001, give UNKNOWN_CHUNK, and so does 0x12345, which is wider
    // than the 16 bits a tag has in the file.
    const struct {
        uint32_t tag;
        const char* name;
    } rows[] = {
        {0x4D4D, "M3DMAGIC"}, {0xB02A, "UNKNOWN_CHUNK"}, {0xFFFF, "DUMMY"},           {0x0000, "NULL_CHUNK"},
        {0x0997, "NotChunk"}, {0xCA50, "C_DXFNAME_SRC "}, {0x0C3C, "C_SXP_SELFI_MASKDATA"}, {0x80F0, "PARENT_NAME"},
        {0xAFFF, "MAT_ENTRY"}, {0x12345, "UNKNOWN_CHUNK"}, {0xF150, "SMOOTH_GROUP_ENTRY"}, {0x0001, "UNKNOWN_CHUNK"},
    };
    for (const auto& row : rows) EXPECT_STREQ(ChunkTagName3ds(row.tag), row.name) << std::hex << row.tag;

    EXPECT_STREQ(DumpIndent3ds(0), "");
    EXPECT_STREQ(DumpIndent3ds(1), "|  ");
    // Each level adds three characters and the depth stops at 14 levels, so 14 and 40 both give 42
    // characters. A negative level counts as none.
    EXPECT_EQ(std::string(DumpIndent3ds(14)).size(), 42u);
    EXPECT_EQ(std::string(DumpIndent3ds(40)).size(), 42u);
    EXPECT_STREQ(DumpIndent3ds(-3), "");

    // The length 1234 is printed again as eight hex digits, 000004d2, and the tag as four. The
    // leading line break and the space before each line end belong to the format.
    EXPECT_EQ(CapturedDump([](FILE* s) { DumpChunkHeader3ds(s, Tag3ds::MDATA, 1234, 1); }),
              "\n|  Chunk MDATA (3d3dH) \n|  Length is 1234 (000004d2H) \n");
    KeyHeader3ds key;
    key.frame = 10;
    // 0x09 is 0x01 for tension and 0x08 for ease to. Continuity has a value but its bit is clear,
    // so it must not be printed.
    key.flags = 0x09;
    key.tension = 0.5f;
    key.continuity = 7.0f;
    key.easeTo = 1.0f;
    EXPECT_EQ(CapturedDump([&](FILE* s) { DumpKeyHeader3ds(s, key, 0); }), "Frame 10, Tens 0.50, Ease to 1.00\n");
    // 0x16 is 0x02, 0x04 and 0x10, so continuity, bias and ease from are printed, while tension
    // and ease to still hold values and are left out.
    key.flags = 0x16;
    // Both values test the rounding to two places. -0.125 is an exact tie and goes to the even
    // digit, -0.12; 12.345 as a float lies slightly above the tie and becomes 12.35.
    key.bias = -0.125f;
    key.easeFrom = 12.345f;
    EXPECT_EQ(CapturedDump([&](FILE* s) { DumpKeyHeader3ds(s, key, 2); }),
              "|  |  Frame 10, Cont 7.00, Bias -0.12, Ease from 12.35\n");
}
