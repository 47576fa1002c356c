/*
 * Copies the three angles of each accelerometer event into the runtime node's raw acceleration,
 * always as heading, pitch, bank; other events only reach the base class.
 */
#include "fxbase/effect/AccelerometerNode.h"

#include "fxbase/effect/SensorEvents.h"

namespace Tessarine::FXBase {

void AccelerometerNode::OnEvent(Event& event)
{
    Node::OnEvent(event);
    if (event.GetType() != EVENT_ACCELEROMETER) return;
    const auto& readings = static_cast<const AccelerometerEvent&>(event);
    m_runtime.m_rawAcceleration[0] = readings.m_heading;
    m_runtime.m_rawAcceleration[1] = readings.m_pitch;
    m_runtime.m_rawAcceleration[2] = readings.m_bank;
}

} // namespace Tessarine::FXBase
