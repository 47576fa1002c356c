// The custom data members of the generic value: float64 arrays, named and
// selection value lists, point key data (plain and with segments), sky
// object lists and link lists. Each is made, copied, compared, written and
// read back through the generic value; then each member's own edge cases.

#include "elements/ElementFiles.h"

#include "sdk/c4dfile/CustomDataType.h"
#include "sdk/c4dfile/CustomMembers.h"
#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/SkyObjects.h"
#include "sdk/c4dfile/Tags.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace C4DElementTest;

namespace
{

// The container is the whole content of the file, which is the layout CmReadValues expects. Bytes
// from here can be read there, and a second write of the read values can be compared with the
// first.
Bytes CmWriteValues(const GeContainer& values)
{
    return WriteFile([&](HyperFile& file) { file.WriteContainer(values); });
}

// The chain stops at the first step that fails. The file's error is asked for last, so a read that
// returned true but left an error behind still counts as failed.
bool CmReadValues(const Bytes& bytes, GeContainer& values)
{
    HyperFile file;
    return OpenRead(file, bytes) && file.ReadContainer(values, true) && file.GetError() == 0;
}

// A container of one entry (id 1) holding a custom record of the type at
// the given chunk level, its payload written by `payload`.
Bytes CmCustomEntry(int32_t type, int32_t level, const std::function<void(HyperFile&)>& payload)
{
    // This builds by hand the record that a container write would make, so a test can choose a
    // level or a payload that the library's own writer does not produce.
    return WriteFile([&](HyperFile& file) {
        file.WriteChunkStart(132, 1);
        file.WriteInt32(0);
        file.WriteInt32(1);
        file.WriteInt32(type);
        // The inner chunk's level is what the type's reader is told. It is separate from the level
        // of the outer chunk, which stays 1 whatever the test asks for.
        file.WriteChunkStart(0, level);
        payload(file);
        file.WriteChunkEnd();
        file.WriteChunkEnd();
    });
}

// CmString turns text back with the same encoding, so names can be compared as plain literals.
GeString CmText(const char* text) { return GeString(text, EncodingCodePage); }

std::string CmString(const GeString& text)
{
    // Zeroed, so the result is an empty string even if nothing is written to the buffer. The names
    // used here are far below its 256 bytes.
    char buffer[256] = {};
    text.GetCString(buffer, int32_t(sizeof(buffer)), EncodingCodePage);
    return buffer;
}

// Each coordinate follows from the index, so a moved or lost point shows. With 3 points and base
// 1.0 the points are (1, 0, 0), (2, -1, 0.5) and (3, -2, 1). A failed ASSERT leaves just this
// helper; the calling test runs on with the failure recorded.
void CmFillPoints(PointKeyData& data, int32_t points, double base)
{
    ASSERT_TRUE(data.GetPointTag()->Resize(points));
    for (int32_t i = 0; i < points; ++i) data.GetPointTag()->GetPoints()[i] = GeVector(base + i, -i, 0.5 * i);
}

// One row of the round-trip test. The functions take untyped pointers so that unrelated classes
// fit in one list; each casts to its own class, so the id and the casts in a row must agree.
struct CmMember
{
    const char* name;
    int32_t id;
    std::function<void(void*)> fill;
    // Runs on a copy, and must alter something the type's comparison looks at, or the "changed
    // unequal" step fails.
    std::function<void(void*)> change;
    // Must hold for the filled object, its copy and the object read back. It may therefore expect
    // nothing that is not stored in the file.
    std::function<void(const void*)> check;
};

std::vector<CmMember> CmMembers()
{
    std::vector<CmMember> members;
    members.push_back({"float64 array", kFloat64ArrayDataId,
                       [](void* o) {
                           // 1e300 is far beyond the range of a 32-bit float, so a value narrowed
                           // on its way through copy or file would fail the check.
                           const double values[] = {1.5, -2.0, 1e300};
                           ASSERT_TRUE(SetFloat64Array(*static_cast<Float64Array*>(o), values, 3));
                       },
                       [](void* o) { (*static_cast<Float64Array*>(o))[1] = 7.0; },
                       [](const void* o) {
                           const auto* a = static_cast<const Float64Array*>(o);
                           ASSERT_EQ(a->GetCount(), 3);
                           EXPECT_EQ((*a)[0], 1.5);
                           EXPECT_EQ((*a)[1], -2.0);
                           EXPECT_EQ((*a)[2], 1e300);
                       }});
    members.push_back({"named value list", kNamedValueListDataId,
                       [](void* o) {
                           auto* list = static_cast<ValueListData*>(o);
                           // Two different numbers, because equal ones would hide a swap: the
                           // stored record holds second ahead of first, as the hand-written one in
                           // ValueListCopiesAndLevels shows.
                           list->first = 3;
                           list->second = 4;
                           // The three entries hold an integer, a float and a vector, so the list
                           // has to keep the type of each value and not just its bytes.
                           ASSERT_NE(list->Append(10, CmText("count"), GeValue(int32_t(5))), nullptr);
                           ASSERT_NE(list->Append(11, CmText("ratio"), GeValue(2.5)), nullptr);
                           ASSERT_NE(list->Append(12, CmText("axis"), GeValue(GeVector(1, 2, 3))), nullptr);
                       },
                       [](void* o) { static_cast<ValueListData*>(o)->GetEntry(1)->name = CmText("other"); },
                       [](const void* o) {
                           const auto* list = static_cast<const ValueListData*>(o);
                           EXPECT_EQ(list->first, 3);
                           EXPECT_EQ(list->second, 4);
                           ASSERT_EQ(list->GetCount(), 3);
                           EXPECT_EQ(list->GetEntry(0)->id, 10);
                           EXPECT_EQ(CmString(list->GetEntry(0)->name), "count");
                           EXPECT_EQ(list->GetEntry(0)->value.GetInt32(), 5);
                           EXPECT_EQ(list->GetEntry(1)->value.GetFloat(), 2.5);
                           EXPECT_EQ(list->GetEntry(2)->value.GetVector().z, 3.0);
                       }});
    members.push_back({"selection value list", kSelectionValueListDataId,
                       [](void* o) {
                           auto* list = static_cast<ValueListData*>(o);
                           // Only first is set. The check expects second to be still -1, so the
                           // default has to survive the copy and the file too.
                           list->first = -8;
                           ValueListEntry* entry = list->Append(20, CmText("a"), GeValue(int32_t(1)));
                           ASSERT_NE(entry, nullptr);
                           entry->extra = 99;
                           // Selecting 3 and 9 leaves a gap between them; the check asks for 9 as
                           // selected and 4 as not, which a single range from 3 to 9 would fail.
                           ASSERT_TRUE(list->GetSelection()->Select(3));
                           ASSERT_TRUE(list->GetSelection()->Select(9));
                           list->GetSettings().SetInt32(5, 6);
                           // Gives 100, 101, 102 and 103. The change below clears the third, while
                           // the check looks at the last.
                           for (int32_t i = 0; i < 4; ++i) list->values[i] = 100 + i;
                       },
                       [](void* o) { static_cast<ValueListData*>(o)->values[2] = 0; },
                       [](const void* o) {
                           const auto* list = static_cast<const ValueListData*>(o);
                           EXPECT_EQ(list->first, -8);
                           EXPECT_EQ(list->second, -1);
                           ASSERT_EQ(list->GetCount(), 1);
                           EXPECT_EQ(list->GetEntry(0)->extra, 99);
                           EXPECT_TRUE(list->GetSelection()->IsSelected(9));
                           EXPECT_FALSE(list->GetSelection()->IsSelected(4));
                           // The cast is there to call GetSettings on a const list; the settings
                           // are only read through it.
                           EXPECT_EQ(const_cast<ValueListData*>(list)->GetSettings().GetInt32(5), 6);
                           EXPECT_EQ(list->values[3], 103);
                       }});
    // Both kinds share one class and differ in whether a segment tag exists. The functions capture
    // nothing, so they ask the object's IsExtended and not the loop variable.
    for (const bool extended : {false, true}) {
        members.push_back({extended ? "point key data with segments" : "point key data",
                           extended ? kPointKeyDataExId : kPointKeyDataId,
                           [](void* o) {
                               auto* data = static_cast<PointKeyData*>(o);
                               CmFillPoints(*data, 3, 1.0);
                               // Two tangents against three points: the counts are independent,
                               // and a reader that used one count for both tags would fail the
                               // check.
                               ASSERT_TRUE(data->GetTangentTag()->SetCount(2));
                               data->GetTangentTag()->GetTangents()[1].right = GeVector(0, 0, 4);
                               if (data->IsExtended()) {
                                   ASSERT_TRUE(data->GetSegmentTag()->ResizeElements(2));
                                   data->GetSegmentTag()->GetSegments()[1].segValue = 3;
                               }
                           },
                           [](void* o) { static_cast<PointKeyData*>(o)->GetPointTag()->GetPoints()[2].y = 9; },
                           [](const void* o) {
                               const auto* data = static_cast<const PointKeyData*>(o);
                               ASSERT_EQ(data->GetPointTag()->GetCount(), 3);
                               EXPECT_EQ(data->GetPointTag()->GetPoints()[2].x, 3.0);
                               ASSERT_EQ(data->GetTangentTag()->GetCount(), 2);
                               EXPECT_EQ(data->GetTangentTag()->GetTangents()[1].right.z, 4.0);
                               if (data->IsExtended()) {
                                   ASSERT_EQ(data->GetSegmentTag()->GetCount(), 2);
                                   EXPECT_EQ(data->GetSegmentTag()->GetSegments()[1].segValue, 3);
                               }
                           }});
    }
    members.push_back({"sky object list", kSkyObjectsDataId,
                       [](void* o) {
                           auto* sky = static_cast<SkyObjects*>(o);
                           for (const char* name : {"Moon", "Sun"}) {
                               // The element belongs to the list's contents from Append on, which
                               // is why two passes must give a count of 2.
                               SkyObject* element = sky->CreateElement();
                               ASSERT_NE(element, nullptr);
                               element->name = CmText(name);
                               element->values[3] = 0.25;
                               element->secondFile.SetName(CmText("map.tif"));
                               ASSERT_TRUE(sky->Append(element));
                           }
                           // Differs from the element count of 2, so a next index worked out from
                           // the count on reading would not pass.
                           sky->nextIndex = 5;
                       },
                       [](void* o) { static_cast<SkyObjects*>(o)->Get(1)->values[0] = 1.0; },
                       [](const void* o) {
                           const auto* sky = static_cast<const SkyObjects*>(o);
                           ASSERT_EQ(sky->GetCount(), 2);
                           EXPECT_EQ(CmString(sky->Get(1)->name), "Sun");
                           EXPECT_EQ(sky->Get(0)->values[3], 0.25);
                           EXPECT_EQ(CmString(sky->Get(1)->secondFile.GetName()), "map.tif");
                           // Written at level 1, the next index comes back.
                           EXPECT_EQ(sky->nextIndex, 5);
                       }});
    return members;
}

} // namespace

// Every member: made by its type, filled, copied equal, changed unequal,
// written and read back as its own type (not kept bytes) and equal, and
// written again to the same bytes.
TEST(C4DCustomMembers, EveryMemberCopiesComparesAndRoundTrips)
{
    for (const CmMember& member : CmMembers()) {
        // The checks are shared lines run for many members, so the name is needed in a failure
        // message to tell which one it was.
        SCOPED_TRACE(member.name);
        ASSERT_NE(FindCustomDataType(member.id), nullptr);
        GeValue value = GeValue::OfType(member.id);
        ASSERT_EQ(value.GetType(), member.id);
        // The pointer leads into the value itself. Filling through it changes what the value
        // copies, compares and writes below.
        void* object = value.GetCustomData(member.id);
        ASSERT_NE(object, nullptr);
        member.fill(object);
        // Checked before anything is copied or stored, so a later failure of the same check points
        // to the copy or the file and not to the filling.
        member.check(object);

        GeValue copy(value);
        ASSERT_EQ(copy.GetType(), member.id);
        // The copy must own a separate object. With a shared one, the change below would alter
        // both sides and they would still compare equal.
        EXPECT_NE(copy.GetCustomData(member.id), object);
        EXPECT_TRUE(copy.IsEqual(value));
        member.check(copy.GetCustomData(member.id));
        // Changes the copy alone; the original keeps its filled state, since it is written and
        // compared again further down.
        member.change(copy.GetCustomData(member.id));
        EXPECT_FALSE(copy.IsEqual(value));

        GeContainer values;
        values.SetValue(1, value);
        const Bytes bytes = CmWriteValues(values);
        ASSERT_FALSE(bytes.empty());
        GeContainer back;
        ASSERT_TRUE(CmReadValues(bytes, back));
        const GeValue& read = back.GetValue(1);
        // Asserted before the check, because the check casts the data to the member's class. A
        // record held merely as kept bytes would not be such an object.
        ASSERT_EQ(read.GetStoredType(), member.id);
        member.check(read.GetCustomData(member.id));
        EXPECT_TRUE(read.IsEqual(value));
        // Comparing bytes as well as values catches a stored field that the comparison leaves out.
        EXPECT_EQ(CmWriteValues(back), bytes);
    }
}

// Float64 arrays are equal by their values, and the array the library
// writes reads back whole; chunks of other levels read as empty arrays.
TEST(C4DCustomMembers, Float64ArraysCompareByValueAndReadBackWhole)
{
    const double values[] = {0.5, -1.0, 2.0};
    struct Case {
        const char* what;
        std::vector<double> other;
        bool equal;
    };
    // The shorter case is a plain prefix of the reference array, so the count alone tells the two
    // apart.
    const Case cases[] = {
        {"same values", {0.5, -1.0, 2.0}, true},
        {"one value differs", {0.5, -1.0, 2.5}, false},
        {"shorter", {0.5, -1.0}, false},
        {"empty", {}, false},
    };
    GeValue a = GeValue::OfType(kFloat64ArrayDataId);
    ASSERT_TRUE(SetFloat64Array(*static_cast<Float64Array*>(a.GetCustomData(kFloat64ArrayDataId)), values, 3));
    EXPECT_TRUE(a.IsEqual(a));
    for (const Case& c : cases) {
        GeValue b = GeValue::OfType(kFloat64ArrayDataId);
        // For the empty case data() may be a null pointer with a count of 0, and setting the array
        // must still succeed.
        ASSERT_TRUE(SetFloat64Array(*static_cast<Float64Array*>(b.GetCustomData(kFloat64ArrayDataId)),
                                    c.other.data(), int32_t(c.other.size())));
        EXPECT_EQ(a.IsEqual(b), c.equal) << c.what;
    }

    // The hand-written records below depend on this: 0 and 2 are the levels on either side of the
    // one that is read, and the negative count uses 1 so that it is really parsed.
    EXPECT_EQ(CustomDataLevel(kFloat64ArrayDataId), 1);
    GeContainer written;
    written.SetValue(1, a);
    GeContainer back;
    ASSERT_TRUE(CmReadValues(CmWriteValues(written), back));
    const auto* read = static_cast<const Float64Array*>(back.GetCustomData(1, kFloat64ArrayDataId));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetCount(), 3);
    EXPECT_EQ((*read)[2], 2.0);

    // Records of other levels give an empty array; a negative count fails.
    const auto payload = [](int32_t count) {
        // The count is captured by value because the returned function is run after this call has
        // ended. The array always holds two doubles, so payload(2) and payload(-2) differ in the
        // count alone.
        return [count](HyperFile& file) {
            const double stored[] = {4.0, 5.0};
            file.WriteInt32(count);
            file.WriteArray(stored, HF_ARRAY_DOUBLE, 8, 2);
        };
    };
    for (const int32_t level : {0, 2}) {
        GeContainer other;
        // The payload is well formed, so the empty array is due to the level and not to the data.
        // Reading the container still succeeds, and an object of the type exists.
        ASSERT_TRUE(CmReadValues(CmCustomEntry(kFloat64ArrayDataId, level, payload(2)), other)) << level;
        const auto* empty = static_cast<const Float64Array*>(other.GetCustomData(1, kFloat64ArrayDataId));
        ASSERT_NE(empty, nullptr) << level;
        EXPECT_EQ(empty->GetCount(), 0) << level;
    }
    GeContainer negative;
    EXPECT_FALSE(CmReadValues(CmCustomEntry(kFloat64ArrayDataId, 1, payload(-2)), negative));
}

// Link lists inside elements of one list: links come back to the read
// elements; entries whose targets are gone are not written; a level-1
// record has no settings.
TEST(C4DCustomMembers, LinkListsFollowTheirElements)
{
    ThingList list;
    auto* owner = new Thing;
    auto* first = new Thing;
    auto* second = new Thing;
    // The order of insertion fixes the indices NthThing uses later: owner is 0, first is 1 and
    // second is 2.
    list.InsertLast(owner);
    list.InsertLast(first);
    list.InsertLast(second);
    {
        // This value is gone before the list is written, so the links that reach the file come
        // from the owner's container.
        GeValue value = GeValue::OfType(kLinkListDataId);
        auto* links = static_cast<LinkListData*>(value.GetCustomData(kLinkListDataId));
        // Linked against the order of the list: entry 0 points to element 2 and entry 1 to element
        // 1. Links restored by mere position would be caught.
        ASSERT_TRUE(links->Append(second, 3));
        ASSERT_TRUE(links->Append(first, 4));
        links->GetEntry(1)->settings.SetInt32(7, 70);
        owner->GetDataContainer().SetValue(1, value);
    }
    // The whole list is written, since a link can be found again only if its target is read from
    // the same data.
    const Bytes bytes = WriteInChunk(list);
    ThingList back;
    ASSERT_EQ(ReadFromChunk(back, bytes), 0);
    const auto* read =
        static_cast<const LinkListData*>(NthThing(back, 0)->GetDataContainer().GetCustomData(1, kLinkListDataId));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetCount(), 2);
    // The first argument is null throughout, so the targets must be found without it. Index 2,
    // equal to the count, and index -1 both give null and not a failure.
    EXPECT_EQ(read->GetObject(nullptr, 0), NthThing(back, 2));
    EXPECT_EQ(read->GetObject(nullptr, 1), NthThing(back, 1));
    EXPECT_EQ(read->GetObject(nullptr, 2), nullptr);
    EXPECT_EQ(read->GetObject(nullptr, -1), nullptr);
    EXPECT_EQ(read->GetEntry(0)->flags, 3);
    EXPECT_EQ(read->GetEntry(1)->settings.GetInt32(7), 70);
    EXPECT_EQ(WriteInChunk(back), bytes);
    // A copy links to the same elements and compares equal until its flags
    // change.
    const GeValue& stored = NthThing(back, 0)->GetDataContainer().GetValue(1);
    GeValue copy(stored);
    auto* copied = static_cast<LinkListData*>(copy.GetCustomData(kLinkListDataId));
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, read);
    EXPECT_EQ(copied->GetObject(nullptr, 1), NthThing(back, 1));
    EXPECT_TRUE(copy.IsEqual(stored));
    // Flags of entry 0 go from 3 to 5 in the copy alone, while the stored value keeps 3.
    copied->GetEntry(0)->flags = 5;
    EXPECT_FALSE(copy.IsEqual(stored));

    // The first entry's target is deleted: one entry is written.
    delete NthThing(back, 2);
    const Bytes fewer = WriteInChunk(back);
    ThingList again;
    ASSERT_EQ(ReadFromChunk(again, fewer), 0);
    const auto* left =
        static_cast<const LinkListData*>(NthThing(again, 0)->GetDataContainer().GetCustomData(1, kLinkListDataId));
    ASSERT_NE(left, nullptr);
    ASSERT_EQ(left->GetCount(), 1);
    // Flags 4 identify the survivor as the former entry 1, now moved to index 0 and still linked
    // to element 1.
    EXPECT_EQ(left->GetEntry(0)->flags, 4);
    EXPECT_EQ(left->GetObject(nullptr, 0), NthThing(again, 1));

    // Level 1: flags and links only.
    GeContainer level1;
    ASSERT_TRUE(CmReadValues(CmCustomEntry(kLinkListDataId, 1,
                                           [](HyperFile& file) {
                                               // An unset link. Reading keeps such an entry, so the
                                               // count below is 1, although writing a list leaves
                                               // out entries without a target.
                                               GeAliasLink none;
                                               file.WriteInt32(1);
                                               file.WriteInt32(6);
                                               none.WriteRecord(file);
                                               // Stands where a later level's settings would
                                               // follow. A level-1 reader has to leave it unread,
                                               // and its id 55 and its one value would give it away
                                               // in the entry's settings.
                                               GeContainer settings(55);
                                               settings.SetInt32(1, 2);
                                               file.WriteContainer(settings);
                                           }),
                             level1));
    const auto* bare = static_cast<const LinkListData*>(level1.GetCustomData(1, kLinkListDataId));
    ASSERT_NE(bare, nullptr);
    ASSERT_EQ(bare->GetCount(), 1);
    EXPECT_EQ(bare->GetEntry(0)->flags, 6);
    EXPECT_NE(bare->GetEntry(0)->settings.GetId(), 55);
    EXPECT_EQ(bare->GetEntry(0)->settings.GetCount(), 0);

    // A null operand: copies fail, compares differ.
    const CustomDataType* type = FindCustomDataType(kLinkListDataId);
    ASSERT_NE(type, nullptr);
    // The table's copy returns 0 for failure, and the source comes first. The cast merely
    // satisfies the destination's type.
    EXPECT_EQ(type->copy(nullptr, const_cast<LinkListData*>(bare), nullptr), 0);
    EXPECT_EQ(type->compare(bare, nullptr), 0);
    // The table's compare returns nonzero for equal operands, the reverse of the order
    // PointKeyData::Compare gives, where 0 means alike.
    EXPECT_NE(type->compare(bare, bare), 0);
}

// Value lists: a copy onto itself keeps the list; a named list copied from
// an empty one keeps its two values, a selection list takes them; a
// selection list read at level 0 keeps its link, settings and values.
TEST(C4DCustomMembers, ValueListCopiesAndLevels)
{
    // The constructor's flag picks the kind: false gives a named list, true one with a selection.
    ValueListData named(false);
    named.first = 1;
    named.second = 2;
    ASSERT_NE(named.Append(5, CmText("x"), GeValue(int32_t(9))), nullptr);
    // A copy replaces the target's entries, as the loop below shows, so a list copied onto itself
    // would lose them unless that case is handled apart.
    ASSERT_TRUE(named.CopyTo(named, nullptr));
    ASSERT_EQ(named.GetCount(), 1);
    EXPECT_EQ(named.GetEntry(0)->value.GetInt32(), 9);
    // A null operand counts as equal here, whereas the link list's compare reports a difference.
    EXPECT_TRUE(ValueListData::IsEqual(&named, nullptr));

    for (const bool withSelection : {false, true}) {
        ValueListData empty(withSelection);
        ASSERT_TRUE(empty.Init());
        empty.first = 40;
        empty.second = 41;
        ValueListData target(withSelection);
        ASSERT_TRUE(target.Init());
        target.first = 1;
        ASSERT_NE(target.Append(1, CmText("gone"), GeValue(int32_t(1))), nullptr);
        // The source is the object and the destination the argument. Both kinds drop the "gone"
        // entry; first then becomes 40 in the selection list and stays 1 in the named one.
        ASSERT_TRUE(empty.CopyTo(target, nullptr));
        EXPECT_EQ(target.GetCount(), 0) << withSelection;
        EXPECT_EQ(target.first, withSelection ? 40 : 1) << withSelection;
    }

    const auto levelZero = [](HyperFile& file) {
        BaseSelect selection;
        file.WriteInt32(0);
        // The order in the file is second, then first, so 7 and 8 arrive in that order.
        file.WriteInt32(7);
        file.WriteInt32(8);
        selection.Write(&file);
        // Values a level-1 record would carry next.
        file.WriteInt32(12345);
    };
    GeContainer read;
    ASSERT_TRUE(CmReadValues(CmCustomEntry(kSelectionValueListDataId, 0, levelZero), read));
    const auto* list = static_cast<const ValueListData*>(read.GetCustomData(1, kSelectionValueListDataId));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->second, 7);
    EXPECT_EQ(list->first, 8);
    for (int32_t value : list->values) EXPECT_EQ(value, -1);
}

// Point key data orders by point count, then by the points' bytes.
TEST(C4DCustomMembers, PointKeyDataOrder)
{
    struct Case {
        int32_t pointsA, pointsB;
        double baseA, baseB;
        int32_t order;
    };
    // In the second case A starts at x = 0 and B at x = -100, so an order by coordinates would
    // give 1; A's 9 points against 10 decide first and give -1. Two empty objects are equal.
    const Case cases[] = {
        {10, 9, 100.0, 0.0, 1}, {9, 10, 0.0, -100.0, -1}, {4, 4, 1.0, 1.0, 0}, {0, 0, 0.0, 0.0, 0},
    };
    for (const Case& c : cases) {
        PointKeyData a(false);
        PointKeyData b(false);
        ASSERT_TRUE(a.Init());
        ASSERT_TRUE(b.Init());
        CmFillPoints(a, c.pointsA, c.baseA);
        CmFillPoints(b, c.pointsB, c.baseB);
        EXPECT_EQ(PointKeyData::Compare(&a, &b), c.order) << c.pointsA << " " << c.pointsB;
    }
    PointKeyData a(false);
    PointKeyData b(false);
    ASSERT_TRUE(a.Init());
    ASSERT_TRUE(b.Init());
    CmFillPoints(a, 3, 0.0);
    CmFillPoints(b, 3, 0.0);
    // After filling, this z is 0.5 in both. The counts stay equal, so the bytes decide; they need
    // not order as the numbers do, hence only a nonzero result is asked for.
    b.GetPointTag()->GetPoints()[1].z = 1e-9;
    EXPECT_NE(PointKeyData::Compare(&a, &b), 0);
    EXPECT_EQ(PointKeyData::Compare(&a, nullptr), 0);
    // Init is not called on this one. Such an object compares as different, while a null pointer
    // on the line above compares as equal.
    PointKeyData bare(false);
    EXPECT_NE(PointKeyData::Compare(&a, &bare), 0);
}
