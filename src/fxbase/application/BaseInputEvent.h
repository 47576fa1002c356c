#pragma once
// Pointer and keyboard events. The base carries a handled flag and a list of
// entries whose third word holds a counted reference, released when the
// event is destroyed (the player leaves the list empty).

#include "core/system/DynamicArray.h"
#include "fxbase/application/Event.h"

#include <cstdint>

namespace Tessarine::Core {
class RefCounter;
}

namespace Tessarine::FXBase {

class BaseInputEvent : public Event {
public:
    struct Entry {
        int32_t a = 0;
        int32_t b = 0;
        Core::RefCounter* object = nullptr; // one reference, released by the event
    };

    BaseInputEvent() = default;
    ~BaseInputEvent() override;

    // Takes over the entry's reference.
    void AddEntry(const Entry& entry) { m_entries.PushBack(entry); }
    int32_t GetNumEntries() const { return m_entries.GetCount(); }

    bool m_handled = false;
    DynamicArray<Entry> m_entries;
};

class MouseEvent : public BaseInputEvent {
public:
    int GetType() const override { return EVENT_MOUSE; }
    bool PropagatesToSubNodes() const override { return true; }

    float m_x = 0.0f;       // [-1, 1] over the viewport, -1 at the left
    float m_y = 0.0f;       // [-1, 1], +1 at the top
    bool m_leftButton = false;
    bool m_rightButton = false;
    int32_t m_wheel = 0;
    int32_t m_pixelX = 0;
    int32_t m_pixelY = 0;
    int32_t m_moveX = 0;
    int32_t m_moveY = 0;
    int32_t m_reserved = 0;
};

class KeyboardEvent : public BaseInputEvent {
public:
    int GetType() const override { return EVENT_KEYBOARD; }
    bool PropagatesToSubNodes() const override { return true; }

    int32_t m_keyCode = 0; // virtual-key code
};

} // namespace Tessarine::FXBase
