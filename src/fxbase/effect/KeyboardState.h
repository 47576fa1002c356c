#pragma once
// The modifier keys as they stand at the moment an event is handled, for
// node types that react differently while a key is held (a left click with
// Alt held belongs to the viewport, not to the mouse picker; Ctrl and Shift
// change what a click on an editable shape does). The window layer installs
// the queries; without one no key counts as held.

namespace Tessarine::FXBase {

class KeyboardState {
public:
    using Query = bool (*)();

    static void SetAltQuery(Query query) { m_altQuery = query; }
    static bool IsAltHeld() { return m_altQuery && m_altQuery(); }
    static void SetCtrlQuery(Query query) { m_ctrlQuery = query; }
    static bool IsCtrlHeld() { return m_ctrlQuery && m_ctrlQuery(); }
    static void SetShiftQuery(Query query) { m_shiftQuery = query; }
    static bool IsShiftHeld() { return m_shiftQuery && m_shiftQuery(); }

private:
    static inline Query m_altQuery = nullptr;
    static inline Query m_ctrlQuery = nullptr;
    static inline Query m_shiftQuery = nullptr;
};

} // namespace Tessarine::FXBase
