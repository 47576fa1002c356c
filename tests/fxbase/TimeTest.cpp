/*
 * Pins down how a time bar and its segments convert between global and local time, keep their
 * ranges valid, report their span, save to text and expose editable properties. Tests on the
 * fixture start from an empty bar and fill it through Add, while the segment tests use segments
 * that belong to no bar. A conversion subtracts a segment's start and adds its local offset, and
 * the reverse undoes this. Where a failing call should leave a record, a log capture is opened
 * before the call and searched afterwards.
 */
#include "FXBaseTestSupport.h"

#include "support/LogCapture.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/TimeSegmentPropertyManager.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <vector>

namespace FXBaseTest {

class TimeTest : public ::testing::Test {
protected:
    // The range is set before the segment is added, so the bar can place it by its start at once.
    // The bar becomes the segment's owner; the returned pointer is for further changes and must
    // not be used to delete it. An empty name lets the bar assign one.
    TimeSegment* Add(int32_t start, int32_t end, int32_t offset = 0, const std::string& name = "")
    {
        TimeSegment* segment = new TimeSegment();
        segment->SetRange(start, end);
        segment->SetLocalOffset(offset);
        segment->SetName(name);
        EXPECT_TRUE(m_time.AddSegment(segment));
        return segment;
    }
    Time m_time;
};

TEST_F(TimeTest, EmptyTimeAnswersTheExtremesAndPassesTimesThrough)
{
    // These are the neutral values for a minimum and a maximum: whatever segment comes first
    // replaces both. The length is a plain 1, since INT_MIN - INT_MAX would overflow an int.
    EXPECT_EQ(m_time.GetStart(), INT_MAX);
    EXPECT_EQ(m_time.GetEnd(), INT_MIN);
    EXPECT_EQ(m_time.GetLength(), 1);
    EXPECT_FALSE(m_time.Contains(0));
    EXPECT_FALSE(m_time.Contains(0.0));
    // Preset to the opposite of the expected answer, so the check fails if the call leaves the
    // flag unwritten.
    bool inside = true;
    EXPECT_EQ(m_time.GlobalToLocal(42, false, &inside), 42);
    EXPECT_FALSE(inside);
    EXPECT_EQ(m_time.GlobalToLocal(42.5), 42.5);
    inside = true;
    EXPECT_EQ(m_time.LocalToGlobal(42, 0, &inside), 42);
    EXPECT_FALSE(inside);
}

TEST_F(TimeTest, IntegerConversionIncludesTheEndAndFloatingExcludesIt)
{
    Add(100, 300);
    bool inside = false;
    // The integer form accepts the end: 300 - 100 = 200, inside. The double 300.0 is already
    // outside and comes back unchanged, while 299.5 gives 199.5. Contains leaves the end out for
    // integers too, so it must not be used to predict the flag of the integer conversion.
    EXPECT_EQ(m_time.GlobalToLocal(300, false, &inside), 200);
    EXPECT_TRUE(inside);
    EXPECT_EQ(m_time.GlobalToLocal(300.0), 300.0);
    EXPECT_EQ(m_time.GlobalToLocal(299.5), 199.5);
    EXPECT_FALSE(m_time.Contains(300));
    EXPECT_TRUE(m_time.Contains(299));
    EXPECT_TRUE(m_time.Contains(100));
}

TEST_F(TimeTest, IntegerConversionFallsBackToTheFirstSegment)
{
    Add(100, 200);
    bool inside = true;
    // Outside every segment the first one still does the arithmetic, 50 - 100 = -50. Passing true
    // as the second argument turns this off and returns the time as it came. The flag is false
    // both ways.
    EXPECT_EQ(m_time.GlobalToLocal(50, false, &inside), -50);
    EXPECT_FALSE(inside);
    EXPECT_EQ(m_time.GlobalToLocal(50, true, &inside), 50);
    EXPECT_FALSE(inside);
}

TEST_F(TimeTest, ConversionsAcrossTwoSegments)
{
    // Added in reverse order on purpose. With offset 100 the segment at 200 covers local times
    // from 100, so local 150 maps to 200 + 150 - 100 = 250. Local 250 lies beyond both segments
    // and is carried on from the later one, 200 + 250 - 100 = 350, with the flag false.
    Add(200, 300, 100);
    Add(0, 100, 0);
    struct Case {
        int32_t local;
        int32_t global;
        bool inside;
    };
    for (const Case& c : {Case{150, 250, true}, Case{120, 220, true}, Case{250, 350, false}, Case{50, 50, true}}) {
        SCOPED_TRACE(c.local);
        bool inside = !c.inside;
        EXPECT_EQ(m_time.LocalToGlobal(c.local, 0, &inside), c.global);
        EXPECT_EQ(inside, c.inside);
    }
    bool inside = false;
    EXPECT_EQ(m_time.GlobalToLocal(250, false, &inside), 150);
    EXPECT_TRUE(inside);
    // A gap between the segments holds no time.
    EXPECT_FALSE(m_time.Contains(150.0));
    // 150 lies within the overall span of 0 to 300, so a test against the span alone would wrongly
    // answer true.
    EXPECT_FALSE(m_time.IsActiveAt(150.0));
    EXPECT_TRUE(m_time.IsActiveAt(250.0));
    EXPECT_EQ(m_time.GetStart(), 0);
    EXPECT_EQ(m_time.GetEnd(), 300);
}

TEST_F(TimeTest, SegmentsStaySortedAndUnnamedOnesAreNumbered)
{
    Add(500, 600);
    Add(0, 100, 0, "intro");
    Add(200, 300);
    ASSERT_EQ(m_time.GetNumSegments(), 3);
    EXPECT_EQ(m_time.GetSegment(0)->GetName(), "intro");
    // The number follows the order of adding and counts named segments too: this was the third one
    // added, hence S3, although it is the second without a name and sits in the middle by start
    // time.
    EXPECT_EQ(m_time.GetSegment(1)->GetName(), "S3");
    EXPECT_EQ(m_time.GetSegment(2)->GetName(), "S1");
    EXPECT_EQ(m_time.GetSegment(0)->GetOwner(), &m_time);
    EXPECT_TRUE(m_time.HasMultipleSegments());

    TessTest::LogCapture log(true);
    EXPECT_EQ(m_time.GetSegment(3), nullptr);
    EXPECT_TRUE(log.Contains("index out of bounds"));
    EXPECT_FALSE(m_time.AddSegment(nullptr));
    EXPECT_TRUE(log.Contains("invalid segment"));
}

// The bar keeps its span (earliest start, latest end) as its segments
// change, so every answer matches one worked out from the segments.
TEST_F(TimeTest, TheSpanFollowsEveryChangeOfTheSegments)
{
    // The steps build on each other. After the shift, second covers 50 to 750 and first covers
    // 1000 to 1500, so the two have changed places and a gap lies between them.
    TimeSegment* first = Add(100, 300);
    TimeSegment* second = Add(500, 900);
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Step> steps = {
        {"added", [] {}},
        {"start moved", [&] { first->SetStart(50); }},
        {"end moved", [&] { second->SetEnd(1200); }},
        {"range set", [&] { first->SetRange(1000, 1500); }},
        {"shifted", [&] { second->Shift(-450); }},
        {"a duplicate added and removed", [&] {
             // Same range as first at this point. The next step expects to remove first, so the
             // clean-up must drop the newcomer and keep the older segment.
             Add(1000, 1500);
             m_time.RemoveDuplicateSegments();
         }},
        {"one removed", [&] { ASSERT_TRUE(m_time.RemoveSegment(first)); }},
        {"all cleared", [&] { m_time.Clear(); }},
        {"one added again", [&] { Add(20, 40); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // With no segments left the loop leaves these extremes untouched, which is just what an
        // empty bar reports, so the cleared step needs no special case.
        int32_t start = INT_MAX, end = INT_MIN;
        for (int32_t i = 0; i < m_time.GetNumSegments(); ++i) {
            start = std::min(start, m_time.GetSegment(i)->GetStart());
            end = std::max(end, m_time.GetSegment(i)->GetEnd());
        }
        EXPECT_EQ(m_time.GetStart(), start);
        EXPECT_EQ(m_time.GetEnd(), end);
        // 12.5 is exact in binary, so the samples hit borders such as 300 = 24 * 12.5 precisely
        // and show that a start counts as inside and an end does not.
        for (double t = 0.0; t < 1600.0; t += 12.5) {
            bool inside = false;
            for (int32_t i = 0; i < m_time.GetNumSegments(); ++i)
                inside |= m_time.GetSegment(i)->GetStart() <= t && t < m_time.GetSegment(i)->GetEnd();
            ASSERT_EQ(m_time.IsActiveAt(t), inside && t >= start && t < end) << "time " << t;
            ASSERT_EQ(m_time.Contains(t), inside) << "time " << t;
        }
    }
}

TEST_F(TimeTest, RemoveDuplicateSegmentsKeepsTheFirst)
{
    // Only the range decides what is a duplicate: b and c differ in offset and name yet go, while
    // the segment from 0 to 200 stays despite its equal start.
    TimeSegment* first = Add(0, 100, 0, "a");
    Add(0, 100, 10, "b");
    Add(0, 100, 20, "c");
    Add(0, 200);
    m_time.RemoveDuplicateSegments();
    ASSERT_EQ(m_time.GetNumSegments(), 2);
    // Two segments with the same start may stand in either order, so the test accepts both
    // positions.
    EXPECT_TRUE(m_time.GetSegment(0) == first || m_time.GetSegment(1) == first);
    EXPECT_TRUE(m_time.RemoveSegment(first));
    EXPECT_FALSE(m_time.RemoveSegment(first));
    EXPECT_EQ(m_time.GetNumSegments(), 1);
}

TEST(TimeSegmentTest, SettersKeepAMinimumSpan)
{
    TimeSegment segment; // [0, 500)
    // The least span is 5. A start of 496 would leave 4 before the end at 500 and is refused; 494
    // leaves 6 and is taken. Likewise an end of 498 is refused and 499, exactly 5 after the start,
    // is taken.
    segment.SetStart(496);
    EXPECT_EQ(segment.GetStart(), 0);
    segment.SetStart(494);
    EXPECT_EQ(segment.GetStart(), 494);
    segment.SetEnd(498);
    EXPECT_EQ(segment.GetEnd(), 500);
    segment.SetEnd(499);
    EXPECT_EQ(segment.GetEnd(), 499);
    // SetRange does not refuse a short range but stretches its end: 10 + 5 = 15.
    segment.SetRange(10, 12);
    EXPECT_EQ(segment.GetStart(), 10);
    EXPECT_EQ(segment.GetEnd(), 15);
    segment.Shift(-10);
    EXPECT_EQ(segment.GetStart(), 0);
    EXPECT_EQ(segment.GetEnd(), 5);
}

// A node's segment read a second time must take the new range whole, also
// when the new range lies after the old one: the setters one by one refuse
// the start there.
TEST(TimeSegmentTest, ARangeSetWholeIsNotBentByTheOldOne)
{
    TimeSegment piecewise; // [0, 500)
    // Refused because 1000 lies past the old end of 500. The later SetEnd succeeds, which leaves
    // the mixed range 0 to 1500.
    piecewise.SetStart(1000);
    piecewise.SetEnd(1500);
    EXPECT_EQ(piecewise.GetStart(), 0); // the refusal SetRange avoids

    TimeSegment later;
    later.SetRange(1000, 1500);
    EXPECT_EQ(later.GetStart(), 1000);
    EXPECT_EQ(later.GetEnd(), 1500);
    later.SetRange(100, 200);
    EXPECT_EQ(later.GetStart(), 100);
    EXPECT_EQ(later.GetEnd(), 200);
}

// A range whose start leaves no 5 units before the int limit (a document's
// start="2147483647") ends at the limit, moved back with one record; a start
// 5 before it is taken as it is, silently.
TEST(TimeSegmentTest, ARangeAtTheIntLimitEndsThere)
{
    struct Case {
        int32_t start, end, wantStart, wantEnd;
        size_t records;
    };
    // INT_MAX - 4 leaves one unit too few, so the start moves back by one. In the third row the
    // end of 0 is before the start and is raised to start + 5, exactly the limit, without a
    // record. The last row's length does not fit in an int, so a check written as end - start
    // would overflow.
    const Case cases[] = {
        {INT_MAX, 1000, INT_MAX - 5, INT_MAX, 1},
        {INT_MAX - 4, INT_MAX, INT_MAX - 5, INT_MAX, 1},
        {INT_MAX - 5, 0, INT_MAX - 5, INT_MAX, 0},
        {INT_MIN, INT_MAX, INT_MIN, INT_MAX, 0},
    };
    for (const Case& c : cases) {
        TessTest::LogCapture log(true);
        TimeSegment segment;
        segment.SetRange(c.start, c.end);
        EXPECT_EQ(segment.GetStart(), c.wantStart) << c.start;
        EXPECT_EQ(segment.GetEnd(), c.wantEnd) << c.start;
        EXPECT_EQ(log.Records().size(), c.records) << c.start;
        if (c.records) {
            EXPECT_TRUE(log.Contains("leaves no room for its span")) << c.start;
        }
    }
}

TEST_F(TimeTest, SaveWritesTheTimeElement)
{
    {
        SaveContext context(new Tessarine::Core::MemStream());
        ASSERT_TRUE(m_time.Save(&context));
        auto* stream = static_cast<Tessarine::Core::MemStream*>(context.GetStream());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream->GetData()), size_t(stream->GetSize())),
                  "\t<Time>\r\n\t</Time>\r\n");
    }
    Add(0, 100, 5, "a\"b");
    // Adding gave this segment a generated name, so the name is cleared afterwards to reach the
    // case where no name attribute is written.
    TimeSegment* plain = Add(200, 300);
    plain->SetName("");
    plain->SetAnchors(3);
    SaveContext context(new Tessarine::Core::MemStream());
    ASSERT_TRUE(m_time.Save(&context));
    auto* stream = static_cast<Tessarine::Core::MemStream*>(context.GetStream());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream->GetData()), size_t(stream->GetSize())),
              "\t<Time>\r\n"
              "\t<Segment start=\"0\" end=\"100\" localOffset=\"5\" anchors=\"0\" name=\"a&quot;b\"/>\r\n"
              "\t<Segment start=\"200\" end=\"300\" localOffset=\"0\" anchors=\"3\" />\r\n"
              "\t</Time>\r\n");

    TessTest::LogCapture log(true);
    // Two separate failures: no context at all, then a context without a stream. Both return false
    // and leave their own record.
    EXPECT_FALSE(m_time.Save(nullptr));
    SaveContext empty(nullptr);
    EXPECT_FALSE(m_time.Save(&empty));
    EXPECT_TRUE(log.Contains("invalid saveContext"));
    EXPECT_TRUE(log.Contains("invalid scriptStream"));
}

TEST_F(TimeTest, CloneCopiesEverythingButTheOwner)
{
    TimeSegment* segment = Add(10, 90, 7, "x");
    segment->SetAnchors(2);
    // The clone belongs to the caller, and having no owner it can be added to another bar.
    std::unique_ptr<TimeSegment> copy(segment->Clone());
    EXPECT_EQ(copy->GetStart(), 10);
    EXPECT_EQ(copy->GetEnd(), 90);
    EXPECT_EQ(copy->GetLocalOffset(), 7);
    EXPECT_EQ(copy->GetAnchors(), 2);
    EXPECT_EQ(copy->GetName(), "x");
    EXPECT_EQ(copy->GetOwner(), nullptr);
}

} // namespace FXBaseTest

namespace FXBaseTest {

TEST(TimeSegmentTest, EditableTimesFollowTheSegment)
{
    TimeSegment segment;
    segment.SetRange(100, 400);
    segment.SetLocalOffset(30);
    // 150 - 100 + 30 = 80, and the next line goes back the same way.
    EXPECT_EQ(segment.ToLocalTime(150), 80);
    EXPECT_EQ(segment.ToGlobalTime(80), 150);
    EXPECT_EQ(segment.GetPropertyGroup(), nullptr) << "made only by an explicit first call";

    segment.SetName("Intro");
    segment.RefreshProperties();
    PropertyGroup* group = segment.GetPropertyGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetName(), "Time Segment: Intro");
    // Looks the property up anew on each call and gives an empty text if it is not found, so a
    // wrong name shows up as a failed comparison.
    auto value = [group](const char* name) {
        std::string text;
        Property* property = group->FindProperty(name);
        if (property) property->ToString(text);
        return text;
    };
    EXPECT_EQ(value("Start Time"), "100");
    EXPECT_EQ(value("End Time"), "400");
    EXPECT_EQ(value("Time Offset"), "30");

    segment.SetName("Outro");
    // No refresh follows these setters: once the group exists, they must update its name and
    // values themselves. The shift moves both ends, 100 to 110 and 400 to 410.
    segment.Shift(10);
    segment.SetLocalOffset(-5);
    EXPECT_EQ(group->GetName(), "Time Segment: Outro");
    EXPECT_EQ(value("Start Time"), "110");
    EXPECT_EQ(value("End Time"), "410");
    EXPECT_EQ(value("Time Offset"), "-5");
    segment.RefreshProperties();
    EXPECT_EQ(segment.GetPropertyGroup(), group) << "one group for the segment's life";

    PropertyRequest widget(PropertyRequest::REQUEST_WIDGET_KIND, group->FindProperty("End Time"));
    EXPECT_TRUE(segment.GetPropertyManager()->DescribeProperty(widget));
    EXPECT_EQ(widget.m_widgetKind, 9);
}

} // namespace FXBaseTest
