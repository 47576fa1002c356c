/*
 * Smooths three raw acceleration readings and feeds them into the node's rotation envelopes as
 * defaults.
 */
#include "scenegraph/devices/AccelerometerNode.h"

namespace Tessarine::Scenegraph {

AccelerometerNode::AccelerometerNode() = default;

AccelerometerNode::~AccelerometerNode() = default;

void AccelerometerNode::Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    BaseNode::Update(parent, context, manager);
    for (int i = 0; i < 3; ++i) {
        // Closes half the gap per call, not per second: from 0, a steady 8 gives 4, 6, 7.
        m_smoothedAcceleration[i] += (m_rawAcceleration[i] - m_smoothedAcceleration[i]) * 0.5f;
        m_transformEnvelopes[kRotationHeading + i].SetDefault(m_smoothedAcceleration[i]);
    }
}

} // namespace Tessarine::Scenegraph
