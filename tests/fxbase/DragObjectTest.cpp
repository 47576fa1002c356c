// Viewport handles, the viewport input record and thumbnail drawing
// commands.

#include "support/LogCapture.h"

#include "fxbase/application/dragobject/DragObjectManager.h"
#include "fxbase/application/dragobject/ThumbnailCommandList.h"
#include "fxbase/application/dragobject/ViewportInput.h"

#include <gtest/gtest.h>

using namespace Tessarine::FXBase;

// The second maker argument sets bit 0 of m_flags and the shape adds its own bit: 2 for a
// rectangle, 4 for a point, 8 for a quadrilateral. An active rectangle therefore gives 2 + 1 = 3,
// an inactive quadrilateral 8. A maker called without a colour gives white, 0xFFFFFF.
TEST(DragObjectTest, ShapesFlagsAndColours)
{
    // Four corners as x, y pairs, so m_quad[4] is the x of the third corner, 10. That entry is not
    // zero, which tells a copied array from a cleared one.
    const int32_t corners[8] = {0, 0, 10, 0, 10, 10, 0, 10};
    struct Case {
        DragObject object;
        int32_t flags;
        int32_t colour;
    };
    const Case cases[] = {
        {DragObject::MakeRectangle(1, true, 1, {0, 0, 5, 5}), 3, 0xFFFFFF},
        {DragObject::MakeRectangle(1, false, 1, {0, 0, 5, 5}, 0x00FF00, 7), 2, 0x00FF00},
        {DragObject::MakePoint(2, true, 2, {4, 4}, 3), 5, 0xFFFFFF},
        {DragObject::MakePoint(2, false, 2, {4, 4}, 3, 0x123456), 4, 0x123456},
        {DragObject::MakeQuadrilateral(3, true, 3, corners), 9, 0xFFFFFF},
        {DragObject::MakeQuadrilateral(3, false, 3, corners, 0xFF0000), 8, 0xFF0000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.object.m_flags, c.flags);
        EXPECT_EQ(c.object.m_colour, c.colour);
    }
    // Each maker clears the other shapes' fields.
    EXPECT_EQ(cases[0].object.m_radius, 0);
    EXPECT_EQ(cases[0].object.m_quad[2], 0);
    EXPECT_EQ(cases[1].object.m_rectFlag, 7);
    EXPECT_EQ(cases[2].object.m_rect.m_right, 0);
    EXPECT_EQ(cases[4].object.m_quad[4], 10);
    EXPECT_EQ(cases[4].object.m_point.m_x, 0);
}

// Where rectangles overlap, the one added first is found: (10, 10) lies in both, and the result is
// id 2, not id 3. Left and top edges belong to a rectangle, right and bottom edges do not, so x =
// 100 misses the one that spans 0 to 100.
TEST(DragObjectTest, ManagerFindsRectanglesOnly)
{
    TessTest::LogCapture log(true);
    DragObjectManager manager;
    EXPECT_EQ(manager.m_colour, 0xFFFFFF);
    manager.m_label = "Gizmo";
    // Added first and placed exactly on the queried point (5, 5), so a search that considered
    // points would return id 1 there.
    manager.AddDragObject(DragObject::MakePoint(1, true, 1, {5, 5}, 50));
    manager.AddDragObject(DragObject::MakeRectangle(2, false, 2, {10, 10, 20, 20}));
    manager.AddDragObject(DragObject::MakeRectangle(3, true, 3, {0, 0, 100, 100}));
    manager.AddLine({0, 0}, {5, 5}, 0xFF);

    struct Case {
        DragPoint point;
        int32_t id; // 0: none found
    };
    const Case cases[] = {
        {{10, 10}, 2},  // an inactive rectangle is found like an active one
        {{19, 19}, 2},
        {{20, 15}, 3},  // the right edge is outside the first rectangle
        {{15, 20}, 3},  // so is the bottom edge
        {{5, 5}, 3},    // a point object is never found this way
        {{100, 50}, 0},
        {{-1, 50}, 0},
    };
    for (const Case& c : cases) {
        const DragObject* found = manager.FindDragObjectAt(c.point);
        EXPECT_EQ(found ? found->m_id : 0, c.id) << c.point.m_x << "," << c.point.m_y;
    }

    EXPECT_EQ(manager.GetDragObject(1).m_id, 2);
    EXPECT_TRUE(log.Records().empty());
    // Three objects are held, so 3 is the first index out of range. The check leaves a record and
    // the call still returns; only the record matters here.
    manager.GetDragObject(3);
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].condition, "index < GetNumDragObjects()");
    EXPECT_EQ(log.Records()[0].message, "index out of bounds");
    EXPECT_EQ(log.Records()[0].file, "application\\dragobject\\DragObjectManager");

    EXPECT_EQ(manager.GetLine(0).m_to.m_y, 5);
    // Clear empties both lists but keeps the label. The point (15, 15) queried afterwards lay
    // inside both rectangles before.
    manager.Clear();
    EXPECT_EQ(manager.GetNumDragObjects(), 0);
    EXPECT_EQ(manager.GetNumLines(), 0);
    EXPECT_EQ(manager.m_label, "Gizmo");
    EXPECT_EQ(manager.FindDragObjectAt({15, 15}), nullptr);
}

TEST(DragObjectTest, ViewportInputRecord)
{
    ViewportInput input(true, 7, false);
    EXPECT_TRUE(input.m_keyframingFlag1);
    EXPECT_EQ(input.m_keyframingValue, 7);
    EXPECT_FALSE(input.m_keyframingFlag2);
    // Until SetValue3 is called, the value reads -1.
    EXPECT_EQ(input.m_value3, -1);
    EXPECT_FALSE(input.IsKeyHeld(16));
    EXPECT_EQ(input.m_pickedNode, nullptr);
    input.AddKey(16);
    input.AddKey('A');
    EXPECT_TRUE(input.IsKeyHeld('A'));
    EXPECT_FALSE(input.IsKeyHeld('B'));
    input.SetMouseStep(3, -4);
    input.SetValue3(2);
    EXPECT_EQ(input.m_mouseStep.m_y, -4);
    EXPECT_EQ(input.m_value3, 2);
}

TEST(DragObjectTest, ThumbnailCommandsGrowAndClear)
{
    ThumbnailCommandList list;
    list.MoveTo(1, 2);
    list.SetColour(0x00FF00);
    list.FillRect({1, 2, 3, 4}, 0xFF0000);
    // With the three commands before them, 40 lines make 43. The last has i = 39 and index 42,
    // hence y = 40 - 39 = 1.
    for (int i = 0; i < 40; ++i) list.LineTo(i, 40 - i);
    ASSERT_EQ(list.GetNumCommands(), 43);
    const auto& move = list.GetCommand(0);
    EXPECT_EQ(move.m_kind, ThumbnailCommandList::KIND_MOVE_TO);
    EXPECT_EQ(move.m_x, 1);
    // Fields that a command kind does not use read 0, as the checks on the colour and fill
    // commands also expect.
    EXPECT_EQ(move.m_value, 0);
    const auto& colour = list.GetCommand(1);
    EXPECT_EQ(colour.m_kind, 2);
    EXPECT_EQ(colour.m_value, 0x00FF00);
    EXPECT_EQ(colour.m_x, 0);
    const auto& fill = list.GetCommand(2);
    EXPECT_EQ(fill.m_kind, 3);
    EXPECT_EQ(fill.m_rect.m_bottom, 4);
    EXPECT_EQ(fill.m_x, 0);
    EXPECT_EQ(list.GetCommand(42).m_y, 1);
    // Kind, x, y, value and the four rectangle sides take eight 32-bit words, so an added field
    // stops the build here.
    static_assert(sizeof(ThumbnailCommandList::Command) == 8 * sizeof(int32_t));
    list.Clear();
    EXPECT_EQ(list.GetNumCommands(), 0);
    // Indices start again at 0 after Clear, and the new command replaces the old MoveTo there.
    list.LineTo(5, 5);
    EXPECT_EQ(list.GetCommand(0).m_x, 5);
}
