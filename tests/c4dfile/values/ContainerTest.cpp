/*
 * Treats the container as an ordered list of ids and values and checks lookup, typed reading,
 * assignment, copying, merging and nested parameter paths. Entry order is compared by listing the
 * ids with the iterator. Type mismatches and refusals are seen through recorded report numbers,
 * and the change counter shows which assignments count as changes. Steps within a test build on
 * the container left by earlier ones, so moving them alters the expected values.
 */
#include "ValueTestSupport.h"

#include "sdk/c4dfile/GeContainer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace Tessarine::c4dfile;
using namespace Tessarine::c4dfile::valuetest;

namespace {

// A parameter path as the element layer spells one.
struct ConLevel {
    int32_t id = 0;
    int32_t dtype = 0;
    int32_t creator = 0;
};
struct ConPath {
    std::vector<ConLevel> levels;
    const ConLevel& GetLevel(int32_t i) const
    {
        // A level past either end reads as id 0, which is how a path's end is recognised. The
        // object is static because a reference to it is returned.
        static const ConLevel empty;
        return i >= 0 && i < static_cast<int32_t>(levels.size()) ? levels[static_cast<size_t>(i)] : empty;
    }
};

std::vector<int32_t> ConIds(const GeContainer& c)
{
    std::vector<int32_t> ids;
    GeContainerIterator it(&c);
    int32_t id = 0;
    GeValue* value = nullptr;
    while (it.GetNext(&id, &value)) ids.push_back(id);
    return ids;
}

// Moves a double by whole steps of its bit pattern. For a positive finite value, one step is the
// next larger double; for a negative one, a positive step leads away from zero.
double ConNextDouble(double v, int64_t steps)
{
    int64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    bits += steps;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

} // namespace

TEST(C4DContainerTest, DuplicateIdsAndOrder)
{
    GeContainer c;
    c.InsertValue(5, GeValue(1));
    c.InsertValue(3, GeValue(2));
    c.InsertValue(5, GeValue(3));
    c.InsertValue(-7, GeValue(4));
    // InsertValue appends even when the id is already there, and the negative id -7 is stored as
    // -1. Lookups find the first match, so id 5 gives 1 until that entry is removed and then 3.
    EXPECT_EQ(ConIds(c), (std::vector<int32_t>{5, 3, 5, -1}));
    EXPECT_EQ(c.GetInt32(5), 1);
    EXPECT_EQ(c.GetIndex(5), 0);
    EXPECT_EQ(c.GetIndex(-1), 3);
    EXPECT_EQ(c.GetIndex(-7), -1);
    EXPECT_TRUE(c.RemoveValue(5));
    EXPECT_EQ(ConIds(c), (std::vector<int32_t>{3, 5, -1}));
    EXPECT_EQ(c.GetInt32(5), 3);
    EXPECT_FALSE(c.RemoveValue(99));
    EXPECT_EQ(c.GetIdAt(0), 3);
    EXPECT_EQ(c.GetIdAt(2), -1);
    EXPECT_EQ(c.GetIdAt(-1), -1);
    // Index 3 is out of range and answers -1, the same as index 2, whose entry really has id -1.
    // The answer alone does not tell the two apart.
    EXPECT_EQ(c.GetIdAt(3), -1);
    EXPECT_TRUE(c.RemoveValue(-1));
    c.InsertValue(8, GeValue(8)); // the tail moved back and appends still land last
    EXPECT_EQ(ConIds(c), (std::vector<int32_t>{3, 5, 8}));
    EXPECT_EQ(c.GetCount(), 3);

    GeContainerIterator none(nullptr);
    int32_t id = 0;
    EXPECT_FALSE(none.GetNext(&id, nullptr));
}

TEST(C4DContainerTest, GettersWithDefaults)
{
    ReportRecorder recorder;
    GeContainer c;
    c.SetString(1, Text(u"text"));
    c.SetFloat(2, 2.75);
    c.SetVector(3, GeVector(1, 2, 3));
    c.SetInt64(4, -1, 1);
    EXPECT_EQ(c.GetInt32(99, 42), 42);
    EXPECT_EQ(c.GetFloat(99, 1.5), 1.5);
    EXPECT_TRUE(Chars(c.GetString(99, Text(u"dflt"))) == u"dflt");
    // A missing entry gives the caller's default silently. Reading the double 2.75 as an integer
    // below is no mismatch either: it gives 2 without a report.
    EXPECT_TRUE(recorder.reports.empty());
    EXPECT_EQ(c.GetInt32(2, 42), 2);
    // The halves -1 (low) and 1 (high) join to 8589934591. The low half has to be taken as
    // unsigned, or its sign would spread over the high half.
    EXPECT_EQ(c.GetInt64(4), (int64_t{1} << 32) | 0xFFFFFFFF);
    EXPECT_EQ(c.GetVector(3).z, 3.0);
    // A present entry of another type answers the getter's fallback, not the
    // caller's default, with a report.
    EXPECT_EQ(c.GetInt32(1, 42), 0);
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_EQ(recorder.reports[0].first, 4768);
    EXPECT_EQ(c.GetContainerInstance(1), nullptr);
    EXPECT_EQ(recorder.reports.back().first, 4821);
    EXPECT_EQ(c.GetContainerInstance(99), nullptr);
    // The count is still 2: a missing container gives null without a report, while an entry of the
    // wrong type gives null with report 4821.
    EXPECT_EQ(recorder.reports.size(), 2u);
    EXPECT_EQ(c.GetLinkedElement(1), nullptr);
    EXPECT_EQ(c.GetValue(99).GetType(), 0);
}

TEST(C4DContainerTest, SetValueCoercesAndCountsChanges)
{
    ReportRecorder recorder;
    GeContainer c;
    c.SetFloat(1, 2.5);
    c.SetInt32(2, 7);
    uint16_t count = c.GetChangeCount();

    struct Case {
        const char* name;
        int32_t id;
        GeValue value;
        int32_t storedType;
        double stored;
        bool counts;
    };
    // The rows run in order on one container, so each starts from what the row before stored. A
    // double 7 steps away is stored but not counted as a change. The next value is 15 steps from
    // 3.0 but only 15 - 7 = 8 from the stored one, and 8 steps do count.
    std::vector<Case> cases;
    cases.push_back({"int onto double keeps the double", 1, GeValue(3), ValueFloat, 3.0, true});
    cases.push_back({"double onto int truncates", 2, GeValue(2.9), ValueInt32, 2.0, true});
    cases.push_back({"same double", 1, GeValue(3.0), ValueFloat, 3.0, false});
    cases.push_back(
            {"double 7 steps away", 1, GeValue(ConNextDouble(3.0, 7)), ValueFloat, ConNextDouble(3.0, 7), false});
    cases.push_back(
            {"double 8 steps away", 1, GeValue(ConNextDouble(3.0, 15)), ValueFloat, ConNextDouble(3.0, 15), true});
    cases.push_back({"same int", 2, GeValue(2), ValueInt32, 2.0, false});
    cases.push_back({"string replaces an int", 2, GeValue(Text(u"s")), ValueString, 0.0, true});
    for (Case& c2 : cases) {
        c.SetValue(c2.id, c2.value);
        const GeValue& stored = c.GetValue(c2.id);
        EXPECT_EQ(stored.GetType(), c2.storedType) << c2.name;
        if (c2.storedType != ValueString) {
            EXPECT_EQ(stored.GetFloat(), c2.stored) << c2.name;
        }
        EXPECT_EQ(c.GetChangeCount() != count, c2.counts) << c2.name;
        count = c.GetChangeCount();
    }

    // +0.0 to -0.0 is a change; vectors compare per component.
    c.SetFloat(10, 0.0);
    count = c.GetChangeCount();
    c.SetFloat(10, -0.0);
    EXPECT_NE(c.GetChangeCount(), count);
    EXPECT_TRUE(std::signbit(c.GetFloat(10)));
    c.SetVector(11, GeVector(1, 2, 3));
    count = c.GetChangeCount();
    c.SetVector(11, GeVector(1, ConNextDouble(2, 3), 3));
    // Three steps in one component stay below the limit, so the counter rests, though the new y is
    // stored all the same.
    EXPECT_EQ(c.GetChangeCount(), count);
    EXPECT_EQ(c.GetVector(11).y, ConNextDouble(2, 3));

    // A container value set onto the very container it holds is refused.
    GeContainer inner;
    inner.SetInt32(1, 1);
    c.SetContainer(12, inner);
    recorder.reports.clear();
    // This reference leads to the entry inside c itself, so the call below has the same container
    // as source and destination. Contents and counter must stay as they were.
    const GeValue& held = c.GetValue(12);
    count = c.GetChangeCount();
    c.SetValue(12, held);
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_EQ(recorder.reports[0].first, 5282);
    EXPECT_EQ(c.GetChangeCount(), count);
    EXPECT_EQ(c.GetContainerInstance(12)->GetInt32(1), 1);
}

TEST(C4DContainerTest, CopyMergeAndCompare)
{
    GeContainer a(3);
    a.SetInt32(1, 10);
    a.SetString(2, Text(u"two"));
    GeContainer sub;
    sub.SetFloat(1, 0.5);
    a.InsertContainer(3, sub);

    GeContainer b;
    b.SetInt32(99, 1);
    const uint16_t before = b.GetChangeCount();
    a.CopyTo(b, 0, nullptr);
    EXPECT_EQ(b.GetId(), 3);
    EXPECT_EQ(ConIds(b), (std::vector<int32_t>{1, 2, 3}));
    // The counter has 16 bits and can wrap. Casting the difference back keeps it right: from 65534
    // to 2 it still gives 4.
    EXPECT_EQ(static_cast<uint16_t>(b.GetChangeCount() - before), 4); // three entries and the copy
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_NE(b.GetContainerInstance(3), a.GetContainerInstance(3));

    GeContainer* clone = a.Clone(nullptr);
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->IsEqual(a));
    // Clone hands its result to the caller, who has to delete it.
    delete clone;

    GeContainer first;
    first.SetInt32(1, 10);
    first.SetInt32(2, 20);
    GeContainer swapped;
    swapped.SetInt32(2, 20);
    swapped.SetInt32(1, 10);
    EXPECT_FALSE(first.IsEqual(swapped));
    EXPECT_FALSE(GeContainer(-1).IsEqual(GeContainer(7)));
    EXPECT_TRUE(GeContainer(7).IsEqual(GeContainer(7)));
    GeContainer longer(first);
    longer.SetInt32(3, 30);
    // Compared from both sides, because a comparison that only walks its own entries would miss
    // the extra one when the shorter container asks.
    EXPECT_FALSE(first.IsEqual(longer));
    EXPECT_FALSE(longer.IsEqual(first));

    GeContainer target;
    target.SetFloat(1, 0.5);
    target.SetInt32(5, 5);
    GeContainer source;
    source.SetInt32(1, 4);
    source.SetInt32(6, 6);
    GeValue* last = target.MergeFrom(&source);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetInt32(), 6);
    EXPECT_EQ(target.GetValue(1).GetType(), ValueFloat); // merged through SetValue's coercion
    EXPECT_EQ(target.GetFloat(1), 4.0);
    // Merging keeps id 1 at its place and appends id 6. The returned pointer is the last value
    // merged, and null when the source is null or empty.
    EXPECT_EQ(ConIds(target), (std::vector<int32_t>{1, 5, 6}));
    EXPECT_EQ(target.MergeFrom(nullptr), nullptr);
    const GeContainer nothing;
    EXPECT_EQ(target.MergeFrom(&nothing), nullptr);

    // Copying a container onto itself must leave it intact; clearing the target first would
    // destroy the source.
    a.CopyTo(a, 0, nullptr);
    EXPECT_EQ(ConIds(a), (std::vector<int32_t>{1, 2, 3}));
}

TEST(C4DContainerTest, ParameterPaths)
{
    GeContainer c;
    c.SetVector(900, GeVector(1, 2, 3));
    c.SetInt32(5, 55);

    // Into a missing sub-container: it is made.
    ASSERT_TRUE(c.SetParameterValue(ConPath{{{2000, 5, 0}, {3000, 15, 0}}}, GeValue(7)));
    ASSERT_NE(c.GetContainerInstance(2000), nullptr);
    EXPECT_EQ(c.GetContainerInstance(2000)->GetInt32(3000), 7);
    GeValue out;
    ASSERT_TRUE(c.GetParameterValue(ConPath{{{2000, 5, 0}, {3000, 15, 0}}}, out));
    EXPECT_EQ(out.GetInt32(), 7);

    // A vector component: only y changes, no other entry appears.
    const int32_t count = c.GetCount();
    // Each level gives an id, a data type and a creator. Here 1001 picks the y of the vector at id
    // 900, and 1002 below picks its z.
    ASSERT_TRUE(c.SetParameterValue(ConPath{{{900, 23, 0}, {1001, 19, 0}}}, GeValue(9.5)));
    EXPECT_EQ(c.GetCount(), count);
    EXPECT_TRUE(IsEqual(c.GetVector(900), GeVector(1, 9.5, 3)));
    ASSERT_TRUE(c.GetParameterValue(ConPath{{{900, 23, 0}, {1002, 19, 0}}}, out));
    EXPECT_EQ(out.GetType(), ValueFloat);
    EXPECT_EQ(out.GetFloat(), 3.0);

    struct GetCase {
        const char* name;
        ConPath path;
        int32_t type;
        double value;
    };
    // The call returns true in every row, so the result starts as a text to tell the outcomes
    // apart. Absent entries turn it into type 0, while an unknown component or an unfitting data
    // type leaves the text alone. The level with id 77 is not looked up, so id 5 is found in the
    // same container. An id of 0 ends the path, so the level 2000 behind it is ignored.
    const std::vector<GetCase> gets = {
            {"one level", ConPath{{{5, 15, 0}}}, ValueInt32, 55},
            {"absent", ConPath{{{6, 15, 0}}}, 0, 0},
            {"missing sub-container", ConPath{{{2001, 5, 0}, {1, 15, 0}}}, 0, 0},
            {"pass-through level", ConPath{{{77, 1, 0}, {5, 15, 0}}}, ValueInt32, 55},
            {"unknown component keeps out", ConPath{{{900, 23, 0}, {1003, 19, 0}}}, ValueString, 0},
            {"other data type keeps out", ConPath{{{900, 15, 0}, {1, 19, 0}}}, ValueString, 0},
            {"path ends at id 0", ConPath{{{5, 15, 0}, {0, 0, 0}, {2000, 5, 0}}}, ValueInt32, 55},
    };
    for (const GetCase& g : gets) {
        GeValue result(Text(u"unchanged"));
        EXPECT_TRUE(c.GetParameterValue(g.path, result)) << g.name;
        EXPECT_EQ(result.GetType(), g.type) << g.name;
        if (g.type == ValueInt32) {
            EXPECT_EQ(result.GetInt32(), g.value) << g.name;
        }
    }

    // A level of data type 5 over an entry of another type replaces it.
    c.SetInt32(4000, 1);
    ASSERT_TRUE(c.SetParameterValue(ConPath{{{4000, 5, 0}, {1, 15, 0}}}, GeValue(2)));
    ASSERT_NE(c.GetContainerInstance(4000), nullptr);
    EXPECT_EQ(c.GetContainerInstance(4000)->GetInt32(1), 2);
}
