#pragma once
// The handles a node shows over an editing viewport (its transform gizmo)
// and the lines drawn with them, with a label and a colour. A node makes
// one when first asked for it; the player asks for none.

#include "fxbase/application/dragobject/DragObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FXBase {

class DragObjectManager {
public:
    DragObjectManager() = default;

    void AddDragObject(const DragObject& object) { m_objects.push_back(object); }
    void AddLine(const DragPoint& from, const DragPoint& to, int32_t colour);
    // Empties both lists; label and colour stay.
    void Clear();

    int32_t GetNumDragObjects() const { return int32_t(m_objects.size()); }
    int32_t GetNumLines() const { return int32_t(m_lines.size()); }
    // An index outside the list is logged and answers an empty object.
    DragObject GetDragObject(int32_t index) const;
    DragLine GetLine(int32_t index) const;
    // The first rectangle object holding the point, or null; points and
    // quadrilaterals are not found this way.
    const DragObject* FindDragObjectAt(const DragPoint& point) const;

    std::string m_label;
    int32_t m_colour = 0xFFFFFF;

private:
    std::vector<DragObject> m_objects;
    std::vector<DragLine> m_lines;
};

} // namespace Tessarine::FXBase
