#pragma once
// "2D Region": a polygon of up to 32 points in normalised screen
// coordinates (-1 to 1), each point an animatable two-channel property
// "Points"/"Point N", handed to the run-time region that other nodes read.
// "Num Points" decides how many point properties there are. While the node
// is the first entry of the current document's selection its points can be
// edited with the mouse: a click picks and drags the nearest point,
// Ctrl+click deletes it and Shift+click inserts a point after the picked
// one.

#include "fwdfx/base/FwdBaseModifier.h"
#include "scenegraph/editor/Region2DNode.h"

#include <cstdint>

namespace Tessarine::FXBase {
class MouseEvent;
}

namespace Tessarine::FwdFX {

// Written by hand: its point properties come and go with "Num Points" (no
// constant table holds them) and the mouse edits them.
class FwdRegion2DNode : public FwdBaseModifier {
public:
    static constexpr int32_t kMaxPoints = Scenegraph::Region2DNode::kMaxPoints;
    // A click nearer a point than this picks it.
    static constexpr float kPickDistance = 0.02f;

    FwdRegion2DNode();
    ~FwdRegion2DNode() override;

    void OnEvent(FXBase::Event& event) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    const char* GetTypeName() const override { return "2D Region"; }

    Scenegraph::Region2DNode& GetRegion() { return m_region; }
    int32_t GetNumPoints() const { return m_numPoints; }
    const float* GetPoint(int32_t index) const { return m_points[index]; }
    int32_t GetSelectedPoint() const { return m_selectedPoint; }
    bool IsDragging() const { return m_dragging; }

private:
    // The points in use into the run-time region, each bound to its
    // property, and the selection.
    void PushPoints();
    // Creates the missing point properties below the count in use and
    // removes those at or above it.
    void RebuildPointProperties();
    void EditWithMouse(FXBase::MouseEvent& mouse);
    // Records the property's value in the event, then sets it to the text.
    void ChangeProperty(FXBase::MouseEvent& mouse, FXBase::Property* property, const char* text);
    void RemovePointsGroup();
    FXBase::Property* FindPointProperty(int32_t index);

    int32_t m_numPoints = 0;
    float m_points[kMaxPoints][2] = {};
    Scenegraph::Region2DNode m_region;
    bool m_dragging = false;
    int32_t m_selectedPoint = -1;
    bool m_changeRecorded = false;
};

} // namespace Tessarine::FwdFX
