#pragma once
// "Mouse Picker": places and moves its object where the mouse points, on a
// plane of its own choosing, and offers the mouse buttons as values.

#include "fxbase/effect/BuiltInNode.h"
#include "scenegraph/devices/MousePickerNode.h"

namespace Tessarine::FXBase {

class MousePickerNode : public BuiltInNode<Scenegraph::MousePickerNode> {
public:
    MousePickerNode();

    int OnPropertyChanged(Property* property) override { return NodeChangedThenApply(property); }
    void ApplyProperties(RuntimeNode* node) override;
    bool DescribeProperty(PropertyRequest& request) override;
    void OnEvent(Event& event) override;

    int m_respondingToMouse = 1;
    int m_positionPlane = 3;
    float m_planeOffset = 10.0f;
    float m_directionSmoothing = 0.3f;
    int m_useMovementDirection = 0;

private:
    void Pick(float x, float y);
};

} // namespace Tessarine::FXBase
