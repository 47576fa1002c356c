// Element records, node bits, root lists, copying and damaged element
// bodies.

#include "ElementFiles.h"

#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/UniqueIds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace C4DElementTest;

namespace
{

// Keeps each failure as text of the form file:line, so a test can check how many there were and
// where they came from.
class ErCountingHost : public Host
{
public:
    void ReportFailure(int32_t line, const char* sourceFile) override
    {
        reports.push_back(std::string(sourceFile) + ":" + std::to_string(line));
    }
    std::vector<std::string> reports;
};

// The host must outlive this scope, so tests declare it first; the scope then ends first and takes
// the pointer away before the host is gone.
struct ErHostScope
{
    explicit ErHostScope(Host* host) { SetHost(host); }
    ~ErHostScope() { SetHost(nullptr); }
};

// Restarts the counter, so the elements made in the scope get the same GUIDs on each run: 0x10 in
// the first byte for the first, 0x11 for the next.
struct ErGuidScope
{
    ErGuidScope()
    {
        g_nextGuid = 0x10;
        SetGuidGenerator(FixedGuid);
    }
    ~ErGuidScope() { SetGuidGenerator(nullptr); }
};

// The ids of the chunks directly inside an element chunk, in order.
struct ErChunkLister : PrivateChunk
{
    bool Read(HyperFile*, int32_t chunkId, int32_t) override
    {
        ids.push_back(chunkId);
        return false; // skipped whole
    }
    // Grows over several reads; clear it before using the same lister again.
    std::vector<int32_t> ids;
};

std::string ErName(const BaseList2D& element)
{
    char buffer[64] = {};
    element.GetName().GetCString(buffer, sizeof(buffer), EncodingCodePage);
    return buffer;
}

// A 110050 chunk of the given level as files of older versions hold it,
// written value by value.
Bytes ErOldRecord(int32_t level, bool legacyFields, int32_t guidBytes)
{
    // The fields build up level by level: a record of level 4 with legacy fields ends after the
    // values 2, 7 and 8 and has neither link nor GUID. The legacy fields have a switch of their
    // own because files of the same level differ by version in having them.
    return WriteFile([&](HyperFile& file) {
        file.WriteChunkStart(kThingType, 0);
        file.WriteChunkStart(kChunkElementRecord, level);
        // The element's bits, the one value that is read back in all versions tested here.
        file.WriteInt32(0x41);
        file.WriteInt32(0);
        GeContainer data;
        data.SetInt32(5, 55);
        file.WriteContainer(data);
        file.WriteUInt8(0);
        file.WriteString(GeString("old", EncodingCodePage));
        if (level >= 1) file.WriteInt32(0);
        if (level >= 2) {
            file.WriteInt32(1);
            // The count of the chunks that follow.
            file.WriteInt32(1);
            file.WriteChunkStart(77, 0); // a legacy chunk, skipped
            file.WriteInt32(9);
            file.WriteChunkEnd();
        }
        if (legacyFields) {
            if (level >= 3) file.WriteInt32(3);
            if (level >= 4) {
                file.WriteInt32(2);
                file.WriteInt32(7);
                file.WriteInt32(8);
            }
        }
        if (level >= 5) {
            GeAliasLink empty;
            empty.WriteRecord(file);
        }
        if (level >= 6) {
            file.WriteUInt8(1);
            // The bytes run 0xA0, 0xA1 and so on, so a test can tell how many were taken. The
            // length is free, to give the reader blocks shorter and longer than 16 bytes.
            std::vector<uint8_t> guid(static_cast<size_t>(guidBytes));
            for (int32_t i = 0; i < guidBytes; ++i) guid[size_t(i)] = uint8_t(0xA0 + i);
            file.WriteMemory(guid.data(), guidBytes);
        }
        file.WriteChunkEnd();
        file.WriteChunkEnd();
    });
}

} // namespace

TEST(C4DElement, NodeBitsAnswerWordsBitsAndFailures)
{
    ErCountingHost host;
    ErHostScope scope(&host);
    Thing thing;
    // Bits lie in words of 32: 96 is bit 0 and 127 is bit 31 of the fourth word, which makes
    // 0x80000001. A negative number asks for a whole word, -1 for this one. The range ends at -4;
    // -5 answers 0 and is reported to the host.
    EXPECT_TRUE(thing.ChangeNodeBit(96, 1));
    EXPECT_TRUE(thing.ChangeNodeBit(127, 1));
    EXPECT_EQ(uint32_t(thing.TestNodeBit(-1)), 0x80000001u) << "a whole word, not a truth value";
    EXPECT_EQ(thing.TestNodeBit(-4), 0);
    EXPECT_TRUE(host.reports.empty());
    EXPECT_EQ(thing.TestNodeBit(-5), 0);
    ASSERT_EQ(host.reports.size(), 1u);
    EXPECT_EQ(host.reports[0], "source\\c4d_file:871");

    struct Case
    {
        int32_t bit;
        int32_t mode;
        bool result;
        int32_t word;
        uint32_t value;
    };
    // The cases run in order on one thing, so each starts from the bits the earlier ones left.
    // Mode 1 sets, 2 clears and 3 toggles; 4 changes nothing. The result is true only when the bit
    // changed. Bit 40 is bit 8 of the second word, 0x100.
    const Case cases[] = {
        {5, 1, true, 0, 0x20},     {5, 1, false, 0, 0x20}, // already set
        {5, 0x13, true, 0, 0},                             // toggle, bits 0xF0 ignored
        {5, 2, false, 0, 0},                               // already clear
        {130, 1, true, 3, 0x80000005}, {40, 3, true, 1, 0x100}, {40, 4, false, 1, 0x100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(thing.ChangeNodeBit(c.bit, c.mode), c.result) << c.bit << " mode " << c.mode;
        EXPECT_EQ(thing.GetNodeBitWord(c.word), c.value) << c.bit << " mode " << c.mode;
    }
    EXPECT_EQ(thing.TestNodeBit(130), 1) << "bit 130 is bit 2 of the fourth word";
    // 98 is 3 * 32 + 2, the very bit that 130 was led to, because the word number stops at the
    // last word.
    EXPECT_EQ(thing.TestNodeBit(98), 1);
}

TEST(C4DElement, RecordRoundTripAndChunkOrder)
{
    // Must come before the first Thing, which gets its GUID when it is made.
    ErGuidScope guids;
    Thing thing;
    thing.SetName(GeString("Box", EncodingCodePage));
    thing.SetAllBits(0x1234);
    thing.GetDataContainer().SetInt32(1000, 7);
    thing.GetDataContainer().SetFloat(1001, 2.5);
    thing.ChangeNodeBit(70, 1);

    // A plain element writes exactly its element and node records.
    ErChunkLister lister;
    const Bytes plain = WriteInChunk(thing);
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(ReadFromChunk(lister, plain), 0);
    EXPECT_EQ(lister.ids, (std::vector<int32_t>{kChunkElementRecord, kChunkNodeRecord, 4300}));

    // Aux data adds no chunk of its own, while unique ids add one between the element and node
    // records. Chunk 4300 is the one Thing writes for its links.
    thing.GetAuxData().SetInt32(3, 33);
    ASSERT_TRUE(thing.AddUniqueID(9, "nine", 4));
    ASSERT_TRUE(thing.AddUniqueID(3, "three", 5));
    const Bytes full = WriteInChunk(thing);
    lister.ids.clear();
    EXPECT_EQ(ReadFromChunk(lister, full), 0);
    EXPECT_EQ(lister.ids, (std::vector<int32_t>{kChunkElementRecord, kChunkUniqueIds, kChunkNodeRecord, 4300}));

    Thing back;
    // The two GUIDs differ before the read, so their being equal afterwards shows that the file's
    // GUID was taken over.
    EXPECT_NE(std::memcmp(back.GetGuid(), thing.GetGuid(), 16), 0);
    ASSERT_EQ(ReadFromChunk(back, full), 0);
    // Written again before any lookup sorts the unique ids: the same bytes.
    const Bytes again = WriteInChunk(back);
    // The size is checked first, so that the loop cannot run past the end of the second file.
    ASSERT_EQ(again.size(), full.size());
    for (size_t i = 0; i < full.size(); ++i) ASSERT_EQ(again[i], full[i]) << "write, read, write differs at " << i;
    EXPECT_EQ(ErName(back), "Box");
    EXPECT_EQ(back.GetAllBits(), 0x1234);
    EXPECT_EQ(back.GetDataContainer().GetInt32(1000), 7);
    EXPECT_EQ(back.GetDataContainer().GetFloat(1001), 2.5);
    EXPECT_EQ(back.GetAuxData().GetInt32(3), 33);
    EXPECT_EQ(back.TestNodeBit(70), 1);
    EXPECT_EQ(std::memcmp(back.GetGuid(), thing.GetGuid(), 16), 0);
    // The two ids that were added and the GUID, which counts as one.
    ASSERT_EQ(back.GetUniqueIDCount(), 3);
    const uint8_t* bytes = nullptr;
    int32_t size = 0;
    ASSERT_TRUE(back.FindUniqueID(3, bytes, size));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), size_t(size)), "three");
    ASSERT_TRUE(back.FindUniqueID(9, bytes, size));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), size_t(size)), "nine");
}

TEST(C4DElement, RecordsOfOlderVersionsAndLevels)
{
    struct Case
    {
        const char* what;
        int32_t version;
        int32_t level;
        bool legacyFields;
        int32_t guidBytes;
        bool readsData;
        int32_t guidPrefix; // bytes of the GUID taken from the file
    };
    // Version and level together decide what is read. Version 7400 stops after the bits, even at
    // level 7. At level 4, version 11000 expects the legacy fields and 11600 does not, so a wrong
    // choice would put the later values out of step.
    const Case cases[] = {
        {"7400: bits only", 7400, 7, false, 16, false, 0},
        {"11000 level 4: legacy fields", 11000, 4, true, 0, true, 0},
        {"11600 level 4: none", 11600, 4, false, 0, true, 0},
        {"level 6 with a 20-byte GUID", 11600, 6, false, 20, true, 16},
        {"level 6 with an 8-byte GUID", 11000, 6, true, 8, true, 8},
    };
    for (const Case& c : cases) {
        const Bytes bytes = ErOldRecord(c.level, c.legacyFields, c.guidBytes);
        ASSERT_FALSE(bytes.empty()) << c.what;
        Thing thing;
        // A name of its own shows whether the record's name was read: it becomes "old", or stays
        // "kept" when only the bits are taken.
        thing.SetName(GeString("kept", EncodingCodePage));
        uint8_t before[16];
        // Saved because a short GUID replaces only the start: with 8 bytes, bytes 0 to 7 become
        // 0xA0 to 0xA7 and the rest stay. Of 20 bytes the last four are dropped.
        std::memcpy(before, thing.GetGuid(), 16);
        // The version is set by hand when the file is opened, so a file written now can be read
        // under the rules of an older version.
        ASSERT_EQ(ReadFromChunk(thing, bytes, c.version), 0) << c.what;
        EXPECT_EQ(thing.GetAllBits(), 0x41) << c.what;
        EXPECT_EQ(ErName(thing), c.readsData ? "old" : "kept") << c.what;
        EXPECT_EQ(thing.GetDataContainer().GetInt32(5), c.readsData ? 55 : 0) << c.what;
        for (int32_t i = 0; i < 16; ++i) {
            const uint8_t expected = i < c.guidPrefix ? uint8_t(0xA0 + i) : before[i];
            ASSERT_EQ(thing.GetGuid()[i], expected) << c.what << " byte " << i;
        }
    }
}

TEST(C4DElement, UniqueIdsSortLazilyAndKeepTheGuidFirst)
{
    Thing thing;
    EXPECT_EQ(thing.GetUniqueIDCount(), 1);
    int32_t appId = 0;
    const uint8_t* bytes = nullptr;
    int32_t size = 0;
    ASSERT_TRUE(thing.GetUniqueIDByIndex(0, appId, bytes, size));
    EXPECT_EQ(appId, kUniqueIdGuid);
    // The pointer leads to the element's own GUID and not to a copy.
    EXPECT_EQ(bytes, thing.GetGuid());
    EXPECT_EQ(size, 16);
    EXPECT_FALSE(thing.GetUniqueIDByIndex(1, appId, bytes, size));
    EXPECT_FALSE(thing.FindUniqueID(9, bytes, size)) << "no array yet";
    EXPECT_TRUE(thing.FindUniqueID(kUniqueIdGuid, bytes, size));
    EXPECT_FALSE(thing.AddUniqueID(kUniqueIdGuid, "x", 1)) << "the GUID's id is reserved";

    // Added in falling order, so a lookup that relies on sorted ids has to sort them first.
    ASSERT_TRUE(thing.AddUniqueID(9, "a", 1));
    ASSERT_TRUE(thing.AddUniqueID(3, "b", 1));
    ASSERT_TRUE(thing.FindUniqueID(3, bytes, size));
    EXPECT_EQ(bytes[0], 'b');
    ASSERT_TRUE(thing.FindUniqueID(9, bytes, size));
    EXPECT_EQ(bytes[0], 'a');
    EXPECT_FALSE(thing.FindUniqueID(4, bytes, size));
    EXPECT_EQ(thing.GetUniqueIDCount(), 3);

    // A unique-id chunk with count 0 leaves the existing array unchanged.
    const Bytes empty = WriteFile([](HyperFile& file) {
        file.WriteChunkStart(kThingType, 0);
        file.WriteChunkStart(kChunkUniqueIds, 1);
        file.WriteInt32(0);
        file.WriteChunkEnd();
        file.WriteChunkEnd();
    });
    ASSERT_EQ(ReadFromChunk(thing, empty), 0);
    EXPECT_EQ(thing.GetUniqueIDCount(), 3);
}

TEST(C4DElement, RootListsSkipUnknownMembersAndWriteEmptyListsByKind)
{
    // A list of an unknown member id followed by a known one.
    const Bytes mixed = WriteFile([](HyperFile& file) {
        file.WriteChunkStart(1000, 0);
        file.WriteChunkStart(kChunkRootList, 0);
        file.WriteChunkStart(999999, 0);
        // This record breaks off after one value. It gives no error because the unknown member is
        // skipped whole and its body is not read.
        file.WriteChunkStart(kChunkElementRecord, 7);
        file.WriteInt32(1);
        file.WriteChunkEnd();
        file.WriteChunkEnd();
        file.WriteChunkStart(kThingType, 0);
        Thing known;
        known.SetName(GeString("known", EncodingCodePage));
        known.Write(&file);
        file.WriteChunkEnd();
        file.WriteChunkEnd();
        file.WriteChunkEnd();
    });
    ThingList list;
    list.InsertLast(new Thing); // emptied when the list chunk starts
    ASSERT_EQ(ReadFromChunk(list, mixed), 0);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(ErName(*list.GetFirst()), "known");
    // A member that was read must be tied to the list it was read into, not only be reachable from
    // it.
    EXPECT_EQ(list.GetFirst()->GetOwnerList(), &list);
    EXPECT_EQ(list.GetFirst()->GetNext(), nullptr);

    ThingList objects;
    RootShader shaders;
    const Bytes nothing = WriteFile([](HyperFile&) {});
    // The ten bytes are the start and end of the chunk that WriteInChunk puts round the list;
    // twenty means one more empty chunk inside it.
    EXPECT_EQ(WriteInChunk(objects).size(), nothing.size() + 10) << "an empty object list writes nothing";
    const Bytes emptyShaders = WriteInChunk(shaders);
    EXPECT_EQ(emptyShaders.size(), nothing.size() + 20) << "an empty shader list writes an empty list chunk";
    RootShader shadersBack;
    EXPECT_EQ(ReadFromChunk(shadersBack, emptyShaders), 0);
    EXPECT_TRUE(shadersBack.IsEmpty());
    // A chunk with no list in it reads without an error and leaves the list empty.
    EXPECT_EQ(ReadFromChunk(objects, WriteInChunk(objects)), 0);
    EXPECT_TRUE(objects.IsEmpty());
}

TEST(C4DElement, CopiesTakeFreshGuidsAndHonourTheFlags)
{
    Thing source;
    source.SetName(GeString("src", EncodingCodePage));
    source.SetAllBits(0x70);
    source.GetDataContainer().SetInt32(10, 1);
    source.ChangeNodeBit(3, 1);

    // The clone belongs to the caller until it is put into a list further down.
    Thing* copy = static_cast<Thing*>(source.Clone(0, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ErName(*copy), "src");
    EXPECT_EQ(copy->GetAllBits(), 0x70);
    EXPECT_EQ(copy->GetDataContainer().GetInt32(10), 1);
    EXPECT_EQ(copy->TestNodeBit(3), 1);
    EXPECT_NE(std::memcmp(copy->GetGuid(), source.GetGuid(), 16), 0) << "a copy never shares the GUID";

    Thing kept;
    kept.SetAllBits(0x5);
    // A full copy would give 0x70; with this flag the destination keeps its own 0x5.
    ASSERT_TRUE(source.CopyTo(&kept, kCopyNoBits, nullptr));
    EXPECT_EQ(kept.GetAllBits(), 0x5);

    // Copying a list clones every member; with 0x80 a list copies nothing.
    ThingList list;
    list.InsertLast(copy);
    list.InsertLast(static_cast<Thing*>(source.Clone(0, nullptr)));
    ThingList listCopy;
    // One member to begin with tells the outcomes apart: 1 means untouched, 2 replaced, and 3
    // would mean that the copies were appended.
    listCopy.InsertLast(new Thing);
    ASSERT_TRUE(list.CopyWithTranslation(&listCopy, kCopyNoShaders, nullptr));
    EXPECT_EQ(listCopy.GetCount(), 1) << "0x80: the destination is untouched";
    ASSERT_TRUE(list.CopyWithTranslation(&listCopy, 0, nullptr));
    ASSERT_EQ(listCopy.GetCount(), 2);
    EXPECT_EQ(listCopy.GetFirst()->GetOwnerList(), &listCopy);

    // A list whose member cannot be cloned leaves the destination empty.
    ThingList plain;
    plain.InsertLast(new BaseList2D(kThingType));
    // Failure is not only a false result: the two members from the copy before are gone as well.
    EXPECT_FALSE(plain.CopyWithTranslation(&listCopy, 0, nullptr));
    EXPECT_TRUE(listCopy.IsEmpty());
}

TEST(C4DElement, DamagedBodiesGiveAnErrorCode)
{
    struct Case
    {
        const char* what;
        std::function<void(HyperFile&)> write;
        int32_t error;
    };
    // Writes a valid record up to the point where the legacy list begins, then lets the case write
    // the damaged rest. The values before it must keep this order, or the reader would fail
    // earlier than the case means it to.
    auto record = [](HyperFile& file, const std::function<void(HyperFile&)>& inside) {
        file.WriteChunkStart(kThingType, 0);
        file.WriteChunkStart(kChunkElementRecord, 7);
        file.WriteInt32(0);
        file.WriteInt32(0);
        file.WriteContainer(GeContainer());
        file.WriteUInt8(0);
        file.WriteString(GeString());
        file.WriteInt32(0);
        inside(file);
        file.WriteChunkEnd();
        file.WriteChunkEnd();
    };
    const Case cases[] = {
        {"legacy list count beyond the file",
         [&](HyperFile& f) { record(f, [](HyperFile& g) { g.WriteInt32(1); g.WriteInt32(0x7FFFFFFF); }); }, -100},
        {"legacy list count negative",
         [&](HyperFile& f) { record(f, [](HyperFile& g) { g.WriteInt32(1); g.WriteInt32(-4); }); }, -100},
        {"legacy list entry that is not a chunk",
         [&](HyperFile& f) {
             record(f, [](HyperFile& g) {
                 g.WriteInt32(1);
                 g.WriteInt32(1);
                 // Two plain integers stand where the one announced chunk has to start.
                 g.WriteInt32(5);
                 g.WriteInt32(5);
             });
         },
         -100},
        {"node record word count beyond the file",
         [](HyperFile& f) {
             f.WriteChunkStart(kThingType, 0);
             f.WriteChunkStart(kChunkNodeRecord, 2);
             // 1 << 30 words of four bytes are 2^32 bytes, which is 0 in 32 bits, so a size check
             // has to be done in a wider type to refuse this.
             f.WriteInt32(1 << 30);
             f.WriteChunkEnd();
             f.WriteChunkEnd();
         },
         -100},
        {"unique-id count beyond the file",
         [](HyperFile& f) {
             f.WriteChunkStart(kThingType, 0);
             f.WriteChunkStart(kChunkUniqueIds, 1);
             // No entries follow, so the count has to be checked against what is left in the file.
             f.WriteInt32(50000000);
             f.WriteChunkEnd();
             f.WriteChunkEnd();
         },
         -100},
    };
    for (const Case& c : cases) {
        const Bytes bytes = WriteFile(c.write);
        // The writer must accept each damaged body, so that the error code tested next comes from
        // reading.
        ASSERT_FALSE(bytes.empty()) << c.what;
        Thing thing;
        EXPECT_EQ(ReadFromChunk(thing, bytes), c.error) << c.what;
    }

    // Cut anywhere, a written element reads with an error, never a crash.
    Thing full;
    full.SetName(GeString("cut", EncodingCodePage));
    full.GetDataContainer().SetInt32(1, 2);
    full.AddUniqueID(5, "abcdef", 6);
    const Bytes whole = WriteInChunk(full);
    const size_t header = WriteFile([](HyperFile&) {}).size();
    // The lengths run from one byte past the file header to one byte short of the whole, so the
    // outer chunk is never complete.
    for (size_t length = header + 1; length < whole.size(); ++length) {
        Thing thing;
        const Bytes cut(whole.begin(), whole.begin() + long(length));
        EXPECT_NE(ReadFromChunk(thing, cut), 0) << "cut at " << length;
    }
    // A first marker that is neither a start nor an end.
    Thing bad;
    // A plain integer where the chunk's start marker is expected.
    Bytes wrongMarker = WriteFile([](HyperFile& f) { f.WriteInt32(1); });
    EXPECT_EQ(ReadFromChunk(bad, wrongMarker), -100);
}

TEST(C4DElement, DeepNestingStopsAtTheBound)
{
    // Lists inside lists, and lists inside an element's shader chunk,
    // recurse per level of the file: 10,000 levels are refused instead of
    // exhausting the stack; sixty read fine.
    auto nestedLists = [](int32_t depth, bool inElement) {
        return WriteFile([&](HyperFile& file) {
            // The starts are all written before the first end, so each list chunk lies inside the
            // one before. The second form puts them in an element's shader chunk, to reach the
            // same depth by way of the element's reader.
            file.WriteChunkStart(inElement ? kThingType : 1000, 0);
            if (inElement) file.WriteChunkStart(kChunkShaders, 0);
            for (int32_t i = 0; i < depth; ++i) file.WriteChunkStart(kChunkRootList, 0);
            for (int32_t i = 0; i < depth; ++i) file.WriteChunkEnd();
            if (inElement) file.WriteChunkEnd();
            file.WriteChunkEnd();
        });
    };
    struct Case
    {
        int32_t depth;
        bool inElement;
        int32_t error;
    };
    const Case cases[] = {{10000, false, -100}, {10000, true, -100}, {60, false, 0}, {60, true, 0}};
    for (const Case& c : cases) {
        const Bytes bytes = nestedLists(c.depth, c.inElement);
        ASSERT_FALSE(bytes.empty());
        // The reading object has to fit what the outer chunk holds: an element for the shader
        // chunk, a list for the bare list chunks.
        if (c.inElement) {
            Thing thing;
            EXPECT_EQ(ReadFromChunk(thing, bytes), c.error) << c.depth;
        } else {
            ThingList list;
            EXPECT_EQ(ReadFromChunk(list, bytes), c.error) << c.depth;
        }
    }
}

TEST(C4DElement, HierarchiesCostOneNestingLevelPerGeneration)
{
    // A chain of `generations` elements, each the only child of the one
    // before, as nested list records.
    auto chain = [](int32_t generations) {
        ThingList root;
        Thing* parent = new Thing;
        root.InsertLast(parent);
        // Starts at 1 because the first element is already in the root list. Each child list is
        // handed to its parent, which writes it in chunk 4301.
        for (int32_t g = 1; g < generations; ++g) {
            auto* children = new ThingList;
            auto* child = new Thing;
            children->InsertLast(child);
            parent->SetChildren(children);
            parent = child;
        }
        return WriteInChunk(root);
    };
    struct Case
    {
        int32_t generations;
        int32_t error;
    };
    // A generation takes three chunks in the file: 4301, the list and the member. It has to count
    // as one level all the same, as 100 generations counted by chunks would come to 300, more than
    // the 200 that are refused.
    for (const Case& c : {Case{100, 0}, Case{200, -100}}) {
        ThingList back;
        EXPECT_EQ(ReadFromChunk(back, chain(c.generations)), c.error) << c.generations;
        // After a refusal only the error code is checked, not how much had been read by then.
        if (c.error != 0) continue;
        int32_t depth = 0;
        // Following first children alone meets all elements, as each has at most one child.
        for (BaseList2D* e = back.GetFirst(); e != nullptr; e = static_cast<Thing*>(e)->GetFirstChild()) ++depth;
        EXPECT_EQ(depth, c.generations);
    }
}
