#include "BuiltInNodeSupport.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/effect/ClockTimeModifierNode.h"
#include "fxbase/effect/CommentNode.h"
#include "fxbase/effect/TableModifierNode.h"

using namespace BuiltInTest;

TEST(DocCommentNodeTest, BoxGrowsWithTheText)
{
    struct Case {
        const char* text;
        int32_t width;
        int32_t height;
    };
    const Case cases[] = {
        {"", 60, 22},
        {"ab\ncdef", 60, 42},
        {"a line of exactly twenty-four", 10 + 8 * 29, 22},
        {"123456\n", 10 + 8 * 7, 42}, // the line feed counts with its line
        {"x\ny\nz\nw", 60, 84},
    };
    for (const Case& c : cases) {
        Held<CommentNode> comment;
        comment->SetGraphRect({40, 70, 0, 0});
        Set(*comment, "Comment", c.text);
        const Node::GraphRect rect = comment->GetOwnGraphRect();
        EXPECT_EQ(rect.m_left, 40) << c.text;
        EXPECT_EQ(rect.m_top, 70) << c.text;
        EXPECT_EQ(rect.m_right - rect.m_left, c.width) << c.text;
        EXPECT_EQ(rect.m_bottom - rect.m_top, c.height) << c.text;
        EXPECT_EQ(comment->GetDescription(), c.text);
    }
    Held<CommentNode> comment;
    EXPECT_EQ(comment->GetNodeShape(), 16);
    EXPECT_EQ(comment->GetSceneNode(), nullptr);
}

TEST(DocClockNodeTest, DateAndTimesReachTheRunTimeClock)
{
    Held<ClockTimeModifierNode> clock;
    Set(*clock, "User Date", "24.12.2020");
    Set(*clock, "User Time", "7:30");
    Set(*clock, "User End Time", "23:59:58");
    Set(*clock, "Time Mode", "2");
    Set(*clock, "Value Mode", "5");
    Set(*clock, "Operation", "3");
    const auto& runtime = clock->GetRuntime();
    EXPECT_EQ(runtime.m_user.month, 11);
    EXPECT_EQ(runtime.m_user.day, 24);
    EXPECT_EQ(runtime.m_user.hour, 7);
    EXPECT_EQ(runtime.m_user.minute, 30);
    EXPECT_EQ(runtime.m_user.second, 0);
    EXPECT_EQ(runtime.m_userEnd.hour, 23);
    EXPECT_EQ(runtime.m_userEnd.second, 58);
    EXPECT_EQ(runtime.m_timeMode, 2);
    EXPECT_EQ(runtime.m_valueMode, 5);
    EXPECT_EQ(runtime.m_operation, 3);
}

TEST(DocClockNodeTest, DateTexts)
{
    struct Case {
        const char* text;
        int32_t month;
        int32_t day;
    };
    const Case cases[] = {{"24.12.2020", 11, 24}, {"", 0, 0}, {"5", 0, 5}, {"1.0.1999", 0, 1}, {"3.1", 0, 3}};
    for (const Case& c : cases) {
        int32_t month = -1;
        int32_t day = -1;
        ClockTimeModifierNode::ParseDate(c.text, month, day);
        EXPECT_EQ(month, c.month) << c.text;
        EXPECT_EQ(day, c.day) << c.text;
    }
}

TEST(DocClockNodeTest, ValueModeListKeepsItsOrder)
{
    Held<ClockTimeModifierNode> clock;
    const PropertyRequest list = Ask(*clock, PropertyRequest::REQUEST_LIST_ENTRIES, "Value Mode");
    EXPECT_EQ(ListValues(list), (std::vector<int32_t>{0, 1, 2, 3, 5, 4, 6, 7}));
    EXPECT_EQ(list.m_listEntries[4].m_displayText, "Hours + Minutes As 12-Hour Rotation");
}

namespace {

std::vector<std::string> TableNames(TableModifierNode& table)
{
    std::vector<std::string> names;
    PropertyGroup* group = table.FindGroup("Table");
    for (int32_t i = 0; group && i < group->GetNumProperties(); ++i) names.push_back(group->GetProperty(i)->GetName());
    return names;
}

} // namespace

TEST(DocTableNodeTest, EntryCountDecidesWhatIsShownAndPushed)
{
    Held<TableModifierNode> table;
    EXPECT_EQ(table->GetNodeShape(), 5);
    EXPECT_EQ(table->GetGroup(1)->GetName(), "Table");
    EXPECT_TRUE(table->Activate());
    EXPECT_TRUE(table->GetRuntime().m_rows.empty());

    Set(*table, "Num Table Entries", "5");
    EXPECT_EQ(TableNames(*table), (std::vector<std::string>{"Entry 0", "Entry 1", "Entry 2", "Entry 3", "Entry 4"}));
    Set(*table, "Entry 3", "1,2,3,4", "Table");
    Set(*table, "Num Table Entries", "2");
    EXPECT_EQ(TableNames(*table), (std::vector<std::string>{"Entry 0", "Entry 1"}));
    ASSERT_EQ(table->GetRuntime().m_rows.size(), 2u);
    EXPECT_FLOAT_EQ(table->GetRuntime().m_rows[0].inHigh, 10.0f);
    Set(*table, "Num Table Entries", "5");
    ASSERT_EQ(table->GetRuntime().m_rows.size(), 5u);
    EXPECT_FLOAT_EQ(table->GetRuntime().m_rows[3].outHigh, 4.0f);
    EXPECT_EQ(Text(*table, "Entry 3", "Table"), "1.000000,2.000000,3.000000,4.000000");
}

TEST(DocTableNodeTest, EntryCountIsKeptWithin255)
{
    Held<TableModifierNode> table;
    Set(*table, "Num Table Entries", "300");
    EXPECT_EQ(TableNames(*table).size(), 255u);
    EXPECT_EQ(Text(*table, "Num Table Entries"), "300"); // the property keeps what was entered
    Set(*table, "Operation", "2");                       // evaluates the count again: 300
    EXPECT_EQ(table->GetRuntime().m_rows.size(), 255u);
    EXPECT_EQ(table->GetRuntime().m_operation, 2);
    Set(*table, "Num Table Entries", "-4");
    EXPECT_TRUE(TableNames(*table).empty());
    EXPECT_TRUE(table->GetRuntime().m_rows.empty());
}

TEST(DocTableNodeTest, CurrentValueShowsTheRunTimeOutput)
{
    Held<TableModifierNode> table;
    table->GetRuntime().m_value = 0.25f;
    UpdateContext context;
    table->Update(context);
    EXPECT_FLOAT_EQ(table->m_currentValue, 0.25f);
    EXPECT_EQ(Text(*table, "Current Value"), "0.250000");
    EXPECT_TRUE(Ask(*table, PropertyRequest::REQUEST_READ_ONLY, "Current Value").m_readOnly);
    bool answered = true;
    const PropertyRequest animatable =
        Ask(*table, PropertyRequest::REQUEST_ANIMATABLE, "Num Table Entries", "Attributes", &answered);
    EXPECT_TRUE(answered);
    EXPECT_FALSE(animatable.m_animatable);
}
