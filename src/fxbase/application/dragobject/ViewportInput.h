#pragma once
// What an editing host hands to a node's viewport navigation and
// manipulation: the keyframing settings passed on to every property
// write, the mouse movement and buttons, the keys held, the wheel, three
// drag points and the node a click picked. The player makes none.

#include "fxbase/application/dragobject/DragObject.h"

#include <cstdint>
#include <vector>

namespace Tessarine::FXBase {

class Node;

class ViewportInput {
public:
    struct FloatPoint {
        float m_x = 0.0f;
        float m_y = 0.0f;
    };

    ViewportInput(bool keyframingFlag1, int32_t keyframingValue, bool keyframingFlag2)
        : m_keyframingFlag1(keyframingFlag1), m_keyframingFlag2(keyframingFlag2), m_keyframingValue(keyframingValue)
    {
    }

    // Virtual-key codes.
    void AddKey(int32_t code) { m_keysHeld.push_back(code); }
    bool IsKeyHeld(int32_t code) const;

    void SetTime(int32_t time) { m_time = time; }
    void SetValue2(int32_t value) { m_value2 = value; }
    void SetMouseStep(int32_t x, int32_t y) { m_mouseStep = DragPoint{x, y}; }
    void SetPoint2(int32_t x, int32_t y) { m_point2 = DragPoint{x, y}; }
    void SetValue3(int32_t value) { m_value3 = value; }
    void SetValue4(int32_t value) { m_value4 = value; }

    bool m_keyframingFlag1;
    bool m_keyframingFlag2;
    int32_t m_keyframingValue;
    int32_t m_time = 0;
    int32_t m_value2 = 0;
    DragPoint m_mouseStep;
    DragPoint m_point2;
    std::vector<int32_t> m_keysHeld;
    int32_t m_value3 = -1;
    int32_t m_value4 = 0;
    int32_t m_wheel = 0;
    bool m_firstButton = false;
    bool m_secondButton = false;
    FloatPoint m_dragPoints[3];
    Node* m_pickedNode = nullptr; // not owned
};

} // namespace Tessarine::FXBase
