#pragma once
// Input events that reach the interactive and sensor node types besides the
// mouse and keyboard events: a pointer event of a touch or pen device
// (kind 11), accelerometer readings (kind 12) and wallpaper scroll readings
// (kind 13). A host that has such a device sends them to the document like
// the mouse and keyboard events.

#include "fxbase/application/BaseInputEvent.h"

namespace Tessarine::FXBase {

enum SensorEventType {
    EVENT_POINTER = 11,
    EVENT_ACCELEROMETER = 12,
    EVENT_WALLPAPER_SCROLL = 13,
};

class PointerEvent : public BaseInputEvent {
public:
    int GetType() const override { return EVENT_POINTER; }
    bool PropagatesToSubNodes() const override { return true; }

    float m_x = 0.0f; // [-1, 1] over the viewport, -1 at the left
    float m_y = 0.0f; // [-1, 1], +1 at the top
    bool m_pressed = false;
    int32_t m_parameter = 0;
};

class AccelerometerEvent : public Event {
public:
    int GetType() const override { return EVENT_ACCELEROMETER; }
    bool PropagatesToSubNodes() const override { return true; }

    float m_heading = 0.0f;
    float m_pitch = 0.0f;
    float m_bank = 0.0f;
};

class WallpaperScrollEvent : public Event {
public:
    int GetType() const override { return EVENT_WALLPAPER_SCROLL; }
    bool PropagatesToSubNodes() const override { return true; }

    float m_scrollX = 0.0f;
    float m_scrollY = 0.0f;
    float m_scaleX = 0.0f;
    float m_scaleY = 0.0f;
};

} // namespace Tessarine::FXBase
