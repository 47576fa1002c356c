#pragma once
// A small vector picture for a node thumbnail (a response curve): moves,
// lines, colour changes and filled rectangles, painted by whoever owns the
// thumbnail.

#include "core/system/DynamicArray.h"
#include "fxbase/application/dragobject/DragObject.h"

#include <cstdint>

namespace Tessarine::FXBase {

class ThumbnailCommandList {
public:
    enum Kind : int32_t {
        KIND_MOVE_TO = 0,
        KIND_LINE_TO = 1,
        KIND_SET_COLOUR = 2,
        KIND_FILL_RECT = 3,
    };

    // Eight integers; fields a kind does not use are 0.
    struct Command {
        int32_t m_kind = 0;
        int32_t m_x = 0;
        int32_t m_y = 0;
        DragRect m_rect;
        int32_t m_value = 0;
    };

    ThumbnailCommandList() = default;
    ThumbnailCommandList(const ThumbnailCommandList&) = delete;
    ThumbnailCommandList& operator=(const ThumbnailCommandList&) = delete;

    void Clear() { m_commands.SetCount(0); }
    void MoveTo(int32_t x, int32_t y);
    void LineTo(int32_t x, int32_t y);
    // 0xRRGGBB
    void SetColour(int32_t colour);
    void FillRect(const DragRect& rect, int32_t colour);

    int32_t GetNumCommands() const { return m_commands.GetCount(); }
    const Command& GetCommand(int32_t index) const { return m_commands[index]; }

private:
    void Append(const Command& command) { m_commands.PushBack(command); }

    DynamicArray<Command> m_commands;
};

} // namespace Tessarine::FXBase
