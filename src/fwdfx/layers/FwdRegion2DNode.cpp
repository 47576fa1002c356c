/*
 * Keeps an editable polygon in m_points and copies it into m_region. A change to the count
 * property rebuilds the per-point properties before PushPoints hands over coordinates, envelopes
 * and selection. Mouse edits take the same path: they change m_points first, then go through
 * OnPropertyChanged or PushPoints, so m_points, the properties and the region must be kept in step
 * by each edit.
 */
#include "fwdfx/layers/FwdRegion2DNode.h"

#include "fxbase/application/BaseInputEvent.h"
#include "fxbase/application/Document.h"
#include "fxbase/effect/KeyboardState.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Tessarine::FwdFX {

namespace {

const char* const kRegion2DAttributes = "Attributes";
const char* const kNumPoints = "Num Points";
const char* const kPointsGroup = "Points";

std::string PointName(int32_t index)
{
    return "Point " + std::to_string(index);
}

std::string PairText(float x, float y)
{
    // For example -0.5 and 0.25 give "-0.500000,0.250000"; text too long for the buffer is cut,
    // not overrun.
    char text[64];
    std::snprintf(text, sizeof text, "%f,%f", double(x), double(y));
    return text;
}

} // namespace

FwdRegion2DNode::FwdRegion2DNode() : FwdBaseModifier("2D Region")
{
    BindSceneNode(&m_region);
    SetName("2D Region");
    AddIntProperty(kRegion2DAttributes, kNumPoints, "0", &m_numPoints);
}

FwdRegion2DNode::~FwdRegion2DNode()
{
    // m_region is destroyed before the base class, so the base must let go of the pointer first.
    BindSceneNode(nullptr);
}

FXBase::Property* FwdRegion2DNode::FindPointProperty(int32_t index)
{
    return FindProperty(kPointsGroup, PointName(index));
}

void FwdRegion2DNode::RemovePointsGroup()
{
    if (FXBase::PropertyGroup* group = FindGroup(kPointsGroup)) RemoveAndReleaseGroup(group);
}

void FwdRegion2DNode::RebuildPointProperties()
{
    // The lower bound is 1 here but 0 in PushPoints: a count of 0 still has the property "Point 0"
    // while the region gets no points.
    const int32_t count = std::clamp(m_numPoints, 1, kMaxPoints);
    for (int32_t i = 0; i < kMaxPoints; ++i) {
        FXBase::Property* property = FindPointProperty(i);
        if (i < count) {
            // An existing property is left alone, so changing the count does not reset the points
            // that stay.
            if (property) continue;
            const std::string name = PointName(i);
            AddFloatProperty(kPointsGroup, name, PairText(m_points[i][0], m_points[i][1]), m_points[i]);
            SetNumberRange(kPointsGroup, name, -1.0f, 1.0f);
        } else if (property) {
            if (FXBase::PropertyGroup* group = FindGroup(kPointsGroup)) group->RemoveAndReleaseProperty(property);
        }
    }
}

int FwdRegion2DNode::OnPropertyChanged(FXBase::Property* property)
{
    if (property && property == FindProperty(kRegion2DAttributes, kNumPoints)) {
        // Evaluated before the rebuild, which reads the count from m_numPoints.
        property->Evaluate(0.0f, true);
        RebuildPointProperties();
    }
    PushPoints();
    return FwdBaseModifier::OnPropertyChanged(property);
}

void FwdRegion2DNode::PushPoints()
{
    // The count starts from zero because the loop adds every point in use again.
    m_region.m_pointCount = 0;
    const int32_t count = std::clamp(m_numPoints, 0, kMaxPoints);
    for (int32_t i = 0; i < count; ++i) {
        m_region.AddPoint(m_points[i][0], m_points[i][1]);
        const std::string name = PointName(i);
        // Envelopes lie in x, y pairs: point 3 uses entries 6 and 7. They are bound on each push
        // because a rebuild may have replaced the properties.
        BindEnvelope(kPointsGroup, name.c_str(), 0, &m_region.m_pointEnvelopes[2 * i]);
        BindEnvelope(kPointsGroup, name.c_str(), 1, &m_region.m_pointEnvelopes[2 * i + 1]);
    }
    m_region.m_selectedPoint = m_selectedPoint;
}

void FwdRegion2DNode::OnEvent(FXBase::Event& event)
{
    FwdBaseModifier::OnEvent(event);
    if (event.GetType() != FXBase::EVENT_MOUSE) return;
    FXBase::Document* document = FXBase::Document::GetCurrentDocument();
    if (!document || document->GetSelection().empty() || document->GetSelection().front().first != this) return;
    auto& mouse = static_cast<FXBase::MouseEvent&>(event);
    if (mouse.m_value != 0) return;
    EditWithMouse(mouse);
    PushPoints();
}

void FwdRegion2DNode::ChangeProperty(FXBase::MouseEvent& mouse, FXBase::Property* property, const char* text)
{
    mouse.AddChangedProperty(this, property);
    property->FromString(text);
}

void FwdRegion2DNode::EditWithMouse(FXBase::MouseEvent& mouse)
{
    if (FXBase::KeyboardState::IsAltHeld()) return;
    const bool ctrl = FXBase::KeyboardState::IsCtrlHeld();
    const bool shift = FXBase::KeyboardState::IsShiftHeld();
    const int32_t count = std::clamp(m_numPoints, 0, kMaxPoints);

    if (!mouse.m_leftButton) {
        m_dragging = false;
        return;
    }
    // The range is tested on each event since the count can shrink while a drag is under way.
    if (m_dragging && m_selectedPoint >= 0 && m_selectedPoint < count) {
        float* point = m_points[m_selectedPoint];
        point[0] = std::clamp(mouse.m_x, -1.0f, 1.0f);
        point[1] = std::clamp(mouse.m_y, -1.0f, 1.0f);
        if (FXBase::Property* property = FindPointProperty(m_selectedPoint)) {
            // Only the first move of a drag is recorded in the event; later moves just update the
            // value.
            if (!m_changeRecorded) mouse.AddChangedProperty(this, property);
            m_changeRecorded = true;
            property->FromString(PairText(point[0], point[1]));
        }
        PushPoints();
        return;
    }

    m_changeRecorded = false;
    int32_t nearest = -1;
    float nearestDistance = 100000.0f;
    for (int32_t i = 0; i < count; ++i) {
        const float distance = std::hypot(m_points[i][0] - mouse.m_x, m_points[i][1] - mouse.m_y);
        // At equal distances the lower index wins.
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = i;
        }
    }
    FXBase::Property* numPoints = FindProperty(kRegion2DAttributes, kNumPoints);

    // With a point at (0.5, 0.5), a click at (0.51, 0.51) is about 0.014 away and picks it; one at
    // (0.53, 0.5) does not.
    if (nearest >= 0 && nearestDistance < kPickDistance) {
        if (!ctrl) {
            m_selectedPoint = nearest;
            m_dragging = true;
            return;
        }
        if (numPoints) ChangeProperty(mouse, numPoints, std::to_string(count - 1).c_str());
        // Closes the gap: deleting point 1 of 4 moves 2 to 1 and 3 to 2, leaving three.
        for (int32_t i = nearest; i + 1 < count; ++i) {
            m_points[i][0] = m_points[i + 1][0];
            m_points[i][1] = m_points[i + 1][1];
        }
        m_numPoints = count - 1;
        m_selectedPoint = -1;
        // Without this the surviving properties would keep the values from before the shift, as
        // the rebuild skips those that exist.
        RemovePointsGroup();
        OnPropertyChanged(numPoints);
        return;
    }
    if (!shift || count >= kMaxPoints || !numPoints) return;

    ChangeProperty(mouse, numPoints, std::to_string(count + 1).c_str());
    // With no valid selection the last point counts as selected, so the new one is appended.
    if (m_selectedPoint >= count || m_selectedPoint < 0) m_selectedPoint = std::max(count - 1, 0);
    if (count == 0) {
        m_points[0][0] = mouse.m_x;
        m_points[0][1] = mouse.m_y;
        m_selectedPoint = 0;
        m_numPoints = 1;
    } else {
        const int32_t at = m_selectedPoint + 1;
        // Runs from the top down so that no point is overwritten before it is moved. With 3 points
        // and point 0 selected, 2 goes to 3, 1 goes to 2, and the new point takes index 1.
        for (int32_t i = count; i > at; --i) {
            m_points[i][0] = m_points[i - 1][0];
            m_points[i][1] = m_points[i - 1][1];
        }
        m_points[at][0] = mouse.m_x;
        m_points[at][1] = mouse.m_y;
        m_selectedPoint = at;
        m_numPoints = count + 1;
    }
    // The point properties are made again from the points, so that none
    // keeps the value of the point that stood at its index before.
    RemovePointsGroup();
    OnPropertyChanged(numPoints);
    // The same press goes on to drag the new point, and its first move is recorded separately.
    m_dragging = true;
    m_changeRecorded = false;
    PushPoints();
}

} // namespace Tessarine::FwdFX
