/*
 * Records drawing steps in call order as fixed-size commands: each method starts from a zeroed
 * Command, fills the fields its kind uses and appends it. FillRect carries its own colour in
 * m_value, the field SetColour also uses.
 */
#include "fxbase/application/dragobject/ThumbnailCommandList.h"

namespace Tessarine::FXBase {

void ThumbnailCommandList::MoveTo(int32_t x, int32_t y)
{
    Command command;
    command.m_kind = KIND_MOVE_TO;
    command.m_x = x;
    command.m_y = y;
    Append(command);
}

void ThumbnailCommandList::LineTo(int32_t x, int32_t y)
{
    Command command;
    command.m_kind = KIND_LINE_TO;
    command.m_x = x;
    command.m_y = y;
    Append(command);
}

void ThumbnailCommandList::SetColour(int32_t colour)
{
    Command command;
    command.m_kind = KIND_SET_COLOUR;
    command.m_value = colour;
    Append(command);
}

void ThumbnailCommandList::FillRect(const DragRect& rect, int32_t colour)
{
    Command command;
    command.m_kind = KIND_FILL_RECT;
    command.m_rect = rect;
    command.m_value = colour;
    Append(command);
}

} // namespace Tessarine::FXBase
