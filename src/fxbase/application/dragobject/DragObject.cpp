/*
 * Builds the handle records and tests points against rectangles. Each factory gets the common
 * fields from Make and then fills in the geometry of its own shape only, leaving the other shapes'
 * fields at their defaults. The shorter overloads forward to the full ones with 0xFFFFFF as the
 * colour.
 */
#include "fxbase/application/dragobject/DragObject.h"

#include <algorithm>

namespace Tessarine::FXBase {

namespace {
DragObject Make(int32_t id, bool active, int32_t dragKind, int32_t shape, int32_t colour)
{
    DragObject object;
    object.m_id = id;
    // Shape and state share one field: an active rectangle is 2 | 1 = 3, an inactive point is 4.
    object.m_flags = shape | (active ? DragObject::FLAG_ACTIVE : 0);
    object.m_dragKind = dragKind;
    object.m_colour = colour;
    return object;
}
} // namespace

DragObject DragObject::MakeRectangle(int32_t id, bool active, int32_t dragKind, const DragRect& rect)
{
    return MakeRectangle(id, active, dragKind, rect, 0xFFFFFF, 0);
}

DragObject DragObject::MakeRectangle(int32_t id, bool active, int32_t dragKind, const DragRect& rect,
                                     int32_t colour, uint8_t rectangleFlag)
{
    DragObject object = Make(id, active, dragKind, FLAG_RECTANGLE, colour);
    object.m_rect = rect;
    object.m_rectFlag = rectangleFlag;
    return object;
}

DragObject DragObject::MakePoint(int32_t id, bool active, int32_t dragKind, const DragPoint& point, int32_t radius)
{
    return MakePoint(id, active, dragKind, point, radius, 0xFFFFFF);
}

DragObject DragObject::MakePoint(int32_t id, bool active, int32_t dragKind, const DragPoint& point, int32_t radius,
                                 int32_t colour)
{
    DragObject object = Make(id, active, dragKind, FLAG_POINT, colour);
    object.m_point = point;
    object.m_radius = radius;
    return object;
}

DragObject DragObject::MakeQuadrilateral(int32_t id, bool active, int32_t dragKind, const int32_t corners[8])
{
    return MakeQuadrilateral(id, active, dragKind, corners, 0xFFFFFF);
}

DragObject DragObject::MakeQuadrilateral(int32_t id, bool active, int32_t dragKind, const int32_t corners[8],
                                         int32_t colour)
{
    DragObject object = Make(id, active, dragKind, FLAG_QUADRILATERAL, colour);
    // Eight values are always read; the array size in the parameter is not checked by the
    // compiler.
    std::copy(corners, corners + 8, object.m_quad);
    return object;
}

bool DragObject::RectangleContains(const DragPoint& point) const
{
    // With left 10 and right 20, x = 19 is inside and 20 is not, so touching rectangles never both
    // contain a point. An empty rectangle contains none.
    return point.m_x >= m_rect.m_left && point.m_x < m_rect.m_right && point.m_y >= m_rect.m_top &&
           point.m_y < m_rect.m_bottom;
}

} // namespace Tessarine::FXBase
