#pragma once
// A handle over the viewport that the user can grab: a rectangle, a point
// with a radius or a quadrilateral, with what dragging it does. A plain
// record, copied by value.

#include <cstdint>

namespace Tessarine::FXBase {

struct DragRect {
    int32_t m_left = 0;
    int32_t m_top = 0;
    int32_t m_right = 0;
    int32_t m_bottom = 0;
};

struct DragPoint {
    int32_t m_x = 0;
    int32_t m_y = 0;
};

struct DragObject {
    enum : int32_t {
        FLAG_ACTIVE = 1,
        FLAG_RECTANGLE = 2,
        FLAG_POINT = 4,
        FLAG_QUADRILATERAL = 8,
    };

    static DragObject MakeRectangle(int32_t id, bool active, int32_t dragKind, const DragRect& rect);
    static DragObject MakeRectangle(int32_t id, bool active, int32_t dragKind, const DragRect& rect, int32_t colour,
                                    uint8_t rectangleFlag);
    static DragObject MakePoint(int32_t id, bool active, int32_t dragKind, const DragPoint& point, int32_t radius);
    static DragObject MakePoint(int32_t id, bool active, int32_t dragKind, const DragPoint& point, int32_t radius,
                                int32_t colour);
    // The corners as x, y pairs.
    static DragObject MakeQuadrilateral(int32_t id, bool active, int32_t dragKind, const int32_t corners[8]);
    static DragObject MakeQuadrilateral(int32_t id, bool active, int32_t dragKind, const int32_t corners[8],
                                        int32_t colour);

    bool IsActive() const { return (m_flags & FLAG_ACTIVE) != 0; }
    bool IsRectangle() const { return (m_flags & FLAG_RECTANGLE) != 0; }
    // Left and top inside, right and bottom outside.
    bool RectangleContains(const DragPoint& point) const;

    int32_t m_id = 0;
    int32_t m_flags = 0;
    int32_t m_dragKind = 0;
    DragRect m_rect;
    uint8_t m_rectFlag = 0;
    DragPoint m_point;
    int32_t m_radius = 0;
    int32_t m_quad[8] = {};
    int32_t m_colour = 0xFFFFFF;
};

// A line drawn over the viewport with the handles.
struct DragLine {
    DragPoint m_from;
    DragPoint m_to;
    int32_t m_colour = 0xFFFFFF;
};

} // namespace Tessarine::FXBase
