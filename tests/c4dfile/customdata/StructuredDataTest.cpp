// The link tree, the linked bitmap record and the grouped item record:
// stored forms at their levels, copies and comparison.

#include "sdk/c4dfile/AliasLink.h"
#include "sdk/c4dfile/CustomDataType.h"
#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/StructuredData.h"

#include "values/ValueTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tessarine::c4dfile;
using namespace Tessarine::c4dfile::valuetest;

namespace
{

// Each record type brings its own static Free to match its Alloc, so one deleter serves them all.
template <class T> struct StructFree {
    void operator()(T* record) const { T::Free(record); }
};
template <class T> using StructHolder = std::unique_ptr<T, StructFree<T>>;

// Everything but the name is derived from the id, so a node read back can be checked by its id
// alone. For id 12 the fields are -36, 12 * 1000000007 cut to 32 bits, and 6.0. Returns null if no
// child could be added.
LinkTreeNode* StructNode(LinkTreeNode& parent, int64_t id, const char16_t* name)
{
    LinkTreeNode* node = parent.AppendChild();
    if (node) {
        node->id = id;
        node->value32 = int32_t(id) * -3;
        // Unsigned arithmetic wraps, which is wanted here: for id 121 the result is 740916559, a
        // value that uses the high bits.
        node->valueU32 = uint32_t(id) * 1000000007u;
        node->name = Text(name);
        node->value = GeValue(double(id) * 0.5);
    }
    return node;
}

// root: A (A1, A2 (A2a)), B
StructHolder<LinkTreeData> StructTree()
{
    StructHolder<LinkTreeData> tree(LinkTreeData::Alloc());
    tree->settings.SetInt32(5, 55);
    // The tree object is itself the root node, so it can be passed as a parent. Children line up
    // in the order they are appended, which the walks in the tests rely on.
    LinkTreeNode* a = StructNode(*tree, 1, u"A");
    StructNode(*a, 11, u"A1");
    LinkTreeNode* a2 = StructNode(*a, 12, u"A2");
    StructNode(*a2, 121, u"A2a");
    StructNode(*tree, 2, u"B");
    return tree;
}

// A custom value written inside a container and read back.
template <class T> const T* StructThroughContainer(int32_t id, const T* record, GeContainer& back,
                                                   std::vector<uint8_t>& bytes)
{
    GeContainer c;
    // The type id and the record class T must belong together, because the result is cast to T
    // unchecked at the end.
    c.SetValue(7, GeValue(id, record));
    bytes = WriteToMemory([&](HyperFile& f) { EXPECT_TRUE(f.WriteContainer(c)); });
    HyperFile file;
    // Null means that opening or reading failed. Otherwise the returned record lives inside the
    // caller's container and is valid only as long as that is.
    if (!OpenForReading(file, bytes) || !file.ReadContainer(back, true)) return nullptr;
    return static_cast<const T*>(back.GetCustomData(7, id));
}

} // namespace

// Trees with nodes are stored, read and copied whole (nodes are no longer
// taken from a pool nothing fills).
TEST(C4DStructuredDataTest, LinkTreeStoredAndCopied)
{
    StructHolder<LinkTreeData> tree = StructTree();
    GeContainer back;
    std::vector<uint8_t> bytes;
    const LinkTreeData* read = StructThroughContainer(kLinkTreeDataId, tree.get(), back, bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(LinkTreeData::IsEqual(tree.get(), read));
    ASSERT_NE(read->firstChild, nullptr);
    // The path is A, its first child A1, the sibling A2, then A2a, the deepest node.
    const LinkTreeNode* a2a = read->firstChild->firstChild->next->firstChild;
    ASSERT_NE(a2a, nullptr);
    EXPECT_EQ(a2a->id, 121);
    // Parent and previous are pointers that cannot come from a file, so they show that reading
    // tied the nodes together again.
    EXPECT_EQ(a2a->parent->id, 12);
    EXPECT_EQ(a2a->valueU32, 121u * 1000000007u);
    EXPECT_EQ(read->firstChild->next->previous, read->firstChild);
    // The four values of the root are not stored.
    EXPECT_EQ(read->values[2], -1);
    std::vector<uint8_t> again;
    GeContainer back2;
    // A second container is needed because the record being written still lives in the first.
    StructThroughContainer(kLinkTreeDataId, read, back2, again);
    EXPECT_EQ(again, bytes);

    StructHolder<LinkTreeData> copy(LinkTreeData::Alloc());
    // An old child in the destination shows that a copy replaces the tree and does not add to it.
    StructNode(*copy, 99, u"old");
    // The two were equal while both held the default -1. Unlike the file, the comparison and the
    // copy do take the root's values into account.
    tree->values[2] = 9;
    EXPECT_FALSE(LinkTreeData::IsEqual(tree.get(), read));
    ASSERT_TRUE(tree->CopyTo(*copy, nullptr));
    EXPECT_TRUE(LinkTreeData::IsEqual(tree.get(), copy.get()));
    EXPECT_EQ(copy->values[2], 9);

    // The deepest node's name tells the trees apart; so does a missing node.
    copy->firstChild->firstChild->next->firstChild->name = Text(u"other");
    EXPECT_FALSE(LinkTreeData::IsEqual(tree.get(), copy.get()));
    ASSERT_TRUE(tree->CopyTo(*copy, nullptr));
    delete copy->firstChild->next;
    // Cleared by hand so that neither the comparison nor the freeing of the copy can follow the
    // pointer to the deleted node B.
    copy->firstChild->next = nullptr;
    EXPECT_FALSE(LinkTreeData::IsEqual(tree.get(), copy.get()));
    EXPECT_FALSE(LinkTreeData::IsEqual(tree.get(), nullptr));
}

// Two empty trees are alike, and the stored form of one is taken apart piece by piece: settings,
// root link, then a flag telling whether children follow.
TEST(C4DStructuredDataTest, EmptyLinkTree)
{
    StructHolder<LinkTreeData> a(LinkTreeData::Alloc()), b(LinkTreeData::Alloc());
    ASSERT_TRUE(a && b && a->rootLink);
    EXPECT_TRUE(LinkTreeData::IsEqual(a.get(), b.get()));
    {
        // Nodes without values are alike too.
        StructHolder<LinkTreeData> x(LinkTreeData::Alloc()), y(LinkTreeData::Alloc());
        x->AppendChild();
        y->AppendChild();
        EXPECT_TRUE(LinkTreeData::IsEqual(x.get(), y.get()));
    }
    for (int32_t v : a->values) EXPECT_EQ(v, -1);
    // The record is written directly, not as a value in a container, so the bytes begin with its
    // own first field.
    const std::vector<uint8_t> bytes = WriteToMemory([&](HyperFile& f) { EXPECT_TRUE(a->Write(f)); });
    HyperFile file;
    ASSERT_TRUE(OpenForReading(file, bytes));
    GeContainer settings;
    ASSERT_TRUE(file.ReadContainer(settings, true));
    GeAliasLink link;
    ASSERT_TRUE(link.ReadRecord(file));
    // Starts at 1 so that the 0 below must come from the file.
    int32_t hasChildren = 1;
    ASSERT_TRUE(file.ReadBool(hasChildren));
    EXPECT_EQ(hasChildren, 0);
    HyperFile again;
    ASSERT_TRUE(OpenForReading(again, bytes));
    StructHolder<LinkTreeData> read(LinkTreeData::Alloc());
    // Reading a tree without children has to remove the ones already there, or the comparison at
    // the end fails.
    StructNode(*read, 3, u"dropped on reading");
    ASSERT_TRUE(read->Read(again, 0));
    EXPECT_TRUE(LinkTreeData::IsEqual(a.get(), read.get()));
}

// The linked bitmap record at each level: what a level holds, what the
// others default to, and the mode and name of records below level 4.
TEST(C4DStructuredDataTest, LinkedBitmapLevels)
{
    StructHolder<LinkedBitmapData> full(LinkedBitmapData::Alloc());
    full->firstFlag = 1;
    full->mode = 1010;
    full->setting = 77;
    full->placement = GeMatrix(GeVector(1, 2, 3), GeVector(0, 1, 0), GeVector(-1, 0, 0), GeVector(0, 0, 2));
    full->secondFlag = 1;
    full->name = Text(u"map.png");
    full->scale = 2.5;
    full->offset = -1.5;
    full->vector = GeVector(3, 4, 5);
    full->ranges[0] = 0.1;
    full->ranges[1] = 0.2;
    full->ranges[2] = 0.3;
    full->ranges[3] = 0.4;
    full->thirdFlag = 1;
    const std::vector<uint8_t> bytes = WriteToMemory([&](HyperFile& f) { EXPECT_TRUE(full->Write(f)); });
    // The third and fourth range values are stored swapped.
    {
        HyperFile file;
        ASSERT_TRUE(OpenForReading(file, bytes));
        int32_t i = 0;
        double d = 0;
        GeMatrix m;
        GeString s;
        GeVector v;
        // Read in stored order merely to move on to the ranges; the shared variables are
        // overwritten and not checked. The comma operator keeps the calls in sequence.
        file.ReadBool(i), file.ReadInt32(i), file.ReadInt32(i), file.ReadMatrix(m), file.ReadBool(i);
        file.ReadString(s), file.ReadReal(d), file.ReadReal(d), file.ReadVector(v);
        double r[4];
        for (double& x : r) file.ReadReal(x);
        // 0.1, 0.2, 0.3 and 0.4 lie in the file as 0.1, 0.2, 0.4 and 0.3. The level 7 read below
        // gets them back in memory order, so the reader must swap them as well.
        EXPECT_EQ(r[2], 0.4);
        EXPECT_EQ(r[3], 0.3);
        // Both start at 0, so the extra flag that follows the third one in the file is seen to be
        // stored as 1.
        int32_t third = 0, extra = 0;
        EXPECT_TRUE(file.ReadBool(third) && file.ReadBool(extra));
        EXPECT_EQ(extra, 1);
    }
    // An untouched record supplies the defaults for whatever a level does not hold.
    const StructHolder<LinkedBitmapData> fresh(LinkedBitmapData::Alloc());
    // The same full record is read at each level. Higher levels only add fields at the end, so a
    // lower level reads a shorter front part and leaves the rest: scale joins at 5, offset and
    // vector at 6, ranges and the third flag at 7.
    for (int32_t level = 0; level <= 7; ++level) {
        HyperFile file;
        ASSERT_TRUE(OpenForReading(file, bytes));
        StructHolder<LinkedBitmapData> r(LinkedBitmapData::Alloc());
        ASSERT_TRUE(r->Read(file, level)) << level;
        EXPECT_EQ(r->firstFlag, 1) << level;
        // The mode does lie in the bytes at each level, yet below 4 the stored 1010 is not kept
        // and the result is 1006.
        EXPECT_EQ(r->mode, level >= 4 ? 1010 : 1006) << level;
        EXPECT_EQ(r->setting, level >= 1 ? 77 : 2000) << level;
        EXPECT_TRUE(IsEqual((level >= 2 ? *full : *fresh).placement.off, r->placement.off)) << level;
        EXPECT_TRUE(IsEqual((level >= 2 ? *full : *fresh).placement.axis2, r->placement.axis2)) << level;
        EXPECT_EQ(r->secondFlag, level >= 3 ? 1 : 0) << level;
        EXPECT_EQ(Chars(r->name), level >= 4 ? u"map.png" : u"") << level;
        EXPECT_EQ(r->scale, (level >= 5 ? *full : *fresh).scale) << level;
        EXPECT_EQ(r->offset, (level >= 6 ? *full : *fresh).offset) << level;
        EXPECT_TRUE(IsEqual(r->vector, (level >= 6 ? *full : *fresh).vector)) << level;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(r->ranges[k], (level >= 7 ? *full : *fresh).ranges[k]) << level;
        EXPECT_EQ(r->thirdFlag, level >= 7 ? 1 : 0) << level;
    }

    // Copies take every field and clear the marker; the comparison sees
    // the fields kept in memory.
    full->marker = 5;
    full->extraInts[3] = 8;
    StructHolder<LinkedBitmapData> copy(LinkedBitmapData::Alloc());
    ASSERT_TRUE(full->CopyTo(*copy, nullptr));
    EXPECT_EQ(copy->marker, 0);
    // The copy is unequal at first, since the comparison includes the marker: 5 in the source, 0
    // in the copy. Only with the source's marker cleared can the other fields be compared.
    EXPECT_FALSE(LinkedBitmapData::IsEqual(full.get(), copy.get()));
    full->marker = 0;
    EXPECT_TRUE(LinkedBitmapData::IsEqual(full.get(), copy.get()));
    copy->extraInts[3] = 0;
    EXPECT_FALSE(LinkedBitmapData::IsEqual(full.get(), copy.get()));
    EXPECT_FALSE(LinkedBitmapData::IsEqual(full.get(), nullptr));
}

TEST(C4DStructuredDataTest, GroupedItemsStoredAndCopied)
{
    StructHolder<GroupedItemData> g(GroupedItemData::Alloc());
    ASSERT_TRUE(g && g->link);
    for (int32_t n = 0; n < 3; ++n) {
        GroupedItemGroup* group = g->groups.Append();
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->last[1], -1);
        group->first = n;
        group->second = 10 + n;
        group->value = GeValue(Text(u"group"));
        group->vectors[1] = GeVector(n, 1, 2);
        // The three groups hold 9, 10 and 11 items, so a reader that used one group's count for
        // another would be caught.
        for (int32_t i = 0; i < n + 9; ++i) {
            GroupedItem* item = group->items.Append();
            ASSERT_NE(item, nullptr);
            item->first = i;
            item->second = -i;
            // Item 10 of the last group thus holds 30, the value looked up after reading.
            item->value = GeValue(int32_t(i * 3));
            item->vectors[0] = GeVector(i, n, 0);
            item->last[0] = 4;
        }
    }
    // Only the second pair array gets an entry; its first stays at the default -1.
    GroupedItemPair* pair = g->pairs[1].Append();
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->first, -1);
    pair->second = 6;
    g->ints[1] = 3;
    g->moreInts[6] = 12;
    g->vectors[2] = GeVector(7, 8, 9);
    g->closing[0] = 40;
    // Selecting 4 and 9 makes two separate elements, hence the count of 2 after reading.
    g->selections[1].Select(4);
    g->selections[1].Select(9);
    g->settings.SetFloat(3, 0.25);

    GeContainer back;
    std::vector<uint8_t> bytes;
    const GroupedItemData* read = StructThroughContainer(kGroupedItemDataId, g.get(), back, bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(GroupedItemData::IsEqual(g.get(), read));
    ASSERT_EQ(read->groups.GetCount(), 3);
    EXPECT_EQ(read->groups[2].items.GetCount(), 11);
    EXPECT_EQ(read->groups[2].items[10].value.GetInt32(), 30);
    EXPECT_EQ(read->selections[1].GetCount(), 2);

    // Copies resize the destination's groups and items both ways.
    StructHolder<GroupedItemData> copy(GroupedItemData::Alloc());
    // The destination starts with 5 groups without items and the source has 3 with 9 or more, so
    // the groups must shrink while their items grow.
    for (int32_t n = 0; n < 5; ++n) copy->groups.Append();
    ASSERT_TRUE(g->CopyTo(*copy, nullptr));
    EXPECT_TRUE(GroupedItemData::IsEqual(g.get(), copy.get()));
    EXPECT_EQ(copy->groups.GetCount(), 3);
    // A single vector deep inside one item is enough to make the records differ.
    copy->groups[1].items[3].vectors[1] = GeVector(0, 0, 1);
    EXPECT_FALSE(GroupedItemData::IsEqual(g.get(), copy.get()));
    // A null operand counts as equal for this type, while the link tree and the linked bitmap
    // report a difference.
    EXPECT_TRUE(GroupedItemData::IsEqual(g.get(), nullptr));
    StructHolder<GroupedItemData> x(GroupedItemData::Alloc()), y(GroupedItemData::Alloc());
    // Items left at their defaults, with values that were not set, must compare as alike.
    x->groups.Append()->items.Append();
    y->groups.Append()->items.Append();
    EXPECT_TRUE(GroupedItemData::IsEqual(x.get(), y.get()));

    // Below level 2 the pair arrays stay empty; at level 0 the closing
    // values stay -1 as well.
    const std::vector<uint8_t> record = WriteToMemory([&](HyperFile& f) { g->Write(f); });
    // One full record is read at each level. The groups are there from level 0; the closing values
    // join at 1, the pairs at 2 and the settings at 3. Before that, GetFloat finds no entry and
    // gives 0.0.
    for (int32_t level = 0; level <= 3; ++level) {
        HyperFile file;
        ASSERT_TRUE(OpenForReading(file, record));
        StructHolder<GroupedItemData> r(GroupedItemData::Alloc());
        ASSERT_TRUE(r->Read(file, level)) << level;
        EXPECT_EQ(r->groups.GetCount(), 3) << level;
        EXPECT_EQ(r->closing[0], level >= 1 ? 40 : -1) << level;
        EXPECT_EQ(r->pairs[1].GetCount(), level >= 2 ? 1 : 0) << level;
        EXPECT_EQ(r->settings.GetFloat(3), level >= 3 ? 0.25 : 0.0) << level;
    }
}
