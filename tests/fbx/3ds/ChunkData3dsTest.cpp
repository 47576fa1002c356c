// 3DS chunk data records: each tag's own data decoded into its record and encoded back byte for byte, counted
// arrays and texts bounded by the chunk that holds them, morph names cut to their 12-character slot, and the
// allocate / load-once / copy rules of a node's record.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "sdk/fbx/3ds/ChunkData3ds.h"
#include "sdk/fbx/3ds/ChunkNames3ds.h"
#include "sdk/fbx/3ds/ChunkTree3ds.h"
#include "sdk/fbx/3ds/KeyframerData3ds.h"
#include "sdk/fbx/3ds/Toolkit3ds.h"
#include "support/TempFolder.h"

using namespace Tessarine::fbx;

namespace {

// Little-endian bytes of a chunk's own data.
struct OwnDataBytes {
    // Grows with each call; the methods return the object itself, so one expression can spell out
    // a whole chunk in file order.
    std::string bytes;
    OwnDataBytes& U8(uint8_t v)
    {
        bytes.push_back(static_cast<char>(v));
        return *this;
    }
    // The low byte goes first: tag 0x2345 becomes the bytes 45 23. U32 builds on this, so 512
    // (0x00000200) becomes 00 02 00 00.
    OwnDataBytes& U16(uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
    OwnDataBytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    OwnDataBytes& F32(float v)
    {
        uint32_t bits = 0;
        // Copies the float's bit pattern into an integer so that U32 can set the byte order; a
        // cast would convert the value instead, turning 0.5 into 0.
        std::memcpy(&bits, &v, 4);
        return U32(bits);
    }
    OwnDataBytes& Text(const std::string& text)
    {
        // The terminator is written even for an empty text, so Text("") adds one zero byte. The
        // box map case relies on this for its third name.
        bytes += text;
        return U8(0);
    }
    OwnDataBytes& Padded(const std::string& text, size_t width)
    {
        bytes += text;
        // The text must not be longer than width, because the subtraction is unsigned. "Cam01" in
        // 64 bytes gets 59 zeros after it.
        bytes.append(width - text.size(), '\0');
        return *this;
    }
};

// Puts the six-byte header, a two-byte tag and a four-byte length, before the own data.
std::string OwnDataChunk(uint16_t tag, const std::string& own)
{
    // The length counts the header as well: the three colour bytes give a chunk of length 9.
    return OwnDataBytes().U16(tag).U32(static_cast<uint32_t>(own.size() + 6)).bytes + own;
}

// Loads a chunk from bytes in memory and writes records into files of a scratch folder.
class ChunkData3dsTest : public ::testing::Test {
protected:
    // A node for the chunk at the start of the bytes, read from them as a toolkit file.
    std::unique_ptr<ChunkNode3ds> Node(const std::string& bytes, uint32_t position = 0)
    {
        // The bytes are opened under a file name, so loading takes the same toolkit file route as
        // a chunk on disk.
        Ftk3dsFile* file = Ftk3dsOpenMemory(tk, bytes.data(), bytes.size(), "chunk.3ds");
        EXPECT_NE(file, nullptr);
        auto node = std::make_unique<ChunkNode3ds>();
        // The header is copied straight into the node's fields, so the bytes must hold at least
        // six from position on, and the host must be little-endian like the file.
        std::memcpy(&node->tag, bytes.data() + position, 2);
        std::memcpy(&node->length, bytes.data() + position + 2, 4);
        node->position = position;
        // A failed open has already been reported by the EXPECT above, which doesn't stop the
        // helper (ASSERT can't be used in a function that returns a value). The node then names no
        // file instead of dereferencing null.
        node->readFile = file ? file->index : kNoFile3ds;
        return node;
    }

    // The own data the node's record encodes to.
    std::string Saved(ChunkNode3ds& node)
    {
        // The counter gives every save a new file, so a test that saves several nodes can't read
        // back an earlier result.
        const std::string path = folder.Disk("saved-" + std::to_string(++saves) + ".bin");
        Ftk3dsFile* file = Ftk3dsOpenFile(tk, path.c_str(), "w");
        EXPECT_NE(file, nullptr);
        if (!file) return "";
        // The node itself names the file its record is written to. The save writes the own data
        // without tag and length, which is why callers compare the result with the bare own bytes.
        node.writeFile = file->index;
        SaveChunkData3ds(tk, &node);
        file->saved = true;
        Ftk3dsCloseFile(tk, file);
        // Read back after the close, so that what the toolkit wrote is complete on disk. An empty
        // string here means that the record wrote nothing.
        return folder.Read("saved-" + std::to_string(saves) + ".bin");
    }

    Toolkit3ds tk;
    TessTest::TempFolder folder;
    int saves = 0;
};

// One row of the round trip: own data without header, and a check of the decoded record. The check
// may be handed null, so each one casts and asserts before it reads a field.
struct OwnDataRoundTrip {
    const char* name;
    uint16_t tag;
    std::string own;
    std::function<void(ChunkDataRecord3ds*)> check;
};

TEST_F(ChunkData3dsTest, RecordsDecodeAndEncodeByteForByte)
{
    const OwnDataRoundTrip cases[] = {
        {"colour bytes", Tag3ds::COLOR_24, OwnDataBytes().U8(10).U8(20).U8(250).bytes,
         [](ChunkDataRecord3ds* r) {
             // dynamic_cast yields null both for a missing record and for one of another type, so
             // the single assertion covers both.
             auto* c = dynamic_cast<Color24Data3ds*>(r);
             ASSERT_NE(c, nullptr);
             EXPECT_EQ(c->red, 10);
             EXPECT_EQ(c->blue, 250);
         }},
        {"smoothing masks without a count", Tag3ds::SMOOTH_GROUP, OwnDataBytes().U32(1).U32(2).U32(0x80000000u).bytes,
         [](ChunkDataRecord3ds* r) {
             auto* s = dynamic_cast<SmoothGroupData3ds*>(r);
             // The data holds no count; it follows from the chunk's size: 12 own bytes at 4 bytes
             // a mask make 3 groups.
             ASSERT_NE(s, nullptr);
             EXPECT_EQ(s->groups, 3);
             EXPECT_EQ(s->groupList.at(2), 0x80000000u);
         }},
        {"side view: width first in the file, target first in memory", Tag3ds::VIEW_LEFT,
         OwnDataBytes().F32(7.5f).F32(1).F32(2).F32(3).bytes,
         [](ChunkDataRecord3ds* r) {
             auto* v = dynamic_cast<ViewData3ds*>(r);
             ASSERT_NE(v, nullptr);
             EXPECT_EQ(v->width, 7.5f);
             EXPECT_EQ(v->target.x, 1.0f);
             EXPECT_EQ(v->target.z, 3.0f);
         }},
        {"viewport: 102 bytes with a padded camera name", Tag3ds::VIEWPORT_DATA,
         OwnDataBytes().U16(1).U16(2).U16(3).U16(4).U16(5).U16(6).U16(7).F32(2).F32(0).F32(0).F32(0).F32(9).F32(8)
             .Padded("Cam01", 64).bytes,
         [](ChunkDataRecord3ds* r) {
             // Seven shorts, six floats and the name slot: 14 + 24 + 64 = 102 bytes. The checks
             // take the last short, the last float and the name, so a field of the wrong width
             // before them would show.
             auto* v = dynamic_cast<ViewportData3ds*>(r);
             ASSERT_NE(v, nullptr);
             EXPECT_EQ(v->winView, 7);
             EXPECT_EQ(v->verticalAngle, 8.0f);
             EXPECT_EQ(v->camName, "Cam01");
         }},
        {"material group without faces", Tag3ds::MSH_MAT_GROUP, OwnDataBytes().Text("Steel").U16(0).bytes,
         [](ChunkDataRecord3ds* r) {
             auto* g = dynamic_cast<MshMatGroupData3ds*>(r);
             ASSERT_NE(g, nullptr);
             EXPECT_EQ(g->matName, "Steel");
             // The zero count is part of the expected bytes, so the encoder must write it even
             // though the list is empty.
             EXPECT_EQ(g->faces, 0);
             EXPECT_TRUE(g->faceList.empty());
         }},
        {"material group faces", Tag3ds::MSH_MAT_GROUP, OwnDataBytes().Text("A").U16(2).U16(4).U16(1).bytes,
         [](ChunkDataRecord3ds* r) {
             auto* g = dynamic_cast<MshMatGroupData3ds*>(r);
             ASSERT_NE(g, nullptr);
             EXPECT_EQ(g->faceList, (std::vector<uint16_t>{4, 1}));
         }},
        {"faces", Tag3ds::FACE_ARRAY, OwnDataBytes().U16(1).U16(0).U16(2).U16(1).U16(7).bytes,
         [](ChunkDataRecord3ds* r) {
             auto* f = dynamic_cast<FaceArrayData3ds*>(r);
             ASSERT_NE(f, nullptr);
             ASSERT_EQ(f->faceList.size(), 1u);
             // A face is four shorts, three corners and then the flags: after the count 1 come 0,
             // 2, 1 and 7, so b is 2.
             EXPECT_EQ(f->faceList[0].b, 2);
             EXPECT_EQ(f->faceList[0].flags, 7);
         }},
        {"points", Tag3ds::POINT_ARRAY, OwnDataBytes().U16(2).F32(1).F32(2).F32(3).F32(-1).F32(-2).F32(-3).bytes,
         [](ChunkDataRecord3ds* r) {
             auto* p = dynamic_cast<PointArrayData3ds*>(r);
             ASSERT_NE(p, nullptr);
             EXPECT_EQ(p->vertices, 2);
             EXPECT_EQ(p->pointList.at(1).y, -2.0f);
         }},
        {"texture vertices", Tag3ds::TEX_VERTS, OwnDataBytes().U16(1).F32(0.25f).F32(0.75f).bytes,
         [](ChunkDataRecord3ds* r) {
             auto* t = dynamic_cast<TexVertsData3ds*>(r);
             ASSERT_NE(t, nullptr);
             EXPECT_EQ(t->textVertList.at(0).v, 0.75f);
         }},
        {"box map texts", Tag3ds::MSH_BOXMAP,
         OwnDataBytes().Text("a").Text("b").Text("").Text("d").Text("e").Text("f").bytes,
         [](ChunkDataRecord3ds* r) {
             auto* b = dynamic_cast<MshBoxmapData3ds*>(r);
             ASSERT_NE(b, nullptr);
             // Index 3 lies behind the empty third text: skipping that text instead of keeping its
             // slot would put "e" here.
             EXPECT_EQ(b->matNames[3], "d");
         }},
        {"cubic reflection", Tag3ds::MAT_ACUBIC, OwnDataBytes().U8(0xFF).U8(2).U16(3).U32(512).U32(9).bytes,
         [](ChunkDataRecord3ds* r) {
             auto* a = dynamic_cast<MatAcubicData3ds*>(r);
             ASSERT_NE(a, nullptr);
             // The byte 0xFF is read as signed, hence -1 and not 255.
             EXPECT_EQ(a->shadeLevel, -1);
             EXPECT_EQ(a->mapSize, 512u);
         }},
        {"procedure data with its size", Tag3ds::MAT_SXP_TEXT_DATA, std::string("\x01\x02\x03\x04\x05", 5),
         [](ChunkDataRecord3ds* r) {
             auto* o = dynamic_cast<OpaqueData3ds*>(r);
             ASSERT_NE(o, nullptr);
             // The size isn't stored in the data; it is the number of own bytes in the chunk.
             EXPECT_EQ(o->size, 5u);
         }},
        {"unknown tag kept raw", 0x2345, std::string("raw!", 4),
         [](ChunkDataRecord3ds* r) { ASSERT_NE(dynamic_cast<RawData3ds*>(r), nullptr); }},
        {"keyframer header", Tag3ds::KFHDR, OwnDataBytes().U16(5).Text("scene.3ds").U32(100).bytes,
         [](ChunkDataRecord3ds* r) {
             auto* h = dynamic_cast<KfHdrData3ds*>(r);
             ASSERT_NE(h, nullptr);
             EXPECT_EQ(h->revision, 5);
             EXPECT_EQ(h->filename, "scene.3ds");
             EXPECT_EQ(h->animLength, 100);
         }},
        {"node header", Tag3ds::NODE_HDR, OwnDataBytes().Text("Box01").U16(0x4000).U16(2).U16(0xFFFF).bytes,
         [](ChunkDataRecord3ds* r) {
             auto* h = dynamic_cast<NodeHdrData3ds*>(r);
             ASSERT_NE(h, nullptr);
             EXPECT_EQ(h->objName, "Box01");
             EXPECT_EQ(h->flags2, 2);
             // The short 0xFFFF is read as signed, giving -1 rather than 65535.
             EXPECT_EQ(h->parentIndex, -1);
         }},
        // 14 + (10 + 12) + (6 + 12) = 54 bytes: the first key carries a tension, the second nothing.
        {"position track with a tension key", Tag3ds::POS_TRACK_TAG,
         OwnDataBytes().U16(3).U32(0).U32(0).U32(2).U32(0).U16(1).F32(0.5f).F32(1).F32(2).F32(3).U32(10).U16(0)
             .F32(4).F32(5).F32(6).bytes,
         [](ChunkDataRecord3ds* r) {
             auto* t = dynamic_cast<PosTrackData3ds*>(r);
             ASSERT_NE(t, nullptr);
             ASSERT_EQ(t->keyHdrList.size(), 2u);
             // The key's flags are 1, so one float stands between them and the position. The
             // second key has flags 0, and its frame and value come out right only if the first
             // key's 22 bytes were all consumed.
             EXPECT_EQ(t->keyHdrList[0].tension, 0.5f);
             EXPECT_EQ(t->keyHdrList[1].frame, 10u);
             EXPECT_EQ(t->values[1].z, 6.0f);
         }},
        // 14 + 3 x 6 = 32 bytes: keys with no values.
        {"hide track", Tag3ds::HIDE_TRACK_TAG,
         OwnDataBytes().U16(0).U32(0).U32(0).U32(3).U32(0).U16(0).U32(5).U16(0).U32(9).U16(0).bytes,
         [](ChunkDataRecord3ds* r) {
             auto* t = dynamic_cast<HideTrackData3ds*>(r);
             ASSERT_NE(t, nullptr);
             // at() throws on a short list, so a missing key fails the test instead of reading
             // past the end.
             EXPECT_EQ(t->keyHdrList.at(2).frame, 9u);
         }},
        {"rotation track", Tag3ds::ROT_TRACK_TAG,
         OwnDataBytes().U16(0).U32(0).U32(0).U32(1).U32(0).U16(0x18).F32(1).F32(0.5f).F32(1.5f).F32(0).F32(0).F32(1)
             .bytes,
         [](ChunkDataRecord3ds* r) {
             auto* t = dynamic_cast<RotTrackData3ds*>(r);
             ASSERT_NE(t, nullptr);
             // The flags 0x18 have two bits set, so two floats (1 and 0.5) precede the value;
             // easeFrom is the second of them. The value itself starts with the angle, 1.5,
             // followed by the axis 0, 0, 1.
             EXPECT_EQ(t->keyHdrList.at(0).easeFrom, 0.5f);
             EXPECT_EQ(t->values.at(0).angle, 1.5f);
             EXPECT_EQ(t->values.at(0).z, 1.0f);
         }},
    };
    for (const OwnDataRoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        auto node = Node(OwnDataChunk(c.tag, c.own));
        ChunkDataRecord3ds* record = LoadChunkData3ds(tk, node.get());
        EXPECT_EQ(tk.mErrorPending, 0);
        // An assertion that fails inside the check leaves just the check, so the comparison of
        // bytes below still runs.
        c.check(record);
        // Compares the complete data, so fields that the check doesn't look at are covered too.
        EXPECT_EQ(Saved(*node), c.own);
    }
}

// A missing record is a regular outcome here and not an error, unlike in the refusal test below,
// where null comes with an invalid chunk.
TEST_F(ChunkData3dsTest, ChunksWithoutOwnDataHaveNoRecord)
{
    // A flag chunk, a container and an in-memory parent name read from a file: no record, nothing written.
    for (uint16_t tag : {uint16_t(Tag3ds::MAT_TWO_SIDE), uint16_t(Tag3ds::MDATA), uint16_t(Tag3ds::PARENT_NAME)}) {
        SCOPED_TRACE(tag);
        // The parent name gets real data ("Dad" and its terminator), so null shows that text
        // present in the file is passed over. The other two tags carry nothing beyond the header.
        auto node = Node(OwnDataChunk(tag, tag == Tag3ds::PARENT_NAME ? OwnDataBytes().Text("Dad").bytes : ""));
        EXPECT_EQ(LoadChunkData3ds(tk, node.get()), nullptr);
        EXPECT_EQ(Saved(*node), "");
    }
    // A parent name made in memory carries its text but is never written.
    ChunkNode3ds created;
    created.tag = Tag3ds::PARENT_NAME;
    // The same tag that loads to nothing from a file does get a text record when allocated
    // directly.
    ASSERT_NE(dynamic_cast<TextData3ds*>(AllocChunkData3ds(tk, &created)), nullptr);
    EXPECT_EQ(Saved(created), "");
    EXPECT_EQ(tk.mErrorPending, 0);
}

// Counts, key counts and texts read from a file are checked against the chunk's own bytes before anything is
// allocated or read for them; what does not fit is an invalid chunk and the node gets no record.
TEST_F(ChunkData3dsTest, CountsAndTextsBeyondTheirChunkAreRefused)
{
    // Each row claims more than it holds. 65535 points need 786420 bytes and 12 follow the count;
    // two faces need 16 and 8 follow; key flags 0x1F have five bits set and call for five floats,
    // where two are left. The last rows have no count and simply end too early.
    const struct {
        const char* name;
        uint16_t tag;
        std::string own;
    } cases[] = {
        {"65535 points in 12 bytes", Tag3ds::POINT_ARRAY, OwnDataBytes().U16(0xFFFF).F32(1).F32(2).F32(3).bytes},
        {"two faces in one face's bytes", Tag3ds::FACE_ARRAY, OwnDataBytes().U16(2).U16(0).U16(1).U16(2).U16(0).bytes},
        {"texture vertices without bytes", Tag3ds::TEX_VERTS, OwnDataBytes().U16(400).bytes},
        {"point flags past the chunk", Tag3ds::POINT_FLAG_ARRAY, OwnDataBytes().U16(3).U16(0).bytes},
        {"material group faces past the chunk", Tag3ds::MSH_MAT_GROUP, OwnDataBytes().Text("M").U16(9000).U16(1).bytes},
        {"four billion keys", Tag3ds::POS_TRACK_TAG, OwnDataBytes().U16(0).U32(0).U32(0).U32(0xFFFFFFFFu).bytes},
        {"a key whose floats run past the chunk", Tag3ds::FOV_TRACK_TAG,
         OwnDataBytes().U16(0).U32(0).U32(0).U32(1).U32(0).U16(0x1F).F32(1).F32(2).bytes},
        {"a name without its terminator", Tag3ds::NAMED_OBJECT, std::string("Box", 3)},
        {"a node header cut after its name", Tag3ds::NODE_HDR, OwnDataBytes().Text("Box").U16(0).bytes},
        {"a colour of two floats", Tag3ds::COLOR_F, OwnDataBytes().F32(1).F32(1).bytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The chunk is followed by bytes that a reader ignoring the chunk's end would take for its data.
        std::string bytes = OwnDataChunk(c.tag, c.own) + std::string(64, '\x7F');
        // The toolkit is shared by all rows and remembers its last error; without clearing it, a
        // row that raised none would pass on the error of the row before.
        Ftk3dsClearErrors(tk);
        auto node = Node(bytes);
        EXPECT_EQ(LoadChunkData3ds(tk, node.get()), nullptr);
        EXPECT_EQ(tk.mLastError, ERR_INVALID_CHUNK);
        // The node must not keep a half-filled record, since a later load returns whatever record
        // is already there.
        EXPECT_EQ(node->data, nullptr);
    }
    // A chunk whose length runs past the end of the file is refused before its bytes are allocated.
    Ftk3dsClearErrors(tk);
    // Built by hand because OwnDataChunk would write the true length, 9. The unknown tag has no
    // count to be caught by, so the refusal has to come from comparing the length with the file,
    // which holds three bytes after the header.
    auto cut = Node(OwnDataBytes().U16(0x2345).U32(0x7FFFFFF0u).bytes + "abc");
    EXPECT_EQ(LoadChunkData3ds(tk, cut.get()), nullptr);
    EXPECT_EQ(tk.mLastError, ERR_INVALID_CHUNK);
}

TEST_F(ChunkData3dsTest, MorphNamesAreCutToTheirSlot)
{
    // 31 characters, of which the first 12, "ThisMorphTar", survive.
    const std::string longName = "ThisMorphTargetNameIsFarTooLong";
    // Two keys, at frames 0 and 5, each followed by its name. The file holds the long name in
    // full, so the reader has to step over all of it to find the second key.
    const std::string own =
        OwnDataBytes().U16(0).U32(0).U32(0).U32(2).U32(0).U16(0).Text(longName).U32(5).U16(0).Text("Short").bytes;
    auto node = Node(OwnDataChunk(Tag3ds::MORPH_TRACK_TAG, own));
    auto* track = LoadChunkDataAs3ds<MorphTrackData3ds>(tk, node.get());
    ASSERT_NE(track, nullptr);
    // Cutting a name isn't an error, unlike a text that runs past its chunk.
    EXPECT_EQ(tk.mErrorPending, 0);
    ASSERT_EQ(track->values.size(), 2u);
    EXPECT_EQ(std::string(track->values[0].name.data()), longName.substr(0, 12));
    // Comes out right only if the 19 characters cut from the first name were still consumed.
    EXPECT_EQ(std::string(track->values[1].name.data()), "Short");
    // Written back, each name fits its slot: 12 characters and the terminator.
    const std::string expected =
        OwnDataBytes().U16(0).U32(0).U32(0).U32(2).U32(0).U16(0).Text(longName.substr(0, 12)).U32(5).U16(0)
            .Text("Short").bytes;
    // The one record in these tests that is not written back as it was read: the saved data is 19
    // bytes shorter.
    EXPECT_EQ(Saved(*node), expected);

    MorphName3ds slot;
    // Names set in memory obey the same limit as names read from a file. The strlen below also
    // depends on the terminator being in place after the twelfth character.
    SetMorphName3ds(slot, longName.c_str());
    EXPECT_EQ(std::strlen(slot.name.data()), 12u);
}

TEST_F(ChunkData3dsTest, RecordsAreLoadedOnceAndCopiedDeeply)
{
    auto node = Node(OwnDataChunk(Tag3ds::MSH_MAT_GROUP, OwnDataBytes().Text("Steel").U16(1).U16(3).bytes));
    auto* group = LoadChunkDataAs3ds<MshMatGroupData3ds>(tk, node.get());
    ASSERT_NE(group, nullptr);
    // A second load keeps the record in memory, edits included.
    group->matName = "Edited";
    // The same pointer must come back. Decoding the chunk again would replace the record and lose
    // the edit.
    EXPECT_EQ(LoadChunkData3ds(tk, node.get()), group);

    ChunkNode3ds copy;
    copy.tag = node->tag;
    // The target has no record yet, which is the condition for the copy to happen; the second call
    // further down meets a target that has one.
    CloneChunkData3ds(tk, node.get(), &copy);
    auto* copied = ChunkDataAs3ds<MshMatGroupData3ds>(&copy);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, group);
    // Both the list and the text of the copy are changed, then the source is checked: had they
    // shared storage, its face would read 99 instead of 3 and its name "Other".
    copied->faceList[0] = 99;
    copied->matName = "Other";
    EXPECT_EQ(group->faceList[0], 3);
    EXPECT_EQ(group->matName, "Edited");

    // Copying into a node that has a record changes nothing.
    CloneChunkData3ds(tk, node.get(), &copy);
    EXPECT_EQ(ChunkDataAs3ds<MshMatGroupData3ds>(&copy), copied);
    // The source's name is "Edited" at this point, so "Other" shows that nothing was copied over
    // the existing record.
    EXPECT_EQ(copied->matName, "Other");

    // Drops the node's record, so group is not used after this. The node still knows its file and
    // position, which is what lets the next load decode the chunk afresh.
    DiscardChunkData3ds(tk, node.get());
    EXPECT_EQ(node->data, nullptr);
    // Reloaded from the file: the edit is gone.
    EXPECT_EQ(LoadChunkDataAs3ds<MshMatGroupData3ds>(tk, node.get())->matName, "Steel");
}

TEST_F(ChunkData3dsTest, AllocationGivesTheTagsLayout)
{
    // No file is involved: the tag and the length alone decide. A raw record takes its size from
    // the length, 10 - 6 = 4 bytes, and at length 6 there is nothing to keep, so no record. The
    // scale track gets its record even at length 6, while the container gets none at length 100.
    const struct {
        uint16_t tag;
        uint32_t length;
        // A predicate rather than a cast at the call, because for some rows null is the right
        // answer.
        std::function<bool(ChunkDataRecord3ds*)> is;
    } cases[] = {
        {Tag3ds::M3D_VERSION, 10, [](ChunkDataRecord3ds* r) { return dynamic_cast<LongValue3ds*>(r) != nullptr; }},
        {Tag3ds::DL_SPOTLIGHT, 26,
         [](ChunkDataRecord3ds* r) { return dynamic_cast<DlSpotlightData3ds*>(r) != nullptr; }},
        {Tag3ds::SCL_TRACK_TAG, 6,
         [](ChunkDataRecord3ds* r) { return dynamic_cast<SclTrackData3ds*>(r) != nullptr; }},
        {Tag3ds::MAT_ENTRY, 100, [](ChunkDataRecord3ds* r) { return r == nullptr; }},
        {0x2345, 10,
         [](ChunkDataRecord3ds* r) {
             auto* raw = dynamic_cast<RawData3ds*>(r);
             return raw != nullptr && raw->bytes.size() == 4;
         }},
        {0x2345, 6, [](ChunkDataRecord3ds* r) { return r == nullptr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        // A new node for each row, because a record left from the row before could be taken for
        // this row's result.
        ChunkNode3ds node;
        node.tag = c.tag;
        node.length = c.length;
        EXPECT_TRUE(c.is(AllocChunkData3ds(tk, &node)));
    }
}

}  // namespace
