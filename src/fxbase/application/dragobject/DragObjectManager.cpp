/*
 * Keeps two independent append-only lists, drag objects and lines, read back by index or by hit
 * test until Clear empties both. The index getters return copies, which outlive Clear.
 */
#include "fxbase/application/dragobject/DragObjectManager.h"

#include "core/system/LogMessage.h"

namespace Tessarine::FXBase {

static const char* const kSource = "application\\dragobject\\DragObjectManager";

void DragObjectManager::AddLine(const DragPoint& from, const DragPoint& to, int32_t colour)
{
    m_lines.push_back(DragLine{from, to, colour});
}

void DragObjectManager::Clear()
{
    m_objects.clear();
    m_lines.clear();
}

DragObject DragObjectManager::GetDragObject(int32_t index) const
{
    if (index < 0 || index >= GetNumDragObjects()) {
        TESS_LOG(2, kSource, "index < GetNumDragObjects()") << "index out of bounds";
        return DragObject();
    }
    return m_objects[size_t(index)];
}

DragLine DragObjectManager::GetLine(int32_t index) const
{
    if (index < 0 || index >= GetNumLines()) {
        TESS_LOG(2, kSource, "index < GetNumLines()") << "index out of bounds";
        return DragLine();
    }
    return m_lines[size_t(index)];
}

// Scans in insertion order, so where rectangles overlap the one added first wins. The pointer
// refers to vector storage: adding an object or calling Clear can leave it dangling.
const DragObject* DragObjectManager::FindDragObjectAt(const DragPoint& point) const
{
    for (const DragObject& object : m_objects)
        if (object.IsRectangle() && object.RectangleContains(point)) return &object;
    return nullptr;
}

} // namespace Tessarine::FXBase
