#pragma once
// The modifier keys as they stand at the moment an event is handled, for
// node types that react differently while a key is held (a left click with
// Alt held belongs to the viewport, not to the mouse picker). The window
// layer installs the query; without one no key counts as held.

namespace Tessarine::FXBase {

class KeyboardState {
public:
    using Query = bool (*)();

    static void SetAltQuery(Query query) { m_altQuery = query; }
    static bool IsAltHeld() { return m_altQuery && m_altQuery(); }

private:
    static inline Query m_altQuery = nullptr;
};

} // namespace Tessarine::FXBase
