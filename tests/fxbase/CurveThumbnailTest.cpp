// The response-curve thumbnail: the value mapping, the zero line, the curve
// and the control boxes with their guides.

#include "fxbase/application/dragobject/ThumbnailCommandList.h"
#include "fxbase/effect/DrawBezierCurveThumbnail.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Tessarine::FXBase;
using Command = ThumbnailCommandList::Command;

std::vector<Command> Draw(const int32_t rect[4], float p0, float p1, float p2, float p3, bool nonNegative,
                          bool unitRange)
{
    ThumbnailCommandList list;
    DrawBezierCurveThumbnail(list, rect, p0, p1, p2, p3, nonNegative, unitRange);
    std::vector<Command> out;
    for (int32_t i = 0; i < list.GetNumCommands(); ++i)
        out.push_back(list.GetCommand(i));
    return out;
}

std::vector<Command> OfKind(const std::vector<Command>& commands, int32_t kind)
{
    std::vector<Command> out;
    for (const Command& c : commands)
        if (c.m_kind == kind)
            out.push_back(c);
    return out;
}

TEST(CurveThumbnailTest, CurveBoxesAndGuides)
{
    const int32_t rect[4] = {0, 0, 24, 40}; // left, top, right, bottom
    const std::vector<Command> commands = Draw(rect, 0.0f, 1.0f, 1.0f, 2.0f, false, false);
    // No zero line: the first command sets the curve's colour.
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands[0].m_kind, ThumbnailCommandList::KIND_SET_COLOUR);
    EXPECT_EQ(commands[0].m_value, 0x000000);
    // x from 2 to 21: a move and 19 lines; lo at the bottom (38), hi near the top.
    EXPECT_EQ(commands[1].m_kind, ThumbnailCommandList::KIND_MOVE_TO);
    EXPECT_EQ(commands[1].m_x, 2);
    EXPECT_EQ(commands[1].m_y, 38);
    EXPECT_EQ(OfKind(commands, ThumbnailCommandList::KIND_LINE_TO).size(), 19u + 2u);
    EXPECT_EQ(commands[20].m_x, 21);
    EXPECT_EQ(commands[20].m_y, 38 - int32_t(1.8575f / 2.00001f * 36.0f)); // v at u = 19/20

    const std::vector<Command> boxes = OfKind(commands, ThumbnailCommandList::KIND_FILL_RECT);
    ASSERT_EQ(boxes.size(), 4u);
    const int32_t xs[4] = {2, 8, 15, 22};
    const int32_t ys[4] = {38, 21, 21, 3}; // 38 + trunc(v / 2.00001 x -36)
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(boxes[size_t(j)].m_rect.m_left, xs[j] - 2) << j;
        EXPECT_EQ(boxes[size_t(j)].m_rect.m_top, ys[j] - 2) << j;
        EXPECT_EQ(boxes[size_t(j)].m_rect.m_right, xs[j] + 2) << j;
        EXPECT_EQ(boxes[size_t(j)].m_value, 0x323232);
    }
    // The guides of the two inner control points run from bottom to top.
    int guides = 0;
    for (size_t i = 0; i + 2 < commands.size(); ++i)
        if (commands[i].m_kind == ThumbnailCommandList::KIND_SET_COLOUR && commands[i].m_value == 0x969696) {
            EXPECT_EQ(commands[i + 1].m_kind, ThumbnailCommandList::KIND_MOVE_TO);
            EXPECT_EQ(commands[i + 1].m_x, xs[1 + guides]);
            EXPECT_EQ(commands[i + 1].m_y, 40);
            EXPECT_EQ(commands[i + 2].m_kind, ThumbnailCommandList::KIND_LINE_TO);
            EXPECT_EQ(commands[i + 2].m_y, 0);
            ++guides;
        }
    EXPECT_EQ(guides, 2);
}

TEST(CurveThumbnailTest, FlatNarrowAndClampedCurves)
{
    const int32_t rect[4] = {0, 0, 24, 40};
    // Equal values: flat at the bottom.
    for (const Command& c : OfKind(Draw(rect, 0.5f, 0.5f, 0.5f, 0.5f, false, false), ThumbnailCommandList::KIND_LINE_TO))
        if (c.m_x != 8 && c.m_x != 15) { // not the guides
            EXPECT_EQ(c.m_y, 38);
        }

    // Non-negative: negative values draw at the bottom.
    const std::vector<Command> clamped = Draw(rect, -1.0f, -1.0f, 1.0f, 1.0f, true, false);
    EXPECT_EQ(clamped[1].m_y, 38);
    EXPECT_EQ(OfKind(clamped, ThumbnailCommandList::KIND_FILL_RECT)[0].m_rect.m_top, 36);

    // Both flags: the range is exactly 0 to 1 whatever the values.
    const std::vector<Command> unit = Draw(rect, 0.25f, 0.25f, 0.25f, 0.25f, true, true);
    EXPECT_EQ(unit[1].m_y, 38 - int32_t(0.25f / 1.00001f * 36.0f));

    // Narrower than 5 pixels: no curve segments, still four boxes.
    const int32_t narrow[4] = {0, 0, 4, 40};
    const std::vector<Command> thin = Draw(narrow, 0.0f, 1.0f, 2.0f, 3.0f, false, false);
    EXPECT_EQ(OfKind(thin, ThumbnailCommandList::KIND_FILL_RECT).size(), 4u);
    EXPECT_EQ(OfKind(thin, ThumbnailCommandList::KIND_MOVE_TO).size(), 2u); // the guides only
}

TEST(CurveThumbnailTest, ZeroLineOnlyWhenItFallsInTheInterval)
{
    // With the top edge above the bottom the interval is empty.
    const int32_t rect[4] = {0, 0, 24, 40};
    EXPECT_EQ(Draw(rect, -1.0f, 0.0f, 0.0f, 1.0f, false, false)[0].m_value, 0x000000);

    // With the edges the other way round, zero lands inside and is drawn.
    const int32_t flipped[4] = {0, 40, 24, 0};
    const std::vector<Command> commands = Draw(flipped, -1.0f, 0.0f, 0.0f, 1.0f, false, false);
    ASSERT_GE(commands.size(), 3u);
    EXPECT_EQ(commands[0].m_value, 0x505050);
    EXPECT_EQ(commands[1].m_x, 2);
    EXPECT_EQ(commands[2].m_x, 22);
    EXPECT_EQ(commands[1].m_y, int32_t(1.0f / 2.00001f * 44.0f) - 2);
    // Not with the non-negative flag.
    EXPECT_EQ(Draw(flipped, -1.0f, 0.0f, 0.0f, 1.0f, true, false)[0].m_value, 0x000000);
}

} // namespace
