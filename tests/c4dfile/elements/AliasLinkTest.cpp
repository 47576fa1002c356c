// Alias links: resolving, dying targets, records, reading in either order,
// copying through translation tables.

#include "ElementFiles.h"

#include "sdk/c4dfile/GeValue.h"

#include <gtest/gtest.h>

#include <string>

using namespace C4DElementTest;

namespace
{

// The list a..c where a links to b (written before its goal) and c links to
// b (written after it); b links to nothing.
struct AlTrio
{
    // The things must be in the list before the links are set, because a(), b() and c() find them
    // by position.
    AlTrio()
    {
        for (const char* name : {"a", "b", "c"}) {
            auto* thing = new Thing;
            thing->SetName(GeString(name, EncodingCodePage));
            list.InsertLast(thing);
        }
        a()->links[0].SetLink(b());
        c()->links[1].SetLink(b());
        c()->links[0].SetLink(c()); // a link to itself
    }
    Thing* a() const { return NthThing(list, 0); }
    Thing* b() const { return NthThing(list, 1); }
    Thing* c() const { return NthThing(list, 2); }
    ThingList list;
};

// The link record of a link at a place in a list file: the memory block
// that starts with "alias2".
Bytes AlLinkRecord(const GeAliasLink& link)
{
    // WriteFile gives no bytes after an error and Body then gives none either, so a failed write
    // comes back as an empty block.
    const Bytes file = WriteFile([&](HyperFile& f) { link.WriteRecord(f); });
    const Bytes body = Body(file);
    // Tag 128, a big-endian length, the bytes.
    return body.size() > 5 ? Bytes(body.begin() + 5, body.end()) : Bytes();
}

// Wraps hand-made bytes as the one memory value of a file, so that ReadRecord can be given blocks
// that WriteRecord would not produce.
Bytes AlMemoryValue(const Bytes& block)
{
    return WriteFile([&](HyperFile& f) { f.WriteMemory(block.data(), int32_t(block.size())); });
}

} // namespace

TEST(C4DAliasLink, ResolvesAndLetsGoWhenTheTargetDies)
{
    auto* target = new Thing;
    GeAliasLink first;
    GeAliasLink second;
    EXPECT_EQ(first.GetLink(), nullptr);
    first.SetLink(target);
    EXPECT_EQ(first.GetLink(), target);
    first.CopyTo(second, nullptr);
    EXPECT_EQ(second.GetLink(), target) << "copied without a table: the same goal";
    EXPECT_EQ(target->GetGoal().CountLinks(), 2);
    // The first call returns a number other than 0 and fills in next; the second, made with true,
    // returns the address of the target itself.
    GeAliasXLink* next = nullptr;
    EXPECT_NE(target->GetGoal().FirstReferrer(next, false), 0u);
    EXPECT_NE(next, nullptr);
    EXPECT_EQ(target->GetGoal().FirstReferrer(next, true), reinterpret_cast<uintptr_t>(target));

    target->GetGoal().SetAlive(0);
    EXPECT_EQ(first.GetLink(), nullptr) << "a goal that is not alive resolves to null";
    // Set back to alive before the deletion, so that the nulls checked afterwards come from the
    // deletion and not from this flag.
    target->GetGoal().SetAlive(1);

    auto* third = GeAliasLink::Alloc();
    third->SetLink(target);
    // Three links point at the target when it goes, and each has to read null instead of keeping
    // the old address.
    delete target;
    EXPECT_EQ(first.GetLink(), nullptr);
    EXPECT_EQ(second.GetLink(), nullptr);
    EXPECT_EQ(third->GetLink(), nullptr);
    delete third; // destroying a dangling link is safe
    first.SetLink(nullptr);
    EXPECT_TRUE(first.IsEmpty());

    // Link values in containers resolve through the link class too.
    Thing holder;
    // Declared after holder and therefore destroyed first, while the holder's container still has
    // a link to it.
    Thing linked;
    holder.GetDataContainer().SetLink(2000, &linked);
    EXPECT_EQ(holder.GetLinkParameter(2000), &linked);
    EXPECT_EQ(holder.GetLinkParameter(2001), nullptr);
}

TEST(C4DAliasLink, RecordBytes)
{
    Thing target;
    GeAliasLink link;
    // Six bytes of magic and eight of id make 14; without a name the length field is left out too.
    EXPECT_EQ(AlLinkRecord(link), (Bytes{'a', 'l', 'i', 'a', 's', '2', 0, 0, 0, 0, 0, 0, 0, 0}))
        << "an empty link: id 0, no name";
    link.SetName(GeString("Cube1", EncodingCodePage));
    link.SetLink(&target);
    const Bytes named = AlLinkRecord(link);
    // 6 bytes of magic, 8 of id, 4 of name length and 5 characters make 23. The id is
    // little-endian but the name length is big-endian.
    ASSERT_EQ(named.size(), 23u);
    EXPECT_EQ(Bytes(named.begin() + 6, named.begin() + 14), (Bytes{1, 0, 0, 0, 0, 0, 0, 0}))
        << "the first goal of a file gets id 1, little-endian";
    EXPECT_EQ(Bytes(named.begin() + 14, named.end()), (Bytes{0, 0, 0, 5, 'C', 'u', 'b', 'e', '1'}));

    // A goal without links writes id 0; reading id 0 connects nothing.
    Thing lonely;
    // The goal's block is 14 bytes as well, six of magic and eight of id, after the tag 128 and
    // its four length bytes.
    const Bytes goal = Body(WriteFile([&](HyperFile& f) { lonely.GetGoal().WriteRecord(f); }));
    EXPECT_EQ(goal, (Bytes{128, 0, 0, 0, 14, 'a', 'g', 'o', 'a', 'l', '1', 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(C4DAliasLink, LinksBeforeAndAfterTheirGoalResolveAfterLoading)
{
    AlTrio trio;
    const Bytes bytes = WriteInChunk(trio.list);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(WriteInChunk(trio.list), bytes) << "ids come from a per-file counter: writing twice is identical";

    ThingList back;
    ASSERT_EQ(ReadFromChunk(back, bytes), 0);
    ASSERT_EQ(back.GetCount(), 3);
    Thing* a = NthThing(back, 0);
    Thing* b = NthThing(back, 1);
    Thing* c = NthThing(back, 2);
    EXPECT_EQ(a->links[0].GetLink(), b) << "read before its goal";
    EXPECT_EQ(c->links[1].GetLink(), b) << "read after its goal";
    EXPECT_EQ(c->links[0].GetLink(), c);
    EXPECT_EQ(a->links[1].GetLink(), nullptr);
    // The two are the links of a and c; a higher count would mean that loading left a link of its
    // own on the goal.
    EXPECT_EQ(b->GetGoal().CountLinks(), 2) << "the table's own links are gone with the file";
    // The loaded list gets its ids afresh when written, so equal bytes show that the order and the
    // links both survived.
    EXPECT_EQ(WriteInChunk(back), bytes);
}

TEST(C4DAliasLink, DamagedRecordsAreRefusedOrIgnored)
{
    struct Case
    {
        const char* what;
        Bytes block;
        int32_t error;
        // Whether the link still gives the target that was set before the read.
        bool keepsLink;
    };
    // The magic and the id 3, little-endian. The file holds no goal with that id, so a record that
    // is accepted connects to nothing.
    const Bytes head = {'a', 'l', 'i', 'a', 's', '2', 3, 0, 0, 0, 0, 0, 0, 0};
    auto withName = [&](Bytes lengthAndName) {
        Bytes b = head;
        b.insert(b.end(), lengthAndName.begin(), lengthAndName.end());
        return b;
    };
    // The name length must match the rest of the block exactly: with two characters left, both 3
    // and 1 give -100. A block shorter than 14 bytes or with another magic is passed over without
    // an error. In all these cases the old link has to stay.
    const Case cases[] = {
        {"name length beyond the block", withName({0x7F, 0xFF, 0xFF, 0xFF, 'x'}), -100, true},
        {"name length past the end by one", withName({0, 0, 0, 3, 'a', 'b'}), -100, true},
        {"name length short of the end", withName({0, 0, 0, 1, 'a', 'b'}), -100, true},
        {"a partial length field", withName({0, 0}), -100, true},
        {"thirteen bytes: ignored", Bytes(head.begin(), head.begin() + 13), 0, true},
        {"another magic: ignored", Bytes{'a', 'l', 'i', 'a', 's', '3', 0, 0, 0, 0, 0, 0, 0, 0}, 0, true},
        {"a well-formed name", withName({0, 0, 0, 2, 'o', 'k'}), 0, false},
    };
    for (const Case& c : cases) {
        Thing target;
        GeAliasLink link;
        // The link gets a target first, so that a record that was refused or ignored can be told
        // from one that was taken over.
        link.SetLink(&target);
        HyperFile file;
        const Bytes bytes = AlMemoryValue(c.block);
        ASSERT_TRUE(OpenRead(file, bytes)) << c.what;
        link.ReadRecord(file);
        EXPECT_EQ(file.GetError(), c.error) << c.what;
        EXPECT_EQ(link.GetLink() == &target, c.keepsLink) << c.what;
        // Only the well-formed record gets here: it replaced the old link, and its name is what is
        // left to check.
        if (c.error == 0 && !c.keepsLink) {
            ASSERT_NE(link.GetName(), nullptr);
            char name[8] = {};
            link.GetName()->GetCString(name, sizeof(name), EncodingCodePage);
            EXPECT_STREQ(name, "ok");
        }
    }
}

TEST(C4DAliasLink, CopiesFollowCopiedTargetsAndKeepOutsideOnes)
{
    AlTrio trio;
    Thing outside;
    // This target is not in the list, so the copying finds no copy to lead the link to.
    trio.b()->links[0].SetLink(&outside);

    ThingList copy;
    // No table is passed in, yet links between members must lead to the copies, whichever of the
    // two is copied first.
    ASSERT_TRUE(trio.list.CopyWithTranslation(&copy, 0, nullptr));
    ASSERT_EQ(copy.GetCount(), 3);
    Thing* a = NthThing(copy, 0);
    Thing* b = NthThing(copy, 1);
    Thing* c = NthThing(copy, 2);
    EXPECT_EQ(a->links[0].GetLink(), b) << "copied before its target's copy";
    EXPECT_EQ(c->links[1].GetLink(), b) << "copied after its target's copy";
    EXPECT_EQ(c->links[0].GetLink(), c);
    EXPECT_EQ(b->links[0].GetLink(), &outside) << "a target outside the copy stays";
    EXPECT_EQ(trio.a()->links[0].GetLink(), trio.b()) << "the source is untouched";
    // Still only the links of the source's a and c; the copy's links must not stay attached to the
    // source.
    EXPECT_EQ(trio.b()->GetGoal().CountLinks(), 2);

    // Without fallback an unmatched copied link is left empty.
    Thing lone;
    lone.links[0].SetLink(&outside);
    Thing loneCopy;
    TransArray* table = TransArray::Create();
    ASSERT_NE(table, nullptr);
    // With this flag the links are not final after CopyTo: the caller owns the table and has to
    // call Resolve before relying on them.
    ASSERT_TRUE(lone.CopyTo(&loneCopy, kCopyCallerTranslates, table));
    table->Resolve(false);
    EXPECT_EQ(loneCopy.links[0].GetLink(), nullptr);
    // Free also sets the caller's pointer to null.
    TransArray::Free(table);
    EXPECT_EQ(table, nullptr);
}

TEST(C4DAliasLink, TableEntriesStaySortedById)
{
    TransArray table;
    // The ids come unsorted and 7 comes twice. 0x100000000 needs 33 bits: cut to 32 it would be 0
    // and sort first instead of last.
    const GeAliasID ids[] = {50, 7, 0x100000000ull, 9, 7};
    bool created = false;
    int32_t index = -1;
    for (GeAliasID id : ids) ASSERT_NE(table.FindOrCreate(id, &created, &index), nullptr);
    // Both outputs are from the last call, the second 7, which finds the existing entry at place 0
    // and adds none.
    EXPECT_FALSE(created) << "7 was there already";
    EXPECT_EQ(index, 0);
    ASSERT_EQ(table.GetCount(), 4);
    const GeAliasID sorted[] = {7, 9, 50, 0x100000000ull};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(table.GetTransEntry(i)->id, sorted[i]);
    // Resolving also empties the table.
    table.Resolve(false);
    EXPECT_EQ(table.GetCount(), 0);
}
