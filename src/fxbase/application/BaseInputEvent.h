#pragma once
// Pointer and keyboard events. The base keeps, for its sender, the state of
// every property a node changed in answer to the event: a copy taken just
// before the change (an editing host can use it to undo; the player only
// destroys the event after delivery).

#include "core/system/DynamicArray.h"
#include "fxbase/application/Event.h"

#include <cstdint>

namespace Tessarine::FXBase {

class BaseInputEvent : public Event {
public:
    struct ChangedProperty {
        Node* m_node = nullptr;         // not owned
        Property* m_property = nullptr; // not owned
        Property* m_copy = nullptr;     // one reference, released by the event
    };

    BaseInputEvent() = default;
    ~BaseInputEvent() override;

    // Records an unbound copy of the property's current value (its parent
    // group set, not added to it). A property of an unknown kind is logged
    // and not recorded.
    void AddChangedProperty(Node* node, Property* property);
    int32_t GetNumChangedProperties() const { return m_changedProperties.GetCount(); }
    const ChangedProperty& GetChangedProperty(int32_t index) const { return m_changedProperties[index]; }

    int32_t m_value = 0;
    DynamicArray<ChangedProperty> m_changedProperties;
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
    // The modifier keys held with it: 1 Shift, 2 Control, 4 Alt.
    int32_t m_modifiers = 0;
};

} // namespace Tessarine::FXBase
